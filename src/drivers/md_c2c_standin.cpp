// Stand-ins for the complex multi-dimensional compute drivers until their
// blocked, vectorised form exists: every transform of the batch, every
// dimension of the chain, vector by vector through the node's 1-D compute
// on a contiguous copy (or where it lies, for unit strides).
#include <string.h>

#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/md_api.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int32_t kMaxDims = 64;

template <class T>
DimComputeFn one_d(const Descriptor* node, bool forward) {
  return node->*(forward ? DescriptorSlots<T>::compute_fwd_1d : DescriptorSlots<T>::compute_bwd_1d);
}

// Element offset of the vector numbered `index` among all vectors along
// dimension `skip`, over the other dimensions' lengths and strides.
int64_t vector_offset(Descriptor* const* nodes, int32_t count, int32_t skip, int64_t index, bool output) {
  int64_t offset = 0;
  for (int32_t k = 0; k < count; ++k) {
    if (k == skip) continue;
    const int64_t length = nodes[k]->first_length;
    const int64_t i = index % length;
    index /= length;
    offset += i * (output ? nodes[k]->first_out_stride : nodes[k]->first_in_stride);
  }
  return offset;
}

// Copies n elements of `bytes` each from a strided source to a strided
// destination.
void copy_strided(int64_t n, int64_t bytes, const void* src, int64_t src_stride, void* dst,
                  int64_t dst_stride) {
  const char* s = static_cast<const char*>(src);
  char* t = static_cast<char*>(dst);
  for (int64_t i = 0; i < n; ++i) memcpy(t + i * dst_stride * bytes, s + i * src_stride * bytes, bytes);
}

// One interleaved transform: dimension 0 from `in` to `out`, every other
// dimension in place on `out`.
template <class T>
int32_t transform_interleaved(Descriptor* const* nodes, int32_t count, char* in, char* out, bool forward,
                              void* buffer, void* work) {
  constexpr int64_t kElement = 2 * sizeof(T);
  int64_t total = 1;
  for (int32_t k = 0; k < count; ++k) total *= nodes[k]->first_length;
  for (int32_t k = 0; k < count; ++k) {
    Descriptor* node = nodes[k];
    const DimComputeFn f = one_d<T>(node, forward);
    const int64_t n = node->first_length;
    const int64_t vectors = total / n;
    const int64_t src_stride = k == 0 ? node->first_in_stride : node->first_out_stride;
    const int64_t dst_stride = node->first_out_stride;
    char* src_base = k == 0 ? in : out;
    for (int64_t v = 0; v < vectors; ++v) {
      char* src = src_base + vector_offset(nodes, count, k, v, k != 0) * kElement;
      char* dst = out + vector_offset(nodes, count, k, v, true) * kElement;
      int32_t status;
      if (src_stride == 1 && dst_stride == 1) {
        status = f(src, dst, node, work);
      } else {
        copy_strided(n, kElement, src, src_stride, buffer, 1);
        status = f(buffer, buffer, node, work);
        if (status == PELX_STATUS_OK) copy_strided(n, kElement, buffer, 1, dst, dst_stride);
      }
      if (status != PELX_STATUS_OK) return status;
    }
  }
  return PELX_STATUS_OK;
}

// One split-storage transform of one dimension.
template <class T>
int32_t transform_split(Descriptor* node, const SplitPointerPair& in, const SplitPointerPair& out,
                        int64_t in_at, int64_t out_at, bool forward, void* buffer, void* work) {
  const int64_t n = node->first_length;
  const int64_t bytes = sizeof(T);
  T* re = static_cast<T*>(buffer);
  T* im = re + n;
  copy_strided(n, bytes, static_cast<char*>(in.re) + in_at * bytes, node->first_in_stride, re, 1);
  copy_strided(n, bytes, static_cast<char*>(in.im) + in_at * bytes, node->first_in_stride, im, 1);
  SplitPointerPair pair{re, im};
  const int32_t status = one_d<T>(node, forward)(&pair, &pair, node, work);
  if (status != PELX_STATUS_OK) return status;
  copy_strided(n, bytes, re, 1, static_cast<char*>(out.re) + out_at * bytes, node->first_out_stride);
  copy_strided(n, bytes, im, 1, static_cast<char*>(out.im) + out_at * bytes, node->first_out_stride);
  return PELX_STATUS_OK;
}

template <class T>
int32_t run(Descriptor* d, void* in, void* out, int64_t transforms, void* work, bool forward, bool in_place) {
  const bool split = d->complex_layout == PELX_LAYOUT_SPLIT;
  if (split && d->committed_count != 1) return PELX_STATUS_NOT_IMPLEMENTED;
  Descriptor* nodes[kMaxDims];
  int32_t count = 0;
  for (Descriptor* node = d; node != nullptr && count < kMaxDims; node = node->chain_next)
    nodes[count++] = node;
  if (transforms < 1 || count == 0) return PELX_STATUS_OK;

  const int64_t buffer_bytes = d->max_length * 2 * static_cast<int64_t>(sizeof(T));
  void* buffer = svc_scratch_alloc(static_cast<uint64_t>(buffer_bytes), 4096);
  if (buffer == nullptr) return PELX_STATUS_NO_MEMORY;
  const int64_t in_distance = d->in_distance;
  const int64_t out_distance = in_place ? d->in_distance : d->out_distance;
  int32_t status = PELX_STATUS_OK;
  for (int64_t t = 0; t < transforms && status == PELX_STATUS_OK; ++t) {
    if (split) {
      status =
          transform_split<T>(d, *static_cast<SplitPointerPair*>(in), *static_cast<SplitPointerPair*>(out),
                             t * in_distance, t * out_distance, forward, buffer, work);
    } else {
      constexpr int64_t kElement = 2 * sizeof(T);
      status = transform_interleaved<T>(nodes, count, static_cast<char*>(in) + t * in_distance * kElement,
                                        static_cast<char*>(out) + t * out_distance * kElement, forward,
                                        buffer, work);
    }
  }
  svc_scratch_free(buffer);
  return status;
}

}  // namespace

int32_t md_c2c_ip_fwd_d(Descriptor* d, void* data, int64_t count, void* work) {  // PELX_STANDIN
  return run<double>(d, data, data, count, work, true, true);
}
int32_t md_c2c_ip_bwd_d(Descriptor* d, void* data, int64_t count, void* work) {  // PELX_STANDIN
  return run<double>(d, data, data, count, work, false, true);
}
int32_t md_c2c_oop_fwd_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {  // PELX_STANDIN
  return run<double>(d, in, out, count, work, true, false);
}
int32_t md_c2c_oop_bwd_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {  // PELX_STANDIN
  return run<double>(d, in, out, count, work, false, false);
}
int32_t md_c2c_ip_fwd_s(Descriptor* d, void* data, int64_t count, void* work) {  // PELX_STANDIN
  return run<float>(d, data, data, count, work, true, true);
}
int32_t md_c2c_ip_bwd_s(Descriptor* d, void* data, int64_t count, void* work) {  // PELX_STANDIN
  return run<float>(d, data, data, count, work, false, true);
}
int32_t md_c2c_oop_fwd_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {  // PELX_STANDIN
  return run<float>(d, in, out, count, work, true, false);
}
int32_t md_c2c_oop_bwd_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {  // PELX_STANDIN
  return run<float>(d, in, out, count, work, false, false);
}

}  // namespace pelx::PELX_LEVEL_NS
