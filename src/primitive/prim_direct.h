// Direct DFT of short lengths, double precision (one copy per level): the DFT
// straight from its definition, O(n^2), with the input folded into symmetric
// and antisymmetric pairs s_j = x_j + x_(n-j), d_j = x_j - x_(n-j) so that
// each output pair k, n-k comes from one pass over the folded data.
//
// sign +1 computes the forward transform, X_k = sum x_j exp(-2*pi*i*j*k/n);
// sign -1 the backward one, with exp(+2*pi*i*j*k/n). Nothing is scaled,
// nothing is checked, no status is returned: the caller guarantees n >= 1,
// non-null arrays, a direct table of length n (prim_tables.h) and a work area
// of 16n bytes (complex and split) or 8n bytes (real), 16-byte aligned; half
// of that in single precision (the float overloads). Every
// input is read into the work area before the first output is written, so
// in and out may be the same array.
//
// Real spectra are in PERM order, n reals: odd n: R0, R1, I1, ..., RJ, IJ
// with J = (n-1)/2; even n: R0, R(n/2), R1, I1, ..., R(n/2-1), I(n/2-1).
// The real routines serve odd lengths; they accept even ones as well.
#pragma once

#include <cstdint>

#include "src/level/level.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

// Longest lengths that take the direct DFT, double precision: complex and
// split lengths and the half length of an even real length; odd real lengths.
inline constexpr int32_t kPrimDirectMaxComplexD = PELX_FAMILY_AVX512 ? 75 : 90;
inline constexpr int32_t kPrimDirectMaxRealOddD = PELX_FAMILY_AVX512 ? 100 : 90;
// The same, single precision.
inline constexpr int32_t kPrimDirectMaxComplexS = PELX_FAMILY_AVX512 ? 75 : 50;
inline constexpr int32_t kPrimDirectMaxRealOddS = PELX_FAMILY_AVX512 ? 100 : 50;

// Interleaved complex data: n complex doubles in and out.
void prim_direct_exec_c(const double* in, double* out, int32_t n, int32_t sign, const double* table,
                        void* work);

// Split complex data: separate arrays of n real and n imaginary parts;
// out_re may be in_re and out_im may be in_im.
void prim_direct_exec_split(const double* in_re, const double* in_im, double* out_re, double* out_im,
                            int32_t n, int32_t sign, const double* table, void* work);

// Real forward: n reals to the PERM-ordered spectrum.
void prim_direct_exec_r_fwd(const double* in, double* out, int32_t n, const double* table, void* work);

// Real backward: a PERM-ordered spectrum to n reals.
void prim_direct_exec_r_bwd(const double* in, double* out, int32_t n, const double* table, void* work);

void prim_direct_exec_c(const float* in, float* out, int32_t n, int32_t sign, const float* table, void* work);
void prim_direct_exec_split(const float* in_re, const float* in_im, float* out_re, float* out_im, int32_t n,
                            int32_t sign, const float* table, void* work);
void prim_direct_exec_r_fwd(const float* in, float* out, int32_t n, const float* table, void* work);
void prim_direct_exec_r_bwd(const float* in, float* out, int32_t n, const float* table, void* work);

// The direct DFT's part of a route description: n complex points, or n real
// points of an odd length when `real`.
void prim_direct_describe(int32_t n, bool real, RouteText* text);

}  // namespace pelx::PELX_LEVEL_NS
