// The one-thread threading layer's loop runners and the installer of its
// record: this build creates no threads and runs every parallel body once on
// the calling thread, as thread 0 of 1. Its answers (thread counts,
// processor figures) are the service layer's (src/service/threading.h).
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"

namespace pelx {

int32_t desc_thr_run_parallel(int64_t requested, ParallelBody body, void* argument, void* extra);
int32_t desc_thr_run_single(int64_t requested, SingleBody body, void* argument);
int32_t desc_thr_run_single_scaled(int64_t requested, int64_t work_count, ScaledBody body, void* argument);

// Fills the threading record of a new descriptor's level, once (the
// cache-size slot is the create's).
void desc_install_threading_ops(Descriptor* d);

// The cache-size slot of every level's threading record: the answer of
// svc_cache_sizes.
int64_t desc_cache_size_slot(int32_t index);

}  // namespace pelx
