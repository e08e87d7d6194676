// The per-level checks of the vector layer, one copy per level. The page-end
// checks take the end of a double and of a float array that each end at an
// unmapped page, with room for 64 bytes before the end.
#pragma once

#include <stddef.h>

#include "src/level/levels.h"

namespace pelx {
#define PELX_DECLARE_SIMD_CHECKS(code)                                                                  \
  namespace PELX_LEVEL_NAMESPACE(code) {                                                                \
    int simd_run_checks(char* message, size_t capacity);                                                \
    int simd_run_page_end_checks(double* double_end, float* float_end, char* message, size_t capacity); \
  }
PELX_FOR_EACH_LEVEL(PELX_DECLARE_SIMD_CHECKS)
#undef PELX_DECLARE_SIMD_CHECKS
}  // namespace pelx
