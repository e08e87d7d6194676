// White-box tests of the packed real transforms' data movement, every level's
// copy at every level the host runs: the strided real copies and the block
// copies against their element formulas (bit for bit), the batched routine's
// blocks, statuses and buffer with a stand-in 1-D compute, and the limits of
// the per-dimension complex plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "src/descriptor/descriptor.h"
#include "src/drivers/level_api.h"
#include "src/level/levels.h"
#include "src/primitive/level_api.h"
#include "src/service/service_context.h"
#include "tests/support/level_fixture.h"
#include "tests/support/levels.h"

namespace pelx {
namespace {

template <class T>
using GatherFn = void (*)(int64_t, int64_t, T*, int64_t, const T*, int64_t, int64_t);
template <class T>
using ScatterFn = void (*)(int64_t, int64_t, const T*, int64_t, T*, int64_t, int64_t);
template <class T>
using BlockFn = void (*)(T*, const int64_t*, const int64_t*, int64_t, T*);
template <class T>
using BatchFn = int32_t (*)(Descriptor*, T*, T*, DimComputeFn, int32_t, int64_t, void*);
using CopyFn = void (*)(const int64_t*, const double*, const int64_t*, double*, const int64_t*);
using PlanFn = int32_t (*)(Descriptor*, Descriptor*);
using FreeFn = int32_t (*)(void*);
using EntryFn = int32_t (*)(Descriptor*, void*, void*, int64_t, void*);
using InPlaceEntryFn = int32_t (*)(Descriptor*, void*, int64_t, void*);

constexpr int kWidest = 16;

// One precision's copies at one level.
template <class T>
struct Fns {
  GatherFn<T> gather;
  ScatterFn<T> scatter;
  BlockFn<T> block_gather[kWidest + 1];  // by width, 2 up to the widest of the precision
  BlockFn<T> block_scatter[kWidest + 1];
  BatchFn<T> batch;
  PlanFn plan;
  FreeFn free_spec;
  EntryFn oop_fwd;
  InPlaceEntryFn ip_bwd;
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  CopyFn copy_d;
  Fns<double> d;
  Fns<float> s;
};

#define PELX_W(ns, T, op)                                                                               \
  nullptr, nullptr, ns::op<T, 2>, ns::op<T, 3>, ns::op<T, 4>, ns::op<T, 5>, ns::op<T, 6>, ns::op<T, 7>, \
      ns::op<T, 8>
#define PELX_W16(ns, T, op)                                                                    \
  PELX_W(ns, T, op), ns::op<T, 9>, ns::op<T, 10>, ns::op<T, 11>, ns::op<T, 12>, ns::op<T, 13>, \
      ns::op<T, 14>, ns::op<T, 15>, ns::op<T, 16>
#define PELX_TEST_LEVEL(code)                                                                            \
  Level {                                                                                                \
    code, &PELX_LEVEL_NAMESPACE(code)::svc_context, PELX_LEVEL_NAMESPACE(code)::svc_ctx_acquire,         \
        PELX_LEVEL_NAMESPACE(code)::svc_ctx_release, PELX_LEVEL_NAMESPACE(code)::md_copy_real_strided_d, \
        {PELX_LEVEL_NAMESPACE(code)::md_gather_strided_d,                                                \
         PELX_LEVEL_NAMESPACE(code)::md_scatter_strided_d,                                               \
         {PELX_W(PELX_LEVEL_NAMESPACE(code), double, md_batch_real_gather)},                             \
         {PELX_W(PELX_LEVEL_NAMESPACE(code), double, md_batch_real_scatter)},                            \
         PELX_LEVEL_NAMESPACE(code)::md_batch_real_packed_d,                                             \
         PELX_LEVEL_NAMESPACE(code)::md_real_plan_dim_d,                                                 \
         PELX_LEVEL_NAMESPACE(code)::prim_dft_free_c_d,                                                  \
         PELX_LEVEL_NAMESPACE(code)::md_real_oop_fwd_packed_d,                                           \
         PELX_LEVEL_NAMESPACE(code)::md_real_ip_bwd_packed_d},                                           \
        {PELX_LEVEL_NAMESPACE(code)::md_gather_strided_s,                                                \
         PELX_LEVEL_NAMESPACE(code)::md_scatter_strided_s,                                               \
         {PELX_W16(PELX_LEVEL_NAMESPACE(code), float, md_batch_real_gather)},                            \
         {PELX_W16(PELX_LEVEL_NAMESPACE(code), float, md_batch_real_scatter)},                           \
         PELX_LEVEL_NAMESPACE(code)::md_batch_real_packed_s,                                             \
         PELX_LEVEL_NAMESPACE(code)::md_real_plan_dim_s,                                                 \
         PELX_LEVEL_NAMESPACE(code)::prim_dft_free_c_s,                                                  \
         PELX_LEVEL_NAMESPACE(code)::md_real_oop_fwd_packed_s,                                           \
         PELX_LEVEL_NAMESPACE(code)::md_real_ip_bwd_packed_s},                                           \
  }

const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_W16
#undef PELX_W

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

template <class T>
const Fns<T>& fns_of(const Level& level) {
  if constexpr (std::is_same_v<T, double>) {
    return level.d;
  } else {
    return level.s;
  }
}

template <class T>
constexpr int widest() {
  return sizeof(T) == sizeof(double) ? 8 : 16;
}

// An array of distinct NaN bit patterns (payloads a copy must keep), with
// the element at `base` the origin of negative and positive offsets.
template <class T>
struct Pattern {
  std::vector<T> v;
  int64_t base;
  Pattern(int64_t size, int64_t origin, uint32_t seed) : v(static_cast<size_t>(size)), base(origin) {
    for (int64_t i = 0; i < size; ++i) {
      if constexpr (sizeof(T) == 8) {
        const uint64_t bits =
            0x7ff0000000000001ull | (static_cast<uint64_t>(seed) << 32) | (uint64_t(i) << 1);
        std::memcpy(&v[i], &bits, 8);
      } else {
        const uint32_t bits = 0x7f800001u | ((seed & 0xffu) << 14) | ((uint32_t(i) & 0x1fffu) << 1);
        std::memcpy(&v[i], &bits, 4);
      }
    }
  }
  T* at() { return v.data() + base; }
};

template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

using RealPackedTest = test::LevelContextTest<Level>;

// ---- strided gather and scatter ----

struct CopyCase {
  int64_t n, c, stride, distance, buffer_distance;
};

// n, vector count, element stride, distance, buffer distance.
const CopyCase kCopyCases[] = {
    {5, 0, 1, 5, 5},   {5, -1, 1, 5, 5},  {0, 3, 1, 5, 5},   {-2, 3, 1, 5, 5},   {7, 1, 2, 99, 77},
    {6, 3, 1, 6, 6},   {6, 3, 0, 4, 6},   {4, 3, 2, 0, 5},   {7, 2, -3, 40, 8},  {9, 2, 3, -30, 9},
    {5, 3, 4, 1, 6},   {16, 8, 8, 1, 18}, {12, 4, 4, 1, 14}, {8, 6, 6, 1, 10},   {6, 8, 8, 1, 8},
    {13, 4, 5, 1, 15}, {3, 12, 12, 1, 5}, {2, 5, 7, 1, 3},   {20, 5, -5, 1, 20}, {6, 8, -9, 1, 6},
};

template <class T>
void check_gather_scatter(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  for (const CopyCase& k : kCopyCases) {
    SCOPED_TRACE("n " + std::to_string(k.n) + " c " + std::to_string(k.c) + " S " + std::to_string(k.stride) +
                 " D " + std::to_string(k.distance) + " B " + std::to_string(k.buffer_distance));
    const int64_t span = 600;
    Pattern<T> data(2 * span, span, 1), buffer(span, 0, 2);
    std::vector<T> want = buffer.v;
    for (int64_t v = 0; v < k.c; ++v)
      for (int64_t j = 0; j < k.n; ++j)
        want[v * k.buffer_distance + j] = data.v[data.base + v * k.distance + j * k.stride];
    f.gather(k.n, k.c, buffer.at(), k.buffer_distance, data.at(), k.stride, k.distance);
    EXPECT_TRUE(same_bits(buffer.v, want)) << "gather";

    // The scatter, where no two written places coincide.
    if (k.stride == 0 || (k.distance == 0 && k.c > 1)) continue;
    Pattern<T> back(2 * span, span, 3);
    std::vector<T> want_data = back.v;
    for (int64_t v = 0; v < k.c; ++v)
      for (int64_t j = 0; j < k.n; ++j)
        want_data[back.base + v * k.distance + j * k.stride] = buffer.v[v * k.buffer_distance + j];
    f.scatter(k.n, k.c, buffer.at(), k.buffer_distance, back.at(), k.stride, k.distance);
    EXPECT_TRUE(same_bits(back.v, want_data)) << "scatter";
  }
  // A single vector compacted onto the start of its own array.
  Pattern<T> row(40, 0, 4);
  std::vector<T> want = row.v;
  for (int64_t j = 0; j < 11; ++j) want[j] = row.v[3 * j];
  f.gather(11, 1, row.at(), 0, row.at(), 3, 0);
  EXPECT_TRUE(same_bits(row.v, want)) << "in-place compaction";
}

TEST_P(RealPackedTest, StridedGatherScatterFollowTheFormula) {
  check_gather_scatter<double>(GetParam());
  check_gather_scatter<float>(GetParam());
}

TEST_P(RealPackedTest, StridedCopyFollowsTheFormula) {
  const struct {
    int64_t n, ss, ds;
  } cases[] = {{0, 1, 1},  {-1, 2, 1}, {5, 0, 1},  {5, 1, 0}, {7, 1, 1},  {5, 3, 1},
               {5, 1, -2}, {6, 3, 2},  {7, -2, 3}, {9, 1, 3}, {9, 4, -1}, {1, 5, 7}};
  for (const auto& k : cases) {
    SCOPED_TRACE("n " + std::to_string(k.n) + " ss " + std::to_string(k.ss) + " ds " + std::to_string(k.ds));
    Pattern<double> src(200, 100, 5), dst(200, 100, 6);
    std::vector<double> want = dst.v;
    if (k.ss != 0 && k.ds != 0)
      for (int64_t j = 0; j < k.n; ++j) want[dst.base + j * k.ds] = src.v[src.base + j * k.ss];
    GetParam().copy_d(&k.n, src.at(), &k.ss, dst.at(), &k.ds);
    EXPECT_TRUE(same_bits(dst.v, want));
  }
}

// ---- block copies ----

template <class T>
void check_block_copies(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  for (int w = 2; w <= widest<T>(); ++w) {
    for (int64_t count : {0, 1, 2, 3, 4, 5, 7, 8, 9, 13}) {
      for (int64_t stride : {int64_t{w}, int64_t{w} + 3, -int64_t{w} - 5}) {
        for (int64_t pitch : {count + 2, std::max<int64_t>(count, 1)}) {
          SCOPED_TRACE("width " + std::to_string(w) + " count " + std::to_string(count) + " stride " +
                       std::to_string(stride) + " pitch " + std::to_string(pitch));
          const int64_t span = 16 * 30;
          Pattern<T> data(2 * span, span, 7), rows(w * pitch + 8, 0, 8);
          std::vector<T> want = rows.v;
          for (int v = 0; v < w; ++v)
            for (int64_t k = 0; k < count; ++k) want[v * pitch + k] = data.v[data.base + v + k * stride];
          f.block_gather[w](data.at(), &stride, &count, pitch, rows.at());
          ASSERT_TRUE(same_bits(rows.v, want)) << "gather";
          Pattern<T> back(2 * span, span, 9);
          std::vector<T> want_back = back.v;
          for (int v = 0; v < w; ++v)
            for (int64_t k = 0; k < count; ++k) want_back[back.base + v + k * stride] = rows.v[v * pitch + k];
          f.block_scatter[w](back.at(), &stride, &count, pitch, rows.at());
          ASSERT_TRUE(same_bits(back.v, want_back)) << "scatter";
        }
      }
    }
  }
}

TEST_P(RealPackedTest, BlockCopiesFollowTheFormula) {
  check_block_copies<double>(GetParam());
  check_block_copies<float>(GetParam());
}

// ---- the batched routine with a stand-in compute ----

// The stand-in 1-D compute: negates the n values of its row, then (CCS
// forward) writes position n, and position n + 1 only for even n, as a
// real compute of odd length leaves it. It records which buffer row it got
// and fails at call `fail_at` (from 0).
struct Probe {
  int64_t calls = 0;
  int64_t fail_at = -1;
  const void* first_row = nullptr;
  int64_t widest_row = 0;  // largest row index seen, + 1
  int64_t pitch_bytes = 0;
  bool forward = true;
};
Probe g_probe;

template <class T>
int32_t probe_compute(void* in, void* out, Descriptor* d, void* work) {
  (void)work;
  Probe& p = g_probe;
  if (p.first_row == nullptr) p.first_row = in;
  const int64_t row = (static_cast<const char*>(in) - static_cast<const char*>(p.first_row)) / p.pitch_bytes;
  p.widest_row = std::max(p.widest_row, row + 1);
  if (p.calls++ == p.fail_at) return PELX_STATUS_INTERNAL;
  const int64_t n = d->first_length;
  T* x = static_cast<T*>(in);
  T* y = static_cast<T*>(out);
  for (int64_t j = 0; j < n; ++j) y[j] = -x[j];
  if (d->packed_format == PELX_PACKED_CCS && p.forward) {
    y[n] = T(7);
    if (n % 2 == 0) y[n + 1] = T(7);
  }
  return PELX_STATUS_OK;
}

// Scratch of the level counted, failed on request, and filled with NaN.
struct ScratchProbe {
  const AllocatorOps* real = nullptr;
  int64_t allocs = 0, frees = 0;
  bool refuse = false;
};
ScratchProbe g_scratch;

void* probe_scratch_alloc(uint64_t size, int32_t alignment, AllocatorObject* object) {
  if (g_scratch.refuse) return nullptr;
  void* p = g_scratch.real->scratch_alloc(size, alignment, object);
  if (p != nullptr) {
    ++g_scratch.allocs;
    std::memset(p, 0xff, size);  // NaN in either precision
  }
  return p;
}
void probe_scratch_free(void* p, AllocatorObject* object) {
  if (p != nullptr) ++g_scratch.frees;
  g_scratch.real->scratch_free(p, object);
}

class BatchTest : public RealPackedTest {
 protected:
  void SetUp() override {
    RealPackedTest::SetUp();
    if (!acquired_) return;
    AllocatorObject* scratch = (*GetParam().context)->scratch;
    g_scratch = ScratchProbe{};
    g_scratch.real = scratch->ops;
    probe_ops_ = *scratch->ops;
    probe_ops_.scratch_alloc = probe_scratch_alloc;
    probe_ops_.scratch_free = probe_scratch_free;
    scratch->ops = &probe_ops_;
  }
  void TearDown() override {
    if (acquired_) (*GetParam().context)->scratch->ops = g_scratch.real;
    RealPackedTest::TearDown();
  }
  AllocatorOps probe_ops_{};
};

// A rank-1 descriptor of count interleaved transforms of length n, element
// stride `stride` on both sides.
Descriptor batch_descriptor(int64_t n, int32_t format, int32_t placement, int64_t stride, int64_t distance) {
  Descriptor d{};
  d.first_length = n;
  d.committed_count = 1;
  d.packed_format = format;
  d.conj_layout = 0;
  d.placement = placement;
  d.first_in_stride = d.first_out_stride = stride;
  d.in_distance = d.out_distance = distance;
  return d;
}

// Runs the batch with the probe; returns the status. The data set holds
// count transforms of n + 2 elements at the given stride and distance.
template <class T>
int32_t run_batch(const Level& level, Descriptor& d, std::vector<T>& data, int64_t count, int32_t direction,
                  int64_t fail_at) {
  g_probe = Probe{};
  g_probe.fail_at = fail_at;
  g_probe.pitch_bytes = (d.first_length + 2) * static_cast<int64_t>(sizeof(T));
  return fns_of<T>(level).batch(&d, data.data(), data.data(), probe_compute<T>, direction, count, nullptr);
}

// Element k of transform t of an interleaved (distance 1) or separate data
// set.
int64_t place(const Descriptor& d, int64_t t, int64_t k) { return t * d.in_distance + k * d.first_in_stride; }

template <class T>
void check_failing_compute(const Level& level) {
  const int64_t n = 9, count = 23;
  for (int64_t distance : {int64_t{1}, int64_t{40}}) {
    const int64_t stride = distance == 1 ? count : 1;
    Descriptor d = batch_descriptor(n, PELX_PACKED_PACK, PELX_PLACE_INPLACE, stride, distance);
    // The block the routine uses, seen through a run that does not fail.
    std::vector<T> data(static_cast<size_t>(count * 40 + 64));
    for (size_t i = 0; i < data.size(); ++i) data[i] = T(i + 1);
    const std::vector<T> original = data;
    g_scratch.allocs = g_scratch.frees = 0;
    ASSERT_EQ(run_batch(level, d, data, count, 0, -1), PELX_STATUS_OK);
    EXPECT_EQ(g_probe.calls, count);
    for (int64_t t = 0; t < count; ++t)
      for (int64_t k = 0; k < n; ++k) ASSERT_EQ(data[place(d, t, k)], -original[place(d, t, k)]);
    const int64_t block = distance == 1 ? g_probe.widest_row : 1;
    EXPECT_EQ(g_scratch.allocs, 1);
    EXPECT_EQ(g_scratch.frees, 1);

    for (int64_t fail_at : {int64_t{0}, int64_t{3}, block - 1, block, count - 2, count - 1}) {
      SCOPED_TRACE("distance " + std::to_string(distance) + " failing call " + std::to_string(fail_at));
      data = original;
      g_scratch.allocs = g_scratch.frees = 0;
      EXPECT_EQ(run_batch(level, d, data, count, 0, fail_at), PELX_STATUS_INTERNAL);
      EXPECT_EQ(g_probe.calls, fail_at + 1) << "no transform after the failing one";
      EXPECT_EQ(g_scratch.allocs, 1);
      EXPECT_EQ(g_scratch.frees, 1);
      const int64_t written = fail_at / block * block;  // the blocks before the failing one
      for (int64_t t = 0; t < count; ++t) {
        for (int64_t k = 0; k < n; ++k) {
          const T want = t < written ? -original[place(d, t, k)] : original[place(d, t, k)];
          ASSERT_EQ(data[place(d, t, k)], want) << "transform " << t;
        }
      }
    }
  }
  // No buffer: nothing read or written.
  Descriptor d = batch_descriptor(n, PELX_PACKED_CCS, PELX_PLACE_INPLACE, count, 1);
  std::vector<T> data(static_cast<size_t>(count * (n + 2)), T(3));
  g_scratch.refuse = true;
  EXPECT_EQ(run_batch(level, d, data, count, 0, -1), PELX_STATUS_NO_MEMORY);
  g_scratch.refuse = false;
  EXPECT_EQ(g_probe.calls, 0);
  EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](T x) { return x == T(3); }));
}

TEST_P(BatchTest, FirstFailureEndsTheCallUnwritten) {
  check_failing_compute<double>(GetParam());
  check_failing_compute<float>(GetParam());
}

// Blocks of 4 or 8 doubles, 8 or 16 floats: the SSE levels choose by count
// and length, the AVX-class levels use the largest.
TEST_P(BatchTest, BlockSizesFollowCountAndLength) {
  const bool sse = GetParam().code <= 3;
  const struct {
    bool single;
    int64_t count, n, sse_block, avx_block;
  } cases[] = {
      {false, 16384, 32, 4, 8},  {false, 16385, 32, 8, 8}, {false, 16384, 33, 8, 8}, {false, 5, 2, 4, 5},
      {true, 63, 40, 8, 16},     {true, 64, 32, 8, 16},    {true, 64, 33, 16, 16},   {true, 32768, 32, 8, 16},
      {true, 32769, 32, 16, 16}, {true, 32769, 2, 16, 16}, {true, 23, 4, 8, 16},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.single ? "single" : "double") + " count " + std::to_string(k.count) + " n " +
                 std::to_string(k.n));
    const int64_t want = std::min(sse ? k.sse_block : k.avx_block, k.count);
    auto run = [&](auto zero) {
      using T = decltype(zero);
      Descriptor d = batch_descriptor(k.n, PELX_PACKED_CCS, PELX_PLACE_OUTOFPLACE, k.count, 1);
      std::vector<T> data(static_cast<size_t>(k.count * (k.n + 2)));
      for (size_t i = 0; i < data.size(); ++i) data[i] = T(i % 1000);
      std::vector<T> out(data.size(), T(0));
      g_probe = Probe{};
      g_probe.pitch_bytes = (k.n + 2) * static_cast<int64_t>(sizeof(T));
      ASSERT_EQ(
          fns_of<T>(GetParam()).batch(&d, data.data(), out.data(), probe_compute<T>, 0, k.count, nullptr),
          PELX_STATUS_OK);
      EXPECT_EQ(g_probe.widest_row, want);
      EXPECT_EQ(g_probe.calls, k.count);
      // Every transform went out: n negated values, then the CCS tail (0 in
      // the empty last place of an odd length).
      for (int64_t t = 0; t < k.count; ++t) {
        for (int64_t j = 0; j < k.n; ++j) ASSERT_EQ(out[t + j * k.count], -data[t + j * k.count]);
        ASSERT_EQ(out[t + k.n * k.count], T(7));
        ASSERT_EQ(out[t + (k.n + 1) * k.count], k.n % 2 == 0 ? T(7) : T(0));
      }
    };
    if (k.single) {
      run(0.0f);
    } else {
      run(0.0);
    }
  }
}

// The counts moved per transform by format, placement and direction; the
// empty last place of an odd-length CCS result is 0 even out of a NaN-filled
// buffer.
TEST_P(BatchTest, CountsFollowFormatPlacementAndDirection) {
  const Level& level = GetParam();
  for (int32_t format : {PELX_PACKED_CCS, PELX_PACKED_PACK, PELX_PACKED_PERM}) {
    for (int32_t placement : {PELX_PLACE_INPLACE, PELX_PLACE_OUTOFPLACE}) {
      for (int32_t direction : {0, 1}) {
        for (int64_t n : {int64_t{5}, int64_t{6}}) {
          for (int64_t count : {int64_t{1}, int64_t{3}, int64_t{17}}) {
            SCOPED_TRACE("format " + std::to_string(format) + " placement " + std::to_string(placement) +
                         " direction " + std::to_string(direction) + " n " + std::to_string(n) + " count " +
                         std::to_string(count));
            const bool ccs = format == PELX_PACKED_CCS, in_place = placement == PELX_PLACE_INPLACE;
            const int64_t in_count = ccs && (in_place || direction == 1) ? n + 2 : n;
            const int64_t out_count = ccs && (in_place || direction == 0) ? n + 2 : n;
            const int64_t stride = count + 2;  // two untouched places between positions
            Descriptor d = batch_descriptor(n, format, placement, stride, 1);
            const size_t size = static_cast<size_t>(stride * (n + 3));
            std::vector<double> in(size), out(size, -100.0);
            for (size_t i = 0; i < size; ++i) in[i] = static_cast<double>(i + 1);
            std::vector<double> want_out = in_place ? in : out;
            for (int64_t t = 0; t < count; ++t) {
              for (int64_t k = 0; k < out_count; ++k) {
                double v;
                if (k < n) {
                  v = -in[t + k * stride];
                } else if (direction == 1) {
                  v = k < in_count ? in[t + k * stride] : std::nan("");  // not computed: what was read
                } else {
                  v = k == n || n % 2 == 0 ? 7.0 : 0.0;
                }
                want_out[t + k * stride] = v;
              }
            }
            g_probe = Probe{};
            g_probe.pitch_bytes = (n + 2) * 8;
            g_probe.forward = direction == 0;
            std::vector<double>& target = in_place ? in : out;
            ASSERT_EQ(
                level.d.batch(&d, in.data(), out.data(), probe_compute<double>, direction, count, nullptr),
                PELX_STATUS_OK);
            EXPECT_TRUE(same_bits(target, want_out));
          }
        }
      }
    }
  }
}

// ---- the entries ----

// No transforms: 0 and nothing touched, whatever the rank; a rank the
// entries do not serve: 6 before anything is touched.
template <class T>
void check_entry_edges(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  for (int32_t rank : {1, 3}) {
    for (int64_t distance : {int64_t{1}, int64_t{20}}) {
      Descriptor d = batch_descriptor(8, PELX_PACKED_CCS, PELX_PLACE_OUTOFPLACE, 2, distance);
      d.committed_count = rank;
      std::vector<T> in(64, T(5)), out(64, T(6));
      g_probe = Probe{};
      d.real_fwd_1d_d = d.real_bwd_1d_d = probe_compute<double>;
      d.real_fwd_1d_s = d.real_bwd_1d_s = probe_compute<float>;
      EXPECT_EQ(f.oop_fwd(&d, in.data(), out.data(), 0, nullptr), PELX_STATUS_OK);
      EXPECT_EQ(f.ip_bwd(&d, in.data(), 0, nullptr), PELX_STATUS_OK);
      if (rank == 3) {
        EXPECT_EQ(f.oop_fwd(&d, in.data(), out.data(), 1, nullptr), PELX_STATUS_NOT_IMPLEMENTED);
        EXPECT_EQ(f.ip_bwd(&d, in.data(), 1, nullptr), PELX_STATUS_NOT_IMPLEMENTED);
      }
      EXPECT_EQ(g_probe.calls, 0);
      EXPECT_TRUE(std::all_of(in.begin(), in.end(), [](T x) { return x == T(5); }));
      EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](T x) { return x == T(6); }));
    }
  }
}

TEST_P(BatchTest, EntriesWithoutTransformsOrOfAnotherRank) {
  check_entry_edges<double>(GetParam());
  check_entry_edges<float>(GetParam());
}

// ---- per-dimension complex plan ----

int g_uncommits = 0;
void count_uncommit(Descriptor*) { ++g_uncommits; }

template <class T>
void check_plan_limits(const Level& level, int64_t pow2_limit, int64_t other_limit) {
  const Fns<T>& f = fns_of<T>(level);
  const struct {
    int64_t n;
    bool accepted;
  } cases[] = {{1, true},
               {pow2_limit, true},
               {other_limit, true},
               {pow2_limit + 1, false},
               {2 * pow2_limit, false},
               {other_limit + 1, false},
               {3 * (other_limit / 4), true}};
  for (const auto& k : cases) {
    SCOPED_TRACE("n " + std::to_string(k.n));
    Descriptor top{}, node{}, next{};
    top.uncommit_fn = count_uncommit;
    node.first_length = k.n;
    node.chain_next = &next;
    node.work_size = 12345;
    g_uncommits = 0;
    const int32_t status = f.plan(&node, &top);
    void* spec = std::is_same_v<T, double> ? node.spec_c_d : node.spec_c_s;
    if (k.accepted) {
      EXPECT_EQ(status, PELX_STATUS_OK);
      EXPECT_NE(spec, nullptr);
      EXPECT_GE(node.work_size, 0);
      EXPECT_NE(node.work_size, 12345);
      if (spec != nullptr) {
        EXPECT_EQ(f.free_spec(spec), 0);
      }
    } else {
      EXPECT_EQ(status, PELX_STATUS_TOO_LARGE);
      EXPECT_EQ(spec, nullptr);
      EXPECT_EQ(node.work_size, 12345);
    }
    EXPECT_EQ(node.chain_next, &next);
    EXPECT_EQ(g_uncommits, 0);
  }
}

TEST_P(RealPackedTest, PlanLimits) {
  check_plan_limits<double>(GetParam(), int64_t{1} << 26, int64_t{1} << 24);
  check_plan_limits<float>(GetParam(), int64_t{1} << 27, int64_t{1} << 25);
}

// A primitive allocation failure: status 1, the descriptor uncommitted, and
// the chain after the node kept whole for the uncommit to walk.
void* refuse_alloc(uint64_t, int32_t, AllocatorObject*) { return nullptr; }
void* refuse_calloc(uint64_t, uint64_t, int32_t, AllocatorObject*) { return nullptr; }

TEST_P(RealPackedTest, PlanFailureKeepsTheChain) {
  const Level& level = GetParam();
  AllocatorObject* general = (*level.context)->general;
  const AllocatorOps* real = general->ops;
  AllocatorOps refusing = *real;
  refusing.alloc = refuse_alloc;
  refusing.calloc = refuse_calloc;
  for (PlanFn plan : {level.d.plan, level.s.plan}) {
    Descriptor top{}, node{}, next{};
    top.uncommit_fn = count_uncommit;
    node.first_length = 1000;
    node.chain_next = &next;
    g_uncommits = 0;
    general->ops = &refusing;
    const int32_t status = plan(&node, &top);
    general->ops = real;
    EXPECT_EQ(status, PELX_STATUS_NO_MEMORY);
    EXPECT_EQ(g_uncommits, 1);
    EXPECT_EQ(node.chain_next, &next);
  }
}

std::string level_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

INSTANTIATE_TEST_SUITE_P(Levels, RealPackedTest, ::testing::ValuesIn(kLevels), level_name);
INSTANTIATE_TEST_SUITE_P(Levels, BatchTest, ::testing::ValuesIn(kLevels), level_name);

}  // namespace
}  // namespace pelx
