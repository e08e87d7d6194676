// White-box tests of the primitive layer's real-data front (double and
// single precision): the method each length gets, the spec fields and work sizes of
// each method, the statuses of the init, size query, free and executes, the
// three forward orders and two backward orders in and out of place under
// every scale flag, and allocation failures. Every level's copy runs at
// every level the host supports, against the long-double reference DFT.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"

namespace pelx {
namespace {

using test::cld;
using test::ExecFn;
using test::Method;
using Spec = PrimDftSpec;

// One precision's real front at one level (with the complex init and free
// for the kind checks).
struct RealFront {
  test::InitFn init, init_c;
  test::SizeFn size;
  test::FreeFn free_r, free_c;
  ExecFn fwd_perm, fwd_pack, fwd_ccs, bwd_perm, bwd_ccs;
};

struct Level : test::LevelCore {
  RealFront d, s;
};

#define PELX_TEST_FRONT(code, sfx)                                                                      \
  RealFront {                                                                                           \
    l##code::prim_dft_init_r_##sfx, l##code::prim_dft_init_c_##sfx, l##code::prim_dft_get_size_r_##sfx, \
        l##code::prim_dft_free_r_##sfx, l##code::prim_dft_free_c_##sfx,                                 \
        l##code::prim_dft_exec_r_fwd_perm_##sfx, l##code::prim_dft_exec_r_fwd_pack_##sfx,               \
        l##code::prim_dft_exec_r_fwd_ccs_##sfx, l##code::prim_dft_exec_r_bwd_perm_##sfx,                \
        l##code::prim_dft_exec_r_bwd_ccs_##sfx                                                          \
  }
#define PELX_TEST_LEVEL(code) \
  Level { PELX_TEST_LEVEL_CORE(code), PELX_TEST_FRONT(code, d), PELX_TEST_FRONT(code, s) }
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_FRONT

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

class RealFrontAtLevel : public test::LevelContextTest<Level> {};

struct LengthCase {
  int64_t n;
  Method narrow, wide;  // below and at the AVX-512 levels
};
// Odd cut 90 below the AVX-512 levels and 100 at them; half cut 90 and 75.
const LengthCase kLengths[] = {
    {1, Method::Codelet, Method::Codelet},
    {2, Method::Codelet, Method::Codelet},
    {7, Method::Codelet, Method::Codelet},
    {16, Method::Codelet, Method::Codelet},
    {17, Method::Direct, Method::Direct},
    {18, Method::Codelet, Method::Codelet},  // half 9
    {32, Method::Pow2, Method::Pow2},
    {34, Method::Direct, Method::Direct},  // half 17
    {89, Method::Direct, Method::Direct},
    {97, Method::Bluestein, Method::Direct},
    {100, Method::Plan, Method::Plan},
    {101, Method::Bluestein, Method::Bluestein},
    {120, Method::Plan, Method::Plan},
    {178, Method::Direct, Method::Bluestein},     // half 89
    {194, Method::Bluestein, Method::Bluestein},  // half 97
    {1000, Method::Plan, Method::Plan},
    {4913, Method::Plan, Method::Plan},  // 17^3
};

// Single precision: odd direct cut 50 below the AVX-512 levels and 100 at
// them; half cut 50 and 75; cofactors above 50 refused below them unless the
// length is divisible by 4.
const LengthCase kLengthsSingle[] = {
    {1, Method::Codelet, Method::Codelet},
    {7, Method::Codelet, Method::Codelet},
    {16, Method::Codelet, Method::Codelet},
    {17, Method::Direct, Method::Direct},
    {30, Method::Codelet, Method::Codelet},  // half 15
    {32, Method::Pow2, Method::Pow2},
    {33, Method::Plan, Method::Plan},      // 3 * 11, odd plan
    {34, Method::Direct, Method::Direct},  // half 17
    {53, Method::Bluestein, Method::Direct},
    {97, Method::Bluestein, Method::Direct},
    {101, Method::Bluestein, Method::Bluestein},
    {106, Method::Bluestein, Method::Direct},  // half 53
    {120, Method::Plan, Method::Plan},
    {212, Method::Bluestein, Method::Plan},  // half 106 = 2 * 53
    {1000, Method::Plan, Method::Plan},
    {4913, Method::Plan, Method::Plan},
};

// What differs between the precisions' tables.
template <class T>
struct Prec;
template <>
struct Prec<double> {
  using S = Spec;
  static constexpr int32_t kKindR = PRIM_KIND_DFT_R_D;
  static const RealFront& front(const Level& l) { return l.d; }
  static std::vector<LengthCase> lengths() { return {std::begin(kLengths), std::end(kLengths)}; }
};
template <>
struct Prec<float> {
  using S = PrimDftSpecS;
  static constexpr int32_t kKindR = PRIM_KIND_DFT_R_S;
  static const RealFront& front(const Level& l) { return l.s; }
  static std::vector<LengthCase> lengths() { return {std::begin(kLengthsSingle), std::end(kLengthsSingle)}; }
};

// The spectrum of real data in PERM, PACK or CCS order, from the full
// spectrum X.
enum class Order { Perm, Pack, Ccs };
std::vector<long double> in_order(Order order, int64_t n, const std::vector<cld>& X) {
  std::vector<long double> s;
  s.push_back(X[0].real());
  if (order == Order::Ccs) s.push_back(0);
  if (order == Order::Perm && n % 2 == 0 && n > 1) s.push_back(X[n / 2].real());
  for (int64_t k = 1; 2 * k < n; ++k) {
    s.push_back(X[k].real());
    s.push_back(X[k].imag());
  }
  if (n % 2 == 0 && n > 1 && order != Order::Perm) s.push_back(X[n / 2].real());
  if (n % 2 == 0 && n > 1 && order == Order::Ccs) s.push_back(0);
  if (n == 1 && order == Order::Ccs) s.resize(2);  // R_0, 0
  return s;
}

// Every length of the table reaches its method and gives the reference in
// every forward order and from both backward orders, under every scale flag;
// the flags take turns at in place / out of place and own / caller's work.
template <class T>
void check_every_method(const Level& level) {
  using P = Prec<T>;
  const RealFront& l = P::front(level);
  const int32_t flags[] = {POW2_INIT_SCALE_FWD, POW2_INIT_SCALE_BWD, POW2_INIT_SCALE_SQRT,
                           POW2_INIT_SCALE_NONE};
  for (const LengthCase& c : P::lengths()) {
    const int64_t n = c.n;
    const auto x = test::convert<T>(test::random_real(n, 5 + n));
    const auto ref_x = test::convert<long double>(x);
    std::vector<cld> X(n);
    test::reference_real_forward({n}, ref_x.data(), X.data());
    for (int f = 0; f < 4; ++f) {
      const int32_t flag = flags[f];
      const bool in_place = f % 2 == 1, caller_work = f >= 2;
      SCOPED_TRACE("n = " + std::to_string(n) + " flag " + std::to_string(flag) +
                   (in_place ? " in place" : " out of place") + (caller_work ? " caller's work" : ""));
      void* spec = nullptr;
      ASSERT_EQ(l.init(&spec, static_cast<int32_t>(n), flag, 3), PRIM_STATUS_OK);
      const auto* s = static_cast<const typename P::S*>(spec);
      const Method method =
          test::expect_spec_fields<typename P::S>(spec, P::kKindR, n, 3, level.wide() ? c.wide : c.narrow);
      EXPECT_EQ(s->real_mr_flag, method == Method::Plan && n % 2 == 1 ? 1 : 0);
      const bool recombined = n % 2 == 0 && n > 16 && method != Method::Pow2;
      EXPECT_EQ(s->real_fwd_twiddles != nullptr, recombined);
      EXPECT_EQ(s->real_bwd_twiddles != nullptr, recombined);
      int32_t size = -1;
      ASSERT_EQ(l.size(spec, &size), PRIM_STATUS_OK);
      if (method == Method::Codelet) {
        EXPECT_EQ(size, 0);
      }
      // The caller's buffer: exactly the work size, starting off a 64-byte
      // boundary (the execute aligns it up, using the slack).
      std::vector<unsigned char> work_bytes(static_cast<size_t>(size) + 8);
      void* work = caller_work && size > 0 ? work_bytes.data() + 8 : nullptr;

      const long double fwd_factor = test::scale_factor(flag, n, true);
      const long double bwd_factor = test::scale_factor(flag, n, false);
      const struct {
        Order order;
        ExecFn fwd, bwd;
      } orders[] = {{Order::Perm, l.fwd_perm, l.bwd_perm},
                    {Order::Pack, l.fwd_pack, nullptr},
                    {Order::Ccs, l.fwd_ccs, l.bwd_ccs}};
      for (const auto& o : orders) {
        SCOPED_TRACE("order " + std::to_string(static_cast<int>(o.order)));
        const auto exact = in_order(o.order, n, X);
        const size_t values = exact.size();
        std::vector<long double> expected(exact);
        for (long double& v : expected) v *= fwd_factor;
        std::vector<T> buf(x), out(values, T(-7));
        buf.resize(values > buf.size() ? values : buf.size(), T(-7));
        T* dst = in_place ? buf.data() : out.data();
        ASSERT_EQ(o.fwd(buf.data(), dst, spec, work), PRIM_STATUS_OK);
        EXPECT_TRUE(test::within_bound(dst, expected.data(), values, n));
        if (o.order == Order::Ccs) {  // stored zeros stay exact under scaling
          EXPECT_EQ(dst[1], T(0));
          if (n % 2 == 0) {
            EXPECT_EQ(dst[n + 1], T(0));
          }
        }
        if (o.bwd == nullptr) continue;
        // Backward from the exact spectrum: n times x, times the factor.
        std::vector<T> spectrum(values), back(n, T(-7));
        for (size_t i = 0; i < values; ++i) spectrum[i] = static_cast<T>(exact[i]);
        if (o.order == Order::Ccs) {  // imaginary parts zero by symmetry are never read
          spectrum[1] = std::numeric_limits<T>::quiet_NaN();
          if (n % 2 == 0) spectrum[n + 1] = std::numeric_limits<T>::quiet_NaN();
        }
        std::vector<long double> want(n);
        for (int64_t j = 0; j < n; ++j) want[j] = ref_x[j] * n * bwd_factor;
        T* bdst = in_place ? spectrum.data() : back.data();
        ASSERT_EQ(o.bwd(spectrum.data(), bdst, spec, work), PRIM_STATUS_OK);
        EXPECT_TRUE(test::within_bound(bdst, want.data(), n, n));
        if (in_place && o.order == Order::Ccs && n % 2 == 0) {  // positions n and n+1 keep what they held
          EXPECT_EQ(spectrum[n], static_cast<T>(exact[n]));
          EXPECT_TRUE(std::isnan(spectrum[n + 1]));
        }
      }
      EXPECT_EQ(l.free_r(spec), PRIM_STATUS_OK);
    }
  }
}

TEST_P(RealFrontAtLevel, EveryMethodMatchesTheReference) {
  check_every_method<double>(GetParam());
  check_every_method<float>(GetParam());
}

// Single precision: its kinds, plans, direct sizes 8h + 64 and 4n + 64, and
// its length bound 2^27.
TEST_P(RealFrontAtLevel, SinglePrecisionPlansSizesAndStatuses) {
  const Level& level = GetParam();
  const RealFront& l = level.s;
  using SpecS = PrimDftSpecS;
  const struct {
    int32_t n, narrow, wide;  // -1: not checked
  } sizes[] = {{30, 0, 0}, {34, 200, 200}, {17, 132, 132}, {97, -1, 452}, {106, -1, 488}};
  for (const auto& z : sizes) {
    const int32_t want = level.wide() ? z.wide : z.narrow;
    if (want >= 0) test::expect_work_size(l.init, l.size, l.free_r, z.n, want);
  }
  // An odd plan marks itself real; Bluestein nests a single-precision
  // complex spec.
  void* spec = nullptr;
  ASSERT_EQ(l.init(&spec, 33, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  EXPECT_EQ(static_cast<const SpecS*>(spec)->mr_flag, 1);
  EXPECT_EQ(static_cast<const SpecS*>(spec)->real_mr_flag, 1);
  EXPECT_EQ(l.free_r(spec), PRIM_STATUS_OK);
  ASSERT_EQ(l.init(&spec, 101, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  ASSERT_NE(static_cast<const SpecS*>(spec)->bluestein_spec, nullptr);
  EXPECT_EQ(static_cast<const SpecS*>(spec)->bluestein_spec->kind, PRIM_KIND_DFT_C_S);
  EXPECT_EQ(l.free_r(spec), PRIM_STATUS_OK);

  test::expect_failed_inits(l.init, (1 << 27) + 2, 1 << 30);
  // The precisions' real specs are of different kinds.
  test::expect_precisions_apart(l.init, l.fwd_ccs, l.free_r, l.free_c, level.d.init, level.d.bwd_perm,
                                level.d.free_r);
}

// Radices after the plan init (stage 0 first) and the worked work sizes.
TEST_P(RealFrontAtLevel, PlansAndWorkSizes) {
  const Level& l = GetParam();
  const struct {
    int32_t n;
    std::vector<int32_t> narrow, wide;  // empty: Bluestein
  } plans[] = {
      {36, {3, 6}, {2, 3, 3}},     // half 18
      {48, {4, 6}, {3, 8}},        // half 24: 6 * 4 below, the preferred 3 * 8 at the AVX-512 levels
      {54, {3, 3, 3}, {3, 3, 3}},  // odd half 27, never looked up
      {77, {7, 11}, {7, 11}},      // odd real plan
      {237, {3, 79}, {}},          // cofactor 79 above 75 at the AVX-512 levels
      {404, {101, 2}, {}},         // half 202: cofactor 101 within 150 below
      {582, {}, {}},               // half 291 = 3 * 97, cofactor above 90
  };
  for (const auto& p : plans) {
    test::expect_plan<Spec>(l.d.init, l.d.free_r, p.n, l.wide() ? p.wide : p.narrow,
                            [&](const Spec* s, bool planned) {
                              if (planned) {
                                EXPECT_EQ(s->real_mr_flag, p.n % 2);
                              } else if (s->bluestein_spec != nullptr) {
                                EXPECT_EQ(s->bluestein_spec->kind, PRIM_KIND_DFT_C_D);
                              }
                            });
  }

  const struct {
    int32_t n, narrow, wide;
  } sizes[] = {
      {1, 0, 0},      {15, 0, 0},         {16, 0, 0},     {18, 0, 0},
      {30, 0, 0},     {32, 0, 0},         {34, 336, 336}, {17, 200, 200},  // direct: 16 h + 64 and 8 n + 64
      {89, 776, 776}, {178, 1488, -1},     // half 89: direct below, Bluestein at the AVX-512 levels
      {97, -1, 840},  {1024, 8256, 8256},  // order 10: half length in-cache, 8n + 64
  };
  for (const auto& z : sizes) {
    const int32_t want = l.wide() ? z.wide : z.narrow;
    if (want >= 0) test::expect_work_size(l.d.init, l.d.size, l.d.free_r, z.n, want);
  }
}

// Statuses of the init, size query, free and executes, in their order.
TEST_P(RealFrontAtLevel, StatusesComeInTheirOrder) {
  const Level& l = GetParam();
  test::expect_failed_inits(l.d.init, (1 << 26) + 2, l.wide() ? 1 << 27 : 1 << 29);

  void *r = nullptr, *c = nullptr;
  ASSERT_EQ(l.d.init(&r, 12, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  ASSERT_EQ(l.d.init_c(&c, 12, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  test::expect_query_and_free_statuses(l.d.size, l.d.free_r, r, c);
  EXPECT_EQ(l.d.free_c(r), PRIM_STATUS_WRONG_KIND);

  double a[32] = {}, b[32] = {};
  for (ExecFn fn : {l.d.fwd_perm, l.d.fwd_pack, l.d.fwd_ccs, l.d.bwd_perm, l.d.bwd_ccs}) {
    EXPECT_EQ(fn(a, b, nullptr, nullptr), PRIM_STATUS_NULL);
    EXPECT_EQ(fn(nullptr, b, c, nullptr), PRIM_STATUS_WRONG_KIND);  // kind before data
    EXPECT_EQ(fn(a, nullptr, r, nullptr), PRIM_STATUS_NULL);
    EXPECT_EQ(fn(nullptr, b, r, nullptr), PRIM_STATUS_NULL);
  }
  for (double v : b) EXPECT_EQ(v, 0.0);
  // Lengths up to 16 never look at the work pointer.
  a[0] = 1;
  EXPECT_EQ(l.d.fwd_ccs(a, b, r, reinterpret_cast<void*>(uintptr_t{1})), PRIM_STATUS_OK);
  EXPECT_EQ(b[12], 1.0);
  EXPECT_EQ(b[13], 0.0);
  EXPECT_EQ(l.d.free_r(r), PRIM_STATUS_OK);
  EXPECT_EQ(l.d.free_c(c), PRIM_STATUS_OK);
}

// The orders of the worked examples, n = 8 and n = 7, and the smallest
// lengths, placed exactly.
TEST_P(RealFrontAtLevel, SmallOrdersAreExact) {
  const Level& l = GetParam();
  void* spec = nullptr;
  ASSERT_EQ(l.d.init(&spec, 2, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  const double x2[2] = {3.0, 5.0};
  double y[4] = {-1, -1, -1, -1};
  ASSERT_EQ(l.d.fwd_ccs(x2, y, spec, nullptr), PRIM_STATUS_OK);
  EXPECT_EQ(y[0], 8.0);
  EXPECT_EQ(y[1], 0.0);
  EXPECT_EQ(y[2], -2.0);
  EXPECT_EQ(y[3], 0.0);
  const double ccs2[4] = {8.0, NAN, -2.0, NAN};
  ASSERT_EQ(l.d.bwd_ccs(ccs2, y, spec, nullptr), PRIM_STATUS_OK);
  EXPECT_EQ(y[0], 6.0);
  EXPECT_EQ(y[1], 10.0);
  EXPECT_EQ(l.d.free_r(spec), PRIM_STATUS_OK);

  // An input of ones: R_0 = n, everything else 0, in all three orders.
  for (int32_t n : {7, 8, 20, 21}) {
    ASSERT_EQ(l.d.init(&spec, n, POW2_INIT_SCALE_FWD, 0), PRIM_STATUS_OK);
    std::vector<double> ones(n, 1.0), out(n + 2, -1.0);
    for (ExecFn fn : {l.d.fwd_perm, l.d.fwd_pack, l.d.fwd_ccs}) {
      ASSERT_EQ(fn(ones.data(), out.data(), spec, nullptr), PRIM_STATUS_OK);
      EXPECT_NEAR(out[0], 1.0, 1e-15) << "n = " << n;
      const int32_t values = fn == l.d.fwd_ccs ? 2 * (n / 2) + 2 : n;
      for (int32_t i = 1; i < values; ++i) EXPECT_NEAR(out[i], 0.0, 1e-15) << "n = " << n << " i = " << i;
    }
    EXPECT_EQ(l.d.free_r(spec), PRIM_STATUS_OK);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, RealFrontAtLevel, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);

// Allocation failures, with the level's allocations made from an arena in a
// caller's buffer.
class RealFrontInArena : public test::LevelArenaTest<Level> {};

TEST_P(RealFrontInArena, AllocationFailuresAreReported) {
  const Level& l = GetParam();
  expect_allocation_failures(l.d.init, l.d.size, l.d.free_r, 34,
                             {l.d.fwd_perm, l.d.fwd_ccs, l.d.bwd_perm, l.d.bwd_ccs}, l.d.fwd_ccs, 36, 7.0,
                             336);
}

INSTANTIATE_TEST_SUITE_P(Levels, RealFrontInArena, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
