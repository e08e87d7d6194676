// Batches of strided complex vectors through one dimension's 1-D compute,
// the strided scaling kernels, and at the SSE4.2 level the hand-over of
// adjacent vectors to the multi-vector engine (one copy per level).
//
// A batch is `count` vectors of n complex values, vector v at
// data + v*distance, its elements `stride` apart. Transforming a strided
// vector where it lies would walk memory at that stride, so blocks of 2^d
// vectors are gathered into one 4096-aligned buffer (vector i of the block at
// i*n), each is transformed there in place, and the block is scattered back.
// The remainder runs as one block per set bit, the largest first, in the same
// buffer. The results do not depend on the block size: every vector meets
// the same 1-D compute on a contiguous copy of itself.
#include "src/copy/copy_api.h"
#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/level_api.h"
#include "src/drivers/md_api.h"
#include "src/drivers/md_level_traits.h"
#include "src/mv_engine/mve_api.h"
#include "src/service/service_context.h"
#include "src/simd/mask.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int32_t kBufferAlignment = 4096;

template <class T>
constexpr int64_t kElementBytes = 2 * sizeof(T);

template <class T>
char* element_at(const void* base, int64_t elements) {
  return static_cast<char*>(const_cast<void*>(base)) + elements * kElementBytes<T>;
}

// A 4096-aligned block of `vectors` vectors of n complex T; null when it
// cannot be had or its size cannot be represented.
template <class T>
void* take_block(int64_t n, int64_t vectors) {
  uint64_t bytes = 0;
  if (n < 0 || vectors < 0 ||
      __builtin_mul_overflow(static_cast<uint64_t>(n), static_cast<uint64_t>(vectors), &bytes) ||
      __builtin_mul_overflow(bytes, static_cast<uint64_t>(kElementBytes<T>), &bytes)) {
    return nullptr;
  }
  return svc_scratch_alloc(bytes, kBufferAlignment);
}

// The geometry of one side of a batch.
struct Side {
  const void* base;
  int64_t stride;
  int64_t distance;
};

// Gathers `block` vectors from vector `first` of the source, transforms each
// in the buffer, scatters them to the destination. The first failing status,
// with the block not written back.
template <class T>
int32_t run_block(const Side& src, const Side& dst, int64_t n, int64_t first, int64_t block, void* buffer,
                  DimComputeFn transform, Descriptor* node, void* argument) {
  copy_gather_vectors<T>(n, block, buffer, n, element_at<T>(src.base, first * src.distance), src.stride,
                         src.distance);
  for (int64_t i = 0; i < block; ++i) {
    void* vector = element_at<T>(buffer, i * n);
    const int32_t status = transform(vector, vector, node, argument);
    if (status != PELX_STATUS_OK) return status;
  }
  copy_scatter_vectors<T>(n, block, buffer, n, element_at<T>(dst.base, first * dst.distance), dst.stride,
                          dst.distance);
  return PELX_STATUS_OK;
}

// The block loop of every batch operation.
template <class T>
int32_t block_loop(const Side& src, const Side& dst, DimComputeFn transform, Descriptor* node, int64_t count,
                   int32_t exponent, void* argument) {
  const int64_t n = node->first_length;
  const int64_t block = int64_t{1} << exponent;
  void* buffer = take_block<T>(n, block);
  if (buffer == nullptr) return PELX_STATUS_NO_MEMORY;
  int64_t done = 0;
  int32_t status = PELX_STATUS_OK;
  for (; status == PELX_STATUS_OK && done + block <= count; done += block)
    status = run_block<T>(src, dst, n, done, block, buffer, transform, node, argument);
  for (int64_t part = block / 2; status == PELX_STATUS_OK && part >= 1; part /= 2) {
    if (count - done >= part) {
      status = run_block<T>(src, dst, n, done, part, buffer, transform, node, argument);
      done += part;
    }
  }
  svc_scratch_free(buffer);
  return status;
}

#if PELX_LEVEL_IS_SSE42
template <class T>
int32_t engine_batch(void* in, void* out, Descriptor* node, const int64_t* count_at, bool forward,
                     MvePlanRunFn run, int64_t* chunks_run) {
  const auto* record = static_cast<const MveDimRecord*>(node->backend_state);
  const int64_t count = *count_at;
  const int64_t limit = record->block_limit < count ? record->block_limit : count;
  int32_t order = limit >= 1 ? 63 - __builtin_clzll(static_cast<uint64_t>(limit)) : 0;
  void* const* plans = forward ? record->fwd_plans : record->bwd_plans;
  // The chunks are 2^order vectors while that many are left, then one per
  // set bit of the rest. Each needs the plan of its size; when a slot holds
  // none, no chunk runs and the caller takes the batch another way.
  const uint64_t slots =
      count >= 1 ? (uint64_t{1} << order) | (static_cast<uint64_t>(count) & ((uint64_t{1} << order) - 1)) : 0;
  for (int32_t j = 0; j <= order; ++j) {
    if ((slots >> j & 1) != 0 && plans[j] == nullptr) return PELX_STATUS_INCONSISTENT;
  }
  const uint64_t work_bytes = record->work_bytes > 8 ? static_cast<uint64_t>(record->work_bytes) : 8;
  void* workspace = svc_scratch_alloc(work_bytes, kBufferAlignment);
  if (workspace == nullptr) return PELX_STATUS_NO_MEMORY;
  MveExecContext context{1, 0, workspace};
  char* p = static_cast<char*>(in);
  for (int64_t left = count; left > 0;) {
    const int64_t chunk = int64_t{1} << order;
    if (left < chunk) {
      --order;
      continue;
    }
    ++*chunks_run;
    const int32_t status = run(p, &context, plans[order]);
    if (status != PELX_STATUS_OK) {
      svc_scratch_free(workspace);
      return status;
    }
    p += chunk * kElementBytes<T>;
    left -= chunk;
  }
  svc_scratch_free(workspace);

  using S = DescriptorSlots<T>;
  const T* scale = &(node->*(forward ? S::applied_fwd_scale : S::applied_bwd_scale));
  if (*scale == T(1)) return PELX_STATUS_OK;
  for (int64_t v = 0; v < count; ++v)
    md_scale_complex(&node->first_length, scale, element_at<T>(out, v), &node->first_out_stride);
  return PELX_STATUS_OK;
}

template <class T>
MvePlanRunFn engine_run(bool forward) {
  if constexpr (__is_same(T, double)) {
    return forward ? mve_execute_plan_d_fwd : mve_execute_plan_d_bwd;
  } else {
    return forward ? mve_execute_plan_s_fwd : mve_execute_plan_s_bwd;
  }
}
#endif

// The in-place batch: at the SSE4.2 level a batch of adjacent vectors on a
// node bound to the engine goes through the engine first. Only when the
// engine could not start (no workspace, or no plan for a chunk it would run)
// does the block loop take the batch; once a chunk ran, its status stands, so
// no vector is transformed twice.
template <class T>
int32_t batch_ip(void* data, int64_t stride, DimComputeFn transform, Descriptor* node, int64_t count,
                 int64_t distance, int32_t exponent, void* argument,
                 [[maybe_unused]] const MvePlanRunFn* runs) {
#if PELX_LEVEL_IS_SSE42
  if (distance == 1 && node->backend != nullptr) {
    const bool forward = transform == node->*DescriptorSlots<T>::compute_fwd_1d;
    int64_t chunks_run = 0;
    const int32_t status = engine_batch<T>(data, data, node, &count, forward, runs[forward], &chunks_run);
    if (status == PELX_STATUS_OK || chunks_run > 0) return status;
  }
#endif
  const Side side{data, stride, distance};
  return block_loop<T>(side, side, transform, node, count, exponent, argument);
}

template <class T>
const MvePlanRunFn* level_engine() {
#if PELX_LEVEL_IS_SSE42
  static const MvePlanRunFn runs[2] = {engine_run<T>(false), engine_run<T>(true)};
  return runs;
#else
  return nullptr;
#endif
}

// ---- scaling ----

// The plain loop of every kernel: n elements of `parts` values each, element
// i at data + i*stride elements, two elements per step.
template <class T, int Parts>
void scale_strided(int64_t n, T factor, T* data, int64_t stride) {
  const int64_t step = stride * Parts;
  int64_t i = 0;
  for (; i + 2 <= n; i += 2) {
    T* a = data + i * step;
    T* b = a + step;
    for (int p = 0; p < Parts; ++p) a[p] *= factor;
    for (int p = 0; p < Parts; ++p) b[p] *= factor;
  }
  if (i < n) {
    T* a = data + i * step;
    for (int p = 0; p < Parts; ++p) a[p] *= factor;
  }
}

// How the contiguous float run of md_scale_real goes through vectors of W
// floats: Unroll vectors per body step; Masked levels take the head, the
// tail and runs at addresses that are not float-aligned as masked vectors
// (no head below MaskedHeadFrom floats); the others peel a scalar head to
// the vector boundary and finish with 4-float vectors and scalars.
struct ScaleRunShape {
  int w;
  int unroll;
  bool masked;
  int64_t masked_head_from;
};
constexpr ScaleRunShape kScaleRun = PELX_LEVEL_IS_AVX512_SERVER      ? ScaleRunShape{16, 1, true, 0}
                                    : PELX_LEVEL_IS_AVX512_MANY_CORE ? ScaleRunShape{16, 2, true, 97}
                                    : PELX_FAMILY_AVX                ? ScaleRunShape{8, 2, false, 0}
                                                                     : ScaleRunShape{4, 2, false, 0};

template <int W>
[[gnu::always_inline]] inline void scale_vector(float* p, V<float, W> f) {
  (V<float, W>::load_bytes(p) * f).store_bytes(p);
}
template <int W>
[[gnu::always_inline]] inline void scale_first(float* p, int k, V<float, W> f) {
  store_first(load_first<V<float, W>>(p, k) * f, p, k);
}
// One float at any address.
[[gnu::always_inline]] inline void scale_one(float* p, float f) {
  float x;
  __builtin_memcpy(&x, p, sizeof x);
  x *= f;
  __builtin_memcpy(p, &x, sizeof x);
}

template <int W, int Unroll, bool Masked>
void scale_run(int64_t n, float factor, float* p) {
  using Vf = V<float, W>;
  const Vf f = Vf::broadcast(factor);
  const uintptr_t address = reinterpret_cast<uintptr_t>(p);
  constexpr int64_t kBody = int64_t{W} * Unroll;
  int64_t i = 0;
  if constexpr (Masked) {
    if (address % sizeof(float) != 0) {
      for (; i < n; i += W) scale_first<W>(p + i, n - i < W ? static_cast<int>(n - i) : W, f);
      return;
    }
    if (n >= kScaleRun.masked_head_from) {
      int64_t head = static_cast<int64_t>((sizeof(Vf) - address % sizeof(Vf)) % sizeof(Vf) / sizeof(float));
      head = head < n ? head : n;
      if (head > 0) scale_first<W>(p, static_cast<int>(head), f);
      i = head;
    }
  } else {
    const int64_t head =
        static_cast<int64_t>((sizeof(Vf) - address % sizeof(Vf)) % sizeof(Vf) / sizeof(float));
    if (address % sizeof(float) != 0) {
      for (; i < n; ++i) scale_one(p + i, factor);
      return;
    }
    if (n >= head + kBody) {
      for (; i < head; ++i) p[i] *= factor;
    }
  }
  for (; i + kBody <= n; i += kBody) {
    for (int u = 0; u < Unroll; ++u) scale_vector<W>(p + i + u * W, f);
  }
  if constexpr (Masked) {
    for (; i < n; i += W) scale_first<W>(p + i, n - i < W ? static_cast<int>(n - i) : W, f);
  } else {
    if constexpr (W > 4) {
      const V<float, 4> f4 = V<float, 4>::broadcast(factor);
      for (; i + 4 <= n; i += 4) scale_vector<4>(p + i, f4);
    }
    for (; i < n; ++i) p[i] *= factor;
  }
}

}  // namespace

// ---- blocked and auto batches ----

template <class T>
int32_t md_batch_blocked_ip(void* data, int64_t stride, DimComputeFn transform, Descriptor* node,
                            int64_t count, int64_t distance, void*, int32_t block_exponent, void* argument) {
  return batch_ip<T>(data, stride, transform, node, count, distance, block_exponent, argument,
                     level_engine<T>());
}
template int32_t md_batch_blocked_ip<double>(void*, int64_t, DimComputeFn, Descriptor*, int64_t, int64_t,
                                             void*, int32_t, void*);
template int32_t md_batch_blocked_ip<float>(void*, int64_t, DimComputeFn, Descriptor*, int64_t, int64_t,
                                            void*, int32_t, void*);

template <class T>
int32_t md_batch_blocked_oop(const void* in, int64_t in_stride, void* out, int64_t out_stride,
                             DimComputeFn transform, Descriptor* node, int64_t count, int64_t in_distance,
                             int64_t out_distance, void*, int32_t block_exponent, void* argument) {
  return block_loop<T>({in, in_stride, in_distance}, {out, out_stride, out_distance}, transform, node, count,
                       block_exponent, argument);
}
template int32_t md_batch_blocked_oop<double>(const void*, int64_t, void*, int64_t, DimComputeFn, Descriptor*,
                                              int64_t, int64_t, int64_t, void*, int32_t, void*);
template int32_t md_batch_blocked_oop<float>(const void*, int64_t, void*, int64_t, DimComputeFn, Descriptor*,
                                             int64_t, int64_t, int64_t, void*, int32_t, void*);

template <class T>
int32_t md_batch_auto_ip(Descriptor* node, void* data, DimComputeFn transform, int64_t count,
                         void* argument) {
  return batch_ip<T>(data, node->first_in_stride, transform, node, count, node->in_distance,
                     md_auto_exponent<T>(count, node->first_length), argument, level_engine<T>());
}
template int32_t md_batch_auto_ip<double>(Descriptor*, void*, DimComputeFn, int64_t, void*);
template int32_t md_batch_auto_ip<float>(Descriptor*, void*, DimComputeFn, int64_t, void*);

template <class T>
int32_t md_batch_auto_oop(Descriptor* node, const void* in, void* out, DimComputeFn transform, int64_t count,
                          void* argument) {
  return block_loop<T>({in, node->first_in_stride, node->in_distance},
                       {out, node->first_out_stride, node->out_distance}, transform, node, count,
                       md_auto_exponent<T>(count, node->first_length), argument);
}
template int32_t md_batch_auto_oop<double>(Descriptor*, const void*, void*, DimComputeFn, int64_t, void*);
template int32_t md_batch_auto_oop<float>(Descriptor*, const void*, void*, DimComputeFn, int64_t, void*);

// ---- the multi-vector engine's batches ----

#if PELX_LEVEL_IS_SSE42
template <class T>
int32_t md_batch_mve(void* in, void* out, Descriptor* node, const int64_t* count, bool forward,
                     MvePlanRunFn run, int64_t* chunks_run) {
  return engine_batch<T>(in, out, node, count, forward, run, chunks_run);
}
template int32_t md_batch_mve<double>(void*, void*, Descriptor*, const int64_t*, bool, MvePlanRunFn,
                                      int64_t*);
template int32_t md_batch_mve<float>(void*, void*, Descriptor*, const int64_t*, bool, MvePlanRunFn, int64_t*);

template <class T>
int32_t md_batch_blocked_ip_engine(void* data, int64_t stride, DimComputeFn transform, Descriptor* node,
                                   int64_t count, int64_t distance, int32_t block_exponent, void* argument,
                                   MvePlanRunFn fwd_run, MvePlanRunFn bwd_run) {
  const MvePlanRunFn runs[2] = {bwd_run, fwd_run};
  return batch_ip<T>(data, stride, transform, node, count, distance, block_exponent, argument, runs);
}
template int32_t md_batch_blocked_ip_engine<double>(void*, int64_t, DimComputeFn, Descriptor*, int64_t,
                                                    int64_t, int32_t, void*, MvePlanRunFn, MvePlanRunFn);
template int32_t md_batch_blocked_ip_engine<float>(void*, int64_t, DimComputeFn, Descriptor*, int64_t,
                                                   int64_t, int32_t, void*, MvePlanRunFn, MvePlanRunFn);

int32_t md_batch_mve_fwd_d(void* in, void* out, Descriptor* node, const int64_t* count) {
  int64_t chunks = 0;
  return engine_batch<double>(in, out, node, count, true, mve_execute_plan_d_fwd, &chunks);
}
int32_t md_batch_mve_bwd_d(void* in, void* out, Descriptor* node, const int64_t* count) {
  int64_t chunks = 0;
  return engine_batch<double>(in, out, node, count, false, mve_execute_plan_d_bwd, &chunks);
}
int32_t md_batch_mve_fwd_s(void* in, void* out, Descriptor* node, const int64_t* count) {
  int64_t chunks = 0;
  return engine_batch<float>(in, out, node, count, true, mve_execute_plan_s_fwd, &chunks);
}
int32_t md_batch_mve_bwd_s(void* in, void* out, Descriptor* node, const int64_t* count) {
  int64_t chunks = 0;
  return engine_batch<float>(in, out, node, count, false, mve_execute_plan_s_bwd, &chunks);
}
#endif

// ---- scaling ----

void md_scale_complex(const int64_t* n, const double* scale, void* data, const int64_t* stride) {
  scale_strided<double, 2>(*n, *scale, static_cast<double*>(data), *stride);
}
void md_scale_complex(const int64_t* n, const float* scale, void* data, const int64_t* stride) {
  scale_strided<float, 2>(*n, *scale, static_cast<float*>(data), *stride);
}
void md_scale_real(const int64_t* n, const double* scale, double* data, const int64_t* stride) {
  scale_strided<double, 1>(*n, *scale, data, *stride);
}
void md_scale_real(const int64_t* n, const float* scale, float* data, const int64_t* stride) {
  const int64_t count = *n, step = *stride;
  const float factor = *scale;
  if (count <= 0) return;
  if (step != 1) {
    scale_strided<float, 1>(count, factor, data, step);
    return;
  }
  scale_run<kScaleRun.w, kScaleRun.unroll, kScaleRun.masked>(count, factor, data);
}

}  // namespace pelx::PELX_LEVEL_NS
