// The kernels the fixed-length, two-pass and batched small-length 1-D
// methods bind: batched length-96 transforms, column passes and twiddled
// column passes (two-pass lengths 128 to 2048 and length 168 = 12 x 14), and
// batched small transforms of lengths 8, 16, 64 and 128, and the row twiddle
// of the square in-place four-step. Data are interleaved complex values.
//
// ColumnPassKernel (in, out, in_stride, count, out_stride), strides in real
// elements: for each of `count` adjacent columns c the m-point DFT of
// in[c + r in_stride/2], r < m, written to out[c out_stride/2 + k], k < m.
// ColumnTwiddleKernel (in, out, twiddles, in_stride, out_stride, start,
// end), strides in real elements: for each column k1 in [start, end) the l
// values in[k1 + c in_stride/2] times the twiddles of column k1 and row c
// (c >= 1; conjugated backward), then the l-point DFT, written to
// out[k1 + k2 out_stride/2]. The twiddle table holds records of W adjacent
// columns (W complex values per vector of the level): W duplicated cosines,
// then W sign-paired sines, column groups in order and rows 1 .. l-1 within
// a group (m1d_twiddle_records in src/methods1d/twiddle_records.h).
// BatchedSmallKernel (p, in, out, m, in_stride, out_stride, v, in_distance,
// out_distance), counts in complex elements: v blocks at in + b in_distance
// and out + b out_distance, in each m adjacent transforms with points at
// j + k stride; p is the scale (scaled kernels) or the twiddle table
// (twiddled kernels: in block b >= 1 point k is multiplied by entry
// (b-1) n + k).
//
// Per-level header.
#pragma once

#ifndef PELX_LEVEL_NS
#error "m1d_kernels.h is included by per-level sources only"
#endif

#include <stdint.h>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// Complex values of the level's natural vector: the group size of the
// batched length-96 kernels and the column count of a twiddle record.
template <class T>
inline constexpr int64_t kM1dLanes = kVectorBytes / static_cast<int64_t>(2 * sizeof(T));

using ColumnPassKernel = void (*)(const void* in, void* out, int64_t in_stride, int64_t count,
                                  int64_t out_stride);
using ColumnTwiddleKernel = void (*)(const void* in, void* out, const void* twiddles, int64_t in_stride,
                                     int64_t out_stride, int64_t start, int64_t end);
using BatchedSmallKernel = void (*)(const void* p, const void* in, void* out, int64_t m, int64_t in_stride,
                                    int64_t out_stride, int64_t v, int64_t in_distance, int64_t out_distance);

#define PELX_M1D_L96(p)                                                                                 \
  void cdl_l96_c2c_##p(const void* in, void* out, int64_t in_stride, int64_t out_stride, int64_t count, \
                       int64_t in_distance, int64_t out_distance);                                      \
  void cdl_l96_c2c_inplace_##p(void* data, int64_t stride, int64_t count, int64_t distance);
PELX_M1D_L96(d_fwd)
PELX_M1D_L96(d_bwd)
PELX_M1D_L96(s_fwd)
PELX_M1D_L96(s_bwd)
#undef PELX_M1D_L96

#define PELX_M1D_COLUMN(name) \
  void name(const void* in, void* out, int64_t in_stride, int64_t count, int64_t out_stride);
#define PELX_M1D_TWIDDLE(name)                                                                      \
  void name(const void* in, void* out, const void* twiddles, int64_t in_stride, int64_t out_stride, \
            int64_t start, int64_t end);
#define PELX_M1D_SMALL(name)                                                                            \
  void name(const void* p, const void* in, void* out, int64_t m, int64_t in_stride, int64_t out_stride, \
            int64_t v, int64_t in_distance, int64_t out_distance);
#define PELX_M1D_BOTH(kind, stem, prec) kind(stem##_##prec##_fwd) kind(stem##_##prec##_bwd)
#define PELX_M1D_PREC(kind, stem) PELX_M1D_BOTH(kind, stem, d) PELX_M1D_BOTH(kind, stem, s)

PELX_M1D_PREC(PELX_M1D_COLUMN, cdl_l168_nt_n12)
PELX_M1D_PREC(PELX_M1D_COLUMN, cdl_l168_nt_n12_tail)
PELX_M1D_PREC(PELX_M1D_TWIDDLE, cdl_l168_tw_r14)
PELX_M1D_PREC(PELX_M1D_COLUMN, cdl_2p_nt_n8)
PELX_M1D_PREC(PELX_M1D_COLUMN, cdl_2p_nt_n16)
PELX_M1D_PREC(PELX_M1D_COLUMN, cdl_2p_nt_n32)
PELX_M1D_PREC(PELX_M1D_COLUMN, cdl_2p_nt_n64)
PELX_M1D_PREC(PELX_M1D_TWIDDLE, cdl_2p_tw_r16)
PELX_M1D_PREC(PELX_M1D_TWIDDLE, cdl_2p_tw_r32)
PELX_M1D_PREC(PELX_M1D_SMALL, cdl_bs_nt_n8)
PELX_M1D_PREC(PELX_M1D_SMALL, cdl_bs_nt_n16)
PELX_M1D_PREC(PELX_M1D_SMALL, cdl_bs_nt_n8_scaled)
PELX_M1D_PREC(PELX_M1D_SMALL, cdl_bs_nt_n16_scaled)
PELX_M1D_PREC(PELX_M1D_SMALL, cdl_bs_tw_n8)
PELX_M1D_PREC(PELX_M1D_SMALL, cdl_bs_tw_n16)
PELX_M1D_BOTH(PELX_M1D_SMALL, cdl_bs_nt_n64, d)
PELX_M1D_BOTH(PELX_M1D_SMALL, cdl_bs_nt_n64_scaled, d)
PELX_M1D_BOTH(PELX_M1D_SMALL, cdl_bs_nt_n128, s)
PELX_M1D_BOTH(PELX_M1D_SMALL, cdl_bs_nt_n128_scaled, s)
PELX_M1D_BOTH(PELX_M1D_SMALL, cdl_bs_tw_r8, s)

#if PELX_MANY_CORE
// The row twiddle of the square in-place four-step: out[k] = in[k] a[k]
// conj(b[k]) for k < len, interleaved complex values; out = in allowed.
void cdl_qvt_twiddle_row_d(double* out, const double* in, const double* a, const double* b, int64_t len);
void cdl_qvt_twiddle_row_s(float* out, const float* in, const float* a, const float* b, int64_t len);
#endif

#undef PELX_M1D_PREC
#undef PELX_M1D_BOTH
#undef PELX_M1D_SMALL
#undef PELX_M1D_TWIDDLE
#undef PELX_M1D_COLUMN

}  // namespace pelx::PELX_LEVEL_NS
