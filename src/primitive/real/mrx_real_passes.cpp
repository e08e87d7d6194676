// The built passes of the real-data mixed-radix engine (one copy per level,
// both precisions from one template each): the radix-3, -5 and -7 first and
// last passes, the generic first, last and twiddle passes and the radix-3
// twiddle passes on the row-layout table of the 128-bit and 256-bit levels.
#include <stdint.h>

#include "src/primitive/prim_spec.h"
#include "src/primitive/real/level_api.h"
#include "src/primitive/real/mrx_real_kernels.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Butterflies of one group per vector step of the radix-F first and last
// passes (lanes filled one value at a time: the inputs of a first pass are
// strided, the outputs of a last pass too). The AVX-512 levels run them one
// butterfly at a time.
template <class T, int F>
constexpr int first_width() {
  if constexpr (sizeof(T) == 8) {
    if (PELX_LEVEL <= 3) return 2;
    if (PELX_LEVEL == 4) return F == 3 ? 2 : 4;
    if (PELX_LEVEL == 5) return F == 7 ? 4 : 2;
    return 1;
  } else {
    if (PELX_LEVEL <= 2) return 1;
    if (PELX_LEVEL == 3) return 4;
    if (PELX_LEVEL == 4) return 8;
    if (PELX_LEVEL == 5) return F == 5 ? 8 : 4;
    return 1;
  }
}
template <class T, int F>
constexpr int last_width() {
  if constexpr (sizeof(T) == 8) {
    if (PELX_LEVEL <= 3) return 2;
    if (PELX_LEVEL == 4) return 4;
    if (PELX_LEVEL == 5) return F == 3 ? 2 : 4;
    return 1;
  } else {
    return first_width<T, F>();
  }
}
// Columns per vector step of the row-layout radix-3 twiddle passes: their
// lanes are filled one value at a time, which pays up to four lanes.
template <class T>
inline constexpr int kR3Width = sizeof(T) == 4 || kVectorBytes < 32 ? 16 / static_cast<int>(sizeof(T)) : 4;

}  // namespace

#define PELX_REAL_MRX_PASSES(T)                                                                             \
  void mrx_real_first_pass_r3_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,          \
                                  const int32_t* perm) {                                                    \
    mrx_real_first_pass_fixed<3, T, first_width<T, 3>()>(src, stride, out, r, groups, perm);                \
  }                                                                                                         \
  void mrx_real_first_pass_r5_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,          \
                                  const int32_t* perm) {                                                    \
    mrx_real_first_pass_fixed<5, T, first_width<T, 5>()>(src, stride, out, r, groups, perm);                \
  }                                                                                                         \
  void mrx_real_first_pass_r7_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,          \
                                  const int32_t* perm) {                                                    \
    mrx_real_first_pass_fixed<7, T, first_width<T, 7>()>(src, stride, out, r, groups, perm);                \
  }                                                                                                         \
  void mrx_real_last_pass_r3_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,            \
                                 const int32_t* perm) {                                                     \
    mrx_real_last_pass_fixed<3, T, last_width<T, 3>()>(in, stride, out, r, groups, perm);                   \
  }                                                                                                         \
  void mrx_real_last_pass_r5_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,            \
                                 const int32_t* perm) {                                                     \
    mrx_real_last_pass_fixed<5, T, last_width<T, 5>()>(in, stride, out, r, groups, perm);                   \
  }                                                                                                         \
  void mrx_real_last_pass_r7_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,            \
                                 const int32_t* perm) {                                                     \
    mrx_real_last_pass_fixed<7, T, last_width<T, 7>()>(in, stride, out, r, groups, perm);                   \
  }                                                                                                         \
  void mrx_real_first_pass_generic_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups,     \
                                       const int32_t* perm, int32_t f, const void* trig, T* scratch) {      \
    mrx_real_first_pass_gen<T>(src, stride, out, r, groups, perm, f, static_cast<const T*>(trig), scratch); \
  }                                                                                                         \
  void mrx_real_last_pass_generic_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,       \
                                      const int32_t* perm, int32_t f, const void* trig, T* scratch) {       \
    mrx_real_last_pass_gen<T>(in, stride, out, r, groups, perm, f, static_cast<const T*>(trig), scratch);   \
  }                                                                                                         \
  void mrx_real_twiddle_pass_generic_fwd(const T* in, T* out, int32_t r, int32_t k, const void* trig,       \
                                         const T* twiddles, T* scratch) {                                   \
    mrx_real_twiddle_gen_fwd<T>(                                                                            \
        in, out, r, k, static_cast<const T*>(trig), twiddles,                                               \
        [r](int64_t row, int64_t s) { return 2 * (row * r + s); }, scratch);                                \
  }                                                                                                         \
  void mrx_real_twiddle_pass_generic_bwd(const T* in, T* out, int32_t r, int32_t k, const void* trig,       \
                                         const T* twiddles, T* scratch) {                                   \
    mrx_real_twiddle_gen_bwd<T>(                                                                            \
        in, out, r, k, static_cast<const T*>(trig), twiddles,                                               \
        [r](int64_t row, int64_t s) { return 2 * (row * r + s); }, scratch);                                \
  }

PELX_REAL_MRX_PASSES(double)
PELX_REAL_MRX_PASSES(float)
#undef PELX_REAL_MRX_PASSES

// The radix-3 twiddle passes of the 128-bit and 256-bit levels read the row
// layout; the AVX-512 levels' plans hold the grouped layout their passes
// read (mrx_real_pass_standins.cpp).
#if PELX_LEVEL < 6
#define PELX_REAL_MRX_R3_ROW(T)                                                                          \
  void mrx_real_twiddle_pass_r3_fwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles) { \
    mrx_real_twiddle_r3_row_fwd<T, kR3Width<T>>(in, out, k, blocks, twiddles);                           \
  }                                                                                                      \
  void mrx_real_twiddle_pass_r3_bwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles) { \
    mrx_real_twiddle_r3_row_bwd<T, kR3Width<T>>(in, out, k, blocks, twiddles);                           \
  }
PELX_REAL_MRX_R3_ROW(double)
PELX_REAL_MRX_R3_ROW(float)
#undef PELX_REAL_MRX_R3_ROW
#endif

}  // namespace pelx::PELX_LEVEL_NS
