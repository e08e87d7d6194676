// The layout of the level's spec records (prim_record_layout_checks.h),
// compiled once per level like the library's own per-level sources, so it
// measures the records as that level's code sees them.
#include "tests/primitive/prim_record_layout_checks.h"

#include <stdint.h>

#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

int32_t prim_test_record_layout(int64_t* words, int32_t capacity) {
  int32_t stored = 0;
  int32_t* count = &stored;
  PELX_TEST_RECORD_LAYOUT(pelx::PELX_LEVEL_NS);
  return stored;
}

}  // namespace pelx::PELX_LEVEL_NS
