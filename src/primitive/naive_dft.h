// The direct discrete Fourier transform: every output is a sum over all
// inputs, O(n^2). It is the scalar stand-in beneath the primitive layer and
// the small codelets until their fast kernels exist, so it favours accuracy
// over speed:
//  - the n roots cos/sin(2*pi*m/n) are tabulated once per length, each
//    computed from an angle of at most pi/4 (octant symmetry), so the table
//    is accurate to about one unit in the last place;
//  - the root of output k and input j is entry (j*k) mod n, kept by exact
//    integer steps, never by a growing angle;
//  - sums are accumulated in double for both precisions, in two levels
//    (blocks of about sqrt(n) terms, then the block sums), which keeps the
//    rounding error of long sums near that of a fast transform.
//
// Per-level header: include it only from per-level sources; its inline
// functions and templates live in the level's namespace.
//
// PELX_STANDIN: the algorithm of the stand-ins; it leaves with the last of them.
#pragma once

#include <math.h>
#include <stdint.h>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// Fills cos_table[m] = cos(2*pi*m/n) and sin_table[m] = sin(2*pi*m/n) for m
// in [0, n), n >= 1.
inline void naive_dft_fill_roots(int64_t n, double* cos_table, double* sin_table) {
  constexpr double kHalfPi = 1.57079632679489661923132169163975144;
  const double length = static_cast<double>(n);
  for (int64_t m = 0; m < n; ++m) {
    // 2*pi*m/n = (pi/2) * (q + r/n) with the quadrant q and 0 <= r < n.
    const int64_t quarter_turns = 4 * m;
    const int64_t q = quarter_turns / n;
    const int64_t r = quarter_turns - q * n;
    double c, s;  // cos and sin of (pi/2) * r/n
    if (2 * r <= n) {
      const double angle = kHalfPi * static_cast<double>(r) / length;
      c = cos(angle);
      s = sin(angle);
    } else {  // through the complement (pi/2) * (n-r)/n, below pi/4
      const double angle = kHalfPi * static_cast<double>(n - r) / length;
      c = sin(angle);
      s = cos(angle);
    }
    switch (q) {
      case 0:
        cos_table[m] = c;
        sin_table[m] = s;
        break;
      case 1:
        cos_table[m] = -s;
        sin_table[m] = c;
        break;
      case 2:
        cos_table[m] = -c;
        sin_table[m] = -s;
        break;
      default:
        cos_table[m] = s;
        sin_table[m] = -c;
        break;
    }
  }
}

// Terms summed in one block: the power of two at or above sqrt(n), at least 8.
inline int64_t naive_dft_block(int64_t n) {
  int64_t block = 8;
  while (block * block < n) block *= 2;
  return block;
}

// Output k (0 <= k < n) of the length-n DFT of x_j = re[j*step] +
// i*im[j*step] (im null: real data, all imaginary parts zero):
//   X_k = sum_j x_j * exp(sign * 2*pi*i * j*k/n),  sign -1 forward, +1 backward,
// and with it, from the same products, the mirror output X_{(n-k) mod n}
// (its roots are the conjugates). The roots come from
// naive_dft_fill_roots(n, ...). Unscaled.
template <class T>
inline void naive_dft_bin(int64_t n, int64_t k, const T* re, const T* im, int64_t step,
                          const double* cos_table, const double* sin_table, double sign, double* out_re,
                          double* out_im, double* mirror_re, double* mirror_im) {
  const int64_t block = naive_dft_block(n);
  k %= n;
  int64_t index = 0;  // (j*k) mod n
  // Sums of re*cos, re*sin, im*cos and im*sin.
  double rc = 0, rs = 0, ic = 0, is = 0;
  for (int64_t j0 = 0; j0 < n; j0 += block) {
    const int64_t j1 = n - j0 < block ? n : j0 + block;
    double brc = 0, brs = 0, bic = 0, bis = 0;
    if (im != nullptr) {
      for (int64_t j = j0; j < j1; ++j) {
        const double xr = static_cast<double>(re[j * step]);
        const double xi = static_cast<double>(im[j * step]);
        const double c = cos_table[index], s = sin_table[index];
        brc += xr * c;
        brs += xr * s;
        bic += xi * c;
        bis += xi * s;
        index += k;
        if (index >= n) index -= n;
      }
    } else {
      for (int64_t j = j0; j < j1; ++j) {
        const double xr = static_cast<double>(re[j * step]);
        brc += xr * cos_table[index];
        brs += xr * sin_table[index];
        index += k;
        if (index >= n) index -= n;
      }
    }
    rc += brc;
    rs += brs;
    ic += bic;
    is += bis;
  }
  // (xr + i*xi) * (c + i*sign*s), and with -s for the mirror.
  *out_re = rc - sign * is;
  *out_im = ic + sign * rs;
  *mirror_re = rc + sign * is;
  *mirror_im = ic - sign * rs;
}

// Point j (0 <= j < n) of the backward (exp(+2*pi*i*j*k/n)) transform of a
// conjugate-even spectrum X of length n, given by its independent half: the
// real parts x0 = Re X_0 and, for even n, xh = Re X_{n/2} (their imaginary
// parts are taken as zero), and X_k for k = 1 .. (n-1)/2 as half[2(k-1)]
// (real part) and half[2(k-1)+1] (imaginary part). Unscaled:
//   x_j = X_0 + 2 * sum_k (Re X_k cos - Im X_k sin)(2*pi*j*k/n) + (-1)^j X_{n/2},
// and with it, from the same products, the mirror point x_{(n-j) mod n}
// (the sine terms change sign).
template <class T>
inline void naive_dft_real_point(int64_t n, int64_t j, double x0, double xh, const T* half,
                                 const double* cos_table, const double* sin_table, double* point,
                                 double* mirror) {
  const int64_t m = (n - 1) / 2;  // bins with an independent imaginary part
  const int64_t block = naive_dft_block(m);
  j %= n;
  int64_t index = j;                    // (j*k) mod n, from k = 1
  double cosine_sum = 0, sine_sum = 0;  // sums of Re X_k cos and Im X_k sin
  for (int64_t k0 = 1; k0 <= m; k0 += block) {
    const int64_t k1 = m - k0 < block ? m + 1 : k0 + block;
    double cosine_part = 0, sine_part = 0;
    for (int64_t k = k0; k < k1; ++k) {
      const double xr = static_cast<double>(half[2 * (k - 1)]);
      const double xi = static_cast<double>(half[2 * (k - 1) + 1]);
      cosine_part += xr * cos_table[index];
      sine_part += xi * sin_table[index];
      index += j;
      if (index >= n) index -= n;
    }
    cosine_sum += cosine_part;
    sine_sum += sine_part;
  }
  // (-1)^j X_{n/2} is the same for j and n-j (n even).
  const double nyquist = n % 2 == 0 ? ((j % 2 == 0) ? xh : -xh) : 0.0;
  *point = x0 + 2 * (cosine_sum - sine_sum) + nyquist;
  *mirror = x0 + 2 * (cosine_sum + sine_sum) + nyquist;
}

}  // namespace pelx::PELX_LEVEL_NS
