// White-box tests of the mixed-radix engine (double precision): the plans
// the builder makes (radix order, leg distances, strides, block counts,
// group offsets, work sizes, shared generic-radix tables) and the complex
// and split drivers on lengths that reach every route (iterative, depth
// first, two factors above the threshold, generic radices, the converting
// last pass), in both directions, in and out of place, against the
// long-double reference DFT. Every level's copy runs at every level the host
// supports.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/primitive/prim_status.h"
#include "src/service/service_context.h"
#include "src/simd/levels.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

// The spec record has one layout at every level: read it through the generic
// level's declaration.
#define PELX_LEVEL 0
#define PELX_LEVEL_NS l0
#include "src/primitive/prim_spec.h"
#undef PELX_LEVEL_NS
#undef PELX_LEVEL

#define PELX_TEST_DECLARE_MRX(code)                                                                        \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                             \
    int32_t prim_dft_init_c_d(void**, int32_t, int32_t, int32_t);                                          \
    int32_t prim_dft_init_split_d(void**, int32_t, int32_t, int32_t);                                      \
    int32_t prim_dft_free_c_d(void*);                                                                      \
    int32_t prim_dft_free_split_d(void*);                                                                  \
    int32_t prim_dft_exec_c_fwd_d(const void*, void*, const void*, void*);                                 \
    int32_t prim_dft_exec_c_bwd_d(const void*, void*, const void*, void*);                                 \
    int32_t prim_dft_exec_split_fwd_d(const double*, const double*, double*, double*, const void*, void*); \
    int32_t prim_dft_exec_split_bwd_d(const double*, const double*, double*, double*, const void*, void*); \
  }
PELX_FOR_EACH_LEVEL(PELX_TEST_DECLARE_MRX)
#undef PELX_TEST_DECLARE_MRX

// The single-precision plan and drivers, called directly.
#define PELX_TEST_DECLARE_MRX_S(code)                                                                      \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                             \
    struct PrimDftSpecS;                                                                                   \
    int32_t prim_mr_init_s(PrimDftSpecS*, int32_t, const float*, int32_t);                                 \
    void prim_mr_exec_c_fwd_s(const PrimDftSpecS*, const float*, float*, void*);                           \
    void prim_mr_exec_c_bwd_s(const PrimDftSpecS*, const float*, float*, void*);                           \
    void prim_mr_exec_split_fwd_s(const PrimDftSpecS*, const float*, const float*, float*, float*, void*); \
    void prim_mr_exec_split_bwd_s(const PrimDftSpecS*, const float*, const float*, float*, float*, void*); \
    bool prim_dft_factorise_s(PrimDftSpecS*, int32_t);                                                     \
    float* prim_make_twiddles_s(int32_t);                                                                  \
    void prim_free(void*);                                                                                 \
  }
PELX_FOR_EACH_LEVEL(PELX_TEST_DECLARE_MRX_S)
#undef PELX_TEST_DECLARE_MRX_S
namespace pelx::l6 {
int32_t prim_dft_pick_factors_s(PrimDftSpecS*, int32_t);
}
namespace pelx::l7 {
int32_t prim_dft_pick_factors_s(PrimDftSpecS*, int32_t);
}

namespace pelx {
namespace {

using test::cld;
using Spec = l0::PrimDftSpec;
using InitFn = int32_t (*)(void**, int32_t, int32_t, int32_t);
using FreeFn = int32_t (*)(void*);
using ExecFn = int32_t (*)(const void*, void*, const void*, void*);
using SplitFn = int32_t (*)(const double*, const double*, double*, double*, const void*, void*);

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  InitFn init_c, init_split;
  FreeFn free_c, free_split;
  ExecFn c_fwd, c_bwd;
  SplitFn split_fwd, split_bwd;
  bool wide() const { return code >= 6; }
};

#define PELX_TEST_LEVEL(code)                                                                           \
  Level {                                                                                               \
    code, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release,                    \
        l##code::prim_dft_init_c_d, l##code::prim_dft_init_split_d, l##code::prim_dft_free_c_d,         \
        l##code::prim_dft_free_split_d, l##code::prim_dft_exec_c_fwd_d, l##code::prim_dft_exec_c_bwd_d, \
        l##code::prim_dft_exec_split_fwd_d, l##code::prim_dft_exec_split_bwd_d                          \
  }
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }
std::string level_param_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

class MrxAtLevel : public test::LevelContextTest<Level> {};

using Ints = std::vector<int32_t>;

// The worked plans: records R[0] .. R[D+1]; m, s and c of stages 0 .. D;
// the group offsets; the work size. An empty list is not checked.
struct Plan {
  int32_t n;
  bool wide;  // the AVX-512 levels' plan, else the 128/256-bit levels'
  Ints radices, m, s, c, perm;
  int32_t work;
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
    {1000,
     true,
     {},
     {},
     {},
     {1, 5, 25},
     {0, 5, 10, 15, 20, 1, 6, 11, 16, 21, 2, 7, 12, 17, 22, 3, 8, 13, 18, 23, 4, 9, 14, 19, 24},
     16128},
    {1920, true, {8, 15, 16}, {}, {}, {}, {}, 31088},
    {656, true, {16, 41}, {41}, {1}, {1}, {0}, 11280},
};

TEST_P(MrxAtLevel, PlansFollowTheWorkedExamples) {
  const Level& l = GetParam();
  for (const Plan& p : kPlans) {
    if (p.wide != l.wide()) continue;
    for (bool split : {false, true}) {
      SCOPED_TRACE("n = " + std::to_string(p.n) + (split ? " split" : ""));
      void* spec = nullptr;
      ASSERT_EQ((split ? l.init_split : l.init_c)(&spec, p.n, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
      const Spec* s = static_cast<const Spec*>(spec);
      ASSERT_EQ(s->mr_flag, 1);
      const int32_t d = s->deepest_stage;
      Ints radices, m, st, c, perm;
      for (int32_t i = 0; i <= d + 1; ++i) radices.push_back(s->stages[i].radix);
      for (int32_t i = 0; i <= d; ++i) {
        m.push_back(s->stages[i].sub_length);
        st.push_back(s->stages[i].stride);
        c.push_back(s->stages[i].count);
        EXPECT_NE(s->stages[i].twiddles, nullptr);
      }
      EXPECT_EQ(s->stages[d + 1].twiddles, nullptr);
      EXPECT_EQ(s->stages[d + 1].sub_length, 0);
      for (int32_t g = 0; g < s->stages[d].count; ++g) perm.push_back(s->perm[g]);
      if (!p.radices.empty()) {
        EXPECT_EQ(radices, p.radices);
      }
      if (!p.m.empty()) {
        EXPECT_EQ(m, p.m);
      }
      if (!p.s.empty()) {
        EXPECT_EQ(st, p.s);
      }
      if (!p.c.empty()) {
        EXPECT_EQ(c, p.c);
      }
      if (!p.perm.empty()) {
        EXPECT_EQ(perm, p.perm);
      }
      EXPECT_EQ(s->work_size, p.work);
      // Every odd radix from 15 up has its generic-radix table, shared with
      // the table built last when the radix repeats.
      for (int32_t i = 0; i <= d + 1; ++i) {
        const int32_t r = s->stages[i].radix;
        EXPECT_EQ(s->stages[i].trig_table != nullptr, r % 2 == 1 && r >= 15) << "record " << i;
      }
      if (p.n == 3468 || p.n == 4913) {
        EXPECT_EQ(s->stages[0].trig_table, s->stages[2].trig_table);
      }
      if (p.n == 4913) {
        EXPECT_EQ(s->stages[0].trig_table, s->stages[1].trig_table);
      }
      EXPECT_EQ((split ? l.free_split : l.free_c)(spec), PRIM_OK);
    }
  }
}

// The twiddle tables hold exp(-2 pi i j q / (R m)) in the form the level's
// kernels read. At the 128/256-bit levels: stage 0 of 120 (R 5, m 24) in
// PairSplitBlocks without q = 0; stage 0 of 34 (R 17, m 2) with q = 0; stage
// 0 of 51 (R 3, m 17) per column without q = 0 at AVX and AVX2, and in pairs
// from column 1 on (column 0 not stored) at the SSE levels.
TEST_P(MrxAtLevel, TwiddleTablesHaveTheirKernelsForm) {
  const Level& l = GetParam();
  if (l.wide()) GTEST_SKIP() << "the AVX-512 forms are covered by the transforms";
  constexpr double kTwoPi = 6.283185307179586476925286766559;
  enum Form { Pairs, PairsQ0, Columns, SkipFirst };
  const struct {
    int32_t n;
    Form form;
  } cases[] = {{120, Pairs}, {34, PairsQ0}, {51, l.code <= 3 ? SkipFirst : Columns}};
  for (const auto& cs : cases) {
    void* spec = nullptr;
    ASSERT_EQ(l.init_c(&spec, cs.n, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
    const Spec* s = static_cast<const Spec*>(spec);
    const int64_t r = s->stages[0].radix, m = s->stages[0].sub_length;
    const double* tw = s->stages[0].twiddles;
    for (int64_t j = cs.form == SkipFirst ? 1 : 0; j < m; ++j) {
      for (int64_t q = cs.form == PairsQ0 ? 0 : 1; q < r; ++q) {
        int64_t re = 0, im = 0;  // positions in doubles
        switch (cs.form) {
          case Pairs:
            re = 4 * ((j / 2) * (r - 1) + q - 1) + j % 2;
            im = re + 2;
            break;
          case PairsQ0:
            re = 4 * ((j / 2) * r + q) + j % 2;
            im = re + 2;
            break;
          case Columns:
            re = 2 * (j * (r - 1) + q - 1);
            im = re + 1;
            break;
          case SkipFirst:
            re = 2 * (r - 1) + 4 * (((j - 1) / 2) * (r - 1) + q - 1) + (j - 1) % 2;
            im = re + 2;
            break;
        }
        const double t = kTwoPi * static_cast<double>(j * q) / static_cast<double>(r * m);
        EXPECT_NEAR(tw[re], std::cos(t), 1e-15) << "n " << cs.n << " j " << j << " q " << q;
        EXPECT_NEAR(tw[im], -std::sin(t), 1e-15) << "n " << cs.n << " j " << j << " q " << q;
      }
    }
    EXPECT_EQ(l.free_c(spec), PRIM_OK);
  }
}

// One transform through the spec: interleaved or split, in or out of place,
// with the caller's (unaligned) work buffer of exactly the work size.
std::vector<std::complex<double>> run(const Level& l, bool split, const void* spec, bool forward,
                                      const std::vector<std::complex<double>>& x, bool in_place, void* work) {
  const size_t n = x.size();
  if (!split) {
    std::vector<std::complex<double>> in = x, out(n, {7.0, 7.0});
    void* dst = in_place ? static_cast<void*>(in.data()) : out.data();
    EXPECT_EQ((forward ? l.c_fwd : l.c_bwd)(in.data(), dst, spec, work), PRIM_OK);
    if (!in_place) {
      EXPECT_EQ(in, x) << "out of place, the input stays";
    }
    return in_place ? in : out;
  }
  std::vector<double> re(n), im(n), out_re(n, 7.0), out_im(n, 7.0);
  for (size_t i = 0; i < n; ++i) {
    re[i] = x[i].real();
    im[i] = x[i].imag();
  }
  double* dre = in_place ? re.data() : out_re.data();
  double* dim = in_place ? im.data() : out_im.data();
  EXPECT_EQ((forward ? l.split_fwd : l.split_bwd)(re.data(), im.data(), dre, dim, spec, work), PRIM_OK);
  std::vector<std::complex<double>> y(n);
  for (size_t i = 0; i < n; ++i) y[i] = {dre[i], dim[i]};
  return y;
}

// Lengths reaching every route: two factors below and above the threshold
// (34, 66, 143, 298 with its generic radix 149 and converting pass, 7387 of
// two generic radices), iterative runs (96, 120, 385, 504, 646, 1000, and
// 500 and 2000 at the thresholds), depth-first runs with iterative
// sub-transforms (1001, 1155, 2025, 3125, 3468, 100000; 2500 and 4000 with a
// sub-transform of exactly the threshold), generic radices in every position
// (289, 646, 3468) and the SSE forms of radices 3 and 5 with odd legs (51,
// 385, 1155).
const int32_t kLengths[] = {34,   51,   66,   96,   120,  143,  289,  298,  385,  500,  504,   646,
                            1000, 1001, 1155, 2000, 2025, 2500, 3125, 3468, 4000, 7387, 100000};

TEST_P(MrxAtLevel, EveryRouteMatchesTheReference) {
  const Level& l = GetParam();
  for (int32_t n : kLengths) {
    const auto x = test::convert<std::complex<double>>(test::random_complex(n, 5 + n));
    const auto ref_in = test::convert<cld>(x);
    std::vector<cld> ref_fwd(n), ref_bwd(n);
    test::reference_dft_1d(n, ref_in.data(), ref_fwd.data(), -1);
    test::reference_dft_1d(n, ref_in.data(), ref_bwd.data(), 1);
    const double bound = test::error_bound(n, false);
    for (bool split : {false, true}) {
      void* spec = nullptr;
      ASSERT_EQ((split ? l.init_split : l.init_c)(&spec, n, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
      const Spec* s = static_cast<const Spec*>(spec);
      if (s->mr_flag == 0) {  // not planned at this level (7387 at the AVX-512 levels)
        EXPECT_EQ((split ? l.free_split : l.free_c)(spec), PRIM_OK);
        continue;
      }
      std::vector<unsigned char> work(static_cast<size_t>(s->work_size) + 1);
      for (bool forward : {true, false}) {
        for (bool in_place : {false, true}) {
          SCOPED_TRACE("n = " + std::to_string(n) + (split ? " split" : " interleaved") +
                       (forward ? " forward" : " backward") + (in_place ? " in place" : " out of place"));
          const auto y = run(l, split, spec, forward, x, in_place, work.data() + 1);
          EXPECT_LT(test::rel_l2_error(y.data(), (forward ? ref_fwd : ref_bwd).data(), n), bound);
        }
      }
      EXPECT_EQ((split ? l.free_split : l.free_c)(spec), PRIM_OK);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, MrxAtLevel, ::testing::ValuesIn(kLevels), level_param_name);

// ---- single precision ----

using SpecS = l0::PrimDftSpecS;

struct LevelS {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  int32_t (*init)(void*, int32_t, const float*, int32_t);
  void (*c_fwd)(const void*, const float*, float*, void*);
  void (*c_bwd)(const void*, const float*, float*, void*);
  void (*split_fwd)(const void*, const float*, const float*, float*, float*, void*);
  void (*split_bwd)(const void*, const float*, const float*, float*, float*, void*);
  bool (*factorise)(void*, int32_t);
  int32_t (*pick)(void*, int32_t);  // AVX-512 levels only
  float* (*roots)(int32_t);
  void (*free)(void*);
  bool wide() const { return code >= 6; }
};

// The level's functions, their spec argument taken as void* (one record
// layout at every level).
template <class F>
F erase(auto f) {
  return reinterpret_cast<F>(f);
}
#define PELX_TEST_LEVEL_S(code, pick)                                                                   \
  LevelS {                                                                                             \
    code, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release,                   \
        erase<int32_t (*)(void*, int32_t, const float*, int32_t)>(l##code::prim_mr_init_s),            \
        erase<void (*)(const void*, const float*, float*, void*)>(l##code::prim_mr_exec_c_fwd_s),      \
        erase<void (*)(const void*, const float*, float*, void*)>(l##code::prim_mr_exec_c_bwd_s),      \
        erase<void (*)(const void*, const float*, const float*, float*, float*, void*)>(               \
            l##code::prim_mr_exec_split_fwd_s),                                                        \
        erase<void (*)(const void*, const float*, const float*, float*, float*, void*)>(               \
            l##code::prim_mr_exec_split_bwd_s),                                                        \
        erase<bool (*)(void*, int32_t)>(l##code::prim_dft_factorise_s), pick,                          \
        l##code::prim_make_twiddles_s, l##code::prim_free                                              \
  }
const LevelS kLevelsS[] = {
    PELX_TEST_LEVEL_S(0, nullptr),
    PELX_TEST_LEVEL_S(2, nullptr),
    PELX_TEST_LEVEL_S(3, nullptr),
    PELX_TEST_LEVEL_S(4, nullptr),
    PELX_TEST_LEVEL_S(5, nullptr),
    PELX_TEST_LEVEL_S(6, erase<int32_t (*)(void*, int32_t)>(l6::prim_dft_pick_factors_s)),
    PELX_TEST_LEVEL_S(7, erase<int32_t (*)(void*, int32_t)>(l7::prim_dft_pick_factors_s))};
#undef PELX_TEST_LEVEL_S

void PrintTo(const LevelS& level, std::ostream* os) { *os << "level " << level.code; }
std::string level_s_param_name(const ::testing::TestParamInfo<LevelS>& info) {
  return "L" + std::to_string(info.param.code);
}

// A zeroed spec record planned by the level's builder, released like the
// spec release does (each twiddle table, each trig table once, the offsets).
class PlanS {
 public:
  PlanS(const LevelS& l, int32_t n, const Ints& radices, bool real_plan, int32_t roots_n = 0)
      : l_(l), spec_(static_cast<SpecS*>(std::aligned_alloc(64, sizeof(SpecS)))) {
    std::memset(static_cast<void*>(spec_), 0, sizeof(SpecS));
    spec_->length = n;
    spec_->mr_flag = 1;
    spec_->real_mr_flag = real_plan ? 1 : 0;
    if (radices.empty()) {
      if (l.pick == nullptr || l.pick(spec_, n) == 0) {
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
    {2916, true, {6, 6, 9, 9}, {6, 6, 9, 9}, {486, 81, 9}, {1, 6, 36}, {1, 1, 6}, {0, 6, 12, 18, 24, 30}, 23456},
    {1458, true, {2, 9, 9, 9}, {2, 9, 9, 9}, {729, 81, 9}, {1, 2, 18}, {1, 2, 18}, {}, 11792},
};

TEST_P(MrxSingleAtLevel, PlansFollowTheWorkedExamples) {
  const LevelS& l = GetParam();
  for (const PlanCaseS& p : kPlansS) {
    if (p.wide != l.wide()) continue;
    SCOPED_TRACE("n = " + std::to_string(p.n));
    PlanS plan(l, p.n, p.list, false);
    ASSERT_EQ(plan.status(), PRIM_OK);
    const SpecS* s = plan.get();
    const int32_t d = s->deepest_stage;
    Ints radices, m, st, c, perm;
    for (int32_t i = 0; i <= d + 1; ++i) radices.push_back(s->stages[i].radix);
    for (int32_t i = 0; i <= d; ++i) {
      m.push_back(s->stages[i].sub_length);
      st.push_back(s->stages[i].stride);
      c.push_back(s->stages[i].count);
      EXPECT_NE(s->stages[i].twiddles, nullptr);
    }
    EXPECT_EQ(s->stages[d + 1].twiddles, nullptr);
    EXPECT_EQ(s->stages[d + 1].sub_length, 0);
    for (int32_t g = 0; g < s->stages[d].count; ++g) perm.push_back(s->perm[g]);
    EXPECT_EQ(radices, p.radices);
    EXPECT_EQ(m, p.m);
    EXPECT_EQ(st, p.s);
    EXPECT_EQ(c, p.c);
    if (!p.perm.empty()) {
      EXPECT_EQ(perm, p.perm);
    }
    EXPECT_EQ(s->work_size, p.work);
    for (int32_t i = 0; i <= d + 1; ++i) {
      const int32_t r = s->stages[i].radix;
      EXPECT_EQ(s->stages[i].trig_table != nullptr, r % 2 == 1 && r >= 15) << "record " << i;
    }
    // A table is shared with the record before it of the same radix,
    // the first-pass record included.
    if (p.n == 867 || p.n == 361) {
      EXPECT_EQ(s->stages[d].trig_table, s->stages[d + 1].trig_table);
    }
    if (p.n == 3468) {
      EXPECT_EQ(s->stages[0].trig_table, s->stages[2].trig_table);
    }
    if (p.n == 10000) {  // perm[5 d1 + d2] = 5 (d1 + 5 d2)
      for (int32_t g = 0; g < 25; ++g) EXPECT_EQ(perm[g], 5 * (g / 5 + 5 * (g % 5))) << g;
    }
  }
}

// The twiddle tables hold exp(-2 pi i j q / (R m)) (twice the angle's step
// for an even real spec planning its half length) in the form the level's
// kernels read; positions in floats.
TEST_P(MrxSingleAtLevel, TwiddleTablesHaveTheirKernelsForm) {
  const LevelS& l = GetParam();
  constexpr double kTwoPi = 6.283185307179586476925286766559;
  enum Form { Quad, QuadQ0, Pair, OddPair, Row, RowQ0, Octet };
  const struct {
    int32_t n;
    Ints list;
    bool real_plan;
    int32_t roots_n;
    int32_t stage;
    Form form;
    bool wide;
  } cases[] = {
      {60, {4, 3, 5}, false, 0, 0, Quad, false},       {60, {4, 3, 5}, false, 120, 0, Quad, false},
      {90, {6, 3, 5}, false, 0, 0, Pair, false},       {90, {6, 3, 5}, false, 0, 1, Pair, false},
      {105, {3, 5, 7}, false, 0, 0, OddPair, false},   {105, {3, 5, 7}, true, 0, 0, Row, false},
      {68, {4, 17}, false, 0, 0, QuadQ0, false},       {361, {19, 19}, false, 0, 0, RowQ0, false},
      {240, {15, 16}, false, 0, 0, Octet, true},       {323, {17, 19}, false, 0, 0, RowQ0, true},
      {105, {3, 5, 7}, true, 0, 0, Octet, true},       {105, {7, 5, 3}, true, 0, 0, Row, true},
  };
  for (const auto& cs : cases) {
    if (cs.wide != l.wide()) continue;
    SCOPED_TRACE("n = " + std::to_string(cs.n) + " stage " + std::to_string(cs.stage));
    PlanS plan(l, cs.n, cs.list, cs.real_plan, cs.roots_n);
    ASSERT_EQ(plan.status(), PRIM_OK);
    const auto& st = plan.get()->stages[cs.stage];
    const int64_t r = st.radix, m = st.sub_length;
    const float* tw = st.twiddles;
    const bool q0 = cs.form == QuadQ0 || cs.form == RowQ0;
    if (cs.form == Octet) {  // lanes of the last group beyond m hold zeros
      for (int64_t j = m; j % 8 != 0; ++j) {
        for (int64_t q = 1; q < r; ++q) {
          EXPECT_EQ(tw[2 * ((j / 8) * 8 * (r - 1) + 8 * (q - 1) + j % 8)], 0.0f);
        }
      }
    }
    for (int64_t j = cs.form == OddPair ? 1 : 0; j < m; ++j) {
      for (int64_t q = q0 ? 0 : 1; q < r; ++q) {
        int64_t re = 0, im = 0;
        switch (cs.form) {
          case Quad:
            re = 8 * ((j / 4) * (r - 1) + q - 1) + j % 4;
            im = re + 4;
            break;
          case QuadQ0:
            re = 8 * ((j / 4) * r + q) + j % 4;
            im = re + 4;
            break;
          case Pair:
            re = 2 * (2 * ((j / 2) * (r - 1) + q - 1) + j % 2);
            im = re + 1;
            break;
          case OddPair: {
            const int64_t odd = j % 2 == 1 ? j : j - 1;
            re = 2 * ((r - 1) * odd + 2 * (q - 1) + (j - odd));
            im = re + 1;
            break;
          }
          case Row:
            re = 2 * (j * (r - 1) + q - 1);
            im = re + 1;
            break;
          case RowQ0:
            re = 2 * (j * r + q);
            im = re + 1;
            break;
          case Octet:
            re = 2 * ((j / 8) * 8 * (r - 1) + 8 * (q - 1) + j % 8);
            im = re + 1;
            break;
        }
        const double t = kTwoPi * static_cast<double>(j * q) / static_cast<double>(r * m);
        EXPECT_NEAR(tw[re], std::cos(t), 2e-7) << "j " << j << " q " << q;
        EXPECT_NEAR(tw[im], -std::sin(t), 2e-7) << "j " << j << " q " << q;
      }
    }
  }
}

// Lengths through every route of the single drivers: two factors (18, 34,
// 51, 68 with its generic last pass and the quad conversion, 323, 361),
// iterative runs (45, 60, 90, 96, 105, 120, 210, 240, 867, 1155, 2000 at the
// limit), depth-first runs (2001, 2916, 3468, 4000, 6720, 10000, 15015),
// generic radices in every position (68, 289, 867, 3468), quad, pair and
// odd-pair work arrays. The 6, 4, 5 list is the one taken apart by the plan.
TEST_P(MrxSingleAtLevel, EveryRouteMatchesTheReference) {
  const LevelS& l = GetParam();
  const struct {
    int32_t n;
    Ints list;
  } cases[] = {{18, {}},   {34, {}},   {45, {}},   {51, {}},   {60, {}},     {68, {}},    {90, {}},
               {96, {}},   {105, {}},  {120, {}},  {210, {}},  {240, {}},    {289, {}},   {323, {}},
               {361, {}},  {867, {}},  {1155, {}}, {2000, {}}, {2001, {}},   {2916, {}},  {3468, {}},
               {4000, {}}, {6720, {}}, {10000, {}}, {15015, {}}, {120, {6, 4, 5}}};
  for (const auto& cs : cases) {
    const int32_t n = cs.n;
    PlanS plan(l, n, cs.list, false);
    if (!plan.planned()) continue;  // not factored at this level
    ASSERT_EQ(plan.status(), PRIM_OK) << n;
    const SpecS* s = plan.get();
    const auto x = test::convert<std::complex<float>>(test::random_complex(n, 11 + n));
    const auto ref_in = test::convert<cld>(x);
    std::vector<cld> ref_fwd(n), ref_bwd(n);
    test::reference_dft_1d(n, ref_in.data(), ref_fwd.data(), -1);
    test::reference_dft_1d(n, ref_in.data(), ref_bwd.data(), 1);
    const double bound = test::error_bound(n, true, 8.0);
    std::unique_ptr<void, decltype(&std::free)> work(std::aligned_alloc(64, (s->work_size + 63) / 64 * 64),
                                                     &std::free);
    for (bool split : {false, true}) {
      for (bool forward : {true, false}) {
        for (bool in_place : {false, true}) {
          SCOPED_TRACE("n = " + std::to_string(n) + (split ? " split" : " interleaved") +
                       (forward ? " forward" : " backward") + (in_place ? " in place" : " out of place"));
          std::vector<std::complex<float>> y(n);
          if (!split) {
            std::vector<std::complex<float>> in = x, out(n, {7.0f, 7.0f});
            float* src = reinterpret_cast<float*>(in.data());
            float* dst = in_place ? src : reinterpret_cast<float*>(out.data());
            (forward ? l.c_fwd : l.c_bwd)(s, src, dst, work.get());
            if (!in_place) {
              EXPECT_EQ(in, x) << "out of place, the input stays";
            }
            y = in_place ? in : out;
          } else {
            std::vector<float> re(n), im(n), out_re(n, 7.0f), out_im(n, 7.0f);
            for (int32_t i = 0; i < n; ++i) {
              re[i] = x[i].real();
              im[i] = x[i].imag();
            }
            float* dre = in_place ? re.data() : out_re.data();
            float* dim = in_place ? im.data() : out_im.data();
            (forward ? l.split_fwd : l.split_bwd)(s, re.data(), im.data(), dre, dim, work.get());
            for (int32_t i = 0; i < n; ++i) y[i] = {dre[i], dim[i]};
          }
          EXPECT_LT(test::rel_l2_error(y.data(), (forward ? ref_fwd : ref_bwd).data(), n), bound);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, MrxSingleAtLevel, ::testing::ValuesIn(kLevelsS), level_s_param_name);

}  // namespace
}  // namespace pelx
