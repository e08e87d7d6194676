// Release of the primitive layer's DFT specs (one copy per level): a null
// spec answers -8, a spec of another kind -17 with nothing freed; otherwise
// the spec's tables go back and its kind word is cleared, answer 0.
#pragma once

#include <cstdint>

#include "src/simd/level.h"

namespace pelx::PELX_LEVEL_NS {

int32_t prim_dft_free_c_d(void* spec);
int32_t prim_dft_free_c_s(void* spec);
int32_t prim_dft_free_split_d(void* spec);
int32_t prim_dft_free_split_s(void* spec);
int32_t prim_dft_free_r_d(void* spec);
int32_t prim_dft_free_r_s(void* spec);

}  // namespace pelx::PELX_LEVEL_NS
