// The byte copy and zero kernels of the 128-bit and 256-bit levels (per-level
// header). The checked wrappers of prim_vector.cpp pick them by level and
// size; they check nothing themselves: n >= 1, ranges that do not overlap.
// Large blocks go past the caches with non-temporal stores when they exceed
// the processor's cache (cache_query.h); those kernels end with a store
// fence.
#pragma once

#include <stdint.h>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

#if !PELX_FAMILY_AVX512
// Copies n bytes from src to dst (SSE levels: every n; AVX and AVX2: n <
// 32768).
void pow2_copy_bytes(const void* src, void* dst, int64_t n);
// Sets n bytes at dst to zero.
void pow2_zero_bytes(void* dst, int64_t n);
#endif
// Fills of n elements with one value (no caller in the library). The SSE
// levels stream large fills past the caches when they exceed the cache the
// leaf-2 descriptors name; at AVX and AVX2 the fills store normally.
#if PELX_FAMILY_SSE
void pow2_fill_u8(const uint8_t* value, void* dst, int64_t n);
void pow2_fill_u16(const uint16_t* value, void* dst, int64_t n);
void pow2_fill_u32(const uint32_t* value, void* dst, int64_t n);
#elif PELX_FAMILY_AVX
void pow2_fill_u8(uint8_t value, void* dst, int64_t n);
void pow2_fill_u16(uint16_t value, void* dst, int64_t n);
void pow2_fill_u32(uint32_t value, void* dst, int64_t n);
#endif
#if PELX_FAMILY_SSE || PELX_LEVEL_IS_AVX
void pow2_fill_u64(const uint64_t* value, void* dst, int64_t n);
#endif
#if !PELX_FAMILY_AVX512
// value: 16 bytes.
void pow2_fill_u128(const void* value, void* dst, int64_t n);
#endif

#if PELX_FAMILY_AVX
// Copies n >= 32768 bytes forward with string moves.
void pow2_copy_bytes_rep(const void* src, void* dst, int64_t n);
// Zero of n > 2 MiB bytes: streams past the caches when n exceeds the
// processor's cache, else as pow2_zero_bytes.
void pow2_zero_bytes_nt(void* dst, int64_t n);
#endif

}  // namespace pelx::PELX_LEVEL_NS
