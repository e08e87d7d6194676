// Ordering and merging of dimension records, the steps of commit that
// normalise its lists (level-neutral, built once).
#include "src/interface/dimlist_order.h"

#include <string.h>

namespace pelx {

namespace {

// Removes record i by moving the records above it down one place.
void remove_record(DimensionList* list, int32_t i) {
  memmove(&list->items[i], &list->items[i + 1],
          static_cast<size_t>(list->count - 1 - i) * sizeof(DimensionRecord));
  --list->count;
}

}  // namespace

void desc_dimlist_sort(DimensionList* list) {
  for (int32_t i = 0; i + 1 < list->count; ++i) {
    for (int32_t j = i + 1; j < list->count; ++j) {
      if (list->items[j].in_stride < list->items[i].in_stride) {
        const DimensionRecord t = list->items[i];
        list->items[i] = list->items[j];
        list->items[j] = t;
      }
    }
  }
}

void desc_dimlist_drop_unit(DimensionList* list) {
  for (int32_t i = list->count - 1; i >= 0; --i) {
    if (list->items[i].length == 1 && list->count > 1) remove_record(list, i);
  }
}

void desc_dimlist_merge(DimensionList* list) {
  bool merged = true;
  while (merged && list->count > 1) {
    merged = false;
    for (int32_t i = list->count - 1; i >= 1; --i) {
      DimensionRecord& inner = list->items[i - 1];
      const DimensionRecord& outer = list->items[i];
      int64_t in_run, out_run, length;
      // A run whose extent cannot be represented is not contiguous with anything.
      if (__builtin_mul_overflow(inner.in_stride, inner.length, &in_run) ||
          __builtin_mul_overflow(inner.out_stride, inner.length, &out_run))
        continue;
      if (outer.in_stride != in_run || outer.out_stride != out_run) continue;
      if (__builtin_mul_overflow(inner.length, outer.length, &length)) continue;
      inner.length = length;
      remove_record(list, i);
      merged = true;
      break;
    }
  }
}

}  // namespace pelx
