// White-box tests of the scalar stand-ins beneath the generic transform path:
// the drivers' scalers and blocked batch transforms, and the small complex
// codelets. Every level's
// copy is built from the same source; each runs here at every level the host
// supports, against the long-double reference DFT.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/codelets/level_api.h"
#include "src/descriptor/descriptor.h"
#include "src/drivers/level_api.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"

namespace pelx {
namespace {

using test::cld;

template <class T>
using ScaleComplexFn = void (*)(const int64_t*, const T*, void*, const int64_t*);
template <class T>
using ScaleRealFn = void (*)(const int64_t*, const T*, T*, const int64_t*);
using BatchIpFn = int32_t (*)(void*, int64_t, DimComputeFn, Descriptor*, int64_t, int64_t, void*, int32_t,
                              void*);
using BatchOopFn = int32_t (*)(const void*, int64_t, void*, int64_t, DimComputeFn, Descriptor*, int64_t,
                               int64_t, int64_t, void*, int32_t, void*);

// One precision's copies at one level.
template <class T>
struct Prim {
  ScaleComplexFn<T> scale_complex;
  ScaleRealFn<T> scale_real;
  BatchIpFn batch_ip;
  BatchOopFn batch_oop;
};

struct Level : test::LevelCore {
  Prim<double> d;
  Prim<float> s;
  const DimComputeFn* small_fwd;  // null at the levels without the tables
  const DimComputeFn* small_bwd;
  DimComputeFn n2_fwd, n2_bwd, n4_fwd, n4_bwd;  // null at the levels without them
};

#define PELX_TEST_PRIM(ns, T) \
  { ns::md_scale_complex, ns::md_scale_real, ns::md_batch_blocked_ip<T>, ns::md_batch_blocked_oop<T> }
#define PELX_TEST_LEVEL(code, small_fwd, small_bwd, n2f, n2b, n4f, n4b)                             \
  Level {                                                                                           \
    PELX_TEST_LEVEL_CORE(code), PELX_TEST_PRIM(PELX_LEVEL_NAMESPACE(code), double),                 \
        PELX_TEST_PRIM(PELX_LEVEL_NAMESPACE(code), float), small_fwd, small_bwd, n2f, n2b, n4f, n4b \
  }
#define PELX_TEST_SSE_LEVEL(code)                                                               \
  PELX_TEST_LEVEL(code, l##code::SMALL_C2C_CODELETS_FWD, l##code::SMALL_C2C_CODELETS_BWD,       \
                  l##code::md_sse_cplx_codelet_n2_fwd_s, l##code::md_sse_cplx_codelet_n2_bwd_s, \
                  l##code::md_sse_cplx_codelet_n4_fwd_s, l##code::md_sse_cplx_codelet_n4_bwd_s)

const Level kLevels[] = {
    PELX_TEST_SSE_LEVEL(0),
    PELX_TEST_SSE_LEVEL(2),
    PELX_TEST_SSE_LEVEL(3),
    PELX_TEST_LEVEL(4, l4::SMALL_C2C_CODELETS_FWD, l4::SMALL_C2C_CODELETS_BWD, nullptr, nullptr, nullptr,
                    nullptr),
    PELX_TEST_LEVEL(5, l5::SMALL_C2C_CODELETS_FWD, l5::SMALL_C2C_CODELETS_BWD, nullptr, nullptr, nullptr,
                    nullptr),
    PELX_TEST_LEVEL(6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
    PELX_TEST_LEVEL(7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
};
#undef PELX_TEST_SSE_LEVEL
#undef PELX_TEST_LEVEL
#undef PELX_TEST_PRIM

// gtest prints a parameter on failure: the level code says it all.
void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

template <class T>
const Prim<T>& prim_of(const Level& level) {
  if constexpr (std::is_same_v<T, double>) {
    return level.d;
  } else {
    return level.s;
  }
}

// Runs with the level's service context acquired (heap mode).
class StandinAtLevel : public test::LevelContextTest<Level> {};

// ---- scalers ----

TEST_P(StandinAtLevel, ScalersTouchOnlyTheirStride) {
  const Level& l = GetParam();
  std::vector<double> c(24, 2.0), r(12, 2.0);
  const int64_t n = 4, stride = 3, zero = 0;
  const double half = 0.5;
  l.d.scale_complex(&n, &half, c.data(), &stride);
  l.d.scale_real(&n, &half, r.data(), &stride);
  for (int64_t i = 0; i < 12; ++i) {
    const double want = (i % stride == 0 && i / stride < n) ? 1.0 : 2.0;
    EXPECT_EQ(c[2 * i], want) << i;
    EXPECT_EQ(c[2 * i + 1], want) << i;
    EXPECT_EQ(r[i], want) << i;
  }
  l.d.scale_complex(&zero, &half, c.data(), &stride);
  EXPECT_EQ(c[0], 1.0);
  std::vector<float> cs(4, 3.0f), rs(2, 3.0f);
  const float third = 1.0f / 3.0f;
  const int64_t two = 2, one = 1;
  l.s.scale_complex(&two, &third, cs.data(), &one);
  l.s.scale_real(&two, &third, rs.data(), &one);
  for (float v : cs) EXPECT_EQ(v, 3.0f * third);
  for (float v : rs) EXPECT_EQ(v, 3.0f * third);
}

// ---- blocked batch transforms ----

// A recognisable 1-D compute: reverses the vector and adds 1000 to every
// real part, in place; counts its calls, records the work argument and where
// each vector lay, and fails on the call given by `fail_at`.
struct Probe {
  int64_t calls = 0;
  int64_t fail_at = -1;
  bool in_equals_out = true;
  void* argument = nullptr;
  std::vector<uintptr_t> vectors;
};
Probe* g_probe = nullptr;

template <class T>
int32_t probe_transform(void* in, void* out, Descriptor* node, void* work) {
  Probe& probe = *g_probe;
  if (probe.calls++ == probe.fail_at) return PELX_STATUS_INTERNAL;
  probe.in_equals_out = probe.in_equals_out && in == out;
  probe.argument = work;
  probe.vectors.push_back(reinterpret_cast<uintptr_t>(in));
  const int64_t n = node->first_length;
  auto* v = static_cast<std::complex<T>*>(in);
  for (int64_t i = 0; i < n / 2; ++i) std::swap(v[i], v[n - 1 - i]);
  for (int64_t i = 0; i < n; ++i) v[i] += T(1000);
  return PELX_STATUS_OK;
}

// The blocks a batch ran in, from where its vectors lay: the buffer starts
// 4096-aligned with the first vector, and every block starts again there.
std::vector<int64_t> blocks_of(const Probe& probe, size_t vector_bytes) {
  std::vector<int64_t> blocks;
  if (probe.vectors.empty()) return blocks;
  const uintptr_t base = probe.vectors[0];
  EXPECT_EQ(base % 4096, 0u);
  for (uintptr_t v : probe.vectors) {
    const uintptr_t index = (v - base) / vector_bytes;
    EXPECT_EQ(v, base + index * vector_bytes);
    if (index == 0) blocks.push_back(0);
    EXPECT_EQ(static_cast<int64_t>(index), blocks.back()) << "vectors of a block lie one after the other";
    ++blocks.back();
  }
  return blocks;
}

// Blocks of 2^exponent vectors, then the remainder in smaller powers of two.
std::vector<int64_t> expected_blocks(int64_t count, int32_t exponent) {
  std::vector<int64_t> blocks;
  for (int64_t block = int64_t{1} << exponent; count > 0; block /= 2) {
    for (; count >= block; count -= block) blocks.push_back(block);
  }
  return blocks;
}

// The expected effect on vector element i of vector v: element n-1-i of the
// source plus 1000.
template <class T>
void check_batches(const Level& level) {
  const Prim<T>& p = prim_of<T>(level);
  using C = std::complex<T>;
  const int64_t n = 7;
  Descriptor node{};
  node.first_length = n;
  int marker = 0;
  for (int64_t count : {0, 1, 5, 13}) {
    for (int32_t exponent : {2, 3}) {
      for (int64_t stride : {1, 3}) {
        SCOPED_TRACE("count " + std::to_string(count) + " exponent " + std::to_string(exponent) + " stride " +
                     std::to_string(stride));
        const int64_t distance = n * stride + 2;  // gaps between and inside the vectors
        const size_t total = static_cast<size_t>(distance * (count + 1));
        std::vector<C> source(total);
        for (size_t i = 0; i < total; ++i) source[i] = C(T(i), T(-1) * T(i));
        auto expect = [&](const std::vector<C>& got, int64_t out_stride, int64_t out_distance,
                          const std::vector<C>& untouched) {
          std::vector<C> want = untouched;
          for (int64_t v = 0; v < count; ++v) {
            for (int64_t i = 0; i < n; ++i) {
              want[v * out_distance + i * out_stride] =
                  source[v * distance + (n - 1 - i) * stride] + C(T(1000));
            }
          }
          EXPECT_EQ(got, want);
        };
        // In place.
        Probe probe;
        g_probe = &probe;
        std::vector<C> data = source;
        EXPECT_EQ(p.batch_ip(data.data(), stride, probe_transform<T>, &node, count, distance, nullptr,
                             exponent, &marker),
                  PELX_STATUS_OK);
        EXPECT_EQ(probe.calls, count);
        EXPECT_TRUE(probe.in_equals_out);
        EXPECT_EQ(blocks_of(probe, 2 * n * sizeof(T)), expected_blocks(count, exponent));
        if (count > 0) {
          EXPECT_EQ(probe.argument, &marker);
        }
        expect(data, stride, distance, source);
        // Out of place, to a layout with the other stride; the input stays.
        const int64_t out_stride = stride == 1 ? 3 : 1, out_distance = n * out_stride + 1;
        std::vector<C> out(static_cast<size_t>(out_distance * (count + 1)), C(T(-5)));
        const std::vector<C> blank = out;
        probe = Probe{};
        data = source;
        EXPECT_EQ(p.batch_oop(data.data(), stride, out.data(), out_stride, probe_transform<T>, &node, count,
                              distance, out_distance, nullptr, exponent, &marker),
                  PELX_STATUS_OK);
        EXPECT_EQ(probe.calls, count);
        EXPECT_EQ(blocks_of(probe, 2 * n * sizeof(T)), expected_blocks(count, exponent));
        EXPECT_EQ(data, source);
        expect(out, out_stride, out_distance, blank);
      }
    }
  }
  // A failing transform stops the batch and its status comes back: the
  // out-of-place twin keeps the blocks already written.
  const int64_t count = 13, distance = n;
  std::vector<C> source(static_cast<size_t>(n * count));
  for (size_t i = 0; i < source.size(); ++i) source[i] = C(T(i), T(0));
  Probe probe;
  probe.fail_at = 9;  // in the second block of 8
  g_probe = &probe;
  std::vector<C> data = source;
  EXPECT_EQ(p.batch_ip(data.data(), 1, probe_transform<T>, &node, count, distance, nullptr, 3, nullptr),
            PELX_STATUS_INTERNAL);
  EXPECT_EQ(probe.calls, 10);
  std::vector<C> out(source.size(), C(T(-5)));
  probe = Probe{};
  probe.fail_at = 9;
  EXPECT_EQ(p.batch_oop(source.data(), 1, out.data(), 1, probe_transform<T>, &node, count, distance, distance,
                        nullptr, 3, nullptr),
            PELX_STATUS_INTERNAL);
  EXPECT_EQ(probe.calls, 10);
  EXPECT_EQ(out[0], source[n - 1] + C(T(1000)));  // first block written
  EXPECT_EQ(out[8 * n], C(T(-5)));                // failing block not scattered
  g_probe = nullptr;
}

TEST_P(StandinAtLevel, BlockedBatches) {
  check_batches<double>(GetParam());
  check_batches<float>(GetParam());
}

// ---- small codelets ----

// A codelet pair of length n on a random input, forward and backward under
// each scale (only the direction's own scale counts): the reference scaled,
// the input kept out of place, and in place equal to out of place.
template <class T>
void check_small_codelet(DimComputeFn fwd, DimComputeFn bwd, int64_t n, uint64_t seed,
                         std::initializer_list<T> scales) {
  const auto x = test::convert<std::complex<T>>(test::random_complex(n, seed));
  const auto ref_in = test::convert<cld>(x);
  for (T scale : scales) {
    for (bool forward : {true, false}) {
      SCOPED_TRACE("n = " + std::to_string(n) + " scale " + std::to_string(scale) +
                   (forward ? " forward" : " backward"));
      Descriptor node{};
      node.first_length = n;
      if constexpr (std::is_same_v<T, double>) {
        node.applied_fwd_scale = forward ? scale : 9.0;
        node.applied_bwd_scale = forward ? 9.0 : scale;
      } else {
        node.applied_fwd_scale_f = forward ? scale : 9.0f;
        node.applied_bwd_scale_f = forward ? 9.0f : scale;
      }
      std::vector<cld> ref(n);
      test::reference_dft_1d(n, ref_in.data(), ref.data(), forward ? -1 : 1);
      for (cld& v : ref) v *= scale;
      std::vector<std::complex<T>> in = x, out(n);
      EXPECT_EQ((forward ? fwd : bwd)(in.data(), out.data(), &node, nullptr), 0);
      EXPECT_TRUE(test::within_bound(out.data(), ref.data(), n, n));
      EXPECT_EQ(in, x);
      EXPECT_EQ((forward ? fwd : bwd)(in.data(), in.data(), &node, nullptr), 0);
      EXPECT_EQ(in, out) << "in place equals out of place";
    }
  }
}

// The levels that have the small double codelets, and those that have the
// single-precision ones.
class SmallDoubleAtLevel : public StandinAtLevel {};
class SmallSingleAtLevel : public StandinAtLevel {};

TEST_P(SmallDoubleAtLevel, SmallDoubleCodelets) {
  const Level& l = GetParam();
  EXPECT_EQ(l.small_fwd[63], nullptr);
  EXPECT_EQ(l.small_bwd[63], nullptr);
  for (int64_t n = 2; n <= 64; ++n) {
    const DimComputeFn fwd = l.small_fwd[n - 2], bwd = l.small_bwd[n - 2];
    ASSERT_NE(fwd, nullptr) << n;
    ASSERT_NE(bwd, nullptr) << n;
    check_small_codelet<double>(fwd, bwd, n, 100 + n, {1.0, 0.25, 1.0 / 3.0});
  }
  // A NaN scale is not 1.0: it is applied.
  Descriptor node{};
  node.first_length = 3;
  node.applied_fwd_scale = std::numeric_limits<double>::quiet_NaN();
  std::complex<double> v[3] = {{1, 0}, {2, 0}, {3, 0}};
  EXPECT_EQ(l.small_fwd[1](v, v, &node, nullptr), 0);
  EXPECT_TRUE(std::isnan(v[0].real()));
}

TEST_P(SmallSingleAtLevel, SmallSingleCodelets) {
  const Level& l = GetParam();
  check_small_codelet<float>(l.n2_fwd, l.n2_bwd, 2, 42, {1.0f, 0.5f, 0.1f});
  check_small_codelet<float>(l.n4_fwd, l.n4_bwd, 4, 44, {1.0f, 0.5f, 0.1f});
}

INSTANTIATE_TEST_SUITE_P(Levels, StandinAtLevel, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);
INSTANTIATE_TEST_SUITE_P(
    Levels, SmallDoubleAtLevel,
    ::testing::ValuesIn(test::levels_where(kLevels, [](const Level& l) { return l.small_fwd != nullptr; })),
    test::level_param_name<Level>);
INSTANTIATE_TEST_SUITE_P(
    Levels, SmallSingleAtLevel,
    ::testing::ValuesIn(test::levels_where(kLevels, [](const Level& l) { return l.n2_fwd != nullptr; })),
    test::level_param_name<Level>);

// ---- memory: a caller's arena without a scratch buffer ----

// The level's context built over a caller's buffer (8 bytes past a 64-byte
// boundary) whose scratch arena has no room: allocations there fail on
// purpose.
class StandinInArena : public test::LevelArenaTest<Level, 8> {};

TEST_P(StandinInArena, BlockedBatchReportsAMissingBlockBuffer) {
  const Level& l = GetParam();
  // The blocked batch cannot take its block buffer (status 1) and runs nothing.
  std::vector<std::complex<double>> batch_data(20, {1.0, 0.0});
  Descriptor node{};
  node.first_length = 4;
  Probe probe;
  g_probe = &probe;
  EXPECT_EQ(l.d.batch_ip(batch_data.data(), 1, probe_transform<double>, &node, 2, 4, nullptr, 2, nullptr),
            PELX_STATUS_NO_MEMORY);
  EXPECT_EQ(probe.calls, 0);
  g_probe = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Levels, StandinInArena, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
