// Per-level functions of the interface that only per-level code calls: the
// accessors of the method table and the dimension-list helpers. Included by
// per-level sources only.
#pragma once

#include <cstdint>

#include "src/interface/level_api.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// Accessors (slots 2-10 and 12-19 of the method table).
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

// The cache-size slot of the threading record: the answer of svc_cache_sizes.
int64_t desc_cache_size_slot(int32_t index);

// The name of a backend entry of this level's lists: its symbol without
// "_entry" and without the precision suffix ("md_ccube3d", "m1d_mixradix",
// "desc_fallback_1d_complex"); null for an entry of no list.
const char* desc_backend_name(const BackendEntry* entry);

}  // namespace pelx::PELX_LEVEL_NS
