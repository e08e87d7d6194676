#include "src/service/threading.h"

#include "src/service/thread_settings.h"

namespace pelx {

int32_t desc_thr_nothing() { return 0; }

void desc_thr_noop() {}

int32_t desc_thr_return_one() { return 1; }

int32_t desc_thr_processor_count() { return svc_processor_count(); }

int32_t desc_thr_max_threads() { return svc_max_threads(); }

}  // namespace pelx
