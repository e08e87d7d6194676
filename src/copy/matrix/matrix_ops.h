// The element operations every matrix-copy kernel shares: moving a complex
// element bit for bit, the test whether alpha is one, conjugation and the
// complex scaling of the level, and the transposition of square blocks of
// elements held in vector registers.
//
// Complex scaling y = alpha * x, x = (xr, xi), alpha = (ar, ai):
//  - SSE2 to AVX (no fused multiply-add): every product rounded, then
//    re = ar*xr - ai*xi and im = ai*xr + ar*xi;
//  - AVX2 and AVX-512: re = fma(ar, xr, -(ai*xi)) and the imaginary part one
//    fused multiply-add onto one rounded product, in one of two groupings:
//    kFuseXr im = fma(ai, xr, ar*xi) (double precision everywhere), kFuseAr
//    im = fma(ar, xi, ai*xr) (the usual single-precision form; some
//    single-precision paths of the transpositions use kFuseXr, and say so).
// Conjugation flips the sign bit of the imaginary part (exact, NaN payloads
// kept) before any scaling; alpha itself is never conjugated.
//
// Per-level header: include it only from per-level sources.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/copy/matrix/matrix_api.h"
#include "src/level/level.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS::matrix {

template <class T>
struct Cx {
  T re, im;
};

// Elements are counted in complex values: element k of p lies at p + 2k.
template <class T>
inline T* at(T* p, int64_t k) {
  return p + 2 * k;
}
template <class T>
inline const T* at(const T* p, int64_t k) {
  return p + 2 * k;
}

// One complex element moved as its bytes, never through arithmetic.
template <class T>
[[gnu::always_inline]] inline void move(T* to, const T* from) {
  std::memcpy(to, from, 2 * sizeof(T));
}
template <class T>
[[gnu::always_inline]] inline void swap(T* a, T* b) {
  unsigned char t[2 * sizeof(T)];
  std::memcpy(t, a, sizeof t);
  std::memcpy(a, b, sizeof t);
  std::memcpy(b, t, sizeof t);
}

template <class T>
[[gnu::always_inline]] inline Cx<T> load(const T* p) {
  return {p[0], p[1]};
}
template <class T>
[[gnu::always_inline]] inline void store(T* p, Cx<T> x) {
  p[0] = x.re;
  p[1] = x.im;
}

inline Cx<double> read_alpha(const double* alpha) { return {alpha[0], alpha[1]}; }
inline Cx<float> read_alpha(CopyAlphaS alpha) { return {alpha.re, alpha.im}; }

// Both parts compared with (1, 0) under ordered equality: (1, -0) is one,
// a NaN part never is.
template <class T>
inline bool is_one(Cx<T> a) {
  return a.re == T(1) && a.im == T(0);
}

template <class T>
[[gnu::always_inline]] inline Cx<T> conj(Cx<T> x) {
  return {x.re, -x.im};
}

enum class Fuse { kXr, kAr };

// The usual grouping of the precision.
template <class T>
inline constexpr Fuse kFuseOf = sizeof(T) == 8 ? Fuse::kXr : Fuse::kAr;

template <Fuse G, class T>
[[gnu::always_inline]] inline Cx<T> scale(Cx<T> a, Cx<T> x) {
  if constexpr (kHasFma) {
    using S = V<T, 1>;
    const T re = fmadd(S{a.re}, S{x.re}, S{-(a.im * x.im)}).v;
    if constexpr (G == Fuse::kXr) {
      return {re, fmadd(S{a.im}, S{x.re}, S{a.re * x.im}).v};
    } else {
      return {re, fmadd(S{a.re}, S{x.im}, S{a.im * x.re}).v};
    }
  } else {
    return {a.re * x.re - a.im * x.im, a.im * x.re + a.re * x.im};
  }
}

// W/2 complex values interleaved in one vector, scaled with exactly the
// roundings of scale<G> (the products' lanes arranged so that one
// alternating fused multiply-add, or one sum with one product's real lanes
// negated, finishes both parts); Conj scales the conjugates (the
// conjugation folded in as an exact sign change of the imaginary lanes,
// which only NaN results can tell apart, and those stay NaN).
template <Fuse G, bool Conj, class T, int W>
[[gnu::always_inline]] inline V<T, W> scale_packed(Cx<T> a, V<T, W> x) {
  using Vt = V<T, W>;
  typename Vt::native alt, alt_swapped, odd_negated;
  for (int l = 0; l < W; ++l) {
    alt[l] = l % 2 ? a.im : a.re;
    alt_swapped[l] = l % 2 ? a.re : a.im;
    odd_negated[l] = l % 2 ? T(-1) : T(1);
  }
  if constexpr (Conj) x = x * Vt{odd_negated};
  if constexpr (kHasFma) {
    if constexpr (G == Fuse::kXr) {
      return fmaddsub(Vt{alt}, dup_even(x), Vt{alt_swapped} * dup_odd(x));
    } else {
      return fmaddsub(Vt::broadcast(a.re), x, Vt::broadcast(a.im) * swap_pairs(x));
    }
  } else {
    return Vt::broadcast(a.re) * x - Vt{odd_negated} * (Vt::broadcast(a.im) * swap_pairs(x));
  }
}

// The element operations of the kernels: what is written for a source
// element x, given alpha (unused by the plain ones).
enum class Op { kMove, kConj, kScale, kConjScale };

template <Op O, Fuse G, class T>
[[gnu::always_inline]] inline void apply(T* to, const T* from, Cx<T> a) {
  if constexpr (O == Op::kMove) {
    move(to, from);
  } else if constexpr (O == Op::kConj) {
    store(to, conj(load(from)));
  } else if constexpr (O == Op::kScale) {
    store(to, scale<G>(a, load(from)));
  } else {
    store(to, scale<G>(a, conj(load(from))));
  }
}

// A contiguous run of count elements scaled (O = kScale or kConjScale) from
// `from` to `to`, the same run or a disjoint one: whole registers, then the
// rest one element at a time.
template <Op O, class T>
void scale_run(uint64_t count, Cx<T> a, const T* from, T* to) {
  static_assert(O == Op::kScale || O == Op::kConjScale, "runs of scaled elements");
  using Vt = VN<T>;
  constexpr uint64_t K = Vt::lanes / 2;
  uint64_t j = 0;
  for (; j + K <= count; j += K)
    scale_packed<kFuseOf<T>, O == Op::kConjScale>(a, Vt::load(at(from, static_cast<int64_t>(j))))
        .store(at(to, static_cast<int64_t>(j)));
  for (; j < count; ++j)
    apply<O, kFuseOf<T>>(at(to, static_cast<int64_t>(j)), at(from, static_cast<int64_t>(j)), a);
}

// ---- square blocks of elements in registers ----

// R: the side of the largest square block of complex elements whose rows
// each fill one register of the level (1 where a register holds one double
// element: those levels move elements singly).
template <class T>
inline constexpr int kRegBlock = kVectorBytes / static_cast<int>(2 * sizeof(T)) < 1
                                     ? 1
                                     : kVectorBytes / static_cast<int>(2 * sizeof(T));

// One row of an R x R block: R complex elements as 64-bit lanes (the lanes
// are only moved, never computed on).
template <class T, int R>
using RowVec = V<double, R* static_cast<int>(sizeof(T)) / 4>;

// The R x R block of rows r[0..R-1] transposed in registers.
template <class T, int R>
[[gnu::always_inline]] inline void transpose_rows(RowVec<T, R>* r) {
  if constexpr (sizeof(T) == 4) {
    transpose(r);  // one complex float per 64-bit lane
  } else if constexpr (R == 2) {
    const RowVec<T, R> a = r[0], b = r[1];  // one complex double per 128-bit block
    r[0] = lower_halves(a, b);
    r[1] = upper_halves(a, b);
  } else {
    static_assert(R == 4, "complex double blocks of 2 or 4");
    transpose_blocks(r);
  }
}

// The R x R block at `from` (rows ls elements apart) written transposed at
// `to` (rows lt apart); R = 1 is a single element. The two blocks may be the
// same block, not otherwise overlap.
template <class T, int R>
[[gnu::always_inline]] inline void load_block(RowVec<T, R>* r, const T* from, int64_t ls) {
  for (int k = 0; k < R; ++k) r[k] = RowVec<T, R>::load_bytes(at(from, k * ls));
}
template <class T, int R>
[[gnu::always_inline]] inline void store_block(const RowVec<T, R>* r, T* to, int64_t lt) {
  for (int k = 0; k < R; ++k) r[k].store_bytes(at(to, k * lt));
}

// Exchanges the R x R block at a with the transpose of the one at b (a and b
// in one matrix of leading dimension ld), or transposes it in place when
// a == b.
template <class T, int R>
[[gnu::always_inline]] inline void swap_transposed(T* a, T* b, int64_t ld) {
  if constexpr (R == 1) {
    if (a != b) swap(a, b);
  } else {
    RowVec<T, R> x[R], y[R];
    load_block<T, R>(x, a, ld);
    transpose_rows<T, R>(x);
    if (a == b) {
      store_block<T, R>(x, a, ld);
      return;
    }
    load_block<T, R>(y, b, ld);
    transpose_rows<T, R>(y);
    store_block<T, R>(x, b, ld);
    store_block<T, R>(y, a, ld);
  }
}

}  // namespace pelx::PELX_LEVEL_NS::matrix
