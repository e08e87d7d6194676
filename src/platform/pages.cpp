#include "src/platform/pages.h"

#include <sys/mman.h>

namespace pelx {

void plat_large_page_span(uintptr_t start, uint64_t bytes, uintptr_t* first, uintptr_t* end) {
  constexpr uintptr_t kMask = kPlatLargePageBytes - 1;
  *first = *end = start;
  // A block cannot reach past the top of the address space, nor can a large
  // page begin after the last boundary.
  if (bytes > UINTPTR_MAX - start || start > UINTPTR_MAX - kMask) return;
  const uintptr_t up = (start + kMask) & ~kMask;
  const uintptr_t down = (start + bytes) & ~kMask;
  if (down > up) {
    *first = up;
    *end = down;
  }
}

void plat_advise_large_pages(void* start, uint64_t bytes) {
  uintptr_t first = 0, end = 0;
  plat_large_page_span(reinterpret_cast<uintptr_t>(start), bytes, &first, &end);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace pelx
