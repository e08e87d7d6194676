// White-box tests of the mixed-radix first passes of the 128/256-bit levels
// (radices 2, 3, 4, 5, 6, 7, 8, 11, 13 and 16), called directly: every
// butterfly against the long-double DFT of its legs, read back through the
// work-array order of its radix (pair blocks, quad blocks or interleaved),
// over a table of group lengths, group counts, strides and alignments, with
// canaries around the written range; the identities the kernels keep bit
// for bit (backward mirrors forward, alignment changes nothing, a butterfly
// gives the same bits alone and in a group where its form is the same, the
// SSSE3, SSE4.2 and, where the forms agree, AVX copies equal the SSE2 one);
// and the exact values of impulses.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/primitive/mixed_radix/level_api.h"
#include "tests/primitive/mixed_radix/first_pass_kernels.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/level_fixture.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

constexpr int kRadices[] = {2, 3, 4, 5, 6, 7, 8, 11, 13, 16};
constexpr int kNumRadices = 10;

template <class T>
using FirstFn = test::FirstPassFn<T>;
using Level = test::FirstPassLevel<kNumRadices>;

#define PELX_FP_DIR(code, T, dir)                                                                         \
  {                                                                                                       \
    l##code::MrxFirstPass<T, 2>::dir, l##code::MrxFirstPass<T, 3>::dir, l##code::MrxFirstPass<T, 4>::dir, \
        l##code::MrxFirstPass<T, 5>::dir, l##code::MrxFirstPass<T, 6>::dir,                               \
        l##code::MrxFirstPass<T, 7>::dir, l##code::MrxFirstPass<T, 8>::dir,                               \
        l##code::MrxFirstPass<T, 11>::dir, l##code::MrxFirstPass<T, 13>::dir,                             \
        l##code::MrxFirstPass<T, 16>::dir                                                                 \
  }
#define PELX_TEST_LEVEL(code) Level PELX_TEST_FIRST_PASS_LEVEL(code, PELX_FP_DIR)
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5)};
const Level& kSse2 = kLevels[0];
#undef PELX_TEST_LEVEL
#undef PELX_FP_DIR

// The work-array block width of a first pass of radix r.
template <class T>
int64_t block_width(int r) {
  if (sizeof(T) == 8) return r % 2 == 0 ? 2 : 1;
  return r % 4 == 0 ? 4 : 1;
}

// Element e of a work array in the order of radix r.
template <class T>
std::complex<T> element(const T* work, int r, int64_t e) {
  const int64_t b = block_width<T>(r), re = 2 * b * (e / b) + e % b;
  return {work[re], work[re + b]};
}

// One call's shape.
struct Shape {
  int32_t l, ngroups, stride;
  bool misaligned;
};

std::string describe(int r, bool forward, const Shape& sh) {
  return "radix " + std::to_string(r) + (forward ? " forward" : " backward") + " L " + std::to_string(sh.l) +
         " groups " + std::to_string(sh.ngroups) + " stride " + std::to_string(sh.stride) +
         (sh.misaligned ? " misaligned" : " aligned");
}

constexpr double kCanary = 1234.5;
constexpr int64_t kGuard = 32;  // canary values on each side of the output

// A first-pass call on random input with its buffers: the group offsets put
// the groups in shuffled order (for three groups: the last block of the
// input first).
template <class T>
struct Call {
  int r;
  Shape sh;
  std::vector<int32_t> perm;
  std::unique_ptr<T, decltype(&std::free)> in_buf{nullptr, &std::free}, out_buf{nullptr, &std::free};
  T* in = nullptr;
  T* out = nullptr;
  int64_t in_len = 0, out_len = 0;

  Call(int radix, const Shape& shape, uint64_t seed) : r(radix), sh(shape) {
    const int64_t block = static_cast<int64_t>(r) * sh.l * sh.stride;
    for (int32_t g = 0; g < sh.ngroups; ++g) {
      perm.push_back(static_cast<int32_t>(((g + sh.ngroups - 1) % sh.ngroups) * block));
    }
    in_len = block * sh.ngroups;
    out_len = static_cast<int64_t>(r) * sh.l * sh.ngroups;
    const int64_t shift = sh.misaligned ? 8 / static_cast<int64_t>(sizeof(T)) : 0;
    const size_t in_bytes = (2 * in_len + shift) * sizeof(T),
                 out_bytes = (2 * out_len + 4 * kGuard) * sizeof(T);
    in_buf.reset(static_cast<T*>(std::aligned_alloc(64, (in_bytes + 63) / 64 * 64)));
    out_buf.reset(static_cast<T*>(std::aligned_alloc(64, (out_bytes + 63) / 64 * 64 + 64)));
    in = in_buf.get() + shift;
    out = out_buf.get() + 2 * kGuard + shift;
    const auto x = test::random_complex(static_cast<size_t>(in_len), seed);
    for (int64_t e = 0; e < in_len; ++e) {
      in[2 * e] = static_cast<T>(x[e].real());
      in[2 * e + 1] = static_cast<T>(x[e].imag());
    }
  }
  void run(const FirstFn<T>& fn) {
    for (int64_t u = 0; u < 2 * out_len + 4 * kGuard; ++u) out_buf.get()[u] = static_cast<T>(kCanary);
    fn(in, sh.stride, out, sh.l, sh.ngroups, perm.data());
  }
  // Canaries before and after the written range still in place.
  bool canaries_kept() const {
    for (int64_t u = 1; u <= 2 * kGuard - 2; ++u)
      if (out[-u] != static_cast<T>(kCanary)) return false;
    for (int64_t u = 0; u < 2 * kGuard - 2; ++u)
      if (out[2 * out_len + u] != static_cast<T>(kCanary)) return false;
    return true;
  }
  std::vector<T> written() const { return std::vector<T>(out, out + 2 * out_len); }
  // Leg k of butterfly i of group g.
  std::complex<T> leg(int32_t g, int32_t i, int k) const {
    const int64_t e =
        perm[g] + static_cast<int64_t>(i) * sh.stride + static_cast<int64_t>(k) * sh.l * sh.stride;
    return {in[2 * e], in[2 * e + 1]};
  }
};

// Every group length 1, 2, 3, 4, 5, 7, 9 with one group or three (offsets
// shuffled), strides 1 and 3, input and output aligned or 8 bytes off.
const std::vector<Shape> kShapes = [] {
  std::vector<Shape> v;
  for (int32_t l : {1, 2, 3, 4, 5, 7, 9})
    for (int32_t ngroups : {1, 3})
      for (int32_t stride : {1, 3})
        for (bool misaligned : {false, true}) v.push_back({l, ngroups, stride, misaligned});
  return v;
}();

class FirstPassAtLevel : public test::LevelContextTest<Level> {};

// Every butterfly of every call within a few roundings of the DFT of its
// legs, and nothing written outside the call's range.
template <class T>
void expect_matches_reference(const Level& lv) {
  const double eps = sizeof(T) == 8 ? 0x1p-53 : 0x1p-24;
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    for (bool forward : {true, false}) {
      for (const Shape& sh : kShapes) {
        SCOPED_TRACE(describe(r, forward, sh));
        Call<T> c(r, sh, 100 * r + sh.l);
        c.run(forward ? lv.kernels<T>().fwd[ri] : lv.kernels<T>().bwd[ri]);
        EXPECT_TRUE(c.canaries_kept());
        double worst = 0;
        for (int32_t g = 0; g < sh.ngroups; ++g) {
          for (int32_t i = 0; i < sh.l; ++i) {
            std::vector<test::cld> x(r), y(r);
            long double norm = 0;
            for (int k = 0; k < r; ++k) {
              x[k] = test::cld(c.leg(g, i, k).real(), c.leg(g, i, k).imag());
              norm += std::norm(x[k]);
            }
            test::reference_dft_1d(r, x.data(), y.data(), forward ? -1 : 1);
            for (int k = 0; k < r; ++k) {
              const std::complex<T> got = element(c.out, r, (static_cast<int64_t>(g) * sh.l + i) * r + k);
              const long double err = std::abs(test::cld(got.real(), got.imag()) - y[k]);
              worst = std::max(worst, static_cast<double>(err / std::sqrt(norm * r)));
            }
          }
        }
        EXPECT_LT(worst, 8 * eps * std::log2(2.0 * r));
      }
    }
  }
}

TEST_P(FirstPassAtLevel, EveryButterflyMatchesTheReference) {
  expect_matches_reference<double>(GetParam());
  expect_matches_reference<float>(GetParam());
}

// Backward output k is forward output (R - k) mod R bit for bit, at every
// level but the AVX2 radix 16 (its fused rotations round differently); an
// input 8 bytes off its alignment gives the same bits.
template <class T>
void expect_bit_identities(const Level& lv) {
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    for (const Shape& sh : kShapes) {
      SCOPED_TRACE(describe(r, true, sh));
      Call<T> f(r, sh, 7 * r + sh.l), b(r, sh, 7 * r + sh.l),
          moved(r, {sh.l, sh.ngroups, sh.stride, !sh.misaligned}, 7 * r + sh.l);
      f.run(lv.kernels<T>().fwd[ri]);
      b.run(lv.kernels<T>().bwd[ri]);
      moved.run(lv.kernels<T>().fwd[ri]);
      EXPECT_EQ(f.written(), moved.written());
      if (lv.code == 5 && r == 16) continue;
      bool mirrored = true;
      for (int64_t run = 0; run < f.out_len; run += r) {
        for (int k = 0; k < r; ++k) {
          const auto fk = element(f.out, r, run + (r - k) % r), bk = element(b.out, r, run + k);
          mirrored = mirrored && std::memcmp(&fk, &bk, sizeof fk) == 0;
        }
      }
      EXPECT_TRUE(mirrored);
    }
  }
}

TEST_P(FirstPassAtLevel, BackwardMirrorsForwardAndAlignmentChangesNothing) {
  expect_bit_identities<double>(GetParam());
  expect_bit_identities<float>(GetParam());
}

// Whether a level computes the last butterfly of an odd group in another
// arrangement than the others: radix 8 in single precision at the SSE levels
// and in double precision at the AVX levels, radix 16 in double precision at
// the AVX levels.
bool lone_form_differs(int level, int r, bool dbl) {
  const bool sse = level <= 3;
  if (r == 8) return dbl != sse;
  if (r == 16) return dbl && !sse;
  return false;
}

// Each butterfly of a group, computed alone (one group of one butterfly per
// butterfly, the same legs), gives the same bits as in its group, where the
// level's form is the same for both.
template <class T>
void expect_alone_equals_grouped(const Level& lv) {
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    if (lone_form_differs(lv.code, r, sizeof(T) == 8)) continue;
    for (const Shape& sh : kShapes) {
      SCOPED_TRACE(describe(r, true, sh));
      Call<T> grouped(r, sh, 3 * r + sh.l);
      grouped.run(lv.kernels<T>().fwd[ri]);
      Call<T> alone(r, {1, sh.l * sh.ngroups, sh.l * sh.stride, sh.misaligned}, 3 * r + sh.l);
      // The same input; group (g, i) of the lone call starts at butterfly i
      // of group g.
      std::memcpy(alone.in, grouped.in, 2 * grouped.in_len * sizeof(T));
      alone.perm.clear();
      for (int32_t g = 0; g < sh.ngroups; ++g) {
        for (int32_t i = 0; i < sh.l; ++i) alone.perm.push_back(grouped.perm[g] + i * sh.stride);
      }
      alone.run(lv.kernels<T>().fwd[ri]);
      EXPECT_EQ(grouped.written(), alone.written());
    }
  }
}

TEST_P(FirstPassAtLevel, AButterflyAloneEqualsItInAGroup) {
  expect_alone_equals_grouped<double>(GetParam());
  expect_alone_equals_grouped<float>(GetParam());
}

// One butterfly of r legs x (L = 1, one group at 0, unit stride).
template <class T>
std::vector<std::complex<T>> butterfly(const Level& lv, int r, bool forward,
                                       const std::vector<std::complex<T>>& x) {
  int ri = 0;
  while (kRadices[ri] != r) ++ri;
  std::vector<T> in(2 * r), out(2 * r, static_cast<T>(kCanary));
  for (int k = 0; k < r; ++k) {
    in[2 * k] = x[k].real();
    in[2 * k + 1] = x[k].imag();
  }
  const int32_t perm[1] = {0};
  (forward ? lv.kernels<T>().fwd[ri] : lv.kernels<T>().bwd[ri])(in.data(), 1, out.data(), 1, 1, perm);
  std::vector<std::complex<T>> y(r);
  for (int k = 0; k < r; ++k) y[k] = element(out.data(), r, k);
  return y;
}

template <class T>
std::vector<std::complex<T>> impulse(int r, int at, T v = 1) {
  std::vector<std::complex<T>> x(r);
  x[at] = v;
  return x;
}

template <class T>
void expect_impulses(const Level& lv, const T* c5, const T* s5, const T* c11, const T* s11, const T* c13,
                     const T* s13, T c3) {
  using C = std::complex<T>;
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    const T sg = forward ? -1 : 1;
    // An impulse in leg 0 gives ones.
    for (int r : kRadices)
      EXPECT_EQ(butterfly<T>(lv, r, forward, impulse<T>(r, 0)), std::vector<C>(r, C(1, 0))) << r;
    // Radix 5, 11, 13: an impulse in leg 1 gives the stored constants.
    EXPECT_EQ(
        butterfly<T>(lv, 5, forward, impulse<T>(5, 1)),
        (std::vector<C>{
            {1, 0}, {c5[0], sg * s5[0]}, {c5[1], sg * s5[1]}, {c5[1], -sg * s5[1]}, {c5[0], -sg * s5[0]}}));
    for (int r : {11, 13}) {
      const T* c = r == 11 ? c11 : c13;
      const T* s = r == 11 ? s11 : s13;
      std::vector<C> want(r, C(1, 0));
      for (int q = 1; q <= (r - 1) / 2; ++q) {
        want[q] = {c[q - 1], sg * s[q - 1]};
        want[r - q] = {c[q - 1], -sg * s[q - 1]};
      }
      EXPECT_EQ(butterfly<T>(lv, r, forward, impulse<T>(r, 1)), want) << r;
    }
    // Radix 6, leg 3: +1 and -1 in turn.
    EXPECT_EQ(butterfly<T>(lv, 6, forward, impulse<T>(6, 3)),
              (std::vector<C>{{1, 0}, {-1, 0}, {1, 0}, {-1, 0}, {1, 0}, {-1, 0}}));
    // Radix 3, legs 1 and 2: 2, -1, -1.
    std::vector<C> x = impulse<T>(3, 1);
    x[2] = 1;
    EXPECT_EQ(butterfly<T>(lv, 3, forward, x), (std::vector<C>{{2, 0}, {-1, 0}, {-1, 0}}));
    // Radix 3, leg 1: the sine constant.
    EXPECT_EQ(butterfly<T>(lv, 3, forward, impulse<T>(3, 1)),
              (std::vector<C>{{1, 0}, {-0.5, sg * c3}, {-0.5, -sg * c3}}));
  }
}

TEST_P(FirstPassAtLevel, ImpulsesGiveTheStoredConstants) {
  const Level& lv = GetParam();
  const double c5[] = {0.30901699437494745, -0.8090169943749473},
               s5[] = {0.9510565162951535, 0.5877852522924732};
  const double c11[] = {0.8412535328311812, 0.41541501300188644, -0.142314838273285, -0.654860733945285,
                        -0.9594929736144974};
  const double s11[] = {0.5406408174555976, 0.9096319953545183, 0.9898214418809328, 0.7557495743542583,
                        0.28173255684142967};
  const double c13[] = {0.8854560256532099,   0.5680647467311559,  0.120536680255323,
                        -0.35460488704253545, -0.7485107481711012, -0.970941817426052};
  const double s13[] = {0.4647231720437685, 0.8229838658936564, 0.992708874098054,
                        0.9350162426854148, 0.6631226582407952, 0.23931566428755768};
  expect_impulses<double>(lv, c5, s5, c11, s11, c13, s13, 0.8660254037844386);
  float c5f[2], s5f[2], c11f[5], s11f[5], c13f[6], s13f[6];
  for (int i = 0; i < 2; ++i) c5f[i] = static_cast<float>(c5[i]), s5f[i] = static_cast<float>(s5[i]);
  for (int i = 0; i < 5; ++i) c11f[i] = static_cast<float>(c11[i]), s11f[i] = static_cast<float>(s11[i]);
  for (int i = 0; i < 6; ++i) c13f[i] = static_cast<float>(c13[i]), s13f[i] = static_cast<float>(s13[i]);
  expect_impulses<float>(lv, c5f, s5f, c11f, s11f, c13f, s13f, 0.8660253882408142f);
  // The single radix-5 constants as listed.
  EXPECT_EQ(c5f[0], 0.30901700258255005f);
  EXPECT_EQ(s5f[1], 0.5877852439880371f);
}

// Radix 6, double: the 96 bytes of a run are y0.re, y1.re, y0.im, y1.im,
// y2.re, y3.re, y2.im, y3.im, y4.re, y5.re, y4.im, y5.im.
TEST_P(FirstPassAtLevel, Radix6PairBlocksInByteOrder) {
  const Level& lv = GetParam();
  const double c = 0.8660254037844386;
  std::vector<double> in(12, 0.0), out(12, kCanary);
  in[2] = 1;  // leg 1
  const int32_t perm[1] = {0};
  lv.d.fwd[4](in.data(), 1, out.data(), 1, 1, perm);
  EXPECT_EQ(out, (std::vector<double>{1, 0.5, 0, -c, -0.5, -1, -c, 0, -0.5, 0.5, c, c}));
}

INSTANTIATE_TEST_SUITE_P(Levels, FirstPassAtLevel, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);

#ifndef NDEBUG
// Builds with checks: a first pass given no butterflies per group or no
// groups (counts the drivers never pass) ends the process with a message.
class FirstPassChecksDeathTest : public FirstPassAtLevel {};

TEST_P(FirstPassChecksDeathTest, CountsBelowOneEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Level& lv = GetParam();
  std::vector<double> in(64, 1.0), out(64);
  const int32_t perm[1] = {0};
  EXPECT_DEATH(lv.d.fwd[1](in.data(), 1, out.data(), 0, 1, perm),
               "first pass of radix 3 called with 0 butterflies per group and 1 groups");
  EXPECT_DEATH(lv.d.bwd[9](in.data(), 1, out.data(), 1, 0, perm),
               "first pass of radix 16 called with 1 butterflies per group and 0 groups");
}

INSTANTIATE_TEST_SUITE_P(Levels, FirstPassChecksDeathTest, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);
#endif

// The SSSE3 and SSE4.2 copies, and the AVX copy where its form is that of
// the SSE levels, give the SSE2 copy's bits: all radices but 5 (its AVX form
// adds in another order), radix 8 in single precision (the AVX copy takes
// the radix-2 form throughout), and radices 8 and 16 in double precision
// for odd group lengths (the AVX copy's last butterfly of a group).
class FirstPassLikeSse2 : public test::LevelContextTest<Level> {};

template <class T>
void expect_like_sse2(const Level& lv) {
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    for (const Shape& sh : kShapes) {
      if (lv.code == 4) {
        if (r == 5 || (r == 8 && sizeof(T) == 4)) continue;
        if ((r == 8 || r == 16) && sizeof(T) == 8 && sh.l % 2 == 1) continue;
      }
      for (bool forward : {true, false}) {
        SCOPED_TRACE(describe(r, forward, sh));
        Call<T> mine(r, sh, 5 * r + sh.l), sse2(r, sh, 5 * r + sh.l);
        mine.run(forward ? lv.kernels<T>().fwd[ri] : lv.kernels<T>().bwd[ri]);
        sse2.run(forward ? kSse2.kernels<T>().fwd[ri] : kSse2.kernels<T>().bwd[ri]);
        EXPECT_EQ(mine.written(), sse2.written());
      }
    }
  }
}

TEST_P(FirstPassLikeSse2, SameBitsAsTheSse2Copy) {
  expect_like_sse2<double>(GetParam());
  expect_like_sse2<float>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Levels, FirstPassLikeSse2,
                         ::testing::ValuesIn(test::levels_where(
                             kLevels, [](const Level& l) { return l.code >= 2 && l.code <= 4; })),
                         test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
