// Level-neutral helpers of the descriptor record.
#include <math.h>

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

int32_t desc_classify_scales(const Descriptor* d, int32_t* flag) {
  const double n = static_cast<double>(static_cast<uint64_t>(d->user_dims.items[0].length));
  const double one_over_n = 1.0 / n;
  const double one_over_sqrt_n = 1.0 / sqrt(n);
  const double f = d->fwd_scale, b = d->bwd_scale;
  int32_t found = 0;
  if (f == 1.0 && b == 1.0) {
    found = 8;  // no scaling
  } else if (f == one_over_n && b == 1.0) {
    found = 1;  // forward by 1/n
  } else if (f == 1.0 && b == one_over_n) {
    found = 2;  // backward by 1/n
  } else if (f == one_over_sqrt_n && b == f) {
    found = 4;  // both by 1/sqrt(n)
  }
  if (found == 0) return 0;
  if (flag != nullptr) *flag = found;
  return 1;
}

}  // namespace pelx
