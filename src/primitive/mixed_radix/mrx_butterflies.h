// The butterflies of the mixed-radix first passes (per-level header): the
// R-point DFTs without twiddles for R = 2, 3, 4, 5, 6, 7, 8, 11, 13 and 16,
// on complex vectors held as structure of arrays (real parts of W
// butterflies in one V<T, W>, imaginary parts in another), so every lane is
// one butterfly and the width never changes a result.
//
// Each radix has the operation order of its level's form: MrxForm::Sse
// (generic SSE2, SSSE3, SSE4.2) and MrxForm::Avx multiply and then add, each
// product rounded on its own; MrxForm::Avx2 fuses exactly where noted, and
// MrxForm::Avx512, the form of the AVX-512 first passes, fuses in its own
// orders (radix 5 shares the AVX2 one). The
// order of every sum and the grouping of every chain decide the bits, so
// the code keeps them as written even where a shorter order exists. A factor
// +i or -i is an exchange of the real and imaginary parts and one negation,
// never a multiplication. The constants are the literals below: several
// double ones lie an ulp or more from the correctly rounded values on
// purpose (they are the double cosines and sines of the rounded angles).
//
// Backward butterflies use the forward constants and differ only in the
// signs of their terms in i.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/simd/complex_vec.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

enum class MrxForm { Sse, Avx, Avx2, Avx512 };

// The butterfly form of this level's 128/256-bit kernels (the AVX-512 first
// passes name MrxForm::Avx512).
inline constexpr MrxForm kMrxForm = PELX_FAMILY_SSE ? MrxForm::Sse
                                    : !PELX_HAS_FMA ? MrxForm::Avx
                                                    : MrxForm::Avx2;

// W complex values: W real parts, W imaginary parts.
template <class T, int W>
using Cx = CVec<T, W>;

namespace mrx_bf {

template <class T, int W>
using Vt = V<T, W>;

template <class T, int W>
inline V<T, W> bc(T c) {
  return V<T, W>::broadcast(c);
}
// -i * z and +i * z.
template <class T, int W>
inline Cx<T, W> neg_i(Cx<T, W> z) {
  return {z.im, -z.re};
}
template <class T, int W>
inline Cx<T, W> pos_i(Cx<T, W> z) {
  return {-z.im, z.re};
}
// Real and imaginary parts exchanged.
template <class T, int W>
inline Cx<T, W> swap(Cx<T, W> z) {
  return {z.im, z.re};
}
// Both parts times a real constant.
template <class T, int W>
inline Cx<T, W> scale(T c, Cx<T, W> z) {
  return {bc<T, W>(c) * z.re, bc<T, W>(c) * z.im};
}
// e (an exchanged value) times the sign pair {s, -s}: -i * s * z for e =
// swap(z), with the rounding of s * z.
template <class T, int W>
inline Cx<T, W> pair(T s, Cx<T, W> e) {
  return {bc<T, W>(s) * e.re, bc<T, W>(-s) * e.im};
}
// Fused forms: c * a + b and b - c * a, rounded once, per part.
template <class T, int W>
inline Cx<T, W> fma_scale(T c, Cx<T, W> a, Cx<T, W> b) {
  return {fmadd(bc<T, W>(c), a.re, b.re), fmadd(bc<T, W>(c), a.im, b.im)};
}
template <class T, int W>
inline Cx<T, W> fnma_scale(T c, Cx<T, W> a, Cx<T, W> b) {
  return {fnmadd(bc<T, W>(c), a.re, b.re), fnmadd(bc<T, W>(c), a.im, b.im)};
}
template <class T, int W>
inline Cx<T, W> fms_scale(T c, Cx<T, W> a, Cx<T, W> b) {
  return {fmsub(bc<T, W>(c), a.re, b.re), fmsub(bc<T, W>(c), a.im, b.im)};
}
// {s, -s} * e + b, b - {s, -s} * e and {s, -s} * e - b, rounded once.
template <class T, int W>
inline Cx<T, W> fma_pair(T s, Cx<T, W> e, Cx<T, W> b) {
  return {fmadd(bc<T, W>(s), e.re, b.re), fmadd(bc<T, W>(-s), e.im, b.im)};
}
template <class T, int W>
inline Cx<T, W> fnma_pair(T s, Cx<T, W> e, Cx<T, W> b) {
  return {fnmadd(bc<T, W>(s), e.re, b.re), fnmadd(bc<T, W>(-s), e.im, b.im)};
}
template <class T, int W>
inline Cx<T, W> fms_pair(T s, Cx<T, W> e, Cx<T, W> b) {
  return {fmsub(bc<T, W>(s), e.re, b.re), fmsub(bc<T, W>(-s), e.im, b.im)};
}

// The same real-constant products of interleaved values (CPacked): both
// parts of every value alike.
template <class T, int W>
inline CPacked<T, W> scale(T c, CPacked<T, W> z) {
  return {bc<T, W>(c) * z.v};
}
template <class T, int W>
inline CPacked<T, W> fma_scale(T c, CPacked<T, W> a, CPacked<T, W> b) {
  return {fmadd(bc<T, W>(c), a.v, b.v)};
}
template <class T, int W>
inline CPacked<T, W> fnma_scale(T c, CPacked<T, W> a, CPacked<T, W> b) {
  return {fnmadd(bc<T, W>(c), a.v, b.v)};
}
template <class T, int W>
inline CPacked<T, W> fms_scale(T c, CPacked<T, W> a, CPacked<T, W> b) {
  return {fmsub(bc<T, W>(c), a.v, b.v)};
}

// The parts of a 3-point DFT of (a, b, c): s = a + (b + c), h = a - (b +
// c)/2 (fused) and d = c - b; its outputs are s and h -/+ i sqrt(3)/2 d.
template <class T, class Z>
inline void three_parts(Z a, Z b, Z c, Z& s, Z& h, Z& d) {
  const Z t = b + c;
  s = a + t;
  h = fnma_scale(T(0.5), t, a);
  d = c - b;
}

// ---- constants ----

template <class T>
struct K;
template <>
struct K<double> {
  static constexpr double c3 = 0.8660254037844386;  // sin(2pi/3)
  static constexpr double c5_1 = 0.30901699437494745, c5_2 = -0.8090169943749473;
  static constexpr double s5_1 = 0.9510565162951535, s5_2 = 0.5877852522924732;
  static constexpr double c7[3] = {0.6234898018587336, -0.22252093395631434, -0.900968867902419};
  static constexpr double s7[3] = {0.7818314824680298, 0.9749279121818236, 0.43388373911755823};
  static constexpr double h = 0.7071067811865476;  // sqrt(2)/2
  // Radix 7, fused chains: cos(pi/7), cos(2pi/7)/cos(pi/7), -cos(4pi/7)/cos(2pi/7);
  // sin(4pi/7), sin(2pi/7)/sin(4pi/7), sin(6pi/7)/sin(2pi/7).
  static constexpr double k7[3] = {0.90096886790241903, 0.69202147163009586, 0.35689586789220945};
  static constexpr double q7[3] = {0.97492791218182362, 0.80193773580483829, 0.55495813208737121};
  static constexpr double t8 = 0.41421356237309503;  // tan(pi/8), correctly rounded
  // Radix 9, the 3 x 3 chains (k9c[1] and k9c[13] an ulp below the rounded values), 2/3.
  static constexpr double k9c[16] = {
      0.5862568277145445, 0.34729635533386066, 0.9076037345479523, 0.9396926207859084,
      0.4396926207859084, 0.42027662546120614, 0.8263518223330697, 0.8793852415718167,
      0.984807753012208,  0.1527036446661393,  0.2036048595548524, 0.9689087958742366,
      0.7266815969056775, 0.8981975702225737,  0.6736481776669303, 0.8528685319524432};
  static constexpr double two_thirds = 0.6666666666666666;
  // Radix 11, the ratio chains: C1 = cos(pi/11), C_j = cos(j pi/11) / cos((j-1) pi/11);
  // S1 = sin(5pi/11), S_j = sin((6-j) pi/11) / sin((7-j) pi/11), S6 = sin(pi/11) /
  // sin(3pi/11) (S4 an ulp below the rounded value).
  static constexpr double c11r[5] = {0.9594929736144974, 0.8767688310025893, 0.7784344533346518,
                                     0.6343562706824245, 0.3425847256816375};
  static constexpr double s11r[6] = {0.9898214418809327, 0.9189859472289947, 0.8308300260037729,
                                     0.7153703234534297, 0.5211085581132027, 0.3727855977717922};
  // Radix 13, the factored correlations: 1/12, KC1 .. KC10 with 2 KC8 after KC8,
  // KS1 .. KS9 (KC2, KS1 and KS6 an ulp below the rounded values).
  static constexpr double twelfth = 0.08333333333333333;
  static constexpr double kc13[11] = {0.6865583707817543, 0.5149187780863157, 0.30147926004770986,
                                      0.2261094450357824, 0.7693388175729806, 0.8595425350987749,
                                      0.5817047785105157, 0.2517685164318833, 0.5035370328637666,
                                      0.3004626062886658, 0.5165207806234897};
  static constexpr double ks13[9] = {0.3027756377319946, 0.03863295464434817, 0.6122646503767566,
                                     0.853480001859824,  0.9578059925946651,  0.522026385161275,
                                     0.6004772719326653, 0.9041762219908482,  0.5751407294740031};
  static constexpr double c8 = 0.92387953251128674, s8 = 0.38268343236508978;
  static constexpr double c11[5] = {0.8412535328311812, 0.41541501300188644, -0.142314838273285,
                                    -0.654860733945285, -0.9594929736144974};
  static constexpr double s11[5] = {0.5406408174555976, 0.9096319953545183, 0.9898214418809328,
                                    0.7557495743542583, 0.28173255684142967};
  static constexpr double c13[6] = {0.8854560256532099,   0.5680647467311559,  0.120536680255323,
                                    -0.35460488704253545, -0.7485107481711012, -0.970941817426052};
  static constexpr double s13[6] = {0.4647231720437685, 0.8229838658936564, 0.992708874098054,
                                    0.9350162426854148, 0.6631226582407952, 0.23931566428755768};
};
template <>
struct K<float> {
  static constexpr float c3 = 0.8660253882408142f;
  static constexpr float c5_1 = 0.30901700258255005f, c5_2 = -0.80901700258255f;
  static constexpr float s5_1 = 0.9510565400123596f, s5_2 = 0.5877852439880371f;
  static constexpr float c7[3] = {0.623489797f, -0.222520933f, -0.90096885f};
  static constexpr float s7[3] = {0.781831503f, 0.974927902f, 0.433883727f};
  static constexpr float h = 0.707106769f;
  static constexpr float k7[3] = {0.90096885f, 0.6920215f, 0.35689586f};
  static constexpr float q7[3] = {0.9749279f, 0.80193776f, 0.5549581f};
  static constexpr float t8 = 0.414213568f;
  static constexpr float k9c[16] = {0.586256802f, 0.347296357f, 0.907603741f, 0.939692616f,
                                    0.439692616f, 0.420276612f, 0.826351821f, 0.879385233f,
                                    0.98480773f,  0.152703643f, 0.203604862f, 0.968908787f,
                                    0.72668159f,  0.898197591f, 0.673648179f, 0.852868557f};
  static constexpr float two_thirds = 0.666666687f;
  static constexpr float c11r[5] = {0.959493f, 0.8767688f, 0.77843446f, 0.63435626f, 0.34258473f};
  static constexpr float s11r[6] = {0.98982143f, 0.91898596f, 0.83083004f,
                                    0.7153703f,  0.52110857f, 0.3727856f};
  static constexpr float twelfth = 0.083333336f;
  static constexpr float kc13[11] = {0.68655837f, 0.5149188f,  0.30147925f, 0.22610945f,
                                     0.76933885f, 0.85954255f, 0.5817048f,  0.25176853f,
                                     0.50353706f, 0.3004626f,  0.5165208f};
  static constexpr float ks13[9] = {0.30277565f, 0.038632955f, 0.61226463f, 0.85348f,  0.957806f,
                                    0.52202636f, 0.6004773f,   0.90417624f, 0.5751407f};
  static constexpr float c8 = 0.923879504f, s8 = 0.382683426f;
  static constexpr float c11[5] = {0.8412535f, 0.41541502f, -0.14231484f, -0.65486073f, -0.959493f};
  static constexpr float s11[5] = {0.54064083f, 0.90963197f, 0.98982143f, 0.7557496f, 0.28173256f};
  static constexpr float c13[6] = {0.885456f,   0.56806475f, 0.12053668f,
                                   -0.3546049f, -0.7485108f, -0.97094184f};
  static constexpr float s13[6] = {0.46472317f, 0.82298386f, 0.99270886f,
                                   0.9350162f,  0.66312265f, 0.23931566f};
};

}  // namespace mrx_bf

// ---- the butterflies: x[0 .. R-1] in, y[0 .. R-1] out ----
//
// The variants of radices 8 and 16 name their arrangement: Direct and Radix2
// (8), SineCosine and TwiddleRow (16).
enum class MrxVariant { Plain, Direct, Radix2, SineCosine, TwiddleRow };

template <int R, MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly;

// The fused butterflies of the AVX-512 passes (below); the AVX-512 forms of
// radices 3, 6, 7 and 8 are theirs.
template <int R, bool Bwd>
struct MrxFusedButterfly;

// 2 points: y0 = x0 + x1, y1 = x0 - x1 (the same backward).
template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<2, F, Var, Bwd> {
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    y[0] = x[0] + x[1];
    y[1] = x[0] - x[1];
  }
};

template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<4, F, Var, Bwd> {
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    using namespace mrx_bf;
    const Cx<T, W> a = x[0] + x[2], b = x[0] - x[2], c = x[1] + x[3], d = x[1] - x[3];
    const Cx<T, W> t = Bwd ? pos_i(d) : neg_i(d);
    y[0] = a + c;
    y[1] = b + t;
    y[2] = a - c;
    y[3] = b - t;
  }
};

template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<3, F, Var, Bwd> {
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    if constexpr (F == MrxForm::Avx512) {
      MrxFusedButterfly<3, Bwd>::template run<T>(x, y);
      return;
    }
    using namespace mrx_bf;
    constexpr T c = K<T>::c3;
    const Cx<T, W> s = x[1] + x[2], d = x[1] - x[2];
    y[0] = x[0] + s;
    if constexpr (F == MrxForm::Sse) {
      const Cx<T, W> a = x[0] + scale(T(-0.5), s);
      const Cx<T, W> t = scale(-c, d);
      const Cx<T, W> g = {t.im, -t.re};  // i * c * d
      y[1] = Bwd ? a + g : a - g;
      y[2] = Bwd ? a - g : a + g;
    } else if constexpr (F == MrxForm::Avx) {
      const Cx<T, W> a = x[0] + scale(T(-0.5), s);
      const Cx<T, W> f = pair(c, swap(d));  // -i * c * d
      y[1] = Bwd ? a - f : a + f;
      y[2] = Bwd ? a + f : a - f;
    } else {
      const Cx<T, W> a = fma_scale(T(-0.5), s, x[0]);
      const Cx<T, W> w = swap(d);
      y[1] = Bwd ? fnma_pair(c, w, a) : fma_pair(c, w, a);
      y[2] = Bwd ? fma_pair(c, w, a) : fnma_pair(c, w, a);
    }
  }
};

template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<5, F, Var, Bwd> {
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    using namespace mrx_bf;
    constexpr T C1 = K<T>::c5_1, C2 = K<T>::c5_2, S1 = K<T>::s5_1, S2 = K<T>::s5_2;
    const Cx<T, W> s14 = x[1] + x[4], d14 = x[1] - x[4], s23 = x[2] + x[3], d23 = x[2] - x[3];
    if constexpr (F == MrxForm::Sse) {
      y[0] = (x[0] + s14) + s23;
      const Cx<T, W> r1 = (x[0] + scale(C1, s14)) + scale(C2, s23);
      const Cx<T, W> r2 = (x[0] + scale(C2, s14)) + scale(C1, s23);
      const Cx<T, W> u1 = scale(-S1, d14) + scale(-S2, d23);
      const Cx<T, W> u2 = scale(-S2, d14) - scale(-S1, d23);
      const Cx<T, W> g1 = {u1.im, -u1.re}, g2 = {u2.im, -u2.re};  // i * B1, i * B2
      y[1] = Bwd ? r1 + g1 : r1 - g1;
      y[4] = Bwd ? r1 - g1 : r1 + g1;
      y[2] = Bwd ? r2 + g2 : r2 - g2;
      y[3] = Bwd ? r2 - g2 : r2 + g2;
    } else {
      y[0] = x[0] + (s14 + s23);
      const Cx<T, W> e14 = swap(d14), e23 = swap(d23);
      Cx<T, W> r1, r2, f1, f2;
      if constexpr (F == MrxForm::Avx) {
        r1 = x[0] + (scale(C1, s14) + scale(C2, s23));
        r2 = x[0] + (scale(C2, s14) + scale(C1, s23));
        f1 = pair(S1, e14) + pair(S2, e23);
        f2 = pair(S2, e14) - pair(S1, e23);
      } else {
        r1 = fma_scale(C1, s14, fma_scale(C2, s23, x[0]));
        r2 = fma_scale(C2, s14, fma_scale(C1, s23, x[0]));
        f1 = fma_pair(S1, e14, pair(S2, e23));
        f2 = fms_pair(S2, e14, pair(S1, e23));
      }
      y[1] = Bwd ? r1 - f1 : r1 + f1;
      y[4] = Bwd ? r1 + f1 : r1 - f1;
      y[2] = Bwd ? r2 - f2 : r2 + f2;
      y[3] = Bwd ? r2 + f2 : r2 - f2;
    }
  }
};

// 6 = 2 x 3 without internal twiddles: 3-point DFTs of (x0, x2, x4) and
// (x3, x5, x1), then sums and differences in natural order.
template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<6, F, Var, Bwd> {
  template <class T, int W>
  static void three(Cx<T, W> x0, Cx<T, W> s, Cx<T, W> d, Cx<T, W>* z) {
    using namespace mrx_bf;
    constexpr T c = K<T>::c3;
    z[0] = x0 + s;
    const Cx<T, W> w = swap(d);
    if constexpr (F == MrxForm::Avx2) {
      const Cx<T, W> o = fma_scale(T(-0.5), s, x0);
      z[1] = Bwd ? fnma_pair(c, w, o) : fma_pair(c, w, o);
      z[2] = Bwd ? fma_pair(c, w, o) : fnma_pair(c, w, o);
    } else {
      const Cx<T, W> o = x0 + scale(T(-0.5), s);
      const Cx<T, W> r = pair(c, w);
      z[1] = Bwd ? o - r : o + r;
      z[2] = Bwd ? o + r : o - r;
    }
  }
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    if constexpr (F == MrxForm::Avx512) {
      MrxFusedButterfly<6, Bwd>::template run<T>(x, y);
      return;
    }
    Cx<T, W> e[3], o[3];
    three(x[0], x[2] + x[4], x[2] - x[4], e);
    three(x[3], x[1] + x[5], x[5] - x[1], o);
    y[0] = e[0] + o[0];
    y[3] = e[0] - o[0];
    y[4] = e[1] + o[1];
    y[1] = e[1] - o[1];
    y[2] = e[2] + o[2];
    y[5] = e[2] - o[2];
  }
};

template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<7, F, Var, Bwd> {
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    using namespace mrx_bf;
    constexpr T c1 = K<T>::c7[0], c2 = K<T>::c7[1], c3 = K<T>::c7[2];
    constexpr T s1 = K<T>::s7[0], s2 = K<T>::s7[1], s3 = K<T>::s7[2];
    const Cx<T, W> m1 = x[1] + x[6], m2 = x[2] + x[5], m3 = x[3] + x[4];
    if constexpr (F == MrxForm::Avx512) {
      MrxFusedButterfly<7, Bwd>::template run<T>(x, y);
      return;
    }
    const Cx<T, W> e1 = swap(x[1] - x[6]), e2 = swap(x[2] - x[5]), e3 = swap(x[3] - x[4]);
    Cx<T, W> t[3], u[3];
    if constexpr (F == MrxForm::Avx2) {
      y[0] = x[0] + (m3 + (m1 + m2));
      t[0] = fma_scale(c1, m1, fma_scale(c2, m2, fma_scale(c3, m3, x[0])));
      t[1] = fma_scale(c2, m1, fma_scale(c3, m2, fma_scale(c1, m3, x[0])));
      t[2] = fma_scale(c3, m1, fma_scale(c1, m2, fma_scale(c2, m3, x[0])));
      u[0] = fma_pair(s3, e3, fma_pair(s1, e1, pair(s2, e2)));
      u[1] = fnma_pair(s1, e3, fms_pair(s2, e1, pair(s3, e2)));
      u[2] = fma_pair(s2, e3, fms_pair(s3, e1, pair(s1, e2)));
    } else {
      y[0] = ((m1 + m2) + m3) + x[0];
      t[0] = ((scale(c1, m1) + scale(c2, m2)) + scale(c3, m3)) + x[0];
      t[1] = ((scale(c2, m1) + scale(c3, m2)) + scale(c1, m3)) + x[0];
      t[2] = ((scale(c3, m1) + scale(c1, m2)) + scale(c2, m3)) + x[0];
      u[0] = (pair(s1, e1) + pair(s2, e2)) + pair(s3, e3);
      u[1] = (pair(s2, e1) - pair(s3, e2)) - pair(s1, e3);
      u[2] = (pair(s3, e1) - pair(s1, e2)) + pair(s2, e3);
    }
    for (int k = 1; k <= 3; ++k) {
      y[k] = Bwd ? t[k - 1] - u[k - 1] : t[k - 1] + u[k - 1];
      y[7 - k] = Bwd ? t[k - 1] + u[k - 1] : t[k - 1] - u[k - 1];
    }
  }
};

// 8 points. Direct: sums and differences with two products by h. Radix2:
// two 4-point DFTs, the odd one multiplied by W^k = (RE[k], IM[k]) with
// every product formed, the trivial ones too.
template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<8, F, Var, Bwd> {
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    using namespace mrx_bf;
    constexpr T h = K<T>::h;
    if constexpr (F == MrxForm::Avx512) {
      MrxFusedButterfly<8, Bwd>::template run<T>(x, y);
    } else if constexpr (Var == MrxVariant::Direct) {
      const Cx<T, W> a04 = x[0] + x[4], s04 = x[0] - x[4], a26 = x[2] + x[6], d62 = x[6] - x[2];
      const Cx<T, W> a15 = x[1] + x[5], a37 = x[3] + x[7];
      const Cx<T, W> m = scale(h, x[7] - x[3]);
      Cx<T, W> c, g;
      if constexpr (F == MrxForm::Avx2) {
        const Cx<T, W> d15 = x[1] - x[5];
        c = fma_scale(h, d15, m);
        g = fnma_scale(h, d15, m);
      } else {
        const Cx<T, W> gg = scale(h, x[1] - x[5]);
        c = gg + m;
        g = m - gg;
      }
      const Cx<T, W> A = a04 + a26, B = a04 - a26, q1 = a15 + a37, q2 = a37 - a15;
      const Cx<T, W> v = neg_i(q2);
      Cx<T, W> Y[8];
      Y[0] = A + q1;
      Y[4] = A - q1;
      Y[2] = B - v;
      Y[6] = B + v;
      const Cx<T, W> e1 = s04 + c, e3 = s04 - c;
      const Cx<T, W> D = neg_i(d62 + g), Fv = neg_i(g - d62);
      Y[1] = e1 - D;
      Y[7] = e1 + D;
      Y[3] = e3 - Fv;
      Y[5] = e3 + Fv;
      for (int k = 0; k < 8; ++k) y[k] = Y[Bwd ? (8 - k) % 8 : k];
    } else {
      constexpr T RE[4] = {1, h, 0, -h}, IM[4] = {0, -h, -1, -h};
      Cx<T, W> E[4], O[4];
      for (int p = 0; p < 2; ++p) {
        Cx<T, W>* Z = p == 0 ? E : O;
        const Cx<T, W> a = x[p] + x[p + 4], s = x[p] - x[p + 4], b = x[p + 2] + x[p + 6],
                       t = x[p + 2] - x[p + 6];
        const Cx<T, W> r = Bwd ? pos_i(t) : neg_i(t);
        Z[0] = a + b;
        Z[2] = a - b;
        Z[1] = s + r;
        Z[3] = s - r;
      }
      for (int k = 0; k < 4; ++k) {
        const V<T, W> re = bc<T, W>(RE[k]), im = bc<T, W>(IM[k]);
        Cx<T, W> t;
        if constexpr (F == MrxForm::Avx2) {
          if constexpr (Bwd) {
            t = {fmadd(re, O[k].re, im * O[k].im), fmsub(re, O[k].im, im * O[k].re)};
          } else {
            t = {fmsub(re, O[k].re, im * O[k].im), fmadd(re, O[k].im, im * O[k].re)};
          }
        } else if constexpr (Bwd) {
          t = {re * O[k].re + im * O[k].im, re * O[k].im - im * O[k].re};
        } else {
          t = {re * O[k].re - im * O[k].im, re * O[k].im + im * O[k].re};
        }
        y[k] = E[k] + t;
        y[k + 4] = E[k] - t;
      }
    }
  }
};

// 11 and 13 points, direct form over the mirrored sums a_k and differences
// b_k: term k of output pair (q, R-q) has the cosine of index m and the sine
// of sign sigma, m = qk mod R folded into 1 .. (R-1)/2.
template <int R>
struct MrxOddTerms {
  static constexpr int n = (R - 1) / 2;
  static constexpr int index(int q, int k) {
    const int r = (q * k) % R;
    return r <= n ? r : R - r;
  }
  static constexpr bool plus(int q, int k) { return (q * k) % R <= n; }
};

template <int R, class T>
constexpr const T* mrx_odd_cos() {
  if constexpr (R == 11)
    return mrx_bf::K<T>::c11;
  else
    return mrx_bf::K<T>::c13;
}
template <int R, class T>
constexpr const T* mrx_odd_sin() {
  if constexpr (R == 11)
    return mrx_bf::K<T>::s11;
  else
    return mrx_bf::K<T>::s13;
}

// The terms the AVX2 odd parts add after term 2, in order.
inline constexpr int kTail11[4] = {1, 3, 4, 5};
inline constexpr int kTail13[5] = {1, 3, 4, 5, 6};

// The sine sums S are formed without the factor -i (the products and sums
// of -i s b round like those of s b) and enter the outputs as E -/+ i S:
// add_rot and sub_rot, which take either complex form, so the AVX-512
// passes run the same terms on interleaved values (terms<T>).
template <int R, MrxForm F, bool Bwd>
struct MrxOddButterfly {
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    terms<T>(x, y);
  }
  template <class T, class Z>
  [[gnu::always_inline]] static void terms(const Z* x, Z* y) {
    using namespace mrx_bf;
    // Every loop unrolls whole, so each term's constant and sign is known
    // when the code is generated.
    using Tm = MrxOddTerms<R>;
    constexpr int n = Tm::n;
    const T* cs = mrx_odd_cos<R, T>();
    const T* sn = mrx_odd_sin<R, T>();
    Z a[n + 1], b[n + 1];
#pragma GCC unroll 8
    for (int k = 1; k <= n; ++k) {
      a[k] = x[k] + x[R - k];
      b[k] = x[k] - x[R - k];
    }
    // The sine of term (q, k) with its sign.
    auto sgn = [&](int q, int k) {
      return Tm::plus(q, k) ? sn[Tm::index(q, k) - 1] : -sn[Tm::index(q, k) - 1];
    };
    auto cosv = [&](int q, int k) { return cs[Tm::index(q, k) - 1]; };
    if constexpr (F == MrxForm::Avx2 && R == 13) {
      y[0] = ((x[0] + a[6]) + (a[5] + a[4])) + ((a[3] + a[1]) + a[2]);
    } else {
      Z s0 = a[1];
#pragma GCC unroll 8
      for (int k = 2; k <= n; ++k) s0 = s0 + a[k];
      y[0] = s0 + x[0];
    }
#pragma GCC unroll 8
    for (int q = 1; q <= n; ++q) {
      Z E, S;
      if constexpr (F != MrxForm::Avx2) {
        E = scale(cosv(q, 1), a[1]);
#pragma GCC unroll 8
        for (int k = 2; k <= n; ++k) E = E + scale(cosv(q, k), a[k]);
        E = E + x[0];
        S = scale(sn[Tm::index(q, 1) - 1], b[1]);
#pragma GCC unroll 8
        for (int k = 2; k <= n; ++k) {
          const Z p = scale(sn[Tm::index(q, k) - 1], b[k]);
          S = Tm::plus(q, k) ? S + p : S - p;
        }
      } else if constexpr (R == 11) {
        E = x[0];
#pragma GCC unroll 8
        for (int k = 5; k >= 1; --k) E = fma_scale(cosv(q, k), a[k], E);
        S = scale(sgn(q, 2), b[2]);
#pragma GCC unroll 8
        for (int k : kTail11) S = fma_scale(sgn(q, k), b[k], S);
      } else {
        Z u = scale(cosv(q, 5), a[5]);
        u = fma_scale(cosv(q, 3), a[3], u);
        u = fma_scale(cosv(q, 1), a[1], u);
        Z v = fma_scale(cosv(q, 6), a[6], x[0]);
        v = fma_scale(cosv(q, 4), a[4], v);
        v = fma_scale(cosv(q, 2), a[2], v);
        E = u + v;
        S = scale(sgn(q, 2), b[2]);
#pragma GCC unroll 8
        for (int k : kTail13) S = fma_scale(sgn(q, k), b[k], S);
      }
      y[q] = add_rot<!Bwd>(E, S);
      y[R - q] = sub_rot<!Bwd>(E, S);
    }
  }
};

template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<11, F, Var, Bwd> : MrxOddButterfly<11, F, Bwd> {};
template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<13, F, Var, Bwd> : MrxOddButterfly<13, F, Bwd> {};

// 16 points. SineCosine: sums and differences of the legs eight apart, the
// constants r2, c8 and s8 as real factors. TwiddleRow: 4 x 4 with the
// internal twiddles as full complex rotations, every entry multiplied.
template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<16, F, Var, Bwd> {
  // The AVX-512 tangent form, on either complex form (CVec or CPacked):
  // the odd outputs' rotations W^1 = c8 (1 - i t8), W^2 = r2 (1 - i),
  // W^3 = c8 (t8 - i), every product by t8, r2 or c8 fused into the sum
  // that takes it, c8 last; P + i Q is sub_rot<!Bwd>, P - i Q add_rot<!Bwd>.
  template <class T, class Z>
  static void tangent(const Z* x, Z* y) {
    using namespace mrx_bf;
    constexpr T r2 = K<T>::h, c8 = K<T>::c8, t8 = K<T>::t8;
    Z s[8], d[8];
    for (int k = 0; k < 8; ++k) {
      s[k] = x[k] + x[k + 8];
      d[k] = x[k] - x[k + 8];
    }
    const Z a04 = s[0] + s[4], a26 = s[2] + s[6], a15 = s[1] + s[5], a37 = s[3] + s[7];
    y[0] = (a04 + a26) + (a15 + a37);
    y[8] = (a04 + a26) - (a15 + a37);
    const Z p4 = a04 - a26, q4 = a37 - a15;
    y[4] = sub_rot<!Bwd>(p4, q4);
    y[12] = add_rot<!Bwd>(p4, q4);
    const Z s15 = s[1] - s[5], s73 = s[7] - s[3], s04 = s[0] - s[4], s62 = s[6] - s[2];
    const Z u = s15 + s73, v = s73 - s15;
    const Z ea = fnma_scale(r2, u, s04), eb = fma_scale(r2, u, s04);
    const Z fa = fma_scale(r2, v, s62), fb = fnma_scale(r2, v, s62);
    y[2] = sub_rot<!Bwd>(eb, fa);
    y[14] = add_rot<!Bwd>(eb, fa);
    y[6] = add_rot<!Bwd>(ea, fb);
    y[10] = sub_rot<!Bwd>(ea, fb);
    const Z a1 = fma_scale(t8, d[1], d[5]), a2 = fnma_scale(t8, d[5], d[1]);
    const Z b1 = fma_scale(t8, d[7], d[3]), b2 = fms_scale(t8, d[3], d[7]);
    const Z c1 = a2 + b2, c2 = b2 - a2, c3 = a1 + b1, c4 = a1 - b1;
    const Z d26m = d[2] - d[6], d26p = d[2] + d[6];
    const Z e0 = fma_scale(r2, d26m, d[0]), e2 = fnma_scale(r2, d26m, d[0]);
    const Z e1 = fma_scale(r2, d26p, d[4]), e3 = fnma_scale(r2, d26p, d[4]);
    const Z g0p = fma_scale(c8, c1, e0), g0m = fnma_scale(c8, c1, e0);
    const Z g1p = fma_scale(c8, c3, e1), g1m = fnma_scale(c8, c3, e1);
    const Z g2p = fma_scale(c8, c4, e2), g2m = fnma_scale(c8, c4, e2);
    const Z g3p = fma_scale(c8, c2, e3), g3m = fnma_scale(c8, c2, e3);
    y[1] = add_rot<!Bwd>(g0p, g1p);
    y[15] = sub_rot<!Bwd>(g0p, g1p);
    y[7] = sub_rot<!Bwd>(g0m, g1m);
    y[9] = add_rot<!Bwd>(g0m, g1m);
    y[3] = sub_rot<!Bwd>(g2p, g3p);
    y[13] = add_rot<!Bwd>(g2p, g3p);
    y[5] = add_rot<!Bwd>(g2m, g3m);
    y[11] = sub_rot<!Bwd>(g2m, g3m);
  }
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    if constexpr (F == MrxForm::Avx512) {
      tangent<T>(x, y);
      return;
    }
    using namespace mrx_bf;
    constexpr T r2 = K<T>::h, c8 = K<T>::c8, s8 = K<T>::s8;
    // p + i*q and p - i*q with the direction's sign of i: each one addition
    // per part on the exchanged, negated q.
    auto pi = [](Cx<T, W> p, Cx<T, W> q) { return Bwd ? p + neg_i(q) : p + pos_i(q); };
    auto mi = [](Cx<T, W> p, Cx<T, W> q) { return Bwd ? p + pos_i(q) : p + neg_i(q); };
    Cx<T, W> s[8], d[8];
    for (int k = 0; k < 8; ++k) {
      s[k] = x[k] + x[k + 8];
      d[k] = x[k] - x[k + 8];
    }
    if constexpr (Var == MrxVariant::SineCosine) {
      const Cx<T, W> a04 = s[0] + s[4], a26 = s[2] + s[6], a15 = s[1] + s[5], a37 = s[3] + s[7];
      y[0] = (a04 + a26) + (a15 + a37);
      y[8] = (a04 + a26) - (a15 + a37);
      const Cx<T, W> p4 = a04 - a26, q4 = a37 - a15;
      y[4] = pi(p4, q4);
      y[12] = mi(p4, q4);
      Cx<T, W> mm, mp, e, f, r1, r4, r2v, r3;
      if constexpr (F == MrxForm::Avx2) {
        const Cx<T, W> m3 = scale(r2, s[3] - s[7]);
        const Cx<T, W> s15 = s[1] - s[5];
        mm = fms_scale(r2, s15, m3);
        mp = fma_scale(r2, s15, m3);
        const Cx<T, W> p6 = scale(r2, d[6]);
        e = fms_scale(r2, d[2], p6);
        f = fma_scale(r2, d[2], p6);
        r1 = fms_scale(c8, d[1], scale(s8, d[5]));
        r4 = fma_scale(c8, d[5], scale(s8, d[1]));
        r2v = fms_scale(s8, d[3], scale(c8, d[7]));
        r3 = fma_scale(s8, d[7], scale(c8, d[3]));
      } else {
        const Cx<T, W> m1 = scale(r2, s[1] - s[5]), m3 = scale(r2, s[3] - s[7]);
        mm = m1 - m3;
        mp = m1 + m3;
        e = scale(r2, d[2]) - scale(r2, d[6]);
        f = scale(r2, d[2]) + scale(r2, d[6]);
        r1 = scale(c8, d[1]) - scale(s8, d[5]);
        r4 = scale(s8, d[1]) + scale(c8, d[5]);
        r2v = scale(s8, d[3]) - scale(c8, d[7]);
        r3 = scale(c8, d[3]) + scale(s8, d[7]);
      }
      const Cx<T, W> s04 = s[0] - s[4], s62 = s[6] - s[2];
      const Cx<T, W> ea = s04 - mm, eb = s04 + mm, fa = s62 - mp, fb = s62 + mp;
      y[2] = pi(eb, fa);
      y[14] = mi(eb, fa);
      y[6] = mi(ea, fb);
      y[10] = pi(ea, fb);
      const Cx<T, W> E0 = d[0] + e, E2 = d[0] - e, E1 = d[4] + f, E3 = d[4] - f;
      const Cx<T, W> K1 = r1 + r2v, K2 = r2v - r1, K3 = r4 + r3, K4 = r4 - r3;
      const Cx<T, W> g0p = E0 + K1, g0m = E0 - K1, g1p = E1 + K3, g1m = E1 - K3;
      const Cx<T, W> g2p = E2 + K4, g2m = E2 - K4, g3p = E3 + K2, g3m = E3 - K2;
      y[1] = mi(g0p, g1p);
      y[15] = pi(g0p, g1p);
      y[7] = pi(g0m, g1m);
      y[9] = mi(g0m, g1m);
      y[3] = pi(g2p, g3p);
      y[13] = mi(g2p, g3p);
      y[5] = mi(g2m, g3m);
      y[11] = pi(g2m, g3m);
    } else {
      // Rows of cos(2 pi j q / 16) and -sin(2 pi j q / 16), j = 1 .. 3.
      constexpr T C[3][4] = {{1, c8, r2, s8}, {1, r2, 0, -r2}, {1, s8, -r2, -c8}};
      constexpr T M[3][4] = {{0, -s8, -r2, -c8}, {0, -r2, -1, -r2}, {0, -c8, -r2, s8}};
      Cx<T, W> Z[4][4];
      for (int j = 0; j < 4; ++j) {
        Cx<T, W> Y[4];
        Y[0] = s[j] + s[j + 4];
        Y[2] = s[j] - s[j + 4];
        Y[1] = mi(d[j], d[j + 4]);
        Y[3] = pi(d[j], d[j + 4]);
        for (int q = 0; q < 4; ++q) {
          if (j == 0) {
            Z[0][q] = Y[q];
            continue;
          }
          const V<T, W> c = bc<T, W>(C[j - 1][q]), m = bc<T, W>(Bwd ? -M[j - 1][q] : M[j - 1][q]);
          if constexpr (F == MrxForm::Avx2) {
            Z[j][q] = {fmsub(c, Y[q].re, m * Y[q].im), fmadd(c, Y[q].im, m * Y[q].re)};
          } else {
            Z[j][q] = {c * Y[q].re - m * Y[q].im, c * Y[q].im + m * Y[q].re};
          }
        }
      }
      for (int q = 0; q < 4; ++q) {
        const Cx<T, W> A = Z[0][q] + Z[2][q], B = Z[0][q] - Z[2][q], Cc = Z[1][q] + Z[3][q],
                       D = Z[1][q] - Z[3][q];
        y[q] = A + Cc;
        y[q + 8] = A - Cc;
        y[q + 4] = mi(B, D);
        y[q + 12] = pi(B, D);
      }
    }
  }
};

// ---- the AVX-512 first passes' own radices ----
//
// In these forms P + i Q and P - i Q are one addition per part on Q's
// exchanged parts (add_rot, sub_rot); backward reverses every +-i.

// 9 = 3 x 3: three column DFTs, then outputs 0, 3, 6 as a 3-point DFT and
// the other six through fused chains over the kappa constants, the column
// twiddles folded in.
template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<9, F, Var, Bwd> {
  static_assert(F == MrxForm::Avx512, "radix 9 has the AVX-512 form only");
  // Either complex form (CVec or CPacked): every step acts on both parts
  // alike, so both give the same bits.
  template <class T, class Z>
  static void run(const Z* x, Z* y) {
    using namespace mrx_bf;
    const T* k = K<T>::k9c;
    constexpr T s3 = K<T>::c3, half = T(0.5);
    Z A[3], B[3];
    for (int r = 0; r < 3; ++r) {
      const Z sr = x[r + 3] + x[r + 6];
      A[r] = x[r] + sr;
      B[r] = fnma_scale(half, sr, x[r]);
    }
    const Z d0 = x[6] - x[3], d1 = x[4] - x[7], d2 = x[8] - x[5];
    const Z e = A[1] + A[2], f = A[2] - A[1];
    y[0] = A[0] + e;
    const Z t = fnma_scale(half, e, A[0]), u = scale(s3, f);
    y[3] = sub_rot<!Bwd>(t, u);
    y[6] = add_rot<!Bwd>(t, u);
    const Z p2 =
        fnma_scale(k[3], fnma_scale(k[2], fnma_scale(k[1], fnma_scale(k[0], B[1], d2), d1), B[2]), B[0]);
    const Z q2 = scale(
        k[8], fma_scale(k[7], d0, fnma_scale(k[6], fnma_scale(k[5], fnma_scale(k[4], d1, B[2]), d2), B[1])));
    const Z w1 = fnma_scale(k[9], d2, B[2]), w2 = fma_scale(k[10], B[2], d2);
    const Z w3 = fma_scale(k[11], B[1], d1), w4 = fnma_scale(k[12], d1, B[1]);
    const Z w5 = fma_scale(k[13], w4, w2), w6 = fnma_scale(k[13], w4, w2);
    const Z w7 = fma_scale(k[14], w3, w1), w8 = fnma_scale(k[14], w3, w1);
    const Z p1 = fma_scale(k[15], w5, B[0]);
    const Z q1 = scale(k[8], fnma_scale(k[7], d0, w7));
    const Z p4 = fma_scale(k[15], fnma_scale(half, w5, w8), B[0]);
    const Z q4 = scale(s3, fma_scale(k[15], fma_scale(K<T>::two_thirds, w7, w6), d0));
    y[1] = add_rot<!Bwd>(p1, q1);
    y[8] = sub_rot<!Bwd>(p1, q1);
    y[2] = add_rot<!Bwd>(p2, q2);
    y[7] = sub_rot<!Bwd>(p2, q2);
    y[4] = sub_rot<!Bwd>(p4, q4);
    y[5] = add_rot<!Bwd>(p4, q4);
  }
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    run<T, Cx<T, W>>(x, y);
  }
};

// 11: cosine and sine chains over ratio constants, from the smallest
// coefficient to the largest, closed by C1 (fused) and S1 (a product);
// backward reverses the differences and adds y0 in the other order.
template <MrxVariant Var, bool Bwd>
struct MrxButterfly<11, MrxForm::Avx512, Var, Bwd> {
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    using namespace mrx_bf;
    const T* C = K<T>::c11r;
    const T* S = K<T>::s11r;
    Cx<T, W> a[6], d[6];
    for (int k = 1; k <= 5; ++k) {
      a[k] = x[k] + x[11 - k];
      d[k] = Bwd ? x[k] - x[11 - k] : x[11 - k] - x[k];
    }
    if constexpr (Bwd) {
      y[0] = ((((x[0] + a[1]) + a[2]) + a[3]) + a[4]) + a[5];
    } else {
      y[0] = ((((a[4] + a[5]) + a[3]) + a[2]) + a[1]) + x[0];
    }
    // Cosine orders p1 .. p5 of outputs 1 .. 5.
    constexpr int kOrder[5][5] = {
        {5, 1, 4, 2, 3}, {3, 5, 2, 1, 4}, {2, 4, 5, 3, 1}, {4, 3, 1, 5, 2}, {1, 2, 3, 4, 5}};
    Cx<T, W> e[6];
    for (int q = 1; q <= 5; ++q) {
      const int* p = kOrder[q - 1];
      Cx<T, W> t = fnma_scale(C[4], a[p[4]], a[p[3]]);
      t = fnma_scale(C[3], t, a[p[2]]);
      t = fnma_scale(C[2], t, a[p[1]]);
      t = fnma_scale(C[1], t, a[p[0]]);
      e[q] = fnma_scale(C[0], t, x[0]);
    }
    const Cx<T, W> u1 = scale(
        S[0],
        fma_scale(S[1], fma_scale(S[2], fma_scale(S[3], fma_scale(S[4], d[5], d[1]), d[4]), d[2]), d[3]));
    const Cx<T, W> u2 = scale(
        S[0],
        fnma_scale(S[1], fma_scale(S[2], fnma_scale(S[3], fma_scale(S[4], d[3], d[5]), d[2]), d[1]), d[4]));
    const Cx<T, W> u3 = scale(
        S[0],
        fnma_scale(S[1], fnma_scale(S[2], fma_scale(S[3], fnma_scale(S[4], d[2], d[4]), d[5]), d[3]), d[1]));
    const Cx<T, W> u4 = scale(
        S[0],
        fma_scale(S[1], fnma_scale(S[2], fma_scale(S[5], d[4], fma_scale(S[3], d[3], d[1])), d[5]), d[2]));
    const Cx<T, W> u5 = scale(
        S[0],
        fnma_scale(S[1], fnma_scale(S[2], fnma_scale(S[3], fnma_scale(S[4], d[1], d[2]), d[3]), d[4]), d[5]));
    // y_q = E_q + i U_q for q = 1, 3, 5 and E_q - i U_q for q = 2, 4.
    y[1] = sub_rot<true>(e[1], u1);
    y[10] = add_rot<true>(e[1], u1);
    y[2] = add_rot<true>(e[2], u2);
    y[9] = sub_rot<true>(e[2], u2);
    y[3] = sub_rot<true>(e[3], u3);
    y[8] = add_rot<true>(e[3], u3);
    y[4] = add_rot<true>(e[4], u4);
    y[7] = sub_rot<true>(e[4], u4);
    y[5] = sub_rot<true>(e[5], u5);
    y[6] = add_rot<true>(e[5], u5);
  }
};

// 12 = 3 x 4, prime factor: four 3-point DFTs over (x[3m], x[3m+4],
// x[3m+8]) (indices mod 12), consumed as S, M and d by three 4-point DFTs;
// no twiddles between the stages.
template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<12, F, Var, Bwd> {
  static_assert(F == MrxForm::Avx512, "radix 12 has the AVX-512 form only");
  // Either complex form (CVec or CPacked): every step acts on both parts
  // alike, so both give the same bits.
  template <class T, class Z>
  static void run(const Z* x, Z* y) {
    using namespace mrx_bf;
    constexpr T s = K<T>::c3;
    Z S[4], M[4], d[4];
    for (int m = 0; m < 4; ++m)
      three_parts<T>(x[3 * m], x[(3 * m + 4) % 12], x[(3 * m + 8) % 12], S[m], M[m], d[m]);
    const Z s02 = S[0] + S[2], s13 = S[1] + S[3], t02 = S[0] - S[2], t13 = S[1] - S[3];
    y[0] = s02 + s13;
    y[6] = s02 - s13;
    y[9] = add_rot<!Bwd>(t02, t13);
    y[3] = sub_rot<!Bwd>(t02, t13);
    const Z m02 = M[0] + M[2], m13 = M[1] + M[3];
    const Z A = m02 + m13, B = m02 - m13;
    const Z d02 = d[0] + d[2], d13 = d[1] + d[3];
    const Z u = scale(s, d02 + d13), v = scale(s, d13 - d02);
    const Z n02 = M[0] - M[2], n13 = M[1] - M[3], e13 = d[1] - d[3], e02 = d[0] - d[2];
    const Z pp = fma_scale(s, e13, n02), pm = fnma_scale(s, e13, n02);
    const Z qp = fma_scale(s, e02, n13), qm = fnma_scale(s, e02, n13);
    y[4] = sub_rot<!Bwd>(A, u);
    y[8] = add_rot<!Bwd>(A, u);
    y[10] = add_rot<!Bwd>(B, v);
    y[2] = sub_rot<!Bwd>(B, v);
    y[1] = add_rot<!Bwd>(pp, qm);
    y[11] = sub_rot<!Bwd>(pp, qm);
    y[7] = sub_rot<!Bwd>(pm, qp);
    y[5] = add_rot<!Bwd>(pm, qp);
  }
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    run<T, Cx<T, W>>(x, y);
  }
};

// 13: two real correlations of length 6 (the Rader form split by the
// generator 2), each through a 6-point transform of three-point steps,
// multiplied by the transforms of the cosine and sine kernels in factored
// fused form.
template <MrxVariant Var, bool Bwd>
struct MrxButterfly<13, MrxForm::Avx512, Var, Bwd> {
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    using namespace mrx_bf;
    constexpr T half = T(0.5), r = K<T>::c3;
    const T* kc = K<T>::kc13;  // KC1 .. KC8, 2 KC8, KC9, KC10
    const T* ks = K<T>::ks13;
    const Cx<T, W> p1 = x[8] + x[5], m1 = x[8] - x[5], p2 = x[9] + x[3], m2 = x[9] - x[3];
    const Cx<T, W> p3 = x[10] + x[4], m3 = x[10] - x[4], p4 = x[11] + x[6], m4 = x[11] - x[6];
    const Cx<T, W> p5 = x[7] + x[2], m5 = x[7] - x[2];
    const Cx<T, W> e1 = fnma_scale(half, p2, x[1]), f1 = x[1] + p2;
    const Cx<T, W> e2 = fms_scale(half, p3, x[12]), f2 = x[12] + p3;
    const Cx<T, W> g1 = p4 + p5, g2 = p4 - p5, g3 = m4 - m5, g4 = m4 + m5;
    const Cx<T, W> h1 = f1 - f2, h2 = f2 + f1;
    const Cx<T, W> h3 = fnma_scale(half, g4, m1), h4 = m1 + g4;
    const Cx<T, W> h5 = fnma_scale(half, g1, p1), h6 = p1 + g1;
    const Cx<T, W> tt = h2 + h6, rr = h2 - h6;
    const Cx<T, W> j1 = m3 - m2, j2 = m3 + m2;
    const Cx<T, W> k1 = fma_scale(r, j2, h3), k2 = fnma_scale(r, j2, h3);
    const Cx<T, W> l1 = e1 - e2, l2 = e1 + e2, l3 = h5 + l1, l4 = l1 - h5;
    const Cx<T, W> j3 = g3 + j1, j4 = j1 - g3;
    const Cx<T, W> k3 = fma_scale(r, g2, l2), k4 = fnma_scale(r, g2, l2);
    y[0] = x[0] + tt;
    // Cosine branch.
    const Cx<T, W> c1 = fma_scale(kc[0], l4, j4), c2 = fnma_scale(kc[1], j4, l4);
    const Cx<T, W> c3 = fnma_scale(K<T>::twelfth, tt, x[0]);
    const Cx<T, W> c4 = fma_scale(kc[2], l3, j3), c5 = fnma_scale(kc[3], j3, l3);
    const Cx<T, W> c6 = fma_scale(kc[4], c1, c5), c7 = fnma_scale(kc[4], c1, c5);
    const Cx<T, W> c8 = fnma_scale(kc[5], c2, rr), c9 = fma_scale(kc[6], rr, c2);
    const Cx<T, W> c10 = fma_scale(kc[8], c4, c3), c11 = fnma_scale(kc[7], c4, c3);
    const Cx<T, W> c12 = fma_scale(kc[9], c8, c11), c13 = fnma_scale(kc[9], c8, c11);
    Cx<T, W> e[7];
    e[1] = fma_scale(kc[10], c9, c10);
    e[5] = fnma_scale(kc[10], c9, c10);
    e[2] = fma_scale(kc[8], c6, c13);
    e[6] = fnma_scale(kc[8], c6, c13);
    e[3] = fma_scale(kc[8], c7, c12);
    e[4] = fnma_scale(kc[8], c7, c12);
    // Sine branch: u[1] and u[3] are -S_1 and -S_3, the others +S_q.
    const Cx<T, W> s1 = fma_scale(ks[0], h4, h1), s2 = fnma_scale(ks[0], h1, h4);
    const Cx<T, W> s3 = fma_scale(ks[1], k3, k1), s4 = fnma_scale(ks[1], k1, k3);
    const Cx<T, W> s5 = fnma_scale(ks[2], k2, k4), s6 = fma_scale(ks[2], k4, k2);
    const Cx<T, W> s7 = fnma_scale(ks[3], s6, s3), s8 = fma_scale(ks[3], s6, s3);
    const Cx<T, W> s9 = fnma_scale(ks[3], s5, s4), s10 = fma_scale(ks[3], s5, s4);
    const Cx<T, W> s11 = fma_scale(ks[4], s2, s7), s12 = fnma_scale(ks[5], s7, s2);
    const Cx<T, W> s13 = fnma_scale(ks[5], s9, s1), s14 = fma_scale(ks[4], s1, s9);
    Cx<T, W> u[7];
    u[1] = scale(ks[6], s11);
    u[5] = scale(ks[6], s14);
    const Cx<T, W> s15 = fnma_scale(ks[7], s8, s13), s16 = fma_scale(ks[7], s8, s13);
    const Cx<T, W> s17 = fma_scale(ks[7], s10, s12), s18 = fnma_scale(ks[7], s10, s12);
    u[6] = scale(ks[8], s15);
    u[2] = scale(ks[8], s16);
    u[4] = scale(ks[8], s17);
    u[3] = scale(ks[8], s18);
    for (int q = 1; q <= 6; ++q) {
      // Forward: y_q = E_q - i U_q for q = 2, 4, 5, 6, E_q + i U_q for q = 1, 3.
      const bool minus = (q == 1 || q == 3) == Bwd;
      y[q] = minus ? add_rot<true>(e[q], u[q]) : sub_rot<true>(e[q], u[q]);
      y[13 - q] = minus ? sub_rot<true>(e[q], u[q]) : add_rot<true>(e[q], u[q]);
    }
  }
};

// 14 = 2 x 7, prime factor: seven 2-point DFTs on (x[2n], x[2n+7]) (indices
// mod 14), then 7-point DFTs of the sums and of the differences with fused
// cosine chains and sine sums; no twiddles between the stages.
template <MrxForm F, MrxVariant Var, bool Bwd>
struct MrxButterfly<14, F, Var, Bwd> {
  static_assert(F == MrxForm::Avx512, "radix 14 has the AVX-512 form only");
  // The cosine halves R1 .. R3 and Y0 of the 7 values v.
  template <class T, int W>
  static void cosines(const Cx<T, W>* v, Cx<T, W>* y0, Cx<T, W>* rr) {
    using namespace mrx_bf;
    constexpr T c1 = K<T>::c7[0], c2 = -K<T>::c7[1], c3 = -K<T>::c7[2];
    const Cx<T, W> a1 = v[1] + v[6], a2 = v[2] + v[5], a3 = v[3] + v[4];
    *y0 = v[0] + (a1 + (a2 + a3));
    rr[0] = fma_scale(c1, a1, fnma_scale(c3, a3, fnma_scale(c2, a2, v[0])));
    rr[1] = fma_scale(c1, a3, fnma_scale(c3, a2, fnma_scale(c2, a1, v[0])));
    rr[2] = fma_scale(c1, a2, fnma_scale(c2, a3, fnma_scale(c3, a1, v[0])));
  }
  // Y_m = R_m + i P_m and Y_(7-m) = R_m - i P_m forward (reversed backward).
  template <class T, int W>
  static void combine(Cx<T, W> y0, const Cx<T, W>* rr, const Cx<T, W>* pp, Cx<T, W>* out) {
    out[0] = y0;
    for (int m = 1; m <= 3; ++m) {
      out[m] = sub_rot<!Bwd>(rr[m - 1], pp[m - 1]);
      out[7 - m] = add_rot<!Bwd>(rr[m - 1], pp[m - 1]);
    }
  }
  template <class T, int W>
  static void run(const Cx<T, W>* x, Cx<T, W>* y) {
    using namespace mrx_bf;
    constexpr T s1 = K<T>::s7[0], s2 = K<T>::s7[1], s3 = K<T>::s7[2];
    Cx<T, W> u[7], v[7];
    for (int n = 0; n < 7; ++n) {
      u[n] = x[2 * n % 14] + x[(2 * n + 7) % 14];
      v[n] = x[2 * n % 14] - x[(2 * n + 7) % 14];
    }
    Cx<T, W> uy0, vy0, ur[3], vr[3], up[3], vp[3], U[7], Vv[7];
    cosines(u, &uy0, ur);
    cosines(v, &vy0, vr);
    {
      const Cx<T, W> d1 = v[6] - v[1], d2 = v[5] - v[2], d3 = v[4] - v[3];
      vp[0] = fma_scale(s1, d1, fma_scale(s2, d2, scale(s3, d3)));
      vp[1] = fnma_scale(s1, d3, fnma_scale(s3, d2, scale(s2, d1)));
      vp[2] = fma_scale(s3, d1, fnma_scale(s1, d2, scale(s2, d3)));
    }
    {
      const Cx<T, W> d1 = u[6] - u[1], d2 = u[2] - u[5], d3 = u[3] - u[4];
      up[0] = fnma_scale(s3, d3, fnma_scale(s2, d2, scale(s1, d1)));
      up[1] = fma_scale(s2, d1, fma_scale(s3, d2, scale(s1, d3)));
      up[2] = fma_scale(s3, d1, fnma_scale(s2, d3, scale(s1, d2)));
    }
    combine(uy0, ur, up, U);
    combine(vy0, vr, vp, Vv);
    for (int j = 0; j < 7; ++j) {
      y[8 * j % 14] = U[j];
      y[(7 + 8 * j) % 14] = Vv[j];
    }
  }
};

// ---- the fused butterflies of the AVX-512 passes ----
//
// MrxFusedButterfly<R, Bwd>::run(a, y): the R-point DFT of the legs a[0 ..
// R-1] (the twiddled legs of a pass) into y, for R = 2 .. 8, in one fixed
// order of operations with fused multiply-adds where noted; the backward
// butterflies use the same constants and differ only in the signs of their
// terms in i. They take either complex form, CVec (structure of arrays) or
// CPacked (interleaved), and give the same bits in both: every step acts on
// real and imaginary parts alike, and P + i Q, P - i Q are one rounded sum or
// difference per part.
//
// The AVX-512 first passes of radices 3, 6, 7 and 8 run these too (through
// MrxButterfly's MrxForm::Avx512 forms); radices 2, 4 and 5 compute there
// what every form and MrxForm::Avx2 compute, the same bits.

template <bool Bwd>
struct MrxFusedButterfly<2, Bwd> {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    y[0] = a[1] + a[0];
    y[1] = a[0] - a[1];
  }
};

// 3 points: s = a1 + a2, t = c1 (a1 - a2) with c1 = -sin(2 pi/3), y0 = a0 + s,
// u = a0 - s/2 (fused), y1 = u + i t and y2 = u - i t forward.
template <bool Bwd>
struct MrxFusedButterfly<3, Bwd> {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    using namespace mrx_bf;
    const Z d = a[1] - a[2], s = a[1] + a[2];
    const Z t = scale(-K<T>::c3, d);
    y[0] = a[0] + s;
    const Z u = fma_scale(T(-0.5), s, a[0]);
    y[1] = add_rot<Bwd>(u, t);
    y[2] = sub_rot<Bwd>(u, t);
  }
};

// 4 points: two 2-point butterflies, then b -/+ i d.
template <bool Bwd>
struct MrxFusedButterfly<4, Bwd> {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    const Z p = a[0] + a[2], b = a[0] - a[2], c = a[1] + a[3], d = a[1] - a[3];
    y[0] = p + c;
    y[2] = p - c;
    y[1] = add_rot<!Bwd>(b, d);
    y[3] = sub_rot<!Bwd>(b, d);
  }
};

// 5 points: the cosine parts as two fused steps (the inner one first), the
// sine parts as one fused step over a rounded product.
template <bool Bwd>
struct MrxFusedButterfly<5, Bwd> {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    using namespace mrx_bf;
    constexpr T C1 = K<T>::c5_1, C2 = K<T>::c5_2, S1 = K<T>::s5_1, S2 = K<T>::s5_2;
    const Z s1 = a[1] + a[4], d1 = a[1] - a[4], s2 = a[2] + a[3], d2 = a[2] - a[3];
    y[0] = a[0] + (s1 + s2);
    const Z a1 = fma_scale(C1, s1, fma_scale(C2, s2, a[0]));
    const Z a2 = fma_scale(C1, s2, fma_scale(C2, s1, a[0]));
    const Z b1 = fma_scale(-S1, d1, scale(-S2, d2));
    const Z b2 = fms_scale(-S2, d1, scale(-S1, d2));
    y[1] = add_rot<Bwd>(a1, b1);
    y[4] = sub_rot<Bwd>(a1, b1);
    y[2] = add_rot<Bwd>(a2, b2);
    y[3] = sub_rot<Bwd>(a2, b2);
  }
};

// 6 = 2 x 3 prime factor, no inner twiddles: 2-point butterflies on the leg
// pairs (0, 3), (2, 5), (4, 1) (the last pair's difference taken as a4 - a1),
// then a 3-point DFT of the sums into legs 0, 4, 2 and one of the
// differences into legs 3, 1, 5.
template <bool Bwd>
struct MrxFusedButterfly<6, Bwd> {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    using namespace mrx_bf;
    constexpr T c = K<T>::c3;
    const Z a0 = a[0] + a[3], b0 = a[0] - a[3];
    const Z a1 = a[2] + a[5], b1 = a[2] - a[5];
    const Z a2 = a[1] + a[4], b2 = a[4] - a[1];
    const Z sa = a1 + a2, da = a2 - a1, sb = b1 + b2, db = b2 - b1;
    const Z u = scale(c, da), v = scale(c, db);
    y[0] = a0 + sa;
    y[3] = b0 + sb;
    const Z ra = fnma_scale(T(0.5), sa, a0), rb = fnma_scale(T(0.5), sb, b0);
    y[4] = add_rot<Bwd>(ra, u);
    y[2] = sub_rot<Bwd>(ra, u);
    y[1] = add_rot<Bwd>(rb, v);
    y[5] = sub_rot<Bwd>(rb, v);
  }
};

// 7 points: pair sums A_k = a_k + a_(7-k), differences B_k = a_(7-k) - a_k,
// the cosine parts P_q = a0 - K1 (. - K2 (. - K3 .)) and the sine parts
// Q_q = L1 (. +/- L2 (. +/- L3 .)) (K<T>::k7, q7), y_q = P_q + i Q_q and
// y_(7-q) = P_q - i Q_q forward.
template <bool Bwd>
struct MrxFusedButterfly<7, Bwd> {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    using namespace mrx_bf;
    constexpr T K1 = K<T>::k7[0], K2 = K<T>::k7[1], K3 = K<T>::k7[2];
    constexpr T L1 = K<T>::q7[0], L2 = K<T>::q7[1], L3 = K<T>::q7[2];
    const Z A1 = a[1] + a[6], A2 = a[2] + a[5], A3 = a[3] + a[4];
    const Z B1 = a[6] - a[1], B2 = a[5] - a[2], B3 = a[4] - a[3];
    y[0] = a[0] + (A1 + (A3 + A2));
    Z P[3], Q[3];
    P[0] = fnma_scale(K1, fnma_scale(K2, fnma_scale(K3, A2, A1), A3), a[0]);
    P[1] = fnma_scale(K1, fnma_scale(K2, fnma_scale(K3, A1, A3), A2), a[0]);
    P[2] = fnma_scale(K1, fnma_scale(K2, fnma_scale(K3, A3, A2), A1), a[0]);
    Q[0] = scale(L1, fma_scale(L2, fma_scale(L3, B3, B1), B2));
    Q[1] = scale(L1, fnma_scale(L2, fma_scale(L3, B2, B3), B1));
    Q[2] = scale(L1, fnma_scale(L2, fnma_scale(L3, B1, B2), B3));
#pragma GCC unroll 3
    for (int q = 1; q <= 3; ++q) {
      y[q] = add_rot<Bwd>(P[q - 1], Q[q - 1]);
      y[7 - q] = sub_rot<Bwd>(P[q - 1], Q[q - 1]);
    }
  }
};

// 8 points: radix 2 on the pairs (k, k+4), the span-4 sums and differences,
// then the rotations by c = sqrt(1/2) as one fused step per part.
template <bool Bwd>
struct MrxFusedButterfly<8, Bwd> {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    using namespace mrx_bf;
    constexpr T c = K<T>::h;
    const Z p = a[0] + a[4], d0 = a[0] - a[4], s26 = a[2] + a[6], d2 = a[2] - a[6];
    const Z s15 = a[1] + a[5], u = a[1] - a[5], s37 = a[3] + a[7], v = a[7] - a[3];
    const Z e0 = p + s26, e2 = p - s26, o0 = s15 + s37, n = s37 - s15;
    const Z tm = v - u, tp = u + v;
    const Z A = fma_scale(c, tp, d0), C = fnma_scale(c, tp, d0);
    const Z B = fnma_scale(c, tm, d2), D = fma_scale(c, tm, d2);
    y[0] = e0 + o0;
    y[4] = e0 - o0;
    y[1] = add_rot<!Bwd>(A, B);
    y[7] = sub_rot<!Bwd>(A, B);
    y[2] = add_rot<Bwd>(e2, n);
    y[6] = sub_rot<Bwd>(e2, n);
    y[3] = add_rot<Bwd>(C, D);
    y[5] = sub_rot<Bwd>(C, D);
  }
};

}  // namespace pelx::PELX_LEVEL_NS
