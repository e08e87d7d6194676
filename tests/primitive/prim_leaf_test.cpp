// White-box tests of the primitive layer's leaf pieces, at every level the
// host runs: the 64-byte aligned blocks, the roots-of-unity and direct-DFT
// tables, the direct DFT of short lengths (against the long-double reference),
// the checked vector helpers and the factorisations, in both precisions.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"

namespace pelx {
namespace {

using test::cld;
using Cd = std::complex<double>;
using ZeroFn = int32_t (*)(void*, int32_t);
using FactorS = bool (*)(PrimDftSpecS*, int32_t);
using FactorD = bool (*)(PrimDftSpec*, int32_t);
using PickS = int32_t (*)(PrimDftSpecS*, int32_t);

// One precision's tables and direct DFT at one level, with the longest
// lengths the level gives the direct DFT (complex, odd real).
template <class T>
struct Leaf {
  T* (*make_twiddles)(int32_t);
  T* (*make_direct_table)(int32_t, const T*, int32_t);
  void (*direct_c)(const T*, T*, int32_t, int32_t, const T*, void*);
  void (*direct_split)(const T*, const T*, T*, T*, int32_t, int32_t, const T*, void*);
  void (*direct_r_fwd)(const T*, T*, int32_t, const T*, void*);
  void (*direct_r_bwd)(const T*, T*, int32_t, const T*, void*);
  int32_t direct_max_complex, direct_max_real_odd;
};

struct Level : test::LevelCore {
  void* (*malloc)(int64_t);
  void (*free)(void*);
  Leaf<double> d;
  Leaf<float> s;
  int32_t (*scale_d)(double, double*, int32_t);
  int32_t (*scale_s)(float, float*, int32_t);
  int32_t (*cmul_d)(const double*, double*, int32_t);
  int32_t (*cmul_s)(const float*, float*, int32_t);
  int32_t (*cmul3_d)(const double*, const double*, double*, int32_t);
  int32_t (*cmul3_s)(const float*, const float*, float*, int32_t);
  ZeroFn zero_bytes, zero_u32, zero_c_s, zero_r_d, zero_c_d;
  int32_t (*copy_words)(const void*, void*, int32_t);  // null at the AVX-512 levels
  FactorS factorise_s;
  FactorD factorise_d;
  PickS pick;  // null below the AVX-512 levels

  // One precision's leaf.
  template <class T>
  const Leaf<T>& leaf() const {
    if constexpr (std::is_same_v<T, double>) {
      return d;
    } else {
      return s;
    }
  }
  // The levels with FMA form their complex products with fused operations.
  bool fused_products() const { return code >= 5; }
};

#define PELX_TEST_LEAF(code, T, max_complex, max_real_odd)                                                 \
  {                                                                                                        \
    l##code::prim_make_twiddles<T>, l##code::prim_make_direct_table, l##code::prim_direct_exec_c,          \
        l##code::prim_direct_exec_split, l##code::prim_direct_exec_r_fwd, l##code::prim_direct_exec_r_bwd, \
        max_complex, max_real_odd                                                                          \
  }
#define PELX_TEST_LEVEL(code, copy, pick)                                                                \
  Level {                                                                                                \
    PELX_TEST_LEVEL_CORE(code), l##code::prim_malloc, l##code::prim_free,                                \
        PELX_TEST_LEAF(code, double, (code >= 6 ? 75 : 90), (code >= 6 ? 100 : 90)),                     \
        PELX_TEST_LEAF(code, float, (code >= 6 ? 75 : 50), (code >= 6 ? 100 : 50)), l##code::prim_scale, \
        l##code::prim_scale, l##code::prim_cmul, l##code::prim_cmul, l##code::prim_cmul3,                \
        l##code::prim_cmul3, l##code::prim_zero_bytes, l##code::prim_zero_u32,                           \
        [](void* p, int32_t n) { return l##code::prim_zero_c(static_cast<float*>(p), n); },              \
        l##code::prim_zero_r_d,                                                                          \
        [](void* p, int32_t n) { return l##code::prim_zero_c(static_cast<double*>(p), n); }, copy,       \
        static_cast<bool (*)(PrimDftSpecS*, int32_t)>(l##code::prim_dft_factorise),                      \
        static_cast<bool (*)(PrimDftSpec*, int32_t)>(l##code::prim_dft_factorise), pick                  \
  }
#define PELX_TEST_PICK_S(code) \
  static_cast<int32_t (*)(PrimDftSpecS*, int32_t)>(l##code::prim_dft_pick_factors)
const Level kLevels[] = {
    PELX_TEST_LEVEL(0, l0::prim_copy_words, nullptr), PELX_TEST_LEVEL(2, l2::prim_copy_words, nullptr),
    PELX_TEST_LEVEL(3, l3::prim_copy_words, nullptr), PELX_TEST_LEVEL(4, l4::prim_copy_words, nullptr),
    PELX_TEST_LEVEL(5, l5::prim_copy_words, nullptr), PELX_TEST_LEVEL(6, nullptr, PELX_TEST_PICK_S(6)),
    PELX_TEST_LEVEL(7, nullptr, PELX_TEST_PICK_S(7)),
};
#undef PELX_TEST_PICK_S
#undef PELX_TEST_LEVEL
#undef PELX_TEST_LEAF

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

constexpr int32_t kOk = 0, kBadLength = -6, kNull = -8;
constexpr double kTwoPi = 6.283185307179586;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class T>
bool same_complex(std::complex<T> x, std::complex<T> y) {
  return same_bits(x.real(), y.real()) && same_bits(x.imag(), y.imag());
}

// Runs with the level's service context acquired (heap mode); the single
// precision's tests form a suite of their own.
class LeafAtLevel : public test::LevelContextTest<Level> {
 protected:
  const Level& L() const { return GetParam(); }
};
class SingleLeafAtLevel : public LeafAtLevel {};
class CopyWordsAtLevel : public LeafAtLevel {};
class PreferredTableAtLevel : public LeafAtLevel {};

// The roots table of n and the direct table of n built from it, freed on
// leaving the scope.
template <class T>
struct Tables {
  Tables(const Level& l, int32_t n) : level(l), roots(l.leaf<T>().make_twiddles(n)) {
    if (roots != nullptr) direct = l.leaf<T>().make_direct_table(n, roots, n);
  }
  ~Tables() {
    level.free(direct);
    level.free(roots);
  }
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;
  bool built() const { return roots != nullptr && direct != nullptr; }

  const Level& level;
  T* roots;
  T* direct = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Levels, LeafAtLevel, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);
INSTANTIATE_TEST_SUITE_P(Levels, SingleLeafAtLevel, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);
// The byte copy exists below the AVX-512 levels, the preferred table at them.
INSTANTIATE_TEST_SUITE_P(
    Levels, CopyWordsAtLevel,
    ::testing::ValuesIn(test::levels_where(kLevels, [](const Level& l) { return l.copy_words != nullptr; })),
    test::level_param_name<Level>);
INSTANTIATE_TEST_SUITE_P(
    Levels, PreferredTableAtLevel,
    ::testing::ValuesIn(test::levels_where(kLevels, [](const Level& l) { return l.pick != nullptr; })),
    test::level_param_name<Level>);

// ---- blocks ----

TEST_P(LeafAtLevel, BlocksAre64AlignedAndRememberTheirAllocation) {
  for (int64_t bad : {int64_t{0}, int64_t{-1}, int64_t{INT32_MIN}, int64_t{INT32_MAX} + 1}) {
    EXPECT_EQ(L().malloc(bad), nullptr) << bad;
  }
  L().free(nullptr);
  for (int64_t size : {1, 63, 64, 65, 4096}) {
    auto* p = static_cast<unsigned char*>(L().malloc(size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    void* raw;
    std::memcpy(&raw, p - 8, sizeof raw);
    const intptr_t room = p - static_cast<unsigned char*>(raw);
    EXPECT_GE(room, 8);  // the back pointer lies inside the allocation
    EXPECT_LE(room, 71);
    std::memset(p, 0x5A, static_cast<size_t>(size));
    L().free(p);
  }
}

// ---- roots table ----

struct Root {
  double re, im;
};
Root root(const double* t, int64_t k) { return {t[2 * k], t[2 * k + 1]}; }

TEST_P(LeafAtLevel, RootsTableWorkedValues) {
  for (int32_t bad : {0, -1, INT32_MIN}) EXPECT_EQ(L().d.make_twiddles(bad), nullptr) << bad;
  // 16n bytes beyond the layer's 32-bit block size: refused before allocating.
  EXPECT_EQ(L().d.make_twiddles(1 << 27), nullptr);
  EXPECT_EQ(L().d.make_twiddles(INT32_MAX), nullptr);

  struct Case {
    int32_t n;
    std::vector<Root> expect;
  };
  const Case cases[] = {
      {1, {{1.0, -0.0}}},
      {2, {{1.0, -0.0}, {-1.0, -0.0}}},
      {4, {{1.0, -0.0}, {0.0, -1.0}, {-1.0, -0.0}, {0.0, 1.0}}},
  };
  for (const Case& c : cases) {
    double* t = L().d.make_twiddles(c.n);
    ASSERT_NE(t, nullptr);
    for (int32_t k = 0; k < c.n; ++k) {
      EXPECT_TRUE(same_bits(t[2 * k], c.expect[k].re) && same_bits(t[2 * k + 1], c.expect[k].im))
          << "n " << c.n << " entry " << k << ": " << t[2 * k] << ", " << t[2 * k + 1];
    }
    L().free(t);
  }

  double* t = L().d.make_twiddles(12);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(same_bits(t[6], 0.0) && same_bits(t[7], -1.0));     // entry 3
  EXPECT_TRUE(same_bits(t[12], -1.0) && same_bits(t[13], -0.0));  // entry 6
  for (int k = 7; k < 12; ++k) {
    EXPECT_TRUE(same_bits(t[2 * k], t[2 * (12 - k)]) && same_bits(t[2 * k + 1], -t[2 * (12 - k) + 1])) << k;
  }
  L().free(t);
}

// Every length class (odd, 2 mod 4, 0 mod 4 with n/4 odd and even): the
// computed entries up to an eighth turn are the runtime's cos and -sin of
// k * (2pi/n), those beyond it (odd n and n = 2 mod 4) come from angles
// reduced to an eighth turn, the others are exact reflections, and all are
// within 2^-52 of the true roots (angles k * (2pi/n) up to half a turn put
// errors of up to 5e-16 into them).
TEST_P(LeafAtLevel, RootsTableSymmetryAndAccuracy) {
  std::vector<int32_t> lengths;
  for (int32_t n = 1; n <= 72; ++n) lengths.push_back(n);
  for (int32_t n : {75, 89, 90, 100, 127, 128, 1000, 1001, 1002, 1024, 4100}) lengths.push_back(n);
  for (int32_t n : lengths) {
    double* t = L().d.make_twiddles(n);
    ASSERT_NE(t, nullptr);
    const int64_t computed = n % 2 != 0 ? n / 2 : n % 4 == 2 ? n / 4 : n / 8;
    const double a = kTwoPi / n;
    for (int64_t k = 0; k < n; ++k) {
      const Root r = root(t, k);
      if (k <= computed && 8 * k <= n) {
        ASSERT_TRUE(same_bits(r.re, std::cos(static_cast<double>(k) * a)) &&
                    same_bits(r.im, -std::sin(static_cast<double>(k) * a)))
            << "n " << n << " computed entry " << k;
      }
      const long double angle = 2 * 3.14159265358979323846264338327950288L * k / n;
      ASSERT_NEAR(r.re, std::cos(angle), 0x1p-52) << "n " << n << " k " << k;
      ASSERT_NEAR(r.im, -std::sin(angle), 0x1p-52) << "n " << n << " k " << k;
      if (k > 0 && 2 * k != n) {
        const Root m = root(t, n - k);
        ASSERT_TRUE(same_bits(m.re, r.re) && same_bits(m.im, -r.im)) << "n " << n << " conjugates at " << k;
      }
      if (n % 2 == 0 && k < n / 2) {  // the half turn flips the sign, apart from that of a zero
        const Root h = root(t, k + n / 2);
        ASSERT_TRUE(h.re == -r.re && h.im == -r.im) << "n " << n << " half turn at " << k;
      }
    }
    if (n % 2 == 0) {
      ASSERT_TRUE(same_bits(t[n], -1.0) && same_bits(t[n + 1], -0.0)) << n;
    }
    if (n % 4 == 0) {
      const Root q = root(t, n / 4), q3 = root(t, 3 * n / 4);
      ASSERT_TRUE(same_bits(q.re, 0.0) && same_bits(q.im, -1.0)) << n;
      ASSERT_TRUE(same_bits(q3.re, 0.0) && same_bits(q3.im, 1.0)) << n;
    }
    L().free(t);
  }
}

// ---- direct table ----

// A direct table of r from the roots of m: 64-byte aligned, the roots of r
// (at the stride m/r) first, then the level's second part: below the
// AVX-512 levels the index 2 (c mod r) of each of the 2r columns; at the
// AVX-512 levels the r-by-r matrix, which matrix(table + 2r) checks.
template <class T, class Matrix>
void check_direct_table(const Level& level, int32_t r, int32_t m, Matrix matrix) {
  SCOPED_TRACE(testing::Message() << "r " << r << " m " << m);
  const Leaf<T>& leaf = level.leaf<T>();
  T* roots = leaf.make_twiddles(m);
  ASSERT_NE(roots, nullptr);
  T* t = leaf.make_direct_table(r, roots, m);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 64, 0u);
  const int32_t stride = m / r;
  for (int32_t k = 0; k < r; ++k) {
    ASSERT_TRUE(same_bits(t[2 * k], roots[2 * k * stride]) &&
                same_bits(t[2 * k + 1], roots[2 * k * stride + 1]))
        << "root " << k;
  }
  if (level.wide()) {
    matrix(t + 2 * r);
  } else {
    const auto* index = reinterpret_cast<const int32_t*>(t + 2 * r);
    for (int32_t e = 0; e < 2 * r; ++e) ASSERT_EQ(index[e], 2 * (e % r)) << "index " << e;
  }
  level.free(t);
  level.free(roots);
}

TEST_P(LeafAtLevel, DirectTableTakesRootsAtTheStrideAndTheLevelsSecondPart) {
  double dummy[2] = {1.0, 0.0};
  for (int32_t bad : {0, -3}) EXPECT_EQ(L().d.make_direct_table(bad, dummy, 1), nullptr) << bad;
  // Tables beyond the layer's 32-bit block size are refused before anything is read.
  const int32_t too_long = L().wide() ? 11585 : 89478486;
  EXPECT_EQ(L().d.make_direct_table(too_long, dummy, too_long), nullptr);

  struct Case {
    int32_t r, m;
  };
  for (const Case c : {Case{7, 63}, Case{12, 24}, Case{17, 17}, Case{75, 75}}) {
    // Row i, column j: cos and -sin of 2pi * (i*j) / r, the bits of root
    // i*j mod r of the table, as near the exact value as the roots (an angle
    // formed from the whole product i*j carries an ulp of up to 2pi r).
    check_direct_table<double>(L(), c.r, c.m, [&](const double* matrix) {
      const double* roots = matrix - 2 * c.r;
      for (int32_t i = 0; i < c.r; ++i) {
        for (int32_t j = 0; j < c.r; ++j) {
          const int32_t e = i * j % c.r;
          const double re = matrix[2 * (i * c.r + j)], im = matrix[2 * (i * c.r + j) + 1];
          ASSERT_TRUE(same_bits(re, roots[2 * e]) && same_bits(im, roots[2 * e + 1]))
              << "entry " << i << ", " << j;
          const long double angle = 2 * std::acos(-1.0L) * e / c.r;
          EXPECT_LE(std::fabs(re - std::cos(angle)), 1e-15L) << "entry " << i << ", " << j;
          EXPECT_LE(std::fabs(im + std::sin(angle)), 1e-15L) << "entry " << i << ", " << j;
        }
      }
    });
  }
}

TEST_P(SingleLeafAtLevel, DirectTableLayout) {
  const int32_t r = 5;
  check_direct_table<float>(L(), r, 15, [&](const float* matrix) {
    // Row 1 of the r-by-r matrix holds the roots, within rounding.
    const float* row1 = matrix + 2 * r;
    for (int32_t k = 0; k < 2 * r; ++k) EXPECT_NEAR(row1[k], matrix[k - 2 * r], 1e-7f) << "k " << k;
  });
}

// ---- direct DFT, complex and split ----

template <class T>
std::vector<std::complex<T>> random_input(int32_t n, uint64_t seed) {
  return test::convert<std::complex<T>>(test::random_complex(n, seed));
}

// The reference's forward is sign -1; the direct DFT's is +1.
template <class T>
std::vector<cld> reference(const std::vector<std::complex<T>>& x, int32_t sign) {
  const std::vector<cld> in = test::convert<cld>(x);
  std::vector<cld> out(in.size());
  test::reference_dft_1d(static_cast<int64_t>(in.size()), in.data(), out.data(), sign > 0 ? -1 : 1);
  return out;
}

// The direct DFT's error grows with its sums of about n/2 products.
constexpr double kDirectErrorConstant = 8.0;

// Every length up to the level's direct limit, both directions, against the
// reference; in place and split storage give the same bits, and the
// backward output k is the forward output n-k, bit for bit.
template <class T>
void check_direct_complex_every_length(const Level& level, uint64_t seed) {
  using C = std::complex<T>;
  const Leaf<T>& leaf = level.leaf<T>();
  for (int32_t n = 1; n <= leaf.direct_max_complex; ++n) {
    Tables<T> tables(level, n);
    ASSERT_TRUE(tables.built()) << n;
    const std::vector<C> x = random_input<T>(n, seed + n);
    std::vector<C> fwd_out;
    for (int32_t sign : {1, -1}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " sign " << sign);
      // The work area of 2n elements ends at a guard page.
      test::GuardedBuffer<T> work(2 * static_cast<size_t>(n), 16);
      std::vector<C> out(n);
      leaf.direct_c(reinterpret_cast<const T*>(x.data()), reinterpret_cast<T*>(out.data()), n, sign,
                    tables.direct, work.data());
      ASSERT_TRUE(work.canaries_intact());
      const std::vector<cld> ref = reference(x, sign);
      EXPECT_TRUE(test::within_bound(out.data(), ref.data(), n, n, kDirectErrorConstant));

      std::vector<C> inplace = x;
      leaf.direct_c(reinterpret_cast<const T*>(inplace.data()), reinterpret_cast<T*>(inplace.data()), n, sign,
                    tables.direct, work.data());
      std::vector<T> re(n), im(n);
      for (int32_t j = 0; j < n; ++j) {
        re[j] = x[j].real();
        im[j] = x[j].imag();
      }
      leaf.direct_split(re.data(), im.data(), re.data(), im.data(), n, sign, tables.direct, work.data());
      for (int32_t k = 0; k < n; ++k) {
        ASSERT_TRUE(same_complex(inplace[k], out[k])) << "in place, k " << k;
        ASSERT_TRUE(same_complex(C(re[k], im[k]), out[k])) << "split, k " << k;
      }
      if (sign == 1) {
        fwd_out = out;
      } else {
        for (int32_t k = 0; k < n; ++k) ASSERT_TRUE(same_complex(out[k], fwd_out[(n - k) % n])) << "k " << k;
      }
    }
  }
}

TEST_P(LeafAtLevel, DirectComplexMatchesReferenceEveryLengthBothDirections) {
  check_direct_complex_every_length<double>(L(), 100);
}

TEST_P(SingleLeafAtLevel, DirectComplexMatchesReferenceEveryLength) {
  check_direct_complex_every_length<float>(L(), 300);
}

TEST_P(LeafAtLevel, DirectComplexWorkedValues) {
  struct Case {
    std::vector<Cd> in, out;
  };
  const double h = std::sqrt(3.0) / 2;
  const Case cases[] = {
      {{{2.5, -1.0}}, {{2.5, -1.0}}},
      {{{1.0, 2.0}, {3.0, 5.0}}, {{4.0, 7.0}, {-2.0, -3.0}}},
      {{{1, 0}, {0, 0}, {0, 0}}, {{1, 0}, {1, 0}, {1, 0}}},
      {{{0, 0}, {1, 0}, {0, 0}}, {{1, 0}, {-0.5, -h}, {-0.5, h}}},
  };
  for (const Case& c : cases) {
    const int32_t n = static_cast<int32_t>(c.in.size());
    Tables<double> tables(L(), n);
    ASSERT_TRUE(tables.built()) << n;
    std::vector<Cd> out(n, Cd(99, 99));
    double work[8];
    L().d.direct_c(reinterpret_cast<const double*>(c.in.data()), reinterpret_cast<double*>(out.data()), n, 1,
                   tables.direct, work);
    for (int32_t k = 0; k < n; ++k) {
      EXPECT_NEAR(out[k].real(), c.out[k].real(), 1e-15) << "n " << n << " k " << k;
      EXPECT_NEAR(out[k].imag(), c.out[k].imag(), 1e-15) << "n " << n << " k " << k;
    }
  }
}

// Forward then backward gives n times the input; the backward transform is
// the conjugate of the forward transform of the conjugated input, bit for bit.
TEST_P(LeafAtLevel, DirectComplexRoundTripAndConjugateSymmetry) {
  for (int32_t n : {17, 23, 61, 75, 89}) {
    if (n > L().d.direct_max_complex) continue;
    Tables<double> tables(L(), n);
    ASSERT_TRUE(tables.built()) << n;
    const std::vector<Cd> x = random_input<double>(n, 7 * n);
    std::vector<double> work(2 * n);
    std::vector<Cd> y = x;
    double* yd = reinterpret_cast<double*>(y.data());
    L().d.direct_c(yd, yd, n, 1, tables.direct, work.data());
    L().d.direct_c(yd, yd, n, -1, tables.direct, work.data());
    std::vector<cld> expect(n);
    for (int32_t j = 0; j < n; ++j) expect[j] = cld(x[j].real(), x[j].imag()) * static_cast<long double>(n);
    EXPECT_TRUE(test::within_bound(y.data(), expect.data(), n, n, kDirectErrorConstant)) << "n " << n;

    std::vector<Cd> conj_in(n), bwd(n), fwd_of_conj(n);
    for (int32_t j = 0; j < n; ++j) conj_in[j] = std::conj(x[j]);
    L().d.direct_c(reinterpret_cast<const double*>(x.data()), reinterpret_cast<double*>(bwd.data()), n, -1,
                   tables.direct, work.data());
    L().d.direct_c(reinterpret_cast<const double*>(conj_in.data()),
                   reinterpret_cast<double*>(fwd_of_conj.data()), n, 1, tables.direct, work.data());
    for (int32_t k = 0; k < n; ++k) {
      ASSERT_TRUE(same_bits(bwd[k].real(), fwd_of_conj[k].real()) &&
                  same_bits(bwd[k].imag(), -fwd_of_conj[k].imag()))
          << "n " << n << " k " << k;
    }
  }
}

// The half length of an even real length runs on the direct table of n/2
// taken from the roots of n at stride 2.
TEST_P(LeafAtLevel, DirectComplexOnTableFromLongerRoots) {
  const int32_t half = 37, n = 2 * half;
  double* roots = L().d.make_twiddles(n);
  ASSERT_NE(roots, nullptr);
  double* table = L().d.make_direct_table(half, roots, n);
  ASSERT_NE(table, nullptr);
  const std::vector<Cd> x = random_input<double>(half, 3);
  std::vector<Cd> out(half);
  std::vector<double> work(2 * half);
  for (int32_t sign : {1, -1}) {
    L().d.direct_c(reinterpret_cast<const double*>(x.data()), reinterpret_cast<double*>(out.data()), half,
                   sign, table, work.data());
    const std::vector<cld> ref = reference(x, sign);
    EXPECT_TRUE(test::within_bound(out.data(), ref.data(), half, half, kDirectErrorConstant))
        << "sign " << sign;
  }
  L().free(table);
  L().free(roots);
}

// ---- direct DFT, real data ----

// The PERM order of the spectrum X of a real sequence of length n.
std::vector<long double> perm_of(const std::vector<cld>& spectrum) {
  const int64_t n = static_cast<int64_t>(spectrum.size());
  std::vector<long double> perm(n);
  perm[0] = spectrum[0].real();
  int64_t pos = 1;
  if (n % 2 == 0) perm[pos++] = spectrum[n / 2].real();
  for (int64_t k = 1; pos < n; ++k) {
    perm[pos++] = spectrum[k].real();
    perm[pos++] = spectrum[k].imag();
  }
  return perm;
}

// The Hermitian spectrum of n points that a PERM vector stands for.
template <class T>
std::vector<cld> spectrum_of(const std::vector<T>& perm) {
  const int64_t n = static_cast<int64_t>(perm.size());
  std::vector<cld> x(n);
  x[0] = perm[0];
  int64_t pos = 1;
  if (n % 2 == 0) x[n / 2] = perm[pos++];
  for (int64_t k = 1; pos < n; ++k, pos += 2) {
    x[k] = cld(perm[pos], perm[pos + 1]);
    x[n - k] = std::conj(x[k]);
  }
  return x;
}

// Odd lengths up to the level's odd real limit, and the even lengths the
// routines also accept (up to that limit): forward to the PERM spectrum and
// backward from any PERM vector against the reference, in place giving the
// same bits, and the round trip n times the input.
template <class T>
void check_direct_real(const Level& level) {
  const Leaf<T>& leaf = level.leaf<T>();
  std::vector<int32_t> lengths;
  for (int32_t n = 1; n <= leaf.direct_max_real_odd; n += 2) lengths.push_back(n);
  for (int32_t n : {2, 4, 6, 8, 10, 34, 36, 90}) {
    if (n <= leaf.direct_max_real_odd) lengths.push_back(n);
  }
  for (int32_t n : lengths) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    Tables<T> tables(level, n);
    ASSERT_TRUE(tables.built());
    test::GuardedBuffer<T> work(static_cast<size_t>(n), 16);  // n elements

    // Forward: n reals to their PERM spectrum.
    const std::vector<T> x = test::convert<T>(test::random_real(n, 500 + n));
    const std::vector<long double> x_ld = test::convert<long double>(x);
    std::vector<cld> full(n);
    test::reference_real_forward({n}, x_ld.data(), full.data());
    const std::vector<long double> expect_fwd = perm_of(full);
    std::vector<T> fwd(n);
    leaf.direct_r_fwd(x.data(), fwd.data(), n, tables.direct, work.data());
    ASSERT_TRUE(work.canaries_intact());
    EXPECT_TRUE(test::within_bound(fwd.data(), expect_fwd.data(), n, n, kDirectErrorConstant));
    std::vector<T> inplace = x;
    leaf.direct_r_fwd(inplace.data(), inplace.data(), n, tables.direct, work.data());
    for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(same_bits(inplace[i], fwd[i])) << "forward in place, " << i;

    // Backward: any PERM vector to the n reals of its Hermitian spectrum.
    const std::vector<T> spec = test::convert<T>(test::random_real(n, 900 + n));
    std::vector<cld> samples(n);
    const std::vector<cld> hermitian = spectrum_of(spec);
    test::reference_dft_1d(n, hermitian.data(), samples.data(), 1);
    std::vector<long double> expect_bwd(n);
    for (int32_t i = 0; i < n; ++i) expect_bwd[i] = samples[i].real();
    std::vector<T> bwd(n);
    leaf.direct_r_bwd(spec.data(), bwd.data(), n, tables.direct, work.data());
    ASSERT_TRUE(work.canaries_intact());
    EXPECT_TRUE(test::within_bound(bwd.data(), expect_bwd.data(), n, n, kDirectErrorConstant));
    inplace = spec;
    leaf.direct_r_bwd(inplace.data(), inplace.data(), n, tables.direct, work.data());
    for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(same_bits(inplace[i], bwd[i])) << "backward in place, " << i;

    // The round trip.
    std::vector<T> back(n);
    leaf.direct_r_bwd(fwd.data(), back.data(), n, tables.direct, work.data());
    std::vector<long double> expect_back(n);
    for (int32_t i = 0; i < n; ++i) expect_back[i] = x_ld[i] * n;
    EXPECT_TRUE(test::within_bound(back.data(), expect_back.data(), n, n, kDirectErrorConstant))
        << "round trip";
  }
}

TEST_P(LeafAtLevel, DirectRealMatchesReferenceBothDirections) { check_direct_real<double>(L()); }

TEST_P(SingleLeafAtLevel, DirectRealMatchesReferenceAndRoundTrips) { check_direct_real<float>(L()); }

TEST_P(LeafAtLevel, DirectRealRoundTripOfFive) {
  Tables<double> tables(L(), 5);
  ASSERT_TRUE(tables.built());
  const std::vector<double> x = {0.5, -1.25, 2.0, 0.75, -0.125};
  std::vector<double> spec(5, 99.0), back(5);
  double work[5];
  L().d.direct_r_fwd(x.data(), spec.data(), 5, tables.direct, work);
  EXPECT_NEAR(spec[0], 1.875, 1e-15);  // R0: the sum of the input
  L().d.direct_r_bwd(spec.data(), back.data(), 5, tables.direct, work);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(back[i], 5 * x[i], 1e-14) << i;
}

// ---- vector helpers: argument checks ----

// A call of one helper with its pointers either all valid or one of them null.
struct CheckCase {
  const char* name;
  int pointers;  // how many pointer arguments the helper takes
  int32_t (*call)(const Level&, void* const* p, int32_t len);
};

const CheckCase kCheckCases[] = {
    {"scale_d by 2", 1,
     [](const Level& l, void* const* p, int32_t n) { return l.scale_d(2.0, (double*)p[0], n); }},
    {"scale_d by 1", 1,
     [](const Level& l, void* const* p, int32_t n) { return l.scale_d(1.0, (double*)p[0], n); }},
    {"scale_d by 0", 1,
     [](const Level& l, void* const* p, int32_t n) { return l.scale_d(0.0, (double*)p[0], n); }},
    {"scale_s by 2", 1,
     [](const Level& l, void* const* p, int32_t n) { return l.scale_s(2.0f, (float*)p[0], n); }},
    {"scale_s by 1", 1,
     [](const Level& l, void* const* p, int32_t n) { return l.scale_s(1.0f, (float*)p[0], n); }},
    {"scale_s by 0", 1,
     [](const Level& l, void* const* p, int32_t n) { return l.scale_s(0.0f, (float*)p[0], n); }},
    {"cmul_d", 2,
     [](const Level& l, void* const* p, int32_t n) {
       return l.cmul_d((const double*)p[0], (double*)p[1], n);
     }},
    {"cmul_s", 2,
     [](const Level& l, void* const* p, int32_t n) { return l.cmul_s((const float*)p[0], (float*)p[1], n); }},
    {"cmul3_d", 3,
     [](const Level& l, void* const* p, int32_t n) {
       return l.cmul3_d((const double*)p[0], (const double*)p[1], (double*)p[2], n);
     }},
    {"cmul3_s", 3,
     [](const Level& l, void* const* p, int32_t n) {
       return l.cmul3_s((const float*)p[0], (const float*)p[1], (float*)p[2], n);
     }},
    {"zero_bytes", 1, [](const Level& l, void* const* p, int32_t n) { return l.zero_bytes(p[0], n); }},
    {"zero_u32", 1, [](const Level& l, void* const* p, int32_t n) { return l.zero_u32(p[0], n); }},
    {"zero_c_s", 1, [](const Level& l, void* const* p, int32_t n) { return l.zero_c_s(p[0], n); }},
    {"zero_r_d", 1, [](const Level& l, void* const* p, int32_t n) { return l.zero_r_d(p[0], n); }},
    {"zero_c_d", 1, [](const Level& l, void* const* p, int32_t n) { return l.zero_c_d(p[0], n); }},
    {"copy_words", 2,
     [](const Level& l, void* const* p, int32_t n) {
       return l.copy_words ? l.copy_words(p[0], p[1], n) : -100;
     }},
};

// A null pointer gives -8 whatever the length; a length below 1 gives -6; in
// both cases nothing is written.
TEST_P(LeafAtLevel, HelpersCheckPointersThenLength) {
  for (const CheckCase& c : kCheckCases) {
    if (std::string(c.name) == "copy_words" && L().copy_words == nullptr) continue;
    SCOPED_TRACE(c.name);
    alignas(64) unsigned char bytes[3][256];
    std::memset(bytes, 0x77, sizeof bytes);
    unsigned char before[3][256];
    std::memcpy(before, bytes, sizeof bytes);
    void* valid[3] = {bytes[0], bytes[1], bytes[2]};
    for (int32_t len : {5, 1, 0, -1, INT32_MIN}) {
      for (int null_at = 0; null_at < c.pointers; ++null_at) {
        void* p[3] = {valid[0], valid[1], valid[2]};
        p[null_at] = nullptr;
        EXPECT_EQ(c.call(L(), p, len), kNull) << "pointer " << null_at << " null, len " << len;
      }
      if (len < 1) {
        EXPECT_EQ(c.call(L(), valid, len), kBadLength) << "len " << len;
      }
    }
    EXPECT_EQ(std::memcmp(bytes, before, sizeof bytes), 0) << "a refused call wrote";
  }
}

// ---- scaling ----

// Factor 1 keeps every bit, factors 0 and -0 give +0 everywhere (NaN and
// infinity included), a NaN factor gives NaN everywhere.
template <class T>
void check_scale_special_factors(int32_t (*scale)(T, T*, int32_t)) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> values = {-0.0, nan, inf, -inf, 3.5, -7.25, 0.0, 1e-310, -nan};
  const std::vector<T> data(values.begin(), values.end());
  const int32_t n = static_cast<int32_t>(data.size());

  std::vector<T> d = data;
  EXPECT_EQ(scale(T(1), d.data(), n), kOk);
  for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(same_bits(d[i], data[i])) << "factor 1, " << i;
  for (T zero : {T(0), -T(0)}) {
    d = data;
    EXPECT_EQ(scale(zero, d.data(), n), kOk);
    for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(same_bits(d[i], T(0))) << "factor " << zero << ", " << i;
  }
  d = data;
  EXPECT_EQ(scale(std::numeric_limits<T>::quiet_NaN(), d.data(), n), kOk);
  for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(std::isnan(d[i])) << "factor NaN, " << i;
}

TEST_P(LeafAtLevel, ScaleSpecialFactors) {
  check_scale_special_factors<double>(L().scale_d);
  check_scale_special_factors<float>(L().scale_s);
}

// Lengths around every vector width: the same bits as a scalar loop, nothing
// written past the end (also for the factor-0 fill).
template <class T>
void check_scale(int32_t (*scale)(T, T*, int32_t)) {
  for (int32_t n = 1; n <= 70; ++n) {
    const std::vector<cld> src = test::random_complex(n + 1, 40 + n);
    for (T factor : {T(0.3), T(-2.5), T(0)}) {
      std::vector<T> data(n + 1);
      for (int32_t i = 0; i <= n; ++i) data[i] = static_cast<T>(src[i].real());
      const T sentinel = data[n];
      std::vector<T> expect(data.begin(), data.begin() + n);
      for (T& v : expect) v = factor == T(0) ? T(0) : v * factor;
      ASSERT_EQ(scale(factor, data.data(), n), kOk);
      for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(same_bits(data[i], expect[i])) << "n " << n << " i " << i;
      ASSERT_TRUE(same_bits(data[n], sentinel)) << "n " << n << " wrote past the end";
    }
  }
}

TEST_P(LeafAtLevel, ScaleEqualsScalarLoop) {
  check_scale<double>(L().scale_d);
  check_scale<float>(L().scale_s);
}

// ---- complex products ----

// The level's product: one rounded product and one fused multiply-add per
// component at the levels with FMA, plain products and a sum below them.
template <class T>
std::complex<T> product(const Level& level, std::complex<T> a, std::complex<T> b) {
  const T ar = a.real(), ai = a.imag(), br = b.real(), bi = b.imag();
  if (level.fused_products()) return {std::fma(ar, br, -(ai * bi)), std::fma(ar, bi, ai * br)};
  return {ar * br - ai * bi, ar * bi + ai * br};
}

template <class T>
void check_cmul(const Level& level, int32_t (*cmul)(const T*, T*, int32_t),
                int32_t (*cmul3)(const T*, const T*, T*, int32_t)) {
  using C = std::complex<T>;
  for (int32_t n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 1000}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    const std::vector<C> a = test::convert<C>(test::random_complex(n + 1, 11 * n));
    const std::vector<C> b = test::convert<C>(test::random_complex(n + 1, 13 * n));
    std::vector<C> expect(n), square(n);
    for (int32_t i = 0; i < n; ++i) {
      expect[i] = product(level, a[i], b[i]);
      square[i] = product(level, a[i], a[i]);
    }
    const T* pa = reinterpret_cast<const T*>(a.data());
    const T* pb = reinterpret_cast<const T*>(b.data());

    std::vector<C> two = b;  // b = a * b
    ASSERT_EQ(cmul(pa, reinterpret_cast<T*>(two.data()), n), kOk);
    std::vector<C> same = a;  // a = a * a
    ASSERT_EQ(cmul(reinterpret_cast<const T*>(same.data()), reinterpret_cast<T*>(same.data()), n), kOk);
    std::vector<C> three(n + 1, C(7, 7));  // c = a * b, a and b unchanged
    ASSERT_EQ(cmul3(pa, pb, reinterpret_cast<T*>(three.data()), n), kOk);
    std::vector<C> over_a = a, over_b = b;  // c = a, c = b
    ASSERT_EQ(cmul3(reinterpret_cast<const T*>(over_a.data()), pb, reinterpret_cast<T*>(over_a.data()), n),
              kOk);
    ASSERT_EQ(cmul3(pa, reinterpret_cast<const T*>(over_b.data()), reinterpret_cast<T*>(over_b.data()), n),
              kOk);
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_TRUE(same_complex(two[i], expect[i])) << "cmul, " << i;
      ASSERT_TRUE(same_complex(same[i], square[i])) << "cmul a == b, " << i;
      ASSERT_TRUE(same_complex(three[i], expect[i])) << "cmul3, " << i;
      ASSERT_TRUE(same_complex(over_a[i], expect[i])) << "cmul3 c == a, " << i;
      ASSERT_TRUE(same_complex(over_b[i], expect[i])) << "cmul3 c == b, " << i;
    }
    // Nothing past the end.
    ASSERT_TRUE(same_complex(two[n], b[n]));
    ASSERT_TRUE(same_complex(same[n], a[n]));
    ASSERT_TRUE(same_complex(three[n], C(7, 7)));
  }
}

TEST_P(LeafAtLevel, ComplexProductsEqualTheLevelsScalarProduct) {
  check_cmul<double>(L(), L().cmul_d, L().cmul3_d);
  check_cmul<float>(L(), L().cmul_s, L().cmul3_s);
}

// ---- zero fills and the byte copy ----

// Index of the first byte that differs, or -1.
int64_t first_difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return static_cast<int64_t>(i);
  }
  return -1;
}

// Exactly len * width bytes from every start offset, short and long runs.
TEST_P(LeafAtLevel, ZeroFillsClearExactlyTheirBytes) {
  struct Fill {
    const char* name;
    ZeroFn fn;
    size_t width;
  };
  const Fill fills[] = {{"bytes", L().zero_bytes, 1},
                        {"u32", L().zero_u32, 4},
                        {"c_s", L().zero_c_s, 8},
                        {"r_d", L().zero_r_d, 8},
                        {"c_d", L().zero_c_d, 16}};
  const int32_t lengths[] = {1,  2,  3,  4,  5,  7,   8,   15,  16,  17,  31,
                             32, 33, 63, 64, 65, 127, 128, 129, 200, 4099};
  std::vector<unsigned char> buffer(16 * 4099 + 256), expect(buffer.size());
  for (const Fill& f : fills) {
    for (int32_t len : lengths) {
      for (size_t offset = 0; offset < 72; offset += (offset < 8 ? 1 : 31)) {
        std::memset(buffer.data(), 0xAB, buffer.size());
        std::memcpy(expect.data(), buffer.data(), buffer.size());
        std::memset(expect.data() + 64 + offset, 0, len * f.width);
        ASSERT_EQ(f.fn(buffer.data() + 64 + offset, len), kOk);
        ASSERT_EQ(first_difference(buffer, expect), -1) << f.name << " len " << len << " offset " << offset;
      }
    }
  }
}

TEST_P(CopyWordsAtLevel, CopyWordsCopiesExactlyItsBytes) {
  const int32_t lengths[] = {1, 3, 8, 15, 16, 17, 31, 32, 33, 64, 65, 1000, 40000};
  std::vector<unsigned char> src(40000 + 128), dst(40000 + 128);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 7 + 1);
  std::vector<unsigned char> expect(dst.size());
  for (int32_t len : lengths) {
    for (size_t so : {0, 1, 5}) {
      for (size_t doff : {0, 3, 8}) {
        std::memset(dst.data(), 0xCD, dst.size());
        std::memcpy(expect.data(), dst.data(), dst.size());
        std::memcpy(expect.data() + 32 + doff, src.data() + so, len);
        ASSERT_EQ(L().copy_words(src.data() + so, dst.data() + 32 + doff, len), kOk);
        ASSERT_EQ(first_difference(dst, expect), -1)
            << "len " << len << " src offset " << so << " dst offset " << doff;
      }
    }
  }
}

// ---- single precision ----

// Every entry is the double table's entry rounded to float, so the exact
// values and symmetries carry over; n = 4 gives the four exact roots.
TEST_P(SingleLeafAtLevel, RootsTableIsTheDoubleTableRounded) {
  {
    Tables<float> t(L(), 4);
    ASSERT_TRUE(t.built());
    const float expect[8] = {1.0f, -0.0f, 0.0f, -1.0f, -1.0f, -0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(same_bits(t.roots[i], expect[i])) << "i " << i;
  }
  for (int32_t n : {1, 3, 6, 17, 40, 100, 1000, 4095}) {
    float* s = L().s.make_twiddles(n);
    double* d = L().d.make_twiddles(n);
    ASSERT_TRUE(s != nullptr && d != nullptr);
    for (int32_t i = 0; i < 2 * n; ++i) {
      ASSERT_TRUE(same_bits(s[i], static_cast<float>(d[i]))) << "n " << n << " i " << i;
    }
    L().free(s);
    L().free(d);
  }
  EXPECT_EQ(L().s.make_twiddles(0), nullptr);
}

// The radices a factorisation writes, stage 0 first; empty when n is
// unfactorable.
template <class Spec, class Fn>
std::vector<int32_t> radices_of(Fn fn, int32_t n, int32_t kind) {
  Spec spec;
  std::memset(static_cast<void*>(&spec), 0, sizeof spec);
  spec.kind = kind;
  if (!fn(&spec, n)) return {};
  return test::stage_radices(&spec);
}

TEST_P(SingleLeafAtLevel, FactorisationWorkedValues) {
  using R = std::vector<int32_t>;
  struct Case {
    int32_t n;
    R narrow, wide;  // 128/256-bit levels, AVX-512 levels
  };
  R pow3_17(17, 3);
  const Case cases[] = {
      {18, {6, 3}, {2, 3, 3}},
      {30, {6, 5}, {2, 3, 5}},
      {24, {2, 4, 3}, {2, 4, 3}},
      {72, {2, 4, 3, 3}, {2, 4, 3, 3}},
      {144, {4, 4, 3, 3}, {4, 4, 3, 3}},
      {51, {3, 17}, {3, 17}},
      {212, {4, 53}, {4, 53}},
      {106, {}, {2, 53}},
      {2401, {7, 7, 7, 7}, {7, 7, 7, 7}},
      {129140163, pow3_17, pow3_17},
      {53, {}, {}},
      {2 * 61, {}, {2, 61}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(radices_of<PrimDftSpecS>(L().factorise_s, c.n, PRIM_KIND_DFT_C_S),
              L().wide() ? c.wide : c.narrow)
        << "n " << c.n;
  }
  // Double precision keeps its own rule: 24 = 6 * 4, 106 = 2 * 53 at every level.
  if (!L().wide()) {
    EXPECT_EQ(radices_of<PrimDftSpec>(L().factorise_d, 24, PRIM_KIND_DFT_C_D), (R{6, 4}));
    EXPECT_EQ(radices_of<PrimDftSpec>(L().factorise_d, 106, PRIM_KIND_DFT_C_D), (R{2, 53}));
  }
}

TEST_P(PreferredTableAtLevel, PreferredFactorisationsOfTheWideLevels) {
  using R = std::vector<int32_t>;
  const std::pair<int32_t, R> rows[] = {
      {24, {3, 8}},      {144, {6, 3, 8}},     {250, {5, 10, 5}},     {288, {6, 3, 16}}, {320, {5, 4, 16}},
      {480, {6, 10, 8}}, {1458, {2, 9, 9, 9}}, {4116, {7, 7, 12, 7}}, {25, {}},          {106, {}},
  };
  for (const auto& [n, want] : rows) {
    EXPECT_EQ(radices_of<PrimDftSpecS>(L().pick, n, PRIM_KIND_DFT_C_S), want) << "n " << n;
  }
  // Split kinds never take a row; real kinds only for even lengths.
  EXPECT_TRUE(radices_of<PrimDftSpecS>(L().pick, 24, PRIM_KIND_DFT_SPLIT_S).empty());
  EXPECT_TRUE(radices_of<PrimDftSpecS>(L().pick, 27, PRIM_KIND_DFT_R_S).empty());
  EXPECT_EQ(radices_of<PrimDftSpecS>(L().pick, 144, PRIM_KIND_DFT_R_S), (R{6, 3, 8}));
}

}  // namespace
}  // namespace pelx
