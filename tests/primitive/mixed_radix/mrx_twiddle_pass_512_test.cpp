// White-box tests of the twiddle passes of radices 2 to 16 at the AVX-512 levels, called directly: every
// output against a long-double evaluation of the pass formula with the table the level's plan builder makes,
// over radix, precision, direction, leg distance (below, at and above the vector width, with and without a
// masked step), block count, alignment and placement, with canaries around the blocks and the last legs
// against a guard page; the identities the passes keep (aligned path = general path, count 3 = three count-1
// calls, in place = out of place, level 6 = level 7, backward of the conjugate = conjugate of forward (but
// for output 0 of radix 11, which the two directions sum in opposite orders), from radix 8 up backward =
// forward over the conjugated table with outputs q and R - q exchanged, NaN in the table lanes past the last
// leg changing nothing, m = 0 touching nothing); worked values; and the lengths whose AVX-512 plans reach
// these passes, through the drivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/primitive/mixed_radix/mrx_twiddle_test_levels.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

constexpr int kRadices[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr int kNumRadices = 15;

using Level = test::MrxTwiddleLevel<kNumRadices>;

#define PELX_TP_PASSES(code, T, dir)                                              \
  {                                                                               \
    l##code::MrxTwiddlePass<T, 2>::dir, l##code::MrxTwiddlePass<T, 3>::dir,       \
        l##code::MrxTwiddlePass<T, 4>::dir, l##code::MrxTwiddlePass<T, 5>::dir,   \
        l##code::MrxTwiddlePass<T, 6>::dir, l##code::MrxTwiddlePass<T, 7>::dir,   \
        l##code::MrxTwiddlePass<T, 8>::dir, l##code::MrxTwiddlePass<T, 9>::dir,   \
        l##code::MrxTwiddlePass<T, 10>::dir, l##code::MrxTwiddlePass<T, 11>::dir, \
        l##code::MrxTwiddlePass<T, 12>::dir, l##code::MrxTwiddlePass<T, 13>::dir, \
        l##code::MrxTwiddlePass<T, 14>::dir, l##code::MrxTwiddlePass<T, 15>::dir, \
        l##code::MrxTwiddlePass<T, 16>::dir                                       \
  }
const Level kLevels[] = {PELX_MRX_TWIDDLE_LEVEL(6, PELX_TP_PASSES),
                         PELX_MRX_TWIDDLE_LEVEL(7, PELX_TP_PASSES)};
#undef PELX_TP_PASSES

// The pass of radix r in one direction.
template <class T>
test::MrxPassFn<T> pass_of(const test::MrxTwiddleKernels<T, kNumRadices>& k, int r, bool forward) {
  const int i = static_cast<int>(std::find(std::begin(kRadices), std::end(kRadices), r) - kRadices);
  return forward ? k.fwd[i] : k.bwd[i];
}

// Complex values per 512-bit vector.
template <class T>
constexpr int64_t kV = 64 / (2 * sizeof(T));

// The leg distances: every one below the width, the width and one past it,
// and the ones the plans and edge cases name (2V + 3 and 41 among them).
template <class T>
std::vector<int32_t> legs() {
  std::vector<int32_t> m;
  for (int32_t j = 1; j <= kV<T> + 1; ++j) m.push_back(j);
  for (int32_t j : {7, 12, 13, 17, 19, static_cast<int32_t>(2 * kV<T> + 3), 41})
    if (std::find(m.begin(), m.end(), j) == m.end()) m.push_back(j);
  return m;
}

// Elements of T the pass reads from a table: ceil(m/V) whole groups.
template <class T>
int64_t table_elements(int r, int64_t m) {
  return (m + kV<T> - 1) / kV<T> * 2 * kV<T> * (r - 1);
}

// Where w(j, k) is: group j / V, vector k - 1, lane j % V.
template <class T>
int64_t table_at(int r, int64_t j, int64_t k) {
  return 2 * ((j / kV<T>)*kV<T> * (r - 1) + kV<T> * (k - 1) + j % kV<T>);
}

// The table of stage 0 of a plan of the level's builder with radix r and
// leg distance m (the AVX-512 builders keep the order they are given; the
// prime factors of m form the inner stages over a first pass of 1, so that
// no even radix goes to the generic kernels), copied so that tests may
// change it.
template <class T>
std::vector<T> plan_table(const Level& l, int r, int32_t m) {
  const test::MrxStagePlan<T, kNumRadices> plan(l, {r}, m, true);
  return std::vector<T>(plan.table(), plan.table() + table_elements<T>(r, m));
}

constexpr double kCanary = -4321.25;
constexpr int64_t kGuard = 16;  // canary elements of T on each side

// One call: count blocks of random values (one block's worth when count is
// 0), an output of canaries or the input itself, the data 64-byte aligned
// or one complex value past the boundary.
template <class T>
struct Blocks {
  int r;
  int32_t m, count;
  bool in_place;
  int64_t len;  // elements of T in the blocks
  std::unique_ptr<T, decltype(&std::free)> a{nullptr, &std::free}, b{nullptr, &std::free};
  T* in = nullptr;
  T* out = nullptr;
  std::vector<T> input;

  Blocks(int radix, int32_t legs, int32_t cnt, bool place, bool off, uint64_t seed)
      : r(radix), m(legs), count(cnt), in_place(place) {
    len = 2 * std::max<int64_t>(count, 1) * r * m;
    const int64_t shift = off ? 2 : 0;
    const size_t n = static_cast<size_t>((len + 2 * kGuard + 2 + 15) / 16 * 16 + 16);
    a.reset(static_cast<T*>(std::aligned_alloc(64, n * sizeof(T))));
    b.reset(static_cast<T*>(std::aligned_alloc(64, n * sizeof(T))));
    std::fill(a.get(), a.get() + n, static_cast<T>(kCanary));
    std::fill(b.get(), b.get() + n, static_cast<T>(kCanary));
    in = a.get() + kGuard + shift;
    out = in_place ? in : b.get() + kGuard + shift;
    const auto x = test::random_complex(static_cast<size_t>(len / 2), seed);
    for (int64_t e = 0; e < len / 2; ++e) {
      in[2 * e] = static_cast<T>(x[e].real());
      in[2 * e + 1] = static_cast<T>(x[e].imag());
    }
    input.assign(in, in + len);
  }
  void run(test::MrxPassFn<T> fn, const T* table) { fn(in, out, m, count, table); }
  std::vector<T> result() const { return std::vector<T>(out, out + len); }
  bool canaries_kept() const {
    for (const T* p : {in, out}) {
      for (int64_t u = 1; u <= kGuard; ++u)
        if (p[-u] != static_cast<T>(kCanary)) return false;
      for (int64_t u = 0; u < kGuard; ++u)
        if (p[len + u] != static_cast<T>(kCanary)) return false;
    }
    return true;
  }
};

std::string describe(int r, bool forward, int32_t m, int32_t count, bool in_place, bool off) {
  return "radix " + std::to_string(r) + (forward ? " forward" : " backward") + " m " + std::to_string(m) +
         " count " + std::to_string(count) + (in_place ? " in place" : " out of place") +
         (off ? " one value off" : " aligned");
}

// The largest error of the pass outputs against the formula in long double
// with the table's twiddles, relative to the size of the twiddled legs.
template <class T>
double worst_error(const Blocks<T>& c, const std::vector<T>& table, bool forward) {
  const int r = c.r;
  const int64_t m = c.m;
  const long double sign = forward ? -1 : 1;
  double worst = 0;
  for (int64_t b = 0; b < c.count; ++b) {
    for (int64_t j = 0; j < m; ++j) {
      std::vector<test::cld> t(r);
      long double size = 0;
      for (int k = 0; k < r; ++k) {
        const int64_t e = 2 * (b * r * m + k * m + j);
        test::cld v(c.input[e], c.input[e + 1]);
        if (k > 0) {
          const int64_t w = table_at<T>(r, j, k);
          v *= test::cld(table[w], forward ? table[w + 1] : -table[w + 1]);
        }
        t[k] = v;
        size += std::norm(v);
      }
      for (int q = 0; q < r; ++q) {
        test::cld want = 0;
        for (int k = 0; k < r; ++k) {
          const long double a = 6.283185307179586476925286766559L * ((q * k) % r) / r;
          want += test::cld(std::cos(a), sign * std::sin(a)) * t[k];
        }
        const int64_t e = 2 * (b * r * m + q * m + j);
        const long double err = std::abs(test::cld(c.out[e], c.out[e + 1]) - want);
        worst = std::max(worst, static_cast<double>(err / std::sqrt(size * r)));
      }
    }
  }
  return worst;
}

class TwiddlePass512 : public test::LevelContextTest<Level> {};

// The table of cases: every output within a few roundings of the formula,
// nothing written outside the blocks, nothing read past the table's last
// group, out of place the input kept, count 0 writing nothing.
template <class T>
void expect_formula(const Level& lv) {
  const double eps = sizeof(T) == 8 ? 0x1p-53 : 0x1p-24;
  for (int r : kRadices) {
    for (int32_t m : legs<T>()) {
      const std::vector<T> table = plan_table<T>(lv, r, m);
      // The whole groups the pass reads, right against a guard page.
      test::GuardedBuffer<T> guarded(table.size());
      std::copy(table.begin(), table.end(), guarded.data());
      for (bool forward : {true, false}) {
        for (int32_t count : {0, 1, 3}) {
          for (bool in_place : {false, true}) {
            for (bool off : {false, true}) {
              SCOPED_TRACE(describe(r, forward, m, count, in_place, off));
              Blocks<T> c(r, m, count, in_place, off, 1000 * r + 10 * m + count);
              const std::vector<T> before = c.result();
              c.run(pass_of(lv.k<T>(), r, forward), guarded.data());
              EXPECT_TRUE(c.canaries_kept());
              if (!in_place) {
                EXPECT_EQ(std::vector<T>(c.in, c.in + c.len), c.input);
              }
              if (count == 0) {
                EXPECT_EQ(c.result(), before);
                continue;
              }
              EXPECT_LT(worst_error(c, table, forward), 8 * eps * std::log2(2.0 * r));
            }
          }
        }
      }
    }
  }
}

TEST_P(TwiddlePass512, EveryOutputMatchesThePassFormula) {
  expect_formula<double>(GetParam());
  expect_formula<float>(GetParam());
}

// Bit identities of one level.
template <class T>
void expect_identities(const Level& lv) {
  for (int r : kRadices) {
    for (int32_t m : legs<T>()) {
      const std::vector<T> table = plan_table<T>(lv, r, m);
      const int64_t block = 2 * int64_t{r} * m;
      for (bool forward : {true, false}) {
        SCOPED_TRACE(describe(r, forward, m, 3, false, false));
        const test::MrxPassFn<T> fn = pass_of(lv.k<T>(), r, forward);
        const uint64_t seed = 77 * m + r;
        Blocks<T> three(r, m, 3, false, false, seed);
        three.run(fn, table.data());
        // Three one-block calls, in place and one value off.
        Blocks<T> ones(r, m, 3, true, true, seed);
        for (int64_t b = 0; b < 3; ++b) fn(ones.in + b * block, ones.in + b * block, m, 1, table.data());
        EXPECT_EQ(std::memcmp(three.out, ones.out, three.len * sizeof(T)), 0);
        // In place, aligned (the aligned path where m is a multiple of V).
        Blocks<T> placed(r, m, 3, true, false, seed);
        placed.run(fn, table.data());
        EXPECT_EQ(std::memcmp(three.out, placed.out, three.len * sizeof(T)), 0);
        // NaN in the lanes of the last group past leg m - 1.
        std::vector<T> nan_table = table;
        for (int64_t j = m; j % kV<T> != 0; ++j) {
          for (int k = 1; k < r; ++k) {
            nan_table[table_at<T>(r, j, k)] = std::numeric_limits<T>::quiet_NaN();
            nan_table[table_at<T>(r, j, k) + 1] = std::numeric_limits<T>::quiet_NaN();
          }
        }
        Blocks<T> nan(r, m, 3, false, true, seed);
        nan.run(fn, nan_table.data());
        EXPECT_EQ(std::memcmp(three.out, nan.out, three.len * sizeof(T)), 0);
        // The other direction on the conjugate input gives the conjugate.
        Blocks<T> conj(r, m, 3, false, false, seed);
        for (int64_t e = 1; e < conj.len; e += 2) conj.in[e] = -conj.in[e];
        conj.run(pass_of(lv.k<T>(), r, !forward), table.data());
        std::vector<T> mirrored = conj.result(), expected = three.result();
        for (int64_t e = 1; e < conj.len; e += 2) mirrored[e] = -mirrored[e];
        if (r == 11) {
          for (int64_t b = 0; b < 3; ++b) {
            std::copy(expected.begin() + b * block, expected.begin() + b * block + 2 * m,
                      mirrored.begin() + b * block);
          }
        }
        EXPECT_EQ(mirrored, expected);  // values: +0 and -0 alike
        if (r >= 8 && r != 11 && !forward) {
          // Backward = forward over the conjugated table, outputs q and r - q
          // exchanged (these butterflies differ between the directions only
          // in the signs of i at their outputs).
          std::vector<T> conj_table = table;
          for (size_t e = 1; e < conj_table.size(); e += 2) conj_table[e] = -conj_table[e];
          Blocks<T> fwd(r, m, 3, false, false, seed);
          fwd.run(pass_of(lv.k<T>(), r, true), conj_table.data());
          std::vector<T> swapped = fwd.result();
          for (int64_t b = 0; b < 3; ++b) {
            for (int q = 1; 2 * q < r; ++q) {
              T* lo = swapped.data() + b * block + 2 * q * m;
              T* hi = swapped.data() + b * block + 2 * (r - q) * m;
              std::swap_ranges(lo, lo + 2 * m, hi);
            }
          }
          EXPECT_EQ(swapped, three.result());
        }
      }
    }
  }
}

TEST_P(TwiddlePass512, Identities) {
  expect_identities<double>(GetParam());
  expect_identities<float>(GetParam());
}

// The masked step's loads and stores end at the last leg: with the blocks
// right against a guard page (in place, any alignment), and the table against
// another, nothing faults and nothing around them changes.
template <class T>
void expect_no_touch_past_the_end(const Level& lv) {
  for (int r : kRadices) {
    for (int32_t m : legs<T>()) {
      if (m % kV<T> == 0) continue;
      const std::vector<T> table = plan_table<T>(lv, r, m);
      // The table too ends against a guard page: its last group is read whole.
      test::GuardedBuffer<T> guarded_table(table.size(), sizeof(T));
      std::copy(table.begin(), table.end(), guarded_table.data());
      for (int32_t count : {1, 3}) {
        SCOPED_TRACE(describe(r, true, m, count, true, true));
        const size_t len = static_cast<size_t>(2 * count * r * m);
        test::GuardedBuffer<T> data(len, sizeof(T));
        Blocks<T> ref(r, m, count, false, false, 5 * m + r);
        std::copy(ref.in, ref.in + len, data.data());
        ref.run(pass_of(lv.k<T>(), r, true), table.data());
        pass_of(lv.k<T>(), r, true)(data.data(), data.data(), m, count, guarded_table.data());
        EXPECT_TRUE(data.canaries_intact() && guarded_table.canaries_intact());
        EXPECT_EQ(std::memcmp(data.data(), ref.out, len * sizeof(T)), 0);
      }
    }
  }
}

TEST_P(TwiddlePass512, NothingPastTheLastLegIsTouched) {
  expect_no_touch_past_the_end<double>(GetParam());
  expect_no_touch_past_the_end<float>(GetParam());
}

// m = 0 reads and writes nothing, not even the table (here none), whatever
// the count.
template <class T>
void expect_m0_touches_nothing(const Level& lv) {
  for (int r : kRadices) {
    for (bool forward : {true, false}) {
      std::vector<T> in(64, T(kCanary)), out(64, T(kCanary));
      pass_of(lv.k<T>(), r, forward)(in.data(), out.data(), 0, 3, nullptr);
      EXPECT_EQ(in, std::vector<T>(64, T(kCanary))) << r;
      EXPECT_EQ(out, std::vector<T>(64, T(kCanary))) << r;
    }
  }
}

TEST_P(TwiddlePass512, NoLegsTouchNothing) {
  expect_m0_touches_nothing<double>(GetParam());
  expect_m0_touches_nothing<float>(GetParam());
}

// Worked values with a table of ones (position 0 of a plan's table): an
// impulse in leg 1 gives the roots of the direction, leg 0 alone gives ones;
// radix 6 maps constant legs to (6, 0, ...) and alternating ones to leg 3
// alone, exactly.
TEST_P(TwiddlePass512, WorkedValues) {
  const Level& lv = GetParam();
  using C = std::complex<double>;
  for (int r : kRadices) {
    const std::vector<double> table = plan_table<double>(lv, r, 1);
    for (bool forward : {true, false}) {
      for (int leg : {0, 1}) {
        SCOPED_TRACE(describe(r, forward, 1, 1, false, false) + " leg " + std::to_string(leg));
        std::vector<C> x(r, C(0, 0)), y(r);
        x[leg] = 1;
        pass_of(lv.d, r, forward)(reinterpret_cast<double*>(x.data()), reinterpret_cast<double*>(y.data()), 1,
                                  1, table.data());
        for (int q = 0; q < r; ++q) {
          const long double a = 6.283185307179586476925286766559L * q / r;
          const C want = leg == 0 ? C(1, 0)
                                  : C(static_cast<double>(std::cos(a)),
                                      static_cast<double>((forward ? -1 : 1) * std::sin(a)));
          if (leg == 0) {
            EXPECT_EQ(y[q], want) << q;
          } else {
            EXPECT_NEAR(y[q].real(), want.real(), 1e-15) << q;
            EXPECT_NEAR(y[q].imag(), want.imag(), 1e-15) << q;
          }
        }
      }
    }
  }
  const std::vector<double> table = plan_table<double>(lv, 6, 1);
  for (bool forward : {true, false}) {
    std::vector<C> ones(6, C(1, 0)), alt(6), y(6);
    for (int q = 0; q < 6; ++q) alt[q] = C(q % 2 == 0 ? 1 : -1, 0);
    pass_of(lv.d, 6, forward)(reinterpret_cast<double*>(ones.data()), reinterpret_cast<double*>(y.data()), 1,
                              1, table.data());
    for (int q = 0; q < 6; ++q) EXPECT_EQ(y[q], C(q == 0 ? 6 : 0, 0)) << q;
    pass_of(lv.d, 6, forward)(reinterpret_cast<double*>(alt.data()), reinterpret_cast<double*>(y.data()), 1,
                              1, table.data());
    for (int q = 0; q < 6; ++q) EXPECT_EQ(y[q], C(q == 3 ? 6 : 0, 0)) << q;
  }
}

// Worked values of the composite radices with a table of ones, in both
// precisions: legs all 1 + 2i give R (1 + 2i) at output 0 and exact zeros
// elsewhere; legs (-1)^k (1 + 2i) (even R) give it at output R/2 alone.
// Radix 14 in double precision is the exception: its cosine constants lie
// ulps off on purpose, so the other outputs of the 7-point DFT that takes
// the peak (the even ones for equal legs, the odd ones for alternating legs)
// are 2^-50 (1 + 2i); the other half stays exactly zero.
template <class T>
void expect_composite_worked_values(const Level& lv) {
  using C = std::complex<T>;
  for (int r : {9, 10, 12, 14, 15, 16}) {
    const std::vector<T> table = plan_table<T>(lv, r, 1);
    for (bool forward : {true, false}) {
      for (int sign : {1, -1}) {
        if (sign < 0 && r % 2 != 0) continue;
        SCOPED_TRACE(describe(r, forward, 1, 1, false, false) +
                     (sign > 0 ? " equal legs" : " alternating legs"));
        std::vector<C> x(r), y(r);
        for (int k = 0; k < r; ++k) x[k] = (k % 2 == 0 || sign > 0 ? T(1) : T(-1)) * C(1, 2);
        pass_of(lv.k<T>(), r, forward)(reinterpret_cast<T*>(x.data()), reinterpret_cast<T*>(y.data()), 1, 1,
                                       table.data());
        const int peak = sign > 0 ? 0 : r / 2;
        for (int q = 0; q < r; ++q) {
          const bool residue = r == 14 && sizeof(T) == 8 && q % 2 == peak % 2;
          const C want = q == peak ? C(T(r), T(2 * r)) : residue ? C(T(0x1p-50), T(0x1p-49)) : C(0, 0);
          EXPECT_EQ(y[q], want) << q;
        }
      }
    }
  }
}

TEST_P(TwiddlePass512, CompositeWorkedValues) {
  expect_composite_worked_values<double>(GetParam());
  expect_composite_worked_values<float>(GetParam());
  // Radix 16 in single precision, leg 1 alone: output 1 is exactly c - i p
  // (c = cos(pi/8), p the rounded product of c and tan(pi/8)) and output 2
  // exactly r - i r (r = sqrt(2)/2); backward their conjugates.
  using C = std::complex<float>;
  const std::vector<float> table = plan_table<float>(GetParam(), 16, 1);
  const float c = 0.923879504f, t = 0.414213568f, r = 0.707106769f;
  const float p = c * t;
  for (bool forward : {true, false}) {
    std::vector<C> x(16), y(16);
    x[1] = 1;
    pass_of(GetParam().s, 16, forward)(reinterpret_cast<float*>(x.data()), reinterpret_cast<float*>(y.data()),
                                       1, 1, table.data());
    const float sign = forward ? -1.0f : 1.0f;
    EXPECT_EQ(y[1], C(c, sign * p));
    EXPECT_EQ(y[2], C(r, sign * r));
  }
}

// The stage 0 (last pass) of some worked plans, and the lengths through the
// drivers: 18 (radix 2, m = 9), 36 (radix 6), 42, 500, 28 and 68 (radix 4,
// m = 7 and 17), 384 and 456 (radix 8 inner), 640 and 1920 (radix 8 last).
template <class T>
void expect_lengths(const Level& lv) {
  const auto& f = lv.k<T>().front;
  const struct {
    int32_t n, radix, m;
  } last[] = {{18, 2, 9}, {36, 6, 6}, {28, 4, 7}, {68, 4, 17}, {640, 8, 80}, {1920, 8, 240}};
  for (const auto& c : last) {
    void* spec = nullptr;
    ASSERT_EQ(f.init_c(&spec, c.n, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
    const auto& stage = static_cast<const test::MrxSpec<T>*>(spec)->stages[0];
    EXPECT_EQ(stage.radix, c.radix) << c.n;
    EXPECT_EQ(stage.sub_length, c.m) << c.n;
    EXPECT_EQ(f.free_c(spec), PRIM_STATUS_OK);
  }
  test::expect_mixed_radix_lengths(f, {18, 36, 42, 500, 28, 68, 384, 456, 640, 1920});
  test::expect_mixed_radix_lengths(f, test::kMrxOddRadixLengths);
}

TEST_P(TwiddlePass512, LengthsThroughTheDrivers) {
  expect_lengths<double>(GetParam());
  expect_lengths<float>(GetParam());
}

// The lengths whose AVX-512 plans have twiddle stages of the composite
// radices: every composite radix is reached in both precisions, complex
// transforms of n and real ones of 2n (over complex n) match the reference.
constexpr int32_t kCompositeLengths[] = {50,  84,   105,  126,  144,  168,  192,  240, 255,
                                         656, 1248, 1280, 1458, 1728, 1920, 2916, 4116};

// The twiddle-stage radices of the complex plan of n.
template <class T>
std::vector<int32_t> twiddle_radices(const test::ComplexFront<T>& f, int32_t n) {
  void* spec = nullptr;
  EXPECT_EQ(f.init_c(&spec, n, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  const auto* s = static_cast<const test::MrxSpec<T>*>(spec);
  std::vector<int32_t> radices;
  for (int32_t i = 0; i <= s->deepest_stage; ++i) radices.push_back(s->stages[i].radix);
  EXPECT_EQ(f.free_c(spec), PRIM_STATUS_OK);
  return radices;
}

// One precision's real front of a level: init, size, free, forward to and
// backward from the CCS order.
struct RealCcs {
  test::InitFn init;
  test::SizeFn size;
  test::FreeFn free;
  test::ExecFn fwd, bwd;
};
#define PELX_TP_REAL(code, sfx)                                                                         \
  RealCcs {                                                                                             \
    l##code::prim_dft_init_r_##sfx, l##code::prim_dft_get_size_r_##sfx, l##code::prim_dft_free_r_##sfx, \
        l##code::prim_dft_exec_r_fwd_ccs_##sfx, l##code::prim_dft_exec_r_bwd_ccs_##sfx                  \
  }
const RealCcs kReal[2][2] = {{PELX_TP_REAL(6, d), PELX_TP_REAL(6, s)},
                             {PELX_TP_REAL(7, d), PELX_TP_REAL(7, s)}};
#undef PELX_TP_REAL

// Real data of length n through the front, forward to CCS and back.
template <class T>
void expect_real_length(const RealCcs& r, int64_t n, double c) {
  SCOPED_TRACE("real n " + std::to_string(n));
  const auto x = test::convert<T>(test::random_real(static_cast<size_t>(n), 11 + n));
  const auto ref_x = test::convert<long double>(x);
  std::vector<test::cld> X(static_cast<size_t>(n));
  test::reference_real_forward({n}, ref_x.data(), X.data());
  std::vector<long double> ccs;
  for (int64_t k = 0; k <= n / 2; ++k) {
    ccs.push_back(X[k].real());
    ccs.push_back(X[k].imag());
  }
  void* spec = nullptr;
  ASSERT_EQ(r.init(&spec, static_cast<int32_t>(n), POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  int32_t size = 0;
  ASSERT_EQ(r.size(spec, &size), PRIM_STATUS_OK);
  std::vector<unsigned char> work(static_cast<size_t>(size) + 64);
  std::vector<T> out(ccs.size(), T(-7));
  ASSERT_EQ(r.fwd(x.data(), out.data(), spec, work.data()), PRIM_STATUS_OK);
  EXPECT_TRUE(test::within_bound(out.data(), ccs.data(), ccs.size(), static_cast<size_t>(n), c));
  std::vector<T> spectrum(ccs.size()), back(static_cast<size_t>(n), T(-7));
  for (size_t i = 0; i < ccs.size(); ++i) spectrum[i] = static_cast<T>(ccs[i]);
  std::vector<long double> want(static_cast<size_t>(n));
  for (int64_t j = 0; j < n; ++j) want[j] = ref_x[j] * n;
  ASSERT_EQ(r.bwd(spectrum.data(), back.data(), spec, work.data()), PRIM_STATUS_OK);
  EXPECT_TRUE(
      test::within_bound(back.data(), want.data(), static_cast<size_t>(n), static_cast<size_t>(n), c));
  EXPECT_EQ(r.free(spec), PRIM_STATUS_OK);
}

template <class T>
void expect_composite_lengths(const Level& lv) {
  const auto& f = lv.k<T>().front;
  std::vector<int32_t> reached;
  for (int32_t n : kCompositeLengths) {
    for (int32_t r : twiddle_radices(f, n)) {
      if (r >= 9) reached.push_back(r);
    }
  }
  for (int r : {9, 10, 12, 14, 15, 16}) {
    EXPECT_NE(std::find(reached.begin(), reached.end(), r), reached.end()) << "radix " << r;
  }
  const RealCcs& real = kReal[lv.code - 6][sizeof(T) == 8 ? 0 : 1];
  for (int32_t n : kCompositeLengths) {
    test::expect_mixed_radix_lengths(f, {n});
    expect_real_length<T>(real, 2 * int64_t{n}, 5.0);
  }
}

TEST_P(TwiddlePass512, CompositeLengthsThroughTheDrivers) {
  expect_composite_lengths<double>(GetParam());
  expect_composite_lengths<float>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Levels, TwiddlePass512, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);

// The many-core and server copies give the same bits; in single precision
// too, radix 16 included (the many-core 4 x 4 decomposition rounds exactly
// as the server's 2 x 8 tangent form).
template <class T>
void expect_levels_alike() {
  for (int r : kRadices) {
    for (int32_t m : legs<T>()) {
      const std::vector<T> table = plan_table<T>(kLevels[1], r, m);
      for (bool forward : {true, false}) {
        SCOPED_TRACE(describe(r, forward, m, 3, false, true));
        Blocks<T> six(r, m, 3, false, true, 3 * m + r), seven(r, m, 3, false, true, 3 * m + r);
        six.run(pass_of(kLevels[0].k<T>(), r, forward), table.data());
        seven.run(pass_of(kLevels[1].k<T>(), r, forward), table.data());
        EXPECT_EQ(std::memcmp(six.out, seven.out, six.len * sizeof(T)), 0);
      }
    }
  }
}

TEST(TwiddlePass512Levels, ManyCoreGivesTheServerBits) {
  for (const Level& lv : kLevels) {
    if (!test::host_supports_level(lv.code)) GTEST_SKIP() << "host cannot run level " << lv.code;
  }
  // The tables come from the server level's plan builder.
  const Level& server = kLevels[1];
  ASSERT_EQ(server.acquire(server.context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
  expect_levels_alike<double>();
  expect_levels_alike<float>();
  server.release();
}

#ifndef NDEBUG
// Builds with checks: a negative block count ends the process with a
// message.
class TwiddlePass512ChecksDeathTest : public TwiddlePass512 {};

TEST_P(TwiddlePass512ChecksDeathTest, NegativeCountEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<double> data(64, 1.0), table(64, 1.0);
  EXPECT_DEATH(pass_of(GetParam().d, 8, true)(data.data(), data.data(), 4, -1, table.data()),
               "twiddle pass of radix 8 called with -1 blocks");
  EXPECT_DEATH(pass_of(GetParam().d, 13, true)(data.data(), data.data(), 1, -1, table.data()),
               "twiddle pass of radix 13 called with -1 blocks");
}

INSTANTIATE_TEST_SUITE_P(Levels, TwiddlePass512ChecksDeathTest, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);
#endif

}  // namespace
}  // namespace pelx
