// Dedicated real twiddle pass of odd radix R (5, 7, 11 and 13; one template
// over the precision, the vector type V<T, W> and the level's rounding
// policy, holding R's constant rows: those of 11 and 13 come with their
// butterflies, mrx_real_r11_r13.h).
//
// A forward pass merges, in each block, R packed spectra of length K (leg s
// at s*K, the spectrum of the decimated samples x(s + R t)) into the packed
// spectrum of length R*K; a backward pass splits it again (the transpose:
// backward after forward gives R times the legs). Blocks of R*K values in
// order, all with the same twiddle rows: row k holds W(k, s) =
// exp(-2 pi i s k / (R K)) for s = 1..R-1 as (cos, -sin) pairs, 2 (R - 1)
// values per row; rows 1..(K-1)/2 are read, none when K = 1. in and out do
// not overlap.
//
// Column 0 (the real bins 0 of the legs) gives bins 0 and qK (q = 1..h, h =
// (R-1)/2), column j gives bins j, qK + j (stored) and qK - j (stored as the
// conjugates of bins (R-q)K + j): leg s pairs with leg R - s, so each pair q
// needs one cosine sum and one sine sum. Backward, the bins qK of column 0
// enter doubled (their conjugates stand for the bins (R-q)K).
//
// Rounding: products are rounded before they are added except where the
// level fuses (AVX2 and the AVX-512 levels, through mac/msub). Every sum runs
// in increasing index; column 0 starts each cosine sum from the bin-0 value;
// in a column j >= 1 the SSE levels add the terms first and the untwiddled
// value last, the other levels start from it. The SSE levels thus give the
// same bits whatever their instruction selection. The sine sums start from
// their first product. Each lane of a W-column step holds one column with the
// same arithmetic, so the step widths change no value.
#pragma once

#include <stdint.h>

#include <type_traits>

#include "src/level/level.h"
#include "src/primitive/real/mrx_real_kernels.h"
#include "src/simd/shuffle.h"
#include "src/simd/slots.h"
#include "src/simd/vec.h"

// The loops over legs, pairs, lanes and slices of a butterfly or a column
// step run unrolled, so every coefficient is a constant and every value stays
// in a register.
#define PELX_ODD_UNROLL _Pragma("GCC unroll 16")

namespace pelx::PELX_LEVEL_NS {

// The cosines c_r = cos(2 pi r / R) and negated sines -s_r of a radix, r =
// 1..h, as held by the passes: the double literals as written (c_2 and -s_2
// of radix 5 are one unit in the last place off the exact values), the
// single values the nearest floats.
template <int R>
struct MrxOddRadixRows;
template <>
struct MrxOddRadixRows<3> {
  static constexpr double cos_d[1] = {-0.5};
  static constexpr double nsin_d[1] = {-0.8660254037844386};
  static constexpr float cos_s[1] = {-0.5f};
  static constexpr float nsin_s[1] = {-0.866025388f};
};
template <>
struct MrxOddRadixRows<5> {
  static constexpr double cos_d[2] = {0.30901699437494745, -0.8090169943749473};
  static constexpr double nsin_d[2] = {-0.9510565162951535, -0.5877852522924732};
  static constexpr float cos_s[2] = {0.309017003f, -0.809017003f};
  static constexpr float nsin_s[2] = {-0.95105654f, -0.587785244f};
};
template <>
struct MrxOddRadixRows<7> {
  static constexpr double cos_d[3] = {0.6234898018587336, -0.22252093395631434, -0.900968867902419};
  static constexpr double nsin_d[3] = {-0.7818314824680298, -0.9749279121818236, -0.43388373911755823};
  static constexpr float cos_s[3] = {0.623489797f, -0.222520933f, -0.90096885f};
  static constexpr float nsin_s[3] = {-0.781831503f, -0.974927902f, -0.433883727f};
};

// The coefficients of the pair q against the pair p (symmetric in q and p):
// cos(2 pi q p / R) and -sin(2 pi q p / R), reduced to the held constants.
template <int R, class T>
struct MrxOddCoef {
  static constexpr int h = (R - 1) / 2;
  static constexpr int e(int q, int p) { return q * p % R; }
  static constexpr T c(int q, int p) {
    const int x = e(q, p) <= h ? e(q, p) : R - e(q, p);
    if constexpr (sizeof(T) == 8) {
      return MrxOddRadixRows<R>::cos_d[x - 1];
    } else {
      return MrxOddRadixRows<R>::cos_s[x - 1];
    }
  }
  static constexpr T ns(int q, int p) {
    const int x = e(q, p) <= h ? e(q, p) : R - e(q, p);
    T v;
    if constexpr (sizeof(T) == 8) {
      v = MrxOddRadixRows<R>::nsin_d[x - 1];
    } else {
      v = MrxOddRadixRows<R>::nsin_s[x - 1];
    }
    return e(q, p) <= h ? v : -v;
  }
};

// In a column j >= 1 the SSE levels add the untwiddled value last.
inline constexpr bool kOddX0Last = PELX_FAMILY_SSE;

// x0 + sum_p c(q, p) a[p] over p = 1..h (a[0] unused), from x0.
template <int R, class Vt>
inline Vt mrx_odd_cos_from_x0(int q, Vt x0, const Vt* a) {
  using C = MrxOddCoef<R, typename Vt::value_type>;
  Vt acc = x0;
  PELX_ODD_UNROLL
  for (int p = 1; p <= C::h; ++p) acc = mac(splat<Vt>(C::c(q, p)), a[p], acc);
  return acc;
}
// The same sum in a column j >= 1: the products first where x0 goes last.
template <int R, class Vt>
inline Vt mrx_odd_cos_col(int q, Vt x0, const Vt* a) {
  using C = MrxOddCoef<R, typename Vt::value_type>;
  if constexpr (kOddX0Last) {
    Vt acc = splat<Vt>(C::c(q, 1)) * a[1];
    PELX_ODD_UNROLL
    for (int p = 2; p <= C::h; ++p) acc = acc + splat<Vt>(C::c(q, p)) * a[p];
    return acc + x0;
  } else {
    return mrx_odd_cos_from_x0<R>(q, x0, a);
  }
}
// sum_p -sin(2 pi q p / R) d[p], from the first product.
template <int R, class Vt>
inline Vt mrx_odd_nsin(int q, const Vt* d) {
  using C = MrxOddCoef<R, typename Vt::value_type>;
  Vt acc = splat<Vt>(C::ns(q, 1)) * d[1];
  PELX_ODD_UNROLL
  for (int p = 2; p <= C::h; ++p) acc = mac(splat<Vt>(C::ns(q, p)), d[p], acc);
  return acc;
}
// x0 + a[1] + ... + a[h]: from x0 in column 0, with x0 last in a column
// j >= 1 at the SSE levels.
template <int R, class Vt>
inline Vt mrx_odd_sum(Vt x0, const Vt* a, bool x0_last) {
  constexpr int h = (R - 1) / 2;
  if (x0_last) {
    Vt acc = a[1];
    PELX_ODD_UNROLL
    for (int p = 2; p <= h; ++p) acc = acc + a[p];
    return acc + x0;
  }
  Vt acc = x0;
  PELX_ODD_UNROLL
  for (int p = 1; p <= h; ++p) acc = acc + a[p];
  return acc;
}

// ---- the columns of a W-column step ----
//
// The 2W interleaved values (Re, Im) of columns k .. k + W - 1 are loaded as
// two vectors and split per 128-bit block into real and imaginary parts, so
// lane i holds column k + odd_lane_col(i) (the identity at 128 bits); the
// twiddles follow the same lane order, and the per-block interleave is the
// exact inverse of the split. The descending bins (column k + c at bin
// qK - k - c) lie in memory as the same pairs in reverse order: whole
// vectors turned round slot by slot.
template <class T, int W>
constexpr int odd_lane_col(int i) {
  constexpr int bl = 16 / static_cast<int>(sizeof(T));  // lanes per 128-bit block
  if constexpr (W == 1) {
    return 0;
  } else {
    const int block = i / bl, j = i % bl;
    return j < bl / 2 ? block * bl / 2 + j : W / 2 + block * bl / 2 + (j - bl / 2);
  }
}
// The (Re, Im) pairs of W consecutive columns at p (p[0] = Re of the first).
template <class T, int W>
inline void odd_load_pairs(const T* p, V<T, W>* re, V<T, W>* im) {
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
inline void odd_store_pairs(V<T, W> re, V<T, W> im, T* p) {
  if constexpr (W == 1) {
    p[0] = re.v;
    p[1] = im.v;
  } else {
    unpack_lo(re, im).store(p);
    unpack_hi(re, im).store(p + W);
  }
}
// The same for W descending bins: p is the pair of the step's first column,
// the pair of column k + c lies at p - 2c.
template <class T, int W>
inline void odd_load_pairs_desc(const T* p, V<T, W>* re, V<T, W>* im) {
  if constexpr (W == 1) {
    odd_load_pairs<T, 1>(p, re, im);
  } else {
    const T* base = p - 2 * (W - 1);
    const V<T, W> a = reverse_slots(V<T, W>::load(base + W)), b = reverse_slots(V<T, W>::load(base));
    *re = pick_even(a, b);
    *im = pick_odd(a, b);
  }
}
template <class T, int W>
inline void odd_store_pairs_desc(V<T, W> re, V<T, W> im, T* p) {
  if constexpr (W == 1) {
    odd_store_pairs<T, 1>(re, im, p);
  } else {
    T* base = p - 2 * (W - 1);
    reverse_slots(unpack_hi(re, im)).store(base);
    reverse_slots(unpack_lo(re, im)).store(base + W);
  }
}

// The twiddles W(k, s), s = 1..R-1, of the columns of a step from the row
// of its first column: real parts in wr[s], imaginary parts in wi[s], lanes
// in the step's column order. A vector step loads W rows per W-value slice
// and transposes them (the last slice ends at the row's end, overlapping the
// one before it when W does not divide the row).
template <int R, class T, int W>
inline void odd_twiddles(const T* w, V<T, W>* wr, V<T, W>* wi) {
  constexpr int row = 2 * (R - 1);
  if constexpr (W == 1) {
    PELX_ODD_UNROLL
    for (int s = 1; s < R; ++s) {
      wr[s] = V<T, 1>{w[2 * (s - 1)]};
      wi[s] = V<T, 1>{w[2 * (s - 1) + 1]};
    }
  } else {
    static_assert(row >= W, "a row holds at least one slice");
    PELX_ODD_UNROLL
    for (int b = 0; b * W < row; ++b) {
      const int off = (b + 1) * W <= row ? b * W : row - W;
      V<T, W> r[W];
      PELX_ODD_UNROLL
      for (int i = 0; i < W; ++i) r[i] = V<T, W>::load(w + row * odd_lane_col<T, W>(i) + off);
      transpose(r);
      PELX_ODD_UNROLL
      for (int v = off; v < off + W; ++v) {
        if (v % 2 == 0) {
          wr[v / 2 + 1] = r[v - off];
        } else {
          wi[v / 2 + 1] = r[v - off];
        }
      }
    }
  }
}

// ---- forward ----

template <int R, class T>
inline void mrx_odd_column0_fwd(const T* in, T* out, int64_t K) {
  using S = V<T, 1>;
  constexpr int h = (R - 1) / 2;
  const S x0{in[0]};
  S a[h + 1], d[h + 1];
  PELX_ODD_UNROLL
  for (int p = 1; p <= h; ++p) {
    const S u{in[p * K]}, v{in[(R - p) * K]};
    a[p] = u + v;
    d[p] = u - v;
  }
  out[0] = mrx_odd_sum<R>(x0, a, false).v;
  PELX_ODD_UNROLL
  for (int q = 1; q <= h; ++q) {
    out[2 * q * K - 1] = mrx_odd_cos_from_x0<R>(q, x0, a).v;
    out[2 * q * K] = mrx_odd_nsin<R>(q, d).v;
  }
}

// Columns k .. k + W - 1 of one block, lane i column k + odd_lane_col(i).
template <int R, class T, int W>
inline void mrx_odd_columns_fwd(const T* in, T* out, int64_t K, int64_t k, const T* tw) {
  using Vt = V<T, W>;
  constexpr int h = (R - 1) / 2;
  constexpr int64_t row = 2 * (R - 1);
  const T* w = tw + row * k;
  Vt x0r, x0i;
  odd_load_pairs<T, W>(in + 2 * k - 1, &x0r, &x0i);
  Vt yr[R], yi[R], wr[R], wi[R];
  odd_twiddles<R, T, W>(w, wr, wi);
  PELX_ODD_UNROLL
  for (int s = 1; s < R; ++s) {
    Vt xr, xi;
    odd_load_pairs<T, W>(in + s * K + 2 * k - 1, &xr, &xi);
    yr[s] = msub(wr[s], xr, wi[s] * xi);
    yi[s] = mac(wr[s], xi, wi[s] * xr);
  }
  Vt sr[h + 1], si[h + 1], dr[h + 1], di[h + 1];
  PELX_ODD_UNROLL
  for (int p = 1; p <= h; ++p) {
    sr[p] = yr[p] + yr[R - p];
    si[p] = yi[p] + yi[R - p];
    dr[p] = yr[p] - yr[R - p];
    di[p] = yi[p] - yi[R - p];
  }
  odd_store_pairs<T, W>(mrx_odd_sum<R>(x0r, sr, kOddX0Last), mrx_odd_sum<R>(x0i, si, kOddX0Last),
                        out + 2 * k - 1);
  PELX_ODD_UNROLL
  for (int q = 1; q <= h; ++q) {
    const Vt cr = mrx_odd_cos_col<R>(q, x0r, sr), ci = mrx_odd_cos_col<R>(q, x0i, si);
    const Vt er = mrx_odd_nsin<R>(q, dr), ei = mrx_odd_nsin<R>(q, di);
    // Bin qK + k is C - i E, bin qK - k the conjugate of C + i E (E the
    // sine sum, er and ei its negation).
    const int64_t hi = q * K + k, lo = q * K - k;
    odd_store_pairs<T, W>(cr - ei, ci + er, out + 2 * hi - 1);
    odd_store_pairs_desc<T, W>(cr + ei, er - ci, out + 2 * lo - 1);
  }
}

// ---- backward ----

template <int R, class T>
inline void mrx_odd_column0_bwd(const T* in, T* out, int64_t K) {
  using S = V<T, 1>;
  constexpr int h = (R - 1) / 2;
  const S two{T(2)}, x0{in[0]};
  S a[h + 1], b[h + 1];
  PELX_ODD_UNROLL
  for (int q = 1; q <= h; ++q) {
    a[q] = two * S{in[2 * q * K - 1]};
    b[q] = two * S{in[2 * q * K]};
  }
  out[0] = mrx_odd_sum<R>(x0, a, false).v;
  PELX_ODD_UNROLL
  for (int s = 1; s <= h; ++s) {
    const S p = mrx_odd_cos_from_x0<R>(s, x0, a), nq = mrx_odd_nsin<R>(s, b);
    out[s * K] = (p + nq).v;
    out[(R - s) * K] = (p - nq).v;
  }
}

template <int R, class T, int W>
inline void mrx_odd_columns_bwd(const T* in, T* out, int64_t K, int64_t k, const T* tw) {
  using Vt = V<T, W>;
  constexpr int h = (R - 1) / 2;
  constexpr int64_t row = 2 * (R - 1);
  const T* w = tw + row * k;
  Vt z0r, z0i, wr[R], wi[R];
  odd_load_pairs<T, W>(in + 2 * k - 1, &z0r, &z0i);
  odd_twiddles<R, T, W>(w, wr, wi);
  Vt sr[h + 1], si[h + 1], dr[h + 1], di[h + 1];
  PELX_ODD_UNROLL
  for (int q = 1; q <= h; ++q) {
    const int64_t hi = q * K + k, lo = q * K - k;
    Vt ur, ui, vr, vi;
    odd_load_pairs<T, W>(in + 2 * hi - 1, &ur, &ui);
    odd_load_pairs_desc<T, W>(in + 2 * lo - 1, &vr, &vi);
    sr[q] = ur + vr;
    si[q] = ui - vi;
    dr[q] = ur - vr;
    di[q] = ui + vi;
  }
  odd_store_pairs<T, W>(mrx_odd_sum<R>(z0r, sr, kOddX0Last), mrx_odd_sum<R>(z0i, si, kOddX0Last),
                        out + 2 * k - 1);
  PELX_ODD_UNROLL
  for (int s = 1; s <= h; ++s) {
    const Vt cr = mrx_odd_cos_col<R>(s, z0r, sr), ci = mrx_odd_cos_col<R>(s, z0i, si);
    const Vt er = mrx_odd_nsin<R>(s, dr), ei = mrx_odd_nsin<R>(s, di);
    // u_s = C + i E and u_(R-s) = C - i E, then times conj(W(k, s)).
    const Vt ur[2] = {cr + ei, cr - ei}, ui[2] = {ci - er, ci + er};
    const int legs[2] = {s, R - s};
    PELX_ODD_UNROLL
    for (int t = 0; t < 2; ++t) {
      const int leg = legs[t];
      odd_store_pairs<T, W>(mac(wr[leg], ur[t], wi[leg] * ui[t]), msub(wr[leg], ui[t], wi[leg] * ur[t]),
                            out + leg * K + 2 * k - 1);
    }
  }
}

// ---- the passes ----
//
// The columns 1 .. h of a block: steps of W, then steps of W2 while they fit
// (W2 < W; 1: none), then one at a time. cols(std::integral_constant<int,
// width>, k) runs the step of the columns k .. k + width - 1; every lane
// computes its column the same way, so the split changes no value.
template <int W, int W2, class Cols>
inline void mrx_odd_column_steps(int64_t h, const Cols& cols) {
  int64_t k = 1;
  if constexpr (W > 1) {
    for (; k + W - 1 <= h; k += W) cols(std::integral_constant<int, W>{}, k);
  }
  if constexpr (W2 > 1 && W2 < W) {
    for (; k + W2 - 1 <= h; k += W2) cols(std::integral_constant<int, W2>{}, k);
  }
  for (; k <= h; ++k) cols(std::integral_constant<int, 1>{}, k);
}

// Column 0, then the columns 1 .. h in the steps above.
template <int R, class T, int W, int W2, bool Fwd>
inline void mrx_real_odd_twiddle(const T* in, T* out, int32_t kk, int32_t blocks, const T* tw) {
  const int64_t K = kk, h = (K - 1) / 2, size = int64_t{R} * kk;
  for (int32_t b = 0; b < blocks; ++b, in += size, out += size) {
    if constexpr (Fwd) {
      mrx_odd_column0_fwd<R, T>(in, out, K);
    } else {
      mrx_odd_column0_bwd<R, T>(in, out, K);
    }
    mrx_odd_column_steps<W, W2>(h, [&](auto width, int64_t k) {
      constexpr int Wc = decltype(width)::value;
      if constexpr (Fwd) {
        mrx_odd_columns_fwd<R, T, Wc>(in, out, K, k, tw);
      } else {
        mrx_odd_columns_bwd<R, T, Wc>(in, out, K, k, tw);
      }
    });
  }
}

// Columns per step at this level: the SSE levels two double or four single
// columns, AVX and AVX2 four double or eight single ones and then a 128-bit
// step (two or four) for the columns left, the AVX-512 levels one at a time.
template <class T>
struct MrxOddSteps {
  static constexpr int w128 = 16 / static_cast<int>(sizeof(T));
  static constexpr int w = PELX_FAMILY_AVX512 ? 1 : PELX_FAMILY_SSE ? w128 : 2 * w128;
  static constexpr int w2 = PELX_FAMILY_AVX ? w128 : 1;
};
template <int R, class T, bool Fwd>
inline void mrx_real_odd_twiddle_pass(const T* in, T* out, int32_t kk, int32_t blocks, const T* tw) {
  mrx_real_odd_twiddle<R, T, MrxOddSteps<T>::w, MrxOddSteps<T>::w2, Fwd>(in, out, kk, blocks, tw);
}

}  // namespace pelx::PELX_LEVEL_NS
