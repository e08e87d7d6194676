// The types of the framework codelet tables (level-neutral: one layout at
// every level, so tests read each level's tables through the same types).
// What the tables hold is said in codelet_tables.h. They sit in the primitive
// layer, which reads the tables; the framework codelets above it fill them.
#pragma once

namespace pelx {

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

// A row table of the small-square and small-cube backends: entry n holds the
// plain member of length n for n = 1 .. 16 and 32; the other entries are
// empty. Only plain members appear (those backends accept unit scales only).
inline constexpr int kCodeletTableSlots = 33;
template <class T>
struct CodeletTable {
  typename FrameworkCodeletTypes<T>::C entry[kCodeletTableSlots];
};

// Complex and split orders of the power-of-two tables of a level: double
// 0-5 at the SSE levels and 0-6 above; single 0-5 at the SSE levels, 0-6 at
// AVX and AVX2, 0-7 at the AVX-512 levels.
constexpr int pow2_codelet_orders_d(int level) { return level <= 3 ? 6 : 7; }
constexpr int pow2_codelet_orders_s(int level) { return level >= 6 ? 8 : level >= 4 ? 7 : 6; }

}  // namespace pelx
