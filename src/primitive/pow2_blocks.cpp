#include "src/simd/level.h"

namespace pelx::PELX_LEVEL_NS {}  // namespace pelx::PELX_LEVEL_NS
