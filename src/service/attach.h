// What the library does when it is loaded into and unloaded from a process,
// and the list of exit callbacks that its unloading runs.
#pragma once

#include <cstdint>

namespace pelx {

// Runs when the library is loaded: installs the allocator hooks and nothing
// else; every other facility starts lazily on first use.
void svc_library_attach();

// Runs when the library is unloaded (dlclose) and, on Linux, also at normal
// process exit. Unloading while the process goes on finalises the library
// (svc_finalize_once); at process exit nothing is released, since other
// threads may still be running library code.
void svc_library_detach();

// The one-time finalisation: releases the scratch pools (svc_mem_release_all),
// then runs the exit callbacks (svc_atexit_run). Later calls do nothing.
void svc_finalize_once();

// Capacity of the exit-callback list.
inline constexpr int32_t kSvcExitListCapacity = 32;

// Appends {callback, argument} to the exit list, to be run by the
// finalisation, last registered first. Returns 0 when registered; 1 when the
// list is full or process exit cannot be told from unloading (the callback is
// then not registered and the caller goes on without it).
int32_t svc_atexit_register(void (*callback)(void*), void* argument);

// Runs and empties the exit list, last registered first; a callback may
// register further entries, which run in the same pass.
void svc_atexit_run();

// 1 once the process has begun to exit normally (exit() or a return from
// main), as seen by the watch that the first svc_atexit_register starts.
int32_t svc_process_exiting();

}  // namespace pelx
