// Bluestein's method (per-level header; defined in bluestein.cpp) in both
// precisions: the padded length, the set-up and the executes.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/prim_spec.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

// The padded length of a Bluestein length (64-bit: never wraps).
int64_t prim_bluestein_padded_length(int64_t len);
int32_t prim_bluestein_init(PrimDftSpec* spec, int32_t n, const double* roots, int32_t m);
int32_t prim_bluestein_exec_c(const PrimDftSpec* spec, const double* in, double* out, int32_t n,
                              int32_t direction, void* work);
int32_t prim_bluestein_exec_split(const PrimDftSpec* spec, const double* in_re, const double* in_im,
                                  double* out_re, double* out_im, int32_t direction, void* work);
// Odd real lengths: n reals to the unscaled PERM spectrum, and back.
int32_t prim_bluestein_exec_r_fwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
int32_t prim_bluestein_exec_r_bwd(const PrimDftSpec* spec, const double* in, double* out, void* work);

// Single precision. The nested spec of length m is made with prim_dft_init_c_s and driven by
// prim_dft_exec_c_fwd_s / _bwd_s; the work area is 8m bytes + the nested
// work size + 64.
int32_t prim_bluestein_init(PrimDftSpecS* spec, int32_t n, const float* roots, int32_t m);
int32_t prim_bluestein_exec_c(const PrimDftSpecS* spec, const float* in, float* out, int32_t n,
                              int32_t direction, void* work);
int32_t prim_bluestein_exec_split(const PrimDftSpecS* spec, const float* in_re, const float* in_im,
                                  float* out_re, float* out_im, int32_t direction, void* work);
int32_t prim_bluestein_exec_r_fwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);
int32_t prim_bluestein_exec_r_bwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);

// The method's part of a route description: the length `len` it serves (a
// complex length, or an odd real one when `real`), its chirp length and the
// nested spec of that length.
void prim_bluestein_describe(const PrimDftSpec* spec, int32_t len, bool real, RouteText* text);
void prim_bluestein_describe(const PrimDftSpecS* spec, int32_t len, bool real, RouteText* text);

}  // namespace pelx::PELX_LEVEL_NS
