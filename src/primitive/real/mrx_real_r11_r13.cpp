// The radix-11 and radix-13 first, last and twiddle passes of the real-data
// mixed-radix engine (one copy per level, both precisions from one template
// each), with the vector widths of each level.
#include "src/primitive/real/mrx_real_r11_r13.h"

#include <stdint.h>

#include "src/primitive/prim_spec.h"
#include "src/primitive/real/level_api.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Butterflies per vector step of the first passes: the AVX-512 levels run
// them one at a time; double takes two per step at the 128-bit levels and
// four at the 256-bit ones; single takes four at SSE4.2 (one at SSE2 and
// SSSE3) and eight at the 256-bit ones (the AVX2 radix-11 first pass four).
// The last passes take the twiddle passes' column steps (MrxOddSteps).
template <class T, int F>
constexpr int r1113_first_width() {
  if constexpr (sizeof(T) == 8) {
    if (PELX_FAMILY_SSE) return 2;
    if (PELX_FAMILY_AVX) return 4;
    return 1;
  } else {
    if (PELX_LEVEL_IS_SSE2 || PELX_LEVEL_IS_SSSE3) return 1;
    if (PELX_LEVEL_IS_SSE42) return 4;
    if (PELX_LEVEL_IS_AVX) return 8;
    if (PELX_LEVEL_IS_AVX2) return F == 11 ? 4 : 8;
    return 1;
  }
}
}  // namespace

#define PELX_REAL_MRX_R1113(T, R)                                                                      \
  void mrx_real_first_pass_r##R##_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups, \
                                      const int32_t* perm) {                                           \
    mrx_real_first_pass_fixed<R, T, r1113_first_width<T, R>()>(src, stride, out, r, groups, perm);     \
  }                                                                                                    \
  void mrx_real_last_pass_r##R##_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,   \
                                     const int32_t* perm) {                                            \
    mrx_real_last_pass_fixed<R, T, MrxOddSteps<T>::w>(in, stride, out, r, groups, perm);               \
  }                                                                                                    \
  void mrx_real_twiddle_pass_r##R##_fwd(const T* in, T* out, int32_t k, int32_t blocks, const T* tw) { \
    mrx_real_odd_twiddle_pass<R, T, true>(in, out, k, blocks, tw);                                     \
  }                                                                                                    \
  void mrx_real_twiddle_pass_r##R##_bwd(const T* in, T* out, int32_t k, int32_t blocks, const T* tw) { \
    mrx_real_odd_twiddle_pass<R, T, false>(in, out, k, blocks, tw);                                    \
  }
PELX_REAL_MRX_R1113(double, 11)
PELX_REAL_MRX_R1113(double, 13)
PELX_REAL_MRX_R1113(float, 11)
PELX_REAL_MRX_R1113(float, 13)
#undef PELX_REAL_MRX_R1113

}  // namespace pelx::PELX_LEVEL_NS
