// What the complex multi-dimensional drivers of one level differ in from
// those of another: block sizes, the gap between the two halves of a split
// buffer and the prefetches of the many-core AVX-512 level. The drivers
// themselves are one source for every level.
//
// Per-level header: included by per-level sources only.
#pragma once

#include <cstdint>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

struct MdLevel {
  // The SSE levels (0, 2, 3) choose some block sizes by the batch's shape;
  // the AVX-class levels use fixed ones.
  static constexpr bool kSse = PELX_FAMILY_SSE;
  // Bytes between the starts of the real and the imaginary work vector of a
  // split-storage buffer are a multiple of this.
  static constexpr int64_t kGapUnit = kSse ? 256 : 4096;
  // Transforms of one block of an out-of-place batch of rank 1 below length
  // 1024 (one from 1024 on).
  static constexpr int64_t kRank1Block = PELX_FAMILY_AVX512 ? 8 : PELX_FAMILY_AVX ? 4 : 2;
  // The many-core AVX-512 level prefetches rank-1 vectors before their
  // transform.
  static constexpr bool kPrefetch = PELX_MANY_CORE;
  // The SSE4.2 level hands batches of adjacent vectors to the multi-vector
  // engine when the commit bound one to the dimension.
  static constexpr bool kEngine = PELX_LEVEL_IS_SSE42;
};

// Block exponent of the auto batches: 2^exponent vectors per block.
template <class T>
constexpr int32_t md_auto_exponent(int64_t count, int64_t n) {
  if constexpr (__is_same(T, double)) {
    if (!MdLevel::kSse) return 3;
    return count > 16384 || n > 32 ? 3 : 2;
  } else {
    if (!MdLevel::kSse) return 4;
    return count < 64 || (count <= 32768 && n <= 32) ? 3 : 4;
  }
}

// Block exponent of the higher-dimension passes of an in-place transform of
// rank 3 and more, from the first stride s0, the lengths n1, n2 of
// dimensions 1 and 2 and the element count `prefix` of the densely laid
// dimensions 0 .. g. With s0 != 1 it is 3 (blocks of 8).
template <class T>
constexpr int32_t md_ip_higher_exponent(int64_t s0, int64_t n1, int64_t n2, int64_t prefix) {
  if (s0 != 1) return 3;
  if constexpr (__is_same(T, double)) {
    if (!MdLevel::kSse) return 3;
    return n1 <= 32 && ((n2 <= 32 && prefix >= 4096) || (n2 > 2048 && n1 <= 16 && prefix <= 16)) ? 2 : 3;
  } else {
    if (!MdLevel::kSse) return 4;
    return n1 <= 32 && ((n2 <= 32 && prefix <= 128) || (n2 > 8192 && n1 <= 16 && prefix <= 16)) ? 3 : 4;
  }
}

// The same for out-of-place transforms, from the first output stride: 3 in
// double precision; 4 in single precision when it is 1, else 3.
template <class T>
constexpr int32_t md_oop_higher_exponent(int64_t os0) {
  if constexpr (__is_same(T, double)) {
    return 3;
  } else {
    return os0 == 1 ? 4 : 3;
  }
}

}  // namespace pelx::PELX_LEVEL_NS
