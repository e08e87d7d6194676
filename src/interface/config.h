// The internal setter of every integer-valued configuration parameter.
#pragma once

#include <cstdint>

#include "pelx.h"

namespace pelx {

// Marks the descriptor uncommitted, then checks and stores `value` (the
// caller's int32 widened with its sign). Returns an interface status.
int32_t desc_set_value_int(PelxDescriptorHandle handle, int32_t parameter, int64_t value);

}  // namespace pelx
