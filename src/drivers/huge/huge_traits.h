// What the huge-length path takes from the precision and from the level, in
// one place, so that one template serves both precisions at every level.
//
// Precision: the padding of the column and row distances (odd multiples of
// 4 complex doubles or 8 complex singles, so that a row is an odd multiple
// of 64 bytes), the mirrored table entries in front of w[0] (4 or 8: a run
// of consecutive difference entries read down across the diagonal never
// needs a sign test), the table's angle rounding (single precision rounds
// the angle to float and takes the float cosine and sine) and the copy
// kernels of the element type.
//
// Level: the block width (columns gathered, rows moved at a time: 8 complex
// doubles or 16 complex singles at the SSE2 to AVX levels, 32 or 64 from
// AVX2 on, so that every strided row gives the copies 512 adjacent bytes:
// narrower blocks leave the strided copies waiting on memory and the pages'
// translations), the form of the column step (fused at the SSE2 to AVX levels:
// the twiddle product is stored straight into the work matrix; split from
// AVX2 on: the block is twiddled in its buffer and then scattered by the
// batch copy), the width of the twiddle kernels (128-bit vectors below AVX2,
// the level's full register from AVX2 on) and the rounding of the complex
// products (fused multiply-add from AVX2 on, rounded products below).
//
// Per-level header.
#pragma once

#ifndef PELX_LEVEL_NS
#error "huge_traits.h is included by per-level sources only"
#endif

#include <cmath>
#include <cstdint>

#include "src/copy/copy_api.h"
#include "src/copy/matrix/matrix_api.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

template <class T>
struct HugePrecision;

template <>
struct HugePrecision<double> {
  static constexpr int64_t kPad = 4;
  static constexpr int64_t kMirrors = 4;
  // exp(-i theta) as (cos, -sin) of the double angle.
  static void entry(double theta, double* out) {
    out[0] = std::cos(theta);
    out[1] = -std::sin(theta);
  }
  static void transpose_in_place(int64_t rows, int64_t cols, double* data) {
    static const double one[2] = {1.0, 0.0};
    copy_matrix_ip_d('C', 'T', static_cast<uint64_t>(rows), static_cast<uint64_t>(cols), one, data,
                     static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
  }
};

template <>
struct HugePrecision<float> {
  static constexpr int64_t kPad = 8;
  static constexpr int64_t kMirrors = 8;
  // The angle rounded to single precision, then the float cosine and sine.
  static void entry(double theta, float* out) {
    const float t = static_cast<float>(theta);
    out[0] = std::cos(t);
    out[1] = -std::sin(t);
  }
  static void transpose_in_place(int64_t rows, int64_t cols, float* data) {
    copy_matrix_ip_s('C', 'T', static_cast<uint64_t>(rows), static_cast<uint64_t>(cols),
                     CopyAlphaS{1.0f, 0.0f}, data, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
  }
};

// The smallest odd multiple of the padding not below n.
template <class T>
constexpr int64_t huge_padded(int64_t n) {
  constexpr int64_t p = HugePrecision<T>::kPad;
  return ((n + p - 1) & ~(p - 1)) | p;
}

template <class T>
struct HugeLevel {
  static constexpr bool kSplitForm = PELX_HAS_AVX2;
  static constexpr bool kFuse = kHasFma;
  static constexpr int64_t kBlock = (kSplitForm ? 32 : 8) * static_cast<int64_t>(sizeof(double) / sizeof(T));
  // Complex values per vector of the twiddle kernels.
  static constexpr int kPerVector = (kSplitForm ? kVectorBytes : 16) / static_cast<int>(2 * sizeof(T));
};

}  // namespace pelx::PELX_LEVEL_NS
