// The commit-time thread limiting of one level (defined in thread_limits.cpp).
// Per-level header: included by per-level sources only.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// ---- commit-time thread limiting ----
// Each limiter may only lower d->threads_used, then sets or clears the
// direct 1-D (1) and 2-D (2) values of d->state_flags. All return 0.
int32_t drv_limit_threads_c(Descriptor* d, int32_t walk);    // complex kinds, general create form
int32_t drv_limit_threads_r(Descriptor* d, int32_t walk);    // real kinds, general create form
int32_t desc_limit_threads_1d(Descriptor* d, int32_t walk);  // every kind, 1-D create form
int32_t drv_estimate_threads(Descriptor* d);
int32_t drv_check_small_2d_alt(Descriptor* d);
int32_t desc_thr_check_2d(Descriptor* d);

}  // namespace pelx::PELX_LEVEL_NS
