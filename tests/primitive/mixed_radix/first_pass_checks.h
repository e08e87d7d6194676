// Checks shared by the tests of the mixed-radix first passes (interleaved
// and split-storage input): reading a work array back in the block order of
// its radix, every butterfly of a call against the long-double DFT of its
// legs, and the mirror identity of backward and forward results.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/reference_dft.h"

namespace pelx::test {

// Element e of a work array held in blocks of `width` values (real parts,
// then imaginary parts; width 1: interleaved).
template <class T>
std::complex<T> work_element(const T* work, int64_t width, int64_t e) {
  const int64_t re = 2 * width * (e / width) + e % width;
  return {work[re], work[re + width]};
}

// The largest error, relative to the norm of its legs, of the r results of
// every butterfly (g, i) of a call's work array `out`: leg(g, i, k) gives
// leg k of butterfly i of group g; the results of butterfly (g, i) are the
// run at (g*l + i)*r.
template <class T, class Leg>
double worst_butterfly_error(int r, bool forward, int32_t ngroups, int32_t l, const T* out, int64_t width,
                             const Leg& leg) {
  double worst = 0;
  std::vector<cld> x(r), y(r);
  for (int32_t g = 0; g < ngroups; ++g) {
    for (int32_t i = 0; i < l; ++i) {
      long double norm = 0;
      for (int k = 0; k < r; ++k) {
        const std::complex<T> v = leg(g, i, k);
        x[k] = cld(v.real(), v.imag());
        norm += std::norm(x[k]);
      }
      reference_dft_1d(r, x.data(), y.data(), forward ? -1 : 1);
      for (int k = 0; k < r; ++k) {
        const std::complex<T> got = work_element(out, width, (static_cast<int64_t>(g) * l + i) * r + k);
        const long double err = std::abs(cld(got.real(), got.imag()) - y[k]);
        worst = std::max(worst, static_cast<double>(err / std::sqrt(norm * r)));
      }
    }
  }
  return worst;
}

// Whether every run of r values of `bwd` holds the values of the same run of
// `fwd` in the order 0, r-1, r-2, ..., 1, bit for bit.
template <class T>
bool mirrored(const T* fwd, const T* bwd, int64_t values, int r, int64_t width) {
  bool same = true;
  for (int64_t run = 0; run < values; run += r) {
    for (int k = 0; k < r; ++k) {
      const auto fk = work_element(fwd, width, run + (r - k) % r), bk = work_element(bwd, width, run + k);
      same = same && std::memcmp(&fk, &bk, sizeof fk) == 0;
    }
  }
  return same;
}

}  // namespace pelx::test
