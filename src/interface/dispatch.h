// Level dispatchers: each picks, on its first call, the copy of its operation
// for the processor level of the process, caches it and calls it; later calls
// go straight to the cached copy.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"

namespace pelx {

int32_t desc_verbose_dispatch(Descriptor* d);
int32_t desc_version_dispatch(char* buffer, uint64_t size);

int32_t desc_create_dispatch_complex_d(Descriptor** handle, int32_t rank, const int64_t* lengths);
int32_t desc_create_dispatch_real_d(Descriptor** handle, int32_t rank, const int64_t* lengths);
int32_t desc_create_dispatch_complex_s(Descriptor** handle, int32_t rank, const int64_t* lengths);
int32_t desc_create_dispatch_real_s(Descriptor** handle, int32_t rank, const int64_t* lengths);
int32_t desc_create_1d_dispatch_complex_d(Descriptor** handle, int64_t length);
int32_t desc_create_1d_dispatch_real_d(Descriptor** handle, int64_t length);
int32_t desc_create_1d_dispatch_complex_s(Descriptor** handle, int64_t length);
int32_t desc_create_1d_dispatch_real_s(Descriptor** handle, int64_t length);

}  // namespace pelx
