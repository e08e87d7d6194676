// White-box tests of the mixed-radix engine (double precision): the plans
// the builder makes (radix order, leg distances, strides, block counts,
// group offsets, work sizes, shared generic-radix tables) and the complex
// and split drivers on lengths that reach every route (iterative, depth
// first, two factors above the threshold, generic radices, the converting
// last pass), in both directions, in and out of place, against the
// long-double reference DFT. Every level's copy runs at every level the host
// supports.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/primitive/mixed_radix/level_api.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"

namespace pelx {
namespace {

using Spec = PrimDftSpec;
using SpecS = PrimDftSpecS;
using Ints = std::vector<int32_t>;

// A level's double-precision generic kernels, forward.
struct GenericKernels {
  decltype(&l0::MrxGenericFirstPass<double>::fwd) first;
  decltype(&l0::MrxGenericTwiddlePass<double>::fwd) twiddle;
  decltype(&l0::MrxGenericSplitFirstPass<double>::fwd) split_first;
  decltype(&l0::MrxGenericSplitLastPass<double>::fwd) split_last;
};

struct Level : test::LevelCore {
  test::ComplexFront<double> d;
  GenericKernels generic;
};

#define PELX_TEST_LEVEL(code)                                                                           \
  Level {                                                                                               \
    PELX_TEST_LEVEL_CORE(code), PELX_TEST_COMPLEX_FRONT(code, d), {                                     \
      l##code::MrxGenericFirstPass<double>::fwd, l##code::MrxGenericTwiddlePass<double>::fwd,           \
          l##code::MrxGenericSplitFirstPass<double>::fwd, l##code::MrxGenericSplitLastPass<double>::fwd \
    }                                                                                                   \
  }
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

class MrxAtLevel : public test::LevelContextTest<Level> {};

// ---- checks of both precisions ----

// A plan against its worked example (P: a case with the lists radices, m, s,
// c, perm and the work size; an empty list is not checked): the radices of
// records R[0] .. R[D+1]; m, s and c of stages 0 .. D, each with its twiddle
// table and the last record without; the group offsets; the work size; and
// the generic-radix table of every odd radix from 15 up.
template <class S, class P>
void expect_plan_fields(const S* s, const P& p) {
  const int32_t d = s->deepest_stage;
  Ints m, st, c, perm;
  for (int32_t i = 0; i <= d; ++i) {
    m.push_back(s->stages[i].sub_length);
    st.push_back(s->stages[i].stride);
    c.push_back(s->stages[i].count);
    EXPECT_NE(s->stages[i].twiddles, nullptr);
  }
  EXPECT_EQ(s->stages[d + 1].twiddles, nullptr);
  EXPECT_EQ(s->stages[d + 1].sub_length, 0);
  for (int32_t g = 0; g < s->stages[d].count; ++g) perm.push_back(s->perm[g]);
  const std::pair<const Ints&, Ints> lists[] = {
      {p.radices, test::stage_radices(s)}, {p.m, m}, {p.s, st}, {p.c, c}, {p.perm, perm}};
  for (const auto& [want, got] : lists) {
    if (!want.empty()) {
      EXPECT_EQ(got, want);
    }
  }
  EXPECT_EQ(s->work_size, p.work);
  for (int32_t i = 0; i <= d + 1; ++i) {
    const int32_t r = s->stages[i].radix;
    EXPECT_EQ(s->stages[i].trig_table != nullptr, r % 2 == 1 && r >= 15) << "record " << i;
  }
}

// How a level's kernels read a stage's twiddle table: column j (0 .. m-1)
// and row q of exp(-2 pi i j q / (R m)) in groups of `lanes` columns, the
// real parts of a group before its imaginary parts (split) or each value's
// parts side by side; row 0 stored or not (q0); column 0 stored apart
// before the groups, which then start at column 1 (skip_first).
struct TwiddleForm {
  int64_t lanes;
  bool split, q0, skip_first;
  bool zero_padded;  // the lanes of the last group beyond m hold zeros
};

// Positions, in elements, of the real and imaginary parts of column j, row q.
std::pair<int64_t, int64_t> twiddle_position(const TwiddleForm& f, int64_t r, int64_t j, int64_t q) {
  const int64_t base = f.skip_first ? 2 * (r - 1) : 0, col = f.skip_first ? j - 1 : j;
  const int64_t group = (col / f.lanes) * (f.q0 ? r : r - 1) + (f.q0 ? q : q - 1), lane = col % f.lanes;
  if (f.split) {
    const int64_t re = base + 2 * f.lanes * group + lane;
    return {re, re + f.lanes};
  }
  const int64_t re = base + 2 * (f.lanes * group + lane);
  return {re, re + 1};
}

template <class T>
void expect_twiddles(const T* tw, int64_t r, int64_t m, const TwiddleForm& form, double tolerance) {
  constexpr long double kTwoPi = 6.283185307179586476925286766559L;
  if (form.zero_padded) {
    for (int64_t j = m; j % form.lanes != 0; ++j) {
      for (int64_t q = 1; q < r; ++q) EXPECT_EQ(tw[twiddle_position(form, r, j, q).first], T(0));
    }
  }
  for (int64_t j = form.skip_first ? 1 : 0; j < m; ++j) {
    for (int64_t q = form.q0 ? 0 : 1; q < r; ++q) {
      const auto [re, im] = twiddle_position(form, r, j, q);
      // The angle in long double: a double one is off by up to an ulp of
      // 2*pi, several ulps of the value for long tables.
      const long double t = kTwoPi * static_cast<long double>(j * q) / static_cast<long double>(r * m);
      EXPECT_NEAR(tw[re], static_cast<double>(std::cos(t)), tolerance) << "j " << j << " q " << q;
      EXPECT_NEAR(tw[im], static_cast<double>(-std::sin(t)), tolerance) << "j " << j << " q " << q;
    }
  }
}

// One storage form of a case, forward and backward, in and out of place:
// each result within `bound` (relative l2 error) of the reference.
// interleaved(forward, src, dst) and split(forward, re, im, out_re, out_im)
// make the calls.
template <class T, class Interleaved, class Split>
void expect_every_direction(const test::ReferenceCase<T>& ref, bool split, double bound,
                            Interleaved interleaved, Split split_call) {
  for (bool forward : {true, false}) {
    for (bool in_place : {false, true}) {
      SCOPED_TRACE("n = " + std::to_string(ref.x.size()) + (split ? " split" : " interleaved") +
                   (forward ? " forward" : " backward") + (in_place ? " in place" : " out of place"));
      const auto y = test::transform(
          ref.x, split, in_place, [&](const T* src, T* dst) { interleaved(forward, src, dst); },
          [&](const T* re, const T* im, T* out_re, T* out_im) {
            split_call(forward, re, im, out_re, out_im);
          });
      EXPECT_LT(test::rel_l2_error(y.data(), (forward ? ref.fwd : ref.bwd).data(), ref.x.size()), bound);
    }
  }
}

// ---- double precision, through the front ----

// Which specs of a length take a plan: at the AVX-512 levels an interleaved
// spec takes the preferred row of its length, a split spec never does and is
// factored instead.
enum class Storage { Both, Interleaved, Split };

// The worked plans: records R[0] .. R[D+1]; m, s and c of stages 0 .. D;
// the group offsets; the work size. An empty list is not checked.
struct Plan {
  int32_t n;
  bool wide;  // the AVX-512 levels' plan, else the 128/256-bit levels'
  Ints radices, m, s, c, perm;
  int32_t work;
  Storage storage = Storage::Both;
};

const Plan kPlans[] = {
    {120, false, {5, 4, 6}, {24, 6}, {1, 5}, {1, 5}, {0, 1, 2, 3, 4}, 2048},
    {48, false, {3, 16}, {16}, {1}, {1}, {0}, 896},
    {34, false, {17, 2}, {2}, {1}, {1}, {0}, 1216},
    {1155, false, {3, 5, 7, 11}, {385, 77, 11}, {1, 3, 15}, {1, 1, 5}, {0, 3, 6, 9, 12}, 18608},
    {1000, false, {5, 5, 5, 8}, {200, 40, 8}, {1, 5, 25}, {1, 1, 5}, {0, 5, 10, 15, 20}, 16128},
    {480,
     false,
     {5, 4, 4, 6},
     {96, 24, 6},
     {1, 5, 20},
     {1, 5, 20},
     {0, 5, 10, 15, 1, 6, 11, 16, 2, 7, 12, 17, 3, 8, 13, 18, 4, 9, 14, 19},
     7808},
    {504, false, {7, 4, 3, 6}, {72, 18, 6}, {1, 7, 28}, {1, 1, 4}, {0, 7, 14, 21}, 8192},
    {646, false, {19, 17, 2}, {34, 2}, {1, 19}, {1, 1}, {0}, 11072},
    {3468, false, {17, 3, 17, 4}, {204, 68, 4}, {1, 17, 51}, {1, 1, 3}, {0, 17, 34}, 56160},
    {4913, false, {17, 17, 17}, {289, 17}, {1, 17}, {1, 1}, {0}, 79008},
    {51, false, {3, 17}, {17}, {1}, {1}, {0}, 1216},
    {34, true, {2, 17}, {17}, {1}, {1}, {0}, 944},
    {1155, true, {}, {}, {}, {1, 3, 15}, {0, 3, 6, 9, 12, 1, 4, 7, 10, 13, 2, 5, 8, 11, 14}, 18608},
    // The preferred rows of interleaved specs, and what split specs of the
    // same lengths are factored into: a 2 first, then the fours, then the
    // odd factors in ascending order, the cofactor last.
    {1000,
     true,
     {5, 5, 5, 8},
     {200, 40, 8},
     {1, 5, 25},
     {1, 5, 25},
     {0, 5, 10, 15, 20, 1, 6, 11, 16, 21, 2, 7, 12, 17, 22, 3, 8, 13, 18, 23, 4, 9, 14, 19, 24},
     16128,
     Storage::Interleaved},
    {1000,
     true,
     {2, 4, 5, 5, 5},
     {500, 125, 25, 5},
     {1, 2, 8, 40},
     {1, 2, 8, 40},
     {0, 8, 16, 24, 32, 2, 10, 18, 26, 34, 4, 12, 20, 28, 36, 6, 14, 22, 30, 38,
      1, 9, 17, 25, 33, 3, 11, 19, 27, 35, 5, 13, 21, 29, 37, 7, 15, 23, 31, 39},
     16128,
     Storage::Split},
    // The radix-15 stage adds 15 points of generic-kernel scratch; the split
    // plan has no radix from 15 up.
    {1920,
     true,
     {8, 15, 16},
     {240, 16},
     {1, 8},
     {1, 8},
     {0, 1, 2, 3, 4, 5, 6, 7},
     31088,
     Storage::Interleaved},
    {1920,
     true,
     {2, 4, 4, 4, 3, 5},
     {960, 240, 60, 15, 5},
     {1, 2, 8, 32, 128},
     {1, 2, 8, 32, 128},
     {},
     30848,
     Storage::Split},
    // Both end on the generic radix 41 (work (656 + 41) * 16 + 128).
    {656, true, {16, 41}, {41}, {1}, {1}, {0}, 11280, Storage::Interleaved},
    {656, true, {4, 4, 41}, {164, 41}, {1, 4}, {1, 4}, {0, 1, 2, 3}, 11280, Storage::Split},
};

TEST_P(MrxAtLevel, PlansFollowTheWorkedExamples) {
  const Level& l = GetParam();
  for (const Plan& p : kPlans) {
    if (p.wide != l.wide()) continue;
    for (bool split : {false, true}) {
      if (p.storage == (split ? Storage::Interleaved : Storage::Split)) continue;
      SCOPED_TRACE("n = " + std::to_string(p.n) + (split ? " split" : ""));
      void* spec = nullptr;
      ASSERT_EQ((split ? l.d.init_split : l.d.init_c)(&spec, p.n, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
      const Spec* s = static_cast<const Spec*>(spec);
      ASSERT_EQ(s->mr_flag, 1);
      expect_plan_fields(s, p);
      // A repeated radix shares the table built last.
      if (p.n == 3468 || p.n == 4913) {
        EXPECT_EQ(s->stages[0].trig_table, s->stages[2].trig_table);
      }
      if (p.n == 4913) {
        EXPECT_EQ(s->stages[0].trig_table, s->stages[1].trig_table);
      }
      EXPECT_EQ((split ? l.d.free_split : l.d.free_c)(spec), PRIM_STATUS_OK);
    }
  }
}

// The twiddle tables in the form the level's kernels read. At the 128/256-bit
// levels: stage 0 of 120 (R 5, m 24) in pairs of columns without q = 0;
// stage 0 of 34 (R 17, m 2) with q = 0; stage 0 of 51 (R 3, m 17) per column
// without q = 0 at AVX and AVX2, and in pairs from column 1 on at the SSE
// levels. At the AVX-512 levels: stage 0 of 656 (R 16, m 41) and of 34 (R 2,
// m 17) in rows of four columns without q = 0, the columns past m in the last
// rows zero; stage 0 of 4913 (R 17, m 289) per column with q = 0.
TEST_P(MrxAtLevel, TwiddleTablesHaveTheirKernelsForm) {
  const Level& l = GetParam();
  const TwiddleForm pairs{2, true, false, false, false}, pairs_q0{2, true, true, false, false},
      columns{1, true, false, false, false}, skip_first{2, true, false, true, false},
      four_columns{4, false, false, false, true}, columns_q0{1, false, true, false, false};
  struct Case {
    int32_t n;
    TwiddleForm form;
  };
  const std::vector<Case> cases =
      l.wide() ? std::vector<Case>{{656, four_columns}, {34, four_columns}, {4913, columns_q0}}
               : std::vector<Case>{{120, pairs}, {34, pairs_q0}, {51, l.code <= 3 ? skip_first : columns}};
  for (const auto& cs : cases) {
    SCOPED_TRACE("n " + std::to_string(cs.n));
    void* spec = nullptr;
    ASSERT_EQ(l.d.init_c(&spec, cs.n, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
    const auto& st = static_cast<const Spec*>(spec)->stages[0];
    expect_twiddles(st.twiddles, st.radix, st.sub_length, cs.form, 1e-15);
    EXPECT_EQ(l.d.free_c(spec), PRIM_STATUS_OK);
  }
}

// Lengths reaching every route: two factors below and above the threshold
// (34, 66, 143, 298 with its generic radix 149 and converting pass, 7387 of
// two generic radices), iterative runs (96, 120, 385, 504, 646, 1000, and
// 500 and 2000 at the thresholds), depth-first runs with iterative
// sub-transforms (1001, 1155, 2025, 3125, 3468, 100000; 2500 and 4000 with a
// sub-transform of exactly the threshold), generic radices in every position
// (289, 646, 3468) and the SSE forms of radices 3 and 5 with odd legs (51,
// 385, 1155).
const int32_t kLengths[] = {34, 51, 66, 96, 120, 143, 289, 298, 385, 500, 504, 646, 1000, 1001, 1155, 2000,
                            2025, 2500, 3125, 3468, 4000, 7387, 100000,
                            // One length per first-pass radix: 2, 3, 4, 5, 6, 7, 8, 11, 13, 16.
                            70, 27, 60, 45, 30, 49, 40, 121, 169, 48,
                            // The AVX-512 first passes of radices 3, 5, 6, 7, 8 and 16,
                            // then of 9, 11, 12, 13 and 14.
                            18, 36, 28, 24, 80, 63, 108, 168, 98, 210, 2916};

TEST_P(MrxAtLevel, EveryRouteMatchesTheReference) {
  const Level& l = GetParam();
  for (int32_t n : kLengths) {
    const test::ReferenceCase<double> ref = test::reference_case<double>(n, 5 + n);
    const double bound = test::error_bound(n, false);
    for (bool split : {false, true}) {
      void* spec = nullptr;
      ASSERT_EQ((split ? l.d.init_split : l.d.init_c)(&spec, n, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
      const Spec* s = static_cast<const Spec*>(spec);
      if (s->mr_flag != 0) {  // else not planned at this level (7387 at the AVX-512 levels)
        // The caller's (unaligned) work buffer of exactly the work size.
        std::vector<unsigned char> work_bytes(static_cast<size_t>(s->work_size) + 1);
        void* work = work_bytes.data() + 1;
        expect_every_direction(
            ref, split, bound,
            [&](bool forward, const double* src, double* dst) {
              EXPECT_EQ((forward ? l.d.c_fwd : l.d.c_bwd)(src, dst, spec, work), PRIM_STATUS_OK);
            },
            [&](bool forward, const double* re, const double* im, double* out_re, double* out_im) {
              EXPECT_EQ((forward ? l.d.split_fwd : l.d.split_bwd)(re, im, out_re, out_im, spec, work),
                        PRIM_STATUS_OK);
            });
      }
      EXPECT_EQ((split ? l.d.free_split : l.d.free_c)(spec), PRIM_STATUS_OK);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, MrxAtLevel, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);

#ifndef NDEBUG
// Builds with checks: a generic kernel handed no trig table (a plan its
// builder did not make) ends the process with a message instead of reading
// through null. Radix 17: one first-pass butterfly, a twiddle block of leg
// distance 4.
class MrxChecksDeathTest : public MrxAtLevel {};

TEST_P(MrxChecksDeathTest, GenericKernelsRefuseAMissingTrigTable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const GenericKernels& k = GetParam().generic;
  std::vector<double> in(2 * 17 * 4, 1.0), out(in.size()), twiddles(in.size(), 1.0), scratch(4 * 17 * 4);
  EXPECT_DEATH(k.first(in.data(), 1, out.data(), 17, 1, nullptr, scratch.data()),
               "generic first pass of radix 17 called without its trig table");
  EXPECT_DEATH(k.split_first(in.data(), in.data() + 68, 1, out.data(), 17, 1, nullptr, scratch.data()),
               "generic first pass of radix 17 called without its trig table");
  EXPECT_DEATH(k.twiddle(in.data(), out.data(), 17, 4, nullptr, twiddles.data(), scratch.data()),
               "generic twiddle pass of radix 17 called without its trig table");
  EXPECT_DEATH(
      k.split_last(in.data(), out.data(), out.data() + 68, 17, 4, nullptr, twiddles.data(), scratch.data()),
      "generic split last pass of radix 17 called without its trig table");
}

INSTANTIATE_TEST_SUITE_P(Levels, MrxChecksDeathTest, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);
#endif

// ---- single precision, the plan and drivers called directly ----

struct LevelS : test::LevelCore {
  int32_t (*init)(void*, int32_t, const float*, int32_t);
  void (*c_fwd)(const void*, const float*, float*, void*);
  void (*c_bwd)(const void*, const float*, float*, void*);
  void (*split_fwd)(const void*, const float*, const float*, float*, float*, void*);
  void (*split_bwd)(const void*, const float*, const float*, float*, float*, void*);
  bool (*factorise)(void*, int32_t);
  int32_t (*pick)(void*, int32_t);  // AVX-512 levels only
  float* (*roots)(int32_t);
  void (*free)(void*);
};

// The level's functions, their spec argument taken as void* (one record
// layout at every level): F with its first parameter a pointer to the
// level's Spec instead.
template <class Spec, class F>
struct Typed;
template <class Spec, class R, class... A>
struct Typed<Spec, R (*)(void*, A...)> {
  using type = R (*)(Spec*, A...);
};
template <class Spec, class R, class... A>
struct Typed<Spec, R (*)(const void*, A...)> {
  using type = R (*)(const Spec*, A...);
};
template <class F, class Spec>
F erase(typename Typed<Spec, F>::type f) {
  return reinterpret_cast<F>(f);
}
#define PELX_TEST_LEVEL_S(code, pick)                                                                   \
  LevelS {                                                                                              \
    PELX_TEST_LEVEL_CORE(code),                                                                         \
        erase<int32_t (*)(void*, int32_t, const float*, int32_t), PrimDftSpecS>(l##code::prim_mr_init), \
        erase<void (*)(const void*, const float*, float*, void*), PrimDftSpecS>(                        \
            l##code::prim_mr_exec_c_fwd),                                                               \
        erase<void (*)(const void*, const float*, float*, void*), PrimDftSpecS>(                        \
            l##code::prim_mr_exec_c_bwd),                                                               \
        erase<void (*)(const void*, const float*, const float*, float*, float*, void*), PrimDftSpecS>(  \
            l##code::prim_mr_exec_split_fwd),                                                           \
        erase<void (*)(const void*, const float*, const float*, float*, float*, void*), PrimDftSpecS>(  \
            l##code::prim_mr_exec_split_bwd),                                                           \
        erase<bool (*)(void*, int32_t), PrimDftSpecS>(l##code::prim_dft_factorise), pick,               \
        l##code::prim_make_twiddles<float>, l##code::prim_free                                          \
  }
const LevelS kLevelsS[] = {
    PELX_TEST_LEVEL_S(0, nullptr),
    PELX_TEST_LEVEL_S(2, nullptr),
    PELX_TEST_LEVEL_S(3, nullptr),
    PELX_TEST_LEVEL_S(4, nullptr),
    PELX_TEST_LEVEL_S(5, nullptr),
    PELX_TEST_LEVEL_S(6, (erase<int32_t (*)(void*, int32_t), PrimDftSpecS>(l6::prim_dft_pick_factors))),
    PELX_TEST_LEVEL_S(7, (erase<int32_t (*)(void*, int32_t), PrimDftSpecS>(l7::prim_dft_pick_factors)))};
#undef PELX_TEST_LEVEL_S

void PrintTo(const LevelS& level, std::ostream* os) { *os << "level " << level.code; }

// A zeroed spec record planned by the level's builder, released like the
// spec release does (each twiddle table, each trig table once, the offsets).
// Without a factor list the radices are those the level's init writes: the
// preferred row of the length where the level has one, else the
// factorisation; a split spec never takes a row (`split`).
class PlanS {
 public:
  PlanS(const LevelS& l, int32_t n, const Ints& radices, bool real_plan, int32_t roots_n = 0,
        bool split = false)
      : l_(l), spec_(static_cast<SpecS*>(std::aligned_alloc(64, sizeof(SpecS)))) {
    std::memset(static_cast<void*>(spec_), 0, sizeof(SpecS));
    spec_->length = n;
    spec_->mr_flag = 1;
    spec_->real_mr_flag = real_plan ? 1 : 0;
    if (radices.empty()) {
      if (split || l.pick == nullptr || l.pick(spec_, n) == 0) {
        if (!l.factorise(spec_, n)) return;
      }
    } else {
      for (size_t i = 0; i < radices.size(); ++i) spec_->stages[i].radix = radices[i];
      spec_->deepest_stage = static_cast<int32_t>(radices.size()) - 2;
    }
    const int32_t big = roots_n == 0 ? n : roots_n;
    float* roots = l.roots(big);
    status_ = l.init(spec_, n, roots, big);
    l.free(roots);
    planned_ = true;
  }
  ~PlanS() {
    void* last_trig = nullptr;
    for (auto& st : spec_->stages) {
      l_.free(st.twiddles);
      if (st.trig_table != nullptr && st.trig_table != last_trig) l_.free(st.trig_table);
      last_trig = st.trig_table != nullptr ? st.trig_table : last_trig;
    }
    l_.free(spec_->perm);
    std::free(spec_);
  }
  PlanS(const PlanS&) = delete;
  PlanS& operator=(const PlanS&) = delete;
  bool planned() const { return planned_; }
  int32_t status() const { return status_; }
  const SpecS* get() const { return spec_; }

 private:
  const LevelS& l_;
  SpecS* spec_;
  bool planned_ = false;
  int32_t status_ = -1;
};

class MrxSingleAtLevel : public test::LevelContextTest<LevelS> {};

// Worked single-precision plans from their factor lists: records R[0] ..
// R[D+1]; m, s and c of stages 0 .. D; the group offsets; the work size.
struct PlanCaseS {
  int32_t n;
  bool wide;
  Ints list, radices, m, s, c, perm;
  int32_t work;
};

const PlanCaseS kPlansS[] = {
    {60, false, {4, 3, 5}, {5, 3, 4}, {12, 4}, {1, 5}, {1, 5}, {0, 1, 2, 3, 4}, 608},
    {48, false, {4, 4, 3}, {3, 16}, {16}, {1}, {1}, {0}, 512},
    {96, false, {2, 4, 4, 3}, {3, 4, 8}, {32, 8}, {1, 3}, {1, 3}, {0, 1, 2}, 896},
    {210, false, {6, 5, 7}, {7, 5, 6}, {30, 6}, {1, 7}, {1, 7}, {0, 1, 2, 3, 4, 5, 6}, 1808},
    {867, false, {3, 17, 17}, {3, 17, 17}, {289, 17}, {1, 3}, {1, 3}, {0, 1, 2}, 7200},
    {6720,
     false,
     {4, 4, 4, 3, 5, 7},
     {7, 4, 3, 5, 16},
     {960, 240, 80, 16},
     {1, 7, 28, 84},
     {1, 1, 4, 12},
     {0, 28, 56, 7, 35, 63, 14, 42, 70, 21, 49, 77},
     53888},
    {15015,
     false,
     {3, 5, 7, 11, 13},
     {3, 5, 7, 11, 13},
     {5005, 1001, 143, 13},
     {1, 3, 15, 105},
     {1, 1, 1, 7},
     {0, 15, 30, 45, 60, 75, 90},
     120248},
    {240, false, {4, 4, 3, 5}, {5, 3, 16}, {48, 16}, {1, 5}, {1, 5}, {0, 1, 2, 3, 4}, 2048},
    {10000,
     false,
     {4, 4, 5, 5, 5, 5},
     {5, 5, 5, 5, 16},
     {2000, 400, 80, 16},
     {1, 5, 25, 125},
     {1, 1, 5, 25},
     {},
     80128},
    {323, false, {17, 19}, {17, 19}, {19}, {1}, {1}, {0}, 2864},
    {3468, false, {4, 3, 17, 17}, {17, 3, 17, 4}, {204, 68, 4}, {1, 17, 51}, {1, 1, 3}, {0, 17, 34}, 28416},
    {68, false, {4, 17}, {17, 4}, {4}, {1}, {1}, {0}, 1216},
    {361, false, {19, 19}, {19, 19}, {19}, {1}, {1}, {0}, 3168},
    {51, false, {3, 17}, {3, 17}, {17}, {1}, {1}, {0}, 672},
    // A 2 fused with a 3 although 4s follow is taken apart into 8 and 3, so
    // every leg stays a multiple of 4.
    {120, false, {6, 4, 5}, {5, 3, 8}, {24, 8}, {1, 5}, {1, 5}, {0, 1, 2, 3, 4}, 1088},
    {240, true, {15, 16}, {15, 16}, {16}, {1}, {1}, {0}, 2168},
    {2916,
     true,
     {6, 6, 9, 9},
     {6, 6, 9, 9},
     {486, 81, 9},
     {1, 6, 36},
     {1, 1, 6},
     {0, 6, 12, 18, 24, 30},
     23456},
    {1458, true, {2, 9, 9, 9}, {2, 9, 9, 9}, {729, 81, 9}, {1, 2, 18}, {1, 2, 18}, {}, 11792},
};

TEST_P(MrxSingleAtLevel, PlansFollowTheWorkedExamples) {
  const LevelS& l = GetParam();
  for (const PlanCaseS& p : kPlansS) {
    if (p.wide != l.wide()) continue;
    SCOPED_TRACE("n = " + std::to_string(p.n));
    PlanS plan(l, p.n, p.list, false);
    ASSERT_EQ(plan.status(), PRIM_STATUS_OK);
    const SpecS* s = plan.get();
    expect_plan_fields(s, p);
    // A table is shared with the record before it of the same radix,
    // the first-pass record included.
    const int32_t d = s->deepest_stage;
    if (p.n == 867 || p.n == 361) {
      EXPECT_EQ(s->stages[d].trig_table, s->stages[d + 1].trig_table);
    }
    if (p.n == 3468) {
      EXPECT_EQ(s->stages[0].trig_table, s->stages[2].trig_table);
    }
    if (p.n == 10000) {  // perm[5 d1 + d2] = 5 (d1 + 5 d2)
      for (int32_t g = 0; g < 25; ++g) EXPECT_EQ(s->perm[g], 5 * (g / 5 + 5 * (g % 5))) << g;
    }
  }
}

// The twiddle tables in the form the level's kernels read (twice the angle's
// step for an even real spec planning its half length); positions in floats.
TEST_P(MrxSingleAtLevel, TwiddleTablesHaveTheirKernelsForm) {
  const LevelS& l = GetParam();
  const TwiddleForm quad{4, true, false, false, false}, quad_q0{4, true, true, false, false},
      pair{2, false, false, false, false}, odd_pair{2, false, false, true, false},
      row{1, false, false, false, false}, row_q0{1, false, true, false, false},
      octet{8, false, false, false, true};
  const struct {
    int32_t n;
    Ints list;
    bool real_plan;
    int32_t roots_n;
    int32_t stage;
    TwiddleForm form;
    bool wide;
  } cases[] = {
      {60, {4, 3, 5}, false, 0, 0, quad, false},      {60, {4, 3, 5}, false, 120, 0, quad, false},
      {90, {6, 3, 5}, false, 0, 0, pair, false},      {90, {6, 3, 5}, false, 0, 1, pair, false},
      {105, {3, 5, 7}, false, 0, 0, odd_pair, false}, {105, {3, 5, 7}, true, 0, 0, row, false},
      {68, {4, 17}, false, 0, 0, quad_q0, false},     {361, {19, 19}, false, 0, 0, row_q0, false},
      {240, {15, 16}, false, 0, 0, octet, true},      {323, {17, 19}, false, 0, 0, row_q0, true},
      {105, {3, 5, 7}, true, 0, 0, octet, true},      {105, {7, 5, 3}, true, 0, 0, row, true},
  };
  for (const auto& cs : cases) {
    if (cs.wide != l.wide()) continue;
    SCOPED_TRACE("n = " + std::to_string(cs.n) + " stage " + std::to_string(cs.stage));
    PlanS plan(l, cs.n, cs.list, cs.real_plan, cs.roots_n);
    ASSERT_EQ(plan.status(), PRIM_STATUS_OK);
    const auto& st = plan.get()->stages[cs.stage];
    expect_twiddles(st.twiddles, st.radix, st.sub_length, cs.form, 2e-7);
  }
}

// Lengths through every route of the single drivers: two factors (18, 34,
// 51, 68 with its generic last pass and the quad conversion, 323, 361),
// iterative runs (45, 60, 90, 96, 105, 120, 210, 240, 867, 1155, 2000 at the
// limit), depth-first runs (2001, 2916, 3468, 4000, 6720, 10000, 15015),
// generic radices in every position (68, 289, 867, 3468), quad, pair and
// odd-pair work arrays; at the AVX-512 levels the preferred rows through the
// interleaved drivers and the factorisations through the split ones. The
// 6, 4, 5 list is the one taken apart by the plan below the AVX-512 levels;
// there a split plan is never made of it (its split radices are 2, 4 and
// primes, the generic ones from 17 up with their tables).
TEST_P(MrxSingleAtLevel, EveryRouteMatchesTheReference) {
  const LevelS& l = GetParam();
  const struct {
    int32_t n;
    Ints list;
  } cases[] = {{18, {}},
               {34, {}},
               {45, {}},
               {51, {}},
               {60, {}},
               {68, {}},
               {90, {}},
               {96, {}},
               {105, {}},
               {120, {}},
               {210, {}},
               {240, {}},
               {289, {}},
               {323, {}},
               {361, {}},
               {867, {}},
               {1155, {}},
               {2000, {}},
               {2001, {}},
               {2916, {}},
               {3468, {}},
               {4000, {}},
               {6720, {}},
               {10000, {}},
               {15015, {}},
               {120, {6, 4, 5}},
               // One length per first-pass radix: 2, 3, 4, 5, 6, 7, 8, 11, 13, 16.
               {70, {}},
               {27, {}},
               {30, {}},
               {49, {}},
               {40, {}},
               {121, {}},
               {169, {}},
               {48, {}},
               // The AVX-512 first passes of radices 3, 5, 6, 7, 8 and 16,
               // then of 9, 11, 12, 13 and 14.
               {36, {}},
               {28, {}},
               {24, {}},
               {80, {}},
               {63, {}},
               {66, {}},
               {108, {}},
               {168, {}},
               {98, {}}};
  for (const auto& cs : cases) {
    const int32_t n = cs.n;
    const test::ReferenceCase<float> ref = test::reference_case<float>(n, 11 + n);
    const double bound = test::error_bound(n, true, 8.0);
    for (bool split : {false, true}) {
      if (split && l.wide() && !cs.list.empty()) continue;
      PlanS plan(l, n, cs.list, false, 0, split);
      if (!plan.planned()) continue;  // not factored at this level
      ASSERT_EQ(plan.status(), PRIM_STATUS_OK) << n;
      const SpecS* s = plan.get();
      std::unique_ptr<void, decltype(&std::free)> work(std::aligned_alloc(64, (s->work_size + 63) / 64 * 64),
                                                       &std::free);
      expect_every_direction(
          ref, split, bound,
          [&](bool forward, const float* src, float* dst) {
            (forward ? l.c_fwd : l.c_bwd)(s, src, dst, work.get());
          },
          [&](bool forward, const float* re, const float* im, float* out_re, float* out_im) {
            (forward ? l.split_fwd : l.split_bwd)(s, re, im, out_re, out_im, work.get());
          });
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, MrxSingleAtLevel, ::testing::ValuesIn(kLevelsS),
                         test::level_param_name<LevelS>);

}  // namespace
}  // namespace pelx
