// Bluestein's method for complex data (the plan, driver and middle passes in
// bluestein_plan.h): the last entry of every complex 1-D list, for the
// lengths no earlier method takes. Both precisions, every level.
//
// The first-element offsets are applied to the data pointers.
#include "src/methods1d/bluestein_plan.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T, bool Fwd>
int32_t m1d_bluestein_premul(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const BluesteinArgs*>(arg);
  const BluesteinPlan& p = bluestein_plan<T>(a);
  const M1dRange r = m1d_block_split(t, threads, p.n, kBluesteinBlock<T>);
  bluestein_multiply<!Fwd>(static_cast<const T*>(a->input) + 2 * r.start, m1d_at<T>(p.chirp, r.start),
                           m1d_at<T>(a->work, r.start), r.count);
  return 0;
}

template <class T, bool Fwd>
int32_t m1d_bluestein_postmul(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const BluesteinArgs*>(arg);
  const BluesteinPlan& p = bluestein_plan<T>(a);
  const M1dRange r = m1d_block_split(t, threads, p.n, kBluesteinBlock<T>);
  bluestein_multiply<!Fwd>(m1d_at<T>(a->work, r.start), m1d_at<T>(p.chirp, r.start),
                           m1d_at<T>(a->output, r.start), r.count);
  return 0;
}

template <class T, bool Fwd>
int32_t m1d_bluestein_compute(Descriptor* d, void* p1, void* p2, void*, void*) {
  void* in = m1d_at<T>(p1, d->in_offset);
  void* out = d->placement == PELX_PLACE_OUTOFPLACE ? m1d_at<T>(p2, d->out_offset) : in;
  return bluestein_run<T, Fwd>(d, in, out, m1d_bluestein_premul<T, Fwd>, m1d_bluestein_postmul<T, Fwd>);
}

template <class T>
struct Bluestein {
  static int32_t build(Descriptor* d) { return bluestein_build<T>(d); }
  static void release(void* state) { bluestein_release(state); }
  static constexpr ComputeFn fwd = m1d_bluestein_compute<T, true>;
  static constexpr ComputeFn bwd = m1d_bluestein_compute<T, false>;
};

template <class T>
int32_t m1d_bluestein_try_commit(const BackendEntry* self, Descriptor* d) {
  if (!bluestein_accepts<T>(d)) return PELX_BACKEND_DECLINED;
  return m1d_take<Bluestein<T>>(self, d);
}

template <class T>
int32_t m1d_bluestein_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<Bluestein<T>>(self, d);
}

// ---- route description ----

template <class T>
void m1d_bluestein_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  bluestein_describe(d, text);
}

}  // namespace

const BackendEntry m1d_bluestein_entry_d = {m1d_bluestein_try_commit<double>, m1d_bluestein_uncommit<double>,
                                            m1d_bluestein_describe<double>};
const BackendEntry m1d_bluestein_entry_s = {m1d_bluestein_try_commit<float>, m1d_bluestein_uncommit<float>,
                                            m1d_bluestein_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
