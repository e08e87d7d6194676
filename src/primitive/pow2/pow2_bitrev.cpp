// Bit-reversal permutations of the power-of-two engine: element i of n = 2^k
// goes to rev_k(i). The elements are opaque units of 4, 8 or 16 bytes (e4,
// e8/e8_d, e16) moved bit for bit; nothing here does arithmetic.
//
// Two algorithms:
// - blocked (whole-vector kernels of the 128-bit and 256-bit levels): with
//   i = r*(n/4) + 4q + c, the 4 x 4 group G(q) (rows r, columns c) lands in
//   G(rev_{k-4}(q)) with element (r, c) at (rev_2(c), rev_2(r)). Each group is
//   loaded into registers, transposed there and stored at its partner, whose
//   index the bit-reversal table gives (entry q = 8 * rev_{k-4}(q)).
// - exchange list (tile kernels, the exchange-list four, and the kernels of
//   the AVX-512 levels below one register tile): with i = h*(n/2) + 2m + u,
//   the four elements 2m, 2m+1, n/2+2m, n/2+2m+1 go to 2m', n/2+2m', 2m'+1,
//   n/2+2m'+1 with m' = rev_{k-2}(m); a swap-pair list names the pairs
//   (m, m') and the self-reversed m (entries 4m).
// From n = 2^(2b) on the AVX-512 kernels move register tiles of 2^b x 2^b
// elements with rows of 128 bytes (pow2_tile_reverse.h), whose partners
// they compute; the permutation is the same.
#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/pow2/pow2_kernels.h"
#include "src/primitive/pow2/pow2_tile_reverse.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// ---- opaque units ----

struct Bytes16 {
  uint64_t lo, hi;
};
template <int E>
struct UnitOf;
template <>
struct UnitOf<4> {
  using type = uint32_t;
};
template <>
struct UnitOf<8> {
  using type = uint64_t;
};
template <>
struct UnitOf<16> {
  using type = Bytes16;
};

// One element of E bytes at any alignment.
template <int E>
inline typename UnitOf<E>::type load_unit(const unsigned char* p) {
  typename UnitOf<E>::type u;
  __builtin_memcpy(&u, p, E);
  return u;
}
template <int E>
inline void store_unit(unsigned char* p, typename UnitOf<E>::type u) {
  __builtin_memcpy(p, &u, E);
}

// ---- exchange-list algorithm ----

// A mover brings the two adjacent elements 2m, 2m+1 (a "pair") into
// registers and back; xpose(P, Q) turns the pair P at 2m and the pair Q at
// n/2 + 2m into (P0, Q0) and (P1, Q1), which is what the reversal does to
// them (up to the move from m to m').

// Scalar moves of single elements, any alignment.
template <int E>
struct UnitMover {
  using Unit = typename UnitOf<E>::type;
  struct Pair {
    Unit a, b;
  };
  static Pair load(const unsigned char* p) { return Pair{load_unit<E>(p), load_unit<E>(p + E)}; }
  static void store(unsigned char* p, const Pair& v) {
    store_unit<E>(p, v.a);
    store_unit<E>(p + E, v.b);
  }
  static void xpose(Pair& p, Pair& q) {
    const Unit t = p.b;
    p.b = q.a;
    q.a = t;
  }
};

// The vector moves work on 16-byte registers of four 4-byte units, whatever
// the elements are: only bits move.
using Reg = V<float, 4>;

// 4-byte elements, a pair moved 8 bytes at a time and interleaved in a
// register.
struct PairMover4 {
  using Pair = Reg;
  static Pair load(const unsigned char* p) { return load_lower_half<Reg>(p); }
  static void store(unsigned char* p, Pair v) { store_lower_half(v, p); }
  static void xpose(Pair& p, Pair& q) {
    const Reg t = unpack_lo(p, q);  // P0 Q0 P1 Q1
    p = t;
    q = swap_halves(t);
  }
};

// 16 bytes; Aligned: p is on a 16-byte boundary.
template <bool Aligned>
inline Reg load16(const unsigned char* p) {
  return Reg::load_bytes(Aligned ? __builtin_assume_aligned(p, 16) : p);
}
template <bool Aligned>
inline void store16(unsigned char* p, Reg v) {
  v.store_bytes(Aligned ? __builtin_assume_aligned(p, 16) : p);
}

// 8-byte elements, a pair in one 16-byte vector.
template <bool Aligned>
struct PairMover8 {
  using Pair = Reg;
  static Pair load(const unsigned char* p) { return load16<Aligned>(p); }
  static void store(unsigned char* p, Pair v) { store16<Aligned>(p, v); }
  static void xpose(Pair& p, Pair& q) {
    const Reg lo = unpack_lo_pairs(p, q);
    q = unpack_hi_pairs(p, q);
    p = lo;
  }
};

// 16-byte elements, one vector each.
template <bool Aligned>
struct PairMover16 {
  struct Pair {
    Reg a, b;
  };
  static Pair load(const unsigned char* p) { return Pair{load16<Aligned>(p), load16<Aligned>(p + 16)}; }
  static void store(unsigned char* p, const Pair& v) {
    store16<Aligned>(p, v.a);
    store16<Aligned>(p + 16, v.b);
  }
  static void xpose(Pair& p, Pair& q) {
    const Reg t = p.b;
    p.b = q.a;
    q.a = t;
  }
};

// In place over a swap-pair list of log2(n) - 2 bits: the pairs up to the
// first 0, then index 0, then the self-reversed entries up to the final 0.
template <int E, class M>
void exchange_inplace(unsigned char* x, int64_t n, const int32_t* list) {
  if (n < 4) return;
  unsigned char* const hi = x + (n / 2) * E;
  // The reversed partner of a pair lies anywhere in the array: its four
  // rows are prefetched kAhead pairs early, so the misses overlap instead of
  // stalling each exchange. Entries read ahead stay inside the list (n/4 + 1
  // entries); a prefetch of any address is harmless.
  constexpr int64_t kAhead = 64;
  const int64_t last = n / 4 - 1;
  int64_t i = 0;
  for (; list[i] > 0; i += 2) {
    if (i + 2 * kAhead + 1 <= last) {
      const int64_t fa = 2 * int64_t{list[i + 2 * kAhead] / 4} * E;
      const int64_t fb = 2 * int64_t{list[i + 2 * kAhead + 1] / 4} * E;
      __builtin_prefetch(x + fa, 1);
      __builtin_prefetch(hi + fa, 1);
      __builtin_prefetch(x + fb, 1);
      __builtin_prefetch(hi + fb, 1);
    }
    const int64_t a = 2 * int64_t{list[i] / 4} * E;
    const int64_t b = 2 * int64_t{list[i + 1] / 4} * E;
    typename M::Pair p = M::load(x + a), q = M::load(hi + a);
    typename M::Pair r = M::load(x + b), s = M::load(hi + b);
    M::xpose(p, q);
    M::xpose(r, s);
    M::store(x + b, p);
    M::store(hi + b, q);
    M::store(x + a, r);
    M::store(hi + a, s);
  }
  // Index 0, then every self-reversed m: exchange 2m + 1 with n/2 + 2m.
  int64_t a = 0;
  for (++i;; ++i) {
    typename M::Pair p = M::load(x + a), q = M::load(hi + a);
    M::xpose(p, q);
    M::store(x + a, p);
    M::store(hi + a, q);
    if (list[i] == 0) break;
    a = 2 * int64_t{list[i] / 4} * E;
  }
}

// Source to destination over the same list; every destination element is
// written once. Below n = 8 the list is not read.
template <int E>
void exchange_copy(const unsigned char* src, unsigned char* dst, int64_t n, const int32_t* list) {
  if (n < 8) {
    if (n < 1) return;
    store_unit<E>(dst, load_unit<E>(src));
    store_unit<E>(dst + (n - 1) * E, load_unit<E>(src + (n - 1) * E));
    if (n == 4) {
      store_unit<E>(dst + E, load_unit<E>(src + 2 * E));
      store_unit<E>(dst + 2 * E, load_unit<E>(src + E));
    }
    return;
  }
  using M = UnitMover<E>;
  const int64_t half = (n / 2) * E;
  int64_t i = 0;
  for (; list[i] > 0; i += 2) {
    const int64_t a = 2 * int64_t{list[i] / 4} * E;
    const int64_t b = 2 * int64_t{list[i + 1] / 4} * E;
    typename M::Pair p = M::load(src + a), q = M::load(src + half + a);
    typename M::Pair r = M::load(src + b), s = M::load(src + half + b);
    M::xpose(p, q);
    M::xpose(r, s);
    M::store(dst + b, p);
    M::store(dst + half + b, q);
    M::store(dst + a, r);
    M::store(dst + half + a, s);
  }
  int64_t a = 0;
  for (++i;; ++i) {
    typename M::Pair p = M::load(src + a), q = M::load(src + half + a);
    M::xpose(p, q);
    M::store(dst + a, p);
    M::store(dst + half + a, q);
    if (list[i] == 0) break;
    a = 2 * int64_t{list[i] / 4} * E;
  }
}

#if !PELX_FAMILY_AVX512

// ---- blocked algorithm (128-bit moves) ----

// The 16 elements of one 4 x 4 group in registers: R = E/4 vectors per row.
template <int E, bool Aligned>
struct Group {
  static constexpr int R = E / 4;
  Reg v[4][R];

  void load(const unsigned char* p, int64_t row_bytes) {
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < R; ++k) v[r][k] = load16<Aligned>(p + r * row_bytes + 16 * k);
  }
};

// Stores the group with element (r, c) at (rev_2(c), rev_2(r)): destination
// row d holds source column rev_2(d), taken from the source rows in the order
// 0, 2, 1, 3.
template <int E, bool Aligned>
inline void group_store(const Group<E, Aligned>& g, unsigned char* p, int64_t row_bytes) {
  if constexpr (E == 4) {
    const Reg t0 = unpack_lo(g.v[0][0], g.v[2][0]);  // (0,0) (2,0) (0,1) (2,1)
    const Reg t1 = unpack_lo(g.v[1][0], g.v[3][0]);  // (1,0) (3,0) (1,1) (3,1)
    const Reg t2 = unpack_hi(g.v[0][0], g.v[2][0]);  // (0,2) (2,2) (0,3) (2,3)
    const Reg t3 = unpack_hi(g.v[1][0], g.v[3][0]);  // (1,2) (3,2) (1,3) (3,3)
    store16<Aligned>(p, unpack_lo_pairs(t0, t1));
    store16<Aligned>(p + row_bytes, unpack_lo_pairs(t2, t3));
    store16<Aligned>(p + 2 * row_bytes, unpack_hi_pairs(t0, t1));
    store16<Aligned>(p + 3 * row_bytes, unpack_hi_pairs(t2, t3));
  } else if constexpr (E == 8) {
    // Destination row d = source column c = rev_2(d): (0,c) (2,c) | (1,c) (3,c).
    for (int d = 0; d < 4; ++d) {
      const int c = (d >> 1) | ((d & 1) << 1);
      const int k = c >> 1;
      unsigned char* row = p + d * row_bytes;
      if ((c & 1) == 0) {
        store16<Aligned>(row, unpack_lo_pairs(g.v[0][k], g.v[2][k]));
        store16<Aligned>(row + 16, unpack_lo_pairs(g.v[1][k], g.v[3][k]));
      } else {
        store16<Aligned>(row, unpack_hi_pairs(g.v[0][k], g.v[2][k]));
        store16<Aligned>(row + 16, unpack_hi_pairs(g.v[1][k], g.v[3][k]));
      }
    }
  } else {
    // One element per vector: the transposition is a renaming.
    for (int d = 0; d < 4; ++d)
      for (int e = 0; e < 4; ++e) {
        const int r = (e >> 1) | ((e & 1) << 1);
        const int c = (d >> 1) | ((d & 1) << 1);
        store16<Aligned>(p + d * row_bytes + 16 * e, g.v[r][c]);
      }
  }
}

// n = 8 (no table): exchange 1 with 4 and 3 with 6.
template <int E>
void reverse8_inplace(unsigned char* x) {
  const auto a = load_unit<E>(x + E), b = load_unit<E>(x + 4 * E);
  store_unit<E>(x + E, b);
  store_unit<E>(x + 4 * E, a);
  const auto c = load_unit<E>(x + 3 * E), d = load_unit<E>(x + 6 * E);
  store_unit<E>(x + 3 * E, d);
  store_unit<E>(x + 6 * E, c);
}
template <int E>
void reverse8_copy(const unsigned char* src, unsigned char* dst) {
  static constexpr int kFrom[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int i = 0; i < 8; ++i) store_unit<E>(dst + i * E, load_unit<E>(src + kFrom[i] * E));
}

template <int E, bool Aligned>
void blocked_inplace_run(unsigned char* x, int64_t n, const int32_t* table) {
  const int64_t row = (n / 4) * E;
  for (int64_t q = n / 16 - 1; q >= 0; --q) {
    const int64_t p = table[q] >> 3;
    if (p < q) continue;
    Group<E, Aligned> g;
    g.load(x + 4 * q * E, row);
    if (p == q) {
      group_store(g, x + 4 * q * E, row);
    } else {
      Group<E, Aligned> h;
      h.load(x + 4 * p * E, row);
      group_store(g, x + 4 * p * E, row);
      group_store(h, x + 4 * q * E, row);
    }
  }
}

template <int E>
void blocked_inplace(void* data, int32_t n, const int32_t* table) {
  unsigned char* x = static_cast<unsigned char*>(data);
  if (n == 8) {
    reverse8_inplace<E>(x);
  } else if ((reinterpret_cast<uintptr_t>(x) & 15) == 0) {
    blocked_inplace_run<E, true>(x, n, table);
  } else {
    blocked_inplace_run<E, false>(x, n, table);
  }
}

// Up to the threshold the copy reads the source sequentially (backwards)
// and scatters the writes; above it, it writes the destination sequentially
// and gathers the reads. The e16 copy walks the destination downwards, the
// others upwards with the next table entry read ahead (entries 1 .. n/16).
template <int E, bool Aligned>
void blocked_copy_run(const unsigned char* src, unsigned char* dst, int64_t n, const int32_t* table) {
  constexpr int64_t kThreshold = E == 4 ? 131072 : 65536;
  const int64_t row = (n / 4) * E;
  const int64_t groups = n / 16;
  Group<E, Aligned> g;
  if (n <= kThreshold) {
    for (int64_t q = groups - 1; q >= 0; --q) {
      g.load(src + 4 * q * E, row);
      group_store(g, dst + 4 * int64_t{table[q] >> 3} * E, row);
    }
  } else if constexpr (E == 16) {
    for (int64_t d = groups - 1; d >= 0; --d) {
      g.load(src + 4 * int64_t{table[d] >> 3} * E, row);
      group_store(g, dst + 4 * d * E, row);
    }
  } else {
    int64_t s = 0;
    for (int64_t d = 0; d < groups; ++d) {
      const int64_t next = table[d + 1] >> 3;
      g.load(src + 4 * s * E, row);
      group_store(g, dst + 4 * d * E, row);
      s = next;
    }
  }
}

template <int E>
void blocked_copy(const void* src, void* dst, int32_t n, const int32_t* table) {
  const unsigned char* s = static_cast<const unsigned char*>(src);
  unsigned char* d = static_cast<unsigned char*>(dst);
  if (n == 8) {
    reverse8_copy<E>(s, d);
  } else if (((reinterpret_cast<uintptr_t>(s) | reinterpret_cast<uintptr_t>(d)) & 15) == 0) {
    blocked_copy_run<E, true>(s, d, n, table);
  } else {
    blocked_copy_run<E, false>(s, d, n, table);
  }
}

#endif  // !PELX_FAMILY_AVX512

// Exchange-list reversal in place with the access path the alignment of
// the data allows.
template <int E>
void exchange_inplace_vec(void* data, int32_t n, const int32_t* list) {
  unsigned char* x = static_cast<unsigned char*>(data);
  const uintptr_t addr = reinterpret_cast<uintptr_t>(x);
  if constexpr (E == 4) {
    if ((addr & 7) == 0) {
      exchange_inplace<4, PairMover4>(x, n, list);
    } else {
      exchange_inplace<4, UnitMover<4>>(x, n, list);
    }
  } else if constexpr (E == 8) {
    if ((addr & 15) == 0) {
      exchange_inplace<8, PairMover8<true>>(x, n, list);
    } else {
      exchange_inplace<8, PairMover8<false>>(x, n, list);
    }
  } else {
    if ((addr & 15) == 0) {
      exchange_inplace<16, PairMover16<true>>(x, n, list);
    } else {
      exchange_inplace<16, PairMover16<false>>(x, n, list);
    }
  }
}

}  // namespace

#if !PELX_FAMILY_AVX512

void pow2_bitrev_inplace_e4(void* data, int32_t n, const int32_t* table) {
  blocked_inplace<4>(data, n, table);
}
void pow2_bitrev_inplace_e8(void* data, int32_t n, const int32_t* table) {
  blocked_inplace<8>(data, n, table);
}
void pow2_bitrev_inplace_e16(void* data, int32_t n, const int32_t* table) {
  blocked_inplace<16>(data, n, table);
}
void pow2_bitrev_inplace_e8_d(void* data, int32_t n, const int32_t* table) {
  blocked_inplace<8>(data, n, table);
}
void pow2_bitrev_copy_e4(const void* src, void* dst, int32_t n, const int32_t* table) {
  blocked_copy<4>(src, dst, n, table);
}
void pow2_bitrev_copy_e8(const void* src, void* dst, int32_t n, const int32_t* table) {
  blocked_copy<8>(src, dst, n, table);
}
void pow2_bitrev_copy_e16(const void* src, void* dst, int32_t n, const int32_t* table) {
  blocked_copy<16>(src, dst, n, table);
}
void pow2_bitrev_copy_e8_d(const void* src, void* dst, int32_t n, const int32_t* table) {
  blocked_copy<8>(src, dst, n, table);
}

void pow2_bitrev_tile_e4(void* data, int32_t n, const int32_t* list) {
  exchange_inplace_vec<4>(data, n, list);
}
void pow2_bitrev_tile_e8(void* data, int32_t n, const int32_t* list) {
  exchange_inplace_vec<8>(data, n, list);
}
void pow2_bitrev_tile_e16(void* data, int32_t n, const int32_t* list) {
  exchange_inplace_vec<16>(data, n, list);
}
void pow2_bitrev_tile_e8_d(void* data, int32_t n, const int32_t* list) {
  exchange_inplace_vec<8>(data, n, list);
}

void pow2_bitrev_swap_inplace_e4(void* data, int32_t n, const int32_t* list) {
  exchange_inplace_vec<4>(data, n, list);
}
void pow2_bitrev_swap_inplace_e8(void* data, int32_t n, const int32_t* list) {
  exchange_inplace<8, UnitMover<8>>(static_cast<unsigned char*>(data), n, list);
}
void pow2_bitrev_swap_copy_e4(const void* src, void* dst, int32_t n, const int32_t* list) {
  exchange_copy<4>(static_cast<const unsigned char*>(src), static_cast<unsigned char*>(dst), n, list);
}
void pow2_bitrev_swap_copy_e8(const void* src, void* dst, int32_t n, const int32_t* list) {
  exchange_copy<8>(static_cast<const unsigned char*>(src), static_cast<unsigned char*>(dst), n, list);
}

#else  // AVX-512 levels: register tiles from n = 2^(2b) on, below it the exchange-list
       // algorithm over the whole-form list (in place with the pair moves the alignment
       // allows, copies with scalar moves).

namespace {

// Tiles of 128-byte rows: 8 x 8 elements of 16 bytes, 16 x 16 of 8 bytes,
// 32 x 32 of 4 bytes. The partner of tile m is m with the order - 2b bits
// of the tile index reversed; the partners kTileAhead tiles on are prefetched.
inline constexpr int kTileVectors = 2;
inline constexpr int kTileAhead = 8;

template <int E>
using TileOf = pow2_tiles::Tile<E, kTileVectors>;

template <int E>
bool tiled(int64_t n) {
  return n >= int64_t{TileOf<E>::kEdge} * TileOf<E>::kEdge;
}
template <int E>
auto tile_partner(int64_t n) {
  const int bits = __builtin_ctzll(static_cast<uint64_t>(n)) - 2 * TileOf<E>::kBits;
  return [bits](int64_t m) { return pow2_tiles::reverse_index(m, bits); };
}

template <int E>
void reverse_inplace(void* data, int32_t n, const int32_t* list) {
  if (tiled<E>(n)) {
    pow2_tiles::reverse_in_place<E, kTileVectors, kTileAhead>(data, n, tile_partner<E>(n));
  } else {
    exchange_inplace_vec<E>(data, n, list);
  }
}
template <int E>
void reverse_copy(const void* src, void* dst, int32_t n, const int32_t* list) {
  if (tiled<E>(n)) {
    pow2_tiles::reverse_copy<E, kTileVectors, kTileAhead>(src, dst, n, tile_partner<E>(n));
  } else {
    exchange_copy<E>(static_cast<const unsigned char*>(src), static_cast<unsigned char*>(dst), n, list);
  }
}

}  // namespace

void pow2_bitrev_inplace_e4(void* data, int32_t n, const int32_t* list) { reverse_inplace<4>(data, n, list); }
void pow2_bitrev_inplace_e8(void* data, int32_t n, const int32_t* list) { reverse_inplace<8>(data, n, list); }
void pow2_bitrev_inplace_e16(void* data, int32_t n, const int32_t* list) {
  reverse_inplace<16>(data, n, list);
}
void pow2_bitrev_copy_e4(const void* src, void* dst, int32_t n, const int32_t* list) {
  reverse_copy<4>(src, dst, n, list);
}
void pow2_bitrev_copy_e8(const void* src, void* dst, int32_t n, const int32_t* list) {
  reverse_copy<8>(src, dst, n, list);
}
void pow2_bitrev_copy_e16(const void* src, void* dst, int32_t n, const int32_t* list) {
  reverse_copy<16>(src, dst, n, list);
}

#endif

}  // namespace pelx::PELX_LEVEL_NS
