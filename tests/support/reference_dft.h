// Reference discrete Fourier transforms in long double, used by the tests to
// judge the accuracy of pelx's transforms, plus reproducible test data.
//
// Convention (the same as pelx's):
//   forward  (sign = -1): out[k] = sum_j in[j] * exp(-2*pi*i * j*k / n)
//   backward (sign = +1): out[k] = sum_j in[j] * exp(+2*pi*i * j*k / n)
// Neither direction is scaled, so forward followed by backward multiplies the
// data by the total number of points.
//
// Multi-dimensional data is contiguous and row-major over `lengths`:
// lengths[0] is the slowest-varying axis, lengths.back() the fastest (the C
// convention). The rank may be 1..7.
//
// This header does not depend on GoogleTest; the implementation links against
// FFTW's long-double build (pkg-config name fftw3l).
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelx::test {

using cld = std::complex<long double>;

// How the reference is computed. `automatic` picks the direct O(n^2) sum when
// every axis is short (<= naive_max_length) and FFTW's long-double build
// otherwise. The other two force one method; the self-test uses them to check
// the two methods against each other.
enum class RefMethod { automatic, naive, fftw };

inline constexpr int64_t naive_max_length = 64;

// Product of the lengths (after validating them like reference_dft does).
int64_t total_points(const std::vector<int64_t>& lengths);

// Multi-dimensional DFT of `in` into `out`, both holding total_points(lengths)
// values. `in` may equal `out` (in-place); partial overlap is not allowed.
// Throws std::invalid_argument for a rank outside 1..7, a length < 1 or a sign
// other than -1/+1. Safe to call from several threads at once.
void reference_dft(const std::vector<int64_t>& lengths, const cld* in, cld* out, int sign,
                   RefMethod method = RefMethod::automatic);

// One-dimensional convenience form.
void reference_dft_1d(int64_t n, const cld* in, cld* out, int sign, RefMethod method = RefMethod::automatic);

// Vector convenience form: returns the transform of `in`, whose size must be
// total_points(lengths).
std::vector<cld> reference_dft(const std::vector<int64_t>& lengths, const std::vector<cld>& in, int sign);

// Full (both halves, not Hermitian-packed) forward spectrum of real input:
// the real data are promoted to complex and transformed. `out_full` holds
// total_points(lengths) values.
void reference_real_forward(const std::vector<int64_t>& lengths, const long double* in, cld* out_full);

// Reproducible pseudo-random data, uniform in [-1, 1), identical on every run
// and platform for a given seed. Every value is a multiple of 2^-23, so it is
// exactly representable in float, double and long double: data converted to
// the precision under test are still exactly the data the reference sees.
// For complex data, real and imaginary parts are independent draws.
std::vector<cld> random_complex(size_t n, uint64_t seed);
std::vector<long double> random_real(size_t n, uint64_t seed);

// Element-wise conversion between precisions, e.g.
//   auto x = convert<std::complex<float>>(random_complex(n, 1));
//   auto ref_in = convert<cld>(x);
template <class To, class From>
std::vector<To> convert(const std::vector<From>& v) {
  std::vector<To> r;
  r.reserve(v.size());
  for (const From& x : v) r.push_back(To(x));
  return r;
}

}  // namespace pelx::test
