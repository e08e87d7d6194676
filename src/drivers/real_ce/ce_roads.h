// The roads of the real transforms in conjugate-even complex storage
// (per-level header, included by the per-level sources of this directory
// only): `count` transforms of the chain that starts at d, transform t's real
// side at t*(real distance) and its complex side at t*(complex distance) of
// its array, the distances and strides the chain's (ce_chain.h for units).
// Out of place (ce_out_of_place.cpp) the two sides are separate arrays, or the
// standard in-place layout handed over by the in-place roads. In place
// (ce_in_place.cpp) they are two views of one array, the input view at `a`
// and the output view at `b`; the in-place roads choose how to compute
// without overwriting input they have not read yet. Both precisions' copies
// are instantiated in the road's source.
#pragma once

#ifndef PELX_LEVEL_NS
#error "ce_roads.h is included by per-level sources only"
#endif

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

template <class T>
struct RealCeOutOfPlace {
  // Forward: real input at `in`, complex output at `out`.
  static int32_t forward(Descriptor* d, T* in, T* out, int64_t count, void* work);
  // Backward: complex input at `in`, real output at `out`.
  static int32_t backward(Descriptor* d, T* in, T* out, int64_t count, void* work);
};

template <class T>
struct RealCeInPlace {
  // Forward: real input at `a`, complex output at `b`.
  static int32_t forward(Descriptor* d, T* a, T* b, int64_t count, void* work);
  // Backward: complex input at `a`, real output at `b`.
  static int32_t backward(Descriptor* d, T* a, T* b, int64_t count, void* work);
};

extern template struct RealCeOutOfPlace<double>;
extern template struct RealCeOutOfPlace<float>;
extern template struct RealCeInPlace<double>;
extern template struct RealCeInPlace<float>;

}  // namespace pelx::PELX_LEVEL_NS
