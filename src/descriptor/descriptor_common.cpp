// Level-neutral helpers of the descriptor record.
#include "src/descriptor/descriptor.h"

namespace pelx {

void desc_mark_uncommitted(Descriptor* d) {
  d->compute_fwd = nullptr;
  d->compute_bwd = nullptr;
  d->state_flags = static_cast<uint8_t>(d->state_flags & ~kStateDirect1d);
  d->commit_status = PELX_STATE_UNCOMMITTED;
}

int32_t desc_data_pointer_count(const Descriptor* d) {
  const bool split = d->domain == PELX_DOMAIN_COMPLEX && d->complex_layout == PELX_LAYOUT_SPLIT;
  const bool in_place = d->placement == PELX_PLACE_INPLACE;
  return split ? (in_place ? 2 : 4) : (in_place ? 1 : 2);
}

bool desc_is_tagged(const Descriptor* d) { return d != nullptr && d->magic == kDescriptorMagic; }

}  // namespace pelx
