// Commit bodies of the complex kinds (one copy per level): for every node of
// the chain, choose how its 1-D transform runs (split storage, the
// huge-length path, a small codelet or a primitive spec; at the SSE4.2 level
// also multi-vector engine plans), size the workspace and install the
// compute entries. A failure releases everything the commit made.
#include "src/codelets/small_complex/small_complex.h"
#include "src/codelets/sse_real/sse_codelets.h"
#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/complex_dims.h"
#include "src/drivers/compute_complex.h"
#include "src/drivers/dim_commit.h"
#include "src/drivers/exec_2d_complex.h"
#include "src/drivers/huge/huge_api.h"
#include "src/drivers/thread_limits.h"
#include "src/interface/general_commit.h"
#include "src/interface/level_internal.h"
#include "src/mv_engine/mve_api.h"
#include "src/service/route_names.h"
#include "src/service/route_text.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The entry points one precision installs.
template <class T>
struct Complex;

template <>
struct Complex<double> {
  static constexpr auto kStage2dIp = drv_exec_2d_ip_c_d;
  static constexpr auto kStage2dOop = drv_exec_2d_oop_c_d;
  static constexpr auto kSplitFwd = drv_dim_exec_split_fwd_d, kSplitBwd = drv_dim_exec_split_bwd_d;
  static constexpr auto kCommitSplit = drv_dim_commit_split_d;
  static constexpr auto kHugeSetup = huge_setup_d;
  static constexpr auto kHugeFwd = huge_compute_fwd_d, kHugeBwd = huge_compute_bwd_d;
  static constexpr auto kExecFwd = drv_dim_exec_fwd_c_d, kExecBwd = drv_dim_exec_bwd_c_d;
  static constexpr auto kCommit = drv_dim_commit_c_d;
  static constexpr ComputeFn kEntries1d[2][2] = {{drv_compute_1d_oop_bwd_c_d, drv_compute_1d_oop_fwd_c_d},
                                                 {drv_compute_1d_ip_bwd_c_d, drv_compute_1d_ip_fwd_c_d}};
  static constexpr ComputeFn kEntriesMd[2][2] = {{drv_compute_md_oop_bwd_c_d, drv_compute_md_oop_fwd_c_d},
                                                 {drv_compute_md_ip_bwd_c_d, drv_compute_md_ip_fwd_c_d}};
};

template <>
struct Complex<float> {
  static constexpr auto kStage2dIp = drv_exec_2d_ip_c_s;
  static constexpr auto kStage2dOop = drv_exec_2d_oop_c_s;
  static constexpr auto kSplitFwd = drv_dim_exec_split_fwd_s, kSplitBwd = drv_dim_exec_split_bwd_s;
  static constexpr auto kCommitSplit = drv_dim_commit_split_s;
  static constexpr auto kHugeSetup = huge_setup_s;
  static constexpr auto kHugeFwd = huge_compute_fwd_s, kHugeBwd = huge_compute_bwd_s;
  static constexpr auto kExecFwd = drv_dim_exec_fwd_c_s, kExecBwd = drv_dim_exec_bwd_c_s;
  static constexpr auto kCommit = drv_dim_commit_c_s;
  static constexpr ComputeFn kEntries1d[2][2] = {{drv_compute_1d_oop_bwd_c_s, drv_compute_1d_oop_fwd_c_s},
                                                 {drv_compute_1d_ip_bwd_c_s, drv_compute_1d_ip_fwd_c_s}};
  static constexpr ComputeFn kEntriesMd[2][2] = {{drv_compute_md_oop_bwd_c_s, drv_compute_md_oop_fwd_c_s},
                                                 {drv_compute_md_ip_bwd_c_s, drv_compute_md_ip_fwd_c_s}};
};

// A node's 1-D computes of precision T.
template <class T>
void set_computes(Descriptor* n, DimComputeFn forward, DimComputeFn backward) {
  n->*DescriptorSlots<T>::compute_fwd_1d = forward;
  n->*DescriptorSlots<T>::compute_bwd_1d = backward;
}
template <class T>
void clear_alternative(Descriptor* n) {
  n->*DescriptorSlots<T>::alt_fwd_1d = nullptr;
  n->*DescriptorSlots<T>::alt_bwd_1d = nullptr;
}

// The configuration every node carries, copied from the descriptor.
void copy_configuration(Descriptor* node, const Descriptor* d, int64_t k) {
  node->placement = d->placement;
  node->in_offset = d->in_offset;
  node->out_offset = d->out_offset;
  node->in_distance = d->in_distance;
  node->out_distance = d->out_distance;
  node->real_layout = d->real_layout;
  node->conj_layout = d->conj_layout;
  node->precision = d->precision;
  node->packed_format = d->packed_format;
  node->domain = d->domain;
  node->transform_count = d->transform_count;
  node->ordering = d->ordering;
  node->transpose = d->transpose;
  node->complex_layout = d->complex_layout;
  node->workspace = d->workspace;
  node->option_flags = d->option_flags;
  node->chain_index = k;
}

#if PELX_LEVEL_IS_SSE42
int64_t lowest_set_bit(int64_t s) { return s & -s; }

const BackendEntry MVE_RELEASE_ENTRY_D = {nullptr, mve_release_dim_record_d};
const BackendEntry MVE_RELEASE_ENTRY_S = {nullptr, mve_release_dim_record_s};

// Attaches multi-vector engine plans to a node of a length that is not a
// power of two when its vectors lie side by side. Returns a status for the
// body to return, or -1 to go on with the ordinary path.
template <class T>
int32_t attach_engine(Descriptor* node, Descriptor* d, int64_t k, int32_t n) {
  constexpr bool kDouble = __is_same(T, double);
  const int64_t length = node->first_length;
  const bool in_place = d->placement == PELX_PLACE_INPLACE;
  if (node->backend != nullptr) return -1;
  if (!(k >= 1 || (n == 1 && d->transform_count != 1 && in_place))) return -1;
  if (d->complex_layout != PELX_LAYOUT_INTERLEAVED || d->first_in_stride != 1) return -1;
  if (!in_place && d->first_out_stride != 1) return -1;
  const int64_t stride = in_place ? node->first_in_stride : node->first_out_stride;
  if (kDouble ? !(length > 64 && 2048 / length >= 8) : !(length >= 1 && 4096 / length >= 16)) return -1;
  if (lowest_set_bit(stride) >= 256) return -1;
  if (!kDouble && length == 196) return -1;

  auto* record = static_cast<MveDimRecord*>(svc_calloc(1, sizeof(MveDimRecord), 64));
  if (record == nullptr) return PELX_STATUS_NO_MEMORY;
  node->backend_state = record;
  if (kDouble) {
    record->block_limit = 2048 / length > 4 ? 2048 / length : 4;
    if (lowest_set_bit(stride) == 16 && record->block_limit < 16) record->block_limit = 16;
  } else {
    record->block_limit = 4096 / length > 8 ? 4096 / length : 8;
  }
  int32_t status = 0;
  for (int32_t j = 0; j <= 12 && (int64_t{1} << j) <= stride && status == 0; ++j) {
    const int64_t vectors = int64_t{1} << j;
    int64_t bytes = 0;
    for (int32_t direction = 0; direction < 2 && status == 0; ++direction) {
      if (kDouble) {
        status = direction == 0 ? mve_size_plan_d_fwd(length, 1, stride, vectors, 1, &bytes)
                                : mve_size_plan_d_bwd(length, 1, stride, vectors, 1, &bytes);
      } else {
        status = direction == 0 ? mve_size_plan_s_fwd(length, 1, stride, vectors, &bytes)
                                : mve_size_plan_s_bwd(length, 1, stride, vectors, &bytes);
      }
      if (status == 0 && bytes > record->work_bytes) record->work_bytes = bytes;
    }
    if (status == 0) {
      status = kDouble ? mve_create_plan_d_fwd(&record->fwd_plans[j], length, 1, stride, vectors, 1)
                       : mve_create_plan_s_fwd(&record->fwd_plans[j], length, 1, stride, vectors);
    }
    if (status == 0) {
      status = kDouble ? mve_create_plan_d_bwd(&record->bwd_plans[j], length, 1, stride, vectors, 1)
                       : mve_create_plan_s_bwd(&record->bwd_plans[j], length, 1, stride, vectors);
    }
  }
  const auto release = kDouble ? mve_release_dim_record_d : mve_release_dim_record_s;
  if (status == 0 && record->fwd_plans[0] == nullptr) {
    // No plan was made (a stride of 0 or less passes the test above but
    // holds no 2^j <= stride): a record without plans is not bound.
    release(nullptr, node);
    return -1;
  }
  if (n > 2) {
    // Keep the engine out when its workspace would exceed the data itself.
    Descriptor* last = node;
    while (last->chain_next != nullptr) last = last->chain_next;
    const int64_t last_stride = in_place ? last->first_in_stride : last->first_out_stride;
    const uint64_t data_bytes =
        static_cast<uint64_t>(last_stride) * static_cast<uint64_t>(last->first_length) * (kDouble ? 16 : 8);
    if (static_cast<uint64_t>(d->threads_used) * static_cast<uint64_t>(record->work_bytes) > data_bytes) {
      release(nullptr, node);
      return -1;
    }
  }
  if (status == 0) {
    node->backend = kDouble ? &MVE_RELEASE_ENTRY_D : &MVE_RELEASE_ENTRY_S;
    return -1;
  }
  release(nullptr, node);
  return status == PELX_STATUS_INTERNAL ? -1 : status;
}
#endif

// One node's turn: choose and commit its 1-D transform. 0 or a failure.
template <class T>
int32_t commit_node(Descriptor* node, Descriptor* d, int64_t k, int32_t n) {
  using C = Complex<T>;
  constexpr bool kDouble = __is_same(T, double);
  copy_configuration(node, d, k);
  const int64_t length = node->first_length;

  if (d->complex_layout == PELX_LAYOUT_SPLIT) {
    clear_alternative<T>(node);
    node->uses_spec = 1;
    set_computes<T>(node, C::kSplitFwd, C::kSplitBwd);
    return C::kCommitSplit(node, d);
  }
  clear_alternative<T>(node);

  if (d->complex_layout == PELX_LAYOUT_INTERLEAVED && n == 1 && d->first_in_stride == 1 &&
      d->first_out_stride == 1 && node->length_order >= 16) {
    if (dim_beyond_limit<T>(length) || d->workspace == PELX_POLICY_AVOID) {
      // A refusal is not an error: the node goes the ordinary way.
      if (C::kHugeSetup(node, d) == PELX_STATUS_OK) {
        set_computes<T>(node, C::kHugeFwd, C::kHugeBwd);
        if (d->transform_count == 1) node->state_flags |= kStateHugeSingle;
        return PELX_STATUS_OK;
      }
    }
  }

#if PELX_LEVEL_IS_SSE42
  if (!dim_power_of_two(length)) {
    const int32_t engine = attach_engine<T>(node, d, k, n);
    if (engine >= 0) return engine;
  }
#endif

  if constexpr (kDouble) {
    node->uses_spec = 1;
#if !PELX_FAMILY_AVX512
    if (!dim_power_of_two(length) && length >= 2 && length <= 64) {
      set_computes<T>(node, SMALL_C2C_CODELETS_FWD[length - 2], SMALL_C2C_CODELETS_BWD[length - 2]);
      return C::kCommit(node, d);
    }
#endif
    set_computes<T>(node, C::kExecFwd, C::kExecBwd);
    return C::kCommit(node, d);
  } else {
#if PELX_FAMILY_SSE
    if ((length == 2 || length == 4) && d->first_in_stride == 1 && d->first_out_stride == 1) {
      drv_select_codelet_fwd_c_s(node);
      return drv_select_codelet_bwd_c_s(node);
    }
#endif
    node->uses_spec = 1;
    set_computes<T>(node, C::kExecFwd, C::kExecBwd);
    return C::kCommit(node, d);
  }
}

template <class T, bool OneDForm>
int32_t commit_body(Descriptor* d) {
  using C = Complex<T>;
  const int32_t limited =
      OneDForm ? desc_limit_threads_1d(d, d->thread_slot0) : drv_limit_threads_c(d, d->thread_slot0);
  if (limited != 0) return limited;
  const int32_t n = d->committed_count;
  const bool in_place = d->placement == PELX_PLACE_INPLACE;
  if (!OneDForm && n == 2) {
    d->*DescriptorSlots<T>::stage2d_c =
        in_place ? Stage2dComplex{C::kStage2dIp, nullptr} : Stage2dComplex{nullptr, C::kStage2dOop};
  }

  int64_t k = 0;
  for (Descriptor* node = n > 0 ? d : nullptr; node != nullptr; node = node->chain_next, ++k) {
    const int32_t status = commit_node<T>(node, d, k, n);
    if (status != PELX_STATUS_OK) {
      // Nothing of a failed commit stays behind, and the descriptor reads
      // uncommitted (a node committed earlier, d included, is released too).
      d->uncommit_fn(d);
      return status;
    }
    if (static_cast<uint64_t>(node->work_size) > static_cast<uint64_t>(d->workspace_size))
      d->workspace_size = node->work_size;
    node->commit_status = PELX_STATE_COMMITTED;
  }

  const ComputeFn(*entries)[2] = (OneDForm || n == 1) ? C::kEntries1d : C::kEntriesMd;
  d->compute_fwd = entries[in_place][1];
  d->compute_bwd = entries[in_place][0];
  d->data_ptr_count = desc_data_pointer_count(d);
  d->commit_status = PELX_STATE_COMMITTED;
  return PELX_STATUS_OK;
}

}  // namespace

int32_t desc_commit_body_complex_d(Descriptor* d) { return commit_body<double, false>(d); }
int32_t desc_commit_body_complex_s(Descriptor* d) { return commit_body<float, false>(d); }
int32_t desc_commit_body_1d_complex_d(Descriptor* d) { return commit_body<double, true>(d); }
int32_t desc_commit_body_1d_complex_s(Descriptor* d) { return commit_body<float, true>(d); }

// ---- route description ----

namespace {

// The names of the entries commit_body installs, per precision.
template <class T>
struct ComplexNames;
template <>
struct ComplexNames<double> {
  static constexpr RouteNamed<ComputeFn> kEntries[] = {
      PELX_ROUTE_NAMED(drv_compute_1d_oop_fwd_c_d), PELX_ROUTE_NAMED(drv_compute_1d_ip_fwd_c_d),
      PELX_ROUTE_NAMED(drv_compute_md_oop_fwd_c_d), PELX_ROUTE_NAMED(drv_compute_md_ip_fwd_c_d)};
  static constexpr RouteNamed<DimComputeFn> kDims[] = {PELX_ROUTE_NAMED(drv_dim_exec_split_fwd_d),
                                                       PELX_ROUTE_NAMED(huge_compute_fwd_d),
                                                       PELX_ROUTE_NAMED(drv_dim_exec_fwd_c_d)};
  static constexpr RouteNamed<Stage2dComplexIpFn> kStageIp[] = {PELX_ROUTE_NAMED(drv_exec_2d_ip_c_d)};
  static constexpr RouteNamed<Stage2dComplexOopFn> kStageOop[] = {PELX_ROUTE_NAMED(drv_exec_2d_oop_c_d)};
};
template <>
struct ComplexNames<float> {
  static constexpr RouteNamed<ComputeFn> kEntries[] = {
      PELX_ROUTE_NAMED(drv_compute_1d_oop_fwd_c_s), PELX_ROUTE_NAMED(drv_compute_1d_ip_fwd_c_s),
      PELX_ROUTE_NAMED(drv_compute_md_oop_fwd_c_s), PELX_ROUTE_NAMED(drv_compute_md_ip_fwd_c_s)};
  static constexpr RouteNamed<DimComputeFn> kDims[] = {
    PELX_ROUTE_NAMED(drv_dim_exec_split_fwd_s),
    PELX_ROUTE_NAMED(huge_compute_fwd_s),
    PELX_ROUTE_NAMED(drv_dim_exec_fwd_c_s),
#if PELX_FAMILY_SSE
    PELX_ROUTE_NAMED(md_sse_cplx_codelet_n2_fwd_s),
    PELX_ROUTE_NAMED(md_sse_cplx_codelet_n4_fwd_s),
#endif
  };
  static constexpr RouteNamed<Stage2dComplexIpFn> kStageIp[] = {PELX_ROUTE_NAMED(drv_exec_2d_ip_c_s)};
  static constexpr RouteNamed<Stage2dComplexOopFn> kStageOop[] = {PELX_ROUTE_NAMED(drv_exec_2d_oop_c_s)};
};

// One node: its forward 1-D compute and what that runs.
template <class T>
void describe_node(const Descriptor* node, int64_t, RouteText* text) {
  using C = Complex<T>;
  using S = DescriptorSlots<T>;
  const char p = sizeof(T) == 8 ? 'd' : 's';
  const DimComputeFn fwd = node->*S::compute_fwd_1d;
#if !PELX_FAMILY_AVX512
  if constexpr (sizeof(T) == 8) {
    const int64_t length = node->first_length;
    if (length >= 2 && length <= 64 && fwd == SMALL_C2C_CODELETS_FWD[length - 2]) {
      text->line("compute_fwd_1d_d: slot %lld of SMALL_C2C_CODELETS_FWD", static_cast<long long>(length - 2));
      return;
    }
  }
#endif
  text->line("compute_fwd_1d_%c: %s", p, route_name_of(fwd, ComplexNames<T>::kDims));
  text->enter();
  if (fwd == C::kSplitFwd) {
    prim_dft_describe(node->*S::spec_split, text);
  } else if (fwd == C::kHugeFwd) {
    huge_describe(node, text);
  } else if (fwd == C::kExecFwd) {
    prim_dft_describe(node->*S::spec_c, text);
  }
#if PELX_LEVEL_IS_SSE42
  if (node->backend == &MVE_RELEASE_ENTRY_D || node->backend == &MVE_RELEASE_ENTRY_S) {
    const auto* record = static_cast<const MveDimRecord*>(node->backend_state);
    text->line("multi-vector engine plans (md_batch_mve_fwd_%c), up to %lld vectors a run", p,
               static_cast<long long>(record->block_limit));
  }
#endif
  text->leave();
}

template <class T>
void describe_chain(const Descriptor* d, RouteText* text) {
  using N = ComplexNames<T>;
  const char p = sizeof(T) == 8 ? 'd' : 's';
  desc_describe_general_head(d, text);
  text->line("compute_fwd: %s", route_name_of(d->compute_fwd, N::kEntries));
  const Stage2dComplex& stage = d->*DescriptorSlots<T>::stage2d_c;
  if (stage.in_place != nullptr)
    text->line("stage2d_c_%c: %s", p, route_name_of(stage.in_place, N::kStageIp));
  if (stage.out_of_place != nullptr)
    text->line("stage2d_c_%c: %s", p, route_name_of(stage.out_of_place, N::kStageOop));
  desc_describe_general_nodes(d, text, describe_node<T>);
}

}  // namespace

void desc_describe_general_complex(const Descriptor* d, RouteText* text) {
  if (d->precision == PELX_PREC_SINGLE) {
    describe_chain<float>(d, text);
  } else {
    describe_chain<double>(d, text);
  }
}

}  // namespace pelx::PELX_LEVEL_NS
