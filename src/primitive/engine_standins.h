// The stand-in engines behind the primitive layer's front (per-level header;
// defined in engine_standins.cpp): the real-data mixed-radix engine of odd
// lengths. The codelet tables of lengths 1 to 16 the front reads are the
// framework codelet tables (codelet_tables.h).
#pragma once

#include <stdint.h>

#include "src/codelets/framework/codelet_tables.h"
#include "src/level/level.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

// ---- real-data mixed-radix engine (odd lengths) ----

// Unscaled forward real DFT of the odd spec length to PERM order, and back;
// work is 64-aligned of the spec's work size; in place allowed.
void mrx_real_fwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
void mrx_real_bwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
void mrx_real_fwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);
void mrx_real_bwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);

}  // namespace pelx::PELX_LEVEL_NS
