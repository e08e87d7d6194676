// The primitive FFT layer's memory blocks (one copy per level): 64-byte
// aligned blocks over the level's service allocator, each remembering the
// address of its allocation in the eight bytes below it.
#include <stdint.h>
#include <string.h>

#include "src/primitive/level_api.h"
#include "src/primitive/prim_vector.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr uint64_t kBlockAlignment = 64;
constexpr uint64_t kBackPointerBytes = sizeof(void*);

}  // namespace

void* prim_malloc(int64_t size) {
  // The layer's blocks are counted in 32 bits: a larger request is refused
  // like an exhausted allocator rather than cut to a smaller block.
  if (size <= 0 || size > INT32_MAX) return nullptr;
  const uint64_t total = static_cast<uint64_t>(size) + kBlockAlignment + kBackPointerBytes;
  void* raw = svc_alloc(total, static_cast<int32_t>(kBlockAlignment));
  if (raw == nullptr) return nullptr;
  const uintptr_t block =
      (reinterpret_cast<uintptr_t>(raw) + kBlockAlignment + kBackPointerBytes - 1) & ~(kBlockAlignment - 1);
  memcpy(reinterpret_cast<void*>(block - kBackPointerBytes), &raw, sizeof(raw));
  return reinterpret_cast<void*>(block);
}

void prim_free(void* p) {
  if (p == nullptr) return;
  void* raw;
  memcpy(&raw, static_cast<unsigned char*>(p) - kBackPointerBytes, sizeof(raw));
  svc_free(raw);
}

}  // namespace pelx::PELX_LEVEL_NS
