// W complex values held as two vectors, the W real parts and the W imaginary
// parts (structure of arrays), with the exact operations every butterfly
// shares: sums, differences, and a + r b / a - r b for r = -i (forward) or
// +i (backward), which only exchange parts and change signs. Products stay
// with each kernel: their rounding (separate or fused, and in which order)
// is the kernel's own.
//
// Per-level header, like vec.h.
#pragma once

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

}  // namespace pelx::PELX_LEVEL_NS
