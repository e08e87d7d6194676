// The level-neutral steps of commit (commit_steps.cpp).
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"

namespace pelx {

// True when the bytes the caller's records address, from the start of the
// data to the last element either side of any transform reaches (the larger
// offset, plus |stride| * (length - 1) over every dimension and the batch,
// plus one element), fit a signed 64-bit byte count. `flags` are those of the
// committed copies (desc_dimlist_copy): bit 0 takes the output strides from
// the input ones. Commit refuses anything larger before it allocates.
bool desc_reach_fits(const Descriptor* d, int32_t flags);

// Everything after the committed dimension lists are in place: the sizes and
// scales taken from them, the checks of the number of transforms and of
// in-place real storage, the thread count, and the
// walk over the descriptor's method list. Each level's desc_commit ends with
// it; a recommit is only this. A descriptor that no entry takes stays
// uncommitted.
int32_t desc_recommit(Descriptor* d);

}  // namespace pelx
