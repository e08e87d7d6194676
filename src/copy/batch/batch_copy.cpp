// The batched complex copies (one copy per level): strided complex vectors
// to and from buffer rows. Interleaved batches of the block sizes go to the
// block kernels when those can take them (packed rows, both pointers 16-byte
// aligned; the 128- and 256-bit levels only); everything else runs the copy
// engine of strided_copy.h, whose paths give the same bytes.
#include <cstdint>

#include "src/copy/batch/strided_copy.h"
#include "src/copy/copy_api.h"

namespace pelx::PELX_LEVEL_NS {

#if !PELX_FAMILY_AVX512
namespace {

bool aligned16(const void* a, const void* b) {
  return ((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b)) & 15) == 0;
}

// True when the block kernels of this level can take the batch.
bool block_handoff(int64_t n, int64_t buffer_distance, int64_t distance, const void* buffer,
                   const void* data) {
  return distance == 1 && buffer_distance == n && aligned16(buffer, data);
}

// The block kernel of this level for `count` interleaved vectors of T, when
// there is one (8 or 4 complex doubles, 16 or 8 complex singles).
template <bool Gather, class T>
bool run_block_kernel(int64_t count, T* data, const int64_t* stride, const int64_t* n, T* buffer) {
  if constexpr (__is_same(T, double)) {
    if (count != 8 && count != 4) return false;
    if constexpr (Gather) {
      (count == 8 ? copy_block_gather8_d : copy_block_gather4_d)(data, stride, n, buffer);
    } else {
      (count == 8 ? copy_block_scatter8_d : copy_block_scatter4_d)(data, stride, n, buffer);
    }
  } else {
    if (count != 16 && count != 8) return false;
    if constexpr (Gather) {
      (count == 16 ? copy_block_gather16_s : copy_block_gather8_s)(data, stride, n, buffer);
    } else {
      (count == 16 ? copy_block_scatter16_s : copy_block_scatter8_s)(data, stride, n, buffer);
    }
  }
  return true;
}

}  // namespace
#endif

namespace {

// Complex elements of T: the block kernel where it takes the batch, else
// the copy engine.
template <bool Gather, class T>
void batch(int64_t n, int64_t count, const T* buffer, int64_t buffer_distance, const T* data, int64_t stride,
           int64_t distance) {
  T* b = const_cast<T*>(buffer);
  T* d = const_cast<T*>(data);
#if !PELX_FAMILY_AVX512
  if (block_handoff(n, buffer_distance, distance, b, d) && run_block_kernel<Gather>(count, d, &stride, &n, b))
    return;
#endif
  constexpr int kB = 2 * sizeof(T);
  copy_detail::copy_vectors<Gather, kB, kB>(n, count, b, buffer_distance, d, stride, distance);
}

}  // namespace

void copy_gather_vectors_d(int64_t n, int64_t count, double* buffer, int64_t buffer_distance,
                           const double* src, int64_t stride, int64_t distance) {
  batch<true>(n, count, buffer, buffer_distance, src, stride, distance);
}
void copy_scatter_vectors_d(int64_t n, int64_t count, const double* buffer, int64_t buffer_distance,
                            double* dst, int64_t stride, int64_t distance) {
  batch<false>(n, count, buffer, buffer_distance, dst, stride, distance);
}
void copy_gather_vectors_s(int64_t n, int64_t count, float* buffer, int64_t buffer_distance, const float* src,
                           int64_t stride, int64_t distance) {
  batch<true>(n, count, buffer, buffer_distance, src, stride, distance);
}
void copy_scatter_vectors_s(int64_t n, int64_t count, const float* buffer, int64_t buffer_distance,
                            float* dst, int64_t stride, int64_t distance) {
  batch<false>(n, count, buffer, buffer_distance, dst, stride, distance);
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
