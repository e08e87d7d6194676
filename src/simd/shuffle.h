// Lane moves of V<T, W>: the shuffles, half and block exchanges, transposes
// and half-register moves the kernels name. Nothing here computes: every
// operation moves lanes bit for bit, so a kernel's results do not depend on
// which of them it uses.
//
// The x86 shuffles work inside each 128-bit block of a register (2 doubles,
// 4 floats); the operations below say so where they do ("per block"). They
// are defined for the vectors of 128, 256 and 512 bits, float and double: the
// SSE and AVX intrinsics at 128 and 256 bits; at 512 bits a constant
// permutation the compiler maps onto one AVX-512 shuffle (unpack, shufps,
// block shuffle or two-source permute). In the emulated build
// (PELX_EMULATED_512) each 512-bit form is the 256-bit form on the two
// halves, or a choice of halves.
//
// Per-level header, like vec.h.
#pragma once

#include <immintrin.h>

#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace simd_detail {

template <class T, int W>
inline constexpr int kBytes = static_cast<int>(sizeof(T)) * W;

template <class T>
inline constexpr bool kIsDouble = __is_same(T, double);

}  // namespace simd_detail

#define PELX_SIMD_INLINE [[gnu::always_inline]] inline
// Loops over rows and blocks: unrolled, so their values stay in registers.
#define PELX_SIMD_UNROLL _Pragma("GCC unroll 16")

// Register casts of the shuffle definitions.
#define PELX_SIMD_PD(x) ((__m128d)(x).v)
#define PELX_SIMD_PS(x) ((__m128)(x).v)
#define PELX_SIMD_PD256(x) ((__m256d)(x).v)
#define PELX_SIMD_PS256(x) ((__m256)(x).v)

// The body of a lane move: f128, f256 and f512 give the register of the
// native form for 128-, 256- and 512-bit vectors; `emulated` is the 512-bit
// form of the emulated build, made of halves (lower_half, upper_half, join).
#define PELX_SIMD_BY_WIDTH(T, W, f128, f256, f512, emulated) \
  do {                                                       \
    using N_ = typename V<T, W>::native;                     \
    constexpr int bytes_ = simd_detail::kBytes<T, W>;        \
    static_assert(W > 1, "lane moves need a vector");        \
    if constexpr (bytes_ == 16) {                            \
      return V<T, W>{(N_)(f128)};                            \
    } else if constexpr (bytes_ == 32) {                     \
      return V<T, W>{(N_)(f256)};                            \
    } else {                                                 \
      if constexpr (PELX_EMULATED_512) {                     \
        return emulated;                                     \
      } else {                                               \
        return V<T, W>{(N_)(f512)};                          \
      }                                                      \
    }                                                        \
  } while (0)

// The emulated form of a per-block move: the 256-bit form on the lower halves
// of a and b, and on their upper halves.
#define PELX_SIMD_HALVES2(op, a, b)                                             \
  simd_detail::join(op(simd_detail::lower_half(a), simd_detail::lower_half(b)), \
                    op(simd_detail::upper_half(a), simd_detail::upper_half(b)))

// The emulated form of a block pick: the 256-bit form on the two halves of a,
// then on the two halves of b.
#define PELX_SIMD_BLOCKS2(op, a, b)                                             \
  simd_detail::join(op(simd_detail::lower_half(a), simd_detail::upper_half(a)), \
                    op(simd_detail::lower_half(b), simd_detail::upper_half(b)))

#if PELX_NATIVE_512
#define PELX_SIMD_512(x) x
#else
#define PELX_SIMD_512(x) 0
#endif
#if PELX_HAS_AVX
#define PELX_SIMD_256(x) x
#else
#define PELX_SIMD_256(x) 0
#endif

// Per block: the low halves of a and b interleaved (a0 b0 a1 b1 of each
// block of floats; a0 b0 of each block of doubles).
template <class T, int W>
PELX_SIMD_INLINE V<T, W> unpack_lo(V<T, W> a, V<T, W> b) {
  if constexpr (simd_detail::kIsDouble<T>) {
    PELX_SIMD_BY_WIDTH(T, W, _mm_unpacklo_pd(PELX_SIMD_PD(a), PELX_SIMD_PD(b)),
                       PELX_SIMD_256(_mm256_unpacklo_pd(PELX_SIMD_PD256(a), PELX_SIMD_PD256(b))),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 0, 8, 2, 10, 4, 12, 6, 14)),
                       PELX_SIMD_HALVES2(unpack_lo, a, b));
  } else {
    PELX_SIMD_BY_WIDTH(T, W, _mm_unpacklo_ps(PELX_SIMD_PS(a), PELX_SIMD_PS(b)),
                       PELX_SIMD_256(_mm256_unpacklo_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(b))),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9,
                                                             25, 12, 28, 13, 29)),
                       PELX_SIMD_HALVES2(unpack_lo, a, b));
  }
}

// Per block: the high halves of a and b interleaved (a2 b2 a3 b3; a1 b1).
template <class T, int W>
PELX_SIMD_INLINE V<T, W> unpack_hi(V<T, W> a, V<T, W> b) {
  if constexpr (simd_detail::kIsDouble<T>) {
    PELX_SIMD_BY_WIDTH(T, W, _mm_unpackhi_pd(PELX_SIMD_PD(a), PELX_SIMD_PD(b)),
                       PELX_SIMD_256(_mm256_unpackhi_pd(PELX_SIMD_PD256(a), PELX_SIMD_PD256(b))),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 1, 9, 3, 11, 5, 13, 7, 15)),
                       PELX_SIMD_HALVES2(unpack_hi, a, b));
  } else {
    PELX_SIMD_BY_WIDTH(T, W, _mm_unpackhi_ps(PELX_SIMD_PS(a), PELX_SIMD_PS(b)),
                       PELX_SIMD_256(_mm256_unpackhi_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(b))),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11,
                                                             27, 14, 30, 15, 31)),
                       PELX_SIMD_HALVES2(unpack_hi, a, b));
  }
}

// Per block: the even lanes of a, then the even lanes of b (a0 a2 b0 b2;
// a0 b0). With pick_odd, the real and imaginary parts of interleaved complex
// values, per block.
template <class T, int W>
PELX_SIMD_INLINE V<T, W> pick_even(V<T, W> a, V<T, W> b) {
  if constexpr (simd_detail::kIsDouble<T>) {
    return unpack_lo(a, b);
  } else {
    PELX_SIMD_BY_WIDTH(T, W, _mm_shuffle_ps(PELX_SIMD_PS(a), PELX_SIMD_PS(b), 0x88),
                       PELX_SIMD_256(_mm256_shuffle_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(b), 0x88)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 0, 2, 16, 18, 4, 6, 20, 22, 8, 10, 24,
                                                             26, 12, 14, 28, 30)),
                       PELX_SIMD_HALVES2(pick_even, a, b));
  }
}

// Per block: the odd lanes of a, then the odd lanes of b (a1 a3 b1 b3; a1 b1).
template <class T, int W>
PELX_SIMD_INLINE V<T, W> pick_odd(V<T, W> a, V<T, W> b) {
  if constexpr (simd_detail::kIsDouble<T>) {
    return unpack_hi(a, b);
  } else {
    PELX_SIMD_BY_WIDTH(T, W, _mm_shuffle_ps(PELX_SIMD_PS(a), PELX_SIMD_PS(b), 0xDD),
                       PELX_SIMD_256(_mm256_shuffle_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(b), 0xDD)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 1, 3, 17, 19, 5, 7, 21, 23, 9, 11, 25,
                                                             27, 13, 15, 29, 31)),
                       PELX_SIMD_HALVES2(pick_odd, a, b));
  }
}

// Per block: the low 64 bits of a, then the low 64 bits of b (a0 a1 b0 b1;
// a0 b0).
template <class T, int W>
PELX_SIMD_INLINE V<T, W> unpack_lo_pairs(V<T, W> a, V<T, W> b) {
  if constexpr (simd_detail::kIsDouble<T>) {
    return unpack_lo(a, b);
  } else {
    PELX_SIMD_BY_WIDTH(T, W, _mm_movelh_ps(PELX_SIMD_PS(a), PELX_SIMD_PS(b)),
                       PELX_SIMD_256(_mm256_shuffle_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(b), 0x44)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24,
                                                             25, 12, 13, 28, 29)),
                       PELX_SIMD_HALVES2(unpack_lo_pairs, a, b));
  }
}

// Per block: the high 64 bits of a, then the high 64 bits of b (a2 a3 b2 b3;
// a1 b1).
template <class T, int W>
PELX_SIMD_INLINE V<T, W> unpack_hi_pairs(V<T, W> a, V<T, W> b) {
  if constexpr (simd_detail::kIsDouble<T>) {
    return unpack_hi(a, b);
  } else {
    PELX_SIMD_BY_WIDTH(T, W, _mm_movehl_ps(PELX_SIMD_PS(b), PELX_SIMD_PS(a)),
                       PELX_SIMD_256(_mm256_shuffle_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(b), 0xEE)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26,
                                                             27, 14, 15, 30, 31)),
                       PELX_SIMD_HALVES2(unpack_hi_pairs, a, b));
  }
}

// The lower half of a, then the lower half of b.
template <class T, int W>
PELX_SIMD_INLINE V<T, W> lower_halves(V<T, W> a, V<T, W> b) {
  if constexpr (simd_detail::kBytes<T, W> == 16) {
    return unpack_lo_pairs(a, b);
  } else if constexpr (simd_detail::kIsDouble<T>) {
    PELX_SIMD_BY_WIDTH(T, W, 0,
                       PELX_SIMD_256(_mm256_permute2f128_pd(PELX_SIMD_PD256(a), PELX_SIMD_PD256(b), 0x20)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 0, 1, 2, 3, 8, 9, 10, 11)),
                       simd_detail::join(simd_detail::lower_half(a), simd_detail::lower_half(b)));
  } else {
    PELX_SIMD_BY_WIDTH(T, W, 0,
                       PELX_SIMD_256(_mm256_permute2f128_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(b), 0x20)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19,
                                                             20, 21, 22, 23)),
                       simd_detail::join(simd_detail::lower_half(a), simd_detail::lower_half(b)));
  }
}

// The upper half of a, then the upper half of b.
template <class T, int W>
PELX_SIMD_INLINE V<T, W> upper_halves(V<T, W> a, V<T, W> b) {
  if constexpr (simd_detail::kBytes<T, W> == 16) {
    return unpack_hi_pairs(a, b);
  } else if constexpr (simd_detail::kIsDouble<T>) {
    PELX_SIMD_BY_WIDTH(T, W, 0,
                       PELX_SIMD_256(_mm256_permute2f128_pd(PELX_SIMD_PD256(a), PELX_SIMD_PD256(b), 0x31)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 4, 5, 6, 7, 12, 13, 14, 15)),
                       simd_detail::join(simd_detail::upper_half(a), simd_detail::upper_half(b)));
  } else {
    PELX_SIMD_BY_WIDTH(T, W, 0,
                       PELX_SIMD_256(_mm256_permute2f128_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(b), 0x31)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25,
                                                             26, 27, 28, 29, 30, 31)),
                       simd_detail::join(simd_detail::upper_half(a), simd_detail::upper_half(b)));
  }
}

// The two halves of a exchanged.
template <class T, int W>
PELX_SIMD_INLINE V<T, W> swap_halves(V<T, W> a) {
  if constexpr (simd_detail::kIsDouble<T>) {
    PELX_SIMD_BY_WIDTH(T, W, _mm_shuffle_pd(PELX_SIMD_PD(a), PELX_SIMD_PD(a), 1),
                       PELX_SIMD_256(_mm256_permute2f128_pd(PELX_SIMD_PD256(a), PELX_SIMD_PD256(a), 0x01)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, a.v, 4, 5, 6, 7, 0, 1, 2, 3)),
                       simd_detail::join(simd_detail::upper_half(a), simd_detail::lower_half(a)));
  } else {
    PELX_SIMD_BY_WIDTH(T, W, _mm_shuffle_ps(PELX_SIMD_PS(a), PELX_SIMD_PS(a), 0x4E),
                       PELX_SIMD_256(_mm256_permute2f128_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(a), 0x01)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, a.v, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2,
                                                             3, 4, 5, 6, 7)),
                       simd_detail::join(simd_detail::upper_half(a), simd_detail::lower_half(a)));
  }
}

// The even 128-bit blocks of a, then those of b (256 bits: the lower halves;
// 512 bits: blocks a0 a2 b0 b2).
template <class T, int W>
PELX_SIMD_INLINE V<T, W> pick_even_blocks(V<T, W> a, V<T, W> b) {
  static_assert(simd_detail::kBytes<T, W> >= 32, "blocks of a 256- or 512-bit vector");
  if constexpr (simd_detail::kBytes<T, W> == 32) {
    return lower_halves(a, b);
  } else if constexpr (simd_detail::kIsDouble<T>) {
    PELX_SIMD_BY_WIDTH(T, W, 0, 0, PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 0, 1, 4, 5, 8, 9, 12, 13)),
                       PELX_SIMD_BLOCKS2(lower_halves, a, b));
  } else {
    PELX_SIMD_BY_WIDTH(T, W, 0, 0,
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18,
                                                             19, 24, 25, 26, 27)),
                       PELX_SIMD_BLOCKS2(lower_halves, a, b));
  }
}

// The odd 128-bit blocks of a, then those of b (256 bits: the upper halves;
// 512 bits: blocks a1 a3 b1 b3).
template <class T, int W>
PELX_SIMD_INLINE V<T, W> pick_odd_blocks(V<T, W> a, V<T, W> b) {
  static_assert(simd_detail::kBytes<T, W> >= 32, "blocks of a 256- or 512-bit vector");
  if constexpr (simd_detail::kBytes<T, W> == 32) {
    return upper_halves(a, b);
  } else if constexpr (simd_detail::kIsDouble<T>) {
    PELX_SIMD_BY_WIDTH(T, W, 0, 0,
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 2, 3, 6, 7, 10, 11, 14, 15)),
                       PELX_SIMD_BLOCKS2(upper_halves, a, b));
  } else {
    PELX_SIMD_BY_WIDTH(T, W, 0, 0,
                       PELX_SIMD_512(__builtin_shufflevector(a.v, b.v, 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22,
                                                             23, 28, 29, 30, 31)),
                       PELX_SIMD_BLOCKS2(upper_halves, a, b));
  }
}

// a and b interleaved over the whole width: out[0] = a0 b0 a1 b1 ... up to
// lane W/2 - 1, out[1] the same from lane W/2 on. (re, im) vectors become
// interleaved complex values in natural order.
template <class T, int W>
PELX_SIMD_INLINE void interleave(V<T, W> a, V<T, W> b, V<T, W>* out) {
  constexpr int bytes = simd_detail::kBytes<T, W>;
  if constexpr (bytes == 16) {
    out[0] = unpack_lo(a, b);
    out[1] = unpack_hi(a, b);
  } else if constexpr (bytes == 32) {
    const V<T, W> lo = unpack_lo(a, b), hi = unpack_hi(a, b);
    out[0] = lower_halves(lo, hi);
    out[1] = upper_halves(lo, hi);
  } else if constexpr (PELX_EMULATED_512) {
    V<T, W / 2> h[2];
    interleave(simd_detail::lower_half(a), simd_detail::lower_half(b), h);
    out[0] = simd_detail::join(h[0], h[1]);
    interleave(simd_detail::upper_half(a), simd_detail::upper_half(b), h);
    out[1] = simd_detail::join(h[0], h[1]);
  } else {
#if PELX_NATIVE_512
    if constexpr (simd_detail::kIsDouble<T>) {
      out[0].v = __builtin_shufflevector(a.v, b.v, 0, 8, 1, 9, 2, 10, 3, 11);
      out[1].v = __builtin_shufflevector(a.v, b.v, 4, 12, 5, 13, 6, 14, 7, 15);
    } else {
      out[0].v = __builtin_shufflevector(a.v, b.v, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      out[1].v =
          __builtin_shufflevector(a.v, b.v, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    }
#endif
  }
}

// Transpose of the 4 x 4 matrix of the 128-bit blocks of four 512-bit
// vectors: block j of x[m] becomes block m of x[j].
template <class T, int W>
PELX_SIMD_INLINE void transpose_blocks(V<T, W>* x) {
  static_assert(simd_detail::kBytes<T, W> == 64, "blocks of 512-bit vectors");
  const V<T, W> e01 = pick_even_blocks(x[0], x[1]), e23 = pick_even_blocks(x[2], x[3]);
  const V<T, W> o01 = pick_odd_blocks(x[0], x[1]), o23 = pick_odd_blocks(x[2], x[3]);
  x[0] = pick_even_blocks(e01, e23);
  x[1] = pick_even_blocks(o01, o23);
  x[2] = pick_odd_blocks(e01, e23);
  x[3] = pick_odd_blocks(o01, o23);
}

// Transpose of a W x W matrix held as W row vectors: r[i][s] -> r[s][i].
// First the 2 x 2 (doubles) or 4 x 4 (floats) sub-matrices inside each
// 128-bit block, then the matrix of blocks.
template <class T, int W>
PELX_SIMD_INLINE void transpose(V<T, W>* r) {
  using Vt = V<T, W>;
  constexpr int kBlock = 16 / static_cast<int>(sizeof(T));  // lanes per block
  constexpr int kBlocks = W / kBlock;                       // blocks per vector
  Vt t[W];
  if constexpr (kBlock == 2) {
    PELX_SIMD_UNROLL
    for (int g = 0; g < W; g += 2) {
      t[g] = unpack_lo(r[g], r[g + 1]);
      t[g + 1] = unpack_hi(r[g], r[g + 1]);
    }
  } else {
    PELX_SIMD_UNROLL
    for (int g = 0; g < W; g += 4) {
      const Vt u0 = unpack_lo(r[g], r[g + 1]), u1 = unpack_lo(r[g + 2], r[g + 3]);
      const Vt u2 = unpack_hi(r[g], r[g + 1]), u3 = unpack_hi(r[g + 2], r[g + 3]);
      t[g] = unpack_lo_pairs(u0, u1);
      t[g + 1] = unpack_hi_pairs(u0, u1);
      t[g + 2] = unpack_lo_pairs(u2, u3);
      t[g + 3] = unpack_hi_pairs(u2, u3);
    }
  }
  // Block j of t[g * kBlock + q] is row q of the transposed sub-matrix
  // (g, j); it becomes block g of row j * kBlock + q.
  PELX_SIMD_UNROLL
  for (int q = 0; q < kBlock; ++q) {
    if constexpr (kBlocks == 1) {
      r[q] = t[q];
    } else if constexpr (kBlocks == 2) {
      r[q] = lower_halves(t[q], t[kBlock + q]);
      r[kBlock + q] = upper_halves(t[q], t[kBlock + q]);
    } else {
      Vt x[4] = {t[q], t[kBlock + q], t[2 * kBlock + q], t[3 * kBlock + q]};
      transpose_blocks(x);
      PELX_SIMD_UNROLL
      for (int j = 0; j < 4; ++j) r[j * kBlock + q] = x[j];
    }
  }
}

// The lower half of a vector from memory, the upper half zero; and the lower
// half of a vector to memory. Raw bits at any address (the 64-bit pair moves
// of 128-bit vectors).
template <class Vec>
PELX_SIMD_INLINE Vec load_lower_half(const void* p) {
  using T = typename Vec::value_type;
  constexpr int W = Vec::lanes;
  if constexpr (simd_detail::kIsDouble<T>) {
    PELX_SIMD_BY_WIDTH(T, W, _mm_load_sd(static_cast<const double*>(p)),
                       PELX_SIMD_256(_mm256_zextpd128_pd256(_mm_loadu_pd(static_cast<const double*>(p)))),
                       simd_detail::join(V<T, W / 2>::load_bytes(p), V<T, W / 2>::zero()).v,
                       simd_detail::join(V<T, W / 2>::load_bytes(p), V<T, W / 2>::zero()));
  } else {
    PELX_SIMD_BY_WIDTH(T, W, _mm_castsi128_ps(_mm_loadl_epi64(static_cast<const __m128i*>(p))),
                       PELX_SIMD_256(_mm256_zextps128_ps256(_mm_loadu_ps(static_cast<const float*>(p)))),
                       simd_detail::join(V<T, W / 2>::load_bytes(p), V<T, W / 2>::zero()).v,
                       simd_detail::join(V<T, W / 2>::load_bytes(p), V<T, W / 2>::zero()));
  }
}

template <class T, int W>
PELX_SIMD_INLINE void store_lower_half(V<T, W> a, void* p) {
  constexpr int bytes = simd_detail::kBytes<T, W>;
  static_assert(W > 1, "lane moves need a vector");
  if constexpr (bytes == 16) {
    _mm_storel_epi64(static_cast<__m128i*>(p), (__m128i)a.v);
  } else if constexpr (bytes == 32) {
#if PELX_HAS_AVX
    _mm_storeu_si128(static_cast<__m128i*>(p), _mm256_castsi256_si128((__m256i)a.v));
#endif
  } else {
    simd_detail::lower_half(a).store_bytes(p);
  }
}

// The upper half of a 256-bit vector to memory (raw bits at any address).
template <class T, int W>
PELX_SIMD_INLINE void store_upper_half(V<T, W> a, void* p) {
  static_assert(simd_detail::kBytes<T, W> == 32, "upper halves of 256-bit vectors");
#if PELX_HAS_AVX
  _mm_storeu_si128(static_cast<__m128i*>(p), _mm256_extractf128_si256((__m256i)a.v, 1));
#else
  (void)a, (void)p;
#endif
}

// A 256-bit vector from memory and to memory as two 128-bit accesses, the
// lower half first (the unaligned moves of the AVX level); element alignment.
template <class Vec>
PELX_SIMD_INLINE Vec load_halves(const typename Vec::value_type* p) {
  using T = typename Vec::value_type;
  constexpr int W = Vec::lanes;
  static_assert(simd_detail::kBytes<T, W> == 32, "halves of 256-bit vectors");
#if PELX_HAS_AVX
  if constexpr (simd_detail::kIsDouble<T>) {
    return Vec{(typename Vec::native)_mm256_loadu2_m128d(p + W / 2, p)};
  } else {
    return Vec{(typename Vec::native)_mm256_loadu2_m128(p + W / 2, p)};
  }
#else
  (void)p;
  return Vec::zero();
#endif
}

template <class T, int W>
PELX_SIMD_INLINE void store_halves(V<T, W> a, T* p) {
  static_assert(simd_detail::kBytes<T, W> == 32, "halves of 256-bit vectors");
  store_lower_half(a, p);
  store_upper_half(a, p + W / 2);
}

// Per block: the two lanes of every pair exchanged (a1 a0 a3 a2; a1 a0):
// the real and imaginary parts of interleaved complex values swapped.
template <class T, int W>
PELX_SIMD_INLINE V<T, W> swap_pairs(V<T, W> a) {
  if constexpr (simd_detail::kIsDouble<T>) {
    PELX_SIMD_BY_WIDTH(
        T, W, _mm_shuffle_pd(PELX_SIMD_PD(a), PELX_SIMD_PD(a), 1),
        PELX_SIMD_256(_mm256_shuffle_pd(PELX_SIMD_PD256(a), PELX_SIMD_PD256(a), 5)),
        PELX_SIMD_512(__builtin_shufflevector(a.v, a.v, 1, 0, 3, 2, 5, 4, 7, 6)),
        simd_detail::join(swap_pairs(simd_detail::lower_half(a)), swap_pairs(simd_detail::upper_half(a))));
  } else {
    PELX_SIMD_BY_WIDTH(
        T, W, _mm_shuffle_ps(PELX_SIMD_PS(a), PELX_SIMD_PS(a), 0xB1),
        PELX_SIMD_256(_mm256_shuffle_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(a), 0xB1)),
        PELX_SIMD_512(
            __builtin_shufflevector(a.v, a.v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14)),
        simd_detail::join(swap_pairs(simd_detail::lower_half(a)), swap_pairs(simd_detail::upper_half(a))));
  }
}

// Per block: the even (odd) lane of every pair in both lanes of the pair
// (a0 a0 a2 a2; a1 a1 a3 a3): the real (imaginary) parts of interleaved
// complex values, each twice.
template <class T, int W>
PELX_SIMD_INLINE V<T, W> dup_even(V<T, W> a) {
  if constexpr (simd_detail::kIsDouble<T>) {
    return unpack_lo(a, a);
  } else {
    PELX_SIMD_BY_WIDTH(
        T, W, _mm_shuffle_ps(PELX_SIMD_PS(a), PELX_SIMD_PS(a), 0xA0),
        PELX_SIMD_256(_mm256_shuffle_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(a), 0xA0)),
        PELX_SIMD_512(
            __builtin_shufflevector(a.v, a.v, 0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14)),
        simd_detail::join(dup_even(simd_detail::lower_half(a)), dup_even(simd_detail::upper_half(a))));
  }
}
template <class T, int W>
PELX_SIMD_INLINE V<T, W> dup_odd(V<T, W> a) {
  if constexpr (simd_detail::kIsDouble<T>) {
    return unpack_hi(a, a);
  } else {
    PELX_SIMD_BY_WIDTH(
        T, W, _mm_shuffle_ps(PELX_SIMD_PS(a), PELX_SIMD_PS(a), 0xF5),
        PELX_SIMD_256(_mm256_shuffle_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(a), 0xF5)),
        PELX_SIMD_512(
            __builtin_shufflevector(a.v, a.v, 1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15)),
        simd_detail::join(dup_odd(simd_detail::lower_half(a)), dup_odd(simd_detail::upper_half(a))));
  }
}

// The complex pairs of a vector in reverse order (pair s to pair W/2-1-s),
// each pair kept as it is: interleaved complex values read from the top of
// a window down.
template <class T, int W>
PELX_SIMD_INLINE V<T, W> reverse_pairs(V<T, W> a) {
  if constexpr (simd_detail::kIsDouble<T>) {
    PELX_SIMD_BY_WIDTH(T, W, a.v,
                       PELX_SIMD_256(_mm256_permute2f128_pd(PELX_SIMD_PD256(a), PELX_SIMD_PD256(a), 1)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, a.v, 6, 7, 4, 5, 2, 3, 0, 1)),
                       simd_detail::join(reverse_pairs(simd_detail::upper_half(a)),
                                         reverse_pairs(simd_detail::lower_half(a))));
  } else {
    PELX_SIMD_BY_WIDTH(T, W, _mm_shuffle_ps(PELX_SIMD_PS(a), PELX_SIMD_PS(a), 0x4E),
                       PELX_SIMD_256(_mm256_permute_ps(
                           _mm256_permute2f128_ps(PELX_SIMD_PS256(a), PELX_SIMD_PS256(a), 1), 0x4E)),
                       PELX_SIMD_512(__builtin_shufflevector(a.v, a.v, 14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4,
                                                             5, 2, 3, 0, 1)),
                       simd_detail::join(reverse_pairs(simd_detail::upper_half(a)),
                                         reverse_pairs(simd_detail::lower_half(a))));
  }
}

#undef PELX_SIMD_INLINE
#undef PELX_SIMD_UNROLL
#undef PELX_SIMD_256
#undef PELX_SIMD_512
#undef PELX_SIMD_HALVES2
#undef PELX_SIMD_BLOCKS2
#undef PELX_SIMD_BY_WIDTH
#undef PELX_SIMD_PD
#undef PELX_SIMD_PS
#undef PELX_SIMD_PD256
#undef PELX_SIMD_PS256

}  // namespace pelx::PELX_LEVEL_NS
