// Scalar reference kernels behind the contracts of m1d_kernels.h that have
// no vector form yet (the fixed length 168 and the row twiddle of the square
// four-step; m1d_pow2_kernels.cpp and m1d_l96.cpp hold the others):
// every transform is the direct DFT of naive_dft.h over its points, read whole
// into a double buffer first (so in place is safe), twiddles applied in
// double, scaled and rounded to the element type at the end.
//
// PELX_STANDIN: the straight-line vector kernels of these families replace
// this file.
#include <math.h>

#include "src/codelets/m1d_kernels.h"
#include "src/primitive/naive_dft.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int64_t kMaxPoints = 128;

// The roots of one length, made once per kernel call.
struct Roots {
  int64_t n;
  double c[kMaxPoints], s[kMaxPoints];
  explicit Roots(int64_t len) : n(len) { naive_dft_fill_roots(len, c, s); }
};

// One transform of r.n points at in[k * is] (complex elements) to
// out[k * os]; point k first multiplied by tw[k] (conjugated backward) when
// tw is given (tw[0] unused), the result multiplied by scale.
template <class T>
void transform(const Roots& r, bool fwd, const T* in, int64_t is, T* out, int64_t os, const double* tw_re,
               const double* tw_im, double scale) {
  double x[2 * kMaxPoints];
  for (int64_t k = 0; k < r.n; ++k) {
    double re = in[2 * k * is], im = in[2 * k * is + 1];
    if (tw_re != nullptr && k > 0) {
      const double c = tw_re[k], s = fwd ? tw_im[k] : -tw_im[k];
      const double t = re * c - im * s;
      im = re * s + im * c;
      re = t;
    }
    x[2 * k] = re;
    x[2 * k + 1] = im;
  }
  const double sign = fwd ? -1.0 : 1.0;
  for (int64_t k = 0; k < r.n; ++k) {
    double re, im, mr, mi;
    naive_dft_bin(r.n, k, x, x + 1, 2, r.c, r.s, sign, &re, &im, &mr, &mi);
    out[2 * k * os] = static_cast<T>(re * scale);
    out[2 * k * os + 1] = static_cast<T>(im * scale);
  }
}

template <class T, int64_t M, bool Fwd>
void column_pass(const void* in, void* out, int64_t in_stride, int64_t count, int64_t out_stride) {
  const Roots r(M);
  for (int64_t c = 0; c < count; ++c)
    transform(r, Fwd, static_cast<const T*>(in) + 2 * c, in_stride / 2, static_cast<T*>(out) + c * out_stride,
              1, nullptr, nullptr, 1.0);
}

template <class T, int64_t L, bool Fwd>
void twiddle_pass(const void* in, void* out, const void* twiddles, int64_t in_stride, int64_t out_stride,
                  int64_t start, int64_t end) {
  constexpr int64_t w = kM1dLanes<T>;
  const Roots r(L);
  const T* table = static_cast<const T*>(twiddles);
  double tw_re[L] = {}, tw_im[L] = {};
  for (int64_t k1 = start; k1 < end; ++k1) {
    for (int64_t c = 1; c < L; ++c) {
      const T* record = table + ((k1 / w) * (L - 1) + c - 1) * 4 * w;
      tw_re[c] = record[2 * (k1 % w)];
      tw_im[c] = record[2 * w + 2 * (k1 % w)];
    }
    transform(r, Fwd, static_cast<const T*>(in) + 2 * k1, in_stride / 2, static_cast<T*>(out) + 2 * k1,
              out_stride / 2, tw_re, tw_im, 1.0);
  }
}

}  // namespace

#define PELX_PREC_DIR(macro, ...)           \
  macro(d_fwd, double, true, __VA_ARGS__);  \
  macro(d_bwd, double, false, __VA_ARGS__); \
  macro(s_fwd, float, true, __VA_ARGS__);   \
  macro(s_bwd, float, false, __VA_ARGS__)

#define PELX_COLUMN(sfx, T, F, stem, M)                                                                \
  void stem##_##sfx(const void* in, void* out, int64_t is, int64_t n, int64_t os) { /* PELX_STANDIN */ \
    column_pass<T, M, F>(in, out, is, n, os);                                                          \
  }
PELX_PREC_DIR(PELX_COLUMN, cdl_l168_nt_n12, 12)
PELX_PREC_DIR(PELX_COLUMN, cdl_l168_nt_n12_tail, 12)

#define PELX_TWIDDLE(sfx, T, F, stem, L)                                                              \
  void stem##_##sfx(const void* in, void* out, const void* tw, int64_t is, int64_t os, int64_t start, \
                    int64_t end) { /* PELX_STANDIN */                                                 \
    twiddle_pass<T, L, F>(in, out, tw, is, os, start, end);                                           \
  }
PELX_PREC_DIR(PELX_TWIDDLE, cdl_l168_tw_r14, 14)

#if PELX_LEVEL == 6
// PELX_STANDIN: cdl_qvt_twiddle_row_d and cdl_qvt_twiddle_row_s, scalar
// reference kernels of the row twiddle (a 512-bit kernel replaces them).
namespace {

// in[k] times a[k] conj(b[k]), the product formed in double.
template <class T>
void twiddle_row(T* out, const T* in, const T* a, const T* b, int64_t len) {
  for (int64_t k = 0; k < 2 * len; k += 2) {
    const double ar = a[k], ai = a[k + 1], br = b[k], bi = -static_cast<double>(b[k + 1]);
    const double tr = ar * br - ai * bi, ti = ar * bi + ai * br;
    const double xr = in[k], xi = in[k + 1];
    out[k] = static_cast<T>(xr * tr - xi * ti);
    out[k + 1] = static_cast<T>(xr * ti + xi * tr);
  }
}

}  // namespace

void cdl_qvt_twiddle_row_d(double* out, const double* in, const double* a, const double* b,
                           int64_t len) {  // PELX_STANDIN
  twiddle_row(out, in, a, b, len);
}
void cdl_qvt_twiddle_row_s(float* out, const float* in, const float* a, const float* b,
                           int64_t len) {  // PELX_STANDIN
  twiddle_row(out, in, a, b, len);
}
#endif

}  // namespace pelx::PELX_LEVEL_NS
