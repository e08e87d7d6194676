#include "src/service/memory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "src/platform/pages.h"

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

// Large blocks are offered large pages: only the whole large pages inside a
// block, none where the block holds none, and nothing past the top of the
// address space.
TEST(LargePages, SpanCoversTheWholeLargePagesInsideTheBlock) {
  constexpr uintptr_t kPage = kPlatLargePageBytes;
  const struct {
    const char* what;
    uintptr_t start;
    uint64_t bytes;
    uintptr_t first, end;  // first == end: none
  } cases[] = {
      {"aligned, exactly one page", 4 * kPage, kPage, 4 * kPage, 5 * kPage},
      {"aligned, one page and a bit", 4 * kPage, kPage + 100, 4 * kPage, 5 * kPage},
      {"unaligned, two pages long", 4 * kPage + 64, 2 * kPage, 5 * kPage, 6 * kPage},
      {"unaligned, just short of two pages", 4 * kPage + 64, 2 * kPage - 128, 5 * kPage, 5 * kPage},
      {"shorter than a page", 4 * kPage, kPage - 1, 4 * kPage, 4 * kPage},
      {"ends at the top of the address space", UINTPTR_MAX - 3 * kPage + 1, 3 * kPage,
       UINTPTR_MAX - 3 * kPage + 1, UINTPTR_MAX - 3 * kPage + 1},
      {"would wrap past the top", UINTPTR_MAX - kPage, 2 * kPage, UINTPTR_MAX - kPage, UINTPTR_MAX - kPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uintptr_t first = 1, end = 0;
    plat_large_page_span(c.start, c.bytes, &first, &end);
    if (c.first == c.end) {
      EXPECT_EQ(first, end);
    } else {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(end, c.end);
    }
  }
}

// The advice is only a hint: a block of several large pages, advised, keeps
// its address and contents.
TEST(LargePages, AdviceKeepsTheBlock) {
  const uint64_t bytes = 3 * kPlatLargePageBytes;
  void* p = svc_raw_allocate(bytes);
  ASSERT_NE(p, nullptr);
  auto* c = static_cast<unsigned char*>(p);
  for (uint64_t i = 0; i < bytes; i += 4096) c[i] = static_cast<unsigned char>(i / 4096);
  plat_advise_large_pages(p, bytes);
  for (uint64_t i = 0; i < bytes; i += 4096) EXPECT_EQ(c[i], static_cast<unsigned char>(i / 4096)) << i;
  svc_raw_free(p);
}

}  // namespace
}  // namespace pelx
