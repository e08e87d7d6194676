// Complex vectors for the column passes of the out-of-cache power-of-two
// transforms (per-level header, included inside no namespace: it opens the
// level's own). A value of W complex elements is held as a vector of W real
// parts and a vector of W imaginary parts, as the blocked split layout stores
// them: W real parts, then W imaginary parts.
//
// The twiddle product is the one rounding rule of the column passes and the
// radix-2 combine passes: at the levels with FMA the product of the
// imaginary parts (forward: x.im * w.im; backward likewise) is rounded on its
// own and the product of the real part of x with the real part of w is fused
// into the difference or sum, and for the imaginary result the product
// x.re * w.im is rounded and x.im * w.re fused. The other levels round both
// products. The forms are mirror images of each other, so the backward pass
// on conj(x) gives conj of the forward pass on x bit for bit.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/simd/complex_vec.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS::pow2_col {

#define PELX_COL_INLINE [[gnu::always_inline]] inline

template <class T, int W>
using Cx = CVec<T, W>;

// W elements of the blocked split layout at p (element alignment only).
template <class T, int W>
PELX_COL_INLINE Cx<T, W> load(const T* p) {
  return {V<T, W>::load(p), V<T, W>::load(p + W)};
}
template <class T, int W>
PELX_COL_INLINE void store(T* p, Cx<T, W> x) {
  x.re.store(p);
  x.im.store(p + W);
}

// x times the twiddle w (a forward root) forward, times conj(w) backward.
template <bool Fwd, class T, int W>
PELX_COL_INLINE Cx<T, W> mul(Cx<T, W> x, Cx<T, W> w) {
  if constexpr (kHasFma) {
    if constexpr (Fwd) {
      return {fmsub(x.re, w.re, x.im * w.im), fmadd(x.im, w.re, x.re * w.im)};
    } else {
      return {fmadd(x.re, w.re, x.im * w.im), fmsub(x.im, w.re, x.re * w.im)};
    }
  } else {
    if constexpr (Fwd) {
      return {x.re * w.re - x.im * w.im, x.re * w.im + x.im * w.re};
    } else {
      return {x.re * w.re + x.im * w.im, x.im * w.re - x.re * w.im};
    }
  }
}

#undef PELX_COL_INLINE

}  // namespace pelx::PELX_LEVEL_NS::pow2_col
