// Stand-ins of the small real codelets (the SSE levels): one direct real
// transform per power-of-two length 2 .. 64, direction and precision,
// instantiated from a template so every codelet computes exactly its own
// length. The generated straight-line codelets replace these definitions;
// every one is tagged PELX_STANDIN.
#include <string.h>

#include "src/codelets/level_api.h"
#include "src/codelets/small_real.h"
#include "src/primitive/naive_dft.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// cos/sin(2*pi*m/N), m < N, built on first use (thread-safe initialisation).
template <int N>
struct RealRoots {
  double cosines[N];
  double sines[N];
};

template <int N>
const RealRoots<N>& real_roots() {
  static const RealRoots<N> roots = [] {
    RealRoots<N> r;
    naive_dft_fill_roots(N, r.cosines, r.sines);
    return r;
  }();
  return roots;
}

template <class T>
T forward_scale(const Descriptor* node) {
  if constexpr (__is_same(T, double)) {
    return node->applied_fwd_scale;
  } else {
    return node->applied_fwd_scale_f;
  }
}
template <class T>
T backward_scale(const Descriptor* node) {
  if constexpr (__is_same(T, double)) {
    return node->applied_bwd_scale;
  } else {
    return node->applied_bwd_scale_f;
  }
}

// Forward: N reals to the node's packed format. CCS and conjugate-even
// complex storage: Re X0, 0, Re X1, Im X1, ..., Re X(N/2), 0 (N + 2 values);
// PACK: Re X0, Re X1, Im X1, ..., Re X(N/2) (N values); PERM: Re X0,
// Re X(N/2), Re X1, Im X1, ... (N values). The stored values are then
// multiplied by the forward scale when it is not exactly 1 (a NaN scale is
// applied too).
template <int N, class T>
int32_t real_fwd(void* in, void* out, Descriptor* node, void*) {
  static_assert(N >= 2 && N % 2 == 0, "even lengths only");
  const RealRoots<N>& roots = real_roots<N>();
  T x[N];
  memcpy(x, in, sizeof x);
  double re[N / 2 + 1], im[N / 2 + 1];
  for (int k = 0; k <= N / 2; ++k) {
    double mirror_re, mirror_im;
    naive_dft_bin<T>(N, k, x, nullptr, 1, roots.cosines, roots.sines, -1.0, &re[k], &im[k], &mirror_re,
                     &mirror_im);
  }
  // The imaginary parts of X0 and X(N/2) of real data are zero.
  im[0] = 0.0;
  im[N / 2] = 0.0;

  T* y = static_cast<T*>(out);
  int count = 0;
  switch (node->packed_format) {
    case PELX_PACKED_PACK:
      y[count++] = static_cast<T>(re[0]);
      for (int k = 1; k < N / 2; ++k) {
        y[count++] = static_cast<T>(re[k]);
        y[count++] = static_cast<T>(im[k]);
      }
      y[count++] = static_cast<T>(re[N / 2]);
      break;
    case PELX_PACKED_PERM:
      y[count++] = static_cast<T>(re[0]);
      y[count++] = static_cast<T>(re[N / 2]);
      for (int k = 1; k < N / 2; ++k) {
        y[count++] = static_cast<T>(re[k]);
        y[count++] = static_cast<T>(im[k]);
      }
      break;
    default:  // CCS and conjugate-even complex storage
      for (int k = 0; k <= N / 2; ++k) {
        y[count++] = static_cast<T>(re[k]);
        y[count++] = static_cast<T>(im[k]);
      }
      break;
  }
  const T scale = forward_scale<T>(node);
  if (!(scale == T(1))) {
    for (int i = 0; i < count; ++i) y[i] *= scale;
  }
  return 0;
}

// Backward: the packed spectrum (PERM order when node->real_codelet_flag is
// 1, else the node's packed format) to N reals, multiplied by the backward
// scale when it is not exactly 1. The imaginary parts of X0 and X(N/2) are
// not read.
template <int N, class T>
int32_t real_bwd(void* in, void* out, Descriptor* node, void*) {
  static_assert(N >= 2 && N % 2 == 0, "even lengths only");
  const RealRoots<N>& roots = real_roots<N>();
  const T* s = static_cast<const T*>(in);
  const int32_t format = node->real_codelet_flag == 1 ? PELX_PACKED_PERM : node->packed_format;
  // X1 .. X(N/2-1) as (re, im) pairs; one spare pair keeps the array
  // non-empty for N = 2.
  double half[N];
  double x0, xh;
  switch (format) {
    case PELX_PACKED_PACK:
      x0 = s[0];
      for (int i = 0; i < N - 2; ++i) half[i] = s[1 + i];
      xh = s[N - 1];
      break;
    case PELX_PACKED_PERM:
      x0 = s[0];
      xh = s[1];
      for (int i = 0; i < N - 2; ++i) half[i] = s[2 + i];
      break;
    default:  // CCS and conjugate-even complex storage
      x0 = s[0];
      for (int i = 0; i < N - 2; ++i) half[i] = s[2 + i];
      xh = s[N];
      break;
  }
  T* y = static_cast<T*>(out);
  const T scale = backward_scale<T>(node);
  const bool scaled = !(scale == T(1));
  for (int j = 0; j <= N / 2; ++j) {  // points j and N-j together
    double point, mirror;
    naive_dft_real_point<double>(N, j, x0, xh, half, roots.cosines, roots.sines, &point, &mirror);
    T a = static_cast<T>(point);
    if (scaled) a *= scale;
    y[j] = a;
    if (j != 0 && 2 * j != N) {
      T b = static_cast<T>(mirror);
      if (scaled) b *= scale;
      y[N - j] = b;
    }
  }
  return 0;
}

template <class T>
DimComputeFn real_codelet(int64_t n, bool forward) {
  switch (n) {
    case 2:
      return forward ? real_fwd<2, T> : real_bwd<2, T>;
    case 4:
      return forward ? real_fwd<4, T> : real_bwd<4, T>;
    case 8:
      return forward ? real_fwd<8, T> : real_bwd<8, T>;
    case 16:
      return forward ? real_fwd<16, T> : real_bwd<16, T>;
    case 32:
      return forward ? real_fwd<32, T> : real_bwd<32, T>;
    case 64:
      return forward ? real_fwd<64, T> : real_bwd<64, T>;
    default:
      return nullptr;
  }
}

}  // namespace

template <class T>
DimComputeFn md_sse_real_codelet(int64_t n, bool forward) {  // PELX_STANDIN
  return real_codelet<T>(n, forward);
}
template DimComputeFn md_sse_real_codelet<double>(int64_t n, bool forward);
template DimComputeFn md_sse_real_codelet<float>(int64_t n, bool forward);

}  // namespace pelx::PELX_LEVEL_NS
