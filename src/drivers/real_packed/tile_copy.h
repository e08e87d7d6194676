// Transposing copies between w adjacent strided real vectors and w rows of a
// contiguous buffer (per-level header). Vector v of the group has its
// element k at p[v + k*stride]; row v of the buffer holds it at
// buffer[v*pitch + k]. Only the `count` elements of each vector move: the
// rest of a row is neither read nor written, and neither is anything between
// the w values of one position of the strided side.
//
// The values go through square tiles of L positions by L vectors: L loads of
// L adjacent values, one transpose, L stores of L consecutive row values.
// The vectors after the last whole tile, and the positions after the last
// whole group of L, move value by value. Every value is moved bit for bit,
// so the result is the plain element mapping whatever L is.
#pragma once

#include <cstdint>

#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

// Tile side: the lanes of a register of at most 256 bits (2 doubles or 4
// floats at the SSE levels, 4 doubles or 8 floats from AVX on).
template <class T>
inline constexpr int kTileLanes = (kVectorBytes > 32 ? 32 : kVectorBytes) / static_cast<int>(sizeof(T));

// Strided group -> rows.
template <class T>
[[gnu::always_inline]] inline void tile_gather(const T* p, int64_t stride, int64_t count, int64_t pitch,
                                               T* buffer, int64_t width) {
  constexpr int L = kTileLanes<T>;
  using Vt = V<T, L>;
  const int64_t whole_vectors = width - width % L;
  int64_t k = 0;
  for (; k + L <= count; k += L) {
    const T* at = p + k * stride;
    for (int64_t v0 = 0; v0 < whole_vectors; v0 += L) {
      Vt r[L];
      for (int e = 0; e < L; ++e) r[e] = Vt::load(at + e * stride + v0);
      transpose(r);
      for (int v = 0; v < L; ++v) r[v].store(buffer + (v0 + v) * pitch + k);
    }
    for (int64_t v = whole_vectors; v < width; ++v)
      for (int e = 0; e < L; ++e) buffer[v * pitch + k + e] = at[e * stride + v];
  }
  for (; k < count; ++k)
    for (int64_t v = 0; v < width; ++v) buffer[v * pitch + k] = p[k * stride + v];
}

// Rows -> strided group.
template <class T>
[[gnu::always_inline]] inline void tile_scatter(T* p, int64_t stride, int64_t count, int64_t pitch,
                                                const T* buffer, int64_t width) {
  constexpr int L = kTileLanes<T>;
  using Vt = V<T, L>;
  const int64_t whole_vectors = width - width % L;
  int64_t k = 0;
  for (; k + L <= count; k += L) {
    T* at = p + k * stride;
    for (int64_t v0 = 0; v0 < whole_vectors; v0 += L) {
      Vt r[L];
      for (int v = 0; v < L; ++v) r[v] = Vt::load(buffer + (v0 + v) * pitch + k);
      transpose(r);
      for (int e = 0; e < L; ++e) r[e].store(at + e * stride + v0);
    }
    for (int64_t v = whole_vectors; v < width; ++v)
      for (int e = 0; e < L; ++e) at[e * stride + v] = buffer[v * pitch + k + e];
  }
  for (; k < count; ++k)
    for (int64_t v = 0; v < width; ++v) p[k * stride + v] = buffer[v * pitch + k];
}

}  // namespace pelx::PELX_LEVEL_NS
