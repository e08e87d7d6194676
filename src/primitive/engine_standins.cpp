// Scalar stand-ins (one copy per level) for the engines behind the primitive
// layer's front, in double and single precision: the codelets of lengths 1
// to 16 and the real-data mixed-radix engine of odd lengths. Each
// keeps the arguments, statuses, scaling behaviour, fields and work sizes of
// the engine it stands for and computes
// its values by plain scalar code; every definition is tagged PELX_STANDIN.
#include "src/primitive/engine_standins.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"
#include "src/primitive/prim_tables.h"
#include "src/primitive/prim_vector.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// cos and sin of 2*pi*m/n for 0 <= m < n, each from an angle of at most pi/4.
void root_of(int64_t m, int64_t n, double* c_out, double* s_out) {  // PELX_STANDIN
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

// The direct transform of n points given as (re, im) at a stride, into out
// at a stride, from a table of the n forward roots (cos, -sin) pairs. `sign`
// -1 forward, +1 backward. The input is read whole before out is written when
// `copy` holds room for 2n doubles; sums run in blocks of about sqrt(n) terms
// to keep their rounding error small. T is the element type of the data
// (double or float); the sums run in double.
template <class T>
void dft_by_roots(int64_t n, const T* xr, const T* xi, int64_t istep, T* yr, T* yi, int64_t ostep, int sign,
                  const double* roots, double* copy, double scale) {  // PELX_STANDIN
  for (int64_t j = 0; j < n; ++j) {
    copy[2 * j] = xr[j * istep];
    copy[2 * j + 1] = xi[j * istep];
  }
  int64_t block = 8;
  while (block * block < n) block *= 2;
  for (int64_t k = 0; k < n; ++k) {
    double sum_re = 0, sum_im = 0;
    int64_t e = 0;
    for (int64_t j0 = 0; j0 < n; j0 += block) {
      double part_re = 0, part_im = 0;
      const int64_t end = j0 + block < n ? j0 + block : n;
      for (int64_t j = j0; j < end; ++j) {
        const double c = roots[2 * e];
        const double s = sign < 0 ? roots[2 * e + 1] : -roots[2 * e + 1];
        const double a = copy[2 * j], b = copy[2 * j + 1];
        part_re += a * c - b * s;
        part_im += a * s + b * c;
        e += k;
        if (e >= n) e -= n;
      }
      sum_re += part_re;
      sum_im += part_im;
    }
    yr[k * ostep] = static_cast<T>(sum_re * scale);
    yi[k * ostep] = static_cast<T>(sum_im * scale);
  }
}

// ---- codelets of lengths 1 to 16 ----

template <class T>
void small_dft(int n, const T* xr, const T* xi, int step, T* yr, T* yi, int sign,
               double scale) {  // PELX_STANDIN
  double roots[32], copy[32];
  for (int m = 0; m < n; ++m) {
    double c, s;
    root_of(m, n, &c, &s);
    roots[2 * m] = c;
    roots[2 * m + 1] = -s;
  }
  dft_by_roots(n, xr, xi, step, yr, yi, step, sign, roots, copy, scale);
}

template <class T, int N, int Sign>
void cdl_c(const T* in, T* out) {  // PELX_STANDIN
  small_dft<T>(N, in, in + 1, 2, out, out + 1, Sign, 1.0);
}
template <class T, int N, int Sign>
void cdl_c_scaled(const T* in, T* out, T scale) {  // PELX_STANDIN
  small_dft<T>(N, in, in + 1, 2, out, out + 1, Sign, scale);
}
template <class T, int N, int Sign>
void cdl_split(const T* in_re, const T* in_im, T* out_re, T* out_im) {  // PELX_STANDIN
  small_dft<T>(N, in_re, in_im, 1, out_re, out_im, Sign, 1.0);
}
template <class T, int N, int Sign>
void cdl_split_scaled(const T* in_re, const T* in_im, T* out_re, T* out_im, T scale) {  // PELX_STANDIN
  small_dft<T>(N, in_re, in_im, 1, out_re, out_im, Sign, scale);
}

}  // namespace

// ---- real codelets of lengths 1 to 16 (PERM order) ----

namespace {

// Forward: n reals to PERM order (even n: R0, R(n/2), R1, I1, ...; odd n:
// R0, R1, I1, ...), times scale.
template <class T>
void small_real_fwd(int n, const T* in, T* out, double scale) {  // PELX_STANDIN
  double x[16];
  for (int j = 0; j < n; ++j) x[j] = in[j];
  for (int k = 0; 2 * k <= n; ++k) {
    double re = 0, im = 0;
    for (int j = 0; j < n; ++j) {
      double c, s;
      root_of((int64_t{j} * k) % n, n, &c, &s);
      re += x[j] * c;
      im -= x[j] * s;
    }
    if (k == 0) {
      out[0] = static_cast<T>(re * scale);
    } else if (2 * k == n) {
      out[1] = static_cast<T>(re * scale);
    } else {
      const int base = n % 2 == 0 ? 2 * k : 2 * k - 1;
      out[base] = static_cast<T>(re * scale);
      out[base + 1] = static_cast<T>(im * scale);
    }
  }
}

// Backward: a PERM spectrum to the n samples, times scale.
template <class T>
void small_real_bwd(int n, const T* in, T* out, double scale) {  // PELX_STANDIN
  double spec[16];
  for (int j = 0; j < n; ++j) spec[j] = in[j];
  for (int j = 0; j < n; ++j) {
    double sum = spec[0];
    if (n % 2 == 0 && n > 1) sum += (j % 2 == 0 ? 1.0 : -1.0) * spec[1];
    for (int k = 1; 2 * k < n; ++k) {
      const int base = n % 2 == 0 ? 2 * k : 2 * k - 1;
      double c, s;
      root_of((int64_t{j} * k) % n, n, &c, &s);
      sum += 2.0 * (spec[base] * c - spec[base + 1] * s);
    }
    out[j] = static_cast<T>(sum * scale);
  }
}

template <class T, int N, int Sign>
void cdl_r(const T* in, T* out) {  // PELX_STANDIN
  if (Sign < 0) {
    small_real_fwd(N, in, out, 1.0);
  } else {
    small_real_bwd(N, in, out, 1.0);
  }
}
template <class T, int N, int Sign>
void cdl_r_scaled(const T* in, T* out, T scale) {  // PELX_STANDIN
  if (Sign < 0) {
    small_real_fwd(N, in, out, scale);
  } else {
    small_real_bwd(N, in, out, scale);
  }
}

}  // namespace

#define PELX_CODELET_ROW(T, fn, sign)                                                                        \
  {                                                                                                          \
    nullptr, fn<T, 1, sign>, fn<T, 2, sign>, fn<T, 3, sign>, fn<T, 4, sign>, fn<T, 5, sign>, fn<T, 6, sign>, \
        fn<T, 7, sign>, fn<T, 8, sign>, fn<T, 9, sign>, fn<T, 10, sign>, fn<T, 11, sign>, fn<T, 12, sign>,   \
        fn<T, 13, sign>, fn<T, 14, sign>, fn<T, 15, sign>, fn<T, 16, sign>                                   \
  }
#define PELX_CODELET_TABLE(T)                                                          \
  {                                                                                    \
    PELX_CODELET_ROW(T, cdl_c_scaled, -1), PELX_CODELET_ROW(T, cdl_c, -1),             \
        PELX_CODELET_ROW(T, cdl_c_scaled, 1), PELX_CODELET_ROW(T, cdl_c, 1),           \
        PELX_CODELET_ROW(T, cdl_split_scaled, -1), PELX_CODELET_ROW(T, cdl_split, -1), \
        PELX_CODELET_ROW(T, cdl_split_scaled, 1), PELX_CODELET_ROW(T, cdl_split, 1),   \
        PELX_CODELET_ROW(T, cdl_r_scaled, -1), PELX_CODELET_ROW(T, cdl_r, -1),         \
        PELX_CODELET_ROW(T, cdl_r_scaled, 1), PELX_CODELET_ROW(T, cdl_r, 1)            \
  }

const PrimCodeletTableD prim_codelets_d = PELX_CODELET_TABLE(double);  // PELX_STANDIN
const PrimCodeletTableS prim_codelets_s = PELX_CODELET_TABLE(float);   // PELX_STANDIN
#undef PELX_CODELET_TABLE
#undef PELX_CODELET_ROW

// ---- real-data mixed-radix engine (odd lengths) ----

namespace {

// Root e of n as (cos, -sin): from the roots table, or computed when there
// is none.
void root_at(const double* roots, int64_t e, int64_t n, double* c, double* ms) {  // PELX_STANDIN
  if (roots != nullptr) {
    *c = roots[2 * e];
    *ms = roots[2 * e + 1];
    return;
  }
  double sn;
  root_of(e, n, c, &sn);
  *ms = -sn;
}

// The forward real DFT of the n reals x to PERM order (odd n), from the n
// roots; sums in blocks of about sqrt(n) terms.
template <class T>
void real_dft_fwd(const T* x, T* out, int64_t n, const double* roots) {  // PELX_STANDIN
  int64_t block = 8;
  while (block * block < n) block *= 2;
  for (int64_t k = 0; 2 * k < n; ++k) {
    double re = 0, im = 0;
    int64_t e = 0;
    for (int64_t j0 = 0; j0 < n; j0 += block) {
      double pre = 0, pim = 0;
      const int64_t end = j0 + block < n ? j0 + block : n;
      for (int64_t j = j0; j < end; ++j) {
        double c, ms;
        root_at(roots, e, n, &c, &ms);
        pre += static_cast<double>(x[j]) * c;
        pim += static_cast<double>(x[j]) * ms;
        e += k;
        if (e >= n) e -= n;
      }
      re += pre;
      im += pim;
    }
    if (k == 0) {
      out[0] = static_cast<T>(re);
    } else {
      out[2 * k - 1] = static_cast<T>(re);
      out[2 * k] = static_cast<T>(im);
    }
  }
}

// The backward real DFT of an odd-length PERM spectrum s to n samples.
template <class T>
void real_dft_bwd(const T* s, T* out, int64_t n, const double* roots) {  // PELX_STANDIN
  int64_t block = 8;
  while (block * block < n) block *= 2;
  for (int64_t j = 0; j < n; ++j) {
    double sum = 0;
    int64_t e = j % n;
    for (int64_t k0 = 1; 2 * k0 < n; k0 += block) {
      double part = 0;
      for (int64_t k = k0; k < k0 + block && 2 * k < n; ++k) {
        double c, ms;
        root_at(roots, e, n, &c, &ms);
        part += static_cast<double>(s[2 * k - 1]) * c + static_cast<double>(s[2 * k]) * ms;
        e += j;
        if (e >= n) e -= n;
      }
      sum += part;
    }
    out[j] = static_cast<T>(s[0] + 2.0 * sum);
  }
}

// The plan keeps no roots of its own: the stand-in makes them per call, in
// double for both precisions (or, without memory for them, computes each
// one). The work buffer holds the input copy.
template <class T>
void real_fwd(const PrimDftSpecT<T>* spec, const T* in, T* out, void* work) {  // PELX_STANDIN
  const int64_t n = spec->length;
  T* x = static_cast<T*>(work);
  memcpy(x, in, static_cast<size_t>(n) * sizeof(T));
  double* roots = prim_make_twiddles<double>(static_cast<int32_t>(n));
  real_dft_fwd(x, out, n, roots);
  prim_free(roots);
}
template <class T>
void real_bwd(const PrimDftSpecT<T>* spec, const T* in, T* out, void* work) {  // PELX_STANDIN
  const int64_t n = spec->length;
  T* s = static_cast<T*>(work);
  memcpy(s, in, static_cast<size_t>(n) * sizeof(T));
  double* roots = prim_make_twiddles<double>(static_cast<int32_t>(n));
  real_dft_bwd(s, out, n, roots);
  prim_free(roots);
}

}  // namespace

void mrx_real_fwd(const PrimDftSpec* spec, const double* in, double* out, void* work) {  // PELX_STANDIN
  real_fwd<double>(spec, in, out, work);
}
void mrx_real_bwd(const PrimDftSpec* spec, const double* in, double* out, void* work) {  // PELX_STANDIN
  real_bwd<double>(spec, in, out, work);
}
void mrx_real_fwd(const PrimDftSpecS* spec, const float* in, float* out, void* work) {  // PELX_STANDIN
  real_fwd<float>(spec, in, out, work);
}
void mrx_real_bwd(const PrimDftSpecS* spec, const float* in, float* out, void* work) {  // PELX_STANDIN
  real_bwd<float>(spec, in, out, work);
}

}  // namespace pelx::PELX_LEVEL_NS
