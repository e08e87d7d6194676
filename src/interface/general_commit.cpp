// The general fallback of every backend list: the descriptor becomes a chain
// of one-dimensional nodes, one per committed dimension record, each with its
// length, strides, sizes and its share of the scaling, and the commit body
// of its kind at this level prepares every node (one copy per level).
#include "src/interface/general_commit.h"

#include "src/descriptor/backend_entries.h"
#include "src/interface/level_internal.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

int64_t floor_log2(int64_t length) {
  if (length <= 0) return -1;
  return 63 - __builtin_clzll(static_cast<uint64_t>(length));
}

}  // namespace

int32_t desc_commit_general(Descriptor* d, int32_t (*body)(Descriptor*)) {
  d->uncommit_fn(d);
  const int32_t n = d->committed_dims.count;
  if (d->domain == PELX_DOMAIN_REAL && n > 7) {
    d->committed_count = n;
    return PELX_STATUS_NOT_IMPLEMENTED;
  }
  d->committed_count = n;

  // The chain: node k for committed record k, made by this level's create,
  // so every node of a chain belongs to the level of the body that commits it.
  Descriptor* p = d;
  for (int32_t k = 1; k < n; ++k) {
    if (p->chain_next != nullptr) return PELX_STATUS_INTERNAL;
    const int64_t length = d->committed_dims.items[k].length;
    const int32_t status = desc_create(&p->chain_next, d->precision, d->domain, 1, &length);
    if (status != PELX_STATUS_OK) return status;
    p->chain_next->chain_prev = p;
    p = p->chain_next;
  }

  // Sizes and strides of every node; node 0 ends with the products over all.
  if (n >= 1) {
    const DimensionRecord& r0 = d->committed_dims.items[0];
    d->chain_index = 0;
    d->first_length = r0.length;
    d->cplx_length = r0.length / 2 + 1;
    d->length_product = r0.length;
    d->cplx_length_product = d->cplx_length;
    d->first_in_stride = r0.in_stride;
    d->first_out_stride = r0.out_stride;
    d->length_order = floor_log2(r0.length);
    int32_t k = 1;
    for (Descriptor* node = d->chain_next; node != nullptr; node = node->chain_next, ++k) {
      const DimensionRecord& r = d->committed_dims.items[k];
      d->length_product *= r.length;
      d->cplx_length_product *= r.length;
      node->committed_count = n;
      node->chain_index = k;
      node->first_length = node->cplx_length = r.length;
      node->length_product = d->length_product;
      node->cplx_length_product = d->cplx_length_product;
      node->first_in_stride = r.in_stride;
      node->first_out_stride = r.out_stride;
      node->length_order = floor_log2(r.length);
    }
  }

  // The largest length, and the one node that applies the scales: the
  // shortest dimension longer than 1 (the first of equals), else node 0.
  int64_t longest = 1;
  Descriptor* scale_node = d;
  for (Descriptor* node = d; node != nullptr; node = node->chain_next) {
    if (n >= 1 && node->first_length > longest) longest = node->first_length;
    if (node->first_length > 1 &&
        (scale_node->first_length <= 1 || node->first_length < scale_node->first_length))
      scale_node = node;
  }
  const DimensionRecord& batch = d->user_batch.items[0];
  for (Descriptor* node = d; node != nullptr; node = node->chain_next) {
    node->max_length = longest;
    node->applied_fwd_scale = node->applied_bwd_scale = 1.0;
    node->applied_fwd_scale_f = node->applied_bwd_scale_f = 1.0f;
    node->transform_count = batch.length;
    node->in_distance = batch.in_stride;
    node->out_distance = batch.out_stride;
    node->ordering = d->ordering;
    node->complex_layout = d->complex_layout;
    node->placement = d->placement;
    node->packed_format = d->packed_format;
    node->real_layout = d->real_layout;
    node->conj_layout = d->conj_layout;
    node->workspace = d->workspace;
    node->user_threads = d->user_threads;
    node->option_flags = d->option_flags;
  }
  scale_node->applied_fwd_scale = d->fwd_scale;
  scale_node->applied_bwd_scale = d->bwd_scale;
  scale_node->applied_fwd_scale_f = static_cast<float>(d->fwd_scale);
  scale_node->applied_bwd_scale_f = static_cast<float>(d->bwd_scale);

  d->threads_used = 1;
  d->thread_slot0 = 1;
  return body(d);
}

namespace {

// The fallback's try_commit: the general commit with the commit body of the
// list's kind.
template <int32_t (*Body)(Descriptor*)>
int32_t fallback_try_commit(const BackendEntry*, Descriptor* d) {
  return desc_commit_general(d, Body);
}

}  // namespace

const BackendEntry desc_fallback_entry_complex_d = {fallback_try_commit<desc_commit_body_complex_d>, nullptr};
const BackendEntry desc_fallback_entry_complex_s = {fallback_try_commit<desc_commit_body_complex_s>, nullptr};
const BackendEntry desc_fallback_entry_1d_complex_d = {fallback_try_commit<desc_commit_body_1d_complex_d>,
                                                       nullptr};
const BackendEntry desc_fallback_entry_1d_complex_s = {fallback_try_commit<desc_commit_body_1d_complex_s>,
                                                       nullptr};
const BackendEntry desc_fallback_entry_real_d = {fallback_try_commit<desc_commit_body_real_d>, nullptr};
const BackendEntry desc_fallback_entry_real_s = {fallback_try_commit<desc_commit_body_real_s>, nullptr};
const BackendEntry desc_fallback_entry_1d_real_d = {fallback_try_commit<desc_commit_body_1d_real_d>, nullptr};
const BackendEntry desc_fallback_entry_1d_real_s = {fallback_try_commit<desc_commit_body_1d_real_s>, nullptr};

// ---- route description ----

void desc_describe_general_head(const Descriptor* d, RouteText* text) {
  // The commit walks the level's table of thread checks when thread_slot0
  // is set (desc_commit_general always sets it); the flags pick the compute
  // entry's road.
  text->line("threads %d%s", d->threads_used,
             d->thread_slot0 != 0 ? ", thread checks walked (thread_slot0)" : ", thread checks not walked");
  const uint8_t f = d->state_flags;
  text->line("flags:%s%s%s%s%s", f == 0 ? " none" : "", (f & kStateDirect1d) ? " kStateDirect1d" : "",
             (f & kState2d) ? " kState2d" : "", (f & kStateHugeSingle) ? " kStateHugeSingle" : "",
             (f & kStateHugeSubDesc) ? " kStateHugeSubDesc" : "");
}

void desc_describe_general_nodes(const Descriptor* d, RouteText* text,
                                 void (*node_part)(const Descriptor* node, int64_t k, RouteText* text)) {
  int64_t k = 0;
  for (const Descriptor* node = d->committed_count > 0 ? d : nullptr; node != nullptr;
       node = node->chain_next, ++k) {
    text->line("node %lld: length %lld, strides in %lld out %lld", static_cast<long long>(k),
               static_cast<long long>(node->first_length), static_cast<long long>(node->first_in_stride),
               static_cast<long long>(node->first_out_stride));
    text->enter();
    node_part(node, k, text);
    text->leave();
  }
}

}  // namespace pelx::PELX_LEVEL_NS
