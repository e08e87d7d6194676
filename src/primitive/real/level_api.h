// The per-level operations of the real-data mixed-radix engine of odd
// lengths that level-neutral code reaches (white-box tests), declared once
// for every level: pelx::l5::mrx_real_fwd_d is the AVX2 copy of the forward
// driver. The sources that define them include this header, so a definition
// that disagrees with its declaration fails to compile or to link.
//
// Kernels come in both precisions under one name. Counts, strides and leg
// lengths are in elements. Blocks are in packed half-spectrum order (X0,
// Re X1, Im X1, ..., Re X(F-1)/2, Im X(F-1)/2).
#pragma once

#include <cstdint>

#include "src/level/levels.h"
#include "src/primitive/spec_records.h"
#include "src/service/route_text.h"

// First passes: butterfly b of group g transforms the F values
// src[perm[g] + b*stride + t*r*stride] into out[(g*r + b)*F]. Last passes:
// the block at in[(g*r + k)*F] back to out[perm[g] + k*stride + q*r*stride].
// Twiddle passes: `blocks` blocks of R*k values, in and out at the same
// place. The generic kernels take the radix, its table of R roots (cos, -sin)
// and a scratch area (F - 1, or 2(R - 1), values).
#define PELX_DECLARE_REAL_MRX_PREC(T, Spec)                                                              \
  void mrx_real_stage_fwd(const Spec* spec, const T* src, T* out, int32_t d, T* scratch);                \
  void mrx_real_stage_bwd(const Spec* spec, T* src, T* dst, int32_t d, T* scratch);                      \
  void mrx_real_first_pass_r3_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,       \
                                  const int32_t* perm);                                                  \
  void mrx_real_first_pass_r5_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,       \
                                  const int32_t* perm);                                                  \
  void mrx_real_first_pass_r7_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,       \
                                  const int32_t* perm);                                                  \
  void mrx_real_first_pass_r11_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,      \
                                   const int32_t* perm);                                                 \
  void mrx_real_first_pass_r13_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,      \
                                   const int32_t* perm);                                                 \
  void mrx_real_first_pass_generic_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,  \
                                       const int32_t* perm, int32_t f, const void* trig, T* scratch);    \
  void mrx_real_last_pass_r3_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,         \
                                 const int32_t* perm);                                                   \
  void mrx_real_last_pass_r5_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,         \
                                 const int32_t* perm);                                                   \
  void mrx_real_last_pass_r7_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,         \
                                 const int32_t* perm);                                                   \
  void mrx_real_last_pass_r11_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,        \
                                  const int32_t* perm);                                                  \
  void mrx_real_last_pass_r13_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,        \
                                  const int32_t* perm);                                                  \
  void mrx_real_last_pass_generic_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,    \
                                      const int32_t* perm, int32_t f, const void* trig, T* scratch);     \
  void mrx_real_twiddle_pass_r3_fwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles);  \
  void mrx_real_twiddle_pass_r3_bwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles);  \
  void mrx_real_twiddle_pass_r5_fwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles);  \
  void mrx_real_twiddle_pass_r5_bwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles);  \
  void mrx_real_twiddle_pass_r7_fwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles);  \
  void mrx_real_twiddle_pass_r7_bwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles);  \
  void mrx_real_twiddle_pass_r11_fwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles); \
  void mrx_real_twiddle_pass_r11_bwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles); \
  void mrx_real_twiddle_pass_r13_fwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles); \
  void mrx_real_twiddle_pass_r13_bwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles); \
  void mrx_real_twiddle_pass_generic_fwd(const T* in, T* out, int32_t r, int32_t k, const void* trig,    \
                                         const T* twiddles, T* scratch);                                 \
  void mrx_real_twiddle_pass_generic_bwd(const T* in, T* out, int32_t r, int32_t k, const void* trig,    \
                                         const T* twiddles, T* scratch);

// The drivers (the primitive layer's slot entry points): the unscaled
// forward DFT of the odd spec length to packed order, and back; work holds
// the spec's work size from a 64-byte boundary; in may equal out. The
// describe writes the plan's part of a route description.
#define PELX_DECLARE_REAL_MRX_LEVEL(code)                                                    \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                               \
    void mrx_real_fwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work); \
    void mrx_real_bwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work); \
    void mrx_real_fwd_s(const PrimDftSpecS* spec, const float* in, float* out, void* work);  \
    void mrx_real_bwd_s(const PrimDftSpecS* spec, const float* in, float* out, void* work);  \
    void mrx_real_describe(const PrimDftSpec* spec, RouteText* text);                        \
    void mrx_real_describe(const PrimDftSpecS* spec, RouteText* text);                       \
    PELX_DECLARE_REAL_MRX_PREC(double, PrimDftSpec)                                          \
    PELX_DECLARE_REAL_MRX_PREC(float, PrimDftSpecS)                                          \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_REAL_MRX_LEVEL)

#undef PELX_DECLARE_REAL_MRX_LEVEL
#undef PELX_DECLARE_REAL_MRX_PREC
