// The level-neutral steps of commit (built once): everything after the
// committed dimension lists are in place, which is the whole of a recommit.
#include "src/interface/commit_steps.h"

namespace pelx {

namespace {

// |value|, or false when it has none in 64 bits.
bool magnitude(int64_t value, int64_t* out) {
  if (value == INT64_MIN) return false;
  *out = value < 0 ? -value : value;
  return true;
}

// Adds |stride| * (length - 1) of every record to *reach, with the wider of
// the input and output strides (the input stride on both sides when
// `out_from_in`); false when the sum leaves the 64-bit range.
bool add_reach(const DimensionList& dims, bool out_from_in, int64_t* reach) {
  for (int32_t i = 0; i < dims.count; ++i) {
    const DimensionRecord& r = dims.items[i];
    if (r.length < 1) continue;
    int64_t in = 0, out = 0, step = 0;
    if (!magnitude(r.in_stride, &in) || !magnitude(out_from_in ? r.in_stride : r.out_stride, &out))
      return false;
    if (__builtin_mul_overflow(in > out ? in : out, r.length - 1, &step) ||
        __builtin_add_overflow(*reach, step, reach))
      return false;
  }
  return true;
}

// The bytes of one element as strides, distances and offsets count them, on
// the wider side of the data: a complex element of the precision, or a real
// one where both sides hold real sequences (split complex storage, real data
// with a packed conjugate-even side).
int64_t element_bytes(const Descriptor* d) {
  const int64_t real = d->precision == PELX_PREC_SINGLE ? 4 : 8;
  const bool real_sides = d->domain == PELX_DOMAIN_COMPLEX ? d->complex_layout == PELX_LAYOUT_SPLIT
                                                           : d->conj_layout == PELX_LAYOUT_PACKED_REAL;
  return real_sides ? real : 2 * real;
}

}  // namespace

bool desc_reach_fits(const Descriptor* d, int32_t flags) {
  const bool out_from_in = (flags & 1) != 0;
  int64_t in_offset = 0, out_offset = 0;
  if (!magnitude(d->in_offset, &in_offset) || !magnitude(d->out_offset, &out_offset)) return false;
  int64_t reach = in_offset > out_offset ? in_offset : out_offset;
  if (!add_reach(d->user_dims, out_from_in, &reach) || !add_reach(d->user_batch, out_from_in, &reach))
    return false;
  // reach is the last element's index: reach + 1 elements are addressed.
  int64_t bytes = 0;
  return !__builtin_add_overflow(reach, 1, &reach) &&
         !__builtin_mul_overflow(reach, element_bytes(d), &bytes);
}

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
