// The radix-11 and radix-13 passes of the real-data mixed-radix engine (one
// copy per level): the held constants, the butterflies the shared first and
// last pass templates run, both on the sums of the dedicated odd-radix twiddle
// pass (mrx_real_odd_twiddle.h), which the twiddle passes instantiate.
//
// Coefficients: the output q of a butterfly weighs the pair k with
// C(kq) = cos(2 pi kq/R) and N(kq) = -sin(2 pi kq/R), both folded from the
// h = (R - 1)/2 held cosines and sines (no other trigonometric value is
// used). Sums follow the level's order: the SSE levels add the products in
// increasing k and the first term last (every product rounded, so the three
// give the same bits), the other levels start from the first term and chain
// multiply-adds (fused where the level fuses); sine sums start from their
// first product; the butterflies' plain sums add the first term last.
#pragma once

#include <stdint.h>

#include <array>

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

// The constant rows of the odd-radix sums (mrx_real_odd_twiddle.h): cosines
// as held, sines negated, the single values the held doubles rounded to
// float. C(kq) and N(kq) fold into them.
template <class K>
struct MrxOddRowsOf {
  static constexpr int h = K::r / 2;
  template <class T, bool Sine>
  static constexpr std::array<T, h> rows() {
    std::array<T, h> a{};
    for (int e = 1; e <= h; ++e) a[e - 1] = static_cast<T>(Sine ? -K::s[e] : K::c[e]);
    return a;
  }
  static constexpr std::array<double, h> cos_d = rows<double, false>();
  static constexpr std::array<double, h> nsin_d = rows<double, true>();
  static constexpr std::array<float, h> cos_s = rows<float, false>();
  static constexpr std::array<float, h> nsin_s = rows<float, true>();
};
template <>
struct MrxOddRadixRows<11> : MrxOddRowsOf<MrxRealR11> {};
template <>
struct MrxOddRadixRows<13> : MrxOddRowsOf<MrxRealR13> {};

// Forward: R real samples x to the packed spectrum y. The plain sum is
// ((a1 + a2) + ... + ah) + x0 at every level.
template <int R, class Vt>
inline void mrx_real_bfly_odd_fwd(const Vt* x, Vt* y) {
  constexpr int h = R / 2;
  Vt a[h + 1], d[h + 1];
  PELX_ODD_UNROLL
  for (int k = 1; k <= h; ++k) {
    a[k] = x[k] + x[R - k];
    d[k] = x[k] - x[R - k];
  }
  y[0] = mrx_odd_sum<R>(x[0], a, true);
  PELX_ODD_UNROLL
  for (int q = 1; q <= h; ++q) {
    y[2 * q - 1] = mrx_odd_cos_col<R>(q, x[0], a);
    y[2 * q] = mrx_odd_nsin<R>(q, d);
  }
}

// Backward: the packed spectrum x to R samples y (the pairs doubled, X0
// single).
template <int R, class Vt>
inline void mrx_real_bfly_odd_bwd(const Vt* x, Vt* y) {
  constexpr int h = R / 2;
  const Vt two = splat<Vt>(2.0);
  Vt a[h + 1], b[h + 1];
  PELX_ODD_UNROLL
  for (int q = 1; q <= h; ++q) {
    a[q] = two * x[2 * q - 1];
    b[q] = two * x[2 * q];
  }
  y[0] = mrx_odd_sum<R>(x[0], a, true);
  PELX_ODD_UNROLL
  for (int k = 1; k <= h; ++k) {
    const Vt rho = mrx_odd_cos_col<R>(k, x[0], a), sigma = mrx_odd_nsin<R>(k, b);
    y[k] = rho + sigma;
    y[R - k] = rho - sigma;
  }
}

template <>
struct MrxRealBfly<11> {
  template <class Vt>
  static void fwd(const Vt* x, Vt* y) {
    mrx_real_bfly_odd_fwd<11>(x, y);
  }
  template <class Vt>
  static void bwd(const Vt* x, Vt* y) {
    mrx_real_bfly_odd_bwd<11>(x, y);
  }
};
template <>
struct MrxRealBfly<13> {
  template <class Vt>
  static void fwd(const Vt* x, Vt* y) {
    mrx_real_bfly_odd_fwd<13>(x, y);
  }
  template <class Vt>
  static void bwd(const Vt* x, Vt* y) {
    mrx_real_bfly_odd_bwd<13>(x, y);
  }
};

}  // namespace pelx::PELX_LEVEL_NS
