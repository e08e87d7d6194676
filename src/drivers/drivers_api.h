// The generic drivers of one level: per-dimension commits and 1-D computes,
// compute entries, 2-D executes and the commit-time thread limiting.
// Per-level header: included by per-level sources only.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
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

// ---- complex compute entries (installed in Descriptor::compute_fwd/bwd) ----
int32_t drv_compute_1d_ip_fwd_c_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_ip_bwd_c_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_fwd_c_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_bwd_c_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_ip_fwd_c_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_ip_bwd_c_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_fwd_c_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_bwd_c_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_fwd_c_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_bwd_c_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_fwd_c_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_bwd_c_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_fwd_c_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_bwd_c_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_fwd_c_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_bwd_c_s(Descriptor*, void*, void*, void*, void*);

// ---- real per-dimension commits, set-ups and 1-D computes ----
int32_t drv_dim_commit_r_d(Descriptor* node, Descriptor* d);
int32_t drv_dim_commit_r_s(Descriptor* node, Descriptor* d);
int32_t drv_dim_setup_cplx_r_d(Descriptor** node, Descriptor* d);
int32_t drv_dim_setup_cplx_r_s(Descriptor** node, Descriptor* d);
int32_t drv_dim_exec_fwd_r_d(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_bwd_r_d(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_fwd_r_s(void* in, void* out, Descriptor* node, void* work);
int32_t drv_dim_exec_bwd_r_s(void* in, void* out, Descriptor* node, void* work);
#if PELX_LEVEL <= 3
template <class T>
int32_t drv_select_codelet_fwd_r(Descriptor* node);
template <class T>
int32_t drv_select_codelet_bwd_r(Descriptor* node);
#endif
// The PACK backward execute: reorders PACK into PERM order in `out`, then
// runs the PERM backward execute in place there.
int32_t desc_pack_bwd_adapter_d(const void* in, void* out, const void* spec, void* work);
int32_t desc_pack_bwd_adapter_s(const void* in, void* out, const void* spec, void* work);

// ---- real 2-D stages: one two-dimensional real transform of one data set.
// Strides are read through their addresses: input stride of the first and of
// the second dimension, then output strides likewise; `d` is the descriptor
// (node of the first dimension), its chain_next the node of the second.
#define PELX_DECLARE_REAL_STAGE(name)                                                                     \
  int32_t name(void* in, void* out, const int64_t* is1, const int64_t* is2, const int64_t* os1,           \
               const int64_t* os2, Descriptor* d, void* work);
PELX_DECLARE_REAL_STAGE(drv_exec_2d_packed_fwd_r_d)
PELX_DECLARE_REAL_STAGE(drv_exec_2d_packed_bwd_r_d)
PELX_DECLARE_REAL_STAGE(drv_exec_2d_packed_fwd_r_s)
PELX_DECLARE_REAL_STAGE(drv_exec_2d_packed_bwd_r_s)
PELX_DECLARE_REAL_STAGE(drv_exec_2d_cce_fwd_r_d)
PELX_DECLARE_REAL_STAGE(drv_exec_2d_cce_bwd_r_d)
PELX_DECLARE_REAL_STAGE(drv_exec_2d_cce_fwd_r_s)
PELX_DECLARE_REAL_STAGE(drv_exec_2d_cce_bwd_r_s)
#undef PELX_DECLARE_REAL_STAGE

// ---- real 2-D rows then columns (forward, conjugate-even complex storage):
// every row of the input through d's real forward compute into the caller's
// row buffer (N2 rows of N1/2+1 complex values, overlapping neither side),
// then the buffer's columns through the column node's complex forward compute
// to the output: complex element (q, k) at out + k*d->first_out_stride +
// q*chain_next->first_out_stride. is1/is2 count reals, os1 complex elements
// (used for a single row); os2 is not read. The output is written only after
// every input row was read, so it may overlap the input.
int32_t drv_exec_2d_r2c_rows_cols_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                      const int64_t* os1, const int64_t* os2, void* row_buffer, Descriptor* d,
                                      void* work);
int32_t drv_exec_2d_r2c_rows_cols_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                      const int64_t* os1, const int64_t* os2, void* row_buffer, Descriptor* d,
                                      void* work);

// ---- real compute entries ----
int32_t drv_compute_1d_ip_fwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_ip_bwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_fwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_bwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_ip_fwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_ip_bwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_fwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_bwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_fwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_bwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_fwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_bwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_fwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_bwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_fwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_bwd_r_s(Descriptor*, void*, void*, void*, void*);

// {real-part array, imaginary-part array}, both at the first element: what a
// split-storage call passes wherever interleaved storage passes a pointer.
struct SplitPointerPair {
  void* re;
  void* im;
};

}  // namespace pelx::PELX_LEVEL_NS
