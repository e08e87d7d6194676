// Per-level entry points of the in-cache power-of-two kernel tests: each
// level's copy builds the tables of an order the way the power-of-two specs
// do and calls that level's kernels. The level-neutral driver
// (pow2_incache_test.cpp) owns the data and compares the results.
#pragma once

#include <stdint.h>

#include "src/level/levels.h"

namespace pelx {

// The kernel families: storage and precision.
enum Pow2IncacheFamily : int32_t {
  kPow2IncacheComplexD = 0,
  kPow2IncacheSplitD = 1,
  kPow2IncacheComplexS = 2,
  kPow2IncacheSplitS = 3,
};

#define PELX_DECLARE_POW2_INCACHE_CHECKS(code)                                                               \
  namespace PELX_LEVEL_NAMESPACE(code) {                                                                     \
    /* Bytes of the table area of an order in one precision: the sine table of orders above 10, the          \
       bit-reversal table and the twiddle table. */                                                          \
    int64_t pow2_incache_check_table_bytes(int32_t order, int32_t single);                                   \
    /* Builds the tables of the order at area (64-byte aligned, table_bytes long); 0 on success, -1 when the \
       builders' layout does not fit the area (nothing past it is written then). */                          \
    int32_t pow2_incache_check_build(int32_t order, int32_t single, void* area, const void** twiddles,       \
                                     const int32_t** bitrev);                                                \
    /* Calls the family's kernel of the direction; src_im and dst_im are ignored by the complex families. */ \
    void pow2_incache_check_run(int32_t family, int32_t forward, const void* src_re, const void* src_im,     \
                                void* dst_re, void* dst_im, int64_t n, const void* twiddles,                 \
                                const int32_t* bitrev, void* work);                                          \
    /* Calls the family's row kernel of the out-of-cache transforms (levels with the vector engine) on n     \
       values in bit-reversed order at re (and im for the split families), in place; im and interleave are   \
       ignored where the family has none. -1 where the level has no row kernels. */                          \
    int32_t pow2_incache_check_row(int32_t family, int32_t forward, void* re, void* im, int64_t n,           \
                                   const void* twiddles, void* work, int32_t interleave);                    \
    /* One pass of the AVX-512 engine (-1 at the other levels): kind 0 the radix-8 pass, 1 the radix-4 pass  \
       (count groups in place), 2 the last radix-8 pass, 3 the last radix-4 pass (work into dst_re, or into  \
       dst_re and dst_im for the split families); twiddles: the pass's section, s: its stride. */            \
    int32_t pow2_incache_check_pass(int32_t family, int32_t forward, int32_t kind, void* work, void* dst_re, \
                                    void* dst_im, const void* twiddles, int64_t s, int64_t count);           \
  }
PELX_FOR_EACH_LEVEL(PELX_DECLARE_POW2_INCACHE_CHECKS)
#undef PELX_DECLARE_POW2_INCACHE_CHECKS

}  // namespace pelx
