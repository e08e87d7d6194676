// The reproducibility mode (QRX_CBWR): a named instruction-set branch that
// fixes the code path whatever processor of the required vendor runs the
// program, and that replaces the processor's cache sizes by a fixed table.
#pragma once

#include <cstdint>

namespace pelx {

// The mode code.
using ReproMode = int32_t;
inline constexpr ReproMode CBWR_OFF = 1;   // unset, empty or too long
inline constexpr ReproMode CBWR_AUTO = 2;  // "AUTO", unrecognised or rejected
inline constexpr ReproMode CBWR_COMPATIBLE = 3;
inline constexpr ReproMode CBWR_SSE2 = 4;  // "SSE2" and "SSE3"
inline constexpr ReproMode CBWR_SSSE3 = 6;
inline constexpr ReproMode CBWR_SSE4_1 = 7;
inline constexpr ReproMode CBWR_SSE4_2 = 8;
inline constexpr ReproMode CBWR_AVX = 9;
inline constexpr ReproMode CBWR_AVX2 = 10;
inline constexpr ReproMode CBWR_AVX512_QVT = 11;
inline constexpr ReproMode CBWR_AVX512 = 12;
inline constexpr ReproMode CBWR_AVX512_QVT_E1 = 13;
inline constexpr ReproMode CBWR_AVX512_E1 = 14;

// Query 1: the mode, parsing QRX_CBWR on first use under cpu_type_lock.
// Query -1: the stored code without parsing (0 when none). Other queries: -2.
int32_t svc_cbwr_mode(int32_t query);

// As svc_cbwr_mode, for a caller that already holds cpu_type_lock.
int32_t svc_cbwr_mode_cpu(int32_t query);

// Sets the mode by program. 0 on success; -8 once the CPU type is resolved or
// another branch is stored (unless `code` equals it); -3 for a branch this
// processor cannot take; -4 for a code that names no mode.
int32_t svc_cbwr_set(int32_t code);

// The processor's highest branch, from the capped detection class; -4 for a
// class that names none.
int32_t svc_cbwr_highest_branch();

// 1 when the detection class is 8 (many-core AVX-512 with the E1 pair) and
// the mode is off, AUTO or AVX512_QVT_E1; cached.
int32_t svc_cpu_is_manycore_e1();

// 1 when the detection class is 9 (server AVX-512 with AVX512_VNNI) and the
// mode is off, AUTO or AVX512_E1; cached.
int32_t svc_cpu_is_server_vnni();

// Cache size in bytes of level `index` (1 to the level count); index 0 gives
// the last level of the table (0 when it is empty); any other index -1.
int64_t svc_cache_sizes(int32_t index);

}  // namespace pelx
