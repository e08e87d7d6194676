// Real multi-dimensional compute drivers and their helpers (one copy per
// level). Offsets of the arguments are already applied; distances are the
// descriptor's, each counted in elements of its own side.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// A complex spec of the node's length for a later dimension of a real
// descriptor (the same as the complex per-dimension commit).
int32_t md_real_plan_dim_d(Descriptor* node, Descriptor* d);
int32_t md_real_plan_dim_s(Descriptor* node, Descriptor* d);

// `count` real transforms of the descriptor's shape and storage: complex
// conjugate-even storage (cplx) or packed storage (packed). Out of place
// (d, in, out, count, work); in place with complex storage (d, real side,
// complex side, count, work); in place packed (d, data, count, work).
int32_t md_real_oop_fwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_oop_bwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_oop_fwd_packed_d(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_oop_bwd_packed_d(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_ip_fwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_ip_bwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_ip_fwd_packed_d(Descriptor* d, void* data, int64_t count, void* work);
int32_t md_real_ip_bwd_packed_d(Descriptor* d, void* data, int64_t count, void* work);
int32_t md_real_oop_fwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_oop_bwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_oop_fwd_packed_s(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_oop_bwd_packed_s(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_ip_fwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_ip_bwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work);
int32_t md_real_ip_fwd_packed_s(Descriptor* d, void* data, int64_t count, void* work);
int32_t md_real_ip_bwd_packed_s(Descriptor* d, void* data, int64_t count, void* work);

// Strided real copies: n reals of each of `count` vectors between a strided
// layout (element stride, vector distance) and a contiguous buffer (vector
// distance); all counts in reals. The overloads by precision serve the
// templated drivers.
void md_gather_strided_d(int64_t n, int64_t count, double* buffer, int64_t buffer_distance,
                         const double* source, int64_t stride, int64_t source_distance);
void md_gather_strided_s(int64_t n, int64_t count, float* buffer, int64_t buffer_distance,
                         const float* source, int64_t stride, int64_t source_distance);
void md_scatter_strided_d(int64_t n, int64_t count, const double* buffer, int64_t buffer_distance,
                          double* destination, int64_t stride, int64_t destination_distance);
void md_scatter_strided_s(int64_t n, int64_t count, const float* buffer, int64_t buffer_distance,
                          float* destination, int64_t stride, int64_t destination_distance);
void md_gather_strided(int64_t n, int64_t count, double* buffer, int64_t buffer_distance,
                       const double* source, int64_t stride, int64_t source_distance);
void md_scatter_strided(int64_t n, int64_t count, const double* buffer, int64_t buffer_distance,
                        double* destination, int64_t stride, int64_t destination_distance);
void md_gather_strided(int64_t n, int64_t count, float* buffer, int64_t buffer_distance, const float* source,
                       int64_t stride, int64_t source_distance);
void md_scatter_strided(int64_t n, int64_t count, const float* buffer, int64_t buffer_distance,
                        float* destination, int64_t stride, int64_t destination_distance);

// One vector of *n doubles from source[k * *source_stride] to
// destination[k * *destination_stride]; nothing when *n <= 0 or either
// stride is 0. Source and destination do not overlap.
void md_copy_real_strided_d(const int64_t* n, const double* source, const int64_t* source_stride,
                            double* destination, const int64_t* destination_stride);

}  // namespace pelx::PELX_LEVEL_NS
