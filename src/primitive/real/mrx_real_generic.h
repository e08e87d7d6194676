// The generic passes of the real-data mixed-radix engine of odd lengths (any
// odd radix without a pass of its own: first, last and twiddle passes), with
// the step loop the vector passes share. One copy per level; every
// definition inside the level's namespace.
//
// Each pass takes W items per step (butterflies of a group, or columns of a
// block), every lane computing its item with the same sums in the same order
// as the one-at-a-time form, so the width changes no value.
#pragma once

#include <stdint.h>

#include <type_traits>
#include <utility>

#include "src/level/level.h"
#include "src/primitive/real/mrx_real_kernels.h"
#include "src/primitive/real/mrx_real_odd_twiddle.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

// ---- steps of W items ----
//
// A step of W columns keeps the real and the imaginary parts of its complex
// values in two vectors, lanes as odd_load_pairs gives them (lane i column
// k + odd_lane_col(i)).

// The pairs at p + at(i), i = 0 .. W - 1 (twiddle entries of W columns),
// lanes as odd_load_pairs gives them.
template <class T, int W, class At, int... I>
inline V<T, W> mrx_pairs_of(const T* p, At at, int first, std::integer_sequence<int, I...>) {
  return V<T, W>{typename V<T, W>::native{p[at(first + I / 2) + I % 2]...}};
}
template <class T, int W, class At>
inline void mrx_gather_pairs(const T* p, At at, V<T, W>* re, V<T, W>* im) {
  if constexpr (W == 1) {
    odd_load_pairs<T, 1>(p + at(0), re, im);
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
inline constexpr bool kPairLanes = sizeof(T) == 8 && !PELX_FAMILY_AVX512;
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
// per step (lanes as odd_load_pairs gives them).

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
  odd_load_pairs<T, W>(in + 2 * k - 1, &x0r, &x0i);
  Vt sr = x0r, si = x0i;
  for (int32_t s = 1; s <= h; ++s) {
    Vt ar, ai, br, bi, w1r, w1i, w2r, w2i;
    odd_load_pairs<T, W>(in + s * K + 2 * k - 1, &ar, &ai);
    odd_load_pairs<T, W>(in + (r - s) * K + 2 * k - 1, &br, &bi);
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
  odd_store_pairs<T, W>(sr, si, out + 2 * k - 1);
  for (int32_t q = 1; q <= h; ++q) {
    Vt sums[4];
    mrx_quad_sums(roots, u, h, q, r, x0r, x0i, sums);
    const Vt a = sums[0], b = sums[1], d = sums[2], c = sums[3];
    odd_store_pairs<T, W>(a - c, b + d, out + 2 * (q * K + k) - 1);
    odd_store_pairs_desc<T, W>(a + c, d - b, out + 2 * (q * K - k) - 1);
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
  odd_load_pairs<T, W>(in + 2 * k - 1, &zr, &zi);
  Vt sr = zr, si = zi;
  for (int32_t s = 1; s <= h; ++s) {
    Vt ar, ai, br, bi;
    odd_load_pairs<T, W>(in + 2 * (s * K + k) - 1, &ar, &ai);
    odd_load_pairs_desc<T, W>(in + 2 * (s * K - k) - 1, &br, &bi);
    const Vt u0 = ar + br, u1 = ai - bi;
    Vt* w = u + 4 * (s - 1);
    w[0] = u0;
    w[1] = u1;
    w[2] = ar - br;
    w[3] = ai + bi;
    sr = sr + u0;
    si = si + u1;
  }
  odd_store_pairs<T, W>(sr, si, out + 2 * k - 1);
  for (int32_t q = 1; q <= h; ++q) {
    Vt sums[4], w1r, w1i, w2r, w2i;
    mrx_quad_sums(roots, u, h, q, r, zr, zi, sums);
    const Vt pr = sums[0], pi = sums[1], uu = sums[2], vv = sums[3];
    mrx_gather_pairs<T, W>(
        tw, [&](int i) { return pos(k + i, q); }, &w1r, &w1i);
    mrx_gather_pairs<T, W>(
        tw, [&](int i) { return pos(k + i, r - q); }, &w2r, &w2i);
    const Vt ar = pr + vv, ai = pi - uu, br = pr - vv, bi = pi + uu;
    odd_store_pairs<T, W>(mac(ar, w1r, ai * w1i), msub(ai, w1r, ar * w1i), out + q * K + 2 * k - 1);
    odd_store_pairs<T, W>(mac(br, w2r, bi * w2i), msub(bi, w2r, br * w2i), out + (r - q) * K + 2 * k - 1);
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
