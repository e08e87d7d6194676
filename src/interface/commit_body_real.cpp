// Commit bodies of the real kinds (one copy per level): the in-place test of
// complex conjugate-even storage, thread limiting, the 2-D stages, then for
// every node its real 1-D computes, the primitive executes of the storage,
// a real spec or (at the SSE levels) straight-line codelets, and for later
// nodes a complex spec too; last the compute entries. A failure releases
// everything the commit made.
#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/complex_dims.h"
#include "src/drivers/compute_real.h"
#include "src/drivers/dim_commit.h"
#include "src/drivers/exec_2d_real.h"
#include "src/drivers/real_dims.h"
#include "src/drivers/thread_limits.h"
#include "src/interface/general_commit.h"
#include "src/interface/level_internal.h"
#include "src/service/route_names.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
struct RealBody;

template <>
struct RealBody<double> {
  static constexpr DimComputeFn kExecFwd = drv_dim_exec_fwd_r_d, kExecBwd = drv_dim_exec_bwd_r_d;
  // [complex storage]
  static constexpr Stage2dRealFn kStageFwd[2] = {drv_exec_2d_packed_fwd_r_d, drv_exec_2d_cce_fwd_r_d};
  static constexpr Stage2dRealFn kStageBwd[2] = {drv_exec_2d_packed_bwd_r_d, drv_exec_2d_cce_bwd_r_d};
  static constexpr PrimRealExecFn kFwdCcs = prim_dft_exec_r_fwd_ccs_d, kBwdCcs = prim_dft_exec_r_bwd_ccs_d;
  static constexpr PrimRealExecFn kFwdPack = prim_dft_exec_r_fwd_pack_d, kBwdPack = desc_pack_bwd_adapter_d;
  static constexpr PrimRealExecFn kFwdPerm = prim_dft_exec_r_fwd_perm_d,
                                  kBwdPerm = prim_dft_exec_r_bwd_perm_d;
  static constexpr auto kSetup = drv_dim_setup_cplx_r_d;
  static constexpr auto kCommit = drv_dim_commit_r_d;
  static constexpr ComputeFn kEntries1d[2][2] = {{drv_compute_1d_oop_bwd_r_d, drv_compute_1d_oop_fwd_r_d},
                                                 {drv_compute_1d_ip_bwd_r_d, drv_compute_1d_ip_fwd_r_d}};
  static constexpr ComputeFn kEntriesMd[2][2] = {{drv_compute_md_oop_bwd_r_d, drv_compute_md_oop_fwd_r_d},
                                                 {drv_compute_md_ip_bwd_r_d, drv_compute_md_ip_fwd_r_d}};
};

template <>
struct RealBody<float> {
  static constexpr DimComputeFn kExecFwd = drv_dim_exec_fwd_r_s, kExecBwd = drv_dim_exec_bwd_r_s;
  static constexpr Stage2dRealFn kStageFwd[2] = {drv_exec_2d_packed_fwd_r_s, drv_exec_2d_cce_fwd_r_s};
  static constexpr Stage2dRealFn kStageBwd[2] = {drv_exec_2d_packed_bwd_r_s, drv_exec_2d_cce_bwd_r_s};
  static constexpr PrimRealExecFn kFwdCcs = prim_dft_exec_r_fwd_ccs_s, kBwdCcs = prim_dft_exec_r_bwd_ccs_s;
  static constexpr PrimRealExecFn kFwdPack = prim_dft_exec_r_fwd_pack_s, kBwdPack = desc_pack_bwd_adapter_s;
  static constexpr PrimRealExecFn kFwdPerm = prim_dft_exec_r_fwd_perm_s,
                                  kBwdPerm = prim_dft_exec_r_bwd_perm_s;
  static constexpr auto kSetup = drv_dim_setup_cplx_r_s;
  static constexpr auto kCommit = drv_dim_commit_r_s;
  static constexpr ComputeFn kEntries1d[2][2] = {{drv_compute_1d_oop_bwd_r_s, drv_compute_1d_oop_fwd_r_s},
                                                 {drv_compute_1d_ip_bwd_r_s, drv_compute_1d_ip_fwd_r_s}};
  static constexpr ComputeFn kEntriesMd[2][2] = {{drv_compute_md_oop_bwd_r_s, drv_compute_md_oop_fwd_r_s},
                                                 {drv_compute_md_ip_bwd_r_s, drv_compute_md_ip_fwd_r_s}};
};

bool twice(int64_t a, int64_t b) { return a == 2 * b || b == 2 * a; }

void copy_configuration(Descriptor* node, const Descriptor* d, int64_t i) {
  node->in_offset = d->in_offset;
  node->out_offset = d->out_offset;
  node->in_distance = d->in_distance;
  node->out_distance = d->out_distance;
  node->precision = d->precision;
  node->domain = d->domain;
  node->ordering = d->ordering;
  node->complex_layout = d->complex_layout;
  node->real_layout = d->real_layout;
  node->conj_layout = d->conj_layout;
  node->packed_format = d->packed_format;
  node->transform_count = d->transform_count;
  node->placement = d->placement;
  node->workspace = d->workspace;
  node->transpose = d->transpose;
  node->option_flags = d->option_flags;
  node->chain_index = i;
}

// One node's turn. 0 or a failure status.
template <class T, bool OneDForm>
int32_t commit_node(Descriptor* node, Descriptor* d, int64_t i) {
  using B = RealBody<T>;
  copy_configuration(node, d, i);
  const bool complex_storage = d->conj_layout == PELX_LAYOUT_INTERLEAVED;
  if (!OneDForm && !complex_storage && d->committed_count >= 3) return PELX_STATUS_NOT_IMPLEMENTED;
  if (i > 0) {
    const int32_t status = B::kSetup(&node, d);
    if (status != PELX_STATUS_OK) return status;
  }
  using S = DescriptorSlots<T>;
  node->*S::real_fwd_1d = B::kExecFwd;
  node->*S::real_bwd_1d = B::kExecBwd;
  if (complex_storage || d->packed_format == PELX_PACKED_CCS) {
    node->*S::prim_fwd_r = B::kFwdCcs;
    node->*S::prim_bwd_r = B::kBwdCcs;
  } else if (d->packed_format == PELX_PACKED_PACK) {
    node->*S::prim_fwd_r = B::kFwdPack;
    node->*S::prim_bwd_r = B::kBwdPack;
  } else if (d->packed_format == PELX_PACKED_PERM) {
    node->*S::prim_fwd_r = B::kFwdPerm;
    node->*S::prim_bwd_r = B::kBwdPerm;
  } else {
    return PELX_STATUS_NOT_IMPLEMENTED;
  }
#if PELX_FAMILY_SSE
  const int64_t n = node->first_length;
  const int64_t codelet_limit = (!OneDForm && sizeof(T) == 4 && d->committed_count >= 2) ? 32 : 64;
  if (dim_power_of_two(n) && n >= 2 && n <= codelet_limit && d->first_in_stride == 1 &&
      d->first_out_stride == 1) {
    drv_select_codelet_fwd_r<T>(node);
    return drv_select_codelet_bwd_r<T>(node);
  }
#endif
  node->uses_spec = 1;
  return B::kCommit(node, d);
}

template <class T, bool OneDForm>
int32_t commit_body(Descriptor* d) {
  using B = RealBody<T>;
  const bool in_place = d->placement == PELX_PLACE_INPLACE;
  const bool complex_storage = d->conj_layout == PELX_LAYOUT_INTERLEAVED;
  if (in_place && complex_storage) {
    // One side of each pair is twice the other (each pair on its own); the
    // record of the caller's last dimension is exempt.
    if (!twice(d->in_offset, d->out_offset)) return PELX_STATUS_INCONSISTENT;
    for (int32_t r = 1; r < d->user_dims.count; ++r)
      if (!twice(d->user_dims.items[r].in_stride, d->user_dims.items[r].out_stride))
        return PELX_STATUS_INCONSISTENT;
  }
  const int32_t limited =
      OneDForm ? desc_limit_threads_1d(d, d->thread_slot0) : drv_limit_threads_r(d, d->thread_slot0);
  if (limited != 0) return limited;
  const int32_t count = d->committed_count;
  if (!OneDForm && count == 2) {
    d->*DescriptorSlots<T>::stage2d_fwd_r = B::kStageFwd[complex_storage];
    d->*DescriptorSlots<T>::stage2d_bwd_r = B::kStageBwd[complex_storage];
  }

  int64_t i = 0;
  for (Descriptor* node = count > 0 ? d : nullptr; node != nullptr; node = node->chain_next, ++i) {
    const int32_t status = commit_node<T, OneDForm>(node, d, i);
    if (status != PELX_STATUS_OK) {
      // Nothing of a failed commit stays behind; the descriptor reads
      // uncommitted.
      d->uncommit_fn(d);
      return status;
    }
    node->commit_status = PELX_STATE_COMMITTED;
    if (static_cast<uint64_t>(node->work_size) > static_cast<uint64_t>(d->workspace_size))
      d->workspace_size = node->work_size;
  }

  const ComputeFn(*entries)[2] = (OneDForm || count == 1) ? B::kEntries1d : B::kEntriesMd;
  d->compute_fwd = entries[in_place][1];
  d->compute_bwd = entries[in_place][0];
  d->data_ptr_count = in_place ? 1 : 2;
  d->commit_status = PELX_STATE_COMMITTED;
  return PELX_STATUS_OK;
}

}  // namespace

int32_t desc_commit_body_real_d(Descriptor* d) { return commit_body<double, false>(d); }
int32_t desc_commit_body_real_s(Descriptor* d) { return commit_body<float, false>(d); }
int32_t desc_commit_body_1d_real_d(Descriptor* d) { return commit_body<double, true>(d); }
int32_t desc_commit_body_1d_real_s(Descriptor* d) { return commit_body<float, true>(d); }

// ---- route description ----

namespace {

template <class T>
struct RealNames;
template <>
struct RealNames<double> {
  static constexpr RouteNamed<ComputeFn> kEntries[] = {
      PELX_ROUTE_NAMED(drv_compute_1d_oop_fwd_r_d), PELX_ROUTE_NAMED(drv_compute_1d_ip_fwd_r_d),
      PELX_ROUTE_NAMED(drv_compute_md_oop_fwd_r_d), PELX_ROUTE_NAMED(drv_compute_md_ip_fwd_r_d)};
  static constexpr RouteNamed<Stage2dRealFn> kStages[] = {PELX_ROUTE_NAMED(drv_exec_2d_packed_fwd_r_d),
                                                          PELX_ROUTE_NAMED(drv_exec_2d_cce_fwd_r_d)};
  static constexpr RouteNamed<PrimRealExecFn> kPrim[] = {PELX_ROUTE_NAMED(prim_dft_exec_r_fwd_ccs_d),
                                                         PELX_ROUTE_NAMED(prim_dft_exec_r_fwd_pack_d),
                                                         PELX_ROUTE_NAMED(prim_dft_exec_r_fwd_perm_d)};
  static constexpr RouteNamed<DimComputeFn> kDims[] = {PELX_ROUTE_NAMED(drv_dim_exec_fwd_r_d),
                                                       PELX_ROUTE_NAMED(drv_dim_exec_fwd_c_d)};
};
template <>
struct RealNames<float> {
  static constexpr RouteNamed<ComputeFn> kEntries[] = {
      PELX_ROUTE_NAMED(drv_compute_1d_oop_fwd_r_s), PELX_ROUTE_NAMED(drv_compute_1d_ip_fwd_r_s),
      PELX_ROUTE_NAMED(drv_compute_md_oop_fwd_r_s), PELX_ROUTE_NAMED(drv_compute_md_ip_fwd_r_s)};
  static constexpr RouteNamed<Stage2dRealFn> kStages[] = {PELX_ROUTE_NAMED(drv_exec_2d_packed_fwd_r_s),
                                                          PELX_ROUTE_NAMED(drv_exec_2d_cce_fwd_r_s)};
  static constexpr RouteNamed<PrimRealExecFn> kPrim[] = {PELX_ROUTE_NAMED(prim_dft_exec_r_fwd_ccs_s),
                                                         PELX_ROUTE_NAMED(prim_dft_exec_r_fwd_pack_s),
                                                         PELX_ROUTE_NAMED(prim_dft_exec_r_fwd_perm_s)};
  static constexpr RouteNamed<DimComputeFn> kDims[] = {PELX_ROUTE_NAMED(drv_dim_exec_fwd_r_s),
                                                       PELX_ROUTE_NAMED(drv_dim_exec_fwd_c_s)};
};

// One node: its real 1-D compute with the primitive execute and spec, and
// for a later node the complex 1-D compute of the columns.
template <class T>
void describe_node(const Descriptor* node, int64_t k, RouteText* text) {
  using N = RealNames<T>;
  using S = DescriptorSlots<T>;
  const char p = sizeof(T) == 8 ? 'd' : 's';
  const DimComputeFn real_fwd = node->*S::real_fwd_1d;
  if (real_fwd == RealBody<T>::kExecFwd) {
    text->line("real_fwd_1d_%c: %s, prim_fwd_r_%c: %s", p, route_name_of(real_fwd, N::kDims), p,
               route_name_of(node->*S::prim_fwd_r, N::kPrim));
    text->enter();
    prim_dft_describe(node->*S::spec_r, text);
    text->leave();
  } else {
    text->line("real_fwd_1d_%c: straight-line codelet of %lld points (md_sse_real_codelet)", p,
               static_cast<long long>(node->first_length));
  }
  if (k > 0 && node->*S::compute_fwd_1d != nullptr) {
    text->line("compute_fwd_1d_%c: %s", p, route_name_of(node->*S::compute_fwd_1d, N::kDims));
    text->enter();
    prim_dft_describe(node->*S::spec_c, text);
    text->leave();
  }
}

template <class T>
void describe_chain(const Descriptor* d, RouteText* text) {
  using N = RealNames<T>;
  const char p = sizeof(T) == 8 ? 'd' : 's';
  desc_describe_general_head(d, text);
  text->line("compute_fwd: %s", route_name_of(d->compute_fwd, N::kEntries));
  if (d->*DescriptorSlots<T>::stage2d_fwd_r != nullptr)
    text->line("stage2d_fwd_r_%c: %s", p, route_name_of(d->*DescriptorSlots<T>::stage2d_fwd_r, N::kStages));
  desc_describe_general_nodes(d, text, describe_node<T>);
}

}  // namespace

void desc_describe_general_real(const Descriptor* d, RouteText* text) {
  if (d->precision == PELX_PREC_SINGLE) {
    describe_chain<float>(d, text);
  } else {
    describe_chain<double>(d, text);
  }
}

}  // namespace pelx::PELX_LEVEL_NS
