#include "src/service/memory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace pelx {
namespace {

const MemBlockHeader& header_of(void* p) {
  return *reinterpret_cast<const MemBlockHeader*>(static_cast<char*>(p) - sizeof(MemBlockHeader));
}

struct AlignmentCase {
  int32_t asked;
  int32_t normalised;
};

// Below 64, not a power of two, or negative: 64. Powers of two from 64 up
// stay as asked.
TEST(MemoryManager, NormalisesAlignmentAndRecordsTheBlock) {
  const AlignmentCase cases[] = {{0, 64},      {1, 64},        {48, 64},          {100, 64},
                                 {-64, 64},    {64, 64},       {96, 64},          {128, 128},
                                 {4096, 4096}, {65536, 65536}, {1 << 30, 1 << 30}};
  for (const AlignmentCase& c : cases) {
    SCOPED_TRACE("alignment " + std::to_string(c.asked));
    void* p = svc_mem_alloc(100, c.asked);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(c.normalised), 0u);
    const MemBlockHeader& h = header_of(p);
    EXPECT_EQ(h.alignment, c.normalised);
    EXPECT_EQ(h.reserved, 0);
    EXPECT_EQ(h.raw_size, 100u + static_cast<uint64_t>(c.normalised) + 24u);
    // The block holds the header and all 100 bytes after p.
    EXPECT_LE(static_cast<char*>(h.raw) + 24, static_cast<char*>(p));
    EXPECT_GE(static_cast<char*>(h.raw) + h.raw_size, static_cast<char*>(p) + 100);
    std::memset(p, 0xA5, 100);
    svc_mem_free(p);
  }
}

TEST(MemoryManager, Alignment4096GivesRawSize4220) {
  void* p = svc_mem_alloc(100, 4096);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096u, 0u);
  EXPECT_EQ(header_of(p).raw_size, 4220u);
  svc_mem_free(p);
}

// Sizes whose block (size + alignment + 24, plus the raw allocator's 32-byte
// header) cannot be represented in 64 bits give null, never a wrapped block.
TEST(MemoryManager, RefusesZeroAndUnrepresentableSizes) {
  EXPECT_EQ(svc_mem_alloc(0, 64), nullptr);
  const uint64_t max = UINT64_MAX;
  const uint64_t sizes[] = {max, max - 87, max - 88, max - 88 - 31, max - 4096 - 24 + 1};
  for (uint64_t size : sizes) {
    SCOPED_TRACE(size);
    EXPECT_EQ(svc_mem_alloc(size, 64), nullptr);
  }
  EXPECT_EQ(svc_mem_alloc(max - 4096 - 24 + 1, 4096), nullptr);
  // Representable but far beyond any memory: the runtime says no, we say null.
  EXPECT_EQ(svc_mem_alloc(uint64_t{1} << 62, 64), nullptr);
}

TEST(MemoryManager, CallocZeroesAndRefusesOverflowingProducts) {
  auto* p = static_cast<unsigned char*>(svc_mem_calloc(3, 5, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64u, 0u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(p[i], 0) << i;
  svc_mem_free(p);

  EXPECT_EQ(svc_mem_calloc(uint64_t{1} << 33, uint64_t{1} << 33, 64), nullptr);
  EXPECT_EQ(svc_mem_calloc(UINT64_MAX, 2, 64), nullptr);
  EXPECT_EQ(svc_mem_calloc(0, 100, 64), nullptr);
}

TEST(MemoryManager, FreeIgnoresNullAndBlocksWithoutRawPointer) {
  svc_mem_free(nullptr);
  // A header whose raw pointer is null names nothing to release.
  alignas(64) unsigned char fake[128] = {};
  svc_mem_free(fake + 64);
  SUCCEED();
}

TEST(MemoryManager, InternalAllocatorWritesItsHeader) {
  ASSERT_EQ(svc_mem_uses_internal_allocator(), 1);
  void* p = svc_mem_raw_alloc(1000);
  ASSERT_NE(p, nullptr);
  const auto* h = reinterpret_cast<const RawBlockHeader*>(static_cast<char*>(p) - 32);
  EXPECT_EQ(h->start, static_cast<const void*>(h));
  EXPECT_EQ(h->high_bandwidth, 0);
  EXPECT_EQ(h->total, 1032u);
  EXPECT_EQ(h->page_size, 4096u);
  svc_mem_raw_free(p);
  EXPECT_EQ(svc_mem_raw_alloc(UINT64_MAX - 31), nullptr);
}

// The settings are read once per process, so each case runs in a fresh
// process (a death-test child re-executing this binary).
struct SettingCase {
  const char* disable_fast_mm;  // null: unset
  const char* memory_limit;     // null: unset
  int32_t disabled;
  int64_t limit;
};

TEST(MemoryManagerDeathTest, ReadsSettingsFromTheEnvironmentOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string chars31(31, 'x'), chars32(32, 'x');
  const SettingCase cases[] = {
      {nullptr, nullptr, 0, -1},
      {"0", nullptr, 1, -1},  // any non-empty value disables, "0" included
      {"yes", "16", 1, 16 * 1048576LL},
      {"", "-5", 0, -1},
      {chars31.c_str(), "0", 1, 0},
      {chars32.c_str(), "abc", 0, 0},  // 32 characters or more: unset
      {nullptr, "2047", 0, 2047 * 1048576LL},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(std::string("QRX_DISABLE_FAST_MM=") + (c.disable_fast_mm ? c.disable_fast_mm : "(unset)") +
                 " QRX_FAST_MEMORY_LIMIT=" + (c.memory_limit ? c.memory_limit : "(unset)"));
    EXPECT_EXIT(
        {
          if (c.disable_fast_mm)
            setenv("QRX_DISABLE_FAST_MM", c.disable_fast_mm, 1);
          else
            unsetenv("QRX_DISABLE_FAST_MM");
          if (c.memory_limit)
            setenv("QRX_FAST_MEMORY_LIMIT", c.memory_limit, 1);
          else
            unsetenv("QRX_FAST_MEMORY_LIMIT");
          const bool ok = svc_fast_mm_disabled() == c.disabled && svc_mem_hbw_limit() == c.limit;
          // Read once: later changes of the environment are not seen.
          setenv("QRX_DISABLE_FAST_MM", c.disabled ? "" : "1", 1);
          const bool stable = svc_fast_mm_disabled() == c.disabled;
          _exit(ok && stable ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace pelx
