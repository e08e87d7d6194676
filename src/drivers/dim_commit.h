// The per-dimension commit shared by every kind of node (per-level header):
// check the length against the precision's limits, make the node's spec
// (never scaling: the 1-D compute scales) and record its work size. A
// primitive failure releases the whole commit, chain included.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/primitive/prim_api.h"

namespace pelx::PELX_LEVEL_NS {

template <class T>
struct DimLimits;
template <>
struct DimLimits<double> {
  static constexpr uint64_t kPowerOfTwo = uint64_t{1} << 26;
  static constexpr uint64_t kOther = uint64_t{1} << 24;
};
template <>
struct DimLimits<float> {
  static constexpr uint64_t kPowerOfTwo = uint64_t{1} << 27;
  static constexpr uint64_t kOther = uint64_t{1} << 25;
};

inline bool dim_power_of_two(int64_t length) {
  const uint64_t n = static_cast<uint64_t>(length);
  return (n & (n - 1)) == 0;
}

template <class T>
bool dim_beyond_limit(int64_t length) {
  return static_cast<uint64_t>(length) >
         (dim_power_of_two(length) ? DimLimits<T>::kPowerOfTwo : DimLimits<T>::kOther);
}

template <class T>
int32_t dim_commit(Descriptor* node, Descriptor* d, void** spec,
                   int32_t (*init)(void**, int32_t, int32_t, int32_t),
                   int32_t (*size_of)(const void*, int32_t*)) {
  if (dim_beyond_limit<T>(node->first_length)) return PELX_STATUS_TOO_LARGE;
  int32_t status = init(spec, static_cast<int32_t>(node->first_length), POW2_INIT_SCALE_NONE, 0);
  if (status == PRIM_STATUS_OK) {
    int32_t size = 0;
    status = size_of(*spec, &size);
    node->work_size = size;
  }
  if (status != PRIM_STATUS_OK) {
    d->uncommit_fn(d);
    return prim_status_to_iface(status);
  }
  return PELX_STATUS_OK;
}

}  // namespace pelx::PELX_LEVEL_NS
