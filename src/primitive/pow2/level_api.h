// The per-level operations of the power-of-two engine that level-neutral code
// reaches (white-box tests): declared once for every level, so
// pelx::l5::prim_p2_init_c is the AVX2 copy of prim_p2_init_c. The engine's
// own sources include this header too (through pow2_kernels.h): a definition
// whose return type disagrees fails to compile, and one whose parameters
// disagree leaves the declaration here undefined, so the tests that call it
// fail to build. The spec records are only named here: their layout is each
// level's own (prim_spec.h).
#pragma once

#include <cstdint>

#include "src/level/levels.h"
#include "src/primitive/spec_records.h"

// The spec calls and table builders of one precision (Spec its record).
#define PELX_DECLARE_POW2_PREC(T, Spec)                                                                   \
  int32_t prim_p2_init_c(Spec** out, int32_t order, int32_t flag, int32_t hint);                          \
  int32_t prim_p2_init_split(Spec** out, int32_t order, int32_t flag, int32_t hint);                      \
  int32_t prim_p2_init_r(Spec** out, int32_t order, int32_t flag, int32_t hint);                          \
  int32_t prim_p2_get_size_c(const Spec* spec, int32_t* size);                                            \
  int32_t prim_p2_get_size_split(const Spec* spec, int32_t* size);                                        \
  int32_t prim_p2_get_size_r(const Spec* spec, int32_t* size);                                            \
  int32_t prim_p2_free_c(Spec* spec);                                                                     \
  int32_t prim_p2_free_split(Spec* spec);                                                                 \
  int32_t prim_p2_free_r(Spec* spec);                                                                     \
  int32_t prim_p2_exec_c_fwd(const T* in, T* out, const Spec* spec, void* work);                          \
  int32_t prim_p2_exec_c_bwd(const T* in, T* out, const Spec* spec, void* work);                          \
  int32_t prim_p2_exec_split_fwd(const T* in_re, const T* in_im, T* out_re, T* out_im, const Spec* spec,  \
                                 void* work);                                                             \
  int32_t prim_p2_exec_split_bwd(const T* in_re, const T* in_im, T* out_re, T* out_im, const Spec* spec,  \
                                 void* work);                                                             \
  int32_t prim_p2_exec_r_fwd(const T* in, T* out, const Spec* spec, void* work);                          \
  int32_t prim_p2_exec_r_bwd_perm(const T* in, T* out, const Spec* spec, void* work);                     \
  int32_t prim_p2_exec_r_bwd_ccs(const T* in, T* out, const Spec* spec, void* work);                      \
  void* pow2_build_twiddles(int32_t order, const T* sine, int32_t sine_order, void* dest);                \
  void* pow2_build_large_tables(Spec* spec, int32_t order, const T* sine, int32_t sine_order, void* area, \
                                void* scratch);

#define PELX_DECLARE_POW2_LEVEL(code)                                                          \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                 \
    PELX_DECLARE_POW2_PREC(double, Pow2Spec)                                                   \
    PELX_DECLARE_POW2_PREC(float, Pow2SpecS)                                                   \
    template <class T>                                                                         \
    void pow2_compute_large_sizes(int32_t order, int64_t* table_bytes, int64_t* scratch_bytes, \
                                  int64_t* work_bytes);                                        \
    template <class T>                                                                         \
    void pow2_compute_level_sizes(int32_t order, int64_t* table_bytes, int64_t* scratch_bytes, \
                                  int64_t* work_bytes);                                        \
    void* pow2_build_bitrev_table(int32_t order, void* dest);                                  \
    void* pow2_build_swap_pairs(int32_t order, void* dest);                                    \
    void* pow2_build_swap_pairs(int32_t order, int32_t b, void* dest);                         \
    void pow2_bitrev_inplace_e4(void* data, int32_t n, const int32_t* table);                  \
    void pow2_bitrev_inplace_e8(void* data, int32_t n, const int32_t* table);                  \
    void pow2_bitrev_inplace_e16(void* data, int32_t n, const int32_t* table);                 \
    void pow2_bitrev_copy_e4(const void* src, void* dst, int32_t n, const int32_t* table);     \
    void pow2_bitrev_copy_e8(const void* src, void* dst, int32_t n, const int32_t* table);     \
    void pow2_bitrev_copy_e16(const void* src, void* dst, int32_t n, const int32_t* table);    \
  }

// The 128-bit and 256-bit levels' own bit reversals and block moves.
#define PELX_DECLARE_POW2_BLOCKED(code)                                                                    \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                             \
    void pow2_bitrev_inplace_e8_d(void* data, int32_t n, const int32_t* table);                            \
    void pow2_bitrev_copy_e8_d(const void* src, void* dst, int32_t n, const int32_t* table);               \
    void pow2_bitrev_tile_e4(void* data, int32_t n, const int32_t* list);                                  \
    void pow2_bitrev_tile_e8(void* data, int32_t n, const int32_t* list);                                  \
    void pow2_bitrev_tile_e16(void* data, int32_t n, const int32_t* list);                                 \
    void pow2_bitrev_tile_e8_d(void* data, int32_t n, const int32_t* list);                                \
    void pow2_bitrev_swap_inplace_e4(void* data, int32_t n, const int32_t* list);                          \
    void pow2_bitrev_swap_inplace_e8(void* data, int32_t n, const int32_t* list);                          \
    void pow2_bitrev_swap_copy_e4(const void* src, void* dst, int32_t n, const int32_t* list);             \
    void pow2_bitrev_swap_copy_e8(const void* src, void* dst, int32_t n, const int32_t* list);             \
    void pow2_gather_block(const double* data, double* buffer, int32_t S, int32_t R, int32_t L);           \
    void pow2_gather_block(const float* data, float* buffer, int32_t S, int32_t R, int32_t L);             \
    void pow2_scatter_block(double* data, const double* buffer, int32_t S, int32_t R, int32_t L,           \
                            int32_t interleave);                                                           \
    void pow2_scatter_block(float* data, const float* buffer, int32_t S, int32_t R, int32_t L,             \
                            int32_t interleave);                                                           \
    void pow2_gather_block_split(const double* re, const double* im, double* buffer, int32_t S, int32_t R, \
                                 int32_t L);                                                               \
    void pow2_gather_block_split(const float* re, const float* im, float* buffer, int32_t S, int32_t R,    \
                                 int32_t L);                                                               \
    void pow2_scatter_block_split(double* re, double* im, const double* buffer, int32_t S, int32_t R,      \
                                  int32_t L);                                                              \
    void pow2_scatter_block_split(float* re, float* im, const float* buffer, int32_t S, int32_t R,         \
                                  int32_t L);                                                              \
    void pow2_large_row_fwd(double* data, int64_t e, const double* twiddles, void* work,                   \
                            int32_t interleave);                                                           \
    void pow2_large_row_bwd(double* data, int64_t e, const double* twiddles, void* work,                   \
                            int32_t interleave);                                                           \
    void pow2_large_row_split_fwd(double* re, double* im, int64_t e, const double* twiddles, void* work);  \
    void pow2_large_row_split_bwd(double* re, double* im, int64_t e, const double* twiddles, void* work);  \
    void pow2_large_column_fwd(float* data, int64_t n, const float* twiddles, void* work,                  \
                               int32_t interleave);                                                        \
    void pow2_large_column_bwd(float* data, int64_t n, const float* twiddles, void* work,                  \
                               int32_t interleave);                                                        \
    void pow2_large_column_split_fwd(float* re, float* im, int64_t n, const float* twiddles, void* work);  \
    void pow2_large_column_split_bwd(float* re, float* im, int64_t n, const float* twiddles, void* work);  \
  }

// The block kernels of the AVX-512 levels' out-of-cache transforms.
#define PELX_DECLARE_POW2_WIDE(code)                                                                      \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                            \
    void pow2_block_fwd(double* data, int64_t n, const double* twiddles, void* work);                     \
    void pow2_block_bwd(double* data, int64_t n, const double* twiddles, void* work);                     \
    void pow2_block_split_fwd(double* re, double* im, int64_t n, const double* twiddles, void* work);     \
    void pow2_block_split_bwd(double* re, double* im, int64_t n, const double* twiddles, void* work);     \
    void pow2_large_first_pass(float* data, int64_t n, const float* twiddles, void* work);                \
    void pow2_large_first_pass_bwd(float* data, int64_t n, const float* twiddles, void* work);            \
    void pow2_large_first_pass_split(float* re, float* im, int64_t n, const float* twiddles, void* work); \
    void pow2_large_first_pass_split_bwd(float* re, float* im, int64_t n, const float* twiddles,          \
                                         void* work);                                                     \
  }

// The cache-descriptor table of the SSE levels.
#define PELX_DECLARE_POW2_SSE(code)                     \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {          \
    extern const uint8_t pow2_cache_descriptor_table[]; \
  }

// The radix-8 column kernels and last passes of the SSE levels, which no
// driver calls (pow2_radix8_columns.cpp).
#define PELX_DECLARE_POW2_R8_PREC(T)                                                                     \
  void pow2_r8_columns_fwd(const T* src, T* dst, int64_t n, const T* twiddles, const int32_t* bitrev,    \
                           void* work);                                                                  \
  void pow2_r8_columns_bwd(const T* src, T* dst, int64_t n, const T* twiddles, const int32_t* bitrev,    \
                           void* work);                                                                  \
  void pow2_r8_columns_split_fwd(const T* src_re, const T* src_im, T* dst, int64_t n, const T* twiddles, \
                                 const int32_t* bitrev);                                                 \
  void pow2_r8_columns_split_bwd(const T* src_re, const T* src_im, T* dst, int64_t n, const T* twiddles, \
                                 const int32_t* bitrev);                                                 \
  void pow2_r8_last_pass_fwd(const T* src, T* dst, int64_t f, int64_t count, const T* twiddles);         \
  void pow2_r8_last_pass_bwd(const T* src, T* dst, int64_t f, int64_t count, const T* twiddles);         \
  void pow2_r8_last_pass_split_fwd(const T* src, T* dst_re, T* dst_im, int64_t f, int32_t count,         \
                                   const T* twiddles);                                                   \
  void pow2_r8_last_pass_split_bwd(const T* src, T* dst_re, T* dst_im, int64_t f, int32_t count,         \
                                   const T* twiddles);
#define PELX_DECLARE_POW2_R8(code)             \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) { \
    PELX_DECLARE_POW2_R8_PREC(double)          \
    PELX_DECLARE_POW2_R8_PREC(float)           \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_POW2_LEVEL)
PELX_DECLARE_POW2_BLOCKED(0)
PELX_DECLARE_POW2_BLOCKED(2)
PELX_DECLARE_POW2_BLOCKED(3)
PELX_DECLARE_POW2_BLOCKED(4)
PELX_DECLARE_POW2_BLOCKED(5)
PELX_DECLARE_POW2_WIDE(6)
PELX_DECLARE_POW2_WIDE(7)
PELX_DECLARE_POW2_SSE(0)
PELX_DECLARE_POW2_SSE(2)
PELX_DECLARE_POW2_SSE(3)
PELX_DECLARE_POW2_R8(0)
PELX_DECLARE_POW2_R8(2)
PELX_DECLARE_POW2_R8(3)

#undef PELX_DECLARE_POW2_R8
#undef PELX_DECLARE_POW2_R8_PREC
#undef PELX_DECLARE_POW2_SSE
#undef PELX_DECLARE_POW2_WIDE
#undef PELX_DECLARE_POW2_BLOCKED
#undef PELX_DECLARE_POW2_LEVEL
#undef PELX_DECLARE_POW2_PREC
