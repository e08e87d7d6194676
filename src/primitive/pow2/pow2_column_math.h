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

// sqrt(1/2) correctly rounded: the rotations by e^(-i pi/4) of the column
// passes and of the first passes of the 512-bit block kernels.
template <class T>
inline constexpr T kRootHalf = T(0.70710678118654757);
template <>
inline constexpr float kRootHalf<float> = 0.70710677f;
static_assert(__builtin_bit_cast(uint64_t, kRootHalf<double>) == 0x3FE6A09E667F3BCDull, "sqrt(1/2), double");
static_assert(__builtin_bit_cast(uint32_t, kRootHalf<float>) == 0x3F3504F3u, "sqrt(1/2), single");

// e + k u and e - k u for the product k u of a radix-8 odd output (k =
// +-sqrt(1/2), u the rotated sum): fused at the levels with FMA, else k u
// rounded first.
template <class T, int W>
PELX_COL_INLINE void odd_pair(Cx<T, W> e, Cx<T, W> u, V<T, W> k, Cx<T, W>* plus, Cx<T, W>* minus) {
  if constexpr (kHasFma) {
    *plus = {fmadd(u.re, k, e.re), fmadd(u.im, k, e.im)};
    *minus = {fnmadd(u.re, k, e.re), fnmadd(u.im, k, e.im)};
  } else {
    const Cx<T, W> t = {u.re * k, u.im * k};
    *plus = e + t;
    *minus = e - t;
  }
}

// The 8-point DFT of X[0] .. X[7] (natural order in and out) as two 4-point
// halves, even and odd inputs, joined by 1, w, -i and w^3 (w = e^(-i pi/4)
// forward, conjugates backward): the butterfly of the radix-8 column passes
// (after their twiddle products) and of the first pass of the double block
// kernels.
template <bool Fwd, class T, int W>
PELX_COL_INLINE void radix8(const Cx<T, W>* X, Cx<T, W>* Y) {
  using C = Cx<T, W>;
  const V<T, W> k = V<T, W>::broadcast(kRootHalf<T>), mk = V<T, W>::broadcast(-kRootHalf<T>);
  const C A0 = X[0] + X[4], A1 = X[0] - X[4], A2 = X[2] + X[6], A3 = X[2] - X[6];
  const C B0 = X[1] + X[5], B1 = X[1] - X[5], B2 = X[3] + X[7], B3 = X[3] - X[7];
  const C E0 = A0 + A2, E2 = A0 - A2, E1 = add_rot<Fwd>(A1, A3), E3 = sub_rot<Fwd>(A1, A3);
  const C O0 = B0 + B2, O2 = B0 - B2, O1 = add_rot<Fwd>(B1, B3), O3 = sub_rot<Fwd>(B1, B3);
  // w z forward is ((z.re + z.im) k, (z.im - z.re) k), w^3 z is
  // ((z.re - z.im) (-k), (z.re + z.im) (-k)); backward their conjugates.
  C u1, u3;
  if constexpr (Fwd) {
    u1 = {O1.re + O1.im, O1.im - O1.re};
    u3 = {O3.re - O3.im, O3.re + O3.im};
  } else {
    u1 = {O1.re - O1.im, O1.re + O1.im};
    u3 = {O3.re + O3.im, O3.im - O3.re};
  }
  odd_pair(E1, u1, k, &Y[1], &Y[5]);
  odd_pair(E3, u3, mk, &Y[3], &Y[7]);
  Y[0] = E0 + O0;
  Y[2] = add_rot<Fwd>(E2, O2);
  Y[4] = E0 - O0;
  Y[6] = sub_rot<Fwd>(E2, O2);
}

#undef PELX_COL_INLINE

}  // namespace pelx::PELX_LEVEL_NS::pow2_col
