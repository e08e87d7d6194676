// The framework codelet tables of this level, both precisions: the members
// built so far (framework_codelets.h) and the stand-ins of the others
// (framework_standins.h). Lengths 1 and 2 of each kind are one plain and one
// scaled function in both direction slots.
#include <cstddef>
#include <utility>

#include "src/codelets/framework/framework_codelets.h"
#include "src/codelets/framework/framework_standins.h"
#include "src/primitive/codelet_tables.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

namespace sti = framework_standin;

// The generated members of one precision.
template <class T>
struct Generated;

#if !PELX_FAMILY_AVX512
#define PELX_FRAMEWORK_SPLIT_N4(p)                                            \
  static constexpr auto split_n4_fwd = cdl_fw_split_n4_fwd_##p;               \
  static constexpr auto split_n4_bwd = cdl_fw_split_n4_bwd_##p;               \
  static constexpr auto split_n4_fwd_scaled = cdl_fw_split_n4_fwd_scaled_##p; \
  static constexpr auto split_n4_bwd_scaled = cdl_fw_split_n4_bwd_scaled_##p;
#else
#define PELX_FRAMEWORK_SPLIT_N4(p)
#endif
#define PELX_FRAMEWORK_GENERATED(T, p)                                  \
  template <>                                                           \
  struct Generated<T> {                                                 \
    static constexpr auto c_n1 = cdl_fw_c2c_n1_##p;                     \
    static constexpr auto c_n1_scaled = cdl_fw_c2c_n1_scaled_##p;       \
    static constexpr auto c_n2 = cdl_fw_c2c_n2_##p;                     \
    static constexpr auto c_n2_scaled = cdl_fw_c2c_n2_scaled_##p;       \
    static constexpr auto split_n1 = cdl_fw_split_n1_##p;               \
    static constexpr auto split_n1_scaled = cdl_fw_split_n1_scaled_##p; \
    static constexpr auto split_n2 = cdl_fw_split_n2_##p;               \
    static constexpr auto split_n2_scaled = cdl_fw_split_n2_scaled_##p; \
    static constexpr auto r_n1 = cdl_fw_real_n1_##p;                    \
    static constexpr auto r_n1_scaled = cdl_fw_real_n1_scaled_##p;      \
    static constexpr auto r_n2 = cdl_fw_real_n2_##p;                    \
    static constexpr auto r_n2_scaled = cdl_fw_real_n2_scaled_##p;      \
    PELX_FRAMEWORK_SPLIT_N4(p)                                          \
  };
PELX_FRAMEWORK_GENERATED(double, d)
PELX_FRAMEWORK_GENERATED(float, s)
#undef PELX_FRAMEWORK_GENERATED
#undef PELX_FRAMEWORK_SPLIT_N4

// The member of length N (none for N = 0) of each kind and slot; Sign -1 is
// the forward direction, +1 the backward one.
template <class T, int N, int Sign>
constexpr typename FrameworkCodeletTypes<T>::C c_member() {
  if constexpr (N == 0) {
    return nullptr;
  } else if constexpr (N == 1) {
    return Generated<T>::c_n1;
  } else if constexpr (N == 2) {
    return Generated<T>::c_n2;
  } else {
    return sti::c<T, N, Sign>;
  }
}
template <class T, int N, int Sign>
constexpr typename FrameworkCodeletTypes<T>::CScaled c_scaled_member() {
  if constexpr (N == 0) {
    return nullptr;
  } else if constexpr (N == 1) {
    return Generated<T>::c_n1_scaled;
  } else if constexpr (N == 2) {
    return Generated<T>::c_n2_scaled;
  } else {
    return sti::c_scaled<T, N, Sign>;
  }
}
template <class T, int N, int Sign>
constexpr typename FrameworkCodeletTypes<T>::Split split_member() {
  if constexpr (N == 0) {
    return nullptr;
  } else if constexpr (N == 1) {
    return Generated<T>::split_n1;
  } else if constexpr (N == 2) {
    return Generated<T>::split_n2;
#if !PELX_FAMILY_AVX512
  } else if constexpr (N == 4) {
    return Sign < 0 ? Generated<T>::split_n4_fwd : Generated<T>::split_n4_bwd;
#endif
  } else {
    return sti::split<T, N, Sign>;
  }
}
template <class T, int N, int Sign>
constexpr typename FrameworkCodeletTypes<T>::SplitScaled split_scaled_member() {
  if constexpr (N == 0) {
    return nullptr;
  } else if constexpr (N == 1) {
    return Generated<T>::split_n1_scaled;
  } else if constexpr (N == 2) {
    return Generated<T>::split_n2_scaled;
#if !PELX_FAMILY_AVX512
  } else if constexpr (N == 4) {
    return Sign < 0 ? Generated<T>::split_n4_fwd_scaled : Generated<T>::split_n4_bwd_scaled;
#endif
  } else {
    return sti::split_scaled<T, N, Sign>;
  }
}
template <class T, int N, int Sign>
constexpr typename FrameworkCodeletTypes<T>::C r_member() {
  if constexpr (N == 0) {
    return nullptr;
  } else if constexpr (N == 1) {
    return Generated<T>::r_n1;
  } else if constexpr (N == 2) {
    return Generated<T>::r_n2;
  } else {
    return sti::r<T, N, Sign>;
  }
}
template <class T, int N, int Sign>
constexpr typename FrameworkCodeletTypes<T>::CScaled r_scaled_member() {
  if constexpr (N == 0) {
    return nullptr;
  } else if constexpr (N == 1) {
    return Generated<T>::r_n1_scaled;
  } else if constexpr (N == 2) {
    return Generated<T>::r_n2_scaled;
  } else {
    return sti::r_scaled<T, N, Sign>;
  }
}

// Entry I of a PrimCodeletTable sub-table is the member of length I.
template <class T, size_t... I>
constexpr PrimCodeletTable<T> make_prim(std::index_sequence<I...>) {
  return {{c_scaled_member<T, I, -1>()...},     {c_member<T, I, -1>()...},
          {c_scaled_member<T, I, 1>()...},      {c_member<T, I, 1>()...},
          {split_scaled_member<T, I, -1>()...}, {split_member<T, I, -1>()...},
          {split_scaled_member<T, I, 1>()...},  {split_member<T, I, 1>()...},
          {r_scaled_member<T, I, -1>()...},     {r_member<T, I, -1>()...},
          {r_scaled_member<T, I, 1>()...},      {r_member<T, I, 1>()...}};
}

// Entry K of a Pow2CodeletTable sub-table is the member of length 2^K.
template <class T, int NC, size_t... K, size_t... R>
constexpr Pow2CodeletTable<T, NC> make_pow2(std::index_sequence<K...>, std::index_sequence<R...>) {
  return {{c_scaled_member<T, 1 << K, -1>()...},     {c_member<T, 1 << K, -1>()...},
          {c_scaled_member<T, 1 << K, 1>()...},      {c_member<T, 1 << K, 1>()...},
          {split_scaled_member<T, 1 << K, -1>()...}, {split_member<T, 1 << K, -1>()...},
          {split_scaled_member<T, 1 << K, 1>()...},  {split_member<T, 1 << K, 1>()...},
          {r_scaled_member<T, 1 << R, -1>()...},     {r_member<T, 1 << R, -1>()...},
          {r_scaled_member<T, 1 << R, 1>()...},      {r_member<T, 1 << R, 1>()...}};
}

#if !PELX_LEVEL_IS_SSE2
// Entry N of a row table: the plain member of length N for N = 1 .. 16 and
// 32, none for the others.
constexpr bool is_row_length(int n) { return (n >= 1 && n <= 16) || n == 32; }
template <class T, int Sign, size_t... N>
constexpr CodeletTable<T> make_rows_c2c(std::index_sequence<N...>) {
  return {{c_member < T, is_row_length(N) ? static_cast<int>(N) : 0, Sign > ()...}};
}
template <class T, int Sign, size_t... N>
constexpr CodeletTable<T> make_rows_real(std::index_sequence<N...>) {
  return {{r_member < T, is_row_length(N) ? static_cast<int>(N) : 0, Sign > ()...}};
}
#endif

}  // namespace

const PrimCodeletTableD prim_codelets_d = make_prim<double>(std::make_index_sequence<17>());
const PrimCodeletTableS prim_codelets_s = make_prim<float>(std::make_index_sequence<17>());
const Pow2CodeletTableD pow2_codelets_d =
    make_pow2<double, kPow2CodeletCountD>(std::make_index_sequence<kPow2CodeletCountD>(),
                                          std::make_index_sequence<Pow2CodeletTableD::kRealOrders>());
const Pow2CodeletTableS pow2_codelets_s =
    make_pow2<float, kPow2CodeletCountS>(std::make_index_sequence<kPow2CodeletCountS>(),
                                         std::make_index_sequence<Pow2CodeletTableS::kRealOrders>());

#if !PELX_LEVEL_IS_SSE2
const CodeletTable<double> codelet_rows_c2c_fwd_d = make_rows_c2c<double, -1>(std::make_index_sequence<33>());
const CodeletTable<double> codelet_rows_c2c_bwd_d = make_rows_c2c<double, 1>(std::make_index_sequence<33>());
const CodeletTable<float> codelet_rows_c2c_fwd_s = make_rows_c2c<float, -1>(std::make_index_sequence<33>());
const CodeletTable<float> codelet_rows_c2c_bwd_s = make_rows_c2c<float, 1>(std::make_index_sequence<33>());
const CodeletTable<double> codelet_rows_real_fwd_d =
    make_rows_real<double, -1>(std::make_index_sequence<33>());
const CodeletTable<double> codelet_rows_real_bwd_d =
    make_rows_real<double, 1>(std::make_index_sequence<33>());
const CodeletTable<float> codelet_rows_real_fwd_s = make_rows_real<float, -1>(std::make_index_sequence<33>());
const CodeletTable<float> codelet_rows_real_bwd_s = make_rows_real<float, 1>(std::make_index_sequence<33>());
#endif

}  // namespace pelx::PELX_LEVEL_NS
