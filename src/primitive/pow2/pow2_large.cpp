// The out-of-cache power-of-two transforms of every level: complex and split
// storage, double and single, from one template over the element type and
// the storage.
//
// A transform of n = 2^order points is a radix-2 decimation-in-time FFT in
// four phases:
//   1. bit reversal of the whole array (of each array, split). At the
//      128-bit and 256-bit levels: below the level's tile order through the
//      bit-reversal table, from it by square tiles of 2^b x 2^b elements
//      gathered into the work area, reversed there and exchanged with their
//      partner tiles; out of place, complex data are permuted straight from
//      the source below the copy threshold and copied in chunks, then
//      permuted in place, from it; split arrays are always permuted straight
//      from the source (below the tile order the SSE2 and SSSE3 levels copy
//      first). At the 512-bit levels: register tiles of 128-byte rows
//      exchanged with their partner tiles in place, or read from the
//      partner tiles of the source (pow2_tile_reverse.h);
//   2. split: 2^s rows of C = 2^(order - s) contiguous elements, s from the
//      level's split table (pow2_split.h);
//   3. rows: every row holds the bit-reversed order of a decimated
//      sub-sequence; the row kernel transforms it, or the same split runs
//      one depth further when the row is above the leaf limit. Each leaf row
//      is scaled right after its kernel, so every element is scaled once.
//      The complex row kernels of the 128-bit and 256-bit levels leave the
//      blocked split layout of their column passes; the block kernels of the
//      512-bit levels (pow2_block_kernels.cpp) leave natural storage;
//   4. columns. At the 128-bit and 256-bit levels f adjacent columns of all
//      rows are gathered into the work area as one block, run through the
//      column passes (pow2_columns.cpp) with the depth's column twiddles,
//      read front to back by one cursor across the groups, and scattered
//      back; the top scatter of complex data turns the blocked split layout
//      back into interleaved values. At the 512-bit levels four adjacent
//      columns at a time are multiplied by the depth's multiplier matrix
//      while they are gathered into four contiguous column vectors
//      (pow2_column_groups.cpp), each vector goes through the complex block
//      kernel of 2^s points with the depth's column-transform table, and the
//      four are copied back in the same sweep over the rows that gathers the
//      next four.
// Offsets are 64-bit: an array of order 27 holds 2 GiB.
#include <stdint.h>

#include <type_traits>

#include "src/primitive/pow2/columns_api.h"
#include "src/primitive/pow2/pow2_kernels.h"
#include "src/primitive/pow2/pow2_split.h"
#include "src/primitive/prim_spec.h"
#include "src/primitive/prim_vector.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Out of place, complex orders from this one on are copied first, in chunks
// of kChunkBytes, and then permuted in place (128-bit and 256-bit levels).
inline constexpr int32_t kCopyThreshold = PELX_LEVEL_IS_SSE2 || PELX_LEVEL_IS_SSSE3 ? 22 : 23;
// Below the tile order the split arrays are copied and then permuted in
// place at these levels, and permuted by a copying reversal at the others.
inline constexpr bool kSplitCopyFirst = PELX_LEVEL_IS_SSE2 || PELX_LEVEL_IS_SSSE3;

// The permutations of one precision: whole complex elements, the elements
// of one split array, and at the 128-bit and 256-bit levels the tile
// reversals and the chunk of the copy before an in-place permutation.
template <class T>
struct Prec;
template <>
struct Prec<double> {
  using Spec = Pow2Spec;
  static constexpr auto complex_inplace = pow2_bitrev_inplace_e16;
  static constexpr auto complex_copy = pow2_bitrev_copy_e16;
#if !PELX_FAMILY_AVX512
  static constexpr int64_t kChunkBytes = int64_t{PELX_LEVEL_IS_SSE2 || PELX_LEVEL_IS_SSSE3 ? 64 : 128} << 20;
  static constexpr auto array_inplace = pow2_bitrev_inplace_e8_d;
  static constexpr auto array_copy = pow2_bitrev_copy_e8_d;
  static constexpr auto complex_tile = pow2_bitrev_tile_e16;
  static constexpr auto array_tile = pow2_bitrev_tile_e8_d;
#else
  static constexpr auto array_inplace = pow2_bitrev_inplace_e8;
  static constexpr auto array_copy = pow2_bitrev_copy_e8;
#endif
};
template <>
struct Prec<float> {
  using Spec = Pow2SpecS;
  static constexpr auto complex_inplace = pow2_bitrev_inplace_e8;
  static constexpr auto complex_copy = pow2_bitrev_copy_e8;
  static constexpr auto array_inplace = pow2_bitrev_inplace_e4;
  static constexpr auto array_copy = pow2_bitrev_copy_e4;
#if !PELX_FAMILY_AVX512
  static constexpr int64_t kChunkBytes = int64_t{PELX_LEVEL_IS_SSE2 || PELX_LEVEL_IS_SSSE3 ? 32 : 64} << 20;
  static constexpr auto complex_tile = pow2_bitrev_tile_e8;
  static constexpr auto array_tile = pow2_bitrev_tile_e4;
#endif
};

// ---- phase 1: bit reversal ----

#if !PELX_FAMILY_AVX512
// The tiles of the split-form swap-pair list: 2^b rows of 2^b elements,
// rows 2^(order-b) elements apart, tile i starting at element i * 2^b; the
// tile that belongs at position i starts at element offsets[i]. An element
// is `scalars` values of T (2: complex, 1: one split array); the block moves
// count units of two values.
template <class T>
struct Tiles {
  int32_t order, b;
  int64_t scalars;
  const int32_t* offsets;  // the block-offset table, then the list
  void (*kernel)(void*, int32_t, const int32_t*);

  int64_t count() const { return int64_t{1} << (order - 2 * b); }
  const int32_t* list() const { return offsets + count(); }
  int32_t stride() const { return static_cast<int32_t>(((int64_t{1} << (order - b)) * scalars) / 2); }
  int32_t rows() const { return 1 << b; }
  int32_t row_units() const { return static_cast<int32_t>(((int64_t{1} << b) * scalars) / 2); }
  T* tile_b(T* a) const { return a + (int64_t{1} << (2 * b)) * scalars; }

  // Gathers the tile at element `at` and reverses it inside.
  void take(const T* data, int64_t at, T* buf) const {
    pow2_gather_block(data + at * scalars, buf, stride(), rows(), row_units());
    kernel(buf, 1 << (2 * b), list());
  }
  void give(T* data, int64_t at, const T* buf) const {
    pow2_scatter_block(data + at * scalars, buf, stride(), rows(), row_units(), 0);
  }
  // Each pair of partner tiles is exchanged once, at the smaller position.
  void inplace(T* data, T* work) const {
    T* a = work;
    T* bb = tile_b(work);
    for (int64_t i = 0; i < count(); ++i) {
      const int64_t p = i << b, q = offsets[i];
      if (p < q) {
        take(data, p, a);
        take(data, q, bb);
        give(data, q, a);
        give(data, p, bb);
      } else if (p == q) {
        take(data, p, a);
        give(data, p, a);
      }
    }
  }
  // The source read in permuted tile order, the destination written in order.
  void copy(const T* src, T* dst, T* work) const {
    for (int64_t i = 0; i < count(); ++i) {
      take(src, offsets[i], work);
      give(dst, i << b, work);
    }
  }
};

template <class T>
void permute_complex(const typename Prec<T>::Spec* spec, const T* in, T* out, int32_t order, T* work) {
  const int64_t n = int64_t{1} << order;
  if (order < kPow2TileOrder<T>) {
    if (in == out) {
      Prec<T>::complex_inplace(out, static_cast<int32_t>(n), spec->bitrev_table);
    } else {
      Prec<T>::complex_copy(in, out, static_cast<int32_t>(n), spec->bitrev_table);
    }
    return;
  }
  const Tiles<T> tiles{order, kPow2TileWidth<T>, 2, spec->bitrev_table, Prec<T>::complex_tile};
  if (in == out) {
    tiles.inplace(out, work);
  } else if (order < kCopyThreshold) {
    tiles.copy(in, out, work);
  } else {
    const int64_t bytes = n * 2 * static_cast<int64_t>(sizeof(T));
    const int64_t chunk = Prec<T>::kChunkBytes;
    for (int64_t k = 0; k * chunk < bytes; ++k) {
      const int64_t piece = bytes - k * chunk < chunk ? bytes - k * chunk : chunk;
      prim_copy_words(reinterpret_cast<const unsigned char*>(in) + k * chunk,
                      reinterpret_cast<unsigned char*>(out) + k * chunk, static_cast<int32_t>(piece));
    }
    tiles.inplace(out, work);
  }
}

template <class T>
void permute_array(const typename Prec<T>::Spec* spec, const T* in, T* out, int32_t order, T* work) {
  const int64_t n = int64_t{1} << order;
  if (order < kPow2TileOrder<T>) {
    if (in == out) {
      Prec<T>::array_inplace(out, static_cast<int32_t>(n), spec->bitrev_table);
    } else if (kSplitCopyFirst) {
      prim_copy_words(in, out, static_cast<int32_t>(n * static_cast<int64_t>(sizeof(T))));
      Prec<T>::array_inplace(out, static_cast<int32_t>(n), spec->bitrev_table);
    } else {
      Prec<T>::array_copy(in, out, static_cast<int32_t>(n), spec->bitrev_table);
    }
    return;
  }
  const Tiles<T> tiles{order, kPow2TileWidth<T>, 1, spec->bitrev_table, Prec<T>::array_tile};
  if (in == out) {
    tiles.inplace(out, work);
  } else {
    tiles.copy(in, out, work);
  }
}
#else
// The whole array in place, or from the source, by the level's bit-reversal
// kernels (register tiles; the whole-form swap-pair list below a tile's
// square).
template <class T, class Inplace, class Copy>
void permute_whole(const T* in, T* out, int32_t order, const int32_t* list, Inplace inplace, Copy copy) {
  const int32_t n = static_cast<int32_t>(int64_t{1} << order);
  if (in == out) {
    inplace(out, n, list);
  } else {
    copy(in, out, n, list);
  }
}
template <class T>
void permute_complex(const typename Prec<T>::Spec* spec, const T* in, T* out, int32_t order, T*) {
  permute_whole(in, out, order, spec->bitrev_table, Prec<T>::complex_inplace, Prec<T>::complex_copy);
}
template <class T>
void permute_array(const typename Prec<T>::Spec* spec, const T* in, T* out, int32_t order, T*) {
  permute_whole(in, out, order, spec->bitrev_table, Prec<T>::array_inplace, Prec<T>::array_copy);
}
#endif

// ---- phases 2 to 4: one split level ----

// The row kernels of one precision: double rows, single rows (the column
// kernels of the single engine at the 128-bit and 256-bit levels; the block
// kernels at the 512-bit levels).
#if !PELX_FAMILY_AVX512
inline void row_kernel(bool fwd, double* data, int64_t n, const double* tw, void* work) {
  (fwd ? pow2_large_row_fwd : pow2_large_row_bwd)(data, n, tw, work, 0);
}
inline void row_kernel(bool fwd, float* data, int64_t n, const float* tw, void* work) {
  (fwd ? pow2_large_column_fwd : pow2_large_column_bwd)(data, n, tw, work, 0);
}
inline void row_kernel(bool fwd, double* re, double* im, int64_t n, const double* tw, void* work) {
  (fwd ? pow2_large_row_split_fwd : pow2_large_row_split_bwd)(re, im, n, tw, work);
}
inline void row_kernel(bool fwd, float* re, float* im, int64_t n, const float* tw, void* work) {
  (fwd ? pow2_large_column_split_fwd : pow2_large_column_split_bwd)(re, im, n, tw, work);
}
#else
inline void row_kernel(bool fwd, double* data, int64_t n, const double* tw, void* work) {
  (fwd ? pow2_block_fwd : pow2_block_bwd)(data, n, tw, work);
}
inline void row_kernel(bool fwd, float* data, int64_t n, const float* tw, void* work) {
  (fwd ? pow2_large_first_pass : pow2_large_first_pass_bwd)(data, n, tw, work);
}
inline void row_kernel(bool fwd, double* re, double* im, int64_t n, const double* tw, void* work) {
  (fwd ? pow2_block_split_fwd : pow2_block_split_bwd)(re, im, n, tw, work);
}
inline void row_kernel(bool fwd, float* re, float* im, int64_t n, const float* tw, void* work) {
  (fwd ? pow2_large_first_pass_split : pow2_large_first_pass_split_bwd)(re, im, n, tw, work);
}
#endif

// One leaf row: the row kernel of the direction, then the scale.
template <class T, bool Fwd, bool Split>
void leaf_row(const typename Prec<T>::Spec* spec, T* re, T* im, int64_t len, void* work) {
  if constexpr (Split) {
    row_kernel(Fwd, re, im, len, spec->incache_twiddles, work);
  } else {
    row_kernel(Fwd, re, len, spec->incache_twiddles, work);
  }
  if ((Fwd ? spec->fwd_scaled : spec->bwd_scaled) != 0) {
    if constexpr (Split) {
      prim_scale(spec->scale, re, static_cast<int32_t>(len));
      prim_scale(spec->scale, im, static_cast<int32_t>(len));
    } else {
      prim_scale(spec->scale, re, static_cast<int32_t>(2 * len));
    }
  }
}

// The column phase of the 128-bit and 256-bit levels: blocks of f adjacent
// columns of all rows through the column passes.
template <class T, bool Fwd, bool Split>
void column_blocks(const typename Prec<T>::Spec* spec, T* re, T* im, int32_t depth, int32_t order,
                   int32_t rows, int32_t cols, T* block) {
#if !PELX_FAMILY_AVX512
  const int32_t s = kPow2Split<T>.split_bits[order], f = 1 << (kPow2Split<T>.block_log2[order] - s);
  const T* cursor = spec->level_twiddles[depth];
  for (int64_t c0 = 0; c0 < cols; c0 += f) {
    if constexpr (Split) {
      pow2_gather_block_split(re + c0, im + c0, block, cols, rows, f);
    } else {
      pow2_gather_block(re + 2 * c0, block, cols, rows, f);
    }
    if constexpr (Fwd) {
      cursor = pow2_column_block_fwd(block, s, f, cursor);
    } else {
      cursor = pow2_column_block_bwd(block, s, f, cursor);
    }
    if constexpr (Split) {
      pow2_scatter_block_split(re + c0, im + c0, block, cols, rows, f);
    } else {
      pow2_scatter_block(re + 2 * c0, block, cols, rows, f, depth == 0 ? 1 : 0);
    }
  }
#else
  (void)spec, (void)re, (void)im, (void)depth, (void)order, (void)rows, (void)cols, (void)block;
#endif
}

// The column phase of the 512-bit levels: four adjacent columns at a time,
// multiplied while gathered into four column vectors of 2^s = rows values
// in the work area, each transformed by the complex block kernel (in place:
// the vectors are 64-byte aligned), and copied back. As many adjacent groups
// of four as the work area holds (up to kSweepGroups) go through one sweep
// over the rows, and the copy of those groups shares its sweep with the
// gather of the next ones. The multiplier matrix is read front to back,
// 4 rows entries per group.
inline constexpr int64_t kSweepGroups = 8;

template <class T, bool Fwd, bool Split>
void column_groups(const typename Prec<T>::Spec* spec, T* re, T* im, int32_t depth, int32_t rows,
                   int32_t cols, T* columns) {
#if PELX_FAMILY_AVX512
  const T* cursor = spec->level_twiddles[depth];
  const T* table = spec->level_fft_twiddles[depth];
  const int64_t per_group = 8 * int64_t{rows};
  int32_t groups = 1;
  while (groups < kSweepGroups && 2 * groups <= cols / 4 &&
         2 * groups * per_group * int64_t{sizeof(T)} <= spec->work_size)
    groups *= 2;
  if constexpr (Split && Fwd) {
    pow2_column_gather4_split_fwd(re, im, columns, cols, rows, groups, cursor);
  } else if constexpr (Split) {
    pow2_column_gather4_split_bwd(re, im, columns, cols, rows, groups, cursor);
  } else if constexpr (Fwd) {
    pow2_column_gather4_fwd(re, columns, cols, rows, groups, cursor);
  } else {
    pow2_column_gather4_bwd(re, columns, cols, rows, groups, cursor);
  }
  const int64_t sweep = 4 * int64_t{groups};
  for (int64_t c0 = 0; c0 < cols; c0 += sweep) {
    for (int64_t c = 0; c < sweep; ++c) row_kernel(Fwd, columns + 2 * c * rows, rows, table, nullptr);
    cursor += groups * per_group;
    if (c0 + sweep < cols) {
      if constexpr (Split && Fwd) {
        pow2_column_exchange4_split_fwd(re + c0, im + c0, columns, cols, rows, groups, cursor);
      } else if constexpr (Split) {
        pow2_column_exchange4_split_bwd(re + c0, im + c0, columns, cols, rows, groups, cursor);
      } else if constexpr (Fwd) {
        pow2_column_exchange4_fwd(re + 2 * c0, columns, cols, rows, groups, cursor);
      } else {
        pow2_column_exchange4_bwd(re + 2 * c0, columns, cols, rows, groups, cursor);
      }
    } else if constexpr (Split) {
      pow2_column_scatter4_split(re + c0, im + c0, columns, cols, rows, groups);
    } else {
      pow2_column_scatter4(re + 2 * c0, columns, cols, rows, groups);
    }
  }
#else
  (void)spec, (void)re, (void)im, (void)depth, (void)rows, (void)cols, (void)columns;
#endif
}

// The transform of the 2^order bit-reversed elements at re (complex: re
// holds interleaved values, im is unused; split: re and im) at split depth
// `Depth`. Complex data leave in interleaved storage at depth 0 and, at the
// 128-bit and 256-bit levels, in the blocked split layout deeper down; split
// data stay in split storage. The
// depth is a template parameter bounded by the spec's column tables, so that
// the recursion the split table allows is all that gets instantiated.
template <class T, bool Fwd, bool Split, int Depth>
void split_level(const typename Prec<T>::Spec* spec, T* re, T* im, int32_t order, void* work) {
  constexpr int kDepths = static_cast<int>(std::extent_v<decltype(Prec<T>::Spec::level_twiddles)>);
  static_assert(Depth < kDepths);
  constexpr int32_t depth = Depth;
  const int32_t s = kPow2Split<T>.split_bits[order], inner = order - s;
  const int32_t rows = 1 << s, cols = 1 << inner;
  const int64_t row_values = Split ? int64_t{cols} : 2 * int64_t{cols};
  for (int64_t q = 0; q < rows; ++q) {
    T* row_re = re + q * row_values;
    T* row_im = Split ? im + q * row_values : nullptr;
    if constexpr (Depth + 1 < kDepths) {
      if (inner > kPow2Large<T>.leaf_limit) {
        split_level<T, Fwd, Split, Depth + 1>(spec, row_re, row_im, inner, work);
        continue;
      }
    }
    leaf_row<T, Fwd, Split>(spec, row_re, row_im, cols, work);
  }
  if constexpr (kPow2LargeWide) {
    column_groups<T, Fwd, Split>(spec, re, im, depth, rows, cols, static_cast<T*>(work));
  } else {
    column_blocks<T, Fwd, Split>(spec, re, im, depth, order, rows, cols, static_cast<T*>(work));
  }
}

template <class T, bool Fwd>
void large_complex(const typename Prec<T>::Spec* spec, const T* in, T* out, int32_t order, void* work) {
  permute_complex<T>(spec, in, out, order, static_cast<T*>(work));
  split_level<T, Fwd, false, 0>(spec, out, nullptr, order, work);
}

template <class T, bool Fwd>
void large_split(const typename Prec<T>::Spec* spec, const T* in_re, const T* in_im, T* out_re, T* out_im,
                 int32_t order, void* work) {
  permute_array<T>(spec, in_re, out_re, order, static_cast<T*>(work));
  permute_array<T>(spec, in_im, out_im, order, static_cast<T*>(work));
  split_level<T, Fwd, true, 0>(spec, out_re, out_im, order, work);
}

}  // namespace

void pow2_large_fwd(const Pow2Spec* spec, const double* in, double* out, int32_t order, void* work) {
  large_complex<double, true>(spec, in, out, order, work);
}
void pow2_large_bwd(const Pow2Spec* spec, const double* in, double* out, int32_t order, void* work) {
  large_complex<double, false>(spec, in, out, order, work);
}
void pow2_large_split_fwd(const Pow2Spec* spec, const double* in_re, const double* in_im, double* out_re,
                          double* out_im, int32_t order, void* work) {
  large_split<double, true>(spec, in_re, in_im, out_re, out_im, order, work);
}
void pow2_large_split_bwd(const Pow2Spec* spec, const double* in_re, const double* in_im, double* out_re,
                          double* out_im, int32_t order, void* work) {
  large_split<double, false>(spec, in_re, in_im, out_re, out_im, order, work);
}
void pow2_large_fwd(const Pow2SpecS* spec, const float* in, float* out, int32_t order, void* work) {
  large_complex<float, true>(spec, in, out, order, work);
}
void pow2_large_bwd(const Pow2SpecS* spec, const float* in, float* out, int32_t order, void* work) {
  large_complex<float, false>(spec, in, out, order, work);
}
void pow2_large_split_fwd(const Pow2SpecS* spec, const float* in_re, const float* in_im, float* out_re,
                          float* out_im, int32_t order, void* work) {
  large_split<float, true>(spec, in_re, in_im, out_re, out_im, order, work);
}
void pow2_large_split_bwd(const Pow2SpecS* spec, const float* in_re, const float* in_im, float* out_re,
                          float* out_im, int32_t order, void* work) {
  large_split<float, false>(spec, in_re, in_im, out_re, out_im, order, work);
}

}  // namespace pelx::PELX_LEVEL_NS
