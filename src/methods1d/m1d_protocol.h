// What every one-dimensional method shares: the way it takes a descriptor
// and lets it go, the per-dimension adapters it leaves behind, the rules by
// which its compute bodies share work between threads, and the calls that
// differ by precision.
//
// Taking a descriptor, in this order (m1d_take):
//   test     the method's own try_commit answers PELX_BACKEND_DECLINED at the
//            first setting it cannot serve, before it changes anything;
//   release  whatever another method (or an earlier commit of this one)
//            left is let go through Descriptor::uncommit_fn, unless this
//            method's entry is installed with no state;
//   claim    Descriptor::backend = the method's entry;
//   build    the method's build() makes its state and stores it in
//            Descriptor::backend_state as soon as it exists;
//   on failure the state is released as uncommit releases it, the field
//            cleared and the status answered (the entry stays claimed, so a
//            later uncommit only clears the compute entries);
//   install  compute entries, data-pointer count, status 30, the
//            per-dimension adapters of both precisions and a driver
//            workspace of 0 bytes.
// Every method installs the adapters, so a descriptor a method holds never
// keeps per-dimension entries left by an earlier commit of the generic path
// (the huge-length driver calls them on its factor sub-descriptors).
//
// A method is a type with
//   static int32_t build(Descriptor* d)   0, a status, or kM1dMeasured
//   static void release(void* state)      frees what build made
//   static constexpr ComputeFn fwd, bwd   its compute entries
//
// Per-level header.
#pragma once

#ifndef PELX_LEVEL_NS
#error "m1d_protocol.h is included by per-level sources only"
#endif

#include <stdint.h>

#include "src/descriptor/backend_entries.h"
#include "src/descriptor/descriptor.h"
#include "src/descriptor/level_api.h"
#include "src/level/level.h"
#include "src/methods1d/m1d_range.h"
#include "src/primitive/prim_api.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

// The answer of a build() that only measured its allocations (the service
// context's size-query mode): the method answers 0 and installs nothing.
inline constexpr int32_t kM1dMeasured = -1;

// The per-dimension adapters: the descriptor's own compute entry of that
// direction with (node, in, out, null, null). The work buffer is not used.
int32_t m1d_dim_entry_fwd(void* in, void* out, Descriptor* node, void* work);
int32_t m1d_dim_entry_bwd(void* in, void* out, Descriptor* node, void* work);

// Fills every field the protocol writes on acceptance.
void m1d_install(Descriptor* d, ComputeFn fwd, ComputeFn bwd);

template <class Method>
int32_t m1d_take(const BackendEntry* self, Descriptor* d) {
  if (d->backend != self || d->backend_state != nullptr) d->uncommit_fn(d);
  d->backend = self;
  d->backend_state = nullptr;
  const int32_t status = Method::build(d);
  if (status == kM1dMeasured) return PELX_STATUS_OK;
  if (status != PELX_STATUS_OK) {
    if (d->backend_state != nullptr) Method::release(d->backend_state);
    d->backend_state = nullptr;
    return status;
  }
  m1d_install(d, Method::fwd, Method::bwd);
  return PELX_STATUS_OK;
}

template <class Method>
int32_t m1d_uncommit(const BackendEntry* self, Descriptor* d) {
  if (d->backend != self) return PELX_STATUS_INTERNAL;
  d->compute_fwd = nullptr;
  d->compute_bwd = nullptr;
  d->commit_status = PELX_STATE_UNCOMMITTED;
  if (d->backend_state != nullptr) {
    Method::release(d->backend_state);
    d->backend_state = nullptr;
  }
  return PELX_STATUS_OK;
}

// ---- shares of work between threads ----
// Blocks of b items: B = ceil(c/b) blocks, P = ceil(B/T) per thread; the
// first floor(B/P) threads take P blocks, the next the rest, any further
// thread nothing; only the share that ends at c may hold a partial block.
M1dRange m1d_block_split(int64_t thread, int64_t threads, int64_t c, int64_t b);

// Whole items as evenly as can be: the first (c mod T) threads take one
// item more than the others.
M1dRange m1d_even_split(int64_t thread, int64_t threads, int64_t c);

// ---- the calls that differ by precision ----
template <class T>
struct M1dPrec;

template <>
struct M1dPrec<double> {
  static constexpr int32_t kPrecision = PELX_PREC_DOUBLE;
  static int32_t create(Descriptor** h, int64_t n) { return desc_create_1d_complex_d(h, n); }
  static constexpr auto prim_init = prim_dft_init_c_d;
  static constexpr auto prim_size = prim_dft_get_size_c_d;
  static constexpr auto prim_fwd = prim_dft_exec_c_fwd_d;
  static constexpr auto prim_bwd = prim_dft_exec_c_bwd_d;
  static constexpr auto prim_free = prim_dft_free_c_d;
};

template <>
struct M1dPrec<float> {
  static constexpr int32_t kPrecision = PELX_PREC_SINGLE;
  static int32_t create(Descriptor** h, int64_t n) { return desc_create_1d_complex_s(h, n); }
  static constexpr auto prim_init = prim_dft_init_c_s;
  static constexpr auto prim_size = prim_dft_get_size_c_s;
  static constexpr auto prim_fwd = prim_dft_exec_c_fwd_s;
  static constexpr auto prim_bwd = prim_dft_exec_c_bwd_s;
  static constexpr auto prim_free = prim_dft_free_c_s;
};

// The first record of the committed lists, and whether there is exactly one
// dimension.
inline const DimensionRecord& m1d_dim(const Descriptor* d) { return d->committed_dims.items[0]; }
inline const DimensionRecord& m1d_batch(const Descriptor* d) { return d->committed_batch.items[0]; }
inline bool m1d_one_dim(const Descriptor* d) { return d->committed_dims.count == 1; }
inline bool m1d_interleaved_complex(const Descriptor* d) {
  return d->domain == PELX_DOMAIN_COMPLEX && d->complex_layout == PELX_LAYOUT_INTERLEAVED;
}
inline bool m1d_unscaled(const Descriptor* d) { return d->fwd_scale == 1.0 && d->bwd_scale == 1.0; }

// The integer square root: the largest r with r * r <= n (n >= 0).
inline int64_t m1d_isqrt(int64_t n) {
  int64_t r = static_cast<int64_t>(__builtin_sqrt(static_cast<double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// Element e of an interleaved complex array (two T per element).
template <class T>
inline T* m1d_at(void* p, int64_t e) {
  return static_cast<T*>(p) + 2 * e;
}

}  // namespace pelx::PELX_LEVEL_NS
