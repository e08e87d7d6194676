// The cache-size query with CPUID leaves fed by the test: leaf 4 caches,
// leaf-2 descriptors, another vendor, a null result pointer, and processors
// that describe no data cache, which are answered from the service layer's
// own cache sizes.
#include "src/service/cache_query.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/service/repro_mode.h"

namespace pelx {
namespace {

// The leaves the fake CPUID answers; every other leaf reads as zeros.
struct Leaves {
  char vendor[13] = PELX_CPU_VENDOR;
  uint32_t max_leaf = 4;
  std::vector<std::array<uint32_t, 4>> leaf4;  // subleaf i
  std::array<uint32_t, 4> leaf2{};
  int calls = 0;
};
Leaves g_leaves;

void fake_cpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) {
  ++g_leaves.calls;
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
  if (leaf == 0) {
    regs[0] = g_leaves.max_leaf;
    std::memcpy(&regs[1], g_leaves.vendor, 4);
    std::memcpy(&regs[3], g_leaves.vendor + 4, 4);
    std::memcpy(&regs[2], g_leaves.vendor + 8, 4);
  } else if (leaf == 2) {
    for (int i = 0; i < 4; ++i) regs[i] = g_leaves.leaf2[i];
  } else if (leaf == 4 && subleaf < g_leaves.leaf4.size()) {
    for (int i = 0; i < 4; ++i) regs[i] = g_leaves.leaf4[subleaf][i];
  }
}

// Leaf 4 subleaf of a cache: type (1 data, 2 instruction, 3 unified), 64-byte
// lines, one partition, `ways` ways, `sets` sets.
std::array<uint32_t, 4> cache(uint32_t type, uint32_t ways, uint32_t sets) {
  return {type, 63u | ((ways - 1) << 22), sets - 1, 0};
}

class CacheQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    g_leaves = Leaves{};
    pow2_cache_query_reset_for_test(fake_cpuid);
  }
  void TearDown() override { pow2_cache_query_reset_for_test(nullptr); }
  // The answer of a processor that describes no data cache.
  static void expect_service_answer(int32_t rc, int32_t size) {
    const int64_t last = svc_cache_sizes(0);
    if (last > 0) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(size, last);
    } else {
      EXPECT_EQ(rc, POW2_CACHE_NOT_FOUND);
      EXPECT_EQ(size, 0);
    }
  }
};

// 32 KiB data, 32 KiB instruction and 1 MiB unified cache: 1 MiB, and the
// second call answers the same without CPUID.
TEST_F(CacheQuery, LargestDataOrUnifiedCacheOfLeaf4) {
  g_leaves.leaf4 = {cache(1, 8, 64), cache(2, 8, 64), cache(3, 16, 1024)};
  int32_t size = -1;
  EXPECT_EQ(pow2_query_cache_size(&size), 0);
  EXPECT_EQ(size, 1048576);
  const int calls = g_leaves.calls;
  size = -1;
  EXPECT_EQ(pow2_query_cache_size(&size), 0);
  EXPECT_EQ(size, 1048576);
  EXPECT_EQ(g_leaves.calls, calls);
}

// Highest basic leaf 3: the leaf-2 descriptors, largest listed cache first.
TEST_F(CacheQuery, Leaf2Descriptors) {
  struct Case {
    std::array<uint32_t, 4> leaf2;
    int32_t rc, size;
  } cases[] = {
      {{0x00004301, 0, 0, 0x4D000000}, 0, 16777216},  // 0x43 (512 KiB) and 0x4D (16 MiB)
      {{0x00430001, 0, 0, 0}, 0, 524288},             // 0x43 only
      {{0x80004D01, 0, 0, 0x00004300}, 0, 524288},    // EAX invalid (bit 31): only EDX's 0x43
      {{0x00000001, 0x0030F00F, 0, 0}, -1, 0},        // descriptors not in the table
      {{0x00004302, 0, 0, 0}, -1, 0},                 // leaf-2 count 2
  };
  for (const Case& c : cases) {
    g_leaves = Leaves{};
    g_leaves.max_leaf = 3;
    g_leaves.leaf2 = c.leaf2;
    pow2_cache_query_reset_for_test(fake_cpuid);
    int32_t size = -1;
    const int32_t rc = pow2_query_cache_size(&size);
    SCOPED_TRACE(c.leaf2[0]);
    if (c.rc == 0) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(size, c.size);
    } else {
      expect_service_answer(rc, size);
    }
  }
}

// Leaf 4 with instruction caches only, or empty (AMD processors, virtual
// machines): the service layer's last-level cache.
TEST_F(CacheQuery, NoDataCacheAnsweredFromServiceSizes) {
  g_leaves.leaf4 = {cache(2, 8, 64), cache(2, 4, 64)};
  int32_t size = -1;
  int32_t rc = pow2_query_cache_size(&size);
  expect_service_answer(rc, size);
  g_leaves = Leaves{};
  pow2_cache_query_reset_for_test(fake_cpuid);
  rc = pow2_query_cache_size(&size);
  expect_service_answer(rc, size);
  EXPECT_EQ(pow2_cache_query_state(), rc);
}

// Another vendor: 36 with size 0, and the compact lookup gives no size.
TEST_F(CacheQuery, OtherVendor) {
  std::memcpy(g_leaves.vendor, "OtherVendor!", 12);
  g_leaves.leaf4 = {cache(3, 16, 1024)};
  g_leaves.leaf2 = {0x00004301, 0, 0, 0};
  int32_t size = -1;
  EXPECT_EQ(pow2_query_cache_size(&size), POW2_CACHE_UNSUPPORTED);
  EXPECT_EQ(size, 0);
  const uint8_t compact[] = {0x43, 0x11, 0, 0};
  EXPECT_EQ(pow2_descriptor_cache_size(compact), -1);
}

// The compact table of the kernels: size codes decoded, first match wins.
TEST_F(CacheQuery, CompactDescriptorLookup) {
  g_leaves.leaf2 = {0x00004301, 0, 0, 0x4D000000};
  const uint8_t compact[] = {0xEC, 0xC3, 0x4D, 0x16, 0x43, 0x11, 0, 0};
  EXPECT_EQ(pow2_descriptor_cache_size(compact), 16777216);
  g_leaves.leaf2 = {0x00EC4301, 0, 0, 0};
  EXPECT_EQ(pow2_descriptor_cache_size(compact), 24 * 1048576);
  g_leaves.leaf2 = {0x00004302, 0, 0, 0};
  EXPECT_EQ(pow2_descriptor_cache_size(compact), -1);
}

// A null pointer: -8, the state stays pending, the next call detects.
TEST_F(CacheQuery, NullPointerKeepsStatePending) {
  g_leaves.leaf4 = {cache(3, 16, 1024)};
  EXPECT_EQ(pow2_query_cache_size(nullptr), -8);
  EXPECT_EQ(pow2_cache_query_state(), POW2_CACHE_PENDING);
  EXPECT_EQ(g_leaves.calls, 0);
  int32_t size = -1;
  EXPECT_EQ(pow2_query_cache_size(&size), 0);
  EXPECT_EQ(size, 1048576);
  EXPECT_EQ(pow2_cache_query_state(), 0);
}

// The descriptor table: 55 entries, sizes never growing, a 0 at the end.
TEST(CacheDescriptorEntries, OrderAndCount) {
  int count = 0;
  for (const CacheDescriptorEntry* e = pow2_cache_descriptor_entries; e->descriptor != 0; ++e, ++count)
    if (count > 0) {
      EXPECT_LE(e->size, e[-1].size) << count;
    }
  EXPECT_EQ(count, 55);
}

}  // namespace
}  // namespace pelx
