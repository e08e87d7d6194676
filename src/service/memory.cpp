#include "src/service/memory.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "src/platform/pages.h"
#include "src/platform/platform.h"
#include "src/service/env.h"
#include "src/service/lock.h"

namespace pelx {

AllocatorHooks svc_allocator_hooks = {malloc, calloc, realloc, free};

namespace {

constexpr uint64_t kHeaderBytes = sizeof(MemBlockHeader);
constexpr uint64_t kRawHeaderBytes = sizeof(RawBlockHeader);
constexpr int32_t kMinAlignment = 64;
constexpr uint64_t kOrdinaryPageSize = 4096;
constexpr int32_t kSettingBufferBytes = 32;

// Settings, read once per process.
SvcLock settings_lock{0};
std::atomic<int32_t> settings_read{0};
int32_t fast_mm_disabled = 0;
int64_t hbw_limit = -1;

// One-time initialisation of the manager.
SvcLock init_lock{0};
std::atomic<int32_t> initialised{0};
bool use_internal_allocator = true;

void read_settings() {
  svc_once(&settings_read, &settings_lock, [] {
    char value[kSettingBufferBytes];
    fast_mm_disabled = 0;
    // Any non-empty value that fits the buffer disables the fast manager,
    // whatever it says ("0" included).
    if (svc_getenv("QRX_DISABLE_FAST_MM", value, sizeof value) > 0) fast_mm_disabled = 1;
    hbw_limit = -1;
    if (svc_getenv("QRX_FAST_MEMORY_LIMIT", value, sizeof value) > 0) {
      // A limit in MiB; negative means unlimited, 0 or a non-number means none.
      const int32_t mebibytes = static_cast<int32_t>(atol(value));
      hbw_limit = mebibytes < 0 ? -1 : static_cast<int64_t>(mebibytes) * 1048576;
    }
  });
}

}  // namespace

void svc_load_allocator_hooks() {
  using AllocateFn = void* (*)(size_t);
  using AllocateZeroedFn = void* (*)(size_t, size_t);
  using ReallocateFn = void* (*)(void*, size_t);
  using ReleaseFn = void (*)(void*);
  auto* allocate = static_cast<AllocateFn*>(plat_lookup_symbol("u_malloc_dll"));
  auto* allocate_zeroed = static_cast<AllocateZeroedFn*>(plat_lookup_symbol("u_calloc_dll"));
  auto* reallocate = static_cast<ReallocateFn*>(plat_lookup_symbol("u_realloc_dll"));
  auto* release = static_cast<ReleaseFn*>(plat_lookup_symbol("u_free_dll"));
  if (allocate && allocate_zeroed && reallocate && release && *allocate && *allocate_zeroed && *reallocate &&
      *release) {
    svc_allocator_hooks = {*allocate, *allocate_zeroed, *reallocate, *release};
  } else {
    svc_allocator_hooks = {malloc, calloc, realloc, free};
  }
}

int32_t svc_fast_mm_disabled() {
  read_settings();
  return fast_mm_disabled;
}

int64_t svc_mem_hbw_limit() {
  read_settings();
  return hbw_limit;
}

void svc_mem_init() {
  svc_once(&initialised, &init_lock, [] {
    read_settings();
    // High-bandwidth memory exists only on many-core processors with their
    // vendor library; this build never loads a library, so none is used.
    const AllocatorHooks& h = svc_allocator_hooks;
    use_internal_allocator =
        h.allocate == malloc && h.allocate_zeroed == calloc && h.reallocate == realloc && h.release == free;
  });
}

int32_t svc_mem_uses_internal_allocator() {
  svc_mem_init();
  return use_internal_allocator ? 1 : 0;
}

void* svc_mem_raw_alloc(uint64_t size) {
  const uint64_t total = size + kRawHeaderBytes;
  if (total < size) return nullptr;
  void* block = malloc(total);
  if (block == nullptr) return nullptr;
  auto* header = static_cast<RawBlockHeader*>(block);
  header->start = block;
  header->high_bandwidth = 0;
  header->total = total;
  header->page_size = kOrdinaryPageSize;
  return static_cast<char*>(block) + kRawHeaderBytes;
}

void svc_mem_raw_free(void* pointer) {
  if (pointer == nullptr) return;
  auto* header = reinterpret_cast<RawBlockHeader*>(static_cast<char*>(pointer) - kRawHeaderBytes);
  if (header->start == nullptr) return;
  free(header->start);
}

void* svc_raw_allocate(uint64_t size) {
  svc_mem_init();
  void* block = use_internal_allocator ? svc_mem_raw_alloc(size) : svc_allocator_hooks.allocate(size);
  if (block != nullptr && size >= kPlatLargePageBytes) plat_advise_large_pages(block, size);
  return block;
}

void svc_raw_free(void* pointer) {
  svc_mem_init();
  if (use_internal_allocator) {
    svc_mem_raw_free(pointer);
  } else {
    svc_allocator_hooks.release(pointer);
  }
}

void* svc_mem_alloc(uint64_t size, int32_t alignment) {
  svc_mem_init();
  if (size == 0) return nullptr;
  if (alignment < kMinAlignment || (alignment & (alignment - 1)) != 0) alignment = kMinAlignment;
  const uint64_t raw_size = size + static_cast<uint64_t>(alignment) + kHeaderBytes;
  if (raw_size < size) return nullptr;
  if (use_internal_allocator && raw_size + kRawHeaderBytes < raw_size) return nullptr;
  void* raw = svc_raw_allocate(raw_size);
  if (raw == nullptr) return nullptr;
  // At least 24 bytes for the header before p, at least size bytes after it.
  const uintptr_t aligned =
      (reinterpret_cast<uintptr_t>(raw) + static_cast<uintptr_t>(alignment) + kHeaderBytes) &
      ~static_cast<uintptr_t>(alignment - 1);
  auto* header = reinterpret_cast<MemBlockHeader*>(aligned - kHeaderBytes);
  header->raw = raw;
  header->raw_size = raw_size;
  header->reserved = 0;
  header->alignment = alignment;
  return reinterpret_cast<void*>(aligned);
}

void* svc_mem_calloc(uint64_t count, uint64_t size, int32_t alignment) {
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
  void* p = svc_mem_alloc(bytes, alignment);
  if (p != nullptr) memset(p, 0, bytes);
  return p;
}

void svc_mem_free(void* pointer) {
  if (pointer == nullptr) return;
  svc_mem_init();
  const auto* header = reinterpret_cast<const MemBlockHeader*>(static_cast<char*>(pointer) - kHeaderBytes);
  if (header->raw == nullptr) return;
  svc_raw_free(header->raw);
}

}  // namespace pelx
