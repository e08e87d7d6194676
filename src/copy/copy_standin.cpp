// Stand-in copy kernels (one copy per level): strided complex vectors to and
// from a contiguous buffer, as plain element loops. The vector kernels
// replace these definitions; every one is tagged PELX_STANDIN.
#include "src/copy/copy_api.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// T is the real type of the complex elements; every index counts complex
// elements, so element i of vector v sits at 2*(v*distance + i*stride) reals.
template <class T>
void gather(int64_t n, int64_t count, T* buffer, int64_t buffer_distance, const T* source, int64_t stride,
            int64_t source_distance) {
  for (int64_t v = 0; v < count; ++v) {
    T* to = buffer + 2 * v * buffer_distance;
    const T* from = source + 2 * v * source_distance;
    for (int64_t i = 0; i < n; ++i) {
      to[2 * i] = from[2 * i * stride];
      to[2 * i + 1] = from[2 * i * stride + 1];
    }
  }
}

template <class T>
void scatter(int64_t n, int64_t count, const T* buffer, int64_t buffer_distance, T* destination,
             int64_t stride, int64_t destination_distance) {
  for (int64_t v = 0; v < count; ++v) {
    const T* from = buffer + 2 * v * buffer_distance;
    T* to = destination + 2 * v * destination_distance;
    for (int64_t i = 0; i < n; ++i) {
      to[2 * i * stride] = from[2 * i];
      to[2 * i * stride + 1] = from[2 * i + 1];
    }
  }
}

}  // namespace

template <class T>
void copy_gather_vectors(int64_t n, int64_t count, void* buffer, int64_t buffer_distance, const void* source,
                         int64_t stride, int64_t source_distance) {  // PELX_STANDIN
  gather(n, count, static_cast<T*>(buffer), buffer_distance, static_cast<const T*>(source), stride,
         source_distance);
}
template void copy_gather_vectors<double>(int64_t, int64_t, void*, int64_t, const void*, int64_t, int64_t);
template void copy_gather_vectors<float>(int64_t, int64_t, void*, int64_t, const void*, int64_t, int64_t);

template <class T>
void copy_scatter_vectors(int64_t n, int64_t count, const void* buffer, int64_t buffer_distance,
                          void* destination, int64_t stride, int64_t destination_distance) {  // PELX_STANDIN
  scatter(n, count, static_cast<const T*>(buffer), buffer_distance, static_cast<T*>(destination), stride,
          destination_distance);
}
template void copy_scatter_vectors<double>(int64_t, int64_t, const void*, int64_t, void*, int64_t, int64_t);
template void copy_scatter_vectors<float>(int64_t, int64_t, const void*, int64_t, void*, int64_t, int64_t);

}  // namespace pelx::PELX_LEVEL_NS
