// Commit of one level: the caller's dimension records copied into the
// committed lists (in the level's memory) and normalised; the rest is the
// level-neutral desc_recommit (commit_steps.cpp): the consistency rules, the
// thread count and the walk over the method list that the descriptor's
// create form installed (method_lists.cpp).
#include "src/interface/level_internal.h"

namespace pelx::PELX_LEVEL_NS {

int32_t desc_commit(Descriptor* d) {
  const int32_t flags = d->placement == PELX_PLACE_INPLACE && d->domain == PELX_DOMAIN_COMPLEX ? 1 : 0;
  int32_t status = desc_dimlist_copy(&d->committed_dims, &d->user_dims, flags);
  if (status != PELX_STATUS_OK) return status;
  status = desc_dimlist_copy(&d->committed_batch, &d->user_batch, flags);
  if (status != PELX_STATUS_OK) return status;
  if (d->domain == PELX_DOMAIN_COMPLEX) {
    desc_dimlist_sort(&d->committed_dims);
    desc_dimlist_drop_unit(&d->committed_dims);
    desc_dimlist_sort(&d->committed_batch);
    desc_dimlist_drop_unit(&d->committed_batch);
    desc_dimlist_merge(&d->committed_batch);
  }
  return desc_recommit(d);
}

}  // namespace pelx::PELX_LEVEL_NS
