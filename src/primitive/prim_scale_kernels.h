// The scale and complex-multiply kernels of the SSE levels (per-level
// header), behind the checked prim_scale and prim_cmul entry points of
// prim_vector.cpp, which test the arguments and handle the factors 1 and 0.
// Counts: real values for the scales, complex elements for the products;
// a count of 0 or less touches nothing. No fused multiply-add: each product
// is rounded, then the sum. Large products go past the caches (double
// precision; ended by a store fence), large scales prefetch their data.
#pragma once

#include <stdint.h>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

#if PELX_FAMILY_SSE
void pow2_scale_s(float factor, float* p, int32_t len);
void pow2_scale_d(double factor, double* p, int32_t len);
// b[k] = a[k] * b[k].
void pow2_cmul_s(const float* a, float* b, int32_t n);
void pow2_cmul_d(const double* a, double* b, int32_t n);
// c[k] = a[k] * b[k].
void pow2_cmul3_s(const float* a, const float* b, float* c, int32_t n);
void pow2_cmul3_d(const double* a, const double* b, double* c, int32_t n);

// The same by precision, for templates over the element type.
inline void pow2_scale(float factor, float* p, int32_t len) { pow2_scale_s(factor, p, len); }
inline void pow2_scale(double factor, double* p, int32_t len) { pow2_scale_d(factor, p, len); }
inline void pow2_cmul(const float* a, float* b, int32_t n) { pow2_cmul_s(a, b, n); }
inline void pow2_cmul(const double* a, double* b, int32_t n) { pow2_cmul_d(a, b, n); }
inline void pow2_cmul3(const float* a, const float* b, float* c, int32_t n) { pow2_cmul3_s(a, b, c, n); }
inline void pow2_cmul3(const double* a, const double* b, double* c, int32_t n) { pow2_cmul3_d(a, b, c, n); }
#endif

}  // namespace pelx::PELX_LEVEL_NS
