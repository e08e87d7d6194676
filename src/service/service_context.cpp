// The service context of one processor level: its context pointer, reference
// count, lock, allocation tables, arena operations and allocation stubs.
// Compiled once per level; every definition lives in the level's namespace.
#include "src/service/service_context.h"

#include <stdint.h>
#include <string.h>

#include <atomic>

#include "src/level/level.h"
#include "src/service/lock.h"
#include "src/service/memory.h"
#include "src/service/scratch_pool.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int32_t kContextAlignment = 64;
constexpr int64_t kArenaStep = 64;
constexpr int32_t kArenaReservation = 256;  // the context's own lines in front of an arena
constexpr int64_t kArenaLimit = INT32_MAX;  // offsets are 32-bit

// The level's lock, reference count and built flag. The count changes only
// under the lock; the flag is also read without it (tested again under it).
SvcLock context_lock{0};
int32_t reference_count = 0;
std::atomic<int32_t> context_built{0};

// ---- heap table: the memory manager ----

void* heap_alloc(uint64_t size, int32_t alignment, AllocatorObject*) {
  return svc_mem_alloc(size, alignment);
}

void* heap_calloc(uint64_t count, uint64_t size, int32_t alignment, AllocatorObject*) {
  return svc_mem_calloc(count, size, alignment);
}

void* heap_scratch_alloc(uint64_t size, int32_t alignment, AllocatorObject*) {
  return svc_mem_alloc_pooled(size, alignment);
}

void heap_free(void* pointer, AllocatorObject*) { svc_mem_free(pointer); }

void heap_scratch_free(void* pointer, AllocatorObject*) { svc_mem_free_pooled(pointer); }

// Arena memory is given back only with the buffer that holds it.
void arena_free(void*, AllocatorObject*) {}

// Takes size bytes, rounded up to 64, from the object's arena: buffer +
// offset, or null during a size query (no buffer), and the offset advances
// either way. An allocation that would take the offset past 32 bits, or an
// object whose offset is already negative, fails with null and leaves the
// offset as it was, so a size query and the run it sizes fail at the same
// place instead of wrapping into memory already handed out.
void* arena_take(AllocatorObject* object, uint64_t size) {
  const int64_t offset = object->offset;
  if (offset < 0 || size > static_cast<uint64_t>(kArenaLimit)) return nullptr;
  const int64_t step = (static_cast<int64_t>(size) + kArenaStep - 1) & ~(kArenaStep - 1);
  if (step > kArenaLimit - offset) return nullptr;
  object->offset = static_cast<int32_t>(offset + step);
  return object->buffer != nullptr ? static_cast<char*>(object->buffer) + offset : nullptr;
}

void* arena_take_zeroed(AllocatorObject* object, uint64_t count, uint64_t size) {
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
  void* p = arena_take(object, bytes);
  if (p != nullptr) memset(p, 0, bytes);
  return p;
}

void free_heap_context(ServiceContext* context) {
  AllocatorObject** objects[] = {&context->general, &context->arena, &context->scratch};
  for (AllocatorObject** object : objects) {
    if (*object != nullptr) svc_mem_free(*object);
    *object = nullptr;
  }
  svc_mem_free(context);
}

// Mode 0: a context and three objects from the memory manager, all on the
// heap table. Null when any piece cannot be had (the others are given back).
ServiceContext* build_heap_context() {
  auto* context = static_cast<ServiceContext*>(svc_mem_calloc(1, sizeof(ServiceContext), kContextAlignment));
  if (context == nullptr) return nullptr;
  AllocatorObject** objects[] = {&context->general, &context->arena, &context->scratch};
  for (AllocatorObject** object : objects) {
    *object = static_cast<AllocatorObject*>(svc_mem_calloc(1, sizeof(AllocatorObject), kContextAlignment));
    if (*object == nullptr) {
      free_heap_context(context);
      return nullptr;
    }
    (*object)->ops = &svc_heap_ops;
  }
  context->mode = kSvcCtxHeap;
  context->release = svc_ctx_release;
  return context;
}

// The body of svc_ctx_acquire once the lock is held and no context is built.
int32_t build_context(ServiceContext** slot, int32_t mode, void* buffer, void* record) {
  ServiceContext* context = nullptr;
  if (mode == kSvcCtxArena) {
    if (slot == nullptr || *slot == nullptr) return kSvcCtxMissingArgument;
    context = *slot;
    if (context->general->offset > kArenaLimit - kArenaReservation ||
        context->arena->offset > kArenaLimit - kArenaReservation) {
      return kSvcCtxNoMemory;
    }
    context->mode = kSvcCtxArena;
    context->general->ops = &svc_general_arena_ops;
    context->arena->ops = &svc_second_arena_ops;
    context->scratch->ops = &svc_scratch_arena_ops;
    context->general->offset += kArenaReservation;
    context->arena->offset += kArenaReservation;
  } else if (mode == kSvcCtxCallerBuffer) {
    if (buffer == nullptr || record == nullptr) return kSvcCtxMissingArgument;
    auto* r = static_cast<ServiceContextRecord*>(record);
    r->general = {buffer, 0, &svc_general_arena_ops};
    r->arena = {r, kArenaReservation, &svc_second_arena_ops};
    r->scratch.ops = &svc_scratch_arena_ops;  // its buffer and offset are the caller's
    r->context.general = &r->general;
    r->context.arena = &r->arena;
    r->context.scratch = &r->scratch;
    r->context.mode = kSvcCtxCallerBuffer;
    r->context.release = svc_ctx_release;
    context = &r->context;
  } else {
    context = build_heap_context();
    if (context == nullptr) return kSvcCtxNoMemory;
  }
  // The stubs read the level's pointer; the slot, when it is another one,
  // gets the context too.
  svc_context = context;
  if (slot != nullptr) *slot = context;
  return kSvcCtxOk;
}

}  // namespace

ServiceContext* svc_context = nullptr;

const AllocatorOps svc_heap_ops = {heap_alloc, heap_calloc, heap_scratch_alloc, heap_free, heap_scratch_free};
const AllocatorOps svc_general_arena_ops = {svc_arena_alloc, svc_arena_calloc, nullptr, arena_free, nullptr};
const AllocatorOps svc_second_arena_ops = {svc_arena_b_alloc, svc_arena_b_calloc, nullptr, arena_free,
                                           nullptr};
const AllocatorOps svc_scratch_arena_ops = {nullptr, nullptr, svc_arena_scratch_alloc, nullptr, arena_free};

int32_t svc_ctx_acquire(ServiceContext** slot, int32_t mode, void* buffer, void* record) {
  svc_lock_acquire(&context_lock);
  ++reference_count;
  svc_lock_release(&context_lock);
  if (context_built.load(std::memory_order_acquire) != 0) return kSvcCtxOk;

  svc_lock_acquire(&context_lock);
  int32_t status = kSvcCtxOk;
  if (context_built.load(std::memory_order_relaxed) == 0) {
    status = build_context(slot, mode, buffer, record);
    if (status == kSvcCtxOk) {
      context_built.store(1, std::memory_order_release);
    } else {
      // The caller does not release after a failure: take the reference back.
      --reference_count;
    }
  }
  svc_lock_release(&context_lock);
  return status;
}

void svc_ctx_release() {
  svc_lock_acquire(&context_lock);
  --reference_count;
  if (reference_count == 0 && context_built.load(std::memory_order_relaxed) != 0 && svc_context != nullptr) {
    // A caller-buffer context lives in the caller's memory: nothing to free.
    if (svc_context->mode != kSvcCtxCallerBuffer) free_heap_context(svc_context);
    svc_context = nullptr;
    context_built.store(0, std::memory_order_release);
  }
  svc_lock_release(&context_lock);
}

void* svc_alloc(uint64_t size, int32_t alignment) {
  AllocatorObject* object = svc_context->general;
  return object->ops->alloc(size, alignment, object);
}

void* svc_calloc(uint64_t count, uint64_t size, int32_t alignment) {
  AllocatorObject* object = svc_context->general;
  return object->ops->calloc(count, size, alignment, object);
}

void* svc_scratch_alloc(uint64_t size, int32_t alignment) {
  AllocatorObject* object = svc_context->scratch;
  return object->ops->scratch_alloc(size, alignment, object);
}

void svc_free(void* pointer) {
  AllocatorObject* object = svc_context->general;
  object->ops->free(pointer, object);
}

void svc_scratch_free(void* pointer) {
  AllocatorObject* object = svc_context->scratch;
  object->ops->scratch_free(pointer, object);
}

// The alignment is not used: blocks are 64-byte aligned when the buffer is,
// since every offset step is a multiple of 64.
void* svc_arena_alloc(uint64_t size, int32_t, AllocatorObject* object) { return arena_take(object, size); }

void* svc_arena_calloc(uint64_t count, uint64_t size, int32_t, AllocatorObject* object) {
  return arena_take_zeroed(object, count, size);
}

void* svc_arena_scratch_alloc(uint64_t size, int32_t, AllocatorObject* object) {
  return arena_take(object, size);
}

void* svc_arena_b_alloc(uint64_t size, int32_t, AllocatorObject* object) { return arena_take(object, size); }

void* svc_arena_b_calloc(uint64_t count, uint64_t size, int32_t, AllocatorObject* object) {
  return arena_take_zeroed(object, count, size);
}

}  // namespace pelx::PELX_LEVEL_NS
