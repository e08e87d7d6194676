// The real 2-D stages of one level (defined in exec_2d_real.cpp).
// Per-level header: included by per-level sources only.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// ---- real 2-D stages: one two-dimensional real transform of one data set.
// Strides are read through their addresses: input stride of the first and of
// the second dimension, then output strides likewise; `d` is the descriptor
// (node of the first dimension), its chain_next the node of the second.
int32_t drv_exec_2d_packed_fwd_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                   const int64_t* os1, const int64_t* os2, Descriptor* d, void* work);
int32_t drv_exec_2d_packed_bwd_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                   const int64_t* os1, const int64_t* os2, Descriptor* d, void* work);
int32_t drv_exec_2d_packed_fwd_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                   const int64_t* os1, const int64_t* os2, Descriptor* d, void* work);
int32_t drv_exec_2d_packed_bwd_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                   const int64_t* os1, const int64_t* os2, Descriptor* d, void* work);
int32_t drv_exec_2d_cce_fwd_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                const int64_t* os1, const int64_t* os2, Descriptor* d, void* work);
int32_t drv_exec_2d_cce_bwd_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                const int64_t* os1, const int64_t* os2, Descriptor* d, void* work);
int32_t drv_exec_2d_cce_fwd_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                const int64_t* os1, const int64_t* os2, Descriptor* d, void* work);
int32_t drv_exec_2d_cce_bwd_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                const int64_t* os1, const int64_t* os2, Descriptor* d, void* work);

// ---- real 2-D rows then columns (forward, conjugate-even complex storage):
// every row of the input through d's real forward compute into the caller's
// row buffer (N2 rows of N1/2+1 complex values, overlapping neither side),
// then the buffer's columns through the column node's complex forward compute
// to the output: complex element (q, k) at out + k*d->first_out_stride +
// q*chain_next->first_out_stride. is1/is2 count reals, os1 complex elements
// (used for a single row); os2 is not read. The output is written only after
// every input row was read, so it may overlap the input.
int32_t drv_exec_2d_r2c_rows_cols_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                      const int64_t* os1, const int64_t* os2, void* row_buffer, Descriptor* d,
                                      void* work);
int32_t drv_exec_2d_r2c_rows_cols_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                      const int64_t* os1, const int64_t* os2, void* row_buffer, Descriptor* d,
                                      void* work);

}  // namespace pelx::PELX_LEVEL_NS
