// Descriptor lifecycle: create, copy, uncommit, destroy, and the level's
// method table and threading record (one copy per level: the record and its
// lists live in the level's memory, and uncommit releases the level's
// specs). The table's accessor slots and recommit are level-neutral.
#include <string.h>

#include "src/interface/level_internal.h"
#include "src/interface/threading_ops.h"
#include "src/primitive/prim_api.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

const DescriptorMethods desc_methods = {
    desc_commit,           desc_recommit,         desc_get_in_strides,   desc_get_out_strides,
    desc_set_in_strides,   desc_set_out_strides,  desc_get_lengths,      desc_get_name,
    desc_set_name,         desc_get_scale,        desc_set_scale,        desc_copy,
    desc_get_in_distance,  desc_get_out_distance, desc_get_batch,        desc_set_in_distance,
    desc_set_out_distance, desc_set_batch,        desc_get_thread_limit, desc_set_thread_limit,
};

// The level's threading record. The cache-size query is there from the start
// (so no create has to write it while others read it); the create exports
// fill the rest once (desc_install_threading_ops).
ThreadingOps desc_threading_ops = {nullptr, nullptr, nullptr, nullptr, nullptr, desc_cache_size_slot,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr};

namespace {

// Fills unset strides with those of a contiguous array whose record 0 (the
// caller's last dimension) varies fastest.
void default_strides(DimensionList* dims) {
  for (int32_t i = 0; i < dims->count; ++i) {
    DimensionRecord& r = dims->items[i];
    if (r.in_stride == kUnsetStride)
      r.in_stride = i == 0 ? 1 : dims->items[i - 1].in_stride * dims->items[i - 1].length;
    if (r.out_stride == kUnsetStride)
      r.out_stride = i == 0 ? 1 : dims->items[i - 1].out_stride * dims->items[i - 1].length;
  }
}

}  // namespace

int32_t desc_create(Descriptor** handle, int32_t precision, int32_t domain, int32_t rank,
                    const int64_t* lengths) {
  // Every length must be a positive count, and the number of points of one
  // transform (which the default strides reach) must be representable.
  int64_t points = 1;
  for (int32_t i = 0; i < rank; ++i) {
    if (lengths[i] < 1) return PELX_STATUS_BAD_PARAM;
    if (__builtin_mul_overflow(points, lengths[i], &points)) return PELX_STATUS_TOO_LARGE;
  }

  const int32_t acquired = svc_ctx_acquire(&svc_context, kSvcCtxHeap, nullptr, nullptr);
  if (acquired != PELX_STATUS_OK) return acquired;

  auto* d = static_cast<Descriptor*>(svc_calloc(1, sizeof(Descriptor), 64));
  if (d == nullptr) {
    // In the arena and size-query modes the caller may lend the memory.
    if (svc_context != nullptr && svc_context->mode == kSvcCtxArena && *handle != nullptr) {
      d = *handle;
      memset(d, 0, sizeof(Descriptor));
    } else {
      svc_ctx_release();
      return PELX_STATUS_NO_MEMORY;
    }
  }

  d->precision = precision;
  d->destroy_fn = desc_destroy;
  d->domain = domain;
  d->uncommit_fn = desc_uncommit;
  d->methods = &desc_methods;
  d->threading = &desc_threading_ops;
  d->rank = rank;

  int32_t status = desc_dimlist_alloc(&d->user_dims, rank);
  if (status != PELX_STATUS_OK) {
    d->destroy_fn(d);
    return status;
  }
  for (int32_t i = 0; i < rank; ++i) d->user_dims.items[i] = {lengths[i], kUnsetStride, kUnsetStride};
  status = desc_dimlist_alloc(&d->user_batch, 1);
  if (status != PELX_STATUS_OK) {
    d->destroy_fn(d);
    return status;
  }
  d->user_batch.items[0] = {1, 0, 0};

  memcpy(d->name, "MAIN_DESC", 10);  // nine characters and a NUL
  d->in_offset = d->out_offset = 0;
  d->in_distance = d->out_distance = 0;
  d->ordering = PELX_ORDER_NATURAL;
  d->complex_layout = PELX_LAYOUT_INTERLEAVED;
  d->real_layout = PELX_LAYOUT_SPLIT;
  d->conj_layout = PELX_LAYOUT_PACKED_REAL;
  d->packed_format = PELX_PACKED_CCS;
  d->placement = PELX_PLACE_INPLACE;
  d->transpose = PELX_TRANSPOSE_NONE;
  d->transform_count = 1;
  d->workspace = PELX_POLICY_ALLOW;
  d->option_flags = 0;
  d->data_ptr_count = 0;
  d->commit_status = PELX_STATE_UNCOMMITTED;
  d->magic = kDescriptorMagic;
  d->thread_limit = 0;
  d->user_threads = 1;
  d->fwd_scale = d->bwd_scale = 1.0;

  default_strides(&d->user_dims);

  status = desc_dimlist_copy(&d->committed_dims, &d->user_dims, 0);
  if (status == PELX_STATUS_OK) status = desc_dimlist_copy(&d->committed_batch, &d->user_batch, 0);
  if (status != PELX_STATUS_OK) {
    d->destroy_fn(d);
    return status;
  }

  *handle = d;
  return PELX_STATUS_OK;
}

int32_t desc_copy(Descriptor* source, Descriptor** result) {
  const int32_t acquired = svc_ctx_acquire(&svc_context, kSvcCtxHeap, nullptr, nullptr);
  if (acquired != PELX_STATUS_OK) return acquired;
  auto* d = static_cast<Descriptor*>(svc_calloc(1, sizeof(Descriptor), 64));
  if (d == nullptr) {
    svc_ctx_release();
    return PELX_STATUS_NO_MEMORY;
  }
  d->uncommit_fn = source->uncommit_fn;
  d->destroy_fn = source->destroy_fn;
  d->methods = source->methods;
  d->threading = source->threading;
  d->precision = source->precision;
  d->domain = source->domain;
  d->backend_list = source->backend_list;
  d->rank = source->rank;
  d->committed_count = source->committed_count;
  if (desc_dimlist_copy(&d->user_dims, &source->user_dims, 0) != PELX_STATUS_OK ||
      desc_dimlist_copy(&d->user_batch, &source->user_batch, 0) != PELX_STATUS_OK ||
      desc_dimlist_copy(&d->committed_dims, &source->committed_dims, 0) != PELX_STATUS_OK ||
      desc_dimlist_copy(&d->committed_batch, &source->committed_batch, 0) != PELX_STATUS_OK) {
    desc_destroy(d);
    return PELX_STATUS_NO_MEMORY;
  }
  d->ordering = source->ordering;
  d->transpose = source->transpose;
  d->workspace = source->workspace;
  d->option_flags = source->option_flags;
  d->in_offset = source->in_offset;
  d->out_offset = source->out_offset;
  d->transform_count = source->transform_count;
  d->in_distance = source->in_distance;
  d->out_distance = source->out_distance;
  d->data_ptr_count = source->data_ptr_count;
  d->magic = source->magic;
  d->thread_limit = source->thread_limit;
  d->user_threads = source->user_threads;
  d->complex_layout = source->complex_layout;
  d->real_layout = source->real_layout;
  d->conj_layout = source->conj_layout;
  d->packed_format = source->packed_format;
  d->placement = source->placement;
  d->fwd_scale = source->fwd_scale;
  d->bwd_scale = source->bwd_scale;
  *result = d;
  return PELX_STATUS_OK;
}

void desc_uncommit(Descriptor* d) {
  if (d->chain_next != nullptr) {
    Descriptor* next = d->chain_next;
    d->chain_next = nullptr;
    next->destroy_fn(next);
  }
  if (d->backend != nullptr) {
    if (d->backend->uncommit != nullptr) d->backend->uncommit(d->backend, d);
    d->backend = nullptr;
  }
  if (d->huge_plan != nullptr && d->huge_release_fn != nullptr) {
    d->huge_release_fn(d);
    d->huge_plan = nullptr;
    d->huge_release_fn = nullptr;
  }
  d->work_size = 0;
  d->workspace_size = 0;
  d->real_codelet_flag = 0;
  struct {
    void** spec;
    int32_t (*release)(void*);
  } const specs[] = {
      {&d->spec_c_d, prim_dft_free_c_d},         {&d->spec_c_s, prim_dft_free_c_s},
      {&d->spec_split_d, prim_dft_free_split_d}, {&d->spec_split_s, prim_dft_free_split_s},
      {&d->spec_r_d, prim_dft_free_r_d},         {&d->spec_r_s, prim_dft_free_r_s},
  };
  for (const auto& s : specs) {
    if (*s.spec != nullptr) {
      s.release(*s.spec);
      *s.spec = nullptr;
    }
  }
  desc_mark_uncommitted(d);
}

void desc_destroy(Descriptor* d) {
  if (d->uncommit_fn != nullptr) d->uncommit_fn(d);
  desc_dimlist_free(&d->user_dims);
  desc_dimlist_free(&d->user_batch);
  desc_dimlist_free(&d->committed_dims);
  desc_dimlist_free(&d->committed_batch);
  // A freed descriptor must never pass the tag test again (the block may be
  // arena memory that svc_free leaves in place).
  d->magic = 0;
  svc_free(d);
  svc_ctx_release();
}

}  // namespace pelx::PELX_LEVEL_NS
