// What the one-thread threading layer answers: this build creates no
// threads, so the calling thread is thread 0 and every thread count is 1; the
// processor figures it reports are the machine's own (thread_settings.h).
// The descriptor's threading record holds these answers; the verbose trace
// and the service exports report them directly.
#pragma once

#include <cstdint>

namespace pelx {

int32_t desc_thr_nothing();     // current thread: 0
void desc_thr_noop();           // does nothing
int32_t desc_thr_return_one();  // thread count: 1
int32_t desc_thr_processor_count();
int32_t desc_thr_max_threads();

}  // namespace pelx
