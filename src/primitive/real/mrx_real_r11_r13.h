// The radix-11 and radix-13 passes of the real-data mixed-radix engine (one
// copy per level): the butterflies the shared first and last pass templates
// run, and the twiddle passes on the row-layout table (row k holds W(k, s),
// s = 1..R-1, as (cos, -sin) pairs at twiddles + 2 (R - 1) k).
//
// Coefficients: the output q of a butterfly weighs the pair k with
// C(kq) = cos(2 pi kq/R) and N(kq) = -sin(2 pi kq/R), both folded from the
// h = (R - 1)/2 held cosines and sines (no other trigonometric value is
// used). Sums follow the level's order: the SSE levels add the products in
// increasing k and the first term last (every product rounded, so the three
// give the same bits), the other levels start from the first term and chain
// multiply-adds (fused where the level fuses); sine sums start from their
// first product.
#pragma once

#include <stdint.h>

#include "src/primitive/real/mrx_real_kernels.h"
#include "src/primitive/real/mrx_real_odd_twiddle.h"

namespace pelx::PELX_LEVEL_NS {

// The held cosines and sines of 2 pi e/R, e = 1..h. These are the exact
// doubles the passes are defined with (a few are a unit or more in the last
// place off the nearest double; the single-precision copies round them).
struct MrxRealR11 {
  static constexpr int r = 11;
  static constexpr double c[6] = {1.0,
                                  0.8412535328311812,
                                  0.41541501300188644,
                                  -0.142314838273285,
                                  -0.654860733945285,
                                  -0.9594929736144974};
  static constexpr double s[6] = {0.0,
                                  0.5406408174555976,
                                  0.9096319953545183,
                                  0.9898214418809328,
                                  0.7557495743542583,
                                  0.28173255684142967};
};
struct MrxRealR13 {
  static constexpr int r = 13;
  static constexpr double c[7] = {1.0,
                                  0.8854560256532099,
                                  0.5680647467311559,
                                  0.120536680255323,
                                  -0.35460488704253545,
                                  -0.7485107481711012,
                                  -0.970941817426052};
  static constexpr double s[7] = {0.0,
                                  0.4647231720437685,
                                  0.8229838658936564,
                                  0.992708874098054,
                                  0.9350162426854148,
                                  0.6631226582407952,
                                  0.23931566428755768};
};

// C(m) and N(m) of the exponent m, folded into 1..h.
template <class K>
constexpr double mrx_fold_cos(int m) {
  const int e = m % K::r;
  return K::c[e <= K::r / 2 ? e : K::r - e];
}
template <class K>
constexpr double mrx_fold_nsin(int m) {
  const int e = m % K::r;
  return e <= K::r / 2 ? -K::s[e] : K::s[K::r - e];
}

// The cosine sum x0 + sum_k C(kq) a[k] and the sine sum sum_k N(kq) d[k]
// (k = 1..h, a and d indexed from 1).
template <class K, class Vt>
inline Vt mrx_cos_dot(Vt x0, int q, const Vt* a) {
  constexpr int h = K::r / 2;
  if constexpr (kOddX0Last) {
    Vt acc = splat<Vt>(mrx_fold_cos<K>(q)) * a[1];
    PELX_ODD_UNROLL
    for (int k = 2; k <= h; ++k) acc = acc + splat<Vt>(mrx_fold_cos<K>(k * q)) * a[k];
    return acc + x0;
  } else {
    Vt acc = x0;
    PELX_ODD_UNROLL
    for (int k = 1; k <= h; ++k) acc = mac(splat<Vt>(mrx_fold_cos<K>(k * q)), a[k], acc);
    return acc;
  }
}
template <class K, class Vt>
inline Vt mrx_sin_dot(int q, const Vt* d) {
  constexpr int h = K::r / 2;
  Vt acc = splat<Vt>(mrx_fold_nsin<K>(q)) * d[1];
  PELX_ODD_UNROLL
  for (int k = 2; k <= h; ++k) acc = mac(splat<Vt>(mrx_fold_nsin<K>(k * q)), d[k], acc);
  return acc;
}
// ((a1 + a2) + ... + ah) + x0.
template <class K, class Vt>
inline Vt mrx_pair_total(Vt x0, const Vt* a) {
  Vt acc = a[1];
  PELX_ODD_UNROLL
  for (int k = 2; k <= K::r / 2; ++k) acc = acc + a[k];
  return acc + x0;
}

// Forward: R real samples x to the packed spectrum y.
template <class K, class Vt>
inline void mrx_real_bfly_odd_fwd(const Vt* x, Vt* y) {
  constexpr int r = K::r, h = r / 2;
  Vt a[h + 1], d[h + 1];
  PELX_ODD_UNROLL
  for (int k = 1; k <= h; ++k) {
    a[k] = x[k] + x[r - k];
    d[k] = x[k] - x[r - k];
  }
  y[0] = mrx_pair_total<K>(x[0], a);
  PELX_ODD_UNROLL
  for (int q = 1; q <= h; ++q) {
    y[2 * q - 1] = mrx_cos_dot<K>(x[0], q, a);
    y[2 * q] = mrx_sin_dot<K>(q, d);
  }
}

// Backward: the packed spectrum x to R samples y (the pairs doubled, X0
// single).
template <class K, class Vt>
inline void mrx_real_bfly_odd_bwd(const Vt* x, Vt* y) {
  constexpr int r = K::r, h = r / 2;
  const Vt two = splat<Vt>(2.0);
  Vt a[h + 1], b[h + 1];
  PELX_ODD_UNROLL
  for (int q = 1; q <= h; ++q) {
    a[q] = two * x[2 * q - 1];
    b[q] = two * x[2 * q];
  }
  y[0] = mrx_pair_total<K>(x[0], a);
  PELX_ODD_UNROLL
  for (int k = 1; k <= h; ++k) {
    const Vt rho = mrx_cos_dot<K>(x[0], k, a), sigma = mrx_sin_dot<K>(k, b);
    y[k] = rho + sigma;
    y[r - k] = rho - sigma;
  }
}

template <>
struct MrxRealBfly<11> {
  template <class Vt>
  static void fwd(const Vt* x, Vt* y) {
    mrx_real_bfly_odd_fwd<MrxRealR11>(x, y);
  }
  template <class Vt>
  static void bwd(const Vt* x, Vt* y) {
    mrx_real_bfly_odd_bwd<MrxRealR11>(x, y);
  }
};
template <>
struct MrxRealBfly<13> {
  template <class Vt>
  static void fwd(const Vt* x, Vt* y) {
    mrx_real_bfly_odd_fwd<MrxRealR13>(x, y);
  }
  template <class Vt>
  static void bwd(const Vt* x, Vt* y) {
    mrx_real_bfly_odd_bwd<MrxRealR13>(x, y);
  }
};

// ---- twiddle passes ----
//
// Columns k .. k+W-1 of one block per step, moved as whole vectors by the
// odd-radix twiddle pass's loads and stores (lane i on column
// k + odd_lane_col(i); the descending bins turned round in registers).

template <class K, class T, int W>
inline void mrx_real_odd_columns_fwd(const T* in, T* out, int64_t kk, int64_t k, const T* tw) {
  using Vt = V<T, W>;
  constexpr int r = K::r, h = r / 2;
  constexpr int64_t row = 2 * (r - 1);
  Vt z0r, z0i, wr[r], wi[r];
  odd_load_pairs<T, W>(in + 2 * k - 1, &z0r, &z0i);
  odd_twiddles<r, T, W>(tw + row * k, wr, wi);
  Vt zr[r], zi[r];
  PELX_ODD_UNROLL
  for (int s = 1; s < r; ++s) {
    Vt ur, ui;
    odd_load_pairs<T, W>(in + s * kk + 2 * k - 1, &ur, &ui);
    zr[s] = msub(ur, wr[s], ui * wi[s]);
    zi[s] = mac(ur, wi[s], ui * wr[s]);
  }
  Vt rs[h + 1], rd[h + 1], is[h + 1], id[h + 1];
  PELX_ODD_UNROLL
  for (int s = 1; s <= h; ++s) {
    rs[s] = zr[s] + zr[r - s];
    rd[s] = zr[s] - zr[r - s];
    is[s] = zi[s] + zi[r - s];
    id[s] = zi[s] - zi[r - s];
  }
  odd_store_pairs<T, W>(mrx_pair_total<K>(z0r, rs), mrx_pair_total<K>(z0i, is), out + 2 * k - 1);
  PELX_ODD_UNROLL
  for (int q = 1; q <= h; ++q) {
    const Vt al = mrx_cos_dot<K>(z0r, q, rs), be = mrx_sin_dot<K>(q, id);
    const Vt ga = mrx_cos_dot<K>(z0i, q, is), de = mrx_sin_dot<K>(q, rd);
    const int64_t hi = q * kk + k, lo = q * kk - k;
    odd_store_pairs<T, W>(al - be, ga + de, out + 2 * hi - 1);
    odd_store_pairs_desc<T, W>(al + be, de - ga, out + 2 * lo - 1);
  }
}

template <class K, class T, int W>
inline void mrx_real_odd_columns_bwd(const T* in, T* out, int64_t kk, int64_t k, const T* tw) {
  using Vt = V<T, W>;
  constexpr int r = K::r, h = r / 2;
  constexpr int64_t row = 2 * (r - 1);
  Vt z0r, z0i, wr[r], wi[r];
  odd_load_pairs<T, W>(in + 2 * k - 1, &z0r, &z0i);
  odd_twiddles<r, T, W>(tw + row * k, wr, wi);
  Vt rs[h + 1], rd[h + 1], is[h + 1], id[h + 1];
  PELX_ODD_UNROLL
  for (int q = 1; q <= h; ++q) {
    const int64_t hi = q * kk + k, lo = q * kk - k;
    Vt ur, ui, vr, vi;
    odd_load_pairs<T, W>(in + 2 * hi - 1, &ur, &ui);
    odd_load_pairs_desc<T, W>(in + 2 * lo - 1, &vr, &vi);
    rs[q] = ur + vr;
    is[q] = ui - vi;
    rd[q] = ur - vr;
    id[q] = ui + vi;
  }
  odd_store_pairs<T, W>(mrx_pair_total<K>(z0r, rs), mrx_pair_total<K>(z0i, is), out + 2 * k - 1);
  PELX_ODD_UNROLL
  for (int s = 1; s <= h; ++s) {
    const Vt al = mrx_cos_dot<K>(z0r, s, rs), be = mrx_sin_dot<K>(s, id);
    const Vt ga = mrx_cos_dot<K>(z0i, s, is), de = mrx_sin_dot<K>(s, rd);
    const Vt yr[2] = {al + be, al - be}, yi[2] = {ga - de, ga + de};
    const int leg[2] = {s, r - s};
    PELX_ODD_UNROLL
    for (int t = 0; t < 2; ++t) {
      const int l = leg[t];
      odd_store_pairs<T, W>(mac(yr[t], wr[l], yi[t] * wi[l]), msub(yi[t], wr[l], yr[t] * wi[l]),
                            out + l * kk + 2 * k - 1);
    }
  }
}

template <class K, class T, int W, int W2>
inline void mrx_real_twiddle_odd_fwd(const T* in, T* out, int32_t k32, int32_t blocks, const T* tw) {
  using S = V<T, 1>;
  constexpr int r = K::r, h = r / 2;
  const int64_t kk = k32, cols = (kk - 1) / 2;
  for (int32_t blk = 0; blk < blocks; ++blk, in += r * kk, out += r * kk) {
    S x[r], y[r];
    PELX_ODD_UNROLL
    for (int s = 0; s < r; ++s) x[s] = S{in[s * kk]};
    mrx_real_bfly_odd_fwd<K>(x, y);
    out[0] = y[0].v;
    PELX_ODD_UNROLL
    for (int q = 1; q <= h; ++q) {
      out[2 * q * kk - 1] = y[2 * q - 1].v;
      out[2 * q * kk] = y[2 * q].v;
    }
    mrx_odd_column_steps<W, W2>(cols, [&](auto width, int64_t k) {
      mrx_real_odd_columns_fwd<K, T, decltype(width)::value>(in, out, kk, k, tw);
    });
  }
}

template <class K, class T, int W, int W2>
inline void mrx_real_twiddle_odd_bwd(const T* in, T* out, int32_t k32, int32_t blocks, const T* tw) {
  using S = V<T, 1>;
  constexpr int r = K::r, h = r / 2;
  const int64_t kk = k32, cols = (kk - 1) / 2;
  for (int32_t blk = 0; blk < blocks; ++blk, in += r * kk, out += r * kk) {
    S x[r], y[r];
    x[0] = S{in[0]};
    PELX_ODD_UNROLL
    for (int q = 1; q <= h; ++q) {
      x[2 * q - 1] = S{in[2 * q * kk - 1]};
      x[2 * q] = S{in[2 * q * kk]};
    }
    mrx_real_bfly_odd_bwd<K>(x, y);
    PELX_ODD_UNROLL
    for (int s = 0; s < r; ++s) out[s * kk] = y[s].v;
    mrx_odd_column_steps<W, W2>(cols, [&](auto width, int64_t k) {
      mrx_real_odd_columns_bwd<K, T, decltype(width)::value>(in, out, kk, k, tw);
    });
  }
}

}  // namespace pelx::PELX_LEVEL_NS
