// Dimension lists in the level's memory: allocation, copies and
// concatenation (one copy per level). Their ordering and merging are
// level-neutral (dimlist_order.cpp).
#include <string.h>

#include "src/interface/level_internal.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

DimensionRecord* allocate_records(int32_t count) {
  if (count <= 0) return nullptr;
  return static_cast<DimensionRecord*>(svc_alloc(static_cast<uint64_t>(count) * sizeof(DimensionRecord), 64));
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

}  // namespace pelx::PELX_LEVEL_NS
