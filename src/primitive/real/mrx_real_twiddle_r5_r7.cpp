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

namespace {

// Columns per step of a radix-R pass: steps of W over the first
// G*floor(h/G) columns, then steps of W2, then one at a time. The SSE levels
// take two double or four single columns per step; AVX and AVX2 eight
// single columns, four double ones, the radix-5 forward pass in groups of
// eight (AVX then in pairs); the AVX-512 levels one column at a time.
struct OddSteps {
  int w, g, w2;
};
template <class T, int R, bool Fwd>
constexpr OddSteps odd_steps() {
  if constexpr (PELX_LEVEL >= 6) {
    return {1, 1, 1};
  } else if constexpr (PELX_LEVEL <= 3) {
    return sizeof(T) == 8 ? OddSteps{2, 2, 1} : OddSteps{4, 4, 1};
  } else if constexpr (sizeof(T) == 4) {
    return {8, 8, 1};
  } else if constexpr (R == 5 && Fwd) {
    return {4, 8, PELX_LEVEL == 4 ? 2 : 1};
  } else {
    return {4, 4, 1};
  }
}

template <int R, class T, bool Fwd>
void odd_pass(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles) {
  constexpr OddSteps st = odd_steps<T, R, Fwd>();
  mrx_real_odd_twiddle<R, T, st.w, st.g, st.w2, Fwd>(in, out, k, blocks, twiddles);
}

}  // namespace

#define PELX_REAL_MRX_ODD_TWIDDLE(T, R)                                                                      \
  void mrx_real_twiddle_pass_r##R##_fwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles) { \
    odd_pass<R, T, true>(in, out, k, blocks, twiddles);                                                      \
  }                                                                                                          \
  void mrx_real_twiddle_pass_r##R##_bwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles) { \
    odd_pass<R, T, false>(in, out, k, blocks, twiddles);                                                     \
  }

PELX_REAL_MRX_ODD_TWIDDLE(double, 7)
PELX_REAL_MRX_ODD_TWIDDLE(float, 7)
#if PELX_LEVEL < 6
PELX_REAL_MRX_ODD_TWIDDLE(double, 5)
PELX_REAL_MRX_ODD_TWIDDLE(float, 5)
#endif
#undef PELX_REAL_MRX_ODD_TWIDDLE

}  // namespace pelx::PELX_LEVEL_NS
