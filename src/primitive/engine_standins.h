// The stand-in engines behind the primitive layer's front (per-level header;
// defined in engine_standins.cpp): the codelet tables of lengths 1 to 16 and
// the real-data mixed-radix engine of odd lengths.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

// ---- codelets of lengths 1 to 16 (one table per level and precision) ----

template <class T>
struct PrimCodeletTypes {
  using C = void (*)(const T* in, T* out);
  using CScaled = void (*)(const T* in, T* out, T scale);
  using Split = void (*)(const T* in_re, const T* in_im, T* out_re, T* out_im);
  using SplitScaled = void (*)(const T* in_re, const T* in_im, T* out_re, T* out_im, T scale);
  // Real data: forward n reals to the PERM-ordered spectrum, backward the
  // PERM-ordered spectrum to n reals; in and out may be the same array.
  using R = void (*)(const T* in, T* out);
  using RScaled = void (*)(const T* in, T* out, T scale);
};
using CodeletC = PrimCodeletTypes<double>::C;
using CodeletCScaled = PrimCodeletTypes<double>::CScaled;
using CodeletSplit = PrimCodeletTypes<double>::Split;
using CodeletSplitScaled = PrimCodeletTypes<double>::SplitScaled;
using CodeletR = PrimCodeletTypes<double>::R;
using CodeletRScaled = PrimCodeletTypes<double>::RScaled;

// Each signature in its own sub-tables; entry n serves length n (entry 0 is
// empty).
template <class T>
struct PrimCodeletTableT {
  using Types = PrimCodeletTypes<T>;
  typename Types::CScaled c_fwd_scaled[17];
  typename Types::C c_fwd[17];
  typename Types::CScaled c_bwd_scaled[17];
  typename Types::C c_bwd[17];
  typename Types::SplitScaled split_fwd_scaled[17];
  typename Types::Split split_fwd[17];
  typename Types::SplitScaled split_bwd_scaled[17];
  typename Types::Split split_bwd[17];
  typename Types::RScaled r_fwd_scaled[17];
  typename Types::R r_fwd[17];
  typename Types::RScaled r_bwd_scaled[17];
  typename Types::R r_bwd[17];
};
using PrimCodeletTableD = PrimCodeletTableT<double>;
using PrimCodeletTableS = PrimCodeletTableT<float>;
extern const PrimCodeletTableD prim_codelets_d;
extern const PrimCodeletTableS prim_codelets_s;

// ---- real-data mixed-radix engine (odd lengths) ----

// Unscaled forward real DFT of the odd spec length to PERM order, and back;
// work is 64-aligned of the spec's work size; in place allowed.
void mrx_real_fwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
void mrx_real_bwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
void mrx_real_fwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);
void mrx_real_bwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);

}  // namespace pelx::PELX_LEVEL_NS
