// The per-level calls on a descriptor that the layers above the record and
// below the interface make, declared once for every level (so
// pelx::l5::desc_create_1d_complex_d is the AVX2 copy):
//   desc_create_1d_<kind>_<p>  a descriptor of one length with the level's
//                              1-D backend list, as the 1-D create form of
//                              the exports makes it; the huge-length driver
//                              and the 1-D methods create their
//                              sub-descriptors with it.
// The interface's per-level sources define them (method_lists.cpp)
// and read this header through src/interface/level_api.h, so a definition
// that disagrees with its declaration fails to build; the declarations sit
// here, below their callers, so those callers need not include the
// interface.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/levels.h"

#define PELX_DECLARE_DESCRIPTOR_LEVEL(code)                                \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                             \
    int32_t desc_create_1d_complex_d(Descriptor** handle, int64_t length); \
    int32_t desc_create_1d_real_d(Descriptor** handle, int64_t length);    \
    int32_t desc_create_1d_complex_s(Descriptor** handle, int64_t length); \
    int32_t desc_create_1d_real_s(Descriptor** handle, int64_t length);    \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_DESCRIPTOR_LEVEL)
#undef PELX_DECLARE_DESCRIPTOR_LEVEL
