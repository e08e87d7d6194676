// The one copy engine behind every gather and scatter of this directory and
// of src/copy/block/: `count` vectors of `n` elements moved between a
// strided side (element k of vector v at byte k*stride + v*distance) and
// buffer rows (element k of vector v at byte v*row + k*B), B-byte elements
// moved as raw bits. The batched complex copies use 16- or 8-byte elements
// with strides counted in elements, the real-data copies the same elements
// with strides counted in reals, the split copies 8- or 4-byte reals.
//
// Paths (all give the same bytes; which one runs is a matter of speed):
// - interleaved vectors (distance = one element): P x P tiles of elements,
//   P the elements of one register, loaded as whole runs or rows, transposed
//   in registers and stored as whole rows or runs; partial tiles at the ends
//   move the lanes they own with masked loads and stores;
// - contiguous vectors (stride = one element): every vector one run,
//   copied register by register with a masked tail;
// - anything else: element by element, the loop over the smaller of the two
//   distances inside.
// Nothing outside the named elements is read or written on any path, so a
// side that ends at its last element is safe. Every position is a signed
// 64-bit product.
//
// Per-level header: include it from per-level sources only.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "src/level/level.h"
#include "src/simd/mask.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS::copy_detail {

// B: element bytes (4, 8 or 16). Halves: a lone 16-byte element moves as two
// 8-byte halves (elements that may sit off the 16-byte grid).
template <int B, bool Halves = false>
struct StridedCopy {
  static_assert(B == 4 || B == 8 || B == 16, "elements of 4, 8 or 16 bytes");
  using Lane = std::conditional_t<B == 4, float, double>;
  static constexpr int kW = kVectorBytes / static_cast<int>(sizeof(Lane));
  using Vec = V<Lane, kW>;
  static constexpr int kLanesPerElement = B / static_cast<int>(sizeof(Lane));
  static constexpr int kP = kW / kLanesPerElement;  // elements per register

  // Gather: strided side -> rows; scatter: rows -> strided side. `row`,
  // `stride` and `distance` in bytes.
  template <bool Gather>
  static void run(int64_t n, int64_t count, void* rows, int64_t row, const void* strided, int64_t stride,
                  int64_t distance) {
    if (n <= 0 || count <= 0) return;
    char* buf = static_cast<char*>(rows);
    char* data = const_cast<char*>(static_cast<const char*>(strided));
    if constexpr (kP > 1) {
      if (distance == B && count > 1) {
        tiles<Gather>(n, count, buf, row, data, stride);
        return;
      }
    }
    if (stride == B) {
      for (int64_t v = 0; v < count; ++v) {
        char* r = buf + v * row;
        char* d = data + v * distance;
        if constexpr (Gather) {
          copy_run(r, d, n * B);
        } else {
          copy_run(d, r, n * B);
        }
      }
      return;
    }
    const auto dist_magnitude = distance < 0 ? -distance : distance;
    const auto stride_magnitude = stride < 0 ? -stride : stride;
    if (dist_magnitude < stride_magnitude) {
      for (int64_t k = 0; k < n; ++k) {
        for (int64_t v = 0; v < count; ++v)
          move<Gather>(buf + v * row + k * B, data + k * stride + v * distance);
      }
    } else {
      for (int64_t v = 0; v < count; ++v) {
        for (int64_t k = 0; k < n; ++k) move<Gather>(buf + v * row + k * B, data + k * stride + v * distance);
      }
    }
  }

  // One element between a buffer position and a strided position.
  template <bool Gather>
  [[gnu::always_inline]] static void move(char* b, char* d) {
    if constexpr (Gather) {
      move_element(b, d);
    } else {
      move_element(d, b);
    }
  }

  [[gnu::always_inline]] static void move_element(char* to, const char* from) {
    if constexpr (Halves && B == 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + 8, from + 8, 8);
    } else {
      std::memcpy(to, from, B);
    }
  }

  // `bytes` (a multiple of B) from `from` to `to`, whole registers, then
  // the lanes that remain.
  static void copy_run(char* to, const char* from, int64_t bytes) {
    int64_t i = 0;
    for (; i + 2 * kVectorBytes <= bytes; i += 2 * kVectorBytes) {
      const Vec a = Vec::load_bytes(from + i), b = Vec::load_bytes(from + i + kVectorBytes);
      a.store_bytes(to + i);
      b.store_bytes(to + i + kVectorBytes);
    }
    if (i + kVectorBytes <= bytes) {
      Vec::load_bytes(from + i).store_bytes(to + i);
      i += kVectorBytes;
    }
    if (i < bytes) {
      const int lanes = static_cast<int>((bytes - i) / static_cast<int64_t>(sizeof(Lane)));
      store_first(load_first<Vec>(reinterpret_cast<const Lane*>(from + i), lanes),
                  reinterpret_cast<Lane*>(to + i), lanes);
    }
  }

  // The P x P matrix of elements held as P registers, transposed: element j
  // of r[i] becomes element i of r[j].
  [[gnu::always_inline]] static void transpose_elements(Vec* r) {
    if constexpr (kLanesPerElement == 1) {
      transpose(r);
    } else if constexpr (kP == 2) {
      const Vec a = lower_halves(r[0], r[1]), b = upper_halves(r[0], r[1]);
      r[0] = a;
      r[1] = b;
    } else if constexpr (kP == 4) {
      transpose_blocks(r);
    }
  }

  // Interleaved vectors: blocks of P elements outside, groups of P vectors
  // inside, so that the strided side is walked once, block by block; then
  // the partial group of vectors and the partial block of elements.
  template <bool Gather>
  static void tiles(int64_t n, int64_t count, char* buf, int64_t row, char* data, int64_t stride) {
    const int64_t full_k = n / kP * kP, full_v = count / kP * kP;
    for (int64_t k0 = 0; k0 < full_k; k0 += kP) {
      for (int64_t v0 = 0; v0 < full_v; v0 += kP)
        full_tile<Gather>(buf + v0 * row + k0 * B, row, data + k0 * stride + v0 * B, stride);
    }
    if (full_v < count) {
      const int pv = static_cast<int>(count - full_v);
      for (int64_t k0 = 0; k0 < n; k0 += kP) {
        const int pk = n - k0 < kP ? static_cast<int>(n - k0) : kP;
        part_tile<Gather>(buf + full_v * row + k0 * B, row, data + k0 * stride + full_v * B, stride, pv, pk);
      }
    }
    if (full_k < n) {
      for (int64_t v0 = 0; v0 < full_v; v0 += kP)
        part_tile<Gather>(buf + v0 * row + full_k * B, row, data + full_k * stride + v0 * B, stride, kP,
                          static_cast<int>(n - full_k));
    }
  }

  template <bool Gather>
  [[gnu::always_inline]] static void full_tile(char* b, int64_t row, char* d, int64_t stride) {
    Vec r[kP];
#pragma GCC unroll 16
    for (int j = 0; j < kP; ++j)
      r[j] = Gather ? Vec::load_bytes(d + j * stride) : Vec::load_bytes(b + j * row);
    transpose_elements(r);
#pragma GCC unroll 16
    for (int i = 0; i < kP; ++i) {
      if constexpr (Gather) {
        r[i].store_bytes(b + i * row);
      } else {
        r[i].store_bytes(d + i * stride);
      }
    }
  }

  // pv vectors by pk elements of a tile: the runs hold pv elements, the
  // rows pk.
  template <bool Gather>
  static void part_tile(char* b, int64_t row, char* d, int64_t stride, int pv, int pk) {
    Vec r[kP];
    const int run_lanes = pv * kLanesPerElement, row_lanes = pk * kLanesPerElement;
    if constexpr (Gather) {
      for (int j = 0; j < kP; ++j)
        r[j] =
            j < pk ? load_first<Vec>(reinterpret_cast<const Lane*>(d + j * stride), run_lanes) : Vec::zero();
    } else {
      for (int i = 0; i < kP; ++i)
        r[i] = i < pv ? load_first<Vec>(reinterpret_cast<const Lane*>(b + i * row), row_lanes) : Vec::zero();
    }
    transpose_elements(r);
    if constexpr (Gather) {
      for (int i = 0; i < pv; ++i) store_first(r[i], reinterpret_cast<Lane*>(b + i * row), row_lanes);
    } else {
      for (int j = 0; j < pk; ++j) store_first(r[j], reinterpret_cast<Lane*>(d + j * stride), run_lanes);
    }
  }
};

// A gather or scatter with strides counted in `Unit`-byte units on the
// strided side and rows counted in elements.
template <bool Gather, int B, int Unit, bool Halves = false>
inline void copy_vectors(int64_t n, int64_t count, void* buffer, int64_t buffer_distance, const void* strided,
                         int64_t stride, int64_t distance) {
  StridedCopy<B, Halves>::template run<Gather>(n, count, buffer, buffer_distance * B, strided, stride * Unit,
                                               distance * Unit);
}

}  // namespace pelx::PELX_LEVEL_NS::copy_detail
