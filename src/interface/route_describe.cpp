// The route description of a committed descriptor (one copy per level): what
// the descriptor is, which method of its list took it or that the general
// path did, and below that each method's or engine's own part, written by
// the describe function beside its code. Runs only when asked; reads the
// state commit left and changes nothing.
#include <inttypes.h>

#include "src/descriptor/backend_entries.h"
#include "src/interface/general_commit.h"
#include "src/interface/level_internal.h"
#include "src/service/route_text.h"
#include "src/service/stdio.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

bool is_fallback(const BackendEntry* e) {
  return e == &desc_fallback_entry_complex_d || e == &desc_fallback_entry_complex_s ||
         e == &desc_fallback_entry_real_d || e == &desc_fallback_entry_real_s ||
         e == &desc_fallback_entry_1d_complex_d || e == &desc_fallback_entry_1d_complex_s ||
         e == &desc_fallback_entry_1d_real_d || e == &desc_fallback_entry_1d_real_s;
}

// The general path's entry in the descriptor's list.
const BackendEntry* fallback_of(const Descriptor* d) {
  for (BackendList e = d->backend_list; e != nullptr && *e != nullptr; ++e)
    if (is_fallback(*e)) return *e;
  return nullptr;
}

// One line of what the descriptor is: kind, lengths (committed order,
// fastest first) with strides, transforms with distances, placement.
void describe_shape(const Descriptor* d, RouteText* text) {
  char dims[160] = {};
  int32_t used = 0;
  for (int32_t i = 0; i < d->committed_dims.count && used >= 0 && used < static_cast<int32_t>(sizeof dims);
       ++i) {
    const DimensionRecord& r = d->committed_dims.items[i];
    const int32_t n = svc_snprintf(dims + used, static_cast<int32_t>(sizeof dims) - used,
                                   "%s%" PRId64 ":%" PRId64 ":%" PRId64, i == 0 ? "" : " x ", r.length,
                                   r.in_stride, r.out_stride);
    used = n < 0 ? -1 : used + n;
  }
  text->line("%s %s%s, %s; length:in stride:out stride %s; transforms %" PRId64 ", distances %" PRId64
             ":%" PRId64,
             d->domain == PELX_DOMAIN_REAL ? "real" : "complex",
             d->precision == PELX_PREC_SINGLE ? "single" : "double",
             d->domain == PELX_DOMAIN_COMPLEX && d->complex_layout == PELX_LAYOUT_SPLIT ? " split" : "",
             d->placement == PELX_PLACE_INPLACE ? "in place" : "out of place", dims, d->transform_count,
             d->in_distance, d->out_distance);
}

void describe_descriptor(const Descriptor* d, RouteText* text) {
  if (d == nullptr) {
    text->line("no descriptor");
    return;
  }
  describe_shape(d, text);
  if (d->commit_status != PELX_STATE_COMMITTED) {
    text->line("not committed");
    return;
  }
  if (d->backend != nullptr && d->backend->describe != nullptr) {
    const char* name = desc_backend_name(d->backend);
    text->line("method %s", name != nullptr ? name : "(not in a list)");
    text->enter();
    d->backend->describe(d->backend, d, text);
    text->leave();
    return;
  }
  const BackendEntry* fallback = fallback_of(d);
  text->line("method %s (general path)", fallback != nullptr ? desc_backend_name(fallback) : "(no list)");
  text->enter();
  if (d->domain == PELX_DOMAIN_REAL) {
    desc_describe_general_real(d, text);
  } else {
    desc_describe_general_complex(d, text);
  }
  text->leave();
}

}  // namespace

int32_t desc_describe_route(const Descriptor* d, char* out, uint64_t size) {
  if (out == nullptr || size == 0) return PELX_STATUS_BAD_PARAM;
  out[0] = '\0';
  if (!desc_is_tagged(d)) return PELX_STATUS_BAD_DESCRIPTOR;
  RouteText text(out, size, describe_descriptor);
  describe_descriptor(d, &text);
  return text.truncated() ? PELX_STATUS_TOO_LARGE : PELX_STATUS_OK;
}

}  // namespace pelx::PELX_LEVEL_NS
