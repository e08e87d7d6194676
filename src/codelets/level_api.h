// The per-level small codelets that level-neutral code reaches (white-box
// tests): declared once for every level that has them, so
// pelx::l2::cdl_small_c2c_n2_s_fwd is the SSSE3 copy of
// cdl_small_c2c_n2_s_fwd. The codelets' own sources include this header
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
#define PELX_DECLARE_CODELETS_SSE(code)                                                \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                         \
    int32_t cdl_small_c2c_n2_s_fwd(void* in, void* out, Descriptor* node, void* work); \
    int32_t cdl_small_c2c_n2_s_bwd(void* in, void* out, Descriptor* node, void* work); \
    int32_t cdl_small_c2c_n4_s_fwd(void* in, void* out, Descriptor* node, void* work); \
    int32_t cdl_small_c2c_n4_s_bwd(void* in, void* out, Descriptor* node, void* work); \
    template <class T>                                                                 \
    DimComputeFn md_sse_real_codelet(int64_t n, bool forward);                         \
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
#undef PELX_DECLARE_CODELETS_TABLES
