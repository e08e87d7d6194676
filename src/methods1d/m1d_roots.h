// One root of unity of a twiddle table, exp(-2 pi i e / n), as the 1-D
// methods store it: the angle (-2 pi * e) / n in double; in single precision
// it is rounded to float and its cosine and sine are taken in float.
//
// Per-level header.
#pragma once

#include <math.h>
#include <stdint.h>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

template <class T>
inline void m1d_root(int64_t e, int64_t n, T* out) {
  const double a = (-6.283185307179586 * static_cast<double>(e)) / static_cast<double>(n);
  if constexpr (sizeof(T) == 4) {
    out[0] = cosf(static_cast<float>(a));
    out[1] = sinf(static_cast<float>(a));
  } else {
    out[0] = cos(a);
    out[1] = sin(a);
  }
}

}  // namespace pelx::PELX_LEVEL_NS
