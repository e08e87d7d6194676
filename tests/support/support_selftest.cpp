// Tests of the test-support code itself: the long-double reference DFT, the
// error metric and the guarded buffers. Everything else in the test suite
// trusts these, so they are checked against independent facts: FFTW's
// long-double build, hand-computed spectra and deliberate memory faults.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/reference_dft.h"

namespace pelx::test {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
// Well below double's epsilon (2.2e-16): a twiddle or a sum slipping to double
// precision anywhere in the reference fails the comparisons below.
constexpr double kLongDoubleTol = 200 * LDBL_EPSILON;

std::string shape_name(const std::vector<int64_t>& lengths) {
  std::string s;
  for (int64_t n : lengths) s += (s.empty() ? "" : "x") + std::to_string(n);
  return s;
}

// ---------------------------------------------------------------- reference

TEST(ReferenceDft, NaiveAgreesWithFftw) {
  const std::vector<std::vector<int64_t>> shapes = {
      {1},   {2},   {3},    {7},     {16},      {60},       {64},      {65},
      {100}, {128}, {1000}, {6, 10}, {3, 4, 5}, {2, 3, 70}, {1, 9, 1}, {2, 2, 2, 2, 2, 2, 2}};
  uint64_t seed = 1;
  for (const auto& shape : shapes) {
    const auto n = static_cast<size_t>(total_points(shape));
    const auto x = random_complex(n, seed++);
    for (int sign : {-1, +1}) {
      SCOPED_TRACE(shape_name(shape) + " sign " + std::to_string(sign));
      std::vector<cld> naive(n), fftw(n);
      reference_dft(shape, x.data(), naive.data(), sign, RefMethod::naive);
      reference_dft(shape, x.data(), fftw.data(), sign, RefMethod::fftw);
      EXPECT_LE(rel_l2_error(naive.data(), fftw.data(), n), kLongDoubleTol);
    }
  }
}

// Spectra known in closed form, checked with both methods. The impulse at a
// nonzero position pins down the sign convention, and the multi-dimensional
// cases pin down the row-major layout.
TEST(ReferenceDft, KnownSpectra) {
  using Fn = std::function<cld(int64_t)>;  // value at a linear (row-major) index
  const long double h = std::sqrt(3.0L) / 2;
  const auto tone = [](std::vector<int64_t> lengths, std::vector<int64_t> bin) {
    return Fn([=](int64_t idx) {  // exp(+2*pi*i * sum_d bin[d]*j[d]/lengths[d])
      long double turns = 0;
      for (size_t d = lengths.size(); d-- > 0;) {
        turns += static_cast<long double>(idx % lengths[d] * bin[d]) / static_cast<long double>(lengths[d]);
        idx /= lengths[d];
      }
      return std::polar(1.0L, 2 * kPi * turns);
    });
  };
  const auto at = [](int64_t where, cld v) { return Fn([=](int64_t i) { return i == where ? v : cld{}; }); };
  const auto table = [](std::vector<cld> v) {
    return Fn([=](int64_t i) { return v[static_cast<size_t>(i)]; });
  };
  struct Case {
    const char* name;
    std::vector<int64_t> lengths;
    int sign;
    Fn input, expected;
  };
  const std::vector<Case> cases = {
      {"impulse at 0 -> ones", {5}, -1, at(0, 1), Fn([](int64_t) { return cld{1}; })},
      {"impulse at 0 -> ones (backward)", {5}, +1, at(0, 1), Fn([](int64_t) { return cld{1}; })},
      {"constant -> n at bin 0", {6}, -1, Fn([](int64_t) { return cld{1}; }), at(0, 6)},
      {"impulse at 1, forward", {4}, -1, at(1, 1), table({1, {0, -1}, -1, {0, 1}})},
      {"impulse at 1, backward", {4}, +1, at(1, 1), table({1, {0, 1}, -1, {0, -1}})},
      {"1 2 3", {3}, -1, table({1, 2, 3}), table({6, {-1.5L, h}, {-1.5L, -h}})},
      {"tone in bin 3", {8}, -1, tone({8}, {3}), at(3, 8)},
      {"tone in bin 5, backward", {8}, +1, tone({8}, {-5}), at(5, 8)},
      {"2x3 impulse at (0,1)",
       {2, 3},
       -1,
       at(1, 1),
       table({1, {-0.5L, -h}, {-0.5L, h}, 1, {-0.5L, -h}, {-0.5L, h}})},
      {"4x6 tone at (1,2)", {4, 6}, -1, tone({4, 6}, {1, 2}), at(1 * 6 + 2, 24)},
      {"2x3x5 tone at (1,2,4)", {2, 3, 5}, -1, tone({2, 3, 5}, {1, 2, 4}), at((1 * 3 + 2) * 5 + 4, 30)},
  };
  for (const Case& c : cases) {
    const int64_t n = total_points(c.lengths);
    std::vector<cld> x(static_cast<size_t>(n)), want(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      x[static_cast<size_t>(i)] = c.input(i);
      want[static_cast<size_t>(i)] = c.expected(i);
    }
    for (RefMethod method : {RefMethod::naive, RefMethod::fftw}) {
      SCOPED_TRACE(std::string(c.name) + (method == RefMethod::naive ? " (naive)" : " (fftw)"));
      std::vector<cld> got(x.size());
      reference_dft(c.lengths, x.data(), got.data(), c.sign, method);
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_LE(std::abs(got[i] - want[i]), kLongDoubleTol) << "bin " << i;
    }
  }
}

// Forward then backward gives n times the input; the in-place form (in == out)
// gives exactly the out-of-place result. Covers both methods via the
// automatic choice (the shapes with an axis longer than 64 use FFTW).
TEST(ReferenceDft, RoundTripAndInPlace) {
  const std::vector<std::vector<int64_t>> shapes = {{1},   {13},   {64},    {65},
                                                    {200}, {5, 7}, {3, 70}, {2, 3, 4, 5}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape_name(shape));
    const auto n = static_cast<size_t>(total_points(shape));
    const auto x = random_complex(n, 42);
    const auto y = reference_dft(shape, x, -1);
    const auto z = reference_dft(shape, y, +1);
    std::vector<cld> scaled(n);
    for (size_t i = 0; i < n; ++i) scaled[i] = x[i] * static_cast<long double>(n);
    EXPECT_LE(rel_l2_error(z.data(), scaled.data(), n), kLongDoubleTol);

    auto in_place = x;
    reference_dft(shape, in_place.data(), in_place.data(), -1);
    EXPECT_EQ(in_place, y);
  }
}

TEST(ReferenceDft, RejectsBadArguments) {
  struct Case {
    std::vector<int64_t> lengths;
    int sign;
  };
  const std::vector<Case> cases = {
      {{}, -1}, {{2, 2, 2, 2, 2, 2, 2, 2}, -1}, {{4, 0}, -1}, {{-3}, 1}, {{4}, 0}, {{4}, 2}};
  std::vector<cld> buf(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(shape_name(c.lengths) + " sign " + std::to_string(c.sign));
    EXPECT_THROW(reference_dft(c.lengths, buf.data(), buf.data(), c.sign), std::invalid_argument);
  }
}

// The spectrum of real data is Hermitian: X[k] == conj(X[-k mod n]) with the
// negation taken per axis.
TEST(ReferenceDft, RealForwardIsHermitian) {
  for (const std::vector<int64_t>& shape : {std::vector<int64_t>{9}, {6, 10}, {3, 4, 100}}) {
    SCOPED_TRACE(shape_name(shape));
    const auto n = static_cast<size_t>(total_points(shape));
    const auto x = random_real(n, 7);
    std::vector<cld> spec(n);
    reference_real_forward(shape, x.data(), spec.data());
    for (size_t i = 0; i < n; ++i) {
      size_t rest = i, mirror = 0;
      size_t stride = 1;
      for (size_t d = shape.size(); d-- > 0;) {
        const auto len = static_cast<size_t>(shape[d]);
        mirror += (len - rest % len) % len * stride;
        stride *= len;
        rest /= len;
      }
      ASSERT_LE(std::abs(spec[i] - std::conj(spec[mirror])),
                kLongDoubleTol * std::sqrt(static_cast<long double>(n)))
          << "index " << i;
    }
  }
}

TEST(ReferenceDft, RandomDataReproducibleAndExactInFloat) {
  const auto a = random_complex(1000, 5);
  EXPECT_EQ(a, random_complex(1000, 5));
  EXPECT_NE(a, random_complex(1000, 6));
  const auto r = random_real(1000, 5);
  EXPECT_EQ(r, random_real(1000, 5));
  long double sum = 0;
  for (long double v : r) {
    ASSERT_GE(v, -1.0L);
    ASSERT_LT(v, 1.0L);
    ASSERT_EQ(static_cast<long double>(static_cast<float>(v)), v);
    sum += v;
  }
  for (const cld& v : a) {
    ASSERT_EQ(static_cast<long double>(static_cast<float>(v.imag())), v.imag());
    sum += v.real() + v.imag();
  }
  // 3000 uniform draws: a mean this far from 0 would be a 5-sigma event.
  EXPECT_LT(std::abs(sum / 3000), 5 / std::sqrt(3.0L * 3000));
}

// ------------------------------------------------------------- error metric

template <class T>
void check_hand_made_perturbation() {
  SCOPED_TRACE(typeid(T).name());
  if constexpr (std::is_floating_point_v<T>) {
    const long double ref[] = {3, 4};
    const T got[] = {3, 4.5};  // |diff| = 0.5, |ref| = 5
    EXPECT_DOUBLE_EQ(rel_l2_error(got, ref, 2), 0.1);
    const long double zero[] = {0, 0};
    EXPECT_DOUBLE_EQ(rel_l2_error(got, zero, 2), std::sqrt(3 * 3 + 4.5 * 4.5));
  } else {
    const cld ref[] = {{3, 0}, {0, -4}};
    const T got[] = {{3, 0.375}, {0.5, -4}};  // |diff| = 0.625, |ref| = 5
    EXPECT_DOUBLE_EQ(rel_l2_error(got, ref, 2), 0.125);
    const cld zero[] = {0, 0};
    EXPECT_DOUBLE_EQ(rel_l2_error(got, zero, 2), std::sqrt(9 + 0.375 * 0.375 + 0.25 + 16));
  }
}

TEST(ErrorMetric, RelativeL2OnHandMadePerturbation) {
  check_hand_made_perturbation<float>();
  check_hand_made_perturbation<double>();
  check_hand_made_perturbation<std::complex<float>>();
  check_hand_made_perturbation<std::complex<double>>();
}

TEST(ErrorMetric, BoundUsesUnitRoundoffAndLog2) {
  EXPECT_EQ(error_bound(1, true), 5 * 0x1p-24);
  EXPECT_EQ(error_bound(2, false), 5 * 0x1p-53);
  EXPECT_EQ(error_bound(1024, true, 2.0), 2 * 0x1p-24 * 10);
  EXPECT_EQ(error_bound(1 << 20, false), 5 * 0x1p-53 * 20);
}

// A result rounded to the working precision passes; a single bad element or a
// NaN fails, and the message points at the bad element.
template <class T>
void check_within_bound() {
  SCOPED_TRACE(typeid(T).name());
  const size_t n = 256;
  const auto ref = reference_dft({static_cast<int64_t>(n)}, random_complex(n, 3), -1);
  auto got = convert<T>(ref);
  EXPECT_TRUE(within_bound(got.data(), ref.data(), n, n));

  got[17] *= typename T::value_type(1.001);
  const auto res = within_bound(got.data(), ref.data(), n, n);
  EXPECT_FALSE(res);
  EXPECT_NE(std::string(res.message()).find("index 17"), std::string::npos) << res.message();

  got = convert<T>(ref);
  got[5] = {std::numeric_limits<typename T::value_type>::quiet_NaN(), 0};
  EXPECT_FALSE(within_bound(got.data(), ref.data(), n, n));
}

TEST(ErrorMetric, WithinBoundSeparatesRoundingFromFaults) {
  check_within_bound<std::complex<float>>();
  check_within_bound<std::complex<double>>();
}

// ---------------------------------------------------------- guarded buffers

template <class T>
void check_layout_and_writes(size_t count, size_t alignment) {
  SCOPED_TRACE(std::string(typeid(T).name()) + " count " + std::to_string(count) + " alignment " +
               std::to_string(alignment));
  GuardedBuffer<T> buf(count, alignment);
  ASSERT_EQ(buf.size(), count);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buf.data()) % alignment, 0u);
  // The data end as late as the alignment allows before the guard page.
  const size_t bytes = count * sizeof(T);
  EXPECT_EQ(buf.tail_canary_bytes(), (alignment - bytes % alignment) % alignment);
  const auto value = [](size_t i) { return T(static_cast<float>(i) + 0.5f); };
  for (size_t i = 0; i < count; ++i) buf[i] = value(i);
  for (size_t i = 0; i < count; ++i) ASSERT_EQ(buf[i], value(i));
  EXPECT_TRUE(buf.canaries_intact());
}

TEST(GuardedBuffer, AllElementsUsableAndCanariesIntact) {
  check_layout_and_writes<std::complex<double>>(0, 64);
  check_layout_and_writes<std::complex<double>>(3, 64);  // 48 bytes: 16-byte tail gap
  check_layout_and_writes<std::complex<double>>(3, 8);   // flush against the guard page
  check_layout_and_writes<std::complex<float>>(1000, 16);
  check_layout_and_writes<float>(1, 4);
  check_layout_and_writes<double>(2000, 4096);                        // spans several pages
  EXPECT_THROW(GuardedBuffer<double>(4, 4), std::invalid_argument);   // below alignof
  EXPECT_THROW(GuardedBuffer<double>(4, 24), std::invalid_argument);  // not a power of 2
}

// Every stray write that stays inside the mapping lands in a canary.
TEST(GuardedBuffer, CanaryCorruptionDetected) {
  struct Case {
    const char* name;
    size_t alignment;
    std::ptrdiff_t byte_offset;  // relative to the start of the data
  };
  const size_t count = 3;  // complex<double>: 48 bytes
  const std::vector<Case> cases = {
      {"one byte before the data", 64, -1},
      {"start of the leading canary", 64, -64},
      {"one past the end, in the tail gap", 64, 48},
      {"last byte of the tail gap", 64, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedBuffer<std::complex<double>> buf(count, c.alignment);
    auto* p = reinterpret_cast<volatile unsigned char*>(buf.data()) + c.byte_offset;
    *p = static_cast<unsigned char>(*p ^ 0x01);
    EXPECT_FALSE(buf.canaries_intact());
  }
}

TEST(GuardedBuffer, MoveTransfersOwnership) {
  GuardedBuffer<double> a(10);
  a[9] = 1.5;
  double* const p = a.data();
  GuardedBuffer<double> b(std::move(a));
  EXPECT_EQ(a.size(), 0u);  // NOLINT(bugprone-use-after-move): checking the moved-from state
  EXPECT_EQ(b.data(), p);
  EXPECT_EQ(b[9], 1.5);
  GuardedBuffer<double> c(5);
  c = std::move(b);  // releases c's own mapping
  EXPECT_EQ(c.data(), p);
  EXPECT_EQ(c.size(), 10u);
  EXPECT_TRUE(c.canaries_intact());
}

// Accesses beyond the data when no tail gap is left fault at once.
TEST(GuardedBufferDeathTest, AccessPastTheEndFaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  GuardedBuffer<double> buf(7, alignof(double));
  ASSERT_EQ(buf.tail_canary_bytes(), 0u);
  volatile double* p = buf.data();
  EXPECT_DEATH(p[7] = 1.0, "");
  EXPECT_DEATH({ [[maybe_unused]] double v = p[7]; }, "");
  // Just below the leading canary is the leading guard page.
  const auto below = static_cast<std::ptrdiff_t>(buf.leading_canary_bytes() / sizeof(double)) + 1;
  EXPECT_DEATH(p[-below] = 1.0, "");
  p[6] = 2.0;  // the last element itself is fine
  EXPECT_TRUE(buf.canaries_intact());
}

}  // namespace
}  // namespace pelx::test
