// The stages of the real transforms in conjugate-even complex storage and
// what the stages and the roads share (per-level header, included by the
// per-level sources of this directory only; the stages are defined in
// ce_stages.cpp for double and float). Strides and lengths as in ce_chain.h.
//
// A stage is one pass over the whole of one transform's array:
//  - the batched rank-1 path: transforms side by side, gathered in blocks;
//  - a plane stage: the 2-D real stage of the precision on every plane of
//    dimensions 0 and 1 (forward: real rows, then complex columns; backward:
//    the complex columns, then the real rows);
//  - a column stage: the complex 1-D transforms along one dimension from
//    2 on, the N/2+1 vectors of each line as one blocked batch;
//  - the pass sequences: forward, the column stages of dimensions 2, 3, ...
//    in place on the output; backward, the column stage of the last
//    dimension from the input into the intermediate array, the others in
//    place there, then the plane stage from the intermediate to the output.
// The stages take the strides of each side as arguments. A 2-D stage also
// takes the node pair it runs on: the node of the rows, whose chain_next is
// the node of the columns; it hands these two records to their 1-D computes.
// Every other 1-D compute gets its dimension's node of the chain.
#pragma once

#ifndef PELX_LEVEL_NS
#error "ce_stages.h is included by per-level sources only"
#endif

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/exec_2d_real.h"
#include "src/drivers/real_ce/ce_chain.h"
#include "src/level/level.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

inline constexpr bool kRealCeSseGroup = PELX_FAMILY_SSE;

// What the precisions differ in: block exponents of the batched rank-1 paths
// and of the column stages, and the 2-D stages (exec_2d_real.h).
template <class T>
struct RealCePrecision;
template <>
struct RealCePrecision<double> {
  static constexpr auto kStageFwd = drv_exec_2d_cce_fwd_r_d;
  static constexpr auto kStageBwd = drv_exec_2d_cce_bwd_r_d;
  static constexpr auto kRowsCols = drv_exec_2d_r2c_rows_cols_r_d;
  static constexpr int32_t kColumns = 3;  // column stages, both directions
  static int32_t batch(int64_t count, int64_t n) {
    if (!kRealCeSseGroup) return 3;
    return count > 16384 || n > 32 ? 3 : 2;
  }
  // The third dimension of the in-place forward transform of rank 3.
  static int32_t ip_rank3(int64_t n, int64_t l1, int64_t l2, int64_t os0) {
    if (os0 != 1) return 2;
    if (!kRealCeSseGroup) return 3;
    const bool small = l1 <= 32 && ((l2 <= 32 && n >= 4096) || (n <= 16 && l1 <= 16 && l2 > 2048));
    return small ? 2 : 3;
  }
  // Dimensions 2 and up of the in-place forward transforms of rank 4 and more.
  static int32_t ip_cols(int64_t, int64_t) { return 3; }
};
template <>
struct RealCePrecision<float> {
  static constexpr auto kStageFwd = drv_exec_2d_cce_fwd_r_s;
  static constexpr auto kStageBwd = drv_exec_2d_cce_bwd_r_s;
  static constexpr auto kRowsCols = drv_exec_2d_r2c_rows_cols_r_s;
  static constexpr int32_t kColumns = 4;
  static int32_t batch(int64_t count, int64_t n) {
    if (!kRealCeSseGroup) return 4;
    return count < 64 || (count <= 32768 && n <= 32) ? 3 : 4;
  }
  static int32_t ip_rank3(int64_t, int64_t, int64_t, int64_t) { return 4; }
  static int32_t ip_cols(int64_t m, int64_t os0) {
    if (os0 != 1) return 3;
    return !kRealCeSseGroup || m >= 64 ? 4 : 3;
  }
};

// ---- scratch ----

inline constexpr int32_t kRealCeAlignment = 4096;

// `elements` values of `bytes` each plus `extra` values, as a byte count;
// false when it does not fit 64 bits.
inline bool real_ce_byte_count(uint64_t* out, int64_t elements, uint64_t bytes, uint64_t extra = 0) {
  uint64_t v = 0;
  if (elements < 0 || __builtin_add_overflow(static_cast<uint64_t>(elements), extra, &v) ||
      __builtin_mul_overflow(v, bytes, &v)) {
    return false;
  }
  *out = v;
  return true;
}

// Products of lengths, false on overflow.
inline bool real_ce_product(int64_t* out, int64_t a, int64_t b) { return !__builtin_mul_overflow(a, b, out); }

// A 4096-aligned scratch block released on every exit.
template <class T>
class RealCeScratch {
 public:
  RealCeScratch() = default;
  RealCeScratch(const RealCeScratch&) = delete;
  RealCeScratch& operator=(const RealCeScratch&) = delete;
  ~RealCeScratch() { svc_scratch_free(p_); }
  // Takes `reals` values of T plus `extra` (once); false when refused.
  bool take(int64_t reals, uint64_t extra = 0) {
    if (p_ != nullptr) return true;
    uint64_t bytes = 0;
    if (!real_ce_byte_count(&bytes, reals, sizeof(T), extra)) return false;
    p_ = static_cast<T*>(svc_scratch_alloc(bytes, kRealCeAlignment));
    return p_ != nullptr;
  }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// ---- the 1-D computes of a node ----

template <class T>
DimComputeFn real_ce_complex_fn(const Descriptor* n, bool forward) {
  return n->*(forward ? DescriptorSlots<T>::compute_fwd_1d : DescriptorSlots<T>::compute_bwd_1d);
}
template <class T>
DimComputeFn real_ce_real_fn(const Descriptor* n, bool forward) {
  return n->*(forward ? DescriptorSlots<T>::real_fwd_1d : DescriptorSlots<T>::real_bwd_1d);
}

// ---- the stages ----

// The stages of one precision (both precisions' copies are instantiated in
// ce_stages.cpp).
template <class T>
struct RealCeStages {
  // `count` rank-1 transforms of d's length whose transforms lie
  // interleaved (distances of 1: the first strides and the distances are
  // d's), in blocks of neighbours gathered into one buffer, each transformed
  // there in place by `compute`, the block written out. A block stops at its
  // first failing transform and is not written out.
  static int32_t batch1d(Descriptor* d, T* in, T* out, DimComputeFn compute, int64_t count, void* work,
                         bool forward);

  // `count` complex vectors of node->first_length elements, vector v at
  // in + v*in_distance (elements in_stride apart), each through
  // compute(v, v, node, work) on a contiguous copy, written to out + v
  // (elements out_stride apart), 2^e vectors per block.
  static int32_t cols_oop_batch(T* in, T* out, int64_t in_stride, int64_t out_stride, DimComputeFn compute,
                                Descriptor* node, int64_t count, int64_t in_distance, int32_t e, void* work);

  // Forward plane stage: every plane of dimensions 0 and 1 (planes over
  // dimensions 2.., dimension rank-1 limited to `outer` indices) from `in`
  // (strides `is`, reals) to `out` (the chain's output strides) through the
  // 2-D forward stage of `pair`.
  static int32_t fwd_planes(T* in, const int64_t* is, T* out, int64_t outer, const RealCeChain& c,
                            Descriptor* pair, void* work);

  // Forward column stage: the transforms along dimension `dim` (2 <= dim <
  // rank) through compute(v, v, node, work), in place at `data` (the
  // chain's output strides), one blocked batch of m vectors per line, 2^e
  // per block; the outermost walked dimension is limited to `outer`
  // indices.
  static int32_t fwd_cols(T* data, int64_t outer, int32_t dim, const RealCeChain& c, DimComputeFn compute,
                          Descriptor* node, int32_t e, void* work);

  // Backward column stage: the transforms along dimension `dim`, read at
  // `in` with strides `is` and written at `out` with strides `os` (whose
  // dimension 0 stride is 1).
  static int32_t bwd_cols(T* in, const int64_t* is, T* out, const int64_t* os, int64_t outer, int32_t dim,
                          const RealCeChain& c, DimComputeFn compute, Descriptor* node, void* work);

  // Backward plane stage: every plane from `in` (strides `is`) to the
  // chain's output strides at `out` through the 2-D backward stage of
  // `pair`.
  static int32_t bwd_planes(T* in, const int64_t* is, T* out, int64_t outer, const RealCeChain& c,
                            Descriptor* pair, void* work);

  // Dimensions 2 and up of a forward transform at `out`, in place, 2^e
  // vectors per block.
  static int32_t fwd_later_dims(T* out, const RealCeChain& c, int32_t e, void* work);

  // Backward passes of rank 3 and more from `in` (strides `is`) through the
  // intermediate array `x` (strides `xs`, its dimension 0 stride 1) to the
  // real output (the chain's output strides), the plane stage through
  // `pair`.
  static int32_t bwd_passes(T* in, const int64_t* is, T* x, const int64_t* xs, T* out, const RealCeChain& c,
                            Descriptor* pair, void* work);
};

extern template struct RealCeStages<double>;
extern template struct RealCeStages<float>;

}  // namespace pelx::PELX_LEVEL_NS
