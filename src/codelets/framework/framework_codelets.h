// The framework codelets built so far (per-level header); the stand-ins of
// framework_standins.h fill the other entries of the codelet tables
// (codelet_tables.h).
//
// Generated members (tools/codegen, one source per family, every level):
// lengths 1 and 2 of each kind are one plain and one scaled function that
// serve both directions; the split length-4 members exist at the levels up
// to AVX2 (the AVX-512 levels fill those slots from the power-of-two split
// family).
#pragma once

#include "src/codelets/framework/codelet_tables.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

#define PELX_FRAMEWORK_N12(T, p)                                                                  \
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
#define PELX_FRAMEWORK_SPLIT_N4(T, p)                                                                 \
  void cdl_fw_split_n4_fwd_##p(const T* re_in, const T* im_in, T* re_out, T* im_out);                 \
  void cdl_fw_split_n4_bwd_##p(const T* re_in, const T* im_in, T* re_out, T* im_out);                 \
  void cdl_fw_split_n4_fwd_scaled_##p(const T* re_in, const T* im_in, T* re_out, T* im_out, T scale); \
  void cdl_fw_split_n4_bwd_scaled_##p(const T* re_in, const T* im_in, T* re_out, T* im_out, T scale);

PELX_FRAMEWORK_N12(double, d)
PELX_FRAMEWORK_N12(float, s)
#if PELX_LEVEL <= 5
PELX_FRAMEWORK_SPLIT_N4(double, d)
PELX_FRAMEWORK_SPLIT_N4(float, s)
#endif

#undef PELX_FRAMEWORK_N12
#undef PELX_FRAMEWORK_SPLIT_N4

}  // namespace pelx::PELX_LEVEL_NS
