// The README's recipes (tests/docs/*.c, shown there verbatim) run on
// reproducible data at every level; their results are checked against the
// long-double reference. Outputs live in guarded buffers of exactly the size
// each recipe states, so a recipe whose strides reach past its buffer fails.
#include "tests/docs/recipes.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/reference_dft.h"

namespace {

using pelx::test::cld;
using pelx::test::GuardedBuffer;
using pelx::test::within_bound;

// The first h values of each row of the full forward spectrum of a real
// rows x cols array: the rows x h values the conjugate-even storage holds.
std::vector<cld> half_spectrum(const std::vector<long double>& x, int64_t rows, int64_t cols) {
  std::vector<cld> full(static_cast<size_t>(rows * cols));
  pelx::test::reference_real_forward({rows, cols}, x.data(), full.data());
  const int64_t h = cols / 2 + 1;
  std::vector<cld> half;
  for (int64_t r = 0; r < rows; ++r)
    for (int64_t k = 0; k < h; ++k) half.push_back(full[static_cast<size_t>(r * cols + k)]);
  return half;
}

TEST(Recipes, RealSpectrumOfOneSignal) {
  for (int32_t n : {1, 7, 1000, 4096}) {
    SCOPED_TRACE("n " + std::to_string(n));
    const auto x = pelx::test::random_real(static_cast<size_t>(n), 11);
    const std::vector<double> samples(x.begin(), x.end());
    GuardedBuffer<std::complex<double>> spectrum(static_cast<size_t>(n / 2 + 1),
                                                 alignof(std::complex<double>));
    ASSERT_EQ(real_spectrum(samples.data(), n, spectrum.data()), 0);
    const auto ref = half_spectrum(x, 1, n);
    EXPECT_TRUE(within_bound(spectrum.data(), ref.data(), ref.size(), static_cast<size_t>(n)));
    EXPECT_TRUE(spectrum.canaries_intact());
  }
}

TEST(Recipes, ImageAndBackOutOfPlace) {
  const struct { int32_t rows, cols; } shapes[] = {{48, 64}, {5, 7}, {9, 30}, {1, 16}};
  for (const auto& s : shapes) {
    SCOPED_TRACE(std::to_string(s.rows) + " x " + std::to_string(s.cols));
    const size_t points = static_cast<size_t>(s.rows) * static_cast<size_t>(s.cols);
    const auto x = pelx::test::random_real(points, 21);
    const std::vector<double> image(x.begin(), x.end());
    GuardedBuffer<std::complex<double>> spectrum(
        static_cast<size_t>(s.rows) * static_cast<size_t>(s.cols / 2 + 1), alignof(std::complex<double>));
    ASSERT_EQ(image_spectrum(image.data(), s.rows, s.cols, spectrum.data()), 0);
    const auto ref = half_spectrum(x, s.rows, s.cols);
    EXPECT_TRUE(within_bound(spectrum.data(), ref.data(), ref.size(), points));

    GuardedBuffer<double> back(points, alignof(double));
    ASSERT_EQ(image_from_spectrum(spectrum.data(), s.rows, s.cols, back.data()), 0);
    EXPECT_TRUE(within_bound(back.data(), x.data(), points, points));
    EXPECT_TRUE(spectrum.canaries_intact());
    EXPECT_TRUE(back.canaries_intact());
  }
}

TEST(Recipes, InterleavedChannelsAsABatch) {
  const struct { int32_t n, channels; } shapes[] = {{256, 6}, {100, 3}, {9, 1}};
  for (const auto& s : shapes) {
    SCOPED_TRACE(std::to_string(s.channels) + " channels of " + std::to_string(s.n));
    const size_t points = static_cast<size_t>(s.n) * static_cast<size_t>(s.channels);
    const auto x = pelx::test::random_real(points, 31);
    const std::vector<double> samples(x.begin(), x.end());
    const size_t h = static_cast<size_t>(s.n / 2 + 1);
    GuardedBuffer<std::complex<double>> spectra(h * static_cast<size_t>(s.channels),
                                                alignof(std::complex<double>));
    ASSERT_EQ(channel_spectra(samples.data(), s.n, s.channels, spectra.data()), 0);
    for (int32_t c = 0; c < s.channels; ++c) {
      std::vector<long double> channel;
      for (int32_t j = 0; j < s.n; ++j) channel.push_back(x[static_cast<size_t>(j * s.channels + c)]);
      const auto ref = half_spectrum(channel, 1, s.n);
      EXPECT_TRUE(within_bound(spectra.data() + c * h, ref.data(), h, static_cast<size_t>(s.n)))
          << "channel " << c;
    }
    EXPECT_TRUE(spectra.canaries_intact());
  }
}

TEST(Recipes, SinglePrecision) {
  for (int32_t n : {1000, 1024, 3}) {
    SCOPED_TRACE("n " + std::to_string(n));
    const auto x = pelx::test::random_complex(static_cast<size_t>(n), 41);
    const auto input = pelx::test::convert<std::complex<float>>(x);
    GuardedBuffer<std::complex<float>> spectrum(static_cast<size_t>(n), alignof(std::complex<float>));
    float scale = 0;
    ASSERT_EQ(spectrum_f(input.data(), n, spectrum.data(), &scale), 0);
    EXPECT_EQ(scale, static_cast<float>(1.0 / n));
    std::vector<cld> ref(static_cast<size_t>(n));
    pelx::test::reference_dft_1d(n, x.data(), ref.data(), -1);
    EXPECT_TRUE(within_bound(spectrum.data(), ref.data(), ref.size(), static_cast<size_t>(n)));
    EXPECT_TRUE(spectrum.canaries_intact());
  }
}

TEST(Recipes, ImageInPlaceAndBack) {
  const struct { int32_t rows, cols; } shapes[] = {{48, 64}, {9, 15}, {4, 1}};
  for (const auto& s : shapes) {
    SCOPED_TRACE(std::to_string(s.rows) + " x " + std::to_string(s.cols));
    const size_t h = static_cast<size_t>(s.cols / 2 + 1), rows = static_cast<size_t>(s.rows),
                 cols = static_cast<size_t>(s.cols);
    const auto x = pelx::test::random_real(rows * cols, 51);
    GuardedBuffer<double> data(rows * 2 * h, alignof(double));
    for (size_t r = 0; r < rows; ++r)
      for (size_t c = 0; c < cols; ++c) data[r * 2 * h + c] = static_cast<double>(x[r * cols + c]);
    ASSERT_EQ(image_in_place(data.data(), s.rows, s.cols, 1), 0);
    const auto ref = half_spectrum(x, s.rows, s.cols);
    const auto* spectrum = reinterpret_cast<const std::complex<double>*>(data.data());
    EXPECT_TRUE(within_bound(spectrum, ref.data(), ref.size(), rows * cols));

    ASSERT_EQ(image_in_place(data.data(), s.rows, s.cols, 0), 0);
    std::vector<double> back;
    for (size_t r = 0; r < rows; ++r)
      for (size_t c = 0; c < cols; ++c) back.push_back(data[r * 2 * h + c]);
    EXPECT_TRUE(within_bound(back.data(), x.data(), back.size(), rows * cols));
    EXPECT_TRUE(data.canaries_intact());
  }
}

}  // namespace
