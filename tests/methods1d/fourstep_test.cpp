// The four-step methods, white-box: the factor search, what the two AVX-512
// levels' four-step accepts and the plan it builds, long transforms through
// the 1-D create forms at every level against the reference (the AVX-512
// levels through the four-step), an out-of-place descriptor given one
// array, the quadratic-phase tables at lengths whose i^2 outgrow the
// angle's precision, failures (scratch, a sub-transform's status, memory at
// commit), the size-query commit, team bodies on three real threads, and the
// square in-place four-step of the many-core level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "src/interface/level_api.h"
#include "src/interface/threading_ops.h"
#include "src/methods1d/fourstep_api.h"
#include "src/methods1d/fourstep_plan.h"
#include "src/methods1d/level_api.h"
#include "src/methods1d/mixradix_api.h"
#include "src/service/service_context.h"
#include "tests/methods1d/m1d_fixture.h"
#include "tests/support/error_metric.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;
using CreateFn = int32_t (*)(Descriptor**, int64_t);
using DimFn = int32_t (*)(void*, void*, Descriptor*, void*);

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  ThreadingOps* threading;
  CreateFn complex_d, complex_s;
  DimFn dim_fwd, dim_bwd;
  // Null where the level has no four-step (square: the many-core level only).
  const BackendEntry *fourstep_d, *fourstep_s;
  int64_t (*factor)(int64_t);
  SingleBody body_d;
  const BackendEntry *square_d, *square_s;
};

#define COMMON(code)                                                                                      \
  code, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release,                        \
      &l##code::desc_threading_ops, l##code::desc_create_1d_complex_d, l##code::desc_create_1d_complex_s, \
      l##code::m1d_dim_entry_fwd, l##code::m1d_dim_entry_bwd
#define FOURSTEP(code)                                                          \
  COMMON(code), &l##code::m1d_fourstep_entry_d, &l##code::m1d_fourstep_entry_s, \
      l##code::m1d_fourstep_factor, l##code::m1d_fourstep_body_d
#define OTHER(code) \
  Level { COMMON(code), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }
const Level kLevels[] = {
    OTHER(0),
    OTHER(2),
    OTHER(3),
    OTHER(4),
    OTHER(5),
    Level{FOURSTEP(6), &l6::m1d_square_fourstep_entry_d, &l6::m1d_square_fourstep_entry_s},
    Level{FOURSTEP(7), nullptr, nullptr}};
#undef FOURSTEP
#undef OTHER
#undef COMMON

int32_t three() { return 3; }

// The team runner of a threading layer that has threads: `requested` bodies
// side by side on one barrier; the first failing answer.
int32_t run_team(int64_t requested, SingleBody body, void* argument) {
  TeamBarrier b{};
  std::vector<int32_t> status(static_cast<size_t>(requested), -1);
  std::vector<std::thread> threads;
  for (int64_t t = 0; t < requested; ++t)
    threads.emplace_back([&, t] { status[t] = body(&b, t, requested, argument); });
  for (std::thread& t : threads) t.join();
  for (const int32_t s : status)
    if (s != 0) return s;
  return 0;
}

class FourStep : public test::M1dLevelTest<Level> {
 protected:
  void SetUp() override {
    const Level& l = GetParam();
    if (!level_runs()) return;
    ASSERT_NO_FATAL_FAILURE(hold_heap_context());
    ASSERT_NO_FATAL_FAILURE(install_threading(l.complex_d));
    answer_one_thread();
  }
  // The level's context over caller buffers (bump arenas), so that a test
  // can make the next allocation fail; no descriptor may be alive.
  void use_arenas() {
    const Level& l = GetParam();
    l.release();
    ASSERT_EQ(*l.context, nullptr);
    arena_.assign(32 << 20, 0);
    scratch_.assign(32 << 20, 0);
    std::memset(&record_, 0, sizeof record_);
    ServiceContext* slot = nullptr;
    ASSERT_EQ(l.acquire(&slot, kSvcCtxCallerBuffer, arena_.data(), &record_), kSvcCtxOk);
    record_.scratch.buffer = scratch_.data();
    record_.scratch.offset = 0;
  }
  std::vector<unsigned char> arena_, scratch_;
  ServiceContextRecord record_;
};

// ---- the factor search ----

TEST_P(FourStep, FactorSearchFindsTheLargestDivisorUpToTheRoot) {
  const Level& l = GetParam();
  if (l.factor == nullptr) return;  // no four-step here (see TakenWhereListed)
  const std::pair<int64_t, int64_t> cases[] = {
      {4095, 63},       {4096, 64},   {8192, 64},   {4097, 17},      {4100, 50},      {4168, 8},
      {4692, 68},       {5005, 65},   {12345, 15},  {999999, 999},   {8198, 2},       {12297, 3},
      {10007, 1},       {36891, 9},   {4225, 65},   {6561, 81},      {3145728, 1536}, {16777216, 4096},
      {33554432, 4096}, {4000012, 4}, {8000024, 8}, {2147483647, 1}, {1, 1},          {4, 2}};
  for (const auto& [n, n1] : cases) EXPECT_EQ(l.factor(n), n1) << "n=" << n;
}

// ---- descriptors ----

struct Config {
  bool single;
  int64_t n;
  bool in_place;
  int64_t in_off, out_off;
  double fwd_scale, bwd_scale;
};

Descriptor* make(const Level& l, const Config& c) {
  Descriptor* d = nullptr;
  EXPECT_EQ((c.single ? l.complex_s : l.complex_d)(&d, c.n), PELX_STATUS_OK);
  desc_install_threading_ops(d);
  const int64_t is[2] = {c.in_off, 1}, os[2] = {c.out_off, 1};
  EXPECT_EQ(d->methods->set_in_strides(d, is), 0);
  EXPECT_EQ(d->methods->set_out_strides(d, os), 0);
  EXPECT_EQ(d->methods->set_scale(d, c.fwd_scale, PELX_CFG_FWD_SCALE), 0);
  EXPECT_EQ(d->methods->set_scale(d, c.bwd_scale, PELX_CFG_BWD_SCALE), 0);
  d->placement = c.in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE;
  return d;
}

template <class T>
FourStepPlan<T>& plan_of(Descriptor* d) {
  return *static_cast<FourStepPlan<T>*>(d->backend_state);
}

// One direction on random data among canaries, against the reference times
// the direction's scale; nothing outside the output positions changes, and
// out of place the input stays. same_array: an out-of-place descriptor
// given one array twice (the result then starts at the input offset).
template <class T>
void check_direction(Descriptor* d, const Config& c, bool fwd, bool same_array = false,
                     double c_bound = 10.0) {
  using C = std::complex<T>;
  const bool in_place = c.in_place || same_array;
  const int64_t size = std::max(c.in_off, c.out_off) + c.n + 5;
  const C canary(T(-7.25), T(3.5));
  std::vector<C> in(static_cast<size_t>(size), canary), out(in);
  const std::vector<cld> x = test::random_complex(static_cast<size_t>(c.n), fwd ? 11 : 12);
  for (int64_t k = 0; k < c.n; ++k)
    in[c.in_off + k] = C(static_cast<T>(x[k].real()), static_cast<T>(x[k].imag()));
  const std::vector<C> before = in;
  void* second = same_array ? in.data() : c.in_place ? nullptr : out.data();
  ASSERT_EQ((fwd ? d->compute_fwd : d->compute_bwd)(d, in.data(), second, nullptr, nullptr), PELX_STATUS_OK);
  const std::vector<C>& result = in_place ? in : out;
  const int64_t at = in_place ? c.in_off : c.out_off;
  std::vector<cld> xt(static_cast<size_t>(c.n)), ref(xt.size());
  std::vector<C> got(xt.size());
  for (int64_t k = 0; k < c.n; ++k) xt[k] = cld(before[c.in_off + k].real(), before[c.in_off + k].imag());
  test::reference_dft_1d(c.n, xt.data(), ref.data(), fwd ? -1 : 1);
  const double scale = fwd ? c.fwd_scale : c.bwd_scale;
  for (int64_t k = 0; k < c.n; ++k) {
    ref[k] *= static_cast<long double>(scale);
    got[k] = result[at + k];
  }
  EXPECT_LE(test::rel_l2_error(got.data(), ref.data(), got.size()),
            test::error_bound(static_cast<size_t>(c.n), c.single, c_bound))
      << (fwd ? "forward" : "backward");
  for (int64_t i = 0; i < size; ++i)
    if (i < at || i >= at + c.n) {
      ASSERT_EQ(result[i], in_place ? before[i] : canary) << "element " << i;
    }
  if (!in_place) {
    EXPECT_EQ(in, before) << "out-of-place input changed";
  }
}

void check_both(Descriptor* d, const Config& c, bool same_array = false) {
  for (const bool fwd : {true, false}) {
    if (c.single)
      check_direction<float>(d, c, fwd, same_array);
    else
      check_direction<double>(d, c, fwd, same_array);
  }
}

std::string describe(const Config& c) {
  return std::string(c.single ? "single" : "double") + " n=" + std::to_string(c.n) +
         (c.in_place ? " in place" : " out of place") + " scales " + std::to_string(c.fwd_scale) + "/" +
         std::to_string(c.bwd_scale);
}

// ---- transforms through the 1-D create forms ----

const Config kConfigs[] = {
    // single, n, in place, offsets in/out, scales fwd/bwd
    {false, 4097, true, 0, 0, 1, 1.0 / 4097},  // n1 = 17: column tails in both stages
    {true, 4097, false, 3, 5, -8, 1},          // a negative scale rides on the cube roots
    {false, 4100, false, 2, 7, 0, 1},          // n1 = 50, n2 = 82; scale 0: zeros
    {true, 4100, true, 4, 4, 1.0 / 4100, 1},
    {false, 4168, false, 0, 0, -8, 1.0 / 4168},  // n1 = 8: no stage-one tail
    {true, 4168, true, 1, 0, 1, 0},
    {false, 4692, true, 6, 0, 1, -8},  // n1 = 68, n2 = 69
    {true, 4692, false, 0, 9, 1, 1},
    {false, 36891, false, 1, 2, 1, 1},  // n1 = 9, n2 = 4099
    {true, 36891, true, 0, 0, 1, 1.0 / 36891},
};

TEST_P(FourStep, TakenWhereListedAndMatchesTheReference) {
  const Level& l = GetParam();
  for (const Config& c : kConfigs) {
    SCOPED_TRACE(describe(c));
    Descriptor* d = make(l, c);
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    const BackendEntry* fourstep = c.single ? l.fourstep_s : l.fourstep_d;
    if (fourstep != nullptr) {
      EXPECT_EQ(d->backend, fourstep);
      EXPECT_EQ(d->threads_used, 1);
      EXPECT_EQ(d->data_ptr_count, c.in_place ? 1 : 2);
      EXPECT_EQ(d->work_size, 0);
      EXPECT_EQ(d->compute_fwd_1d_d, l.dim_fwd);
      EXPECT_EQ(d->compute_bwd_1d_d, l.dim_bwd);
      EXPECT_EQ(d->compute_fwd_1d_s, l.dim_fwd);
      EXPECT_EQ(d->compute_bwd_1d_s, l.dim_bwd);
    }
    check_both(d, c);
    d->destroy_fn(d);
  }
}

// 3145728 = 1536 x 2048: stage two gathers its columns (n2 a power of two
// up to 2048), stage one reads them directly (n1 not a power of two). One
// precision and placement a level, to keep the suite short.
TEST_P(FourStep, LongLengthGathersStageTwo) {
  const Level& l = GetParam();
  if (l.fourstep_d == nullptr) return;
  for (const Config& c : {l.code == 7 ? Config{false, 3145728, false, 0, 0, 1, 1.0 / 3145728}
                                      : Config{true, 3145728, true, 0, 0, 1, 1}}) {
    SCOPED_TRACE(describe(c));
    Descriptor* d = make(l, c);
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    ASSERT_EQ(d->backend, c.single ? l.fourstep_s : l.fourstep_d);
    check_both(d, c);
    d->destroy_fn(d);
  }
}

// An out-of-place descriptor called with one array computes in place (the
// staged path: its column sub-descriptor writes at the out-of-place
// stride), from the input offset.
TEST_P(FourStep, OutOfPlaceDescriptorGivenOneArray) {
  const Level& l = GetParam();
  if (l.fourstep_d == nullptr) return;
  for (const Config& c : {Config{false, 4097, false, 3, 8, 1, 1}, Config{true, 4097, false, 2, 0, 1, 1},
                          Config{false, 4692, false, 0, 5, -8, 1}}) {
    SCOPED_TRACE(describe(c));
    Descriptor* d = make(l, c);
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    ASSERT_EQ(d->backend, c.single ? l.fourstep_s : l.fourstep_d);
    check_both(d, c, true);
    d->destroy_fn(d);
  }
}

// ---- acceptance and plan ----

TEST_P(FourStep, DeclinesWhatItCannotServe) {
  const Level& l = GetParam();
  if (l.fourstep_d == nullptr) return;
  struct Case {
    bool single;
    int64_t n, count, stride;
    bool split;
    int32_t expected;
  };
  const Case cases[] = {
      {false, 4095, 1, 1, false, PELX_BACKEND_DECLINED},  // too short
      {false, 4096, 1, 1, false, PELX_BACKEND_DECLINED},  // 4096, 8192, 16384 need threads
      {false, 8192, 1, 1, false, PELX_BACKEND_DECLINED},
      {true, 16384, 1, 1, false, PELX_BACKEND_DECLINED},
      {false, 8198, 1, 1, false, PELX_BACKEND_DECLINED},   // n1 = 2
      {false, 10007, 1, 1, false, PELX_BACKEND_DECLINED},  // prime
      {false, 4124, 1, 1, false, 0},                       // n1 = 4: double only
      {true, 4124, 1, 1, false, PELX_BACKEND_DECLINED},
      {true, 4105, 1, 1, false, PELX_BACKEND_DECLINED},   // n1 = 5
      {false, 4097, 2, 1, false, PELX_BACKEND_DECLINED},  // two transforms
      {false, 4097, 1, 2, false, PELX_BACKEND_DECLINED},  // a stride
      {true, 4097, 1, 1, true, PELX_BACKEND_DECLINED},    // split storage
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.single ? "single" : "double") << " n=" << c.n << " count="
                                      << c.count << " stride=" << c.stride << (c.split ? " split" : ""));
    Descriptor* d = nullptr;
    ASSERT_EQ((c.single ? l.complex_s : l.complex_d)(&d, c.n), 0);
    desc_install_threading_ops(d);
    const int64_t s[2] = {0, c.stride};
    ASSERT_EQ(d->methods->set_in_strides(d, s), 0);
    ASSERT_EQ(d->methods->set_out_strides(d, s), 0);
    ASSERT_EQ(d->methods->set_batch(d, c.count), 0);
    ASSERT_EQ(d->methods->set_in_distance(d, c.n * c.stride), 0);
    ASSERT_EQ(d->methods->set_out_distance(d, c.n * c.stride), 0);
    if (c.split) d->complex_layout = PELX_LAYOUT_SPLIT;
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    const BackendEntry* e = c.single ? l.fourstep_s : l.fourstep_d;
    const BackendEntry* before = d->backend;
    EXPECT_EQ(e->try_commit(e, d), c.expected);
    if (c.expected == PELX_BACKEND_DECLINED) {
      EXPECT_EQ(d->backend, before);
    } else {
      EXPECT_EQ(d->backend, e);
    }
    d->destroy_fn(d);
  }
}

std::string name_of(Descriptor* d) {
  char name[11] = {};
  std::memcpy(name, d->name, 10);
  return std::string(name, strnlen(name, 10));
}

int64_t stride_of(Descriptor* d) {
  int64_t s[2] = {-1, -1};
  EXPECT_EQ(d->methods->get_in_strides(d, s), 0);
  return s[1];
}

TEST_P(FourStep, PlanOf4097And3145728) {
  const Level& l = GetParam();
  if (l.fourstep_d == nullptr) return;
  {
    Descriptor* d = make(l, {false, 4097, true, 0, 0, 1, 1});
    ASSERT_EQ(d->methods->commit(d), 0);
    ASSERT_EQ(d->backend, l.fourstep_d);
    const FourStepPlan<double>& p = plan_of<double>(d);
    EXPECT_EQ(p.n, 4097);
    EXPECT_EQ(p.n1, 17);
    EXPECT_EQ(p.n2, 241);
    EXPECT_EQ(p.col_block, 20);
    EXPECT_EQ(p.threads, 1);
    EXPECT_EQ(p.stage1_row_desc, nullptr);
    ASSERT_NE(p.stage1_col_desc, nullptr);
    ASSERT_NE(p.stage1_col_tail_desc, nullptr);
    ASSERT_NE(p.stage1_block_tail_desc, nullptr);
    ASSERT_NE(p.stage2_tail_desc, nullptr);
    EXPECT_EQ(name_of(p.stage1_col_desc), "1D_LRG|ce");
    EXPECT_EQ(name_of(p.stage1_col_tail_desc), "1D_LRG|cte");
    EXPECT_EQ(name_of(p.stage1_block_tail_desc), "1D_LRG|ctb");
    EXPECT_EQ(name_of(p.stage2_desc), "1D_LRG|c");
    EXPECT_EQ(p.stage1_col_tail_desc->transform_count, 1);
    EXPECT_EQ(p.stage2_tail_desc->transform_count, 1);
    EXPECT_EQ(p.stage1_col_desc->placement, PELX_PLACE_OUTOFPLACE);
    EXPECT_EQ(p.stage1_col_desc->thread_limit, 1);
    EXPECT_EQ(stride_of(p.stage1_col_desc), 17);
    EXPECT_EQ(stride_of(p.stage2_desc), 241);
    d->destroy_fn(d);
  }
  for (const bool single : {false, true}) {
    Descriptor* d = make(l, {single, 3145728, false, 0, 0, 1, 1});
    ASSERT_EQ(d->methods->commit(d), 0);
    ASSERT_EQ(d->backend, single ? l.fourstep_s : l.fourstep_d);
    const int64_t group = single ? 8 : 4;
    Descriptor* stage2 = single ? plan_of<float>(d).stage2_desc : plan_of<double>(d).stage2_desc;
    EXPECT_EQ(stride_of(stage2), group);
    EXPECT_EQ(stage2->transform_count, group);
    d->destroy_fn(d);
  }
}

// The tables' angles come from i^2 mod 2N: at the far end of the table of
// N = 4 x 1000003 (double) and 8 x 1000003 (single) the entries still hold
// exp(-+i pi i^2 / N) to the precision's last bits; a scale of -8 makes every
// entry twice the unscaled one, negated.
TEST_P(FourStep, ChirpTablesReduceTheAngle) {
  const Level& l = GetParam();
  if (l.fourstep_d == nullptr) return;
  for (const bool single : {false, true}) {
    const int64_t n = single ? 8000024 : 4000012;
    Descriptor* d = make(l, {single, n, false, 0, 0, -8, 1});
    ASSERT_EQ(d->methods->commit(d), 0);
    ASSERT_EQ(d->backend, single ? l.fourstep_s : l.fourstep_d);
    const int64_t n1 = single ? plan_of<float>(d).n1 : plan_of<double>(d).n1;
    const int64_t n2 = single ? plan_of<float>(d).n2 : plan_of<double>(d).n2;
    ASSERT_EQ(n1 * n2, n);
    for (const int64_t i : {int64_t{0}, int64_t{1}, n2 / 3, n1 + n2 - 2}) {
      const long double g = static_cast<long double>((static_cast<unsigned __int128>(i) * i) % (2 * n));
      const long double theta = 3.14159265358979323846264338327950288L * g / n;
      for (const int dir : {0, 1}) {
        const long double sign = dir == 0 ? -1 : 1, scale = dir == 0 ? -2 : 1;
        const cld want(scale * std::cos(theta), scale * sign * std::sin(theta));
        cld got;
        if (single) {
          const float* t = dir == 0 ? plan_of<float>(d).chirp_fwd : plan_of<float>(d).chirp_bwd;
          got = cld(t[2 * i], t[2 * i + 1]);
        } else {
          const double* t = dir == 0 ? plan_of<double>(d).chirp_fwd : plan_of<double>(d).chirp_bwd;
          got = cld(t[2 * i], t[2 * i + 1]);
        }
        EXPECT_LE(std::abs(got - want), single ? 2e-6L : 8e-15L) << "i=" << i << " direction " << dir;
      }
    }
    d->destroy_fn(d);
  }
}

// ---- failures ----

int32_t fails(Descriptor*, void*, void*, void*, void*) { return PELX_STATUS_INTERNAL; }

// Scratch that cannot be had: 1 with the arrays untouched; memory at commit:
// 1 and no state; a sub-transform's failing status comes through.
TEST_P(FourStep, FailuresAreAnswered) {
  const Level& l = GetParam();
  if (l.fourstep_d == nullptr) return;
  use_arenas();
  for (const bool in_place : {false, true}) {
    Descriptor* d = make(l, {false, 4097, in_place, 0, 0, 1, 1});
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    ASSERT_EQ(d->backend, l.fourstep_d);
    std::vector<std::complex<double>> in(4097, {1, 2}), out(4097, {-3, -4});
    const int32_t scratch = record_.scratch.offset;
    record_.scratch.offset = INT32_MAX - 8;
    EXPECT_EQ(d->compute_fwd(d, in.data(), in_place ? nullptr : out.data(), nullptr, nullptr),
              PELX_STATUS_NO_MEMORY);
    EXPECT_EQ(in, std::vector<std::complex<double>>(4097, {1, 2}));
    EXPECT_EQ(out, std::vector<std::complex<double>>(4097, {-3, -4}));
    record_.scratch.offset = scratch;

    FourStepPlan<double>& p = plan_of<double>(d);
    const ComputeFn kept = p.stage2_desc->compute_bwd;
    p.stage2_desc->compute_bwd = fails;
    EXPECT_EQ(d->compute_bwd(d, in.data(), in_place ? nullptr : out.data(), nullptr, nullptr),
              PELX_STATUS_INTERNAL);
    p.stage2_desc->compute_bwd = kept;
    Descriptor* first = in_place ? p.stage1_col_desc : p.stage1_col_tail_desc;
    const ComputeFn kept1 = first->compute_fwd;
    first->compute_fwd = fails;
    EXPECT_EQ(d->compute_fwd(d, in.data(), in_place ? nullptr : out.data(), nullptr, nullptr),
              PELX_STATUS_INTERNAL);
    first->compute_fwd = kept1;

    const int32_t general = record_.general.offset;
    record_.general.offset = INT32_MAX - 8;
    EXPECT_EQ(l.fourstep_d->try_commit(l.fourstep_d, d), PELX_STATUS_NO_MEMORY);
    EXPECT_EQ(d->backend, l.fourstep_d);
    EXPECT_EQ(d->backend_state, nullptr);
    EXPECT_EQ(d->compute_fwd, nullptr);
    record_.general.offset = general;
    d->destroy_fn(d);
  }
}

// In the size-query mode a commit only makes its requests: the plan, two
// tables, the sub-descriptors (made and destroyed) and a compute's scratch
// of 3N elements; it installs nothing.
TEST_P(FourStep, SizeQueryMakesRequestsOnly) {
  const Level& l = GetParam();
  if (l.fourstep_d == nullptr) return;
  use_arenas();
  for (const bool single : {false, true}) {
    Descriptor* d = make(l, {single, 4097, false, 0, 0, 1, 1});
    ASSERT_EQ(d->methods->commit(d), 0);
    const BackendEntry* e = single ? l.fourstep_s : l.fourstep_d;
    const int32_t general = record_.general.offset, scratch = record_.scratch.offset;
    record_.context.mode = kSvcCtxArena;
    EXPECT_EQ(e->try_commit(e, d), 0);
    record_.context.mode = kSvcCtxCallerBuffer;
    EXPECT_EQ(d->backend, e);
    EXPECT_EQ(d->backend_state, nullptr);
    EXPECT_EQ(d->compute_fwd, nullptr);
    EXPECT_EQ(d->commit_status, PELX_STATE_UNCOMMITTED);
    EXPECT_GT(record_.general.offset - general, 2 * (17 + 241) * (single ? 8 : 16));
    EXPECT_GE(record_.scratch.offset - scratch, 3 * 4097 * (single ? 8 : 16));
    d->destroy_fn(d);
  }
}

// ---- teams on real threads ----

// Committed for three threads (the column share W = col_block, the direct
// path) and run by a team of three; the same plan run by the one-thread
// layer (the staged path); both against a one-thread commit and the
// reference. 8192 is taken only with threads (n1 = 64: staged columns;
// n2 = 128: gathered stage two).
TEST_P(FourStep, TeamOfThreeMatchesOneThread) {
  const Level& l = GetParam();
  if (l.fourstep_d == nullptr) return;
  for (const Config& c : {Config{false, 4100, true, 0, 0, 1, 1}, Config{false, 4100, false, 1, 0, 0.5, 1},
                          Config{true, 4097, true, 0, 0, 1, 1}, Config{true, 4692, false, 0, 0, 1, 2},
                          Config{false, 8192, true, 0, 0, 1, 1}, Config{true, 8192, false, 0, 0, 1, 1}}) {
    SCOPED_TRACE(describe(c));
    const size_t size = static_cast<size_t>(c.n + 2);
    std::vector<std::complex<double>> x(size);
    for (size_t i = 0; i < size; ++i) x[i] = {std::sin(0.37 * i), std::cos(1.3 * i)};
    auto run = [&](Descriptor* d) {
      std::vector<std::complex<double>> y(size, {9, 9});
      if (c.single) {
        std::vector<std::complex<float>> a(x.begin(), x.end()), b(y.begin(), y.end());
        EXPECT_EQ(d->compute_fwd(d, a.data(), c.in_place ? nullptr : b.data(), nullptr, nullptr), 0);
        y.assign((c.in_place ? a : b).begin(), (c.in_place ? a : b).end());
      } else {
        std::vector<std::complex<double>> a = x;
        EXPECT_EQ(d->compute_fwd(d, a.data(), c.in_place ? nullptr : y.data(), nullptr, nullptr), 0);
        if (c.in_place) y = a;
      }
      return y;
    };
    std::vector<std::complex<double>> one_thread;
    if (c.n != 8192) {
      Descriptor* d = make(l, c);
      ASSERT_EQ(d->methods->commit(d), 0);
      one_thread = run(d);
      d->destroy_fn(d);
    }
    l.threading->thread_count = three;
    Descriptor* d = make(l, c);
    ASSERT_EQ(d->methods->commit(d), 0);
    l.threading->thread_count = saved_.thread_count;
    ASSERT_EQ(d->backend, c.single ? l.fourstep_s : l.fourstep_d);
    ASSERT_EQ(d->threads_used, 3);
    l.threading->run_single_b = run_team;
    std::vector<std::complex<double>> team = run(d);
    l.threading->run_single_b = saved_.run_single_b;
    std::vector<std::complex<double>> staged = run(d);
    d->destroy_fn(d);
    // Against the reference, and against each other.
    std::vector<cld> xt(static_cast<size_t>(c.n)), ref(xt.size());
    for (int64_t k = 0; k < c.n; ++k) {
      const std::complex<double> v = x[c.in_off + k];
      xt[k] = c.single ? cld(static_cast<float>(v.real()), static_cast<float>(v.imag()))
                       : cld(v.real(), v.imag());
    }
    test::reference_dft_1d(c.n, xt.data(), ref.data(), -1);
    for (cld& r : ref) r *= static_cast<long double>(c.fwd_scale);
    const int64_t at = c.in_place ? c.in_off : c.out_off;
    for (const std::vector<std::complex<double>>* r : {&team, &staged, &one_thread}) {
      if (r->empty()) continue;
      std::vector<cld> got(static_cast<size_t>(c.n));
      for (int64_t k = 0; k < c.n; ++k) got[k] = cld((*r)[at + k].real(), (*r)[at + k].imag());
      EXPECT_LE(test::rel_l2_error(got.data(), ref.data(), got.size()),
                test::error_bound(static_cast<size_t>(c.n), c.single, 10.0));
    }
    if (!one_thread.empty()) {
      EXPECT_EQ(staged, one_thread);
    }
  }
}

// A team whose stage one fails on one column group still meets at every
// barrier and answers the status.
TEST_P(FourStep, TeamPassesTheBarriersAfterAFailure) {
  const Level& l = GetParam();
  if (l.fourstep_d == nullptr) return;
  l.threading->thread_count = three;
  Descriptor* d = make(l, {false, 4097, true, 0, 0, 1, 1});
  ASSERT_EQ(d->methods->commit(d), 0);
  l.threading->thread_count = saved_.thread_count;
  ASSERT_EQ(d->backend, l.fourstep_d);
  Descriptor* tail = plan_of<double>(d).stage1_col_tail_desc;
  const ComputeFn kept = tail->compute_fwd;
  tail->compute_fwd = fails;
  l.threading->run_single_b = run_team;
  std::vector<std::complex<double>> x(4097, {1, 0});
  EXPECT_EQ(d->compute_fwd(d, x.data(), nullptr, nullptr, nullptr), PELX_STATUS_INTERNAL);
  l.threading->run_single_b = saved_.run_single_b;
  tail->compute_fwd = kept;
  d->destroy_fn(d);
}

// The row forms of stage one (n2 a multiple of 4096) on a plan made by hand
// for N = 4 x 4096: a committed row sub-descriptor of 4096 points, a stage-two
// sub-descriptor of four columns at stride 4096, and the forward table. The
// methods make such plans only from N = 2^24 on. Out of place and in place,
// on one thread and on a team of three.
TEST_P(FourStep, RowFormsOnAHandMadePlan) {
  const Level& l = GetParam();
  if (l.body_d == nullptr) return;
  constexpr int64_t n1 = 4, n2 = 4096, n = n1 * n2;
  FourStepPlan<double> p{};
  p.n = n;
  p.n1 = n1;
  p.n2 = n2;
  p.col_block = 4;
  p.threads = 1;
  ASSERT_EQ(l.complex_d(&p.stage1_row_desc, n2), 0);
  ASSERT_EQ(p.stage1_row_desc->methods->commit(p.stage1_row_desc), 0);
  ASSERT_EQ(l.complex_d(&p.stage2_desc, n1), 0);
  Descriptor* s2 = p.stage2_desc;
  const int64_t strides[2] = {0, n2};
  ASSERT_EQ(s2->methods->set_in_strides(s2, strides), 0);
  ASSERT_EQ(s2->methods->set_out_strides(s2, strides), 0);
  ASSERT_EQ(s2->methods->set_batch(s2, 4), 0);
  ASSERT_EQ(s2->methods->set_in_distance(s2, 1), 0);
  ASSERT_EQ(s2->methods->set_out_distance(s2, 1), 0);
  ASSERT_EQ(s2->methods->commit(s2), 0);
  std::vector<double> table(2 * (n1 + n2));
  for (int64_t i = 0; i < n1 + n2; ++i) {
    const long double theta = -3.14159265358979323846264338327950288L * ((i * i) % (2 * n)) / n;
    table[2 * i] = static_cast<double>(std::cos(theta));
    table[2 * i + 1] = static_cast<double>(std::sin(theta));
  }
  Descriptor outer{};
  outer.backend_state = &p;
  outer.placement = PELX_PLACE_OUTOFPLACE;
  const std::vector<cld> x = test::random_complex(static_cast<size_t>(n), 21);
  std::vector<cld> ref(x.size());
  test::reference_dft_1d(n, x.data(), ref.data(), -1);
  for (const bool in_place : {false, true})
    for (const bool team : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << (in_place ? "in place" : "out of place") << (team ? ", team" : ""));
      std::vector<std::complex<double>> a(x.begin(), x.end()), b(x.size(), {9, 9});
      FourStepArgs<double> args{&outer, reinterpret_cast<double*>(a.data()),
                                reinterpret_cast<double*>(in_place ? a.data() : b.data()), table.data(), 0};
      EXPECT_EQ(team ? run_team(3, l.body_d, &args) : l.body_d(nullptr, 0, 1, &args), 0);
      const std::vector<std::complex<double>>& y = in_place ? a : b;
      std::vector<cld> got(y.begin(), y.end());
      EXPECT_LE(test::rel_l2_error(got.data(), ref.data(), got.size()),
                test::error_bound(static_cast<size_t>(n), false, 10.0));
      if (!in_place) {
        EXPECT_EQ(a, std::vector<std::complex<double>>(x.begin(), x.end()));
      }
    }
  p.stage1_row_desc->destroy_fn(p.stage1_row_desc);
  s2->destroy_fn(s2);
}

// ---- the square in-place four-step (many-core level) ----

TEST_P(FourStep, SquareFourStepOnATeam) {
  const Level& l = GetParam();
  if (l.square_d == nullptr) return;
  for (const Config& c : {Config{false, 16384, true, 0, 0, 1, 1}, Config{false, 36864, true, 0, 0, 1, 1},
                          Config{true, 65536, true, 0, 0, 1, 1}, Config{true, 69696, true, 0, 0, 1, 1}}) {
    SCOPED_TRACE(describe(c));
    l.threading->thread_count = three;
    Descriptor* d = make(l, c);
    ASSERT_EQ(d->methods->commit(d), 0);
    l.threading->thread_count = saved_.thread_count;
    ASSERT_EQ(d->backend, c.single ? l.square_s : l.square_d);
    EXPECT_EQ(d->threads_used, 3);
    EXPECT_EQ(d->data_ptr_count, 1);
    EXPECT_EQ(d->work_size, 0);
    check_both(d, c);  // the one-thread layer: thread 0 of 1
    l.threading->run_single_b = run_team;
    check_both(d, c);
    l.threading->run_single_b = saved_.run_single_b;
    d->destroy_fn(d);
  }
}

TEST_P(FourStep, SquareFourStepDeclines) {
  const Level& l = GetParam();
  if (l.square_d == nullptr) return;
  struct Case {
    bool single;
    int64_t n;
    int32_t threads;
    bool in_place;
    double scale;
    int64_t offset;
    int32_t expected;
  };
  const Case cases[] = {
      {false, 16384, 2, true, 1, 0, 0},
      {false, 16129, 2, true, 1, 0, PELX_BACKEND_DECLINED},  // 127^2
      {false, 16900, 2, true, 1, 0, PELX_BACKEND_DECLINED},  // 130^2: side not a multiple of 4
      {false, 20000, 2, true, 1, 0, PELX_BACKEND_DECLINED},  // not a square
      {false, 16384, 1, true, 1, 0, PELX_BACKEND_DECLINED},  // one thread
      {false, 16384, 2, false, 1, 0, PELX_BACKEND_DECLINED},
      {false, 16384, 2, true, 0.5, 0, PELX_BACKEND_DECLINED},
      {false, 16384, 2, true, 1, 3, PELX_BACKEND_DECLINED},
      {true, 16384, 2, true, 1, 0, PELX_BACKEND_DECLINED},  // single: from 65536
      {true, 67600, 2, true, 1, 0, PELX_BACKEND_DECLINED},  // 260^2: side not a multiple of 8
      {true, 131072, 2, true, 1, 0, PELX_BACKEND_DECLINED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.single ? "single" : "double") << " n=" << c.n << " threads=" << c.threads);
    Descriptor* d = make(l, {c.single, c.n, c.in_place, c.offset, c.offset, c.scale, 1});
    ASSERT_EQ(d->methods->commit(d), 0);
    d->threads_used = c.threads;
    const BackendEntry* e = c.single ? l.square_s : l.square_d;
    EXPECT_EQ(e->try_commit(e, d), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(d->backend, e);
    } else if (d->backend == e) {  // declined by the square test, after the release
      EXPECT_EQ(d->backend_state, nullptr);
    }
    d->destroy_fn(d);
  }
  // 128 x 128 on 64 threads: at most one thread a row group of four.
  Descriptor* d = make(l, {false, 16384, true, 0, 0, 1, 1});
  ASSERT_EQ(d->methods->commit(d), 0);
  d->threads_used = 64;
  ASSERT_EQ(l.square_d->try_commit(l.square_d, d), 0);
  EXPECT_EQ(d->threads_used, 32);
  d->destroy_fn(d);
}

INSTANTIATE_TEST_SUITE_P(Levels, FourStep, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& i) {
                           return "L" + std::to_string(i.param.code);
                         });

}  // namespace
}  // namespace pelx
