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

#include <utility>

#include "src/level/level.h"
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

// ---- the sums of the generic passes ----
//
// Pair sums: re = x0 + sum c(e_j) u[2(j-1)], im = sum s'(e_j) u[2(j-1)+1] for
// j = 1..h, e_j = j q mod r stepped by addition. Quad sums, with the four
// values u[4(j-1) ..] of each j: x0r + sum c u0, x0i + sum c u1, sum s' u2,
// sum s' u3. Each sum runs in increasing j. Below the AVX-512 levels the
// double-precision copies keep two of the sums in the lanes of one 128-bit
// vector (the pair sums start from (x0, 0)); the others start each s' sum
// from its first product.

template <class T>
inline constexpr bool kPairLanes = sizeof(T) == 8 && PELX_LEVEL < 6;

template <class T>
inline void mrx_pair_sums(const T* roots, const T* u, int32_t h, int32_t q, int32_t r, T x0, T* re, T* im) {
  int32_t e = q;
  if constexpr (kPairLanes<T>) {
    using P = V<T, 2>;
    P acc{typename P::native{x0, T(0)}};
    for (int32_t j = 0; j < h; ++j) {
      acc = mac(P::load(roots + 2 * e), P::load(u + 2 * j), acc);
      e += q;
      if (e >= r) e -= r;
    }
    *re = acc[0];
    *im = acc[1];
  } else {
    using S = V<T, 1>;
    S a{x0}, b{T(0)};
    for (int32_t j = 0; j < h; ++j) {
      a = mac(S{roots[2 * e]}, S{u[2 * j]}, a);
      b = j == 0 ? S{roots[2 * e + 1]} * S{u[1]} : mac(S{roots[2 * e + 1]}, S{u[2 * j + 1]}, b);
      e += q;
      if (e >= r) e -= r;
    }
    *re = a.v;
    *im = b.v;
  }
}

template <class T>
inline void mrx_quad_sums(const T* roots, const T* u, int32_t h, int32_t q, int32_t r, T x0r, T x0i, T* out) {
  int32_t e = q;
  if constexpr (kPairLanes<T>) {
    using P = V<T, 2>;
    P cs{typename P::native{x0r, x0i}};
    P ss = P::broadcast(roots[2 * e + 1]) * P::load(u + 2);
    cs = mac(P::broadcast(roots[2 * e]), P::load(u), cs);
    for (int32_t j = 1; j < h; ++j) {
      e += q;
      if (e >= r) e -= r;
      cs = mac(P::broadcast(roots[2 * e]), P::load(u + 4 * j), cs);
      ss = mac(P::broadcast(roots[2 * e + 1]), P::load(u + 4 * j + 2), ss);
    }
    out[0] = cs[0];
    out[1] = cs[1];
    out[2] = ss[0];
    out[3] = ss[1];
  } else {
    using S = V<T, 1>;
    S a{x0r}, b{x0i}, c = S::zero(), d = S::zero();
    for (int32_t j = 0; j < h; ++j) {
      const S ce{roots[2 * e]}, se{roots[2 * e + 1]};
      const T* w = u + 4 * j;
      a = mac(ce, S{w[0]}, a);
      b = mac(ce, S{w[1]}, b);
      c = j == 0 ? se * S{w[2]} : mac(se, S{w[2]}, c);
      d = j == 0 ? se * S{w[3]} : mac(se, S{w[3]}, d);
      e += q;
      if (e >= r) e -= r;
    }
    out[0] = a.v;
    out[1] = b.v;
    out[2] = c.v;
    out[3] = d.v;
  }
}

// ---- generic first and last passes (any odd radix F >= 3) ----
//
// trig holds F pairs (cos(2 pi e/F), -sin(2 pi e/F)); scratch F - 1 values.
// The root exponent is stepped by addition with one conditional subtraction.

template <class T>
inline void mrx_real_first_pass_gen(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,
                                    const int32_t* perm, int32_t f, const T* trig, T* scratch) {
  using S = V<T, 1>;
  const int64_t l = stride, s = int64_t{r} * stride;
  const int32_t h = (f - 1) / 2;
  for (int32_t g = 0; g < groups; ++g) {
    const T* base = src + perm[g];
    T* o = out + int64_t{g} * r * f;
    for (int64_t b = 0; b < r; ++b, o += f) {
      const T* x = base + b * l;
      const S x0{x[0]};
      S sum = x0;
      for (int32_t i = 1; i <= h; ++i) {
        const S xi{x[i * s]}, xf{x[(f - i) * s]};
        const S a = xi + xf;
        scratch[2 * (i - 1)] = a.v;
        scratch[2 * (i - 1) + 1] = (xi - xf).v;
        sum = sum + a;
      }
      o[0] = sum.v;
      for (int32_t k = 1; k <= h; ++k) mrx_pair_sums(trig, scratch, h, k, f, x0.v, o + 2 * k - 1, o + 2 * k);
    }
  }
}

template <class T>
inline void mrx_real_last_pass_gen(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,
                                   const int32_t* perm, int32_t f, const T* trig, T* scratch) {
  using S = V<T, 1>;
  const int64_t l = stride, s = int64_t{r} * stride;
  const int32_t h = (f - 1) / 2;
  const S two = S{T(2)};
  for (int32_t g = 0; g < groups; ++g) {
    T* base = out + perm[g];
    const T* x = in + int64_t{g} * r * f;
    for (int64_t k = 0; k < r; ++k, x += f) {
      T* y = base + k * l;
      const S x0{x[0]};
      S sum = x0;
      for (int32_t j = 1; j <= h; ++j) {
        const S a = two * S{x[2 * j - 1]};
        scratch[2 * (j - 1)] = a.v;
        scratch[2 * (j - 1) + 1] = (two * S{x[2 * j]}).v;
        sum = sum + a;
      }
      y[0] = sum.v;
      for (int32_t m = 1; m <= h; ++m) {
        T c, v;
        mrx_pair_sums(trig, scratch, h, m, f, x0.v, &c, &v);
        y[m * s] = (S{c} + S{v}).v;
        y[(f - m) * s] = (S{c} - S{v}).v;
      }
    }
  }
}

// ---- generic twiddle passes (any odd radix R >= 3), one block per call ----
//
// Roots: c(e), s'(e) at roots[2e], roots[2e + 1]. Tw: the position, in
// elements, of the pair W(k, s) = exp(-2 pi i s k / (R K)) (cos, -sin) in
// the twiddle table, whatever its layout. scratch: 2 (R - 1) values.

template <class T, class Tw>
inline void mrx_real_twiddle_gen_fwd(const T* in, T* out, int32_t r, int32_t kk, const T* roots, const T* tw,
                                     Tw pos, T* scratch) {
  using S = V<T, 1>;
  const int32_t h = (r - 1) / 2;
  const int64_t K = kk;
  // Column 0: the real first values of the legs.
  {
    const S x0{in[0]};
    S sum = x0;
    for (int32_t s = 1; s <= h; ++s) {
      const S u{in[s * K]}, v{in[(r - s) * K]};
      const S a = u + v;
      scratch[2 * (s - 1)] = a.v;
      scratch[2 * (s - 1) + 1] = (u - v).v;
      sum = sum + a;
    }
    out[0] = sum.v;
    for (int32_t q = 1; q <= h; ++q)
      mrx_pair_sums(roots, scratch, h, q, r, x0.v, out + 2 * q * K - 1, out + 2 * q * K);
  }
  for (int64_t k = 1; 2 * k < K; ++k) {
    const S x0r{in[2 * k - 1]}, x0i{in[2 * k]};
    S sr = x0r, si = x0i;
    for (int32_t s = 1; s <= h; ++s) {
      const int64_t p1 = pos(k, s), p2 = pos(k, r - s);
      const S ar{in[s * K + 2 * k - 1]}, ai{in[s * K + 2 * k]};
      const S br{in[(r - s) * K + 2 * k - 1]}, bi{in[(r - s) * K + 2 * k]};
      const S w1r{tw[p1]}, w1i{tw[p1 + 1]}, w2r{tw[p2]}, w2i{tw[p2 + 1]};
      const S y1r = msub(ar, w1r, ai * w1i), y1i = mac(ai, w1r, ar * w1i);
      const S y2r = msub(br, w2r, bi * w2i), y2i = mac(bi, w2r, br * w2i);
      const S pr = y1r + y2r, pi = y1i + y2i;
      scratch[4 * (s - 1)] = pr.v;
      scratch[4 * (s - 1) + 1] = pi.v;
      scratch[4 * (s - 1) + 2] = (y1r - y2r).v;
      scratch[4 * (s - 1) + 3] = (y1i - y2i).v;
      sr = sr + pr;
      si = si + pi;
    }
    out[2 * k - 1] = sr.v;
    out[2 * k] = si.v;
    for (int32_t q = 1; q <= h; ++q) {
      T sums[4];
      mrx_quad_sums(roots, scratch, h, q, r, x0r.v, x0i.v, sums);
      const S a{sums[0]}, b{sums[1]}, d{sums[2]}, c{sums[3]};
      const int64_t hi = q * K + k, lo = q * K - k;
      out[2 * hi - 1] = (a - c).v;
      out[2 * hi] = (b + d).v;
      out[2 * lo - 1] = (a + c).v;
      out[2 * lo] = (d - b).v;
    }
  }
}

template <class T, class Tw>
inline void mrx_real_twiddle_gen_bwd(const T* in, T* out, int32_t r, int32_t kk, const T* roots, const T* tw,
                                     Tw pos, T* scratch) {
  using S = V<T, 1>;
  const int32_t h = (r - 1) / 2;
  const int64_t K = kk;
  const S two{T(2)};
  {
    const S x0{in[0]};
    S sum = x0;
    for (int32_t s = 1; s <= h; ++s) {
      const S a = two * S{in[2 * s * K - 1]};
      scratch[2 * (s - 1)] = a.v;
      scratch[2 * (s - 1) + 1] = (two * S{in[2 * s * K]}).v;
      sum = sum + a;
    }
    out[0] = sum.v;
    for (int32_t q = 1; q <= h; ++q) {
      T a, b;
      mrx_pair_sums(roots, scratch, h, q, r, x0.v, &a, &b);
      out[q * K] = (S{a} + S{b}).v;
      out[(r - q) * K] = (S{a} - S{b}).v;
    }
  }
  for (int64_t k = 1; 2 * k < K; ++k) {
    const S zr{in[2 * k - 1]}, zi{in[2 * k]};
    S sr = zr, si = zi;
    for (int32_t s = 1; s <= h; ++s) {
      const int64_t ia = s * K + k, ib = s * K - k;
      const S ar{in[2 * ia - 1]}, ai{in[2 * ia]}, br{in[2 * ib - 1]}, bi{in[2 * ib]};
      const S u0 = ar + br, u1 = ai - bi;
      scratch[4 * (s - 1)] = u0.v;
      scratch[4 * (s - 1) + 1] = u1.v;
      scratch[4 * (s - 1) + 2] = (ar - br).v;
      scratch[4 * (s - 1) + 3] = (ai + bi).v;
      sr = sr + u0;
      si = si + u1;
    }
    out[2 * k - 1] = sr.v;
    out[2 * k] = si.v;
    for (int32_t q = 1; q <= h; ++q) {
      T sums[4];
      mrx_quad_sums(roots, scratch, h, q, r, zr.v, zi.v, sums);
      const S pr{sums[0]}, pi{sums[1]}, uu{sums[2]}, vv{sums[3]};
      const int64_t p1 = pos(k, q), p2 = pos(k, r - q);
      const S w1r{tw[p1]}, w1i{tw[p1 + 1]}, w2r{tw[p2]}, w2i{tw[p2 + 1]};
      const S ar = pr + vv, ai = pi - uu, br = pr - vv, bi = pi + uu;
      T* o1 = out + q * K + 2 * k - 1;
      T* o2 = out + (r - q) * K + 2 * k - 1;
      o1[0] = mac(ar, w1r, ai * w1i).v;
      o1[1] = msub(ai, w1r, ar * w1i).v;
      o2[0] = mac(br, w2r, bi * w2i).v;
      o2[1] = msub(bi, w2r, br * w2i).v;
    }
  }
}

}  // namespace pelx::PELX_LEVEL_NS
