// The one-thread threading layer: this build creates no threads and runs
// every transform on the calling thread.
#pragma once

#include <cstdint>

namespace pelx {

// The thread count of the one-thread layer: always 1.
int32_t desc_thr_return_one();

}  // namespace pelx
