#include "src/interface/threading_ops.h"

#include "src/service/lock.h"
#include "src/service/repro_mode.h"
#include "src/service/threading.h"

namespace pelx {

int32_t desc_thr_run_parallel(int64_t, ParallelBody body, void* argument, void* extra) {
  return body(0, 1, argument, extra);
}

int32_t desc_thr_run_single(int64_t, SingleBody body, void* argument) {
  return body(nullptr, 0, 1, argument);
}

int32_t desc_thr_run_single_scaled(int64_t, int64_t, ScaledBody body, void* argument) {
  return body(nullptr, 1, 0, 1, 0, argument);
}

int64_t desc_cache_size_slot(int32_t index) { return svc_cache_sizes(index); }

namespace {
SvcLock install_lock{0};
}  // namespace

void desc_install_threading_ops(Descriptor* d) {
  ThreadingOps* t = d->threading;
  if (t == nullptr || __atomic_load_n(&t->current_thread, __ATOMIC_ACQUIRE) != nullptr) return;
  svc_lock_acquire(&install_lock);
  if (t->current_thread != nullptr) {
    svc_lock_release(&install_lock);
    return;
  }
  t->thread_count = desc_thr_return_one;
  t->thread_count_b = desc_thr_return_one;
  t->processor_count = desc_thr_processor_count;
  t->max_threads = desc_thr_max_threads;
  t->nop_a = desc_thr_noop;
  t->nop_b = desc_thr_noop;
  t->run_parallel = desc_thr_run_parallel;
  t->run_parallel_b = desc_thr_run_parallel;
  t->run_single = desc_thr_run_single;
  t->run_single_b = desc_thr_run_single;
  t->run_single_scaled = desc_thr_run_single_scaled;
  // Published last: a thread that sees it set sees the whole record.
  __atomic_store_n(&t->current_thread, &desc_thr_nothing, __ATOMIC_RELEASE);
  svc_lock_release(&install_lock);
}

}  // namespace pelx
