// The primitive layer's statuses as interface statuses (level-neutral).
#include "src/primitive/prim_status.h"

#include "pelx.h"

namespace pelx {

// Only an allocation failure means something to the caller; every other
// primitive failure, listed or not, is an internal error.
int32_t prim_status_to_iface(int32_t status) {
  if (status == PRIM_STATUS_OK) return PELX_STATUS_OK;
  if (status == PRIM_STATUS_NO_MEMORY) return PELX_STATUS_NO_MEMORY;
  return PELX_STATUS_INTERNAL;
}

}  // namespace pelx
