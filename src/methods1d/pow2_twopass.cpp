// The two-pass power-of-two method: unit-stride transforms of lengths 128 to
// 2048 as N = m x l, a pass of m-point DFTs down the l columns into a stack
// buffer that holds the whole transform, then a twiddled pass of l-point
// DFTs into the output. The twiddle table is made at commit; nothing is
// allocated per call, and in place works because the first pass reads the
// whole transform before the second writes. Both precisions; listed at the
// AVX2 and server AVX-512 levels.
#include "src/codelets/vector/m1d_kernels.h"
#include "src/methods1d/m1d_protocol.h"
#include "src/methods1d/twiddle_records.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

struct TwoPassPlan {
  int64_t in_stride;
  int64_t out_stride;
  int64_t in_distance;
  int64_t out_distance;
  int64_t n;
  int64_t m;  // size of the column DFTs
  int64_t l;  // size of the twiddled DFTs
  int64_t count;
  void* twiddles;
  ColumnPassKernel nt_fwd;
  ColumnTwiddleKernel tw_fwd;
  ColumnPassKernel nt_bwd;
  ColumnTwiddleKernel tw_bwd;
  int32_t placement;
};

struct TwoPassArgs {
  const TwoPassPlan* plan;
  void* input;
  void* output;
};

struct Split {
  int64_t n, m, l;
  ColumnPassKernel nt_fwd, nt_bwd;
  ColumnTwiddleKernel tw_fwd, tw_bwd;
};

template <class T>
const Split* find_split(int64_t n) {
  static const Split d[] = {
      {128, 8, 16, cdl_2p_nt_n8_d_fwd, cdl_2p_nt_n8_d_bwd, cdl_2p_tw_r16_d_fwd, cdl_2p_tw_r16_d_bwd},
      {256, 16, 16, cdl_2p_nt_n16_d_fwd, cdl_2p_nt_n16_d_bwd, cdl_2p_tw_r16_d_fwd, cdl_2p_tw_r16_d_bwd},
      {512, 16, 32, cdl_2p_nt_n16_d_fwd, cdl_2p_nt_n16_d_bwd, cdl_2p_tw_r32_d_fwd, cdl_2p_tw_r32_d_bwd},
      {1024, 32, 32, cdl_2p_nt_n32_d_fwd, cdl_2p_nt_n32_d_bwd, cdl_2p_tw_r32_d_fwd, cdl_2p_tw_r32_d_bwd},
      {2048, 64, 32, cdl_2p_nt_n64_d_fwd, cdl_2p_nt_n64_d_bwd, cdl_2p_tw_r32_d_fwd, cdl_2p_tw_r32_d_bwd}};
  static const Split s[] = {
      {128, 8, 16, cdl_2p_nt_n8_s_fwd, cdl_2p_nt_n8_s_bwd, cdl_2p_tw_r16_s_fwd, cdl_2p_tw_r16_s_bwd},
      {256, 16, 16, cdl_2p_nt_n16_s_fwd, cdl_2p_nt_n16_s_bwd, cdl_2p_tw_r16_s_fwd, cdl_2p_tw_r16_s_bwd},
      {512, 16, 32, cdl_2p_nt_n16_s_fwd, cdl_2p_nt_n16_s_bwd, cdl_2p_tw_r32_s_fwd, cdl_2p_tw_r32_s_bwd},
      {1024, 32, 32, cdl_2p_nt_n32_s_fwd, cdl_2p_nt_n32_s_bwd, cdl_2p_tw_r32_s_fwd, cdl_2p_tw_r32_s_bwd},
      {2048, 64, 32, cdl_2p_nt_n64_s_fwd, cdl_2p_nt_n64_s_bwd, cdl_2p_tw_r32_s_fwd, cdl_2p_tw_r32_s_bwd}};
  for (const Split& e : sizeof(T) == 8 ? d : s)
    if (e.n == n) return &e;
  return nullptr;
}

template <class T, bool Fwd>
void run_range(const TwoPassPlan& p, void* input, void* output, int64_t first, int64_t count) {
  alignas(4096) T buffer[2 * 2048];
  void* out_base = p.placement == PELX_PLACE_OUTOFPLACE ? output : input;
  const ColumnPassKernel nt = Fwd ? p.nt_fwd : p.nt_bwd;
  const ColumnTwiddleKernel tw = Fwd ? p.tw_fwd : p.tw_bwd;
  for (int64_t i = first; i < first + count; ++i) {
    nt(m1d_at<T>(input, i * p.in_distance), buffer, 2 * p.l, p.l, 2 * p.m);
    tw(buffer, m1d_at<T>(out_base, i * p.out_distance), p.twiddles, 2 * p.m, 2 * p.m, 0, p.m);
  }
}

template <class T, bool Fwd>
int32_t m1d_pow2_twopass_run(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const TwoPassArgs*>(arg);
  const TwoPassPlan& p = *a->plan;
  if (p.n == 0 || p.count <= 0) return PELX_STATUS_OK;
  const M1dRange r = m1d_block_split(t, threads, p.count, 1);
  run_range<T, Fwd>(p, a->input, a->output, r.start, r.count);
  return PELX_STATUS_OK;
}

template <class T, bool Fwd>
int32_t m1d_pow2_twopass_compute(Descriptor* d, void* in, void* out, void*, void*) {
  const auto* p = static_cast<const TwoPassPlan*>(d->backend_state);
  TwoPassArgs args{p, m1d_at<T>(in, d->in_offset), out == nullptr ? nullptr : m1d_at<T>(out, d->out_offset)};
  if (d->threads_used != 1)
    return d->threading->run_parallel(d->threads_used, m1d_pow2_twopass_run<T, Fwd>, &args, nullptr);
  if (p->n == 0 || p->count <= 0) return PELX_STATUS_OK;
  run_range<T, Fwd>(*p, args.input, args.output, 0, p->count);
  return PELX_STATUS_OK;
}

template <class T>
struct TwoPass {
  static int32_t build(Descriptor* d) {
    auto* p = static_cast<TwoPassPlan*>(svc_calloc(1, sizeof(TwoPassPlan), 64));
    if (p == nullptr) return PELX_STATUS_NO_MEMORY;
    d->backend_state = p;
    p->in_stride = m1d_dim(d).in_stride;
    p->out_stride = m1d_dim(d).out_stride;
    p->n = m1d_dim(d).length;
    p->count = m1d_batch(d).length;
    p->in_distance = m1d_batch(d).in_stride;
    p->out_distance = m1d_batch(d).out_stride;
    const Split* split = find_split<T>(p->n);
    if (split == nullptr) return PELX_STATUS_INTERNAL;
    p->m = split->m;
    p->l = split->l;
    p->nt_fwd = split->nt_fwd;
    p->nt_bwd = split->nt_bwd;
    p->tw_fwd = split->tw_fwd;
    p->tw_bwd = split->tw_bwd;
    T* table = static_cast<T*>(
        svc_alloc(m1d_twiddle_record_values<T>(p->m, p->l) * static_cast<int64_t>(sizeof(T)), 4096));
    if (table == nullptr) return PELX_STATUS_NO_MEMORY;
    m1d_twiddle_records(table, p->m, p->l, p->n);
    p->twiddles = table;
    p->placement = d->placement;
    int64_t bytes = p->count * p->n * 2 * static_cast<int64_t>(sizeof(T));
    if (d->placement == PELX_PLACE_OUTOFPLACE) bytes *= 2;
    const int64_t limit = bytes <= 4096 ? 1 : p->count;
    if (limit < d->threads_used) d->threads_used = static_cast<int32_t>(limit);
    return PELX_STATUS_OK;
  }
  static void release(void* state) {
    auto* p = static_cast<TwoPassPlan*>(state);
    p->nt_fwd = p->nt_bwd = nullptr;
    p->tw_fwd = p->tw_bwd = nullptr;
    if (p->twiddles != nullptr) svc_free(p->twiddles);
    svc_free(p);
  }
  static constexpr ComputeFn fwd = m1d_pow2_twopass_compute<T, true>;
  static constexpr ComputeFn bwd = m1d_pow2_twopass_compute<T, false>;
};

template <class T>
int32_t m1d_pow2_twopass_try_commit(const BackendEntry* self, Descriptor* d) {
  if (!m1d_interleaved_complex(d) || !m1d_unscaled(d) || d->committed_dims.count > 1)
    return PELX_BACKEND_DECLINED;
  if (d->committed_dims.count == 1) {
    const DimensionRecord& r = m1d_dim(d);
    if (r.length < 128 || r.length > 2048 || (r.length & (r.length - 1)) != 0) return PELX_BACKEND_DECLINED;
    if (r.in_stride != 1 || r.out_stride != 1) return PELX_BACKEND_DECLINED;
  }
  return m1d_take<TwoPass<T>>(self, d);
}

template <class T>
int32_t m1d_pow2_twopass_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<TwoPass<T>>(self, d);
}

// ---- route description ----

template <class T>
void m1d_pow2_twopass_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  const auto* p = static_cast<const TwoPassPlan*>(d->backend_state);
  text->line(
      "two passes over %lld points: column DFTs of %lld (cdl_2p), twiddled DFTs of %lld, %lld transforms",
      static_cast<long long>(p->n), static_cast<long long>(p->m), static_cast<long long>(p->l),
      static_cast<long long>(p->count));
}

}  // namespace

const BackendEntry m1d_pow2_twopass_entry_d = {m1d_pow2_twopass_try_commit<double>,
                                               m1d_pow2_twopass_uncommit<double>,
                                               m1d_pow2_twopass_describe<double>};
const BackendEntry m1d_pow2_twopass_entry_s = {
    m1d_pow2_twopass_try_commit<float>, m1d_pow2_twopass_uncommit<float>, m1d_pow2_twopass_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
