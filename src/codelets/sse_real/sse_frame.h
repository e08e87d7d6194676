// The frames of the straight-line codelets of the SSE levels (per-level
// header, included by the generated source of their networks).
//
// A real network reads or writes its half spectrum in PERM order; the frame
// maps that side to the format of the call through two numbers: the shift of
// the (Re A_k, Im A_k) pairs (1 in PACK, where they start at 2k - 1) and the
// position of Re A_(n/2) (1 in PERM, n - 1 in PACK, n in CCS and conjugate-
// even complex storage). The network itself has no branch. A forward frame
// stores the two zero imaginary parts of CCS and complex storage after the
// network, then scales every value it wrote; a backward frame reads PERM order
// when the node's real_codelet_flag says so, and in place with CCS or complex
// storage also scales the two values after the n outputs (an in-place row of
// those formats holds n + 2).
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"
#include "src/primitive/prim_scale_kernels.h"

namespace pelx::PELX_LEVEL_NS {

#if PELX_FAMILY_SSE

struct PackedSide {
  int64_t shift;  // pairs at 2k - shift
  int64_t nyq;    // position of Re A_(n/2)
  bool two_more;  // CCS or complex storage: n + 2 values, zeros at 1 and n + 1
};

inline PackedSide packed_side(int32_t format, int64_t n) {
  if (format == PELX_PACKED_PACK) return {1, n - 1, false};
  if (format == PELX_PACKED_PERM) return {0, 1, false};
  return {0, n, true};
}

// The node's scale of a direction in the precision of T.
template <class T>
inline T codelet_scale(const Descriptor* node, bool forward) {
  if constexpr (sizeof(T) == sizeof(double)) {
    return forward ? node->applied_fwd_scale : node->applied_bwd_scale;
  } else {
    return forward ? node->applied_fwd_scale_f : node->applied_bwd_scale_f;
  }
}

// The scaling pass: skipped for a scale equal to 1 (a NaN scale is applied).
template <class T>
inline void codelet_scale_pass(T scale, T* y, int32_t count) {
  if (!(scale == T(1))) pow2_scale(scale, y, count);
}

template <class T, int N, class Net>
[[gnu::always_inline]] inline int32_t sse_real_forward(void* in, void* out, const Descriptor* node, Net net) {
  const PackedSide side = packed_side(node->packed_format, N);
  T* y = static_cast<T*>(out);
  net(static_cast<const T*>(in), y, side.shift, side.nyq);
  int32_t count = N;
  if (side.two_more) {
    y[1] = T(0);
    y[N + 1] = T(0);
    count = N + 2;
  }
  codelet_scale_pass(codelet_scale<T>(node, true), y, count);
  return 0;
}

template <class T, int N, class Net>
[[gnu::always_inline]] inline int32_t sse_real_backward(void* in, void* out, const Descriptor* node,
                                                        Net net) {
  const PackedSide side =
      packed_side(node->real_codelet_flag == 1 ? PELX_PACKED_PERM : node->packed_format, N);
  T* y = static_cast<T*>(out);
  net(static_cast<const T*>(in), y, side.shift, side.nyq);
  const int32_t count = side.two_more && node->placement == PELX_PLACE_INPLACE ? N + 2 : N;
  codelet_scale_pass(codelet_scale<T>(node, false), y, count);
  return 0;
}

// Complex single codelets: the inputs multiplied by the scale first (into a
// copy, so in place stays possible), then the network.
template <int N, class Net>
[[gnu::always_inline]] inline int32_t sse_cplx_single(void* in, void* out, float scale, Net net) {
  const float* x = static_cast<const float*>(in);
  float scaled[2 * N];
  if (!(scale == 1.0f)) {
    for (int i = 0; i < 2 * N; ++i) scaled[i] = x[i] * scale;
    x = scaled;
  }
  net(x, static_cast<float*>(out));
  return 0;
}

#endif

}  // namespace pelx::PELX_LEVEL_NS
