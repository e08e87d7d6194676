// The stage plan of the in-cache power-of-two engine (per-level header):
// which stage of a transform of 2^order points is radix 4 and which radix 8,
// and where each twiddle stage's section lies in the twiddle table. The
// table builders lay the table out by this plan and the in-cache kernels
// walk it by the same plan, so the two cannot drift apart.
//
// Terms: a stage takes `bits` order bits (2: radix 4, 3: radix 8); `off` is
// the number of order bits taken by the stages before it; its span h is
// 2^(off + bits), the length of the sub-transforms it produces. The first
// stage reads the input in bit-reversed order and has no twiddles; every
// later stage has one section in the table.
#pragma once

#include <stdint.h>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// Level families of the plan.
inline constexpr bool kPow2PlanSse = PELX_FAMILY_SSE;
inline constexpr bool kPow2PlanAvx = PELX_FAMILY_AVX;
inline constexpr bool kPow2PlanWide = PELX_FAMILY_AVX512;

// Bits of the first stage.
template <class T>
constexpr int32_t pow2_first_stage_bits(int32_t order) {
  if constexpr (sizeof(T) == 8) {
    if (kPow2PlanSse) return (order == 4 || order == 5 || order == 7 || order == 8 || order == 10) ? 2 : 3;
    if (kPow2PlanAvx) return (order == 4 || order >= 11) ? 2 : 3;
    return 3;
  } else {
    return 2;
  }
}

// Bits of the twiddle stage that starts after `off` bits.
template <class T>
constexpr int32_t pow2_stage_bits(int32_t order, int32_t off) {
  const int32_t rem = order - off;
  if constexpr (sizeof(T) == 8) {
    if (kPow2PlanSse) return (rem == 2 || rem == 4 || rem == 5 || rem == 7) ? 2 : 3;
    if (rem == 2 || rem == 4) return 2;
    if (kPow2PlanWide || order <= 10) return 3;
    if (order % 2 == 0) return 2;
    if (order == 11) return off >= 5 ? 2 : 3;
    if (order == 13) return 3;
    return off == 8 ? 2 : 3;
  } else {
    if (kPow2PlanSse) return rem % 3 != 0 ? 2 : 3;
    if (rem == 3) return 3;
    if (rem == 2 || rem == 4 || off == 2) return 2;
    if (kPow2PlanWide || order <= 11) return 3;
    return (order % 2 == 1 && off == 4) ? 3 : 2;
  }
}

// Elements of one vector register of the level: the width of a twiddle
// record.
template <class T>
inline constexpr int32_t kPow2TwiddleWidth = kVectorBytes / static_cast<int32_t>(sizeof(T));

// The stages of one order: bits[0] is the first stage.
struct Pow2StagePlan {
  int32_t count;
  int32_t bits[16];
};

template <class T>
constexpr Pow2StagePlan pow2_stage_plan(int32_t order) {
  Pow2StagePlan plan{};
  int32_t off = pow2_first_stage_bits<T>(order);
  plan.bits[plan.count++] = off;
  while (off < order) {
    const int32_t b = pow2_stage_bits<T>(order, off);
    plan.bits[plan.count++] = b;
    off += b;
  }
  return plan;
}

// Width of the records of the section of a stage of `bits` bits and span h:
// the level's width, or h / radix when the stage has fewer butterflies.
template <class T>
constexpr int32_t pow2_record_width(int64_t h, int32_t bits) {
  const int64_t per = h >> bits;
  return per < kPow2TwiddleWidth<T> ? static_cast<int32_t>(per) : kPow2TwiddleWidth<T>;
}

// Elements (doubles or floats) of the section of a stage of `bits` bits and
// span h: (radix - 1) complex twiddles for each of the h / radix butterflies.
constexpr int64_t pow2_section_elements(int64_t h, int32_t bits) {
  return 2 * (h >> bits) * ((int64_t{1} << bits) - 1);
}

// Elements left unwritten after the section of span 16 (the single-precision
// tables of the AVX-512 levels start their third stage 128 bytes in).
template <class T>
constexpr int64_t pow2_section_padding(int64_t h) {
  return (kPow2PlanWide && sizeof(T) == 4 && h == 16) ? 8 : 0;
}

}  // namespace pelx::PELX_LEVEL_NS
