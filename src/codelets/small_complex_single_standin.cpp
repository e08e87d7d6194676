// Stand-ins of the small single-precision complex codelets of the SSE
// levels, lengths 2 and 4: the exact straight-line butterflies, in scalar
// form. The generated vector codelets replace these definitions; every one is
// tagged PELX_STANDIN.
#include <string.h>

#include "src/codelets/level_api.h"
#include "src/codelets/small_complex.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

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

}  // namespace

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

}  // namespace pelx::PELX_LEVEL_NS
