// The per-level small codelets that level-neutral code reaches (white-box
// tests): declared once for every level that has them, so
// pelx::l2::md_sse_cplx_codelet_n2_fwd_s is the SSSE3 copy of
// md_sse_cplx_codelet_n2_fwd_s. The codelets' own sources include this header
// too: a definition whose return type disagrees fails to compile, and one
// whose parameters disagree leaves the declaration here undefined, so the
// tests that call it fail to build.
#pragma once

#include <cstdint>

#include "src/codelets/real_radix_table.h"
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

#undef PELX_DECLARE_CODELETS_REAL_RADIX
#undef PELX_DECLARE_CODELETS_SSE
#undef PELX_DECLARE_SSE_REAL_CODELETS
#undef PELX_DECLARE_SSE_CODELET
#undef PELX_DECLARE_CODELETS_TABLES
