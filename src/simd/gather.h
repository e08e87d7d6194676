// Gathers of V<T, W>: lane l from base[index[l]], 32-bit element indices,
// for the first k lanes (0 <= k <= W); the other lanes are zero and their
// indices address nothing (a masked-off lane of a gather reads no memory).
// Scatters are the reverse: lane l to base[index[l]] for the first k lanes.
//
// At the AVX-512 levels a 512-bit vector is one masked gather (or scatter)
// with 32-bit
// indices (AVX-512F: a 256-bit index vector for doubles, a 512-bit one for
// floats). Elsewhere, in the emulated build (PELX_EMULATED_512) and for
// narrower vectors, the k lanes are read (written) one by one: the same
// lanes, the same bits.
//
// Per-level header, like vec.h.
#pragma once

#include <immintrin.h>
#include <stdint.h>

#include "src/simd/mask.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

// index holds W entries; only the first k address memory.
template <class Vec>
[[gnu::always_inline]] inline Vec gather_first(const typename Vec::value_type* base, const int32_t* index,
                                               int k) {
  using T = typename Vec::value_type;
  using N = typename Vec::native;
  constexpr int W = Vec::lanes;
#if PELX_NATIVE_512
  if constexpr (sizeof(T) * W == 64) {
    const unsigned m = simd_detail::lane_mask(k);
    if constexpr (__is_same(T, double)) {
      const __m256i ix = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index));
      return Vec{(N)_mm512_mask_i32gather_pd(_mm512_setzero_pd(), (__mmask8)m, ix, base, 8)};
    } else {
      const __m512i ix = _mm512_loadu_si512(index);
      return Vec{(N)_mm512_mask_i32gather_ps(_mm512_setzero_ps(), (__mmask16)m, ix, base, 4)};
    }
  }
#endif
  if constexpr (W == 1) {
    return k > 0 ? Vec{base[index[0]]} : Vec::zero();
  } else {
    N r{};
    for (int l = 0; l < k && l < W; ++l) r[l] = static_cast<T>(base[index[l]]);
    return Vec{r};
  }
}

// Lane l of v to base[index[l]] for the first k lanes (0 <= k <= W); the
// other lanes store nothing. The indices of one call address distinct
// elements.
template <class T, int W>
[[gnu::always_inline]] inline void scatter_first(V<T, W> v, T* base, const int32_t* index, int k) {
#if PELX_NATIVE_512
  if constexpr (sizeof(T) * W == 64) {
    const unsigned m = simd_detail::lane_mask(k);
    if constexpr (__is_same(T, double)) {
      const __m256i ix = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index));
      _mm512_mask_i32scatter_pd(base, (__mmask8)m, ix, (__m512d)v.v, 8);
    } else {
      const __m512i ix = _mm512_loadu_si512(index);
      _mm512_mask_i32scatter_ps(base, (__mmask16)m, ix, (__m512)v.v, 4);
    }
    return;
  }
#endif
  if constexpr (W == 1) {
    if (k > 0) base[index[0]] = v.v;
  } else {
    for (int l = 0; l < k && l < W; ++l) base[index[l]] = v.v[l];
  }
}

}  // namespace pelx::PELX_LEVEL_NS
