// The services of the primitive layer's front under one set of names per
// precision (per-level header, for the fronts in prim_dft_complex.cpp and
// prim_dft_real.cpp, which are templates on the element type T): kinds,
// length bounds, and the engines each precision calls.
#pragma once

#include <math.h>
#include <stdint.h>

#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

template <class T>
struct PrimFront;

template <>
struct PrimFront<double> {
  using Spec = PrimDftSpec;
  using P2 = Pow2Spec;
  static constexpr int32_t kKindC = PRIM_KIND_DFT_C_D;
  static constexpr int32_t kKindSplit = PRIM_KIND_DFT_SPLIT_D;
  static constexpr int32_t kKindR = PRIM_KIND_DFT_R_D;
  // Lengths that are not powers of two stay below this.
  static constexpr int32_t kLengthBound = 1 << 26;
  // Complex, split and odd real lengths of Bluestein's method stay below this.
  static constexpr int32_t kBluesteinBound = 1 << 25;
  static constexpr int32_t kDirectMaxComplex = kPrimDirectMaxComplexD;
  static constexpr int32_t kDirectMaxRealOdd = kPrimDirectMaxRealOddD;
  static const PrimCodeletTableD& codelets() { return prim_codelets_d; }

  static void release(Spec* s) { prim_dft_release_d(s); }
  static int32_t p2_init_c(P2** o, int32_t k, int32_t f, int32_t h) { return prim_p2_init_c_d(o, k, f, h); }
  static int32_t p2_init_split(P2** o, int32_t k, int32_t f, int32_t h) { return prim_p2_init_split_d(o, k, f, h); }
  static int32_t p2_init_r(P2** o, int32_t k, int32_t f, int32_t h) { return prim_p2_init_r_d(o, k, f, h); }
  static int32_t p2_get_size_c(const P2* s, int32_t* z) { return prim_p2_get_size_c_d(s, z); }
  static int32_t p2_get_size_split(const P2* s, int32_t* z) { return prim_p2_get_size_split_d(s, z); }
  static int32_t p2_get_size_r(const P2* s, int32_t* z) { return prim_p2_get_size_r_d(s, z); }
  static int32_t p2_free_c(P2* s) { return prim_p2_free_c_d(s); }
  static int32_t p2_free_split(P2* s) { return prim_p2_free_split_d(s); }
  static int32_t p2_free_r(P2* s) { return prim_p2_free_r_d(s); }
  static int32_t p2_c_fwd(const double* i, double* o, const P2* s, void* w) { return prim_p2_exec_c_fwd_d(i, o, s, w); }
  static int32_t p2_c_bwd(const double* i, double* o, const P2* s, void* w) { return prim_p2_exec_c_bwd_d(i, o, s, w); }
  static int32_t p2_split_fwd(const double* ir, const double* ii, double* orr, double* oi, const P2* s, void* w) {
    return prim_p2_exec_split_fwd_d(ir, ii, orr, oi, s, w);
  }
  static int32_t p2_split_bwd(const double* ir, const double* ii, double* orr, double* oi, const P2* s, void* w) {
    return prim_p2_exec_split_bwd_d(ir, ii, orr, oi, s, w);
  }
  static int32_t p2_r_fwd(const double* i, double* o, const P2* s, void* w) { return prim_p2_exec_r_fwd_d(i, o, s, w); }
  static int32_t p2_r_bwd_perm(const double* i, double* o, const P2* s, void* w) {
    return prim_p2_exec_r_bwd_perm_d(i, o, s, w);
  }
  static int32_t p2_r_bwd_ccs(const double* i, double* o, const P2* s, void* w) {
    return prim_p2_exec_r_bwd_ccs_d(i, o, s, w);
  }

  static double* make_roots(int32_t n) { return prim_make_twiddles_d(n); }
  static bool factorise(Spec* s, int32_t n) { return prim_dft_factorise_d(s, n); }
#if PELX_LEVEL >= 6
  static int32_t pick_factors(Spec* s, int32_t m) { return prim_dft_pick_factors_d(s, m); }
#endif
  static int32_t mr_init(Spec* s, int32_t n, const double* r, int32_t m) { return prim_mr_init_d(s, n, r, m); }
  static void mr_c_fwd(const Spec* s, const double* i, double* o, void* w) { prim_mr_exec_c_fwd_d(s, i, o, w); }
  static void mr_c_bwd(const Spec* s, const double* i, double* o, void* w) { prim_mr_exec_c_bwd_d(s, i, o, w); }
  static void mr_split_fwd(const Spec* s, const double* ir, const double* ii, double* orr, double* oi, void* w) {
    prim_mr_exec_split_fwd_d(s, ir, ii, orr, oi, w);
  }
  static void mr_split_bwd(const Spec* s, const double* ir, const double* ii, double* orr, double* oi, void* w) {
    prim_mr_exec_split_bwd_d(s, ir, ii, orr, oi, w);
  }
  static void mr_real_fwd(const Spec* s, const double* i, double* o, void* w) { mrx_real_fwd_d(s, i, o, w); }
  static void mr_real_bwd(const Spec* s, const double* i, double* o, void* w) { mrx_real_bwd_d(s, i, o, w); }
  static void direct_c(const double* i, double* o, int32_t n, int32_t sign, const void* t, void* w) {
    prim_direct_exec_c_d(i, o, n, sign, static_cast<const double*>(t), w);
  }
  static void direct_split(const double* ir, const double* ii, double* orr, double* oi, int32_t n, int32_t sign,
                           const void* t, void* w) {
    prim_direct_exec_split_d(ir, ii, orr, oi, n, sign, static_cast<const double*>(t), w);
  }
  static void direct_r_fwd(const double* i, double* o, int32_t n, const void* t, void* w) {
    prim_direct_exec_r_fwd_d(i, o, n, static_cast<const double*>(t), w);
  }
  static void direct_r_bwd(const double* i, double* o, int32_t n, const void* t, void* w) {
    prim_direct_exec_r_bwd_d(i, o, n, static_cast<const double*>(t), w);
  }
  static int32_t bluestein_init(Spec* s, int32_t n, const double* r, int32_t m) {
    return prim_bluestein_init_d(s, n, r, m);
  }
  static int32_t bluestein_c(const Spec* s, const double* i, double* o, int32_t n, int32_t dir, void* w) {
    return prim_bluestein_exec_c_d(s, i, o, n, dir, w);
  }
  static int32_t bluestein_split(const Spec* s, const double* ir, const double* ii, double* orr, double* oi,
                                 int32_t dir, void* w) {
    return prim_bluestein_exec_split_d(s, ir, ii, orr, oi, dir, w);
  }
  static int32_t bluestein_r_fwd(const Spec* s, const double* i, double* o, void* w) {
    return prim_bluestein_exec_r_fwd_d(s, i, o, w);
  }
  static int32_t bluestein_r_bwd(const Spec* s, const double* i, double* o, void* w) {
    return prim_bluestein_exec_r_bwd_d(s, i, o, w);
  }
  static double* real_twiddles_fwd(int32_t n, const double* r) { return prim_make_real_twiddles_fwd_d(n, r); }
  static double* real_twiddles_bwd(int32_t n, const double* r) { return prim_make_real_twiddles_bwd_d(n, r); }
  static void real_post(double* d, int32_t h, const double* t) { prim_real_postprocess_d(d, h, t); }
  static void real_pre(const double* s, double* d, int32_t h, const double* t) { prim_real_preprocess_d(s, d, h, t); }
  static void scale(double f, double* d, int32_t n) { prim_scale_d(f, d, n); }
};

template <>
struct PrimFront<float> {
  using Spec = PrimDftSpecS;
  using P2 = Pow2SpecS;
  static constexpr int32_t kKindC = PRIM_KIND_DFT_C_S;
  static constexpr int32_t kKindSplit = PRIM_KIND_DFT_SPLIT_S;
  static constexpr int32_t kKindR = PRIM_KIND_DFT_R_S;
  static constexpr int32_t kLengthBound = 1 << 27;
  static constexpr int32_t kBluesteinBound = 1 << 26;
  static constexpr int32_t kDirectMaxComplex = kPrimDirectMaxComplexS;
  static constexpr int32_t kDirectMaxRealOdd = kPrimDirectMaxRealOddS;
  static const PrimCodeletTableS& codelets() { return prim_codelets_s; }

  static void release(Spec* s) { prim_dft_release_s(s); }
  static int32_t p2_init_c(P2** o, int32_t k, int32_t f, int32_t h) { return prim_p2_init_c_s(o, k, f, h); }
  static int32_t p2_init_split(P2** o, int32_t k, int32_t f, int32_t h) { return prim_p2_init_split_s(o, k, f, h); }
  static int32_t p2_init_r(P2** o, int32_t k, int32_t f, int32_t h) { return prim_p2_init_r_s(o, k, f, h); }
  static int32_t p2_get_size_c(const P2* s, int32_t* z) { return prim_p2_get_size_c_s(s, z); }
  static int32_t p2_get_size_split(const P2* s, int32_t* z) { return prim_p2_get_size_split_s(s, z); }
  static int32_t p2_get_size_r(const P2* s, int32_t* z) { return prim_p2_get_size_r_s(s, z); }
  static int32_t p2_free_c(P2* s) { return prim_p2_free_c_s(s); }
  static int32_t p2_free_split(P2* s) { return prim_p2_free_split_s(s); }
  static int32_t p2_free_r(P2* s) { return prim_p2_free_r_s(s); }
  static int32_t p2_c_fwd(const float* i, float* o, const P2* s, void* w) { return prim_p2_exec_c_fwd_s(i, o, s, w); }
  static int32_t p2_c_bwd(const float* i, float* o, const P2* s, void* w) { return prim_p2_exec_c_bwd_s(i, o, s, w); }
  static int32_t p2_split_fwd(const float* ir, const float* ii, float* orr, float* oi, const P2* s, void* w) {
    return prim_p2_exec_split_fwd_s(ir, ii, orr, oi, s, w);
  }
  static int32_t p2_split_bwd(const float* ir, const float* ii, float* orr, float* oi, const P2* s, void* w) {
    return prim_p2_exec_split_bwd_s(ir, ii, orr, oi, s, w);
  }
  static int32_t p2_r_fwd(const float* i, float* o, const P2* s, void* w) { return prim_p2_exec_r_fwd_s(i, o, s, w); }
  static int32_t p2_r_bwd_perm(const float* i, float* o, const P2* s, void* w) {
    return prim_p2_exec_r_bwd_perm_s(i, o, s, w);
  }
  static int32_t p2_r_bwd_ccs(const float* i, float* o, const P2* s, void* w) {
    return prim_p2_exec_r_bwd_ccs_s(i, o, s, w);
  }

  static float* make_roots(int32_t n) { return prim_make_twiddles_s(n); }
  static bool factorise(Spec* s, int32_t n) { return prim_dft_factorise_s(s, n); }
#if PELX_LEVEL >= 6
  static int32_t pick_factors(Spec* s, int32_t m) { return prim_dft_pick_factors_s(s, m); }
#endif
  static int32_t mr_init(Spec* s, int32_t n, const float* r, int32_t m) { return prim_mr_init_s(s, n, r, m); }
  static void mr_c_fwd(const Spec* s, const float* i, float* o, void* w) { prim_mr_exec_c_fwd_s(s, i, o, w); }
  static void mr_c_bwd(const Spec* s, const float* i, float* o, void* w) { prim_mr_exec_c_bwd_s(s, i, o, w); }
  static void mr_split_fwd(const Spec* s, const float* ir, const float* ii, float* orr, float* oi, void* w) {
    prim_mr_exec_split_fwd_s(s, ir, ii, orr, oi, w);
  }
  static void mr_split_bwd(const Spec* s, const float* ir, const float* ii, float* orr, float* oi, void* w) {
    prim_mr_exec_split_bwd_s(s, ir, ii, orr, oi, w);
  }
  static void mr_real_fwd(const Spec* s, const float* i, float* o, void* w) { mrx_real_fwd_s(s, i, o, w); }
  static void mr_real_bwd(const Spec* s, const float* i, float* o, void* w) { mrx_real_bwd_s(s, i, o, w); }
  static void direct_c(const float* i, float* o, int32_t n, int32_t sign, const void* t, void* w) {
    prim_direct_exec_c_s(i, o, n, sign, static_cast<const float*>(t), w);
  }
  static void direct_split(const float* ir, const float* ii, float* orr, float* oi, int32_t n, int32_t sign,
                           const void* t, void* w) {
    prim_direct_exec_split_s(ir, ii, orr, oi, n, sign, static_cast<const float*>(t), w);
  }
  static void direct_r_fwd(const float* i, float* o, int32_t n, const void* t, void* w) {
    prim_direct_exec_r_fwd_s(i, o, n, static_cast<const float*>(t), w);
  }
  static void direct_r_bwd(const float* i, float* o, int32_t n, const void* t, void* w) {
    prim_direct_exec_r_bwd_s(i, o, n, static_cast<const float*>(t), w);
  }
  static int32_t bluestein_init(Spec* s, int32_t n, const float* r, int32_t m) {
    return prim_bluestein_init_s(s, n, r, m);
  }
  static int32_t bluestein_c(const Spec* s, const float* i, float* o, int32_t n, int32_t dir, void* w) {
    return prim_bluestein_exec_c_s(s, i, o, n, dir, w);
  }
  static int32_t bluestein_split(const Spec* s, const float* ir, const float* ii, float* orr, float* oi,
                                 int32_t dir, void* w) {
    return prim_bluestein_exec_split_s(s, ir, ii, orr, oi, dir, w);
  }
  static int32_t bluestein_r_fwd(const Spec* s, const float* i, float* o, void* w) {
    return prim_bluestein_exec_r_fwd_s(s, i, o, w);
  }
  static int32_t bluestein_r_bwd(const Spec* s, const float* i, float* o, void* w) {
    return prim_bluestein_exec_r_bwd_s(s, i, o, w);
  }
  static float* real_twiddles_fwd(int32_t n, const float* r) { return prim_make_real_twiddles_fwd_s(n, r); }
  static float* real_twiddles_bwd(int32_t n, const float* r) { return prim_make_real_twiddles_bwd_s(n, r); }
  static void real_post(float* d, int32_t h, const float* t) { prim_real_postprocess_s(d, h, t); }
  static void real_pre(const float* s, float* d, int32_t h, const float* t) { prim_real_preprocess_s(s, d, h, t); }
  static void scale(float f, float* d, int32_t n) { prim_scale_s(f, d, n); }
};

// The element type of a DFT spec record.
template <class Spec>
struct PrimFrontOf;
template <>
struct PrimFrontOf<PrimDftSpec> {
  using T = double;
};
template <>
struct PrimFrontOf<PrimDftSpecS> {
  using T = float;
};

// The scale of a flag's spec: 1/n in the spec's precision; 1/sqrt(n) in
// double, rounded to the spec's precision.
template <class T>
inline T prim_front_scale_of(int32_t flag, int32_t n) {
  if (flag == POW2_INIT_SCALE_SQRT) return static_cast<T>(1.0 / sqrt(static_cast<double>(n)));
  return T(1) / static_cast<T>(n);
}

}  // namespace pelx::PELX_LEVEL_NS
