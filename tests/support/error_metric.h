// Accuracy metric for transform results against a long-double reference.
//
//   rel_l2_error(got, ref, n) = ||got - ref||_2 / ||ref||_2
//
// accumulated in long double. When ||ref||_2 is 0 the absolute norm
// ||got||_2 is returned instead. A NaN or infinity in `got` yields a NaN or
// infinite error, which never passes a bound.
//
//   error_bound(n, single_precision, c) = c * u * max(1, log2(n))
//
// where u is the unit roundoff (half the machine epsilon): 2^-24 for float,
// 2^-53 for double. n is the total number of points of the transform. This is
// the usual growth of the L2 error of a fast transform; c absorbs the
// algorithm's constant.
//
// The GoogleTest helper within_bound() at the end is compiled unless
// PELX_TEST_NO_GTEST is defined, so the metric itself can be used in
// programs that do not link GoogleTest.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <concepts>
#include <cstddef>
#include <type_traits>

namespace pelx::test {

using cld = std::complex<long double>;

namespace detail {

inline cld to_cld(float x) { return {x, 0}; }
inline cld to_cld(double x) { return {x, 0}; }
inline cld to_cld(long double x) { return {x, 0}; }
template <std::floating_point T>
cld to_cld(std::complex<T> x) {
  return {x.real(), x.imag()};
}

template <class T>
struct real_of {
  using type = T;
};
template <class T>
struct real_of<std::complex<T>> {
  using type = T;
};

template <class G, class R>
long double rel_l2_error_impl(const G* got, const R* ref, size_t n) {
  long double diff2 = 0, ref2 = 0;
  for (size_t i = 0; i < n; ++i) {
    const cld g = to_cld(got[i]), r = to_cld(ref[i]);
    diff2 += std::norm(g - r);
    ref2 += std::norm(r);
  }
  return ref2 == 0 ? std::sqrt(diff2) : std::sqrt(diff2 / ref2);
}

}  // namespace detail

// Element types accepted as results (the precisions pelx computes in, and
// long double for checking references against each other) and as references.
template <class T>
concept result_scalar = std::floating_point<T> ||
    (std::floating_point<typename detail::real_of<T>::type>&&
         std::same_as<T, std::complex<typename detail::real_of<T>::type>>);
template <class T>
concept reference_scalar = std::same_as<T, long double> || std::same_as<T, cld>;

// Results against a long-double reference, e.g. complex<float> vs cld or
// double vs long double. A real array compared with a complex reference
// counts the reference's imaginary parts as error.
template <result_scalar G, reference_scalar R>
double rel_l2_error(const G* got, const R* ref, size_t n) {
  return static_cast<double>(detail::rel_l2_error_impl(got, ref, n));
}

// Unit roundoff of the precision under test.
inline double unit_roundoff(bool single_precision) { return single_precision ? 0x1p-24 : 0x1p-53; }

inline double error_bound(size_t n_total, bool single_precision, double c = 5.0) {
  const double log_n = n_total > 1 ? std::log2(static_cast<double>(n_total)) : 0.0;
  return c * unit_roundoff(single_precision) * std::max(1.0, log_n);
}

// True when T is float or std::complex<float>.
template <class T>
inline constexpr bool is_single_precision_v = std::is_same_v<typename detail::real_of<T>::type, float>;

}  // namespace pelx::test

#ifndef PELX_TEST_NO_GTEST
#include <gtest/gtest.h>

#include <sstream>

namespace pelx::test {

// Passes when rel_l2_error(got, ref, count) <= error_bound(n_transform, ...),
// with the precision taken from the element type of `got`. `count` is the
// number of values compared and `n_transform` the number of points of the
// transform that produced them (they differ e.g. for half-spectra of real
// transforms). On failure the message gives the error, the bound and the
// element that deviates most.
template <result_scalar G, reference_scalar R>
::testing::AssertionResult within_bound(const G* got, const R* ref, size_t count, size_t n_transform,
                                        double c = 5.0) {
  const double err = rel_l2_error(got, ref, count);
  const double bound = error_bound(n_transform, is_single_precision_v<G>, c);
  if (err <= bound) return ::testing::AssertionSuccess();

  size_t worst = 0;
  long double worst_dev = -1;
  for (size_t i = 0; i < count; ++i) {
    const long double dev = std::abs(detail::to_cld(got[i]) - detail::to_cld(ref[i]));
    if (!(dev <= worst_dev)) {  // also picks up a NaN
      worst = i;
      worst_dev = dev;
      if (std::isnan(dev)) break;
    }
  }
  std::ostringstream msg;
  msg.precision(6);
  msg << "relative L2 error " << err << " exceeds bound " << bound << " (" << err / bound
      << "x; n = " << n_transform << ", c = " << c << ")";
  if (count > 0) {
    msg.precision(20);
    msg << "; largest deviation at index " << worst << ": got " << detail::to_cld(got[worst]) << ", expected "
        << detail::to_cld(ref[worst]);
  }
  return ::testing::AssertionFailure() << msg.str();
}

}  // namespace pelx::test
#endif  // PELX_TEST_NO_GTEST
