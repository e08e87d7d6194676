// The planner codelets of the mixed-radix 1-D method (levels 4 to 7, both
// precisions). Strides count reals (two per complex element); transform u of
// a call sits at complex element u of in and of out, its point j at
// in + j * in_stride reals. Unscaled; in = out with equal strides allowed.
//   first pass  cdl_nt_c2c_n<n>_<p>_<dir>(in, out, in_stride, out_stride, count):
//               the n-point DFT of each of count adjacent transforms;
//   twiddle     cdl_tw_c2c_r<r>_<p>_<dir>(in, out, tw, in_stride, out_stride, count):
//               point m >= 1 first multiplied by tw[m - 1] (conjugated
//               backward; r - 1 complex values shared by the count
//               transforms), then the r-point DFT.
// Forward uses exp(-2 pi i jk/n), backward exp(+2 pi i jk/n).
//
// Per-level header.
#pragma once

#ifndef PELX_LEVEL_NS
#error "mixradix_codelets.h is included by per-level sources only"
#endif

#include <stdint.h>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

template <class T>
using NoTwiddleCodelet = void (*)(const T* in, T* out, int64_t in_stride, int64_t out_stride, int64_t count);
template <class T>
using TwiddleCodelet = void (*)(const T* in, T* out, const T* twiddles, int64_t in_stride, int64_t out_stride,
                                int64_t count);

#define PELX_MRX_NT_DECL(n, p, T, dir)                                                           \
  void cdl_nt_c2c_n##n##_##p##_##dir(const T* in, T* out, int64_t in_stride, int64_t out_stride, \
                                     int64_t count);
#define PELX_MRX_TW_DECL(r, p, T, dir)                                                          \
  void cdl_tw_c2c_r##r##_##p##_##dir(const T* in, T* out, const T* twiddles, int64_t in_stride, \
                                     int64_t out_stride, int64_t count);
#define PELX_MRX_FOUR(kind, n) \
  kind(n, d, double, fwd) kind(n, d, double, bwd) kind(n, s, float, fwd) kind(n, s, float, bwd)
// The first-pass sizes and the twiddle-pass radices.
#define PELX_MRX_FIRST_SIZES(X) \
  X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(18) X(22) X(25) X(27) X(32) X(64)
#define PELX_MRX_LATER_RADICES(X) \
  X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(18) X(25) X(32)

#define PELX_MRX_NT_DECL4(n) PELX_MRX_FOUR(PELX_MRX_NT_DECL, n)
#define PELX_MRX_TW_DECL4(r) PELX_MRX_FOUR(PELX_MRX_TW_DECL, r)
PELX_MRX_FIRST_SIZES(PELX_MRX_NT_DECL4)
PELX_MRX_LATER_RADICES(PELX_MRX_TW_DECL4)
#undef PELX_MRX_NT_DECL4
#undef PELX_MRX_TW_DECL4
#undef PELX_MRX_NT_DECL
#undef PELX_MRX_TW_DECL

}  // namespace pelx::PELX_LEVEL_NS
