// Complex per-dimension commits and 1-D computes of the generic path (one
// copy per level): a node's transform runs through its primitive spec and
// then applies the node's own scale.
#include "src/drivers/complex_dims.h"

#include "src/codelets/sse_real/sse_codelets.h"
#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/dim_commit.h"
#include "src/drivers/md_api.h"
#include "src/primitive/prim_api.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
T node_scale(const Descriptor* node, bool forward) {
  return node->*(forward ? DescriptorSlots<T>::applied_fwd_scale : DescriptorSlots<T>::applied_bwd_scale);
}

using ExecFn = int32_t (*)(const void*, void*, const void*, void*);

// The node's scale over its n interleaved outputs (out of line: most nodes
// are unscaled).
template <class T>
[[gnu::noinline]] void scale_dim(const Descriptor* node, T scale, void* out) {
  const int64_t n = node->first_length, stride = 1;
  md_scale_complex(&n, &scale, out, &stride);
}

// One interleaved transform, then the node's scale over its n outputs (also
// after a failed execute, as the callers expect).
template <class T>
int32_t exec_dim(void* in, void* out, Descriptor* node, void* work, const void* spec, ExecFn exec,
                 bool forward) {
  const int32_t status = exec(in, out, spec, work);
  const T scale = node_scale<T>(node, forward);
  if (!(scale == T(1))) [[unlikely]]
    scale_dim<T>(node, scale, out);
  return status == PRIM_STATUS_OK ? PELX_STATUS_OK : prim_status_to_iface(status);
}

template <class T>
using SplitExecFn = int32_t (*)(const T*, const T*, T*, T*, const void*, void*);

template <class T>
int32_t exec_split(void* in, void* out, Descriptor* node, void* work, const void* spec, SplitExecFn<T> exec,
                   bool forward) {
  const auto* src = static_cast<const SplitPointerPair*>(in);
  const auto* dst = static_cast<const SplitPointerPair*>(out);
  T* out_re = static_cast<T*>(dst->re);
  T* out_im = static_cast<T*>(dst->im);
  const int32_t status =
      exec(static_cast<const T*>(src->re), static_cast<const T*>(src->im), out_re, out_im, spec, work);
  const T scale = node_scale<T>(node, forward);
  if (!(scale == T(1))) {
    const int64_t n = node->first_length, stride = 1;
    md_scale_real(&n, &scale, out_re, &stride);
    md_scale_real(&n, &scale, out_im, &stride);
  }
  return status == PRIM_STATUS_OK ? PELX_STATUS_OK : prim_status_to_iface(status);
}

}  // namespace

int32_t drv_dim_commit_c_d(Descriptor* node, Descriptor* d) {
  return dim_commit<double>(node, d, &node->spec_c_d, prim_dft_init_c_d, prim_dft_get_size_c_d);
}
int32_t drv_dim_commit_c_s(Descriptor* node, Descriptor* d) {
  return dim_commit<float>(node, d, &node->spec_c_s, prim_dft_init_c_s, prim_dft_get_size_c_s);
}
int32_t drv_dim_commit_split_d(Descriptor* node, Descriptor* d) {
  return dim_commit<double>(node, d, &node->spec_split_d, prim_dft_init_split_d, prim_dft_get_size_split_d);
}
int32_t drv_dim_commit_split_s(Descriptor* node, Descriptor* d) {
  return dim_commit<float>(node, d, &node->spec_split_s, prim_dft_init_split_s, prim_dft_get_size_split_s);
}

int32_t drv_dim_exec_fwd_c_d(void* in, void* out, Descriptor* node, void* work) {
  return exec_dim<double>(in, out, node, work, node->spec_c_d, prim_dft_exec_c_fwd_d, true);
}
int32_t drv_dim_exec_bwd_c_d(void* in, void* out, Descriptor* node, void* work) {
  return exec_dim<double>(in, out, node, work, node->spec_c_d, prim_dft_exec_c_bwd_d, false);
}
int32_t drv_dim_exec_fwd_c_s(void* in, void* out, Descriptor* node, void* work) {
  return exec_dim<float>(in, out, node, work, node->spec_c_s, prim_dft_exec_c_fwd_s, true);
}
int32_t drv_dim_exec_bwd_c_s(void* in, void* out, Descriptor* node, void* work) {
  return exec_dim<float>(in, out, node, work, node->spec_c_s, prim_dft_exec_c_bwd_s, false);
}
int32_t drv_dim_exec_split_fwd_d(void* in, void* out, Descriptor* node, void* work) {
  return exec_split<double>(in, out, node, work, node->spec_split_d, prim_dft_exec_split_fwd_d, true);
}
int32_t drv_dim_exec_split_bwd_d(void* in, void* out, Descriptor* node, void* work) {
  return exec_split<double>(in, out, node, work, node->spec_split_d, prim_dft_exec_split_bwd_d, false);
}
int32_t drv_dim_exec_split_fwd_s(void* in, void* out, Descriptor* node, void* work) {
  return exec_split<float>(in, out, node, work, node->spec_split_s, prim_dft_exec_split_fwd_s, true);
}
int32_t drv_dim_exec_split_bwd_s(void* in, void* out, Descriptor* node, void* work) {
  return exec_split<float>(in, out, node, work, node->spec_split_s, prim_dft_exec_split_bwd_s, false);
}

#if PELX_FAMILY_SSE
// Lengths 2 and 4 of complex single data run as straight-line codelets with
// no spec; other lengths keep what the slot held.
int32_t drv_select_codelet_fwd_c_s(Descriptor* node) {
  node->uses_spec = 0;
  if (node->first_length == 2) node->compute_fwd_1d_s = md_sse_cplx_codelet_n2_fwd_s;
  if (node->first_length == 4) node->compute_fwd_1d_s = md_sse_cplx_codelet_n4_fwd_s;
  return 0;
}
int32_t drv_select_codelet_bwd_c_s(Descriptor* node) {
  node->uses_spec = 0;
  if (node->first_length == 2) node->compute_bwd_1d_s = md_sse_cplx_codelet_n2_bwd_s;
  if (node->first_length == 4) node->compute_bwd_1d_s = md_sse_cplx_codelet_n4_bwd_s;
  return 0;
}
#endif

}  // namespace pelx::PELX_LEVEL_NS
