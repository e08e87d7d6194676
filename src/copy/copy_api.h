// Copy kernels between strided user layouts and contiguous buffers (one copy
// per level). Counts, strides and distances are in complex elements.
#pragma once

#include <cstdint>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// T is the element type (double or float) of the complex values.
//
// Copies `count` strided vectors of n complex values into a contiguous
// buffer: element i of vector v goes from source + v*source_distance +
// i*stride to buffer + v*buffer_distance + i.
template <class T>
void copy_gather_vectors(int64_t n, int64_t count, void* buffer, int64_t buffer_distance, const void* source,
                         int64_t stride, int64_t source_distance);

// The reverse copy, from the contiguous buffer to the strided destination.
template <class T>
void copy_scatter_vectors(int64_t n, int64_t count, const void* buffer, int64_t buffer_distance,
                          void* destination, int64_t stride, int64_t destination_distance);

}  // namespace pelx::PELX_LEVEL_NS
