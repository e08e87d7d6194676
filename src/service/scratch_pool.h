// Per-thread scratch pools: the memory manager's fast path for short-lived
// workspace. Every application thread keeps a cache of up to five blocks that
// are handed out again without going to the heap. A thread finds its cache
// through a thread number kept in thread-local storage; the caches live in
// process-wide tables indexed by that number, and per-number lock words keep
// threads apart.
//
// Pooled blocks carry no header: they are known by their pointer alone and
// must go back through svc_mem_free_pooled. Requests the pools cannot serve
// fall back to svc_mem_alloc, and svc_mem_free_pooled recognises those too.
#pragma once

#include <cstdint>

namespace pelx {

// Size limit of a pooled block: larger requests go to svc_mem_alloc.
inline constexpr uint64_t kSvcPoolMaxBytes = uint64_t{1} << 27;  // 128 MiB

// Number of blocks each thread's pool caches.
inline constexpr int32_t kSvcPoolSlots = 5;

// A scratch block of `size` bytes aligned as svc_mem_alloc aligns (at least
// 64). Taken from the calling thread's pool when it can serve it, else from
// svc_mem_alloc. Null for size 0 and when memory is exhausted.
void* svc_mem_alloc_pooled(uint64_t size, int32_t alignment);

// Gives back a block of svc_mem_alloc_pooled, from any thread. A pooled block
// stays cached in its owner's pool; a block that came from svc_mem_alloc (a
// pooled allocation that fell back) is released. Null is ignored.
void svc_mem_free_pooled(void* pointer);

// Gives back the calling thread's cached blocks that are not in use. Runs
// by itself when a thread that used the pools exits.
void svc_mem_thread_detach();

// Gives back every thread's cached blocks that are not in use, their pool
// records and, when no block is in use any more, the thread tables; threads
// then draw new numbers on their next pooled call. Runs when the library is
// unloaded.
void svc_mem_release_all();

// ---- inspection, for tests ----

// The calling thread's number in the current generation of numbers, or 0
// when it has none (never used the pools, or its number went stale).
int32_t svc_mem_thread_number();

// The current generation of thread numbers (starts at 0; one more after each
// complete svc_mem_release_all).
int32_t svc_mem_pool_generation();

// Where thread number `number` (1 or more) lives: its table (0 for numbers 1
// to 1024, j for numbers 2^(j+9) + 1 to 2^(j+10)) and its index in it.
void svc_mem_entry_location(int32_t number, int32_t* table, uint64_t* index);

// 1 while the pools are in service, 0 when they are bypassed for lack of
// thread-local storage (or after the library's finalisation).
int32_t svc_mem_pools_available();

}  // namespace pelx
