// The generic drivers of one level: per-dimension commits and 1-D computes,
// compute entries, 2-D executes and the commit-time thread limiting.
// Per-level header: included by per-level sources only.
#pragma once

#include <cstdint>

#include "src/interface/descriptor.h"
#include "src/simd/level.h"

namespace pelx::PELX_LEVEL_NS {

// ---- commit-time thread limiting ----
// Each limiter may only lower d->threads_used, then sets or clears the
// direct 1-D (1) and 2-D (2) values of d->state_flags. All return 0.
int32_t drv_limit_threads_c(Descriptor* d, int32_t walk);   // complex kinds, general create form
int32_t drv_limit_threads_r(Descriptor* d, int32_t walk);   // real kinds, general create form
int32_t desc_limit_threads_1d(Descriptor* d, int32_t walk);  // every kind, 1-D create form
int32_t drv_estimate_threads(Descriptor* d);
int32_t drv_check_small_2d_alt(Descriptor* d);
int32_t desc_thr_check_2d(Descriptor* d);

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
#if PELX_LEVEL <= 3
int32_t drv_select_codelet_fwd_c_s(Descriptor* node);
int32_t drv_select_codelet_bwd_c_s(Descriptor* node);
#endif

// ---- complex 2-D executes (strides read through their addresses) ----
int32_t drv_exec_2d_ip_c_d(void* data, const int64_t* s1, const int64_t* s2, DimComputeFn row, DimComputeFn col,
                           Descriptor* node, void* work);
int32_t drv_exec_2d_ip_c_s(void* data, const int64_t* s1, const int64_t* s2, DimComputeFn row, DimComputeFn col,
                           Descriptor* node, void* work);
int32_t drv_exec_2d_oop_c_d(void* in, void* out, const int64_t* in_s1, const int64_t* in_s2, const int64_t* out_s1,
                            const int64_t* out_s2, DimComputeFn row, DimComputeFn col, Descriptor* node, void* work);
int32_t drv_exec_2d_oop_c_s(void* in, void* out, const int64_t* in_s1, const int64_t* in_s2, const int64_t* out_s1,
                            const int64_t* out_s2, DimComputeFn row, DimComputeFn col, Descriptor* node, void* work);
using Exec2dIpFn = decltype(&drv_exec_2d_ip_c_d);
using Exec2dOopFn = decltype(&drv_exec_2d_oop_c_d);

// ---- complex compute entries (installed in Descriptor::compute_fwd/bwd) ----
#define PELX_DECLARE_COMPLEX_ENTRIES(rank, p)                                          \
  int32_t drv_compute_##rank##_ip_fwd_c_##p(Descriptor*, void*, void*, void*, void*);  \
  int32_t drv_compute_##rank##_ip_bwd_c_##p(Descriptor*, void*, void*, void*, void*);  \
  int32_t drv_compute_##rank##_oop_fwd_c_##p(Descriptor*, void*, void*, void*, void*); \
  int32_t drv_compute_##rank##_oop_bwd_c_##p(Descriptor*, void*, void*, void*, void*);
PELX_DECLARE_COMPLEX_ENTRIES(1d, d)
PELX_DECLARE_COMPLEX_ENTRIES(1d, s)
PELX_DECLARE_COMPLEX_ENTRIES(md, d)
PELX_DECLARE_COMPLEX_ENTRIES(md, s)
#undef PELX_DECLARE_COMPLEX_ENTRIES

// {real-part array, imaginary-part array}, both at the first element: what a
// split-storage call passes wherever interleaved storage passes a pointer.
struct SplitPointerPair {
  void* re;
  void* im;
};

}  // namespace pelx::PELX_LEVEL_NS
