// The copy kernels of the column passes (one copy per level).
//
// The block kernels are the interleaved path of the copy engine
// (src/copy/batch/strided_copy.h) with a complex value of the precision as
// the element and the rows counted in reals: P x P tiles of complex values
// loaded as runs of a row, transposed in registers and stored as runs of the
// buffer vectors (P = 1 for doubles at the SSE levels, where the engine moves
// value by value). Every width is one instantiation of the same two
// templates; the named kernels are those instantiations under the names the
// passes call. The complex strided copy is the same engine with one vector.
//
// The column copies of the strided path move one column of pairs whose two
// reals lie element_stride apart. At the many-core AVX-512 level the gather
// reads half a register of rows per instruction, with 32-bit element
// indices. Those indices are fixed for the whole column (the base moves
// from step to step), so the path is taken only when every index of one
// step is a signed 32-bit number; a row stride too large for that (2^31
// reals over the rows of a step) takes the row-by-row copy, which forms
// every position in 64 bits. The other levels copy row by row, two rows per
// step.
#include <cstdint>

#include "src/copy/batch/strided_copy.h"
#include "src/drivers/level_api.h"
#include "src/drivers/real_colpass/colpass.h"
#include "src/simd/gather.h"
#include "src/simd/mask.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Complex values of T as the engine's elements: B bytes, positions on the
// row side counted in reals.
template <class T>
inline constexpr int kComplexBytes = 2 * static_cast<int>(sizeof(T));

// Vector gathers in the strided path: the many-core AVX-512 level.
inline constexpr bool kColumnGathers = PELX_MANY_CORE;

}  // namespace

bool md_colpass_gathers_fit(int64_t row_stride, int64_t element_stride, int64_t rows) {
  if (rows <= 0) return true;
  auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  // The indices are linear in the row and the part, so their extremes lie
  // at the corners: rows 0 and rows - 1, parts 0 and 1.
  int64_t last = 0, last_im = 0;
  if (__builtin_mul_overflow(rows - 1, row_stride, &last)) return false;
  if (__builtin_add_overflow(last, element_stride, &last_im)) return false;
  return fits(element_stride) && fits(last) && fits(last_im);
}

template <class T, int W>
void md_colpass_gather(const T* block, const int64_t* stride, const int64_t* n, T* buffer) {
  const int64_t rows = *n;
  copy_detail::copy_vectors<true, kComplexBytes<T>, sizeof(T)>(rows, W, buffer, rows, block, *stride, 2);
}

template <class T, int W>
void md_colpass_scatter(T* block, const int64_t* stride, const int64_t* n, const T* buffer) {
  const int64_t rows = *n;
  copy_detail::copy_vectors<false, kComplexBytes<T>, sizeof(T)>(rows, W, const_cast<T*>(buffer), rows, block,
                                                                *stride, 2);
}

#define PELX_COLPASS_KERNELS(T, W)                                                     \
  template void md_colpass_gather<T, W>(const T*, const int64_t*, const int64_t*, T*); \
  template void md_colpass_scatter<T, W>(T*, const int64_t*, const int64_t*, const T*);
#define PELX_COLPASS_KERNELS_BOTH(W) PELX_COLPASS_KERNELS(double, W) PELX_COLPASS_KERNELS(float, W)
PELX_COLPASS_KERNELS_BOTH(1)
PELX_COLPASS_KERNELS_BOTH(2)
PELX_COLPASS_KERNELS_BOTH(3)
PELX_COLPASS_KERNELS_BOTH(4)
PELX_COLPASS_KERNELS_BOTH(5)
PELX_COLPASS_KERNELS_BOTH(6)
PELX_COLPASS_KERNELS_BOTH(7)
PELX_COLPASS_KERNELS_BOTH(8)
PELX_COLPASS_KERNELS(float, 9)
PELX_COLPASS_KERNELS(float, 10)
PELX_COLPASS_KERNELS(float, 11)
PELX_COLPASS_KERNELS(float, 12)
PELX_COLPASS_KERNELS(float, 13)
PELX_COLPASS_KERNELS(float, 14)
PELX_COLPASS_KERNELS(float, 15)
PELX_COLPASS_KERNELS(float, 16)
#undef PELX_COLPASS_KERNELS_BOTH
#undef PELX_COLPASS_KERNELS

// ---- the named kernels ----

#define PELX_NAMED_GATHER(name, T, W)                                             \
  void name(const T* block, const int64_t* stride, const int64_t* n, T* buffer) { \
    md_colpass_gather<T, W>(block, stride, n, buffer);                            \
  }
#define PELX_NAMED_SCATTER(name, T, W)                                            \
  void name(T* block, const int64_t* stride, const int64_t* n, const T* buffer) { \
    md_colpass_scatter<T, W>(block, stride, n, buffer);                           \
  }
// Gathers of complex columns: the row stride counts complex values.
#define PELX_NAMED_COMPLEX_GATHER(name, T, W)                                     \
  void name(const T* block, const int64_t* stride, const int64_t* n, T* buffer) { \
    const int64_t reals = 2 * *stride;                                            \
    md_colpass_gather<T, W>(block, &reals, n, buffer);                            \
  }

PELX_NAMED_GATHER(md_colpass_gather5_d, double, 5)
PELX_NAMED_GATHER(md_colpass_gather6_d, double, 6)
PELX_NAMED_GATHER(md_colpass_gather7_d, double, 7)
PELX_NAMED_GATHER(md_colpass_gather8_d, double, 8)
PELX_NAMED_SCATTER(md_colpass_scatter1_d, double, 1)
PELX_NAMED_SCATTER(md_colpass_scatter2_d, double, 2)
PELX_NAMED_SCATTER(md_colpass_scatter4_d, double, 4)
PELX_NAMED_SCATTER(md_colpass_scatter5_d, double, 5)
PELX_NAMED_SCATTER(md_colpass_scatter6_d, double, 6)
PELX_NAMED_SCATTER(md_colpass_scatter7_d, double, 7)
PELX_NAMED_SCATTER(md_colpass_scatter8_d, double, 8)
PELX_NAMED_COMPLEX_GATHER(md_colpass_ce_gather2_d, double, 2)
PELX_NAMED_GATHER(md_colpass_gather16_s, float, 16)
PELX_NAMED_SCATTER(md_colpass_scatter8_s, float, 8)
PELX_NAMED_SCATTER(md_colpass_scatter16_s, float, 16)
PELX_NAMED_COMPLEX_GATHER(md_colpass_ce_gather16u_s, float, 16)
PELX_NAMED_COMPLEX_GATHER(md_colpass_ce_gather8u_s, float, 8)
PELX_NAMED_COMPLEX_GATHER(md_colpass_ce_gather4_s, float, 4)
PELX_NAMED_COMPLEX_GATHER(md_colpass_ce_gather2_s, float, 2)
PELX_NAMED_SCATTER(md_colpass_ce_scatter4_s, float, 4)
PELX_NAMED_SCATTER(md_colpass_ce_scatter2_s, float, 2)
PELX_NAMED_SCATTER(md_colpass_ce_scatter1_s, float, 1)
#undef PELX_NAMED_COMPLEX_GATHER
#undef PELX_NAMED_SCATTER
#undef PELX_NAMED_GATHER

// ---- the complex strided copy ----

namespace {

template <class T>
void copy_complex_strided(int64_t n, const T* source, int64_t source_stride, T* destination,
                          int64_t destination_stride) {
  if (n <= 0 || source_stride == 0 || destination_stride == 0) return;
  constexpr int kB = kComplexBytes<T>;
  if (destination_stride == 1) {
    copy_detail::copy_vectors<true, kB, kB>(n, 1, destination, n, source, source_stride, 0);
  } else if (source_stride == 1) {
    copy_detail::copy_vectors<false, kB, kB>(n, 1, const_cast<T*>(source), n, destination, destination_stride,
                                             0);
  } else {
    for (int64_t k = 0; k < n; ++k) {
      T* to = destination + 2 * k * destination_stride;
      const T* from = source + 2 * k * source_stride;
      to[0] = from[0];
      to[1] = from[1];
    }
  }
}

}  // namespace

void md_copy_complex_strided_d(const int64_t* n, const double* source, const int64_t* source_stride,
                               double* destination, const int64_t* destination_stride) {
  copy_complex_strided(*n, source, *source_stride, destination, *destination_stride);
}
void md_copy_complex_strided_s(const int64_t* n, const float* source, const int64_t* source_stride,
                               float* destination, const int64_t* destination_stride) {
  copy_complex_strided(*n, source, *source_stride, destination, *destination_stride);
}

// ---- one column of the strided path ----

template <class T>
void md_colpass_column_gather(const T* src, int64_t row_stride, int64_t element_stride, int64_t m,
                              T* buffer) {
  int64_t r = 0;
  if constexpr (kColumnGathers) {
    using Vec = V<T, kVectorBytes / static_cast<int>(sizeof(T))>;
    constexpr int kLanes = Vec::lanes, kRows = kLanes / 2;
    if (md_colpass_gathers_fit(row_stride, element_stride, kRows)) {
      int32_t index[kLanes];
      for (int l = 0; l < kLanes; ++l)
        index[l] = static_cast<int32_t>((l / 2) * row_stride + (l % 2) * element_stride);
      for (; r + kRows <= m; r += kRows)
        gather_first<Vec>(src + r * row_stride, index, kLanes).store(buffer + 2 * r);
      if (r < m) {
        const int lanes = static_cast<int>(2 * (m - r));
        store_first(gather_first<Vec>(src + r * row_stride, index, lanes), buffer + 2 * r, lanes);
      }
      return;
    }
  }
  for (; r + 2 <= m; r += 2) {
    const T* a = src + r * row_stride;
    const T* b = a + row_stride;
    buffer[2 * r] = a[0];
    buffer[2 * r + 1] = a[element_stride];
    buffer[2 * r + 2] = b[0];
    buffer[2 * r + 3] = b[element_stride];
  }
  if (r < m) {
    const T* a = src + r * row_stride;
    buffer[2 * r] = a[0];
    buffer[2 * r + 1] = a[element_stride];
  }
}

template <class T>
void md_colpass_column_scatter(T* dst, int64_t row_stride, int64_t element_stride, int64_t m,
                               const T* buffer) {
  int64_t r = 0;
  for (; r + 2 <= m; r += 2) {
    T* a = dst + r * row_stride;
    T* b = a + row_stride;
    a[0] = buffer[2 * r];
    a[element_stride] = buffer[2 * r + 1];
    b[0] = buffer[2 * r + 2];
    b[element_stride] = buffer[2 * r + 3];
  }
  if (r < m) {
    T* a = dst + r * row_stride;
    a[0] = buffer[2 * r];
    a[element_stride] = buffer[2 * r + 1];
  }
}

template void md_colpass_column_gather<double>(const double*, int64_t, int64_t, int64_t, double*);
template void md_colpass_column_gather<float>(const float*, int64_t, int64_t, int64_t, float*);
template void md_colpass_column_scatter<double>(double*, int64_t, int64_t, int64_t, const double*);
template void md_colpass_column_scatter<float>(float*, int64_t, int64_t, int64_t, const float*);

}  // namespace pelx::PELX_LEVEL_NS
