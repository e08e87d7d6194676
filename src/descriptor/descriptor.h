// The descriptor: the record behind every handle, its method table, the
// dimension lists, the compute and 2-D stage entries, the backend protocol
// and the threading record. It sits below every layer that reads it (the
// codelets, drivers and engines, the backends, the 1-D methods and the
// interface) and includes nothing of the library but the public header. The
// types are shared by every processor level; each level has its own copy of
// the functions that operate on them (declared in src/interface/level_api.h).
#pragma once

#include <cstdint>

#include "pelx.h"

namespace pelx {

struct Descriptor;
struct BackendEntry;
class RouteText;  // src/service/route_text.h

// The internal answer of a backend that does not take a descriptor. It never
// leaves commit as such.
inline constexpr int32_t PELX_BACKEND_DECLINED = 100;

// The tag word of a live descriptor: the bytes "DFT" and a NUL.
inline constexpr uint32_t kDescriptorMagic = 0x544644;

// A stride that was never set.
inline constexpr int64_t kUnsetStride = INT64_MIN;

// Bytes of a descriptor name (a terminator is kept behind them).
inline constexpr int kNameBytes = 10;

// Flag values of Descriptor::state_flags.
inline constexpr uint8_t kStateDirect1d = 1;     // direct 1-D compute
inline constexpr uint8_t kState2d = 2;           // 2-D compute
inline constexpr uint8_t kStateHugeSingle = 4;   // huge-length path, one transform
inline constexpr uint8_t kStateHugeSubDesc = 8;  // sub-descriptor of the huge-length path

// Bit of Descriptor::option_flags: the input may be destroyed.
inline constexpr uint32_t kOptionDestroyInput = 0x10;

// One dimension: {length, input stride, output stride}; the batch uses the
// same form: {number of transforms, input distance, output distance}.
struct DimensionRecord {
  int64_t length;
  int64_t in_stride;
  int64_t out_stride;
};

// A short list of records (at most rank + 1). Storage holds exactly `count`
// records, allocated through the level's service context.
struct DimensionList {
  int32_t count;
  DimensionRecord* items;
};

// A compute entry: (descriptor, data pointers 1 to 4) -> interface status.
using ComputeFn = int32_t (*)(Descriptor*, void*, void*, void*, void*);
// The compute of one dimension of the general path: (in, out, node, work).
using DimComputeFn = int32_t (*)(void* in, void* out, Descriptor* node, void* work);
// A primitive real execute: (in, out, spec, work) -> primitive status.
using PrimRealExecFn = int32_t (*)(const void* in, void* out, const void* spec, void* work);
using DescriptorFn = void (*)(Descriptor*);

// The 2-D stages: the whole two-dimensional transform of one data set, run
// from node 0 of a rank-2 descriptor. Strides are read through their
// addresses, the first dimension's before the second's.
// Complex, in place: rows and columns through `row` and `col`.
using Stage2dComplexIpFn = int32_t (*)(void* data, const int64_t* s1, const int64_t* s2, DimComputeFn row,
                                       DimComputeFn col, Descriptor* node, void* work);
// Complex, out of place: input strides, then output strides.
using Stage2dComplexOopFn = int32_t (*)(void* in, void* out, const int64_t* in_s1, const int64_t* in_s2,
                                        const int64_t* out_s1, const int64_t* out_s2, DimComputeFn row,
                                        DimComputeFn col, Descriptor* node, void* work);
// Real, one direction: input strides, then output strides; the 1-D computes
// are those of `d` and of its chain_next.
using Stage2dRealFn = int32_t (*)(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                  const int64_t* os1, const int64_t* os2, Descriptor* d, void* work);

// The complex 2-D stage of one precision: commit fills the member of the
// descriptor's placement and leaves the other null.
struct Stage2dComplex {
  Stage2dComplexIpFn in_place;
  Stage2dComplexOopFn out_of_place;
};

// A transform method: try_commit answers PELX_BACKEND_DECLINED when it does
// not take the descriptor, 0 when it took it, or an interface status of a
// failed attempt. uncommit answers 7 for a descriptor it does not hold.
// describe writes the route of a descriptor the entry holds (its state, its
// sub-descriptors); it runs only when a route description is asked for.
struct BackendEntry {
  int32_t (*try_commit)(const BackendEntry* entry, Descriptor* desc);
  int32_t (*uncommit)(const BackendEntry* entry, Descriptor* desc);
  void (*describe)(const BackendEntry* entry, const Descriptor* desc, RouteText* text) = nullptr;
};

// A null-terminated list of entries, tried front to back.
using BackendList = const BackendEntry* const*;

// The twenty operations of a descriptor, in slot order.
struct DescriptorMethods {
  int32_t (*commit)(Descriptor*);
  int32_t (*recommit)(Descriptor*);
  int32_t (*get_in_strides)(Descriptor*, int64_t* out);
  int32_t (*get_out_strides)(Descriptor*, int64_t* out);
  int32_t (*set_in_strides)(Descriptor*, const int64_t* values);
  int32_t (*set_out_strides)(Descriptor*, const int64_t* values);
  int32_t (*get_lengths)(Descriptor*, int64_t* out);
  int32_t (*get_name)(Descriptor*, char* out, int64_t n);
  int32_t (*set_name)(Descriptor*, const char* text, int64_t n, int32_t fill);
  int32_t (*get_scale)(Descriptor*, double* out, int32_t parameter);
  int32_t (*set_scale)(Descriptor*, double value, int32_t parameter);
  int32_t (*copy)(Descriptor*, Descriptor** result);
  int32_t (*get_in_distance)(Descriptor*, int64_t* out);
  int32_t (*get_out_distance)(Descriptor*, int64_t* out);
  int32_t (*get_batch)(Descriptor*, int64_t* out);
  int32_t (*set_in_distance)(Descriptor*, int64_t value);
  int32_t (*set_out_distance)(Descriptor*, int64_t value);
  int32_t (*set_batch)(Descriptor*, int64_t value);
  int32_t (*get_thread_limit)(Descriptor*, int64_t* out);
  int32_t (*set_thread_limit)(Descriptor*, int64_t value);
};

// Loop bodies handed to the threading record.
using ParallelBody = int32_t (*)(int32_t thread, int32_t threads, void* argument, void* extra);
using SingleBody = int32_t (*)(void* group, int64_t thread, int64_t threads, void* argument);
using ScaledBody = int32_t (*)(void* group, int64_t working, int64_t thread, int64_t threads, int64_t flag,
                               void* argument);

// The per-level threading record (thirteen slots). This build runs every
// body once on the calling thread as thread 0 of 1.
struct ThreadingOps {
  int32_t (*current_thread)();
  void (*nop_a)();
  int32_t (*thread_count)();
  int32_t (*processor_count)();
  int32_t (*max_threads)();
  int64_t (*cache_size)(int32_t index);
  int32_t (*run_parallel)(int64_t requested, ParallelBody body, void* argument, void* extra);
  int32_t (*run_parallel_b)(int64_t requested, ParallelBody body, void* argument, void* extra);
  int32_t (*run_single)(int64_t requested, SingleBody body, void* argument);
  int32_t (*run_single_b)(int64_t requested, SingleBody body, void* argument);
  int32_t (*run_single_scaled)(int64_t requested, int64_t work_count, ScaledBody body, void* argument);
  void (*nop_b)();
  int32_t (*thread_count_b)();
};

// The record behind every handle. Fields not set by create start at zero.
struct Descriptor {
  ComputeFn compute_fwd;
  ComputeFn compute_bwd;
  const BackendEntry* backend;  // the entry that holds the descriptor
  void* backend_state;          // owned and released by that entry
  BackendList backend_list;
  int32_t data_ptr_count;
  uint8_t state_flags;
  uint32_t magic;
  int32_t commit_status;
  DimensionList user_dims;   // record 0: the caller's last dimension
  DimensionList user_batch;  // one record {transforms, in distance, out distance}
  int32_t rank;
  int32_t committed_count;
  DimensionList committed_dims;
  DimensionList committed_batch;
  DescriptorFn uncommit_fn;
  DescriptorFn destroy_fn;
  const DescriptorMethods* methods;
  ThreadingOps* threading;
  char name[kNameBytes + 1];  // 10 name bytes; byte 10 always stays 0
  int32_t domain;
  int32_t precision;
  int64_t transform_count;
  int32_t complex_layout;
  int32_t real_layout;
  int32_t conj_layout;
  int32_t placement;
  int32_t packed_format;
  int64_t first_in_stride;
  int64_t first_out_stride;
  int32_t workspace;
  int32_t ordering;
  int32_t transpose;
  int64_t chain_index;
  int64_t first_length;
  int64_t cplx_length;
  double applied_fwd_scale;
  double applied_bwd_scale;
  float applied_fwd_scale_f;
  float applied_bwd_scale_f;
  double fwd_scale;
  double bwd_scale;
  int64_t length_order;
  int64_t in_offset;
  int64_t out_offset;
  int64_t in_distance;
  int64_t out_distance;
  int32_t uses_spec;
  int64_t length_product;
  int64_t cplx_length_product;
  Descriptor* chain_prev;
  Descriptor* chain_next;  // owned: uncommit destroys it
  // Per-dimension entries installed by the commit bodies.
  DimComputeFn compute_bwd_1d_s;
  DimComputeFn compute_fwd_1d_s;
  DimComputeFn compute_bwd_1d_d;
  DimComputeFn compute_fwd_1d_d;
  DimComputeFn alt_bwd_1d_s;
  DimComputeFn alt_fwd_1d_s;
  DimComputeFn alt_bwd_1d_d;
  DimComputeFn alt_fwd_1d_d;
  DimComputeFn real_bwd_1d_s;
  DimComputeFn real_fwd_1d_s;
  DimComputeFn real_bwd_1d_d;
  DimComputeFn real_fwd_1d_d;
  Stage2dComplex stage2d_c_s;
  Stage2dComplex stage2d_c_d;
  Stage2dRealFn stage2d_fwd_r_s;
  Stage2dRealFn stage2d_fwd_r_d;
  Stage2dRealFn stage2d_bwd_r_s;
  Stage2dRealFn stage2d_bwd_r_d;
  PrimRealExecFn prim_bwd_r_s;
  PrimRealExecFn prim_fwd_r_s;
  PrimRealExecFn prim_bwd_r_d;
  PrimRealExecFn prim_fwd_r_d;
  int64_t max_length;
  void* spec_c_s;
  void* spec_c_d;
  void* spec_split_s;
  void* spec_split_d;
  void* spec_r_s;
  void* spec_r_d;
  int64_t work_size;
  int64_t workspace_size;
  int32_t user_threads;
  int32_t threads_used;
  int32_t thread_limit;
  uint32_t option_flags;
  int32_t real_codelet_flag;
  void* huge_plan;
  DescriptorFn huge_release_fn;
  int32_t thread_slot0;
};

// Marks a descriptor uncommitted without releasing its backend: compute
// entries cleared, direct 1-D flag cleared, commit status 31.
void desc_mark_uncommitted(Descriptor* d);

// The number of data pointers a compute call takes: 1 in place and 2 out of
// place; split complex storage takes a real and an imaginary array per side.
int32_t desc_data_pointer_count(const Descriptor* d);

// True for a non-null pointer to a live descriptor (tag word "DFT").
bool desc_is_tagged(const Descriptor* d);

// Whether the scales are one of the standard pairs for the first length n:
// none (flag 8), forward by 1/n (1), backward by 1/n (2), both by 1/sqrt(n)
// (4). Returns 1 and stores the flag (where `flag` is not null) for such a
// pair, else 0.
int32_t desc_classify_scales(const Descriptor* d, int32_t* flag);

}  // namespace pelx
