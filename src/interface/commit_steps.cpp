// The level-neutral steps of commit (built once): everything after the
// committed dimension lists are in place, which is the whole of a recommit.
#include "src/interface/commit_steps.h"

namespace pelx {

namespace {

// True when every position a transform touches, offset + sum of
// |stride| * (length - 1) over the records, can be represented.
bool extent_fits(const DimensionList& dims, int64_t offset) {
  int64_t extent = offset < 0 ? -offset : offset;
  for (int32_t i = 0; i < dims.count; ++i) {
    const DimensionRecord& r = dims.items[i];
    if (r.length < 1) continue;
    if (r.in_stride == INT64_MIN || r.out_stride == INT64_MIN) return false;
    const int64_t stride = r.in_stride < 0 ? -r.in_stride : r.in_stride;
    const int64_t out_stride = r.out_stride < 0 ? -r.out_stride : r.out_stride;
    const int64_t widest = stride > out_stride ? stride : out_stride;
    int64_t step;
    if (__builtin_mul_overflow(widest, r.length - 1, &step) || __builtin_add_overflow(extent, step, &extent))
      return false;
  }
  return true;
}

}  // namespace

int32_t desc_recommit(Descriptor* d) {
  d->committed_count = d->committed_dims.count;
  const DimensionRecord& first = d->committed_dims.items[0];
  d->first_length = first.length;
  d->first_in_stride = first.in_stride;
  d->first_out_stride = first.out_stride;
  const DimensionRecord& batch = d->committed_batch.items[0];
  d->transform_count = batch.length;
  d->in_distance = batch.in_stride;
  d->out_distance = batch.out_stride;
  d->applied_fwd_scale = d->fwd_scale;
  d->applied_bwd_scale = d->bwd_scale;
  d->applied_fwd_scale_f = static_cast<float>(d->fwd_scale);
  d->applied_bwd_scale_f = static_cast<float>(d->bwd_scale);

  // A number of transforms below 1 is kept by the setter and refused here.
  if (d->transform_count < 1) {
    desc_mark_uncommitted(d);
    return PELX_STATUS_INCONSISTENT;
  }
  // Strides and distances that would address beyond 64 bits are refused
  // rather than wrapped.
  if (!extent_fits(d->committed_dims, d->in_offset > d->out_offset ? d->in_offset : d->out_offset) ||
      !extent_fits(d->committed_batch, 0)) {
    desc_mark_uncommitted(d);
    return PELX_STATUS_TOO_LARGE;
  }

  // An in-place real transform with complex conjugate-even storage needs one
  // side's strides, distances and offsets to be exactly twice the other's.
  if (d->placement == PELX_PLACE_INPLACE && d->domain == PELX_DOMAIN_REAL &&
      d->conj_layout == PELX_LAYOUT_INTERLEAVED && first.in_stride == 1 && first.out_stride == 1) {
    bool a = d->out_offset == 2 * d->in_offset;
    bool b = d->in_offset == 2 * d->out_offset;
    for (int32_t i = 1; i < d->committed_dims.count; ++i) {
      const DimensionRecord& r = d->committed_dims.items[i];
      a = a && r.out_stride == 2 * r.in_stride;
      b = b && r.in_stride == 2 * r.out_stride;
    }
    if (static_cast<uint64_t>(d->transform_count) > 1) {
      a = a && d->out_distance == 2 * d->in_distance;
      b = b && d->in_distance == 2 * d->out_distance;
    }
    if (!a && !b) {
      desc_mark_uncommitted(d);
      return PELX_STATUS_INCONSISTENT;
    }
  }

  d->threads_used = d->thread_limit != 0 ? d->thread_limit : d->threading->thread_count();
  d->thread_slot0 = d->threading->current_thread();

  if (d->backend_list == nullptr || d->backend_list[0] == nullptr) return PELX_STATUS_OK;
  // Every answer other than 0 moves on. What is returned when no entry takes
  // the descriptor is the last real failure: a decline of a later entry
  // must not hide why an earlier one failed. Only declines give 3.
  int32_t failure = PELX_STATUS_INCONSISTENT;
  for (BackendList entry = d->backend_list; *entry != nullptr; ++entry) {
    const int32_t answer = (*entry)->try_commit(*entry, d);
    if (answer == PELX_STATUS_OK) return PELX_STATUS_OK;
    if (answer != PELX_BACKEND_DECLINED) failure = answer;
  }
  desc_mark_uncommitted(d);
  return failure;
}

}  // namespace pelx
