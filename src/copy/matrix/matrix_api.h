// The complex matrix copy: alpha * op(A) for op a copy, a transposition, a
// conjugation or a conjugate transposition, in place or into a separate
// destination, in double (_d) and single (_s) precision, once per level.
//
// Counts, leading dimensions and element strides are in complex elements.
// The ordering letter ('R' row-major, 'C' column-major) and the
// transposition letter ('N', 'T', 'R' conjugate, 'C' conjugate transpose)
// match after clearing bit 5; the kernels see a matrix as lines (rows for
// 'R', columns for 'C') of a line length, lines a leading dimension apart.
//
// alpha: in double precision a pointer to one complex double, in single
// precision the complex float itself. Every routine reads it once, before it
// writes anything.
#pragma once

#include <cstdint>

#include "src/level/levels.h"

namespace pelx {

// A complex float by value: one 8-byte argument, real part in the low half.
struct CopyAlphaS {
  float re, im;
};

// The process-wide out-of-place copy dispatcher: the selector of the
// process's level, resolved on the first call and cached. Arguments as the
// selectors below (ordering, letter, rows, cols, alpha, source, lda, source
// element stride, destination, ldb, destination element stride).
void desc_run_copy_transpose_d(char ordering, char letter, uint64_t rows, uint64_t cols, const double* alpha,
                               const double* src, int64_t lda, int64_t sa, double* dst, int64_t ldb,
                               int64_t sb);
void desc_run_copy_transpose_s(char ordering, char letter, uint64_t rows, uint64_t cols, CopyAlphaS alpha,
                               const float* src, int64_t lda, int64_t sa, float* dst, int64_t ldb,
                               int64_t sb);
void desc_dispatch_copy_transpose_d(char ordering, char letter, uint64_t rows, uint64_t cols,
                                    const double* alpha, const double* src, int64_t lda, int64_t sa,
                                    double* dst, int64_t ldb, int64_t sb);
void desc_dispatch_copy_transpose_s(char ordering, char letter, uint64_t rows, uint64_t cols,
                                    CopyAlphaS alpha, const float* src, int64_t lda, int64_t sa, float* dst,
                                    int64_t ldb, int64_t sb);

}  // namespace pelx

// Every level's routines, so that level-neutral code (the dispatcher, the
// tests) can name pelx::l5::copy_matrix_ip_d and the like.
#define PELX_DECLARE_COPY_MATRIX_LEVEL(code)                                                               \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                             \
    /* Front ends. */                                                                                      \
    void copy_matrix_ip_d(char ordering, char letter, uint64_t rows, uint64_t cols, const double* alpha,   \
                          double* data, uint64_t lda, uint64_t ldb);                                       \
    void copy_matrix_ip_s(char ordering, char letter, uint64_t rows, uint64_t cols, CopyAlphaS alpha,      \
                          float* data, uint64_t lda, uint64_t ldb);                                        \
    void copy_matrix_oop_d(char ordering, char letter, uint64_t rows, uint64_t cols, const double* alpha,  \
                           const double* src, int64_t lda, double* dst, int64_t ldb);                      \
    void copy_matrix_oop_s(char ordering, char letter, uint64_t rows, uint64_t cols, CopyAlphaS alpha,     \
                           const float* src, int64_t lda, float* dst, int64_t ldb);                        \
    void copy_matrix_oop_select_d(char ordering, char letter, uint64_t rows, uint64_t cols,                \
                                  const double* alpha, const double* src, int64_t lda, int64_t sa,         \
                                  double* dst, int64_t ldb, int64_t sb);                                   \
    void copy_matrix_oop_select_s(char ordering, char letter, uint64_t rows, uint64_t cols,                \
                                  CopyAlphaS alpha, const float* src, int64_t lda, int64_t sa, float* dst, \
                                  int64_t ldb, int64_t sb);                                                \
    /* Out-of-place kernels: m lines of n elements; 'T' and 'C' write (j, i). */                           \
    void copy_matrix_n_d(uint64_t m, uint64_t n, const double* alpha, const double* src, int64_t lda,      \
                         int64_t sa, double* dst, int64_t ldb, int64_t sb);                                \
    void copy_matrix_t_d(uint64_t m, uint64_t n, const double* alpha, const double* src, int64_t lda,      \
                         int64_t sa, double* dst, int64_t ldb, int64_t sb);                                \
    void copy_matrix_r_d(uint64_t m, uint64_t n, const double* alpha, const double* src, int64_t lda,      \
                         int64_t sa, double* dst, int64_t ldb, int64_t sb);                                \
    void copy_matrix_c_d(uint64_t m, uint64_t n, const double* alpha, const double* src, int64_t lda,      \
                         int64_t sa, double* dst, int64_t ldb, int64_t sb);                                \
    void copy_matrix_n_s(uint64_t m, uint64_t n, CopyAlphaS alpha, const float* src, int64_t lda,          \
                         int64_t sa, float* dst, int64_t ldb, int64_t sb);                                 \
    void copy_matrix_t_s(uint64_t m, uint64_t n, CopyAlphaS alpha, const float* src, int64_t lda,          \
                         int64_t sa, float* dst, int64_t ldb, int64_t sb);                                 \
    void copy_matrix_r_s(uint64_t m, uint64_t n, CopyAlphaS alpha, const float* src, int64_t lda,          \
                         int64_t sa, float* dst, int64_t ldb, int64_t sb);                                 \
    void copy_matrix_c_s(uint64_t m, uint64_t n, CopyAlphaS alpha, const float* src, int64_t lda,          \
                         int64_t sa, float* dst, int64_t ldb, int64_t sb);                                 \
    /* The guarded byte copy: nothing copied unless both pointers are set and */                           \
    /* 0 < count <= capacity. */                                                                           \
    void copy_checked_memcpy(void* dst, uint64_t capacity, const void* src, uint64_t count);               \
    /* In-place kernels: general (m lines of n, lda -> ldb) and square forms. */                           \
    void copy_matrix_ip_n_d(uint64_t m, uint64_t n, const double* alpha, double* data, uint64_t lda,       \
                            uint64_t ldb);                                                                 \
    void copy_matrix_ip_r_d(uint64_t m, uint64_t n, const double* alpha, double* data, uint64_t lda,       \
                            uint64_t ldb);                                                                 \
    void copy_matrix_ip_t_d(uint64_t m, uint64_t n, const double* alpha, double* data, uint64_t lda,       \
                            uint64_t ldb);                                                                 \
    void copy_matrix_ip_c_d(uint64_t m, uint64_t n, const double* alpha, double* data, uint64_t lda,       \
                            uint64_t ldb);                                                                 \
    void copy_matrix_ip_n_sq_d(uint64_t n, const double* alpha, double* data);                             \
    void copy_matrix_ip_r_sq_d(uint64_t n, const double* alpha, double* data);                             \
    void copy_matrix_ip_c_sq_d(uint64_t n, const double* alpha, double* data);                             \
    void copy_matrix_ip_t_sq_d(uint64_t n, const double* alpha, double* data, uint64_t ld);                \
    void copy_matrix_ip_n_s(uint64_t m, uint64_t n, CopyAlphaS alpha, float* data, uint64_t lda,           \
                            uint64_t ldb);                                                                 \
    void copy_matrix_ip_r_s(uint64_t m, uint64_t n, CopyAlphaS alpha, float* data, uint64_t lda,           \
                            uint64_t ldb);                                                                 \
    void copy_matrix_ip_t_s(uint64_t m, uint64_t n, CopyAlphaS alpha, float* data, uint64_t lda,           \
                            uint64_t ldb);                                                                 \
    void copy_matrix_ip_c_s(uint64_t m, uint64_t n, CopyAlphaS alpha, float* data, uint64_t lda,           \
                            uint64_t ldb);                                                                 \
    void copy_matrix_ip_n_sq_s(uint64_t n, CopyAlphaS alpha, float* data);                                 \
    void copy_matrix_ip_r_sq_s(uint64_t n, CopyAlphaS alpha, float* data);                                 \
    void copy_matrix_ip_c_sq_s(uint64_t n, CopyAlphaS alpha, float* data);                                 \
    void copy_matrix_ip_t_sq_s(uint64_t n, CopyAlphaS alpha, float* data, uint64_t ld);                    \
    /* The square transposition engine: 0 done, 6 declined with nothing */                                 \
    /* touched; and its block-line body for thread t of T (whole blocks only). */                          \
    int32_t copy_matrix_transpose_sq_d(double* data, uint64_t n, uint64_t ld);                             \
    int32_t copy_matrix_transpose_sq_s(float* data, uint64_t n, uint64_t ld);                              \
    void copy_matrix_transpose_sq_body_d(uint64_t n, double* data, uint64_t ld, int32_t t, int32_t T);     \
    void copy_matrix_transpose_sq_body_s(uint64_t n, float* data, uint64_t ld, int32_t t, int32_t T);      \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_COPY_MATRIX_LEVEL)
#undef PELX_DECLARE_COPY_MATRIX_LEVEL
