// The per-level entries and stages of the real transforms in conjugate-even
// complex storage that level-neutral code reaches (white-box tests): declared
// once for every level, so pelx::l5::md_real_oop_fwd_cplx_d is the AVX2
// copy. The drivers' own source includes this header too, so a declaration
// that disagrees with its definition fails to build.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/levels.h"

#define PELX_DECLARE_REAL_CE_ENTRY(name) \
  int32_t name(Descriptor* d, void* in, void* out, int64_t count, void* work);
#define PELX_DECLARE_REAL_CE_BATCH(name) \
  int32_t name(Descriptor* d, void* in, void* out, DimComputeFn compute, int64_t count, void* work);
#define PELX_DECLARE_REAL_CE_PLANES(name) \
  int32_t name(void* in, void* out, const int64_t* outer, Descriptor* layout, void* work);
#define PELX_DECLARE_REAL_CE_FWD_COLS(name)                                              \
  int32_t name(void* data, const int64_t* outer, const int64_t* dim, Descriptor* layout, \
               DimComputeFn compute, Descriptor* node, void* work);
#define PELX_DECLARE_REAL_CE_BWD_COLS(name)                                                         \
  int32_t name(void* in, void* out, const int64_t* outer, const int64_t* dim, DimComputeFn compute, \
               Descriptor* layout, Descriptor* node, void* work);
#define PELX_DECLARE_REAL_CE_COLS_BATCH(name)                                                    \
  int32_t name(void* in, void* out, int64_t in_stride, int64_t out_stride, DimComputeFn compute, \
               Descriptor* node, int64_t count, int64_t in_distance, int32_t block_exponent, void* work);

#define PELX_DECLARE_REAL_CE_LEVEL(code)                      \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                \
    PELX_DECLARE_REAL_CE_ENTRY(md_real_oop_fwd_cplx_d)        \
    PELX_DECLARE_REAL_CE_ENTRY(md_real_oop_bwd_cplx_d)        \
    PELX_DECLARE_REAL_CE_ENTRY(md_real_ip_fwd_cplx_d)         \
    PELX_DECLARE_REAL_CE_ENTRY(md_real_ip_bwd_cplx_d)         \
    PELX_DECLARE_REAL_CE_ENTRY(md_real_oop_fwd_cplx_s)        \
    PELX_DECLARE_REAL_CE_ENTRY(md_real_oop_bwd_cplx_s)        \
    PELX_DECLARE_REAL_CE_ENTRY(md_real_ip_fwd_cplx_s)         \
    PELX_DECLARE_REAL_CE_ENTRY(md_real_ip_bwd_cplx_s)         \
    PELX_DECLARE_REAL_CE_BATCH(md_real_batch1d_fwd_cplx_d)    \
    PELX_DECLARE_REAL_CE_BATCH(md_real_batch1d_bwd_cplx_d)    \
    PELX_DECLARE_REAL_CE_BATCH(md_real_batch1d_fwd_cplx_s)    \
    PELX_DECLARE_REAL_CE_BATCH(md_real_batch1d_bwd_cplx_s)    \
    PELX_DECLARE_REAL_CE_PLANES(md_real_fwd_planes_d)         \
    PELX_DECLARE_REAL_CE_PLANES(md_real_bwd_planes_d)         \
    PELX_DECLARE_REAL_CE_PLANES(md_real_fwd_planes_s)         \
    PELX_DECLARE_REAL_CE_PLANES(md_real_bwd_planes_s)         \
    PELX_DECLARE_REAL_CE_FWD_COLS(md_real_fwd_cols_d)         \
    PELX_DECLARE_REAL_CE_FWD_COLS(md_real_fwd_cols_s)         \
    PELX_DECLARE_REAL_CE_BWD_COLS(md_real_bwd_cols_d)         \
    PELX_DECLARE_REAL_CE_BWD_COLS(md_real_bwd_cols_s)         \
    PELX_DECLARE_REAL_CE_COLS_BATCH(md_real_cols_oop_batch_d) \
    PELX_DECLARE_REAL_CE_COLS_BATCH(md_real_cols_oop_batch_s) \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_REAL_CE_LEVEL)

#undef PELX_DECLARE_REAL_CE_LEVEL
#undef PELX_DECLARE_REAL_CE_COLS_BATCH
#undef PELX_DECLARE_REAL_CE_BWD_COLS
#undef PELX_DECLARE_REAL_CE_FWD_COLS
#undef PELX_DECLARE_REAL_CE_PLANES
#undef PELX_DECLARE_REAL_CE_BATCH
#undef PELX_DECLARE_REAL_CE_ENTRY
