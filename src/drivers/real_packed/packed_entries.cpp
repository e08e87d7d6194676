// Compute entries of real descriptors in packed storage (CCS, PACK, PERM),
// one copy per level, of one or two committed dimensions.
//
// Rank 1: transforms that lie side by side (distance 1; out of place both
// distances) go to the batched routine in one call; otherwise every transform
// is one row, transformed by the first node's real 1-D compute where it lies
// when its strides allow, else staged through a buffer of one packed row.
// Rank 2: every transform is one call of the packed 2-D stage. Other ranks
// answer 6 (the commit refuses them).
//
// A row of length n holds m values on the packed side: n + 2 in CCS (either
// parity), n in PACK and PERM. An odd-length CCS result fills n + 1 of them;
// the entries store 0 in the last so no stale value reaches the output.
// Strides and distances count real elements; in place the input's serve both
// sides.
#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/exec_2d_real.h"
#include "src/drivers/level_api.h"
#include "src/drivers/md_real_api.h"
#include "src/drivers/real_packed/batch_real_packed.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// What the precisions differ in.
template <class T>
struct PackedEntry;
template <>
struct PackedEntry<double> {
  static constexpr auto kBatch = md_batch_real_packed_d;
  static constexpr auto kStageFwd = drv_exec_2d_packed_fwd_r_d;
  static constexpr auto kStageBwd = drv_exec_2d_packed_bwd_r_d;
  // Spare values after a staged forward row.
  static constexpr int64_t kForwardMargin = !PELX_FAMILY_SSE ? 4096 : 256;
  // A staged in-place backward row goes back as its n reals only.
  static constexpr bool kInPlaceBackwardWritesRow = false;
};
template <>
struct PackedEntry<float> {
  static constexpr auto kBatch = md_batch_real_packed_s;
  static constexpr auto kStageFwd = drv_exec_2d_packed_fwd_r_s;
  static constexpr auto kStageBwd = drv_exec_2d_packed_bwd_r_s;
  static constexpr int64_t kForwardMargin = 0;
  // A staged in-place backward row goes back whole (m values).
  static constexpr bool kInPlaceBackwardWritesRow = true;
};

// A 4096-aligned staging row of `values` elements; null when it cannot be
// had.
template <class T>
T* take_row(int64_t values) {
  uint64_t bytes = 0;
  if (values < 0 || __builtin_mul_overflow(static_cast<uint64_t>(values), uint64_t{sizeof(T)}, &bytes))
    return nullptr;
  return static_cast<T*>(svc_scratch_alloc(bytes, 4096));
}

// One row of a rank-1 descriptor.
template <class T>
int32_t one_row(Descriptor* d, T* in, T* out, int64_t s_in, int64_t s_out, bool forward, bool in_place,
                void* work) {
  using E = PackedEntry<T>;
  const int64_t n = d->first_length;
  const bool ccs = d->packed_format == PELX_PACKED_CCS;
  const int64_t m = ccs ? n + 2 : n;
  const bool pad = forward && ccs && n % 2 != 0;
  const DimComputeFn compute =
      d->*(forward ? DescriptorSlots<T>::real_fwd_1d : DescriptorSlots<T>::real_bwd_1d);

  if (s_out == 1 && (s_in == 1 || (forward && !in_place))) {
    // Where the row lies; a strided forward input is first compacted into
    // the output row.
    if (s_in != 1) md_gather_strided(n, 1, out, 0, in, s_in, 0);
    const int32_t status = compute(s_in == 1 ? in : out, out, d, work);
    if (pad) out[n + 1] = T(0);
    return status;
  }
  T* row = take_row<T>(forward ? m + E::kForwardMargin : m);
  if (row == nullptr) return PELX_STATUS_NO_MEMORY;
  md_gather_strided(forward ? n : m, 1, row, 0, in, s_in, 0);
  int32_t status;
  if (!forward && !in_place && s_out == 1) {
    status = compute(row, out, d, work);
  } else {
    status = compute(row, row, d, work);
    if (pad) row[n + 1] = T(0);
    const int64_t written = forward || (in_place && E::kInPlaceBackwardWritesRow) ? m : n;
    md_scatter_strided(written, 1, row, 0, out, s_out, 0);
  }
  svc_scratch_free(row);
  return status;
}

template <class T>
int32_t packed_entry(Descriptor* d, T* in, T* out, int64_t count, void* work, bool forward, bool in_place) {
  using E = PackedEntry<T>;
  const int64_t in_distance = d->in_distance;
  const int64_t out_distance = in_place ? in_distance : d->out_distance;
  const int32_t rank = d->committed_count;
  if (in_distance == 1 && out_distance == 1 && rank == 1 && d->first_length != 1) {
    const DimComputeFn compute =
        d->*(forward ? DescriptorSlots<T>::real_fwd_1d : DescriptorSlots<T>::real_bwd_1d);
    return E::kBatch(d, in, out, compute, forward ? 0 : 1, count, work);
  }
  const int64_t s_in = d->first_in_stride;
  const int64_t s_out = in_place ? s_in : d->first_out_stride;
  for (int64_t t = 0; t < count; ++t) {
    int32_t status;
    if (rank == 1) {
      status = one_row(d, in, out, s_in, s_out, forward, in_place, work);
    } else if (rank == 2) {
      Descriptor* next = d->chain_next;
      const int64_t* os1 = in_place ? &d->first_in_stride : &d->first_out_stride;
      const int64_t* os2 = in_place ? &next->first_in_stride : &next->first_out_stride;
      status = (forward ? E::kStageFwd : E::kStageBwd)(in, out, &d->first_in_stride, &next->first_in_stride,
                                                       os1, os2, d, work);
    } else {
      return PELX_STATUS_NOT_IMPLEMENTED;
    }
    if (status != PELX_STATUS_OK) return status;
    in += in_distance;
    out += out_distance;
  }
  return PELX_STATUS_OK;
}

}  // namespace

int32_t md_real_oop_fwd_packed_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return packed_entry(d, static_cast<double*>(in), static_cast<double*>(out), count, work, true, false);
}
int32_t md_real_oop_bwd_packed_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return packed_entry(d, static_cast<double*>(in), static_cast<double*>(out), count, work, false, false);
}
int32_t md_real_ip_fwd_packed_d(Descriptor* d, void* data, int64_t count, void* work) {
  return packed_entry(d, static_cast<double*>(data), static_cast<double*>(data), count, work, true, true);
}
int32_t md_real_ip_bwd_packed_d(Descriptor* d, void* data, int64_t count, void* work) {
  return packed_entry(d, static_cast<double*>(data), static_cast<double*>(data), count, work, false, true);
}
int32_t md_real_oop_fwd_packed_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return packed_entry(d, static_cast<float*>(in), static_cast<float*>(out), count, work, true, false);
}
int32_t md_real_oop_bwd_packed_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return packed_entry(d, static_cast<float*>(in), static_cast<float*>(out), count, work, false, false);
}
int32_t md_real_ip_fwd_packed_s(Descriptor* d, void* data, int64_t count, void* work) {
  return packed_entry(d, static_cast<float*>(data), static_cast<float*>(data), count, work, true, true);
}
int32_t md_real_ip_bwd_packed_s(Descriptor* d, void* data, int64_t count, void* work) {
  return packed_entry(d, static_cast<float*>(data), static_cast<float*>(data), count, work, false, true);
}

}  // namespace pelx::PELX_LEVEL_NS
