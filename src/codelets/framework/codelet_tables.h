// The framework codelet tables of one level and precision (per-level
// header): through them the primitive layer reaches the straight-line
// transforms of lengths 1 to 16 (PrimCodeletTable), of the power-of-two
// orders (Pow2CodeletTable), and the small-square and small-cube backends
// their row transforms (CodeletTable).
//
// A framework codelet computes one DFT of its fixed length n on one
// contiguous vector: forward members with exp(-2*pi*i*jk/n), backward members
// with its conjugate, nothing normalised, outputs in natural order; the
// scaled members multiply by the scale they are passed. Real members write
// (forward) or read (backward) the perm-packed half spectrum: R0, then
// R(n/2) for even n, then R1, I1, R2, I2, ... Every member reads all of its
// input before its first store, so out may equal in (split: re_out = re_in
// and im_out = im_in) or overlap it in any other way and the result is that
// of separate arrays. No member needs more than element alignment, keeps
// state, allocates or fails.
//
// Each signature has its own sub-tables, and callers pass exactly the
// member's arguments: a call through a pointer of another function type would
// be undefined behaviour.
#pragma once

#include "src/codelets/framework/codelet_table_types.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// Complex and split orders of the power-of-two tables of this level.
inline constexpr int kPow2CodeletCountD = pow2_codelet_orders_d(PELX_LEVEL);
inline constexpr int kPow2CodeletCountS = pow2_codelet_orders_s(PELX_LEVEL);

using PrimCodeletTableD = PrimCodeletTable<double>;
using PrimCodeletTableS = PrimCodeletTable<float>;
using Pow2CodeletTableD = Pow2CodeletTable<double, kPow2CodeletCountD>;
using Pow2CodeletTableS = Pow2CodeletTable<float, kPow2CodeletCountS>;

extern const PrimCodeletTableD prim_codelets_d;
extern const PrimCodeletTableS prim_codelets_s;
extern const Pow2CodeletTableD pow2_codelets_d;
extern const Pow2CodeletTableS pow2_codelets_s;

#if !PELX_LEVEL_IS_SSE2
// The row forward and row backward tables of the complex and of the real
// backends (no small backends at the generic SSE2 level).
extern const CodeletTable<double> codelet_rows_c2c_fwd_d;
extern const CodeletTable<double> codelet_rows_c2c_bwd_d;
extern const CodeletTable<float> codelet_rows_c2c_fwd_s;
extern const CodeletTable<float> codelet_rows_c2c_bwd_s;
extern const CodeletTable<double> codelet_rows_real_fwd_d;
extern const CodeletTable<double> codelet_rows_real_bwd_d;
extern const CodeletTable<float> codelet_rows_real_fwd_s;
extern const CodeletTable<float> codelet_rows_real_bwd_s;
#endif

}  // namespace pelx::PELX_LEVEL_NS
