// White-box tests of the straight-line codelets of the SSE levels: the real
// codelets of lengths 2 to 64 in every packed format and the complex single
// codelets of lengths 2 and 4. Worked values with their exact bits (the
// multiplier literals appear unrounded in impulse responses), constants and
// alternating inputs, the PERM override of the backward codelets, the
// scaling pass (n + 2 values in place with CCS or complex storage), accuracy
// against the long-double reference, round trips, in place against out of
// place, and the three SSE levels against each other bit for bit. The
// selection at commit runs at all seven levels: the AVX-class levels never
// take the codelets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "src/codelets/level_api.h"
#include "src/descriptor/descriptor.h"
#include "src/interface/level_api.h"
#include "src/interface/threading_ops.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"
#include "tests/support/packed_real.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;

constexpr int kLengths[] = {2, 4, 8, 16, 32, 64};
constexpr int32_t kFormats[] = {PELX_PACKED_CCS, PELX_PACKED_PACK, PELX_PACKED_PERM, PELX_PACKED_FULL};

// One precision's real codelets at one level, by length index (2 << i).
struct RealSet {
  DimComputeFn fwd[6], bwd[6];
};

struct SseLevel {
  int code;
  RealSet d, s;
  DimComputeFn (*select_d)(int64_t, bool);
  DimComputeFn (*select_s)(int64_t, bool);
  DimComputeFn c2_fwd, c2_bwd, c4_fwd, c4_bwd;
  template <class T>
  const RealSet& real() const {
    if constexpr (sizeof(T) == sizeof(double)) {
      return d;
    } else {
      return s;
    }
  }
};

#define PELX_REAL_SET(ns, dir, p)                                                        \
  {                                                                                      \
    ns::md_sse_real_codelet_n2_##dir##_##p, ns::md_sse_real_codelet_n4_##dir##_##p,      \
        ns::md_sse_real_codelet_n8_##dir##_##p, ns::md_sse_real_codelet_n16_##dir##_##p, \
        ns::md_sse_real_codelet_n32_##dir##_##p, ns::md_sse_real_codelet_n64_##dir##_##p \
  }
#define PELX_SSE_LEVEL(code)                                                          \
  SseLevel {                                                                          \
    code, {PELX_REAL_SET(l##code, fwd, d), PELX_REAL_SET(l##code, bwd, d)},           \
        {PELX_REAL_SET(l##code, fwd, s), PELX_REAL_SET(l##code, bwd, s)},             \
        l##code::md_sse_real_codelet<double>, l##code::md_sse_real_codelet<float>,    \
        l##code::md_sse_cplx_codelet_n2_fwd_s, l##code::md_sse_cplx_codelet_n2_bwd_s, \
        l##code::md_sse_cplx_codelet_n4_fwd_s, l##code::md_sse_cplx_codelet_n4_bwd_s  \
  }
const SseLevel kSseLevels[] = {PELX_SSE_LEVEL(0), PELX_SSE_LEVEL(2), PELX_SSE_LEVEL(3)};
#undef PELX_SSE_LEVEL
#undef PELX_REAL_SET

void PrintTo(const SseLevel& level, std::ostream* os) { *os << "level " << level.code; }
std::string sse_level_name(const ::testing::TestParamInfo<SseLevel>& info) {
  return "L" + std::to_string(info.param.code);
}

class SseCodelets : public ::testing::TestWithParam<SseLevel> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
  }
};

int length_index(int n) {
  int i = 0;
  while ((2 << i) != n) ++i;
  return i;
}

// A node as the codelets read it.
template <class T>
Descriptor node_of(int32_t format, T fwd_scale = T(1), T bwd_scale = T(1),
                   int32_t placement = PELX_PLACE_OUTOFPLACE, int32_t perm_flag = 0) {
  Descriptor node{};
  node.packed_format = format;
  node.placement = placement;
  node.real_codelet_flag = perm_flag;
  node.applied_fwd_scale = static_cast<double>(fwd_scale);
  node.applied_bwd_scale = static_cast<double>(bwd_scale);
  node.applied_fwd_scale_f = static_cast<float>(fwd_scale);
  node.applied_bwd_scale_f = static_cast<float>(bwd_scale);
  return node;
}

bool stores_two_more(int32_t format) { return format == PELX_PACKED_CCS || format == PELX_PACKED_FULL; }
int64_t stored(int32_t format, int n) { return stores_two_more(format) ? n + 2 : n; }
// The packed order of the test support; complex storage has the CCS layout.
int32_t support_format(int32_t format) { return format == PELX_PACKED_FULL ? PELX_PACKED_CCS : format; }

template <class T>
std::vector<T> run_fwd(DimComputeFn f, const std::vector<T>& x, Descriptor node, size_t room) {
  std::vector<T> out(room, T(-7));
  EXPECT_EQ(f(const_cast<T*>(x.data()), out.data(), &node, nullptr), 0);
  return out;
}

template <class T>
bool same_bits(const T* a, const T* b, size_t n) {
  return std::memcmp(a, b, n * sizeof(T)) == 0;
}

// ---- worked values ----

template <class T>
void check_small_worked_values(const SseLevel& l) {
  const RealSet& r = l.real<T>();
  struct Case {
    int n;
    std::vector<T> x;
    std::vector<T> ccs, pack, perm;
  };
  const Case cases[] = {
      {2, {3, 5}, {8, 0, -2, 0}, {8, -2}, {8, -2}},
      {4, {1, 2, 3, 4}, {10, 0, -2, 2, -2, 0}, {10, -2, 2, -2}, {10, -2, -2, 2}},
  };
  for (const Case& c : cases) {
    for (int32_t format : kFormats) {
      SCOPED_TRACE("n " + std::to_string(c.n) + " format " + std::to_string(format));
      const std::vector<T>& want =
          format == PELX_PACKED_PACK ? c.pack : (format == PELX_PACKED_PERM ? c.perm : c.ccs);
      const std::vector<T> got = run_fwd(r.fwd[length_index(c.n)], c.x, node_of<T>(format), want.size() + 1);
      for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "position " << i;
      EXPECT_EQ(got[want.size()], T(-7)) << "nothing past the stored values";
      std::vector<T> back(c.n + 1, T(-7));
      Descriptor node = node_of<T>(format);
      std::vector<T> spectrum = want;
      EXPECT_EQ(r.bwd[length_index(c.n)](spectrum.data(), back.data(), &node, nullptr), 0);
      for (int j = 0; j < c.n; ++j) EXPECT_EQ(back[j], T(c.n) * c.x[j]) << "point " << j;
      EXPECT_EQ(back[c.n], T(-7));
    }
  }
}

TEST_P(SseCodelets, WorkedValuesOfLengthsTwoAndFour) {
  check_small_worked_values<double>(GetParam());
  check_small_worked_values<float>(GetParam());
}

// Unit impulse at position 1: the bins the multiplier literals give
// unrounded. Length 8 in CCS all through; at 16, 32 and 64 one bin each.
TEST_P(SseCodelets, ImpulsesShowTheMultiplierLiterals) {
  const SseLevel& l = GetParam();
  {
    const double c4 = 0.7071067811865476;
    std::vector<double> x(8, 0.0);
    x[1] = 1;
    const auto got = run_fwd(l.d.fwd[2], x, node_of<double>(PELX_PACKED_CCS), 10);
    const double want[10] = {1, 0, c4, -c4, 0, -1, -c4, -c4, -1, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], want[i]) << "position " << i;
    std::vector<float> xs(8, 0.0f);
    xs[1] = 1;
    const auto gots = run_fwd(l.s.fwd[2], xs, node_of<float>(PELX_PACKED_CCS), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(gots[i], static_cast<float>(want[i])) << "position " << i;
  }
  struct Bin {
    int n, k;
    double re, im;
    float re_s, im_s;
  };
  const Bin bins[] = {
      {16, 1, 0.9238795325112867, -0.3826834323650898, 0.92387953f, -0.38268343f},
      {32, 1, 0.9807852804032304, -0.19509032201612825, 0.98078525f, -0.19509032f},
      {64, 3, 0.9569403357322088, -0.29028467725446233, 0.95694034f, -0.29028466f},
      {64, 1, 0.9951847266721969, -0.0980171403295606, 0.99518472f, -0.098017141f},
  };
  for (const Bin& b : bins) {
    SCOPED_TRACE("n " + std::to_string(b.n) + " bin " + std::to_string(b.k));
    for (int32_t format : kFormats) {
      std::vector<double> x(b.n, 0.0);
      x[1] = 1;
      const auto got = run_fwd(l.d.fwd[length_index(b.n)], x, node_of<double>(format), b.n + 2);
      const int64_t at = format == PELX_PACKED_PACK ? 2 * b.k - 1 : 2 * b.k;
      EXPECT_EQ(got[at], b.re);
      EXPECT_EQ(got[at + 1], b.im);
      std::vector<float> xs(b.n, 0.0f);
      xs[1] = 1;
      const auto gots = run_fwd(l.s.fwd[length_index(b.n)], xs, node_of<float>(format), b.n + 2);
      EXPECT_EQ(gots[at], b.re_s);
      EXPECT_EQ(gots[at + 1], b.im_s);
    }
  }
  // The two double literals one unit in the last place below the nearest
  // doubles to sin(pi/16) and sin(3pi/32).
  EXPECT_EQ(0.19509032201612825, std::nextafter(0.19509032201612828, 0.0));
  EXPECT_EQ(0.29028467725446233, std::nextafter(0.2902846772544624, 0.0));
}

// x_j = 1 gives A_0 = n and zeros; x_j = (-1)^j gives A_(n/2) = n at its
// place in each format and zeros elsewhere.
template <class T>
void check_constants(const SseLevel& l) {
  for (int n : kLengths) {
    for (int32_t format : kFormats) {
      SCOPED_TRACE("n " + std::to_string(n) + " format " + std::to_string(format));
      const int64_t values = stored(format, n);
      const int64_t nyq = format == PELX_PACKED_PACK ? n - 1 : (format == PELX_PACKED_PERM ? 1 : n);
      for (bool alternating : {false, true}) {
        std::vector<T> x(n);
        for (int j = 0; j < n; ++j) x[j] = alternating && j % 2 ? T(-1) : T(1);
        const auto got = run_fwd(l.real<T>().fwd[length_index(n)], x, node_of<T>(format), values);
        for (int64_t i = 0; i < values; ++i) {
          const T want = i == (alternating ? nyq : 0) ? T(n) : T(0);
          EXPECT_EQ(got[i], want) << "position " << i << (alternating ? " alternating" : " constant");
        }
      }
    }
  }
}

TEST_P(SseCodelets, ConstantAndAlternatingInputs) {
  check_constants<double>(GetParam());
  check_constants<float>(GetParam());
}

// ---- accuracy, round trip, placement ----

template <class T>
void check_against_reference(const SseLevel& l) {
  for (int n : kLengths) {
    const auto x = test::convert<T>(test::random_real(n, 900 + n));
    const auto ref_x = test::convert<long double>(x);
    std::vector<cld> X(n);
    test::reference_real_forward({n}, ref_x.data(), X.data());
    for (int32_t format : kFormats) {
      for (T scale : {T(1), T(0.25)}) {
        SCOPED_TRACE("n " + std::to_string(n) + " format " + std::to_string(format) + " scale " +
                     std::to_string(static_cast<double>(scale)));
        const int64_t values = stored(format, n);
        Descriptor node = node_of<T>(format, scale, scale);
        const DimComputeFn fwd = l.real<T>().fwd[length_index(n)];
        const DimComputeFn bwd = l.real<T>().bwd[length_index(n)];
        // Forward against the reference, then in place.
        const auto expected = test::pack_1d(support_format(format), n, X.data());
        std::vector<long double> want(values);
        for (int64_t i = 0; i < values; ++i) want[i] = expected[i] * scale;
        const auto out = run_fwd(fwd, x, node, values + 1);
        EXPECT_TRUE(test::within_bound(out.data(), want.data(), values, n));
        EXPECT_EQ(out[values], T(-7));
        std::vector<T> in_place = x;
        in_place.resize(values, T(-7));
        EXPECT_EQ(fwd(in_place.data(), in_place.data(), &node, nullptr), 0);
        EXPECT_TRUE(same_bits(in_place.data(), out.data(), values)) << "forward in place";
        // Backward of the forward result: n * scale^2 * x. The zero parts
        // of CCS and complex storage are not read.
        std::vector<T> spectrum(out.begin(), out.begin() + values);
        if (stores_two_more(format)) spectrum[1] = spectrum[n + 1] = std::numeric_limits<T>::quiet_NaN();
        std::vector<T> back(n + 2, T(-7));
        EXPECT_EQ(bwd(spectrum.data(), back.data(), &node, nullptr), 0);
        std::vector<long double> want_back(n);
        for (int j = 0; j < n; ++j) want_back[j] = ref_x[j] * n * scale * scale;
        EXPECT_TRUE(test::within_bound(back.data(), want_back.data(), n, n));
        EXPECT_EQ(back[n], T(-7)) << "out of place: n values";
        EXPECT_EQ(back[n + 1], T(-7));
        EXPECT_EQ(bwd(spectrum.data(), spectrum.data(), &node, nullptr), 0);
        EXPECT_TRUE(same_bits(spectrum.data(), back.data(), n)) << "backward in place";
      }
    }
  }
}

TEST_P(SseCodelets, MatchTheReferenceAndRoundTrip) {
  check_against_reference<double>(GetParam());
  check_against_reference<float>(GetParam());
}

// ---- the PERM override and the scaling pass ----

template <class T>
void check_perm_override(const SseLevel& l) {
  for (int n : kLengths) {
    SCOPED_TRACE("n " + std::to_string(n));
    const auto x = test::convert<T>(test::random_real(n, 400 + n));
    const DimComputeFn fwd = l.real<T>().fwd[length_index(n)];
    const DimComputeFn bwd = l.real<T>().bwd[length_index(n)];
    for (int32_t format : {PELX_PACKED_CCS, PELX_PACKED_FULL}) {
      // A forward codelet ignores the flag.
      const auto plain = run_fwd(fwd, x, node_of<T>(format), n + 2);
      const auto flagged = run_fwd(fwd, x, node_of<T>(format, T(1), T(1), PELX_PLACE_OUTOFPLACE, 1), n + 2);
      EXPECT_TRUE(same_bits(plain.data(), flagged.data(), n + 2));
      // A backward codelet with the flag reads PERM order.
      auto perm = run_fwd(fwd, x, node_of<T>(PELX_PACKED_PERM), n);
      std::vector<T> want(n), got(n + 2, T(-7));
      Descriptor perm_node = node_of<T>(PELX_PACKED_PERM);
      EXPECT_EQ(bwd(perm.data(), want.data(), &perm_node, nullptr), 0);
      for (int32_t placement : {PELX_PLACE_OUTOFPLACE, PELX_PLACE_INPLACE}) {
        Descriptor node = node_of<T>(format, T(1), T(0.5), placement, 1);
        std::vector<T> spectrum(perm);
        spectrum.resize(n + 2, T(3));
        std::fill(got.begin(), got.end(), T(-7));
        EXPECT_EQ(bwd(spectrum.data(), got.data(), &node, nullptr), 0);
        for (int j = 0; j < n; ++j) EXPECT_EQ(got[j], want[j] * T(0.5)) << "point " << j;
        // Read as PERM, the scaling pass covers the n outputs only.
        EXPECT_EQ(got[n], T(-7));
        EXPECT_EQ(got[n + 1], T(-7));
        EXPECT_EQ(bwd(spectrum.data(), spectrum.data(), &node, nullptr), 0);
        EXPECT_TRUE(same_bits(spectrum.data(), got.data(), n));
        EXPECT_EQ(spectrum[n], T(3));
        EXPECT_EQ(spectrum[n + 1], T(3));
      }
    }
  }
}

TEST_P(SseCodelets, PermOverrideOfTheBackwardCodelets) {
  check_perm_override<double>(GetParam());
  check_perm_override<float>(GetParam());
}

// In place with CCS or complex storage the backward scaling pass covers
// n + 2 values; out of place, and in PACK and PERM, n.
template <class T>
void check_backward_scaling(const SseLevel& l) {
  {
    // The worked example of length 4.
    const std::vector<T> input = {10, 5, -2, 2, -2, 7};
    for (int32_t format : {PELX_PACKED_CCS, PELX_PACKED_FULL}) {
      std::vector<T> v = input;
      Descriptor node = node_of<T>(format, T(1), T(0.5), PELX_PLACE_INPLACE);
      EXPECT_EQ(l.real<T>().bwd[1](v.data(), v.data(), &node, nullptr), 0);
      const std::vector<T> want = {2, 4, 6, 8, -1, 3.5};
      EXPECT_EQ(v, want);
      v = input;
      node.placement = PELX_PLACE_OUTOFPLACE;
      EXPECT_EQ(l.real<T>().bwd[1](v.data(), v.data(), &node, nullptr), 0);
      const std::vector<T> want_oop = {2, 4, 6, 8, -2, 7};
      EXPECT_EQ(v, want_oop);
    }
  }
  for (int n : kLengths) {
    for (int32_t format : kFormats) {
      SCOPED_TRACE("n " + std::to_string(n) + " format " + std::to_string(format));
      const auto x = test::convert<T>(test::random_real(n, 500 + n));
      const auto spectrum = run_fwd(l.real<T>().fwd[length_index(n)], x, node_of<T>(format), n + 2);
      std::vector<T> plain(n + 2, T(3));
      Descriptor unscaled = node_of<T>(format);
      EXPECT_EQ(
          l.real<T>().bwd[length_index(n)](const_cast<T*>(spectrum.data()), plain.data(), &unscaled, nullptr),
          0);
      for (int32_t placement : {PELX_PLACE_OUTOFPLACE, PELX_PLACE_INPLACE}) {
        // Separate vectors, so that the two values after the outputs show
        // whether the pass covered them.
        Descriptor node = node_of<T>(format, T(1), T(-0.5), placement);
        std::vector<T> out(n + 3, T(3));
        EXPECT_EQ(
            l.real<T>().bwd[length_index(n)](const_cast<T*>(spectrum.data()), out.data(), &node, nullptr), 0);
        for (int j = 0; j < n; ++j) EXPECT_EQ(out[j], plain[j] * T(-0.5)) << "point " << j;
        const bool two_more = stores_two_more(format) && placement == PELX_PLACE_INPLACE;
        EXPECT_EQ(out[n], two_more ? T(-1.5) : T(3));
        EXPECT_EQ(out[n + 1], two_more ? T(-1.5) : T(3));
        EXPECT_EQ(out[n + 2], T(3));
      }
    }
  }
}

TEST_P(SseCodelets, BackwardScalingPass) {
  check_backward_scaling<double>(GetParam());
  check_backward_scaling<float>(GetParam());
}

// A scale of exactly 1 leaves the transform's bits; NaN reaches every
// scaled value; a forward scale of -1 turns the stored zeros into -0.
template <class T>
void check_scale_values(const SseLevel& l) {
  const T nan = std::numeric_limits<T>::quiet_NaN();
  for (int n : kLengths) {
    SCOPED_TRACE("n " + std::to_string(n));
    const auto x = test::convert<T>(test::random_real(n, 700 + n));
    const DimComputeFn fwd = l.real<T>().fwd[length_index(n)];
    const auto one = run_fwd(fwd, x, node_of<T>(PELX_PACKED_CCS), n + 3);
    const auto minus = run_fwd(fwd, x, node_of<T>(PELX_PACKED_CCS, T(-1)), n + 3);
    for (int i = 0; i < n + 2; ++i) EXPECT_EQ(minus[i], -one[i]) << "position " << i;
    EXPECT_TRUE(std::signbit(minus[1]) && minus[1] == 0);
    EXPECT_TRUE(std::signbit(minus[n + 1]) && minus[n + 1] == 0);
    EXPECT_FALSE(std::signbit(one[1]));
    EXPECT_EQ(minus[n + 2], T(-7));
    for (int32_t format : kFormats) {
      const auto got = run_fwd(fwd, x, node_of<T>(format, nan), n + 3);
      const int64_t values = stored(format, n);
      for (int64_t i = 0; i < values; ++i) EXPECT_TRUE(std::isnan(got[i])) << "position " << i;
      EXPECT_EQ(got[values], T(-7));
      auto clean = run_fwd(fwd, x, node_of<T>(format), values);
      std::vector<T> back(n, T(0));
      Descriptor node = node_of<T>(format, T(1), nan);
      EXPECT_EQ(l.real<T>().bwd[length_index(n)](clean.data(), back.data(), &node, nullptr), 0);
      for (int j = 0; j < n; ++j) EXPECT_TRUE(std::isnan(back[j])) << "point " << j;
    }
  }
}

TEST_P(SseCodelets, ScaleOfOneNanAndMinusOne) {
  check_scale_values<double>(GetParam());
  check_scale_values<float>(GetParam());
}

// The selector hands out the named codelets, and nothing for other lengths.
TEST_P(SseCodelets, SelectorGivesTheNamedCodelets) {
  const SseLevel& l = GetParam();
  for (int n : kLengths) {
    for (bool forward : {true, false}) {
      EXPECT_EQ(l.select_d(n, forward), (forward ? l.d.fwd : l.d.bwd)[length_index(n)]);
      EXPECT_EQ(l.select_s(n, forward), (forward ? l.s.fwd : l.s.bwd)[length_index(n)]);
    }
  }
  for (int64_t n : {0, 1, 3, 12, 128}) {
    EXPECT_EQ(l.select_d(n, true), nullptr);
    EXPECT_EQ(l.select_s(n, false), nullptr);
  }
}

// ---- complex single codelets ----

std::vector<float> run_c(DimComputeFn f, std::vector<float> x, float scale, bool forward, bool in_place) {
  Descriptor node = node_of<float>(PELX_PACKED_CCS, forward ? scale : 1.0f, forward ? 1.0f : scale);
  std::vector<float> out(x.size() + 1, -7.0f);
  if (in_place) {
    x.push_back(-7.0f);
    EXPECT_EQ(f(x.data(), x.data(), &node, nullptr), 0);
    return x;
  }
  EXPECT_EQ(f(x.data(), out.data(), &node, nullptr), 0);
  return out;
}

TEST_P(SseCodelets, ComplexSingleCodelets) {
  const SseLevel& l = GetParam();
  for (bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "out of place");
    const std::vector<float> two = {1, 2, 3, 4};
    for (DimComputeFn f : {l.c2_fwd, l.c2_bwd}) {
      const bool forward = f == l.c2_fwd;
      EXPECT_EQ(run_c(f, two, 1.0f, forward, in_place), (std::vector<float>{4, 6, -2, -2, -7}));
      // The inputs are halved before the butterflies.
      EXPECT_EQ(run_c(f, two, 0.5f, forward, in_place), (std::vector<float>{2, 3, -1, -1, -7}));
    }
    const std::vector<float> four = {1, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(run_c(l.c4_fwd, four, 1.0f, true, in_place), (std::vector<float>{1, 1, 2, 0, 1, -1, 0, 0, -7}));
    EXPECT_EQ(run_c(l.c4_bwd, four, 1.0f, false, in_place),
              (std::vector<float>{1, 1, 0, 0, 1, -1, 2, 0, -7}));
    // NaN scales every output.
    for (DimComputeFn f : {l.c2_fwd, l.c2_bwd, l.c4_fwd, l.c4_bwd}) {
      const bool forward = f == l.c2_fwd || f == l.c4_fwd;
      const bool two_points = f == l.c2_fwd || f == l.c2_bwd;
      const auto got =
          run_c(f, two_points ? two : four, std::numeric_limits<float>::quiet_NaN(), forward, in_place);
      for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_TRUE(std::isnan(got[i]));
    }
  }
  // Against the reference, and the round trip: n times the input.
  for (int n : {2, 4}) {
    const DimComputeFn fwd = n == 2 ? l.c2_fwd : l.c4_fwd, bwd = n == 2 ? l.c2_bwd : l.c4_bwd;
    const auto z = test::convert<std::complex<float>>(test::random_complex(n, 30 + n));
    const auto ref_z = test::convert<cld>(z);
    std::vector<float> x(2 * n);
    std::memcpy(x.data(), z.data(), x.size() * sizeof(float));
    for (int sign : {-1, 1}) {
      std::vector<cld> want(n);
      test::reference_dft_1d(n, ref_z.data(), want.data(), sign);
      const auto got = run_c(sign < 0 ? fwd : bwd, x, 1.0f, sign < 0, false);
      EXPECT_TRUE(
          test::within_bound(reinterpret_cast<const std::complex<float>*>(got.data()), want.data(), n, n));
    }
    auto spectrum = run_c(fwd, x, 1.0f, true, false);
    spectrum.pop_back();
    const auto back = run_c(bwd, spectrum, 1.0f, false, false);
    std::vector<cld> want(n);
    for (int j = 0; j < n; ++j) want[j] = ref_z[j] * static_cast<long double>(n);
    EXPECT_TRUE(
        test::within_bound(reinterpret_cast<const std::complex<float>*>(back.data()), want.data(), n, n));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, SseCodelets, ::testing::ValuesIn(kSseLevels), sse_level_name);

// ---- the three SSE levels give the same bits ----

template <class T>
void check_levels_agree() {
  std::vector<const SseLevel*> levels;
  for (const SseLevel& l : kSseLevels)
    if (test::host_supports_level(l.code)) levels.push_back(&l);
  ASSERT_FALSE(levels.empty());
  for (int n : kLengths) {
    const auto x = test::convert<T>(test::random_real(n, 300 + n));
    for (int32_t format : kFormats) {
      for (int32_t placement : {PELX_PLACE_OUTOFPLACE, PELX_PLACE_INPLACE}) {
        SCOPED_TRACE("n " + std::to_string(n) + " format " + std::to_string(format));
        Descriptor node = node_of<T>(format, T(0.75), T(1.25), placement);
        std::vector<T> first_fwd, first_bwd;
        for (const SseLevel* l : levels) {
          const auto spectrum = run_fwd(l->real<T>().fwd[length_index(n)], x, node, n + 2);
          std::vector<T> in(spectrum), back(n + 2, T(3));
          EXPECT_EQ(l->real<T>().bwd[length_index(n)](in.data(), back.data(), &node, nullptr), 0);
          if (first_fwd.empty()) {
            first_fwd = spectrum, first_bwd = back;
          } else {
            EXPECT_TRUE(same_bits(first_fwd.data(), spectrum.data(), n + 2)) << "level " << l->code;
            EXPECT_TRUE(same_bits(first_bwd.data(), back.data(), n + 2)) << "level " << l->code;
          }
        }
      }
    }
  }
}

TEST(SseCodeletLevels, SseLevelsGiveTheSameBits) {
  check_levels_agree<double>();
  check_levels_agree<float>();
  // The complex single codelets.
  const auto z = test::convert<float>(test::random_real(8, 77));
  std::vector<float> first[4];
  for (const SseLevel& l : kSseLevels) {
    if (!test::host_supports_level(l.code)) continue;
    const DimComputeFn fns[4] = {l.c2_fwd, l.c2_bwd, l.c4_fwd, l.c4_bwd};
    for (int i = 0; i < 4; ++i) {
      const auto got =
          run_c(fns[i], std::vector<float>(z.begin(), z.begin() + (i < 2 ? 4 : 8)), 0.75f, i % 2 == 0, false);
      if (first[i].empty()) first[i] = got;
      EXPECT_TRUE(same_bits(first[i].data(), got.data(), got.size())) << "level " << l.code;
    }
  }
}

// ---- selection at commit, every level ----

struct Level : test::LevelCore {
  int32_t (*create_real_d)(Descriptor**, int32_t, const int64_t*);
  int32_t (*create_real_s)(Descriptor**, int32_t, const int64_t*);
  int32_t (*create_1d_real_s)(Descriptor**, int64_t);
  int32_t (*create_complex_s)(Descriptor**, int32_t, const int64_t*);
  const SseLevel* sse;  // null at the AVX-class levels
};
#define PELX_LEVEL_ROW(code, sse)                                                         \
  Level {                                                                                 \
    PELX_TEST_LEVEL_CORE(code), l##code::desc_create_real_d, l##code::desc_create_real_s, \
        l##code::desc_create_1d_real_s, l##code::desc_create_complex_s, sse               \
  }
const Level kLevels[] = {PELX_LEVEL_ROW(0, &kSseLevels[0]), PELX_LEVEL_ROW(2, &kSseLevels[1]),
                         PELX_LEVEL_ROW(3, &kSseLevels[2]), PELX_LEVEL_ROW(4, nullptr),
                         PELX_LEVEL_ROW(5, nullptr),        PELX_LEVEL_ROW(6, nullptr),
                         PELX_LEVEL_ROW(7, nullptr)};
#undef PELX_LEVEL_ROW

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }
std::string level_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

class CodeletSelection : public test::LevelContextTest<Level> {};

// Commits a one-dimensional descriptor out of place with the given first
// input stride and a unit output stride.
void commit_with_in_stride(Descriptor* d, int64_t in_stride) {
  const int64_t is[2] = {0, in_stride}, os[2] = {0, 1};
  d->placement = PELX_PLACE_OUTOFPLACE;
  ASSERT_EQ(d->methods->set_in_strides(d, is), 0);
  ASSERT_EQ(d->methods->set_out_strides(d, os), 0);
  ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
}

// The node of length n in the chain.
Descriptor* node_of_length(Descriptor* d, int64_t n) {
  for (Descriptor* node = d; node != nullptr; node = node->chain_next)
    if (node->first_length == n) return node;
  return nullptr;
}

TEST_P(CodeletSelection, RealAndComplexCodeletsOnlyAtTheSseLevels) {
  const Level& l = GetParam();
  const SseLevel* sse = l.sse;
  // Double, one dimension of 64 with unit strides: the codelets at the SSE
  // levels; a first input stride of 2: the primitive layer.
  for (int64_t stride : {1, 2}) {
    const int64_t n = 64;
    Descriptor* d = nullptr;
    ASSERT_EQ(l.create_real_d(&d, 1, &n), PELX_STATUS_OK);
    desc_install_threading_ops(d);
    commit_with_in_stride(d, stride);
    const bool codelet = sse != nullptr && stride == 1;
    EXPECT_EQ(d->uses_spec, codelet ? 0 : 1) << "stride " << stride;
    if (sse != nullptr) {
      EXPECT_EQ(d->real_fwd_1d_d == sse->d.fwd[5] && d->real_bwd_1d_d == sse->d.bwd[5], codelet);
    }
    d->destroy_fn(d);
  }
  // Single, two dimensions 64 x 32: the dimension of 64 on the primitive
  // layer, that of 32 on the codelets (SSE levels).
  {
    const int64_t lengths[2] = {64, 32};
    Descriptor* d = nullptr;
    ASSERT_EQ(l.create_real_s(&d, 2, lengths), PELX_STATUS_OK);
    desc_install_threading_ops(d);
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    Descriptor* n64 = node_of_length(d, 64);
    Descriptor* n32 = node_of_length(d, 32);
    ASSERT_NE(n64, nullptr);
    ASSERT_NE(n32, nullptr);
    EXPECT_EQ(n64->uses_spec, 1);
    EXPECT_EQ(n32->uses_spec, sse != nullptr ? 0 : 1);
    if (sse != nullptr) {
      EXPECT_NE(n64->real_fwd_1d_s, sse->s.fwd[5]);
      EXPECT_EQ(n32->real_fwd_1d_s, sse->s.fwd[4]);
      EXPECT_EQ(n32->real_bwd_1d_s, sse->s.bwd[4]);
    }
    d->destroy_fn(d);
  }
  // Single, the 1-D create form, 64: the codelets at the SSE levels.
  {
    Descriptor* d = nullptr;
    ASSERT_EQ(l.create_1d_real_s(&d, 64), PELX_STATUS_OK);
    desc_install_threading_ops(d);
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    EXPECT_EQ(d->uses_spec, sse != nullptr ? 0 : 1);
    if (sse != nullptr) {
      EXPECT_EQ(d->real_fwd_1d_s, sse->s.fwd[5]);
      EXPECT_EQ(d->real_bwd_1d_s, sse->s.bwd[5]);
    }
    d->destroy_fn(d);
  }
  // Lengths 128 and 12 never take them.
  for (int64_t n : {128, 12}) {
    Descriptor* d = nullptr;
    ASSERT_EQ(l.create_real_d(&d, 1, &n), PELX_STATUS_OK);
    desc_install_threading_ops(d);
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    EXPECT_EQ(d->uses_spec, 1) << "n " << n;
    d->destroy_fn(d);
  }
  // Complex single of length 4: the codelets with unit strides at the SSE
  // levels, the primitive layer with a first input stride of 2; length 8
  // never.
  for (int64_t n : {4, 8}) {
    for (int64_t stride : {1, 2}) {
      Descriptor* d = nullptr;
      ASSERT_EQ(l.create_complex_s(&d, 1, &n), PELX_STATUS_OK);
      desc_install_threading_ops(d);
      commit_with_in_stride(d, stride);
      const bool codelet = sse != nullptr && n == 4 && stride == 1;
      EXPECT_EQ(d->uses_spec, codelet ? 0 : 1) << "n " << n << " stride " << stride;
      if (sse != nullptr) {
        EXPECT_EQ(d->compute_fwd_1d_s == sse->c4_fwd && d->compute_bwd_1d_s == sse->c4_bwd, codelet);
      }
      d->destroy_fn(d);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, CodeletSelection, ::testing::ValuesIn(kLevels), level_name);

}  // namespace
}  // namespace pelx
