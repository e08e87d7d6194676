// The batched small-length method: batches of short transforms done by
// kernels that transform a vector's worth of transforms at once. Two
// layouts: transforms one after another at unit stride (length 64 in double,
// 128 and 2048 = 16 x 16 x 8 in single precision), and transforms
// interleaved element by element (distance 1, any stride; lengths 8 and 16,
// a multiple of 4 transforms in double, 8 in single). Any pair of scales: a
// scale other than 1 selects the scaled first-stage kernel. Both precisions;
// listed at the server AVX-512 level.
//
// In the service context's size-query mode a commit only makes its
// allocation requests, so that the context can measure them, and installs
// nothing.
#include <math.h>

#include "src/codelets/vector/m1d_kernels.h"
#include "src/methods1d/m1d_protocol.h"
#include "src/methods1d/m1d_roots.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

struct SmallBatchSizeRecord {
  int32_t length, r1, r2, r3;
};

constexpr SmallBatchSizeRecord SMALL_BATCH_SIZES_STRIDED[] = {{8, 8, 0, 0}, {16, 16, 0, 0}, {0, 0, 0, 0}};
constexpr SmallBatchSizeRecord SMALL_BATCH_SIZES_UNIT_D[] = {{64, 64, 0, 0}, {0, 0, 0, 0}};
constexpr SmallBatchSizeRecord SMALL_BATCH_SIZES_UNIT_S[] = {
    {128, 128, 0, 0}, {2048, 16, 16, 8}, {0, 0, 0, 0}};

struct KernelTableEntry {
  int32_t size;
  BatchedSmallKernel fwd, bwd;
};

template <class T>
struct Kernels;
template <>
struct Kernels<double> {
  static constexpr KernelTableEntry scaled[] = {{8, cdl_bs_nt_n8_scaled_d_fwd, cdl_bs_nt_n8_scaled_d_bwd},
                                                {16, cdl_bs_nt_n16_scaled_d_fwd, cdl_bs_nt_n16_scaled_d_bwd},
                                                {64, cdl_bs_nt_n64_scaled_d_fwd, cdl_bs_nt_n64_scaled_d_bwd},
                                                {0, nullptr, nullptr}};
  static constexpr KernelTableEntry plain[] = {{8, cdl_bs_nt_n8_d_fwd, cdl_bs_nt_n8_d_bwd},
                                               {16, cdl_bs_nt_n16_d_fwd, cdl_bs_nt_n16_d_bwd},
                                               {64, cdl_bs_nt_n64_d_fwd, cdl_bs_nt_n64_d_bwd},
                                               {0, nullptr, nullptr}};
  static constexpr KernelTableEntry twiddle[] = {{8, cdl_bs_tw_n8_d_fwd, cdl_bs_tw_n8_d_bwd},
                                                 {16, cdl_bs_tw_n16_d_fwd, cdl_bs_tw_n16_d_bwd},
                                                 {0, nullptr, nullptr}};
  static constexpr KernelTableEntry radix8[] = {{0, nullptr, nullptr}};
  static constexpr const SmallBatchSizeRecord* unit = SMALL_BATCH_SIZES_UNIT_D;
};
template <>
struct Kernels<float> {
  static constexpr KernelTableEntry scaled[] = {
      {8, cdl_bs_nt_n8_scaled_s_fwd, cdl_bs_nt_n8_scaled_s_bwd},
      {16, cdl_bs_nt_n16_scaled_s_fwd, cdl_bs_nt_n16_scaled_s_bwd},
      {128, cdl_bs_nt_n128_scaled_s_fwd, cdl_bs_nt_n128_scaled_s_bwd},
      {0, nullptr, nullptr}};
  static constexpr KernelTableEntry plain[] = {{8, cdl_bs_nt_n8_s_fwd, cdl_bs_nt_n8_s_bwd},
                                               {16, cdl_bs_nt_n16_s_fwd, cdl_bs_nt_n16_s_bwd},
                                               {128, cdl_bs_nt_n128_s_fwd, cdl_bs_nt_n128_s_bwd},
                                               {0, nullptr, nullptr}};
  static constexpr KernelTableEntry twiddle[] = {{8, cdl_bs_tw_n8_s_fwd, cdl_bs_tw_n8_s_bwd},
                                                 {16, cdl_bs_tw_n16_s_fwd, cdl_bs_tw_n16_s_bwd},
                                                 {0, nullptr, nullptr}};
  static constexpr KernelTableEntry radix8[] = {{8, cdl_bs_tw_r8_s_fwd, cdl_bs_tw_r8_s_bwd},
                                                {0, nullptr, nullptr}};
  static constexpr const SmallBatchSizeRecord* unit = SMALL_BATCH_SIZES_UNIT_S;
};

// Transforms that share one vector: the group of the strided layout.
template <class T>
inline constexpr int64_t kGroup = 32 / static_cast<int64_t>(sizeof(T));

const SmallBatchSizeRecord* find_size(const SmallBatchSizeRecord* table, int64_t n) {
  for (; table->length != 0; ++table)
    if (table->length == n) return table;
  return nullptr;
}

const KernelTableEntry* find_kernel(const KernelTableEntry* list, int64_t size) {
  for (; list->size != 0; ++list)
    if (list->size == size) return list;
  return nullptr;
}

struct SmallBatchPlan {
  int64_t r1, r2, r3;
  int64_t in_stride, out_stride;
  int64_t count;
  int64_t in_distance, out_distance;
  int32_t placement;
  BatchedSmallKernel k1_fwd, k1_bwd, k2_fwd, k2_bwd, k3_fwd, k3_bwd;
  int64_t work_size;
  void* twiddles2;
  void* twiddles3;
};

struct SmallBatchArgs {
  const SmallBatchPlan* plan;
  const void* scale;
  void* input;
  void* output;
};

// (r - 1) x w entries exp(-2 pi i u v / n), u = 1 .. r-1, v < w.
template <class T>
void* make_twiddles(int64_t r, int64_t w, int64_t n) {
  T* t = static_cast<T*>(svc_alloc((r - 1) * w * 2 * static_cast<int64_t>(sizeof(T)), 4096));
  if (t == nullptr) return nullptr;
  for (int64_t u = 1; u < r; ++u)
    for (int64_t v = 0; v < w; ++v) m1d_root(u * v, n, t + 2 * ((u - 1) * w + v));
  return t;
}

// Unit-stride transforms [first, first + count).
template <class T, bool Fwd>
int32_t unit_range(const SmallBatchPlan& p, const void* scale, void* in, void* out, int64_t first,
                   int64_t count) {
  const BatchedSmallKernel k1 = Fwd ? p.k1_fwd : p.k1_bwd;
  in = m1d_at<T>(in, first * p.in_distance);
  out = m1d_at<T>(out, first * p.out_distance);
  if (p.r2 == 0) {
    if (count > 0) k1(scale, in, out, 0, 0, 0, count, p.in_distance, p.out_distance);
    return PELX_STATUS_OK;
  }
  alignas(4096) unsigned char stack[16384];
  void* scratch = nullptr;
  void* buffer = stack;
  if (p.work_size == 0) return PELX_STATUS_NO_MEMORY;
  if (p.work_size >= 16384) {
    buffer = scratch = svc_scratch_alloc(p.work_size, 4096);
    if (scratch == nullptr) return PELX_STATUS_NO_MEMORY;
  }
  const BatchedSmallKernel k2 = Fwd ? p.k2_fwd : p.k2_bwd, k3 = Fwd ? p.k3_fwd : p.k3_bwd;
  const int64_t r1 = p.r1, r2 = p.r2, r3 = p.r3;
  for (int64_t i = 0; i < count; ++i) {
    void* x = m1d_at<T>(in, i * p.in_distance);
    void* y = m1d_at<T>(out, i * p.out_distance);
    k1(scale, x, buffer, r3, r2 * r3, r3, r2, r3, r1 * r3);
    k2(p.twiddles2, buffer, buffer, r3, r1 * r3, r1 * r3, r1, r3, r3);
    k3(p.twiddles3, buffer, y, 0, 0, r1 * r2, r1 * r2, 0, 0);
  }
  if (scratch != nullptr) svc_scratch_free(scratch);
  return PELX_STATUS_OK;
}

template <class T, bool Fwd>
int32_t m1d_small_batch_unit_run(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const SmallBatchArgs*>(arg);
  const M1dRange r = m1d_even_split(t, threads, a->plan->count);
  return unit_range<T, Fwd>(*a->plan, a->scale, a->input, a->output, r.start, r.count);
}

template <class T, bool Fwd>
int32_t m1d_small_batch_strided_run(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const SmallBatchArgs*>(arg);
  const SmallBatchPlan& p = *a->plan;
  const M1dRange g = m1d_even_split(t, threads, (p.count + kGroup<T> - 1) / kGroup<T>);
  const int64_t first = g.start * kGroup<T>;
  int64_t count = g.count * kGroup<T>;
  if (first + count > p.count) count = p.count - first;
  if (count > 0)
    (Fwd ? p.k1_fwd : p.k1_bwd)(a->scale, m1d_at<T>(a->input, first), m1d_at<T>(a->output, first), count,
                                p.in_stride, p.out_stride, 1, 0, 0);
  return PELX_STATUS_OK;
}

template <class T, bool Fwd, bool Unit>
int32_t m1d_small_batch_compute(Descriptor* d, void* in, void* out, void*, void*) {
  const auto* p = static_cast<const SmallBatchPlan*>(d->backend_state);
  void* x = m1d_at<T>(in, d->in_offset);
  void* y = out != nullptr && out != in ? m1d_at<T>(out, d->out_offset) : x;
  const T scale = static_cast<T>(Fwd ? d->fwd_scale : d->bwd_scale);
  SmallBatchArgs args{p, &scale, x, y};
  constexpr ParallelBody body = Unit ? m1d_small_batch_unit_run<T, Fwd> : m1d_small_batch_strided_run<T, Fwd>;
  if (d->threads_used != 1) return d->threading->run_parallel(d->threads_used, body, &args, nullptr);
  return body(0, 1, &args, nullptr);
}

template <class T>
bool unit_layout(const Descriptor* d) {
  return m1d_dim(d).in_stride == 1 && m1d_dim(d).out_stride == 1;
}

template <class T>
const SmallBatchSizeRecord* size_record(const Descriptor* d) {
  return find_size(unit_layout<T>(d) ? Kernels<T>::unit : SMALL_BATCH_SIZES_STRIDED, m1d_dim(d).length);
}

template <class T>
struct SmallBatch {
  static int32_t build(Descriptor* d) {
    const SmallBatchSizeRecord* rec = size_record<T>(d);
    const bool unit = unit_layout<T>(d);
    const int64_t n = m1d_dim(d).length;
    const bool in_place = d->placement != PELX_PLACE_OUTOFPLACE;
    if (svc_context != nullptr && svc_context->mode == kSvcCtxArena) {
      // Measure only: the requests of a real commit and of its compute.
      svc_calloc(1, sizeof(SmallBatchPlan), 64);
      if (rec->r2 != 0) make_twiddles<T>(rec->r1, rec->r2, int64_t{rec->r1} * rec->r2);
      if (rec->r3 != 0) make_twiddles<T>(int64_t{rec->r1} * rec->r2, rec->r3, n);
      if (unit)
        svc_scratch_alloc(n * 2 * static_cast<int64_t>(sizeof(T)), 4096);
      else if (in_place || rec->r3 != 0)
        svc_scratch_alloc(n * 64, 4096);
      return kM1dMeasured;
    }
    auto* p = static_cast<SmallBatchPlan*>(svc_calloc(1, sizeof(SmallBatchPlan), 64));
    if (p == nullptr) return PELX_STATUS_NO_MEMORY;
    d->backend_state = p;
    p->r1 = rec->r1;
    p->r2 = rec->r2;
    p->r3 = rec->r3;
    p->in_stride = m1d_dim(d).in_stride;
    p->out_stride = m1d_dim(d).out_stride;
    p->count = m1d_batch(d).length;
    p->in_distance = m1d_batch(d).in_stride;
    p->out_distance = m1d_batch(d).out_stride;
    p->placement = d->placement;
    if (p->r2 != 0 && (p->twiddles2 = make_twiddles<T>(p->r1, p->r2, p->r1 * p->r2)) == nullptr)
      return PELX_STATUS_NO_MEMORY;
    if (p->r3 != 0 && (p->twiddles3 = make_twiddles<T>(p->r1 * p->r2, p->r3, n)) == nullptr)
      return PELX_STATUS_NO_MEMORY;

    const int64_t e = 2 * sizeof(T);
    int64_t bytes = p->count * n * e;
    if (unit) {
      if (!in_place) bytes *= 2;
    }
    const int64_t limit = unit ? (bytes <= 4096 ? 1 : p->count)
                               : (bytes <= d->threading->cache_size(1) ? 1 : p->count / kGroup<T>);
    if (limit < d->threads_used) d->threads_used = static_cast<int32_t>(limit < 1 ? 1 : limit);

    const KernelTableEntry* k1 =
        find_kernel(d->fwd_scale != 1.0 ? Kernels<T>::scaled : Kernels<T>::plain, p->r1);
    const KernelTableEntry* k1b =
        find_kernel(d->bwd_scale != 1.0 ? Kernels<T>::scaled : Kernels<T>::plain, p->r1);
    p->k1_fwd = k1->fwd;
    p->k1_bwd = k1b->bwd;
    if (p->r2 != 0) {
      const KernelTableEntry* k2 = find_kernel(Kernels<T>::twiddle, p->r2);
      const KernelTableEntry* k3 = find_kernel(Kernels<T>::radix8, p->r3);
      p->k2_fwd = k2->fwd;
      p->k2_bwd = k2->bwd;
      p->k3_fwd = k3->fwd;
      p->k3_bwd = k3->bwd;
      p->work_size = n * static_cast<int64_t>(2 * sizeof(T));
    } else if (!unit) {
      p->work_size = in_place ? 64 * n : 0;
    }
    return PELX_STATUS_OK;
  }
  static void release(void* state) {
    auto* p = static_cast<SmallBatchPlan*>(state);
    if (p->twiddles2 != nullptr) svc_free(p->twiddles2);
    if (p->twiddles3 != nullptr) svc_free(p->twiddles3);
    svc_free(p);
  }
};

template <class T>
struct SmallBatchUnit : SmallBatch<T> {
  static constexpr ComputeFn fwd = m1d_small_batch_compute<T, true, true>;
  static constexpr ComputeFn bwd = m1d_small_batch_compute<T, false, true>;
};
template <class T>
struct SmallBatchStrided : SmallBatch<T> {
  static constexpr ComputeFn fwd = m1d_small_batch_compute<T, true, false>;
  static constexpr ComputeFn bwd = m1d_small_batch_compute<T, false, false>;
};

template <class T>
int32_t m1d_small_batch_try_commit(const BackendEntry* self, Descriptor* d) {
  if (!m1d_interleaved_complex(d) || !m1d_one_dim(d) || m1d_batch(d).length < 1) return PELX_BACKEND_DECLINED;
  if (size_record<T>(d) == nullptr) return PELX_BACKEND_DECLINED;
  if (unit_layout<T>(d)) return m1d_take<SmallBatchUnit<T>>(self, d);
  const DimensionRecord& b = m1d_batch(d);
  if (b.in_stride != 1 || b.out_stride != 1 || b.length % kGroup<T> != 0) return PELX_BACKEND_DECLINED;
  return m1d_take<SmallBatchStrided<T>>(self, d);
}

template <class T>
int32_t m1d_small_batch_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<SmallBatchUnit<T>>(self, d);
}

// ---- route description ----

template <class T>
void m1d_small_batch_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  const auto* p = static_cast<const SmallBatchPlan*>(d->backend_state);
  text->line("batched small kernels: factors %lld x %lld x %lld, %lld transforms",
             static_cast<long long>(p->r1), static_cast<long long>(p->r2), static_cast<long long>(p->r3),
             static_cast<long long>(p->count));
}

}  // namespace

const BackendEntry m1d_small_batch_entry_d = {
    m1d_small_batch_try_commit<double>, m1d_small_batch_uncommit<double>, m1d_small_batch_describe<double>};
const BackendEntry m1d_small_batch_entry_s = {
    m1d_small_batch_try_commit<float>, m1d_small_batch_uncommit<float>, m1d_small_batch_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
