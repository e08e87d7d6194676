// Block movement of the out-of-cache engines (128-bit and 256-bit levels): R
// rows of L elements, rows S elements apart in the data, back to back in the
// buffer. An element is a complex value (16 bytes double, 8 bytes single);
// the split forms count the reals of each array. A split group of width w
// (one vector of the level: 2 doubles / 4 floats at the SSE levels, 4 / 8 at
// AVX and AVX2) is w real parts followed by w imaginary parts.
//
// Rows move in steps of whole vectors (64 bytes per step; 128 bytes for the
// gathers and the split kernels at AVX and AVX2); the caller's row lengths
// are multiples of the step, and only whole steps are moved. The aligned
// access path is chosen once per call, when every row of the data (both
// arrays) and the buffer start on a vector boundary.
#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/pow2/pow2_kernels.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
using Vec = VN<T>;
template <class T>
inline constexpr int64_t kLanes = Vec<T>::lanes;

// Vectors per step: four of the level's vectors for the gathers and the
// split kernels, 64 bytes for the complex scatter.
inline constexpr int kWideStep = 4;
inline constexpr int kScatterStep = 64 / kVectorBytes;

template <class T, bool Aligned>
inline Vec<T> vload(const T* p) {
  if constexpr (Aligned) {
    return Vec<T>::load_aligned(p);
  } else {
    return Vec<T>::load(p);
  }
}
template <class T, bool Aligned>
inline void vstore(T* p, Vec<T> v) {
  if constexpr (Aligned) {
    v.store_aligned(p);
  } else {
    v.store(p);
  }
}

// (re0 .. re{w-1}), (im0 .. im{w-1}) -> (re0, im0, re1, im1, ...) in two
// vectors.
template <class T>
inline void interleave_in_place(Vec<T>& a, Vec<T>& b) {
  Vec<T> out[2];
  interleave(a, b, out);
  a = out[0];
  b = out[1];
}

inline bool on_vector(const void* p) { return (reinterpret_cast<uintptr_t>(p) & (kVectorBytes - 1)) == 0; }
// Every row of an array with a row distance of `stride` values starts on a
// vector boundary.
template <class T>
inline bool rows_on_vector(const T* p, int64_t stride) {
  return on_vector(p) && ((stride * static_cast<int64_t>(sizeof(T))) & (kVectorBytes - 1)) == 0;
}

// Rows of `row` values from src (row distance src_stride) to dst (row
// distance dst_stride), kSteps vectors at a time.
template <class T, int kSteps, bool Aligned>
void move_rows(const T* src, int64_t src_stride, T* dst, int64_t dst_stride, int64_t rows, int64_t row) {
  const int64_t steps = row / (kSteps * kLanes<T>);
  for (int64_t r = 0; r < rows; ++r) {
    const T* s = src + r * src_stride;
    T* d = dst + r * dst_stride;
    for (int64_t k = 0; k < steps; ++k) {
      for (int v = 0; v < kSteps; ++v)
        vstore<T, Aligned>(d + v * kLanes<T>, vload<T, Aligned>(s + v * kLanes<T>));
      s += kSteps * kLanes<T>;
      d += kSteps * kLanes<T>;
    }
  }
}

// Complex values: an element is two values.
template <class T>
void gather(const T* data, T* buffer, int32_t S, int32_t R, int32_t L) {
  const int64_t stride = 2 * int64_t{S}, row = 2 * int64_t{L};
  if (rows_on_vector(data, stride) && on_vector(buffer)) {
    move_rows<T, kWideStep, true>(data, stride, buffer, row, R, row);
  } else {
    move_rows<T, kWideStep, false>(data, stride, buffer, row, R, row);
  }
}

template <class T, bool Aligned>
void scatter_interleaved(T* data, const T* buffer, int64_t stride, int64_t rows, int64_t row) {
  const int64_t w = kLanes<T>;
  const int64_t steps = row / (kScatterStep * w);
  for (int64_t r = 0; r < rows; ++r) {
    const T* b = buffer + r * row;
    T* d = data + r * stride;
    for (int64_t k = 0; k < steps; ++k) {
      for (int g = 0; g < kScatterStep / 2; ++g) {
        Vec<T> re = vload<T, Aligned>(b), im = vload<T, Aligned>(b + w);
        interleave_in_place(re, im);
        vstore<T, Aligned>(d, re);
        vstore<T, Aligned>(d + w, im);
        b += 2 * w;
        d += 2 * w;
      }
    }
  }
}

template <class T>
void scatter(T* data, const T* buffer, int32_t S, int32_t R, int32_t L, int32_t interleave_groups) {
  const int64_t stride = 2 * int64_t{S}, row = 2 * int64_t{L};
  const bool aligned = rows_on_vector(data, stride) && on_vector(buffer);
  if (interleave_groups != 0) {
    if (aligned) {
      scatter_interleaved<T, true>(data, buffer, stride, R, row);
    } else {
      scatter_interleaved<T, false>(data, buffer, stride, R, row);
    }
  } else if (aligned) {
    move_rows<T, kScatterStep, true>(buffer, row, data, stride, R, row);
  } else {
    move_rows<T, kScatterStep, false>(buffer, row, data, stride, R, row);
  }
}

// Split data: a step is two groups of w reals from each array; a group of
// the buffer is the w reals of re followed by the w reals of im.
template <class T, bool Aligned>
void split_gather_rows(const T* re, const T* im, T* buffer, int64_t stride, int64_t rows, int64_t row) {
  const int64_t w = kLanes<T>;
  const int64_t groups = row / (2 * w) * 2;
  for (int64_t r = 0; r < rows; ++r) {
    const T* a = re + r * stride;
    const T* b = im + r * stride;
    T* buf = buffer + 2 * r * row;
    for (int64_t g = 0; g < groups; ++g) {
      vstore<T, Aligned>(buf + 2 * g * w, vload<T, Aligned>(a + g * w));
      vstore<T, Aligned>(buf + 2 * g * w + w, vload<T, Aligned>(b + g * w));
    }
  }
}
template <class T, bool Aligned>
void split_scatter_rows(T* re, T* im, const T* buffer, int64_t stride, int64_t rows, int64_t row) {
  const int64_t w = kLanes<T>;
  const int64_t groups = row / (2 * w) * 2;
  for (int64_t r = 0; r < rows; ++r) {
    T* a = re + r * stride;
    T* b = im + r * stride;
    const T* buf = buffer + 2 * r * row;
    for (int64_t g = 0; g < groups; ++g) {
      vstore<T, Aligned>(a + g * w, vload<T, Aligned>(buf + 2 * g * w));
      vstore<T, Aligned>(b + g * w, vload<T, Aligned>(buf + 2 * g * w + w));
    }
  }
}

template <class T>
inline bool split_aligned(const T* re, const T* im, const T* buffer, int32_t S) {
  return rows_on_vector(re, S) && rows_on_vector(im, S) && on_vector(buffer);
}

template <class T>
void split_gather(const T* re, const T* im, T* buffer, int32_t S, int32_t R, int32_t L) {
  if (split_aligned(re, im, buffer, S)) {
    split_gather_rows<T, true>(re, im, buffer, S, R, L);
  } else {
    split_gather_rows<T, false>(re, im, buffer, S, R, L);
  }
}
template <class T>
void split_scatter(T* re, T* im, const T* buffer, int32_t S, int32_t R, int32_t L) {
  if (split_aligned<T>(re, im, buffer, S)) {
    split_scatter_rows<T, true>(re, im, buffer, S, R, L);
  } else {
    split_scatter_rows<T, false>(re, im, buffer, S, R, L);
  }
}

}  // namespace

void pow2_gather_block(const double* data, double* buffer, int32_t S, int32_t R, int32_t L) {
  gather(data, buffer, S, R, L);
}
void pow2_gather_block(const float* data, float* buffer, int32_t S, int32_t R, int32_t L) {
  gather(data, buffer, S, R, L);
}
void pow2_scatter_block(double* data, const double* buffer, int32_t S, int32_t R, int32_t L,
                        int32_t interleave) {
  scatter(data, buffer, S, R, L, interleave);
}
void pow2_scatter_block(float* data, const float* buffer, int32_t S, int32_t R, int32_t L,
                        int32_t interleave) {
  scatter(data, buffer, S, R, L, interleave);
}
void pow2_gather_block_split(const double* re, const double* im, double* buffer, int32_t S, int32_t R,
                             int32_t L) {
  split_gather(re, im, buffer, S, R, L);
}
void pow2_gather_block_split(const float* re, const float* im, float* buffer, int32_t S, int32_t R,
                             int32_t L) {
  split_gather(re, im, buffer, S, R, L);
}
void pow2_scatter_block_split(double* re, double* im, const double* buffer, int32_t S, int32_t R, int32_t L) {
  split_scatter(re, im, buffer, S, R, L);
}
void pow2_scatter_block_split(float* re, float* im, const float* buffer, int32_t S, int32_t R, int32_t L) {
  split_scatter(re, im, buffer, S, R, L);
}

}  // namespace pelx::PELX_LEVEL_NS
