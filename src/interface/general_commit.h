// The general commit and the commit bodies of one level (per-level header).
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// Builds the per-dimension chain of `d`, gives every node its sizes, scales
// and configuration, and returns what `body` (a commit body of this level)
// answers.
int32_t desc_commit_general(Descriptor* d, int32_t (*body)(Descriptor*));

}  // namespace pelx::PELX_LEVEL_NS
