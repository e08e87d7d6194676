// The huge-length path of rank-1 complex transforms (one copy per level).
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// Builds the plan of node `node` of descriptor `d` and records it in
// node->huge_plan with the release in node->huge_release_fn; 0 on success.
// Any other answer is a refusal: the caller commits the node the ordinary way.
int32_t huge_setup_d(Descriptor* node, Descriptor* d);
int32_t huge_setup_s(Descriptor* node, Descriptor* d);
// Releases node->huge_plan (nothing when it is null) and clears it.
void huge_release_d(Descriptor* node);
void huge_release_s(Descriptor* node);
// The 1-D computes of a node with a huge-length plan.
int32_t huge_compute_fwd_d(void* in, void* out, Descriptor* node, void* work);
int32_t huge_compute_bwd_d(void* in, void* out, Descriptor* node, void* work);
int32_t huge_compute_fwd_s(void* in, void* out, Descriptor* node, void* work);
int32_t huge_compute_bwd_s(void* in, void* out, Descriptor* node, void* work);

}  // namespace pelx::PELX_LEVEL_NS
