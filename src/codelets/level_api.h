// The per-level small codelets that level-neutral code reaches (white-box
// tests): declared once for every level that has them, so
// pelx::l2::md_sse_cplx_codelet_n2_fwd_s is the SSSE3 copy of
// md_sse_cplx_codelet_n2_fwd_s. The codelets' own sources include this header
// too: a definition whose return type disagrees fails to compile, and one
// whose parameters disagree leaves the declaration here undefined, so the
// tests that call it fail to build.
#pragma once

#include <cstdint>

#include "src/codelets/real_radix/real_radix_table.h"
#include "src/descriptor/descriptor.h"
#include "src/level/levels.h"

// The complex codelet tables of double precision (levels up to AVX2).
#define PELX_DECLARE_CODELETS_TABLES(code)                \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {            \
    extern const DimComputeFn SMALL_C2C_CODELETS_FWD[64]; \
    extern const DimComputeFn SMALL_C2C_CODELETS_BWD[64]; \
  }

// The single-precision complex codelets of lengths 2 and 4 and the real
// codelets (the SSE levels).
#define PELX_DECLARE_SSE_CODELET(name) int32_t name(void* in, void* out, Descriptor* node, void* work);
#define PELX_DECLARE_SSE_REAL_CODELETS(n)                    \
  PELX_DECLARE_SSE_CODELET(md_sse_real_codelet_n##n##_fwd_d) \
  PELX_DECLARE_SSE_CODELET(md_sse_real_codelet_n##n##_bwd_d) \
  PELX_DECLARE_SSE_CODELET(md_sse_real_codelet_n##n##_fwd_s) \
  PELX_DECLARE_SSE_CODELET(md_sse_real_codelet_n##n##_bwd_s)
#define PELX_DECLARE_CODELETS_SSE(code)                        \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                 \
    PELX_DECLARE_SSE_CODELET(md_sse_cplx_codelet_n2_fwd_s)     \
    PELX_DECLARE_SSE_CODELET(md_sse_cplx_codelet_n2_bwd_s)     \
    PELX_DECLARE_SSE_CODELET(md_sse_cplx_codelet_n4_fwd_s)     \
    PELX_DECLARE_SSE_CODELET(md_sse_cplx_codelet_n4_bwd_s)     \
    PELX_DECLARE_SSE_REAL_CODELETS(2)                          \
    PELX_DECLARE_SSE_REAL_CODELETS(4)                          \
    PELX_DECLARE_SSE_REAL_CODELETS(8)                          \
    PELX_DECLARE_SSE_REAL_CODELETS(16)                         \
    PELX_DECLARE_SSE_REAL_CODELETS(32)                         \
    PELX_DECLARE_SSE_REAL_CODELETS(64)                         \
    template <class T>                                         \
    DimComputeFn md_sse_real_codelet(int64_t n, bool forward); \
  }

PELX_DECLARE_CODELETS_TABLES(0)
PELX_DECLARE_CODELETS_TABLES(2)
PELX_DECLARE_CODELETS_TABLES(3)
PELX_DECLARE_CODELETS_TABLES(4)
PELX_DECLARE_CODELETS_TABLES(5)
PELX_DECLARE_CODELETS_SSE(0)
PELX_DECLARE_CODELETS_SSE(2)
PELX_DECLARE_CODELETS_SSE(3)

// The radix codelet tables of the real batch method (AVX-class levels).
#define PELX_DECLARE_CODELETS_REAL_RADIX(code)                         \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                         \
    extern const RealRadixCodeletTable<double> m1d_real_radix_table_d; \
    extern const RealRadixCodeletTable<float> m1d_real_radix_table_s;  \
  }
PELX_DECLARE_CODELETS_REAL_RADIX(4)
PELX_DECLARE_CODELETS_REAL_RADIX(5)
PELX_DECLARE_CODELETS_REAL_RADIX(6)
PELX_DECLARE_CODELETS_REAL_RADIX(7)

// The vector kernels of the 1-D methods: the column passes of the two-pass
// and length-168 methods, the batched small transforms and length 96 (every level; contracts
// in m1d_kernels.h).
#define PELX_DECLARE_2P_COLUMN(stem)                                                                  \
  void stem##_d_fwd(const void* in, void* out, int64_t in_stride, int64_t count, int64_t out_stride); \
  void stem##_d_bwd(const void* in, void* out, int64_t in_stride, int64_t count, int64_t out_stride); \
  void stem##_s_fwd(const void* in, void* out, int64_t in_stride, int64_t count, int64_t out_stride); \
  void stem##_s_bwd(const void* in, void* out, int64_t in_stride, int64_t count, int64_t out_stride);
#define PELX_DECLARE_2P_TWIDDLE_ONE(name)                                                           \
  void name(const void* in, void* out, const void* twiddles, int64_t in_stride, int64_t out_stride, \
            int64_t start, int64_t end);
#define PELX_DECLARE_2P_TWIDDLE(stem)       \
  PELX_DECLARE_2P_TWIDDLE_ONE(stem##_d_fwd) \
  PELX_DECLARE_2P_TWIDDLE_ONE(stem##_d_bwd) \
  PELX_DECLARE_2P_TWIDDLE_ONE(stem##_s_fwd) \
  PELX_DECLARE_2P_TWIDDLE_ONE(stem##_s_bwd)
#define PELX_DECLARE_BS_ONE(name)                                                                       \
  void name(const void* p, const void* in, void* out, int64_t m, int64_t in_stride, int64_t out_stride, \
            int64_t v, int64_t in_distance, int64_t out_distance);
#define PELX_DECLARE_BS_DIR(stem) PELX_DECLARE_BS_ONE(stem##_fwd) PELX_DECLARE_BS_ONE(stem##_bwd)
#define PELX_DECLARE_BS(stem) PELX_DECLARE_BS_DIR(stem##_d) PELX_DECLARE_BS_DIR(stem##_s)
#define PELX_DECLARE_L96(p)                                                                             \
  void cdl_l96_c2c_##p(const void* in, void* out, int64_t in_stride, int64_t out_stride, int64_t count, \
                       int64_t in_distance, int64_t out_distance);                                      \
  void cdl_l96_c2c_inplace_##p(void* data, int64_t stride, int64_t count, int64_t distance);
#define PELX_DECLARE_CODELETS_TWO_PASS(code)     \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {   \
    PELX_DECLARE_2P_COLUMN(cdl_2p_nt_n8)         \
    PELX_DECLARE_2P_COLUMN(cdl_2p_nt_n16)        \
    PELX_DECLARE_2P_COLUMN(cdl_2p_nt_n32)        \
    PELX_DECLARE_2P_COLUMN(cdl_2p_nt_n64)        \
    PELX_DECLARE_2P_TWIDDLE(cdl_2p_tw_r16)       \
    PELX_DECLARE_2P_TWIDDLE(cdl_2p_tw_r32)       \
    PELX_DECLARE_2P_COLUMN(cdl_l168_nt_n12)      \
    PELX_DECLARE_2P_COLUMN(cdl_l168_nt_n12_tail) \
    PELX_DECLARE_2P_TWIDDLE(cdl_l168_tw_r14)     \
    PELX_DECLARE_BS(cdl_bs_nt_n8)                \
    PELX_DECLARE_BS(cdl_bs_nt_n16)               \
    PELX_DECLARE_BS(cdl_bs_nt_n8_scaled)         \
    PELX_DECLARE_BS(cdl_bs_nt_n16_scaled)        \
    PELX_DECLARE_BS(cdl_bs_tw_n8)                \
    PELX_DECLARE_BS(cdl_bs_tw_n16)               \
    PELX_DECLARE_BS_DIR(cdl_bs_nt_n64_d)         \
    PELX_DECLARE_BS_DIR(cdl_bs_nt_n64_scaled_d)  \
    PELX_DECLARE_BS_DIR(cdl_bs_nt_n128_s)        \
    PELX_DECLARE_BS_DIR(cdl_bs_nt_n128_scaled_s) \
    PELX_DECLARE_BS_DIR(cdl_bs_tw_r8_s)          \
    PELX_DECLARE_L96(d_fwd)                      \
    PELX_DECLARE_L96(d_bwd)                      \
    PELX_DECLARE_L96(s_fwd)                      \
    PELX_DECLARE_L96(s_bwd)                      \
  }
PELX_DECLARE_CODELETS_TWO_PASS(0)
PELX_DECLARE_CODELETS_TWO_PASS(2)
PELX_DECLARE_CODELETS_TWO_PASS(3)
PELX_DECLARE_CODELETS_TWO_PASS(4)
PELX_DECLARE_CODELETS_TWO_PASS(5)
PELX_DECLARE_CODELETS_TWO_PASS(6)
PELX_DECLARE_CODELETS_TWO_PASS(7)

#undef PELX_DECLARE_CODELETS_TWO_PASS
#undef PELX_DECLARE_BS
#undef PELX_DECLARE_BS_DIR
#undef PELX_DECLARE_BS_ONE
#undef PELX_DECLARE_L96
#undef PELX_DECLARE_2P_TWIDDLE
#undef PELX_DECLARE_2P_TWIDDLE_ONE
#undef PELX_DECLARE_2P_COLUMN
#undef PELX_DECLARE_CODELETS_REAL_RADIX
#undef PELX_DECLARE_CODELETS_SSE
#undef PELX_DECLARE_SSE_REAL_CODELETS
#undef PELX_DECLARE_SSE_CODELET
#undef PELX_DECLARE_CODELETS_TABLES
