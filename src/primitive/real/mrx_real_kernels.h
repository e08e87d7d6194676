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
inline constexpr bool kX0Last = sizeof(typename Vt::value_type) == 8 && PELX_FAMILY_SSE;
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

}  // namespace pelx::PELX_LEVEL_NS
