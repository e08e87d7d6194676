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
#include <string>
#include <vector>

#include "src/primitive/prim_status.h"
#include "src/service/service_context.h"
#include "src/simd/levels.h"
#include "tests/support/error_metric.h"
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

class MrxAtLevel : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
    ASSERT_EQ(GetParam().acquire(GetParam().context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
    acquired_ = true;
  }
  void TearDown() override {
    if (acquired_) GetParam().release();
  }
  bool acquired_ = false;
};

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

}  // namespace
}  // namespace pelx
