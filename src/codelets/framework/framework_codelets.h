// The framework codelets built so far (per-level header); the stand-ins of
// framework_standins.h fill the other entries of the codelet tables
// (src/primitive/codelet_tables.h, the row tables in level_api.h).
//
// Generated members (tools/codegen, one source per family, compiled per
// level), declared for every level in level_api.h: lengths 1 and 2 of each
// kind are one plain and one scaled function that serve both directions
// (cdl_fw_<kind>_n<N>_<p>, cdl_fw_<kind>_n<N>_scaled_<p>); the split length-4
// members (cdl_fw_split_n4_<slot>_<p>) exist at the levels up to AVX2, the
// AVX-512 levels fill those slots from the power-of-two split family.
#pragma once

#include "src/codelets/framework/level_api.h"
#include "src/level/level.h"
#include "src/primitive/codelet_tables.h"
