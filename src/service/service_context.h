// The per-level service context: how each processor level's code obtains
// memory. A level's context is a small reference-counted record of three
// allocator objects, each bound to a table of allocation operations; the five
// per-level stubs (svc_alloc, svc_calloc, svc_scratch_alloc, svc_free,
// svc_scratch_free) dispatch through it, so one table switch turns every
// allocation of a level from the heap into a bump arena.
//
// Per-level code (in namespace pelx::PELX_LEVEL_NS) calls the stubs
// unqualified after svc_ctx_acquire(&svc_context, kSvcCtxHeap, nullptr,
// nullptr) has succeeded, and gives the acquisition back with
// svc_ctx_release() when done:
//   void* p = svc_alloc(bytes, 64);          ... svc_free(p);
//   void* w = svc_scratch_alloc(bytes, 64);  ... svc_scratch_free(w);
// Level-neutral code names a level's copy as pelx::l<code>::svc_alloc.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/level/levels.h"

namespace pelx {

struct AllocatorObject;

// The five operations of an allocator object. The object through which an
// operation was reached comes last; the heap operations ignore it. A slot is
// empty (null) in a table whose object is never reached through it.
struct AllocatorOps {
  void* (*alloc)(uint64_t size, int32_t alignment, AllocatorObject* object);
  void* (*calloc)(uint64_t count, uint64_t size, int32_t alignment, AllocatorObject* object);
  void* (*scratch_alloc)(uint64_t size, int32_t alignment, AllocatorObject* object);
  void (*free)(void* pointer, AllocatorObject* object);
  void (*scratch_free)(void* pointer, AllocatorObject* object);
};

// One allocator of a context. In the arena modes an allocation returns
// buffer + offset (null when the buffer is null: a size query) and advances
// the offset by the size rounded up to 64 bytes; an arena spans less than
// 2 GiB, and an allocation that would take the offset past that fails.
struct AllocatorObject {
  void* buffer;    // null in heap mode and during a size query
  int32_t offset;  // bytes handed out (or counted) so far
  const AllocatorOps* ops;
};

// Context modes.
inline constexpr int32_t kSvcCtxHeap = 0;          // the memory manager
inline constexpr int32_t kSvcCtxArena = 1;         // arena; a size query while the buffers are null
inline constexpr int32_t kSvcCtxCallerBuffer = 2;  // arena in a caller's buffer

// svc_ctx_acquire results.
inline constexpr int32_t kSvcCtxOk = 0;
inline constexpr int32_t kSvcCtxNoMemory = 1;
inline constexpr int32_t kSvcCtxMissingArgument = 3;

struct ServiceContext {
  AllocatorObject* general;  // object of svc_alloc, svc_calloc and svc_free
  AllocatorObject* arena;    // a second arena object, used by none of the stubs
  AllocatorObject* scratch;  // object of svc_scratch_alloc and svc_scratch_free
  int32_t mode;              // kSvcCtxHeap, kSvcCtxArena or kSvcCtxCallerBuffer
  void (*release)();         // the level's svc_ctx_release
};

// The caller's record of the caller-buffer mode: the context in its first
// line and one object on each of the next three lines; the arena object
// carves its blocks from the record itself, from byte 256 on.
struct alignas(64) ServiceContextRecord {
  ServiceContext context;
  alignas(64) AllocatorObject scratch;
  alignas(64) AllocatorObject general;
  alignas(64) AllocatorObject arena;
};
static_assert(offsetof(ServiceContextRecord, scratch) == 64, "scratch object at byte 64");
static_assert(offsetof(ServiceContextRecord, general) == 128, "general object at byte 128");
static_assert(offsetof(ServiceContextRecord, arena) == 192, "arena object at byte 192");
static_assert(sizeof(ServiceContextRecord) == 256, "the record's first 256 bytes");

// Each level's copy of the family. svc_context is the level's context
// pointer (null while no context is built).
//
// svc_ctx_acquire(slot, mode, buffer, record): takes one reference and, when
// the level has no context built, builds it as `mode` asks (with a context
// built, every mode only takes the reference). Mode 0 (heap, the library's
// own calls: slot = &svc_context, buffer and record null) allocates the
// context; mode 1 switches the context held in *slot to the arenas and adds
// the 256-byte reservation to the general and arena offsets; mode 2 builds it
// in the caller's record (a ServiceContextRecord) over the caller's buffer.
// The context becomes the level's (svc_context) and is stored in *slot.
// Returns 0, 1 when memory for the context cannot be had, 3 for a missing
// slot (mode 1) or a missing buffer or record (mode 2); a failed acquisition
// takes no reference.
//
// svc_ctx_release(): gives one reference back; the last one destroys the
// context. The stubs may be called only while the level holds a reference.
#define PELX_SVC_CONTEXT_DECLARE(code)                                                                   \
  namespace PELX_LEVEL_NAMESPACE(code) {                                                                 \
    extern ServiceContext* svc_context;                                                                  \
    int32_t svc_ctx_acquire(ServiceContext** slot, int32_t mode, void* buffer, void* record);            \
    void svc_ctx_release();                                                                              \
    void* svc_alloc(uint64_t size, int32_t alignment);                                                   \
    void* svc_calloc(uint64_t count, uint64_t size, int32_t alignment);                                  \
    void* svc_scratch_alloc(uint64_t size, int32_t alignment);                                           \
    void svc_free(void* pointer);                                                                        \
    void svc_scratch_free(void* pointer);                                                                \
    void* svc_arena_alloc(uint64_t size, int32_t alignment, AllocatorObject* object);                    \
    void* svc_arena_calloc(uint64_t count, uint64_t size, int32_t alignment, AllocatorObject* object);   \
    void* svc_arena_scratch_alloc(uint64_t size, int32_t alignment, AllocatorObject* object);            \
    void* svc_arena_b_alloc(uint64_t size, int32_t alignment, AllocatorObject* object);                  \
    void* svc_arena_b_calloc(uint64_t count, uint64_t size, int32_t alignment, AllocatorObject* object); \
    extern const AllocatorOps svc_heap_ops;                                                              \
    extern const AllocatorOps svc_general_arena_ops;                                                     \
    extern const AllocatorOps svc_second_arena_ops;                                                      \
    extern const AllocatorOps svc_scratch_arena_ops;                                                     \
  }
PELX_FOR_EACH_LEVEL(PELX_SVC_CONTEXT_DECLARE)
#undef PELX_SVC_CONTEXT_DECLARE

}  // namespace pelx
