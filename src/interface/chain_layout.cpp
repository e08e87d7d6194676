// The layout of a general-path chain (level-neutral, built once): every
// node's sizes, strides, scales and configuration.
#include "src/interface/chain_layout.h"

namespace pelx {

namespace {

int64_t floor_log2(int64_t length) {
  if (length <= 0) return -1;
  return 63 - __builtin_clzll(static_cast<uint64_t>(length));
}

}  // namespace

void desc_chain_layout(Descriptor* d) {
  const int32_t n = d->committed_dims.count;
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
}

}  // namespace pelx
