// The mixed-radix plan (per-level header; defined in mrx_plan.cpp).
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

// Completes the plan whose radices the init wrote; sets work_size.
int32_t prim_mr_init(PrimDftSpec* spec, int32_t n, const double* roots, int32_t m);
int32_t prim_mr_init(PrimDftSpecS* spec, int32_t n, const float* roots, int32_t m);

}  // namespace pelx::PELX_LEVEL_NS
