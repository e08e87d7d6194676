// Spin locks and one-time initialisation for the service layer.
//
// Everything in the library starts lazily, from whichever thread calls first,
// so the lock must cost nothing when free and work before any other facility
// exists: a word that is 0 when free and 1 when held, taken by
// compare-and-exchange after a plain read, with a pause loop and then yields
// while another thread holds it.
#pragma once

#include <atomic>
#include <cstdint>

namespace pelx {

// A lock word. Each guarded resource has its own static one, zero at load.
using SvcLock = std::atomic<int32_t>;

// Pause iterations a waiter spends before it starts yielding.
inline constexpr int32_t kSvcSpinCount = 5000;

// One attempt: 1 when the lock was taken, 0 otherwise. Reads the word first so
// waiters issue no locked instruction while the lock is held.
int32_t svc_lock_try(SvcLock* lock);

// Takes the lock, spinning and then yielding. Not re-entrant.
void svc_lock_acquire(SvcLock* lock);

// Releases the lock (a release store of 0).
void svc_lock_release(SvcLock* lock);

// Bracket around every lock hold and every first dispatch, for an external
// tracing tool to mute its reports. No such tool is attached in this build:
// both are no-ops, kept so the pairing stays in place at every call site.
void svc_trace_suppress_begin();
void svc_trace_suppress_end();

// Ends the process at once with `code` (no clean-up, no exit callbacks, no
// stream flushing). The library's only way of ending the process.
[[noreturn]] void svc_terminate(uint32_t code);

// One-time initialisation: `work` runs exactly once per process, under
// `lock`, and its results are visible to every thread that then sees `done`
// set. The flag is read without the lock first, and again under it.
template <class Work>
void svc_once(std::atomic<int32_t>* done, SvcLock* lock, Work&& work) {
  if (done->load(std::memory_order_acquire) != 0) return;
  svc_lock_acquire(lock);
  if (done->load(std::memory_order_relaxed) == 0) {
    work();
    done->store(1, std::memory_order_release);
  }
  svc_lock_release(lock);
}

}  // namespace pelx
