// The fixed-length 96 method: batches of length-96 transforms, any strides,
// handed to the batched length-96 kernels, which transform one vector's
// worth of transforms (G complex values of the level's vector) per step and
// have no tail: the number of transforms must be a multiple of G. Both
// precisions; listed at the AVX, AVX2 and server AVX-512 levels.
#include "src/codelets/vector/m1d_kernels.h"
#include "src/methods1d/fixed_length.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T, bool Fwd>
int32_t m1d_n96_run(int32_t t, int32_t threads, void* arg, void*) {
  constexpr int64_t g = kM1dLanes<T>;
  const auto* a = static_cast<const FixedLengthArgs*>(arg);
  const auto* s = static_cast<const FixedLengthState*>(a->desc->backend_state);
  void *in, *out;
  if (!fixed_length_pointers(a, s, &in, &out)) return PELX_STATUS_INCONSISTENT;
  const M1dRange r = m1d_block_split(t, threads, s->transform_count, g);
  if (r.count == 0) return PELX_STATUS_OK;
  constexpr bool d = sizeof(T) == 8;
  if (s->placement == PELX_PLACE_OUTOFPLACE) {
    const auto kernel =
        d ? (Fwd ? cdl_l96_c2c_d_fwd : cdl_l96_c2c_d_bwd) : (Fwd ? cdl_l96_c2c_s_fwd : cdl_l96_c2c_s_bwd);
    kernel(m1d_at<T>(in, r.start * s->in_distance), m1d_at<T>(out, r.start * s->out_distance),
           2 * s->in_stride, 2 * s->out_stride, r.count, 2 * s->in_distance, 2 * s->out_distance);
  } else {
    const auto kernel = d ? (Fwd ? cdl_l96_c2c_inplace_d_fwd : cdl_l96_c2c_inplace_d_bwd)
                          : (Fwd ? cdl_l96_c2c_inplace_s_fwd : cdl_l96_c2c_inplace_s_bwd);
    kernel(m1d_at<T>(in, r.start * s->in_distance), 2 * s->in_stride, r.count, 2 * s->in_distance);
  }
  return PELX_STATUS_OK;
}

template <class T>
struct Length96 {
  static int32_t build(Descriptor* d) {
    return fixed_length_state(d) == nullptr ? PELX_STATUS_NO_MEMORY : PELX_STATUS_OK;
  }
  static void release(void* state) { fixed_length_release(state); }
  static constexpr ComputeFn fwd = fixed_length_compute<T, m1d_n96_run<T, true>>;
  static constexpr ComputeFn bwd = fixed_length_compute<T, m1d_n96_run<T, false>>;
};

template <class T>
int32_t m1d_n96_try_commit(const BackendEntry* self, Descriptor* d) {
  if (!m1d_interleaved_complex(d) || !m1d_unscaled(d)) return PELX_BACKEND_DECLINED;
  if (!m1d_one_dim(d) || m1d_dim(d).length != 96) return PELX_BACKEND_DECLINED;
  if (d->committed_batch.count > 1 || m1d_batch(d).length % kM1dLanes<T> != 0) return PELX_BACKEND_DECLINED;
  if (d->state_flags & kStateHugeSubDesc) return PELX_BACKEND_DECLINED;
  return m1d_take<Length96<T>>(self, d);
}

template <class T>
int32_t m1d_n96_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<Length96<T>>(self, d);
}

// ---- route description ----

template <class T>
void m1d_n96_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  fixed_length_describe(d, "m1d_n96_run: cdl_l96 kernels", text);
}

}  // namespace

const BackendEntry m1d_n96_entry_d = {m1d_n96_try_commit<double>, m1d_n96_uncommit<double>,
                                      m1d_n96_describe<double>};
const BackendEntry m1d_n96_entry_s = {m1d_n96_try_commit<float>, m1d_n96_uncommit<float>,
                                      m1d_n96_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
