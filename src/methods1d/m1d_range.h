// A thread's share of a range of items: [start, start + count). Level-
// neutral, so that the shares of every level's bodies can be checked from
// one place.
#pragma once

#include <cstdint>

namespace pelx {

struct M1dRange {
  int64_t start;
  int64_t count;
};

}  // namespace pelx
