// The radix-8 column kernels and last passes of the SSE levels, called
// directly with tables from the level's own builders: column calls over the
// n x 8 matrix of 8n values followed by one last pass give the 8n-point DFT
// (both directions, every pairing of interleaved and split input and
// output, the same bits in each); each column call leaves the n-point
// spectra of its columns; placements and work areas change no bit; unread
// matrix columns and everything beyond the outputs stay as they were; a last
// pass with a smaller count writes only its positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "src/primitive/pow2/level_api.h"
#include "tests/support/error_metric.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx::test {
namespace {

template <class T>
struct Calls {
  void (*columns[2])(const T*, T*, int64_t, const T*, const int32_t*, void*);  // backward, forward
  void (*columns_split[2])(const T*, const T*, T*, int64_t, const T*, const int32_t*);
  void (*last[2])(const T*, T*, int64_t, int64_t, const T*);
  void (*last_split[2])(const T*, T*, T*, int64_t, int32_t, const T*);
  void* (*twiddles)(int32_t, const T*, int32_t, void*);
  void* (*bitrev)(int32_t, void*);
};

struct Level {
  int code;
  Calls<double> d;
  Calls<float> s;
  template <class T>
  const Calls<T>& calls() const {
    if constexpr (sizeof(T) == 8) {
      return d;
    } else {
      return s;
    }
  }
};

#define PELX_R8_CALLS(code, T)                                                                             \
  Calls<T> {                                                                                               \
    {static_cast<void (*)(const T*, T*, int64_t, const T*, const int32_t*, void*)>(                        \
         l##code::pow2_r8_columns_bwd),                                                                    \
     static_cast<void (*)(const T*, T*, int64_t, const T*, const int32_t*, void*)>(                        \
         l##code::pow2_r8_columns_fwd)},                                                                   \
        {static_cast<void (*)(const T*, const T*, T*, int64_t, const T*, const int32_t*)>(                 \
             l##code::pow2_r8_columns_split_bwd),                                                          \
         static_cast<void (*)(const T*, const T*, T*, int64_t, const T*, const int32_t*)>(                 \
             l##code::pow2_r8_columns_split_fwd)},                                                         \
        {static_cast<void (*)(const T*, T*, int64_t, int64_t, const T*)>(l##code::pow2_r8_last_pass_bwd),  \
         static_cast<void (*)(const T*, T*, int64_t, int64_t, const T*)>(l##code::pow2_r8_last_pass_fwd)}, \
        {static_cast<void (*)(const T*, T*, T*, int64_t, int32_t, const T*)>(                              \
             l##code::pow2_r8_last_pass_split_bwd),                                                        \
         static_cast<void (*)(const T*, T*, T*, int64_t, int32_t, const T*)>(                              \
             l##code::pow2_r8_last_pass_split_fwd)},                                                       \
        static_cast<void* (*)(int32_t, const T*, int32_t, void*)>(l##code::pow2_build_twiddles),           \
        l##code::pow2_build_bitrev_table                                                                   \
  }
void PrintTo(const Level& level, std::ostream* os) { *os << level_label(level.code); }

#define PELX_R8_LEVEL(code) Level{code, PELX_R8_CALLS(code, double), PELX_R8_CALLS(code, float)},
// The kernels exist at the SSE levels only.
const Level kLevels[] = {PELX_R8_LEVEL(0) PELX_R8_LEVEL(2) PELX_R8_LEVEL(3)};
#undef PELX_R8_LEVEL
#undef PELX_R8_CALLS

int32_t log2_of(int64_t n) {
  int32_t k = 0;
  while ((int64_t{1} << k) < n) ++k;
  return k;
}

// Memory aligned to 64 bytes, freed with free().
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
std::unique_ptr<T[], FreeDeleter> aligned(size_t count) {
  const size_t bytes = (count * sizeof(T) + 63) / 64 * 64;
  return std::unique_ptr<T[], FreeDeleter>(static_cast<T*>(std::aligned_alloc(64, bytes)));
}

// Vector width of the SSE levels in elements of T: positions per block.
template <class T>
constexpr int64_t kBlock = 16 / sizeof(T);

// The tables of a transform of 8n points: the bit-reversal and twiddle
// tables of order log2 n for the column calls, and the final section of the
// twiddle table of order log2 8n for the last pass, all from one
// quarter-wave sine table of order log2 8n.
template <class T>
struct Tables {
  std::unique_ptr<int32_t[], FreeDeleter> bitrev;
  std::unique_ptr<T[], FreeDeleter> column_tw, full_tw;
  const T* last = nullptr;
  Tables(const Calls<T>& c, int64_t n) {
    const int32_t order = log2_of(n), order8 = order + 3;
    const int64_t quarter = (int64_t{1} << order8) / 4;
    std::vector<T> sine(static_cast<size_t>(quarter + 1));
    for (int64_t i = 0; i <= quarter; ++i)
      sine[i] = static_cast<T>(std::sin(2 * std::acos(-1.0L) * i / (int64_t{1} << order8)));
    sine[quarter] = 1;
    bitrev = aligned<int32_t>(static_cast<size_t>(n / 4 + 1 + 16));
    c.bitrev(order, bitrev.get());
    column_tw = aligned<T>(static_cast<size_t>(2 * n + 64));
    c.twiddles(order, sine.data(), order8, column_tw.get());
    full_tw = aligned<T>(static_cast<size_t>(16 * n + 64));
    c.twiddles(order8, sine.data(), order8, full_tw.get());
    // The sections before the last cover the spans from the first stage's
    // radix up to n, 2 (R f - f) elements each: 2 (n - R0) in all.
    const int64_t first_radix = sizeof(T) == 4 ? 4
                                : (order8 == 4 || order8 == 5 || order8 == 7 || order8 == 8 || order8 == 10)
                                    ? 4
                                    : 8;
    last = full_tw.get() + 2 * (n - first_radix);
  }
};

template <class T>
using Cx = std::complex<T>;

template <class T>
bool same_bits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A column output (8n positions of blocked split layout) as complex values
// in position order.
template <class T>
std::vector<Cx<T>> unblock(const T* t, int64_t positions) {
  constexpr int64_t W = kBlock<T>;
  std::vector<Cx<T>> out(static_cast<size_t>(positions));
  for (int64_t p = 0; p < positions; ++p) {
    const T* b = t + 2 * (p - p % W);
    out[p] = Cx<T>(b[p % W], b[W + p % W]);
  }
  return out;
}

// The column calls of one transform of 8n points, from the interleaved
// matrix x (8n values) or from its split form (re, im), into t (8n
// positions, blocked split layout).
template <class T>
void run_columns(const Calls<T>& c, const Tables<T>& tb, bool forward, bool split_in, const Cx<T>* x,
                 const T* re, const T* im, T* t, int64_t n, T* work) {
  constexpr int64_t W = kBlock<T>;  // columns per call
  for (int64_t k = 0; k < 8 / W; ++k) {
    if (split_in) {
      c.columns_split[forward](re + W * k, im + W * k, t + 2 * n * W * k, n, tb.column_tw.get(),
                               tb.bitrev.get());
    } else {
      c.columns[forward](reinterpret_cast<const T*>(x) + 2 * W * k, t + 2 * n * W * k, n, tb.column_tw.get(),
                         tb.bitrev.get(), work);
    }
  }
}

class Pow2Radix8 : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
  }
};

template <class T>
std::vector<int64_t> lengths() {
  if constexpr (sizeof(T) == 8) {
    return {16, 32, 64, 128, 256, 512, 1024, 2048, 8192, 65536};
  } else {
    return {64, 128, 256, 512, 1024, 2048, 4096, 32768, 131072};
  }
}

// Column calls and one last pass give the DFT of 8n points, in every
// pairing of input and output storage, the same bits in each; every column
// call leaves the n-point spectra of its columns.
template <class T>
void composed(const Level& level) {
  const Calls<T>& c = level.calls<T>();
  for (const int64_t n : lengths<T>()) {
    const int64_t L = 8 * n;
    const Tables<T> tb(c, n);
    const std::vector<Cx<T>> x = convert<Cx<T>>(random_complex(static_cast<size_t>(L), 100 + n));
    std::vector<T> re(static_cast<size_t>(L)), im(static_cast<size_t>(L));
    for (int64_t i = 0; i < L; ++i) {
      re[i] = x[i].real();
      im[i] = x[i].imag();
    }
    const std::vector<cld> xl = convert<cld>(x);
    for (const bool forward : {true, false}) {
      const int sign = forward ? -1 : 1;
      std::vector<cld> ref(static_cast<size_t>(L));
      reference_dft_1d(L, xl.data(), ref.data(), sign);
      // The n-point spectra of the eight columns, one after another.
      std::vector<cld> col_ref(static_cast<size_t>(L)), column(static_cast<size_t>(n));
      for (int64_t k = 0; k < 8; ++k) {
        for (int64_t j = 0; j < n; ++j) column[j] = xl[8 * j + k];
        reference_dft_1d(n, column.data(), col_ref.data() + n * k, sign);
      }
      std::vector<Cx<T>> first;
      for (const bool split_in : {false, true}) {
        auto t = aligned<T>(static_cast<size_t>(2 * L));
        auto work = aligned<T>(static_cast<size_t>(2 * L));
        run_columns(c, tb, forward, split_in, x.data(), re.data(), im.data(), t.get(), n, work.get());
        const std::vector<Cx<T>> spectra = unblock(t.get(), L);
        EXPECT_TRUE(
            within_bound(spectra.data(), col_ref.data(), static_cast<size_t>(L), static_cast<size_t>(n)))
            << "columns, n = " << n << (forward ? " forward" : " backward") << (split_in ? " split" : "");
        for (const bool split_out : {false, true}) {
          SCOPED_TRACE("n = " + std::to_string(n) + (forward ? " forward" : " backward") +
                       (split_in ? ", split in" : ", interleaved in") +
                       (split_out ? ", split out" : ", interleaved out"));
          std::vector<Cx<T>> y(static_cast<size_t>(L));
          if (split_out) {
            std::vector<T> yr(static_cast<size_t>(L)), yi(static_cast<size_t>(L));
            c.last_split[forward](t.get(), yr.data(), yi.data(), n, static_cast<int32_t>(n), tb.last);
            for (int64_t i = 0; i < L; ++i) y[i] = {yr[i], yi[i]};
          } else {
            c.last[forward](t.get(), reinterpret_cast<T*>(y.data()), n, n, tb.last);
          }
          EXPECT_TRUE(within_bound(y.data(), ref.data(), static_cast<size_t>(L), static_cast<size_t>(L)));
          if (first.empty()) {
            first = y;
          } else {
            for (int64_t i = 0; i < L; ++i) {
              ASSERT_TRUE(same_bits(y[i].real(), first[i].real()) && same_bits(y[i].imag(), first[i].imag()))
                  << "differs from interleaved in and out at " << i;
            }
          }
        }
      }
    }
  }
}

TEST_P(Pow2Radix8, ComposedDouble) { composed<double>(GetParam()); }
TEST_P(Pow2Radix8, ComposedSingle) { composed<float>(GetParam()); }

// One interleaved column call in the placements the kernel distinguishes:
// an aligned dst apart from the matrix (the stages run in dst; work is not
// touched), a dst one element off alignment, and dst on the matrix itself
// (the stages run in work). Every placement gives the same bits; the six
// unread columns of each row hold NaNs that must not reach the result and
// stay as they were, and nothing beyond the 32n output bytes is written.
template <class T>
void placements(const Level& level) {
  const Calls<T>& c = level.calls<T>();
  constexpr int64_t W = kBlock<T>;
  const T nan = std::numeric_limits<T>::quiet_NaN();
  for (const int64_t n : {lengths<T>()[0], int64_t{1024}}) {
    const int64_t L = 8 * n, out = 2 * W * n;  // elements of one call's output
    const Tables<T> tb(c, n);
    const std::vector<Cx<T>> data = convert<Cx<T>>(random_complex(static_cast<size_t>(L), 7 + n));
    auto matrix = aligned<T>(static_cast<size_t>(2 * L));
    for (int64_t i = 0; i < L; ++i) {
      const bool read = i % 8 < W;
      matrix[2 * i] = read ? data[i].real() : nan;
      matrix[2 * i + 1] = read ? data[i].imag() : T(i);
    }
    std::vector<T> before(matrix.get(), matrix.get() + 2 * L);
    const T fill = T(-7.25);
    for (const bool forward : {true, false}) {
      SCOPED_TRACE("n = " + std::to_string(n) + (forward ? " forward" : " backward"));
      // Aligned and apart: work untouched.
      auto dst = aligned<T>(static_cast<size_t>(out + 64));
      auto work = aligned<T>(static_cast<size_t>(out + 64));
      std::fill(dst.get(), dst.get() + out + 64, fill);
      std::fill(work.get(), work.get() + out + 64, fill);
      c.columns[forward](matrix.get(), dst.get(), n, tb.column_tw.get(), tb.bitrev.get(), work.get());
      for (int64_t i = 0; i < out + 64; ++i) ASSERT_TRUE(same_bits(work[i], fill)) << "work touched at " << i;
      for (int64_t i = out; i < out + 64; ++i) ASSERT_TRUE(same_bits(dst[i], fill)) << "written at " << i;
      for (int64_t i = 0; i < out; ++i) ASSERT_FALSE(std::isnan(dst[i])) << "unread column reached " << i;
      ASSERT_EQ(std::memcmp(before.data(), matrix.get(), before.size() * sizeof(T)), 0) << "input changed";
      // One element off alignment: the stages run in work.
      auto odd = aligned<T>(static_cast<size_t>(out + 64));
      std::fill(odd.get(), odd.get() + out + 64, fill);
      c.columns[forward](matrix.get(), odd.get() + 1, n, tb.column_tw.get(), tb.bitrev.get(), work.get());
      ASSERT_TRUE(same_bits(odd[0], fill));
      for (int64_t i = 0; i < out; ++i)
        ASSERT_TRUE(same_bits(odd[i + 1], dst[i])) << "unaligned dst at " << i;
      for (int64_t i = out + 1; i < out + 64; ++i) ASSERT_TRUE(same_bits(odd[i], fill)) << "written at " << i;
      // On the matrix itself: its first 32n bytes become the output, the
      // rest stays.
      auto inplace = aligned<T>(static_cast<size_t>(2 * L));
      std::memcpy(inplace.get(), matrix.get(), static_cast<size_t>(2 * L) * sizeof(T));
      c.columns[forward](inplace.get(), inplace.get(), n, tb.column_tw.get(), tb.bitrev.get(), work.get());
      for (int64_t i = 0; i < out; ++i) ASSERT_TRUE(same_bits(inplace[i], dst[i])) << "in place at " << i;
      for (int64_t i = out; i < 2 * L; ++i)
        ASSERT_TRUE(same_bits(inplace[i], before[i])) << "matrix at " << i;
      // The split twin, unread columns NaN too, gives the same bits.
      std::vector<T> re(static_cast<size_t>(L)), im(static_cast<size_t>(L));
      for (int64_t i = 0; i < L; ++i) {
        re[i] = matrix[2 * i];
        im[i] = i % 8 < W ? matrix[2 * i + 1] : nan;
      }
      auto split = aligned<T>(static_cast<size_t>(out + 64));
      std::fill(split.get(), split.get() + out + 64, fill);
      c.columns_split[forward](re.data(), im.data(), split.get(), n, tb.column_tw.get(), tb.bitrev.get());
      for (int64_t i = 0; i < out; ++i) ASSERT_TRUE(same_bits(split[i], dst[i])) << "split at " << i;
      for (int64_t i = out; i < out + 64; ++i) ASSERT_TRUE(same_bits(split[i], fill)) << "written at " << i;
    }
  }
}

TEST_P(Pow2Radix8, PlacementsDouble) { placements<double>(GetParam()); }
TEST_P(Pow2Radix8, PlacementsSingle) { placements<float>(GetParam()); }

// A last pass with count below f writes positions k + r f (k < count) only,
// with the bits of the full pass; run in place it gives the bits of the
// pass into a separate buffer.
template <class T>
void last_pass_counts(const Level& level) {
  const Calls<T>& c = level.calls<T>();
  constexpr int64_t W = kBlock<T>;
  const int64_t f = 64, L = 8 * f;
  const Tables<T> tb(c, f);
  const std::vector<Cx<T>> data = convert<Cx<T>>(random_complex(static_cast<size_t>(L), 99));
  auto src = aligned<T>(static_cast<size_t>(2 * L));
  std::memcpy(src.get(), data.data(), static_cast<size_t>(2 * L) * sizeof(T));
  const T fill = T(3.5);
  for (const bool forward : {true, false}) {
    std::vector<Cx<T>> full(static_cast<size_t>(L));
    c.last[forward](src.get(), reinterpret_cast<T*>(full.data()), f, f, tb.last);
    auto inplace = aligned<T>(static_cast<size_t>(2 * L));
    std::memcpy(inplace.get(), src.get(), static_cast<size_t>(2 * L) * sizeof(T));
    c.last[forward](inplace.get(), inplace.get(), f, f, tb.last);
    for (int64_t i = 0; i < L; ++i) {
      ASSERT_TRUE(same_bits(inplace[2 * i], full[i].real()) && same_bits(inplace[2 * i + 1], full[i].imag()))
          << "in place at " << i;
    }
    for (const int64_t count : {W, 2 * W, f - W}) {
      SCOPED_TRACE("count = " + std::to_string(count) + (forward ? " forward" : " backward"));
      std::vector<T> y(static_cast<size_t>(2 * L), fill), yr(static_cast<size_t>(L), fill),
          yi(static_cast<size_t>(L), fill);
      c.last[forward](src.get(), y.data(), f, count, tb.last);
      c.last_split[forward](src.get(), yr.data(), yi.data(), f, static_cast<int32_t>(count), tb.last);
      for (int64_t i = 0; i < L; ++i) {
        if (i % f < count) {
          ASSERT_TRUE(same_bits(y[2 * i], full[i].real()) && same_bits(y[2 * i + 1], full[i].imag())) << i;
          ASSERT_TRUE(same_bits(yr[i], full[i].real()) && same_bits(yi[i], full[i].imag())) << i;
        } else {
          ASSERT_TRUE(same_bits(y[2 * i], fill) && same_bits(y[2 * i + 1], fill)) << "written at " << i;
          ASSERT_TRUE(same_bits(yr[i], fill) && same_bits(yi[i], fill)) << "written at " << i;
        }
      }
    }
  }
}

TEST_P(Pow2Radix8, LastPassCountsDouble) { last_pass_counts<double>(GetParam()); }
TEST_P(Pow2Radix8, LastPassCountsSingle) { last_pass_counts<float>(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Levels, Pow2Radix8, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& info) {
                           return "L" + std::to_string(info.param.code);
                         });

}  // namespace
}  // namespace pelx::test
