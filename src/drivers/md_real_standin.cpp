// Stand-ins for the real multi-dimensional compute drivers until their
// blocked form exists. Complex conjugate-even storage of any rank, and
// packed storage of rank 1, go through a contiguous copy of the half
// spectrum: the real dimension row by row through the first node's real 1-D
// compute, every later dimension through its node's complex 1-D compute.
// Packed storage of rank 2 runs the descriptor's 2-D stage per transform.
#include <string.h>

#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/md_real_api.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int32_t kMaxDims = 8;

// A node's 1-D compute or 2-D stage of precision T and direction.
template <class T>
DimComputeFn real_compute(const Descriptor* n, bool forward) {
  return n->*(forward ? DescriptorSlots<T>::real_fwd_1d : DescriptorSlots<T>::real_bwd_1d);
}
template <class T>
DimComputeFn complex_compute(const Descriptor* n, bool forward) {
  return n->*(forward ? DescriptorSlots<T>::compute_fwd_1d : DescriptorSlots<T>::compute_bwd_1d);
}
template <class T>
Stage2dRealFn real_stage(const Descriptor* n, bool forward) {
  return n->*(forward ? DescriptorSlots<T>::stage2d_fwd_r : DescriptorSlots<T>::stage2d_bwd_r);
}

// Moves n elements of `bytes` each between strided places (strides in
// elements).
void move_strided(int64_t n, int64_t bytes, const char* src, int64_t src_stride, char* dst,
                  int64_t dst_stride) {
  for (int64_t i = 0; i < n; ++i) memcpy(dst + i * dst_stride * bytes, src + i * src_stride * bytes, bytes);
}

// Element offset of row v over the dimensions after the first.
int64_t row_offset(Descriptor* const* nodes, int32_t count, int64_t v, bool output) {
  int64_t offset = 0;
  for (int32_t k = 1; k < count; ++k) {
    const int64_t length = nodes[k]->first_length;
    offset += (v % length) * (output ? nodes[k]->first_out_stride : nodes[k]->first_in_stride);
    v /= length;
  }
  return offset;
}

// A CCS row of even or odd length n rearranged into PERM order.
template <class T>
void ccs_to_perm(const T* ccs, T* perm, int64_t n) {
  perm[0] = ccs[0];
  int64_t at = 1;
  if (n % 2 == 0 && n >= 2) perm[at++] = ccs[n];
  for (int64_t k = 1; k <= (n - 1) / 2; ++k) {
    perm[at++] = ccs[2 * k];
    perm[at++] = ccs[2 * k + 1];
  }
}

template <class T>
int32_t run(Descriptor* d, char* in, char* out, int64_t transforms, void* work, bool forward,
            bool same_strides) {
  Descriptor* nodes[kMaxDims];
  int32_t count = 0;
  for (Descriptor* node = d; node != nullptr && count < kMaxDims; node = node->chain_next)
    nodes[count++] = node;
  if (transforms < 1 || count == 0) return PELX_STATUS_OK;
  const bool complex_storage = d->conj_layout == PELX_LAYOUT_INTERLEAVED;
  const int64_t in_distance = d->in_distance;
  const int64_t out_distance = same_strides ? d->in_distance : d->out_distance;

  if (!complex_storage && count >= 3) return PELX_STATUS_NOT_IMPLEMENTED;
  if (!complex_storage && count == 2) {
    const Stage2dRealFn stage = real_stage<T>(d, forward);
    Descriptor* next = d->chain_next;
    const int64_t* os1 = same_strides ? &d->first_in_stride : &d->first_out_stride;
    const int64_t* os2 = same_strides ? &next->first_in_stride : &next->first_out_stride;
    for (int64_t t = 0; t < transforms; ++t) {
      const int32_t status = stage(in + t * in_distance * static_cast<int64_t>(sizeof(T)),
                                   out + t * out_distance * static_cast<int64_t>(sizeof(T)),
                                   &d->first_in_stride, &next->first_in_stride, os1, os2, d, work);
      if (status != PELX_STATUS_OK) return status;
    }
    return PELX_STATUS_OK;
  }

  // The conjugate-even row of the first dimension: complex elements, or
  // reals in the packed format.
  const int64_t n0 = d->first_length;
  const int64_t real_bytes = sizeof(T);
  const int64_t ce_bytes = complex_storage ? 2 * real_bytes : real_bytes;
  const int64_t ce_length =
      complex_storage ? n0 / 2 + 1 : (d->packed_format == PELX_PACKED_CCS ? 2 * (n0 / 2) + 2 : n0);
  int64_t rows = 1;
  for (int32_t k = 1; k < count; ++k) rows *= nodes[k]->first_length;
  const int64_t row_bytes = ce_length * ce_bytes;
  const int64_t real_row_bytes = (2 * (n0 / 2) + 2) * real_bytes;  // room for n+1 reals, or a CCS row
  const int64_t vector_bytes = d->max_length * 2 * real_bytes;
  char* scratch = static_cast<char*>(
      svc_scratch_alloc(static_cast<uint64_t>(rows * row_bytes + 2 * real_row_bytes + vector_bytes), 4096));
  if (scratch == nullptr) return PELX_STATUS_NO_MEMORY;
  char* spectrum = scratch;
  char* row = spectrum + rows * row_bytes;
  char* perm = row + real_row_bytes;
  char* vector = perm + real_row_bytes;
  const bool perm_rows = !forward && count >= 2 && d->placement == PELX_PLACE_OUTOFPLACE &&
                         (complex_storage || d->packed_format == PELX_PACKED_CCS);

  // The later dimensions, in place on the contiguous spectrum.
  auto complex_passes = [&]() -> int32_t {
    int64_t stride = ce_length;  // complex elements
    for (int32_t k = 1; k < count; ++k) {
      const int64_t length = nodes[k]->first_length;
      const int64_t vectors = ce_length * rows / length;
      for (int64_t v = 0; v < vectors; ++v) {
        const int64_t inner = v % stride, outer = v / stride;
        char* base = spectrum + (outer * stride * length + inner) * ce_bytes;
        move_strided(length, ce_bytes, base, stride, vector, 1);
        const int32_t status = complex_compute<T>(nodes[k], forward)(vector, vector, nodes[k], work);
        if (status != PELX_STATUS_OK) return status;
        move_strided(length, ce_bytes, vector, 1, base, stride);
      }
      stride *= length;
    }
    return PELX_STATUS_OK;
  };

  int32_t status = PELX_STATUS_OK;
  for (int64_t t = 0; t < transforms && status == PELX_STATUS_OK; ++t) {
    char* src = in + t * in_distance * (forward ? real_bytes : ce_bytes);
    char* dst = out + t * out_distance * (forward ? ce_bytes : real_bytes);
    const int64_t is0 = d->first_in_stride;
    const int64_t os0 = same_strides ? d->first_in_stride : d->first_out_stride;
    if (forward) {
      for (int64_t v = 0; v < rows && status == PELX_STATUS_OK; ++v) {
        move_strided(n0, real_bytes, src + row_offset(nodes, count, v, false) * real_bytes, is0, row, 1);
        status = real_compute<T>(d, true)(row, spectrum + v * row_bytes, d, work);
      }
      if (status == PELX_STATUS_OK && complex_storage) status = complex_passes();
      for (int64_t v = 0; v < rows && status == PELX_STATUS_OK; ++v)
        move_strided(ce_length, ce_bytes, spectrum + v * row_bytes, 1,
                     dst + row_offset(nodes, count, v, !same_strides) * ce_bytes, os0);
    } else {
      for (int64_t v = 0; v < rows; ++v)
        move_strided(ce_length, ce_bytes, src + row_offset(nodes, count, v, false) * ce_bytes, is0,
                     spectrum + v * row_bytes, 1);
      if (complex_storage) status = complex_passes();
      for (int64_t v = 0; v < rows && status == PELX_STATUS_OK; ++v) {
        char* input = spectrum + v * row_bytes;
        if (perm_rows) {
          ccs_to_perm(reinterpret_cast<const T*>(input), reinterpret_cast<T*>(perm), n0);
          input = perm;
        }
        status = real_compute<T>(d, false)(input, row, d, work);
        if (status == PELX_STATUS_OK)
          move_strided(n0, real_bytes, row, 1, dst + row_offset(nodes, count, v, !same_strides) * real_bytes,
                       os0);
      }
    }
  }
  svc_scratch_free(scratch);
  return status;
}

}  // namespace

int32_t md_real_oop_fwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return run<double>(d, static_cast<char*>(in), static_cast<char*>(out), count, work, true, false);
}  // PELX_STANDIN
int32_t md_real_oop_bwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return run<double>(d, static_cast<char*>(in), static_cast<char*>(out), count, work, false, false);
}  // PELX_STANDIN
int32_t md_real_ip_fwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return run<double>(d, static_cast<char*>(in), static_cast<char*>(out), count, work, true, false);
}  // PELX_STANDIN
int32_t md_real_ip_bwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return run<double>(d, static_cast<char*>(in), static_cast<char*>(out), count, work, false, false);
}  // PELX_STANDIN
int32_t md_real_oop_fwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return run<float>(d, static_cast<char*>(in), static_cast<char*>(out), count, work, true, false);
}  // PELX_STANDIN
int32_t md_real_oop_bwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return run<float>(d, static_cast<char*>(in), static_cast<char*>(out), count, work, false, false);
}  // PELX_STANDIN
int32_t md_real_ip_fwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return run<float>(d, static_cast<char*>(in), static_cast<char*>(out), count, work, true, false);
}  // PELX_STANDIN
int32_t md_real_ip_bwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return run<float>(d, static_cast<char*>(in), static_cast<char*>(out), count, work, false, false);
}  // PELX_STANDIN

}  // namespace pelx::PELX_LEVEL_NS
