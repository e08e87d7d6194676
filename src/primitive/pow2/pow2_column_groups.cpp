// The four-column gathers and scatters of the out-of-cache power-of-two
// transforms at the 512-bit levels (one copy per AVX-512 level), both
// precisions and both storages from one template.
//
// The column phase of a split level of 2^s rows (R) of C columns takes four
// adjacent columns at a time. The gather multiplies element (k, 4g + c) by
// its entry of the level's multiplier matrix, stored in exactly the gather's
// order (group g, then row k, then c: four complex values, 64 bytes double,
// 32 bytes single, per row), and writes it as element k of column vector c;
// the four column vectors of R interleaved complex values lie one after the
// other in the work area, which is 64-byte aligned. The scatter copies them
// back; the exchange copies groups back and gathers the next ones in the
// same sweep over the rows, so each row is visited once per sweep. A call
// moves several adjacent groups when the caller's work area holds their
// column vectors, so that a row's visit moves a run of several lines. The
// rows lie a power of two apart, each on a page of its own: the lines of the
// rows two tiles on are fetched ahead. Interleaved data come out of and go
// back into interleaved storage; split data are read from and written to
// their two arrays, while their column vectors are interleaved like those of
// complex data.
//
// Four rows at a time: the 4 x 4 tile of the data and the tile of the
// multipliers become four column vectors of real and of imaginary parts by
// 4 x 4 transposes of 4-lane vectors (the real and imaginary parts of two
// complex values per vector for interleaved storage, four real parts for
// split storage), so every product is lane by lane. The product is the
// fused one of pow2_column_math.h: x.im w.im (forward) or x.re w.im rounded,
// the other product fused into the difference or sum. The moves touch only
// bits, so the result does not depend on how the tiles are moved.
#include <stdint.h>

#include "src/primitive/pow2/columns_api.h"
#include "src/primitive/pow2/pow2_column_math.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

#define PELX_COL_INLINE [[gnu::always_inline]] inline
#define PELX_COL_UNROLL _Pragma("GCC unroll 4")

template <class T>
using V4 = V<T, 4>;
template <class T>
using C4 = pow2_col::Cx<T, 4>;

// Rows kk = 0 .. 3 of four interleaved complex values at p + kk * stride as
// the four columns' vectors over the rows.
template <class T>
PELX_COL_INLINE void load_tile(const T* p, int64_t stride, C4<T>* col) {
  V4<T> a[4], b[4];
  PELX_COL_UNROLL
  for (int kk = 0; kk < 4; ++kk) {
    a[kk] = V4<T>::load(p + kk * stride);
    b[kk] = V4<T>::load(p + kk * stride + 4);
  }
  // a[kk] = (c0.re, c0.im, c1.re, c1.im) of row kk: transposed, a[j] holds
  // lane j of every row.
  transpose(a);
  transpose(b);
  col[0] = {a[0], a[1]};
  col[1] = {a[2], a[3]};
  col[2] = {b[0], b[1]};
  col[3] = {b[2], b[3]};
}

// The same tile from split storage: four real parts of row kk at
// re + kk * stride, four imaginary parts at im + kk * stride.
template <class T>
PELX_COL_INLINE void load_tile_split(const T* re, const T* im, int64_t stride, C4<T>* col) {
  V4<T> r[4], i[4];
  PELX_COL_UNROLL
  for (int kk = 0; kk < 4; ++kk) {
    r[kk] = V4<T>::load(re + kk * stride);
    i[kk] = V4<T>::load(im + kk * stride);
  }
  transpose(r);
  transpose(i);
  PELX_COL_UNROLL
  for (int c = 0; c < 4; ++c) col[c] = {r[c], i[c]};
}

// Rows ahead of the current four whose lines are fetched early: the rows lie
// a power of two apart, on pages of their own, where the processor's own
// prefetchers do not follow.
inline constexpr int64_t kRowsAhead = 8;

// Rows k0 .. k0 + 3 of the group at re (im) multiplied into registers: y[c]
// holds rows k0 .. k0 + 3 of column vector c.
template <bool Fwd, bool Split, class T>
PELX_COL_INLINE void gather_tile(const T* re, const T* im, int64_t stride, int64_t k0, const T* multipliers,
                                 C4<T>* y) {
  C4<T> x[4], w[4];
  if constexpr (Split) {
    load_tile_split(re + k0 * stride, im + k0 * stride, stride, x);
  } else {
    load_tile(re + k0 * stride, stride, x);
  }
  load_tile(multipliers + 8 * k0, 8, w);
  PELX_COL_UNROLL
  for (int c = 0; c < 4; ++c) y[c] = pow2_col::mul<Fwd>(x[c], w[c]);
}

// y[c] as rows k0 .. k0 + 3 of column vector c.
template <class T>
PELX_COL_INLINE void put_columns(T* columns, int32_t R, int64_t k0, const C4<T>* y) {
  PELX_COL_UNROLL
  for (int c = 0; c < 4; ++c) {
    V4<T> out[2];
    interleave(y[c].re, y[c].im, out);
    T* d = columns + 2 * (c * int64_t{R} + k0);
    out[0].store_aligned(d);
    out[1].store_aligned(d + 4);
  }
}

// Rows k0 .. k0 + 3 of the four column vectors as the rows of the group at
// re (im): after the transposes a[2 kk] and a[2 kk + 1] (b for rows k0 + 2
// and k0 + 3) are the real and imaginary parts of row k0 + kk over the four
// columns.
template <class T>
struct RowTile {
  V4<T> a[4], b[4];

  PELX_COL_INLINE void take(const T* columns, int32_t R, int64_t k0) {
    PELX_COL_UNROLL
    for (int c = 0; c < 4; ++c) {
      const T* s = columns + 2 * (c * int64_t{R} + k0);
      a[c] = V4<T>::load_aligned(s);
      b[c] = V4<T>::load_aligned(s + 4);
    }
    transpose(a);
    transpose(b);
  }
  template <bool Split>
  PELX_COL_INLINE void put(T* re, T* im, int64_t stride, int64_t k0) const {
    const V4<T> rows[8] = {a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]};
    PELX_COL_UNROLL
    for (int kk = 0; kk < 4; ++kk) {
      const int64_t at = (k0 + kk) * stride;
      if constexpr (Split) {
        rows[2 * kk].store(re + at);
        rows[2 * kk + 1].store(im + at);
      } else {
        V4<T> out[2];
        interleave(rows[2 * kk], rows[2 * kk + 1], out);
        out[0].store(re + at);
        out[1].store(re + at + 4);
      }
    }
  }
};

// The lines of `groups` groups at re (im) in rows k0 + kRowsAhead .. + 3,
// for reading or for writing.
template <bool Split, bool Write, class T>
PELX_COL_INLINE void prefetch_rows(const T* re, const T* im, int64_t stride, int64_t k0, int32_t R,
                                   int32_t groups) {
  if (k0 + kRowsAhead >= R) return;
  const int64_t run = int64_t{groups} * (Split ? 4 : 8);  // values of a row
  constexpr int64_t kLine = 64 / sizeof(T);
  PELX_COL_UNROLL
  for (int kk = 0; kk < 4; ++kk) {
    const int64_t at = (k0 + kRowsAhead + kk) * stride;
    for (int64_t v = 0; v < run; v += kLine) {
      __builtin_prefetch(re + at + v, Write ? 1 : 0, 3);
      if constexpr (Split) __builtin_prefetch(im + at + v, Write ? 1 : 0, 3);
    }
  }
}

// Group j of a call lies 4 j columns after the first: its values 4 j (split)
// or 8 j (interleaved) further in a row, its column vectors 8 j R values
// after the first group's, its multipliers 8 j R entries on.
template <bool Split, class T>
PELX_COL_INLINE T* group_at(T* p, int32_t j) {
  if constexpr (Split) {
    return p + 4 * int64_t{j};
  } else {
    return p == nullptr ? p : p + 8 * int64_t{j};
  }
}

template <bool Fwd, bool Split, class T>
void gather4(const T* re, const T* im, T* columns, int64_t C, int32_t R, int32_t groups,
             const T* multipliers) {
  const int64_t stride = Split ? C : 2 * C, block = 8 * int64_t{R};
  for (int64_t k0 = 0; k0 < R; k0 += 4) {
    prefetch_rows<Split, false>(re, im, stride, k0, R, groups);
    for (int32_t j = 0; j < groups; ++j) {
      C4<T> y[4];
      gather_tile<Fwd, Split>(group_at<Split>(re, j), group_at<Split>(im, j), stride, k0,
                              multipliers + j * block, y);
      put_columns(columns + j * block, R, k0, y);
    }
  }
}

template <bool Split, class T>
void scatter4(T* re, T* im, const T* columns, int64_t C, int32_t R, int32_t groups) {
  const int64_t stride = Split ? C : 2 * C, block = 8 * int64_t{R};
  for (int64_t k0 = 0; k0 < R; k0 += 4) {
    prefetch_rows<Split, true>(re, im, stride, k0, R, groups);
    for (int32_t j = 0; j < groups; ++j) {
      RowTile<T> t;
      t.take(columns + j * block, R, k0);
      t.template put<Split>(group_at<Split>(re, j), group_at<Split>(im, j), stride, k0);
    }
  }
}

// The scatter of `groups` groups at re (im) and the gather of as many groups
// after them in one sweep over the rows: each four rows' column values are
// read before the next groups' products take their place.
template <bool Fwd, bool Split, class T>
void exchange4(T* re, T* im, T* columns, int64_t C, int32_t R, int32_t groups, const T* multipliers) {
  const int64_t stride = Split ? C : 2 * C, block = 8 * int64_t{R};
  T* const next_re = group_at<Split>(re, groups);
  T* const next_im = group_at<Split>(im, groups);
  for (int64_t k0 = 0; k0 < R; k0 += 4) {
    prefetch_rows<Split, true>(re, im, stride, k0, R, groups);
    prefetch_rows<Split, false>(next_re, next_im, stride, k0, R, groups);
    for (int32_t j = 0; j < groups; ++j) {
      C4<T> y[4];
      gather_tile<Fwd, Split>(group_at<Split>(next_re, j), group_at<Split>(next_im, j), stride, k0,
                              multipliers + j * block, y);
      RowTile<T> t;
      t.take(columns + j * block, R, k0);
      t.template put<Split>(group_at<Split>(re, j), group_at<Split>(im, j), stride, k0);
      put_columns(columns + j * block, R, k0, y);
    }
  }
}

#undef PELX_COL_UNROLL
#undef PELX_COL_INLINE

}  // namespace

#define PELX_DEFINE_COLUMN_GROUPS(T)                                                                      \
  void pow2_column_gather4_fwd(const T* data, T* columns, int64_t C, int32_t R, int32_t groups,           \
                               const T* multipliers) {                                                    \
    gather4<true, false>(data, static_cast<const T*>(nullptr), columns, C, R, groups, multipliers);       \
  }                                                                                                       \
  void pow2_column_gather4_bwd(const T* data, T* columns, int64_t C, int32_t R, int32_t groups,           \
                               const T* multipliers) {                                                    \
    gather4<false, false>(data, static_cast<const T*>(nullptr), columns, C, R, groups, multipliers);      \
  }                                                                                                       \
  void pow2_column_gather4_split_fwd(const T* re, const T* im, T* columns, int64_t C, int32_t R,          \
                                     int32_t groups, const T* multipliers) {                              \
    gather4<true, true>(re, im, columns, C, R, groups, multipliers);                                      \
  }                                                                                                       \
  void pow2_column_gather4_split_bwd(const T* re, const T* im, T* columns, int64_t C, int32_t R,          \
                                     int32_t groups, const T* multipliers) {                              \
    gather4<false, true>(re, im, columns, C, R, groups, multipliers);                                     \
  }                                                                                                       \
  void pow2_column_scatter4(T* data, const T* columns, int64_t C, int32_t R, int32_t groups) {            \
    scatter4<false>(data, static_cast<T*>(nullptr), columns, C, R, groups);                               \
  }                                                                                                       \
  void pow2_column_scatter4_split(T* re, T* im, const T* columns, int64_t C, int32_t R, int32_t groups) { \
    scatter4<true>(re, im, columns, C, R, groups);                                                        \
  }                                                                                                       \
  void pow2_column_exchange4_fwd(T* data, T* columns, int64_t C, int32_t R, int32_t groups,               \
                                 const T* multipliers) {                                                  \
    exchange4<true, false>(data, static_cast<T*>(nullptr), columns, C, R, groups, multipliers);           \
  }                                                                                                       \
  void pow2_column_exchange4_bwd(T* data, T* columns, int64_t C, int32_t R, int32_t groups,               \
                                 const T* multipliers) {                                                  \
    exchange4<false, false>(data, static_cast<T*>(nullptr), columns, C, R, groups, multipliers);          \
  }                                                                                                       \
  void pow2_column_exchange4_split_fwd(T* re, T* im, T* columns, int64_t C, int32_t R, int32_t groups,    \
                                       const T* multipliers) {                                            \
    exchange4<true, true>(re, im, columns, C, R, groups, multipliers);                                    \
  }                                                                                                       \
  void pow2_column_exchange4_split_bwd(T* re, T* im, T* columns, int64_t C, int32_t R, int32_t groups,    \
                                       const T* multipliers) {                                            \
    exchange4<false, true>(re, im, columns, C, R, groups, multipliers);                                   \
  }

PELX_DEFINE_COLUMN_GROUPS(double)
PELX_DEFINE_COLUMN_GROUPS(float)
#undef PELX_DEFINE_COLUMN_GROUPS

}  // namespace pelx::PELX_LEVEL_NS
