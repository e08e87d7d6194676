// Complex multi-dimensional compute drivers and their helpers (one copy per
// level). Counts, strides and distances are in elements.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"
#include "src/mv_engine/mve_records.h"

namespace pelx::PELX_LEVEL_NS {

// {real-part array, imaginary-part array}, both at the first element: what a
// split-storage call passes wherever interleaved storage passes a pointer.
struct SplitPointerPair {
  void* re;
  void* im;
};

// `count` complex transforms over every committed dimension of the chain that
// starts at `d`, the k-th at data + k*in_distance (in place) or from
// in + k*in_distance to out + k*out_distance. Each dimension runs through its
// node's 1-D compute of the direction; `work` is handed to every 1-D
// compute. With split storage the data arguments are SplitPointerPair
// addresses, and more than one committed dimension answers 6.
int32_t md_c2c_ip_fwd_d(Descriptor* d, void* data, int64_t count, void* work);
int32_t md_c2c_ip_bwd_d(Descriptor* d, void* data, int64_t count, void* work);
int32_t md_c2c_oop_fwd_d(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_c2c_oop_bwd_d(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_c2c_ip_fwd_s(Descriptor* d, void* data, int64_t count, void* work);
int32_t md_c2c_ip_bwd_s(Descriptor* d, void* data, int64_t count, void* work);
int32_t md_c2c_oop_fwd_s(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_c2c_oop_bwd_s(Descriptor* d, void* in, void* out, int64_t count, void* work);

// Multiplies n values data[0], data[stride], ... by the scale, in place
// (complex: n complex values, stride in complex elements; both parts by the
// same real factor). n <= 0: nothing; a negative stride walks down from
// data, a zero stride scales data[0] n times. Each value is multiplied once,
// rounded once: every path of a kernel gives the same bits.
void md_scale_complex(const int64_t* n, const double* scale, void* data, const int64_t* stride);
void md_scale_complex(const int64_t* n, const float* scale, void* data, const int64_t* stride);
void md_scale_real(const int64_t* n, const double* scale, double* data, const int64_t* stride);
void md_scale_real(const int64_t* n, const float* scale, float* data, const int64_t* stride);

// Transforms `count` vectors of complex T (double or float) in place,
// vector v at data + v*distance with node->first_length elements `stride`
// apart, in blocks of 2^block_exponent vectors gathered into a 4096-aligned
// scratch buffer of its own (`buffer` is not used), then the remainder in
// smaller power-of-two blocks, the largest first. Each vector goes through
// transform(v, v, node, argument) in the buffer. 1 when its buffer cannot be
// had (nothing touched); else the first non-zero transform status (that
// block is not written back, earlier blocks are), or 0. At the SSE4.2 level
// a batch of distance 1 on a node bound to the multi-vector engine runs
// through the engine instead.
template <class T>
int32_t md_batch_blocked_ip(void* data, int64_t stride, DimComputeFn transform, Descriptor* node,
                            int64_t count, int64_t distance, void* buffer, int32_t block_exponent,
                            void* argument);
// The out-of-place twin: vectors gathered from `in`, transformed, scattered
// to `out`.
template <class T>
int32_t md_batch_blocked_oop(const void* in, int64_t in_stride, void* out, int64_t out_stride,
                             DimComputeFn transform, Descriptor* node, int64_t count, int64_t in_distance,
                             int64_t out_distance, void* buffer, int32_t block_exponent, void* argument);

// The blocked batches with the geometry of `node`: n = first_length, the
// input at first_in_stride / in_distance, the output (out of place) at
// first_out_stride / out_distance; the block size is the level's choice for
// this count and length.
template <class T>
int32_t md_batch_auto_ip(Descriptor* node, void* data, DimComputeFn transform, int64_t count, void* argument);
template <class T>
int32_t md_batch_auto_oop(Descriptor* node, const void* in, void* out, DimComputeFn transform, int64_t count,
                          void* argument);

// A run of one multi-vector engine plan: (data, context, plan) -> status.
using MvePlanRunFn = int32_t (*)(void* data, MveExecContext* context, void* plan);

// The multi-vector batch entries of the SSE4.2 level are declared in
// src/drivers/level_api.h.

}  // namespace pelx::PELX_LEVEL_NS
