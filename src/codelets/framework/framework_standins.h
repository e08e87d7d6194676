// Scalar stand-ins for the framework codelets not built yet (per-level
// header, included by framework_tables.cpp only): one set behind the
// PrimCodeletTable, the Pow2CodeletTable and the row CodeletTables. Each
// keeps the member's contract (arguments, direction, perm-packed order,
// scaling, any overlap of input and output) and computes its values in
// double (radix 2 for powers of two, a direct sum otherwise, roots from a
// table made once per length), rounded once to the element type; the scaled
// forms multiply the double values by the scale before that rounding. Every
// definition is tagged PELX_STANDIN; each family that is built replaces its
// own entries.
#pragma once

#include <math.h>
#include <stdint.h>

#include <array>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS::framework_standin {

// cos and sin of 2*pi*m/n for 0 <= m < n, each from an angle of at most pi/4.
inline void root_of(int64_t m, int64_t n, double* c_out, double* s_out) {  // PELX_STANDIN
  constexpr double kHalfPi = 1.57079632679489661923132169163975144;
  const int64_t quarter_turns = 4 * m;
  const int64_t q = quarter_turns / n;
  const int64_t r = quarter_turns - q * n;
  double c, s;
  if (2 * r <= n) {
    const double angle = kHalfPi * static_cast<double>(r) / static_cast<double>(n);
    c = cos(angle);
    s = sin(angle);
  } else {
    const double angle = kHalfPi * static_cast<double>(n - r) / static_cast<double>(n);
    c = sin(angle);
    s = cos(angle);
  }
  switch (q) {
    case 0:
      *c_out = c;
      *s_out = s;
      break;
    case 1:
      *c_out = -s;
      *s_out = c;
      break;
    case 2:
      *c_out = -c;
      *s_out = -s;
      break;
    default:
      *c_out = s;
      *s_out = -c;
      break;
  }
}

// The roots exp(2*pi*i*m/N), m < N, as (cos, sin) pairs: computed once per N
// and kept, so that no call evaluates a sine.
template <int N>
const double* roots_table() {  // PELX_STANDIN
  static const std::array<double, 2 * N> table = [] {
    std::array<double, 2 * N> roots{};
    for (int m = 0; m < N; ++m) root_of(m, N, &roots[2 * m], &roots[2 * m + 1]);
    return roots;
  }();
  return table.data();
}

// The DFT of the N complex values x (interleaved) into y, in double; sign -1
// forward, +1 backward. Powers of two run radix-2 decimation in time over the
// bit-reversed input; other lengths sum directly in blocks of 8 terms to keep
// their rounding error small.
template <int N>
void dft_double(const double* x, double* y, int sign) {  // PELX_STANDIN
  const double* roots = roots_table<N>();
  if constexpr (N > 1 && (N & (N - 1)) == 0) {
    int bits = 0;
    while ((1 << bits) < N) ++bits;
    for (int j = 0; j < N; ++j) {
      int r = 0;
      for (int b = 0; b < bits; ++b) r |= ((j >> b) & 1) << (bits - 1 - b);
      y[2 * r] = x[2 * j];
      y[2 * r + 1] = x[2 * j + 1];
    }
    for (int len = 2; len <= N; len *= 2) {
      const int half = len / 2, step = N / len;
      for (int start = 0; start < N; start += len) {
        for (int k = 0; k < half; ++k) {
          const double c = roots[2 * k * step],
                       s = sign < 0 ? -roots[2 * k * step + 1] : roots[2 * k * step + 1];
          double* u = y + 2 * (start + k);
          double* v = y + 2 * (start + k + half);
          const double tr = v[0] * c - v[1] * s, ti = v[0] * s + v[1] * c;
          v[0] = u[0] - tr;
          v[1] = u[1] - ti;
          u[0] += tr;
          u[1] += ti;
        }
      }
    }
  } else {
    for (int k = 0; k < N; ++k) {
      double sum_re = 0, sum_im = 0;
      int64_t e = 0;
      for (int j0 = 0; j0 < N; j0 += 8) {
        double part_re = 0, part_im = 0;
        for (int j = j0; j < j0 + 8 && j < N; ++j) {
          const double c = roots[2 * e], s = sign < 0 ? -roots[2 * e + 1] : roots[2 * e + 1];
          const double a = x[2 * j], b = x[2 * j + 1];
          part_re += a * c - b * s;
          part_im += a * s + b * c;
          e += k;
          if (e >= N) e -= N;
        }
        sum_re += part_re;
        sum_im += part_im;
      }
      y[2 * k] = sum_re;
      y[2 * k + 1] = sum_im;
    }
  }
}

// The complex DFT of N points (re, im at a step) into out at the same step;
// Sign -1 forward, +1 backward. The input is copied whole first.
template <class T, int N>
void complex_dft(const T* xr, const T* xi, int step, T* yr, T* yi, int sign, double scale) {  // PELX_STANDIN
  double x[2 * N], y[2 * N];
  for (int j = 0; j < N; ++j) {
    x[2 * j] = xr[j * step];
    x[2 * j + 1] = xi[j * step];
  }
  dft_double<N>(x, y, sign);
  for (int k = 0; k < N; ++k) {
    yr[k * step] = static_cast<T>(y[2 * k] * scale);
    yi[k * step] = static_cast<T>(y[2 * k + 1] * scale);
  }
}

// Forward: N reals to perm-packed order, times scale.
template <class T, int N>
void real_fwd(const T* in, T* out, double scale) {  // PELX_STANDIN
  double x[2 * N], y[2 * N];
  for (int j = 0; j < N; ++j) {
    x[2 * j] = in[j];
    x[2 * j + 1] = 0;
  }
  dft_double<N>(x, y, -1);
  for (int k = 0; 2 * k <= N; ++k) {
    const double re = y[2 * k], im = y[2 * k + 1];
    if (k == 0) {
      out[0] = static_cast<T>(re * scale);
    } else if (2 * k == N) {
      out[1] = static_cast<T>(re * scale);
    } else {
      const int base = N % 2 == 0 ? 2 * k : 2 * k - 1;
      out[base] = static_cast<T>(re * scale);
      out[base + 1] = static_cast<T>(im * scale);
    }
  }
}

// Backward: a perm-packed spectrum to the N samples, times scale: the
// conjugate-symmetric spectrum it stands for, transformed backward.
template <class T, int N>
void real_bwd(const T* in, T* out, double scale) {  // PELX_STANDIN
  double z[2 * N], y[2 * N];
  z[0] = in[0];
  z[1] = 0;
  if constexpr (N % 2 == 0 && N > 1) {
    z[N] = in[1];
    z[N + 1] = 0;
  }
  for (int k = 1; 2 * k < N; ++k) {
    const int base = N % 2 == 0 ? 2 * k : 2 * k - 1;
    const double re = in[base], im = in[base + 1];
    z[2 * k] = re;
    z[2 * k + 1] = im;
    z[2 * (N - k)] = re;
    z[2 * (N - k) + 1] = -im;
  }
  dft_double<N>(z, y, 1);
  for (int j = 0; j < N; ++j) out[j] = static_cast<T>(y[2 * j] * scale);
}

template <class T, int N, int Sign>
void c(const T* in, T* out) {  // PELX_STANDIN
  complex_dft<T, N>(in, in + 1, 2, out, out + 1, Sign, 1.0);
}
template <class T, int N, int Sign>
void c_scaled(const T* in, T* out, T scale) {  // PELX_STANDIN
  complex_dft<T, N>(in, in + 1, 2, out, out + 1, Sign, scale);
}
template <class T, int N, int Sign>
void split(const T* re_in, const T* im_in, T* re_out, T* im_out) {  // PELX_STANDIN
  complex_dft<T, N>(re_in, im_in, 1, re_out, im_out, Sign, 1.0);
}
template <class T, int N, int Sign>
void split_scaled(const T* re_in, const T* im_in, T* re_out, T* im_out, T scale) {  // PELX_STANDIN
  complex_dft<T, N>(re_in, im_in, 1, re_out, im_out, Sign, scale);
}
template <class T, int N, int Sign>
void r(const T* in, T* out) {  // PELX_STANDIN
  if constexpr (Sign < 0) {
    real_fwd<T, N>(in, out, 1.0);
  } else {
    real_bwd<T, N>(in, out, 1.0);
  }
}
template <class T, int N, int Sign>
void r_scaled(const T* in, T* out, T scale) {  // PELX_STANDIN
  if constexpr (Sign < 0) {
    real_fwd<T, N>(in, out, scale);
  } else {
    real_bwd<T, N>(in, out, scale);
  }
}

}  // namespace pelx::PELX_LEVEL_NS::framework_standin
