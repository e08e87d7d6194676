// Dimension lists and the scale classifier (one copy per level).
#include <math.h>
#include <string.h>

#include "src/interface/level_internal.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

DimensionRecord* allocate_records(int32_t count) {
  if (count <= 0) return nullptr;
  return static_cast<DimensionRecord*>(svc_alloc(static_cast<uint64_t>(count) * sizeof(DimensionRecord), 64));
}

// Removes record i by moving the records above it down one place.
void remove_record(DimensionList* list, int32_t i) {
  memmove(&list->items[i], &list->items[i + 1],
          static_cast<size_t>(list->count - 1 - i) * sizeof(DimensionRecord));
  --list->count;
}

}  // namespace

int32_t desc_dimlist_alloc(DimensionList* list, int32_t count) {
  DimensionRecord* items = allocate_records(count);
  if (items == nullptr && count > 0) {
    // Never a count without storage behind it.
    list->count = 0;
    list->items = nullptr;
    return PELX_STATUS_NO_MEMORY;
  }
  list->count = count;
  list->items = items;
  return PELX_STATUS_OK;
}

void desc_dimlist_free(DimensionList* list) {
  if (list->items != nullptr) svc_free(list->items);
  list->items = nullptr;
}

int32_t desc_dimlist_copy(DimensionList* dst, const DimensionList* src, int32_t flags) {
  if (src->count > dst->count || (dst->items == nullptr && src->count > 0)) {
    DimensionRecord* items = allocate_records(src->count);
    if (items == nullptr) return PELX_STATUS_NO_MEMORY;
    desc_dimlist_free(dst);
    dst->items = items;
  }
  dst->count = src->count;
  for (int32_t i = 0; i < src->count; ++i) {
    const DimensionRecord& s = src->items[i];
    DimensionRecord& t = dst->items[i];
    t.length = s.length;
    // Bit 1 takes the input stride from the source's output stride, bit 0
    // the output stride from the source's input stride.
    const int64_t in = (flags & 2) ? s.out_stride : s.in_stride;
    const int64_t out = (flags & 1) ? s.in_stride : s.out_stride;
    t.in_stride = in;
    t.out_stride = out;
  }
  return PELX_STATUS_OK;
}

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

int32_t desc_dimlist_concat(DimensionList* dst, const DimensionList* first, const DimensionList* second) {
  const int32_t total = first->count + second->count;
  if (total > dst->count || (dst->items == nullptr && total > 0)) {
    desc_dimlist_free(dst);
    dst->count = 0;
    if (desc_dimlist_alloc(dst, total) != PELX_STATUS_OK) return PELX_STATUS_NO_MEMORY;
  }
  memmove(dst->items, first->items, static_cast<size_t>(first->count) * sizeof(DimensionRecord));
  memmove(dst->items + first->count, second->items,
          static_cast<size_t>(second->count) * sizeof(DimensionRecord));
  dst->count = total;
  return PELX_STATUS_OK;
}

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

}  // namespace pelx::PELX_LEVEL_NS
