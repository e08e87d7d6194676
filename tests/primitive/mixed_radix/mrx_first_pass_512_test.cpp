// White-box tests of the mixed-radix first passes of the AVX-512 levels,
// called directly: per radix, a table of calls over precision, direction and
// the four paths of the frame (gather, single group, short rows, long rows),
// with group counts and lengths around the step width W (8 butterflies in
// double, 16 in single precision), shuffled group offsets and strides equal
// to and below the group count. Input and work array end against guard
// pages with canaries before them. Every run is checked against the
// long-double DFT of its legs and, bit for bit, against the W = 1 butterfly
// compiled at level 5 (so every path and lane gives the same bits), the
// other AVX-512 level's copy, and the backward kernel's mirror of the
// forward one; then the exact values of a few inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "src/primitive/mixed_radix/level_api.h"
#include "tests/primitive/mixed_radix/first_pass_kernels.h"
#include "tests/primitive/mixed_radix/mrx_butterfly_w1.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

constexpr int kRadices[] = {3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 16};
constexpr int kNumRadices = 11;

template <class T>
using FirstFn = test::FirstPassFn<T>;
using Level = test::FirstPassLevel<kNumRadices>;

#define PELX_FP_DIR(code, T, dir)                                                                         \
  {                                                                                                       \
    l##code::MrxFirstPass<T, 3>::dir, l##code::MrxFirstPass<T, 5>::dir, l##code::MrxFirstPass<T, 6>::dir, \
        l##code::MrxFirstPass<T, 7>::dir, l##code::MrxFirstPass<T, 8>::dir,                               \
        l##code::MrxFirstPass<T, 9>::dir, l##code::MrxFirstPass<T, 11>::dir,                              \
        l##code::MrxFirstPass<T, 12>::dir, l##code::MrxFirstPass<T, 13>::dir,                             \
        l##code::MrxFirstPass<T, 14>::dir, l##code::MrxFirstPass<T, 16>::dir                              \
  }
#define PELX_TEST_LEVEL(code) Level PELX_TEST_FIRST_PASS_LEVEL(code, PELX_FP_DIR)
const Level kLevels[] = {PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_FP_DIR

// The other AVX-512 level.
const Level& other(const Level& lv) { return lv.code == 6 ? kLevels[1] : kLevels[0]; }

// Butterflies per step of the frame.
template <class T>
constexpr int kW = 64 / static_cast<int>(sizeof(T));

// One call's arguments: l butterflies per group, the group offsets (their
// count is ngroups), the stride.
struct Shape {
  std::string path;
  int32_t l, stride;
  std::vector<int32_t> perm;
};

std::vector<int32_t> shuffled(std::vector<int32_t> v, uint32_t seed) {
  std::mt19937 gen(seed);
  std::shuffle(v.begin(), v.end(), gen);
  return v;
}
std::vector<int32_t> iota(int32_t n, int32_t step = 1) {
  std::vector<int32_t> v(n);
  for (int32_t g = 0; g < n; ++g) v[g] = g * step;
  return v;
}

// The table of calls of radix r for step width w.
std::vector<Shape> shapes(int r, int w) {
  std::vector<Shape> v;
  for (int32_t l : {1, 5, 7, 9, 11, 23, w - 1, w, w + 1, 2 * w + 3}) v.push_back({"single group", l, 1, {0}});
  v.push_back({"gather, one group", 3, 3, {2}});
  const int32_t spread = 2 * w + 1;
  v.push_back({"gather, spread groups", 2, 3 * spread + 1, shuffled(iota(spread, 3), 11)});
  v.push_back({"gather, 5 groups", 3, 8, {0, 3, 5, 1, 6}});
  v.push_back({"gather, 7 groups", 2, 16, shuffled(iota(7, 2), 17)});
  v.push_back({"gather, 13 groups", 2, 16, shuffled(iota(13), 13)});
  for (int32_t n = 2; n <= w + 1; ++n) {
    v.push_back({n <= w ? "short rows" : "long rows", 2, n, shuffled(iota(n), n)});
  }
  v.push_back({"long rows", 3, spread, shuffled(iota(spread), 7)});
  v.push_back({"short rows below the stride", 3, 2, shuffled(iota(5), 5)});
  v.push_back({"short rows below the stride", 2, 3, shuffled(iota(4), 4)});
  v.push_back({"short rows below the stride", 2, 2, shuffled(iota(8), 8)});
  v.push_back({"long rows below the stride", 2, w, shuffled(iota(spread), 3)});
  // More groups than the drivers' iterative limit of 2000 points allows
  // (beyond the output-offset table): taken through the gathers.
  const int32_t many = 2000 / r + 1;
  v.push_back({"rows beyond the table", 1, many, shuffled(iota(many), 1)});
  return v;
}

std::string describe(int r, bool forward, const Shape& sh) {
  return "radix " + std::to_string(r) + (forward ? " forward, " : " backward, ") + sh.path + ": L " +
         std::to_string(sh.l) + " groups " + std::to_string(sh.perm.size()) + " stride " +
         std::to_string(sh.stride);
}

constexpr float kCanary = 1234.5f;

// A call on random input; input and work array end against guard pages.
template <class T>
struct Call {
  int r;
  const Shape& sh;
  int64_t in_len = 0, out_len = 0;
  test::GuardedBuffer<T> in, out;

  Call(int radix, const Shape& shape, uint32_t seed) : r(radix), sh(shape) {
    const int64_t top = *std::max_element(sh.perm.begin(), sh.perm.end());
    in_len =
        top + static_cast<int64_t>(sh.l - 1) * sh.stride + static_cast<int64_t>(r - 1) * sh.l * sh.stride + 1;
    out_len = static_cast<int64_t>(r) * sh.l * static_cast<int64_t>(sh.perm.size());
    in = test::GuardedBuffer<T>(2 * in_len, sizeof(T));
    out = test::GuardedBuffer<T>(std::max<int64_t>(2 * out_len, 1), sizeof(T));
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int64_t e = 0; e < 2 * in_len; ++e) in[e] = static_cast<T>(u(gen));
  }
  void run(FirstFn<T> fn) {
    std::fill(out.begin(), out.end(), static_cast<T>(kCanary));
    fn(in.data(), sh.stride, out.data(), sh.l, static_cast<int32_t>(sh.perm.size()), sh.perm.data());
  }
  std::vector<T> legs(int32_t g, int32_t i) const {
    std::vector<T> x(2 * r);
    for (int k = 0; k < r; ++k) {
      const int64_t e =
          sh.perm[g] + static_cast<int64_t>(i) * sh.stride + static_cast<int64_t>(k) * sh.l * sh.stride;
      x[2 * k] = in[2 * e];
      x[2 * k + 1] = in[2 * e + 1];
    }
    return x;
  }
  std::vector<T> written() const { return std::vector<T>(out.begin(), out.begin() + 2 * out_len); }
};

template <class T>
bool same_bits(const T* a, const T* b, int64_t n) {
  return std::memcmp(a, b, n * sizeof(T)) == 0;
}

class FirstPass512AtLevel : public test::LevelContextTest<Level> {};

template <class T>
void expect_table(const Level& lv) {
  const double eps = sizeof(T) == 8 ? 0x1p-53 : 0x1p-24;
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    for (const Shape& sh : shapes(r, kW<T>)) {
      Call<T> f(r, sh, 31 * r + sh.l), b(r, sh, 31 * r + sh.l), o(r, sh, 31 * r + sh.l);
      for (bool forward : {true, false}) {
        SCOPED_TRACE(describe(r, forward, sh));
        Call<T>& c = forward ? f : b;
        c.run(lv.kernels<T>().get(ri, forward));
        EXPECT_TRUE(c.out.canaries_intact());
        double worst = 0;
        bool like_w1 = true;
        for (int32_t g = 0; g < static_cast<int32_t>(sh.perm.size()); ++g) {
          for (int32_t i = 0; i < sh.l; ++i) {
            const std::vector<T> x = c.legs(g, i);
            const T* got = c.out.data() + 2 * (static_cast<int64_t>(g) * sh.l + i) * r;
            std::vector<test::cld> xl(r), yl(r);
            long double norm = 0;
            for (int k = 0; k < r; ++k) {
              xl[k] = test::cld(x[2 * k], x[2 * k + 1]);
              norm += std::norm(xl[k]);
            }
            test::reference_dft_1d(r, xl.data(), yl.data(), forward ? -1 : 1);
            for (int k = 0; k < r; ++k) {
              const long double err = std::abs(test::cld(got[2 * k], got[2 * k + 1]) - yl[k]);
              worst = std::max(worst, static_cast<double>(err / std::sqrt(norm * r)));
            }
            std::vector<T> w1(2 * r);
            ASSERT_TRUE(l5::mrx_avx512_butterfly_w1(r, forward, x.data(), w1.data()));
            like_w1 = like_w1 && same_bits(got, w1.data(), 2 * r);
          }
        }
        EXPECT_LT(worst, 8 * eps * std::log2(2.0 * r));
        EXPECT_TRUE(like_w1);
        // The other level's copy: the same bits.
        o.run(other(lv).kernels<T>().get(ri, forward));
        EXPECT_TRUE(same_bits(c.out.data(), o.out.data(), 2 * c.out_len));
      }
      // Backward result k is forward result (R - k) mod R (radix 11 adds
      // its result 0 in another order backward).
      bool mirrored = true;
      for (int64_t run = 0; run < f.out_len; run += r) {
        for (int k = r == 11 ? 1 : 0; k < r; ++k) {
          mirrored =
              mirrored && same_bits(f.out.data() + 2 * (run + (r - k) % r), b.out.data() + 2 * (run + k), 2);
        }
      }
      EXPECT_TRUE(mirrored) << describe(r, true, sh);
      // Radices 9, 12, 14 and 16: backward(x) = conj(forward(conj x)) (up to
      // the sign of a zero).
      if (r == 9 || r == 12 || r == 14 || r == 16) {
        for (int64_t e = 1; e < 2 * o.in_len; e += 2) o.in[e] = -o.in[e];
        o.run(lv.kernels<T>().get(ri, true));
        bool conjugate = true;
        for (int64_t e = 0; e < 2 * o.out_len; ++e) {
          conjugate = conjugate && b.out[e] == (e % 2 == 0 ? o.out[e] : -o.out[e]);
        }
        EXPECT_TRUE(conjugate) << describe(r, false, sh);
      }
    }
  }
}

TEST_P(FirstPass512AtLevel, EveryPathMatchesTheReferenceAndTheScalarButterfly) {
  expect_table<double>(GetParam());
  expect_table<float>(GetParam());
}

// No butterflies or no groups: nothing is written.
template <class T>
void expect_empty_calls_write_nothing(const Level& lv) {
  std::vector<T> in(64, 1), out(64, static_cast<T>(kCanary));
  const int32_t perm[2] = {0, 1};
  for (int ri = 0; ri < kNumRadices; ++ri) {
    for (bool forward : {true, false}) {
      lv.kernels<T>().get(ri, forward)(in.data(), 1, out.data(), 0, 1, perm);
      lv.kernels<T>().get(ri, forward)(in.data(), 1, out.data(), 1, 0, perm);
      lv.kernels<T>().get(ri, forward)(in.data(), 2, out.data(), 0, 2, perm);
    }
  }
  EXPECT_EQ(out, std::vector<T>(64, static_cast<T>(kCanary)));
}

TEST_P(FirstPass512AtLevel, EmptyCallsWriteNothing) {
  expect_empty_calls_write_nothing<double>(GetParam());
  expect_empty_calls_write_nothing<float>(GetParam());
}

// One butterfly of legs x (interleaved), L = 1, one group at unit stride.
template <class T>
std::vector<T> butterfly(const Level& lv, int r, bool forward, const std::vector<T>& x) {
  const int ri = static_cast<int>(std::find(kRadices, kRadices + kNumRadices, r) - kRadices);
  std::vector<T> out(2 * r, static_cast<T>(kCanary));
  const int32_t perm[1] = {0};
  lv.kernels<T>().get(ri, forward)(x.data(), 1, out.data(), 1, 1, perm);
  return out;
}

template <class T>
void expect_worked_values(const Level& lv) {
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    // Leg 0 alone gives its value in every output.
    for (int r : kRadices) {
      std::vector<T> x(2 * r, 0), want(2 * r);
      x[0] = T(0.75);
      x[1] = T(-2);
      for (int k = 0; k < r; ++k) want[2 * k] = T(0.75), want[2 * k + 1] = T(-2);
      EXPECT_EQ(butterfly(lv, r, forward, x), want) << r;
    }
    // Radix 8, legs 1, -1, 1, ...: 8 in output 4, exactly 0 elsewhere.
    std::vector<T> x8(16, 0);
    for (int k = 0; k < 8; ++k) x8[2 * k] = k % 2 == 0 ? 1 : -1;
    std::vector<T> want8(16, 0);
    want8[8] = 8;
    EXPECT_EQ(butterfly(lv, 8, forward, x8), want8);
    // Radix 6, leg 3 alone: 1, -1, 1, -1, 1, -1.
    std::vector<T> x6(12, 0);
    x6[6] = 1;
    EXPECT_EQ(butterfly(lv, 6, forward, x6), (std::vector<T>{1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0}));
    // Radices 9, 12 and 16, all legs v: R v in output 0, exactly 0
    // elsewhere.
    for (int r : {9, 12, 16}) {
      std::vector<T> x(2 * r), want(2 * r, 0);
      for (int k = 0; k < r; ++k) x[2 * k] = T(0.375), x[2 * k + 1] = T(-1.25);
      want[0] = T(0.375) * r, want[1] = T(-1.25) * r;
      EXPECT_EQ(butterfly(lv, r, forward, x), want) << r;
    }
    // Radix 14, fourteen ones: 14, exactly 0 in the odd outputs (the 7-point
    // DFT of the differences), and in the even ones the rounding left by
    // the cosine chains, 2 - 4 c2 - 4 c3 + 4 c1 (2^-50 in double).
    {
      std::vector<T> x(28, 0), want(28, 0);
      for (int k = 0; k < 14; ++k) x[2 * k] = 1;
      const std::vector<T> y = butterfly(lv, 14, forward, x);
      want[0] = 14;
      for (int k = 2; k < 14; k += 2) want[2 * k] = y[4];
      EXPECT_EQ(y, want);
      if constexpr (sizeof(T) == 8) {
        EXPECT_EQ(y[4], 0x1p-50);
      }
    }
    // Radix 13, double, thirteen ones: 13, then 2^-54 (the stored 1/12 at
    // work) in every other output.
    if constexpr (sizeof(T) == 8) {
      std::vector<T> x(26, 0), want(26, 0);
      for (int k = 0; k < 13; ++k) x[2 * k] = 1, want[2 * k] = 0x1p-54;
      want[0] = 13;
      EXPECT_EQ(butterfly(lv, 13, forward, x), want);
    }
  }
}

TEST_P(FirstPass512AtLevel, WorkedValues) {
  const Level& lv = GetParam();
  expect_worked_values<double>(lv);
  expect_worked_values<float>(lv);
  // Radix 3, single, leg 1 alone: the stored sine, exactly.
  const std::vector<float> x3 = {0, 0, 1, 0, 0, 0};
  const float c = -0.866025388240814208984375f;
  EXPECT_EQ(butterfly(lv, 3, true, x3), (std::vector<float>{1, 0, -0.5f, c, -0.5f, -c}));
  EXPECT_EQ(butterfly(lv, 3, false, x3), (std::vector<float>{1, 0, -0.5f, -c, -0.5f, c}));
  const std::vector<double> x3d = {0, 0, 1, 0, 0, 0};
  const double cd = -0.8660254037844386;
  EXPECT_EQ(butterfly(lv, 3, true, x3d), (std::vector<double>{1, 0, -0.5, cd, -0.5, -cd}));
}

INSTANTIATE_TEST_SUITE_P(Levels, FirstPass512AtLevel, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
