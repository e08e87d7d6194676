// Real per-dimension commits, set-ups and 1-D computes of the generic path
// (one copy per level): a node's real transform runs through its real spec
// and the pair of primitive executes its storage chose, then applies the
// node's scale. Later dimensions also get a complex spec for the complex
// columns of the half spectrum.
#include "src/drivers/real_dims.h"

#include <string.h>

#include "src/codelets/sse_real/sse_codelets.h"
#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/complex_dims.h"
#include "src/drivers/dim_commit.h"
#include "src/drivers/md_api.h"
#include "src/drivers/md_real_api.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
struct Real;
template <>
struct Real<double> {
  static constexpr auto kInit = prim_dft_init_r_d;
  static constexpr auto kSize = prim_dft_get_size_r_d;
  static constexpr auto kBwdPerm = prim_dft_exec_r_bwd_perm_d;
};
template <>
struct Real<float> {
  static constexpr auto kInit = prim_dft_init_r_s;
  static constexpr auto kSize = prim_dft_get_size_r_s;
  static constexpr auto kBwdPerm = prim_dft_exec_r_bwd_perm_s;
};

// data[i] *= s for the n reals of data.
template <class T>
void scale_reals(int64_t n, T s, void* data) {
  const int64_t one = 1;
  md_scale_real(&n, &s, static_cast<T*>(data), &one);
}

bool stores_ccs(const Descriptor* node) {
  return node->conj_layout == PELX_LAYOUT_INTERLEAVED || node->packed_format == PELX_PACKED_CCS;
}

template <class T>
int32_t exec_forward(void* in, void* out, Descriptor* node, void* work) {
  using S = DescriptorSlots<T>;
  const int32_t status = (node->*S::prim_fwd_r)(in, out, node->*S::spec_r, work);
  const T s = node->*S::applied_fwd_scale;
  if (!(s == T(1))) {
    // CCS and complex storage: n + 1 values carry the result; the zero
    // imaginary part of the middle term of an even length is left alone.
    const int64_t n = node->first_length;
    scale_reals<T>(stores_ccs(node) ? n + 1 : n, s, out);
  }
  return status == PRIM_STATUS_OK ? PELX_STATUS_OK : prim_status_to_iface(status);
}

template <class T>
int32_t exec_backward(void* in, void* out, Descriptor* node, void* work) {
  using R = Real<T>;
  using S = DescriptorSlots<T>;
  const int64_t n = node->first_length;
  int32_t status;
  if (node->committed_count >= 2 && node->placement == PELX_PLACE_OUTOFPLACE &&
      (node->packed_format == PELX_PACKED_CCS || node->conj_layout == PELX_LAYOUT_INTERLEAVED)) {
    // The multi-dimensional backward passes leave these storages in PERM order.
    status = R::kBwdPerm(in, out, node->*S::spec_r, work);
  } else {
    status = (node->*S::prim_bwd_r)(in, out, node->*S::spec_r, work);
    if (node->packed_format == PELX_PACKED_CCS && node->placement == PELX_PLACE_INPLACE)
      static_cast<T*>(out)[n] = T(0);
  }
  const T s = node->*S::applied_bwd_scale;
  if (!(s == T(1))) scale_reals<T>(n, s, out);
  return status == PRIM_STATUS_OK ? PELX_STATUS_OK : prim_status_to_iface(status);
}

// PACK to PERM in `out` (in == out allowed), then the PERM backward execute
// in place there.
template <class T>
int32_t pack_backward(const void* in, void* out, const void* spec, void* work) {
  using R = Real<T>;
  if (spec == nullptr || in == nullptr || out == nullptr) return PRIM_STATUS_NULL;
  // The spec record lies at the spec pointer rounded up to 64 bytes; its
  // second 32-bit word is the length.
  const uintptr_t record = (reinterpret_cast<uintptr_t>(spec) + 63) & ~uintptr_t{63};
  int32_t n;
  memcpy(&n, reinterpret_cast<const char*>(record) + 4, sizeof n);
  const T* src = static_cast<const T*>(in);
  T* dst = static_cast<T*>(out);
  if (n >= 1) dst[0] = src[0];
  if (n >= 2 && n % 2 == 0) {
    const T middle = src[n - 1];
    memmove(dst + 2, src + 1, static_cast<size_t>(n - 2) * sizeof(T));
    dst[1] = middle;
  } else if (n >= 3) {
    memmove(dst + 1, src + 1, static_cast<size_t>(n - 1) * sizeof(T));
  }
  return R::kBwdPerm(out, out, spec, work);
}

}  // namespace

int32_t drv_dim_commit_r_d(Descriptor* node, Descriptor* d) {
  return dim_commit<double>(node, d, &node->spec_r_d, prim_dft_init_r_d, prim_dft_get_size_r_d);
}
int32_t drv_dim_commit_r_s(Descriptor* node, Descriptor* d) {
  return dim_commit<float>(node, d, &node->spec_r_s, prim_dft_init_r_s, prim_dft_get_size_r_s);
}

int32_t md_real_plan_dim_d(Descriptor* node, Descriptor* d) { return drv_dim_commit_c_d(node, d); }
int32_t md_real_plan_dim_s(Descriptor* node, Descriptor* d) { return drv_dim_commit_c_s(node, d); }

// A later dimension of a real descriptor: its complex computes and spec for
// the complex columns of the half spectrum.
int32_t drv_dim_setup_cplx_r_d(Descriptor** slot, Descriptor* d) {
  Descriptor* node = *slot;
  node->uses_spec = 1;
  node->compute_bwd_1d_d = drv_dim_exec_bwd_c_d;
  node->compute_fwd_1d_d = drv_dim_exec_fwd_c_d;
  const int32_t status =
      d->domain == PELX_DOMAIN_COMPLEX ? drv_dim_commit_c_d(node, d) : md_real_plan_dim_d(node, d);
  if (status != PELX_STATUS_OK) return status;
  if (static_cast<uint64_t>(node->work_size) > static_cast<uint64_t>(d->workspace_size))
    d->workspace_size = node->work_size;
  return PELX_STATUS_OK;
}
int32_t drv_dim_setup_cplx_r_s(Descriptor** slot, Descriptor* d) {
  Descriptor* node = *slot;
  node->uses_spec = 1;
  node->compute_bwd_1d_s = drv_dim_exec_bwd_c_s;
  node->compute_fwd_1d_s = drv_dim_exec_fwd_c_s;
  const int32_t status =
      d->domain == PELX_DOMAIN_COMPLEX ? drv_dim_commit_c_s(node, d) : md_real_plan_dim_s(node, d);
  if (status != PELX_STATUS_OK) return status;
  if (static_cast<uint64_t>(node->work_size) > static_cast<uint64_t>(d->workspace_size))
    d->workspace_size = node->work_size;
  return PELX_STATUS_OK;
}

int32_t drv_dim_exec_fwd_r_d(void* in, void* out, Descriptor* node, void* work) {
  return exec_forward<double>(in, out, node, work);
}
int32_t drv_dim_exec_bwd_r_d(void* in, void* out, Descriptor* node, void* work) {
  return exec_backward<double>(in, out, node, work);
}
int32_t drv_dim_exec_fwd_r_s(void* in, void* out, Descriptor* node, void* work) {
  return exec_forward<float>(in, out, node, work);
}
int32_t drv_dim_exec_bwd_r_s(void* in, void* out, Descriptor* node, void* work) {
  return exec_backward<float>(in, out, node, work);
}

int32_t desc_pack_bwd_adapter_d(const void* in, void* out, const void* spec, void* work) {
  return pack_backward<double>(in, out, spec, work);
}
int32_t desc_pack_bwd_adapter_s(const void* in, void* out, const void* spec, void* work) {
  return pack_backward<float>(in, out, spec, work);
}

#if PELX_FAMILY_SSE
namespace {
// The backward codelets read PERM order where the multi-dimensional backward
// passes leave it: out of place, two or more dimensions, CCS or complex
// storage.
void mark_perm_input(Descriptor* node) {
  node->real_codelet_flag =
      node->placement != PELX_PLACE_INPLACE && node->committed_count > 1 &&
              (node->packed_format == PELX_PACKED_CCS || node->packed_format == PELX_PACKED_FULL)
          ? 1
          : 0;
}
}  // namespace

template <class T>
int32_t drv_select_codelet_fwd_r(Descriptor* node) {
  node->uses_spec = 0;
  if (DimComputeFn f = md_sse_real_codelet<T>(node->first_length, true))
    node->*DescriptorSlots<T>::real_fwd_1d = f;
  return 0;
}
template <class T>
int32_t drv_select_codelet_bwd_r(Descriptor* node) {
  node->uses_spec = 0;
  mark_perm_input(node);
  if (DimComputeFn f = md_sse_real_codelet<T>(node->first_length, false))
    node->*DescriptorSlots<T>::real_bwd_1d = f;
  return 0;
}
template int32_t drv_select_codelet_fwd_r<double>(Descriptor* node);
template int32_t drv_select_codelet_bwd_r<double>(Descriptor* node);
template int32_t drv_select_codelet_fwd_r<float>(Descriptor* node);
template int32_t drv_select_codelet_bwd_r<float>(Descriptor* node);
#endif

}  // namespace pelx::PELX_LEVEL_NS
