// The batch-loop method: three or more long complex transforms with unit
// strides, each done by a committed single-transform sub-descriptor of the
// same length (so any method of the level's list that takes one transform
// of that length serves it). It is taken when one transform's data reach a
// thread's share of the last-level cache. The sub-descriptor has the
// parent's placement and thread limit and otherwise the create defaults; it
// is the method's whole state. Both precisions, every level whose list
// holds it.
//
// The first-element offsets are applied to the data pointers before the
// loop.
#include "src/methods1d/m1d_protocol.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The shortest length the method takes: a thread's share of the last-level
// cache in elements, halved out of place.
template <class T>
uint64_t length_threshold(const Descriptor* d) {
  const ThreadingOps* ops = d->threading;
  const int64_t c = ops->cache_size(0);
  const int32_t p = ops->processor_count(), x = ops->max_threads(), u = d->threads_used;
  const int32_t k = (p * x + u - 1) / (p * x);
#if PELX_MANY_CORE
  const int32_t q = static_cast<int32_t>((c / 2) / k);
#else
  const int64_t t = u < p ? u : p;
  const int32_t q = static_cast<int32_t>((c / t) / k);
#endif
  int32_t threshold = q / static_cast<int32_t>(2 * sizeof(T));
  if (d->placement == PELX_PLACE_OUTOFPLACE) threshold >>= 1;
  return static_cast<uint32_t>(threshold);
}

template <bool Fwd>
int32_t m1d_batchloop_compute(Descriptor* d, void* p1, void* p2, void* p3, void* p4) {
  auto* sub = static_cast<Descriptor*>(d->backend_state);
  const ComputeFn f = Fwd ? sub->compute_fwd : sub->compute_bwd;
  const int64_t e = d->precision == PELX_PREC_DOUBLE ? 16 : 8;
  char* in = static_cast<char*>(p1) + d->in_offset * e;
  char* out = p2 == nullptr ? nullptr : static_cast<char*>(p2) + d->out_offset * e;
  for (int64_t i = 0; static_cast<uint64_t>(i) < static_cast<uint64_t>(m1d_batch(d).length); ++i) {
    const DimensionRecord& b = m1d_batch(d);
    const int32_t status = sub->placement == PELX_PLACE_INPLACE
                               ? f(sub, in + i * b.in_stride * e, p2, p3, p4)
                               : f(sub, in + i * b.in_stride * e, out + i * b.out_stride * e, p3, p4);
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

template <class T>
struct BatchLoop {
  static int32_t build(Descriptor* d) {
    Descriptor* sub = nullptr;
    int32_t status = M1dPrec<T>::create(&sub, m1d_dim(d).length);
    if (status != PELX_STATUS_OK) return status;
    sub->placement = d->placement;
    status = sub->methods->set_thread_limit(sub, d->thread_limit);
    if (status == PELX_STATUS_OK) status = sub->methods->commit(sub);
    if (status != PELX_STATUS_OK) {
      sub->destroy_fn(sub);
      return status;
    }
    d->backend_state = sub;
    return PELX_STATUS_OK;
  }
  static void release(void* state) {
    auto* sub = static_cast<Descriptor*>(state);
    sub->destroy_fn(sub);
  }
  static constexpr ComputeFn fwd = m1d_batchloop_compute<true>;
  static constexpr ComputeFn bwd = m1d_batchloop_compute<false>;
};

template <class T>
int32_t m1d_batchloop_try_commit(const BackendEntry* self, Descriptor* d) {
  if (!m1d_interleaved_complex(d) || d->transform_count <= 2 || !m1d_unscaled(d))
    return PELX_BACKEND_DECLINED;
  if (!m1d_one_dim(d) || m1d_dim(d).in_stride != 1 || m1d_dim(d).out_stride != 1)
    return PELX_BACKEND_DECLINED;
  if (length_threshold<T>(d) > static_cast<uint64_t>(m1d_dim(d).length)) return PELX_BACKEND_DECLINED;
  return m1d_take<BatchLoop<T>>(self, d);
}

template <class T>
int32_t m1d_batchloop_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<BatchLoop<T>>(self, d);
}

// ---- route description ----

template <class T>
void m1d_batchloop_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  text->line("m1d_batchloop_compute: %lld transforms, one at a time through the sub-descriptor",
             static_cast<long long>(m1d_batch(d).length));
  text->descriptor(static_cast<const Descriptor*>(d->backend_state));
}

}  // namespace

const BackendEntry m1d_batchloop_entry_d = {m1d_batchloop_try_commit<double>, m1d_batchloop_uncommit<double>,
                                            m1d_batchloop_describe<double>};
const BackendEntry m1d_batchloop_entry_s = {m1d_batchloop_try_commit<float>, m1d_batchloop_uncommit<float>,
                                            m1d_batchloop_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
