// The one-dimensional methods through the 1-D create forms of every level
// (white-box: the level's create thunks and the descriptor's own commit and
// compute entries): which method a configuration reaches, its results
// against the reference in both directions and placements, the elements it
// must not touch, and the protocol (declines change nothing, a re-commit
// frees the old state once, a foreign uncommit answers 7, failures leave no
// state behind). Bluestein, which the lists reach only for huge prime
// lengths, is committed directly through its entry.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "src/interface/level_api.h"
#include "src/interface/threading_ops.h"
#include "src/methods1d/fourstep_api.h"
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

struct Entries {
  const BackendEntry *bluestein, *bluestein_real, *prim, *batchloop, *n96, *n168, *twopass, *small_batch;
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  ThreadingOps* threading;
  CreateFn complex_d, complex_s, real_d, real_s;
  Entries d, s;
  DimComputeFn dim_fwd, dim_bwd;
};

#define ENTRIES(code, p)                                                                                     \
  {                                                                                                          \
    &l##code::m1d_bluestein_entry_##p, &l##code::m1d_bluestein_real_entry_##p, &l##code::m1d_prim_entry_##p, \
        &l##code::m1d_batchloop_entry_##p, &l##code::m1d_n96_entry_##p, &l##code::m1d_n168_entry_##p,        \
        &l##code::m1d_pow2_twopass_entry_##p, &l##code::m1d_small_batch_entry_##p                            \
  }
#define LEVEL(code)                                                                                         \
  Level {                                                                                                   \
    code, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release,                        \
        &l##code::desc_threading_ops, l##code::desc_create_1d_complex_d, l##code::desc_create_1d_complex_s, \
        l##code::desc_create_1d_real_d, l##code::desc_create_1d_real_s, ENTRIES(code, d), ENTRIES(code, s), \
        l##code::m1d_dim_entry_fwd, l##code::m1d_dim_entry_bwd                                              \
  }
const Level kLevels[] = {LEVEL(0), LEVEL(2), LEVEL(3), LEVEL(4), LEVEL(5), LEVEL(6), LEVEL(7)};
#undef LEVEL
#undef ENTRIES

// The threading answers the methods' size rules read, fixed so that no
// expectation depends on the host: one processor, one thread, and a
// last-level cache of `cache` bytes (32 MiB unless a test says otherwise).
int64_t g_cache = 32 << 20;
int64_t fixed_cache(int32_t) { return g_cache; }

class M1d : public test::M1dLevelTest<Level> {
 protected:
  void SetUp() override {
    const Level& l = GetParam();
    if (!level_runs()) return;
    ASSERT_NO_FATAL_FAILURE(hold_heap_context());
    ASSERT_NO_FATAL_FAILURE(install_threading(l.complex_d));
    l.threading->cache_size = fixed_cache;
    answer_one_thread();
    g_cache = 32 << 20;
  }
  const Entries& entries(bool single) const { return single ? GetParam().s : GetParam().d; }
  Descriptor* create(bool single, bool real, int64_t n) {
    const Level& l = GetParam();
    Descriptor* d = nullptr;
    const CreateFn f = real ? (single ? l.real_s : l.real_d) : (single ? l.complex_s : l.complex_d);
    EXPECT_EQ(f(&d, n), PELX_STATUS_OK);
    desc_install_threading_ops(d);
    return d;
  }
};

// ---- configurations and their results ----

struct Config {
  bool single;
  int64_t n, count, in_stride, out_stride, in_dist, out_dist, in_off, out_off;
  bool in_place;
  double fwd_scale, bwd_scale;
};

void configure(Descriptor* d, const Config& c) {
  test::set_layout(d, {c.in_off, c.in_stride, c.out_off, c.out_stride, c.count, c.in_dist, c.out_dist,
                       c.fwd_scale, c.bwd_scale, c.in_place});
}

// Positions (complex elements) of transform t, point k.
int64_t in_pos(const Config& c, int64_t t, int64_t k) { return c.in_off + t * c.in_dist + k * c.in_stride; }
int64_t out_pos(const Config& c, int64_t t, int64_t k) {
  return c.in_place ? in_pos(c, t, k) : c.out_off + t * c.out_dist + k * c.out_stride;
}

// Runs one direction on random data in buffers filled with a canary and
// checks every transform against the reference (scaled) and that no element
// outside the output positions changed.
template <class T>
void check_direction(Descriptor* d, const Config& c, bool fwd, uint64_t seed) {
  using C = std::complex<T>;
  int64_t in_extent = 0, out_extent = 0;
  for (int64_t t = 0; t < c.count; ++t) {
    in_extent = std::max(in_extent, in_pos(c, t, c.n - 1) + 1);
    out_extent = std::max(out_extent, out_pos(c, t, c.n - 1) + 1);
  }
  const C canary(T(-7.25), T(3.5));
  const int64_t size = std::max(in_extent, out_extent) + 16;
  std::vector<C> in(static_cast<size_t>(size), canary), out(static_cast<size_t>(size), canary);
  const std::vector<cld> x = test::random_complex(static_cast<size_t>(c.n * c.count), seed);
  for (int64_t t = 0; t < c.count; ++t)
    for (int64_t k = 0; k < c.n; ++k)
      in[in_pos(c, t, k)] = C(static_cast<T>(x[t * c.n + k].real()), static_cast<T>(x[t * c.n + k].imag()));
  const std::vector<C> in_before = in;
  const int32_t status =
      fwd ? d->compute_fwd(d, in.data(), c.in_place ? nullptr : out.data(), nullptr, nullptr)
          : d->compute_bwd(d, in.data(), c.in_place ? nullptr : out.data(), nullptr, nullptr);
  ASSERT_EQ(status, PELX_STATUS_OK);
  std::vector<C>& result = c.in_place ? in : out;
  std::vector<bool> written(static_cast<size_t>(size), false);
  const double scale = fwd ? c.fwd_scale : c.bwd_scale;
  for (int64_t t = 0; t < c.count; ++t) {
    std::vector<cld> xt(static_cast<size_t>(c.n)), ref(static_cast<size_t>(c.n));
    std::vector<C> got(static_cast<size_t>(c.n));
    for (int64_t k = 0; k < c.n; ++k) {
      const C v = in_before[in_pos(c, t, k)];
      xt[k] = cld(v.real(), v.imag());
    }
    test::reference_dft_1d(c.n, xt.data(), ref.data(), fwd ? -1 : 1);
    for (int64_t k = 0; k < c.n; ++k) {
      ref[k] *= static_cast<long double>(scale);
      got[k] = result[out_pos(c, t, k)];
      written[out_pos(c, t, k)] = true;
    }
    EXPECT_LE(test::rel_l2_error(got.data(), ref.data(), got.size()),
              test::error_bound(static_cast<size_t>(c.n), c.single, 10.0))
        << (fwd ? "forward" : "backward") << " transform " << t;
  }
  for (int64_t i = 0; i < size; ++i) {
    if (!written[i]) {
      ASSERT_EQ(result[i], c.in_place ? in_before[i] : canary) << "element " << i << " changed";
    }
  }
  if (!c.in_place) {
    EXPECT_EQ(in, in_before) << "out-of-place input changed";
  }
}

void check_both(Descriptor* d, const Config& c) {
  if (c.single) {
    check_direction<float>(d, c, true, 11);
    check_direction<float>(d, c, false, 12);
  } else {
    check_direction<double>(d, c, true, 11);
    check_direction<double>(d, c, false, 12);
  }
}

// The method a row reaches: at the levels listed, else the default ("" for
// the generic path, whose commit leaves no entry installed).
struct Row {
  Config config;
  std::map<int, std::string> method;  // level -> name; -1 the default
};

const BackendEntry* entry_named(const Entries& e, const std::string& name) {
  const std::map<std::string, const BackendEntry*> names = {{"prim", e.prim},
                                                            {"batchloop", e.batchloop},
                                                            {"n96", e.n96},
                                                            {"n168", e.n168},
                                                            {"twopass", e.twopass},
                                                            {"small_batch", e.small_batch},
                                                            {"bluestein", e.bluestein},
                                                            {"", nullptr}};
  return names.at(name);
}

// The four-step method of the AVX-512 levels.
const BackendEntry* fourstep_entry(int level, bool single) {
  if (level == 6) return single ? &l6::m1d_fourstep_entry_s : &l6::m1d_fourstep_entry_d;
  if (level == 7) return single ? &l7::m1d_fourstep_entry_s : &l7::m1d_fourstep_entry_d;
  return nullptr;
}

// The mixed-radix planner of the levels that list it.
const BackendEntry* mixradix_entry(int level, bool single) {
  switch (level) {
    case 4:
      return single ? &l4::m1d_mixradix_entry_s : &l4::m1d_mixradix_entry_d;
    case 5:
      return single ? &l5::m1d_mixradix_entry_s : &l5::m1d_mixradix_entry_d;
    case 6:
      return single ? &l6::m1d_mixradix_entry_s : &l6::m1d_mixradix_entry_d;
    case 7:
      return single ? &l7::m1d_mixradix_entry_s : &l7::m1d_mixradix_entry_d;
    default:
      return nullptr;
  }
}

constexpr double kInvSqrt64 = 0.125;
const Row kRows[] = {
    // n, count, strides in/out, distances in/out, offsets in/out, in place, scales
    {{false, 64, 1000, 1, 1, 64, 64, 0, 0, true, 1, 1}, {{7, "small_batch"}, {-1, "prim"}}},
    {{true, 64, 1000, 1, 1, 64, 64, 0, 0, true, 1, 1}, {{-1, "prim"}}},
    {{false, 128, 4, 1, 1, 128, 130, 0, 0, false, 1, 1}, {{5, "twopass"}, {7, "twopass"}, {-1, "prim"}}},
    {{true, 128, 4, 1, 1, 128, 130, 0, 0, false, 1, 1}, {{5, "twopass"}, {7, "small_batch"}, {-1, "prim"}}},
    {{false, 2048, 2, 1, 1, 2048, 2048, 0, 0, true, 1, 1}, {{5, "twopass"}, {7, "twopass"}, {-1, "prim"}}},
    {{true, 2048, 2, 1, 1, 2051, 2053, 3, 5, false, 1, 1}, {{5, "twopass"}, {7, "small_batch"}, {-1, ""}}},
    {{false, 512, 3, 1, 1, 515, 517, 2, 4, false, 1, 1}, {{5, "twopass"}, {7, "twopass"}, {-1, ""}}},
    {{false, 96, 8, 2, 3, 192, 288, 0, 0, false, 1, 1}, {{4, "n96"}, {5, "n96"}, {7, "n96"}, {-1, ""}}},
    {{true, 96, 8, 2, 3, 192, 288, 5, 5, false, 1, 1}, {{4, "n96"}, {5, "n96"}, {7, "n96"}, {-1, ""}}},
    {{false, 96, 6, 1, 1, 96, 96, 0, 0, true, 1, 1}, {{4, "n96"}, {5, "n96"}, {-1, "prim"}}},
    {{true, 96, 6, 1, 1, 96, 96, 0, 0, true, 1, 1}, {{-1, "prim"}}},
    {{false, 168, 2, 1, 1, 168, 168, 0, 0, true, 1, 1}, {{4, "n168"}, {5, "n168"}, {-1, "prim"}}},
    {{true, 168, 2, 1, 1, 168, 200, 0, 0, false, 1, 1}, {{4, "n168"}, {5, "n168"}, {-1, "prim"}}},
    {{false, 168, 2, 1, 1, 167, 200, 0, 0, false, 1, 1}, {{-1, "prim"}}},
    {{false, 168, 1, 1, 1, 0, 0, 5, 5, true, 1, 1}, {{4, "n168"}, {5, "n168"}, {-1, ""}}},
    {{false, 16, 8, 8, 8, 1, 1, 0, 0, true, 1, 1},
     {{4, "mixradix"}, {5, "mixradix"}, {6, "mixradix"}, {7, "small_batch"}, {-1, ""}}},
    {{true, 8, 16, 16, 16, 1, 1, 0, 0, false, 1, 1},
     {{4, "mixradix"}, {5, "mixradix"}, {6, "mixradix"}, {7, "small_batch"}, {-1, ""}}},
    {{false, 16, 6, 8, 8, 1, 1, 0, 0, true, 1, 1},
     {{4, "mixradix"}, {5, "mixradix"}, {6, "mixradix"}, {7, "mixradix"}, {-1, ""}}},
    {{false, 64, 1, 1, 1, 0, 0, 0, 0, true, 0.5, 1}, {{7, "small_batch"}, {-1, ""}}},
    {{false, 64, 2, 1, 1, 64, 64, 0, 0, false, 1.0 / 64, 1}, {{7, "small_batch"}, {-1, "prim"}}},
    {{true, 64, 2, 1, 1, 64, 64, 0, 0, true, kInvSqrt64, kInvSqrt64}, {{-1, "prim"}}},
    {{true, 16, 8, 1, 1, 16, 32, 0, 0, false, 1, 1.0 / 16}, {{-1, "prim"}}},
    {{false, 100, 2, 1, 1, 100, 100, 3, 3, true, 1, 1}, {{-1, ""}}},
    {{false, 4096, 2, 1, 1, 4096, 4096, 0, 0, true, 1, 1}, {{-1, "prim"}}},
    {{false, 4097, 1, 1, 1, 0, 0, 0, 0, true, 1, 1}, {{6, "fourstep"}, {7, "fourstep"}, {-1, ""}}},
    {{false, 128, 2, 1, 1, 128, 128, 0, 0, true, 2.0, 1}, {{-1, ""}}},
};

TEST_P(M1d, TableMethodAndResults) {
  const int level = GetParam().code;
  for (const Row& row : kRows) {
    const Config& c = row.config;
    SCOPED_TRACE(::testing::Message()
                 << (c.single ? "single" : "double") << " n=" << c.n << " count=" << c.count << " strides "
                 << c.in_stride << "/" << c.out_stride << " distances " << c.in_dist << "/" << c.out_dist
                 << (c.in_place ? " in place" : " out of place"));
    Descriptor* d = create(c.single, false, c.n);
    configure(d, c);
    ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
    const auto it = row.method.count(level) ? row.method.find(level) : row.method.find(-1);
    const BackendEntry* want = it->second == "mixradix"   ? mixradix_entry(level, c.single)
                               : it->second == "fourstep" ? fourstep_entry(level, c.single)
                                                          : entry_named(entries(c.single), it->second);
    EXPECT_EQ(d->backend, want) << "expected " << it->second;
    EXPECT_EQ(d->commit_status, PELX_STATE_COMMITTED);
    EXPECT_EQ(d->data_ptr_count, c.in_place ? 1 : 2);
    if (d->backend != nullptr) {
      // An accepting method leaves its own per-dimension adapters.
      EXPECT_EQ(d->compute_fwd_1d_d, GetParam().dim_fwd);
      EXPECT_EQ(d->compute_bwd_1d_s, GetParam().dim_bwd);
      EXPECT_EQ(d->work_size, 0);
    }
    check_both(d, c);
    d->destroy_fn(d);
  }
}

// Forward then backward gives N times the input (the unscaled fixed-length
// and two-pass methods, and Bluestein below).
TEST_P(M1d, ForwardThenBackwardIsNTimes) {
  for (const int64_t n : {96, 168, 128, 2048}) {
    for (const bool single : {false, true}) {
      Descriptor* d = create(single, false, n);
      configure(d, {single, n, 8, 1, 1, n, n, 0, 0, true, 1, 1});
      ASSERT_EQ(d->methods->commit(d), PELX_STATUS_OK);
      std::vector<std::complex<double>> x(static_cast<size_t>(8 * n)), y;
      for (size_t i = 0; i < x.size(); ++i) x[i] = {std::sin(0.37 * i), std::cos(1.3 * i)};
      if (single) {
        std::vector<std::complex<float>> v(x.begin(), x.end());
        ASSERT_EQ(d->compute_fwd(d, v.data(), nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(d->compute_bwd(d, v.data(), nullptr, nullptr, nullptr), 0);
        y.assign(v.begin(), v.end());
      } else {
        y = x;
        ASSERT_EQ(d->compute_fwd(d, y.data(), nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(d->compute_bwd(d, y.data(), nullptr, nullptr, nullptr), 0);
      }
      double err = 0, norm = 0;
      for (size_t i = 0; i < x.size(); ++i) {
        err += std::norm(y[i] - static_cast<double>(n) * x[i]);
        norm += std::norm(static_cast<double>(n) * x[i]);
      }
      EXPECT_LE(std::sqrt(err / norm), single ? 1e-5 : 1e-13)
          << "n=" << n << (single ? " single" : " double");
      d->destroy_fn(d);
    }
  }
}

// A node's per-dimension slots reach the method's own compute entries (the
// work buffer unused), whichever precision's slot the caller reads.
TEST_P(M1d, PerDimensionAdaptersRunTheMethod) {
  for (const int64_t n : {100, 128, 168}) {
    Descriptor* d = create(false, false, n);
    configure(d, {false, n, 1, 1, 1, 0, 0, 0, 0, false, 1, 1});
    ASSERT_EQ(d->methods->commit(d), 0);
    if (d->backend == nullptr) {  // the general path keeps its own entries
      d->destroy_fn(d);
      continue;
    }
    std::vector<std::complex<double>> x(static_cast<size_t>(n)), a(x.size()), b(x.size());
    for (size_t i = 0; i < x.size(); ++i) x[i] = {std::cos(0.1 * i), std::sin(0.7 * i)};
    ASSERT_EQ(d->compute_fwd(d, x.data(), a.data(), nullptr, nullptr), 0);
    ASSERT_EQ(d->compute_fwd_1d_s(x.data(), b.data(), d, nullptr), 0);
    EXPECT_EQ(a, b);
    ASSERT_EQ(d->compute_bwd(d, x.data(), a.data(), nullptr, nullptr), 0);
    ASSERT_EQ(d->compute_bwd_1d_d(x.data(), b.data(), d, nullptr), 0);
    EXPECT_EQ(a, b);
    d->destroy_fn(d);
  }
}

// ---- the protocol ----

TEST_P(M1d, DeclineChangesNothing) {
  const Entries& e = entries(false);
  Descriptor* d = create(false, false, 100);
  configure(d, {false, 100, 2, 1, 1, 100, 100, 0, 0, true, 1, 1});
  ASSERT_EQ(d->methods->commit(d), 0);
  ASSERT_EQ(d->backend, e.prim);
  const Descriptor before = *d;
  for (const BackendEntry* m :
       {e.bluestein, e.bluestein_real, e.batchloop, e.n96, e.n168, e.twopass, e.small_batch})
    EXPECT_EQ(m->try_commit(m, d), PELX_BACKEND_DECLINED);
  EXPECT_EQ(std::memcmp(&before, d, sizeof before), 0);
  // A foreign uncommit answers 7 and leaves every field as it was.
  for (const BackendEntry* m : {e.bluestein, e.batchloop, e.n96, e.n168, e.twopass, e.small_batch})
    EXPECT_EQ(m->uncommit(m, d), PELX_STATUS_INTERNAL);
  EXPECT_EQ(std::memcmp(&before, d, sizeof before), 0);
  d->destroy_fn(d);
}

// A length above the generic path's limit with a stride of 2: the generic
// fallback answers 9, Bluestein declines the stride, and commit keeps the
// last answer that was not a decline.
TEST_P(M1d, CommitKeepsTheLastFailure) {
  for (const bool single : {false, true}) {
    const int64_t n = (int64_t{1} << 26) + 3;
    Descriptor* d = create(single, false, n);
    const int64_t strides[2] = {0, 2};
    ASSERT_EQ(d->methods->set_in_strides(d, strides), 0);
    ASSERT_EQ(d->methods->set_out_strides(d, strides), 0);
    EXPECT_EQ(d->methods->commit(d), PELX_STATUS_TOO_LARGE);
    EXPECT_EQ(d->backend, nullptr);
    d->destroy_fn(d);
  }
}

// ---- Bluestein ----

struct BluesteinView {
  int64_t n;
  Descriptor* padded;
  int64_t m;
  void* chirp;
  void* filter;
};

// A re-commit releases the old state (its sub-descriptor destroyed) before
// the new one is built; another method taking over runs the old uncommit.
TEST_P(M1d, RecommitReleasesTheOldState) {
  const Entries& e = entries(false);
  Descriptor* d = create(false, false, 6);
  ASSERT_EQ(d->methods->commit(d), 0);
  ASSERT_EQ(e.bluestein->try_commit(e.bluestein, d), 0);
  ASSERT_EQ(e.bluestein->try_commit(e.bluestein, d), 0);
  EXPECT_TRUE(desc_is_tagged(static_cast<const BluesteinView*>(d->backend_state)->padded));
  check_both(d, {false, 6, 1, 1, 1, 0, 0, 0, 0, true, 1, 1});
  ASSERT_EQ(e.prim->try_commit(e.prim, d), 0);
  EXPECT_EQ(d->backend, e.prim);
  EXPECT_EQ(e.bluestein->uncommit(e.bluestein, d), PELX_STATUS_INTERNAL);
  check_both(d, {false, 6, 1, 1, 1, 0, 0, 0, 0, true, 1, 1});
  d->destroy_fn(d);
}

TEST_P(M1d, BluesteinPaddedLengthAndChirp) {
  const Entries& e = entries(false);
  const std::pair<int64_t, int64_t> lengths[] = {{3, 8},   {5, 16},      {6, 16},     {9, 32},
                                                 {12, 32}, {1000, 2048}, {1025, 4096}};
  for (const auto& [n, m] : lengths) {
    Descriptor* d = create(false, false, n);
    ASSERT_EQ(d->methods->commit(d), 0);
    ASSERT_EQ(e.bluestein->try_commit(e.bluestein, d), 0);
    const auto* v = static_cast<const BluesteinView*>(d->backend_state);
    EXPECT_EQ(v->m, m) << n;
    EXPECT_EQ(v->n, n);
    EXPECT_EQ(v->padded->first_length, m);
    EXPECT_EQ(static_cast<const char*>(v->filter) - static_cast<const char*>(v->chirp), m * 16);
    d->destroy_fn(d);
  }
  // N = 3: chirp exp(0), exp(-i pi/3), exp(-i 4 pi/3); extension
  // [1, e1, e2, 0, 0, 0, e2, e1], conjugated after the filter is made.
  Descriptor* d = create(false, false, 3);
  ASSERT_EQ(d->methods->commit(d), 0);
  ASSERT_EQ(e.bluestein->try_commit(e.bluestein, d), 0);
  const auto* v = static_cast<const BluesteinView*>(d->backend_state);
  const auto* c = static_cast<const std::complex<double>*>(v->chirp);
  const double pi = 3.141592653589793;
  const std::complex<double> want[8] = {1, std::polar(1.0, -pi / 3),     std::polar(1.0, -4 * pi / 3), 0, 0,
                                        0, std::polar(1.0, -4 * pi / 3), std::polar(1.0, -pi / 3)};
  for (int k = 0; k < 8; ++k) EXPECT_LT(std::abs(c[k] - want[k]), 1e-15) << k;
  // The filter is DFT_8 of the unconjugated extension, over 8.
  std::vector<cld> ext(8), f(8);
  for (int k = 0; k < 8; ++k) ext[k] = std::conj(cld(want[k].real(), want[k].imag()));
  test::reference_dft_1d(8, ext.data(), f.data(), -1);
  const auto* filter = static_cast<const std::complex<double>*>(v->filter);
  for (int k = 0; k < 8; ++k)
    EXPECT_LT(std::abs(cld(filter[k].real(), filter[k].imag()) - f[k] / 8.0L), 1e-15L);
  d->destroy_fn(d);
}

TEST_P(M1d, BluesteinComplexResults) {
  for (const bool single : {false, true}) {
    const Entries& e = entries(single);
    for (const int64_t n : {3, 6, 1000, 1025}) {
      for (const bool in_place : {true, false}) {
        const Config c{single, n, 1, 1, 1, 0, 0, in_place ? 0 : 2, in_place ? 0 : 3, in_place, 1, 1};
        SCOPED_TRACE(::testing::Message()
                     << n << (single ? " single" : " double") << (in_place ? " in place" : ""));
        Descriptor* d = create(single, false, n);
        configure(d, c);
        ASSERT_EQ(d->methods->commit(d), 0);
        ASSERT_EQ(e.bluestein->try_commit(e.bluestein, d), 0);
        EXPECT_EQ(d->backend, e.bluestein);
        EXPECT_EQ(d->data_ptr_count, in_place ? 1 : 2);
        check_both(d, c);
        d->destroy_fn(d);
      }
    }
  }
}

TEST_P(M1d, BluesteinDeclines) {
  const Entries& e = entries(false);
  struct Case {
    int64_t n, count, stride;
    double fwd, bwd;
    int32_t layout;
  } const cases[] = {{8, 1, 1, 1, 1, PELX_LAYOUT_INTERLEAVED}, {1, 1, 1, 1, 1, PELX_LAYOUT_INTERLEAVED},
                     {6, 2, 1, 1, 1, PELX_LAYOUT_INTERLEAVED}, {6, 1, 2, 1, 1, PELX_LAYOUT_INTERLEAVED},
                     {6, 1, 1, 2, 1, PELX_LAYOUT_INTERLEAVED}, {6, 1, 1, 1, NAN, PELX_LAYOUT_INTERLEAVED},
                     {6, 1, 1, 1, 1, PELX_LAYOUT_SPLIT}};
  for (const Case& k : cases) {
    Descriptor* d = create(false, false, k.n);
    configure(d, {false, k.n, k.count, k.stride, k.stride, k.n * k.stride, k.n * k.stride, 0, 0, true, k.fwd,
                  k.bwd});
    d->complex_layout = k.layout;
    d->methods->commit(d);
    EXPECT_EQ(e.bluestein->try_commit(e.bluestein, d), PELX_BACKEND_DECLINED) << k.n;
    d->destroy_fn(d);
  }
  // The double entry declines a single-precision descriptor.
  Descriptor* s = create(true, false, 6);
  ASSERT_EQ(s->methods->commit(s), 0);
  EXPECT_EQ(e.bluestein->try_commit(e.bluestein, s), PELX_BACKEND_DECLINED);
  s->destroy_fn(s);
}

template <class T>
void check_real_bluestein(Descriptor* d, int64_t n, bool in_place) {
  const int64_t h = n / 2 + 1;
  const std::vector<long double> x = test::random_real(static_cast<size_t>(n), 5);
  const T canary = T(-9.5);
  // Forward: n reals to h complex values.
  std::vector<T> a(static_cast<size_t>(2 * h + 8), canary), b(static_cast<size_t>(2 * h + 8), canary);
  for (int64_t k = 0; k < n; ++k) a[k] = static_cast<T>(x[k]);
  const std::vector<T> a0 = a;
  ASSERT_EQ(d->compute_fwd(d, a.data(), in_place ? nullptr : b.data(), nullptr, nullptr), 0);
  T* y = in_place ? a.data() : b.data();
  std::vector<cld> xin(static_cast<size_t>(n)), ref(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) xin[k] = cld(static_cast<long double>(a0[k]), 0);
  test::reference_dft_1d(n, xin.data(), ref.data(), -1);
  std::vector<std::complex<T>> got(static_cast<size_t>(h));
  for (int64_t k = 0; k < h; ++k) got[k] = {y[2 * k], y[2 * k + 1]};
  EXPECT_LE(test::rel_l2_error(got.data(), ref.data(), got.size()),
            test::error_bound(n, sizeof(T) == 4, 10.0));
  for (size_t i = static_cast<size_t>(2 * h); i < a.size(); ++i) EXPECT_EQ(y[i], canary) << "past the output";
  if (!in_place) {
    EXPECT_EQ(a, a0);
  }
  // Backward of that half: n times the input; floats past n keep their values.
  std::vector<T> z(y, y + 2 * h);
  z.resize(z.size() + 8, canary);
  std::vector<T> r(static_cast<size_t>(n + 8), canary);
  const std::vector<T> z0 = z;
  ASSERT_EQ(d->compute_bwd(d, z.data(), in_place ? nullptr : r.data(), nullptr, nullptr), 0);
  T* out = in_place ? z.data() : r.data();
  double err = 0, norm = 0;
  for (int64_t k = 0; k < n; ++k) {
    err += std::pow(static_cast<double>(out[k]) - n * static_cast<double>(a0[k]), 2);
    norm += std::pow(n * static_cast<double>(a0[k]), 2);
  }
  EXPECT_LE(std::sqrt(err / norm), sizeof(T) == 4 ? 1e-5 : 1e-13);
  const std::vector<T>& rest = in_place ? z0 : r;
  for (size_t i = static_cast<size_t>(n); i < rest.size(); ++i)
    EXPECT_EQ(out[i], rest[i]) << "past the output";
}

TEST_P(M1d, BluesteinRealResults) {
  for (const bool single : {false, true}) {
    const Entries& e = entries(single);
    for (const int64_t n : {3, 6, 1000, 1025}) {
      for (const bool in_place : {true, false}) {
        SCOPED_TRACE(::testing::Message()
                     << n << (single ? " single" : " double") << (in_place ? " in place" : ""));
        Descriptor* d = create(single, true, n);
        d->placement = in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE;
        ASSERT_EQ(d->methods->commit(d), 0);
        ASSERT_EQ(e.bluestein_real->try_commit(e.bluestein_real, d), 0);
        if (single)
          check_real_bluestein<float>(d, n, in_place);
        else
          check_real_bluestein<double>(d, n, in_place);
        d->destroy_fn(d);
      }
    }
    // PACK and PERM orders are declined.
    for (const int32_t format : {PELX_PACKED_PACK, PELX_PACKED_PERM}) {
      Descriptor* d = create(single, true, 6);
      d->packed_format = format;
      d->methods->commit(d);
      EXPECT_EQ(e.bluestein_real->try_commit(e.bluestein_real, d), PELX_BACKEND_DECLINED);
      d->destroy_fn(d);
    }
  }
}

// ---- the batch loop, thresholds and sub-descriptor ----

TEST_P(M1d, BatchLoopThresholdAndResults) {
  const int level = GetParam().code;
  const bool listed = level >= 5;
  const Entries& e = entries(false);
  // A last-level cache of 32 KiB and one thread: double in place from 2048
  // elements (1024 at the many-core level, which counts half the cache), out
  // of place from half that.
  g_cache = 32 << 10;
  const int64_t in_place_min = level == 6 ? 1024 : 2048;
  for (const auto& [n, in_place, taken] : {std::tuple{in_place_min, true, true},
                                           {in_place_min - 1, true, false},
                                           {in_place_min / 2, false, true},
                                           {in_place_min / 2 - 1, false, false}}) {
    Descriptor* d = create(false, false, n);
    configure(d, {false, n, 3, 1, 1, n, n, 0, 0, in_place, 1, 1});
    ASSERT_EQ(d->methods->commit(d), 0);
    EXPECT_EQ(e.batchloop->try_commit(e.batchloop, d), taken ? 0 : PELX_BACKEND_DECLINED) << n;
    d->destroy_fn(d);
  }
  // With no cache known every length passes: the loop over a sub-descriptor
  // with the parent's placement, distances N and N + 8, offsets applied.
  g_cache = 0;
  const Config c{false, 100, 3, 1, 1, 100, 108, 2, 3, false, 1, 1};
  Descriptor* d = create(false, false, c.n);
  configure(d, c);
  ASSERT_EQ(d->methods->commit(d), 0);
  if (listed) {
    ASSERT_EQ(d->backend, e.batchloop);
    auto* sub = static_cast<Descriptor*>(d->backend_state);
    EXPECT_EQ(sub->placement, PELX_PLACE_OUTOFPLACE);
    EXPECT_EQ(sub->transform_count, 1);
  }
  check_both(d, c);
  d->destroy_fn(d);
  // Two transforms are declined whatever the length.
  Descriptor* two = create(false, false, 100);
  configure(two, {false, 100, 2, 1, 1, 100, 100, 0, 0, true, 1, 1});
  two->methods->commit(two);
  EXPECT_EQ(e.batchloop->try_commit(e.batchloop, two), PELX_BACKEND_DECLINED);
  two->destroy_fn(two);
}

// ---- thread shares ----

TEST(M1dShares, BlockAndEvenSplits) {
  using Split = std::vector<std::pair<int64_t, int64_t>>;
  const auto block = [](int64_t threads, int64_t c, int64_t b) {
    Split out;
    for (int64_t t = 0; t < threads; ++t) {
      const M1dRange r = l0::m1d_block_split(t, threads, c, b);
      out.push_back({r.start, r.count});
    }
    return out;
  };
  // Blocks of 64 bytes: 4 complex doubles, 8 complex floats.
  EXPECT_EQ(block(2, 10, 4), (Split{{0, 8}, {8, 2}}));
  EXPECT_EQ(block(4, 10, 4), (Split{{0, 4}, {4, 4}, {8, 2}, {12, 0}}));
  const Split five = block(8, 5, 4);
  EXPECT_EQ(Split(five.begin(), five.begin() + 2), (Split{{0, 4}, {4, 1}}));
  for (size_t t = 2; t < five.size(); ++t) EXPECT_EQ(five[t].second, 0);
  EXPECT_EQ(block(3, 100, 8), (Split{{0, 40}, {40, 40}, {80, 20}}));
  EXPECT_EQ(block(1, 7, 4), (Split{{0, 7}}));
  // Whole transforms: a batch of 3 on 2 threads gives 2 and 1.
  const M1dRange a = l0::m1d_even_split(0, 2, 3), b = l0::m1d_even_split(1, 2, 3);
  EXPECT_EQ((std::pair{a.start, a.count}), (std::pair<int64_t, int64_t>{0, 2}));
  EXPECT_EQ((std::pair{b.start, b.count}), (std::pair<int64_t, int64_t>{2, 1}));
}

// ---- allocation failures ----

// The level's context over a caller's buffer, so that a test can fill the
// arena and make the next allocation fail.
class M1dArena : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    const Level& l = GetParam();
    if (!test::host_supports_level(l.code)) GTEST_SKIP() << "host cannot run this level";
    ASSERT_EQ(*l.context, nullptr);
    std::memset(&record_, 0, sizeof record_);
    ServiceContext* slot = nullptr;
    ASSERT_EQ(l.acquire(&slot, kSvcCtxCallerBuffer, arena_.data(), &record_), kSvcCtxOk);
    acquired_ = true;
  }
  void TearDown() override {
    if (acquired_) GetParam().release();
  }
  std::vector<unsigned char> arena_ = std::vector<unsigned char>(1 << 20);
  ServiceContextRecord record_;
  bool acquired_ = false;
};

TEST_P(M1dArena, AllocationFailuresAnswerOneAndLeaveNoState) {
  const Level& l = GetParam();
  for (const bool single : {false, true}) {
    const Entries& e = single ? l.s : l.d;
    Descriptor* d = nullptr;
    ASSERT_EQ((single ? l.complex_s : l.complex_d)(&d, 6), 0);
    desc_install_threading_ops(d);
    ASSERT_EQ(d->methods->commit(d), 0);
    const int32_t saved = record_.general.offset;
    record_.general.offset = INT32_MAX - 8;
    for (const BackendEntry* m : {e.bluestein, e.prim}) {
      EXPECT_EQ(m->try_commit(m, d), PELX_STATUS_NO_MEMORY);
      EXPECT_EQ(d->backend, m);
      EXPECT_EQ(d->backend_state, nullptr);
      EXPECT_EQ(d->compute_fwd, nullptr);
    }
    record_.general.offset = saved;
    // Compute with no scratch memory: 1, the output untouched.
    ASSERT_EQ(e.bluestein->try_commit(e.bluestein, d), 0);
    d->placement = PELX_PLACE_OUTOFPLACE;
    std::vector<std::complex<double>> in(6, {1, 2}), out(6, {-3, -4});
    record_.scratch.offset = INT32_MAX - 8;
    EXPECT_EQ(d->compute_fwd(d, in.data(), out.data(), nullptr, nullptr), PELX_STATUS_NO_MEMORY);
    EXPECT_EQ(out, std::vector<std::complex<double>>(6, {-3, -4}));
    d->destroy_fn(d);
  }
}

// In the size-query mode the batched small-length method only makes its
// allocation requests (the plan, and the work buffer of a compute: N x 16
// bytes for a unit-stride length 64) and installs nothing.
TEST_P(M1dArena, SmallBatchSizeQueryMakesRequestsOnly) {
  const Level& l = GetParam();
  Descriptor* d = nullptr;
  ASSERT_EQ(l.complex_d(&d, 64), 0);
  desc_install_threading_ops(d);
  ASSERT_EQ(d->methods->set_batch(d, 2), 0);
  ASSERT_EQ(d->methods->set_in_distance(d, 64), 0);
  ASSERT_EQ(d->methods->set_out_distance(d, 64), 0);
  ASSERT_EQ(d->methods->commit(d), 0);
  const int32_t general = record_.general.offset, scratch = record_.scratch.offset;
  record_.context.mode = kSvcCtxArena;
  EXPECT_EQ(l.d.small_batch->try_commit(l.d.small_batch, d), 0);
  record_.context.mode = kSvcCtxCallerBuffer;
  EXPECT_EQ(d->backend, l.d.small_batch);
  EXPECT_EQ(d->backend_state, nullptr);
  EXPECT_EQ(d->compute_fwd, nullptr);
  EXPECT_EQ(d->commit_status, PELX_STATE_UNCOMMITTED);
  EXPECT_GT(record_.general.offset, general);
  EXPECT_EQ(record_.scratch.offset - scratch, 64 * 16);
  d->destroy_fn(d);
}

INSTANTIATE_TEST_SUITE_P(Levels, M1d, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& i) {
                           return "L" + std::to_string(i.param.code);
                         });
INSTANTIATE_TEST_SUITE_P(Levels, M1dArena, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& i) {
                           return "L" + std::to_string(i.param.code);
                         });

}  // namespace
}  // namespace pelx
