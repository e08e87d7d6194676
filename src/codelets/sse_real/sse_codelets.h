// Straight-line codelets of the SSE levels: real codelets of small
// power-of-two lengths and complex single codelets of lengths 2 and 4.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

#if PELX_FAMILY_SSE
// The real codelets of lengths 2, 4, 8, 16, 32 and 64, generated from their
// networks (tools/codegen, family md_sse_codelets) and framed in
// sse_real/sse_frame.h. Forward: n reals from `in` to `out` in the node's
// packed format (CCS 54 and conjugate-even complex 57: n + 2 values with the
// zero imaginary parts of A_0 and A_(n/2) stored as +0; PACK 55 and PERM 56:
// n values), then the stored values multiplied by the node's forward scale
// when it is not 1. Backward: reads PERM order when node->real_codelet_flag
// is 1, else the node's packed format (the imaginary parts of A_0 and
// A_(n/2) are never read), writes n reals and multiplies them by the node's
// backward scale when it is not 1: in place (node->placement) with CCS or
// complex storage that is n + 2 values, the two after the outputs included.
// in == out allowed: every input is read before the first store. Return 0.
#define PELX_SSE_REAL_CODELET(n, dir, p) \
  int32_t md_sse_real_codelet_n##n##_##dir##_##p(void* in, void* out, Descriptor* node, void* work);
#define PELX_SSE_REAL_CODELETS(n)  \
  PELX_SSE_REAL_CODELET(n, fwd, d) \
  PELX_SSE_REAL_CODELET(n, bwd, d) \
  PELX_SSE_REAL_CODELET(n, fwd, s) \
  PELX_SSE_REAL_CODELET(n, bwd, s)
PELX_SSE_REAL_CODELETS(2)
PELX_SSE_REAL_CODELETS(4)
PELX_SSE_REAL_CODELETS(8)
PELX_SSE_REAL_CODELETS(16)
PELX_SSE_REAL_CODELETS(32)
PELX_SSE_REAL_CODELETS(64)
#undef PELX_SSE_REAL_CODELETS
#undef PELX_SSE_REAL_CODELET

// The real codelet of length n (2, 4, 8, 16, 32 or 64) and direction, or null
// for any other n. T is the element type (double or float).
template <class T>
DimComputeFn md_sse_real_codelet(int64_t n, bool forward);

// Complex single lengths 2 and 4 (sse_cplx_codelets.cpp): the inputs are
// first multiplied by the node's single-precision scale of the direction when
// it is not 1.0, then the butterflies run. In place allowed. Return 0.
int32_t md_sse_cplx_codelet_n2_fwd_s(void* in, void* out, Descriptor* node, void* work);
int32_t md_sse_cplx_codelet_n2_bwd_s(void* in, void* out, Descriptor* node, void* work);
int32_t md_sse_cplx_codelet_n4_fwd_s(void* in, void* out, Descriptor* node, void* work);
int32_t md_sse_cplx_codelet_n4_bwd_s(void* in, void* out, Descriptor* node, void* work);
#endif

}  // namespace pelx::PELX_LEVEL_NS
