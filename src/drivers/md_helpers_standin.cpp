// Stand-ins of the multi-dimensional drivers' helpers (one copy per level):
// the scalers and the blocked batch transforms, as plain loops over the copy
// kernels and the node's 1-D compute. The vector versions replace these
// definitions; every one is tagged PELX_STANDIN.
#include "src/copy/copy_api.h"
#include "src/drivers/level_api.h"
#include "src/drivers/md_api.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int32_t kBlockAlignment = 4096;

// T is the real type: complex data holds 2 of them per element.
template <class T>
void scale_values(int64_t n, T scale, T* data, int64_t stride, int64_t values_per_element) {
  for (int64_t i = 0; i < n; ++i) {
    T* element = data + i * stride * values_per_element;
    for (int64_t p = 0; p < values_per_element; ++p) element[p] *= scale;
  }
}

// The first block's vector count: 2^block_exponent, but no more vectors than
// the batch has (the smaller blocks of the remainder then fit as well).
int64_t first_block(int32_t block_exponent, int64_t count) {
  int64_t block = 1;
  for (int32_t e = 0; e < block_exponent && block <= count / 2; ++e) block *= 2;
  return block;
}

// A 4096-aligned scratch block for `vectors` vectors of n complex values;
// null when it cannot be had or its size is not representable.
template <class T>
T* take_block(int64_t n, int64_t vectors) {
  uint64_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<uint64_t>(n), static_cast<uint64_t>(vectors), &bytes) ||
      __builtin_mul_overflow(bytes, 2 * sizeof(T), &bytes)) {
    return nullptr;
  }
  return static_cast<T*>(svc_scratch_alloc(bytes, kBlockAlignment));
}

// Vectors of the batch in blocks: gathered from `in` into the block buffer,
// transformed there one by one in place, scattered to `out` (which may be
// `in`). Each block is the largest power of two, up to the first block, that
// the vectors left still fill. Stops at the first failing transform.
template <class T>
int32_t run_blocked(const void* in, int64_t in_stride, int64_t in_distance, void* out, int64_t out_stride,
                    int64_t out_distance, DimComputeFn transform, Descriptor* node, int64_t count,
                    int32_t block_exponent, void* argument) {
  const int64_t n = node->first_length;
  if (count <= 0 || n <= 0) return PELX_STATUS_OK;
  int64_t block = first_block(block_exponent, count);
  T* buffer = take_block<T>(n, block);
  if (buffer == nullptr) return PELX_STATUS_NO_MEMORY;
  const T* src = static_cast<const T*>(in);
  T* dst = static_cast<T*>(out);
  int32_t status = PELX_STATUS_OK;
  for (int64_t v = 0; v < count && status == PELX_STATUS_OK; v += block) {
    while (block > count - v) block /= 2;
    copy_gather_vectors<T>(n, block, buffer, n, src + 2 * v * in_distance, in_stride, in_distance);
    for (int64_t b = 0; b < block; ++b) {
      T* vector = buffer + 2 * b * n;
      status = transform(vector, vector, node, argument);
      if (status != PELX_STATUS_OK) break;
    }
    if (status == PELX_STATUS_OK) {
      copy_scatter_vectors<T>(n, block, buffer, n, dst + 2 * v * out_distance, out_stride, out_distance);
    }
  }
  svc_scratch_free(buffer);
  return status;
}

}  // namespace

// ---- scalers ----

void md_scale_complex(const int64_t* n, const double* scale, void* data,
                      const int64_t* stride) {  // PELX_STANDIN
  scale_values(*n, *scale, static_cast<double*>(data), *stride, 2);
}
void md_scale_complex(const int64_t* n, const float* scale, void* data,
                      const int64_t* stride) {  // PELX_STANDIN
  scale_values(*n, *scale, static_cast<float*>(data), *stride, 2);
}
void md_scale_real(const int64_t* n, const double* scale, double* data,
                   const int64_t* stride) {  // PELX_STANDIN
  scale_values(*n, *scale, data, *stride, 1);
}
void md_scale_real(const int64_t* n, const float* scale, float* data,
                   const int64_t* stride) {  // PELX_STANDIN
  scale_values(*n, *scale, data, *stride, 1);
}

// ---- blocked batch transforms ----

template <class T>
int32_t md_batch_blocked_ip(void* data, int64_t stride, DimComputeFn transform, Descriptor* node,
                            int64_t count, int64_t distance, void*, int32_t block_exponent,
                            void* argument) {  // PELX_STANDIN
  return run_blocked<T>(data, stride, distance, data, stride, distance, transform, node, count,
                        block_exponent, argument);
}
template int32_t md_batch_blocked_ip<double>(void*, int64_t, DimComputeFn, Descriptor*, int64_t, int64_t,
                                             void*, int32_t, void*);
template int32_t md_batch_blocked_ip<float>(void*, int64_t, DimComputeFn, Descriptor*, int64_t, int64_t,
                                            void*, int32_t, void*);

template <class T>
int32_t md_batch_blocked_oop(const void* in, int64_t in_stride, void* out, int64_t out_stride,
                             DimComputeFn transform, Descriptor* node, int64_t count, int64_t in_distance,
                             int64_t out_distance, void*, int32_t block_exponent,
                             void* argument) {  // PELX_STANDIN
  return run_blocked<T>(in, in_stride, in_distance, out, out_stride, out_distance, transform, node, count,
                        block_exponent, argument);
}
template int32_t md_batch_blocked_oop<double>(const void*, int64_t, void*, int64_t, DimComputeFn, Descriptor*,
                                              int64_t, int64_t, int64_t, void*, int32_t, void*);
template int32_t md_batch_blocked_oop<float>(const void*, int64_t, void*, int64_t, DimComputeFn, Descriptor*,
                                             int64_t, int64_t, int64_t, void*, int32_t, void*);

}  // namespace pelx::PELX_LEVEL_NS
