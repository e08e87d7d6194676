// Scalar reference kernels behind the contracts of m1d_kernels.h: every
// transform is the direct DFT of naive_dft.h over its points, read whole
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

template <class T, int64_t N, bool Fwd>
void l96(const void* in, void* out, int64_t in_stride, int64_t out_stride, int64_t count, int64_t in_distance,
         int64_t out_distance) {
  const Roots r(N);
  for (int64_t t = 0; t < count; ++t)
    transform(r, Fwd, static_cast<const T*>(in) + t * in_distance, in_stride / 2,
              static_cast<T*>(out) + t * out_distance, out_stride / 2, nullptr, nullptr, 1.0);
}

template <class T, int64_t N, bool Fwd>
void l96_inplace(void* data, int64_t stride, int64_t count, int64_t distance) {
  l96<T, N, Fwd>(data, data, stride, stride, count, distance, distance);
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

// Strided batches: v blocks of m adjacent transforms. Scaled: p is the scale;
// twiddled: p the (v-1) x n table.
template <class T, int64_t N, bool Fwd, bool Scaled, bool Twiddled>
void small_batch(const void* p, const void* in, void* out, int64_t m, int64_t in_stride, int64_t out_stride,
                 int64_t v, int64_t in_distance, int64_t out_distance) {
  const Roots r(N);
  const double scale = Scaled ? static_cast<double>(*static_cast<const T*>(p)) : 1.0;
  double tw_re[N] = {}, tw_im[N] = {};
  for (int64_t b = 0; b < v; ++b) {
    const bool twiddled = Twiddled && b > 0;
    if (twiddled) {
      const T* row = static_cast<const T*>(p) + 2 * (b - 1) * N;
      for (int64_t k = 0; k < N; ++k) tw_re[k] = row[2 * k], tw_im[k] = row[2 * k + 1];
    }
    for (int64_t j = 0; j < m; ++j)
      transform(r, Fwd, static_cast<const T*>(in) + 2 * (b * in_distance + j), in_stride,
                static_cast<T*>(out) + 2 * (b * out_distance + j), out_stride, twiddled ? tw_re : nullptr,
                tw_im, scale);
  }
}

// Contiguous transforms, one per block.
template <class T, int64_t N, bool Fwd, bool Scaled>
void small_contiguous(const void* p, const void* in, void* out, int64_t, int64_t, int64_t, int64_t v,
                      int64_t in_distance, int64_t out_distance) {
  small_batch<T, N, Fwd, Scaled, false>(p, in, out, 1, 1, 1, v, in_distance, out_distance);
}

// Columns q < v of 8 contiguous values in[8q + j], times entry (q-1) 8 + j
// of the table for q >= 1, transformed and written to out[q + r out_stride].
template <class T, bool Fwd>
void radix8_twiddled(const void* p, const void* in, void* out, int64_t, int64_t, int64_t out_stride,
                     int64_t v, int64_t, int64_t) {
  small_batch<T, 8, Fwd, false, true>(p, in, out, 1, 1, out_stride, v, 8, 1);
}

}  // namespace

#define PELX_PREC_DIR(macro, ...)           \
  macro(d_fwd, double, true, __VA_ARGS__);  \
  macro(d_bwd, double, false, __VA_ARGS__); \
  macro(s_fwd, float, true, __VA_ARGS__);   \
  macro(s_bwd, float, false, __VA_ARGS__)

#define PELX_L96(sfx, T, F, unused)                                                                   \
  void cdl_l96_c2c_##sfx(const void* in, void* out, int64_t is, int64_t os, int64_t n, int64_t id,    \
                         int64_t od) { /* PELX_STANDIN */                                             \
    l96<T, 96, F>(in, out, is, os, n, id, od);                                                        \
  }                                                                                                   \
  void cdl_l96_c2c_inplace_##sfx(void* data, int64_t s, int64_t n, int64_t dist) { /* PELX_STANDIN */ \
    l96_inplace<T, 96, F>(data, s, n, dist);                                                          \
  }
PELX_PREC_DIR(PELX_L96, 0)

#define PELX_COLUMN(sfx, T, F, stem, M)                                                                \
  void stem##_##sfx(const void* in, void* out, int64_t is, int64_t n, int64_t os) { /* PELX_STANDIN */ \
    column_pass<T, M, F>(in, out, is, n, os);                                                          \
  }
PELX_PREC_DIR(PELX_COLUMN, cdl_l168_nt_n12, 12)
PELX_PREC_DIR(PELX_COLUMN, cdl_l168_nt_n12_tail, 12)
PELX_PREC_DIR(PELX_COLUMN, cdl_2p_nt_n8, 8)
PELX_PREC_DIR(PELX_COLUMN, cdl_2p_nt_n16, 16)
PELX_PREC_DIR(PELX_COLUMN, cdl_2p_nt_n32, 32)
PELX_PREC_DIR(PELX_COLUMN, cdl_2p_nt_n64, 64)

#define PELX_TWIDDLE(sfx, T, F, stem, L)                                                              \
  void stem##_##sfx(const void* in, void* out, const void* tw, int64_t is, int64_t os, int64_t start, \
                    int64_t end) { /* PELX_STANDIN */                                                 \
    twiddle_pass<T, L, F>(in, out, tw, is, os, start, end);                                           \
  }
PELX_PREC_DIR(PELX_TWIDDLE, cdl_l168_tw_r14, 14)
PELX_PREC_DIR(PELX_TWIDDLE, cdl_2p_tw_r16, 16)
PELX_PREC_DIR(PELX_TWIDDLE, cdl_2p_tw_r32, 32)

#define PELX_SMALL_ARGS                                                                               \
  const void *p, const void *in, void *out, int64_t m, int64_t is, int64_t os, int64_t v, int64_t id, \
      int64_t od
#define PELX_SMALL(sfx, T, F, stem, N, Scaled, Twiddled)                      \
  void stem##_##sfx(PELX_SMALL_ARGS) { /* PELX_STANDIN */                     \
    small_batch<T, N, F, Scaled, Twiddled>(p, in, out, m, is, os, v, id, od); \
  }
PELX_PREC_DIR(PELX_SMALL, cdl_bs_nt_n8, 8, false, false)
PELX_PREC_DIR(PELX_SMALL, cdl_bs_nt_n16, 16, false, false)
PELX_PREC_DIR(PELX_SMALL, cdl_bs_nt_n8_scaled, 8, true, false)
PELX_PREC_DIR(PELX_SMALL, cdl_bs_nt_n16_scaled, 16, true, false)
PELX_PREC_DIR(PELX_SMALL, cdl_bs_tw_n8, 8, false, true)
PELX_PREC_DIR(PELX_SMALL, cdl_bs_tw_n16, 16, false, true)

#define PELX_CONTIGUOUS(name, T, F, N, Scaled)                           \
  void name(PELX_SMALL_ARGS) { /* PELX_STANDIN */                        \
    small_contiguous<T, N, F, Scaled>(p, in, out, m, is, os, v, id, od); \
  }
PELX_CONTIGUOUS(cdl_bs_nt_n64_d_fwd, double, true, 64, false)
PELX_CONTIGUOUS(cdl_bs_nt_n64_d_bwd, double, false, 64, false)
PELX_CONTIGUOUS(cdl_bs_nt_n64_scaled_d_fwd, double, true, 64, true)
PELX_CONTIGUOUS(cdl_bs_nt_n64_scaled_d_bwd, double, false, 64, true)
PELX_CONTIGUOUS(cdl_bs_nt_n128_s_fwd, float, true, 128, false)
PELX_CONTIGUOUS(cdl_bs_nt_n128_s_bwd, float, false, 128, false)
PELX_CONTIGUOUS(cdl_bs_nt_n128_scaled_s_fwd, float, true, 128, true)
PELX_CONTIGUOUS(cdl_bs_nt_n128_scaled_s_bwd, float, false, 128, true)

void cdl_bs_tw_r8_s_fwd(PELX_SMALL_ARGS) {
  radix8_twiddled<float, true>(p, in, out, m, is, os, v, id, od);
}  // PELX_STANDIN
void cdl_bs_tw_r8_s_bwd(PELX_SMALL_ARGS) {
  radix8_twiddled<float, false>(p, in, out, m, is, os, v, id, od);
}  // PELX_STANDIN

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
