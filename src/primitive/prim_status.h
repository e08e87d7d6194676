// Level-neutral facts of the primitive FFT layer: the scale flags of its
// inits, its status codes (PrimStatus) and their mapping to interface
// statuses. Included by prim_api.h; level-neutral code includes it directly.
#pragma once

#include <cstdint>

namespace pelx {

// Scaling chosen when a spec is initialised.
inline constexpr int32_t POW2_INIT_SCALE_FWD = 1;   // forward by 1/n
inline constexpr int32_t POW2_INIT_SCALE_BWD = 2;   // backward by 1/n
inline constexpr int32_t POW2_INIT_SCALE_SQRT = 4;  // both by 1/sqrt(n)
inline constexpr int32_t POW2_INIT_SCALE_NONE = 8;

inline constexpr int32_t PRIM_OK = 0;
inline constexpr int32_t PRIM_BAD_LENGTH = -6;
inline constexpr int32_t PRIM_NULL_POINTER = -8;
inline constexpr int32_t PRIM_NO_MEMORY = -9;
inline constexpr int32_t PRIM_ORDER_TOO_LARGE = -15;
inline constexpr int32_t PRIM_BAD_SCALE_FLAG = -16;
inline constexpr int32_t PRIM_WRONG_KIND = -17;

// The interface status of a primitive status: 0 -> 0, -9 -> 1, other -> 7.
int32_t prim_status_to_iface(int32_t status);

}  // namespace pelx
