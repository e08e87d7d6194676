// The out-of-place matrix copy of one level: the front ends and selectors,
// the four kernels ('N' scaled copy, 'R' conjugating copy, 'T' transposition,
// 'C' conjugate transposition) and the guarded byte copy.
//
// How data flows. A kernel sees m source lines of n elements (line i at
// src + i*lda, element j of it j*sa further); 'N' and 'R' write element
// (i, j) to dst + i*ldb + j*sb, 'T' and 'C' to dst + j*ldb + i*sb. Alpha is
// tested once per call: the plain roads (alpha one) move bits, every other
// road scales each element by the level's complex product (matrix_ops.h).
//
//  - 'N': a dense unit-scale copy (unit strides, lda = ldb = n, alpha one) is
//    one guarded byte copy; anything else is the row sweep.
//  - 'R': always the row sweep with the conjugated, scaled value.
//  - 'T' and 'C': recursive halving of the larger count (the columns on a
//    tie, the first half floor(count/2) and done first) down to leaves of at
//    most 4 x 4, swept row by row. 'T' with alpha one and unit strides has
//    the level's unit-stride roads instead: a one-row copy, a one-column
//    copy and a tiled transposition whose tiles move R x R register blocks
//    (R = 1 at SSE4.2, 2/4 doubles or 4/8 floats at the AVX/AVX-512 levels);
//    SSE2 and SSSE3 have the recursion only.
//
// Single precision at the fused levels: the leaves the 'T' and 'C' kernels
// do themselves (at most 4 x 4 in all) and the odd last element of a 'C'
// recursion leaf fuse the products with xr (kFuseXr); every other scaled
// single-precision element uses kFuseAr.
#include <cstdint>
#include <cstring>

#include "src/copy/matrix/matrix_api.h"
#include "src/copy/matrix/matrix_ops.h"
#include "src/simd/mask.h"
#include "src/simd/stream.h"

namespace pelx::PELX_LEVEL_NS {

namespace matrix {
namespace {

template <class T>
struct View {
  int64_t lda, sa, ldb, sb;
};

// ---- row sweep ('N', 'R') ----

template <Op O, class T>
void sweep(uint64_t m, uint64_t n, Cx<T> a, const T* src, T* dst, View<T> v) {
  for (uint64_t i = 0; i < m; ++i) {
    const T* s = at(src, static_cast<int64_t>(i) * v.lda);
    T* d = at(dst, static_cast<int64_t>(i) * v.ldb);
    if (v.sa == 1 && v.sb == 1) {
      scale_run<O>(n, a, s, d);
      continue;
    }
    for (uint64_t j = 0; j < n; ++j)
      apply<O, kFuseOf<T>>(at(d, static_cast<int64_t>(j) * v.sb), at(s, static_cast<int64_t>(j) * v.sa), a);
  }
}

// ---- recursive transposition ('T', 'C') ----

// A leaf of at most 4 x 4: source row by row, element (i, j) to (j, i).
// OddFuse is the grouping of the odd last element of a row, Fuse of the
// others.
template <Op O, Fuse G, Fuse OddG, class T>
void leaf(uint64_t m, uint64_t n, Cx<T> a, const T* src, T* dst, View<T> v) {
  for (uint64_t i = 0; i < m; ++i) {
    const T* s = at(src, static_cast<int64_t>(i) * v.lda);
    T* d = at(dst, static_cast<int64_t>(i) * v.sb);
    uint64_t j = 0;
    for (; j + 2 <= n; j += 2) {
      apply<O, G>(at(d, static_cast<int64_t>(j) * v.ldb), at(s, static_cast<int64_t>(j) * v.sa), a);
      apply<O, G>(at(d, static_cast<int64_t>(j + 1) * v.ldb), at(s, static_cast<int64_t>(j + 1) * v.sa), a);
    }
    if (j < n)
      apply<O, OddG>(at(d, static_cast<int64_t>(j) * v.ldb), at(s, static_cast<int64_t>(j) * v.sa), a);
  }
}

// The recursion: while the block exceeds 4 x 4, halve the larger count, do
// the first half by a self-call and go on with the second.
template <Op O, Fuse G, Fuse OddG, class T>
void halve(uint64_t m, uint64_t n, Cx<T> a, const T* src, T* dst, View<T> v) {
  while (m > 4 || n > 4) {
    if (m > n) {
      const uint64_t h = m / 2;
      halve<O, G, OddG>(h, n, a, src, dst, v);
      src = at(src, static_cast<int64_t>(h) * v.lda);
      dst = at(dst, static_cast<int64_t>(h) * v.sb);
      m -= h;
    } else {
      const uint64_t h = n / 2;
      halve<O, G, OddG>(m, h, a, src, dst, v);
      src = at(src, static_cast<int64_t>(h) * v.sa);
      dst = at(dst, static_cast<int64_t>(h) * v.ldb);
      n -= h;
    }
  }
  leaf<O, G, OddG>(m, n, a, src, dst, v);
}

// A kernel's own leaf (the whole matrix at most 4 x 4) or the recursion.
// KernelG is the grouping of the kernel's own leaf.
template <Op O, Fuse G, Fuse OddG, Fuse KernelG, class T>
void transpose_rec(uint64_t m, uint64_t n, Cx<T> a, const T* src, T* dst, View<T> v) {
  if (m <= 4 && n <= 4) {
    leaf<O, KernelG, KernelG>(m, n, a, src, dst, v);
  } else {
    halve<O, G, OddG>(m, n, a, src, dst, v);
  }
}

// ---- unit-stride transposition with alpha one ----

constexpr int kE16 = 16;

// The tiling of one call: tile height H, column-block width W (source
// columns), and whether full register-block rows go out past the caches.
struct Tiling {
  uint64_t h, w;
  bool stream;
};

// Source rows per 4096-byte page, rounded up, for rows of `pitch` bytes.
inline uint64_t rows_per_page(uint64_t pitch) { return (pitch + 4095) / pitch; }

template <class T>
Tiling plan_tiles(uint64_t m, uint64_t lda, uint64_t ldb) {
  constexpr uint64_t E = 2 * sizeof(T);
  const uint64_t ps = rows_per_page(E * lda);
  // Source rows per page, scaled by the destination pitch; lowered when the
  // rows of a page span a multiple of 32 KiB.
  auto page_height = [&](uint64_t small, uint64_t large) {
    uint64_t h = (E * ldb <= 4096 ? small : large) * ps;
    if (E * lda * ps % 32768 == 0 && 8 * ps < h) h = 8 * ps;
    return h;
  };
  if constexpr (PELX_LEVEL_IS_SSE42) {
    // Row blocks of page height over all columns, no streaming.
    return {sizeof(T) == 8 ? page_height(4, 58) : page_height(8, 54), ~uint64_t{0}, false};
  } else {
    const uint64_t w = (E * lda <= 2048 ? 4096 : 16384) / E;
    const uint64_t p = lda * ldb * E;
    constexpr uint64_t k16M = uint64_t{1} << 24;
    if constexpr (sizeof(T) == 8) {
      // The size code looks at the low 32 bits of the product only, read as
      // a signed number (AVX2 and AVX-512; the AVX level takes the product).
      const uint64_t s =
          PELX_HAS_AVX2 ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(p))) : p;
      if (s < k16M) return {16, w, false};
      if (s > k16M) return {16, w, m >= 64};
      uint64_t h = page_height(4, 58);
      h = h > 8 ? h & ~uint64_t{7} : h > 4 ? h & ~uint64_t{3} : h > 2 ? h & ~uint64_t{1} : h;
      if (E * lda * ps % 32768 == 0 && 8 * ps < h) h = 8 * ps;
      return {h, w, false};
    } else {
      const bool big = p > k16M || (p == k16M && ldb > 128 && m >= 64);
      return {big ? 16u : 8u, w, big && !PELX_FAMILY_AVX512 && ldb % 4 == 0};
    }
  }
}

// Register-block rows to the destination: streamed when asked and the row
// start is aligned to the register, else ordinary stores.
template <class T, int R>
[[gnu::always_inline]] inline void put_row(RowVec<T, R> r, T* to, bool stream) {
  if (stream && reinterpret_cast<uintptr_t>(to) % sizeof(RowVec<T, R>) == 0) {
    stream_store(r, to);
  } else {
    r.store_bytes(to);
  }
}

// One tile of h source rows and w columns: whole R x R blocks through
// registers, the rows and columns beyond them element by element.
template <class T, int R>
void tile(uint64_t h, uint64_t w, const T* src, int64_t lda, T* dst, int64_t ldb, bool stream) {
  const uint64_t hb = h / R * R, wb = w / R * R;
  for (uint64_t c = 0; c < wb; c += R) {
    for (uint64_t r = 0; r < hb; r += R) {
      if constexpr (R == 1) {
        move(at(dst, static_cast<int64_t>(c) * ldb + static_cast<int64_t>(r)),
             at(src, static_cast<int64_t>(r) * lda + static_cast<int64_t>(c)));
      } else {
        RowVec<T, R> x[R];
        load_block<T, R>(x, at(src, static_cast<int64_t>(r) * lda + static_cast<int64_t>(c)), lda);
        transpose_rows<T, R>(x);
        T* d = at(dst, static_cast<int64_t>(c) * ldb + static_cast<int64_t>(r));
        for (int k = 0; k < R; ++k) put_row<T, R>(x[k], at(d, k * ldb), stream);
      }
    }
    for (uint64_t j = c; j < c + R; ++j)
      for (uint64_t i = hb; i < h; ++i)
        move(at(dst, static_cast<int64_t>(j) * ldb + static_cast<int64_t>(i)),
             at(src, static_cast<int64_t>(i) * lda + static_cast<int64_t>(j)));
  }
  for (uint64_t i = 0; i < h; ++i)
    for (uint64_t j = wb; j < w; ++j)
      move(at(dst, static_cast<int64_t>(j) * ldb + static_cast<int64_t>(i)),
           at(src, static_cast<int64_t>(i) * lda + static_cast<int64_t>(j)));
}

// Alpha one, unit element strides, lda != 0.
template <class T>
void transpose_unit(uint64_t m, uint64_t n, const T* src, int64_t lda, T* dst, int64_t ldb) {
  if (m == 1) {
    for (uint64_t j = 0; j < n; ++j)
      move(at(dst, static_cast<int64_t>(j) * ldb), at(src, static_cast<int64_t>(j)));
    return;
  }
  if (n == 1) {
    for (uint64_t i = 0; i < m; ++i)
      move(at(dst, static_cast<int64_t>(i)), at(src, static_cast<int64_t>(i) * lda));
    return;
  }
  constexpr int R = PELX_LEVEL_IS_SSE42 ? 1 : kRegBlock<T>;
  // Small matrices and destinations off the register alignment: every
  // source column gathered into its destination row.
  if (!PELX_FAMILY_SSE && (m <= 4 || reinterpret_cast<uintptr_t>(dst) % kVectorBytes != 0)) {
    tile<T, 1>(m, n, src, lda, dst, ldb, false);
    return;
  }
  const Tiling t = plan_tiles<T>(m, static_cast<uint64_t>(lda), static_cast<uint64_t>(ldb));
  for (uint64_t c0 = 0; c0 < n; c0 += t.w) {
    const uint64_t w = n - c0 < t.w ? n - c0 : t.w;
    for (uint64_t r0 = 0; r0 < m; r0 += t.h) {
      const uint64_t h = m - r0 < t.h ? m - r0 : t.h;
      tile<T, R>(h, w, at(src, static_cast<int64_t>(r0) * lda + static_cast<int64_t>(c0)), lda,
                 at(dst, static_cast<int64_t>(c0) * ldb + static_cast<int64_t>(r0)), ldb, t.stream);
    }
  }
}

// ---- the four kernels ----

template <class T>
void kernel_n(uint64_t m, uint64_t n, Cx<T> a, const T* src, T* dst, View<T> v) {
  if (v.sa == 1 && v.sb == 1 && v.lda == static_cast<int64_t>(n) && v.ldb == static_cast<int64_t>(n) &&
      is_one(a)) {
    const uint64_t bytes = m * (2 * sizeof(T)) * n;
    copy_checked_memcpy(dst, bytes, src, bytes);
    return;
  }
  sweep<Op::kScale>(m, n, a, src, dst, v);
}

template <class T>
void kernel_r(uint64_t m, uint64_t n, Cx<T> a, const T* src, T* dst, View<T> v) {
  sweep<Op::kConjScale>(m, n, a, src, dst, v);
}

template <class T>
void kernel_t(uint64_t m, uint64_t n, Cx<T> a, const T* src, T* dst, View<T> v) {
  constexpr Fuse G = kFuseOf<T>;
  if (!is_one(a)) {
    transpose_rec<Op::kScale, G, G, Fuse::kXr>(m, n, a, src, dst, v);
  } else if (PELX_LEVEL_IS_SSE2 || PELX_LEVEL_IS_SSSE3 || v.sa != 1 || v.sb != 1 || v.lda == 0) {
    transpose_rec<Op::kMove, G, G, G>(m, n, a, src, dst, v);
  } else {
    transpose_unit(m, n, src, v.lda, dst, v.ldb);
  }
}

template <class T>
void kernel_c(uint64_t m, uint64_t n, Cx<T> a, const T* src, T* dst, View<T> v) {
  constexpr Fuse G = kFuseOf<T>;
  if (is_one(a)) {
    transpose_rec<Op::kConj, G, G, G>(m, n, a, src, dst, v);
  } else {
    transpose_rec<Op::kConjScale, G, Fuse::kXr, Fuse::kXr>(m, n, a, src, dst, v);
  }
}

// ---- selector and front end ----

using KernelD = void (*)(uint64_t, uint64_t, const double*, const double*, int64_t, int64_t, double*, int64_t,
                         int64_t);
using KernelS = void (*)(uint64_t, uint64_t, CopyAlphaS, const float*, int64_t, int64_t, float*, int64_t,
                         int64_t);

template <class K>
K pick(char letter, K n, K t, K r, K c) {
  switch (static_cast<unsigned char>(letter) & 0xDF) {
    case 'N':
      return n;
    case 'T':
      return t;
    case 'R':
      return r;
    case 'C':
      return c;
    default:
      return nullptr;
  }
}

// Lines and line length of the ordering; false for an unknown ordering.
inline bool lines_of(char ordering, uint64_t rows, uint64_t cols, uint64_t& m, uint64_t& n) {
  switch (static_cast<unsigned char>(ordering) & 0xDF) {
    case 'R':
      m = rows, n = cols;
      return true;
    case 'C':
      m = cols, n = rows;
      return true;
    default:
      return false;
  }
}

// The large route: both sides above 16 and more than 32 KiB of elements,
// the product formed modulo 2^64.
inline bool large_route(uint64_t rows, uint64_t cols, uint64_t element) {
  return rows > 16 && cols > 16 && rows * element * cols > 32768;
}

}  // namespace
}  // namespace matrix

using namespace matrix;

#define PELX_MATRIX_OOP_KERNEL(name, kernel, T, AlphaT)                                          \
  void name(uint64_t m, uint64_t n, AlphaT alpha, const T* src, int64_t lda, int64_t sa, T* dst, \
            int64_t ldb, int64_t sb) {                                                           \
    kernel<T>(m, n, read_alpha(alpha), src, dst, View<T>{lda, sa, ldb, sb});                     \
  }
PELX_MATRIX_OOP_KERNEL(copy_matrix_n_d, kernel_n, double, const double*)
PELX_MATRIX_OOP_KERNEL(copy_matrix_t_d, kernel_t, double, const double*)
PELX_MATRIX_OOP_KERNEL(copy_matrix_r_d, kernel_r, double, const double*)
PELX_MATRIX_OOP_KERNEL(copy_matrix_c_d, kernel_c, double, const double*)
PELX_MATRIX_OOP_KERNEL(copy_matrix_n_s, kernel_n, float, CopyAlphaS)
PELX_MATRIX_OOP_KERNEL(copy_matrix_t_s, kernel_t, float, CopyAlphaS)
PELX_MATRIX_OOP_KERNEL(copy_matrix_r_s, kernel_r, float, CopyAlphaS)
PELX_MATRIX_OOP_KERNEL(copy_matrix_c_s, kernel_c, float, CopyAlphaS)
#undef PELX_MATRIX_OOP_KERNEL

void copy_matrix_oop_select_d(char ordering, char letter, uint64_t rows, uint64_t cols, const double* alpha,
                              const double* src, int64_t lda, int64_t sa, double* dst, int64_t ldb,
                              int64_t sb) {
  const double a[2] = {alpha[0], alpha[1]};
  const KernelD k = pick<KernelD>(letter, copy_matrix_n_d, copy_matrix_t_d, copy_matrix_r_d, copy_matrix_c_d);
  uint64_t m, n;
  if (k == nullptr || !lines_of(ordering, rows, cols, m, n)) return;
  k(m, n, a, src, lda, sa, dst, ldb, sb);
}

void copy_matrix_oop_select_s(char ordering, char letter, uint64_t rows, uint64_t cols, CopyAlphaS alpha,
                              const float* src, int64_t lda, int64_t sa, float* dst, int64_t ldb,
                              int64_t sb) {
  const KernelS k = pick<KernelS>(letter, copy_matrix_n_s, copy_matrix_t_s, copy_matrix_r_s, copy_matrix_c_s);
  uint64_t m, n;
  if (k == nullptr || !lines_of(ordering, rows, cols, m, n)) return;
  k(m, n, alpha, src, lda, sa, dst, ldb, sb);
}

void copy_matrix_oop_d(char ordering, char letter, uint64_t rows, uint64_t cols, const double* alpha,
                       const double* src, int64_t lda, double* dst, int64_t ldb) {
  if (rows == 0 || cols == 0) return;
  const double a[2] = {alpha[0], alpha[1]};
  if (large_route(rows, cols, 16)) {
    desc_run_copy_transpose_d(ordering, letter, rows, cols, a, src, lda, 1, dst, ldb, 1);
  } else {
    copy_matrix_oop_select_d(ordering, letter, rows, cols, a, src, lda, 1, dst, ldb, 1);
  }
}

void copy_matrix_oop_s(char ordering, char letter, uint64_t rows, uint64_t cols, CopyAlphaS alpha,
                       const float* src, int64_t lda, float* dst, int64_t ldb) {
  if (rows == 0 || cols == 0) return;
  if (large_route(rows, cols, 8)) {
    desc_run_copy_transpose_s(ordering, letter, rows, cols, alpha, src, lda, 1, dst, ldb, 1);
  } else {
    copy_matrix_oop_select_s(ordering, letter, rows, cols, alpha, src, lda, 1, dst, ldb, 1);
  }
}

}  // namespace pelx::PELX_LEVEL_NS
