// The mixed-radix 1-D planner, white-box: the splits its factor search
// gives, the transforms it takes through the 1-D create forms at the levels
// that list it (and that the other levels do not reach it), its results
// against the reference, a failed work area, and the crew executor on real
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "src/interface/level_api.h"
#include "src/interface/threading_ops.h"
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

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  ThreadingOps* threading;
  CreateFn complex_d, complex_s;
  // Null where the level has no planner.
  const BackendEntry *planner_d, *planner_s;
  bool (*find_factors)(int64_t, MixedRadixSizeEntry*);
  void (*barrier)(TeamBarrier*, int64_t, int64_t);
};

#define COMMON(code)                                                               \
  code, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release, \
      &l##code::desc_threading_ops, l##code::desc_create_1d_complex_d, l##code::desc_create_1d_complex_s
#define PLANNER(code)                                                             \
  Level {                                                                         \
    COMMON(code), &l##code::m1d_mixradix_entry_d, &l##code::m1d_mixradix_entry_s, \
        l##code::m1d_mixradix_find_factors_d, l##code::m1d_team_barrier           \
  }
#define OTHER(code) \
  Level { COMMON(code), nullptr, nullptr, nullptr, nullptr }
const Level kLevels[] = {OTHER(0), OTHER(2), OTHER(3), PLANNER(4), PLANNER(5), PLANNER(6), PLANNER(7)};
#undef PLANNER
#undef OTHER
#undef COMMON

class Mixradix : public test::M1dLevelTest<Level> {
 protected:
  void SetUp() override {
    const Level& l = GetParam();
    if (!level_runs()) return;
    ASSERT_EQ(*l.context, nullptr);
    std::memset(&record_, 0, sizeof record_);
    ServiceContext* slot = nullptr;
    ASSERT_EQ(l.acquire(&slot, kSvcCtxCallerBuffer, arena_.data(), &record_), kSvcCtxOk);
    acquired_ = true;
    record_.scratch.buffer = scratch_.data();
    record_.scratch.offset = 0;
    ASSERT_NO_FATAL_FAILURE(install_threading(l.complex_d));
    l.threading->processor_count = one;
  }
  // The level's context over caller buffers (bump arenas), so that a test
  // can make the next allocation fail.
  std::vector<unsigned char> arena_ = std::vector<unsigned char>(16 << 20);
  std::vector<unsigned char> scratch_ = std::vector<unsigned char>(64 << 20);
  ServiceContextRecord record_;
};

// ---- the factor search ----

struct Split {
  int64_t n;
  int32_t count, f1, f2, f3;
};
const Split kSplits[] = {
    {6, 1, 6, 1, 1},        {24, 2, 6, 4, 1},       {25, 1, 25, 1, 1},     {90, 2, 10, 9, 1},
    {104, 2, 13, 8, 1},     {128, 2, 8, 16, 1},     {224, 2, 16, 14, 1},   {484, 3, 11, 11, 4},
    {550, 3, 10, 11, 5},    {864, 3, 12, 12, 6},    {4096, 3, 16, 16, 16}, {8192, 3, 32, 16, 16},
    {16875, 3, 27, 25, 25}, {65536, 3, 64, 32, 32},
};

TEST_P(Mixradix, FactorSearch) {
  const Level& l = GetParam();
  if (l.find_factors == nullptr) return;  // no planner here (see TakenWhereListed)
  for (const Split& s : kSplits) {
    MixedRadixSizeEntry e{};
    ASSERT_TRUE(l.find_factors(s.n, &e)) << s.n;
    EXPECT_EQ((std::vector<int32_t>{e.length, e.factor_count, e.factor1, e.factor2, e.factor3}),
              (std::vector<int32_t>{static_cast<int32_t>(s.n), s.count, s.f1, s.f2, s.f3}))
        << "n=" << s.n;
  }
  for (const int64_t n : {1, 2, 3, 4, 5, 17, 20, 68, 9000, 131072}) {
    MixedRadixSizeEntry e{};
    EXPECT_FALSE(l.find_factors(n, &e)) << n;
  }
}

// ---- transforms through the 1-D create forms ----

struct Config {
  bool single;
  int64_t n, count, in_stride, out_stride, in_off, out_off;
  bool in_place;
  double fwd_scale, bwd_scale;
  int64_t distance = 1;
};

Descriptor* make(const Level& l, const Config& c) {
  Descriptor* d = nullptr;
  EXPECT_EQ((c.single ? l.complex_s : l.complex_d)(&d, c.n), PELX_STATUS_OK);
  desc_install_threading_ops(d);
  test::set_layout(d, {c.in_off, c.in_stride, c.out_off, c.out_stride, c.count, c.distance, c.distance,
                       c.fwd_scale, c.bwd_scale, c.in_place});
  return d;
}

int64_t in_pos(const Config& c, int64_t t, int64_t k) { return c.in_off + t * c.distance + k * c.in_stride; }
int64_t out_pos(const Config& c, int64_t t, int64_t k) {
  return c.in_place ? in_pos(c, t, k) : c.out_off + t * c.distance + k * c.out_stride;
}

// One direction on random data among canaries: every transform against the
// reference, scaled (a NaN scale makes every result NaN); nothing outside
// the output positions changes.
template <class T>
void check_direction(Descriptor* d, const Config& c, bool fwd) {
  using C = std::complex<T>;
  const int64_t size = std::max(in_pos(c, c.count - 1, c.n - 1), out_pos(c, c.count - 1, c.n - 1)) + 9;
  const C canary(T(-7.25), T(3.5));
  std::vector<C> in(static_cast<size_t>(size), canary), out(in);
  const std::vector<cld> x = test::random_complex(static_cast<size_t>(c.n * c.count), fwd ? 5 : 6);
  for (int64_t t = 0; t < c.count; ++t)
    for (int64_t k = 0; k < c.n; ++k)
      in[in_pos(c, t, k)] = C(static_cast<T>(x[t * c.n + k].real()), static_cast<T>(x[t * c.n + k].imag()));
  const std::vector<C> before = in;
  void* o = c.in_place ? nullptr : out.data();
  ASSERT_EQ((fwd ? d->compute_fwd : d->compute_bwd)(d, in.data(), o, nullptr, nullptr), PELX_STATUS_OK);
  std::vector<C>& result = c.in_place ? in : out;
  std::vector<bool> written(static_cast<size_t>(size), false);
  const double scale = fwd ? c.fwd_scale : c.bwd_scale;
  for (int64_t t = 0; t < c.count; ++t) {
    std::vector<cld> xt(static_cast<size_t>(c.n)), ref(xt.size());
    std::vector<C> got(xt.size());
    for (int64_t k = 0; k < c.n; ++k)
      xt[k] = cld(before[in_pos(c, t, k)].real(), before[in_pos(c, t, k)].imag());
    test::reference_dft_1d(c.n, xt.data(), ref.data(), fwd ? -1 : 1);
    for (int64_t k = 0; k < c.n; ++k) {
      ref[k] *= static_cast<long double>(scale);
      got[k] = result[out_pos(c, t, k)];
      written[out_pos(c, t, k)] = true;
      if (std::isnan(scale)) {
        ASSERT_TRUE(std::isnan(got[k].real()) && std::isnan(got[k].imag()));
      }
    }
    if (!std::isnan(scale)) {
      EXPECT_LE(test::rel_l2_error(got.data(), ref.data(), got.size()),
                test::error_bound(static_cast<size_t>(c.n), c.single, 10.0))
          << (fwd ? "forward" : "backward") << " transform " << t;
    }
  }
  for (int64_t i = 0; i < size; ++i) {
    if (!written[i]) {
      ASSERT_EQ(result[i], c.in_place ? before[i] : canary) << "element " << i;
    }
  }
  if (!c.in_place) {
    EXPECT_EQ(in, before) << "out-of-place input changed";
  }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const Config kConfigs[] = {
    // single, n, count, strides in/out, offsets in/out, in place, scales
    {false, 6, 1, 1, 1, 0, 0, true, 1, 1},              // one pass, in place
    {true, 64, 3, 3, 3, 2, 2, true, 0.5, 1},            // one pass, a partial group
    {false, 90, 5, 5, 7, 1, 3, false, 1, 1.0 / 90},     // two passes, a full group and one more
    {true, 90, 9, 9, 9, 0, 0, true, 1, kNaN},           // single: a group of eight and one more
    {false, 252, 4, 4, 4, 0, 0, false, 2, 1},           // output rows as the work area
    {true, 252, 8, 8, 8, 0, 0, false, 1, 1},            // the same, eight floats a row
    {false, 256, 2, 2, 2, 0, 0, true, 1, 1},            // work area from the scratch allocator
    {false, 280, 7, 7, 8, 0, 5, false, 1, 1},           // three passes, 8 x 7 x 5
    {true, 484, 11, 11, 12, 4, 0, false, -8, 1},        // 11 x 11 x 4
    {false, 4096, 2, 2, 2, 0, 0, true, 1, 1.0 / 4096},  // 16 x 16 x 16 (a table row at the many-core level)
};

TEST_P(Mixradix, TakenWhereListedAndMatchesTheReference) {
  const Level& l = GetParam();
  for (const Config& c : kConfigs) {
    SCOPED_TRACE(::testing::Message() << (c.single ? "single" : "double") << " n=" << c.n << " count="
                                      << c.count << (c.in_place ? " in place" : " out of place"));
    Descriptor* d = make(l, c);
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    const BackendEntry* planner = c.single ? l.planner_s : l.planner_d;
    if (planner != nullptr) {
      EXPECT_EQ(d->backend, planner);
      EXPECT_EQ(d->threads_used, 1);
      EXPECT_EQ(d->work_size, 0);
      EXPECT_EQ(d->data_ptr_count, c.in_place ? 1 : 2);
    } else {
      for (const BackendEntry* e :
           {&l4::m1d_mixradix_entry_d, &l5::m1d_mixradix_entry_d, &l6::m1d_mixradix_entry_d,
            &l7::m1d_mixradix_entry_d, &l4::m1d_mixradix_entry_s, &l5::m1d_mixradix_entry_s,
            &l6::m1d_mixradix_entry_s, &l7::m1d_mixradix_entry_s})
        EXPECT_NE(d->backend, e);
    }
    for (const bool fwd : {true, false}) {
      if (c.single)
        check_direction<float>(d, c, fwd);
      else
        check_direction<double>(d, c, fwd);
    }
    d->destroy_fn(d);
  }
}

// Distance 0 (the default of one transform) and split storage are declined.
TEST_P(Mixradix, DeclinesOtherLayouts) {
  const Level& l = GetParam();
  if (l.planner_d == nullptr) return;
  for (const bool single : {false, true}) {
    const BackendEntry* planner = single ? l.planner_s : l.planner_d;
    Descriptor* d = make(l, {single, 90, 1, 1, 1, 0, 0, true, 1, 1, 0});
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    EXPECT_NE(d->backend, planner);
    const BackendEntry* before = d->backend;
    EXPECT_EQ(planner->try_commit(planner, d), PELX_BACKEND_DECLINED);
    EXPECT_EQ(d->backend, before);
    d->destroy_fn(d);
    d = make(l, {single, 17, 4, 4, 4, 0, 0, true, 1, 1});
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    EXPECT_NE(d->backend, planner);
    d->destroy_fn(d);
  }
}

// A work area that cannot be had: 1, the output untouched; an allocation
// failure at commit answers 1 and leaves no state.
TEST_P(Mixradix, FailedAllocationsAnswerOne) {
  const Level& l = GetParam();
  if (l.planner_d == nullptr) return;
  for (const bool single : {false, true}) {
    const BackendEntry* planner = single ? l.planner_s : l.planner_d;
    Descriptor* d = make(l, {single, 280, 2, 2, 2, 0, 0, false, 1, 1});
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    ASSERT_EQ(d->backend, planner);
    std::vector<std::complex<double>> in(560, {1, 2}), out(560, {-3, -4});
    const int32_t scratch = record_.scratch.offset;
    record_.scratch.offset = INT32_MAX - 8;
    EXPECT_EQ(d->compute_fwd(d, in.data(), out.data(), nullptr, nullptr), PELX_STATUS_NO_MEMORY);
    EXPECT_EQ(out, std::vector<std::complex<double>>(560, {-3, -4}));
    record_.scratch.offset = scratch;
    const int32_t general = record_.general.offset;
    record_.general.offset = INT32_MAX - 8;
    EXPECT_EQ(planner->try_commit(planner, d), PELX_STATUS_NO_MEMORY);
    EXPECT_EQ(d->backend, planner);
    EXPECT_EQ(d->backend_state, nullptr);
    EXPECT_EQ(d->compute_fwd, nullptr);
    record_.general.offset = general;
    EXPECT_EQ(planner->uncommit(planner, d), PELX_STATUS_OK);
    d->destroy_fn(d);
  }
}

// In the size-query mode a commit only makes its requests (the plan, the
// twiddle tables and a compute's work area of 64 bytes a point) and
// installs nothing.
TEST_P(Mixradix, SizeQueryMakesRequestsOnly) {
  const Level& l = GetParam();
  if (l.planner_d == nullptr) return;
  for (const bool single : {false, true}) {
    const BackendEntry* planner = single ? l.planner_s : l.planner_d;
    Descriptor* d = make(l, {single, 280, 2, 2, 2, 0, 0, false, 1, 1});
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    ASSERT_EQ(d->backend, planner);
    const int32_t general = record_.general.offset, scratch = record_.scratch.offset;
    record_.context.mode = kSvcCtxArena;
    EXPECT_EQ(planner->try_commit(planner, d), PELX_STATUS_OK);
    record_.context.mode = kSvcCtxCallerBuffer;
    EXPECT_EQ(d->backend, planner);
    EXPECT_EQ(d->backend_state, nullptr);
    EXPECT_EQ(d->compute_fwd, nullptr);
    EXPECT_EQ(d->commit_status, PELX_STATE_UNCOMMITTED);
    // 8 x 7 x 5: tables of 8 x 6 and 56 x 4 roots.
    const int32_t element = single ? 8 : 16;
    EXPECT_GE(record_.general.offset - general, (8 * 6 + 56 * 4) * element);
    EXPECT_EQ(record_.scratch.offset - scratch, 64 * 280);
    d->destroy_fn(d);
  }
}

int32_t eight() { return 8; }
int32_t sixteen() { return 16; }

// The thread count of a commit: at most one a processor when the data are
// small, never more than the groups; the many-core level keeps a count of
// twice the groups or more.
TEST_P(Mixradix, CommitLowersTheThreadCount) {
  const Level& l = GetParam();
  if (l.planner_d == nullptr) return;
  struct Case {
    int32_t (*processors)();
    int32_t expected, expected_many_core;
  };
  // Double, 90 points, 5 transforms in place: 2 groups, 7200 bytes; 8 threads.
  for (const Case& c : {Case{sixteen, 2, 8}, Case{one, 1, 8}}) {
    l.threading->thread_count = eight;
    l.threading->processor_count = c.processors;
    Descriptor* d = make(l, {false, 90, 5, 5, 5, 0, 0, true, 1, 1});
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    l.threading->thread_count = saved_.thread_count;
    l.threading->processor_count = one;
    ASSERT_EQ(d->backend, l.planner_d);
    EXPECT_EQ(d->threads_used, l.code == 6 ? c.expected_many_core : c.expected);
    d->destroy_fn(d);
  }
}

// ---- crews on real threads ----

// Runs the executor as `crews` crews of three threads each, every crew with
// its own barrier (one crew: the threads share the transforms by groups).
int64_t g_crews = 1;
constexpr int64_t kCrewThreads = 3;
int32_t run_crews(int64_t, int64_t, ScaledBody body, void* argument) {
  std::vector<TeamBarrier> barriers(static_cast<size_t>(g_crews));
  std::vector<int32_t> status(static_cast<size_t>(g_crews * kCrewThreads), -1);
  std::vector<std::thread> threads;
  for (int64_t g = 0; g < g_crews; ++g)
    for (int64_t t = 0; t < kCrewThreads; ++t)
      threads.emplace_back([&, g, t] {
        status[g * kCrewThreads + t] = body(&barriers[g], g_crews, g, kCrewThreads, t, argument);
      });
  for (std::thread& t : threads) t.join();
  for (const int32_t s : status)
    if (s != 0) return s;
  return 0;
}

TEST_P(Mixradix, CrewsOnThreeThreadsMatchOneThread) {
  const Level& l = GetParam();
  if (l.planner_d == nullptr) return;
  // The crew threads take scratch side by side; the fixture's caller-buffer
  // arenas serve one thread at a time, so this test runs on the level's own
  // heap context (the memory manager's per-thread pools).
  l.release();
  ASSERT_EQ(l.acquire(l.context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
  for (const Config& c :
       {Config{false, 280, 9, 9, 9, 0, 0, true, 0.5, 1}, Config{true, 90, 20, 20, 21, 0, 0, false, 1, 1},
        Config{false, 64, 5, 5, 5, 0, 0, false, 1, 1}}) {
    std::vector<std::complex<double>> x(static_cast<size_t>(c.n * std::max(c.in_stride, c.out_stride) + 64));
    for (size_t i = 0; i < x.size(); ++i) x[i] = {std::sin(0.37 * i), std::cos(1.3 * i)};
    std::vector<std::vector<std::complex<double>>> results;
    for (const int64_t crews : {0, 1, 3}) {  // 0: the one-thread road
      Descriptor* d = make(l, c);
      ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
      ASSERT_EQ(d->backend, c.single ? l.planner_s : l.planner_d);
      g_crews = crews;
      if (crews > 0) {
        d->threads_used = 3;
        l.threading->run_single_scaled = run_crews;
      }
      std::vector<std::complex<double>> y(x.size(), {9, 9});
      if (c.single) {
        std::vector<std::complex<float>> a(x.begin(), x.end()), b(y.begin(), y.end());
        ASSERT_EQ(d->compute_fwd(d, a.data(), c.in_place ? nullptr : b.data(), nullptr, nullptr), 0);
        y.assign((c.in_place ? a : b).begin(), (c.in_place ? a : b).end());
      } else {
        std::vector<std::complex<double>> a = x;
        ASSERT_EQ(d->compute_fwd(d, a.data(), c.in_place ? nullptr : y.data(), nullptr, nullptr), 0);
        if (c.in_place) y = a;
      }
      results.push_back(y);
      l.threading->run_single_scaled = saved_.run_single_scaled;
      d->destroy_fn(d);
    }
    EXPECT_EQ(results[1], results[0]) << "n=" << c.n << ", one crew";
    EXPECT_EQ(results[2], results[0]) << "n=" << c.n << ", three crews";
  }
}

// The barrier on three threads: nobody leaves a meeting before all came.
TEST_P(Mixradix, TeamBarrierHoldsEveryThread) {
  const Level& l = GetParam();
  if (l.barrier == nullptr) return;
  TeamBarrier b{};
  std::vector<int64_t> done(3, 0);
  std::vector<std::thread> threads;
  bool ok = true;
  for (int64_t t = 0; t < 3; ++t)
    threads.emplace_back([&, t] {
      for (int64_t round = 1; round <= 200; ++round) {
        __atomic_store_n(&done[t], round, __ATOMIC_RELEASE);
        l.barrier(&b, 3, t);
        for (int64_t u = 0; u < 3; ++u)
          if (__atomic_load_n(&done[u], __ATOMIC_ACQUIRE) < round)
            __atomic_store_n(&ok, false, __ATOMIC_RELAXED);
        l.barrier(&b, 3, t);
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(b.arrivals, 2 * 400);
  EXPECT_EQ(b.release_mark, 2 * 400);
}

INSTANTIATE_TEST_SUITE_P(Levels, Mixradix, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& i) {
                           return "L" + std::to_string(i.param.code);
                         });

}  // namespace
}  // namespace pelx
