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

#if PELX_LEVEL <= 5
// Copies n bytes from src to dst (SSE levels: every n; AVX and AVX2: n <
// 32768).
void pow2_copy_bytes(const void* src, void* dst, int64_t n);
// Sets n bytes at dst to zero.
void pow2_zero_bytes(void* dst, int64_t n);
#endif
#if PELX_LEVEL == 4 || PELX_LEVEL == 5
// Copies n >= 32768 bytes forward with string moves.
void pow2_copy_bytes_rep(const void* src, void* dst, int64_t n);
// Zero of n > 2 MiB bytes: streams past the caches when n exceeds the
// processor's cache, else as pow2_zero_bytes.
void pow2_zero_bytes_nt(void* dst, int64_t n);
#endif

}  // namespace pelx::PELX_LEVEL_NS
