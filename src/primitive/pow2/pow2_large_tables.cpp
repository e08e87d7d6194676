// Sizing and tables of the out-of-cache power-of-two transforms of both
// precisions (one copy per level).
//
// The table area of an out-of-cache spec holds, in address order: the
// permutation table of the whole order, the in-cache twiddle table of the
// innermost order, then per split level from the innermost outwards the
// level's column data. At the 128/256-bit levels that is the column
// twiddles, stored in exactly the order in which the column passes consume
// them; at the 512-bit levels it is the twiddle table of the level's 2^T-point
// column transforms followed by the multiplier of every element. Every value
// is a sine-table entry copied with sign flips only, so equal angles are
// bit-identical in every table; nothing here evaluates a trigonometric
// function.
//
// The byte counts are 64-bit and exact; an order outside the level's
// out-of-cache range gets -1 counts, which the spec init refuses.
#include <stdint.h>

#include "src/primitive/pow2/pow2_kernels.h"
#include "src/primitive/pow2/pow2_split.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
struct Prec;
template <>
struct Prec<double> {
  using Spec = Pow2Spec;
#if PELX_FAMILY_AVX512
  static void bitrev_row(void* row, int32_t m, const int32_t* list) { pow2_bitrev_inplace_e16(row, m, list); }
#endif
};
template <>
struct Prec<float> {
  using Spec = Pow2SpecS;
#if PELX_FAMILY_AVX512
  static void bitrev_row(void* row, int32_t m, const int32_t* list) { pow2_bitrev_inplace_e8(row, m, list); }
#endif
};

unsigned char* bytes(void* p) { return static_cast<unsigned char*>(p); }

// cos(theta) - i*sin(theta) for theta = 2*pi*M/2^a (0 <= M < 2^a) from the
// quarter-wave sine table of order a (q = 2^a/4): each quadrant includes its
// upper end, and a negated entry has its sign bit flipped (angle 0 gives
// 1.0 and -0.0).
template <class T>
inline void twiddle(const T* sine, int64_t q, int64_t m, T* re, T* im) {
  if (m <= q) {
    *re = sine[q - m];
    *im = -sine[m];
  } else if (m <= 2 * q) {
    *re = -sine[m - q];
    *im = -sine[2 * q - m];
  } else if (m <= 3 * q) {
    *re = -sine[3 * q - m];
    *im = sine[m - 2 * q];
  } else {
    *re = sine[m - 3 * q];
    *im = sine[4 * q - m];
  }
}

#if !PELX_FAMILY_AVX512
// Column twiddles of one split level of order o (128/256-bit levels). With
// T column bits, d = o - T, N2 = 2^d columns and B columns per block, the
// column stages over the T bits are radix 8 except where 2, 4 or 6 bits are
// left (radix 4; 2 bits left: the final radix-4 stage, which stores legs 1
// and 2 of the first half of its groups only). The twiddle of column c,
// group k and leg j of a radix-R stage after stages of radix product S is
// exp(-2*pi*i*j*(k*N2 + c)/(N2*S*R)). Storage: block by block; inside a
// block stage by stage; inside a stage by group; inside a group by vector
// group of V adjacent columns; inside that by leg; each leg as V real parts,
// then V imaginary parts.
template <class T>
void write_column_twiddles(T* dst, int32_t o, const T* sine, int32_t sine_order) {
  constexpr int64_t kV = kVectorBytes / static_cast<int64_t>(sizeof(T));
  const int32_t t = kPow2Split<T>.split_bits[o], d = o - t;
  const int64_t n2 = int64_t{1} << d, cols = int64_t{1} << (kPow2Split<T>.block_log2[o] - t);
  const int64_t q = (int64_t{1} << sine_order) / 4;
  T* p = dst;
  for (int64_t first = 0; first < n2; first += cols) {
    int32_t left = t, done = 0;  // column bits not yet consumed / consumed (S = 2^done)
    while (left > 0) {
      const int32_t bits = (left == 2 || left == 4 || left == 6) ? 2 : 3;
      const bool final = left == 2;
      const int64_t groups = final ? (int64_t{1} << done) / 2 : int64_t{1} << done;
      const int64_t legs = final ? 2 : (int64_t{1} << bits) - 1;
      // M = j*(k*N2 + c) * 2^a / (N2*S*R): a power-of-two factor.
      const int32_t shift = sine_order - d - done - bits;
      for (int64_t k = 0; k < groups; ++k) {
        for (int64_t c0 = first; c0 < first + cols; c0 += kV) {
          for (int64_t j = 1; j <= legs; ++j) {
            for (int64_t v = 0; v < kV; ++v) {
              twiddle(sine, q, (j * (k * n2 + c0 + v)) << shift, &p[v], &p[kV + v]);
            }
            p += 2 * kV;
          }
        }
      }
      done += bits;
      left -= bits;
    }
  }
}
#else
// Multipliers of one split level of order o (512-bit levels), m = 2^T,
// N2 = 2^(o-T): for each group of four adjacent columns, for each t < m, the
// four values exp(-2*pi*i*c*rev_T(t)/2^o) of the group's columns as (re, im)
// pairs. Each column's row of m values is assembled in natural order in the
// scratch area, put into bit-reversed order by the in-place bit reversal
// driven by the swap-pair list of order T (built behind the four rows), and
// the four rows are then interleaved into the table.
template <class T>
void write_multipliers(T* dst, int32_t o, const T* sine, int32_t sine_order, void* scratch) {
  const int32_t t = kPow2Split<T>.split_bits[o];
  const int64_t m = int64_t{1} << t, n2 = int64_t{1} << (o - t);
  const int64_t q = (int64_t{1} << sine_order) / 4;
  const int32_t shift = sine_order - o;
  T* rows = static_cast<T*>(scratch);  // row r at rows + 2*m*r
  int32_t* list = reinterpret_cast<int32_t*>(rows + 8 * m);
  pow2_build_swap_pairs(t, list);
  T* p = dst;
  for (int64_t g = 0; g < n2 / 4; ++g) {
    for (int64_t r = 0; r < 4; ++r) {
      T* row = rows + 2 * m * r;
      const int64_t c = 4 * g + r;
      for (int64_t i = 0; i < m; ++i) twiddle(sine, q, (c * i) << shift, &row[2 * i], &row[2 * i + 1]);
      Prec<T>::bitrev_row(row, static_cast<int32_t>(m), list);
    }
    for (int64_t i = 0; i < m; ++i) {
      for (int64_t r = 0; r < 4; ++r) {
        p[0] = rows[2 * m * r + 2 * i];
        p[1] = rows[2 * m * r + 2 * i + 1];
        p += 2;
      }
    }
  }
}
#endif

void raise_work(int32_t* work_size, int64_t bytes) {
  if (bytes > *work_size) *work_size = static_cast<int32_t>(bytes);
}

template <class T>
void* build_level(typename Prec<T>::Spec* spec, int32_t o, const T* sine, int32_t sine_order, int32_t depth,
                  void* cursor, void* scratch) {
  const Pow2LargeLevel& lv = kPow2Large<T>;
  const int64_t e = lv.elem_bytes;
  const int32_t t = kPow2Split<T>.split_bits[o], d = o - t;
  void* w;
  if (d <= lv.leaf_limit) {
    spec->incache_twiddles = static_cast<T*>(cursor);
    w = pow2_build_twiddles(d, sine, sine_order, cursor);
    spec->work_size = static_cast<int32_t>((e * (int64_t{1} << d) + 63) / 64 * 64);
  } else {
    w = build_level<T>(spec, d, sine, sine_order, depth + 1, cursor, scratch);
  }
#if !PELX_FAMILY_AVX512
  (void)scratch;
  spec->level_twiddles[depth] = static_cast<T*>(w);
  write_column_twiddles<T>(static_cast<T*>(w), o, sine, sine_order);
  raise_work(&spec->work_size, e * (int64_t{1} << kPow2Split<T>.block_log2[o]));
  return bytes(w) + e * (int64_t{1} << o) / 2;
#else
  const int64_t m = int64_t{1} << t;
  spec->level_fft_twiddles[depth] = static_cast<T*>(w);
  T* w2 = static_cast<T*>(pow2_build_twiddles(t, sine, sine_order, w));
  spec->level_twiddles[depth] = w2;
  write_multipliers<T>(w2, o, sine, sine_order, scratch);
  raise_work(&spec->work_size, 4 * e * m);
  return bytes(w2) + e * (int64_t{1} << o);
#endif
}

template <class T>
void* build_large(typename Prec<T>::Spec* spec, int32_t order, const T* sine, int32_t sine_order, void* area,
                  void* scratch) {
#if !PELX_FAMILY_AVX512
  const bool tiles = order >= kPow2TileOrder<T>;
  void* cursor =
      tiles ? pow2_build_swap_pairs(order, kPow2TileWidth<T>, area) : pow2_build_bitrev_table(order, area);
  void* end = build_level<T>(spec, order, sine, sine_order, 0, cursor, scratch);
  if (tiles) raise_work(&spec->work_size, kPow2TileWork<T>);
  return end;
#else
  void* cursor = pow2_build_swap_pairs(order, area);
  return build_level<T>(spec, order, sine, sine_order, 0, cursor, scratch);
#endif
}

void put(const Pow2LargeSizes& s, int64_t* table_bytes, int64_t* scratch_bytes, int64_t* work_bytes) {
  *table_bytes = s.table_bytes;
  *scratch_bytes = s.scratch_bytes;
  *work_bytes = s.work_bytes;
}

}  // namespace

template <class T>
void pow2_compute_large_sizes(int32_t order, int64_t* table_bytes, int64_t* scratch_bytes,
                              int64_t* work_bytes) {
  put(pow2_large_sizes<T>(order), table_bytes, scratch_bytes, work_bytes);
}
template void pow2_compute_large_sizes<double>(int32_t, int64_t*, int64_t*, int64_t*);
template void pow2_compute_large_sizes<float>(int32_t, int64_t*, int64_t*, int64_t*);
template <class T>
void pow2_compute_level_sizes(int32_t order, int64_t* table_bytes, int64_t* scratch_bytes,
                              int64_t* work_bytes) {
  put(pow2_level_sizes<T>(order), table_bytes, scratch_bytes, work_bytes);
}
template void pow2_compute_level_sizes<double>(int32_t, int64_t*, int64_t*, int64_t*);
template void pow2_compute_level_sizes<float>(int32_t, int64_t*, int64_t*, int64_t*);

void* pow2_build_large_tables(Pow2Spec* spec, int32_t order, const double* sine, int32_t sine_order,
                              void* area, void* scratch) {
  return build_large<double>(spec, order, sine, sine_order, area, scratch);
}
void* pow2_build_large_tables(Pow2SpecS* spec, int32_t order, const float* sine, int32_t sine_order,
                              void* area, void* scratch) {
  return build_large<float>(spec, order, sine, sine_order, area, scratch);
}
void* pow2_build_level_tables(Pow2Spec* spec, int32_t order, const double* sine, int32_t sine_order,
                              int32_t depth, void* cursor, void* scratch) {
  return build_level<double>(spec, order, sine, sine_order, depth, cursor, scratch);
}
void* pow2_build_level_tables(Pow2SpecS* spec, int32_t order, const float* sine, int32_t sine_order,
                              int32_t depth, void* cursor, void* scratch) {
  return build_level<float>(spec, order, sine, sine_order, depth, cursor, scratch);
}

}  // namespace pelx::PELX_LEVEL_NS
