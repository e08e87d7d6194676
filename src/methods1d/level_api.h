// The one-dimensional methods as level-neutral code (white-box tests) sees
// them: each level's entries and thread shares, declared once for every
// level, so pelx::l5::m1d_n96_entry_d is the AVX2 copy of the length-96
// method.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/levels.h"
#include "src/methods1d/m1d_range.h"

#define PELX_DECLARE_METHODS1D_LEVEL(code)                                            \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                        \
    extern const BackendEntry m1d_bluestein_entry_d, m1d_bluestein_entry_s;           \
    extern const BackendEntry m1d_bluestein_real_entry_d, m1d_bluestein_real_entry_s; \
    extern const BackendEntry m1d_prim_entry_d, m1d_prim_entry_s;                     \
    extern const BackendEntry m1d_batchloop_entry_d, m1d_batchloop_entry_s;           \
    extern const BackendEntry m1d_n96_entry_d, m1d_n96_entry_s;                       \
    extern const BackendEntry m1d_n168_entry_d, m1d_n168_entry_s;                     \
    extern const BackendEntry m1d_pow2_twopass_entry_d, m1d_pow2_twopass_entry_s;     \
    extern const BackendEntry m1d_small_batch_entry_d, m1d_small_batch_entry_s;       \
    extern const BackendEntry m1d_real_large_entry_d, m1d_real_large_entry_s;         \
    int32_t m1d_dim_entry_fwd(void* in, void* out, Descriptor* node, void* work);     \
    int32_t m1d_dim_entry_bwd(void* in, void* out, Descriptor* node, void* work);     \
    M1dRange m1d_block_split(int64_t thread, int64_t threads, int64_t c, int64_t b);  \
    M1dRange m1d_even_split(int64_t thread, int64_t threads, int64_t c);              \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_METHODS1D_LEVEL)
#undef PELX_DECLARE_METHODS1D_LEVEL

// The methods of the AVX-class levels only.
#define PELX_DECLARE_METHODS1D_AVX_CLASS(code)                                \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                \
    extern const BackendEntry m1d_real_batch_entry_d, m1d_real_batch_entry_s; \
  }
PELX_DECLARE_METHODS1D_AVX_CLASS(4)
PELX_DECLARE_METHODS1D_AVX_CLASS(5)
PELX_DECLARE_METHODS1D_AVX_CLASS(6)
PELX_DECLARE_METHODS1D_AVX_CLASS(7)
#undef PELX_DECLARE_METHODS1D_AVX_CLASS
