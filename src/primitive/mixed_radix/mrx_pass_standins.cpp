// Scalar stand-ins (one copy per level) for the split last passes of the
// mixed-radix engine's dedicated radices, in both precisions. Each keeps its
// kernel's argument order, reads the work array in the order of the level and
// precision (blocks of two values in double and of four in single precision
// wherever the leg distance allows at the 128/256-bit levels, interleaved at
// the AVX-512 levels) and the twiddle table in the form the plan builds for
// it; the butterflies are one shared scalar DFT of size R.
// Every definition is tagged PELX_STANDIN.
#include <math.h>
#include <stdint.h>

#include "src/primitive/mixed_radix/mrx_kernels.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int kMaxOwnRadix = 16;

// The r forward roots exp(-2*pi*i*k/r) as (re, im) pairs, conjugate-symmetric.
template <class T>
void own_roots(int32_t r, T* w) {  // PELX_STANDIN
  constexpr double kTwoPi = 6.28318530717958647692528676655900577;
  w[0] = 1.0;
  w[1] = 0.0;
  for (int32_t k = 1; 2 * k <= r; ++k) {
    const double t = kTwoPi * k / r;
    w[2 * k] = static_cast<T>(cos(t));
    w[2 * k + 1] = static_cast<T>(-sin(t));
    w[2 * (r - k)] = w[2 * k];
    w[2 * (r - k) + 1] = static_cast<T>(sin(t));
  }
  if (r % 2 == 0) w[r + 1] = 0.0;
}

// Where complex element `e` of an array lives when it is held in blocks of
// `width` values (real parts, then imaginary parts; width 1: interleaved).
inline int64_t re_at(int64_t e, int64_t width) {  // PELX_STANDIN
  return 2 * width * (e / width) + e % width;
}
inline int64_t im_step(int64_t width) { return width; }  // PELX_STANDIN

// Output q of the DFT of the r complex values x: sum_k x[k] * w^(k*q), w the
// first forward root (sign -1) or its conjugate (sign +1).
template <class T>
void dft_term(int32_t r, const T* x, int32_t q, const T* roots, int sign, T* yr, T* yi) {  // PELX_STANDIN
  T sr = 0, si = 0;
  int32_t e = 0;
  for (int32_t k = 0; k < r; ++k) {
    const T wr = roots[2 * e], wi = sign < 0 ? roots[2 * e + 1] : -roots[2 * e + 1];
    sr += x[2 * k] * wr - x[2 * k + 1] * wi;
    si += x[2 * k] * wi + x[2 * k + 1] * wr;
    e += q;
    if (e >= r) e -= r;
  }
  *yr = sr;
  *yi = si;
}

// Where a twiddle pass writes: the work array in one order, or split arrays.
template <class T>
struct Sink {
  T* base;        // work-array block, or null for split output
  int64_t width;  // its block width
  T* re;
  T* im;
  void put(int64_t e, T vr, T vi) const {  // PELX_STANDIN
    if (base != nullptr) {
      const int64_t p = re_at(e, width);
      base[p] = vr;
      base[p + im_step(width)] = vi;
    } else {
      re[e] = vr;
      im[e] = vi;
    }
  }
};

// One block of r*m values: y[j + q*m] = sum_k w^(k*q) * tw(j, k) * x[j + k*m],
// the columns of one block of the work array together (they share its
// blocks), so the block may be rewritten in place and in another order.
// `buf` holds width*r complex values, width the larger block width of the
// two sides.
template <class T>
void twiddle_block(int32_t r, int sign, const T* in, int64_t in_width, const Sink<T>& out, int64_t m,
                   const T* tw, MrxTwiddleForm form, const T* roots, T* buf) {  // PELX_STANDIN
  const int64_t width = in_width > out.width ? in_width : out.width;
  T* x = buf;
  for (int64_t j0 = 0; j0 < m; j0 += width) {
    for (int64_t c = 0; c < width; ++c) {
      const int64_t j = j0 + c;
      T* xc = x + 2 * r * c;
      for (int64_t k = 0; k < r; ++k) {
        const int64_t p = re_at(j + k * m, in_width);
        const T vr = in[p], vi = in[p + im_step(in_width)];
        T tr = 1, ti = 0;
        if ((k != 0 || mrx_twiddle_has_q0(form)) && mrx_twiddle_has_column(form, j)) {
          int64_t step = 1;
          const int64_t t = mrx_twiddle_pos(form, r, j, k, &step);
          tr = tw[t];
          ti = sign < 0 ? tw[t + step] : -tw[t + step];
        }
        xc[2 * k] = vr * tr - vi * ti;
        xc[2 * k + 1] = vr * ti + vi * tr;
      }
    }
    for (int64_t c = 0; c < width; ++c) {
      for (int32_t q = 0; q < r; ++q) {
        T yr, yi;
        dft_term(r, x + 2 * r * c, q, roots, sign, &yr, &yi);
        out.put(j0 + c + q * m, yr, yi);
      }
    }
  }
}

template <class T>
void split_last_pass(int32_t r, int sign, const T* in, T* re_out, T* im_out, int32_t m,
                     const T* tw) {  // PELX_STANDIN
  T roots[2 * kMaxOwnRadix], buf[8 * kMaxOwnRadix];
  own_roots(r, roots);
  twiddle_block(r, sign, in, mrx_layout_width<T>(m), Sink<T>{nullptr, 1, re_out, im_out}, m, tw,
                mrx_twiddle_form<T>(r, m, false), roots, buf);
}

}  // namespace

template <class T, int R>
void MrxSplitLastPass<T, R>::fwd(const T* in, T* re_out, T* im_out, int32_t m, const T* tw) {  // PELX_STANDIN
  split_last_pass<T>(R, -1, in, re_out, im_out, m, tw);
}
template <class T, int R>
void MrxSplitLastPass<T, R>::bwd(const T* in, T* re_out, T* im_out, int32_t m, const T* tw) {  // PELX_STANDIN
  split_last_pass<T>(R, 1, in, re_out, im_out, m, tw);
}

// The radices without a vector split last pass (mrx_twiddle_passes.cpp,
// mrx_twiddle_passes_512.cpp), in both precisions.
template struct MrxSplitLastPass<double, 11>;
template struct MrxSplitLastPass<float, 11>;
template struct MrxSplitLastPass<double, 13>;
template struct MrxSplitLastPass<float, 13>;

}  // namespace pelx::PELX_LEVEL_NS
