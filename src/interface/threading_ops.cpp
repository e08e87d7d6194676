#include "src/interface/threading_ops.h"

namespace pelx {

int32_t desc_thr_return_one() { return 1; }

}  // namespace pelx
