// Real multi-dimensional transforms in conjugate-even complex storage: the
// batched rank-1 paths and the plane and column stages beneath the eight
// complex-storage entries of md_real_api.h (one copy per level; the names
// are defined in ce_entries.cpp over the templates of ce_stages.h).
// Per-level header: included by per-level sources only.
//
// Units: the real side counts reals, the conjugate-even side complex
// elements (two reals), in pointers, strides and distances alike. A layout
// is the first node of a chain of Descriptor records whose lengths, strides,
// placement and computes describe the arrays.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// `count` rank-1 transforms whose transforms lie interleaved (distances of
// 1), in blocks of neighbours gathered into one buffer, each transformed
// there in place by `compute` (the node's real 1-D compute of the
// direction), the block written out. A block stops at its first failing
// transform and is not written out.
int32_t md_real_batch1d_fwd_cplx_d(Descriptor* d, void* in, void* out, DimComputeFn compute, int64_t count,
                                   void* work);
int32_t md_real_batch1d_bwd_cplx_d(Descriptor* d, void* in, void* out, DimComputeFn compute, int64_t count,
                                   void* work);
int32_t md_real_batch1d_fwd_cplx_s(Descriptor* d, void* in, void* out, DimComputeFn compute, int64_t count,
                                   void* work);
int32_t md_real_batch1d_bwd_cplx_s(Descriptor* d, void* in, void* out, DimComputeFn compute, int64_t count,
                                   void* work);

// `count` complex vectors of node->first_length elements, vector v at
// in + v*in_distance (elements in_stride apart), each through
// compute(v, v, node, work) on a contiguous copy, written to out + v
// (elements out_stride apart), 2^block_exponent vectors per block.
int32_t md_real_cols_oop_batch_d(void* in, void* out, int64_t in_stride, int64_t out_stride,
                                 DimComputeFn compute, Descriptor* node, int64_t count, int64_t in_distance,
                                 int32_t block_exponent, void* work);
int32_t md_real_cols_oop_batch_s(void* in, void* out, int64_t in_stride, int64_t out_stride,
                                 DimComputeFn compute, Descriptor* node, int64_t count, int64_t in_distance,
                                 int32_t block_exponent, void* work);

// Forward plane stage: the 2-D forward real transform of every plane of
// dimensions 0 and 1 (planes over dimensions 2.. with dimension 2 fastest,
// dimension rank-1 limited to *outer indices), from `in` (the layout's
// input strides, reals) to `out` (its output strides, complex elements).
int32_t md_real_fwd_planes_d(void* in, void* out, const int64_t* outer, Descriptor* layout, void* work);
int32_t md_real_fwd_planes_s(void* in, void* out, const int64_t* outer, Descriptor* layout, void* work);

// Forward column stage: the complex forward transforms along dimension *dim
// (2 <= *dim < rank) of the whole conjugate-even array at `data` (the
// layout's output strides), in place, one blocked batch of N/2+1 vectors per
// line; the outermost walked dimension is limited to *outer indices.
int32_t md_real_fwd_cols_d(void* data, const int64_t* outer, const int64_t* dim, Descriptor* layout,
                           DimComputeFn compute, Descriptor* node, void* work);
int32_t md_real_fwd_cols_s(void* data, const int64_t* outer, const int64_t* dim, Descriptor* layout,
                           DimComputeFn compute, Descriptor* node, void* work);

// Backward column stage: the complex backward transforms along dimension
// *dim of the whole array, read at `in` with the layout's input strides and
// written at `out` in the intermediate layout: the input strides when the
// layout is the standard in-place one (placement in place, unit first
// strides, every further output stride twice the input stride), else the
// dense strides 1, N/2+1, (N/2+1)*L1, ...
int32_t md_real_bwd_cols_d(void* in, void* out, const int64_t* outer, const int64_t* dim,
                           DimComputeFn compute, Descriptor* layout, Descriptor* node, void* work);
int32_t md_real_bwd_cols_s(void* in, void* out, const int64_t* outer, const int64_t* dim,
                           DimComputeFn compute, Descriptor* layout, Descriptor* node, void* work);

// Backward plane stage: the 2-D backward real transform of every plane,
// from the intermediate layout at `in` to the layout's output strides.
int32_t md_real_bwd_planes_d(void* in, void* out, const int64_t* outer, Descriptor* layout, void* work);
int32_t md_real_bwd_planes_s(void* in, void* out, const int64_t* outer, Descriptor* layout, void* work);

}  // namespace pelx::PELX_LEVEL_NS
