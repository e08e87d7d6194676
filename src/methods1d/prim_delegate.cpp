// The primitive-delegating method: a complex 1-D transform of length up to
// 4096 with unit strides handed whole to the primitive layer. Commit makes
// one spec of the length with the descriptor's scaling folded in (only the
// pairs the primitive layer applies itself: none, 1/N either way, 1/sqrt(N)
// both ways); compute runs its execute once per transform. Work buffers of
// up to 2048 bytes live in the entry's stack frame; a single transform must
// fit there, so one transform whose spec needs more is answered 7 and the
// commit moves on. Both precisions, every level.
#include "src/methods1d/m1d_protocol.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int32_t kStackWork = 2048;

struct PrimDelegateState {
  void* spec;
  int32_t work_size;
};

using PrimExec = int32_t (*)(const void* in, void* out, const void* spec, void* work);

struct PrimDelegateArgs {
  Descriptor* desc;
  const void* input;
  void* output;
  PrimExec execute;
};

template <class T>
void release_state(void* state) {
  auto* s = static_cast<PrimDelegateState*>(state);
  if (s->spec != nullptr) M1dPrec<T>::prim_free(s->spec);
  svc_free(s);
}

// Transforms [first, first + count) with one work buffer: the stack area
// when the spec's work fits, else one scratch buffer (or none: the execute
// then takes its own).
template <class T>
int32_t run_transforms(const PrimDelegateArgs& a, int64_t first, int64_t count) {
  alignas(4096) unsigned char stack_work[kStackWork];
  const Descriptor* d = a.desc;
  const auto* s = static_cast<const PrimDelegateState*>(d->backend_state);
  void* scratch = nullptr;
  void* work = stack_work;
  if (s->work_size > kStackWork) work = scratch = svc_scratch_alloc(s->work_size, 4096);
  const DimensionRecord& b = m1d_batch(d);
  int32_t status = PRIM_STATUS_OK;
  for (int64_t i = first; i < first + count && status == PRIM_STATUS_OK; ++i)
    status = a.execute(m1d_at<T>(const_cast<void*>(a.input), i * b.in_stride),
                       m1d_at<T>(a.output, i * b.out_stride), s->spec, work);
  if (scratch != nullptr) svc_scratch_free(scratch);
  return prim_status_to_iface(status);
}

template <class T>
int32_t m1d_prim_run_batch(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const PrimDelegateArgs*>(arg);
  const M1dRange r = m1d_even_split(t, threads, m1d_batch(a->desc).length);
  return run_transforms<T>(*a, r.start, r.count);
}

template <class T, bool Fwd>
int32_t m1d_prim_compute(Descriptor* d, void* in, void* out, void*, void*) {
  if (out == nullptr) out = in;
  const auto* s = static_cast<const PrimDelegateState*>(d->backend_state);
  const PrimExec execute = Fwd ? M1dPrec<T>::prim_fwd : M1dPrec<T>::prim_bwd;
  const int64_t count = m1d_batch(d).length;
  if (count == 1) {
    alignas(4096) unsigned char stack_work[kStackWork];
    return prim_status_to_iface(execute(in, out, s->spec, stack_work));
  }
  PrimDelegateArgs args{d, in, out, execute};
  if (d->threads_used != 1)
    return d->threading->run_parallel(d->threads_used, m1d_prim_run_batch<T>, &args, nullptr);
  return run_transforms<T>(args, 0, count);
}

// Lowers the thread count to what the data size warrants.
template <class T>
void limit_threads(Descriptor* d) {
  const int64_t e = 2 * sizeof(T);
  const int64_t t = m1d_batch(d).length, n = m1d_dim(d).length;
  const int64_t pages = t > 1 ? (t * n * e + 4095) >> 12 : t;
  int64_t limit = pages;
#if !PELX_MANY_CORE
  int64_t bytes = t * n * e;
  if (d->placement == PELX_PLACE_OUTOFPLACE) bytes *= 2;
  const int64_t p = d->threading->processor_count();
  const int64_t c = d->threading->cache_size(2);
  if (bytes < (c * p) / 2 && p < limit) limit = p;
  if (bytes <= 4096) limit = 1;
#endif
  if (limit < d->threads_used) d->threads_used = static_cast<int32_t>(limit);
}

template <class T>
struct PrimDelegate {
  static int32_t build(Descriptor* d) {
    auto* s = static_cast<PrimDelegateState*>(svc_calloc(1, sizeof(PrimDelegateState), 64));
    if (s == nullptr) return PELX_STATUS_NO_MEMORY;
    d->backend_state = s;
    int32_t flag = 0;
    desc_classify_scales(d, &flag);
    int32_t status = M1dPrec<T>::prim_init(&s->spec, static_cast<int32_t>(m1d_dim(d).length), flag, 0);
    if (status == PRIM_STATUS_OK) status = M1dPrec<T>::prim_size(s->spec, &s->work_size);
    if (status != PRIM_STATUS_OK) return prim_status_to_iface(status);
    if (m1d_batch(d).length == 1 && s->work_size > kStackWork) return PELX_STATUS_INTERNAL;
    limit_threads<T>(d);
    return PELX_STATUS_OK;
  }
  static void release(void* state) { release_state<T>(state); }
  static constexpr ComputeFn fwd = m1d_prim_compute<T, true>;
  static constexpr ComputeFn bwd = m1d_prim_compute<T, false>;
};

template <class T>
int32_t m1d_prim_try_commit(const BackendEntry* self, Descriptor* d) {
  if (!m1d_interleaved_complex(d) || !m1d_one_dim(d)) return PELX_BACKEND_DECLINED;
  const DimensionRecord& r = m1d_dim(d);
  if (static_cast<uint64_t>(r.length) > 4096 || r.in_stride != 1 || r.out_stride != 1)
    return PELX_BACKEND_DECLINED;
  if (d->in_offset != 0 || d->out_offset != 0) return PELX_BACKEND_DECLINED;
  if (d->state_flags & kStateHugeSubDesc) return PELX_BACKEND_DECLINED;
  if (!desc_classify_scales(d, nullptr)) return PELX_BACKEND_DECLINED;
  return m1d_take<PrimDelegate<T>>(self, d);
}

template <class T>
int32_t m1d_prim_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<PrimDelegate<T>>(self, d);
}

// ---- route description ----

template <class T>
void m1d_prim_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  const auto* s = static_cast<const PrimDelegateState*>(d->backend_state);
  text->line("m1d_prim_compute: the spec once per transform, work %d bytes (%s)", s->work_size,
             s->work_size > kStackWork ? "scratch" : "stack area");
  prim_dft_describe(s->spec, text);
}

}  // namespace

const BackendEntry m1d_prim_entry_d = {m1d_prim_try_commit<double>, m1d_prim_uncommit<double>,
                                       m1d_prim_describe<double>};
const BackendEntry m1d_prim_entry_s = {m1d_prim_try_commit<float>, m1d_prim_uncommit<float>,
                                       m1d_prim_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
