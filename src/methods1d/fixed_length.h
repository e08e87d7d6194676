// What the fixed-length methods (96 and 168) share: their state, the record
// their bodies receive and the compute entry that hands it to the
// parallel-for.
//
// Per-level header.
#pragma once

#include "src/methods1d/m1d_protocol.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

struct FixedLengthState {
  int64_t in_stride;  // complex elements
  int64_t out_stride;
  int64_t in_distance;
  int64_t out_distance;
  int64_t transform_count;
  int32_t placement;
  void* twiddles;  // length 168 only: its twiddle records
};

struct FixedLengthArgs {
  Descriptor* desc;
  void* input;
  void* output;
};

// The state from the committed records and the placement.
inline FixedLengthState* fixed_length_state(Descriptor* d) {
  auto* s = static_cast<FixedLengthState*>(svc_calloc(1, sizeof(FixedLengthState), 64));
  if (s == nullptr) return nullptr;
  d->backend_state = s;
  s->in_stride = m1d_dim(d).in_stride;
  s->out_stride = m1d_dim(d).out_stride;
  s->in_distance = m1d_batch(d).in_stride;
  s->out_distance = m1d_batch(d).out_stride;
  s->transform_count = m1d_batch(d).length;
  s->placement = d->placement;
  return s;
}

inline void fixed_length_release(void* state) {
  auto* s = static_cast<FixedLengthState*>(state);
  if (s->twiddles != nullptr) svc_free(s->twiddles);
  svc_free(s);
}

// Offsets applied, the body run through the parallel-for.
template <class T, ParallelBody Body>
int32_t fixed_length_compute(Descriptor* d, void* in, void* out, void*, void*) {
  FixedLengthArgs args{d, in == nullptr ? nullptr : m1d_at<T>(in, d->in_offset),
                       out == nullptr ? nullptr : m1d_at<T>(out, d->out_offset)};
  return d->threading->run_parallel(d->threads_used, Body, &args, nullptr);
}

// The method's part of a route description: its kernels and the batch.
inline void fixed_length_describe(const Descriptor* d, const char* kernels, RouteText* text) {
  const auto* s = static_cast<const FixedLengthState*>(d->backend_state);
  text->line("%s, %lld transforms", kernels, static_cast<long long>(s->transform_count));
}

// The body's data pointers: null input, or null output out of place, is 3.
inline bool fixed_length_pointers(const FixedLengthArgs* a, const FixedLengthState* s, void** in,
                                  void** out) {
  *in = a->input;
  *out = s->placement == PELX_PLACE_OUTOFPLACE ? a->output : a->input;
  return *in != nullptr && *out != nullptr;
}

}  // namespace pelx::PELX_LEVEL_NS
