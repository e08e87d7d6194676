// The split of the out-of-cache power-of-two transforms (per-level header).
//
// A transform of 2^order points above the level's in-cache limit is split
// once per recursion level: T = split_bits[order] order bits go to the column
// stage and the inner transform has order - T; the inner transform is split
// again while its order is above the leaf limit L, and a leaf of order <= L
// is an in-cache transform with in-cache tables. At the 128/256-bit levels a
// column pass works on blocks of 2^block_log2[order] complex elements (2^T
// rows, one T-bit column of each position, by 2^(block_log2 - T) adjacent
// columns); at the 512-bit levels the column stage is a set of 2^T-point
// in-cache transforms and block_log2 is unused (0).
//
// The sizing (pow2_compute_large_sizes), the table builder
// (pow2_build_large_tables) and the out-of-cache engines all read the split
// table of this header, so the counted, the built and the walked tables
// cannot drift apart. The sizing is also here as constexpr functions, so the
// counts of every order can be checked at compile time.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

// The 512-bit family (four-step multipliers and in-cache column transforms)
// instead of the column-twiddle family of the 128/256-bit levels.
inline constexpr bool kPow2LargeWide = PELX_FAMILY_AVX512;

// Entries indexed directly by the order, 0 .. 30; 0 where the order is never
// looked up at this level.
inline constexpr int32_t kPow2SplitOrders = 31;
struct Pow2SplitTable {
  int32_t split_bits[kPow2SplitOrders];
  int32_t block_log2[kPow2SplitOrders];
};

// The level parameters of one precision: bytes of one complex element, the
// leaf limit (an inner order of at most this ends the recursion), the first
// out-of-cache order (leaf limit + 1) and the largest order any spec init of
// the level passes (the half-length order for real specs).
struct Pow2LargeLevel {
  int32_t elem_bytes;
  int32_t leaf_limit;
  int32_t first_order;
  int32_t largest_order;
};

// ---- double precision ----
#if PELX_LEVEL_IS_SSE2 || PELX_LEVEL_IS_SSSE3
inline constexpr Pow2SplitTable kPow2SplitD = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 6, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
     0, 10, 10, 10, 11, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13}};
inline constexpr Pow2LargeLevel kPow2LargeD = {16, 16, 17, 27};
#elif PELX_LEVEL_IS_SSE42
inline constexpr Pow2SplitTable kPow2SplitD = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 6, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
     0, 10, 10, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13}};
inline constexpr Pow2LargeLevel kPow2LargeD = {16, 16, 17, 27};
#elif PELX_FAMILY_AVX
inline constexpr Pow2SplitTable kPow2SplitD = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 13, 13, 13, 13, 13, 13, 13, 13, 13}};
inline constexpr Pow2LargeLevel kPow2LargeD = {16, 17, 18, 27};
#else  // server AVX-512; the many-core level's double transforms behave as the server level's
inline constexpr Pow2SplitTable kPow2SplitD = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 9, 9, 9, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9}, {}};
inline constexpr Pow2LargeLevel kPow2LargeD = {16, 16, 17, 26};
#endif

// ---- single precision ----
#if PELX_FAMILY_SSE
inline constexpr Pow2SplitTable kPow2SplitS = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    {0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
     0, 0, 10, 10, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14}};
inline constexpr Pow2LargeLevel kPow2LargeS = {8, 17, 18, 28};
#elif PELX_FAMILY_AVX
inline constexpr Pow2SplitTable kPow2SplitS = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8},
    {0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
     0, 0, 0, 10, 10, 10, 10, 14, 14, 14, 14, 14, 14, 14, 14}};
inline constexpr Pow2LargeLevel kPow2LargeS = {8, 18, 19, 28};
#else  // server and many-core AVX-512
inline constexpr Pow2SplitTable kPow2SplitS = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {}};
inline constexpr Pow2LargeLevel kPow2LargeS = {8, 17, 18, 27};
#endif

template <class T>
inline constexpr const Pow2SplitTable& kPow2Split = sizeof(T) == 8 ? kPow2SplitD : kPow2SplitS;
template <class T>
inline constexpr const Pow2LargeLevel& kPow2Large = sizeof(T) == 8 ? kPow2LargeD : kPow2LargeS;

// The permutation of the whole order at the 128/256-bit levels: the
// bit-reversal table below this order, from it the split-form swap-pair list
// over tiles of 2^b x 2^b elements with this split width b; the exchange of
// two tiles needs a work area of two tiles.
template <class T>
inline constexpr int32_t kPow2TileOrder = sizeof(T) == 8 ? 18 : 19;
template <class T>
inline constexpr int32_t kPow2TileWidth = sizeof(T) == 8 ? 5 : 6;
template <class T>
inline constexpr int64_t kPow2TileWork = 2 * 2 * int64_t{sizeof(T)} << (2 * kPow2TileWidth<T>);

// ---- sizing ----

// Byte counts of an out-of-cache order: the table area behind the spec, the
// scratch the table builder needs behind the temporary sine table, and the
// work area of an execute. All three are -1 for an order the level does not
// take out of cache (outside first_order .. largest_order).
struct Pow2LargeSizes {
  int64_t table_bytes;
  int64_t scratch_bytes;
  int64_t work_bytes;
};

namespace pow2_split_detail {

constexpr int64_t down64(int64_t x) { return x / 64 * 64; }
constexpr int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }

// One split level of order o and everything inside it.
template <class T>
constexpr Pow2LargeSizes level_sizes(int32_t o) {
  const Pow2LargeLevel& lv = kPow2Large<T>;
  const int64_t e = lv.elem_bytes;
  const int32_t t = kPow2Split<T>.split_bits[o], d = o - t;
  Pow2LargeSizes s{};
  if (d <= lv.leaf_limit) {
    // The in-cache twiddle table of order d with its slack, and the work
    // area of the in-cache transform.
    s = {down64(e * (int64_t{1} << d) + e + 63), 0, down64(e * (int64_t{1} << d) + 63)};
  } else {
    s = level_sizes<T>(d);
  }
  if constexpr (kPow2LargeWide) {
    const int64_t m = int64_t{1} << t;
    // Twiddle table of the m-point column transforms, multipliers of 2^o
    // elements; scratch: the swap-pair list of order T and four rows of m.
    s.table_bytes += down64(e * m + e + 63) + e * (int64_t{1} << o);
    s.scratch_bytes += down64(m + 67) + 4 * e * m;
    s.work_bytes = max64(s.work_bytes, 4 * e * m);
  } else {
    // Column twiddles (room for 2^(o-1) complex elements), one column block.
    s.table_bytes += e * (int64_t{1} << o) / 2;
    s.work_bytes = max64(s.work_bytes, e * (int64_t{1} << kPow2Split<T>.block_log2[o]));
  }
  return s;
}

template <class T>
constexpr bool in_range(int32_t order) {
  return order >= kPow2Large<T>.first_order && order <= kPow2Large<T>.largest_order;
}

}  // namespace pow2_split_detail

// The recursive step for one split level (the counts of that level and every
// level inside it).
template <class T>
constexpr Pow2LargeSizes pow2_level_sizes(int32_t order) {
  if (!pow2_split_detail::in_range<T>(order)) return {-1, -1, -1};
  return pow2_split_detail::level_sizes<T>(order);
}

// The whole out-of-cache order: its split levels plus the permutation table
// of the whole order.
template <class T>
constexpr Pow2LargeSizes pow2_large_sizes(int32_t order) {
  using pow2_split_detail::down64;
  if (!pow2_split_detail::in_range<T>(order)) return {-1, -1, -1};
  Pow2LargeSizes s = pow2_split_detail::level_sizes<T>(order);
  const int64_t n = int64_t{1} << order;
  if (kPow2LargeWide || order < kPow2TileOrder<T>) {
    // Whole-form swap-pair list, or bit-reversal table: n/4 + 1 int32.
    s.table_bytes += down64(n + 67);
  } else {
    // Split-form list: block offsets of the tiles, the list over 2b - 2 bits.
    const int32_t b = kPow2TileWidth<T>;
    s.table_bytes += 4 * (n >> (2 * b)) + (int64_t{1} << (2 * b)) + 64;
    s.work_bytes = pow2_split_detail::max64(s.work_bytes, kPow2TileWork<T>);
  }
  return s;
}

// ---- the out-of-cache functions of this header's tables ----

// The counts of pow2_level_sizes through the outputs (each overwritten).
template <class T>
void pow2_compute_level_sizes(int32_t order, int64_t* table_bytes, int64_t* scratch_bytes,
                              int64_t* work_bytes);
// Builds one split level of order `order` at split depth `depth` and every
// level inside it from cursor on (sine: quarter-wave table of sine_order;
// scratch: the builder's scratch area, used at the 512-bit levels); sets the
// level's pointers and raises work_size; returns the address behind the
// level's last table.
void* pow2_build_level_tables(Pow2Spec* spec, int32_t order, const double* sine, int32_t sine_order,
                              int32_t depth, void* cursor, void* scratch);
void* pow2_build_level_tables(Pow2SpecS* spec, int32_t order, const float* sine, int32_t sine_order,
                              int32_t depth, void* cursor, void* scratch);

}  // namespace pelx::PELX_LEVEL_NS
