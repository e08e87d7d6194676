#include "src/service/attach.h"

#include <atomic>

#include "src/platform/platform.h"
#include "src/service/lock.h"
#include "src/service/memory.h"
#include "src/service/scratch_pool.h"

namespace pelx {

namespace {

struct ExitEntry {
  void (*callback)(void*);
  void* argument;
};

// The exit list: registering and running have separate locks, so a callback
// may register further entries while the list runs.
ExitEntry exit_list[kSvcExitListCapacity];
int32_t exit_count = 0;
SvcLock exit_register_lock{0};
SvcLock exit_run_lock{0};

std::atomic<int32_t> finalised{0};
SvcLock finalise_lock{0};

// Telling process exit from unloading. Both run the library's ELF destructor.
// A process-exit handler registered after the program started runs, at
// exit(), before the destructors of loaded libraries; when the library is
// unloaded with dlclose it runs only after the library's own destructor (the
// handler belongs to the library and is run by its clean-up). So the handler
// having run when the destructor runs means the process is exiting.
// The watch starts with the first exit-list registration: before that there
// is nothing the finalisation would do beyond walking empty tables.
std::atomic<int32_t> process_exiting{0};
std::atomic<int32_t> exit_watch_started{0};
std::atomic<int32_t> exit_watch_ok{0};
SvcLock exit_watch_lock{0};

void mark_process_exiting() { process_exiting.store(1, std::memory_order_release); }

bool start_exit_watch() {
  svc_once(&exit_watch_started, &exit_watch_lock, [] {
    exit_watch_ok.store(plat_on_process_exit(mark_process_exiting) ? 1 : 0, std::memory_order_relaxed);
  });
  return exit_watch_ok.load(std::memory_order_relaxed) != 0;
}

// The library's load and unload notifications: the ELF constructor runs when
// the library is loaded (at program start or by dlopen), the destructor when
// it is unloaded (dlclose or normal process exit).
__attribute__((constructor)) void on_library_load() { svc_library_attach(); }

__attribute__((destructor)) void on_library_unload() { svc_library_detach(); }

}  // namespace

void svc_library_attach() { svc_load_allocator_hooks(); }

void svc_library_detach() {
  if (svc_process_exiting() != 0) return;
  svc_finalize_once();
}

int32_t svc_process_exiting() { return process_exiting.load(std::memory_order_acquire); }

void svc_finalize_once() {
  svc_once(&finalised, &finalise_lock, [] {
    svc_mem_release_all();
    svc_atexit_run();
  });
}

int32_t svc_atexit_register(void (*callback)(void*), void* argument) {
  // Without the watch an exit would look like an unload and run the list.
  if (callback == nullptr || !start_exit_watch()) return 1;
  svc_lock_acquire(&exit_register_lock);
  if (exit_count >= kSvcExitListCapacity) {
    svc_lock_release(&exit_register_lock);
    return 1;
  }
  exit_list[exit_count] = {callback, argument};
  ++exit_count;
  svc_lock_release(&exit_register_lock);
  return 0;
}

void svc_atexit_run() {
  svc_lock_acquire(&exit_run_lock);
  for (;;) {
    svc_lock_acquire(&exit_register_lock);
    if (exit_count == 0) {
      svc_lock_release(&exit_register_lock);
      break;
    }
    --exit_count;
    const ExitEntry entry = exit_list[exit_count];
    svc_lock_release(&exit_register_lock);
    entry.callback(entry.argument);
  }
  svc_lock_release(&exit_run_lock);
}

}  // namespace pelx
