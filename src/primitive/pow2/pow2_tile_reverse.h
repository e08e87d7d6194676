// Bit reversal by register tiles at the 512-bit levels (per-level header,
// included inside no namespace: it opens the level's own). The elements are
// opaque units of E = 4, 8 or 16 bytes, moved bit for bit.
//
// With b edge bits, element j = t n/2^b + 2^b m + l (t, l < 2^b) of n = 2^k
// goes to rev_k(j) = rev_b(l) n/2^b + 2^b rev_{k-2b}(m) + rev_b(t). So the
// 2^b x 2^b tile of m (rows t, n/2^b elements apart, of 2^b adjacent
// elements) becomes the tile of rev(m) transposed with both indices
// reversed. A tile row is K 512-bit vectors, so 2^b = K * 64 / E; the tile
// is read as its rows in reversed order, transposed in registers (blocks of
// 64 / E units a vector, K x K of them) and stored as rows in reversed
// order. In place each tile pair is exchanged once, from its smaller m, and
// a tile that is its own partner is read whole before it is written; a copy
// reads every tile of the source once and writes it at its partner.
//
// The partner of m comes from the caller: the in-cache engine reads it from
// its bit-reversal table, the whole-array reversal of the out-of-cache
// engine computes it. The partners Ahead tiles on are prefetched when Ahead
// is not 0: out of cache the partner rows lie anywhere in the array.
#pragma once

#include <stdint.h>

#include <type_traits>

#include "src/level/level.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS::pow2_tiles {

#if PELX_FAMILY_AVX512

#define PELX_TILE_INLINE [[gnu::always_inline]] inline

constexpr int log2_of(int x) { return x <= 1 ? 0 : 1 + log2_of(x / 2); }
constexpr int reverse_bits(int x, int bits) {
  int r = 0;
  for (int i = 0; i < bits; ++i) r |= ((x >> i) & 1) << (bits - 1 - i);
  return r;
}

// rev_bits(m): m with its `bits` low bits reversed (bits <= 32).
PELX_TILE_INLINE int64_t reverse_index(int64_t m, int bits) {
  uint32_t x = static_cast<uint32_t>(m);
  x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
  x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
  x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
  x = __builtin_bswap32(x);
  return bits == 0 ? 0 : static_cast<int64_t>(x >> (32 - bits));
}

// One tile of E-byte units with rows of K vectors, in registers.
template <int E, int K>
struct Tile {
  // 16-byte units move as the 128-bit blocks of double vectors, 8-byte ones
  // as double lanes, 4-byte ones as float lanes: only bits move.
  using Row = std::conditional_t<E == 4, V<float, 16>, V<double, 8>>;
  static constexpr int kUnit = 64 / E;  // units a vector: the edge of one block
  static constexpr int kEdge = K * kUnit;
  static constexpr int kBits = log2_of(kEdge);
  static constexpr int kRowBytes = K * 64;

  Row r[kEdge][K];

  // The block (bi, bj) of kUnit rows and one vector column transposed.
  PELX_TILE_INLINE void transpose_block(int bi, int bj) {
    Row x[kUnit];
#pragma GCC unroll 16
    for (int s = 0; s < kUnit; ++s) x[s] = r[bi * kUnit + s][bj];
    if constexpr (E == 16) {
      transpose_blocks(x);
    } else {
      transpose(x);
    }
#pragma GCC unroll 16
    for (int s = 0; s < kUnit; ++s) r[bi * kUnit + s][bj] = x[s];
  }

  // The rows at p (row_bytes apart) in reversed order, transposed.
  PELX_TILE_INLINE void load(const unsigned char* p, int64_t row_bytes) {
#pragma GCC unroll 32
    for (int t = 0; t < kEdge; ++t) {
#pragma GCC unroll 2
      for (int j = 0; j < K; ++j) r[t][j] = Row::load_bytes(p + reverse_bits(t, kBits) * row_bytes + 64 * j);
    }
#pragma GCC unroll 2
    for (int bi = 0; bi < K; ++bi) {
#pragma GCC unroll 2
      for (int bj = 0; bj < K; ++bj) transpose_block(bi, bj);
    }
    if constexpr (K == 2) {
      // The off-diagonal blocks trade places.
#pragma GCC unroll 16
      for (int s = 0; s < kUnit; ++s) {
        const Row a = r[s][1];
        r[s][1] = r[kUnit + s][0];
        r[kUnit + s][0] = a;
      }
    }
  }
  PELX_TILE_INLINE void store(unsigned char* p, int64_t row_bytes) const {
#pragma GCC unroll 32
    for (int t = 0; t < kEdge; ++t) {
#pragma GCC unroll 2
      for (int j = 0; j < K; ++j) r[reverse_bits(t, kBits)][j].store_bytes(p + t * row_bytes + 64 * j);
    }
  }
};

// The rows of tile m at x.
template <int E, int K>
struct Grid {
  unsigned char* x;
  int64_t row_bytes;  // n / 2^b elements
  unsigned char* at(int64_t m) const { return x + m * Tile<E, K>::kRowBytes; }
  void prefetch(int64_t m, bool write) const {
    const unsigned char* p = at(m);
    for (int t = 0; t < Tile<E, K>::kEdge; ++t) {
      for (int j = 0; j < K; ++j) {
        if (write) {
          __builtin_prefetch(p + t * row_bytes + 64 * j, 1, 3);
        } else {
          __builtin_prefetch(p + t * row_bytes + 64 * j, 0, 3);
        }
      }
    }
  }
};

// The n units at data (n >= kEdge^2) in bit-reversed order, in place;
// partner(m) is the tile m trades places with.
template <int E, int K, int Ahead, class Partner>
void reverse_in_place(void* data, int64_t n, Partner partner) {
  using Tl = Tile<E, K>;
  const int64_t mid = n / (Tl::kEdge * Tl::kEdge);
  const Grid<E, K> g{static_cast<unsigned char*>(data), n / Tl::kEdge * E};
  for (int64_t m = 0; m < mid; ++m) {
    if (Ahead != 0 && m + Ahead < mid) {
      const int64_t f = m + Ahead, rf = partner(f);
      if (rf > f) g.prefetch(rf, true);
    }
    const int64_t rm = partner(m);
    if (rm < m) continue;
    Tl a;
    a.load(g.at(m), g.row_bytes);
    if (rm == m) {
      a.store(g.at(m), g.row_bytes);
    } else {
      Tl c;
      c.load(g.at(rm), g.row_bytes);
      c.store(g.at(m), g.row_bytes);
      a.store(g.at(rm), g.row_bytes);
    }
  }
}

// The n units at src (n >= kEdge^2) in bit-reversed order at dst: tile m of
// dst is read from the partner tile of src.
template <int E, int K, int Ahead, class Partner>
void reverse_copy(const void* src, void* dst, int64_t n, Partner partner) {
  using Tl = Tile<E, K>;
  const int64_t mid = n / (Tl::kEdge * Tl::kEdge);
  const int64_t row_bytes = n / Tl::kEdge * E;
  const Grid<E, K> from{const_cast<unsigned char*>(static_cast<const unsigned char*>(src)), row_bytes};
  const Grid<E, K> to{static_cast<unsigned char*>(dst), row_bytes};
  for (int64_t m = 0; m < mid; ++m) {
    if (Ahead != 0 && m + Ahead < mid) from.prefetch(partner(m + Ahead), false);
    Tl a;
    a.load(from.at(partner(m)), row_bytes);
    a.store(to.at(m), row_bytes);
  }
}

#undef PELX_TILE_INLINE

#endif  // PELX_FAMILY_AVX512

}  // namespace pelx::PELX_LEVEL_NS::pow2_tiles
