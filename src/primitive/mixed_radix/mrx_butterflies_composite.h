// The butterflies of the AVX-512 twiddle passes of radices 10, 14 and 15
// (per-level header): the R-point DFT of the
// twiddled legs a[0 .. R-1] into y[0 .. R-1], in natural order, on either
// complex form (CVec or CPacked: every step acts on both parts alike, so
// both give the same bits). The passes of radices 9, 12 and 16 share the
// AVX-512 first-pass butterflies of mrx_butterflies.h.
//
// Each keeps one order of operations, which fixes every bit: the grouping of
// the sums as written, every u +/- c v one fused multiply-add, every product
// by a constant that stands alone rounded on its own. P - i Q and P + i Q
// are one exchange of Q's parts and one sum or difference per part
// (add_rot<!Bwd> and sub_rot<!Bwd> forward). Backward butterflies evaluate
// the same intermediate values and exchange +i and -i in the outputs, so
// the backward butterfly of conj(a) is the conjugate of the forward one of a.
//
// Radices 10, 14 and 15 are prime-factor splits (2 x 5, 2 x 7, 3 x 5) with
// no twiddle between their two stages. Several double constants lie an ulp
// or two from the correctly rounded values on purpose: the golden ratio
// (radices 10, 15) and cos(2pi/7), cos(3pi/7), cos(pi/7), sin(pi/7) (radix
// 14, shared with the first passes' K<double>::c7, s7).
#pragma once

#include "src/level/level.h"
#include "src/primitive/mixed_radix/mrx_butterflies.h"
#include "src/simd/complex_vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace mrx_bf {

// The 5-point constants: sqrt(5)/4, (sqrt(5) - 1)/2 (the double an ulp
// below), sin(2pi/5); and radix 15's sqrt(3)/2 divided by and times
// sin(2pi/5).
template <class T>
struct K5;
template <>
struct K5<double> {
  static constexpr double e = 0.55901699437494745, phi = 0.61803398874989479, s = 0.95105651629515353;
  static constexpr double g = 0.91059299731002930, h = 0.82363910354633196;
};
template <>
struct K5<float> {
  static constexpr float e = 0.559017003f, phi = 0.618034005f, s = 0.951056540f;
  static constexpr float g = 0.910592973f, h = 0.823639095f;
};

// The shared part of a 5-point DFT of z[0 .. 4] before its sine factor:
// the sum of z1 .. z4, z0 plus it, the cosine parts z0 - sum/4 +/- e (P - Q)
// and the unscaled sine parts (z1 - z4) + phi (z2 - z3), (z2 - z3) - phi (z1
// - z4).
template <class Z>
struct Five {
  Z sum, y0, rho1, rho2, mu1, mu2;
};
template <class T, class Z>
[[gnu::always_inline]] inline Five<Z> five(Z z0, Z z1, Z z2, Z z3, Z z4) {
  const Z p = z1 + z4, m = z1 - z4, q = z2 + z3, n = z2 - z3;
  const Z t = p + q, d = p - q;
  const Z b = fnma_scale(T(0.25), t, z0);
  return {t,
          z0 + t,
          fma_scale(K5<T>::e, d, b),
          fnma_scale(K5<T>::e, d, b),
          fma_scale(K5<T>::phi, n, m),
          fnma_scale(K5<T>::phi, m, n)};
}

}  // namespace mrx_bf

// 10 = 2 x 5: 2-point DFTs of the leg pairs (0, 5), (2, 7), (4, 9), (6, 1),
// (8, 3), then the 5-point DFT of the sums into outputs 0, 6, 2, 8, 4 and of
// the differences into 5, 1, 7, 3, 9; W = s (mu1) and U = s (mu2) rounded.
template <bool Bwd>
struct MrxTwiddleButterfly10 {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    using namespace mrx_bf;
    constexpr T s = K5<T>::s;
    constexpr int kFirst[5] = {0, 2, 4, 6, 8}, kSecond[5] = {5, 7, 9, 1, 3};
    constexpr int kOut[2][5] = {{0, 6, 2, 8, 4}, {5, 1, 7, 3, 9}};
    Z v[2][5];
#pragma GCC unroll 5
    for (int n = 0; n < 5; ++n) {
      v[0][n] = a[kFirst[n]] + a[kSecond[n]];
      v[1][n] = a[kFirst[n]] - a[kSecond[n]];
    }
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
      const Five<Z> f = five<T>(v[h][0], v[h][1], v[h][2], v[h][3], v[h][4]);
      const Z w = scale(s, f.mu1), u = scale(s, f.mu2);
      const int* o = kOut[h];
      y[o[0]] = f.y0;
      y[o[1]] = add_rot<!Bwd>(f.rho1, w);
      y[o[4]] = sub_rot<!Bwd>(f.rho1, w);
      y[o[2]] = sub_rot<!Bwd>(f.rho2, u);
      y[o[3]] = add_rot<!Bwd>(f.rho2, u);
    }
  }
};

// 14 = 2 x 7: 2-point DFTs of the legs u and u + 7 (the difference taken
// from leg u + 7 for odd u), then the 7-point DFT of the sums into the even
// outputs 0, 2, .., 12 and of the differences into 7, 9, 11, 13, 1, 3, 5.
// Each cosine part starts from z0 and adds its three terms by fused steps;
// each sine part starts with a rounded product; the sum and difference DFTs
// take their sine terms in different orders.
template <bool Bwd>
struct MrxTwiddleButterfly14 {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    using namespace mrx_bf;
    Z z[2][7];
#pragma GCC unroll 7
    for (int u = 0; u < 7; ++u) {
      z[0][u] = a[u] + a[u + 7];
      z[1][u] = u % 2 == 0 ? a[u] - a[u + 7] : a[u + 7] - a[u];
    }
    constexpr T c1 = K<T>::c7[0], c2 = -K<T>::c7[1], c3 = -K<T>::c7[2];
    constexpr T s1 = K<T>::s7[0], s2 = K<T>::s7[1], s3 = K<T>::s7[2];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
      const Z* v = z[h];
      const Z p1 = v[1] + v[6], p2 = v[2] + v[5], p3 = v[3] + v[4];
      const Z m1 = v[1] - v[6], m2 = v[2] - v[5], m3 = v[3] - v[4];
      Z c[3], s[3];
      c[0] = fma_scale(c1, p1, fnma_scale(c3, p3, fnma_scale(c2, p2, v[0])));
      c[1] = fma_scale(c1, p3, fnma_scale(c2, p1, fnma_scale(c3, p2, v[0])));
      c[2] = fma_scale(c1, p2, fnma_scale(c3, p1, fnma_scale(c2, p3, v[0])));
      if (h == 0) {
        s[0] = fma_scale(s2, m2, fma_scale(s3, m3, scale(s1, m1)));
        s[1] = fnma_scale(s3, m2, fma_scale(s2, m1, scale(-s1, m3)));
        s[2] = fma_scale(s3, m1, fma_scale(s2, m3, scale(-s1, m2)));
      } else {
        s[0] = fma_scale(s1, m1, fma_scale(s3, m3, scale(s2, m2)));
        s[1] = fnma_scale(s3, m2, fnma_scale(s1, m3, scale(s2, m1)));
        s[2] = fnma_scale(s1, m2, fma_scale(s2, m3, scale(s3, m1)));
      }
      // Output r of this DFT goes to (7 h + 2 r) mod 14.
      y[7 * h] = v[0] + (p2 + (p1 + p3));
#pragma GCC unroll 3
      for (int r = 1; r <= 3; ++r) {
        y[(7 * h + 2 * r) % 14] = add_rot<!Bwd>(c[r - 1], s[r - 1]);
        y[(7 * h + 14 - 2 * r) % 14] = sub_rot<!Bwd>(c[r - 1], s[r - 1]);
      }
    }
  }
};

// 15 = 3 x 5: 3-point DFTs of the leg triples (0, 5, 10), (3, 8, 13), (6,
// 11, 1), (9, 14, 4), (12, 2, 7) into S = a + (b + c), D = a - (b + c)/2 and
// E = c - b, then a 5-point DFT of the S into outputs 0, 6, 12, 3, 9, and
// rows 1 and 2 from the 5-point parts of the D and of the E, the 3-point
// factor sqrt(3)/2 folded into g = (sqrt(3)/2)/s and h = (sqrt(3)/2) s and
// applied on its own only to E0 + sum(E).
template <bool Bwd>
struct MrxTwiddleButterfly15 {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    using namespace mrx_bf;
    constexpr T s = K5<T>::s, g = K5<T>::g, h = K5<T>::h, c = K<T>::c3;
    Z S[5], D[5], E[5];
#pragma GCC unroll 5
    for (int p = 0; p < 5; ++p)
      three_parts<T>(a[3 * p], a[(3 * p + 5) % 15], a[(3 * p + 10) % 15], S[p], D[p], E[p]);
    const Five<Z> fs = five<T>(S[0], S[1], S[2], S[3], S[4]);
    const Five<Z> fd = five<T>(D[0], D[1], D[2], D[3], D[4]);
    const Five<Z> fe = five<T>(E[0], E[1], E[2], E[3], E[4]);
    const Z n1 = scale(s, fs.mu1), n2 = scale(s, fs.mu2);
    y[0] = fs.y0;
    y[6] = add_rot<!Bwd>(fs.rho1, n1);
    y[9] = sub_rot<!Bwd>(fs.rho1, n1);
    y[12] = sub_rot<!Bwd>(fs.rho2, n2);
    y[3] = add_rot<!Bwd>(fs.rho2, n2);
    const Z kappa = scale(c, fe.y0);
    y[10] = sub_rot<!Bwd>(fd.y0, kappa);
    y[5] = add_rot<!Bwd>(fd.y0, kappa);
    const Z n1p = scale(s, fma_scale(g, fe.rho1, fd.mu1)), n1m = scale(s, fnma_scale(g, fe.rho1, fd.mu1));
    const Z n2p = scale(s, fma_scale(g, fe.rho2, fd.mu2)), n2m = scale(s, fnma_scale(g, fe.rho2, fd.mu2));
    const Z b1p = fma_scale(h, fe.mu1, fd.rho1), b1m = fnma_scale(h, fe.mu1, fd.rho1);
    const Z b2p = fma_scale(h, fe.mu2, fd.rho2), b2m = fnma_scale(h, fe.mu2, fd.rho2);
    y[1] = add_rot<!Bwd>(b1p, n1m);
    y[14] = sub_rot<!Bwd>(b1p, n1m);
    y[11] = add_rot<!Bwd>(b1m, n1p);
    y[4] = sub_rot<!Bwd>(b1m, n1p);
    y[7] = sub_rot<!Bwd>(b2m, n2p);
    y[8] = add_rot<!Bwd>(b2m, n2p);
    y[2] = sub_rot<!Bwd>(b2p, n2m);
    y[13] = add_rot<!Bwd>(b2p, n2m);
  }
};

}  // namespace pelx::PELX_LEVEL_NS
