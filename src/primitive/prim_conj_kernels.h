// The vector conjugate, flip and merge kernels of the 128-bit and 256-bit
// levels (per-level header). Floating-point conjugation flips the sign bit of
// the imaginary part (+0 becomes -0, a NaN keeps its payload); 16-bit
// integer conjugation negates the imaginary part with saturation (-32768
// becomes 32767). Counts are complex elements, at least 1; the arrays of one
// call do not overlap. prim_conj_c (bluestein.cpp) calls the complex double
// and single copies; the others have no caller in the library.
#pragma once

#include <stdint.h>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

#if !PELX_FAMILY_AVX512
void pow2_conj_inplace_c_d(double* p, uint32_t n);
void pow2_conj_copy_c_d(const double* src, double* dst, uint32_t n);
void pow2_conj_inplace_c_s(float* p, uint32_t n);
void pow2_conj_copy_c_s(const float* src, float* dst, uint32_t n);
void pow2_conj_inplace_c_i16(int16_t* p, uint32_t n);
void pow2_conj_copy_c_i16(const int16_t* src, int16_t* dst, uint32_t n);
// dst[k] = src[k] and rev[n-1-k] = conj(src[k]); n may be 0.
void pow2_copy_conj_flip_c_i16(const int16_t* src, int16_t* dst, int16_t* rev, uint32_t n);
// dst[k] = conj(src[n-1-k]).
void pow2_conj_flip_c_d(const double* src, double* dst, uint32_t n);
void pow2_conj_flip_c_s(const float* src, float* dst, uint32_t n);
void pow2_conj_flip_c_i16(const int16_t* src, int16_t* dst, uint32_t n);
#endif
#if PELX_LEVEL_IS_SSE42 || PELX_FAMILY_AVX
// dst[k] = (re[k], im[k]).
void pow2_interleave_c_d(const double* re, const double* im, double* dst, uint32_t n);
// re[k], im[k] = the parts of src[k]; n may be 0.
void pow2_deinterleave_c_d(const double* src, double* re, double* im, uint32_t n);
void pow2_conj_copy_x8_c_d(const double* src, double* dst, uint32_t n);
// By an integer exclusive-or on the imaginary part's upper word; n may be 0.
void pow2_conj_inplace_xor_c_d(double* p, uint32_t n);
#endif

}  // namespace pelx::PELX_LEVEL_NS
