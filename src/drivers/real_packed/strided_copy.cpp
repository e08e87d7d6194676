// Strided real copies (one copy per level): a batch of real vectors between a
// strided layout and a contiguous buffer, and one vector between two strided
// places. Every count, stride and distance counts real elements and is a
// signed 64-bit number; a count that is not positive copies nothing.
//
// Gather and scatter copy vector by vector, each vector in ascending element
// order, so a single-vector gather may compact a strided row onto the start
// of its own array (element k is stored at or below where element k was
// read, and below every element still to be read). At the AVX2 and AVX-512
// levels vectors that lie interleaved element by element (distance 1) go
// through the transposing tiles of tile_copy.h when the longer of the two
// dimensions is a multiple of four; the result is the same.
#include "src/drivers/level_api.h"
#include "src/drivers/md_real_api.h"
#include "src/drivers/real_packed/tile_copy.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Distance 1 at the levels with the tile paths: the vectors of the batch
// form one interleaved group.
template <class T>
bool tiles_serve(int64_t n, int64_t count, int64_t distance) {
  if constexpr (PELX_HAS_AVX2 && sizeof(T) == sizeof(double)) {
    return distance == 1 && count > 1 && (n > count ? n % 4 == 0 : count % 4 == 0);
  } else {
    return false;
  }
}

template <class T>
void gather_strided(int64_t n, int64_t count, T* buffer, int64_t buffer_distance, const T* source,
                    int64_t stride, int64_t source_distance) {
  if (n <= 0 || count <= 0) return;
  if (tiles_serve<T>(n, count, source_distance)) {
    tile_gather(source, stride, n, buffer_distance, buffer, count);
    return;
  }
  for (int64_t v = 0; v < count; ++v) {
    T* to = buffer + v * buffer_distance;
    const T* from = source + v * source_distance;
    for (int64_t k = 0; k < n; ++k) to[k] = from[k * stride];
  }
}

template <class T>
void scatter_strided(int64_t n, int64_t count, const T* buffer, int64_t buffer_distance, T* destination,
                     int64_t stride, int64_t destination_distance) {
  if (n <= 0 || count <= 0) return;
  if (tiles_serve<T>(n, count, destination_distance)) {
    tile_scatter(destination, stride, n, buffer_distance, buffer, count);
    return;
  }
  for (int64_t v = 0; v < count; ++v) {
    const T* from = buffer + v * buffer_distance;
    T* to = destination + v * destination_distance;
    for (int64_t k = 0; k < n; ++k) to[k * stride] = from[k];
  }
}

}  // namespace

void md_gather_strided_d(int64_t n, int64_t count, double* buffer, int64_t buffer_distance,
                         const double* source, int64_t stride, int64_t source_distance) {
  gather_strided(n, count, buffer, buffer_distance, source, stride, source_distance);
}
void md_gather_strided_s(int64_t n, int64_t count, float* buffer, int64_t buffer_distance,
                         const float* source, int64_t stride, int64_t source_distance) {
  gather_strided(n, count, buffer, buffer_distance, source, stride, source_distance);
}
void md_scatter_strided_d(int64_t n, int64_t count, const double* buffer, int64_t buffer_distance,
                          double* destination, int64_t stride, int64_t destination_distance) {
  scatter_strided(n, count, buffer, buffer_distance, destination, stride, destination_distance);
}
void md_scatter_strided_s(int64_t n, int64_t count, const float* buffer, int64_t buffer_distance,
                          float* destination, int64_t stride, int64_t destination_distance) {
  scatter_strided(n, count, buffer, buffer_distance, destination, stride, destination_distance);
}

// The precision-overloaded names the templated drivers call.
void md_gather_strided(int64_t n, int64_t count, double* buffer, int64_t buffer_distance,
                       const double* source, int64_t stride, int64_t source_distance) {
  md_gather_strided_d(n, count, buffer, buffer_distance, source, stride, source_distance);
}
void md_gather_strided(int64_t n, int64_t count, float* buffer, int64_t buffer_distance, const float* source,
                       int64_t stride, int64_t source_distance) {
  md_gather_strided_s(n, count, buffer, buffer_distance, source, stride, source_distance);
}
void md_scatter_strided(int64_t n, int64_t count, const double* buffer, int64_t buffer_distance,
                        double* destination, int64_t stride, int64_t destination_distance) {
  md_scatter_strided_d(n, count, buffer, buffer_distance, destination, stride, destination_distance);
}
void md_scatter_strided(int64_t n, int64_t count, const float* buffer, int64_t buffer_distance,
                        float* destination, int64_t stride, int64_t destination_distance) {
  md_scatter_strided_s(n, count, buffer, buffer_distance, destination, stride, destination_distance);
}

// One vector of n doubles from source[k*ss] to destination[k*ds]. A zero
// stride on either side, or n <= 0, copies nothing. The three integers are
// read once.
void md_copy_real_strided_d(const int64_t* n_ref, const double* source, const int64_t* ss_ref,
                            double* destination, const int64_t* ds_ref) {
  const int64_t n = *n_ref, ss = *ss_ref, ds = *ds_ref;
  if (n <= 0 || ss == 0 || ds == 0) return;
  if (ss == 1) {
    for (int64_t k = 0; k < n; ++k) destination[k * ds] = source[k];
  } else if (ds == 1) {
    for (int64_t k = 0; k < n; ++k) destination[k] = source[k * ss];
  } else {
    for (int64_t k = 0; k < n; ++k) destination[k * ds] = source[k * ss];
  }
}

}  // namespace pelx::PELX_LEVEL_NS
