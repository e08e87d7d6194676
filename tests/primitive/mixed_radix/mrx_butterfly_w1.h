// The AVX-512 first passes' butterflies at W = 1 (one butterfly, scalar
// fused operations), compiled at level 5: the reference the vector kernels
// of levels 6 and 7 must equal bit for bit. Level-neutral header of a
// per-level test object (mrx_butterfly_w1.cpp).
#pragma once

#include <cstdint>

namespace pelx::l5 {

// The r-point butterfly (forward or backward) of the interleaved legs x
// (2r values) into the interleaved results y; false when r has no
// AVX-512 first-pass butterfly.
bool mrx_avx512_butterfly_w1(int r, bool forward, const double* x, double* y);
bool mrx_avx512_butterfly_w1(int r, bool forward, const float* x, float* y);

}  // namespace pelx::l5
