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

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

template <class T>
struct FrameworkCodeletTypes {
  // Interleaved complex and real members: (in, out) and (in, out, scale).
  using C = void (*)(const T* in, T* out);
  using CScaled = void (*)(const T* in, T* out, T scale);
  // Split complex members: the scale is the fifth argument.
  using Split = void (*)(const T* re_in, const T* im_in, T* re_out, T* im_out);
  using SplitScaled = void (*)(const T* re_in, const T* im_in, T* re_out, T* im_out, T scale);
};

// Lengths 1 to 16: entry n holds the member of length n (entry 0 is empty).
// The sub-tables in their order: complex forward scaled, forward, backward
// scaled, backward; the same four of split complex; the same four of real
// data.
template <class T>
struct PrimCodeletTable {
  using Types = FrameworkCodeletTypes<T>;
  typename Types::CScaled c_fwd_scaled[17];
  typename Types::C c_fwd[17];
  typename Types::CScaled c_bwd_scaled[17];
  typename Types::C c_bwd[17];
  typename Types::SplitScaled split_fwd_scaled[17];
  typename Types::Split split_fwd[17];
  typename Types::SplitScaled split_bwd_scaled[17];
  typename Types::Split split_bwd[17];
  typename Types::CScaled r_fwd_scaled[17];
  typename Types::C r_fwd[17];
  typename Types::CScaled r_bwd_scaled[17];
  typename Types::C r_bwd[17];
};

// Power-of-two orders: entry k holds the member of length 2^k; NC complex
// and split orders (0 .. NC-1), real orders 0 .. 5. The sub-tables in the
// order of PrimCodeletTable.
template <class T, int NC>
struct Pow2CodeletTable {
  using Types = FrameworkCodeletTypes<T>;
  static constexpr int kComplexOrders = NC;
  static constexpr int kRealOrders = 6;
  typename Types::CScaled c_fwd_scaled[NC];
  typename Types::C c_fwd[NC];
  typename Types::CScaled c_bwd_scaled[NC];
  typename Types::C c_bwd[NC];
  typename Types::SplitScaled split_fwd_scaled[NC];
  typename Types::Split split_fwd[NC];
  typename Types::SplitScaled split_bwd_scaled[NC];
  typename Types::Split split_bwd[NC];
  typename Types::CScaled r_fwd_scaled[kRealOrders];
  typename Types::C r_fwd[kRealOrders];
  typename Types::CScaled r_bwd_scaled[kRealOrders];
  typename Types::C r_bwd[kRealOrders];
};

// Complex and split orders of the power-of-two tables: double 0-5 at the SSE
// levels and 0-6 above; single 0-5 at the SSE levels, 0-6 at AVX and AVX2,
// 0-7 at the AVX-512 levels.
inline constexpr int kPow2CodeletCountD = PELX_LEVEL <= 3 ? 6 : 7;
inline constexpr int kPow2CodeletCountS = PELX_LEVEL >= 6 ? 8 : PELX_LEVEL >= 4 ? 7 : 6;

using PrimCodeletTableD = PrimCodeletTable<double>;
using PrimCodeletTableS = PrimCodeletTable<float>;
using Pow2CodeletTableD = Pow2CodeletTable<double, kPow2CodeletCountD>;
using Pow2CodeletTableS = Pow2CodeletTable<float, kPow2CodeletCountS>;

extern const PrimCodeletTableD prim_codelets_d;
extern const PrimCodeletTableS prim_codelets_s;
extern const Pow2CodeletTableD pow2_codelets_d;
extern const Pow2CodeletTableS pow2_codelets_s;

// A row table of the small-square and small-cube backends: entry n holds the
// plain member of length n for n = 1 .. 16 and 32; the other entries are
// empty. Only plain members appear (those backends accept unit scales only).
inline constexpr int kCodeletTableSlots = 33;
template <class T>
struct CodeletTable {
  typename FrameworkCodeletTypes<T>::C entry[kCodeletTableSlots];
};

#if PELX_LEVEL >= 2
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
