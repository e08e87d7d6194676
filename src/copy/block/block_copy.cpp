// The block kernels: V interleaved vectors to or from V packed rows, the
// interleaved path of the copy engine with rows n elements apart (the gathers
// at every level, the scatters at the 128- and 256-bit levels); and the 4 x 8
// tile transpose of complex singles of the AVX and AVX2 levels.
#include <cstdint>

#include "src/copy/batch/strided_copy.h"
#include "src/copy/copy_api.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <bool Gather, int B, int Vectors>
void block(const void* data, const int64_t* stride, const int64_t* n, const void* buffer) {
  const int64_t length = *n, step = *stride;
  copy_detail::copy_vectors<Gather, B, B>(length, Vectors, const_cast<void*>(buffer), length, data, step, 1);
}

}  // namespace

// The gathers, at every level.
void copy_block_gather4_d(const double* src, const int64_t* stride, const int64_t* n, double* buffer) {
  block<true, 16, 4>(src, stride, n, buffer);
}
void copy_block_gather8_d(const double* src, const int64_t* stride, const int64_t* n, double* buffer) {
  block<true, 16, 8>(src, stride, n, buffer);
}
void copy_block_gather8_s(const float* src, const int64_t* stride, const int64_t* n, float* buffer) {
  block<true, 8, 8>(src, stride, n, buffer);
}
void copy_block_gather16_s(const float* src, const int64_t* stride, const int64_t* n, float* buffer) {
  block<true, 8, 16>(src, stride, n, buffer);
}

#if !PELX_FAMILY_AVX512
void copy_block_scatter4_d(double* dst, const int64_t* stride, const int64_t* n, const double* buffer) {
  block<false, 16, 4>(dst, stride, n, buffer);
}
void copy_block_scatter8_d(double* dst, const int64_t* stride, const int64_t* n, const double* buffer) {
  block<false, 16, 8>(dst, stride, n, buffer);
}
void copy_block_scatter8_s(float* dst, const int64_t* stride, const int64_t* n, const float* buffer) {
  block<false, 8, 8>(dst, stride, n, buffer);
}
void copy_block_scatter16_s(float* dst, const int64_t* stride, const int64_t* n, const float* buffer) {
  block<false, 8, 16>(dst, stride, n, buffer);
}
#endif

#if PELX_FAMILY_AVX
// The source rows are the buffer rows of a four-vector scatter of eight
// elements; the destination rows its runs.
void copy_transpose_tile4x8_s(const float* source, int64_t source_distance, float* destination,
                              int64_t destination_distance) {
  copy_detail::copy_vectors<false, 8, 8>(8, 4, const_cast<float*>(source), source_distance, destination,
                                         destination_distance, 1);
}
#endif

}  // namespace pelx::PELX_LEVEL_NS
