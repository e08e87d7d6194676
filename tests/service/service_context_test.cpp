#include "src/service/service_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "src/level/levels.h"
#include "src/service/memory.h"
#include "tests/support/levels.h"

namespace pelx {
namespace {

// One level's copy of the family, for the cases that run at every level.
struct LevelFamily {
  int level;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  void* (*alloc)(uint64_t, int32_t);
  void* (*calloc)(uint64_t, uint64_t, int32_t);
  void* (*scratch_alloc)(uint64_t, int32_t);
  void (*free)(void*);
  void (*scratch_free)(void*);
};

#define PELX_TEST_LEVEL_FAMILY(code)                         \
  LevelFamily{code,                                          \
              &PELX_LEVEL_NAMESPACE(code)::svc_context,      \
              PELX_LEVEL_NAMESPACE(code)::svc_ctx_acquire,   \
              PELX_LEVEL_NAMESPACE(code)::svc_ctx_release,   \
              PELX_LEVEL_NAMESPACE(code)::svc_alloc,         \
              PELX_LEVEL_NAMESPACE(code)::svc_calloc,        \
              PELX_LEVEL_NAMESPACE(code)::svc_scratch_alloc, \
              PELX_LEVEL_NAMESPACE(code)::svc_free,          \
              PELX_LEVEL_NAMESPACE(code)::svc_scratch_free},
const LevelFamily kFamilies[] = {PELX_FOR_EACH_LEVEL(PELX_TEST_LEVEL_FAMILY)};
#undef PELX_TEST_LEVEL_FAMILY

const MemBlockHeader& header_of(void* p) {
  return *reinterpret_cast<const MemBlockHeader*>(static_cast<char*>(p) - sizeof(MemBlockHeader));
}

class ServiceContextAtLevel : public ::testing::TestWithParam<LevelFamily> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam().level)) GTEST_SKIP() << "host cannot run this level";
    ASSERT_EQ(*GetParam().context, nullptr) << "a previous case left the level's context built";
  }
};

// Built on the first acquisition, shared by the next, destroyed by the last
// release, built afresh by the next acquisition.
TEST_P(ServiceContextAtLevel, CountsReferences) {
  const LevelFamily& f = GetParam();
  ASSERT_EQ(f.acquire(f.context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
  ServiceContext* built = *f.context;
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->mode, kSvcCtxHeap);
  EXPECT_EQ(built->release, f.release);
  EXPECT_EQ(f.acquire(f.context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
  EXPECT_EQ(*f.context, built);
  f.release();
  EXPECT_EQ(*f.context, built);
  f.release();
  EXPECT_EQ(*f.context, nullptr);
  ASSERT_EQ(f.acquire(f.context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
  EXPECT_NE(*f.context, nullptr);
  f.release();
  EXPECT_EQ(*f.context, nullptr);
}

// Heap mode: lasting blocks from svc_mem_alloc (with their header), scratch
// from the calling thread's pool (taken again after a free).
TEST_P(ServiceContextAtLevel, HeapModeUsesTheMemoryManager) {
  const LevelFamily& f = GetParam();
  ASSERT_EQ(f.acquire(f.context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
  void* p = f.alloc(100, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(header_of(p).raw_size, 100u + 64 + 24);
  f.free(p);
  auto* z = static_cast<unsigned char*>(f.calloc(3, 5, 128));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(z) % 128u, 0u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(z[i], 0);
  f.free(z);
  std::thread([&f] {
    void* s = f.scratch_alloc(1000, 64);
    ASSERT_NE(s, nullptr);
    f.scratch_free(s);
    EXPECT_EQ(f.scratch_alloc(1000, 64), s);
    f.scratch_free(s);
  }).join();
  f.release();
}

std::string level_case_name(const ::testing::TestParamInfo<LevelFamily>& info) {
  return "L" + std::to_string(info.param.level);
}
INSTANTIATE_TEST_SUITE_P(Levels, ServiceContextAtLevel, ::testing::ValuesIn(kFamilies), level_case_name);

// ---- arena modes, at the baseline level ----

class ServiceContextArena : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(l0::svc_context, nullptr); }
  void TearDown() override { EXPECT_EQ(l0::svc_context, nullptr); }

  // A context shaped as heap mode builds it, made outside the level.
  static ServiceContext* heap_shaped_context() {
    auto* c = static_cast<ServiceContext*>(svc_mem_calloc(1, sizeof(ServiceContext), 64));
    AllocatorObject** objects[] = {&c->general, &c->arena, &c->scratch};
    for (AllocatorObject** o : objects) {
      *o = static_cast<AllocatorObject*>(svc_mem_calloc(1, sizeof(AllocatorObject), 64));
      (*o)->ops = &l0::svc_heap_ops;
    }
    c->mode = kSvcCtxHeap;
    c->release = l0::svc_ctx_release;
    return c;
  }
};

// Mode 1 over a heap context with null buffers is a size query: every
// allocation returns null and the offsets count 64-byte steps after the
// 256-byte reservation.
TEST_F(ServiceContextArena, SizeQueryCountsOffsets) {
  ServiceContext* slot = heap_shaped_context();
  ASSERT_EQ(l0::svc_ctx_acquire(&slot, kSvcCtxArena, nullptr, nullptr), kSvcCtxOk);
  ASSERT_EQ(l0::svc_context, slot);
  EXPECT_EQ(slot->mode, kSvcCtxArena);
  EXPECT_EQ(slot->arena->offset, 256);
  EXPECT_EQ(l0::svc_alloc(1, 64), nullptr);
  EXPECT_EQ(l0::svc_alloc(64, 64), nullptr);
  EXPECT_EQ(l0::svc_alloc(65, 64), nullptr);
  EXPECT_EQ(slot->general->offset, 256 + 64 + 64 + 128);
  EXPECT_EQ(l0::svc_calloc(3, 7, 64), nullptr);
  EXPECT_EQ(slot->general->offset, 576);
  l0::svc_free(&slot);  // frees nothing in an arena mode
  EXPECT_EQ(slot->general->offset, 576);
  EXPECT_EQ(l0::svc_scratch_alloc(10, 64), nullptr);
  EXPECT_EQ(slot->scratch->offset, 64);
  EXPECT_EQ(l0::svc_arena_b_alloc(100, 64, slot->arena), nullptr);
  EXPECT_EQ(slot->arena->offset, 256 + 128);
  l0::svc_ctx_release();
}

// Mode 2 carves blocks from the caller's buffer, and the arena object from
// the caller's record beyond its first 256 bytes; nothing is freed on release.
TEST_F(ServiceContextArena, CallerBufferHandsOutConsecutiveBlocks) {
  alignas(64) unsigned char buffer[512];
  alignas(64) unsigned char scratch[256];
  alignas(64) unsigned char record_memory[512] = {};
  auto* record = reinterpret_cast<ServiceContextRecord*>(record_memory);
  record->scratch.buffer = scratch;
  std::memset(buffer, 0xFF, sizeof buffer);
  ServiceContext* slot = nullptr;
  ASSERT_EQ(l0::svc_ctx_acquire(&slot, kSvcCtxCallerBuffer, buffer, record), kSvcCtxOk);
  EXPECT_EQ(slot, &record->context);
  EXPECT_EQ(l0::svc_context, &record->context);
  EXPECT_EQ(record->context.mode, kSvcCtxCallerBuffer);

  EXPECT_EQ(l0::svc_alloc(10, 64), buffer);
  EXPECT_EQ(l0::svc_alloc(10, 64), buffer + 64);
  EXPECT_EQ(l0::svc_alloc(10, 64), buffer + 128);
  auto* z = static_cast<unsigned char*>(l0::svc_calloc(3, 7, 64));
  ASSERT_EQ(z, buffer + 192);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(z[i], 0) << i;
  EXPECT_EQ(z[21], 0xFF);  // 21 bytes zeroed, not the whole step
  EXPECT_EQ(record->general.offset, 256);
  l0::svc_free(z);
  EXPECT_EQ(record->general.offset, 256);
  EXPECT_EQ(l0::svc_scratch_alloc(10, 64), scratch);
  EXPECT_EQ(l0::svc_arena_b_alloc(10, 64, record->context.arena), record_memory + 256);
  l0::svc_ctx_release();
}

// Missing arguments: status 3, no reference kept, the lock left free (the
// next acquisition and release build and destroy normally).
TEST_F(ServiceContextArena, RefusesMissingArguments) {
  alignas(64) unsigned char buffer[256];
  alignas(64) ServiceContextRecord record{};
  ServiceContext* empty = nullptr;
  EXPECT_EQ(l0::svc_ctx_acquire(nullptr, kSvcCtxArena, nullptr, nullptr), kSvcCtxMissingArgument);
  EXPECT_EQ(l0::svc_ctx_acquire(&empty, kSvcCtxArena, nullptr, nullptr), kSvcCtxMissingArgument);
  EXPECT_EQ(l0::svc_ctx_acquire(&empty, kSvcCtxCallerBuffer, nullptr, &record), kSvcCtxMissingArgument);
  EXPECT_EQ(l0::svc_ctx_acquire(&empty, kSvcCtxCallerBuffer, buffer, nullptr), kSvcCtxMissingArgument);
  EXPECT_EQ(l0::svc_context, nullptr);
  ASSERT_EQ(l0::svc_ctx_acquire(&l0::svc_context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
  l0::svc_ctx_release();
}

// Offsets are 32-bit: an allocation that would pass 2^31 - 1 fails and
// leaves the offset where it was, whatever the size (size queries here, so
// every result is null and only the offset tells what was granted).
TEST(ServiceContextArenaLimits, OffsetsNeverWrap) {
  struct Case {
    int32_t offset;
    uint64_t count, size;  // count 0: a plain allocation of size
    int32_t offset_after;
  };
  const int32_t max = INT32_MAX;
  const Case cases[] = {
      {max - 127, 0, 64, max - 63},  // the last step that fits
      {max - 63, 0, 64, max - 63},
      {0, 0, uint64_t{1} << 31, 0},
      {0, 0, UINT64_MAX, 0},
      {0, 0, UINT64_MAX - 62, 0},
      {-64, 0, 1, -64},
      {0, uint64_t{1} << 32, uint64_t{1} << 32, 0},
      {0, 1 << 20, 1 << 11, 0},
      {0, 1 << 20, 1 << 10, 1 << 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " count " << c.count << " size " << c.size);
    AllocatorObject object{nullptr, c.offset, &l0::svc_general_arena_ops};
    void* p = c.count == 0 ? l0::svc_arena_alloc(c.size, 64, &object)
                           : l0::svc_arena_calloc(c.count, c.size, 64, &object);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(object.offset, c.offset_after);
  }
}

}  // namespace
}  // namespace pelx
