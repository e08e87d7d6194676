// Copy kernels between strided user layouts and contiguous buffers (one copy
// per level). Counts, strides and distances are in complex elements.
#pragma once

#include <cstdint>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// T is the element type (double or float) of the complex values.
//
// Copies `count` strided vectors of n complex values into a contiguous
// buffer: element i of vector v goes from source + v*source_distance +
// i*stride to buffer + v*buffer_distance + i.
template <class T>
void copy_gather_vectors(int64_t n, int64_t count, void* buffer, int64_t buffer_distance, const void* source,
                         int64_t stride, int64_t source_distance);

// The reverse copy, from the contiguous buffer to the strided destination.
template <class T>
void copy_scatter_vectors(int64_t n, int64_t count, const void* buffer, int64_t buffer_distance,
                          void* destination, int64_t stride, int64_t destination_distance);

}  // namespace pelx::PELX_LEVEL_NS

namespace pelx::PELX_LEVEL_NS {

// The batched complex copies by precision. n, buffer_distance, stride and
// distance count complex elements (16 bytes for _d, 8 for _s): element k of
// vector v moves between buffer[v*buffer_distance + k] and
// data[v*distance + k*stride]. The gather fills the buffer, the scatter the
// strided data; both take the same arguments. n <= 0 or count <= 0 touches
// nothing; nothing outside the named elements is read or written.
void copy_gather_vectors_d(int64_t n, int64_t count, double* buffer, int64_t buffer_distance,
                           const double* src, int64_t stride, int64_t distance);
void copy_scatter_vectors_d(int64_t n, int64_t count, const double* buffer, int64_t buffer_distance,
                            double* dst, int64_t stride, int64_t distance);
void copy_gather_vectors_s(int64_t n, int64_t count, float* buffer, int64_t buffer_distance, const float* src,
                           int64_t stride, int64_t distance);
void copy_scatter_vectors_s(int64_t n, int64_t count, const float* buffer, int64_t buffer_distance,
                            float* dst, int64_t stride, int64_t distance);

// Split-complex copies: real and imaginary parts in separate arrays that
// share their indexing; every count is in reals of the precision. Element k
// of vector v: buf_re/buf_im[v*buf_dist + k] <-> data_re/data_im[v*dist +
// k*stride].
void copy_split_gather_d(int64_t n, int64_t count, double* buf_re, double* buf_im, int64_t buf_dist,
                         const double* data_re, const double* data_im, int64_t stride, int64_t dist);
void copy_split_scatter_d(int64_t n, int64_t count, const double* buf_re, const double* buf_im,
                          int64_t buf_dist, double* data_re, double* data_im, int64_t stride, int64_t dist);
void copy_split_gather_s(int64_t n, int64_t count, float* buf_re, float* buf_im, int64_t buf_dist,
                         const float* data_re, const float* data_im, int64_t stride, int64_t dist);
void copy_split_scatter_s(int64_t n, int64_t count, const float* buf_re, const float* buf_im,
                          int64_t buf_dist, float* data_re, float* data_im, int64_t stride, int64_t dist);

#if PELX_HAS_AVX2
// Real-data copies (AVX2 and the AVX-512 levels): complex values stored in
// arrays of reals. buffer_distance counts complex elements; stride and
// distance count reals, so a value may start at any real: element k of
// vector v is the pair at data[k*stride + v*distance].
void copy_real_gather_d(int64_t n, int64_t count, double* buffer, int64_t buffer_distance, const double* src,
                        int64_t stride, int64_t distance);
void copy_real_scatter_d(int64_t n, int64_t count, const double* buffer, int64_t buffer_distance, double* dst,
                         int64_t stride, int64_t distance);
void copy_real_gather_s(int64_t n, int64_t count, float* buffer, int64_t buffer_distance, const float* src,
                        int64_t stride, int64_t distance);
void copy_real_scatter_s(int64_t n, int64_t count, const float* buffer, int64_t buffer_distance, float* dst,
                         int64_t stride, int64_t distance);
#endif

// Block kernels: V interleaved vectors (element k of vector v at data
// element k*stride + v) to or from V packed rows (buffer element v*n + k).
// Scalars by reference, only read. The buffer is 16-byte aligned; the data
// 16-byte aligned or 8 bytes off. The gathers exist at every level (the
// column passes of the real 2-D stages use them), the scatters at the 128-
// and 256-bit levels.
void copy_block_gather4_d(const double* src, const int64_t* stride, const int64_t* n, double* buffer);
void copy_block_gather8_d(const double* src, const int64_t* stride, const int64_t* n, double* buffer);
void copy_block_gather8_s(const float* src, const int64_t* stride, const int64_t* n, float* buffer);
void copy_block_gather16_s(const float* src, const int64_t* stride, const int64_t* n, float* buffer);
#if !PELX_FAMILY_AVX512
void copy_block_scatter4_d(double* dst, const int64_t* stride, const int64_t* n, const double* buffer);
void copy_block_scatter8_d(double* dst, const int64_t* stride, const int64_t* n, const double* buffer);
void copy_block_scatter8_s(float* dst, const int64_t* stride, const int64_t* n, const float* buffer);
void copy_block_scatter16_s(float* dst, const int64_t* stride, const int64_t* n, const float* buffer);
#endif

#if PELX_FAMILY_AVX
// Four source rows of eight complex singles (row i at source element
// i*source_distance) to eight destination rows of four (row j at destination
// element j*destination_distance): element j of row i goes to element i of
// row j. No alignment needed.
void copy_transpose_tile4x8_s(const float* source, int64_t source_distance, float* destination,
                              int64_t destination_distance);
#endif

}  // namespace pelx::PELX_LEVEL_NS
