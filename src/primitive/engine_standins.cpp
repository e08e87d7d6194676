// Scalar stand-ins (one copy per level) for the engines behind the primitive
// layer's front: the codelets of lengths 1 to 16 and the real-data
// mixed-radix engine of odd lengths. Each
// keeps the arguments, statuses, scaling behaviour, fields and work sizes of
// the engine it stands for and computes
// its values by plain scalar code; every definition is tagged PELX_STANDIN.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"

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
    case 0: *c_out = c; *s_out = s; break;
    case 1: *c_out = -s; *s_out = c; break;
    case 2: *c_out = -c; *s_out = -s; break;
    default: *c_out = s; *s_out = -c; break;
  }
}

// The direct transform of n points given as (re, im) at a stride, into out
// at a stride, from a table of the n forward roots (cos, -sin) pairs. `sign`
// -1 forward, +1 backward. The input is read whole before out is written when
// `copy` holds room for 2n doubles; sums run in blocks of about sqrt(n) terms
// to keep their rounding error small.
void dft_by_roots(int64_t n, const double* xr, const double* xi, int64_t istep, double* yr, double* yi,
                  int64_t ostep, int sign, const double* roots, double* copy, double scale) {  // PELX_STANDIN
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
    yr[k * ostep] = sum_re * scale;
    yi[k * ostep] = sum_im * scale;
  }
}

// ---- codelets of lengths 1 to 16 ----

void small_dft(int n, const double* xr, const double* xi, int step, double* yr, double* yi, int sign,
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

template <int N, int Sign>
void cdl_c(const double* in, double* out) {  // PELX_STANDIN
  small_dft(N, in, in + 1, 2, out, out + 1, Sign, 1.0);
}
template <int N, int Sign>
void cdl_c_scaled(const double* in, double* out, double scale) {  // PELX_STANDIN
  small_dft(N, in, in + 1, 2, out, out + 1, Sign, scale);
}
template <int N, int Sign>
void cdl_split(const double* in_re, const double* in_im, double* out_re, double* out_im) {  // PELX_STANDIN
  small_dft(N, in_re, in_im, 1, out_re, out_im, Sign, 1.0);
}
template <int N, int Sign>
void cdl_split_scaled(const double* in_re, const double* in_im, double* out_re, double* out_im,
                      double scale) {  // PELX_STANDIN
  small_dft(N, in_re, in_im, 1, out_re, out_im, Sign, scale);
}

}  // namespace

// ---- real codelets of lengths 1 to 16 (PERM order) ----

namespace {

// Forward: n reals to PERM order (even n: R0, R(n/2), R1, I1, ...; odd n:
// R0, R1, I1, ...), times scale.
void small_real_fwd(int n, const double* in, double* out, double scale) {  // PELX_STANDIN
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
      out[0] = re * scale;
    } else if (2 * k == n) {
      out[1] = re * scale;
    } else {
      const int base = n % 2 == 0 ? 2 * k : 2 * k - 1;
      out[base] = re * scale;
      out[base + 1] = im * scale;
    }
  }
}

// Backward: a PERM spectrum to the n samples, times scale.
void small_real_bwd(int n, const double* in, double* out, double scale) {  // PELX_STANDIN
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
    out[j] = sum * scale;
  }
}

template <int N, int Sign>
void cdl_r(const double* in, double* out) {  // PELX_STANDIN
  if (Sign < 0) {
    small_real_fwd(N, in, out, 1.0);
  } else {
    small_real_bwd(N, in, out, 1.0);
  }
}
template <int N, int Sign>
void cdl_r_scaled(const double* in, double* out, double scale) {  // PELX_STANDIN
  if (Sign < 0) {
    small_real_fwd(N, in, out, scale);
  } else {
    small_real_bwd(N, in, out, scale);
  }
}

}  // namespace

#define PELX_CODELET_ROW(fn, sign)                                                                             \
  {nullptr,       fn<1, sign>,  fn<2, sign>,  fn<3, sign>,  fn<4, sign>,  fn<5, sign>,  fn<6, sign>,            \
   fn<7, sign>,   fn<8, sign>,  fn<9, sign>,  fn<10, sign>, fn<11, sign>, fn<12, sign>, fn<13, sign>,           \
   fn<14, sign>,  fn<15, sign>, fn<16, sign>}

const PrimCodeletTableD prim_codelets_d = {  // PELX_STANDIN
    PELX_CODELET_ROW(cdl_c_scaled, -1),     PELX_CODELET_ROW(cdl_c, -1),
    PELX_CODELET_ROW(cdl_c_scaled, 1),      PELX_CODELET_ROW(cdl_c, 1),
    PELX_CODELET_ROW(cdl_split_scaled, -1), PELX_CODELET_ROW(cdl_split, -1),
    PELX_CODELET_ROW(cdl_split_scaled, 1),  PELX_CODELET_ROW(cdl_split, 1),
    PELX_CODELET_ROW(cdl_r_scaled, -1),     PELX_CODELET_ROW(cdl_r, -1),
    PELX_CODELET_ROW(cdl_r_scaled, 1),      PELX_CODELET_ROW(cdl_r, 1),
};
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
void real_dft_fwd(const double* x, double* out, int64_t n, const double* roots) {  // PELX_STANDIN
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
        pre += x[j] * c;
        pim += x[j] * ms;
        e += k;
        if (e >= n) e -= n;
      }
      re += pre;
      im += pim;
    }
    if (k == 0) {
      out[0] = re;
    } else {
      out[2 * k - 1] = re;
      out[2 * k] = im;
    }
  }
}

// The backward real DFT of an odd-length PERM spectrum s to n samples.
void real_dft_bwd(const double* s, double* out, int64_t n, const double* roots) {  // PELX_STANDIN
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
        part += s[2 * k - 1] * c + s[2 * k] * ms;
        e += j;
        if (e >= n) e -= n;
      }
      sum += part;
    }
    out[j] = s[0] + 2.0 * sum;
  }
}

}  // namespace

// The plan keeps no roots of its own: the stand-in makes them per call (or,
// without memory for them, computes each one). The work buffer holds the
// input copy.
void mrx_real_fwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work) {  // PELX_STANDIN
  const int64_t n = spec->length;
  double* x = static_cast<double*>(work);
  memcpy(x, in, static_cast<size_t>(8 * n));
  double* roots = prim_make_twiddles_d(static_cast<int32_t>(n));
  real_dft_fwd(x, out, n, roots);
  prim_free(roots);
}
void mrx_real_bwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work) {  // PELX_STANDIN
  const int64_t n = spec->length;
  double* s = static_cast<double*>(work);
  memcpy(s, in, static_cast<size_t>(8 * n));
  double* roots = prim_make_twiddles_d(static_cast<int32_t>(n));
  real_dft_bwd(s, out, n, roots);
  prim_free(roots);
}

}  // namespace pelx::PELX_LEVEL_NS
