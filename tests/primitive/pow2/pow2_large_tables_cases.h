// Worked byte counts of the out-of-cache power-of-two sizing, shared by the
// compile-time checks of every level (pow2_large_tables_checks.cpp) and the
// run-time test of every level (pow2_large_tables_test.cpp).
// Plain constant data: nothing here is emitted into a per-level object.
#pragma once

#include <stdint.h>

namespace pelx::test::pow2_large {

struct SizeCase {
  int level;
  bool single;
  int order;
  int64_t table_bytes, scratch_bytes, work_bytes;  // all -1: the order is refused
};

inline constexpr SizeCase kSizeCases[] = {
    // SSE2 and SSSE3 double; order 25 has two split levels (25 = 8 + 17, 17 = 6 + 11).
    {0, false, 17, 1212544, 0, 32768},
    {0, false, 18, 2164864, 0, 65536},
    {0, false, 19, 4328576, 0, 131072},
    {0, false, 21, 16917632, 0, 131072},
    {0, false, 25, 269649024, 0, 131072},
    {0, false, 27, 1078592640, 0, 131072},
    {2, false, 17, 1212544, 0, 32768},
    {2, false, 18, 2164864, 0, 65536},
    {2, false, 19, 4328576, 0, 131072},
    {2, false, 21, 16917632, 0, 131072},
    {2, false, 25, 269649024, 0, 131072},
    {2, false, 27, 1078592640, 0, 131072},
    // SSE4.2 double splits 8 bits at order 19.
    {3, false, 17, 1212544, 0, 32768},
    {3, false, 19, 4230272, 0, 131072},
    {3, false, 21, 16917632, 0, 131072},
    // AVX and AVX2 double.
    {4, false, 18, 2361472, 0, 262144},
    {4, false, 27, 1078985856, 0, 524288},
    {5, false, 18, 2361472, 0, 262144},
    {5, false, 27, 1078985856, 0, 524288},
    // SSE single: order 18 still has the bit-reversal table, 19 the first
    // swap-pair list.
    {0, true, 18, 1441920, 0, 131072},
    {0, true, 19, 2364032, 0, 262144},
    {0, true, 28, 1078235264, 0, 131072},
    {2, true, 18, 1441920, 0, 131072},
    {2, true, 19, 2364032, 0, 262144},
    {2, true, 28, 1078235264, 0, 131072},
    {3, true, 18, 1441920, 0, 131072},
    {3, true, 19, 2364032, 0, 262144},
    {3, true, 28, 1078235264, 0, 131072},
    // AVX and AVX2 single.
    {4, true, 19, 2364032, 0, 262144},
    {4, true, 28, 1078726784, 0, 524288},
    {5, true, 19, 2364032, 0, 262144},
    {5, true, 28, 1078726784, 0, 524288},
    // Server AVX-512 double (the many-core level's double transforms behave
    // alike); order 26 has two split levels. Order 27 would need 2285920512
    // table bytes, beyond 32 bits: it is refused, not wrapped.
    {7, false, 17, 2240704, 16704, 16384},
    {7, false, 21, 35786944, 16704, 131072},
    {7, false, 26, 1142968576, 50048, 32768},
    {7, false, 27, -1, -1, -1},
    {6, false, 17, 2240704, 16704, 16384},
    {6, false, 26, 1142968576, 50048, 32768},
    // Server and many-core AVX-512 single.
    {7, true, 18, 2369728, 8512, 8192},
    {7, true, 27, 1209016512, 33856, 1048576},
    {6, true, 18, 2369728, 8512, 8192},
    {6, true, 27, 1209016512, 33856, 1048576},
};

// First and largest out-of-cache order of a level and precision.
struct OrderRange {
  int first, largest;
};
constexpr OrderRange order_range(int level, bool single) {
  if (level >= 6) return single ? OrderRange{18, 27} : OrderRange{17, 26};
  if (level >= 4) return single ? OrderRange{19, 28} : OrderRange{18, 27};
  return single ? OrderRange{18, 28} : OrderRange{17, 27};
}

}  // namespace pelx::test::pow2_large
