// The primitive FFT layer's per-level view of its specs: the level-neutral
// records and kind words (spec_records.h, namespace pelx), the per-level
// limits of the method choice, and the read of a spec's first
// words. The calls that make and run the specs are declared beside the
// sources that define them; the statuses they return are in prim_status.h.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/prim_status.h"
#include "src/primitive/spec_records.h"

namespace pelx::PELX_LEVEL_NS {

// ---- per-level limits of the method choice ----

inline constexpr bool kPrimWideLevel = PELX_FAMILY_AVX512;
// Largest power-of-two order of the complex and split power-of-two specs.
inline constexpr int32_t kPrimP2OrderLimitD = kPrimWideLevel ? 26 : 27;
// Largest power-of-two order of the real power-of-two specs.
inline constexpr int32_t kPrimP2OrderLimitRD = kPrimWideLevel ? 26 : 28;
// Bytes of a power-of-two spec whose order runs on codelets.
inline constexpr int64_t kPrimP2SmallBlock = kPrimWideLevel ? 200 : 208;
// Twiddle-pass threshold of the mixed-radix plan and drivers.
inline constexpr int32_t kPrimMrThreshold = kPrimWideLevel ? 2000 : 500;

// The first 32-bit words of a spec's record: kind, then (DFT specs) length.
inline const int32_t* prim_spec_words(const void* spec) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(spec);
  return reinterpret_cast<const int32_t*>((p + 63) & ~uintptr_t{63});
}

}  // namespace pelx::PELX_LEVEL_NS
