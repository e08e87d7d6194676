// Ordering and merging of dimension records (level-neutral, built once):
// commit sorts and trims the committed lists in place with them.
#pragma once

#include "src/descriptor/descriptor.h"

namespace pelx {

// Sorts the records by input stride, smallest first, by exchanges: records
// of equal stride may trade places.
void desc_dimlist_sort(DimensionList* list);

// Removes the records of length 1, keeping at least one record.
void desc_dimlist_drop_unit(DimensionList* list);

// Merges neighbouring records that form one contiguous run on both sides
// into one record, as long as any do.
void desc_dimlist_merge(DimensionList* list);

}  // namespace pelx
