// The texts the interface writes (describe.cpp, level-neutral): the version
// string and the verbose description of a descriptor. The level dispatchers
// (dispatch.cpp) call them.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"

namespace pelx {

// Copies the version string into `buffer`, at most `size` bytes and no more
// than the 198 of the version query, without a terminator of its own.
int32_t desc_version_string_variant(char* buffer, uint64_t size);

// Prints the verbose line of `d` when verbose output is on.
int32_t desc_verbose_describe(Descriptor* d);

}  // namespace pelx
