// The accessor slots of the descriptor method table (level-neutral, built
// once). Strides and lengths arrays are in internal order (record 0 first,
// after the offset); the configuration calls reverse them into the caller's
// order.
#include "src/interface/accessors.h"

#include <string.h>

namespace pelx {

namespace {

void uncommit(Descriptor* d) {
  if (d->uncommit_fn != nullptr) d->uncommit_fn(d);
}

}  // namespace

int32_t desc_get_in_strides(Descriptor* d, int64_t* out) {
  out[0] = d->in_offset;
  for (int32_t i = 0; i < d->user_dims.count; ++i) out[1 + i] = d->user_dims.items[i].in_stride;
  return PELX_STATUS_OK;
}

int32_t desc_get_out_strides(Descriptor* d, int64_t* out) {
  out[0] = d->out_offset;
  for (int32_t i = 0; i < d->user_dims.count; ++i) out[1 + i] = d->user_dims.items[i].out_stride;
  return PELX_STATUS_OK;
}

int32_t desc_set_in_strides(Descriptor* d, const int64_t* values) {
  uncommit(d);
  d->in_offset = values[0];
  for (int32_t i = 0; i < d->user_dims.count; ++i) d->user_dims.items[i].in_stride = values[1 + i];
  return PELX_STATUS_OK;
}

int32_t desc_set_out_strides(Descriptor* d, const int64_t* values) {
  uncommit(d);
  d->out_offset = values[0];
  for (int32_t i = 0; i < d->user_dims.count; ++i) d->user_dims.items[i].out_stride = values[1 + i];
  return PELX_STATUS_OK;
}

int32_t desc_get_lengths(Descriptor* d, int64_t* out) {
  for (int32_t i = 0; i < d->user_dims.count; ++i) out[i] = d->user_dims.items[i].length;
  return PELX_STATUS_OK;
}

int32_t desc_get_name(Descriptor* d, char* out, int64_t n) {
  const int64_t bytes = n < kNameBytes ? n : kNameBytes;
  if (bytes > 0) memcpy(out, d->name, static_cast<size_t>(bytes));
  return PELX_STATUS_OK;
}

int32_t desc_set_name(Descriptor* d, const char* text, int64_t n, int32_t fill) {
  const int64_t bytes = n < 0 ? 0 : n < kNameBytes ? n : kNameBytes;
  if (bytes > 0) memcpy(d->name, text, static_cast<size_t>(bytes));
  memset(d->name + bytes, fill, static_cast<size_t>(kNameBytes - bytes));
  d->name[kNameBytes] = '\0';  // the name is always terminated behind its 10 bytes
  return PELX_STATUS_OK;
}

int32_t desc_get_scale(Descriptor* d, double* out, int32_t parameter) {
  if (parameter == PELX_CFG_FWD_SCALE) {
    *out = d->fwd_scale;
  } else if (parameter == PELX_CFG_BWD_SCALE) {
    *out = d->bwd_scale;
  } else {
    return PELX_STATUS_INCONSISTENT;
  }
  return PELX_STATUS_OK;
}

int32_t desc_set_scale(Descriptor* d, double value, int32_t parameter) {
  double* stored;
  if (parameter == PELX_CFG_FWD_SCALE) {
    stored = &d->fwd_scale;
  } else if (parameter == PELX_CFG_BWD_SCALE) {
    stored = &d->bwd_scale;
  } else {
    return PELX_STATUS_INCONSISTENT;
  }
  // Unordered or different: a NaN on either side always counts as a change,
  // +0.0 over -0.0 does not.
  if (!(value == *stored)) uncommit(d);
  *stored = value;
  return PELX_STATUS_OK;
}

int32_t desc_get_in_distance(Descriptor* d, int64_t* out) {
  *out = d->user_batch.items[0].in_stride;
  return PELX_STATUS_OK;
}

int32_t desc_get_out_distance(Descriptor* d, int64_t* out) {
  *out = d->user_batch.items[0].out_stride;
  return PELX_STATUS_OK;
}

int32_t desc_get_batch(Descriptor* d, int64_t* out) {
  *out = d->user_batch.items[0].length;
  return PELX_STATUS_OK;
}

int32_t desc_set_in_distance(Descriptor* d, int64_t value) {
  d->user_batch.items[0].in_stride = value;
  d->in_distance = value;
  return PELX_STATUS_OK;
}

int32_t desc_set_out_distance(Descriptor* d, int64_t value) {
  d->user_batch.items[0].out_stride = value;
  d->out_distance = value;
  return PELX_STATUS_OK;
}

int32_t desc_set_batch(Descriptor* d, int64_t value) {
  // Any value is kept here; commit refuses a count below 1.
  d->user_batch.items[0].length = value;
  d->transform_count = value;
  return PELX_STATUS_OK;
}

int32_t desc_get_thread_limit(Descriptor* d, int64_t* out) {
  const ThreadingOps* t = d->threading;
  if (d->commit_status == PELX_STATE_COMMITTED) {
    const int32_t threads = t->thread_count();
    *out = d->threads_used < threads ? d->threads_used : threads;
  } else {
    *out = t->thread_count_b() != 0 ? 1 : static_cast<int64_t>(d->thread_limit);
  }
  return PELX_STATUS_OK;
}

int32_t desc_set_thread_limit(Descriptor* d, int64_t value) {
  if (value < 0) return PELX_STATUS_INCONSISTENT;
  d->thread_limit = d->threading->thread_count_b() != 0 ? 1 : static_cast<int32_t>(value);
  return PELX_STATUS_OK;
}

}  // namespace pelx
