// The large real method: one real transform of even length N above 4096
// (double) or 8192 (single) with unit strides, computed through a complex
// transform of half length h = N/2 and one linear pass.
//
// The N reals x are the h complex values z[n] = x[2n] + i x[2n+1]. Forward:
// the forward sub-descriptor turns z into Z = DFT_h(z) (with the forward
// scale) in the output array; the post pass turns each pair (k, h-k) of Z
// into the spectrum,
//   X[k]   = 1/2 (S + V w[k]),  X[h-k] = conj(1/2 (S - V w[k])),
//   S = Z[k] + conj Z[h-k],  V = i (conj Z[h-k] - Z[k]),  w[k] = exp(-2 pi i k/N),
// and X[0], X[h] come from Z[0]. Backward runs the inverse: the pre pass
// writes, for each pair,
//   Y[k]   = E - O conj(w[k]),  Y[h-k] = conj(E + O conj(w[k])),
//   E = X[k] + conj X[h-k],  O = i (conj X[h-k] - X[k]),
// and Y[0] from the real parts of X[0] and X[h], into the output array; the
// backward sub-descriptor transforms Y there in place (with the backward
// scale). The pass never needs a buffer: each pair is read whole before it
// is written, and the pairs of different threads are disjoint.
//
// Both passes are one template over the level's vector of interleaved
// complex values: consecutive k ascending, their mirrors h-k read as a
// window ending at h-k and put in ascending order by a reversal of pairs; a
// share's last partial step moves its first n values with masked loads and
// stores. w[h-k] = -conj(w[k]), so only entries 1 .. h/2 of the table are
// read.
//
// The conjugate-even side (h + 1 complex values: complex storage, or the CCS
// and FULL orders, whose memory is the same) and the real side are
// contiguous. Offsets count elements of their side: reals on the real side;
// on the conjugate-even side complex elements with complex storage and reals
// with packed storage, as on every other real path. In place the output
// starts where the offset input starts. Every level, both precisions.
#include <string.h>

#include "src/methods1d/bluestein_plan.h"
#include "src/methods1d/m1d_roots.h"
#include "src/simd/mask.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

struct RealLargePlan {
  Descriptor* fwd_sub;  // complex, length h, named "R2C_1D_E|f"
  Descriptor* bwd_sub;  // complex, length h, in place, named "R2C_1D_E|b"
  int64_t h;
  void* twiddles;       // h + 1 complex values exp(-2 pi i k / N)
  void* data_out;       // null in the plan; the passes' record sets it
  const void* data_in;  // likewise
};

// Entries per block of the twiddle fill and of the passes' shares.
template <class T>
inline constexpr int64_t kLargeBlock = sizeof(T) == 8 ? 4 : 8;

template <class T>
inline constexpr int64_t kThreshold = sizeof(T) == 8 ? 4096 : 8192;

template <class T>
int32_t m1d_real_large_twiddles(int32_t t, int32_t threads, void* arg, void*) {
  const auto* d = static_cast<const Descriptor*>(arg);
  const auto* p = static_cast<const RealLargePlan*>(d->backend_state);
  const M1dRange r = m1d_block_split(t, threads, p->h + 1, kLargeBlock<T>);
  T* w = static_cast<T*>(p->twiddles);
  for (int64_t k = r.start; k < r.start + r.count; ++k) m1d_root(k, 2 * p->h, w + 2 * k);
  return 0;
}

// n complex values (n < Vec::lanes / 2 when Partial) at p ascending, or the
// window ending at value e read from the top down.
template <bool Partial, class Vec>
[[gnu::always_inline]] inline Vec load_up(const typename Vec::value_type* p, int n) {
  if constexpr (Partial) {
    return load_first<Vec>(p, 2 * n);
  } else {
    return Vec::load(p);
  }
}
template <bool Partial, class Vec>
[[gnu::always_inline]] inline Vec load_down(const typename Vec::value_type* e, int n) {
  constexpr int W = Vec::lanes;
  if constexpr (Partial) {
    return reverse_pairs(load_last<Vec>(e + 2 - W, 2 * n));
  } else {
    return reverse_pairs(Vec::load(e + 2 - W));
  }
}
template <bool Partial, class Vec>
[[gnu::always_inline]] inline void store_up(Vec v, typename Vec::value_type* p, int n) {
  if constexpr (Partial) {
    store_first(v, p, 2 * n);
  } else {
    v.store(p);
  }
}
template <bool Partial, class Vec>
[[gnu::always_inline]] inline void store_down(Vec v, typename Vec::value_type* e, int n) {
  constexpr int W = Vec::lanes;
  if constexpr (Partial) {
    store_last(reverse_pairs(v), e + 2 - W, 2 * n);
  } else {
    reverse_pairs(v).store(e + 2 - W);
  }
}

// One step of either pass: the pairs k .. k+n-1 (all at most h/2).
template <bool Fwd, bool Partial, class T, int W>
[[gnu::always_inline]] inline void large_pass_step(const T* x, T* y, const T* w, int64_t h, int64_t k,
                                                   int n) {
  using Vec = V<T, W>;
  T conj_signs[W], rot_signs[W];
  for (int i = 0; i < W; ++i) {
    conj_signs[i] = i % 2 == 0 ? T(1) : T(-1);
    rot_signs[i] = i % 2 == 0 ? T(-1) : T(1);
  }
  const Vec conj = Vec::load(conj_signs), rot = Vec::load(rot_signs);
  const Vec a = load_up<Partial, Vec>(x + 2 * k, n);
  const Vec c = load_down<Partial, Vec>(x + 2 * (h - k), n) * conj;  // conj of the mirrors
  const Vec tw = load_up<Partial, Vec>(w + 2 * k, n);
  const Vec s = a + c;
  const Vec v = swap_pairs(c - a) * rot;  // i (conj C - A)
  if constexpr (Fwd) {
    const Vec vw = bluestein_product<false>(v, tw);
    const Vec half = Vec::broadcast(T(0.5));
    store_up<Partial>((s + vw) * half, y + 2 * k, n);
    store_down<Partial>((s - vw) * half * conj, y + 2 * (h - k), n);
  } else {
    const Vec ow = bluestein_product<true>(v, tw);
    store_up<Partial>(s - ow, y + 2 * k, n);
    store_down<Partial>((s + ow) * conj, y + 2 * (h - k), n);
  }
}

// The pass body: the thread's share of the pairs k = 1 .. floor(h/2).
template <class T, bool Fwd>
int32_t m1d_real_large_pass(int32_t t, int32_t threads, void* arg, void*) {
  const auto* p = static_cast<const RealLargePlan*>(arg);
  using Vec = VN<T>;
  constexpr int per = Vec::lanes / 2;
  const M1dRange r = m1d_block_split(t, threads, p->h / 2, kLargeBlock<T>);
  const T* x = static_cast<const T*>(Fwd ? p->data_out : p->data_in);
  T* y = static_cast<T*>(p->data_out);
  const T* w = static_cast<const T*>(p->twiddles);
  int64_t k = r.start + 1;
  const int64_t end = r.start + 1 + r.count;
  for (; k + per <= end; k += per) large_pass_step<Fwd, false, T, Vec::lanes>(x, y, w, p->h, k, per);
  if (k < end) large_pass_step<Fwd, true, T, Vec::lanes>(x, y, w, p->h, k, static_cast<int>(end - k));
  return 0;
}

// Bytes of one element of the conjugate-even side, as offsets count them.
template <class T>
int64_t conj_unit(const Descriptor* d) {
  return d->conj_layout == PELX_LAYOUT_INTERLEAVED ? 2 * sizeof(T) : sizeof(T);
}

template <class T>
int32_t m1d_real_large_compute_fwd(Descriptor* d, void* in, void* out, void*, void*) {
  const auto* plan = static_cast<const RealLargePlan*>(d->backend_state);
  T* x = static_cast<T*>(in) + d->in_offset;
  T* y = d->placement == PELX_PLACE_INPLACE
             ? x
             : reinterpret_cast<T*>(static_cast<char*>(out) + d->out_offset * conj_unit<T>(d));
  Descriptor* sub = plan->fwd_sub;
  const int32_t status = sub->compute_fwd(sub, x, y, nullptr, nullptr);
  if (status != PELX_STATUS_OK) return status;
  const T r = y[0], m = y[1];
  RealLargePlan record = *plan;
  record.data_out = y;
  d->threading->run_parallel_b(d->threads_used, m1d_real_large_pass<T, true>, &record, nullptr);
  const int64_t h = plan->h;
  y[0] = r + m;
  y[1] = T(0);
  y[2 * h] = r - m;
  y[2 * h + 1] = T(0);
  return PELX_STATUS_OK;
}

template <class T>
int32_t m1d_real_large_compute_bwd(Descriptor* d, void* in, void* out, void*, void*) {
  const auto* plan = static_cast<const RealLargePlan*>(d->backend_state);
  const bool in_place = d->placement == PELX_PLACE_INPLACE;
  T* x = reinterpret_cast<T*>(static_cast<char*>(in) + d->in_offset * conj_unit<T>(d));
  T* y = in_place ? x : static_cast<T*>(out) + d->out_offset;
  const int64_t h = plan->h;
  const T a = x[0], b = x[2 * h];
  RealLargePlan record = *plan;
  record.data_out = y;
  record.data_in = x;
  d->threading->run_parallel_b(d->threads_used, m1d_real_large_pass<T, false>, &record, nullptr);
  y[0] = a + b;
  y[1] = a - b;
  Descriptor* sub = plan->bwd_sub;
  const int32_t status = sub->compute_bwd(sub, y, nullptr, nullptr, nullptr);
  if (in_place) y[2 * h] = T(0);
  return status;
}

// Creates, configures and commits one sub-descriptor.
template <class T>
int32_t make_sub(Descriptor* d, Descriptor** slot, int64_t h, bool fwd) {
  int32_t status = M1dPrec<T>::create(slot, h);
  if (status != PELX_STATUS_OK) {
    *slot = nullptr;
    return status;
  }
  Descriptor* sub = *slot;
  if (fwd) {
    sub->fwd_scale = d->fwd_scale;
  } else {
    sub->bwd_scale = d->bwd_scale;
  }
  const DescriptorMethods* m = sub->methods;
  const int64_t unit[2] = {0, 1};
  if ((status = m->set_name(sub, fwd ? "R2C_1D_E|f" : "R2C_1D_E|b", 10, ' ')) != 0) return status;
  if ((status = m->set_in_strides(sub, unit)) != 0) return status;
  if ((status = m->set_out_strides(sub, unit)) != 0) return status;
  if ((status = m->set_batch(sub, 1)) != 0) return status;
  if ((status = m->set_in_distance(sub, 0)) != 0) return status;
  if ((status = m->set_out_distance(sub, 0)) != 0) return status;
  sub->thread_limit = d->threads_used;
  sub->placement = fwd ? d->placement : PELX_PLACE_INPLACE;
  return m->commit(sub);
}

template <class T>
struct RealLarge {
  static int32_t build(Descriptor* d) {
    auto* p = static_cast<RealLargePlan*>(svc_calloc(1, sizeof(RealLargePlan), 64));
    if (p == nullptr) return PELX_STATUS_NO_MEMORY;
    d->backend_state = p;
    p->h = m1d_dim(d).length / 2;
    int32_t status = make_sub<T>(d, &p->fwd_sub, p->h, true);
    if (status != PELX_STATUS_OK) return status;
    status = make_sub<T>(d, &p->bwd_sub, p->h, false);
    if (status != PELX_STATUS_OK) return status;
    p->twiddles = svc_alloc((p->h + 1) * 2 * static_cast<int64_t>(sizeof(T)), 4096);
    if (p->twiddles == nullptr) return PELX_STATUS_NO_MEMORY;
    d->threads_used = p->fwd_sub->threads_used;
    return d->threading->run_parallel(d->threads_used, m1d_real_large_twiddles<T>, d, nullptr);
  }
  static void release(void* state) {
    auto* p = static_cast<RealLargePlan*>(state);
    if (p->fwd_sub != nullptr) {
      Descriptor* sub = p->fwd_sub;
      p->fwd_sub = nullptr;
      sub->destroy_fn(sub);
    }
    if (p->bwd_sub != nullptr) {
      Descriptor* sub = p->bwd_sub;
      p->bwd_sub = nullptr;
      sub->destroy_fn(sub);
    }
    if (p->twiddles != nullptr) svc_free(p->twiddles);
    svc_free(p);
  }
  static constexpr ComputeFn fwd = m1d_real_large_compute_fwd<T>;
  static constexpr ComputeFn bwd = m1d_real_large_compute_bwd<T>;
};

template <class T>
int32_t m1d_real_large_try_commit(const BackendEntry* self, Descriptor* d) {
  if (d->domain != PELX_DOMAIN_REAL) return PELX_BACKEND_DECLINED;
  if (d->packed_format == PELX_PACKED_PACK || d->packed_format == PELX_PACKED_PERM)
    return PELX_BACKEND_DECLINED;
  if (!m1d_one_dim(d)) return PELX_BACKEND_DECLINED;
  const DimensionRecord& r = m1d_dim(d);
  if (r.in_stride != 1 || r.out_stride != 1) return PELX_BACKEND_DECLINED;
  if (m1d_batch(d).length != 1) return PELX_BACKEND_DECLINED;
  if (r.length % 2 != 0) return PELX_BACKEND_DECLINED;
  if (static_cast<uint64_t>(r.length) <= static_cast<uint64_t>(kThreshold<T>)) return PELX_BACKEND_DECLINED;
  return m1d_take<RealLarge<T>>(self, d);
}

template <class T>
int32_t m1d_real_large_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<RealLarge<T>>(self, d);
}

// ---- route description ----

template <class T>
void m1d_real_large_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  const auto* p = static_cast<const RealLargePlan*>(d->backend_state);
  text->line("complex half of %lld points, then m1d_real_large_pass", static_cast<long long>(p->h));
  text->line("forward: fwd_sub");
  text->descriptor(p->fwd_sub);
  text->line("backward: bwd_sub");
  text->descriptor(p->bwd_sub);
}

}  // namespace

const BackendEntry m1d_real_large_entry_d = {
    m1d_real_large_try_commit<double>, m1d_real_large_uncommit<double>, m1d_real_large_describe<double>};
const BackendEntry m1d_real_large_entry_s = {m1d_real_large_try_commit<float>, m1d_real_large_uncommit<float>,
                                             m1d_real_large_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
