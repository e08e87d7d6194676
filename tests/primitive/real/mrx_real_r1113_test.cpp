// White-box tests of the radix-11 and radix-13 passes of the real-data
// mixed-radix engine (both precisions, every level): the first and last
// passes over groups, butterfly counts and strides that cross every vector
// step, the twiddle passes over leg lengths and block counts, worked values
// that come out exactly, the three SSE levels' bit identity, and the drivers
// on lengths with the factors 11 and 13 against the long-double reference.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "src/primitive/real/level_api.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"

namespace pelx {
namespace {

using test::cld;
using test::ExecFn;

template <class T>
using PassFn = void (*)(const T*, int32_t, T*, int32_t, int32_t, const int32_t*);
template <class T>
using TwiddleFn = void (*)(const T*, T*, int32_t, int32_t, const T*);

// The passes of one radix in one precision.
template <class T>
struct RadixPasses {
  PassFn<T> first, last;
  TwiddleFn<T> fwd, bwd;
};
template <class T>
struct Engine {
  test::InitFn init;
  test::SizeFn size;
  test::FreeFn free_r;
  ExecFn fwd, bwd;
  RadixPasses<T> r11, r13;
  const RadixPasses<T>& radix(int f) const { return f == 11 ? r11 : r13; }
};
struct Level : test::LevelCore {
  Engine<double> d;
  Engine<float> s;
};

#define PELX_TEST_RADIX(code, R)                                                             \
  {                                                                                          \
    l##code::mrx_real_first_pass_r##R##_fwd, l##code::mrx_real_last_pass_r##R##_bwd,         \
        l##code::mrx_real_twiddle_pass_r##R##_fwd, l##code::mrx_real_twiddle_pass_r##R##_bwd \
  }
#define PELX_TEST_ENGINE(code, T, sfx)                                                                  \
  Engine<T> {                                                                                           \
    l##code::prim_dft_init_r_##sfx, l##code::prim_dft_get_size_r_##sfx, l##code::prim_dft_free_r_##sfx, \
        l##code::prim_dft_exec_r_fwd_perm_##sfx, l##code::prim_dft_exec_r_bwd_perm_##sfx,               \
        PELX_TEST_RADIX(code, 11), PELX_TEST_RADIX(code, 13)                                            \
  }
#define PELX_TEST_LEVEL(code) \
  Level { PELX_TEST_LEVEL_CORE(code), PELX_TEST_ENGINE(code, double, d), PELX_TEST_ENGINE(code, float, s) }
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_ENGINE
#undef PELX_TEST_RADIX

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

template <class T>
const Engine<T>& engine(const Level& l) {
  if constexpr (sizeof(T) == 8) {
    return l.d;
  } else {
    return l.s;
  }
}

class MrxRealR1113 : public test::LevelContextTest<Level> {};

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// The packed spectrum of the reals x (long-double reference).
std::vector<long double> packed_dft(const std::vector<long double>& x) {
  const size_t n = x.size();
  std::vector<cld> xc(n), X(n);
  for (size_t i = 0; i < n; ++i) xc[i] = cld(x[i], 0);
  test::reference_dft_1d(static_cast<int64_t>(n), xc.data(), X.data(), -1);
  std::vector<long double> p(n);
  p[0] = X[0].real();
  for (size_t k = 1; 2 * k < n; ++k) {
    p[2 * k - 1] = X[k].real();
    p[2 * k] = X[k].imag();
  }
  return p;
}

// Random values that every precision holds exactly.
std::vector<long double> random_exact(size_t n, uint64_t seed) {
  std::vector<long double> x = test::random_real(n, seed);
  for (long double& v : x) v = static_cast<float>(v);
  return x;
}

// ---- first and last passes ----
//
// G groups of b butterflies at stride L, group g starting at perm[g]. The
// real side holds exactly the L*b*F values the groups can reach and ends at
// a guard page; stride G + 1 leaves every (G+1)-th value out.
template <class T>
void expect_end_passes(const RadixPasses<T>& p, int f, int32_t b, int32_t groups, int32_t stride) {
  SCOPED_TRACE(testing::Message() << "F " << f << " b " << b << " G " << groups << " L " << stride);
  const int32_t g_used = std::max(groups, 0);
  const size_t real_n = static_cast<size_t>(stride) * b * f, packed_n = static_cast<size_t>(g_used) * b * f;
  std::vector<int32_t> perm(static_cast<size_t>(std::max(g_used, 1)));
  for (int32_t g = 0; g < g_used; ++g) perm[g] = g;
  const std::vector<long double> xl = random_exact(real_n, 31 * b + 7 * f + g_used);
  test::GuardedBuffer<T> src(real_n, alignof(T)), packed(packed_n + 1, alignof(T)), dst(real_n, alignof(T));
  for (size_t i = 0; i < real_n; ++i) src[i] = static_cast<T>(xl[i]);
  const T sentinel = T(-3.5);
  std::fill(packed.begin(), packed.end(), sentinel);
  std::fill(dst.begin(), dst.end(), sentinel);

  p.first(src.data(), stride, packed.data(), b, groups, perm.data());
  EXPECT_EQ(packed[packed_n], sentinel);
  const double bound = test::error_bound(static_cast<size_t>(f), sizeof(T) == 4, 8.0);
  for (int32_t g = 0; g < g_used; ++g) {
    for (int32_t i = 0; i < b; ++i) {
      std::vector<long double> x(static_cast<size_t>(f));
      for (int t = 0; t < f; ++t) x[t] = src[perm[g] + static_cast<size_t>(i) * stride + t * stride * b];
      const T* got = packed.data() + (static_cast<size_t>(g) * b + i) * f;
      EXPECT_LT(test::rel_l2_error(got, packed_dft(x).data(), f), bound) << g << " " << i;
    }
  }

  p.last(packed.data(), stride, dst.data(), b, groups, perm.data());
  std::vector<bool> touched(real_n, false);
  for (int32_t g = 0; g < g_used; ++g) {
    for (size_t i = 0; i < static_cast<size_t>(b) * f; ++i) touched[perm[g] + i * stride] = true;
  }
  std::vector<long double> want(real_n);
  for (size_t i = 0; i < real_n; ++i) want[i] = touched[i] ? f * static_cast<long double>(src[i]) : sentinel;
  EXPECT_LT(test::rel_l2_error(dst.data(), want.data(), real_n), 2 * bound);
  for (size_t i = 0; i < real_n; ++i) {
    if (!touched[i]) {
      EXPECT_EQ(dst[i], sentinel) << i;
    }
  }
  EXPECT_TRUE(src.canaries_intact() && packed.canaries_intact() && dst.canaries_intact());
}

template <class T>
void expect_end_passes(const Engine<T>& e) {
  for (const int f : {11, 13}) {
    for (const int32_t b : {1, 2, 3, 4, 5, 7, 8, 11, 13}) {
      for (const int32_t groups : {-1, 0, 1, 2}) {
        expect_end_passes<T>(e.radix(f), f, b, groups, std::max(groups, 1));
        expect_end_passes<T>(e.radix(f), f, b, groups, std::max(groups, 0) + 1);
      }
    }
  }
}

TEST_P(MrxRealR1113, FirstAndLastPasses) {
  expect_end_passes(GetParam().d);
  expect_end_passes(GetParam().s);
}

// ---- twiddle passes ----

// W(k, s), s = 1..R-1, as rows of R - 1 pairs (cos, -sin); row 0 NaN, which
// no pass may read.
template <class T>
std::vector<T> twiddle_rows(int32_t r, int32_t k) {
  std::vector<T> tw(2 * static_cast<size_t>(k) * (r - 1));
  for (int32_t row = 0; row < k; ++row) {
    for (int32_t s = 1; s < r; ++s) {
      const long double a = 2 * kPi * s * row / (static_cast<long double>(r) * k);
      const size_t at = 2 * (static_cast<size_t>(row) * (r - 1) + s - 1);
      tw[at] = row == 0 ? std::numeric_limits<T>::quiet_NaN() : static_cast<T>(std::cos(a));
      tw[at + 1] = row == 0 ? std::numeric_limits<T>::quiet_NaN() : static_cast<T>(-std::sin(a));
    }
  }
  return tw;
}

// `count` blocks of R legs of length K, each leg the spectrum of a
// decimated sequence x(s + R t) of the block's own x: forward gives the
// spectrum of x into a NaN-filled output, backward of that R times the legs.
template <class T>
void expect_twiddle(const RadixPasses<T>& p, int32_t r, int32_t k, int32_t count) {
  SCOPED_TRACE(testing::Message() << "R " << r << " K " << k << " blocks " << count);
  const size_t block = static_cast<size_t>(r) * k, blocks = static_cast<size_t>(std::max(count, 0));
  const size_t n = block * blocks;
  const std::vector<T> tw = twiddle_rows<T>(r, k);
  std::vector<T> legs(n + 1);
  std::vector<std::vector<long double>> spectra;
  for (size_t bl = 0; bl < blocks; ++bl) {
    const std::vector<long double> x = random_exact(block, 17 * block + bl);
    for (int32_t s = 0; s < r; ++s) {
      std::vector<long double> sub(static_cast<size_t>(k));
      for (int32_t t = 0; t < k; ++t) sub[t] = x[s + static_cast<size_t>(r) * t];
      const std::vector<long double> leg = packed_dft(sub);
      for (int32_t t = 0; t < k; ++t)
        legs[bl * block + static_cast<size_t>(s) * k + t] = static_cast<T>(leg[t]);
    }
    spectra.push_back(packed_dft(x));
  }
  const T nan = std::numeric_limits<T>::quiet_NaN();
  std::vector<T> out(n + 1, nan), back(n + 1, nan);
  p.fwd(legs.data(), out.data(), k, count, tw.data());
  EXPECT_TRUE(std::isnan(out[n]));
  const double bound = test::error_bound(block, sizeof(T) == 4, 8.0);
  for (size_t bl = 0; bl < blocks; ++bl) {
    EXPECT_LT(test::rel_l2_error(out.data() + bl * block, spectra[bl].data(), block), bound) << bl;
  }
  p.bwd(out.data(), back.data(), k, count, tw.data());
  EXPECT_TRUE(std::isnan(back[n]));
  std::vector<long double> want(n);
  for (size_t i = 0; i < n; ++i) want[i] = static_cast<long double>(r) * legs[i];
  EXPECT_LT(test::rel_l2_error(back.data(), want.data(), n), 2 * bound);
}

// Leg lengths across the column steps of every level (K 25 and 27: an AVX
// single pass ends on a step of four, then none or one column alone).
template <class T>
void expect_twiddle(const Engine<T>& e) {
  for (const int32_t r : {11, 13}) {
    for (const int32_t k : {1, 3, 5, 7, 9, 11, 15, 17, 21, 25, 27, 35}) {
      for (const int32_t count : {-1, 0, 1, 3}) expect_twiddle<T>(e.radix(r), r, k, count);
    }
  }
}

TEST_P(MrxRealR1113, TwiddlePasses) {
  expect_twiddle(GetParam().d);
  expect_twiddle(GetParam().s);
}

// ---- worked values ----

// The held constants: cos and sin of 2 pi e/R, e = 1..h.
const double kCos13[] = {0.8854560256532099,   0.5680647467311559,  0.120536680255323,
                         -0.35460488704253545, -0.7485107481711012, -0.970941817426052};
const double kSin13[] = {0.4647231720437685, 0.8229838658936564, 0.992708874098054,
                         0.9350162426854148, 0.6631226582407952, 0.23931566428755768};
const double kCos11[] = {0.8412535328311812, 0.41541501300188644, -0.142314838273285, -0.654860733945285,
                         -0.9594929736144974};
const double kSin11[] = {0.5406408174555976, 0.9096319953545183, 0.9898214418809328, 0.7557495743542583,
                         0.28173255684142967};

// An impulse at x1 gives the held constants themselves; the spectrum with
// only Re X1 = 1 gives 2 cos(2 pi q/R) at q and R - q.
template <class T>
void expect_impulses(const Engine<T>& e) {
  for (const int f : {11, 13}) {
    SCOPED_TRACE(f);
    const double* c = f == 11 ? kCos11 : kCos13;
    const double* s = f == 11 ? kSin11 : kSin13;
    const int h = f / 2;
    const int32_t perm[1] = {0};
    std::vector<T> x(static_cast<size_t>(f), T(0)), y(static_cast<size_t>(f));
    x[1] = T(1);
    e.radix(f).first(x.data(), 1, y.data(), 1, 1, perm);
    EXPECT_EQ(y[0], T(1));
    for (int q = 1; q <= h; ++q) {
      EXPECT_EQ(y[2 * q - 1], static_cast<T>(c[q - 1])) << q;
      EXPECT_EQ(y[2 * q], static_cast<T>(-s[q - 1])) << q;
    }
    e.radix(f).last(x.data(), 1, y.data(), 1, 1, perm);
    EXPECT_EQ(y[0], T(2));
    for (int q = 1; q <= h; ++q) {
      EXPECT_EQ(y[q], T(2) * static_cast<T>(c[q - 1])) << q;
      EXPECT_EQ(y[f - q], T(2) * static_cast<T>(c[q - 1])) << q;
    }
  }
}

TEST_P(MrxRealR1113, Impulses) {
  expect_impulses(GetParam().d);
  expect_impulses(GetParam().s);
}

// Radix 11, K = 3, only leg 0 = [a, b, c]: every bin of the 33-point
// spectrum is a leg-0 bin, (a, 0), (b, c) or the conjugate (b, -c).
TEST_P(MrxRealR1113, Radix11LegZeroOnly) {
  const Engine<double>& e = GetParam().d;
  const double a = 1.25, b = -0.5, c = 3.0;
  std::vector<double> in(33, 0.0), out(33, std::nan("")), tw = twiddle_rows<double>(11, 3);
  in[0] = a;
  in[1] = b;
  in[2] = c;
  e.r11.fwd(in.data(), out.data(), 3, 1, tw.data());
  EXPECT_EQ(out[0], a);
  for (int bin = 1; bin <= 16; ++bin) {
    const double re = bin % 3 == 0 ? a : b, im = bin % 3 == 0 ? 0.0 : bin % 3 == 1 ? c : -c;
    EXPECT_EQ(out[2 * bin - 1], re) << bin;
    EXPECT_EQ(out[2 * bin], im) << bin;
  }
}

// ---- the drivers ----

template <class T>
class RealSpec {
 public:
  RealSpec(const Engine<T>& e, int32_t n) : e_(e) { status_ = e.init(&spec_, n, POW2_INIT_SCALE_NONE, 0); }
  ~RealSpec() {
    if (spec_ != nullptr) e_.free_r(spec_);
  }
  int32_t status() const { return status_; }
  const PrimDftSpecT<T>* get() const { return static_cast<const PrimDftSpecT<T>*>(spec_); }
  const void* raw() const { return spec_; }

 private:
  const Engine<T>& e_;
  void* spec_ = nullptr;
  int32_t status_ = 0;
};

const int32_t kLengths[] = {33,   39,   77,   121,  143,  169,   429,   507,
                            1331, 1521, 2197, 3471, 3861, 14641, 15015, 28561};

// The input of length n and its packed reference spectrum, computed once.
struct Case {
  std::vector<long double> x, spectrum;
};
const Case& case_of(int32_t n) {
  static std::map<int32_t, Case> cases;
  auto it = cases.find(n);
  if (it == cases.end()) {
    Case c;
    c.x = random_exact(static_cast<size_t>(n), 1000 + n);
    c.spectrum = packed_dft(c.x);
    it = cases.emplace(n, std::move(c)).first;
  }
  return it->second;
}

template <class T>
void expect_lengths(const Level& l) {
  const Engine<T>& e = engine<T>(l);
  for (const int32_t n : kLengths) {
    SCOPED_TRACE(n);
    RealSpec<T> spec(e, n);
    ASSERT_EQ(spec.status(), PRIM_STATUS_OK);
    // 3471 = 3 * 13 * 89 gets a plan in double below the AVX-512 levels only.
    const bool planned = n % 89 != 0 || (sizeof(T) == 8 && !l.wide());
    ASSERT_EQ(spec.get()->real_mr_flag, planned ? 1 : 0);
    if (!planned) continue;
    int32_t work_size = 0;
    ASSERT_EQ(e.size(spec.raw(), &work_size), PRIM_STATUS_OK);
    test::GuardedBuffer<unsigned char> work(static_cast<size_t>(work_size), 1);
    const Case& c = case_of(n);
    const size_t un = static_cast<size_t>(n);
    std::vector<T> x(un);
    std::vector<long double> scaled(un);
    for (size_t i = 0; i < un; ++i) {
      x[i] = static_cast<T>(c.x[i]);
      scaled[i] = static_cast<long double>(n) * c.x[i];
    }
    const double bound = test::error_bound(un, sizeof(T) == 4, 8.0);
    test::GuardedBuffer<T> src(un, alignof(T)), dst(un, alignof(T));
    std::copy(x.begin(), x.end(), src.begin());
    ASSERT_EQ(e.fwd(src.data(), dst.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_EQ(std::memcmp(src.data(), x.data(), un * sizeof(T)), 0);
    EXPECT_LT(test::rel_l2_error(dst.data(), c.spectrum.data(), un), bound);
    const std::vector<T> spectrum(dst.begin(), dst.end());
    ASSERT_EQ(e.fwd(src.data(), src.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_EQ(std::memcmp(src.data(), spectrum.data(), un * sizeof(T)), 0);
    ASSERT_EQ(e.bwd(src.data(), dst.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_LT(test::rel_l2_error(dst.data(), scaled.data(), un), 2 * bound);
    const std::vector<T> samples(dst.begin(), dst.end());
    ASSERT_EQ(e.bwd(src.data(), src.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_EQ(std::memcmp(src.data(), samples.data(), un * sizeof(T)), 0);
    EXPECT_TRUE(work.canaries_intact() && src.canaries_intact() && dst.canaries_intact());
  }
}

TEST_P(MrxRealR1113, DoubleAgainstReference) { expect_lengths<double>(GetParam()); }
TEST_P(MrxRealR1113, SingleAgainstReference) { expect_lengths<float>(GetParam()); }

// The three SSE levels give the same bits, both precisions.
template <class T>
std::vector<T> round_trip(const Engine<T>& e, int32_t n) {
  RealSpec<T> spec(e, n);
  EXPECT_EQ(spec.status(), PRIM_STATUS_OK);
  int32_t size = 0;
  e.size(spec.raw(), &size);
  std::vector<unsigned char> work(static_cast<size_t>(size));
  const std::vector<long double>& xl = case_of(n).x;
  std::vector<T> x(xl.begin(), xl.end()), y(2 * x.size());
  e.fwd(x.data(), y.data(), spec.raw(), work.data());
  e.bwd(y.data(), y.data() + n, spec.raw(), work.data());
  return y;
}

class MrxRealR1113Sse : public MrxRealR1113 {};
TEST_P(MrxRealR1113Sse, SameBitsAsSse2) {
  const Level& sse2 = kLevels[0];
  for (const int32_t n : {33, 39, 121, 429, 1331, 2197, 3861, 15015}) {
    SCOPED_TRACE(n);
    const std::vector<double> d = round_trip(GetParam().d, n);
    const std::vector<float> s = round_trip(GetParam().s, n);
    ASSERT_EQ(sse2.acquire(sse2.context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
    const std::vector<double> d0 = round_trip(sse2.d, n);
    const std::vector<float> s0 = round_trip(sse2.s, n);
    sse2.release();
    EXPECT_EQ(std::memcmp(d.data(), d0.data(), d.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(s.data(), s0.data(), s.size() * sizeof(float)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, MrxRealR1113, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);
INSTANTIATE_TEST_SUITE_P(Levels, MrxRealR1113Sse,
                         ::testing::ValuesIn(test::levels_where(
                             kLevels, [](const Level& l) { return l.code == 2 || l.code == 3; })),
                         test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
