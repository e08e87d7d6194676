// Complex multi-dimensional compute drivers and their helpers (one copy per
// level). Counts, strides and distances are in elements.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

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
// (complex: n complex values, stride in complex elements). n <= 0: nothing.
void md_scale_complex(const int64_t* n, const double* scale, void* data, const int64_t* stride);
void md_scale_complex(const int64_t* n, const float* scale, void* data, const int64_t* stride);
void md_scale_real(const int64_t* n, const double* scale, double* data, const int64_t* stride);
void md_scale_real(const int64_t* n, const float* scale, float* data, const int64_t* stride);

// Transforms `count` vectors of complex T (double or float) in place,
// vector v at data + v*distance with node->first_length elements `stride`
// apart, in blocks of 2^block_exponent vectors gathered into a 4096-aligned
// scratch buffer of its own (`buffer` is not used), then the remainder in
// smaller power-of-two blocks. Each vector
// goes through transform(v, v, node, argument). 1 when its buffer cannot be
// had; else the first non-zero transform status, or 0.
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

}  // namespace pelx::PELX_LEVEL_NS
