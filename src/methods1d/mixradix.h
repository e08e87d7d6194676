// The mixed-radix 1-D planner: transforms that lie side by side (distance 1,
// element j of transform t at t + j * stride) split into at most three
// factors N = f1 x f2 x f3, a first pass without twiddles then up to two
// twiddle passes, run over groups of adjacent transforms that fill one
// 64-byte row (4 in double, 8 in single precision).
//
// Per-level header.
#pragma once

#ifndef PELX_LEVEL_NS
#error "mixradix.h is included by per-level sources only"
#endif

#include <stdint.h>

#include "src/codelets/vector/mixradix_codelets.h"
#include "src/descriptor/descriptor.h"
#include "src/level/level.h"
#include "src/methods1d/mixradix_api.h"

namespace pelx::PELX_LEVEL_NS {

// The split of n from the size table or the bounded search; false when n
// cannot be split. The same for both precisions.
bool m1d_mixradix_find_factors_d(int64_t n, MixedRadixSizeEntry* out);

template <class T>
struct MixedRadixPlan {
  int64_t in_stride, out_stride;  // complex elements
  int64_t length;
  int64_t factor1, factor2, factor3;
  int64_t factor_count;
  int64_t transform_count;
  int64_t group_count;  // groups of one 64-byte row of transforms
  T* twiddles2;         // f1 rows of f2 - 1 forward roots of f1 x f2
  T* twiddles3;         // f1 x f2 rows of f3 - 1 forward roots of N
  T fwd_scale, bwd_scale;
  NoTwiddleCodelet<T> first_fwd, first_bwd;
  TwiddleCodelet<T> pass2_fwd, pass2_bwd;
  TwiddleCodelet<T> pass3_fwd, pass3_bwd;
  int32_t placement;
};

template <class T>
struct MixedRadixRunArgs {
  const MixedRadixPlan<T>* plan;
  void* work;         // one N-row slab per group (crew mode only)
  T* input;           // element 0 of transform 0, offsets applied
  T* output;          // equals input in place
  int32_t direction;  // 0 forward, 1 backward
};

void m1d_team_barrier(TeamBarrier* b, int64_t threads, int64_t thread);

// The executor, a crew body: crew_count 1 divides the transforms among the
// crew's threads in whole groups; more crews each take one group (crew index
// modulo the group count) and divide its passes, meeting at the barrier.
int32_t m1d_mixradix_execute_d(void* barrier, int64_t crew_count, int64_t crew_index, int64_t thread_count,
                               int64_t thread_index, void* args);
int32_t m1d_mixradix_execute_s(void* barrier, int64_t crew_count, int64_t crew_index, int64_t thread_count,
                               int64_t thread_index, void* args);

}  // namespace pelx::PELX_LEVEL_NS
