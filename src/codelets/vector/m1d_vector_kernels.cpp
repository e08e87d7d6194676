// The vector kernels of the 1-D methods (m1d_kernels.h): the column passes
// of the two-pass method, cdl_2p_nt_n8/16/32/64 (plain column DFTs into the
// transposed buffer) and cdl_2p_tw_r16/32 (twiddled column DFTs out of it),
// the same two passes of the length-168 method (cdl_l168_nt_n12, its tail
// form, and cdl_l168_tw_r14), and the batched small transforms of the
// small-length batch method, cdl_bs_* (plain, scaled and twiddled).
//
// All run the DFTs of vector_dft.h over adjacent columns (transforms), a
// vector's worth at a time; columns left over where a count (or a range's
// ends) is not whole vectors take them one complex value at a time. Where
// the points of one transform are adjacent (the contiguous batches and the
// twiddled radix-8 columns), a vector's worth of transforms is transposed
// through the batch copy's register tiles so that point k of each lies in
// one vector, and the outputs are transposed back (or, for the radix-8
// columns, are adjacent already). Every group of transforms is read whole
// before it is written, so a kernel may work in place when input and output
// share their layout.
#include "src/codelets/level_api.h"
#include "src/codelets/vector/m1d_kernels.h"
#include "src/codelets/vector/vector_dft.h"
#include "src/copy/batch/strided_copy.h"
#include "src/simd/slots.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

using vdft::Cx;
using vdft::load_across;
using vdft::PackedOps;
using vdft::ScalarOps;
using vdft::small_group;
using vdft::store_across;

// Plain column pass: for each of `count` adjacent columns c the M-point DFT
// of in[c + r in_stride/2], r < M, to out[c out_stride/2 + k]; strides in
// real elements.
template <class T, int M, bool Fwd>
void column_pass(const void* in_v, void* out_v, int64_t in_stride, int64_t count, int64_t out_stride) {
  const T* in = static_cast<const T*>(in_v);
  T* out = static_cast<T*>(out_v);
  constexpr int64_t lanes = kM1dLanes<T>;
  constexpr int kB = 2 * static_cast<int>(sizeof(T));  // bytes of a complex value
  const PackedOps<T> vec;
  int64_t c = 0;
  for (; c + lanes <= count; c += lanes) {
    typename PackedOps<T>::C y[M];
    const T* column = in + 2 * c;
    vdft::dft_of<T, M, Fwd>(
        vec, [column, in_stride](int r) { return PackedOps<T>::load(column + r * in_stride); }, y);
    // Each column's M outputs adjacent: lanes x lanes blocks transposed in
    // registers, else through the batch copy's register tiles.
    if constexpr (M % lanes == 0) {
      store_across<T, M>(out + c * out_stride, out_stride, y);
    } else {
      static_assert(sizeof(y[0]) == 2 * lanes * sizeof(T), "outputs lie as lanes complex values each");
      copy_detail::copy_vectors<true, kB, kB>(M, lanes, out + c * out_stride, out_stride / 2,
                                              reinterpret_cast<const T*>(y), lanes, 1);
    }
  }
  const ScalarOps<T> one;
  for (; c < count; ++c) {
    Cx<T> x[M];
    for (int r = 0; r < M; ++r) x[r] = one.load(in + 2 * c + r * in_stride);
    vdft::any_dft<T, M, Fwd>(one, x);
    for (int k = 0; k < M; ++k) one.store(out + c * out_stride + 2 * k, x[k]);
  }
}

// Twiddled column pass: for each column k1 in [start, end) the L values
// in[k1 + c in_stride/2] times the factor of the record of column k1 and row
// c (c >= 1; conjugated backward), then the L-point DFT, to
// out[k1 + k2 out_stride/2] (records: src/methods1d/twiddle_records.h).
template <class T, int L, bool Fwd>
void twiddle_pass(const void* in_v, void* out_v, const void* twiddles, int64_t in_stride, int64_t out_stride,
                  int64_t start, int64_t end) {
  const T* in = static_cast<const T*>(in_v);
  T* out = static_cast<T*>(out_v);
  const T* table = static_cast<const T*>(twiddles);
  constexpr int64_t lanes = kM1dLanes<T>;
  using CV = typename PackedOps<T>::C;
  const PackedOps<T> vec;
  const ScalarOps<T> one;
  // The record of row c (>= 1) for the column group holding k1.
  auto record = [&](int64_t k1, int c) { return table + ((k1 / lanes) * (L - 1) + c - 1) * 4 * lanes; };
  // Columns one at a time: the factor is (cos, sin) of the column's slot;
  // backward the conjugate.
  auto single = [&](int64_t k1) {
    Cx<T> x[L];
    x[0] = one.load(in + 2 * k1);
    for (int c = 1; c < L; ++c) {
      const T* rec = record(k1, c) + 2 * (k1 % lanes);
      x[c] = one.mul(one.load(in + 2 * k1 + c * in_stride), rec[0], Fwd ? rec[2 * lanes] : -rec[2 * lanes]);
    }
    vdft::any_dft<T, L, Fwd>(one, x);
    for (int k = 0; k < L; ++k) one.store(out + 2 * k1 + k * out_stride, x[k]);
  };
  int64_t k1 = start;
  for (; k1 < end && k1 % lanes != 0; ++k1) single(k1);
  for (; k1 + lanes <= end; k1 += lanes) {
    // Point c >= 1 times its factor; the record's sines are (s, -s) pairs:
    // as they stand they give the forward factor, negated its conjugate.
    const auto point = [&](int c) {
      const CV v = vec.load(in + 2 * k1 + c * in_stride);
      if (c == 0) return v;
      const T* rec = record(k1, c);
      const CV sv = CV::load(rec + 2 * lanes);
      return vec.mul(v, CV::load(rec), Fwd ? sv : CV::zero() - sv);
    };
    CV y[L];
    vdft::dft_of<T, L, Fwd>(vec, point, y);
#pragma GCC unroll 64
    for (int k = 0; k < L; ++k) vec.store(out + 2 * k1 + k * out_stride, y[k]);
  }
  for (; k1 < end; ++k1) single(k1);
}

// Blocks [first, v) at in + b in_distance and out + b out_distance, in each
// m adjacent transforms with points at j + k stride (complex elements); p is
// the scale (Scaled) or the twiddle table (Twiddled: block b >= 1 takes row
// b - 1 of N entries, whose entry 0 is not read).
template <class T, int N, bool Fwd, bool Scaled, bool Twiddled>
void small_batch(const void* p, const void* in_v, void* out_v, int64_t m, int64_t in_stride,
                 int64_t out_stride, int64_t v, int64_t in_distance, int64_t out_distance,
                 int64_t first = 0) {
  const T* in = static_cast<const T*>(in_v);
  T* out = static_cast<T*>(out_v);
  const T scale = Scaled ? *static_cast<const T*>(p) : T(1);
  constexpr int64_t lanes = kM1dLanes<T>;
  const PackedOps<T> vec;
  const ScalarOps<T> one;
  for (int64_t b = first; b < v; ++b) {
    // The factor of point 1 of the block's row.
    const T* row = Twiddled && b > 0 ? static_cast<const T*>(p) + 2 * (b - 1) * N + 2 : nullptr;
    const T* x = in + 2 * b * in_distance;
    T* y = out + 2 * b * out_distance;
    int64_t j = 0;
    for (; j + lanes <= m; j += lanes)
      small_group<T, N, Fwd, Scaled>(vec, x + 2 * j, y + 2 * j, 2 * in_stride, 2 * out_stride, row, scale);
    for (; j < m; ++j)
      small_group<T, N, Fwd, Scaled>(one, x + 2 * j, y + 2 * j, 2 * in_stride, 2 * out_stride, row, scale);
  }
}

// One transform of N adjacent points per block, blocks in_distance and
// out_distance apart (complex elements): a vector's worth of blocks at a
// time, transposed in (point k of each block in x[k]), transformed (times
// the scale when Scaled) and transposed out. Returns the blocks done; the
// rest are left to small_batch.
template <class T, int N, bool Fwd, bool Scaled>
int64_t contiguous_groups(const void* p, const void* in_v, void* out_v, int64_t v, int64_t in_distance,
                          int64_t out_distance) {
  T* in = const_cast<T*>(static_cast<const T*>(in_v));  // only read: the rows of a scatter
  T* out = static_cast<T*>(out_v);
  const T scale = Scaled ? *static_cast<const T*>(p) : T(1);
  constexpr int64_t lanes = kM1dLanes<T>;
  using CV = typename PackedOps<T>::C;
  static_assert(sizeof(CV) == 2 * lanes * sizeof(T), "a vector holds lanes complex values");
  // One value per vector: the one-value path's network is already vector
  // wide, and there is nothing to transpose.
  if constexpr (lanes == 1) return 0;
  const PackedOps<T> vec;
  int64_t b = 0;
  for (; b + lanes <= v; b += lanes) {
    CV x[N], y[N];
    load_across<T, N>(in + 2 * b * in_distance, 2 * in_distance, x);
    vdft::dft_of<T, N, Fwd>(
        vec, [&x](int k) { return x[k]; }, y);
    if constexpr (Scaled) {
#pragma GCC unroll 128
      for (int k = 0; k < N; ++k) y[k] = vec.scale(y[k], scale);
    }
    store_across<T, N>(out + 2 * b * out_distance, 2 * out_distance, y);
  }
  return b;
}

// Lane pair 0 (the first complex value) of a, the others of b.
template <class C, int... L>
[[gnu::always_inline]] inline C first_of_a(C a, C b, std::integer_sequence<int, L...>) {
  return permute2<(L < 2 ? L : C::lanes + L)...>(a, b);
}

// The twiddled radix-8 columns in single precision: column q < v holds the 8
// adjacent values in[8q + j]; for q >= 1, value j >= 1 is multiplied by
// entry (q - 1) 8 + j of the table (conjugated backward); the 8-point DFT
// goes to out[q + r out_stride]. A vector's worth of columns at a time: each
// column's values times its table entries as they lie (entry 0 is loaded
// with the row, which holds it, but value 0 keeps its own bits), transposed
// so that value j of each column is in x[j], transformed, and stored as they
// are (the outputs of adjacent columns are adjacent). Returns the columns
// done; the rest are left to small_batch.
template <bool Fwd>
int64_t radix8_groups(const void* p, const void* in_v, void* out_v, int64_t out_stride, int64_t v) {
  using T = float;
  constexpr int N = 8;
  const T* in = static_cast<const T*>(in_v);
  T* out = static_cast<T*>(out_v);
  const T* table = static_cast<const T*>(p);
  constexpr int64_t lanes = kM1dLanes<T>;
  using CV = typename PackedOps<T>::C;
  static_assert(N % lanes == 0, "a column is whole vectors");
  const PackedOps<T> vec;
  int64_t q0 = 0;
  for (; q0 + lanes <= v; q0 += lanes) {
    // x[j + u]: values j .. j + lanes - 1 of column q0 + u, twiddled; each
    // block of lanes vectors then transposed.
    CV x[N], y[N];
#pragma GCC unroll 8
    for (int u = 0; u < static_cast<int>(lanes); ++u) {
      const int64_t q = q0 + u;
#pragma GCC unroll 8
      for (int j = 0; j < N; j += static_cast<int>(lanes)) {
        CV z = vec.load(in + 2 * (N * q + j));
        if (q > 0) {
          const CV t = vec.template mul_each<!Fwd>(z, CV::load(table + 2 * ((q - 1) * N + j)));
          z = j == 0 ? first_of_a(z, t, std::make_integer_sequence<int, CV::lanes>{}) : t;
        }
        x[j + u] = z;
      }
    }
#pragma GCC unroll 8
    for (int j = 0; j < N; j += static_cast<int>(lanes)) vdft::transpose_lanes<T>(x + j);
    vdft::dft_of<T, N, Fwd>(
        vec, [&x](int k) { return x[k]; }, y);
#pragma GCC unroll 8
    for (int k = 0; k < N; ++k) vec.store(out + 2 * (q0 + k * out_stride), y[k]);
  }
  return q0;
}

}  // namespace

#define PELX_2P_PREC_DIR(macro, ...)                                               \
  macro(d_fwd, double, true, __VA_ARGS__) macro(d_bwd, double, false, __VA_ARGS__) \
      macro(s_fwd, float, true, __VA_ARGS__) macro(s_bwd, float, false, __VA_ARGS__)

#define PELX_2P_COLUMN(sfx, T, F, stem, M)                                          \
  void stem##_##sfx(const void* in, void* out, int64_t is, int64_t n, int64_t os) { \
    column_pass<T, M, F>(in, out, is, n, os);                                       \
  }
PELX_2P_PREC_DIR(PELX_2P_COLUMN, cdl_2p_nt_n8, 8)
PELX_2P_PREC_DIR(PELX_2P_COLUMN, cdl_2p_nt_n16, 16)
PELX_2P_PREC_DIR(PELX_2P_COLUMN, cdl_2p_nt_n32, 32)
PELX_2P_PREC_DIR(PELX_2P_COLUMN, cdl_2p_nt_n64, 64)
PELX_2P_PREC_DIR(PELX_2P_COLUMN, cdl_l168_nt_n12, 12)
PELX_2P_PREC_DIR(PELX_2P_COLUMN, cdl_l168_nt_n12_tail, 12)

#define PELX_2P_TWIDDLE(sfx, T, F, stem, L)                                                           \
  void stem##_##sfx(const void* in, void* out, const void* tw, int64_t is, int64_t os, int64_t start, \
                    int64_t end) {                                                                    \
    twiddle_pass<T, L, F>(in, out, tw, is, os, start, end);                                           \
  }
PELX_2P_PREC_DIR(PELX_2P_TWIDDLE, cdl_2p_tw_r16, 16)
PELX_2P_PREC_DIR(PELX_2P_TWIDDLE, cdl_2p_tw_r32, 32)
PELX_2P_PREC_DIR(PELX_2P_TWIDDLE, cdl_l168_tw_r14, 14)

#define PELX_BS_ARGS                                                                                  \
  const void *p, const void *in, void *out, int64_t m, int64_t is, int64_t os, int64_t v, int64_t id, \
      int64_t od
#define PELX_BS(sfx, T, F, stem, N, Scaled, Twiddled)                         \
  void stem##_##sfx(PELX_BS_ARGS) {                                           \
    small_batch<T, N, F, Scaled, Twiddled>(p, in, out, m, is, os, v, id, od); \
  }
PELX_2P_PREC_DIR(PELX_BS, cdl_bs_nt_n8, 8, false, false)
PELX_2P_PREC_DIR(PELX_BS, cdl_bs_nt_n16, 16, false, false)
PELX_2P_PREC_DIR(PELX_BS, cdl_bs_nt_n8_scaled, 8, true, false)
PELX_2P_PREC_DIR(PELX_BS, cdl_bs_nt_n16_scaled, 16, true, false)
PELX_2P_PREC_DIR(PELX_BS, cdl_bs_tw_n8, 8, false, true)
PELX_2P_PREC_DIR(PELX_BS, cdl_bs_tw_n16, 16, false, true)

// One transform of adjacent points per block.
#define PELX_BS_CONTIGUOUS(name, T, F, N, Scaled)                                                       \
  void name(const void* p, const void* in, void* out, int64_t, int64_t, int64_t, int64_t v, int64_t id, \
            int64_t od) {                                                                               \
    const int64_t done = contiguous_groups<T, N, F, Scaled>(p, in, out, v, id, od);                     \
    small_batch<T, N, F, Scaled, false>(p, in, out, 1, 1, 1, v, id, od, done);                          \
  }
PELX_BS_CONTIGUOUS(cdl_bs_nt_n64_d_fwd, double, true, 64, false)
PELX_BS_CONTIGUOUS(cdl_bs_nt_n64_d_bwd, double, false, 64, false)
PELX_BS_CONTIGUOUS(cdl_bs_nt_n64_scaled_d_fwd, double, true, 64, true)
PELX_BS_CONTIGUOUS(cdl_bs_nt_n64_scaled_d_bwd, double, false, 64, true)
PELX_BS_CONTIGUOUS(cdl_bs_nt_n128_s_fwd, float, true, 128, false)
PELX_BS_CONTIGUOUS(cdl_bs_nt_n128_s_bwd, float, false, 128, false)
PELX_BS_CONTIGUOUS(cdl_bs_nt_n128_scaled_s_fwd, float, true, 128, true)
PELX_BS_CONTIGUOUS(cdl_bs_nt_n128_scaled_s_bwd, float, false, 128, true)

// Columns q < v of 8 adjacent values in[8q + j], times entry (q-1) 8 + j of
// the table for q >= 1, transformed and written to out[q + r out_stride].
void cdl_bs_tw_r8_s_fwd(const void* p, const void* in, void* out, int64_t, int64_t, int64_t os, int64_t v,
                        int64_t, int64_t) {
  const int64_t done = radix8_groups<true>(p, in, out, os, v);
  small_batch<float, 8, true, false, true>(p, in, out, 1, 1, os, v, 8, 1, done);
}
void cdl_bs_tw_r8_s_bwd(const void* p, const void* in, void* out, int64_t, int64_t, int64_t os, int64_t v,
                        int64_t, int64_t) {
  const int64_t done = radix8_groups<false>(p, in, out, os, v);
  small_batch<float, 8, false, false, true>(p, in, out, 1, 1, os, v, 8, 1, done);
}

}  // namespace pelx::PELX_LEVEL_NS
