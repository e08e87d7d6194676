// Batched strided real transforms in packed storage (per-level header):
// transforms that lie side by side (distance 1), each a vector along a
// strided axis, moved in blocks of adjacent vectors into the rows of one
// buffer, transformed there row by row and moved back.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// `count` one-dimensional real transforms of the descriptor's first
// dimension in its packed format: element k of transform t at
// in[t*in_distance + k*first_in_stride] and out[t*out_distance +
// k*first_out_stride] (in place: the input's stride and distance on both
// sides). Each transform goes through transform(row, row, d, work) on a
// buffer row. direction: 0 forward, otherwise backward. Returns 0, 1 when
// the buffer cannot be had (or its size not represented), else the first
// non-zero status of a transform: that transform's block is not written back
// and nothing after it runs.
int32_t md_batch_real_packed_d(Descriptor* d, double* in, double* out, DimComputeFn transform,
                               int32_t direction, int64_t count, void* work);
int32_t md_batch_real_packed_s(Descriptor* d, float* in, float* out, DimComputeFn transform,
                               int32_t direction, int64_t count, void* work);

// The kernel beneath them, on the caller's buffer of min(2^exponent, count)
// rows of first_length + 2 values: blocks of 2^exponent vectors when both
// distances are 1, otherwise one vector at a time.
template <class T>
int32_t md_batch_real_packed_kernel(T* in, int64_t in_stride, T* out, int64_t out_stride,
                                    DimComputeFn transform, Descriptor* d, int64_t count, int64_t in_distance,
                                    int64_t out_distance, int32_t direction, T* buffer, int32_t exponent,
                                    void* work);

// Block copies of a group of W adjacent vectors (element k of vector v at
// p[v + k*stride]) to W buffer rows `pitch` apart, and back; stride and
// count by reference. Instantiated for W = 2 to 8 (double) and 2 to 16
// (float): a full block uses the width of its block (8 doubles, 16 or 8
// floats), a group left after the full blocks the width of the group.
template <class T, int W>
void md_batch_real_gather(T* p, const int64_t* stride, const int64_t* count, int64_t pitch, T* buffer);
template <class T, int W>
void md_batch_real_scatter(T* p, const int64_t* stride, const int64_t* count, int64_t pitch, T* buffer);

// The kernel by precision.
inline constexpr auto md_batch_real_packed_kernel_d = md_batch_real_packed_kernel<double>;
inline constexpr auto md_batch_real_packed_kernel_s = md_batch_real_packed_kernel<float>;

}  // namespace pelx::PELX_LEVEL_NS
