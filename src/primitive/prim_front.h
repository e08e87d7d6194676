// What the precisions of the primitive layer's front differ in (per-level
// header, for the fronts in prim_dft_complex.cpp and prim_dft_real.cpp, which
// are templates on the element type T): the spec records, kinds, length
// bounds and codelet tables. The engines they call are overloads on T.
#pragma once

#include <math.h>
#include <stdint.h>

#include "src/primitive/codelet_tables.h"
#include "src/primitive/prim_api.h"
#include "src/primitive/prim_direct.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

template <class T>
struct PrimFront;

template <>
struct PrimFront<double> {
  using Spec = PrimDftSpec;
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
};

template <>
struct PrimFront<float> {
  using Spec = PrimDftSpecS;
  static constexpr int32_t kKindC = PRIM_KIND_DFT_C_S;
  static constexpr int32_t kKindSplit = PRIM_KIND_DFT_SPLIT_S;
  static constexpr int32_t kKindR = PRIM_KIND_DFT_R_S;
  static constexpr int32_t kLengthBound = 1 << 27;
  static constexpr int32_t kBluesteinBound = 1 << 26;
  static constexpr int32_t kDirectMaxComplex = kPrimDirectMaxComplexS;
  static constexpr int32_t kDirectMaxRealOdd = kPrimDirectMaxRealOddS;
  static const PrimCodeletTableS& codelets() { return prim_codelets_s; }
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

// Sets a fresh DFT spec's scale fields (which directions scale, and by what)
// from its init flag. False for a flag that names no scaling.
template <class Spec>
inline bool prim_front_set_scale(Spec* spec, int32_t flag, int32_t n) {
  switch (flag) {
    case POW2_INIT_SCALE_NONE:
      return true;
    case POW2_INIT_SCALE_SQRT:
      spec->scale_fwd = spec->scale_bwd = 1;
      break;
    case POW2_INIT_SCALE_FWD:
      spec->scale_fwd = 1;
      break;
    case POW2_INIT_SCALE_BWD:
      spec->scale_bwd = 1;
      break;
    default:
      return false;
  }
  spec->scale = prim_front_scale_of<decltype(spec->scale)>(flag, n);
  return true;
}

}  // namespace pelx::PELX_LEVEL_NS
