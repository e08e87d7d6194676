// The complex 2-D executes: one two-dimensional transform, rows first (the
// first committed dimension), then columns, each through its node's 1-D
// compute (one copy per level). Rows are gathered into a page-aligned buffer
// unless they can run where they lie; columns go through the blocked batch
// transform, or one at a time.
#include "src/drivers/exec_2d_complex.h"

#include "src/copy/copy_api.h"
#include "src/drivers/md_api.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The SSE levels look at the cache size and, in place in double precision,
// at whether the row node runs a spec; the AVX-class levels only at strides.
constexpr bool kSseGroup = PELX_FAMILY_SSE;

int64_t max_of(int64_t a, int64_t b) { return a > b ? a : b; }

// The choices of one call, from the level group's table.
struct Plan {
  int64_t buffer_elements;
  int32_t exponent;
  bool rows_direct;
  bool columns_blocked;
};

template <class T, bool InPlace>
Plan plan(const Descriptor* node, int64_t n1, int64_t n2, int64_t in_s1, int64_t out_s1) {
  constexpr bool kDouble = __is_same(T, double);
  constexpr int64_t kElement = 2 * sizeof(T);
  const bool unit = InPlace ? in_s1 == 1 : out_s1 == 1;
  const bool both_unit = in_s1 == 1 && out_s1 == 1;
  const uint64_t bytes = static_cast<uint64_t>(n1) * static_cast<uint64_t>(n2) * kElement;
  const bool n1_power_of_two = (static_cast<uint64_t>(n1) & (static_cast<uint64_t>(n1) - 1)) == 0;
  Plan p{};
  if constexpr (kSseGroup) {
    const uint64_t llc = static_cast<uint64_t>(node->threading->cache_size(0));
    const int64_t lanes = kDouble ? 4 : 8;
    p.buffer_elements = unit ? max_of(lanes * n2, n1) : max_of(n1, n2);
    if (kDouble && InPlace) {
      p.exponent = 2;
      p.rows_direct = node->uses_spec != 1 && in_s1 == 1 && bytes < llc;
      p.columns_blocked = in_s1 == 1;
    } else {
      p.exponent = kDouble ? (unit ? 2 : 3) : 3;
      p.rows_direct =
          InPlace ? (in_s1 == 1 && bytes < llc) : (both_unit && (!n1_power_of_two || bytes < llc));
      p.columns_blocked = true;
    }
  } else {
    const int64_t lanes = kDouble ? 8 : 16;
    // In place with unit strides the rows run where they lie, so the buffer
    // need not hold one.
    p.buffer_elements = unit ? (InPlace ? lanes * n2 : max_of(lanes * n2, n1)) : max_of(n1, n2);
    p.exponent = kDouble ? 3 : (unit ? 4 : 3);
    p.rows_direct = InPlace ? in_s1 == 1 : both_unit;
    p.columns_blocked = kDouble && InPlace ? in_s1 == 1 : true;
  }
  return p;
}

template <class T, bool InPlace>
int32_t exec_2d(void* in, void* out, int64_t in_s1, int64_t in_s2, int64_t out_s1, int64_t out_s2,
                DimComputeFn row, DimComputeFn col, Descriptor* node, void* work) {
  constexpr int64_t kElement = 2 * sizeof(T);
  const int64_t n1 = node->first_length;
  Descriptor* next = node->chain_next;
  const int64_t n2 = next->first_length;
  const Plan p = plan<T, InPlace>(node, n1, n2, in_s1, out_s1);
  void* buffer = svc_scratch_alloc(static_cast<uint64_t>(p.buffer_elements * kElement), 4096);
  if (buffer == nullptr) return PELX_STATUS_NO_MEMORY;

  auto at = [](void* base, int64_t elements) { return static_cast<char*>(base) + elements * kElement; };
  int32_t status = PELX_STATUS_OK;
  for (int64_t j = 0; j < n2 && status == PELX_STATUS_OK; ++j) {
    void* src = at(in, j * in_s2);
    void* dst = at(out, j * out_s2);
    if (p.rows_direct) {
      status = row(src, dst, node, work);
    } else {
      copy_gather_vectors<T>(n1, 1, buffer, 0, src, in_s1, 0);
      status = row(buffer, buffer, node, work);
      if (status == PELX_STATUS_OK) copy_scatter_vectors<T>(n1, 1, buffer, 0, dst, out_s1, 0);
    }
  }
  if (status == PELX_STATUS_OK && n2 > 1) {
    if (p.columns_blocked) {
      status = md_batch_blocked_ip<T>(out, out_s2, col, next, n1, out_s1, buffer, p.exponent, work);
    } else {
      for (int64_t i = 0; i < n1 && status == PELX_STATUS_OK; ++i) {
        void* column = at(out, i * out_s1);
        copy_gather_vectors<T>(n2, 1, buffer, 0, column, out_s2, 0);
        status = col(buffer, buffer, next, work);
        if (status == PELX_STATUS_OK) copy_scatter_vectors<T>(n2, 1, buffer, 0, column, out_s2, 0);
      }
    }
  }
  svc_scratch_free(buffer);
  return status;
}

}  // namespace

int32_t drv_exec_2d_ip_c_d(void* data, const int64_t* s1, const int64_t* s2, DimComputeFn row,
                           DimComputeFn col, Descriptor* node, void* work) {
  return exec_2d<double, true>(data, data, *s1, *s2, *s1, *s2, row, col, node, work);
}
int32_t drv_exec_2d_ip_c_s(void* data, const int64_t* s1, const int64_t* s2, DimComputeFn row,
                           DimComputeFn col, Descriptor* node, void* work) {
  return exec_2d<float, true>(data, data, *s1, *s2, *s1, *s2, row, col, node, work);
}
int32_t drv_exec_2d_oop_c_d(void* in, void* out, const int64_t* in_s1, const int64_t* in_s2,
                            const int64_t* out_s1, const int64_t* out_s2, DimComputeFn row, DimComputeFn col,
                            Descriptor* node, void* work) {
  return exec_2d<double, false>(in, out, *in_s1, *in_s2, *out_s1, *out_s2, row, col, node, work);
}
int32_t drv_exec_2d_oop_c_s(void* in, void* out, const int64_t* in_s1, const int64_t* in_s2,
                            const int64_t* out_s1, const int64_t* out_s2, DimComputeFn row, DimComputeFn col,
                            Descriptor* node, void* work) {
  return exec_2d<float, false>(in, out, *in_s1, *in_s2, *out_s1, *out_s2, row, col, node, work);
}

}  // namespace pelx::PELX_LEVEL_NS
