// The framework codelet tables of one level and precision that the primitive
// layer reads (per-level header): through them it reaches the straight-line
// transforms of lengths 1 to 16 (PrimCodeletTable) and of the power-of-two
// orders (Pow2CodeletTable). The tables are defined above this layer, with
// the codelets they hold (src/codelets/framework/framework_tables.cpp); they
// are declared here, below their reader. The row tables of the small-square
// and small-cube backends (CodeletTable) hold members of the same kind and
// are declared with the framework codelets (src/codelets/framework/level_api.h).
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

#include "src/level/level.h"
#include "src/primitive/codelet_table_types.h"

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

}  // namespace pelx::PELX_LEVEL_NS
