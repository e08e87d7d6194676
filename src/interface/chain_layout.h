// The layout of a general-path chain (chain_layout.cpp, level-neutral).
#pragma once

#include "src/descriptor/descriptor.h"

namespace pelx {

// Gives every node of the chain of `d` (node k for committed record k) its
// length, strides, sizes and the products over the records so far (node 0
// the products over all), the largest length, the configuration of `d`, and
// the scales to the one node that applies them: the shortest dimension longer
// than 1 (the first of equals), else node 0. The chain runs on one thread.
void desc_chain_layout(Descriptor* d);

}  // namespace pelx
