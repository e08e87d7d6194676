#include "src/service/lock.h"

#include "src/platform/platform.h"

namespace pelx {

int32_t svc_lock_try(SvcLock* lock) {
  if (lock->load(std::memory_order_relaxed) != 0) return 0;
  int32_t expected = 0;
  return lock->compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed) ? 1
                                                                                                          : 0;
}

void svc_lock_acquire(SvcLock* lock) {
  svc_trace_suppress_begin();
  // The counter is not reset within one acquisition: once the spin budget is
  // spent, every further failed attempt yields the processor.
  int32_t spins = 0;
  while (svc_lock_try(lock) == 0) {
    if (spins < kSvcSpinCount) {
      ++spins;
      plat_pause();
    } else {
      plat_yield();
    }
  }
}

void svc_lock_release(SvcLock* lock) {
  lock->store(0, std::memory_order_release);
  svc_trace_suppress_end();
}

void svc_trace_suppress_begin() {}

void svc_trace_suppress_end() {}

void svc_terminate(uint32_t code) { plat_terminate(code); }

}  // namespace pelx
