// The split-storage first passes of the mixed-radix engine: the first pass
// of a transform whose real and imaginary parts lie in two arrays, forward
// and backward, in both precisions. Butterfly i of group g takes its legs
// x_k = (re[s_k], im[s_k]), s_k = perm[g] + i*stride + k*l*stride, and
// writes its R-point DFT as the run at (g*l + i)*R of the work array, in the
// order the next pass reads (mrx_layout_width). Counts below 1 write
// nothing.
//
// 128/256-bit levels (radices 2, 3, 4, 5, 6, 7, 8, 11, 13 and 16): the frame
// of the interleaved first passes (mrx_first_frame.h) with the legs gathered
// value by value from the two arrays, W neighbouring butterflies of a group
// in the lanes of a vector, around the butterflies of mrx_butterflies.h in
// the level's form. Radix 8 takes the sums-and-differences arrangement in
// double precision at the SSE levels and the radix-2 one (two 4-point DFTs
// and a full twiddle row) everywhere else; radix 16 the sine-cosine
// arrangement in double precision at the SSE levels and the 4 x 4 twiddle
// rows everywhere else. At the AVX levels the group lengths the plans give
// each radix unroll.
//
// AVX-512 levels (radices 3, 5, 7, 11 and 13, whose plans put the largest
// prime first): one butterfly at a time in scalar fused arithmetic, the
// direct form over the mirrored sums and differences, interleaved output.
#include <stdint.h>

#include <utility>

#include "src/primitive/mixed_radix/mrx_butterflies.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"

#if !PELX_FAMILY_AVX512
#include "src/primitive/mixed_radix/mrx_first_frame.h"
#endif

namespace pelx::PELX_LEVEL_NS {

namespace {

#if !PELX_FAMILY_AVX512

using mrx_frame::kSse;

template <int R, class T>
constexpr MrxVariant split_variant() {
  constexpr bool sse_double = kSse && sizeof(T) == 8;
  if constexpr (R == 8) return sse_double ? MrxVariant::Direct : MrxVariant::Radix2;
  if constexpr (R == 16) return sse_double ? MrxVariant::SineCosine : MrxVariant::TwiddleRow;
  return MrxVariant::Plain;
}

// Butterflies per step: the interleaved passes' widths, but four floats for
// the single-precision radices 2, 3 and 4 as well (their legs come value by
// value here in any case).
template <int R, class T>
constexpr int split_width() {
  if constexpr (sizeof(T) == 4 && R <= 4) return 4;
  return mrx_frame::step_width<R, T>();
}

// The two input arrays as the frame's source: every value by its own load.
template <class T>
struct SplitSource {
  const T* re;
  const T* im;
  template <int W, int N>
  Cx<T, W> gather(int64_t e, int64_t stride) const {
    using Vw = V<T, W>;
    if constexpr (W == 1) {
      return {Vw{re[e]}, Vw{im[e]}};
    } else {
      typename Vw::native r{}, i{};
      [&]<int... w>(std::integer_sequence<int, w...>) {
        ((r[w] = re[e + w * stride]), ...);
        ((i[w] = im[e + w * stride]), ...);
      }
      (std::make_integer_sequence<int, N>{});
      return {Vw{r}, Vw{i}};
    }
  }
};

// Whether the AVX levels unroll a group of length l of radix R: the lengths
// the plans pair with each first radix (radix 3: 3; radix 5: 3 and 5;
// radices 2 and 7: 3, 5 and 7; radix 4: 3 and 5).
template <int R>
constexpr bool unrolled(int l) {
  switch (R) {
    case 3:
      return l == 3;
    case 4:
    case 5:
      return l == 3 || l == 5;
    case 2:
    case 7:
      return l == 3 || l == 5 || l == 7;
    default:
      return false;
  }
}

// Flattened: the steps and butterflies inline into the group loops, so the
// legs stay in registers.
template <int R, class T, bool Bwd>
[[gnu::flatten]] void split_first_pass(const T* re, const T* im, int32_t stride, T* out, int32_t l,
                                       int32_t ngroups, const int32_t* perm) {
  constexpr int W = split_width<R, T>();
  constexpr MrxVariant kVar = split_variant<R, T>();
  const SplitSource<T> src{re, im};
  if constexpr (!kSse) {
    if (unrolled<R>(l)) {
      auto fixed = [&]<int Lc>() {
        mrx_frame::groups<R, T, W, kVar, kVar, Bwd, Lc>(src, stride, out, l, ngroups, perm);
      };
      switch (l) {
        case 3:
          return fixed.template operator()<3>();
        case 5:
          return fixed.template operator()<5>();
        default:
          return fixed.template operator()<7>();
      }
    }
  }
  mrx_frame::groups<R, T, W, kVar, kVar, Bwd>(src, stride, out, l, ngroups, perm);
}

#else  // AVX-512 levels

// cos(2 pi j / R) and -sin(2 pi j / R), j = 1 .. (R-1)/2: the constants of
// mrx_butterflies.h.
template <int R, class T>
struct DirectConstants {
  static constexpr int h = (R - 1) / 2;
  T c[h + 1], t[h + 1];
  constexpr DirectConstants() : c{}, t{} {
    using K = mrx_bf::K<T>;
    for (int j = 1; j <= h; ++j) {
      if constexpr (R == 3) {
        c[j] = T(-0.5);
        t[j] = -K::c3;
      } else if constexpr (R == 5) {
        c[j] = j == 1 ? K::c5_1 : K::c5_2;
        t[j] = j == 1 ? -K::s5_1 : -K::s5_2;
      } else if constexpr (R == 7) {
        c[j] = K::c7[j - 1];
        t[j] = -K::s7[j - 1];
      } else {
        c[j] = mrx_odd_cos<R, T>()[j - 1];
        t[j] = -mrx_odd_sin<R, T>()[j - 1];
      }
    }
  }
  // cos(2 pi m / R) and -sin(2 pi m / R) for any m > 0.
  constexpr T cos_of(int m) const {
    const int j = m % R;
    return j <= h ? c[j] : c[R - j];
  }
  constexpr T sin_of(int m) const {
    const int j = m % R;
    return j <= h ? t[j] : -t[R - j];
  }
};

// One butterfly of odd radix R: legs k at re[k*leg], im[k*leg], results
// interleaved at y. With sr_k, si_k the sums and dr_k, di_k the differences
// of legs k and R-k:
//   y_0 = (sr_1 + sr_2 + ... + sr_h) + x_0, summed in order (radix 13:
//         ((sr_1 + sr_2) + (sr_3 + sr_4)) + ((sr_5 + sr_6) + x_0));
//   P_p = re_0 + sum_k C(pk) sr_k (a fused chain from re_0, k ascending),
//   U_p = sum_k T(pk) di_k (the product of term h, then fused terms h-1 .. 1),
//   Q_p and V_p alike from im_0, si_k and dr_k;
//   forward y_p = (P - U, Q + V), y_(R-p) = (P + U, Q - V); backward the
//   two exchanged.
// Radix 13 forms every six-term sum as two chains of three (terms 1-3 and
// 4-6; the first cosine chain from x_0, the others from a product) and adds
// them.
template <int R, class T, bool Bwd>
inline void direct_butterfly(const T* re, const T* im, int64_t leg, T* y) {
  using S = V<T, 1>;
  constexpr int h = (R - 1) / 2;
  constexpr DirectConstants<R, T> k{};
  auto bc = [](T v) { return S{v}; };
  const S re0{re[0]}, im0{im[0]};
  S sr[h + 1], si[h + 1], dr[h + 1], di[h + 1];
  for (int j = 1; j <= h; ++j) {
    const S ar{re[j * leg]}, ai{im[j * leg]}, br{re[(R - j) * leg]}, bi{im[(R - j) * leg]};
    sr[j] = ar + br;
    si[j] = ai + bi;
    dr[j] = ar - br;
    di[j] = ai - bi;
  }
  // sum over k in [lo, hi] of f(k) * v[k]: from `start` by fused steps, or
  // (no start) from the product of the first term.
  auto chain_up = [&](const S* v, int p, int lo, int hi, S start) {
    for (int j = lo; j <= hi; ++j) start = fmadd(bc(k.cos_of(p * j)), v[j], start);
    return start;
  };
  auto cos_from_product = [&](const S* v, int p, int lo, int hi) {
    S acc = bc(k.cos_of(p * lo)) * v[lo];
    for (int j = lo + 1; j <= hi; ++j) acc = fmadd(bc(k.cos_of(p * j)), v[j], acc);
    return acc;
  };
  auto sin_down = [&](const S* v, int p, int lo, int hi) {
    S acc = bc(k.sin_of(p * hi)) * v[hi];
    for (int j = hi - 1; j >= lo; --j) acc = fmadd(bc(k.sin_of(p * j)), v[j], acc);
    return acc;
  };
  S y0r, y0i;
  if constexpr (R == 13) {
    y0r = ((sr[1] + sr[2]) + (sr[3] + sr[4])) + ((sr[5] + sr[6]) + re0);
    y0i = ((si[1] + si[2]) + (si[3] + si[4])) + ((si[5] + si[6]) + im0);
  } else {
    y0r = sr[1];
    y0i = si[1];
    for (int j = 2; j <= h; ++j) {
      y0r = y0r + sr[j];
      y0i = y0i + si[j];
    }
    y0r = y0r + re0;
    y0i = y0i + im0;
  }
  y[0] = y0r[0];
  y[1] = y0i[0];
  for (int p = 1; p <= h; ++p) {
    S P, Q, U, Vv;
    if constexpr (R == 13) {
      P = chain_up(sr, p, 1, 3, re0) + cos_from_product(sr, p, 4, 6);
      Q = chain_up(si, p, 1, 3, im0) + cos_from_product(si, p, 4, 6);
      U = sin_down(di, p, 1, 3) + sin_down(di, p, 4, 6);
      Vv = sin_down(dr, p, 1, 3) + sin_down(dr, p, 4, 6);
    } else {
      P = chain_up(sr, p, 1, h, re0);
      Q = chain_up(si, p, 1, h, im0);
      U = sin_down(di, p, 1, h);
      Vv = sin_down(dr, p, 1, h);
    }
    const S mr = P - U, mi = Q + Vv, pr = P + U, pim = Q - Vv;
    const int lo = Bwd ? R - p : p, hi = Bwd ? p : R - p;
    y[2 * lo] = mr[0];
    y[2 * lo + 1] = mi[0];
    y[2 * hi] = pr[0];
    y[2 * hi + 1] = pim[0];
  }
}

template <int R, class T, bool Bwd>
[[gnu::flatten]] void split_first_pass(const T* re, const T* im, int32_t stride, T* out, int32_t l,
                                       int32_t ngroups, const int32_t* perm) {
  const int64_t s = stride, leg = static_cast<int64_t>(l) * stride;
  T* y = out;
  for (int64_t g = 0; g < ngroups; ++g) {
    const int64_t base = perm[g];
    for (int64_t i = 0; i < l; ++i, y += 2 * R) {
      direct_butterfly<R, T, Bwd>(re + base + i * s, im + base + i * s, leg, y);
    }
  }
}

#endif

}  // namespace

template <class T, int R>
void MrxSplitFirstPass<T, R>::fwd(const T* re, const T* im, int32_t stride, T* out, int32_t l,
                                  int32_t ngroups, const int32_t* perm) {
  split_first_pass<R, T, false>(re, im, stride, out, l, ngroups, perm);
}
template <class T, int R>
void MrxSplitFirstPass<T, R>::bwd(const T* re, const T* im, int32_t stride, T* out, int32_t l,
                                  int32_t ngroups, const int32_t* perm) {
  split_first_pass<R, T, true>(re, im, stride, out, l, ngroups, perm);
}

template struct MrxSplitFirstPass<double, 3>;
template struct MrxSplitFirstPass<float, 3>;
template struct MrxSplitFirstPass<double, 5>;
template struct MrxSplitFirstPass<float, 5>;
template struct MrxSplitFirstPass<double, 7>;
template struct MrxSplitFirstPass<float, 7>;
template struct MrxSplitFirstPass<double, 11>;
template struct MrxSplitFirstPass<float, 11>;
template struct MrxSplitFirstPass<double, 13>;
template struct MrxSplitFirstPass<float, 13>;
#if !PELX_FAMILY_AVX512
template struct MrxSplitFirstPass<double, 2>;
template struct MrxSplitFirstPass<float, 2>;
template struct MrxSplitFirstPass<double, 4>;
template struct MrxSplitFirstPass<float, 4>;
template struct MrxSplitFirstPass<double, 6>;
template struct MrxSplitFirstPass<float, 6>;
template struct MrxSplitFirstPass<double, 8>;
template struct MrxSplitFirstPass<float, 8>;
template struct MrxSplitFirstPass<double, 16>;
template struct MrxSplitFirstPass<float, 16>;
#endif

}  // namespace pelx::PELX_LEVEL_NS
