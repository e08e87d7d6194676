// White-box tests of the huge-length path: the split of the length and the
// padded distances (no data allocated), the quadratic-phase table, the three
// routes of the compute in both directions and precisions against the
// long-double reference, the plan's work matrix shared by two threads,
// failing allocations and failing sub-transforms, and a length beyond the
// per-dimension limits through the descriptor's own calls. Every level's
// copy runs at every level the host supports (levels 6 and 7 through the
// emulated build here).
#include <gtest/gtest.h>
#include <sys/sysinfo.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <ostream>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/descriptor/descriptor.h"
#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/huge/huge_api.h"
#include "src/interface/level_api.h"
#include "src/interface/threading_ops.h"
#include "src/service/service_context.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;
using CreateFn = int32_t (*)(Descriptor**, int32_t, const int64_t*);

struct Level : test::LevelCore {
  CreateFn create_d, create_s;
  int32_t (*setup_d)(Descriptor*, Descriptor*);
  int32_t (*setup_s)(Descriptor*, Descriptor*);
  DimComputeFn fwd_d, bwd_d, fwd_s, bwd_s;
  bool (*split)(int64_t, int64_t, int64_t*, int64_t*);
  int64_t (*ceil_sqrt)(int64_t);
  int64_t (*padded_d)(int64_t);
  int64_t (*padded_s)(int64_t);
};

#define PELX_TEST_LEVEL(code)                                                                        \
  Level {                                                                                            \
    PELX_TEST_LEVEL_CORE(code), l##code::desc_create_complex_d, l##code::desc_create_complex_s,      \
        l##code::huge_setup_d, l##code::huge_setup_s, l##code::huge_compute_fwd_d,                   \
        l##code::huge_compute_bwd_d, l##code::huge_compute_fwd_s, l##code::huge_compute_bwd_s,       \
        l##code::huge_split, l##code::huge_ceil_sqrt, l##code::huge_padded_d, l##code::huge_padded_s \
  }
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

int64_t floor_log2(int64_t n) { return 63 - __builtin_clzll(static_cast<uint64_t>(n)); }

// ---- allocation accounting: the level's general and scratch allocators ----

struct Accounts {
  int64_t taken = 0, given_back = 0, fail_at = -1;
};
Accounts g_general, g_scratch;
const AllocatorOps* g_general_ops = nullptr;
const AllocatorOps* g_scratch_ops = nullptr;

bool fails(Accounts& a) {
  if (a.taken == a.fail_at) {
    a.fail_at = -1;
    return true;
  }
  ++a.taken;
  return false;
}
void* general_alloc(uint64_t size, int32_t alignment, AllocatorObject* object) {
  return fails(g_general) ? nullptr : g_general_ops->alloc(size, alignment, object);
}
void* general_calloc(uint64_t count, uint64_t size, int32_t alignment, AllocatorObject* object) {
  return fails(g_general) ? nullptr : g_general_ops->calloc(count, size, alignment, object);
}
void general_free(void* p, AllocatorObject* object) {
  if (p != nullptr) ++g_general.given_back;
  g_general_ops->free(p, object);
}
void* scratch_alloc(uint64_t size, int32_t alignment, AllocatorObject* object) {
  return fails(g_scratch) ? nullptr : g_scratch_ops->scratch_alloc(size, alignment, object);
}
void scratch_free(void* p, AllocatorObject* object) {
  if (p != nullptr) ++g_scratch.given_back;
  g_scratch_ops->scratch_free(p, object);
}

class HugeAtLevel : public test::LevelContextTest<Level> {
 protected:
  void SetUp() override {
    test::LevelContextTest<Level>::SetUp();
    if (!acquired_) return;
    ServiceContext* context = *GetParam().context;
    g_general_ops = context->general->ops;
    g_scratch_ops = context->scratch->ops;
    general_ = *g_general_ops;
    scratch_ = *g_scratch_ops;
    general_.alloc = general_alloc;
    general_.calloc = general_calloc;
    general_.free = general_free;
    scratch_.scratch_alloc = scratch_alloc;
    scratch_.scratch_free = scratch_free;
    context->general->ops = &general_;
    context->scratch->ops = &scratch_;
    g_general = {};
    g_scratch = {};
  }
  void TearDown() override {
    if (acquired_) {
      ServiceContext* context = *GetParam().context;
      context->general->ops = g_general_ops;
      context->scratch->ops = g_scratch_ops;
      EXPECT_EQ(g_scratch.taken, g_scratch.given_back) << "scratch blocks not given back";
    }
    test::LevelContextTest<Level>::TearDown();
  }

 public:
  // A rank-1 complex descriptor of length n, not committed.
  template <class T>
  Descriptor* create(int64_t n) {
    const Level& l = GetParam();
    Descriptor* d = nullptr;
    EXPECT_EQ((std::is_same_v<T, double> ? l.create_d : l.create_s)(&d, 1, &n), PELX_STATUS_OK);
    if (d != nullptr) desc_install_threading_ops(d);
    return d;
  }
  // A committed rank-1 complex descriptor of length n on the huge-length
  // path. With the workspace avoided the commit takes the path from 2^16 on;
  // with it allowed only above the per-dimension limits, so below them the
  // plan (route A) is set up on the committed node here, unless `commit_only`.
  template <class T>
  Descriptor* make(int64_t n, bool avoid, bool in_place, double fwd_scale = 1.0, double bwd_scale = 1.0,
                   bool commit_only = false) {
    Descriptor* d = create<T>(n);
    if (d == nullptr) return nullptr;
    d->workspace = avoid ? PELX_POLICY_AVOID : PELX_POLICY_ALLOW;
    d->placement = in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE;
    EXPECT_EQ(d->methods->set_scale(d, fwd_scale, PELX_CFG_FWD_SCALE), PELX_STATUS_OK);
    EXPECT_EQ(d->methods->set_scale(d, bwd_scale, PELX_CFG_BWD_SCALE), PELX_STATUS_OK);
    EXPECT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    if (!avoid && !commit_only && d->huge_plan == nullptr) {
      const Level& l = GetParam();
      EXPECT_EQ((std::is_same_v<T, double> ? l.setup_d : l.setup_s)(d, d), PELX_STATUS_OK);
    }
    EXPECT_NE(d->huge_plan, nullptr) << "length " << n << " did not take the huge-length path";
    return d;
  }
  template <class T>
  DimComputeFn entry(bool forward) const {
    const Level& l = GetParam();
    if constexpr (std::is_same_v<T, double>) {
      return forward ? l.fwd_d : l.bwd_d;
    } else {
      return forward ? l.fwd_s : l.bwd_s;
    }
  }

  AllocatorOps general_{}, scratch_{};
};

// ---- data and references ----

template <class T>
std::vector<std::complex<T>> data_of(int64_t n) {
  return test::convert<std::complex<T>>(test::random_complex(static_cast<size_t>(n), 4700 + n));
}

// The reference transform of data_of(n), by direction, computed once.
const std::vector<cld>& reference(int64_t n, bool forward) {
  static std::map<std::pair<int64_t, bool>, std::vector<cld>> cache;
  auto& r = cache[{n, forward}];
  if (r.empty()) {
    const std::vector<cld> x = test::random_complex(static_cast<size_t>(n), 4700 + n);
    r.resize(static_cast<size_t>(n));
    test::reference_dft_1d(n, x.data(), r.data(), forward ? -1 : 1);
  }
  return r;
}

// ---- the split, the padded distances and the rounded-up square root ----

TEST_P(HugeAtLevel, SplitsPaddingAndRoots) {
  const Level& l = GetParam();
  struct Split {
    int64_t n, n1, n2;
  };
  const Split splits[] = {
      {int64_t{1} << 27, 8192, 16384},
      {int64_t{1} << 28, 16384, 16384},
      {3 * (int64_t{1} << 24), 6144, 8192},
      {3 * (int64_t{1} << 25), 6144, 16384},
      {48828125, 3125, 15625},      // 5^11
      {60466176, 7776, 7776},       // 6^10
      {40353607, 2401, 16807},      // 7^9
      {100000000, 10000, 10000},    // 10^8
      {16777217, 673, 24929},       // 2^24 + 1 = 97 * 257 * 673
      {2 * 16777259, 2, 16777259},  // 2 * (2^24 + 43), a prime
      {151200, 252, 600},           // greedy, not the nearest pair 360 x 420
      {196608, 384, 512},           // 3 * 2^16
      {65536, 256, 256},
      {1000000, 1000, 1000},
      {3 * 65537, 3, 65537},
  };
  for (const Split& s : splits) {
    int64_t n1 = -1, n2 = -1;
    ASSERT_TRUE(l.split(s.n, floor_log2(s.n), &n1, &n2)) << s.n;
    EXPECT_EQ(n1, s.n1) << s.n;
    EXPECT_EQ(n2, s.n2) << s.n;
  }
  int64_t n1 = -1, n2 = -1;
  EXPECT_FALSE(l.split(65537, 16, &n1, &n2));
  EXPECT_FALSE(l.split(16777259, 24, &n1, &n2));
  EXPECT_EQ(n1, -1);
  EXPECT_EQ(n2, -1);

  const std::pair<int64_t, int64_t> padded_d[] = {{2, 4},       {8, 12},        {12, 12},
                                                  {13, 20},     {3125, 3132},   {6144, 6148},
                                                  {8192, 8196}, {15625, 15628}, {16777259, 16777260}};
  for (const auto& [n, ld] : padded_d) EXPECT_EQ(l.padded_d(n), ld) << n;
  const std::pair<int64_t, int64_t> padded_s[] = {{1, 8},     {8, 8},       {9, 24},        {24, 24},
                                                  {25, 40},   {256, 264},   {384, 392},     {512, 520},
                                                  {600, 600}, {1000, 1000}, {10000, 10008}, {16384, 16392}};
  for (const auto& [n, ld] : padded_s) EXPECT_EQ(l.padded_s(n), ld) << n;

  const std::pair<int64_t, int64_t> roots[] = {{1, 1},
                                               {2, 2},
                                               {16777216, 4096},
                                               {16777217, 4097},
                                               {196608, 444},
                                               {151200, 389},
                                               {(int64_t{1} << 62) - 1, int64_t{1} << 31}};
  for (const auto& [x, r] : roots) EXPECT_EQ(l.ceil_sqrt(x), r) << x;
  EXPECT_EQ(g_general.taken, 0) << "the split allocates nothing";
}

// ---- the table ----

template <class T>
void check_table(const HugePlan& p) {
  constexpr int64_t kM = std::is_same_v<T, double> ? 4 : 8;
  const T* t = static_cast<const T*>(p.twiddles);
  const T* w0 = t + 2 * kM;
  EXPECT_EQ(w0[0], T(1));
  EXPECT_EQ(w0[1], T(0));
  if constexpr (std::is_same_v<T, float>) {
    EXPECT_TRUE(std::signbit(w0[1])) << "single w[0] is (1, -0)";
  }
  for (int64_t m = 1; m <= kM; ++m) EXPECT_EQ(std::memcmp(w0 - 2 * m, w0 + 2 * m, 2 * sizeof(T)), 0) << m;
  const int64_t n = p.n1 * p.n2;
  for (const int64_t m : {int64_t{1}, p.n1, p.n1 + p.n2 - 1}) {
    const long double angle =
        -2 * std::acos(-1.0L) * static_cast<long double>((m * m) % (4 * n)) / (4.0L * n);
    EXPECT_NEAR(w0[2 * m], std::cos(angle), 4 * std::numeric_limits<T>::epsilon()) << m;
    EXPECT_NEAR(w0[2 * m + 1], std::sin(angle), 4 * std::numeric_limits<T>::epsilon()) << m;
  }
}

struct PlanCase {
  int64_t n;
  bool avoid;
  int64_t n1, n2, ld1, ld2;
};

template <class T>
void check_plan(HugeAtLevel& t, const PlanCase& c) {
  Descriptor* d = t.template make<T>(c.n, c.avoid, c.avoid);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->huge_plan, nullptr);
  const HugePlan& p = *static_cast<const HugePlan*>(d->huge_plan);
  EXPECT_EQ(p.n1, c.n1);
  EXPECT_EQ(p.n2, c.n2);
  EXPECT_EQ(p.ld1, c.ld1);
  EXPECT_EQ(p.ld2, c.ld2);
  EXPECT_EQ(p.col_desc == p.row_desc, c.n1 == c.n2) << "one sub-descriptor exactly when n1 = n2";
  EXPECT_EQ(p.avoid, c.avoid ? 1 : 0);
  EXPECT_EQ(p.work == nullptr, c.avoid) << "a work matrix exactly when workspace is allowed";
  EXPECT_NE(p.col_desc->state_flags & kStateHugeSubDesc, 0);
  EXPECT_EQ(p.col_desc->thread_limit, 1);
  check_table<T>(p);
  d->destroy_fn(d);
}

TEST_P(HugeAtLevel, PlanAndTable) {
  check_plan<double>(*this, {65536, false, 256, 256, 260, 260});
  check_plan<double>(*this, {65536, true, 256, 256, 260, 260});
  check_plan<float>(*this, {65536, true, 256, 256, 264, 264});
  check_plan<float>(*this, {3 * 65536, false, 384, 512, 392, 520});
  EXPECT_EQ(g_general.taken, g_general.given_back) << "the release frees everything the set-up took";

  // A prime length has no split and the node goes the ordinary way.
  Descriptor* prime = create<double>(65537);
  ASSERT_NE(prime, nullptr);
  prime->workspace = PELX_POLICY_AVOID;
  EXPECT_EQ(prime->methods->commit(prime), PELX_STATUS_OK);
  EXPECT_EQ(prime->huge_plan, nullptr);
  prime->destroy_fn(prime);
}

// ---- the routes ----

enum class Route { A_in, A_out, B, C };

template <class T>
void run_route(HugeAtLevel& t, int64_t n, Route route, bool forward, double scale) {
  using C = std::complex<T>;
  const bool avoid = route == Route::B || route == Route::C;
  const bool in_place = route == Route::A_in || route == Route::C;
  Descriptor* d = t.template make<T>(n, avoid, in_place, scale, scale);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->huge_plan, nullptr);
  const HugePlan& p = *static_cast<const HugePlan*>(d->huge_plan);
  ASSERT_EQ(p.avoid, avoid ? 1 : 0);
  const std::vector<C> x = data_of<T>(n);
  std::vector<C> a = x, b(static_cast<size_t>(n), C(T(-7), T(3)));
  ASSERT_EQ(t.template entry<T>(forward)(a.data(), in_place ? nullptr : b.data(), d, nullptr),
            PELX_STATUS_OK);
  const std::vector<C>& got = in_place ? a : b;
  if (!in_place) {
    EXPECT_EQ(std::memcmp(a.data(), x.data(), x.size() * sizeof(C)), 0) << "input changed";
  }
  if (std::isnan(scale)) {
    for (const C& v : got) ASSERT_TRUE(std::isnan(v.real()) && std::isnan(v.imag()));
  } else {
    std::vector<cld> ref = reference(n, forward);
    for (cld& v : ref) v *= static_cast<long double>(scale);
    EXPECT_TRUE(test::within_bound(got.data(), ref.data(), ref.size(), static_cast<size_t>(n)))
        << "n " << n << " route " << static_cast<int>(route) << (forward ? " forward" : " backward");
  }
  EXPECT_EQ(p.work_busy.load(), 0);
  d->destroy_fn(d);
}

template <class T>
void run_routes(HugeAtLevel& t, int64_t n, bool all_scales) {
  for (const Route route : {Route::A_in, Route::A_out, Route::B, Route::C}) {
    for (const bool forward : {true, false}) {
      for (const double scale : {1.0, 0.5, std::numeric_limits<double>::quiet_NaN()}) {
        if (!all_scales && scale != 1.0) continue;
        run_route<T>(t, n, route, forward, scale);
      }
    }
  }
}

// Small lengths, every scale: 256 x 256, 384 x 512, and 3 x 65537 (n1 = 3,
// no whole block of columns' rows).
TEST_P(HugeAtLevel, RoutesSmallLengths) {
  for (const int64_t n : {int64_t{65536}, int64_t{3} * 65536, int64_t{3} * 65537}) {
    run_routes<double>(*this, n, true);
    run_routes<float>(*this, n, true);
  }
}

// 1000 x 1000 and 1024 x 1024, scale 1.
TEST_P(HugeAtLevel, RoutesLargeLengths) {
  for (const int64_t n : {int64_t{1000000}, int64_t{1} << 20}) {
    run_routes<double>(*this, n, false);
    run_routes<float>(*this, n, false);
  }
}

// ---- the plan's work matrix and two threads ----

TEST_P(HugeAtLevel, BusyWorkMatrixIsLeftAlone) {
  using C = std::complex<double>;
  const int64_t n = 3 * 65536;
  Descriptor* d = make<double>(n, false, false);
  ASSERT_NE(d, nullptr);
  auto& p = *static_cast<HugePlan*>(d->huge_plan);
  const size_t matrix = static_cast<size_t>(p.n1 * p.ld2);
  std::memset(p.work, 0x5a, matrix * sizeof(C));
  p.work_busy.store(1);  // another call holds it
  std::vector<C> x = data_of<double>(n), y(static_cast<size_t>(n));
  ASSERT_EQ(entry<double>(true)(x.data(), y.data(), d, nullptr), PELX_STATUS_OK);
  EXPECT_TRUE(test::within_bound(y.data(), reference(n, true).data(), y.size(), y.size()));
  EXPECT_EQ(p.work_busy.load(), 1) << "a call that did not take the matrix does not give it back";
  const auto* bytes = static_cast<const unsigned char*>(p.work);
  bool untouched = true;
  for (size_t i = 0; i < matrix * sizeof(C); ++i) untouched = untouched && bytes[i] == 0x5a;
  EXPECT_TRUE(untouched);
  p.work_busy.store(0);
  d->destroy_fn(d);
}

// Two threads on one descriptor at once: one of them takes the plan's
// matrix, the other a scratch one; both right, work_busy 0 afterwards. (A
// plain two-thread run; no ThreadSanitizer build is needed.)
TEST_P(HugeAtLevel, TwoThreadsOnOneDescriptor) {
  using C = std::complex<double>;
  const int64_t n = 65536;
  Descriptor* d = make<double>(n, false, false);
  ASSERT_NE(d, nullptr);
  const DimComputeFn fwd = entry<double>(true);
  const std::vector<C> x = data_of<double>(n);
  std::atomic<int> go{0};
  std::vector<C> out[2] = {std::vector<C>(static_cast<size_t>(n)), std::vector<C>(static_cast<size_t>(n))};
  int32_t status[2] = {-1, -1};
  auto body = [&](int k) {
    std::vector<C> in = x;
    go.fetch_add(1);
    while (go.load() < 2) {
    }
    status[k] = PELX_STATUS_OK;
    for (int round = 0; round < 4 && status[k] == PELX_STATUS_OK; ++round)
      status[k] = fwd(in.data(), out[k].data(), d, nullptr);
  };
  // The scratch allocator is counted from both threads.
  ServiceContext* context = *GetParam().context;
  context->scratch->ops = g_scratch_ops;
  std::thread one(body, 0), two(body, 1);
  one.join();
  two.join();
  context->scratch->ops = &scratch_;
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(status[k], PELX_STATUS_OK);
    EXPECT_TRUE(test::within_bound(out[k].data(), reference(n, true).data(), out[k].size(), out[k].size()));
  }
  EXPECT_EQ(static_cast<HugePlan*>(d->huge_plan)->work_busy.load(), 0);
  d->destroy_fn(d);
}

// ---- failures ----

// Every allocation of the set-up failing in turn: 1 or a sub-descriptor's
// status, the node goes the ordinary way or is refused, nothing is left.
TEST_P(HugeAtLevel, SetupAllocationFailures) {
  const Level& l = GetParam();
  for (int64_t k = 0; k < 3; ++k) {
    Descriptor* d = create<double>(3 * 65536);
    ASSERT_NE(d, nullptr);
    d->first_length = 3 * 65536;
    d->length_order = 17;
    g_general = {};
    g_general.fail_at = k;  // the record, the work matrix, the table
    EXPECT_EQ(l.setup_d(d, d), PELX_STATUS_NO_MEMORY) << k;
    EXPECT_EQ(d->huge_plan, nullptr) << k;
    EXPECT_EQ(g_general.taken, g_general.given_back) << k;
    d->destroy_fn(d);
  }
}

// A failing scratch allocation at each point of a call: status 1, the data
// untouched (route C is not transposed), nothing held. The call's own
// allocations are those before its first sub-transform (the sub-transforms
// may take scratch of their own).
int64_t g_own_allocations = -1;
DimComputeFn g_recorded_entry = nullptr;
int32_t recording_entry(void* in, void* out, Descriptor* node, void* work) {
  if (g_own_allocations < 0) g_own_allocations = g_scratch.taken;
  return g_recorded_entry(in, out, node, work);
}

TEST_P(HugeAtLevel, ComputeAllocationFailures) {
  using C = std::complex<float>;
  const int64_t n = 3 * 65536;
  for (const Route route : {Route::A_in, Route::B, Route::C}) {
    const bool avoid = route != Route::A_in, in_place = route != Route::B;
    Descriptor* d = make<float>(n, avoid, in_place);
    ASSERT_NE(d, nullptr);
    auto& p = *static_cast<HugePlan*>(d->huge_plan);
    if (route == Route::A_in) p.work_busy.store(1);  // the matrix from scratch too
    const std::vector<C> x = data_of<float>(n);
    g_recorded_entry = p.col_desc->compute_bwd_1d_s;
    p.col_desc->compute_bwd_1d_s = recording_entry;
    g_own_allocations = -1;
    g_scratch = {};
    std::vector<C> a = x, b(static_cast<size_t>(n), C(-7, 3));
    ASSERT_EQ(entry<float>(false)(a.data(), b.data(), d, nullptr), PELX_STATUS_OK);
    p.col_desc->compute_bwd_1d_s = g_recorded_entry;
    const int64_t allocations = g_own_allocations;
    EXPECT_GE(allocations, route == Route::B ? 2 : 1);
    for (int64_t k = 0; k < allocations; ++k) {
      g_scratch = {};
      g_scratch.fail_at = k;
      a = x;
      std::vector<C> out(static_cast<size_t>(n), C(-7, 3));
      EXPECT_EQ(entry<float>(false)(a.data(), out.data(), d, nullptr), PELX_STATUS_NO_MEMORY) << k;
      EXPECT_EQ(std::memcmp(a.data(), x.data(), x.size() * sizeof(C)), 0) << "data touched, allocation " << k;
      for (const C& v : out) ASSERT_EQ(v, C(-7, 3)) << "output touched, allocation " << k;
      EXPECT_EQ(g_scratch.taken, g_scratch.given_back) << k;
    }
    EXPECT_EQ(p.work_busy.load(), route == Route::A_in ? 1 : 0);
    p.work_busy.store(0);
    d->destroy_fn(d);
  }
}

// Sub-transforms that fail on calls `fail_at` (status 6) and `fail_at` + 1
// (status 1): the call reports the first, 6, holds nothing afterwards.
std::atomic<int64_t> g_calls{0};
int64_t g_fail_at = -1;
DimComputeFn g_real_entry = nullptr;
int32_t failing_entry(void* in, void* out, Descriptor* node, void* work) {
  const int64_t call = g_calls++;
  if (call == g_fail_at) return PELX_STATUS_NOT_IMPLEMENTED;
  if (call == g_fail_at + 1) return PELX_STATUS_NO_MEMORY;
  return g_real_entry(in, out, node, work);
}

TEST_P(HugeAtLevel, FailingSubTransforms) {
  using C = std::complex<double>;
  const int64_t n = 3 * 65536;  // 384 x 512: the two sub-descriptors differ
  for (const Route route : {Route::A_out, Route::B, Route::C}) {
    for (const bool rows : {false, true}) {
      const bool avoid = route != Route::A_out, in_place = route == Route::C;
      Descriptor* d = make<double>(n, avoid, in_place);
      ASSERT_NE(d, nullptr);
      auto& p = *static_cast<HugePlan*>(d->huge_plan);
      Descriptor* sub = rows ? p.row_desc : p.col_desc;
      g_real_entry = sub->compute_fwd_1d_d;
      sub->compute_fwd_1d_d = failing_entry;
      g_calls = 0;
      g_fail_at = 5;
      std::vector<C> a = data_of<double>(n), b(static_cast<size_t>(n));
      EXPECT_EQ(entry<double>(true)(a.data(), b.data(), d, nullptr), PELX_STATUS_NOT_IMPLEMENTED);
      // The column step of route A goes through all columns; the others stop.
      const int64_t expected = route == Route::A_out && !rows ? p.n2 : 6;
      EXPECT_EQ(g_calls.load(), expected) << static_cast<int>(route) << " rows " << rows;
      EXPECT_EQ(p.work_busy.load(), 0);
      sub->compute_fwd_1d_d = g_real_entry;
      d->destroy_fn(d);
    }
  }
}

// A sub-descriptor whose method left no per-dimension entry, only its own
// compute entries (here a reference transform in place): the call runs it
// through its compute entry and never calls the absent one.
std::atomic<int64_t> g_own_calls{0};
int32_t own_backward(Descriptor* sub, void* data, void*, void*, void*) {
  ++g_own_calls;
  const int64_t n = sub->first_length;
  auto* v = static_cast<std::complex<double>*>(data);
  std::vector<cld> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) x[i] = cld(v[i].real(), v[i].imag());
  test::reference_dft_1d(n, x.data(), y.data(), 1);
  for (int64_t i = 0; i < n; ++i) v[i] = {static_cast<double>(y[i].real()), static_cast<double>(y[i].imag())};
  return PELX_STATUS_OK;
}

TEST_P(HugeAtLevel, AbsentPerDimensionEntry) {
  using C = std::complex<double>;
  const int64_t n = 3 * 65536;
  for (const bool avoid : {false, true}) {
    Descriptor* d = make<double>(n, avoid, false);
    ASSERT_NE(d, nullptr);
    auto& p = *static_cast<HugePlan*>(d->huge_plan);
    const DimComputeFn saved_entry = p.col_desc->compute_bwd_1d_d;
    const ComputeFn saved_compute = p.col_desc->compute_bwd;
    p.col_desc->compute_bwd_1d_d = nullptr;
    p.col_desc->compute_bwd = own_backward;
    g_own_calls = 0;
    std::vector<C> a = data_of<double>(n), b(static_cast<size_t>(n));
    ASSERT_EQ(entry<double>(false)(a.data(), b.data(), d, nullptr), PELX_STATUS_OK);
    EXPECT_EQ(g_own_calls.load(), p.n2);
    EXPECT_TRUE(test::within_bound(b.data(), reference(n, false).data(), b.size(), b.size()));
    p.col_desc->compute_bwd_1d_d = saved_entry;
    p.col_desc->compute_bwd = saved_compute;
    d->destroy_fn(d);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, HugeAtLevel, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);

// ---- beyond the per-dimension limits, through the descriptor's calls ----

// A length above the limit (2^24 + 2^12 = 4096 x 4097 in double, 2^25 + 2^13
// = 8192 x 4097 in single), in place: a pure tone goes to one bin, and the
// backward transform scaled by 1/N gives the input back. Run at a few levels
// (the others run the same code on the smaller lengths above); skipped only
// when the machine lacks the memory.
class BeyondLimits : public HugeAtLevel {};

template <class T>
void tone_and_round_trip(HugeAtLevel& t, int64_t n) {
  using C = std::complex<T>;
  struct sysinfo info {};
  sysinfo(&info);
  const uint64_t available = static_cast<uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
  if (available < 4 * static_cast<uint64_t>(n) * sizeof(C)) GTEST_SKIP() << "not enough memory";
  Descriptor* d = t.template make<T>(n, false, true, 1.0, 1.0 / static_cast<double>(n), true);
  ASSERT_NE(d, nullptr);
  const int64_t bin = 12345;
  const double step = 2 * std::acos(-1.0) / static_cast<double>(n);
  std::vector<C> x(static_cast<size_t>(n));
  for (int64_t m = 0; m < n; ++m) {
    const double angle = step * static_cast<double>((bin * m) % n);
    x[m] = C(static_cast<T>(std::cos(angle)), static_cast<T>(std::sin(angle)));
  }
  std::vector<C> y = x;
  ASSERT_EQ(d->compute_fwd(d, y.data(), nullptr, nullptr, nullptr), PELX_STATUS_OK);
  // The tone's energy lands in its bin: every other bin and the bin's
  // deviation from N, relative to the spectrum's norm N^(3/2).
  double off = 0;
  for (int64_t k = 0; k < n; ++k)
    off +=
        k == bin ? std::norm(std::complex<double>(y[k]) - double(n)) : std::norm(std::complex<double>(y[k]));
  const double bound = test::error_bound(static_cast<size_t>(n), std::is_same_v<T, float>, 5.0);
  EXPECT_LE(std::sqrt(off) / (static_cast<double>(n) * std::sqrt(static_cast<double>(n))), bound);
  ASSERT_EQ(d->compute_bwd(d, y.data(), nullptr, nullptr, nullptr), PELX_STATUS_OK);
  double diff = 0, norm = 0;
  for (int64_t k = 0; k < n; ++k) {
    diff += std::norm(std::complex<double>(y[k]) - std::complex<double>(x[k]));
    norm += std::norm(std::complex<double>(x[k]));
  }
  EXPECT_LE(std::sqrt(diff / norm), 2 * bound);
  d->destroy_fn(d);
}

TEST_P(BeyondLimits, ToneAndRoundTrip) {
  tone_and_round_trip<double>(*this, (int64_t{1} << 24) + (int64_t{1} << 12));
  tone_and_round_trip<float>(*this, (int64_t{1} << 25) + (int64_t{1} << 13));
}

INSTANTIATE_TEST_SUITE_P(Levels, BeyondLimits,
                         ::testing::ValuesIn(test::levels_where(
                             kLevels, [](const Level& l) { return l.code == 0 || l.code == 5; })),
                         test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
