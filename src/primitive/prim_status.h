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

// The statuses every call of the layer returns.
inline constexpr int32_t PRIM_STATUS_OK = 0;
inline constexpr int32_t PRIM_STATUS_BAD_LENGTH = -6;   // length or byte count not supported
inline constexpr int32_t PRIM_STATUS_NULL = -8;         // a required pointer is null
inline constexpr int32_t PRIM_STATUS_NO_MEMORY = -9;    // an allocation failed
inline constexpr int32_t PRIM_STATUS_BAD_ORDER = -15;   // power-of-two order beyond the limit
inline constexpr int32_t PRIM_STATUS_BAD_FLAG = -16;    // scale flag other than 1, 2, 4, 8
inline constexpr int32_t PRIM_STATUS_WRONG_KIND = -17;  // spec of another kind

// The interface status of a primitive status: 0 -> 0, -9 -> 1, other -> 7.
int32_t prim_status_to_iface(int32_t status);

}  // namespace pelx
