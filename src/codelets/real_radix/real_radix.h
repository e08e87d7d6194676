// Each AVX-class level's radix codelet tables of the small real batch method
// (contract in real_radix_table.h): W lanes per vector, W = the level's
// register width in scalars of the precision.
//
// Per-level header.
#pragma once

#ifndef PELX_LEVEL_NS
#error "real_radix.h is included by per-level sources only"
#endif

#include "src/codelets/real_radix/real_radix_table.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

template <class T>
inline constexpr int kRealBatchLanes = kVectorBytes / static_cast<int>(sizeof(T));

extern const RealRadixCodeletTable<double> m1d_real_radix_table_d;
extern const RealRadixCodeletTable<float> m1d_real_radix_table_s;

}  // namespace pelx::PELX_LEVEL_NS
