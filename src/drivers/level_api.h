// The per-level operations of the compute drivers that level-neutral code
// reaches (white-box tests): declared once for every level, so
// pelx::l5::drv_exec_2d_cce_fwd_r_d is the AVX2 copy of
// drv_exec_2d_cce_fwd_r_d. The drivers' own sources include this header too:
// a definition whose return type disagrees fails to compile, and one whose
// parameters disagree leaves the declaration here undefined, so the tests
// that call it fail to build.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/levels.h"
#include "src/mv_engine/mve_records.h"

// A 2-D real stage (in, out, the two input and two output strides).
#define PELX_DECLARE_DRIVERS_REAL_STAGE(name)                                                   \
  int32_t name(void* in, void* out, const int64_t* is1, const int64_t* is2, const int64_t* os1, \
               const int64_t* os2, Descriptor* d, void* work);

#define PELX_DECLARE_DRIVERS_LEVEL(code)                                                                   \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                             \
    PELX_DECLARE_DRIVERS_REAL_STAGE(drv_exec_2d_packed_fwd_r_d)                                            \
    PELX_DECLARE_DRIVERS_REAL_STAGE(drv_exec_2d_packed_bwd_r_d)                                            \
    PELX_DECLARE_DRIVERS_REAL_STAGE(drv_exec_2d_packed_fwd_r_s)                                            \
    PELX_DECLARE_DRIVERS_REAL_STAGE(drv_exec_2d_packed_bwd_r_s)                                            \
    PELX_DECLARE_DRIVERS_REAL_STAGE(drv_exec_2d_cce_fwd_r_d)                                               \
    PELX_DECLARE_DRIVERS_REAL_STAGE(drv_exec_2d_cce_bwd_r_d)                                               \
    PELX_DECLARE_DRIVERS_REAL_STAGE(drv_exec_2d_cce_fwd_r_s)                                               \
    PELX_DECLARE_DRIVERS_REAL_STAGE(drv_exec_2d_cce_bwd_r_s)                                               \
    int32_t drv_exec_2d_r2c_rows_cols_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,     \
                                          const int64_t* os1, const int64_t* os2, void* row_buffer,        \
                                          Descriptor* d, void* work);                                      \
    int32_t drv_exec_2d_r2c_rows_cols_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,     \
                                          const int64_t* os1, const int64_t* os2, void* row_buffer,        \
                                          Descriptor* d, void* work);                                      \
    int32_t md_colpass_packed_d(const double* in, double* out, const int64_t* in_es, const int64_t* in_rs, \
                                const int64_t* out_es, const int64_t* out_rs, Descriptor* node,            \
                                DimComputeFn column_compute, double* buffer, void* work, int64_t in_first, \
                                int64_t out_first, int64_t pair_count);                                    \
    int32_t md_colpass_packed_s(const float* in, float* out, const int64_t* in_es, const int64_t* in_rs,   \
                                const int64_t* out_es, const int64_t* out_rs, Descriptor* node,            \
                                DimComputeFn column_compute, float* buffer, void* work, int64_t in_first,  \
                                int64_t out_first, int64_t pair_count);                                    \
    int32_t md_colpass_ce_d(const double* in, double* out, const int64_t* in_es, const int64_t* in_rs,     \
                            const int64_t* out_es, const int64_t* out_rs, Descriptor* node,                \
                            DimComputeFn column_compute, double* buffer, void* work, int64_t first,        \
                            int64_t lead, int64_t count);                                                  \
    int32_t md_colpass_ce_s(const float* in, float* out, const int64_t* in_es, const int64_t* in_rs,       \
                            const int64_t* out_es, const int64_t* out_rs, Descriptor* node,                \
                            DimComputeFn column_compute, float* buffer, void* work, int64_t first,         \
                            int64_t lead, int64_t count);                                                  \
    template <class T, int W>                                                                              \
    void md_colpass_gather(const T* block, const int64_t* stride, const int64_t* n, T* buffer);            \
    template <class T, int W>                                                                              \
    void md_colpass_scatter(T* block, const int64_t* stride, const int64_t* n, const T* buffer);           \
    void md_copy_complex_strided_d(const int64_t* n, const double* source, const int64_t* source_stride,   \
                                   double* destination, const int64_t* destination_stride);                \
    void md_copy_complex_strided_s(const int64_t* n, const float* source, const int64_t* source_stride,    \
                                   float* destination, const int64_t* destination_stride);                 \
    template <class T>                                                                                     \
    void md_colpass_column_gather(const T* src, int64_t row_stride, int64_t element_stride, int64_t m,     \
                                  T* buffer);                                                              \
    bool md_colpass_gathers_fit(int64_t row_stride, int64_t element_stride, int64_t rows);                 \
    void md_gather_strided(int64_t n, int64_t count, double* buffer, int64_t buffer_distance,              \
                           const double* source, int64_t stride, int64_t source_distance);                 \
    void md_gather_strided(int64_t n, int64_t count, float* buffer, int64_t buffer_distance,               \
                           const float* source, int64_t stride, int64_t source_distance);                  \
    void md_scatter_strided(int64_t n, int64_t count, const double* buffer, int64_t buffer_distance,       \
                            double* destination, int64_t stride, int64_t destination_distance);            \
    void md_scatter_strided(int64_t n, int64_t count, const float* buffer, int64_t buffer_distance,        \
                            float* destination, int64_t stride, int64_t destination_distance);             \
    void md_scale_complex(const int64_t* n, const double* scale, void* data, const int64_t* stride);       \
    void md_scale_complex(const int64_t* n, const float* scale, void* data, const int64_t* stride);        \
    void md_scale_real(const int64_t* n, const double* scale, double* data, const int64_t* stride);        \
    void md_scale_real(const int64_t* n, const float* scale, float* data, const int64_t* stride);          \
    template <class T>                                                                                     \
    int32_t md_batch_blocked_ip(void* data, int64_t stride, DimComputeFn transform, Descriptor* node,      \
                                int64_t count, int64_t distance, void* buffer, int32_t block_exponent,     \
                                void* argument);                                                           \
    template <class T>                                                                                     \
    int32_t md_batch_blocked_oop(const void* in, int64_t in_stride, void* out, int64_t out_stride,         \
                                 DimComputeFn transform, Descriptor* node, int64_t count,                  \
                                 int64_t in_distance, int64_t out_distance, void* buffer,                  \
                                 int32_t block_exponent, void* argument);                                  \
    template <class T>                                                                                     \
    int32_t md_batch_auto_ip(Descriptor* node, void* data, DimComputeFn transform, int64_t count,          \
                             void* argument);                                                              \
    template <class T>                                                                                     \
    int32_t md_batch_auto_oop(Descriptor* node, const void* in, void* out, DimComputeFn transform,         \
                              int64_t count, void* argument);                                              \
    int32_t md_c2c_ip_fwd_d(Descriptor* d, void* data, int64_t count, void* work);                         \
    int32_t md_c2c_ip_bwd_d(Descriptor* d, void* data, int64_t count, void* work);                         \
    int32_t md_c2c_oop_fwd_d(Descriptor* d, void* in, void* out, int64_t count, void* work);               \
    int32_t md_c2c_oop_bwd_d(Descriptor* d, void* in, void* out, int64_t count, void* work);               \
    int32_t md_c2c_ip_fwd_s(Descriptor* d, void* data, int64_t count, void* work);                         \
    int32_t md_c2c_ip_bwd_s(Descriptor* d, void* data, int64_t count, void* work);                         \
    int32_t md_c2c_oop_fwd_s(Descriptor* d, void* in, void* out, int64_t count, void* work);               \
    int32_t md_c2c_oop_bwd_s(Descriptor* d, void* in, void* out, int64_t count, void* work);               \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_DRIVERS_LEVEL)

// The multi-vector batch entries and the hand-over exist at the SSE4.2 level
// only. The entries: *count adjacent vectors of the node's length at its
// output stride, transformed in place at `in` by the plans of the node's
// engine record (chunks of the largest power of two the record's block limit
// allows, then one chunk per set bit of the rest), then every element at
// `out` multiplied by the node's scale of the direction unless it is 1.0.
// 1 when no workspace can be had and 3 when a plan slot one of the chunks
// needs holds no plan (both before any vector is touched); a failing plan
// run's status (earlier chunks stay transformed, nothing is scaled).
// md_batch_mve is their body with the engine's plan run given (white-box
// tests run it over a recording engine; *chunks_run counts the runs
// started); md_batch_blocked_ip_engine is md_batch_blocked_ip with the
// hand-over to an engine of the given plan runs.
namespace pelx::l3 {
int32_t md_batch_mve_fwd_d(void* in, void* out, Descriptor* node, const int64_t* count);
int32_t md_batch_mve_bwd_d(void* in, void* out, Descriptor* node, const int64_t* count);
int32_t md_batch_mve_fwd_s(void* in, void* out, Descriptor* node, const int64_t* count);
int32_t md_batch_mve_bwd_s(void* in, void* out, Descriptor* node, const int64_t* count);
using MvePlanRunFn = int32_t (*)(void* data, MveExecContext* context, void* plan);
template <class T>
int32_t md_batch_mve(void* in, void* out, Descriptor* node, const int64_t* count, bool forward,
                     MvePlanRunFn run, int64_t* chunks_run);
template <class T>
int32_t md_batch_blocked_ip_engine(void* data, int64_t stride, DimComputeFn transform, Descriptor* node,
                                   int64_t count, int64_t distance, int32_t block_exponent, void* argument,
                                   MvePlanRunFn fwd_run, MvePlanRunFn bwd_run);
}  // namespace pelx::l3

#undef PELX_DECLARE_DRIVERS_LEVEL

// The packed real transforms: entries, batched routine, block and strided
// copies, the per-dimension complex plan.
#define PELX_DECLARE_REAL_PACKED_LEVEL(code)                                                                 \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                               \
    void md_gather_strided_d(int64_t n, int64_t count, double* buffer, int64_t buffer_distance,              \
                             const double* source, int64_t stride, int64_t source_distance);                 \
    void md_gather_strided_s(int64_t n, int64_t count, float* buffer, int64_t buffer_distance,               \
                             const float* source, int64_t stride, int64_t source_distance);                  \
    void md_scatter_strided_d(int64_t n, int64_t count, const double* buffer, int64_t buffer_distance,       \
                              double* destination, int64_t stride, int64_t destination_distance);            \
    void md_scatter_strided_s(int64_t n, int64_t count, const float* buffer, int64_t buffer_distance,        \
                              float* destination, int64_t stride, int64_t destination_distance);             \
    void md_copy_real_strided_d(const int64_t* n, const double* source, const int64_t* source_stride,        \
                                double* destination, const int64_t* destination_stride);                     \
    int32_t md_batch_real_packed_d(Descriptor* d, double* in, double* out, DimComputeFn transform,           \
                                   int32_t direction, int64_t count, void* work);                            \
    int32_t md_batch_real_packed_s(Descriptor* d, float* in, float* out, DimComputeFn transform,             \
                                   int32_t direction, int64_t count, void* work);                            \
    template <class T>                                                                                       \
    int32_t md_batch_real_packed_kernel(T* in, int64_t in_stride, T* out, int64_t out_stride,                \
                                        DimComputeFn transform, Descriptor* d, int64_t count,                \
                                        int64_t in_distance, int64_t out_distance, int32_t direction,        \
                                        T* buffer, int32_t exponent, void* work);                            \
    template <class T, int W>                                                                                \
    void md_batch_real_gather(T* p, const int64_t* stride, const int64_t* count, int64_t pitch, T* buffer);  \
    template <class T, int W>                                                                                \
    void md_batch_real_scatter(T* p, const int64_t* stride, const int64_t* count, int64_t pitch, T* buffer); \
    int32_t md_real_oop_fwd_packed_d(Descriptor* d, void* in, void* out, int64_t count, void* work);         \
    int32_t md_real_oop_bwd_packed_d(Descriptor* d, void* in, void* out, int64_t count, void* work);         \
    int32_t md_real_ip_fwd_packed_d(Descriptor* d, void* data, int64_t count, void* work);                   \
    int32_t md_real_ip_bwd_packed_d(Descriptor* d, void* data, int64_t count, void* work);                   \
    int32_t md_real_oop_fwd_packed_s(Descriptor* d, void* in, void* out, int64_t count, void* work);         \
    int32_t md_real_oop_bwd_packed_s(Descriptor* d, void* in, void* out, int64_t count, void* work);         \
    int32_t md_real_ip_fwd_packed_s(Descriptor* d, void* data, int64_t count, void* work);                   \
    int32_t md_real_ip_bwd_packed_s(Descriptor* d, void* data, int64_t count, void* work);                   \
    int32_t md_real_plan_dim_d(Descriptor* node, Descriptor* d);                                             \
    int32_t md_real_plan_dim_s(Descriptor* node, Descriptor* d);                                             \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_REAL_PACKED_LEVEL)

#undef PELX_DECLARE_REAL_PACKED_LEVEL
#undef PELX_DECLARE_DRIVERS_REAL_STAGE
