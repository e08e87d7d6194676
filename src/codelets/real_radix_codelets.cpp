// The radix codelets of the real batch codelet tables. Every radix runs the
// DFT of vector_dft.h over split vectors when every lane is active (the
// radix-2 network for powers of two, the paired direct sum otherwise); calls
// with fewer active lanes take the scalar reference codelets: one template
// for every radix and direction. Per active lane the
// r points are read whole into double (all lanes and points before the first
// store, so in place is safe), the direct DFT is summed in double over the
// exactly reduced roots of naive_dft.h, and each output is rounded once to
// the precision. Split and interleaved output therefore hold the same bits.
//
// PELX_STANDIN: the generated straight-line codelets replace the reference
// codelets.
#include "src/codelets/real_radix.h"
#include "src/codelets/vector_dft.h"
#include "src/primitive/naive_dft.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int kMaxRadix = 32;

template <class T, int R, bool Fwd>
void real_radix_reference(const T* in_re, const T* in_im, int64_t in_stride, T* out_re, T* out_im,
                          int64_t out_stride, int64_t lane_pairs, int32_t split_output) {  // PELX_STANDIN
  constexpr int W = kRealBatchLanes<T>;
  const int lanes = static_cast<int>(2 * lane_pairs);
  double c[kMaxRadix], s[kMaxRadix];
  naive_dft_fill_roots(R, c, s);
  double re[kMaxRadix][W], im[kMaxRadix][W];
  for (int j = 0; j < R; ++j)
    for (int t = 0; t < lanes; ++t) {
      re[j][t] = in_re[2 * j * in_stride + t];
      im[j][t] = in_im[2 * j * in_stride + t];
    }
  const double sign = Fwd ? -1.0 : 1.0;
  for (int k = 0; k < R; ++k) {
    T* yr = out_re + 2 * k * out_stride;
    T* yi = out_im + 2 * k * out_stride;
    for (int t = 0; t < lanes; ++t) {
      double sr = 0.0, si = 0.0;
      for (int j = 0; j < R; ++j) {
        const int e = (j * k) % R;
        const double wr = c[e], wi = sign * s[e];
        sr += re[j][t] * wr - im[j][t] * wi;
        si += re[j][t] * wi + im[j][t] * wr;
      }
      if (split_output != 0) {
        yr[t] = static_cast<T>(sr);
        yi[t] = static_cast<T>(si);
      } else {
        yr[2 * t] = static_cast<T>(sr);
        yr[2 * t + 1] = static_cast<T>(si);
      }
    }
  }
}

// Radix R over full vectors: the R points read whole, the DFT, then split
// stores or (real, imaginary) pairs in lane order.
template <class T, int R, bool Fwd>
void real_radix_vector(const T* in_re, const T* in_im, int64_t in_stride, T* out_re, T* out_im,
                       int64_t out_stride, int64_t lane_pairs, int32_t split_output) {
  constexpr int W = kRealBatchLanes<T>;
  if (2 * lane_pairs < W) {
    real_radix_reference<T, R, Fwd>(in_re, in_im, in_stride, out_re, out_im, out_stride, lane_pairs,
                                    split_output);
    return;
  }
  using Ops = vdft::SplitOps<T>;
  typename Ops::C x[R];
  for (int j = 0; j < R; ++j)
    x[j] = {V<T, W>::load(in_re + 2 * j * in_stride), V<T, W>::load(in_im + 2 * j * in_stride)};
  vdft::any_dft<T, R, Fwd>(Ops{}, x);
  for (int k = 0; k < R; ++k) {
    if (split_output != 0) {
      x[k].re.store(out_re + 2 * k * out_stride);
      x[k].im.store(out_im + 2 * k * out_stride);
    } else {
      alignas(64) T re[W], im[W];
      x[k].re.store(re);
      x[k].im.store(im);
      T* y = out_re + 2 * k * out_stride;
      for (int t = 0; t < W; ++t) y[2 * t] = re[t], y[2 * t + 1] = im[t];
    }
  }
}

template <class T, int R>
void real_radix_vector_bwd(const T* in_re, const T* in_im, int64_t in_stride, T* out_re, T* out_im,
                           int64_t out_stride, int64_t lane_pairs) {
  real_radix_vector<T, R, false>(in_re, in_im, in_stride, out_re, out_im, out_stride, lane_pairs, 1);
}

template <class T>
constexpr RealRadixCodeletTable<T> radix_table() {
  RealRadixCodeletTable<T> t{};
#define PELX_REAL_RADIX_VECTOR_SLOT(r)                           \
  t.fwd[real_radix_slot(r) - 1] = real_radix_vector<T, r, true>; \
  t.bwd[real_radix_slot(r) - 1] = real_radix_vector_bwd<T, r>;
  PELX_REAL_RADIX_VECTOR_SLOT(1)
  PELX_REAL_RADIX_VECTOR_SLOT(2)
  PELX_REAL_RADIX_VECTOR_SLOT(3)
  PELX_REAL_RADIX_VECTOR_SLOT(4)
  PELX_REAL_RADIX_VECTOR_SLOT(5)
  PELX_REAL_RADIX_VECTOR_SLOT(6)
  PELX_REAL_RADIX_VECTOR_SLOT(7)
  PELX_REAL_RADIX_VECTOR_SLOT(8)
  PELX_REAL_RADIX_VECTOR_SLOT(9)
  PELX_REAL_RADIX_VECTOR_SLOT(10)
  PELX_REAL_RADIX_VECTOR_SLOT(11)
  PELX_REAL_RADIX_VECTOR_SLOT(12)
  PELX_REAL_RADIX_VECTOR_SLOT(13)
  PELX_REAL_RADIX_VECTOR_SLOT(14)
  PELX_REAL_RADIX_VECTOR_SLOT(15)
  PELX_REAL_RADIX_VECTOR_SLOT(16)
  PELX_REAL_RADIX_VECTOR_SLOT(32)
#undef PELX_REAL_RADIX_VECTOR_SLOT
  return t;
}

}  // namespace

const RealRadixCodeletTable<double> m1d_real_radix_table_d = radix_table<double>();
const RealRadixCodeletTable<float> m1d_real_radix_table_s = radix_table<float>();

}  // namespace pelx::PELX_LEVEL_NS
