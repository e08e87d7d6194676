// Lane moves over complex slots: a vector of W lanes read as W/2 complex
// values (real part in the even lane, imaginary part in the odd lane), and
// constant lane permutations of one or two vectors. The moves within a slot
// (parts exchanged, a part duplicated) are shuffle.h's swap_pairs, dup_even
// and dup_odd. Like shuffle.h, nothing
// here computes: every operation moves lanes bit for bit.
//
// The permutations are constant index lists that the compiler maps onto the
// level's own shuffles. In the emulated build (PELX_EMULATED_512) the
// 512-bit forms are written lane by lane.
//
// Per-level header, like vec.h.
#pragma once

#include <utility>

#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

// Lane i of the result is lane I_i of a (I_i < W) or lane I_i - W of b.
template <int... I, class T, int W>
[[gnu::always_inline]] inline V<T, W> permute2(V<T, W> a, V<T, W> b) {
  static_assert(sizeof...(I) == W && W > 1, "one index per lane");
#if PELX_EMULATED_512
  if constexpr (sizeof(T) * W == 64) {
    constexpr int index[] = {I...};
    typename V<T, W>::native r;
    for (int i = 0; i < W; ++i) r[i] = index[i] < W ? a.v[index[i]] : b.v[index[i] - W];
    return V<T, W>{r};
  }
#endif
  return V<T, W>{__builtin_shufflevector(a.v, b.v, I...)};
}

namespace simd_detail {

template <int W>
struct SlotIndex {
  // The complex slots' lanes: a slot holds lanes 2s (re) and 2s + 1 (im).
  static constexpr int reverse(int i) { return (W - 2 - (i & ~1)) | (i & 1); }
};

template <class T, int W, int... L>
[[gnu::always_inline]] inline V<T, W> slot_reverse(V<T, W> a, std::integer_sequence<int, L...>) {
  return permute2<SlotIndex<W>::reverse(L)...>(a, a);
}

}  // namespace simd_detail

// The slots in reverse order, each slot's two lanes kept in order.
template <class T, int W>
[[gnu::always_inline]] inline V<T, W> reverse_slots(V<T, W> a) {
  if constexpr (W == 2) {
    return a;
  } else {
    return simd_detail::slot_reverse(a, std::make_integer_sequence<int, W>{});
  }
}

// The W complex values held in a (the first W/2) and b (the rest) as their
// real parts (the even lanes) and their imaginary parts (the odd lanes): the
// inverse of shuffle.h's interleave.
template <class T, int W>
[[gnu::always_inline]] inline void deinterleave(V<T, W> a, V<T, W> b, V<T, W>* re, V<T, W>* im) {
  [&]<int... L>(std::integer_sequence<int, L...>) {
    *re = permute2<(2 * L)...>(a, b);
    *im = permute2<(2 * L + 1)...>(a, b);
  }
  (std::make_integer_sequence<int, W>{});
}

}  // namespace pelx::PELX_LEVEL_NS
