// White-box tests of the split-storage first passes of the mixed-radix
// engine (radices 2, 3, 4, 5, 6, 7, 8, 11, 13 and 16 at the 128/256-bit
// levels; 3, 5, 7, 11 and 13 at the AVX-512 levels), called directly at
// every level: every butterfly against the long-double DFT of its legs, read
// back through the work-array order of its radix, over a table of group
// lengths (those the plans pair with each first radix), group counts,
// strides and shuffled group offsets, with canaries around the written
// range; the identities the kernels keep bit for bit (backward mirrors
// forward or, for radix 16, the forward of the exchanged input; the SSE
// levels agree, AVX with them where its order is theirs, the two AVX-512
// levels with each other); the stored bytes and constants of worked cases.
// Then whole split-storage transforms through the front.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/primitive/mixed_radix/level_api.h"
#include "tests/primitive/mixed_radix/first_pass_checks.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

constexpr int kRadices[] = {2, 3, 4, 5, 6, 7, 8, 11, 13, 16};
constexpr int kNumRadices = 10;

int radix_index(int r) {
  int i = 0;
  while (kRadices[i] != r) ++i;
  return i;
}

template <class T>
using SplitFirstFn = void (*)(const T*, const T*, int32_t, T*, int32_t, int32_t, const int32_t*);

// A level's kernels, null where the level has none (the even radices at the
// AVX-512 levels).
template <class T>
struct Kernels {
  SplitFirstFn<T> fwd[kNumRadices], bwd[kNumRadices];
};

struct Level : test::LevelCore {
  Kernels<double> d;
  Kernels<float> s;
  test::ComplexFront<double> front_d;
  test::ComplexFront<float> front_s;
  template <class T>
  const Kernels<T>& kernels() const {
    if constexpr (sizeof(T) == 8) {
      return d;
    } else {
      return s;
    }
  }
  bool has(int r) const { return d.fwd[radix_index(r)] != nullptr; }
};

#define PELX_SF(code, T, R, dir) l##code::MrxSplitFirstPass<T, R>::dir
#define PELX_SF_ALL(code, T, dir)                                                                           \
  {                                                                                                         \
    PELX_SF(code, T, 2, dir), PELX_SF(code, T, 3, dir), PELX_SF(code, T, 4, dir), PELX_SF(code, T, 5, dir), \
        PELX_SF(code, T, 6, dir), PELX_SF(code, T, 7, dir), PELX_SF(code, T, 8, dir),                       \
        PELX_SF(code, T, 11, dir), PELX_SF(code, T, 13, dir), PELX_SF(code, T, 16, dir)                     \
  }
#define PELX_SF_ODD(code, T, dir)                                                                            \
  {                                                                                                          \
    nullptr, PELX_SF(code, T, 3, dir), nullptr, PELX_SF(code, T, 5, dir), nullptr, PELX_SF(code, T, 7, dir), \
        nullptr, PELX_SF(code, T, 11, dir), PELX_SF(code, T, 13, dir), nullptr                               \
  }
#define PELX_TEST_LEVEL(code, set)                                                        \
  Level {                                                                                 \
    PELX_TEST_LEVEL_CORE(code), {set(code, double, fwd), set(code, double, bwd)},         \
        {set(code, float, fwd), set(code, float, bwd)}, PELX_TEST_COMPLEX_FRONT(code, d), \
        PELX_TEST_COMPLEX_FRONT(code, s)                                                  \
  }
const Level kLevels[] = {PELX_TEST_LEVEL(0, PELX_SF_ALL), PELX_TEST_LEVEL(2, PELX_SF_ALL),
                         PELX_TEST_LEVEL(3, PELX_SF_ALL), PELX_TEST_LEVEL(4, PELX_SF_ALL),
                         PELX_TEST_LEVEL(5, PELX_SF_ALL), PELX_TEST_LEVEL(6, PELX_SF_ODD),
                         PELX_TEST_LEVEL(7, PELX_SF_ODD)};
#undef PELX_TEST_LEVEL
#undef PELX_SF_ODD
#undef PELX_SF_ALL
#undef PELX_SF

const Level& level_of(int code) {
  for (const Level& l : kLevels)
    if (l.code == code) return l;
  std::abort();
}

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

// The work-array block width of a first pass of radix r.
template <class T>
int64_t block_width(const Level& lv, int r) {
  if (lv.wide()) return 1;
  if (sizeof(T) == 8) return r % 2 == 0 ? 2 : 1;
  return r % 4 == 0 ? 4 : 1;
}

using test::work_element;

// One call's shape: l butterflies per group, ngroups groups; in_stride =
// spacing * ngroups and perm[g] = spacing * pi(g), pi taking the groups out
// of order ({0}, or {2, 0, 1} for three groups), so that the call reads
// every sample of a (sub-)transform of spacing `spacing` once.
struct Shape {
  int32_t l, ngroups, spacing;
};

std::string describe(int r, bool forward, const Shape& sh) {
  return "radix " + std::to_string(r) + (forward ? " forward" : " backward") + " L " + std::to_string(sh.l) +
         " groups " + std::to_string(sh.ngroups) + " spacing " + std::to_string(sh.spacing);
}

// The group lengths of a first radix r: those the plans give it (at the
// 128/256-bit levels; at the AVX-512 levels any other factor, 2 and 4
// included), and 1.
std::vector<int32_t> lengths_of(const Level& lv, int r) {
  if (lv.wide()) return {1, 2, 3, 4, 5, 7, 9};
  switch (r) {
    case 2:
    case 4:
      return {1, 3, 5, 7, 9, 11};
    case 3:
      return {1, 3};
    case 5:
      return {1, 3, 5};
    case 6:
      return {1, 3, 4, 5, 7};
    case 7:
      return {1, 3, 5, 7};
    case 8:
    case 16:
      return {1, 3, 4, 5, 7, 9};
    case 11:
      return {1, 3, 5, 7, 11};
    default:
      return {1, 3, 5, 7, 11, 13};
  }
}

std::vector<Shape> shapes_of(const Level& lv, int r) {
  std::vector<Shape> v;
  for (int32_t l : lengths_of(lv, r))
    for (int32_t ngroups : {1, 3})
      for (int32_t spacing : {1, 2}) v.push_back({l, ngroups, spacing});
  return v;
}

constexpr double kCanary = 1234.5;
constexpr int64_t kLead = 32;  // canary values before the output

// A split first-pass call on random input with its buffers. The input arrays
// start one element past a 64-byte boundary; the output `shift` values past
// one (0, or R: a work pointer R values into the drivers' aligned work),
// after canary values, and ends against a guard page (behind a tail canary
// of under 64 bytes).
template <class T>
struct Call {
  int r;
  Shape sh;
  int64_t stride;
  std::vector<int32_t> perm;
  std::vector<T> re_buf, im_buf;
  test::GuardedBuffer<T> out_buf;
  const T* re = nullptr;
  const T* im = nullptr;
  T* out = nullptr;
  int64_t out_len = 0;

  Call(int radix, const Shape& shape, uint64_t seed, int64_t shift = 0) : r(radix), sh(shape) {
    stride = static_cast<int64_t>(sh.spacing) * sh.ngroups;
    for (int32_t g = 0; g < sh.ngroups; ++g) {
      perm.push_back(sh.spacing * (sh.ngroups == 3 ? (g + 2) % 3 : g));
    }
    const int64_t in_len = static_cast<int64_t>(r) * sh.l * stride;
    out_len = static_cast<int64_t>(r) * sh.l * sh.ngroups;
    const auto x = test::random_complex(static_cast<size_t>(in_len), seed);
    re_buf.assign(in_len + 1, T(0));
    im_buf.assign(in_len + 1, T(0));
    for (int64_t e = 0; e < in_len; ++e) {
      re_buf[e + 1] = static_cast<T>(x[e].real());
      im_buf[e + 1] = static_cast<T>(x[e].imag());
    }
    re = re_buf.data() + 1;
    im = im_buf.data() + 1;
    out_buf = test::GuardedBuffer<T>(static_cast<size_t>(2 * (kLead + shift + out_len)), 64);
    out = out_buf.data() + 2 * (kLead + shift);
  }
  void run(SplitFirstFn<T> fn) {
    for (T* p = out_buf.data(); p < out + 2 * out_len; ++p) *p = static_cast<T>(kCanary);
    fn(re, im, static_cast<int32_t>(stride), out, sh.l, sh.ngroups, perm.data());
  }
  bool canaries_kept() const {
    for (const T* p = out_buf.data(); p < out; ++p)
      if (*p != static_cast<T>(kCanary)) return false;
    return out_buf.canaries_intact();
  }
  std::vector<T> written() const { return std::vector<T>(out, out + 2 * out_len); }
  std::complex<T> leg(int32_t g, int32_t i, int k) const {
    const int64_t e = perm[g] + i * stride + static_cast<int64_t>(k) * sh.l * stride;
    return {re[e], im[e]};
  }
};

class SplitFirstPass : public test::LevelContextTest<Level> {};

// Every butterfly within a few roundings of the DFT of its legs, and nothing
// written outside the call's range.
template <class T>
void expect_matches_reference(const Level& lv) {
  const double eps = sizeof(T) == 8 ? 0x1p-53 : 0x1p-24;
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    if (!lv.has(r)) continue;
    for (bool forward : {true, false}) {
      for (const Shape& sh : shapes_of(lv, r)) {
        for (int64_t shift : {int64_t{0}, int64_t{r}}) {
          SCOPED_TRACE(describe(r, forward, sh) + " shift " + std::to_string(shift));
          Call<T> c(r, sh, 100 * r + sh.l, shift);
          c.run(forward ? lv.kernels<T>().fwd[ri] : lv.kernels<T>().bwd[ri]);
          EXPECT_TRUE(c.canaries_kept());
          const double worst =
              test::worst_butterfly_error<T>(r, forward, sh.ngroups, sh.l, c.out, block_width<T>(lv, r),
                                             [&](int32_t g, int32_t i, int k) { return c.leg(g, i, k); });
          EXPECT_LT(worst, 8 * eps * std::log2(2.0 * r));
        }
      }
    }
  }
}

TEST_P(SplitFirstPass, EveryButterflyMatchesTheReference) {
  expect_matches_reference<double>(GetParam());
  expect_matches_reference<float>(GetParam());
}

// No groups, or no butterflies in a group: nothing written.
TEST_P(SplitFirstPass, NoCountWritesNothing) {
  const Level& lv = GetParam();
  for (int ri = 0; ri < kNumRadices; ++ri) {
    if (!lv.has(kRadices[ri])) continue;
    Call<double> c(kRadices[ri], {3, 1, 1}, 9);
    for (const auto& [l, ngroups] : {std::pair{0, 1}, std::pair{3, 0}}) {
      c.sh.l = l;
      c.sh.ngroups = ngroups;
      c.run(lv.d.fwd[ri]);
      EXPECT_TRUE(c.canaries_kept() && c.out[0] == kCanary) << kRadices[ri];
    }
  }
}

// Backward output q is forward output (R - q) mod R bit for bit, except for
// radix 16 at AVX2 (its fused rotations round differently there); radix 16
// backward is, at every level, the forward of the input with its arrays
// exchanged, the results' parts exchanged back.
template <class T>
void expect_backward_mirrors_forward(const Level& lv) {
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    if (!lv.has(r)) continue;
    const int64_t b = block_width<T>(lv, r);
    for (const Shape& sh : shapes_of(lv, r)) {
      SCOPED_TRACE(describe(r, true, sh));
      Call<T> f(r, sh, 7 * r + sh.l), bw(r, sh, 7 * r + sh.l);
      f.run(lv.kernels<T>().fwd[ri]);
      bw.run(lv.kernels<T>().bwd[ri]);
      if (!(lv.code == 5 && r == 16)) {
        EXPECT_TRUE(test::mirrored(f.out, bw.out, f.out_len, r, b));
      }
      if (r == 16) {
        Call<T> x(r, sh, 7 * r + sh.l);
        std::swap(x.re, x.im);
        x.run(lv.kernels<T>().fwd[ri]);
        bool exchanged = true;
        for (int64_t e = 0; e < f.out_len; ++e) {
          const auto xe = work_element(x.out, b, e), be = work_element(bw.out, b, e);
          const std::complex<T> back(xe.imag(), xe.real());
          exchanged = exchanged && std::memcmp(&back, &be, sizeof be) == 0;
        }
        EXPECT_TRUE(exchanged);
      }
    }
  }
}

TEST_P(SplitFirstPass, BackwardMirrorsForward) {
  expect_backward_mirrors_forward<double>(GetParam());
  expect_backward_mirrors_forward<float>(GetParam());
}

// The levels whose copies give another level's bits: SSSE3 and SSE4.2 those
// of SSE2; AVX those of SSE2 where its order is theirs (not radix 5, nor
// radices 8 and 16 in double precision); AVX2 those of SSE2 for radices 2
// and 4 (additions only); server AVX-512 those of many-core AVX-512.
int twin_of(int level, int r, bool dbl) {
  switch (level) {
    case 2:
    case 3:
      return 0;
    case 4:
      return r == 5 || (dbl && (r == 8 || r == 16)) ? -1 : 0;
    case 5:
      return r == 2 || r == 4 ? 0 : -1;
    case 7:
      return 6;
    default:
      return -1;
  }
}

template <class T>
void expect_like_twin(const Level& lv) {
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    const int twin = twin_of(lv.code, r, sizeof(T) == 8);
    if (!lv.has(r) || twin < 0) continue;
    const Level& other = level_of(twin);
    for (const Shape& sh : shapes_of(lv, r)) {
      for (bool forward : {true, false}) {
        SCOPED_TRACE(describe(r, forward, sh) + " against level " + std::to_string(twin));
        Call<T> mine(r, sh, 5 * r + sh.l), theirs(r, sh, 5 * r + sh.l);
        mine.run(forward ? lv.kernels<T>().fwd[ri] : lv.kernels<T>().bwd[ri]);
        theirs.run(forward ? other.kernels<T>().fwd[ri] : other.kernels<T>().bwd[ri]);
        EXPECT_EQ(mine.written(), theirs.written());
      }
    }
  }
}

class SplitFirstPassLikeTwin : public test::LevelContextTest<Level> {};

TEST_P(SplitFirstPassLikeTwin, SameBitsAsTheTwinLevel) {
  expect_like_twin<double>(GetParam());
  expect_like_twin<float>(GetParam());
}

// ---- worked cases ----

// One butterfly of r legs (L = 1, one group, unit stride): the stored
// values, as many as the work array holds.
template <class T>
std::vector<T> stored(const Level& lv, int r, bool forward, const std::vector<std::complex<T>>& x) {
  std::vector<T> re(r), im(r), out(2 * r, static_cast<T>(kCanary));
  for (int k = 0; k < r; ++k) {
    re[k] = x[k].real();
    im[k] = x[k].imag();
  }
  const int32_t perm[1] = {0};
  const int ri = radix_index(r);
  (forward ? lv.kernels<T>().fwd[ri] : lv.kernels<T>().bwd[ri])(re.data(), im.data(), 1, out.data(), 1, 1,
                                                                perm);
  return out;
}
template <class T>
std::vector<std::complex<T>> butterfly(const Level& lv, int r, bool forward,
                                       const std::vector<std::complex<T>>& x) {
  const std::vector<T> out = stored(lv, r, forward, x);
  std::vector<std::complex<T>> y(r);
  for (int k = 0; k < r; ++k) y[k] = work_element(out.data(), block_width<T>(lv, r), k);
  return y;
}
template <class T>
std::vector<std::complex<T>> impulse(int r, int at) {
  std::vector<std::complex<T>> x(r);
  x[at] = 1;
  return x;
}

// An impulse in leg 1 gives the roots exp(-+2 pi i q / R) exactly as the
// kernels store them: the constants listed below, cos and sin of the
// rounded angles (radices 5, 7, 11, 13), sqrt(2)/2 and cos, sin(pi/8).
template <class T>
void expect_roots_exact(const Level& lv) {
  using C = std::complex<T>;
  const bool dbl = sizeof(T) == 8;
  auto v = [&](double d, float f) { return dbl ? static_cast<T>(d) : static_cast<T>(f); };
  const T c3 = v(0.8660254037844386, 0.866025388f), h = v(0.70710678118654757, 0.707106769f);
  const T c16 = v(0.92387953251128674, 0.923879504f), s16 = v(0.38268343236508978, 0.382683426f);
  const T cos5[] = {v(0.30901699437494745, 0.309017003f), v(-0.80901699437494734, -0.809017003f)};
  const T sin5[] = {v(0.95105651629515353, 0.95105654f), v(0.58778525229247325, 0.587785244f)};
  const T cos7[] = {v(0.62348980185873359, 0.623489797f), v(-0.22252093395631434, -0.222520933f),
                    v(-0.90096886790241903, -0.900968850f)};
  const T sin7[] = {v(0.78183148246802980, 0.781831503f), v(0.97492791218182362, 0.974927902f),
                    v(0.43388373911755823, 0.433883727f)};
  const T cos11[] = {v(0.84125353283118121, 0.841253519f), v(0.41541501300188644, 0.415415019f),
                     v(-0.14231483827328500, -0.142314836f), v(-0.65486073394528499, -0.654860735f),
                     v(-0.95949297361449737, -0.959492981f)};
  const T sin11[] = {v(0.54064081745559756, 0.540640831f), v(0.90963199535451833, 0.909631968f),
                     v(0.98982144188093280, 0.989821434f), v(0.75574957435425827, 0.755749583f),
                     v(0.28173255684142967, 0.281732559f)};
  const T cos13[] = {v(0.88545602565320991, 0.885456026f),   v(0.56806474673115592, 0.568064749f),
                     v(0.12053668025532301, 0.120536678f),   v(-0.35460488704253545, -0.354604900f),
                     v(-0.74851074817110119, -0.748510778f), v(-0.97094181742605201, -0.970941842f)};
  const T sin13[] = {v(0.46472317204376851, 0.464723170f), v(0.82298386589365635, 0.822983861f),
                     v(0.99270887409805397, 0.992708862f), v(0.93501624268541483, 0.935016215f),
                     v(0.66312265824079519, 0.663122654f), v(0.23931566428755768, 0.239315659f)};
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    const T sg = forward ? -1 : 1;
    // An impulse in leg 0 gives ones.
    for (int r : kRadices) {
      if (lv.has(r)) {
        EXPECT_EQ(butterfly<T>(lv, r, forward, impulse<T>(r, 0)), std::vector<C>(r, C(1, 0))) << r;
      }
    }
    // Odd radices: y_q = (cos, -+sin) of the table entry q folded into 1 .. (R-1)/2.
    auto odd = [&](int r, const T* cs, const T* sn) {
      std::vector<C> want(r, C(1, 0));
      for (int q = 1; 2 * q < r; ++q) {
        want[q] = {cs[q - 1], sg * sn[q - 1]};
        want[r - q] = {cs[q - 1], -sg * sn[q - 1]};
      }
      EXPECT_EQ(butterfly<T>(lv, r, forward, impulse<T>(r, 1)), want) << r;
    };
    const T half = T(-0.5);
    odd(3, &half, &c3);
    odd(5, cos5, sin5);
    odd(7, cos7, sin7);
    odd(11, cos11, sin11);
    odd(13, cos13, sin13);
    if (lv.wide()) continue;
    EXPECT_EQ(
        butterfly<T>(lv, 8, forward, impulse<T>(8, 1)),
        (std::vector<C>{
            {1, 0}, {h, sg * h}, {0, sg}, {-h, sg * h}, {-1, 0}, {-h, -sg * h}, {0, -sg}, {h, -sg * h}}));
    const std::vector<C> y16 = butterfly<T>(lv, 16, forward, impulse<T>(16, 1));
    EXPECT_EQ(y16[1], C(c16, sg * s16));
    EXPECT_EQ(y16[2], C(h, sg * h));
    EXPECT_EQ(y16[3], C(s16, sg * c16));
    EXPECT_EQ(y16[4], C(0, sg));
    EXPECT_EQ(y16[15], C(c16, -sg * s16));
  }
  if (lv.wide()) return;
  // Radix 16, x1 = (inf, 0): the four-lane arrangement multiplies lane 0 by
  // the twiddle 1 too (0 * inf), the 128-bit double one scales no value of
  // output 0.
  std::vector<C> x = impulse<T>(16, 1);
  x[1] = C(INFINITY, 0);
  const C y0 = butterfly<T>(lv, 16, true, x)[0];
  EXPECT_EQ(y0.real(), INFINITY);
  if (dbl && lv.code <= 3) {
    EXPECT_EQ(y0.imag(), 0);
  } else {
    EXPECT_TRUE(std::isnan(y0.imag()));
  }
}

TEST_P(SplitFirstPass, ImpulsesGiveTheStoredRoots) {
  expect_roots_exact<double>(GetParam());
  expect_roots_exact<float>(GetParam());
}

// The stored bytes of the first butterfly: radix 4 double in pair blocks,
// radix 4 single in one quad block, radix 2 single interleaved, radix 6
// double in pair blocks; the AVX-512 levels interleaved.
TEST_P(SplitFirstPass, StoredBytes) {
  const Level& lv = GetParam();
  using Cd = std::complex<double>;
  using Cs = std::complex<float>;
  if (lv.wide()) {
    // Radix 3, x1 = 1: X1 = -1/2 - ic, X2 = -1/2 + ic, interleaved.
    const double c = 0.8660254037844386;
    EXPECT_EQ(stored<double>(lv, 3, true, {{0, 0}, {1, 0}, {0, 0}}),
              (std::vector<double>{1, 0, -0.5, -c, -0.5, c}));
    EXPECT_EQ(stored<float>(lv, 3, false, {{0, 0}, {1, 0}, {0, 0}}),
              (std::vector<float>{1, 0, -0.5f, 0.866025388f, -0.5f, -0.866025388f}));
    return;
  }
  // x1 = 1: X = (1, -i, -1, i) forward, (1, i, -1, -i) backward.
  EXPECT_EQ(stored<double>(lv, 4, true, {{0, 0}, {1, 0}, {0, 0}, {0, 0}}),
            (std::vector<double>{1, 0, 0, -1, -1, 0, 0, 1}));
  EXPECT_EQ(stored<double>(lv, 4, false, {{0, 0}, {1, 0}, {0, 0}, {0, 0}}),
            (std::vector<double>{1, 0, 0, 1, -1, 0, 0, -1}));
  EXPECT_EQ(stored<float>(lv, 4, true, {{0, 0}, {1, 0}, {0, 0}, {0, 0}}),
            (std::vector<float>{1, 0, -1, 0, 0, -1, 0, 1}));
  // Radix 2: X0 = x0 + x1, X1 = x0 - x1, {X0.re, X0.im, X1.re, X1.im}.
  EXPECT_EQ(stored<float>(lv, 2, true, {Cs{1, 2}, Cs{3, 5}}), (std::vector<float>{4, 7, -2, -3}));
  EXPECT_EQ(stored<double>(lv, 2, false, {Cd{1, 2}, Cd{3, 5}}), (std::vector<double>{4, -2, 7, -3}));
  // Radix 6 double, x1 = 1: the first block {1, 1/2, 0, -c}.
  const double c = 0.8660254037844386;
  EXPECT_EQ(stored<double>(lv, 6, true, {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}),
            (std::vector<double>{1, 0.5, 0, -c, -0.5, -1, -c, 0, -0.5, 0.5, c, c}));
}

INSTANTIATE_TEST_SUITE_P(Levels, SplitFirstPass, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);
INSTANTIATE_TEST_SUITE_P(Levels, SplitFirstPassLikeTwin,
                         ::testing::ValuesIn(test::levels_where(
                             kLevels, [](const Level& l) { return l.code >= 2 && l.code != 6; })),
                         test::level_param_name<Level>);

// ---- whole transforms through the front ----

// Split-storage transforms of lengths whose first pass has a kernel of its
// own at the 128/256-bit levels (first radices 2: 34, 38, 22, 26; 4: 44, 20,
// 28, 68; 6: 42; 8: 40, 168; 16: 96, 176; 3: 243; 5: 75; 7: 343; 11: 121;
// 13: 143; 17 and 19: 323) and at the AVX-512 levels (their largest prime
// first, 3 for 18), both precisions and directions, in and out of place.
TEST_P(SplitFirstPass, SplitTransformsMatchTheReference) {
  const Level& lv = GetParam();
  auto run = [&]<class T>(const test::ComplexFront<T>& f, int32_t n) {
    const test::ReferenceCase<T> ref = test::reference_case<T>(n, 41 + n);
    const double bound = test::error_bound(n, sizeof(T) == 4, sizeof(T) == 4 ? 8.0 : 5.0);
    void* spec = nullptr;
    ASSERT_EQ(f.init_split(&spec, n, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
    ASSERT_NE(static_cast<const PrimDftSpecT<T>*>(spec)->mr_flag, 0) << n;
    int32_t size = 0;
    ASSERT_EQ(f.size_split(spec, &size), PRIM_STATUS_OK);
    std::vector<unsigned char> work(static_cast<size_t>(size) + 1);
    for (bool forward : {true, false}) {
      for (bool in_place : {false, true}) {
        SCOPED_TRACE("n " + std::to_string(n) + (sizeof(T) == 4 ? " single" : " double") +
                     (forward ? " forward" : " backward") + (in_place ? " in place" : ""));
        const auto y = test::transform(
            ref.x, true, in_place, [](const T*, T*) {},
            [&](const T* re, const T* im, T* out_re, T* out_im) {
              EXPECT_EQ((forward ? f.split_fwd : f.split_bwd)(re, im, out_re, out_im, spec, work.data() + 1),
                        PRIM_STATUS_OK);
            });
        EXPECT_LT(test::rel_l2_error(y.data(), (forward ? ref.fwd : ref.bwd).data(), ref.x.size()), bound);
      }
    }
    EXPECT_EQ(f.free_split(spec), PRIM_STATUS_OK);
  };
  for (int32_t n : {34, 40, 42, 44, 75, 96, 121, 143, 168, 176, 243, 323, 343, 18, 20, 22, 26, 28, 38, 68}) {
    run(lv.front_d, n);
    run(lv.front_s, n);
  }
}

}  // namespace
}  // namespace pelx
