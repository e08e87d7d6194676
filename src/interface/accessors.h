// The accessor slots of the descriptor method table (slots 2-10 and 12-19):
// level-neutral, built once (accessors.cpp); every level's method table
// points at them.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"

namespace pelx {

int32_t desc_get_in_strides(Descriptor* d, int64_t* out);
int32_t desc_get_out_strides(Descriptor* d, int64_t* out);
int32_t desc_set_in_strides(Descriptor* d, const int64_t* values);
int32_t desc_set_out_strides(Descriptor* d, const int64_t* values);
int32_t desc_get_lengths(Descriptor* d, int64_t* out);
int32_t desc_get_name(Descriptor* d, char* out, int64_t n);
int32_t desc_set_name(Descriptor* d, const char* text, int64_t n, int32_t fill);
int32_t desc_get_scale(Descriptor* d, double* out, int32_t parameter);
int32_t desc_set_scale(Descriptor* d, double value, int32_t parameter);
int32_t desc_get_in_distance(Descriptor* d, int64_t* out);
int32_t desc_get_out_distance(Descriptor* d, int64_t* out);
int32_t desc_get_batch(Descriptor* d, int64_t* out);
int32_t desc_set_in_distance(Descriptor* d, int64_t value);
int32_t desc_set_out_distance(Descriptor* d, int64_t value);
int32_t desc_set_batch(Descriptor* d, int64_t value);
int32_t desc_get_thread_limit(Descriptor* d, int64_t* out);
int32_t desc_set_thread_limit(Descriptor* d, int64_t value);

}  // namespace pelx
