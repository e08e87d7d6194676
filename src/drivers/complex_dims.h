// The complex per-dimension commits and 1-D computes of one level (defined in
// complex_dims.cpp).
// Per-level header: included by per-level sources only.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// ---- complex per-dimension commits and 1-D computes ----
int32_t drv_dim_commit_c_d(Descriptor* node, Descriptor* d);
int32_t drv_dim_commit_c_s(Descriptor* node, Descriptor* d);
int32_t drv_dim_commit_split_d(Descriptor* node, Descriptor* d);
int32_t drv_dim_commit_split_s(Descriptor* node, Descriptor* d);
int32_t drv_dim_exec_fwd_c_d(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_bwd_c_d(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_fwd_c_s(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_bwd_c_s(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_split_fwd_d(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_split_bwd_d(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_split_fwd_s(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_split_bwd_s(void* in, void* out, Descriptor* node, void* work);
#if PELX_FAMILY_SSE
int32_t drv_select_codelet_fwd_c_s(Descriptor* node);
int32_t drv_select_codelet_bwd_c_s(Descriptor* node);
#endif

}  // namespace pelx::PELX_LEVEL_NS
