// The out-of-cache power-of-two transforms of every level at the first order
// of each level and precision whose rows recurse once, or at the AVX-512
// levels the largest order (0.5 to 1 GiB an array): a pure tone and a round
// trip, complex, in place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "src/primitive/prim_status.h"
#include "tests/primitive/pow2/pow2_large_levels.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"

namespace pelx {
namespace {

using namespace test::pow2_large;

// The first order of each level and precision whose rows recurse once, and
// the largest orders of the AVX-512 levels (double 26 recurses, single 27
// does not): complex, in place, unscaled.
struct RecursionCase {
  int level;
  bool single;
  int order;
};
const RecursionCase kRecursions[] = {
    {0, false, 25}, {2, false, 25}, {3, false, 25}, {4, false, 26}, {5, false, 26},
    {0, true, 26},  {2, true, 26},  {3, true, 26},  {4, true, 27},  {5, true, 27},
    {6, false, 26}, {7, false, 26}, {6, true, 27},  {7, true, 27},
};

// A reproducible value in [-1, 1) of index i (recomputed, never stored).
long double noise(uint64_t i) {
  uint64_t z = i * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<long double>(z >> 40) / static_cast<long double>(1 << 23) - 1.0L;
}

// A pure tone exp(2 pi i k0 j/n) goes forward to n at k0 and 0 elsewhere;
// noise goes forward and back to n times itself. Errors as relative L2
// norms accumulated in place.
template <class T>
void check_recursion(const Api<T>& api, int order) {
  const int64_t n = int64_t{1} << order, k0 = n / 3 + 5;
  SpecOf<T>* spec = nullptr;
  ASSERT_EQ(api.init_c(&spec, order, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  std::vector<T> data(static_cast<size_t>(2 * n));
  // The tone in double: within a few ulps of the exact one, far inside the
  // bound, and ten times faster than long double over 2^27 points.
  const double two_pi = 2 * std::numbers::pi;
  for (int64_t j = 0; j < n; ++j) {
    const double a = two_pi * static_cast<double>((k0 * j) % n) / static_cast<double>(n);
    data[2 * j] = static_cast<T>(std::cos(a));
    data[2 * j + 1] = static_cast<T>(std::sin(a));
  }
  ASSERT_EQ(api.c[1](data.data(), data.data(), spec, nullptr), PRIM_STATUS_OK);
  long double err = 0;
  for (int64_t k = 0; k < n; ++k) {
    const long double re = data[2 * k] - (k == k0 ? static_cast<long double>(n) : 0.0L), im = data[2 * k + 1];
    err += re * re + im * im;
  }
  const double bound = test::error_bound(static_cast<size_t>(n), sizeof(T) == 4);
  EXPECT_LE(static_cast<double>(std::sqrt(err) /
                                (static_cast<long double>(n) * std::sqrt(static_cast<long double>(n)))),
            bound)
      << "pure tone";

  for (int64_t i = 0; i < 2 * n; ++i) data[i] = static_cast<T>(noise(static_cast<uint64_t>(i)));
  ASSERT_EQ(api.c[1](data.data(), data.data(), spec, nullptr), PRIM_STATUS_OK);
  ASSERT_EQ(api.c[0](data.data(), data.data(), spec, nullptr), PRIM_STATUS_OK);
  long double num = 0, den = 0;
  for (int64_t i = 0; i < 2 * n; ++i) {
    const long double want = static_cast<long double>(n) * static_cast<T>(noise(static_cast<uint64_t>(i)));
    num += (data[i] - want) * (data[i] - want);
    den += want * want;
  }
  EXPECT_LE(static_cast<double>(std::sqrt(num / den)), 2 * bound) << "round trip";
  EXPECT_EQ(api.free_c(spec), PRIM_STATUS_OK);
}

class Pow2LargeRecursion : public test::LevelContextTest<Level> {};

TEST_P(Pow2LargeRecursion, PureToneAndRoundTrip) {
  const Level& L = GetParam();
  for (const RecursionCase& c : kRecursions) {
    if (c.level != L.code) continue;
    SCOPED_TRACE(std::string(c.single ? "single" : "double") + " order " + std::to_string(c.order));
    if (c.single) {
      check_recursion<float>(L.s, c.order);
    } else {
      check_recursion<double>(L.d, c.order);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Pow2LargeRecursion, ::testing::ValuesIn(kLevels), level_name);

}  // namespace
}  // namespace pelx
