// The mixed-radix drivers (per-level header; defined in mrx_drivers.cpp):
// the unscaled complex DFT of a planned length on interleaved and on split
// data, in both precisions.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/prim_spec.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

void prim_mr_exec_c_fwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
void prim_mr_exec_c_bwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
void prim_mr_exec_split_fwd(const PrimDftSpec* spec, const double* in_re, const double* in_im, double* out_re,
                            double* out_im, void* work);
void prim_mr_exec_split_bwd(const PrimDftSpec* spec, const double* in_re, const double* in_im, double* out_re,
                            double* out_im, void* work);
// The same in single precision (blocks of at most 2000 points run
// iteratively at every level).
void prim_mr_exec_c_fwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);
void prim_mr_exec_c_bwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);
void prim_mr_exec_split_fwd(const PrimDftSpecS* spec, const float* in_re, const float* in_im, float* out_re,
                            float* out_im, void* work);
void prim_mr_exec_split_bwd(const PrimDftSpecS* spec, const float* in_re, const float* in_im, float* out_re,
                            float* out_im, void* work);

// The plan's part of a route description: radices in run order, how the
// drivers run it, and the kernel of every pass.
void prim_mr_describe(const PrimDftSpec* spec, RouteText* text);
void prim_mr_describe(const PrimDftSpecS* spec, RouteText* text);

}  // namespace pelx::PELX_LEVEL_NS
