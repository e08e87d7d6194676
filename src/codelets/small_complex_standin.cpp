// Stand-ins of the small complex codelets (one set per level that has them).
// Double precision, lengths 2 to 64: one direct transform per length and
// direction, instantiated from a template so every table slot computes
// exactly its own length. Single precision, lengths 2 and 4: the exact
// straight-line butterflies, in scalar form. The generated vector codelets
// replace these definitions; every one is tagged PELX_STANDIN.
#include <string.h>

#include "src/codelets/small_complex.h"
#include "src/primitive/naive_dft.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

#if PELX_LEVEL <= 5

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

#endif  // PELX_LEVEL <= 5

#if PELX_LEVEL <= 3

// The inputs of a single-precision codelet, multiplied by the node's scale of
// the direction when that is not exactly 1.0f.
template <int L, bool Forward>
void load_scaled(const void* in, const Descriptor* node, float* x) {
  memcpy(x, in, 2 * L * sizeof(float));
  const float scale = Forward ? node->applied_fwd_scale_f : node->applied_bwd_scale_f;
  if (!(scale == 1.0f)) {
    for (int i = 0; i < 2 * L; ++i) x[i] *= scale;
  }
}

template <bool Forward>
int32_t c2c_n2_s(void* in, void* out, Descriptor* node) {
  float x[4];
  load_scaled<2, Forward>(in, node, x);
  float* y = static_cast<float*>(out);
  y[0] = x[0] + x[2];
  y[1] = x[1] + x[3];
  y[2] = x[0] - x[2];
  y[3] = x[1] - x[3];
  return 0;
}

// Radix-4 butterfly: a = x0 + x2, b = x0 - x2, c = x1 + x3, d = x1 - x3;
// y0 = a + c, y2 = a - c, and forward y1 = b - i*d, y3 = b + i*d (backward
// the other way round).
template <bool Forward>
int32_t c2c_n4_s(void* in, void* out, Descriptor* node) {
  float x[8];
  load_scaled<4, Forward>(in, node, x);
  const float ar = x[0] + x[4], ai = x[1] + x[5];
  const float br = x[0] - x[4], bi = x[1] - x[5];
  const float cr = x[2] + x[6], ci = x[3] + x[7];
  const float dr = x[2] - x[6], di = x[3] - x[7];
  float* y = static_cast<float*>(out);
  y[0] = ar + cr;
  y[1] = ai + ci;
  y[4] = ar - cr;
  y[5] = ai - ci;
  if (Forward) {  // -i*d = (di, -dr)
    y[2] = br + di;
    y[3] = bi - dr;
    y[6] = br - di;
    y[7] = bi + dr;
  } else {
    y[2] = br - di;
    y[3] = bi + dr;
    y[6] = br + di;
    y[7] = bi - dr;
  }
  return 0;
}

#endif  // PELX_LEVEL <= 3

}  // namespace

#if PELX_LEVEL <= 5

// Eight consecutive lengths from `first`.
#define PELX_SMALL_C2C_8(first, fwd)                                                                           \
  small_c2c_d<(first), fwd>, small_c2c_d<(first) + 1, fwd>, small_c2c_d<(first) + 2, fwd>,                       \
      small_c2c_d<(first) + 3, fwd>, small_c2c_d<(first) + 4, fwd>, small_c2c_d<(first) + 5, fwd>,             \
      small_c2c_d<(first) + 6, fwd>, small_c2c_d<(first) + 7, fwd>
// Slots 0 .. 62 hold lengths 2 .. 64; slot 63 is null.
#define PELX_SMALL_C2C_TABLE(fwd)                                                                              \
  {PELX_SMALL_C2C_8(2, fwd),       PELX_SMALL_C2C_8(10, fwd),      PELX_SMALL_C2C_8(18, fwd),                   \
   PELX_SMALL_C2C_8(26, fwd),      PELX_SMALL_C2C_8(34, fwd),      PELX_SMALL_C2C_8(42, fwd),                   \
   PELX_SMALL_C2C_8(50, fwd),      small_c2c_d<58, fwd>,           small_c2c_d<59, fwd>,                        \
   small_c2c_d<60, fwd>,           small_c2c_d<61, fwd>,           small_c2c_d<62, fwd>,                        \
   small_c2c_d<63, fwd>,           small_c2c_d<64, fwd>,           nullptr}

const DimComputeFn SMALL_C2C_CODELETS_FWD[64] = PELX_SMALL_C2C_TABLE(true);   // PELX_STANDIN
const DimComputeFn SMALL_C2C_CODELETS_BWD[64] = PELX_SMALL_C2C_TABLE(false);  // PELX_STANDIN

#undef PELX_SMALL_C2C_TABLE
#undef PELX_SMALL_C2C_8

#endif  // PELX_LEVEL <= 5

#if PELX_LEVEL <= 3

int32_t cdl_small_c2c_n2_s_fwd(void* in, void* out, Descriptor* node, void*) {  // PELX_STANDIN
  return c2c_n2_s<true>(in, out, node);
}
int32_t cdl_small_c2c_n2_s_bwd(void* in, void* out, Descriptor* node, void*) {  // PELX_STANDIN
  return c2c_n2_s<false>(in, out, node);
}
int32_t cdl_small_c2c_n4_s_fwd(void* in, void* out, Descriptor* node, void*) {  // PELX_STANDIN
  return c2c_n4_s<true>(in, out, node);
}
int32_t cdl_small_c2c_n4_s_bwd(void* in, void* out, Descriptor* node, void*) {  // PELX_STANDIN
  return c2c_n4_s<false>(in, out, node);
}

#endif  // PELX_LEVEL <= 3

}  // namespace pelx::PELX_LEVEL_NS
