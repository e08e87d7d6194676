// Straight-line real codelets of small power-of-two lengths (the SSE levels).
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

#if PELX_LEVEL <= 3
// The real codelet of length n (2, 4, 8, 16, 32 or 64) and direction, or null
// for any other n. Forward: n reals from `in` to `out` in the node's packed
// format (CCS 54 and conjugate-even complex 57: 2*(n/2)+2 values with the
// zero imaginary parts stored; PACK 55 and PERM 56: n values), then the
// stored values multiplied by the node's forward scale when it is not 1.
// Backward: reads PERM order when node->real_codelet_flag is 1, else the
// node's packed format, writes n reals and multiplies them by the node's
// backward scale when it is not 1. in == out allowed. Return 0. T is the
// element type (double or float).
template <class T>
DimComputeFn md_sse_real_codelet(int64_t n, bool forward);
#endif

}  // namespace pelx::PELX_LEVEL_NS
