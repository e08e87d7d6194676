// Straight-line complex codelets of small lengths used by the generic path
// (one set per level that has them).
// The complex single codelets of the SSE levels are declared with their
// family, in sse_real/sse_codelets.h.
#pragma once

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

#if !PELX_FAMILY_AVX512
// Complex double lengths 2 to 64: slot L-2 holds the codelet of length L, the
// last slot is null. A codelet is a complete DFT of its length on contiguous
// interleaved data (in and out may be the same array); the forward ones
// multiply every output by node->applied_fwd_scale, the backward ones by
// node->applied_bwd_scale, when that is not 1.0. Returns 0.
extern const DimComputeFn SMALL_C2C_CODELETS_FWD[64];
extern const DimComputeFn SMALL_C2C_CODELETS_BWD[64];
#endif

}  // namespace pelx::PELX_LEVEL_NS
