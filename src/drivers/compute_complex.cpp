// Compute entries of complex descriptors committed by the generic path (one
// copy per level). An entry takes the call's work buffer, moves the caller's
// pointers by the first-element offsets (packing split storage into pairs),
// hands the whole call to one routine and returns its status.
#include "src/drivers/compute_complex.h"

#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/compute_workspace.h"
#include "src/drivers/md_api.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
struct Kind;
template <>
struct Kind<double> {
  static constexpr decltype(&md_c2c_ip_fwd_d) kIp[2] = {md_c2c_ip_bwd_d, md_c2c_ip_fwd_d};
  static constexpr decltype(&md_c2c_oop_fwd_d) kOop[2] = {md_c2c_oop_bwd_d, md_c2c_oop_fwd_d};
};
template <>
struct Kind<float> {
  static constexpr decltype(&md_c2c_ip_fwd_s) kIp[2] = {md_c2c_ip_bwd_s, md_c2c_ip_fwd_s};
  static constexpr decltype(&md_c2c_oop_fwd_s) kOop[2] = {md_c2c_oop_bwd_s, md_c2c_oop_fwd_s};
};

void* advance(void* p, int64_t elements, int64_t element_bytes) {
  return static_cast<char*>(p) + elements * element_bytes;
}

// Rank1: the entry of one committed dimension (direct 1-D compute or the
// multi-dimensional routine); otherwise the entry of two or more (2-D
// execute or the multi-dimensional routine). `work` is the call's work buffer.
template <class T, bool Forward, bool InPlace, bool Rank1>
[[gnu::always_inline]] inline int32_t run(Descriptor* d, void* p1, void* p2, void* p3, void* p4, void* work) {
  const bool split = d->complex_layout == PELX_LAYOUT_SPLIT;
  const int64_t element = split ? sizeof(T) : 2 * sizeof(T);
  SplitPointerPair in_pair, out_pair;  // filled for split storage only
  void* in;
  void* out;
  if (split) [[unlikely]] {
    in_pair = {advance(p1, d->in_offset, element), advance(p2, d->in_offset, element)};
    in = &in_pair;
    if (InPlace) {
      out = &in_pair;
    } else {
      out_pair = {advance(p3, d->out_offset, element), advance(p4, d->out_offset, element)};
      out = &out_pair;
    }
  } else {
    in = advance(p1, d->in_offset, element);
    out = InPlace ? in : advance(p2, d->out_offset, element);
  }

  using S = DescriptorSlots<T>;
  const DimComputeFn own = d->*(Forward ? S::compute_fwd_1d : S::compute_bwd_1d);
  if (Rank1 && (d->state_flags & kStateDirect1d)) return own(in, out, d, work);
  if (!Rank1 && (d->state_flags & kState2d) && !split) {
    const Descriptor* next = d->chain_next;
    const DimComputeFn col = next->*(Forward ? S::compute_fwd_1d : S::compute_bwd_1d);
    const Stage2dComplex& stage = d->*S::stage2d_c;
    if (InPlace) return stage.in_place(in, &d->first_in_stride, &next->first_in_stride, own, col, d, work);
    return stage.out_of_place(in, out, &d->first_in_stride, &next->first_in_stride, &d->first_out_stride,
                              &next->first_out_stride, own, col, d, work);
  }
  // This build computes on the calling thread (threads_used is 1), so the
  // level's own multi-dimensional routine runs directly.
  if (InPlace) return Kind<T>::kIp[Forward](d, in, d->transform_count, work);
  return Kind<T>::kOop[Forward](d, in, out, d->transform_count, work);
}

// A workspace too large for the stack comes from the level's allocator, out
// of line: the usual call keeps a short prologue and epilogue.
template <class T, bool Forward, bool InPlace, bool Rank1>
[[gnu::noinline]] int32_t compute_allocated(Descriptor* d, void* p1, void* p2, void* p3, void* p4) {
  AllocatedWorkspace workspace(d->workspace_size);
  if (workspace.failed()) return PELX_STATUS_NO_MEMORY;
  return run<T, Forward, InPlace, Rank1>(d, p1, p2, p3, p4, workspace.buffer());
}

template <class T, bool Forward, bool InPlace, bool Rank1>
int32_t compute(Descriptor* d, void* p1, void* p2, void* p3, void* p4) {
  if (d->workspace_size >= kComputeStackBytes) [[unlikely]]
    return compute_allocated<T, Forward, InPlace, Rank1>(d, p1, p2, p3, p4);
  // Below that size the buffer is a 4096-aligned area of this frame (none
  // for a size of 0).
  alignas(4096) unsigned char stack[kComputeStackBytes];
  return run<T, Forward, InPlace, Rank1>(d, p1, p2, p3, p4, d->workspace_size > 0 ? stack : nullptr);
}

}  // namespace

int32_t drv_compute_1d_ip_fwd_c_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, true, true, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_ip_bwd_c_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, false, true, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_oop_fwd_c_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, true, false, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_oop_bwd_c_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, false, false, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_ip_fwd_c_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, true, true, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_ip_bwd_c_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, false, true, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_oop_fwd_c_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, true, false, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_oop_bwd_c_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, false, false, true>(d, a, b, c, e);
}
int32_t drv_compute_md_ip_fwd_c_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, true, true, false>(d, a, b, c, e);
}
int32_t drv_compute_md_ip_bwd_c_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, false, true, false>(d, a, b, c, e);
}
int32_t drv_compute_md_oop_fwd_c_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, true, false, false>(d, a, b, c, e);
}
int32_t drv_compute_md_oop_bwd_c_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, false, false, false>(d, a, b, c, e);
}
int32_t drv_compute_md_ip_fwd_c_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, true, true, false>(d, a, b, c, e);
}
int32_t drv_compute_md_ip_bwd_c_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, false, true, false>(d, a, b, c, e);
}
int32_t drv_compute_md_oop_fwd_c_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, true, false, false>(d, a, b, c, e);
}
int32_t drv_compute_md_oop_bwd_c_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, false, false, false>(d, a, b, c, e);
}

}  // namespace pelx::PELX_LEVEL_NS
