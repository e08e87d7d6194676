// White-box tests of the real-data mixed-radix engine of odd lengths (both
// precisions, every level): the plans it reads (group offsets, work sizes,
// which lengths get a plan), the drivers through the primitive layer's real
// front on lengths that reach every route (one sweep, one level above the
// sweep limit, depth-first recursion, generic radices) against the
// long-double reference, in and out of place, with guard pages around the
// output and a work buffer of exactly the spec's work size; and the
// kernels on their edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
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
using Ints = std::vector<int32_t>;

// One precision's real front at one level, and the kernels the tests call.
template <class T>
struct RealEngine {
  test::InitFn init;
  test::SizeFn size;
  test::FreeFn free_r;
  ExecFn fwd, bwd;
  void (*twiddle_gen_fwd)(const T*, T*, int32_t, int32_t, const void*, const T*, T*);
  void (*twiddle_gen_bwd)(const T*, T*, int32_t, int32_t, const void*, const T*, T*);
  void (*last_gen)(const T*, int32_t, T*, int32_t, int32_t, const int32_t*, int32_t, const void*, T*);
  void (*last_r7)(const T*, int32_t, T*, int32_t, int32_t, const int32_t*);
  void (*twiddle_r3_fwd)(const T*, T*, int32_t, int32_t, const T*);
  void (*twiddle_r3_bwd)(const T*, T*, int32_t, int32_t, const T*);
};

struct Level : test::LevelCore {
  RealEngine<double> d;
  RealEngine<float> s;
};

#define PELX_TEST_ENGINE(code, T, sfx)                                                                  \
  RealEngine<T> {                                                                                       \
    l##code::prim_dft_init_r_##sfx, l##code::prim_dft_get_size_r_##sfx, l##code::prim_dft_free_r_##sfx, \
        l##code::prim_dft_exec_r_fwd_perm_##sfx, l##code::prim_dft_exec_r_bwd_perm_##sfx,               \
        l##code::mrx_real_twiddle_pass_generic_fwd, l##code::mrx_real_twiddle_pass_generic_bwd,         \
        l##code::mrx_real_last_pass_generic_bwd, l##code::mrx_real_last_pass_r7_bwd,                    \
        l##code::mrx_real_twiddle_pass_r3_fwd, l##code::mrx_real_twiddle_pass_r3_bwd                    \
  }
#define PELX_TEST_LEVEL(code) \
  Level { PELX_TEST_LEVEL_CORE(code), PELX_TEST_ENGINE(code, double, d), PELX_TEST_ENGINE(code, float, s) }
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_ENGINE

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

template <class T>
const RealEngine<T>& engine(const Level& l) {
  if constexpr (sizeof(T) == 8) {
    return l.d;
  } else {
    return l.s;
  }
}

class MrxRealAtLevel : public test::LevelContextTest<Level> {};

// A real spec of n, unscaled; freed at the end of the scope.
template <class T>
class RealSpec {
 public:
  RealSpec(const RealEngine<T>& e, int32_t n) : e_(e) {
    status_ = e.init(&spec_, n, POW2_INIT_SCALE_NONE, 0);
  }
  ~RealSpec() {
    if (spec_ != nullptr) e_.free_r(spec_);
  }
  int32_t status() const { return status_; }
  const PrimDftSpecT<T>* get() const { return static_cast<const PrimDftSpecT<T>*>(spec_); }
  const void* raw() const { return spec_; }

 private:
  const RealEngine<T>& e_;
  void* spec_ = nullptr;
  int32_t status_ = 0;
};

template <class T>
Ints perm_of(const PrimDftSpecT<T>* s) {
  const int32_t d = s->deepest_stage;
  return Ints(s->perm, s->perm + s->stages[d].count);
}

// ---- plans ----

TEST_P(MrxRealAtLevel, PlansGroupOffsets) {
  const Level& l = GetParam();
  {
    RealSpec<double> s105(l.d, 105), s315(l.d, 315);
    ASSERT_EQ(s105.status(), PRIM_STATUS_OK);
    ASSERT_EQ(s315.status(), PRIM_STATUS_OK);
    ASSERT_EQ(s105.get()->real_mr_flag, 1);
    EXPECT_EQ(perm_of(s105.get()), (Ints{0, 1, 2}));
    EXPECT_EQ(perm_of(s315.get()), (Ints{0, 3, 6, 1, 4, 7, 2, 5, 8}));
  }
  if (!l.wide()) {
    RealSpec<double> s(l.d, 2835);
    ASSERT_EQ(s.status(), PRIM_STATUS_OK);
    EXPECT_EQ(perm_of(s.get()), (Ints{0, 27, 54, 9, 36, 63, 18, 45, 72}));
  }
  RealSpec<float> s(l.s, 1995);
  ASSERT_EQ(s.status(), PRIM_STATUS_OK);
  EXPECT_EQ(perm_of(s.get()), (Ints{0, 3, 6, 9, 12, 1, 4, 7, 10, 13, 2, 5, 8, 11, 14}));
}

TEST_P(MrxRealAtLevel, PlansWorkSizes) {
  const Level& l = GetParam();
  const std::pair<int32_t, int32_t> cases[] = {{21, 296}, {1995, 16240}, {2001, 16368}};
  for (const auto& [n, bytes] : cases) {
    RealSpec<float> s(l.s, n);
    ASSERT_EQ(s.status(), PRIM_STATUS_OK) << n;
    EXPECT_EQ(s.get()->real_mr_flag, 1) << n;
    int32_t size = 0;
    ASSERT_EQ(l.s.size(s.raw(), &size), PRIM_STATUS_OK);
    EXPECT_EQ(size, bytes) << n;
  }
  RealSpec<float> s(l.s, 213);  // 3 * 71
  ASSERT_EQ(s.status(), PRIM_STATUS_OK);
  EXPECT_EQ(s.get()->mr_flag, l.wide() ? 1 : 0);
}

// ---- drivers against the reference ----

template <class T>
void expect_lengths(const Level& l) {
  const int32_t lengths[] = {21,  27,   429,  51,   105,  315,  495,  507,  513,  567,  623,  667,  729,
                             969, 1485, 1513, 1521, 1995, 2001, 2187, 2209, 2697, 3465, 3471, 6561, 531441};
  const RealEngine<T>& e = engine<T>(l);
  const bool single = sizeof(T) == 4;
  for (const int32_t n : lengths) {
    SCOPED_TRACE(n);
    RealSpec<T> spec(e, n);
    ASSERT_EQ(spec.status(), PRIM_STATUS_OK);
    // The lengths with the factor 89 get a plan in double below the AVX-512
    // levels only; every other length of the table gets one everywhere.
    const bool planned = n % 89 != 0 || (!single && !l.wide());
    ASSERT_EQ(spec.get()->real_mr_flag, planned ? 1 : 0);
    if (!planned) continue;
    int32_t work_size = 0;
    ASSERT_EQ(e.size(spec.raw(), &work_size), PRIM_STATUS_OK);
    test::GuardedBuffer<unsigned char> work(static_cast<size_t>(work_size), 1);

    const size_t un = static_cast<size_t>(n);
    const std::vector<long double> xl = test::random_real(un, 97 + n);
    std::vector<T> x(un);
    std::vector<cld> xc(un), ref(un);
    for (size_t i = 0; i < un; ++i) {
      x[i] = static_cast<T>(xl[i]);
      xc[i] = cld(x[i], 0);
    }
    test::reference_dft_1d(n, xc.data(), ref.data(), -1);
    // The reference spectrum in packed order, and n times x.
    std::vector<long double> packed(un), scaled(un);
    packed[0] = ref[0].real();
    for (size_t k = 1; 2 * k < un; ++k) {
      packed[2 * k - 1] = ref[k].real();
      packed[2 * k] = ref[k].imag();
    }
    for (size_t i = 0; i < un; ++i) scaled[i] = static_cast<long double>(n) * x[i];
    const double bound = test::error_bound(un, single, 8.0);

    // Forward: out of place (src unchanged, dst against the guard pages),
    // then in place, bit for bit.
    test::GuardedBuffer<T> src(un, alignof(T)), dst(un, alignof(T));
    std::copy(x.begin(), x.end(), src.begin());
    ASSERT_EQ(e.fwd(src.data(), dst.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_EQ(std::memcmp(src.data(), x.data(), un * sizeof(T)), 0);
    EXPECT_LT(test::rel_l2_error(dst.data(), packed.data(), un), bound);
    const std::vector<T> spectrum(dst.begin(), dst.end());
    ASSERT_EQ(e.fwd(src.data(), src.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_EQ(std::memcmp(src.data(), spectrum.data(), un * sizeof(T)), 0);

    // Backward of the forward result: n x; in place the same bits.
    ASSERT_EQ(e.bwd(src.data(), dst.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_EQ(std::memcmp(src.data(), spectrum.data(), un * sizeof(T)), 0);
    EXPECT_LT(test::rel_l2_error(dst.data(), scaled.data(), un), 2 * bound);
    const std::vector<T> samples(dst.begin(), dst.end());
    ASSERT_EQ(e.bwd(src.data(), src.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_EQ(std::memcmp(src.data(), samples.data(), un * sizeof(T)), 0);
    EXPECT_TRUE(work.canaries_intact());
    EXPECT_TRUE(src.canaries_intact());
    EXPECT_TRUE(dst.canaries_intact());
  }
}

TEST_P(MrxRealAtLevel, DoubleAgainstReference) { expect_lengths<double>(GetParam()); }
TEST_P(MrxRealAtLevel, SingleAgainstReference) { expect_lengths<float>(GetParam()); }

// ---- kernels ----

// The R roots (cos, -sin) of a radix, as the plan's tables hold them.
template <class T>
std::vector<T> roots_of(int32_t r) {
  std::vector<T> t(2 * static_cast<size_t>(r));
  for (int32_t e = 0; e < r; ++e) {
    const long double a = 2 * 3.14159265358979323846264338327950288L * e / r;
    t[2 * e] = static_cast<T>(std::cos(a));
    t[2 * e + 1] = static_cast<T>(-std::sin(a));
  }
  return t;
}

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

// A twiddle pass of radix R on one block of R legs of length K: the legs are
// the spectra of the decimated sequences x(s + R t); forward gives the
// spectrum of x, backward of that R times the legs.
template <class T, class Fwd, class Bwd>
void expect_twiddle_block(int32_t r, int32_t k, Fwd fwd, Bwd bwd) {
  const size_t p = static_cast<size_t>(r) * k;
  const std::vector<long double> x = test::random_real(p, 5 * p + 1);
  std::vector<T> legs(p);
  for (int32_t s = 0; s < r; ++s) {
    std::vector<long double> sub(static_cast<size_t>(k));
    for (int32_t t = 0; t < k; ++t) sub[t] = x[s + static_cast<size_t>(r) * t];
    const std::vector<long double> leg = packed_dft(sub);
    for (int32_t t = 0; t < k; ++t) legs[static_cast<size_t>(s) * k + t] = static_cast<T>(leg[t]);
  }
  std::vector<T> out(p, T(7)), back(p, T(7));
  fwd(legs.data(), out.data());
  const double bound = test::error_bound(p, sizeof(T) == 4, 8.0);
  EXPECT_LT(test::rel_l2_error(out.data(), packed_dft(x).data(), p), bound) << r << " " << k;
  bwd(out.data(), back.data());
  std::vector<long double> want(p);
  for (size_t i = 0; i < p; ++i) want[i] = static_cast<long double>(r) * legs[i];
  EXPECT_LT(test::rel_l2_error(back.data(), want.data(), p), 2 * bound) << r << " " << k;
}

// W(k, s) of radix R and leg length K as rows of `per_row` pairs from s0.
template <class T>
std::vector<T> twiddle_rows(int32_t r, int32_t k, int32_t s0) {
  const int32_t per_row = r - s0;
  std::vector<T> tw(2 * static_cast<size_t>(k) * per_row);
  for (int32_t row = 0; row < k; ++row) {
    for (int32_t s = s0; s < r; ++s) {
      const long double a = 2 * 3.14159265358979323846264338327950288L * s * row / (r * k);
      const size_t at = 2 * (static_cast<size_t>(row) * per_row + s - s0);
      tw[at] = static_cast<T>(std::cos(a));
      tw[at + 1] = static_cast<T>(-std::sin(a));
    }
  }
  return tw;
}

template <class T>
void expect_generic_twiddle(const RealEngine<T>& e) {
  // Columns 2, 1, 4, 8 and 9: narrow steps, one full step of four or eight,
  // and full steps followed by one moved back over the last columns.
  for (const auto& [r, k] : {std::pair{17, 1}, {19, 1}, {17, 5}, {19, 3}, {17, 9}, {17, 17}, {19, 19}}) {
    const std::vector<T> trig = roots_of<T>(r), tw = twiddle_rows<T>(r, k, 0);
    std::vector<T> scratch(2 * static_cast<size_t>(r - 1));
    expect_twiddle_block<T>(
        r, k,
        [&](const T* in, T* out) {
          e.twiddle_gen_fwd(in, out, r, k, trig.data(), tw.data(), scratch.data());
        },
        [&](const T* in, T* out) {
          e.twiddle_gen_bwd(in, out, r, k, trig.data(), tw.data(), scratch.data());
        });
  }
}

TEST_P(MrxRealAtLevel, GenericTwiddlePass) {
  expect_generic_twiddle(GetParam().d);
  expect_generic_twiddle(GetParam().s);
}

// Radix-3 twiddle passes of the row layout (the 128-bit and 256-bit levels),
// two blocks per call: 1 to 13 columns, so one at a time, narrow steps,
// whole steps of four (double) or eight (single) and a last step moved back.
template <class T>
void expect_r3_twiddle(const RealEngine<T>& e) {
  for (const int32_t k : {3, 7, 9, 11, 17, 19, 27}) {
    const std::vector<T> tw = twiddle_rows<T>(3, k, 1);
    const size_t p = 3 * static_cast<size_t>(k);
    expect_twiddle_block<T>(
        3, k,
        [&](const T* in, T* out) {
          std::vector<T> two_in(2 * p), two_out(2 * p);
          std::copy(in, in + p, two_in.begin());
          std::copy(in, in + p, two_in.begin() + p);
          e.twiddle_r3_fwd(two_in.data(), two_out.data(), k, 2, tw.data());
          EXPECT_EQ(std::memcmp(two_out.data(), two_out.data() + p, p * sizeof(T)), 0);
          std::copy(two_out.begin(), two_out.begin() + p, out);
        },
        [&](const T* in, T* out) { e.twiddle_r3_bwd(in, out, k, 1, tw.data()); });
  }
}

class MrxRealRowLevel : public MrxRealAtLevel {};
TEST_P(MrxRealRowLevel, Radix3TwiddlePass) {
  expect_r3_twiddle(GetParam().d);
  expect_r3_twiddle(GetParam().s);
}

// Generic last pass: one group of R butterflies at stride 1 against the
// backward DFT of each block (y_q = X0 + 2 sum Re/Im terms); R = 2 and 11
// (one narrow step; whole steps and one moved back).
template <class T>
void expect_generic_last(const RealEngine<T>& e, int32_t r) {
  for (const int32_t f : {17, 19, 43, 89}) {
    const size_t size = static_cast<size_t>(r) * f;
    const std::vector<T> trig = roots_of<T>(f);
    const std::vector<long double> xl = test::random_real(size, f);
    std::vector<T> in(xl.begin(), xl.end()), out(size, T(7));
    std::vector<T> scratch(static_cast<size_t>(f - 1));
    const int32_t perm[1] = {0};
    e.last_gen(in.data(), 1, out.data(), r, 1, perm, f, trig.data(), scratch.data());
    std::vector<long double> want(out.size());
    for (int32_t b = 0; b < r; ++b) {
      for (int32_t q = 0; q < f; ++q) {
        long double y = in[static_cast<size_t>(b) * f];
        for (int32_t j = 1; 2 * j < f; ++j) {
          const long double a = 2 * 3.14159265358979323846264338327950288L * j * q / f;
          y += 2 * in[static_cast<size_t>(b) * f + 2 * j - 1] * std::cos(a) -
               2 * in[static_cast<size_t>(b) * f + 2 * j] * std::sin(a);
        }
        want[b + static_cast<size_t>(r) * q] = y;  // butterfly b, value q at b + q*R*L
      }
    }
    EXPECT_LT(test::rel_l2_error(out.data(), want.data(), out.size()),
              test::error_bound(f, sizeof(T) == 4, 8.0))
        << f << " " << r;
  }
}

TEST_P(MrxRealAtLevel, GenericLastPass) {
  for (const int32_t r : {2, 11}) {
    expect_generic_last(GetParam().d, r);
    expect_generic_last(GetParam().s, r);
  }
}

// n = 105 (radices 3, 5, last-pass radix 7; stride 3, groups at 0, 1, 2):
// butterfly 2 of group 1, a block with only X0 = 1, writes ones at out[7],
// out[22], ..., out[97] and nothing else.
TEST_P(MrxRealAtLevel, LastPassOutputIndex) {
  const Level& l = GetParam();
  std::vector<double> in(105, 0.0), out(105, 0.0);
  in[(1 * 5 + 2) * 7] = 1.0;
  const int32_t perm[3] = {0, 1, 2};
  l.d.last_r7(in.data(), 3, out.data(), 5, 3, perm);
  for (int32_t i = 0; i < 105; ++i) EXPECT_EQ(out[i], i % 15 == 7 ? 1.0 : 0.0) << i;
}

// The three SSE levels give the same bits: forward and backward at SSSE3
// and SSE4.2 against the SSE2 copy, both precisions.
template <class T>
std::vector<T> round_trip(const RealEngine<T>& e, int32_t n) {
  RealSpec<T> spec(e, n);
  EXPECT_EQ(spec.status(), PRIM_STATUS_OK);
  int32_t size = 0;
  e.size(spec.raw(), &size);
  std::vector<unsigned char> work(static_cast<size_t>(size));
  const std::vector<long double> xl = test::random_real(static_cast<size_t>(n), 3 * n);
  std::vector<T> x(xl.begin(), xl.end()), y(2 * x.size());
  e.fwd(x.data(), y.data(), spec.raw(), work.data());
  e.bwd(y.data(), y.data() + n, spec.raw(), work.data());
  return y;
}

class MrxRealSseLevel : public MrxRealAtLevel {};
TEST_P(MrxRealSseLevel, SameBitsAsSse2) {
  const Level& sse2 = kLevels[0];
  for (const int32_t n : {21, 51, 105, 315, 969, 1485, 2187, 6561}) {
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

INSTANTIATE_TEST_SUITE_P(Levels, MrxRealAtLevel, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);
INSTANTIATE_TEST_SUITE_P(Levels, MrxRealRowLevel,
                         ::testing::ValuesIn(test::levels_where(kLevels,
                                                                [](const Level& l) { return !l.wide(); })),
                         test::level_param_name<Level>);

INSTANTIATE_TEST_SUITE_P(Levels, MrxRealSseLevel,
                         ::testing::ValuesIn(test::levels_where(
                             kLevels, [](const Level& l) { return l.code == 2 || l.code == 3; })),
                         test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
