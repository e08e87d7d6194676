// The mixed-radix 1-D planner as level-neutral code (white-box tests) sees
// it: the split record, the crew barrier, and each planning level's entries,
// factor search, barrier and executors (pelx::l5::m1d_mixradix_entry_d is
// the AVX2 copy). Only the AVX, AVX2 and AVX-512 levels build the planner.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/levels.h"

namespace pelx {

// One split: length, factor count, the three factors (absent ones 1).
struct MixedRadixSizeEntry {
  int32_t length, factor_count, factor1, factor2, factor3;
};

// The spin barrier of the threads of one crew: the arrival count and, a
// cache line further, the release mark; both only grow, by threads - 1 at
// each meeting.
struct TeamBarrier {
  alignas(64) int64_t arrivals;
  alignas(64) int64_t release_mark;
};

}  // namespace pelx

#define PELX_DECLARE_MIXRADIX_LEVEL(code)                                                   \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                              \
    extern const BackendEntry m1d_mixradix_entry_d, m1d_mixradix_entry_s;                   \
    bool m1d_mixradix_find_factors_d(int64_t n, MixedRadixSizeEntry* out);                  \
    void m1d_team_barrier(TeamBarrier* b, int64_t threads, int64_t thread);                 \
    int32_t m1d_mixradix_execute_d(void* barrier, int64_t crew_count, int64_t crew_index,   \
                                   int64_t thread_count, int64_t thread_index, void* args); \
    int32_t m1d_mixradix_execute_s(void* barrier, int64_t crew_count, int64_t crew_index,   \
                                   int64_t thread_count, int64_t thread_index, void* args); \
  }

PELX_DECLARE_MIXRADIX_LEVEL(4)
PELX_DECLARE_MIXRADIX_LEVEL(5)
PELX_DECLARE_MIXRADIX_LEVEL(6)
PELX_DECLARE_MIXRADIX_LEVEL(7)
#undef PELX_DECLARE_MIXRADIX_LEVEL
