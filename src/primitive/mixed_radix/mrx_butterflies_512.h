// The radix-11 and radix-13 butterflies of the AVX-512 twiddle passes
// (per-level header): MrxFusedButterfly<11, Bwd> and <13, Bwd>, the R-point
// DFT of the twiddled legs a[0 .. R-1] into y[0 .. R-1] (mrx_butterflies.h
// has radices 2 to 8), in one fixed order of operations with fused
// multiply-adds throughout. They take either complex form, CVec (structure
// of arrays) or CPacked (interleaved), and give the same bits in both: every
// step acts on real and imaginary parts alike, and P + i Q, P - i Q are one
// rounded sum or difference per part.
//
// Radix 11: with U_k = a_k + a_(11-k) and D_k the differences, each output
// pair (q, 11-q) is A +/- i B, A = a_0 + sum_k cos(2 pi k q / 11) U_k formed as
// a chain of four fused steps u - R v over the cosine ratios and one last
// step a_0 - C5 v, B = sum_k sin(2 pi k q / 11) D_k as a chain of fused steps
// u +/- Q v over the sine ratios and one product by S3. The legs enter the
// chains in an order of their own per pair (kChain11). The backward
// butterfly takes the differences the other way round and sums output 0 from
// a_0 upwards instead of towards it: output 0 is the one output whose bits
// the two directions do not mirror.
//
// Radix 13: Rader's algorithm over the group of units modulo 13 (generator
// 2), the length-12 cyclic convolution split 4 x 3 with pre-additions, each
// pair of Gauss-sum characters applied as a real rotation of two fused steps
// a + K b, b - K' a with the rotation's scale folded into later constants;
// the cosine half R_q and the sine half I_q of outputs q, 13-q, which are
// R_q -/+ i I_q forward and R_q +/- i I_q backward.
//
// The constants are the listed literals: ratios of the cosines and sines of
// 2 pi k / 11, and for radix 13 closed forms in the Gauss sums (some doubles
// lie an ulp from the nearest value on purpose: radix-11 Q14, radix-13 K10,
// K16 and K18).
#pragma once

#include "src/primitive/mixed_radix/mrx_butterflies.h"
#include "src/simd/complex_vec.h"

namespace pelx::PELX_LEVEL_NS {

template <class T>
struct MrxChain11;
template <>
struct MrxChain11<double> {
  static constexpr double c5 = 0.9594929736144974, r15 = 0.8767688310025893, r41 = 0.7784344533346518,
                          r24 = 0.6343562706824245, r32 = 0.3425847256816375;
  static constexpr double s3 = 0.9898214418809327, q23 = 0.9189859472289947, q42 = 0.8308300260037729,
                          q14 = 0.7153703234534297, q51 = 0.5211085581132027, q54 = 0.3727855977717922;
};
template <>
struct MrxChain11<float> {
  static constexpr float c5 = 0.959492981f, r15 = 0.876768827f, r41 = 0.778434455f, r24 = 0.634356260f,
                         r32 = 0.342584729f;
  static constexpr float s3 = 0.989821434f, q23 = 0.918985963f, q42 = 0.830830038f, q14 = 0.715370297f,
                         q51 = 0.521108568f, q54 = 0.372785598f;
};

// Per output pair q = 1 .. 5: the legs p_1 .. p_5 in chain order, the signs
// of the sine steps at Q51, Q14, Q42, Q23 (+1 adds), and sigma, the sign of
// i B in output q. Pair 4 starts its sine chain differently (see run).
struct MrxChain11Row {
  int p[5];
  int sign[4];
  int sigma;
};
inline constexpr MrxChain11Row kChain11[5] = {{{1, 2, 3, 4, 5}, {1, 1, 1, 1}, 1},
                                              {{5, 1, 4, 2, 3}, {1, -1, 1, -1}, -1},
                                              {{4, 3, 1, 5, 2}, {-1, 1, -1, -1}, 1},
                                              {{3, 5, 2, 1, 4}, {0, 0, 1, 0}, -1},
                                              {{2, 4, 5, 3, 1}, {-1, -1, -1, -1}, 1}};

template <bool Bwd>
struct MrxFusedButterfly<11, Bwd> {
  template <class T, class Z>
  [[gnu::always_inline]] static void run(const Z* a, Z* y) {
    using namespace mrx_bf;
    using Kc = MrxChain11<T>;
    // u + Q v or u - Q v, one rounding.
    auto step = [](int sign, T q, Z v, Z u) { return sign > 0 ? fma_scale(q, v, u) : fnma_scale(q, v, u); };
    Z u[6], d[6];
    for (int k = 1; k <= 5; ++k) {
      u[k] = a[k] + a[11 - k];
      d[k] = Bwd ? a[k] - a[11 - k] : a[11 - k] - a[k];
    }
    if constexpr (Bwd) {
      y[0] = ((((a[0] + u[1]) + u[2]) + u[3]) + u[4]) + u[5];
    } else {
      y[0] = ((((u[5] + u[4]) + u[3]) + u[2]) + u[1]) + a[0];
    }
    for (int q = 1; q <= 5; ++q) {
      const MrxChain11Row& row = kChain11[q - 1];
      const int* p = row.p;
      const Z c1 = fnma_scale(Kc::r32, u[p[2]], u[p[1]]);
      const Z c2 = fnma_scale(Kc::r24, c1, u[p[3]]);
      const Z c3 = fnma_scale(Kc::r41, c2, u[p[0]]);
      const Z c4 = fnma_scale(Kc::r15, c3, u[p[4]]);
      const Z A = fnma_scale(Kc::c5, c4, a[0]);
      Z t3;
      if (q == 4) {
        const Z t1 = fma_scale(Kc::q14, d[p[0]], d[p[3]]);
        const Z t2 = fma_scale(Kc::q54, d[p[4]], t1);
        t3 = fnma_scale(Kc::q42, t2, d[p[1]]);
      } else {
        const Z t1 = step(row.sign[0], Kc::q51, d[p[4]], d[p[0]]);
        const Z t2 = step(row.sign[1], Kc::q14, t1, d[p[3]]);
        t3 = step(row.sign[2], Kc::q42, t2, d[p[1]]);
      }
      const Z t4 = step(q == 4 ? 1 : row.sign[3], Kc::q23, t3, d[p[2]]);
      const Z B = scale(Kc::s3, t4);
      // A + i B is add_rot<false>, A - i B add_rot<true>.
      if (row.sigma > 0) {
        y[q] = add_rot<false>(A, B);
        y[11 - q] = sub_rot<false>(A, B);
      } else {
        y[q] = add_rot<true>(A, B);
        y[11 - q] = sub_rot<true>(A, B);
      }
    }
  }
};

template <class T>
struct MrxRader13;
template <>
struct MrxRader13<double> {
  static constexpr double k[22] = {0,
                                   0.9041762219908482,
                                   0.5751407294740031,
                                   0.5165207806234897,
                                   0.3004626062886658,
                                   0.2517685164318833,
                                   0.5035370328637666,
                                   0.08333333333333333,
                                   0.5817047785105157,
                                   0.8595425350987749,
                                   0.522026385161275,
                                   0.9578059925946651,
                                   0.6004772719326653,
                                   0.853480001859824,
                                   0.6122646503767566,
                                   0.03863295464434817,
                                   0.3027756377319946,
                                   0.7693388175729806,
                                   0.5149187780863157,
                                   0.6865583707817543,
                                   0.2261094450357824,
                                   0.30147926004770986};
};
template <>
struct MrxRader13<float> {
  static constexpr float k[22] = {0,
                                  0.904176235f,
                                  0.575140715f,
                                  0.516520798f,
                                  0.300462604f,
                                  0.251768529f,
                                  0.503537059f,
                                  0.0833333358f,
                                  0.581704795f,
                                  0.859542549f,
                                  0.52202636f,
                                  0.957805991f,
                                  0.600477278f,
                                  0.853479981f,
                                  0.612264633f,
                                  0.0386329554f,
                                  0.302775651f,
                                  0.769338846f,
                                  0.514918804f,
                                  0.686558366f,
                                  0.226109445f,
                                  0.30147925f};
};

template <bool Bwd>
struct MrxFusedButterfly<13, Bwd> {
  template <class T, class Z>
  [[gnu::always_inline]] static void run(const Z* t, Z* y) {
    using namespace mrx_bf;
    constexpr const T* K = MrxRader13<T>::k;
    constexpr T h = mrx_bf::K<T>::c3, half = T(0.5);
    // Pre-additions: the rows of the 4 x 3 grid of the units (generator 2)
    // and their length-3 transforms.
    const Z s58 = t[5] + t[8], d58 = t[8] - t[5], s410 = t[4] + t[10], d410 = t[10] - t[4];
    const Z sg2 = t[12] + s410, md2 = fms_scale(half, s410, t[12]);
    const Z s39 = t[3] + t[9], d39 = t[9] - t[3], sg0 = t[1] + s39, d0 = fnma_scale(half, s39, t[1]);
    const Z s611 = t[6] + t[11], d611 = t[11] - t[6], s27 = t[2] + t[7], d27 = t[7] - t[2];
    const Z E = s611 + s27, F = s611 - s27, G = d611 - d27, H = d611 + d27;
    const Z I0 = sg0 - sg2, J = sg0 + sg2;
    const Z D31 = fnma_scale(half, H, d58), L = d58 + H, M = fnma_scale(half, E, s58), N = s58 + E;
    const Z S = J + N, P = J - N;
    const Z e0 = d410 - d39, e1 = d410 + d39;
    const Z T1 = fma_scale(h, e1, D31), T2 = fnma_scale(h, e1, D31);
    const Z U0 = d0 - md2, E0 = d0 + md2, U = M + U0, Vv = U0 - M;
    const Z W0 = G + e0, W2 = e0 - G;
    const Z T3 = fma_scale(h, F, E0), T4 = fnma_scale(h, F, E0);
    y[0] = t[0] + S;
    const Z Q = fnma_scale(K[7], S, t[0]);
    // Cosine half.
    Z R[7], I[7];
    const Z C1 = fma_scale(K[21], U, W0), C2 = fnma_scale(K[20], W0, U);
    const Z C3 = fma_scale(K[19], Vv, W2), C4 = fnma_scale(K[18], W2, Vv);
    const Z C5 = fma_scale(K[17], C3, C2), C6 = fnma_scale(K[17], C3, C2);
    const Z C7 = fnma_scale(K[9], C4, P), C8 = fma_scale(K[8], P, C4);
    const Z C9 = fma_scale(K[6], C1, Q), C10 = fnma_scale(K[5], C1, Q);
    R[1] = fma_scale(K[3], C8, C9);
    R[5] = fnma_scale(K[3], C8, C9);
    const Z C11 = fma_scale(K[4], C7, C10), C12 = fnma_scale(K[4], C7, C10);
    R[2] = fma_scale(K[6], C5, C12);
    R[6] = fnma_scale(K[6], C5, C12);
    R[3] = fma_scale(K[6], C6, C11);
    R[4] = fnma_scale(K[6], C6, C11);
    // Sine half (-(K x) is the product by -K, rounded alike).
    const Z B1 = fma_scale(K[16], L, I0), B2 = fnma_scale(K[16], I0, L);
    const Z B3 = fma_scale(K[15], T3, T1), B4 = fnma_scale(K[15], T1, T3);
    const Z B5 = fnma_scale(K[14], T2, T4), B6 = fma_scale(K[14], T4, T2);
    const Z B7 = fnma_scale(K[13], B6, B3), B8 = fma_scale(K[13], B6, B3);
    const Z B9 = fma_scale(K[11], B2, B7), B10 = fnma_scale(K[10], B7, B2);
    const Z B11 = fnma_scale(K[13], B5, B4), B12 = fma_scale(K[13], B5, B4);
    const Z B13 = fnma_scale(K[10], B11, B1), B14 = fma_scale(K[11], B1, B11);
    const Z B15 = fnma_scale(K[1], B8, B13), B16 = fma_scale(K[1], B8, B13);
    const Z B17 = fma_scale(K[1], B12, B10), B18 = fnma_scale(K[1], B12, B10);
    I[1] = scale(-K[12], B9);
    I[2] = scale(K[2], B16);
    I[3] = scale(-K[2], B18);
    I[4] = scale(K[2], B17);
    I[5] = scale(K[12], B14);
    I[6] = scale(K[2], B15);
    for (int q = 1; q <= 6; ++q) {
      y[q] = add_rot<!Bwd>(R[q], I[q]);
      y[13 - q] = sub_rot<!Bwd>(R[q], I[q]);
    }
  }
};

// The direct form of radices 11 and 13 with fused multiply-adds (the AVX2
// order of MrxOddButterfly: each cosine sum a chain of fused steps from a_0,
// each sine sum one product and fused steps), for the split-storage last
// passes of the AVX-512 levels.
template <int R, bool Bwd>
struct MrxDirectButterfly {
  template <class T, class Z>
  [[gnu::always_inline]] static void run(const Z* a, Z* y) {
    MrxOddButterfly<R, MrxForm::Avx2, Bwd>::template terms<T>(a, y);
  }
};

}  // namespace pelx::PELX_LEVEL_NS
