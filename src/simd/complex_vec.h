// W complex values held as two vectors, the W real parts and the W imaginary
// parts (structure of arrays), with the exact operations every butterfly
// shares: sums, differences, and a + r b / a - r b for r = -i (forward) or
// +i (backward), which only exchange parts and change signs. Products stay
// with each kernel: their rounding (separate or fused, and in which order)
// is the kernel's own.
//
// CPacked is the other form: W/2 complex values interleaved in one vector
// (real part of value s in lane 2s, imaginary part in lane 2s + 1), for the
// kernels that keep their data as it lies in memory. Its rotations are one
// exchange of parts and one alternating multiply-add by 1, which rounds like
// the plain sum and difference of each part (levels with FMA).
//
// Per-level header, like vec.h.
#pragma once

#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

template <class T, int W>
struct CVec {
  V<T, W> re, im;
  [[gnu::always_inline]] friend CVec operator+(CVec a, CVec b) { return {a.re + b.re, a.im + b.im}; }
  [[gnu::always_inline]] friend CVec operator-(CVec a, CVec b) { return {a.re - b.re, a.im - b.im}; }
};

// a + r b and a - r b with r = -i forward and +i backward.
template <bool Fwd, class T, int W>
[[gnu::always_inline]] inline CVec<T, W> add_rot(CVec<T, W> a, CVec<T, W> b) {
  if constexpr (Fwd) {
    return {a.re + b.im, a.im - b.re};
  } else {
    return {a.re - b.im, a.im + b.re};
  }
}
template <bool Fwd, class T, int W>
[[gnu::always_inline]] inline CVec<T, W> sub_rot(CVec<T, W> a, CVec<T, W> b) {
  if constexpr (Fwd) {
    return {a.re - b.im, a.im + b.re};
  } else {
    return {a.re + b.im, a.im - b.re};
  }
}

template <class T, int W>
struct CPacked {
  V<T, W> v;
  [[gnu::always_inline]] friend CPacked operator+(CPacked a, CPacked b) { return {a.v + b.v}; }
  [[gnu::always_inline]] friend CPacked operator-(CPacked a, CPacked b) { return {a.v - b.v}; }
};

// a + r b and a - r b with r = -i forward and +i backward: (a.re + b.im,
// a.im - b.re) and (a.re - b.im, a.im + b.re), each part one rounding.
template <bool Fwd, class T, int W>
[[gnu::always_inline]] inline CPacked<T, W> add_rot(CPacked<T, W> a, CPacked<T, W> b) {
  const V<T, W> one = V<T, W>::broadcast(T(1)), e = swap_pairs(b.v);
  return {Fwd ? fmsubadd(one, a.v, e) : fmaddsub(one, a.v, e)};
}
template <bool Fwd, class T, int W>
[[gnu::always_inline]] inline CPacked<T, W> sub_rot(CPacked<T, W> a, CPacked<T, W> b) {
  return add_rot<!Fwd>(a, b);
}

}  // namespace pelx::PELX_LEVEL_NS
