// The power-of-two specs (per-level header; defined in pow2_spec.cpp): the
// complex, split and real kinds of 2^order points in both precisions, with
// their initialisers, size queries, executes and releases, each one name
// overloaded on the record and element type.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/prim_spec.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

// ---- power-of-two specs (complex and split, double) ----

int32_t prim_p2_init_c(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_init_split(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_get_size_c(const Pow2Spec* spec, int32_t* size);
int32_t prim_p2_get_size_split(const Pow2Spec* spec, int32_t* size);
int32_t prim_p2_exec_c_fwd(const double* in, double* out, const Pow2Spec* spec, void* work);
int32_t prim_p2_exec_c_bwd(const double* in, double* out, const Pow2Spec* spec, void* work);
int32_t prim_p2_exec_split_fwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                               const Pow2Spec* spec, void* work);
int32_t prim_p2_exec_split_bwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                               const Pow2Spec* spec, void* work);
int32_t prim_p2_free_c(Pow2Spec* spec);
int32_t prim_p2_free_split(Pow2Spec* spec);

// ---- power-of-two specs (real, double) ----

// Forward: n reals to PERM order; backward: PERM (n values) or CCS (n + 2
// values, positions 1 and n + 1 not read) to n reals. In place allowed; the
// spec applies its own scale.
int32_t prim_p2_init_r(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_get_size_r(const Pow2Spec* spec, int32_t* size);
int32_t prim_p2_exec_r_fwd(const double* in, double* out, const Pow2Spec* spec, void* work);
int32_t prim_p2_exec_r_bwd_perm(const double* in, double* out, const Pow2Spec* spec, void* work);
int32_t prim_p2_exec_r_bwd_ccs(const double* in, double* out, const Pow2Spec* spec, void* work);
int32_t prim_p2_free_r(Pow2Spec* spec);

// ---- power-of-two specs, single precision (kinds 4, 5, 6) ----

// The same operations on complex floats and floats.
int32_t prim_p2_init_c(Pow2SpecS** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_init_split(Pow2SpecS** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_init_r(Pow2SpecS** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_get_size_c(const Pow2SpecS* spec, int32_t* size);
int32_t prim_p2_get_size_split(const Pow2SpecS* spec, int32_t* size);
int32_t prim_p2_get_size_r(const Pow2SpecS* spec, int32_t* size);
int32_t prim_p2_exec_c_fwd(const float* in, float* out, const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_c_bwd(const float* in, float* out, const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_split_fwd(const float* in_re, const float* in_im, float* out_re, float* out_im,
                               const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_split_bwd(const float* in_re, const float* in_im, float* out_re, float* out_im,
                               const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_r_fwd(const float* in, float* out, const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_r_bwd_perm(const float* in, float* out, const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_r_bwd_ccs(const float* in, float* out, const Pow2SpecS* spec, void* work);
int32_t prim_p2_free_c(Pow2SpecS* spec);
int32_t prim_p2_free_split(Pow2SpecS* spec);
int32_t prim_p2_free_r(Pow2SpecS* spec);

// The spec's part of a route description: the engine its order takes (a
// codelet slot, the in-cache kernel, the order-17 path or the out-of-cache
// engine) and the cut-off that chose it.
void prim_p2_describe(const Pow2Spec* spec, RouteText* text);
void prim_p2_describe(const Pow2SpecS* spec, RouteText* text);

}  // namespace pelx::PELX_LEVEL_NS
