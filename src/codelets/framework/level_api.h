// The per-level framework codelet tables and generated members that
// level-neutral code reaches (white-box tests): declared once for every
// level, so pelx::l5::prim_codelets_d is the AVX2 table. The sources that
// define them include this header too, so a declaration here that disagrees
// with its definition fails to build.
#pragma once

#include "src/level/levels.h"
#include "src/primitive/codelet_table_types.h"

#define PELX_DECLARE_FRAMEWORK_N12(T, p)                                                          \
  void cdl_fw_c2c_n1_##p(const T* in, T* out);                                                    \
  void cdl_fw_c2c_n1_scaled_##p(const T* in, T* out, T scale);                                    \
  void cdl_fw_c2c_n2_##p(const T* in, T* out);                                                    \
  void cdl_fw_c2c_n2_scaled_##p(const T* in, T* out, T scale);                                    \
  void cdl_fw_split_n1_##p(const T* re_in, const T* im_in, T* re_out, T* im_out);                 \
  void cdl_fw_split_n1_scaled_##p(const T* re_in, const T* im_in, T* re_out, T* im_out, T scale); \
  void cdl_fw_split_n2_##p(const T* re_in, const T* im_in, T* re_out, T* im_out);                 \
  void cdl_fw_split_n2_scaled_##p(const T* re_in, const T* im_in, T* re_out, T* im_out, T scale); \
  void cdl_fw_real_n1_##p(const T* in, T* out);                                                   \
  void cdl_fw_real_n1_scaled_##p(const T* in, T* out, T scale);                                   \
  void cdl_fw_real_n2_##p(const T* in, T* out);                                                   \
  void cdl_fw_real_n2_scaled_##p(const T* in, T* out, T scale);
#define PELX_DECLARE_FRAMEWORK_SPLIT_N4(T, p)                                                         \
  void cdl_fw_split_n4_fwd_##p(const T* re_in, const T* im_in, T* re_out, T* im_out);                 \
  void cdl_fw_split_n4_bwd_##p(const T* re_in, const T* im_in, T* re_out, T* im_out);                 \
  void cdl_fw_split_n4_fwd_scaled_##p(const T* re_in, const T* im_in, T* re_out, T* im_out, T scale); \
  void cdl_fw_split_n4_bwd_scaled_##p(const T* re_in, const T* im_in, T* re_out, T* im_out, T scale);

#define PELX_DECLARE_FRAMEWORK_TABLES(code)                                             \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                          \
    extern const PrimCodeletTable<double> prim_codelets_d;                              \
    extern const PrimCodeletTable<float> prim_codelets_s;                               \
    extern const Pow2CodeletTable<double, pow2_codelet_orders_d(code)> pow2_codelets_d; \
    extern const Pow2CodeletTable<float, pow2_codelet_orders_s(code)> pow2_codelets_s;  \
    PELX_DECLARE_FRAMEWORK_N12(double, d)                                               \
    PELX_DECLARE_FRAMEWORK_N12(float, s)                                                \
  }
#define PELX_DECLARE_FRAMEWORK_ROWS(code)                      \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                 \
    extern const CodeletTable<double> codelet_rows_c2c_fwd_d;  \
    extern const CodeletTable<double> codelet_rows_c2c_bwd_d;  \
    extern const CodeletTable<float> codelet_rows_c2c_fwd_s;   \
    extern const CodeletTable<float> codelet_rows_c2c_bwd_s;   \
    extern const CodeletTable<double> codelet_rows_real_fwd_d; \
    extern const CodeletTable<double> codelet_rows_real_bwd_d; \
    extern const CodeletTable<float> codelet_rows_real_fwd_s;  \
    extern const CodeletTable<float> codelet_rows_real_bwd_s;  \
  }
#define PELX_DECLARE_FRAMEWORK_UP_TO_AVX2(code) \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {  \
    PELX_DECLARE_FRAMEWORK_SPLIT_N4(double, d)  \
    PELX_DECLARE_FRAMEWORK_SPLIT_N4(float, s)   \
  }

PELX_DECLARE_FRAMEWORK_TABLES(0)
PELX_DECLARE_FRAMEWORK_TABLES(2)
PELX_DECLARE_FRAMEWORK_TABLES(3)
PELX_DECLARE_FRAMEWORK_TABLES(4)
PELX_DECLARE_FRAMEWORK_TABLES(5)
PELX_DECLARE_FRAMEWORK_TABLES(6)
PELX_DECLARE_FRAMEWORK_TABLES(7)
PELX_DECLARE_FRAMEWORK_ROWS(2)
PELX_DECLARE_FRAMEWORK_ROWS(3)
PELX_DECLARE_FRAMEWORK_ROWS(4)
PELX_DECLARE_FRAMEWORK_ROWS(5)
PELX_DECLARE_FRAMEWORK_ROWS(6)
PELX_DECLARE_FRAMEWORK_ROWS(7)
PELX_DECLARE_FRAMEWORK_UP_TO_AVX2(0)
PELX_DECLARE_FRAMEWORK_UP_TO_AVX2(2)
PELX_DECLARE_FRAMEWORK_UP_TO_AVX2(3)
PELX_DECLARE_FRAMEWORK_UP_TO_AVX2(4)
PELX_DECLARE_FRAMEWORK_UP_TO_AVX2(5)

#undef PELX_DECLARE_FRAMEWORK_N12
#undef PELX_DECLARE_FRAMEWORK_SPLIT_N4
#undef PELX_DECLARE_FRAMEWORK_TABLES
#undef PELX_DECLARE_FRAMEWORK_ROWS
#undef PELX_DECLARE_FRAMEWORK_UP_TO_AVX2
