// The pass templates of the real-data mixed-radix engine of odd lengths (one
// copy per level; every definition inside the level's namespace).
//
// Data between passes is in packed half-spectrum order: a block of odd
// length F holds X0, Re X1, Im X1, ..., Re X(F-1)/2, Im X(F-1)/2; the upper
// frequencies are the conjugates of the lower ones. A forward first pass
// reads butterfly b of group g at src[perm[g] + b*L + t*R*L] (t = 0..F-1) and
// writes its F-point spectrum at out[(g*R + b)*F]; a backward last pass reads
// that block and scatters its F samples back to the same places. A twiddle
// pass of radix R and leg length K merges R consecutive spectra of length K
// into one of length R*K (forward) or splits it again (backward).
//
// Every butterfly is one template over the vector type Vt = V<T, W>; the
// rounding policy is the level's: the SSE levels and AVX multiply and add
// separately, AVX2 and the AVX-512 levels fuse the products written as
// mac() into one rounding. The sums keep the order the formulas below are
// written in, so the three SSE levels give the same bits.
#pragma once

#include <stdint.h>

#include <type_traits>
#include <utility>

#include "src/level/level.h"
#include "src/simd/shuffle.h"
#include "src/simd/stream.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

// a * b + c: one rounding where the level fuses, two elsewhere.
template <class Vt>
inline Vt mac(Vt a, Vt b, Vt c) {
  return mul_add<kHasFma>(a, b, c);
}
// a * b - c.
template <class Vt>
inline Vt msub(Vt a, Vt b, Vt c) {
  return mul_sub<kHasFma>(a, b, c);
}

// The cosine sums x0 + c1 a1 + c2 a2 (+ c3 a3) of the radix-5 and radix-7
// butterflies: the double-precision SSE levels add their products in order
// and x0 last; the other levels start from x0 (a chain of fused
// multiply-adds where the level fuses).
template <class Vt>
inline constexpr bool kX0Last = sizeof(typename Vt::value_type) == 8 && PELX_LEVEL <= 3;
template <class Vt>
inline Vt cos_sum(Vt x0, Vt c1, Vt a1, Vt c2, Vt a2) {
  if constexpr (kX0Last<Vt>) {
    return (c1 * a1 + c2 * a2) + x0;
  } else {
    return mac(c2, a2, mac(c1, a1, x0));
  }
}
template <class Vt>
inline Vt cos_sum(Vt x0, Vt c1, Vt a1, Vt c2, Vt a2, Vt c3, Vt a3) {
  if constexpr (kX0Last<Vt>) {
    return ((c1 * a1 + c2 * a2) + c3 * a3) + x0;
  } else {
    return mac(c3, a3, mac(c2, a2, mac(c1, a1, x0)));
  }
}

template <class Vt>
inline Vt splat(double x) {
  return Vt::broadcast(static_cast<typename Vt::value_type>(x));
}

// ---- constants (the cosines and the negated sines the passes hold) ----

struct MrxRealR3 {
  static constexpr double c = -0.5;
  static constexpr double ns = -0.86602540378443860;
};
struct MrxRealR5 {
  static constexpr double c1 = 0.30901699437494745;
  static constexpr double c2 = -0.80901699437494734;
  static constexpr double ns1 = -0.95105651629515353;
  static constexpr double ns2 = -0.58778525229247325;
};
struct MrxRealR7 {
  static constexpr double c1 = 0.62348980185873359;
  static constexpr double c2 = -0.22252093395631434;
  static constexpr double c3 = -0.90096886790241903;
  static constexpr double ns1 = -0.78183148246802980;
  static constexpr double ns2 = -0.97492791218182362;
  static constexpr double ns3 = -0.43388373911755823;
};

// ---- radix-3, -5 and -7 butterflies ----
//
// Forward: x[0..F-1] real samples to the packed spectrum y[0..F-1].
// Backward: the packed spectrum x to the F samples y (the terms j >= 1
// doubled, X0 single).

template <class Vt>
inline void mrx_real_bfly3_fwd(const Vt* x, Vt* y) {
  const Vt s = x[1] + x[2];
  y[0] = x[0] + s;
  y[1] = mac(splat<Vt>(MrxRealR3::c), s, x[0]);
  y[2] = splat<Vt>(MrxRealR3::ns) * (x[1] - x[2]);
}

template <class Vt>
inline void mrx_real_bfly3_bwd(const Vt* x, Vt* y) {
  const Vt two = splat<Vt>(2.0);
  const Vt a1 = two * x[1], b1 = two * x[2];
  const Vt t = mac(splat<Vt>(MrxRealR3::c), a1, x[0]);
  const Vt u = splat<Vt>(MrxRealR3::ns) * b1;
  y[0] = x[0] + a1;
  y[1] = t + u;
  y[2] = t - u;
}

template <class Vt>
inline void mrx_real_bfly5_fwd(const Vt* x, Vt* y) {
  using C = MrxRealR5;
  const Vt a1 = x[1] + x[4], a2 = x[2] + x[3];
  const Vt d1 = x[1] - x[4], d2 = x[2] - x[3];
  y[0] = (a1 + a2) + x[0];
  y[1] = cos_sum(x[0], splat<Vt>(C::c1), a1, splat<Vt>(C::c2), a2);
  y[2] = mac(splat<Vt>(C::ns2), d2, splat<Vt>(C::ns1) * d1);
  y[3] = cos_sum(x[0], splat<Vt>(C::c2), a1, splat<Vt>(C::c1), a2);
  y[4] = mac(splat<Vt>(-C::ns1), d2, splat<Vt>(C::ns2) * d1);
}

template <class Vt>
inline void mrx_real_bfly5_bwd(const Vt* x, Vt* y) {
  using C = MrxRealR5;
  const Vt two = splat<Vt>(2.0);
  const Vt a1 = two * x[1], b1 = two * x[2], a2 = two * x[3], b2 = two * x[4];
  y[0] = x[0] + (a1 + a2);
  const Vt c1 = cos_sum(x[0], splat<Vt>(C::c1), a1, splat<Vt>(C::c2), a2);
  const Vt s1 = mac(splat<Vt>(C::ns2), b2, splat<Vt>(C::ns1) * b1);
  const Vt c2 = cos_sum(x[0], splat<Vt>(C::c2), a1, splat<Vt>(C::c1), a2);
  const Vt s2 = mac(splat<Vt>(-C::ns1), b2, splat<Vt>(C::ns2) * b1);
  y[1] = c1 + s1;
  y[4] = c1 - s1;
  y[2] = c2 + s2;
  y[3] = c2 - s2;
}

template <class Vt>
inline void mrx_real_bfly7_fwd(const Vt* x, Vt* y) {
  using C = MrxRealR7;
  const Vt a1 = x[1] + x[6], a2 = x[2] + x[5], a3 = x[3] + x[4];
  const Vt d1 = x[1] - x[6], d2 = x[2] - x[5], d3 = x[3] - x[4];
  const Vt c1 = splat<Vt>(C::c1), c2 = splat<Vt>(C::c2), c3 = splat<Vt>(C::c3);
  const Vt ns1 = splat<Vt>(C::ns1), ns2 = splat<Vt>(C::ns2), ns3 = splat<Vt>(C::ns3);
  const Vt s1 = splat<Vt>(-C::ns1), s3 = splat<Vt>(-C::ns3);
  y[0] = ((a1 + a2) + a3) + x[0];
  y[1] = cos_sum(x[0], c1, a1, c2, a2, c3, a3);
  y[2] = mac(ns3, d3, mac(ns2, d2, ns1 * d1));
  y[3] = cos_sum(x[0], c2, a1, c3, a2, c1, a3);
  y[4] = mac(s1, d3, mac(s3, d2, ns2 * d1));
  y[5] = cos_sum(x[0], c3, a1, c1, a2, c2, a3);
  y[6] = mac(ns2, d3, mac(s1, d2, ns3 * d1));
}

template <class Vt>
inline void mrx_real_bfly7_bwd(const Vt* x, Vt* y) {
  using C = MrxRealR7;
  const Vt two = splat<Vt>(2.0);
  const Vt a1 = two * x[1], b1 = two * x[2], a2 = two * x[3], b2 = two * x[4];
  const Vt a3 = two * x[5], b3 = two * x[6];
  const Vt c1 = splat<Vt>(C::c1), c2 = splat<Vt>(C::c2), c3 = splat<Vt>(C::c3);
  const Vt ns1 = splat<Vt>(C::ns1), ns2 = splat<Vt>(C::ns2), ns3 = splat<Vt>(C::ns3);
  const Vt s1 = splat<Vt>(-C::ns1), s3 = splat<Vt>(-C::ns3);
  y[0] = ((a1 + a2) + a3) + x[0];
  const Vt k1 = cos_sum(x[0], c1, a1, c2, a2, c3, a3);
  const Vt v1 = mac(ns3, b3, mac(ns2, b2, ns1 * b1));
  const Vt k2 = cos_sum(x[0], c2, a1, c3, a2, c1, a3);
  const Vt v2 = mac(s1, b3, mac(s3, b2, ns2 * b1));
  const Vt k3 = cos_sum(x[0], c3, a1, c1, a2, c2, a3);
  const Vt v3 = mac(ns2, b3, mac(s1, b2, ns3 * b1));
  y[1] = k1 + v1;
  y[6] = k1 - v1;
  y[2] = k2 + v2;
  y[5] = k2 - v2;
  y[3] = k3 + v3;
  y[4] = k3 - v3;
}

// The butterflies of one radix, as the passes take them.
template <int F>
struct MrxRealBfly;
template <>
struct MrxRealBfly<3> {
  template <class Vt>
  static void fwd(const Vt* x, Vt* y) {
    mrx_real_bfly3_fwd(x, y);
  }
  template <class Vt>
  static void bwd(const Vt* x, Vt* y) {
    mrx_real_bfly3_bwd(x, y);
  }
};
template <>
struct MrxRealBfly<5> {
  template <class Vt>
  static void fwd(const Vt* x, Vt* y) {
    mrx_real_bfly5_fwd(x, y);
  }
  template <class Vt>
  static void bwd(const Vt* x, Vt* y) {
    mrx_real_bfly5_bwd(x, y);
  }
};
template <>
struct MrxRealBfly<7> {
  template <class Vt>
  static void fwd(const Vt* x, Vt* y) {
    mrx_real_bfly7_fwd(x, y);
  }
  template <class Vt>
  static void bwd(const Vt* x, Vt* y) {
    mrx_real_bfly7_bwd(x, y);
  }
};

// ---- strided lanes ----

// Lane i of the result is p[i * step]. All lanes in one initialiser: the
// compiler builds the vector in registers (filling a zeroed vector lane by
// lane went through the stack, and its wide reload waited on the narrow
// stores).
template <class T, int W, int... I>
inline V<T, W> mrx_lanes_of(const T* p, int64_t step, std::integer_sequence<int, I...>) {
  return V<T, W>{typename V<T, W>::native{p[I * step]...}};
}
template <class T, int W>
inline V<T, W> mrx_lanes(const T* p, int64_t step) {
  if constexpr (W == 1) {
    return V<T, 1>{*p};
  } else {
    return mrx_lanes_of<T, W>(p, step, std::make_integer_sequence<int, W>{});
  }
}
template <class T, int W>
inline void mrx_put_lanes(V<T, W> x, T* p, int64_t step) {
  if constexpr (W == 1) {
    *p = x.v;
  } else {
    for (int i = 0; i < W; ++i) p[i * step] = x.v[i];
  }
}

// ---- first and last passes of a fixed radix F ----

// Strides, in bytes, from which the first passes prefetch, and how many
// groups ahead.
inline constexpr int64_t kMrxFarStride = 4096;
inline constexpr int32_t kFirstAhead = 4;
//
// Groups in order, butterflies in order inside a group; W butterflies of a
// group per step (lane i holds butterfly b + i, its inputs L apart), the
// rest one at a time. The outputs of one butterfly are R*L apart, so the
// last pass stores them one value at a time.

template <int F, class T, int W>
inline void mrx_real_first_pass_fixed(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,
                                      const int32_t* perm) {
  using B = MrxRealBfly<F>;
  const int64_t l = stride, s = int64_t{r} * stride;
  // Inputs a page or more apart defeat the hardware prefetchers (and each
  // touches a line of its own): the group kFirstAhead places ahead is
  // fetched while this one computes.
  const bool ahead = l * static_cast<int64_t>(sizeof(T)) >= kMrxFarStride;
  for (int32_t g = 0; g < groups; ++g) {
    if (ahead && g + kFirstAhead < groups) {
      const T* next = src + perm[g + kFirstAhead];
      for (int64_t b = 0; b < r; ++b) {
        for (int t = 0; t < F; ++t) prefetch_once(next + b * l + t * s);
      }
    }
    const T* base = src + perm[g];
    T* o = out + int64_t{g} * r * F;
    int64_t b = 0;
    if constexpr (W > 1) {
      for (; b + W <= r; b += W) {
        V<T, W> x[F], y[F];
        for (int t = 0; t < F; ++t) x[t] = mrx_lanes<T, W>(base + b * l + t * s, l);
        B::fwd(x, y);
        for (int t = 0; t < F; ++t) mrx_put_lanes<T, W>(y[t], o + b * F + t, F);
      }
    }
    for (; b < r; ++b) {
      V<T, 1> x[F], y[F];
      for (int t = 0; t < F; ++t) x[t] = V<T, 1>{base[b * l + t * s]};
      B::fwd(x, y);
      for (int t = 0; t < F; ++t) o[b * F + t] = y[t].v;
    }
  }
}

template <int F, class T, int W>
inline void mrx_real_last_pass_fixed(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,
                                     const int32_t* perm) {
  using B = MrxRealBfly<F>;
  const int64_t l = stride, s = int64_t{r} * stride;
  for (int32_t g = 0; g < groups; ++g) {
    T* base = out + perm[g];
    const T* x_in = in + int64_t{g} * r * F;
    int64_t k = 0;
    if constexpr (W > 1) {
      for (; k + W <= r; k += W) {
        V<T, W> x[F], y[F];
        for (int t = 0; t < F; ++t) x[t] = mrx_lanes<T, W>(x_in + k * F + t, F);
        B::bwd(x, y);
        for (int q = 0; q < F; ++q) mrx_put_lanes<T, W>(y[q], base + k * l + q * s, l);
      }
    }
    for (; k < r; ++k) {
      V<T, 1> x[F], y[F];
      for (int t = 0; t < F; ++t) x[t] = V<T, 1>{x_in[k * F + t]};
      B::bwd(x, y);
      for (int q = 0; q < F; ++q) base[k * l + q * s] = y[q].v;
    }
  }
}

// ---- pairs of W columns ----
//
// A step of W columns keeps the real and the imaginary parts of its complex
// values in two vectors: the two vectors that hold the (Re, Im) pairs 0 ..
// W/2 - 1 and W/2 .. W - 1 are split per 128-bit block, so each block of the
// results holds columns of both (at 256 bits, double: columns 0, 2 | 1, 3;
// single: 0, 1, 4, 5 | 2, 3, 6, 7). Every load of a step gives the same lane
// order, and each store is the exact inverse of its load.

// The pairs (p[0], p[1]), (p[2], p[3]), ... of W consecutive columns.
template <class T, int W>
inline void mrx_load_pairs(const T* p, V<T, W>* re, V<T, W>* im) {
  if constexpr (W == 1) {
    *re = V<T, 1>{p[0]};
    *im = V<T, 1>{p[1]};
  } else {
    const V<T, W> a = V<T, W>::load(p), b = V<T, W>::load(p + W);
    *re = pick_even(a, b);
    *im = pick_odd(a, b);
  }
}
template <class T, int W>
inline void mrx_store_pairs(V<T, W> re, V<T, W> im, T* p) {
  if constexpr (W == 1) {
    p[0] = re.v;
    p[1] = im.v;
  } else {
    unpack_lo(re, im).store(p);
    unpack_hi(re, im).store(p + W);
  }
}

// The pairs of x in reverse order.
template <class T, int W>
inline V<T, W> mrx_reverse_pairs(V<T, W> x) {
  static_assert(sizeof(T) * W <= 32, "128- and 256-bit vectors");
  if constexpr (W == 1 || (sizeof(T) == 8 && W == 2)) {
    return x;
  } else if constexpr (sizeof(T) == 8) {
    return swap_halves(x);
  } else {
    // A pair of floats moves as one double.
    using D = V<double, W / 2>;
    const D d{(typename D::native)x.v};
    const D r = W == 4 ? swap_pairs(d) : swap_pairs(swap_halves(d));
    return V<T, W>{(typename V<T, W>::native)r.v};
  }
}
// Columns that run backwards: the pairs of the columns k + W - 1 down to k
// at p (p[0] the real part of column k + W - 1), lanes as mrx_load_pairs
// gives columns k .. k + W - 1.
template <class T, int W>
inline void mrx_load_pairs_rev(const T* p, V<T, W>* re, V<T, W>* im) {
  if constexpr (W == 1) {
    mrx_load_pairs<T, 1>(p, re, im);
  } else {
    const V<T, W> a = mrx_reverse_pairs(V<T, W>::load(p + W)), b = mrx_reverse_pairs(V<T, W>::load(p));
    *re = pick_even(a, b);
    *im = pick_odd(a, b);
  }
}
template <class T, int W>
inline void mrx_store_pairs_rev(V<T, W> re, V<T, W> im, T* p) {
  if constexpr (W == 1) {
    mrx_store_pairs<T, 1>(re, im, p);
  } else {
    mrx_reverse_pairs(unpack_lo(re, im)).store(p + W);
    mrx_reverse_pairs(unpack_hi(re, im)).store(p);
  }
}
// The pairs at p + at(i), i = 0 .. W - 1 (twiddle entries of W columns),
// lanes as mrx_load_pairs gives them.
template <class T, int W, class At, int... I>
inline V<T, W> mrx_pairs_of(const T* p, At at, int first, std::integer_sequence<int, I...>) {
  return V<T, W>{typename V<T, W>::native{p[at(first + I / 2) + I % 2]...}};
}
template <class T, int W, class At>
inline void mrx_gather_pairs(const T* p, At at, V<T, W>* re, V<T, W>* im) {
  if constexpr (W == 1) {
    mrx_load_pairs<T, 1>(p + at(0), re, im);
  } else {
    const auto lanes = std::make_integer_sequence<int, W>{};
    const V<T, W> a = mrx_pairs_of<T, W>(p, at, 0, lanes), b = mrx_pairs_of<T, W>(p, at, W / 2, lanes);
    *re = pick_even(a, b);
    *im = pick_odd(a, b);
  }
}

// Items first .. last - 1 in steps of W, the last step moved back to end at
// the last item (it recomputes items of the step before it and writes the
// same values: the passes never run in place); fewer than W items take the
// narrower steps of at least 128 bits, then one at a time.
template <class T, int W, class Step>
inline void mrx_steps(int64_t first, int64_t last, Step step) {
  if constexpr (W > 1) {
    if (last - first >= W) {
      int64_t k = first;
      for (; k + W <= last; k += W) step(std::integral_constant<int, W>{}, k);
      if (k < last) step(std::integral_constant<int, W>{}, last - W);
      return;
    }
    constexpr int kHalf = sizeof(T) * W / 2 >= 16 ? W / 2 : 1;
    mrx_steps<T, kHalf>(first, last, step);
  } else {
    for (int64_t k = first; k < last; ++k) step(std::integral_constant<int, 1>{}, k);
  }
}

// ---- the sums of the generic passes ----
//
// Lane by lane, for W items at once. Pair sums: re = x0 + sum c(e_j) a[j-1],
// im = sum s'(e_j) d[j-1] for j = 1..h, e_j = j q mod r stepped by addition.
// Quad sums, with the four vectors u[4(j-1) ..] of each j: x0r + sum c u0,
// x0i + sum c u1, sum s' u2, sum s' u3. Each sum runs in increasing j. Below
// the AVX-512 levels the double-precision sums im start from 0 (the
// scalar forms of these levels kept re and im in the two lanes of one
// 128-bit vector, from (x0, 0)); the others start each s' sum from its first
// product.

template <class T>
inline constexpr bool kPairLanes = sizeof(T) == 8 && PELX_LEVEL < 6;
// The largest half radix (R - 1) / 2 the plans give the generic passes
// (radix 89).
inline constexpr int32_t kMrxGenMaxHalf = 44;

template <class Vt>
inline void mrx_pair_sums(const typename Vt::value_type* roots, const Vt* a, const Vt* d, int32_t h,
                          int32_t q, int32_t r, Vt x0, Vt* re, Vt* im) {
  using T = typename Vt::value_type;
  int32_t e = q;
  Vt sr = x0, si = Vt::zero();
  for (int32_t j = 0; j < h; ++j) {
    const Vt c = Vt::broadcast(roots[2 * e]), s = Vt::broadcast(roots[2 * e + 1]);
    sr = mac(c, a[j], sr);
    si = j == 0 && !kPairLanes<T> ? s * d[0] : mac(s, d[j], si);
    e += q;
    if (e >= r) e -= r;
  }
  *re = sr;
  *im = si;
}

template <class Vt>
inline void mrx_quad_sums(const typename Vt::value_type* roots, const Vt* u, int32_t h, int32_t q, int32_t r,
                          Vt x0r, Vt x0i, Vt* out) {
  int32_t e = q;
  Vt a = x0r, b = x0i, c, d;
  for (int32_t j = 0; j < h; ++j) {
    const Vt ce = Vt::broadcast(roots[2 * e]), se = Vt::broadcast(roots[2 * e + 1]);
    const Vt* w = u + 4 * j;
    a = mac(ce, w[0], a);
    b = mac(ce, w[1], b);
    c = j == 0 ? se * w[2] : mac(se, w[2], c);
    d = j == 0 ? se * w[3] : mac(se, w[3], d);
    e += q;
    if (e >= r) e -= r;
  }
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = d;
}

// ---- generic first and last passes (any odd radix F >= 3) ----
//
// trig holds F pairs (cos(2 pi e/F), -sin(2 pi e/F)). W butterflies of a
// group per step (lane i butterfly b + i, its inputs or outputs one stride
// apart, its packed values F apart), their pair sums and differences (or
// doubled inputs) kept in vectors.

template <class T, int W>
inline void mrx_gen_first_step(const T* x, int64_t l, int64_t s, T* o, int32_t f, const T* trig) {
  using Vt = V<T, W>;
  const int32_t h = (f - 1) / 2;
  Vt a[kMrxGenMaxHalf], d[kMrxGenMaxHalf];
  const Vt x0 = mrx_lanes<T, W>(x, l);
  Vt sum = x0;
  for (int32_t i = 1; i <= h; ++i) {
    const Vt xi = mrx_lanes<T, W>(x + i * s, l), xf = mrx_lanes<T, W>(x + (f - i) * s, l);
    a[i - 1] = xi + xf;
    d[i - 1] = xi - xf;
    sum = sum + a[i - 1];
  }
  mrx_put_lanes<T, W>(sum, o, f);
  for (int32_t k = 1; k <= h; ++k) {
    Vt re, im;
    mrx_pair_sums(trig, a, d, h, k, f, x0, &re, &im);
    mrx_put_lanes<T, W>(re, o + 2 * k - 1, f);
    mrx_put_lanes<T, W>(im, o + 2 * k, f);
  }
}

template <class T, int W>
inline void mrx_gen_last_step(const T* x, T* y, int64_t l, int64_t s, int32_t f, const T* trig) {
  using Vt = V<T, W>;
  const int32_t h = (f - 1) / 2;
  const Vt two = splat<Vt>(2.0);
  Vt a[kMrxGenMaxHalf], b[kMrxGenMaxHalf];
  const Vt x0 = mrx_lanes<T, W>(x, f);
  Vt sum = x0;
  for (int32_t j = 1; j <= h; ++j) {
    a[j - 1] = two * mrx_lanes<T, W>(x + 2 * j - 1, f);
    b[j - 1] = two * mrx_lanes<T, W>(x + 2 * j, f);
    sum = sum + a[j - 1];
  }
  mrx_put_lanes<T, W>(sum, y, l);
  for (int32_t m = 1; m <= h; ++m) {
    Vt c, v;
    mrx_pair_sums(trig, a, b, h, m, f, x0, &c, &v);
    mrx_put_lanes<T, W>(c + v, y + m * s, l);
    mrx_put_lanes<T, W>(c - v, y + (f - m) * s, l);
  }
}

template <class T, int W>
inline void mrx_real_first_pass_gen(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,
                                    const int32_t* perm, int32_t f, const T* trig) {
  const int64_t l = stride, s = int64_t{r} * stride;
  for (int32_t g = 0; g < groups; ++g) {
    const T* base = src + perm[g];
    T* o = out + int64_t{g} * r * f;
    mrx_steps<T, W>(0, r, [&](auto width, int64_t b) {
      mrx_gen_first_step<T, decltype(width)::value>(base + b * l, l, s, o + b * f, f, trig);
    });
  }
}

template <class T, int W>
inline void mrx_real_last_pass_gen(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,
                                   const int32_t* perm, int32_t f, const T* trig) {
  const int64_t l = stride, s = int64_t{r} * stride;
  for (int32_t g = 0; g < groups; ++g) {
    T* base = out + perm[g];
    const T* x = in + int64_t{g} * r * f;
    mrx_steps<T, W>(0, r, [&](auto width, int64_t k) {
      mrx_gen_last_step<T, decltype(width)::value>(x + k * f, base + k * l, l, s, f, trig);
    });
  }
}

// ---- generic twiddle passes (any odd radix R >= 3), one block per call ----
//
// Roots: c(e), s'(e) at roots[2e], roots[2e + 1]. Tw: the position, in
// elements, of the pair W(k, s) = exp(-2 pi i s k / (R K)) (cos, -sin) in
// the twiddle table, whatever its layout. Column 0 alone, then W columns
// per step (lanes as mrx_load_pairs gives them).

template <class T>
inline void mrx_gen_column0_fwd(const T* in, T* out, int32_t r, int64_t K, const T* roots) {
  using S = V<T, 1>;
  const int32_t h = (r - 1) / 2;
  S a[kMrxGenMaxHalf], d[kMrxGenMaxHalf];
  const S x0{in[0]};
  S sum = x0;
  for (int32_t s = 1; s <= h; ++s) {
    const S u{in[s * K]}, v{in[(r - s) * K]};
    a[s - 1] = u + v;
    d[s - 1] = u - v;
    sum = sum + a[s - 1];
  }
  out[0] = sum.v;
  for (int32_t q = 1; q <= h; ++q) {
    S re, im;
    mrx_pair_sums(roots, a, d, h, q, r, x0, &re, &im);
    out[2 * q * K - 1] = re.v;
    out[2 * q * K] = im.v;
  }
}

template <class T, int W, class Tw>
inline void mrx_gen_columns_fwd(const T* in, T* out, int32_t r, int64_t K, int64_t k, const T* roots,
                                const T* tw, Tw pos) {
  using Vt = V<T, W>;
  const int32_t h = (r - 1) / 2;
  Vt u[4 * kMrxGenMaxHalf];
  Vt x0r, x0i;
  mrx_load_pairs<T, W>(in + 2 * k - 1, &x0r, &x0i);
  Vt sr = x0r, si = x0i;
  for (int32_t s = 1; s <= h; ++s) {
    Vt ar, ai, br, bi, w1r, w1i, w2r, w2i;
    mrx_load_pairs<T, W>(in + s * K + 2 * k - 1, &ar, &ai);
    mrx_load_pairs<T, W>(in + (r - s) * K + 2 * k - 1, &br, &bi);
    mrx_gather_pairs<T, W>(
        tw, [&](int i) { return pos(k + i, s); }, &w1r, &w1i);
    mrx_gather_pairs<T, W>(
        tw, [&](int i) { return pos(k + i, r - s); }, &w2r, &w2i);
    const Vt y1r = msub(ar, w1r, ai * w1i), y1i = mac(ai, w1r, ar * w1i);
    const Vt y2r = msub(br, w2r, bi * w2i), y2i = mac(bi, w2r, br * w2i);
    const Vt pr = y1r + y2r, pi = y1i + y2i;
    Vt* w = u + 4 * (s - 1);
    w[0] = pr;
    w[1] = pi;
    w[2] = y1r - y2r;
    w[3] = y1i - y2i;
    sr = sr + pr;
    si = si + pi;
  }
  mrx_store_pairs<T, W>(sr, si, out + 2 * k - 1);
  for (int32_t q = 1; q <= h; ++q) {
    Vt sums[4];
    mrx_quad_sums(roots, u, h, q, r, x0r, x0i, sums);
    const Vt a = sums[0], b = sums[1], d = sums[2], c = sums[3];
    mrx_store_pairs<T, W>(a - c, b + d, out + 2 * (q * K + k) - 1);
    mrx_store_pairs_rev<T, W>(a + c, d - b, out + 2 * (q * K - k - (W - 1)) - 1);
  }
}

template <class T>
inline void mrx_gen_column0_bwd(const T* in, T* out, int32_t r, int64_t K, const T* roots) {
  using S = V<T, 1>;
  const int32_t h = (r - 1) / 2;
  const S two{T(2)};
  S a[kMrxGenMaxHalf], b[kMrxGenMaxHalf];
  const S x0{in[0]};
  S sum = x0;
  for (int32_t s = 1; s <= h; ++s) {
    a[s - 1] = two * S{in[2 * s * K - 1]};
    b[s - 1] = two * S{in[2 * s * K]};
    sum = sum + a[s - 1];
  }
  out[0] = sum.v;
  for (int32_t q = 1; q <= h; ++q) {
    S c, v;
    mrx_pair_sums(roots, a, b, h, q, r, x0, &c, &v);
    out[q * K] = (c + v).v;
    out[(r - q) * K] = (c - v).v;
  }
}

template <class T, int W, class Tw>
inline void mrx_gen_columns_bwd(const T* in, T* out, int32_t r, int64_t K, int64_t k, const T* roots,
                                const T* tw, Tw pos) {
  using Vt = V<T, W>;
  const int32_t h = (r - 1) / 2;
  Vt u[4 * kMrxGenMaxHalf];
  Vt zr, zi;
  mrx_load_pairs<T, W>(in + 2 * k - 1, &zr, &zi);
  Vt sr = zr, si = zi;
  for (int32_t s = 1; s <= h; ++s) {
    Vt ar, ai, br, bi;
    mrx_load_pairs<T, W>(in + 2 * (s * K + k) - 1, &ar, &ai);
    mrx_load_pairs_rev<T, W>(in + 2 * (s * K - k - (W - 1)) - 1, &br, &bi);
    const Vt u0 = ar + br, u1 = ai - bi;
    Vt* w = u + 4 * (s - 1);
    w[0] = u0;
    w[1] = u1;
    w[2] = ar - br;
    w[3] = ai + bi;
    sr = sr + u0;
    si = si + u1;
  }
  mrx_store_pairs<T, W>(sr, si, out + 2 * k - 1);
  for (int32_t q = 1; q <= h; ++q) {
    Vt sums[4], w1r, w1i, w2r, w2i;
    mrx_quad_sums(roots, u, h, q, r, zr, zi, sums);
    const Vt pr = sums[0], pi = sums[1], uu = sums[2], vv = sums[3];
    mrx_gather_pairs<T, W>(
        tw, [&](int i) { return pos(k + i, q); }, &w1r, &w1i);
    mrx_gather_pairs<T, W>(
        tw, [&](int i) { return pos(k + i, r - q); }, &w2r, &w2i);
    const Vt ar = pr + vv, ai = pi - uu, br = pr - vv, bi = pi + uu;
    mrx_store_pairs<T, W>(mac(ar, w1r, ai * w1i), msub(ai, w1r, ar * w1i), out + q * K + 2 * k - 1);
    mrx_store_pairs<T, W>(mac(br, w2r, bi * w2i), msub(bi, w2r, br * w2i), out + (r - q) * K + 2 * k - 1);
  }
}

// One block: column 0, then the columns 1 .. (K - 1) / 2 in steps of W.
template <bool Fwd, class T, class Tw, int W>
inline void mrx_real_twiddle_gen(const T* in, T* out, int32_t r, int32_t kk, const T* roots, const T* tw,
                                 Tw pos) {
  const int64_t K = kk;
  if constexpr (Fwd) {
    mrx_gen_column0_fwd<T>(in, out, r, K, roots);
  } else {
    mrx_gen_column0_bwd<T>(in, out, r, K, roots);
  }
  mrx_steps<T, W>(1, (K + 1) / 2, [&](auto width, int64_t k) {
    if constexpr (Fwd) {
      mrx_gen_columns_fwd<T, decltype(width)::value>(in, out, r, K, k, roots, tw, pos);
    } else {
      mrx_gen_columns_bwd<T, decltype(width)::value>(in, out, r, K, k, roots, tw, pos);
    }
  });
}
template <class T, class Tw, int W = 1>
inline void mrx_real_twiddle_gen_fwd(const T* in, T* out, int32_t r, int32_t kk, const T* roots, const T* tw,
                                     Tw pos) {
  mrx_real_twiddle_gen<true, T, Tw, W>(in, out, r, kk, roots, tw, pos);
}
template <class T, class Tw, int W = 1>
inline void mrx_real_twiddle_gen_bwd(const T* in, T* out, int32_t r, int32_t kk, const T* roots, const T* tw,
                                     Tw pos) {
  mrx_real_twiddle_gen<false, T, Tw, W>(in, out, r, kk, roots, tw, pos);
}

}  // namespace pelx::PELX_LEVEL_NS
