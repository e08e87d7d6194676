// Entry points of the primitive FFT layer (one copy per level): DFT specs of
// one length for complex (interleaved), split-complex and real data, in double
// and single precision; their work-size queries, executes and releases.
//
// Statuses (PrimStatus, declared in prim_status.h with the scale flags): 0
// success, -6 length not supported, -8 null pointer, -9 allocation failure,
// -15 order beyond the limit, -16 bad scale flag, -17 spec of another kind.
#pragma once

#include <cstdint>

#include "src/level/level.h"
#include "src/primitive/prim_status.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

// Initialisation: stores the new spec at *spec. n is the transform length.
int32_t prim_dft_init_c_d(void** spec, int32_t n, int32_t scale_flag, int32_t hint);
int32_t prim_dft_init_c_s(void** spec, int32_t n, int32_t scale_flag, int32_t hint);
int32_t prim_dft_init_split_d(void** spec, int32_t n, int32_t scale_flag, int32_t hint);
int32_t prim_dft_init_split_s(void** spec, int32_t n, int32_t scale_flag, int32_t hint);
int32_t prim_dft_init_r_d(void** spec, int32_t n, int32_t scale_flag, int32_t hint);
int32_t prim_dft_init_r_s(void** spec, int32_t n, int32_t scale_flag, int32_t hint);

// Work-buffer bytes the spec's executes need (0 for n <= 16).
int32_t prim_dft_get_size_c_d(const void* spec, int32_t* size);
int32_t prim_dft_get_size_c_s(const void* spec, int32_t* size);
int32_t prim_dft_get_size_split_d(const void* spec, int32_t* size);
int32_t prim_dft_get_size_split_s(const void* spec, int32_t* size);
int32_t prim_dft_get_size_r_d(const void* spec, int32_t* size);
int32_t prim_dft_get_size_r_s(const void* spec, int32_t* size);

// Release: null -> -8, another kind -> -17 (nothing freed); else the kind
// word is cleared and the memory given back.
int32_t prim_dft_free_c_d(void* spec);
int32_t prim_dft_free_c_s(void* spec);
int32_t prim_dft_free_split_d(void* spec);
int32_t prim_dft_free_split_s(void* spec);
int32_t prim_dft_free_r_d(void* spec);
int32_t prim_dft_free_r_s(void* spec);

// Complex executes on interleaved data (in and out may be the same array).
// work: a buffer of the spec's work size, or null (the execute takes its own).
int32_t prim_dft_exec_c_fwd_d(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_c_bwd_d(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_c_fwd_s(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_c_bwd_s(const void* in, void* out, const void* spec, void* work);

// Split-complex executes: separate real and imaginary arrays.
int32_t prim_dft_exec_split_fwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im,
                                  const void* spec, void* work);
int32_t prim_dft_exec_split_bwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im,
                                  const void* spec, void* work);
int32_t prim_dft_exec_split_fwd_s(const float* in_re, const float* in_im, float* out_re, float* out_im,
                                  const void* spec, void* work);
int32_t prim_dft_exec_split_bwd_s(const float* in_re, const float* in_im, float* out_re, float* out_im,
                                  const void* spec, void* work);

// Real executes. Forward: n reals to CCS (2*(n/2)+2 values, the zero
// imaginary parts stored), PACK or PERM order (n values). Backward: CCS or
// PERM order to n reals. in and out may be the same array.
int32_t prim_dft_exec_r_fwd_ccs_d(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_r_fwd_pack_d(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_r_fwd_perm_d(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_r_bwd_ccs_d(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_r_bwd_perm_d(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_r_fwd_ccs_s(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_r_fwd_pack_s(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_r_fwd_perm_s(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_r_bwd_ccs_s(const void* in, void* out, const void* spec, void* work);
int32_t prim_dft_exec_r_bwd_perm_s(const void* in, void* out, const void* spec, void* work);

// A spec's part of a route description: its kind and length, the method its
// initialisation chose and, through the engine that owns it, how that runs.
// Any DFT kind.
void prim_dft_describe(const void* spec, RouteText* text);

}  // namespace pelx::PELX_LEVEL_NS
