// Facts of the processor level this translation unit is compiled for. Only
// per-level sources include it: they are compiled once per level, and every
// definition they make lives in namespace pelx::PELX_LEVEL_NS.
//
// The facts come from the table of levels, src/level/levels.json: the build
// (cmake/PelxLevels.cmake) passes each level's row to its objects as the
// compile definitions below, and the kernel generator reads the same table.
// Code asks for the capability it relies on, never for a level number:
//
//   PELX_LEVEL              the level code (0, 2, 3, 4, 5, 6, 7): a name for
//                           data of the level, not a test
//   PELX_LEVEL_NS           the level's namespace, l<code>
//   PELX_VECTOR_BYTES       the widest vector register: 16, 32 or 64
//   PELX_FAMILY_SSE         1 at the 128-bit levels (SSE2, SSSE3, SSE4.2)
//   PELX_FAMILY_AVX         1 at the 256-bit levels (AVX, AVX2)
//   PELX_FAMILY_AVX512      1 at the two AVX-512 levels
//   PELX_HAS_<ISA>          1 where the level's processors have the
//                           instruction set: SSE3, SSSE3, SSE4_1, SSE4_2,
//                           POPCNT, AVX, AVX2, FMA, BMI, BMI2, LZCNT, PCLMUL,
//                           AVX512F, AVX512CD, AVX512DQ, AVX512BW, AVX512VL
//                           (e.g. PELX_HAS_FMA: fused multiply-add;
//                           PELX_HAS_AVX512VL: masked moves of 128-bit and
//                           256-bit vectors)
//   PELX_MASKED_TAILS       1 where a vector tail is one masked load or store
//                           (the AVX-512 mask registers)
//   PELX_MANY_CORE          1 at the level tuned for the many small cores of
//                           the AVX-512F-only processors (prefetches, gathers
//                           and thread counts of their own)
//   PELX_LEVEL_IS_<ID>      1 at the one level of that identity: SSE2, SSSE3,
//                           SSE42, AVX, AVX2, AVX512_MANY_CORE,
//                           AVX512_SERVER. Only for a level's own tuning (a
//                           cut-off, a block size, a method it alone keeps),
//                           where no instruction set is the reason.
//
// Each is always defined, as 0 or 1, so `#if` and `if constexpr` can use it.
// The emulated build of an AVX-512 level (PELX_EMULATED_512=1, below) has
// that level's capabilities: its code takes the level's paths, and the vector
// layer (src/simd/) provides the instructions those paths name.
#pragma once

#if !defined(PELX_LEVEL) || !defined(PELX_LEVEL_NS) || !defined(PELX_VECTOR_BYTES) ||         \
    !defined(PELX_FAMILY_SSE) || !defined(PELX_FAMILY_AVX) || !defined(PELX_FAMILY_AVX512) || \
    !defined(PELX_MASKED_TAILS) || !defined(PELX_MANY_CORE)
#error "per-level source compiled without the level's definitions (cmake/PelxLevels.cmake)"
#endif
#if !defined(PELX_HAS_SSE3) || !defined(PELX_HAS_SSSE3) || !defined(PELX_HAS_SSE4_1) ||         \
    !defined(PELX_HAS_SSE4_2) || !defined(PELX_HAS_POPCNT) || !defined(PELX_HAS_AVX) ||         \
    !defined(PELX_HAS_AVX2) || !defined(PELX_HAS_FMA) || !defined(PELX_HAS_BMI) ||              \
    !defined(PELX_HAS_BMI2) || !defined(PELX_HAS_LZCNT) || !defined(PELX_HAS_PCLMUL) ||         \
    !defined(PELX_HAS_AVX512F) || !defined(PELX_HAS_AVX512CD) || !defined(PELX_HAS_AVX512DQ) || \
    !defined(PELX_HAS_AVX512BW) || !defined(PELX_HAS_AVX512VL)
#error "per-level source compiled without the level's instruction sets (cmake/PelxLevels.cmake)"
#endif
#if !defined(PELX_LEVEL_IS_SSE2) || !defined(PELX_LEVEL_IS_SSSE3) || !defined(PELX_LEVEL_IS_SSE42) || \
    !defined(PELX_LEVEL_IS_AVX) || !defined(PELX_LEVEL_IS_AVX2) ||                                    \
    !defined(PELX_LEVEL_IS_AVX512_MANY_CORE) || !defined(PELX_LEVEL_IS_AVX512_SERVER)
#error "per-level source compiled without the level identities (cmake/PelxLevels.cmake)"
#endif

// PELX_EMULATED_512=1 marks the test-only emulation of an AVX-512 level: the
// level's code compiled with the AVX2 instruction set, 512-bit vectors
// lowered to pairs of 256-bit ones and every explicit 512-bit operation of the
// vector layer replaced by an exact lane-wise equivalent (src/simd/). The
// shipped library never contains such objects.
#ifndef PELX_EMULATED_512
#define PELX_EMULATED_512 0
#endif

// 1 where the objects hold AVX-512 instructions: an AVX-512 level built
// natively, not emulated. Only the vector layer asks.
#define PELX_NATIVE_512 (PELX_FAMILY_AVX512 && !PELX_EMULATED_512)

namespace pelx::PELX_LEVEL_NS {

inline constexpr int kLevel = PELX_LEVEL;

// Widest vector register of the level, in bytes, and its lanes of T.
inline constexpr int kVectorBytes = PELX_VECTOR_BYTES;
template <class T>
inline constexpr int kVectorLanes = kVectorBytes / static_cast<int>(sizeof(T));

// The level's family of kernels: 128-bit, 256-bit or AVX-512.
enum class LevelFamily { kSse, kAvx, kAvx512 };
inline constexpr LevelFamily kFamily = PELX_FAMILY_AVX512 ? LevelFamily::kAvx512
                                       : PELX_FAMILY_AVX  ? LevelFamily::kAvx
                                                          : LevelFamily::kSse;

// Whether the level has fused multiply-add instructions. Kernels fuse only
// where they say so; nothing else is contracted (-ffp-contract=off).
inline constexpr bool kHasFma = PELX_HAS_FMA;

// Whether a vector tail is one masked load or store.
inline constexpr bool kMaskedTails = PELX_MASKED_TAILS;

}  // namespace pelx::PELX_LEVEL_NS

// The definitions must agree with each other and with the compiler's flags:
// a mismatch would put instructions of another level into this level's
// objects, or paths of one level on another's instructions. The emulated
// AVX-512 levels are built with the instruction sets of the level the table
// names (AVX2): everything of theirs but AVX-512.
#if PELX_FAMILY_SSE + PELX_FAMILY_AVX + PELX_FAMILY_AVX512 != 1
#error "a level belongs to one family"
#elif PELX_VECTOR_BYTES != (PELX_FAMILY_AVX512 ? 64 : PELX_FAMILY_AVX ? 32 : 16)
#error "the family's vectors are 16, 32 or 64 bytes"
#elif PELX_FAMILY_AVX512 != PELX_HAS_AVX512F || (PELX_FAMILY_AVX || PELX_FAMILY_AVX512) != PELX_HAS_AVX
#error "the family follows the instruction sets: AVX-512 with AVX512F, AVX with AVX"
#elif PELX_MASKED_TAILS && !PELX_HAS_AVX512F
#error "masked tails need the AVX-512 mask registers"
#elif PELX_MANY_CORE && !PELX_FAMILY_AVX512
#error "the many-core level is an AVX-512 level"
#elif PELX_LEVEL_IS_SSE2 + PELX_LEVEL_IS_SSSE3 + PELX_LEVEL_IS_SSE42 + PELX_LEVEL_IS_AVX +   \
        PELX_LEVEL_IS_AVX2 + PELX_LEVEL_IS_AVX512_MANY_CORE + PELX_LEVEL_IS_AVX512_SERVER != \
    1
#error "a level has one identity"
#elif PELX_EMULATED_512 && !PELX_FAMILY_AVX512
#error "only the AVX-512 levels have an emulated build"
#elif PELX_EMULATED_512 && defined(__AVX512F__)
#error "the emulated AVX-512 levels are built without AVX-512"
#elif !PELX_EMULATED_512 &&                                                                      \
    (PELX_HAS_AVX512F != defined(__AVX512F__) || PELX_HAS_AVX512CD != defined(__AVX512CD__) ||   \
     PELX_HAS_AVX512DQ != defined(__AVX512DQ__) || PELX_HAS_AVX512BW != defined(__AVX512BW__) || \
     PELX_HAS_AVX512VL != defined(__AVX512VL__))
#error "the AVX-512 flags of the build differ from the level's instruction sets"
#elif PELX_HAS_SSE3 != defined(__SSE3__) || PELX_HAS_SSSE3 != defined(__SSSE3__) ||     \
    PELX_HAS_SSE4_1 != defined(__SSE4_1__) || PELX_HAS_SSE4_2 != defined(__SSE4_2__) || \
    PELX_HAS_POPCNT != defined(__POPCNT__) || PELX_HAS_AVX != defined(__AVX__) ||       \
    PELX_HAS_AVX2 != defined(__AVX2__) || PELX_HAS_FMA != defined(__FMA__) ||           \
    PELX_HAS_BMI != defined(__BMI__) || PELX_HAS_BMI2 != defined(__BMI2__) ||           \
    PELX_HAS_LZCNT != defined(__LZCNT__) || PELX_HAS_PCLMUL != defined(__PCLMUL__)
#error "the flags of the build differ from the level's instruction sets"
#endif
