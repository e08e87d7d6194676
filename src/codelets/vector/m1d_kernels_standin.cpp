// The row twiddle of the square in-place four-step (m1d_kernels.h, level 6),
// a scalar reference kernel: each product formed in double and rounded once.
//
// PELX_STANDIN: a 512-bit kernel replaces this file.
#include "src/codelets/vector/m1d_kernels.h"

namespace pelx::PELX_LEVEL_NS {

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

}  // namespace pelx::PELX_LEVEL_NS
