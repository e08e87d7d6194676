// The batched complex copies (one copy per level): strided complex vectors
// to and from buffer rows. Interleaved batches of the block sizes go to the
// block kernels when those can take them (packed rows, both pointers 16-byte
// aligned; the 128- and 256-bit levels only); everything else runs the copy
// engine of strided_copy.h, whose paths give the same bytes.
#include <cstdint>

#include "src/copy/batch/strided_copy.h"
#include "src/copy/copy_api.h"

namespace pelx::PELX_LEVEL_NS {

#if PELX_LEVEL <= 5
namespace {

bool aligned16(const void* a, const void* b) {
  return ((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b)) & 15) == 0;
}

// True when the block kernels of this level can take the batch.
bool block_handoff(int64_t n, int64_t buffer_distance, int64_t distance, const void* buffer,
                   const void* data) {
  return distance == 1 && buffer_distance == n && aligned16(buffer, data);
}

}  // namespace
#endif

void copy_gather_vectors_d(int64_t n, int64_t count, double* buffer, int64_t buffer_distance,
                           const double* src, int64_t stride, int64_t distance) {
#if PELX_LEVEL <= 5
  if ((count == 8 || count == 4) && block_handoff(n, buffer_distance, distance, buffer, src)) {
    (count == 8 ? copy_block_gather8_d : copy_block_gather4_d)(src, &stride, &n, buffer);
    return;
  }
#endif
  copy_detail::copy_vectors<true, 16, 16>(n, count, buffer, buffer_distance, src, stride, distance);
}

void copy_scatter_vectors_d(int64_t n, int64_t count, const double* buffer, int64_t buffer_distance,
                            double* dst, int64_t stride, int64_t distance) {
#if PELX_LEVEL <= 5
  if ((count == 8 || count == 4) && block_handoff(n, buffer_distance, distance, buffer, dst)) {
    (count == 8 ? copy_block_scatter8_d : copy_block_scatter4_d)(dst, &stride, &n, buffer);
    return;
  }
#endif
  copy_detail::copy_vectors<false, 16, 16>(n, count, const_cast<double*>(buffer), buffer_distance, dst,
                                           stride, distance);
}

void copy_gather_vectors_s(int64_t n, int64_t count, float* buffer, int64_t buffer_distance, const float* src,
                           int64_t stride, int64_t distance) {
#if PELX_LEVEL <= 5
  if ((count == 16 || count == 8) && block_handoff(n, buffer_distance, distance, buffer, src)) {
    (count == 16 ? copy_block_gather16_s : copy_block_gather8_s)(src, &stride, &n, buffer);
    return;
  }
#endif
  copy_detail::copy_vectors<true, 8, 8>(n, count, buffer, buffer_distance, src, stride, distance);
}

void copy_scatter_vectors_s(int64_t n, int64_t count, const float* buffer, int64_t buffer_distance,
                            float* dst, int64_t stride, int64_t distance) {
#if PELX_LEVEL <= 5
  if ((count == 16 || count == 8) && block_handoff(n, buffer_distance, distance, buffer, dst)) {
    (count == 16 ? copy_block_scatter16_s : copy_block_scatter8_s)(dst, &stride, &n, buffer);
    return;
  }
#endif
  copy_detail::copy_vectors<false, 8, 8>(n, count, const_cast<float*>(buffer), buffer_distance, dst, stride,
                                         distance);
}

// The drivers' entry points, by element type.
template <class T>
void copy_gather_vectors(int64_t n, int64_t count, void* buffer, int64_t buffer_distance, const void* source,
                         int64_t stride, int64_t source_distance) {
  if constexpr (__is_same(T, double)) {
    copy_gather_vectors_d(n, count, static_cast<double*>(buffer), buffer_distance,
                          static_cast<const double*>(source), stride, source_distance);
  } else {
    copy_gather_vectors_s(n, count, static_cast<float*>(buffer), buffer_distance,
                          static_cast<const float*>(source), stride, source_distance);
  }
}
template void copy_gather_vectors<double>(int64_t, int64_t, void*, int64_t, const void*, int64_t, int64_t);
template void copy_gather_vectors<float>(int64_t, int64_t, void*, int64_t, const void*, int64_t, int64_t);

template <class T>
void copy_scatter_vectors(int64_t n, int64_t count, const void* buffer, int64_t buffer_distance,
                          void* destination, int64_t stride, int64_t destination_distance) {
  if constexpr (__is_same(T, double)) {
    copy_scatter_vectors_d(n, count, static_cast<const double*>(buffer), buffer_distance,
                           static_cast<double*>(destination), stride, destination_distance);
  } else {
    copy_scatter_vectors_s(n, count, static_cast<const float*>(buffer), buffer_distance,
                           static_cast<float*>(destination), stride, destination_distance);
  }
}
template void copy_scatter_vectors<double>(int64_t, int64_t, const void*, int64_t, void*, int64_t, int64_t);
template void copy_scatter_vectors<float>(int64_t, int64_t, const void*, int64_t, void*, int64_t, int64_t);

}  // namespace pelx::PELX_LEVEL_NS
