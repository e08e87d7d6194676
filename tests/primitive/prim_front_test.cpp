// White-box tests of the primitive layer's complex and split-complex front
// (double and single precision): the method each length gets, the spec fields and work
// sizes of each method, the statuses of the inits, size queries, frees and
// executes, the scaling of every flag in both directions, the layer's aligned
// allocation and the status mapping. Every level's copy runs at every level
// the host supports, against the long-double reference DFT.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "pelx.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"

namespace pelx {
namespace {

using test::cld;
using test::ComplexFront;
using test::InitFn;
using test::Method;
using Spec = PrimDftSpec;

struct Level : test::LevelCore {
  ComplexFront<double> d;
  ComplexFront<float> s;
  void* (*malloc_fn)(int64_t);
  void (*free_fn)(void*);
};

#define PELX_TEST_LEVEL(code)                                                                       \
  Level {                                                                                           \
    PELX_TEST_LEVEL_CORE(code), PELX_TEST_COMPLEX_FRONT(code, d), PELX_TEST_COMPLEX_FRONT(code, s), \
        l##code::prim_malloc, l##code::prim_free                                                    \
  }
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

class FrontAtLevel : public test::LevelContextTest<Level> {};

// The method each length of the table gets at a level (double precision).
Method expected_method(int64_t n, bool wide) {
  if (n <= 16) return Method::Codelet;
  if ((n & (n - 1)) == 0) return Method::Pow2;
  if (n == 89) return wide ? Method::Bluestein : Method::Direct;
  if (n == 97 || n == 101) return Method::Bluestein;
  if (n <= 23) return Method::Direct;  // 17
  return Method::Plan;                 // 120, 1000, 4913 = 17^3
}

const int64_t kLengths[] = {1, 7, 16, 17, 32, 89, 97, 101, 120, 1000, 4913};

// Single precision: the direct DFT ends at 50 below the AVX-512 levels (75
// there), a cofactor above 50 of a length not divisible by 4 is refused
// below them, and the trial divisors end at 49.
Method expected_method_single(int64_t n, bool wide) {
  if (n <= 16) return Method::Codelet;
  if ((n & (n - 1)) == 0) return Method::Pow2;
  if (n == 17 || n == 23) return Method::Direct;
  if (n == 53) return wide ? Method::Direct : Method::Bluestein;
  if (n == 106) return wide ? Method::Plan : Method::Bluestein;  // 2 * 53
  if (n == 89 || n == 97 || n == 101) return Method::Bluestein;
  return Method::Plan;  // 120, 144, 212 = 4 * 53, 1000, 4913 = 17^3
}

const int64_t kLengthsSingle[] = {1, 7, 16, 17, 32, 53, 97, 106, 120, 144, 212, 1000, 4913};

// What differs between the precisions' tables.
template <class T>
struct Prec;
template <>
struct Prec<double> {
  using S = Spec;
  static constexpr int32_t kKindC = PRIM_KIND_DFT_C_D, kKindSplit = PRIM_KIND_DFT_SPLIT_D;
  static const ComplexFront<double>& front(const Level& l) { return l.d; }
  static Method method(int64_t n, bool wide) { return expected_method(n, wide); }
  static std::vector<int64_t> lengths() { return {std::begin(kLengths), std::end(kLengths)}; }
};
template <>
struct Prec<float> {
  using S = PrimDftSpecS;
  static constexpr int32_t kKindC = PRIM_KIND_DFT_C_S, kKindSplit = PRIM_KIND_DFT_SPLIT_S;
  static const ComplexFront<float>& front(const Level& l) { return l.s; }
  static Method method(int64_t n, bool wide) { return expected_method_single(n, wide); }
  static std::vector<int64_t> lengths() { return {std::begin(kLengthsSingle), std::end(kLengthsSingle)}; }
};

// Every length of the table reaches its method, in both storage forms, and
// gives the reference DFT forward and backward under every scale flag, out
// of place with the execute's own work and in place with the caller's
// (unaligned) work buffer of exactly the spec's work size.
template <class T>
void check_every_method(const Level& level) {
  using P = Prec<T>;
  const ComplexFront<T>& l = P::front(level);
  for (int64_t n : P::lengths()) {
    const test::ReferenceCase<T> ref_case = test::reference_case<T>(n, 11 + n);
    for (bool split : {false, true}) {
      for (int32_t flag :
           {POW2_INIT_SCALE_FWD, POW2_INIT_SCALE_BWD, POW2_INIT_SCALE_SQRT, POW2_INIT_SCALE_NONE}) {
        SCOPED_TRACE("n = " + std::to_string(n) + (split ? " split" : " interleaved") + " flag " +
                     std::to_string(flag));
        void* spec = nullptr;
        ASSERT_EQ((split ? l.init_split : l.init_c)(&spec, static_cast<int32_t>(n), flag, 3), PRIM_STATUS_OK);
        const Method method = test::expect_spec_fields<typename P::S>(spec, split ? P::kKindSplit : P::kKindC,
                                                                      n, 3, P::method(n, level.wide()));
        int32_t size = -1;
        ASSERT_EQ((split ? l.size_split : l.size_c)(spec, &size), PRIM_STATUS_OK);
        if (method == Method::Codelet) {
          EXPECT_EQ(size, 0);
        } else if (method == Method::Direct) {
          EXPECT_EQ(size, 2 * static_cast<int64_t>(sizeof(T)) * n + 64);
        }

        std::vector<unsigned char> work(static_cast<size_t>(size) + 8);
        for (bool forward : {true, false}) {
          std::vector<cld> ref = forward ? ref_case.fwd : ref_case.bwd;
          for (cld& v : ref) v *= test::scale_factor(flag, n, forward);
          for (bool in_place : {false, true}) {
            SCOPED_TRACE(std::string(forward ? "forward" : "backward") + (in_place ? " in place" : ""));
            void* w = in_place ? work.data() + 8 : nullptr;
            const auto y = test::transform(
                ref_case.x, split, in_place,
                [&](const T* src, T* dst) {
                  EXPECT_EQ((forward ? l.c_fwd : l.c_bwd)(src, dst, spec, w), PRIM_STATUS_OK);
                },
                [&](const T* re, const T* im, T* out_re, T* out_im) {
                  EXPECT_EQ((forward ? l.split_fwd : l.split_bwd)(re, im, out_re, out_im, spec, w),
                            PRIM_STATUS_OK);
                });
            EXPECT_TRUE(test::within_bound(y.data(), ref.data(), n, n));
          }
        }
        EXPECT_EQ((split ? l.free_split : l.free_c)(spec), PRIM_STATUS_OK);
      }
    }
  }
}

TEST_P(FrontAtLevel, EveryMethodMatchesTheReference) {
  check_every_method<double>(GetParam());
  check_every_method<float>(GetParam());
}

// The plans of the two families of levels, and the worked work sizes.
TEST_P(FrontAtLevel, PlansAndWorkSizes) {
  const Level& l = GetParam();
  struct Case {
    int32_t n;
    bool split;
    std::vector<int32_t> narrow, wide;  // radices after the plan init, stage 0 first
  };
  const Case cases[] = {
      {120, false, {5, 4, 6}, {15, 8}},
      {120, true, {5, 4, 6}, {2, 4, 3, 5}},
      {1000, false, {5, 5, 5, 8}, {5, 5, 5, 8}},
      {18, false, {3, 6}, {2, 3, 3}},
      {4913, false, {17, 17, 17}, {17, 17, 17}},
      {7921, true, {89, 89}, {}},  // beyond the trial divisors of the AVX-512 levels: Bluestein
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.split ? "split" : "interleaved");
    test::expect_plan<Spec>(c.split ? l.d.init_split : l.d.init_c, c.split ? l.d.free_split : l.d.free_c, c.n,
                            l.wide() ? c.wide : c.narrow, [&](const Spec* s, bool planned) {
                              if (planned) {
                                EXPECT_NE(s->perm, nullptr);
                              }
                              if (c.n == 4913) {  // three stages of radix 17 share one generic-radix table
                                EXPECT_NE(s->stages[0].trig_table, nullptr);
                                EXPECT_EQ(s->stages[0].trig_table, s->stages[1].trig_table);
                                EXPECT_EQ(s->work_size, (4913 + 17) * 16 + 128);
                              }
                            });
  }

  // Worked sizes, interleaved and split: the direct DFT 16n + 64; the
  // in-cache power of two of order 10, 16 * 1024 + 64; a plan of n points
  // (n + e) * 16 + 128, e the largest odd radix from 15 up (0 if none): 120
  // has none below the AVX-512 levels (5 4 6) nor in split storage there
  // (2 4 3 5), but its interleaved row 15 8 there has e = 15; Bluestein of
  // 97 pads to 200 and nests a plan of (200 * 16 + 128).
  const struct {
    int32_t n;
    int32_t size_c, size_split;
  } sizes[] = {{17, 336, 336},
               {23, 432, 432},
               {32, 0, 0},
               {1024, 16448, 16448},
               {120, (120 + (l.wide() ? 15 : 0)) * 16 + 128, 120 * 16 + 128},
               {97, 16 * 200 + 3328 + 64, 16 * 200 + 3328 + 64}};
  for (const auto& z : sizes) {
    test::expect_work_size(l.d.init_c, l.d.size_c, l.d.free_c, z.n, z.size_c);
    test::expect_work_size(l.d.init_split, l.d.size_split, l.d.free_split, z.n, z.size_split);
  }
}

// Single precision: the plans its own rules give at the AVX-512 levels
// (table rows and factorisations kept in stage order), the direct sizes
// 8n + 64, its length bound 2^27 and the kinds of its specs.
TEST_P(FrontAtLevel, SinglePrecisionPlansSizesAndStatuses) {
  const Level& level = GetParam();
  const ComplexFront<float>& l = level.s;
  using SpecS = PrimDftSpecS;
  if (level.wide()) {
    const struct {
      int32_t n;
      bool split;
      std::vector<int32_t> radices;
    } cases[] = {{24, false, {3, 8}}, {24, true, {2, 4, 3}}, {144, false, {6, 3, 8}}, {106, false, {2, 53}}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.split ? "split" : "interleaved");
      test::expect_plan<SpecS>(c.split ? l.init_split : l.init_c, c.split ? l.free_split : l.free_c, c.n,
                               c.radices, [](const SpecS*, bool) {});
    }
  }
  const struct {
    int32_t n;
    int32_t size;
  } sizes[] = {{17, 8 * 17 + 64}, {16, 0}, {level.wide() ? 53 : 23, level.wide() ? 488 : 8 * 23 + 64}};
  for (const auto& z : sizes) {
    test::expect_work_size(l.init_c, l.size_c, l.free_c, z.n, z.size);
    test::expect_work_size(l.init_split, l.size_split, l.free_split, z.n, z.size);
  }
  for (InitFn init : {l.init_c, l.init_split}) test::expect_failed_inits(init, (1 << 27) + 2, 1 << 29);
  // The precisions' specs are of different kinds.
  test::expect_precisions_apart(l.init_c, l.c_fwd, l.free_c, l.free_split, level.d.init_c, level.d.c_fwd,
                                level.d.free_c);
}

// Statuses of the inits, size queries, frees and executes, in their order.
TEST_P(FrontAtLevel, StatusesComeInTheirOrder) {
  const Level& l = GetParam();
  for (InitFn init : {l.d.init_c, l.d.init_split}) test::expect_failed_inits(init, (1 << 26) + 2, 1 << 28);

  void *c = nullptr, *sp = nullptr;
  ASSERT_EQ(l.d.init_c(&c, 12, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  ASSERT_EQ(l.d.init_split(&sp, 12, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  test::expect_query_and_free_statuses(l.d.size_c, l.d.free_c, c, sp);
  test::expect_query_and_free_statuses(l.d.size_split, l.d.free_split, sp, c);

  double a[32] = {}, b[32] = {}, d[32] = {}, e[32] = {};
  EXPECT_EQ(l.d.c_fwd(a, b, nullptr, nullptr), PRIM_STATUS_NULL);
  EXPECT_EQ(l.d.c_fwd(nullptr, b, sp, nullptr), PRIM_STATUS_WRONG_KIND);  // kind before data
  EXPECT_EQ(l.d.c_bwd(a, nullptr, c, nullptr), PRIM_STATUS_NULL);
  EXPECT_EQ(l.d.split_fwd(a, b, d, e, c, nullptr), PRIM_STATUS_WRONG_KIND);
  EXPECT_EQ(l.d.split_bwd(a, b, d, nullptr, sp, nullptr), PRIM_STATUS_NULL);
  for (double v : b) EXPECT_EQ(v, 0.0);
  // Lengths up to 16 never look at the work pointer.
  a[0] = 1;
  EXPECT_EQ(l.d.c_fwd(a, b, c, reinterpret_cast<void*>(uintptr_t{1})), PRIM_STATUS_OK);
  EXPECT_EQ(b[22], 1.0);
  EXPECT_EQ(l.d.free_c(c), PRIM_STATUS_OK);
  EXPECT_EQ(l.d.free_split(sp), PRIM_STATUS_OK);
}

// The layer's allocation: 64-aligned, the raw block below it; nothing for
// sizes below 1.
TEST_P(FrontAtLevel, AlignedAllocation) {
  const Level& l = GetParam();
  EXPECT_EQ(l.malloc_fn(0), nullptr);
  EXPECT_EQ(l.malloc_fn(-1), nullptr);
  EXPECT_EQ(l.malloc_fn(int64_t{INT32_MAX} + 1), nullptr);  // beyond the layer's 32-bit counts
  for (int32_t size : {1, 64, 1000}) {
    void* p = l.malloc_fn(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(p) - 8, sizeof raw);
    EXPECT_LE(reinterpret_cast<uintptr_t>(raw), reinterpret_cast<uintptr_t>(p) - 8);
    std::memset(p, 0xab, static_cast<size_t>(size));
    l.free_fn(p);
  }
  l.free_fn(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Levels, FrontAtLevel, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);

// Allocation failures, with the level's allocations made from an arena in a
// caller's buffer.
class FrontInArena : public test::LevelArenaTest<Level> {};

TEST_P(FrontInArena, AllocationFailuresAreReported) {
  const Level& l = GetParam();
  expect_allocation_failures(l.d.init_c, l.d.size_c, l.d.free_c, 20, {l.d.c_fwd}, l.d.c_fwd, 20,
                             std::complex<double>(7.0, 7.0), -1);
}

INSTANTIATE_TEST_SUITE_P(Levels, FrontInArena, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);

// Only an allocation failure means something at the interface.
TEST(PrimStatusMapping, OnlyNoMemoryIsNotInternal) {
  EXPECT_EQ(prim_status_to_iface(0), PELX_STATUS_OK);
  EXPECT_EQ(prim_status_to_iface(-9), PELX_STATUS_NO_MEMORY);
  for (int32_t s : {-6, -8, -15, -16, -17, -1, 1, 42})
    EXPECT_EQ(prim_status_to_iface(s), PELX_STATUS_INTERNAL);
}

}  // namespace
}  // namespace pelx
