// The records the multi-vector engine shares with its callers: the engine
// record a dimension node carries and the context of one plan run. Plain
// data, the same for every level (only the SSE4.2 level builds the engine).
#pragma once

#include <cstdint>

namespace pelx {

// The engine record of one dimension, hung on its chain node.
struct MveDimRecord {
  int64_t work_bytes;   // the largest workspace, in bytes, any of its plans needs
  int64_t block_limit;  // the most vectors one plan run may hold
  void* fwd_plans[13];  // slot j: the forward plan for 2^j adjacent vectors
  void* bwd_plans[13];  // the backward plans, indexed the same way
};

// What one plan run is given: the part of the plan's vectors it runs (parts
// 1, part_index 0: all of them) and a workspace of at least work_bytes bytes,
// whose first word every run overwrites.
struct MveExecContext {
  int64_t parts;
  int64_t part_index;
  void* workspace;
};

}  // namespace pelx
