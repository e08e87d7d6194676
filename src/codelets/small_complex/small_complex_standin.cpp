// Stand-ins of the small double-precision complex codelets of the 128-bit and
// 256-bit levels, lengths 2 to 64: one direct transform per length and
// direction, instantiated from a template so every table slot computes
// exactly its own length. The generated vector codelets replace these
// definitions; every one is tagged PELX_STANDIN.
#include <string.h>

#include "src/codelets/level_api.h"
#include "src/codelets/small_complex/small_complex.h"
#include "src/primitive/naive_dft.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int kMaxLength = 64;
// Root tables of every length 2 .. 64, one after the other.
constexpr int kRootValues = (kMaxLength * (kMaxLength + 1)) / 2 - 1;

constexpr int roots_offset(int length) { return (length * (length - 1)) / 2 - 1; }

struct SmallRoots {
  double cosines[kRootValues];
  double sines[kRootValues];
};

SmallRoots make_roots() {
  SmallRoots roots;
  for (int length = 2; length <= kMaxLength; ++length) {
    const int at = roots_offset(length);
    naive_dft_fill_roots(length, roots.cosines + at, roots.sines + at);
  }
  return roots;
}

// Built on first use, once per process (thread-safe initialisation).
const SmallRoots& small_roots() {
  static const SmallRoots roots = make_roots();
  return roots;
}

// The length-L DFT of contiguous interleaved complex doubles, in place
// allowed, each output multiplied by the node's scale of the direction when
// that is not exactly 1.0 (a NaN scale is applied too).
template <int L, bool Forward>
int32_t small_c2c_d(void* in, void* out, Descriptor* node, void*) {
  static_assert(L >= 2 && L <= kMaxLength, "lengths of the table");
  const SmallRoots& roots = small_roots();
  double x[2 * L];
  memcpy(x, in, sizeof x);
  const double scale = Forward ? node->applied_fwd_scale : node->applied_bwd_scale;
  const bool scaled = !(scale == 1.0);
  double* y = static_cast<double*>(out);
  auto store = [&](int k, double re, double im) {
    y[2 * k] = scaled ? re * scale : re;
    y[2 * k + 1] = scaled ? im * scale : im;
  };
  for (int k = 0; 2 * k <= L; ++k) {  // outputs k and L-k together
    double re, im, mirror_re, mirror_im;
    naive_dft_bin(L, k, x, x + 1, 2, roots.cosines + roots_offset(L), roots.sines + roots_offset(L),
                  Forward ? -1.0 : 1.0, &re, &im, &mirror_re, &mirror_im);
    store(k, re, im);
    if (k != 0 && 2 * k != L) store(L - k, mirror_re, mirror_im);
  }
  return 0;
}

}  // namespace

// Eight consecutive lengths from `first`.
#define PELX_SMALL_C2C_8(first, fwd)                                                               \
  small_c2c_d<(first), fwd>, small_c2c_d<(first) + 1, fwd>, small_c2c_d<(first) + 2, fwd>,         \
      small_c2c_d<(first) + 3, fwd>, small_c2c_d<(first) + 4, fwd>, small_c2c_d<(first) + 5, fwd>, \
      small_c2c_d<(first) + 6, fwd>, small_c2c_d<(first) + 7, fwd>
// Slots 0 .. 62 hold lengths 2 .. 64; slot 63 is null.
#define PELX_SMALL_C2C_TABLE(fwd)                                                                       \
  {                                                                                                     \
    PELX_SMALL_C2C_8(2, fwd), PELX_SMALL_C2C_8(10, fwd), PELX_SMALL_C2C_8(18, fwd),                     \
        PELX_SMALL_C2C_8(26, fwd), PELX_SMALL_C2C_8(34, fwd), PELX_SMALL_C2C_8(42, fwd),                \
        PELX_SMALL_C2C_8(50, fwd), small_c2c_d<58, fwd>, small_c2c_d<59, fwd>, small_c2c_d<60, fwd>,    \
        small_c2c_d<61, fwd>, small_c2c_d<62, fwd>, small_c2c_d<63, fwd>, small_c2c_d<64, fwd>, nullptr \
  }

const DimComputeFn SMALL_C2C_CODELETS_FWD[64] = PELX_SMALL_C2C_TABLE(true);   // PELX_STANDIN
const DimComputeFn SMALL_C2C_CODELETS_BWD[64] = PELX_SMALL_C2C_TABLE(false);  // PELX_STANDIN

#undef PELX_SMALL_C2C_TABLE
#undef PELX_SMALL_C2C_8

}  // namespace pelx::PELX_LEVEL_NS
