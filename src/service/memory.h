// The memory manager: the one place where the library obtains and returns
// memory. Every block is aligned to at least 64 bytes and carries a small
// header in front of it, so that it can be released from its pointer alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelx {

// The four raw allocator entry points. They hold the C runtime's malloc,
// calloc, realloc and free unless a program provides replacements (installed
// all four or none when the library is loaded: svc_load_allocator_hooks).
struct AllocatorHooks {
  void* (*allocate)(size_t size);
  void* (*allocate_zeroed)(size_t count, size_t size);
  void* (*reallocate)(void* pointer, size_t size);
  void (*release)(void* pointer);
};
extern AllocatorHooks svc_allocator_hooks;

// Looks the optional allocator replacements up among the objects loaded into
// the process: four data symbols "u_malloc_dll", "u_calloc_dll",
// "u_realloc_dll" and "u_free_dll", each holding a function pointer with the
// signature of the runtime function it replaces. All four present and
// non-null replace the hooks; otherwise the runtime's functions stay. No
// library is ever loaded for this. Runs when the library is loaded.
void svc_load_allocator_hooks();

// The 24 bytes right before every pointer svc_mem_alloc returns.
struct MemBlockHeader {
  void* raw;          // what the raw allocator returned for this block
  uint64_t raw_size;  // size + alignment + 24: the amount asked of it
  int32_t reserved;   // always 0
  int32_t alignment;  // the normalised alignment (a power of two, >= 64)
};
static_assert(sizeof(MemBlockHeader) == 24, "MemBlockHeader is 24 bytes");

// The 32 bytes at the start of every block of the internal raw allocator.
struct RawBlockHeader {
  void* start;             // the block as obtained, which is also this header's address
  int32_t high_bandwidth;  // 1 for a high-bandwidth block; always 0 in this build
  uint64_t total;          // size asked of the internal allocator + 32
  uint64_t page_size;      // 4096 for ordinary memory
};
static_assert(sizeof(RawBlockHeader) == 32, "RawBlockHeader is 32 bytes");

// Aligned allocation with a MemBlockHeader. Null for size 0, for a size that
// cannot be represented with its header and alignment, and when memory is
// exhausted. An alignment below 64 or not a power of two becomes 64.
void* svc_mem_alloc(uint64_t size, int32_t alignment);

// svc_mem_alloc of count * size bytes, zero-filled; null when the product
// does not fit in 64 bits.
void* svc_mem_calloc(uint64_t count, uint64_t size, int32_t alignment);

// Releases a block of svc_mem_alloc or svc_mem_calloc; null is ignored.
void svc_mem_free(void* pointer);

// 1 when the fast (per-thread pooled) memory manager is disabled through
// QRX_DISABLE_FAST_MM, else 0. Reads the settings if not yet read.
int32_t svc_fast_mm_disabled();

// The high-bandwidth memory limit from QRX_FAST_MEMORY_LIMIT, in bytes: -1
// unlimited (the variable unset or negative), 0 none, else the byte count.
// High-bandwidth memory is not used in this build; the setting is still read
// and kept so that it reports what the environment asked for.
int64_t svc_mem_hbw_limit();

// The memory manager's one-time initialisation (settings, raw allocator
// choice). Every operation runs it first; calling it again does nothing.
void svc_mem_init();

// The internal raw allocator over the runtime's malloc and free, with a
// RawBlockHeader in front of each block.
void* svc_mem_raw_alloc(uint64_t size);
void svc_mem_raw_free(void* pointer);

// The raw allocator chosen by svc_mem_init: the internal one while the hooks
// are the runtime's own functions, else the hooks' allocate and release.
// Blocks of a large page or more are offered large pages
// (plat_advise_large_pages): the tables and workspaces of long transforms are
// first touched a large page at a time rather than 4 KiB at a time.
void* svc_raw_allocate(uint64_t size);
void svc_raw_free(void* pointer);

// 1 when svc_mem_init chose the internal raw allocator (for tests).
int32_t svc_mem_uses_internal_allocator();

}  // namespace pelx
