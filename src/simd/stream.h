// Moves of raw memory that bypass or order the caches: non-temporal vector
// stores, the store fence that orders them before later stores, and the
// string moves of large forward copies. 512-bit streams at the AVX-512 levels
// (in the emulated build, the two 256-bit halves streamed in turn).
//
// Per-level header, like vec.h.
#pragma once

#include <immintrin.h>
#include <stdint.h>

#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

// sizeof(V) bytes of a to the vector-aligned address p, past the caches.
template <class T, int W>
[[gnu::always_inline]] inline void stream_store(V<T, W> a, void* p) {
  static_assert(sizeof(T) * W == 16 || sizeof(T) * W == 32 || (sizeof(T) * W == 64 && kVectorBytes == 64),
                "streams 128-bit and 256-bit vectors, and 512-bit ones at the AVX-512 levels");
  if constexpr (sizeof(T) * W == 16) {
    _mm_stream_si128(static_cast<__m128i*>(p), (__m128i)a.v);
  } else if constexpr (sizeof(T) * W == 32) {
#if PELX_HAS_AVX
    _mm256_stream_si256(static_cast<__m256i*>(p), (__m256i)a.v);
#endif
  } else {
#if PELX_FAMILY_AVX512 && PELX_EMULATED_512
    stream_store(simd_detail::lower_half(a), p);
    stream_store(simd_detail::upper_half(a), static_cast<char*>(p) + 32);
#elif PELX_NATIVE_512
    _mm512_stream_si512(static_cast<__m512i*>(p), (__m512i)a.v);
#endif
  }
}

// A hint to fetch the line at p for one use, without keeping it in the
// caches.
[[gnu::always_inline]] inline void prefetch_once(const void* p) {
  _mm_prefetch(static_cast<const char*>(p), _MM_HINT_NTA);
}

// Hints to fetch the line at p into the second-level cache, for reading or
// for writing (the write-intent form where the level's instructions have
// one, else the read form).
[[gnu::always_inline]] inline void prefetch_t1(const void* p) { __builtin_prefetch(p, 0, 2); }
[[gnu::always_inline]] inline void prefetch_t1_for_write(const void* p) { __builtin_prefetch(p, 1, 2); }

// Orders every earlier store, non-temporal ones included, before later ones.
[[gnu::always_inline]] inline void store_fence() { _mm_sfence(); }

// count elements of `width` bytes (1, 2, 4 or 8) from src to dst, forward,
// by one string move.
[[gnu::always_inline]] inline void string_move(void* dst, const void* src, uint64_t count, int width) {
  switch (width) {
    case 8:
      __asm__ volatile("rep movsq" : "+D"(dst), "+S"(src), "+c"(count) : : "memory");
      break;
    case 4:
      __asm__ volatile("rep movsl" : "+D"(dst), "+S"(src), "+c"(count) : : "memory");
      break;
    case 2:
      __asm__ volatile("rep movsw" : "+D"(dst), "+S"(src), "+c"(count) : : "memory");
      break;
    default:
      __asm__ volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(count) : : "memory");
      break;
  }
}

}  // namespace pelx::PELX_LEVEL_NS
