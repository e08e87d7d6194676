// The per-level operations of the interface that level-neutral code reaches
// (the dispatchers, the exports, white-box tests): declared once for every
// level, so pelx::l5::desc_create is the AVX2 copy of desc_create. The ones
// that layers below the interface call too (the 1-D create forms, the scale
// classifier) are declared in src/descriptor/level_api.h, included here.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/descriptor/level_api.h"
#include "src/level/levels.h"

// desc_backend_name(entry) answers the name of the method-list row whose
// entry is `entry` in the level's lists (src/interface/method_lists.cpp),
// e.g. "md_ccube3d", so the entry that holds a descriptor (d->backend) can
// be named; null for an entry of no row.
#define PELX_DECLARE_INTERFACE_LEVEL(code)                                                    \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                \
    extern const DescriptorMethods desc_methods;                                              \
    extern ThreadingOps desc_threading_ops;                                                   \
    int32_t desc_create(Descriptor** handle, int32_t precision, int32_t domain, int32_t rank, \
                        const int64_t* lengths);                                              \
    int32_t desc_copy(Descriptor* source, Descriptor** result);                               \
    void desc_uncommit(Descriptor* d);                                                        \
    void desc_destroy(Descriptor* d);                                                         \
    int32_t desc_commit(Descriptor* d);                                                       \
    int32_t desc_create_complex_d(Descriptor** handle, int32_t rank, const int64_t* lengths); \
    int32_t desc_create_real_d(Descriptor** handle, int32_t rank, const int64_t* lengths);    \
    int32_t desc_create_complex_s(Descriptor** handle, int32_t rank, const int64_t* lengths); \
    int32_t desc_create_real_s(Descriptor** handle, int32_t rank, const int64_t* lengths);    \
    int32_t desc_describe_route(const Descriptor* d, char* out, uint64_t size);               \
    const char* desc_backend_name(const BackendEntry* entry);                                 \
    int32_t desc_commit_body_complex_d(Descriptor* d);                                        \
    int32_t desc_commit_body_complex_s(Descriptor* d);                                        \
    int32_t desc_commit_body_1d_complex_d(Descriptor* d);                                     \
    int32_t desc_commit_body_1d_complex_s(Descriptor* d);                                     \
    int32_t desc_commit_body_real_d(Descriptor* d);                                           \
    int32_t desc_commit_body_real_s(Descriptor* d);                                           \
    int32_t desc_commit_body_1d_real_d(Descriptor* d);                                        \
    int32_t desc_commit_body_1d_real_s(Descriptor* d);                                        \
    int32_t desc_dimlist_alloc(DimensionList* list, int32_t count);                           \
    void desc_dimlist_free(DimensionList* list);                                              \
    int32_t desc_dimlist_copy(DimensionList* dst, const DimensionList* src, int32_t flags);   \
    int32_t desc_dimlist_concat(DimensionList* dst, const DimensionList* first,               \
                                const DimensionList* second);                                 \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_INTERFACE_LEVEL)
#undef PELX_DECLARE_INTERFACE_LEVEL
