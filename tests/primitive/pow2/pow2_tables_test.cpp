// The table builders of the power-of-two engine at every level the host runs
// (per-level checks in pow2_tables_checks.cpp; the stage plans of all seven
// levels are checked when those are compiled), and the cache descriptor
// table of the SSE levels.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "src/primitive/pow2/level_api.h"
#include "tests/primitive/pow2/pow2_tables_checks.h"
#include "tests/support/levels.h"

namespace pelx {
namespace {

using CheckFn = int (*)(int, char*, size_t);

struct LevelChecks {
  int level;
  CheckFn run;
};

const LevelChecks kChecks[] = {
#define PELX_POW2_CHECK_ENTRY(code) {code, &PELX_LEVEL_NAMESPACE(code)::pow2_tables_run_check},
    PELX_FOR_EACH_LEVEL(PELX_POW2_CHECK_ENTRY)
#undef PELX_POW2_CHECK_ENTRY
};

class Pow2Tables : public ::testing::TestWithParam<LevelChecks> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam().level))
      GTEST_SKIP() << test::level_label(GetParam().level) << ": this processor cannot run it";
  }
  void expect_clean(Pow2TableCheck check) {
    char message[512];
    const int failures = GetParam().run(check, message, sizeof message);
    EXPECT_EQ(failures, 0) << message;
  }
};

// The static 1024-point tables correctly rounded; computed tables (orders
// 11 to 20): the order-11 entries from sin and cos, floats the doubles
// rounded, result offsets, nothing written behind entry n/4.
TEST_P(Pow2Tables, SineTables) { expect_clean(kPow2CheckSineTables); }

// Order 6 literally; orders 2 to 20 against an independent reversal, end
// mark at entry n/4, nothing behind it; orders 0 and 1 write nothing.
TEST_P(Pow2Tables, BitReversalTable) { expect_clean(kPow2CheckBitrevTable); }

// Whole form over 2 and 3 bits literally, every order to 20; split form
// order 12 / b = 5 and b = 1 .. 6 over ten orders each: pair order, the 0
// mark, self-reversed entries, replayed exchanges reverse the bits.
TEST_P(Pow2Tables, SwapPairLists) { expect_clean(kPow2CheckSwapPairs); }

// Every order of the level: layout by the level's radices and record width,
// each value against long-double cos / -sin (exact with signed zeros on
// the axes), unwritten gap and tail, result 2n elements on; the table from
// a sine table of twice the points has the same angles.
TEST_P(Pow2Tables, TwiddlesDouble) { expect_clean(kPow2CheckTwiddlesD); }
TEST_P(Pow2Tables, TwiddlesSingle) { expect_clean(kPow2CheckTwiddlesS); }

// Orders 5 to 22: flat, two-level (by the level's threshold) or
// interleaved layout and size, the backward table right behind the forward
// one, values, the exact last twiddle, two-level forward == backward.
TEST_P(Pow2Tables, RealTablesDouble) { expect_clean(kPow2CheckRealD); }
TEST_P(Pow2Tables, RealTablesSingle) { expect_clean(kPow2CheckRealS); }

INSTANTIATE_TEST_SUITE_P(Levels, Pow2Tables, ::testing::ValuesIn(kChecks),
                         [](const ::testing::TestParamInfo<LevelChecks>& info) {
                           return "L" + std::to_string(info.param.level);
                         });

// The descriptor table: 43 entries and a 0, sizes largest first, the
// descriptors of each size in the documented order; the three copies equal.
TEST(Pow2CacheDescriptors, DecodeAndOrder) {
  struct Size {
    uint64_t bytes;
    std::vector<uint8_t> descriptors;
  };
  const uint64_t kMb = uint64_t{1} << 20;
  const std::vector<Size> kSizes = {
      {24 * kMb, {0xEC}},
      {18 * kMb, {0xEB}},
      {16 * kMb, {0x4D}},
      {12 * kMb, {0xEA, 0x4C}},
      {8 * kMb, {0xE4, 0xDE, 0x4B, 0x47}},
      {6 * kMb, {0x4E, 0x4A}},
      {4 * kMb, {0xE3, 0xDD, 0xD8, 0x49, 0x29, 0x46}},
      {3 * kMb, {0x48}},
      {2 * kMb, {0xE2, 0xDC, 0xD7, 0xD2, 0x25, 0x7D, 0x85, 0x45}},
      {1 * kMb, {0xD6, 0xD1, 0x23, 0x87, 0x7C, 0x78, 0x84, 0x44}},
      {kMb / 2, {0xD0, 0x22, 0x7B, 0x80, 0x86, 0x3E, 0x7F, 0x83, 0x43}},
  };
  std::vector<std::pair<uint8_t, uint64_t>> want;
  for (const Size& s : kSizes)
    for (uint8_t d : s.descriptors) want.emplace_back(d, s.bytes);
  ASSERT_EQ(want.size(), 43u);

  const uint8_t* tables[] = {l0::pow2_cache_descriptor_table, l2::pow2_cache_descriptor_table,
                             l3::pow2_cache_descriptor_table};
  for (const uint8_t* t : tables) {
    std::vector<std::pair<uint8_t, uint64_t>> got;
    for (int i = 0; t[2 * i] != 0 && i < 64; ++i) {
      const uint8_t code = t[2 * i + 1];
      got.emplace_back(t[2 * i], static_cast<uint64_t>(code >> 4) << ((code & 15) + 18));
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(t[2 * 43], 0) << "terminator";
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().second, 25165824u);
    EXPECT_EQ(got.back().second, 524288u);
    // First-level caches, TLBs and caches below 512 KB find no entry.
    std::set<uint8_t> listed;
    for (const auto& e : got) listed.insert(e.first);
    for (uint8_t absent : {0x2C, 0x30, 0x41, 0x21, 0x42, 0x03, 0x7A})
      EXPECT_EQ(listed.count(absent), 0u) << int{absent};
  }
}

}  // namespace
}  // namespace pelx
