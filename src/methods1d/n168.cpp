// The fixed-length 168 method: unit-stride transforms of length 168 = 12 x
// 14, a 12-point column pass into a stack buffer, then a twiddled 14-point
// pass into the output, with the twiddles made at commit. The column pass
// runs in vector-width groups of columns: where 14 is not a multiple of the
// width (single precision), a tail kernel takes the last two columns. Both
// precisions; listed at the AVX and AVX2 levels.
#include "src/codelets/vector/m1d_kernels.h"
#include "src/methods1d/fixed_length.h"
#include "src/methods1d/twiddle_records.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T, bool Fwd>
int32_t m1d_n168_run(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const FixedLengthArgs*>(arg);
  const auto* s = static_cast<const FixedLengthState*>(a->desc->backend_state);
  void *in, *out;
  if (!fixed_length_pointers(a, s, &in, &out)) return PELX_STATUS_INCONSISTENT;
  constexpr bool d = sizeof(T) == 8;
  const ColumnPassKernel nt = d ? (Fwd ? cdl_l168_nt_n12_d_fwd : cdl_l168_nt_n12_d_bwd)
                                : (Fwd ? cdl_l168_nt_n12_s_fwd : cdl_l168_nt_n12_s_bwd);
  const ColumnPassKernel tail = d ? (Fwd ? cdl_l168_nt_n12_tail_d_fwd : cdl_l168_nt_n12_tail_d_bwd)
                                  : (Fwd ? cdl_l168_nt_n12_tail_s_fwd : cdl_l168_nt_n12_tail_s_bwd);
  const ColumnTwiddleKernel tw = d ? (Fwd ? cdl_l168_tw_r14_d_fwd : cdl_l168_tw_r14_d_bwd)
                                   : (Fwd ? cdl_l168_tw_r14_s_fwd : cdl_l168_tw_r14_s_bwd);
  constexpr int64_t whole = 14 - 14 % kM1dLanes<T>;  // columns of the vector kernel
  alignas(64) T buffer[2 * 168];
  const M1dRange r = m1d_even_split(t, threads, s->transform_count);
  for (int64_t i = r.start; i < r.start + r.count; ++i) {
    const T* x = m1d_at<T>(in, i * s->in_distance);
    nt(x, buffer, 28, whole, 24);
    if (whole < 14) tail(x + 2 * whole, buffer + 2 * 12 * whole, 28, 14 - whole, 24);
    tw(buffer, m1d_at<T>(out, i * s->out_distance), s->twiddles, 24, 24, 0, 12);
  }
  return PELX_STATUS_OK;
}

template <class T>
struct Length168 {
  static int32_t build(Descriptor* d) {
    FixedLengthState* s = fixed_length_state(d);
    if (s == nullptr) return PELX_STATUS_NO_MEMORY;
    T* table = static_cast<T*>(
        svc_alloc(m1d_twiddle_record_values<T>(12, 14) * static_cast<int64_t>(sizeof(T)), 64));
    if (table == nullptr) return PELX_STATUS_NO_MEMORY;
    m1d_twiddle_records(table, 12, 14, 168);
    s->twiddles = table;
    return PELX_STATUS_OK;
  }
  static void release(void* state) { fixed_length_release(state); }
  static constexpr ComputeFn fwd = fixed_length_compute<T, m1d_n168_run<T, true>>;
  static constexpr ComputeFn bwd = fixed_length_compute<T, m1d_n168_run<T, false>>;
};

template <class T>
int32_t m1d_n168_try_commit(const BackendEntry* self, Descriptor* d) {
  if (!m1d_interleaved_complex(d) || !m1d_unscaled(d) || !m1d_one_dim(d)) return PELX_BACKEND_DECLINED;
  const DimensionRecord& r = m1d_dim(d);
  if (r.length != 168 || r.in_stride != 1 || r.out_stride != 1) return PELX_BACKEND_DECLINED;
  const DimensionRecord& b = m1d_batch(d);
  if (d->committed_batch.count > 1) return PELX_BACKEND_DECLINED;
  if (static_cast<uint64_t>(b.length) > 1 && (b.in_stride < 168 || b.out_stride < 168))
    return PELX_BACKEND_DECLINED;
  if (d->state_flags & kStateHugeSubDesc) return PELX_BACKEND_DECLINED;
  return m1d_take<Length168<T>>(self, d);
}

template <class T>
int32_t m1d_n168_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<Length168<T>>(self, d);
}

// ---- route description ----

template <class T>
void m1d_n168_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  fixed_length_describe(d, "m1d_n168_run: cdl_l168 kernels", text);
}

}  // namespace

const BackendEntry m1d_n168_entry_d = {m1d_n168_try_commit<double>, m1d_n168_uncommit<double>,
                                       m1d_n168_describe<double>};
const BackendEntry m1d_n168_entry_s = {m1d_n168_try_commit<float>, m1d_n168_uncommit<float>,
                                       m1d_n168_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
