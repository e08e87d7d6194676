// The huge-length path of rank-1 complex transforms: a length N = n1 * n2
// computed as a four-step transform (length-n1 transforms down the columns
// of the data read as n1 rows of n2, the twiddle factors exp(-+2 pi i j k / N),
// length-n2 transforms along the rows, a transposed store). It serves lengths
// above the per-dimension limits and descriptors that avoid workspace.
//
// The plan record is shared by both precisions and every level; each level
// has its own copy of the functions (declared here for every level, so
// level-neutral code such as the white-box tests can name pelx::l5::
// huge_setup_d).
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/levels.h"
#include "src/service/lock.h"

namespace pelx {

// The set-up's answer for a prime length, which has no split.
inline constexpr int32_t PELX_HUGE_NO_SPLIT = 102;

// The plan of one node on the huge-length path (one per descriptor),
// allocated 64-byte aligned and owned by the node through huge_plan.
//
// Twiddle table: the quadratic-phase entries w[m] = exp(-2 pi i (m^2 mod 4N)
// / 4N) for m = 0 .. n1 + n2 - 1, complex values of the precision, preceded
// by M mirrored entries w[-m] = w[m] (M = 4 in double, 8 in single precision);
// `twiddles` addresses w[-M]. Since (j + k)^2 - (j - k)^2 = 4jk, the factor of
// row j and column k is w[k + j] * conj(w[|k - j|]) = exp(-2 pi i j k / N).
struct HugePlan {
  int64_t n1;            // the smaller factor: length of the column transforms
  int64_t n2;            // the larger factor: length of the row transforms
  int64_t ld1;           // column distance of the column buffers
  int64_t ld2;           // row distance of the work matrix and the row buffers
  Descriptor* col_desc;  // committed 1-D sub-descriptor of length n1
  Descriptor* row_desc;  // of length n2; the same object as col_desc when n1 = n2
  void* twiddles;        // the quadratic-phase table, from w[-M]
  int32_t avoid;         // 1: the node avoided workspace at set-up (no work matrix)
  SvcLock work_lock;     // guards work_busy
  SvcLock work_busy;     // 1 while a compute call holds `work`
  void* work;            // n1 x ld2 work matrix, 4096-byte aligned; null with `avoid`
};

}  // namespace pelx

#define PELX_DECLARE_HUGE_LEVEL(code)                                              \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                     \
    /* Builds the plan of node `node` of descriptor `d` and attaches it to         \
       node->huge_plan with node->huge_release_fn; 0 on success. Any other         \
       answer is a refusal (PELX_HUGE_NO_SPLIT for a prime length, 1 when          \
       memory runs out, else a sub-descriptor's status): the caller commits        \
       the node the ordinary way. */                                               \
    int32_t huge_setup_d(Descriptor* node, Descriptor* d);                         \
    int32_t huge_setup_s(Descriptor* node, Descriptor* d);                         \
    /* Releases node->huge_plan (nothing when it is null) and clears it. */        \
    void huge_release_d(Descriptor* node);                                         \
    void huge_release_s(Descriptor* node);                                         \
    /* The 1-D computes of a node with a plan: (in, out, node, unused work). */    \
    int32_t huge_compute_fwd_d(void* in, void* out, Descriptor* node, void* work); \
    int32_t huge_compute_bwd_d(void* in, void* out, Descriptor* node, void* work); \
    int32_t huge_compute_fwd_s(void* in, void* out, Descriptor* node, void* work); \
    int32_t huge_compute_bwd_s(void* in, void* out, Descriptor* node, void* work); \
    /* The smallest i counted up from the truncated floating square root of        \
       x with i * i >= x, never above 2^32 - 1. */                                 \
    int64_t huge_ceil_sqrt(int64_t x);                                             \
    /* The split of length n (log2_n its recorded floor of log2): n1 <= n2,        \
       n1 * n2 = n. False, with nothing written, for a prime n. */                 \
    bool huge_split(int64_t n, int64_t log2_n, int64_t* n1, int64_t* n2);          \
    /* The padded distance of a column or row of n complex values: the             \
       smallest odd multiple of 4 (double) or 8 (single) elements not below n. */  \
    int64_t huge_padded_d(int64_t n);                                              \
    int64_t huge_padded_s(int64_t n);                                              \
    /* The node's part of a route description: the split, the route and the        \
       sub-descriptors' routes. */                                                 \
    void huge_describe(const Descriptor* node, RouteText* text);                   \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_HUGE_LEVEL)
#undef PELX_DECLARE_HUGE_LEVEL
