// Scalar stand-ins (both precisions) for the dedicated passes of the
// real-data mixed-radix engine that are not built yet: at the AVX-512 levels
// the radix-3 and radix-5 twiddle passes on the grouped twiddle tables of
// those levels' plans. Each keeps its pass's arguments and table layout and computes
// through the generic passes, with the roots of its radix computed on the
// stack; every definition is tagged PELX_STANDIN.
#include <math.h>
#include <stdint.h>

#include "src/primitive/prim_spec.h"
#include "src/primitive/real/level_api.h"
#include "src/primitive/real/mrx_real_generic.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int32_t kMaxStandinRadix = 13;

// The R roots (cos(2 pi e/R), -sin(2 pi e/R)) of a small radix.
template <class T>
void standin_roots(int32_t r, T* roots) {  // PELX_STANDIN
  constexpr double kTwoPi = 6.283185307179586476925286766559;
  for (int32_t e = 0; e < r; ++e) {
    const double a = kTwoPi * e / r;
    roots[2 * e] = static_cast<T>(cos(a));
    roots[2 * e + 1] = static_cast<T>(-sin(a));
  }
}

// Position of W(k, s) in the grouped layout of the AVX-512 levels' radix-3
// and radix-5 tables: groups of G consecutive rows, each holding for s = 1,
// ..., R - 1 the G pairs of that s side by side.
struct GroupedLayout {  // PELX_STANDIN
  int64_t r, g;
  int64_t operator()(int64_t k, int64_t s) const { return 2 * (g * (r - 1) * (k / g) + g * (s - 1) + k % g); }
};

template <class T, class Layout>
void twiddle_fwd(const T* in, T* out, int32_t r, int32_t k, int32_t blocks, const T* tw,
                 Layout pos) {  // PELX_STANDIN
  T roots[2 * kMaxStandinRadix];
  standin_roots(r, roots);
  const int64_t block = int64_t{r} * k;
  for (int32_t b = 0; b < blocks; ++b) {
    mrx_real_twiddle_gen_fwd<T>(in + b * block, out + b * block, r, k, roots, tw, pos);
  }
}
template <class T, class Layout>
void twiddle_bwd(const T* in, T* out, int32_t r, int32_t k, int32_t blocks, const T* tw,
                 Layout pos) {  // PELX_STANDIN
  T roots[2 * kMaxStandinRadix];
  standin_roots(r, roots);
  const int64_t block = int64_t{r} * k;
  for (int32_t b = 0; b < blocks; ++b) {
    mrx_real_twiddle_gen_bwd<T>(in + b * block, out + b * block, r, k, roots, tw, pos);
  }
}

// Rows per group of the grouped tables: one 512-bit vector of pairs.
template <class T>
inline constexpr int64_t kGroupRows = 64 / (2 * sizeof(T));

}  // namespace

#define PELX_REAL_MRX_GROUPED_TWIDDLE(T, R)                                             \
  void mrx_real_twiddle_pass_r##R##_fwd(const T* in, T* out, int32_t k, int32_t blocks, \
                                        const T* twiddles) { /* PELX_STANDIN */         \
    twiddle_fwd<T>(in, out, R, k, blocks, twiddles, GroupedLayout{R, kGroupRows<T>});   \
  }                                                                                     \
  void mrx_real_twiddle_pass_r##R##_bwd(const T* in, T* out, int32_t k, int32_t blocks, \
                                        const T* twiddles) { /* PELX_STANDIN */         \
    twiddle_bwd<T>(in, out, R, k, blocks, twiddles, GroupedLayout{R, kGroupRows<T>});   \
  }
#if PELX_LEVEL >= 6
PELX_REAL_MRX_GROUPED_TWIDDLE(double, 3)
PELX_REAL_MRX_GROUPED_TWIDDLE(float, 3)
PELX_REAL_MRX_GROUPED_TWIDDLE(double, 5)
PELX_REAL_MRX_GROUPED_TWIDDLE(float, 5)
#endif

#undef PELX_REAL_MRX_GROUPED_TWIDDLE

}  // namespace pelx::PELX_LEVEL_NS
