// The transform exports: argument checks in their fixed order, then the
// level dispatchers or the function pointers a descriptor carries.
#include <stdarg.h>
#include <string.h>

#include "pelx.h"
#include "src/descriptor/descriptor.h"
#include "src/interface/dispatch.h"
#include "src/interface/threading_ops.h"

namespace pelx {
namespace {

constexpr int32_t kMaxRank = 7;

Descriptor* from_handle(PelxDescriptorHandle h) { return reinterpret_cast<Descriptor*>(h); }

using CreateMd = int32_t (*)(Descriptor**, int32_t, const int64_t*);
using Create1d = int32_t (*)(Descriptor**, int64_t);

// Converts the caller's lengths (C order, 32-bit) into the internal order
// (last dimension first, 64-bit). Every length must be at least 1.
int32_t convert_lengths(int32_t rank, const int32_t* user, int64_t* lengths) {
  for (int32_t i = 0; i < rank; ++i) {
    if (user[i] < 1) return PELX_STATUS_BAD_PARAM;
    lengths[rank - 1 - i] = user[i];
  }
  return PELX_STATUS_OK;
}

int32_t finish_create(int32_t status, PelxDescriptorHandle* handle) {
  if (status != PELX_STATUS_OK) return status;
  desc_install_threading_ops(from_handle(*handle));
  return PELX_STATUS_OK;
}

// The _md create calls: the lengths pointer is the one variadic argument.
int32_t create_md_form(PelxDescriptorHandle* handle, int32_t domain, int32_t rank, va_list args,
                       CreateMd complex_form, CreateMd real_form) {
  if (handle == nullptr) return PELX_STATUS_INCONSISTENT;
  *handle = nullptr;
  if (rank < 1 || rank > kMaxRank) return PELX_STATUS_BAD_PARAM;
  const int32_t* user_lengths = va_arg(args, const int32_t*);
  if (user_lengths == nullptr) return PELX_STATUS_INCONSISTENT;
  int64_t lengths[kMaxRank] = {};
  const int32_t status = convert_lengths(rank, user_lengths, lengths);
  if (status != PELX_STATUS_OK) return status;
  CreateMd form = domain == PELX_DOMAIN_COMPLEX ? complex_form
                  : domain == PELX_DOMAIN_REAL  ? real_form
                                                : nullptr;
  if (form == nullptr) return PELX_STATUS_BAD_PARAM;
  return finish_create(form(reinterpret_cast<Descriptor**>(handle), rank, lengths), handle);
}

// The _1d create calls: the length is the one variadic argument, tested
// before the domain.
int32_t create_1d_form(PelxDescriptorHandle* handle, int32_t domain, va_list args, Create1d complex_form,
                       Create1d real_form) {
  if (handle == nullptr) return PELX_STATUS_INCONSISTENT;
  *handle = nullptr;
  const int32_t length = va_arg(args, int32_t);
  if (length < 1) return PELX_STATUS_BAD_PARAM;
  Create1d form = domain == PELX_DOMAIN_COMPLEX ? complex_form
                  : domain == PELX_DOMAIN_REAL  ? real_form
                                                : nullptr;
  if (form == nullptr) return PELX_STATUS_BAD_PARAM;
  return finish_create(form(reinterpret_cast<Descriptor**>(handle), length), handle);
}

// The pointers after the first are read one by one, up to the descriptor's
// count (at most four in all), each checked before the next is read.
int32_t compute(PelxDescriptorHandle handle, void* first, va_list args, bool forward) {
  Descriptor* d = from_handle(handle);
  if (d == nullptr) return PELX_STATUS_BAD_DESCRIPTOR;
  if (first == nullptr) return PELX_STATUS_INCONSISTENT;
  const int32_t count = d->data_ptr_count;
  void* second = nullptr;
  void* third = nullptr;
  void* fourth = nullptr;
  if (count > 1) {
    second = va_arg(args, void*);
    if (second == nullptr) return PELX_STATUS_INCONSISTENT;
    if (count > 2) {
      third = va_arg(args, void*);
      if (third == nullptr) return PELX_STATUS_INCONSISTENT;
      if (count > 3) {
        fourth = va_arg(args, void*);
        if (fourth == nullptr) return PELX_STATUS_INCONSISTENT;
      }
    }
  }
  const ComputeFn fn = forward ? d->compute_fwd : d->compute_bwd;
  if (fn == nullptr) return PELX_STATUS_BAD_PARAM;
  return fn(d, first, second, third, fourth);
}

}  // namespace
}  // namespace pelx

using namespace pelx;

extern "C" {

PELX_API int32_t PelxCreateDescriptor(PelxDescriptorHandle* handle, int32_t precision, int32_t domain,
                                      int32_t rank, ...) {
  if (handle == nullptr) return PELX_STATUS_INCONSISTENT;
  *handle = nullptr;
  if (rank < 1 || rank > kMaxRank) return PELX_STATUS_BAD_PARAM;
  va_list args;
  va_start(args, rank);
  int32_t single = 0;
  const int32_t* user_lengths;
  if (rank == 1) {
    single = va_arg(args, int32_t);
    user_lengths = &single;
    if (single < 1) {
      va_end(args);
      return PELX_STATUS_BAD_PARAM;
    }
  } else {
    user_lengths = va_arg(args, const int32_t*);
  }
  va_end(args);
  // The precision and the domain are looked at only after the rank and lengths.
  int64_t lengths[kMaxRank] = {};
  if (user_lengths == nullptr) return PELX_STATUS_INCONSISTENT;
  const int32_t status = convert_lengths(rank, user_lengths, lengths);
  if (status != PELX_STATUS_OK) return status;
  CreateMd form = nullptr;
  if (precision == PELX_PREC_DOUBLE) {
    form = domain == PELX_DOMAIN_COMPLEX ? desc_create_dispatch_complex_d
           : domain == PELX_DOMAIN_REAL  ? desc_create_dispatch_real_d
                                         : nullptr;
  } else if (precision == PELX_PREC_SINGLE) {
    form = domain == PELX_DOMAIN_COMPLEX ? desc_create_dispatch_complex_s
           : domain == PELX_DOMAIN_REAL  ? desc_create_dispatch_real_s
                                         : nullptr;
  }
  if (form == nullptr) return PELX_STATUS_BAD_PARAM;
  return finish_create(form(reinterpret_cast<Descriptor**>(handle), rank, lengths), handle);
}

PELX_API int32_t PelxCreateDescriptor_d_md(PelxDescriptorHandle* handle, int32_t domain, int32_t rank, ...) {
  va_list args;
  va_start(args, rank);
  const int32_t status =
      create_md_form(handle, domain, rank, args, desc_create_dispatch_complex_d, desc_create_dispatch_real_d);
  va_end(args);
  return status;
}

PELX_API int32_t PelxCreateDescriptor_s_md(PelxDescriptorHandle* handle, int32_t domain, int32_t rank, ...) {
  va_list args;
  va_start(args, rank);
  const int32_t status =
      create_md_form(handle, domain, rank, args, desc_create_dispatch_complex_s, desc_create_dispatch_real_s);
  va_end(args);
  return status;
}

PELX_API int32_t PelxCreateDescriptor_d_1d(PelxDescriptorHandle* handle, int32_t domain, ...) {
  va_list args;
  va_start(args, domain);
  const int32_t status =
      create_1d_form(handle, domain, args, desc_create_1d_dispatch_complex_d, desc_create_1d_dispatch_real_d);
  va_end(args);
  return status;
}

PELX_API int32_t PelxCreateDescriptor_s_1d(PelxDescriptorHandle* handle, int32_t domain, ...) {
  va_list args;
  va_start(args, domain);
  const int32_t status =
      create_1d_form(handle, domain, args, desc_create_1d_dispatch_complex_s, desc_create_1d_dispatch_real_s);
  va_end(args);
  return status;
}

PELX_API int32_t PelxCommitDescriptor(PelxDescriptorHandle handle) {
  Descriptor* d = from_handle(handle);
  if (d == nullptr) return PELX_STATUS_BAD_DESCRIPTOR;
  if (d->methods == nullptr || d->methods->commit == nullptr)
    return d->magic == kDescriptorMagic ? PELX_STATUS_INTERNAL : PELX_STATUS_BAD_DESCRIPTOR;
  const int32_t status = d->methods->commit(d);
  desc_verbose_dispatch(d);
  return status;
}

PELX_API int32_t PelxComputeForward(PelxDescriptorHandle handle, void* data, ...) {
  va_list args;
  va_start(args, data);
  const int32_t status = compute(handle, data, args, true);
  va_end(args);
  return status;
}

PELX_API int32_t PelxComputeBackward(PelxDescriptorHandle handle, void* data, ...) {
  va_list args;
  va_start(args, data);
  const int32_t status = compute(handle, data, args, false);
  va_end(args);
  return status;
}

PELX_API int32_t PelxFreeDescriptor(PelxDescriptorHandle* handle) {
  if (handle == nullptr) return PELX_STATUS_INCONSISTENT;
  Descriptor* d = from_handle(*handle);
  if (!desc_is_tagged(d)) return PELX_STATUS_BAD_DESCRIPTOR;
  if (d->destroy_fn != nullptr) d->destroy_fn(d);
  *handle = nullptr;
  return PELX_STATUS_OK;
}

}  // extern "C"
