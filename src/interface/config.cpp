// PelxGetValue and PelxSetValue: one configuration parameter per call, read
// and written through the descriptor's fields and accessor methods.
#include "src/interface/config.h"

#include <safeclib/safe_str_lib.h>
#include <stdarg.h>
#include <string.h>

#include "pelx.h"
#include "src/descriptor/descriptor.h"
#include "src/interface/dispatch.h"

namespace pelx {
namespace {

constexpr int32_t kMaxRank = 7;
constexpr size_t kNameLengthLimit = 4096;

Descriptor* from_handle(PelxDescriptorHandle h) { return reinterpret_cast<Descriptor*>(h); }

// Parameter numbers that name nothing: refused by both calls.
bool unrecognised(uint32_t parameter) {
  return parameter > PELX_CFG_DESTROY_INPUT || parameter == 6 || parameter == 16 || parameter == 24 ||
         parameter == 25;
}

// Stores 64-bit values as the caller's 32-bit integers; 2 at the first value
// that does not fit (the values before it, and its truncation, are written).
int32_t store_narrowed(int32_t* out, const int64_t* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    out[i] = static_cast<int32_t>(values[i]);
    if (static_cast<int64_t>(out[i]) != values[i]) return PELX_STATUS_BAD_PARAM;
  }
  return PELX_STATUS_OK;
}

// Writes a chain-wide value on the descriptor and on every chain node.
template <class Write>
void on_chain(Descriptor* d, Write write) {
  for (Descriptor* node = d; node != nullptr; node = node->chain_next) write(node);
}

int32_t get_value(Descriptor* d, uint32_t parameter, va_list args) {
  const DescriptorMethods* m = d->methods;
  int64_t scratch[kMaxRank + 1];
  switch (parameter) {
    case PELX_CFG_LENGTHS: {
      const int32_t status = m->get_lengths(d, scratch);
      if (status != PELX_STATUS_OK) return status;
      int64_t user[kMaxRank];
      for (int32_t i = 0; i < d->rank; ++i) user[i] = scratch[d->rank - 1 - i];
      int32_t* out = va_arg(args, int32_t*);
      if (out == nullptr) return PELX_STATUS_INCONSISTENT;
      return store_narrowed(out, user, d->rank);
    }
    case PELX_CFG_IN_STRIDES:
    case PELX_CFG_OUT_STRIDES: {
      const int32_t status =
          parameter == PELX_CFG_IN_STRIDES ? m->get_in_strides(d, scratch) : m->get_out_strides(d, scratch);
      if (status != PELX_STATUS_OK) return status;
      int64_t user[kMaxRank + 1];
      user[0] = scratch[0];
      for (int32_t i = 1; i <= d->rank; ++i) user[i] = scratch[d->rank + 1 - i];
      int32_t* out = va_arg(args, int32_t*);
      if (out == nullptr) return PELX_STATUS_INCONSISTENT;
      return store_narrowed(out, user, d->rank + 1);
    }
    case PELX_CFG_FWD_SCALE:
    case PELX_CFG_BWD_SCALE: {
      double scale = 0;
      m->get_scale(d, &scale, static_cast<int32_t>(parameter));
      if (d->precision == PELX_PREC_SINGLE) {
        float* out = va_arg(args, float*);
        if (out == nullptr) return PELX_STATUS_INCONSISTENT;
        *out = static_cast<float>(scale);
      } else {
        double* out = va_arg(args, double*);
        if (out == nullptr) return PELX_STATUS_INCONSISTENT;
        *out = scale;
      }
      return PELX_STATUS_OK;
    }
    case PELX_CFG_BATCH:
    case PELX_CFG_IN_DISTANCE:
    case PELX_CFG_OUT_DISTANCE:
    case PELX_CFG_THREAD_LIMIT: {
      int64_t value = 0;
      const int32_t status = parameter == PELX_CFG_BATCH          ? m->get_batch(d, &value)
                             : parameter == PELX_CFG_IN_DISTANCE  ? m->get_in_distance(d, &value)
                             : parameter == PELX_CFG_OUT_DISTANCE ? m->get_out_distance(d, &value)
                                                                  : m->get_thread_limit(d, &value);
      int32_t* out = va_arg(args, int32_t*);
      if (out == nullptr) return PELX_STATUS_INCONSISTENT;
      *out = static_cast<int32_t>(value);
      return status;
    }
    case PELX_CFG_NAME: {
      char* out = va_arg(args, char*);
      if (out == nullptr) return PELX_STATUS_INCONSISTENT;
      const int32_t status = m->get_name(d, out, kNameBytes);
      out[kNameBytes - 1] = '\0';
      return status;
    }
    default:
      break;
  }
  int32_t value;
  switch (parameter) {
    case PELX_CFG_DOMAIN:
      value = d->domain;
      break;
    case PELX_CFG_RANK:
      value = d->rank;
      break;
    case PELX_CFG_PRECISION:
      value = d->precision;
      break;
    case PELX_CFG_COMPLEX_LAYOUT:
      value = d->complex_layout;
      break;
    case PELX_CFG_REAL_LAYOUT:
      value = d->real_layout;
      break;
    case PELX_CFG_CONJ_LAYOUT:
      value = d->conj_layout;
      break;
    case PELX_CFG_PLACEMENT:
      value = d->placement;
      break;
    case PELX_CFG_WORKSPACE:
      value = d->workspace;
      break;
    case PELX_CFG_ORDERING:
      value = d->ordering;
      break;
    case PELX_CFG_TRANSPOSE:
      value = d->transpose;
      break;
    case PELX_CFG_PACKED_FORMAT:
      value = d->packed_format;
      break;
    case PELX_CFG_COMMIT_STATE:
      value = d->commit_status;
      break;
    case PELX_NUMBER_OF_USER_THREADS:
      value = d->user_threads;
      break;
    case PELX_CFG_DESTROY_INPUT:
      value = (d->option_flags & kOptionDestroyInput) ? PELX_POLICY_ALLOW : PELX_POLICY_AVOID;
      break;
    default:
      return PELX_STATUS_INCONSISTENT;
  }
  int32_t* out = va_arg(args, int32_t*);
  if (out == nullptr) return PELX_STATUS_INCONSISTENT;
  *out = value;
  return PELX_STATUS_OK;
}

}  // namespace

int32_t desc_set_value_int(PelxDescriptorHandle handle, int32_t parameter, int64_t value) {
  Descriptor* d = from_handle(handle);
  if (!desc_is_tagged(d)) return PELX_STATUS_BAD_DESCRIPTOR;
  desc_mark_uncommitted(d);
  const DescriptorMethods* m = d->methods;
  switch (parameter) {
    case PELX_CFG_BATCH:
      return m->set_batch(d, value);
    case PELX_CFG_IN_DISTANCE:
      return m->set_in_distance(d, value);
    case PELX_CFG_OUT_DISTANCE:
      return m->set_out_distance(d, value);
    case PELX_CFG_THREAD_LIMIT:
      return m->set_thread_limit(d, value);
    case PELX_CFG_COMPLEX_LAYOUT:
      if (value == PELX_LAYOUT_PACKED_REAL || value == PELX_LAYOUT_RESERVED)
        return PELX_STATUS_NOT_IMPLEMENTED;
      if (value != PELX_LAYOUT_INTERLEAVED && value != PELX_LAYOUT_SPLIT) return PELX_STATUS_INCONSISTENT;
      on_chain(d, [&](Descriptor* n) { n->complex_layout = static_cast<int32_t>(value); });
      return PELX_STATUS_OK;
    case PELX_CFG_REAL_LAYOUT:
      if (value == PELX_LAYOUT_INTERLEAVED || value == PELX_LAYOUT_PACKED_REAL)
        return PELX_STATUS_INCONSISTENT;
      if (value == PELX_LAYOUT_RESERVED) return PELX_STATUS_NOT_IMPLEMENTED;
      if (value != PELX_LAYOUT_SPLIT) return PELX_STATUS_INCONSISTENT;
      on_chain(d, [&](Descriptor* n) { n->real_layout = static_cast<int32_t>(value); });
      return PELX_STATUS_OK;
    case PELX_CFG_CONJ_LAYOUT:
      if (value == PELX_LAYOUT_RESERVED || value == PELX_LAYOUT_SPLIT) return PELX_STATUS_NOT_IMPLEMENTED;
      if (value != PELX_LAYOUT_INTERLEAVED && value != PELX_LAYOUT_PACKED_REAL)
        return PELX_STATUS_INCONSISTENT;
      on_chain(d, [&](Descriptor* n) {
        n->conj_layout = static_cast<int32_t>(value);
        // Complex conjugate-even storage is the full format.
        if (value == PELX_LAYOUT_INTERLEAVED) n->packed_format = PELX_PACKED_FULL;
      });
      return PELX_STATUS_OK;
    case PELX_CFG_PLACEMENT:
      if (value != PELX_PLACE_INPLACE && value != PELX_PLACE_OUTOFPLACE) return PELX_STATUS_INCONSISTENT;
      on_chain(d, [&](Descriptor* n) { n->placement = static_cast<int32_t>(value); });
      return PELX_STATUS_OK;
    case PELX_CFG_WORKSPACE:
      if (value != PELX_POLICY_ALLOW && value != PELX_POLICY_AVOID) return PELX_STATUS_INCONSISTENT;
      d->workspace = static_cast<int32_t>(value);
      return PELX_STATUS_OK;
    case PELX_CFG_ORDERING:
      if (value == PELX_ORDER_RESERVED) return PELX_STATUS_NOT_IMPLEMENTED;
      if (value == PELX_ORDER_SCRAMBLED_BWD && d->domain == PELX_DOMAIN_REAL)
        return PELX_STATUS_NOT_IMPLEMENTED;
      if (value != PELX_ORDER_NATURAL && value != PELX_ORDER_SCRAMBLED_BWD) return PELX_STATUS_INCONSISTENT;
      on_chain(d, [&](Descriptor* n) { n->ordering = static_cast<int32_t>(value); });
      return PELX_STATUS_OK;
    case PELX_CFG_PACKED_FORMAT:
      if (value < PELX_PACKED_CCS || value > PELX_PACKED_FULL) return PELX_STATUS_INCONSISTENT;
      on_chain(d, [&](Descriptor* n) { n->packed_format = static_cast<int32_t>(value); });
      return PELX_STATUS_OK;
    case PELX_NUMBER_OF_USER_THREADS:
      on_chain(d, [&](Descriptor* n) { n->user_threads = static_cast<int32_t>(value); });
      return PELX_STATUS_OK;
    case PELX_CFG_DESTROY_INPUT:
      if (value == PELX_POLICY_ALLOW) {
        d->option_flags |= kOptionDestroyInput;
      } else if (value == PELX_POLICY_AVOID) {
        d->option_flags &= ~kOptionDestroyInput;
      } else {
        return PELX_STATUS_INCONSISTENT;
      }
      return PELX_STATUS_OK;
    default:  // domain, precision, transpose, commit state: read-only
      return PELX_STATUS_INCONSISTENT;
  }
}

}  // namespace pelx

using namespace pelx;

extern "C" {

PELX_API int32_t PelxGetValue(PelxDescriptorHandle handle, int32_t parameter, ...) {
  va_list args;
  va_start(args, parameter);
  int32_t status;
  if (parameter == PELX_CFG_VERSION) {
    // The version needs no descriptor.
    char* buffer = va_arg(args, char*);
    if (buffer == nullptr) {
      status = PELX_STATUS_INCONSISTENT;
    } else {
      memset(buffer, 0, PELX_VERSION_LENGTH);
      desc_version_dispatch(buffer, PELX_VERSION_LENGTH);
      buffer[PELX_VERSION_LENGTH - 1] = '\0';
      status = PELX_STATUS_OK;
    }
  } else if (!desc_is_tagged(from_handle(handle))) {
    status = PELX_STATUS_BAD_DESCRIPTOR;
  } else if (unrecognised(static_cast<uint32_t>(parameter))) {
    status = PELX_STATUS_INCONSISTENT;
  } else {
    status = get_value(from_handle(handle), static_cast<uint32_t>(parameter), args);
  }
  va_end(args);
  return status;
}

PELX_API int32_t PelxSetValue(PelxDescriptorHandle handle, int32_t parameter, ...) {
  Descriptor* d = from_handle(handle);
  if (!desc_is_tagged(d)) return PELX_STATUS_BAD_DESCRIPTOR;
  const uint32_t p = static_cast<uint32_t>(parameter);
  if (unrecognised(p) || p == PELX_CFG_RANK || p == PELX_CFG_LENGTHS || p == PELX_CFG_VERSION)
    return PELX_STATUS_INCONSISTENT;
  va_list args;
  va_start(args, parameter);
  int32_t status;
  if (p == PELX_CFG_FWD_SCALE || p == PELX_CFG_BWD_SCALE) {
    status = d->methods->set_scale(d, va_arg(args, double), parameter);
  } else if (p == PELX_CFG_IN_STRIDES || p == PELX_CFG_OUT_STRIDES) {
    const int32_t* user = va_arg(args, const int32_t*);
    if (user == nullptr) {
      status = PELX_STATUS_INCONSISTENT;
    } else {
      int64_t internal[kMaxRank + 1];
      internal[0] = user[0];
      for (int32_t i = 1; i <= d->rank; ++i) internal[i] = user[d->rank + 1 - i];
      status = p == PELX_CFG_IN_STRIDES ? d->methods->set_in_strides(d, internal)
                                        : d->methods->set_out_strides(d, internal);
    }
  } else if (p == PELX_CFG_NAME) {
    const char* name = va_arg(args, const char*);
    if (name == nullptr) {
      status = PELX_STATUS_INCONSISTENT;
    } else {
      status = d->methods->set_name(d, name, static_cast<int64_t>(strnlen_s(name, kNameLengthLimit)), 0);
    }
  } else {
    status = desc_set_value_int(handle, parameter, static_cast<int64_t>(va_arg(args, int32_t)));
  }
  va_end(args);
  return status;
}

}  // extern "C"
