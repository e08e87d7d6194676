// The real per-dimension commits, set-ups and 1-D computes of one level and
// the PACK backward adapter (defined in real_dims.cpp).
// Per-level header: included by per-level sources only.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// ---- real per-dimension commits, set-ups and 1-D computes ----
int32_t drv_dim_commit_r_d(Descriptor* node, Descriptor* d);
int32_t drv_dim_commit_r_s(Descriptor* node, Descriptor* d);
int32_t drv_dim_setup_cplx_r_d(Descriptor** node, Descriptor* d);
int32_t drv_dim_setup_cplx_r_s(Descriptor** node, Descriptor* d);
int32_t drv_dim_exec_fwd_r_d(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_bwd_r_d(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_fwd_r_s(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_bwd_r_s(void* in, void* out, Descriptor* node, void* work);
#if PELX_FAMILY_SSE
template <class T>
int32_t drv_select_codelet_fwd_r(Descriptor* node);
template <class T>
int32_t drv_select_codelet_bwd_r(Descriptor* node);
#endif
// The PACK backward execute: reorders PACK into PERM order in `out`, then
// runs the PERM backward execute in place there.
int32_t desc_pack_bwd_adapter_d(const void* in, void* out, const void* spec, void* work);
int32_t desc_pack_bwd_adapter_s(const void* in, void* out, const void* spec, void* work);

}  // namespace pelx::PELX_LEVEL_NS
