// The radix-5 and radix-7 real twiddle passes of the odd-length engine (one
// copy per level, both precisions from the template of
// mrx_real_odd_twiddle.h) on the row-layout twiddle tables. Radix 5 at the
// AVX-512 levels reads those levels' grouped tables and lives with their
// other passes.
#include <stdint.h>

#include "src/primitive/prim_spec.h"
#include "src/primitive/real/level_api.h"
#include "src/primitive/real/mrx_real_odd_twiddle.h"

namespace pelx::PELX_LEVEL_NS {

#define PELX_REAL_MRX_ODD_TWIDDLE(T, R)                                                                      \
  void mrx_real_twiddle_pass_r##R##_fwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles) { \
    mrx_real_odd_twiddle_pass<R, T, true>(in, out, k, blocks, twiddles);                                     \
  }                                                                                                          \
  void mrx_real_twiddle_pass_r##R##_bwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles) { \
    mrx_real_odd_twiddle_pass<R, T, false>(in, out, k, blocks, twiddles);                                    \
  }

PELX_REAL_MRX_ODD_TWIDDLE(double, 7)
PELX_REAL_MRX_ODD_TWIDDLE(float, 7)
#if !PELX_FAMILY_AVX512
PELX_REAL_MRX_ODD_TWIDDLE(double, 5)
PELX_REAL_MRX_ODD_TWIDDLE(float, 5)
#endif
#undef PELX_REAL_MRX_ODD_TWIDDLE

}  // namespace pelx::PELX_LEVEL_NS
