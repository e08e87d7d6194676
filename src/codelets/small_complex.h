// Straight-line complex codelets of small lengths used by the generic path
// (one set per level that has them).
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

#if PELX_FAMILY_SSE
// Complex single lengths 2 and 4 (the SSE levels, sse_real/): the inputs are
// first multiplied by the node's single-precision scale of the direction when
// it is not 1.0, then the butterflies run. In place allowed. Return 0.
int32_t md_sse_cplx_codelet_n2_fwd_s(void* in, void* out, Descriptor* node, void* work);
int32_t md_sse_cplx_codelet_n2_bwd_s(void* in, void* out, Descriptor* node, void* work);
int32_t md_sse_cplx_codelet_n4_fwd_s(void* in, void* out, Descriptor* node, void* work);
int32_t md_sse_cplx_codelet_n4_bwd_s(void* in, void* out, Descriptor* node, void* work);
#endif

}  // namespace pelx::PELX_LEVEL_NS
