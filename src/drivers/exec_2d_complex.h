// The complex 2-D executes of one level (defined in exec_2d_complex.cpp).
// Per-level header: included by per-level sources only.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// ---- complex 2-D executes (strides read through their addresses) ----
int32_t drv_exec_2d_ip_c_d(void* data, const int64_t* s1, const int64_t* s2, DimComputeFn row,
                           DimComputeFn col, Descriptor* node, void* work);
int32_t drv_exec_2d_ip_c_s(void* data, const int64_t* s1, const int64_t* s2, DimComputeFn row,
                           DimComputeFn col, Descriptor* node, void* work);
int32_t drv_exec_2d_oop_c_d(void* in, void* out, const int64_t* in_s1, const int64_t* in_s2,
                            const int64_t* out_s1, const int64_t* out_s2, DimComputeFn row, DimComputeFn col,
                            Descriptor* node, void* work);
int32_t drv_exec_2d_oop_c_s(void* in, void* out, const int64_t* in_s1, const int64_t* in_s2,
                            const int64_t* out_s1, const int64_t* out_s2, DimComputeFn row, DimComputeFn col,
                            Descriptor* node, void* work);

}  // namespace pelx::PELX_LEVEL_NS
