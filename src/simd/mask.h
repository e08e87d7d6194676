// Masked loads and stores of V<T, W>: the first k lanes (0 <= k <= W) from
// or to memory, for the tails of kernels whose lengths are not a multiple of
// the width, or the last k lanes, for windows that end at a given place. A masked load or store never touches
// a masked-off lane, not even to read it back unchanged: a tail may end right before an unmapped page. The
// lanes a load leaves out are zero.
//
// At the AVX-512 levels these are the masked instructions (whose masked-off
// lanes raise no fault); level 6 has them for 512-bit registers only and
// widens narrower vectors into one. Elsewhere, and in the emulated build
// (PELX_EMULATED_512), the k lanes move as at most log2(W) + 1 pieces of a
// power-of-two number of lanes each, ending exactly at lane k.
//
// Per-level header, like vec.h.
#pragma once

#include <immintrin.h>

#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace simd_detail {

// Lanes [at, at + P) moved when bit P of k is set, then the smaller pieces.
template <class T, int W, int P>
[[gnu::always_inline]] inline void load_pieces(const T* p, int k, int at, typename V<T, W>::native& r) {
  if constexpr (P >= 1) {
    if (k & P) {
      __builtin_memcpy(reinterpret_cast<char*>(&r) + at * sizeof(T), p + at, P * sizeof(T));
      at += P;
    }
    load_pieces<T, W, P / 2>(p, k, at, r);
  }
}
template <class T, int W, int P>
[[gnu::always_inline]] inline void store_pieces(const typename V<T, W>::native& r, T* p, int k, int at) {
  if constexpr (P >= 1) {
    if (k & P) {
      __builtin_memcpy(p + at, reinterpret_cast<const char*>(&r) + at * sizeof(T), P * sizeof(T));
      at += P;
    }
    store_pieces<T, W, P / 2>(r, p, k, at);
  }
}

inline unsigned lane_mask(int k) {
  return (1u << k) - 1u;  // k <= 16
}

#if PELX_NATIVE_512
// Level 6 has masked moves of 512-bit registers only: a narrower vector moves
// as the low lanes of one (the lanes above it are masked off).
template <class T>
using Wide = V<T, 64 / static_cast<int>(sizeof(T))>;

template <class T, int W>
[[gnu::always_inline]] inline Wide<T> widen(V<T, W> a) {
  if constexpr (W == 2) {
    return Wide<T>{__builtin_shufflevector(a.v, a.v, 0, 1, 0, 1, 0, 1, 0, 1)};
  } else if constexpr (W == 4 && sizeof(T) == 8) {
    return Wide<T>{__builtin_shufflevector(a.v, a.v, 0, 1, 2, 3, 0, 1, 2, 3)};
  } else if constexpr (W == 4) {
    return Wide<T>{__builtin_shufflevector(a.v, a.v, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3)};
  } else {
    return Wide<T>{__builtin_shufflevector(a.v, a.v, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7)};
  }
}
template <class T, int W>
[[gnu::always_inline]] inline V<T, W> narrow(Wide<T> a) {
  if constexpr (W == 2) {
    return V<T, W>{__builtin_shufflevector(a.v, a.v, 0, 1)};
  } else if constexpr (W == 4) {
    return V<T, W>{__builtin_shufflevector(a.v, a.v, 0, 1, 2, 3)};
  } else {
    return V<T, W>{__builtin_shufflevector(a.v, a.v, 0, 1, 2, 3, 4, 5, 6, 7)};
  }
}
#endif

}  // namespace simd_detail

// Lanes 0 .. k-1 of the vector from p (element alignment), the others zero.
template <class Vec>
[[gnu::always_inline]] inline Vec load_first(const typename Vec::value_type* p, int k) {
  using T = typename Vec::value_type;
  using N = typename Vec::native;
  constexpr int W = Vec::lanes;
  constexpr int bytes = static_cast<int>(sizeof(T)) * W;
  if constexpr (W == 1) {
    return k > 0 ? Vec::load(p) : Vec::zero();
  } else {
#if PELX_NATIVE_512
    const unsigned m = simd_detail::lane_mask(k);
    if constexpr (__is_same(T, double)) {
      if constexpr (bytes == 64) return Vec{(N)_mm512_maskz_loadu_pd((__mmask8)m, p)};
#if PELX_HAS_AVX512VL
      if constexpr (bytes == 32) return Vec{(N)_mm256_maskz_loadu_pd((__mmask8)m, p)};
      if constexpr (bytes == 16) return Vec{(N)_mm_maskz_loadu_pd((__mmask8)m, p)};
#else
      if constexpr (bytes < 64)
        return simd_detail::narrow<T, W>(simd_detail::Wide<T>{
            (typename simd_detail::Wide<T>::native)_mm512_maskz_loadu_pd((__mmask8)m, p)});
#endif
    } else {
      if constexpr (bytes == 64) return Vec{(N)_mm512_maskz_loadu_ps((__mmask16)m, p)};
#if PELX_HAS_AVX512VL
      if constexpr (bytes == 32) return Vec{(N)_mm256_maskz_loadu_ps((__mmask8)m, p)};
      if constexpr (bytes == 16) return Vec{(N)_mm_maskz_loadu_ps((__mmask8)m, p)};
#else
      if constexpr (bytes < 64)
        return simd_detail::narrow<T, W>(simd_detail::Wide<T>{
            (typename simd_detail::Wide<T>::native)_mm512_maskz_loadu_ps((__mmask16)m, p)});
#endif
    }
#else
    (void)bytes;
    if (k >= W) return Vec::load(p);
    N r{};
    simd_detail::load_pieces<T, W, W / 2>(p, k, 0, r);
    return Vec{r};
#endif
  }
}

// Lanes 0 .. k-1 of v to p (element alignment); p[k] .. p[W-1] untouched.
template <class T, int W>
[[gnu::always_inline]] inline void store_first(V<T, W> v, T* p, int k) {
  constexpr int bytes = static_cast<int>(sizeof(T)) * W;
  if constexpr (W == 1) {
    if (k > 0) v.store(p);
  } else {
#if PELX_NATIVE_512
    const unsigned m = simd_detail::lane_mask(k);
    if constexpr (__is_same(T, double)) {
      if constexpr (bytes == 64) _mm512_mask_storeu_pd(p, (__mmask8)m, (__m512d)v.v);
#if PELX_HAS_AVX512VL
      if constexpr (bytes == 32) _mm256_mask_storeu_pd(p, (__mmask8)m, (__m256d)v.v);
      if constexpr (bytes == 16) _mm_mask_storeu_pd(p, (__mmask8)m, (__m128d)v.v);
#else
      if constexpr (bytes < 64) _mm512_mask_storeu_pd(p, (__mmask8)m, (__m512d)simd_detail::widen(v).v);
#endif
    } else {
      if constexpr (bytes == 64) _mm512_mask_storeu_ps(p, (__mmask16)m, (__m512)v.v);
#if PELX_HAS_AVX512VL
      if constexpr (bytes == 32) _mm256_mask_storeu_ps(p, (__mmask8)m, (__m256)v.v);
      if constexpr (bytes == 16) _mm_mask_storeu_ps(p, (__mmask8)m, (__m128)v.v);
#else
      if constexpr (bytes < 64) _mm512_mask_storeu_ps(p, (__mmask16)m, (__m512)simd_detail::widen(v).v);
#endif
    }
#else
    (void)bytes;
    if (k >= W) {
      v.store(p);
      return;
    }
    simd_detail::store_pieces<T, W, W / 2>(v.v, p, k, 0);
#endif
  }
}

// Lanes W-k .. W-1 of the vector at p (element alignment), the others zero:
// the top k lanes of a window that may start before the memory it is allowed
// to touch (p[0] .. p[W-k-1] are neither read nor required to exist).
template <class Vec>
[[gnu::always_inline]] inline Vec load_last(const typename Vec::value_type* p, int k) {
  using T = typename Vec::value_type;
  using N = typename Vec::native;
  constexpr int W = Vec::lanes;
  static_assert(W > 1, "lanes of a vector");
#if PELX_NATIVE_512
  if constexpr (sizeof(T) * W == 64) {
    const unsigned m = simd_detail::lane_mask(k) << (W - k);
    if constexpr (__is_same(T, double)) {
      return Vec{(N)_mm512_maskz_loadu_pd((__mmask8)m, p)};
    } else {
      return Vec{(N)_mm512_maskz_loadu_ps((__mmask16)m, p)};
    }
  }
#endif
  if (k >= W) return Vec::load(p);
  N r{};
  simd_detail::load_pieces<T, W, W / 2>(p, k, W - k, r);
  return Vec{r};
}

// Lanes W-k .. W-1 of v to p + W-k .. p + W-1; p[0] .. p[W-k-1] untouched.
template <class T, int W>
[[gnu::always_inline]] inline void store_last(V<T, W> v, T* p, int k) {
  static_assert(W > 1, "lanes of a vector");
#if PELX_NATIVE_512
  if constexpr (sizeof(T) * W == 64) {
    const unsigned m = simd_detail::lane_mask(k) << (W - k);
    if constexpr (__is_same(T, double)) {
      _mm512_mask_storeu_pd(p, (__mmask8)m, (__m512d)v.v);
    } else {
      _mm512_mask_storeu_ps(p, (__mmask16)m, (__m512)v.v);
    }
    return;
  }
#endif
  if (k >= W) {
    v.store(p);
    return;
  }
  simd_detail::store_pieces<T, W, W / 2>(v.v, p, k, W - k);
}

// Lanes 0 .. k-1 (k <= W/2) of a 512-bit vector through a masked access of
// its lower 256-bit half (the narrower masked moves of level 7 for vectors
// half used), the other lanes zero; and the store of those lanes, p[k] ..
// untouched.
template <class Vec>
[[gnu::always_inline]] inline Vec load_first_lower(const typename Vec::value_type* p, int k) {
  using T = typename Vec::value_type;
  constexpr int W = Vec::lanes;
  static_assert(sizeof(T) * W == 64, "halves of 512-bit vectors");
  return simd_detail::join(load_first<V<T, W / 2>>(p, k), V<T, W / 2>::zero());
}

template <class T, int W>
[[gnu::always_inline]] inline void store_first_lower(V<T, W> v, T* p, int k) {
  static_assert(sizeof(T) * W == 64, "halves of 512-bit vectors");
  V<T, W / 2> low = simd_detail::lower_half(v);
#if PELX_NATIVE_512
  // The half goes through a register: GCC would otherwise fold the masked
  // store of the lower half into a masked extract to memory (vextractf64x4
  // m256{k}), which faults on a masked-off lane in an unmapped page.
  __asm__("" : "+v"(low.v));
#endif
  store_first(low, p, k);
}

// Lanes 0 .. k-1 of a and b as (a_t, b_t) pairs in lane order: 2k scalars
// from p, nothing after them written (k even for float at 256 bits). The
// 256-bit vectors unpack within their 128-bit halves and store the 128-bit
// pieces in lane order (lanes 0 .. W/4-1 of the low unpack, then of the high
// unpack, then lanes W/2 .. of each); the other widths interleave over the
// whole width (interleave) and store the first 2k lanes of the two results.
template <class T, int W>
[[gnu::always_inline]] inline void store_interleaved_first(V<T, W> a, V<T, W> b, T* p, int k) {
  if constexpr (sizeof(T) * W == 32) {
    constexpr int kPiece = 16 / static_cast<int>(sizeof(T));  // scalars in 128 bits
    const int pieces = 2 * k / kPiece;
    const V<T, W> lo = unpack_lo(a, b), hi = unpack_hi(a, b);
    if (pieces >= 4) {
      store_lower_half(lo, p);
      store_lower_half(hi, p + kPiece);
      store_upper_half(lo, p + 2 * kPiece);
      store_upper_half(hi, p + 3 * kPiece);
      return;
    }
    if (pieces >= 1) store_lower_half(lo, p);
    if (pieces >= 2) store_lower_half(hi, p + kPiece);
    if (pieces >= 3) store_upper_half(lo, p + 2 * kPiece);
  } else {
    V<T, W> pairs[2];
    interleave(a, b, pairs);
    if (k >= W) {
      pairs[0].store(p);
      pairs[1].store(p + W);
      return;
    }
    if (2 * k <= W) {
      store_first(pairs[0], p, 2 * k);
    } else {
      pairs[0].store(p);
      store_first(pairs[1], p + W, 2 * k - W);
    }
  }
}

}  // namespace pelx::PELX_LEVEL_NS
