// Roots-of-unity and direct-DFT tables of the primitive FFT layer, double
// precision (one copy per level).
//
// Roots table of a length n: n complex doubles (re, im), entry k =
// exp(-2*pi*i*k/n) = (cos(2*pi*k/n), -sin(2*pi*k/n)), the roots of the forward
// direction; 16n bytes. Only about half of the entries (a quarter for n = 2
// mod 4, an eighth for n divisible by 4) come from cos and sin; the others are
// exact reflections, so the table is symmetric bit for bit: entry 0 is
// (1, -0), entry n/2 (-1, -0) for even n, entry n/4 (+0, -1) and entry 3n/4
// (+0, +1) for n divisible by 4, and entry n-k the conjugate of entry k.
//
// Direct table of a length r (the direct DFT of a short length, or a generic
// radix of a mixed-radix plan): the r roots of length r, then
//  - at the 128/256-bit levels (SSE2 to AVX2) the exponent index: 2r int32
//    entries, entry c = 2 * (c mod r), the position in doubles of root c mod r;
//    24r bytes;
//  - at the AVX-512 levels the r-by-r DFT matrix, row-major, entry (i, j) =
//    (cos t, -sin t) with t = 2*pi*(i*j)/r: root (i*j mod r) of the r roots,
//    the exponent reduced as an integer; 16r(r+1) bytes.
//
// Single precision: the same tables with float entries (8 bytes a root),
// each computed root evaluated in double and rounded; the direct table is
// 16r bytes (roots and index) or 8r(r+1) bytes (roots and matrix).
//
// Both tables are prim_malloc blocks owned by the caller (prim_free).
#pragma once

#include <cstdint>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// Whether this level's direct tables hold the DFT matrix (AVX-512 levels)
// rather than the exponent index.
inline constexpr bool kDirectTableHasMatrix = PELX_FAMILY_AVX512;

// Bytes of a direct table of length r (r >= 1) with elements of T, in 64
// bits.
template <class T = double>
inline int64_t prim_direct_table_bytes(int64_t r) {
  const int64_t entry = 2 * static_cast<int64_t>(sizeof(T));
  return kDirectTableHasMatrix ? entry * r * (r + 1) : entry * r + 8 * r;
}

// The exponent index of a direct table of length r (128/256-bit levels).
template <class T>
inline const int32_t* prim_direct_table_index(const T* table, int32_t r) {
  return reinterpret_cast<const int32_t*>(table + 2 * static_cast<int64_t>(r));
}

// The DFT matrix of a direct table of length r (AVX-512 levels): r rows of r
// complex values.
template <class T>
inline const T* prim_direct_table_matrix(const T* table, int32_t r) {
  return table + 2 * static_cast<int64_t>(r);
}

// The roots table of n; null when n <= 0, when 16n bytes exceed the layer's
// 32-bit block size, or when the allocation fails. T is double or float.
template <class T>
T* prim_make_twiddles(int32_t n);
extern template double* prim_make_twiddles<double>(int32_t n);
extern template float* prim_make_twiddles<float>(int32_t n);

// The direct table of length r from the roots table of length m, m a multiple
// of r (entry k is roots[k * (m / r)]); the roots table stays the caller's.
// Null when r <= 0, when the table exceeds the layer's 32-bit block size, or
// when the allocation fails.
double* prim_make_direct_table(int32_t r, const double* roots, int32_t m);
float* prim_make_direct_table(int32_t r, const float* roots, int32_t m);

}  // namespace pelx::PELX_LEVEL_NS
