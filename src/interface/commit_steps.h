// The level-neutral steps of commit (commit_steps.cpp).
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"

namespace pelx {

// Everything after the committed dimension lists are in place: the sizes and
// scales taken from them, the checks of the number of transforms, of the
// addressed extent and of in-place real storage, the thread count, and the
// walk over the descriptor's method list. Each level's desc_commit ends with
// it; a recommit is only this. A descriptor that no entry takes stays
// uncommitted.
int32_t desc_recommit(Descriptor* d);

}  // namespace pelx
