// Compile-time checks of the out-of-cache split of one level (compiled once
// per level, the AVX-512 levels included): the worked byte counts of
// pow2_large_tables_cases.h, and the consistency of the level's split table
// over every order it takes out of cache. Nothing here
// runs; a fault stops the build with the index of the first failing case.
#include "src/primitive/pow2/pow2_split.h"
#include "tests/primitive/pow2/pow2_large_tables_cases.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

namespace cases = ::pelx::test::pow2_large;

// Index of the first worked case of this level whose counts differ; -1: none.
constexpr int first_wrong_case() {
  int i = 0;
  for (const cases::SizeCase& c : cases::kSizeCases) {
    if (c.level == PELX_LEVEL) {
      const Pow2LargeSizes s =
          c.single ? pow2_large_sizes<float>(c.order) : pow2_large_sizes<double>(c.order);
      if (s.table_bytes != c.table_bytes || s.scratch_bytes != c.scratch_bytes ||
          s.work_bytes != c.work_bytes) {
        return i;
      }
    }
    ++i;
  }
  return -1;
}
static_assert(first_wrong_case() == -1, "a worked byte count of this level differs");

// The order range, the refusal next to it, and over the range: counts that
// are positive multiples of 64 (work) within 32 bits, no scratch at the
// 128/256-bit levels, at most two split levels whose inner orders have
// table entries, and column blocks that split into whole vector groups of
// whole columns.
template <class T>
constexpr int first_bad_order() {
  const Pow2LargeLevel& lv = kPow2Large<T>;
  const Pow2SplitTable& st = kPow2Split<T>;
  const cases::OrderRange want = cases::order_range(PELX_LEVEL, sizeof(T) == 4);
  if (lv.first_order != want.first || lv.largest_order != want.largest) return 0;
  if (lv.first_order != lv.leaf_limit + 1 || lv.elem_bytes != 2 * static_cast<int32_t>(sizeof(T))) return 0;
  const int32_t outside[2] = {lv.first_order - 1, lv.largest_order + 1};
  for (int32_t o : outside) {
    const Pow2LargeSizes s = pow2_large_sizes<T>(o), l = pow2_level_sizes<T>(o);
    if (s.table_bytes != -1 || s.scratch_bytes != -1 || s.work_bytes != -1 || l.table_bytes != -1) return o;
  }
  for (int32_t o = lv.first_order; o <= lv.largest_order; ++o) {
    const Pow2LargeSizes s = pow2_large_sizes<T>(o);
    if (s.table_bytes <= 0 || s.table_bytes > INT32_MAX || s.work_bytes <= 0 || s.work_bytes % 64 != 0 ||
        s.work_bytes > INT32_MAX || s.scratch_bytes < 0 || s.scratch_bytes > INT32_MAX) {
      return o;
    }
    if (!kPow2LargeWide && s.scratch_bytes != 0) return o;
    const int32_t t = st.split_bits[o], d = o - t;
    if (t < 4 || d < 6) return o;
    if (d > lv.leaf_limit && (st.split_bits[d] == 0 || d - st.split_bits[d] > lv.leaf_limit)) return o;
    if (!kPow2LargeWide) {
      const int32_t vector = kVectorBytes / static_cast<int32_t>(sizeof(T));
      const int32_t cols = st.block_log2[o] - t;
      if (cols < 0 || (1 << cols) % vector != 0 || cols > d) return o;
    }
  }
  return -1;
}
static_assert(first_bad_order<double>() == -1, "the double split of this level is inconsistent");
static_assert(first_bad_order<float>() == -1, "the single split of this level is inconsistent");

}  // namespace

}  // namespace pelx::PELX_LEVEL_NS
