// The two real 1-D methods through the 1-D real create forms of every level
// (white-box: the level's create thunks, the descriptor's own commit and
// compute entries): which method the real lists reach, results in both
// directions against the reference, the elements they must not touch, and
// the commit protocol (declines, sub-descriptors of the large method).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "src/interface/level_api.h"
#include "src/interface/threading_ops.h"
#include "src/methods1d/level_api.h"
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
  CreateFn real_d, real_s;
  const BackendEntry *large_d, *large_s, *batch_d, *batch_s;  // no batch method below AVX
  int lanes_d;  // transforms per vector of the batch method in double (twice that in single)
};

#define COMMON(code)                                                                                \
  code, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release,                  \
      &l##code::desc_threading_ops, l##code::desc_create_1d_real_d, l##code::desc_create_1d_real_s, \
      &l##code::m1d_real_large_entry_d, &l##code::m1d_real_large_entry_s
#define SSE_LEVEL(code) \
  Level { COMMON(code), nullptr, nullptr, 0 }
#define AVX_LEVEL(code, lanes) \
  Level { COMMON(code), &l##code::m1d_real_batch_entry_d, &l##code::m1d_real_batch_entry_s, lanes }
const Level kLevels[] = {SSE_LEVEL(0),    SSE_LEVEL(2),    SSE_LEVEL(3),   AVX_LEVEL(4, 4),
                         AVX_LEVEL(5, 4), AVX_LEVEL(6, 8), AVX_LEVEL(7, 8)};
#undef AVX_LEVEL
#undef SSE_LEVEL
#undef COMMON

int64_t fixed_cache(int32_t) { return 32 << 20; }

// A parallel-for that runs the body as each of four threads in turn: the
// shares of the bodies must cover the work exactly once.
int32_t four_threads(int64_t, ParallelBody body, void* arg, void* extra) {
  int32_t status = 0;
  for (int32_t t = 0; t < 4; ++t) status |= body(t, 4, arg, extra);
  return status;
}

class RealM1d : public test::M1dLevelTest<Level> {
 protected:
  void SetUp() override {
    const Level& l = GetParam();
    if (!level_runs()) return;
    ASSERT_NO_FATAL_FAILURE(hold_heap_context());
    ASSERT_NO_FATAL_FAILURE(install_threading(l.real_d));
    l.threading->cache_size = fixed_cache;
    answer_one_thread();
  }
  Descriptor* create(bool single, int64_t n) {
    const Level& l = GetParam();
    Descriptor* d = nullptr;
    EXPECT_EQ((single ? l.real_s : l.real_d)(&d, n), PELX_STATUS_OK);
    if (d != nullptr) desc_install_threading_ops(d);
    return d;
  }
  const BackendEntry* large(bool single) const { return single ? GetParam().large_s : GetParam().large_d; }
  const BackendEntry* batch(bool single) const { return single ? GetParam().batch_s : GetParam().batch_d; }
  int64_t lanes(bool single) const { return single ? 2 * GetParam().lanes_d : GetParam().lanes_d; }
  bool has_batch() const { return GetParam().batch_d != nullptr; }
};

class RealBatchM1d : public RealM1d {};

// ---- one configuration and its check ----

struct Case {
  bool single;
  int64_t n, count, in_stride, out_stride, in_offset, out_offset;
  bool in_place, complex_storage;
  double fwd_scale, bwd_scale;
  int32_t packed = PELX_PACKED_CCS;  // with packed storage
};

void configure(Descriptor* d, const Case& c) {
  ASSERT_NO_FATAL_FAILURE(test::set_layout(d, {c.in_offset, c.in_stride, c.out_offset, c.out_stride, c.count,
                                               1, 1, c.fwd_scale, c.bwd_scale, c.in_place}));
  d->conj_layout = c.complex_storage ? PELX_LAYOUT_INTERLEAVED : PELX_LAYOUT_PACKED_REAL;
  d->packed_format = c.complex_storage ? PELX_PACKED_FULL : c.packed;
}

// Scalar positions of transform t: sample j of the real side, the real part
// of element k of the conjugate-even side (its imaginary part follows). The
// batch layout has distance 1; in place both sides start at the input
// offset (reals).
int64_t real_at(const Case& c, bool fwd, int64_t t, int64_t j) {
  if (c.in_place) return c.in_offset + j + t;
  return (fwd ? c.in_offset : c.out_offset) + j * (fwd ? c.in_stride : c.out_stride) + t;
}
int64_t conj_at(const Case& c, bool fwd, int64_t t, int64_t k) {
  if (c.in_place) return c.in_offset + 2 * k;
  const int64_t off = fwd ? c.out_offset : c.in_offset, stride = fwd ? c.out_stride : c.in_stride;
  return c.complex_storage ? 2 * (off + k * stride + t) : off + 2 * k * stride + 2 * t;
}

// Runs one direction on random data and checks every transform against the
// reference, that no other scalar of the output array changed (in place:
// none outside the transform's N + 2 scalars, with x[N] = 0 and x[N+1] kept
// after a backward call) and that an out-of-place input is left alone.
// Returns the output array.
template <class T>
std::vector<T> check(Descriptor* d, const Case& c, bool fwd, uint64_t seed, std::vector<T>* input = nullptr) {
  const int64_t h = c.n / 2;
  int64_t extent = 0;
  for (int64_t t = 0; t < c.count; ++t)
    extent = std::max({extent, real_at(c, true, t, c.n - 1) + 1, real_at(c, false, t, c.n - 1) + 1,
                       conj_at(c, true, t, h) + 2, conj_at(c, false, t, h) + 2});
  const T canary = T(-7.25);
  std::vector<T> in(static_cast<size_t>(extent + 8), canary), out(in.size(), canary);
  const std::vector<long double> r = test::random_real(static_cast<size_t>(c.n * c.count * 2), seed);
  std::vector<std::vector<cld>> ref(static_cast<size_t>(c.count));
  for (int64_t t = 0; t < c.count; ++t) {
    std::vector<cld> x(static_cast<size_t>(c.n));
    if (fwd) {
      for (int64_t j = 0; j < c.n; ++j) {
        const T v = static_cast<T>(r[t * c.n + j]);
        in[real_at(c, true, t, j)] = v;
        x[j] = cld(v, 0);
      }
    } else {
      for (int64_t k = 0; k <= h; ++k) {
        const T re = static_cast<T>(r[2 * (t * c.n + k)]), im = static_cast<T>(r[2 * (t * c.n + k) + 1]);
        in[conj_at(c, false, t, k)] = re;
        in[conj_at(c, false, t, k) + 1] = im;  // ignored at k = 0 and k = h
        const cld v(re, k == 0 || k == h ? 0 : static_cast<long double>(im));
        x[k] = v;
        if (k > 0 && k < h) x[c.n - k] = std::conj(v);
      }
    }
    ref[t].resize(static_cast<size_t>(c.n));
    test::reference_dft_1d(c.n, x.data(), ref[t].data(), fwd ? -1 : 1);
    for (cld& v : ref[t]) v *= static_cast<long double>(fwd ? c.fwd_scale : c.bwd_scale);
  }
  if (input != nullptr) *input = in;
  const std::vector<T> before = in, out_before = out;
  const int32_t status =
      fwd ? d->compute_fwd(d, in.data(), c.in_place ? nullptr : out.data(), nullptr, nullptr)
          : d->compute_bwd(d, in.data(), c.in_place ? nullptr : out.data(), nullptr, nullptr);
  EXPECT_EQ(status, PELX_STATUS_OK);
  std::vector<T>& res = c.in_place ? in : out;
  std::vector<bool> written(res.size(), false);
  for (int64_t t = 0; t < c.count; ++t) {
    if (fwd) {
      std::vector<std::complex<T>> got(static_cast<size_t>(h + 1));
      for (int64_t k = 0; k <= h; ++k) {
        const int64_t at = conj_at(c, true, t, k);
        got[k] = {res[at], res[at + 1]};
        written[at] = written[at + 1] = true;
        if (k == 0 || k == h) {
          EXPECT_EQ(res[at + 1], T(0)) << "imaginary part of element " << k;
        }
      }
      EXPECT_LE(test::rel_l2_error(got.data(), ref[t].data(), got.size()),
                test::error_bound(static_cast<size_t>(c.n), c.single, 10.0))
          << "forward transform " << t;
    } else {
      std::vector<T> got(static_cast<size_t>(c.n));
      std::vector<long double> want(static_cast<size_t>(c.n));
      for (int64_t j = 0; j < c.n; ++j) {
        got[j] = res[real_at(c, false, t, j)];
        want[j] = ref[t][j].real();
        written[real_at(c, false, t, j)] = true;
      }
      EXPECT_LE(test::rel_l2_error(got.data(), want.data(), got.size()),
                test::error_bound(static_cast<size_t>(c.n), c.single, 10.0))
          << "backward transform " << t;
      if (c.in_place) {
        EXPECT_EQ(res[c.in_offset + c.n], T(0)) << "x[N] after an in-place backward transform";
        EXPECT_EQ(res[c.in_offset + c.n + 1], before[c.in_offset + c.n + 1]) << "x[N + 1] kept";
        written[c.in_offset + c.n] = written[c.in_offset + c.n + 1] = true;
      }
    }
  }
  for (size_t i = 0; i < res.size(); ++i)
    if (!written[i]) {
      EXPECT_EQ(res[i], c.in_place ? before[i] : out_before[i]) << "scalar " << i << " changed";
    }
  if (!c.in_place) {
    EXPECT_EQ(in, before) << "out-of-place input changed";
  }
  return res;
}

void commit_and_check(Descriptor* d, const Case& c) {
  if (c.single) {
    check<float>(d, c, true, 21);
    check<float>(d, c, false, 22);
  } else {
    check<double>(d, c, true, 21);
    check<double>(d, c, false, 22);
  }
}

std::string describe(const Case& c) {
  return std::string(c.single ? "single" : "double") + " N=" + std::to_string(c.n) +
         " count=" + std::to_string(c.count) + " offsets " + std::to_string(c.in_offset) + "/" +
         std::to_string(c.out_offset) + (c.in_place ? " in place" : " out of place") +
         (c.complex_storage ? " complex storage" : " packed");
}

// ---- the small real batch method ----

// The real lists of the levels below AVX hold no batch method: a batch it
// would take goes to the generic path there.
TEST_P(RealM1d, BatchMethodOnlyAtAvxClassLevels) {
  Descriptor* d = create(false, 64);
  configure(d, {false, 64, 8, 8, 8, 0, 0, false, true, 1, 1});
  ASSERT_EQ(d->methods->commit(d), 0);
  EXPECT_EQ(d->backend != nullptr && d->backend == batch(false), has_batch());
  d->destroy_fn(d);
}

TEST_P(RealBatchM1d, BatchTakesEvenLengthsUpTo512) {
  for (bool single : {false, true}) {
    for (int64_t n : {2, 4, 6, 26, 30, 64, 96, 256, 512}) {
      const int64_t count = 2 * lanes(single);
      const Case c{single, n, count, count, count, 0, 0, false, true, 1, 1};
      SCOPED_TRACE(describe(c));
      Descriptor* d = create(single, n);
      configure(d, c);
      ASSERT_EQ(d->methods->commit(d), 0);
      EXPECT_EQ(d->backend, batch(single));
      EXPECT_EQ(d->data_ptr_count, 2);
      commit_and_check(d, c);
      d->destroy_fn(d);
    }
  }
}

TEST_P(RealBatchM1d, BatchStridesOffsetsAndScales) {
  for (bool single : {false, true}) {
    const Case cases[] = {
        {single, 64, 32, 40, 36, 0, 0, false, true, 1, 1},
        {single, 30, 32, 40, 36, 3, 5, false, true, 1, 1},
        {single, 96, 32, 33, 32, 1, 0, false, true, 1.0 / 96, 0.5},
        {single, 2, 32, 32, 32, 0, 0, false, true, 0.25, 3},
        {single, 26, 32, 32, 35, 0, 1, false, true, 2, 1.0 / 26},
        {single, 128, 32, 32, 32, 0, 0, false, true, 1, 1.0 / 128},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(describe(c) + " strides " + std::to_string(c.in_stride) + "/" +
                   std::to_string(c.out_stride));
      Descriptor* d = create(single, c.n);
      configure(d, c);
      ASSERT_EQ(d->methods->commit(d), 0);
      EXPECT_EQ(d->backend, batch(single));
      commit_and_check(d, c);
      d->destroy_fn(d);
    }
  }
}

// The gaps between the samples of consecutive indices change nothing: 32
// transforms with strides 40 and 36 give the spectra of the dense layout.
TEST_P(RealBatchM1d, BatchGappedLayoutMatchesDense) {
  const int64_t n = 48, count = 32, h = n / 2;
  const Case dense{false, n, count, count, count, 0, 0, false, true, 1, 1};
  const Case gapped{false, n, count, 40, 36, 0, 0, false, true, 1, 1};
  Descriptor* a = create(false, n);
  Descriptor* b = create(false, n);
  configure(a, dense);
  configure(b, gapped);
  ASSERT_EQ(a->methods->commit(a), 0);
  ASSERT_EQ(b->methods->commit(b), 0);
  ASSERT_EQ(b->backend, batch(false));
  const std::vector<double> ya = check<double>(a, dense, true, 5), yb = check<double>(b, gapped, true, 5);
  for (int64_t t = 0; t < count; ++t)
    for (int64_t k = 0; k <= h; ++k) {
      ASSERT_EQ(ya[conj_at(dense, true, t, k)], yb[conj_at(gapped, true, t, k)]);
      ASSERT_EQ(ya[conj_at(dense, true, t, k) + 1], yb[conj_at(gapped, true, t, k) + 1]);
    }
  a->destroy_fn(a);
  b->destroy_fn(b);
}

// Each setting the method cannot serve: its try_commit answers 100 (the
// acceptance tests leave the descriptor as it was), and the lists commit the
// descriptor elsewhere.
TEST_P(RealBatchM1d, BatchDeclines) {
  struct Decline {
    int64_t n, count;
    bool in_place, complex_storage;
  };
  for (bool single : {false, true}) {
    const int64_t w = lanes(single);
    const Decline declines[] = {{34, w, false, true}, {324, w, false, true},    {514, w, false, true},
                                {31, w, false, true}, {64, w + 2, false, true}, {64, w, true, true},
                                {64, w, false, false}};
    for (const Decline& x : declines) {
      SCOPED_TRACE(std::to_string(x.n) + " count " + std::to_string(x.count) +
                   (x.in_place ? " in place" : ""));
      Descriptor* d = create(single, x.n);
      configure(d, {single, x.n, x.count, x.count, x.count, 0, 0, x.in_place, x.complex_storage, 1, 1});
      d->methods->commit(d);
      EXPECT_NE(d->backend, batch(single));
      const BackendEntry* holder = d->backend;
      EXPECT_EQ(batch(single)->try_commit(batch(single), d), PELX_BACKEND_DECLINED);
      // Only a factor above 16 is found after the release.
      if (x.n == 34 || x.n == 324) {
        EXPECT_EQ(d->backend, batch(single));
        EXPECT_EQ(d->backend_state, nullptr);
      } else {
        EXPECT_EQ(d->backend, holder);
      }
      d->destroy_fn(d);
    }
  }
}

// A factor above 16 declines after the previous holder has been released:
// the method's entry stays, with no state.
TEST_P(RealBatchM1d, BatchFactorAbove16DeclinesAfterRelease) {
  const int64_t w = lanes(false);
  Descriptor* d = create(false, 34);
  configure(d, {false, 34, w, w, w, 0, 0, false, true, 1, 1});
  ASSERT_EQ(d->methods->commit(d), 0);
  ASSERT_NE(d->backend, batch(false));
  EXPECT_EQ(batch(false)->try_commit(batch(false), d), PELX_BACKEND_DECLINED);
  EXPECT_EQ(d->backend, batch(false));
  EXPECT_EQ(d->backend_state, nullptr);
  EXPECT_EQ(d->compute_fwd, nullptr);
  EXPECT_EQ(batch(false)->uncommit(batch(false), d), PELX_STATUS_OK);
  d->destroy_fn(d);
}

// 12 transforms: a multiple of 4 (AVX and AVX2 double) but of no wider vector.
TEST_P(RealBatchM1d, BatchCountMustBeAMultipleOfTheLanes) {
  for (bool single : {false, true}) {
    Descriptor* d = create(single, 64);
    const Case c{single, 64, 12, 12, 12, 0, 0, false, true, 1, 1};
    configure(d, c);
    ASSERT_EQ(d->methods->commit(d), 0);
    EXPECT_EQ(d->backend == batch(single), lanes(single) == 4);
    commit_and_check(d, c);
    d->destroy_fn(d);
  }
}

TEST_P(RealBatchM1d, BatchRoundTripWithInverseScale) {
  for (bool single : {false, true}) {
    for (int64_t n : {2, 4, 30, 96, 512}) {
      const int64_t count = lanes(single), h = n / 2;
      Descriptor* d = create(single, n);
      configure(d, {single, n, count, count, count, 0, 0, false, true, 1, 1.0 / static_cast<double>(n)});
      ASSERT_EQ(d->methods->commit(d), 0);
      ASSERT_EQ(d->backend, batch(single));
      const std::vector<long double> r = test::random_real(static_cast<size_t>(n * count), 9);
      auto run = [&](auto zero) {
        using T = decltype(zero);
        std::vector<T> x(static_cast<size_t>(n * count)), y(static_cast<size_t>((h + 1) * count * 2)),
            z(x.size());
        for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<T>(r[i]);
        ASSERT_EQ(d->compute_fwd(d, x.data(), y.data(), nullptr, nullptr), 0);
        ASSERT_EQ(d->compute_bwd(d, y.data(), z.data(), nullptr, nullptr), 0);
        const std::vector<long double> want(x.begin(), x.end());
        EXPECT_LE(test::rel_l2_error(z.data(), want.data(), x.size()),
                  test::error_bound(static_cast<size_t>(n), single, 10.0))
            << "N = " << n;
      };
      if (single) {
        run(0.0f);
      } else {
        run(0.0);
      }
      d->destroy_fn(d);
    }
  }
}

// Blocks shared among four threads give the one-thread results bit for bit.
TEST_P(RealBatchM1d, BatchThreadSharesCoverEveryBlockOnce) {
  const int64_t w = lanes(false), count = 6 * w;
  const Case c{false, 60, count, count, count, 0, 0, false, true, 1, 1};
  Descriptor* d = create(false, c.n);
  configure(d, c);
  ASSERT_EQ(d->methods->commit(d), 0);
  ASSERT_EQ(d->backend, batch(false));
  for (bool fwd : {true, false}) {
    const std::vector<double> one_thread = check<double>(d, c, fwd, 3);
    ThreadingOps ops = *d->threading;
    ThreadingOps* saved = d->threading;
    ops.run_parallel = four_threads;
    d->threading = &ops;
    d->threads_used = 4;
    const std::vector<double> four = check<double>(d, c, fwd, 3);
    d->threading = saved;
    d->threads_used = 1;
    EXPECT_EQ(one_thread, four);
  }
  d->destroy_fn(d);
}

// ---- the large real method ----

TEST_P(RealM1d, LargeThresholds) {
  struct Row {
    bool single;
    int64_t n;
    bool taken;
  };
  const Row rows[] = {{false, 4096, false}, {false, 4098, true}, {false, 4100, true}, {false, 4099, false},
                      {true, 8192, false},  {true, 8194, true},  {true, 8193, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.n));
    Descriptor* d = create(r.single, r.n);
    ASSERT_EQ(d->methods->commit(d), 0);
    EXPECT_EQ(d->backend == large(r.single), r.taken);
    d->destroy_fn(d);
  }
}

TEST_P(RealM1d, LargeResults) {
  for (bool single : {false, true}) {
    for (int64_t n : single ? std::vector<int64_t>{8194, 8200} : std::vector<int64_t>{4098, 4100}) {
      for (bool in_place : {false, true}) {
        for (bool complex_storage : {false, true}) {
          for (int64_t offset : {0, 1, 3}) {
            // In place with complex storage both offsets name one place.
            if (in_place && complex_storage && offset % 2 != 0) continue;
            const int64_t out_offset = in_place && complex_storage ? offset / 2
                                       : offset == 0               ? 0
                                                                   : offset + 2;
            const Case c{single, n, 1, 1, 1, offset, out_offset, in_place, complex_storage, 1, 1};
            SCOPED_TRACE(describe(c));
            Descriptor* d = create(single, n);
            configure(d, c);
            ASSERT_EQ(d->methods->commit(d), 0);
            EXPECT_EQ(d->backend, large(single));
            EXPECT_EQ(d->data_ptr_count, in_place ? 1 : 2);
            commit_and_check(d, c);
            d->destroy_fn(d);
          }
        }
      }
    }
  }
}

TEST_P(RealM1d, LargePackedFormats) {
  for (int32_t format : {PELX_PACKED_CCS, PELX_PACKED_PACK, PELX_PACKED_PERM}) {
    Case c{false, 4100, 1, 1, 1, 0, 0, false, false, 1, 1};
    c.packed = format;
    Descriptor* d = create(false, c.n);
    configure(d, c);
    ASSERT_EQ(d->methods->commit(d), 0);
    EXPECT_EQ(d->backend == large(false), format == PELX_PACKED_CCS) << format;
    d->destroy_fn(d);
  }
  // Two transforms or a stride of 2 go elsewhere too.
  Descriptor* d = create(false, 4100);
  configure(d, {false, 4100, 2, 1, 1, 0, 0, false, true, 1, 1});
  ASSERT_EQ(d->methods->set_in_distance(d, 4100), 0);
  ASSERT_EQ(d->methods->set_out_distance(d, 2051), 0);
  ASSERT_EQ(d->methods->commit(d), 0);
  EXPECT_NE(d->backend, large(false));
  d->destroy_fn(d);
  d = create(false, 4100);
  configure(d, {false, 4100, 1, 2, 1, 0, 0, false, true, 1, 1});
  ASSERT_EQ(d->methods->commit(d), 0);
  EXPECT_NE(d->backend, large(false));
  d->destroy_fn(d);
}

TEST_P(RealM1d, LargeScalesAndRoundTrip) {
  for (bool single : {false, true}) {
    const int64_t n = single ? 8194 : 4100;
    const double inv = 1.0 / static_cast<double>(n);
    const Case c{single, n, 1, 1, 1, 0, 0, false, true, inv, 2.0};
    Descriptor* d = create(single, n);
    configure(d, c);
    ASSERT_EQ(d->methods->commit(d), 0);
    ASSERT_EQ(d->backend, large(single));
    commit_and_check(d, c);
    // Forward 1/N then backward 1 returns x.
    ASSERT_EQ(d->methods->set_scale(d, 1.0, PELX_CFG_BWD_SCALE), 0);
    ASSERT_EQ(d->methods->commit(d), 0);
    const std::vector<long double> r = test::random_real(static_cast<size_t>(n), 4);
    auto run = [&](auto zero) {
      using T = decltype(zero);
      std::vector<T> x(static_cast<size_t>(n)), y(static_cast<size_t>(n + 2)), z(x.size());
      for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<T>(r[i]);
      ASSERT_EQ(d->compute_fwd(d, x.data(), y.data(), nullptr, nullptr), 0);
      ASSERT_EQ(d->compute_bwd(d, y.data(), z.data(), nullptr, nullptr), 0);
      const std::vector<long double> want(x.begin(), x.end());
      EXPECT_LE(test::rel_l2_error(z.data(), want.data(), x.size()),
                test::error_bound(static_cast<size_t>(n), single, 10.0));
    };
    if (single) {
      run(0.0f);
    } else {
      run(0.0);
    }
    d->destroy_fn(d);
  }
}

// The plan's leading fields: the two owned sub-descriptors.
struct PlanHead {
  Descriptor* fwd_sub;
  Descriptor* bwd_sub;
  int64_t h;
};

TEST_P(RealM1d, LargeSubDescriptors) {
  for (bool in_place : {false, true}) {
    Descriptor* d = create(false, 4098);
    configure(d, {false, 4098, 1, 1, 1, 0, 0, in_place, false, 1.0 / 4098, 2.0});
    ASSERT_EQ(d->methods->commit(d), 0);
    ASSERT_EQ(d->backend, large(false));
    const auto* p = static_cast<const PlanHead*>(d->backend_state);
    ASSERT_NE(p->fwd_sub, nullptr);
    ASSERT_NE(p->bwd_sub, nullptr);
    EXPECT_EQ(p->h, 2049);
    EXPECT_EQ(std::string(p->fwd_sub->name, 10), "R2C_1D_E|f");
    EXPECT_EQ(std::string(p->bwd_sub->name, 10), "R2C_1D_E|b");
    for (const Descriptor* s : {p->fwd_sub, p->bwd_sub}) {
      EXPECT_EQ(s->domain, PELX_DOMAIN_COMPLEX);
      EXPECT_EQ(s->user_dims.items[0].length, 2049);
      EXPECT_EQ(s->commit_status, PELX_STATE_COMMITTED);
    }
    EXPECT_EQ(p->fwd_sub->fwd_scale, 1.0 / 4098);
    EXPECT_EQ(p->fwd_sub->bwd_scale, 1.0);
    EXPECT_EQ(p->bwd_sub->fwd_scale, 1.0);
    EXPECT_EQ(p->bwd_sub->bwd_scale, 2.0);
    EXPECT_EQ(p->fwd_sub->placement, in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE);
    EXPECT_EQ(p->bwd_sub->placement, PELX_PLACE_INPLACE);
    // A second commit builds a fresh plan; the uncommit of another method
    // answers 7.
    ASSERT_EQ(d->methods->commit(d), 0);
    EXPECT_EQ(d->backend, large(false));
    EXPECT_EQ(large(true)->uncommit(large(true), d), PELX_STATUS_INTERNAL);
    d->destroy_fn(d);
  }
}

// The backward transform reads only the real parts of X[0] and X[h].
TEST_P(RealM1d, LargeBackwardIgnoresEndImaginaryParts) {
  const int64_t n = 4100, h = n / 2;
  Descriptor* d = create(false, n);
  configure(d, {false, n, 1, 1, 1, 0, 0, false, true, 1, 1});
  ASSERT_EQ(d->methods->commit(d), 0);
  ASSERT_EQ(d->backend, large(false));
  std::vector<double> x(static_cast<size_t>(2 * h + 2)), y1(static_cast<size_t>(n)), y2(y1.size());
  const std::vector<long double> r = test::random_real(x.size(), 8);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(r[i]);
  ASSERT_EQ(d->compute_bwd(d, x.data(), y1.data(), nullptr, nullptr), 0);
  x[1] = 1e6;
  x[2 * h + 1] = -3e5;
  ASSERT_EQ(d->compute_bwd(d, x.data(), y2.data(), nullptr, nullptr), 0);
  EXPECT_EQ(y1, y2);
  d->destroy_fn(d);
}

std::string level_name(const ::testing::TestParamInfo<Level>& i) {
  return "L" + std::to_string(i.param.code);
}
INSTANTIATE_TEST_SUITE_P(Levels, RealM1d, ::testing::ValuesIn(kLevels), level_name);
INSTANTIATE_TEST_SUITE_P(Levels, RealBatchM1d, ::testing::ValuesIn(kLevels + 3, kLevels + 7), level_name);

}  // namespace
}  // namespace pelx
