// Compute entries of real descriptors committed by the generic path (one copy
// per level). An entry takes the call's work buffer, turns the offsets into
// the base addresses of the real side and of the conjugate-even side, and
// hands the whole call to one routine.
#include "src/drivers/compute_real.h"

#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/compute_workspace.h"
#include "src/drivers/md_real_api.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
struct RealKind;
template <>
struct RealKind<double> {
  // [forward][complex storage]
  static constexpr decltype(&md_real_oop_fwd_cplx_d) kOop[2][2] = {
      {md_real_oop_bwd_packed_d, md_real_oop_bwd_cplx_d}, {md_real_oop_fwd_packed_d, md_real_oop_fwd_cplx_d}};
  static constexpr decltype(&md_real_ip_fwd_cplx_d) kIpCplx[2] = {md_real_ip_bwd_cplx_d,
                                                                  md_real_ip_fwd_cplx_d};
  static constexpr decltype(&md_real_ip_fwd_packed_d) kIpPacked[2] = {md_real_ip_bwd_packed_d,
                                                                      md_real_ip_fwd_packed_d};
};
template <>
struct RealKind<float> {
  static constexpr decltype(&md_real_oop_fwd_cplx_s) kOop[2][2] = {
      {md_real_oop_bwd_packed_s, md_real_oop_bwd_cplx_s}, {md_real_oop_fwd_packed_s, md_real_oop_fwd_cplx_s}};
  static constexpr decltype(&md_real_ip_fwd_cplx_s) kIpCplx[2] = {md_real_ip_bwd_cplx_s,
                                                                  md_real_ip_fwd_cplx_s};
  static constexpr decltype(&md_real_ip_fwd_packed_s) kIpPacked[2] = {md_real_ip_bwd_packed_s,
                                                                      md_real_ip_fwd_packed_s};
};

void* advance(void* p, int64_t elements, int64_t element_bytes) {
  return static_cast<char*>(p) + elements * element_bytes;
}

// Rank1: one committed dimension (the real 1-D compute or the
// multi-dimensional routine); otherwise two or more (the 2-D stage or the
// multi-dimensional routine). `work` is the call's work buffer.
template <class T, bool Forward, bool InPlace, bool Rank1>
[[gnu::always_inline]] inline int32_t run(Descriptor* d, void* p1, void* p2, void* work) {
  // Offsets count elements of their own side: reals on the real side,
  // complex elements on a conjugate-even side with complex storage.
  const bool complex_storage = d->conj_layout == PELX_LAYOUT_INTERLEAVED;
  const int64_t real = sizeof(T);
  const int64_t conj = complex_storage ? 2 * real : real;
  void* in;
  void* out;
  if (InPlace && !complex_storage) {
    in = out = advance(p1, d->in_offset, real);
  } else {
    void* out_base = InPlace ? p1 : p2;
    in = advance(p1, d->in_offset, Forward ? real : conj);
    out = advance(out_base, d->out_offset, Forward ? conj : real);
  }

  using S = DescriptorSlots<T>;
  // In place with complex storage, two views that start apart overlap
  // shifted: the direct computes below would write over input they have not
  // read yet, so such a call goes to the in-place entry, which reads first.
  const bool shifted_views = InPlace && complex_storage && in != out;
  if (Rank1 && (d->state_flags & kStateDirect1d) && !shifted_views) {
    const int32_t status = (d->*(Forward ? S::real_fwd_1d : S::real_bwd_1d))(in, out, d, work);
    // An odd-length CCS result fills n + 1 of its n + 2 places: the last
    // holds 0, as on every other path of packed storage.
    const int64_t n = d->first_length;
    if (Forward && !complex_storage && d->packed_format == PELX_PACKED_CCS && n % 2 != 0)
      static_cast<T*>(out)[n + 1] = T(0);
    return status;
  }
  if (!Rank1 && (d->state_flags & kState2d) && !shifted_views) {
    const Stage2dRealFn stage = d->*(Forward ? S::stage2d_fwd_r : S::stage2d_bwd_r);
    Descriptor* next = d->chain_next;
    // In place with packed storage the input strides serve the output too.
    const bool same_strides = InPlace && !complex_storage;
    return stage(in, out, &d->first_in_stride, &next->first_in_stride,
                 same_strides ? &d->first_in_stride : &d->first_out_stride,
                 same_strides ? &next->first_in_stride : &next->first_out_stride, d, work);
  }
  if (!InPlace) return RealKind<T>::kOop[Forward][complex_storage](d, in, out, d->transform_count, work);
  if (complex_storage) return RealKind<T>::kIpCplx[Forward](d, in, out, d->transform_count, work);
  return RealKind<T>::kIpPacked[Forward](d, in, d->transform_count, work);
}

// A workspace too large for the stack comes from the level's allocator, out
// of line: the usual call keeps a short prologue and epilogue.
template <class T, bool Forward, bool InPlace, bool Rank1>
[[gnu::noinline]] int32_t compute_allocated(Descriptor* d, void* p1, void* p2) {
  AllocatedWorkspace workspace(d->workspace_size);
  if (workspace.failed()) return PELX_STATUS_NO_MEMORY;
  return run<T, Forward, InPlace, Rank1>(d, p1, p2, workspace.buffer());
}

template <class T, bool Forward, bool InPlace, bool Rank1>
int32_t compute(Descriptor* d, void* p1, void* p2, void*, void*) {
  if (d->workspace_size >= kComputeStackBytes) [[unlikely]]
    return compute_allocated<T, Forward, InPlace, Rank1>(d, p1, p2);
  // Below that size the buffer is a 4096-aligned area of this frame (none
  // for a size of 0).
  alignas(4096) unsigned char stack[kComputeStackBytes];
  return run<T, Forward, InPlace, Rank1>(d, p1, p2, d->workspace_size > 0 ? stack : nullptr);
}

}  // namespace

int32_t drv_compute_1d_ip_fwd_r_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, true, true, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_ip_bwd_r_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, false, true, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_oop_fwd_r_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, true, false, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_oop_bwd_r_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, false, false, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_ip_fwd_r_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, true, true, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_ip_bwd_r_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, false, true, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_oop_fwd_r_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, true, false, true>(d, a, b, c, e);
}
int32_t drv_compute_1d_oop_bwd_r_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, false, false, true>(d, a, b, c, e);
}
int32_t drv_compute_md_ip_fwd_r_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, true, true, false>(d, a, b, c, e);
}
int32_t drv_compute_md_ip_bwd_r_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, false, true, false>(d, a, b, c, e);
}
int32_t drv_compute_md_oop_fwd_r_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, true, false, false>(d, a, b, c, e);
}
int32_t drv_compute_md_oop_bwd_r_d(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<double, false, false, false>(d, a, b, c, e);
}
int32_t drv_compute_md_ip_fwd_r_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, true, true, false>(d, a, b, c, e);
}
int32_t drv_compute_md_ip_bwd_r_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, false, true, false>(d, a, b, c, e);
}
int32_t drv_compute_md_oop_fwd_r_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, true, false, false>(d, a, b, c, e);
}
int32_t drv_compute_md_oop_bwd_r_s(Descriptor* d, void* a, void* b, void* c, void* e) {
  return compute<float, false, false, false>(d, a, b, c, e);
}

}  // namespace pelx::PELX_LEVEL_NS
