// The layout of each level's spec records, measured by a check object
// compiled once per level (prim_record_layout_checks.cpp). The primitive
// layer's white-box tests read every level's specs through level 0's
// declaration of the records; comparing each level's measurement with that
// declaration makes the shared layout a checked fact.
#pragma once

#include <stdint.h>

#include "src/level/levels.h"

// The fields of each record, in declaration order (X(field)), and the record
// kinds in a fixed order.
// clang-format off
#define PELX_TEST_MR_STAGE_FIELDS(X) X(radix) X(sub_length) X(stride) X(count) X(trig_table) X(twiddles)
#define PELX_TEST_DFT_SPEC_FIELDS(X)                                                                     \
  X(kind) X(length) X(scale_fwd) X(scale_bwd) X(scale) X(hint) X(work_size) X(pow2_flag) X(real_mr_flag) \
  X(bluestein_length) X(direct_table) X(real_fwd_twiddles) X(real_bwd_twiddles) X(chirp) X(chirp_filter) \
  X(pow2_spec) X(bluestein_spec) X(mr_flag) X(deepest_stage) X(perm) X(stages)
#define PELX_TEST_POW2_SPEC_FIELDS(X)                                                                \
  X(kind) X(order) X(fwd_scaled) X(bwd_scaled) X(scale) X(hint) X(work_size) X(owns_block) X(block) \
  X(bitrev_table) X(incache_twiddles) X(real_fwd_twiddles) X(real_bwd_twiddles) X(level_twiddles)   \
  X(level_fft_twiddles)
#define PELX_TEST_RECORD_KINDS(X)                                                           \
  X(PRIM_KIND_P2_C_S) X(PRIM_KIND_P2_SPLIT_S) X(PRIM_KIND_P2_R_S) X(PRIM_KIND_P2_C_D)       \
  X(PRIM_KIND_P2_SPLIT_D) X(PRIM_KIND_P2_R_D) X(PRIM_KIND_DFT_C_S) X(PRIM_KIND_DFT_SPLIT_S) \
  X(PRIM_KIND_DFT_R_S) X(PRIM_KIND_DFT_C_D) X(PRIM_KIND_DFT_SPLIT_D) X(PRIM_KIND_DFT_R_D)
// clang-format on

// Writes into words (up to capacity; *count words written) the size, the
// alignment and the field offsets of every record of the namespace ns, both
// precisions, then the kind codes: the check objects measure their level
// with it, the tests their view of the records.
#define PELX_TEST_PUT(value) \
  if (*count < capacity) words[(*count)++] = static_cast<int64_t>(value);
#define PELX_TEST_PUT_OFFSET(field) PELX_TEST_PUT(__builtin_offsetof(Record, field))
#define PELX_TEST_PUT_RECORD(Type, FIELDS) \
  {                                        \
    using Record = Type;                   \
    PELX_TEST_PUT(sizeof(Record))          \
    PELX_TEST_PUT(alignof(Record))         \
    FIELDS(PELX_TEST_PUT_OFFSET)           \
  }
#define PELX_TEST_RECORD_LAYOUT(ns)                                       \
  do {                                                                    \
    using namespace ns;                                                   \
    PELX_TEST_PUT_RECORD(PrimMrStageT<double>, PELX_TEST_MR_STAGE_FIELDS) \
    PELX_TEST_PUT_RECORD(PrimMrStageT<float>, PELX_TEST_MR_STAGE_FIELDS)  \
    PELX_TEST_PUT_RECORD(PrimDftSpec, PELX_TEST_DFT_SPEC_FIELDS)          \
    PELX_TEST_PUT_RECORD(PrimDftSpecS, PELX_TEST_DFT_SPEC_FIELDS)         \
    PELX_TEST_PUT_RECORD(Pow2Spec, PELX_TEST_POW2_SPEC_FIELDS)            \
    PELX_TEST_PUT_RECORD(Pow2SpecS, PELX_TEST_POW2_SPEC_FIELDS)           \
    PELX_TEST_RECORD_KINDS(PELX_TEST_PUT)                                 \
  } while (0)

// The level's measurement: returns the number of words written.
#define PELX_DECLARE_RECORD_LAYOUT_CHECKS(code)                        \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                         \
    int32_t prim_test_record_layout(int64_t* words, int32_t capacity); \
  }
PELX_FOR_EACH_LEVEL(PELX_DECLARE_RECORD_LAYOUT_CHECKS)
#undef PELX_DECLARE_RECORD_LAYOUT_CHECKS
