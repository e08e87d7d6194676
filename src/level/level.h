// Facts of the processor level this translation unit is compiled for. Only
// per-level sources include it: they are compiled once per level with
// -DPELX_LEVEL=<code> -DPELX_LEVEL_NS=l<code> (cmake/PelxLevels.cmake), and
// every definition they make lives in namespace pelx::PELX_LEVEL_NS.
#pragma once

#if !defined(PELX_LEVEL) || !defined(PELX_LEVEL_NS)
#error "per-level source compiled without PELX_LEVEL / PELX_LEVEL_NS"
#endif

namespace pelx::PELX_LEVEL_NS {

inline constexpr int kLevel = PELX_LEVEL;

// Widest vector register of the level, in bytes.
inline constexpr int kVectorBytes = PELX_LEVEL >= 6 ? 64 : PELX_LEVEL >= 4 ? 32 : 16;

// PELX_EMULATED_512=1 marks the test-only emulation of an AVX-512 level: the
// level's code compiled with the AVX2 instruction set, 512-bit vectors
// lowered to pairs of 256-bit ones and every explicit 512-bit operation of the
// vector layer replaced by an exact lane-wise equivalent (src/simd/). The
// shipped library never contains such objects.

// Whether the level has fused multiply-add instructions. Kernels fuse only
// where they say so; nothing else is contracted (-ffp-contract=off).
inline constexpr bool kHasFma = PELX_LEVEL >= 5;

}  // namespace pelx::PELX_LEVEL_NS

// The flags of the build must match the level: a mismatch would put
// instructions of another level into this level's objects. The emulated
// AVX-512 levels are built with exactly the level-5 instruction sets.
#if defined(PELX_EMULATED_512) && PELX_EMULATED_512
#if PELX_LEVEL != 6 && PELX_LEVEL != 7
#error "only levels 6 and 7 have an emulated build"
#elif defined(__AVX512F__) || !(defined(__AVX2__) && defined(__FMA__))
#error "emulated levels 6 and 7 are built with the level-5 flags (-mavx2 -mfma ...), no AVX-512"
#endif
#elif PELX_LEVEL == 7 && \
    !(defined(__AVX512F__) && defined(__AVX512DQ__) && defined(__AVX512BW__) && defined(__AVX512VL__))
#error "level 7 needs -mavx512f -mavx512dq -mavx512bw -mavx512vl"
#elif PELX_LEVEL == 6 && !(defined(__AVX512F__) && defined(__AVX512CD__))
#error "level 6 needs -mavx512f -mavx512cd"
#elif PELX_LEVEL == 6 && (defined(__AVX512DQ__) || defined(__AVX512BW__) || defined(__AVX512VL__))
#error "level 6 is AVX512F + AVX512CD only"
#elif PELX_LEVEL >= 5 && !(defined(__AVX2__) && defined(__FMA__))
#error "levels 5-7 need -mavx2 -mfma"
#elif PELX_LEVEL == 4 && (!defined(__AVX__) || defined(__FMA__) || defined(__AVX2__))
#error "level 4 is AVX without FMA or AVX2"
#elif PELX_LEVEL == 3 && (!defined(__SSE4_2__) || defined(__AVX__))
#error "level 3 is SSE4.2 without AVX"
#elif PELX_LEVEL == 2 && (!defined(__SSSE3__) || defined(__SSE4_1__))
#error "level 2 is SSSE3 without SSE4.1"
#elif PELX_LEVEL == 0 && defined(__SSSE3__)
#error "level 0 is plain SSE2"
#elif PELX_LEVEL == 1 || PELX_LEVEL > 7 || PELX_LEVEL < 0
#error "unknown level"
#endif
