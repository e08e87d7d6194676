// Bluestein's method for real data (the plan, driver and middle passes in
// bluestein_plan.h): the last entry of every real 1-D list. The real input
// is convolved as complex data of the full padded length; the forward pass
// writes the non-redundant half X[0 .. N/2] as complex values (the memory of
// the CCS format and of complex conjugate-even storage), the backward pass
// reads that half and writes N reals. The PACK and PERM orders are declined
// in both precisions. Both precisions, every level.
//
// The first-element offsets are applied as the generic real path applies
// them: reals on the real side, complex elements on a conjugate-even side
// with complex storage, reals with packed storage.
#include "src/methods1d/bluestein_plan.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// work[k] = x[k] * chirp[k], x real.
template <class T>
int32_t m1d_bluestein_real_premul_fwd(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const BluesteinArgs*>(arg);
  const BluesteinPlan& p = bluestein_plan<T>(a);
  const M1dRange r = m1d_block_split(t, threads, p.n, kBluesteinBlock<T>);
  const T* x = static_cast<const T*>(a->input);
  const T* c = static_cast<const T*>(p.chirp);
  T* w = static_cast<T*>(a->work);
  for (int64_t k = r.start; k < r.start + r.count; ++k) {
    w[2 * k] = x[k] * c[2 * k];
    w[2 * k + 1] = x[k] * c[2 * k + 1];
  }
  return 0;
}

// out[k] = work[k] * chirp[k] for k <= N/2.
template <class T>
int32_t m1d_bluestein_real_postmul_fwd(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const BluesteinArgs*>(arg);
  const BluesteinPlan& p = bluestein_plan<T>(a);
  const M1dRange r = m1d_block_split(t, threads, p.n / 2 + 1, kBluesteinBlock<T>);
  bluestein_multiply<false>(m1d_at<T>(a->work, r.start), m1d_at<T>(p.chirp, r.start),
                            m1d_at<T>(a->output, r.start), r.count);
  return 0;
}

// work[k] = z[k] * conj(chirp[k]), z the conjugate-even extension of the
// stored half: in[k] up to N/2, conj(in[N - k]) above.
template <class T>
int32_t m1d_bluestein_real_premul_bwd(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const BluesteinArgs*>(arg);
  const BluesteinPlan& p = bluestein_plan<T>(a);
  const M1dRange r = m1d_block_split(t, threads, p.n, kBluesteinBlock<T>);
  const T* z = static_cast<const T*>(a->input);
  const T* c = static_cast<const T*>(p.chirp);
  T* w = static_cast<T*>(a->work);
  for (int64_t k = r.start; k < r.start + r.count; ++k) {
    const bool low = k <= p.n / 2;
    const int64_t j = low ? k : p.n - k;
    const T zr = z[2 * j], zi = low ? z[2 * j + 1] : -z[2 * j + 1];
    bluestein_product1<true>(zr, zi, c[2 * k], c[2 * k + 1], &w[2 * k], &w[2 * k + 1]);
  }
  return 0;
}

// y[k] = Re(work[k] * conj(chirp[k])).
template <class T>
int32_t m1d_bluestein_real_postmul_bwd(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const BluesteinArgs*>(arg);
  const BluesteinPlan& p = bluestein_plan<T>(a);
  const M1dRange r = m1d_block_split(t, threads, p.n, kBluesteinBlock<T>);
  const T* c = static_cast<const T*>(p.chirp);
  const T* w = static_cast<const T*>(a->work);
  T* y = static_cast<T*>(a->output);
  for (int64_t k = r.start; k < r.start + r.count; ++k) {
    T re, im;
    bluestein_product1<true>(w[2 * k], w[2 * k + 1], c[2 * k], c[2 * k + 1], &re, &im);
    y[k] = re;
  }
  return 0;
}

template <class T, bool Fwd>
int32_t m1d_bluestein_real_compute(Descriptor* d, void* p1, void* p2, void*, void*) {
  const int64_t real = sizeof(T);
  const bool complex_storage = d->conj_layout == PELX_LAYOUT_INTERLEAVED;
  const int64_t conj = complex_storage ? 2 * real : real;
  const bool in_place = d->placement != PELX_PLACE_OUTOFPLACE;
  char* in;
  char* out;
  if (in_place && !complex_storage) {
    in = out = static_cast<char*>(p1) + d->in_offset * real;
  } else {
    in = static_cast<char*>(p1) + d->in_offset * (Fwd ? real : conj);
    out = static_cast<char*>(in_place ? p1 : p2) + d->out_offset * (Fwd ? conj : real);
  }
  if constexpr (Fwd) {
    return bluestein_run<T, true>(d, in, out, m1d_bluestein_real_premul_fwd<T>,
                                  m1d_bluestein_real_postmul_fwd<T>);
  } else {
    return bluestein_run<T, false>(d, in, out, m1d_bluestein_real_premul_bwd<T>,
                                   m1d_bluestein_real_postmul_bwd<T>);
  }
}

template <class T>
struct BluesteinReal {
  static int32_t build(Descriptor* d) { return bluestein_build<T>(d); }
  static void release(void* state) { bluestein_release(state); }
  static constexpr ComputeFn fwd = m1d_bluestein_real_compute<T, true>;
  static constexpr ComputeFn bwd = m1d_bluestein_real_compute<T, false>;
};

template <class T>
int32_t m1d_bluestein_real_try_commit(const BackendEntry* self, Descriptor* d) {
  if (!bluestein_accepts<T>(d)) return PELX_BACKEND_DECLINED;
  if (d->packed_format == PELX_PACKED_PACK || d->packed_format == PELX_PACKED_PERM)
    return PELX_BACKEND_DECLINED;
  return m1d_take<BluesteinReal<T>>(self, d);
}

template <class T>
int32_t m1d_bluestein_real_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<BluesteinReal<T>>(self, d);
}

// ---- route description ----

template <class T>
void m1d_bluestein_real_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  bluestein_describe(d, text);
}

}  // namespace

const BackendEntry m1d_bluestein_real_entry_d = {m1d_bluestein_real_try_commit<double>,
                                                 m1d_bluestein_real_uncommit<double>,
                                                 m1d_bluestein_real_describe<double>};
const BackendEntry m1d_bluestein_real_entry_s = {m1d_bluestein_real_try_commit<float>,
                                                 m1d_bluestein_real_uncommit<float>,
                                                 m1d_bluestein_real_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
