// The recombination of even real lengths over a half-length complex DFT
// (per-level header; defined in real_recombine.cpp), in both precisions.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

// Tables of the even real length n from its n-point roots table; null when
// the allocation fails.
double* prim_make_real_twiddles_fwd(int32_t n, const double* roots);
double* prim_make_real_twiddles_bwd(int32_t n, const double* roots);
// The half-length spectrum (h complex values) to the PERM real spectrum, in
// place.
void prim_real_postprocess(double* data, int32_t h, const double* table);
// A PERM (or, at positions 2 .. n-1, CCS) spectrum to twice the half-length
// spectrum; dst may be src.
void prim_real_preprocess(const double* src, double* dst, int32_t h, const double* table);

// The same in single precision.
float* prim_make_real_twiddles_fwd(int32_t n, const float* roots);
float* prim_make_real_twiddles_bwd(int32_t n, const float* roots);
void prim_real_postprocess(float* data, int32_t h, const float* table);
void prim_real_preprocess(const float* src, float* dst, int32_t h, const float* table);

// The recombination's part of a route description (half length h).
void prim_real_recombine_describe(int32_t h, RouteText* text);

}  // namespace pelx::PELX_LEVEL_NS
