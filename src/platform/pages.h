// Large pages for large blocks. The kernel's transparent huge pages (2 MiB on
// x86-64) map a stretch of memory with one page-table entry where small pages
// need 512, so the first touch of a large table costs 512 times fewer page
// faults; under virtualisation each fault is dear (tens of microseconds), and
// the first touch of the tables dominated the commit of long transforms.
#pragma once

#include <cstdint>

namespace pelx {

// The size of one large page.
inline constexpr uint64_t kPlatLargePageBytes = uint64_t{1} << 21;

// The whole large pages inside [start, start + bytes): *first and *end are
// multiples of kPlatLargePageBytes with start <= *first <= *end <=
// start + bytes; *first == *end when none fits.
void plat_large_page_span(uintptr_t start, uint64_t bytes, uintptr_t* first, uintptr_t* end);

// Asks the kernel to back the whole large pages inside [start, start + bytes)
// with large pages when they are first touched. Only a hint: nothing changes
// where the system offers no large pages or refuses the request, and the
// memory's contents and addresses never change.
void plat_advise_large_pages(void* start, uint64_t bytes);

}  // namespace pelx
