// The general fallback of every backend list: the descriptor becomes a chain
// of one-dimensional nodes, one per committed dimension record, made by this
// level's create; each node gets its length, strides, sizes and its share of
// the scaling (desc_chain_layout, level-neutral), and the commit body of its
// kind at this level prepares every node (one copy per level).
#include "src/interface/general_commit.h"

#include "src/descriptor/backend_entries.h"
#include "src/interface/chain_layout.h"
#include "src/interface/level_internal.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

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

  desc_chain_layout(d);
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
