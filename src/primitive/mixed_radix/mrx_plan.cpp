// The mixed-radix plan (one copy per level): from the factor list the spec
// initialisation wrote, the final radix order, each stage's leg distance,
// stride and block count, the twiddle tables in the form this level's pass
// kernels read, the generic-radix tables, the first pass's group offsets and
// the work size. The drivers only read what is built here.
#include "src/primitive/mixed_radix/mrx_plan.h"

#include <stdint.h>
#include <string.h>

#include "src/primitive/mixed_radix/level_api.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"
#include "src/primitive/prim_spec.h"
#include "src/primitive/prim_tables.h"
#include "src/primitive/prim_vector.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The 128/256-bit kernels want the even factor in the first pass: a leading
// 2 or 4 absorbs the four after it (8, 16), unless it is a 6, and the
// leading even radix then changes place with the last one.
//
// In single precision the work array of a length divisible by 4 is held in
// QuadSplitBlocks, which needs every leg distance divisible by 4. A list
// that fused its 2 with a 3 into a 6 although 4s follow (6, 4, ...: the
// length is then divisible by 8) would give a first pass of 6 below 4s;
// such a list is taken apart into 8 (the 2 with the first 4) and 3, with the
// same number of records.
template <class T>
void reorder_radices(PrimDftSpecT<T>* spec) {
  PrimMrStageT<T>* st = spec->stages;
  int32_t d = spec->deepest_stage;
  if (MrxPrec<T>::kWidth == 4 && st[0].radix == 6 && st[1].radix == 4) {
    st[0].radix = 8;
    st[1].radix = 3;
  }
  int32_t r0 = st[0].radix;
  if (st[1].radix == 4 && r0 == 6) {
    st[0].radix = st[d + 1].radix;
    st[d + 1].radix = 6;
    return;
  }
  if (st[1].radix == 4 && d >= 1) {  // (never leaves fewer than two radices)
    st[0].radix = 4 * r0;
    for (int32_t i = 1; i <= d; ++i) st[i].radix = st[i + 1].radix;
    st[d + 1].radix = 0;
    spec->deepest_stage = --d;
    r0 = st[0].radix;
  }
  if (r0 == 2 || r0 == 4 || r0 == 6 || r0 == 8 || r0 == 16) {
    st[0].radix = st[d + 1].radix;
    st[d + 1].radix = r0;
  }
}

// Whether the drivers run a twiddle pass (or first pass) of radix r with the
// generic kernel: the radices without a dedicated kernel of the driver's
// storage (mrx_drivers.cpp picks them).
constexpr bool generic_twiddle_radix(int32_t r, bool split) {
  if (r == 2 || r == 3 || r == 4 || r == 5 || r == 7 || r == 11 || r == 13) return false;
  return !PELX_FAMILY_AVX512 || split || r > 16;
}
constexpr bool generic_first_radix(int32_t r, bool split) {
  if (r == 3 || r == 5 || r == 7 || r == 11 || r == 13) return false;
  if (PELX_FAMILY_AVX512) return split || !(r == 6 || r == 8 || r == 9 || r == 12 || r == 14 || r == 16);
  return !(r == 2 || r == 4 || r == 6 || r == 8 || r == 16);
}

// The generic kernels pair leg k with leg R-k, which covers every leg only
// for an odd R: with checks compiled in (NDEBUG not defined), a plan that
// would give them an even radix ends the process with a message. No plan
// does: the 128/256-bit lists move a 6 into the first pass and the split
// factorisations never make one.
template <class T>
void check_generic_radices([[maybe_unused]] const PrimDftSpecT<T>* spec) {
#ifndef NDEBUG
  const bool split = spec->kind == PRIM_KIND_DFT_SPLIT_D || spec->kind == PRIM_KIND_DFT_SPLIT_S;
  const int32_t d = spec->deepest_stage;
  for (int32_t i = 0; i <= d + 1; ++i) {
    const int32_t r = i <= d ? spec->stages[i].radix : spec->stages[d].sub_length;
    const bool generic = i <= d ? generic_twiddle_radix(r, split) : generic_first_radix(r, split);
    if (generic && r % 2 == 0) {
      svc_fprintf(stderr, "pelx: mixed-radix plan of length %d gives the even radix %d to a generic %s\n",
                  spec->length, r, i <= d ? "twiddle pass" : "first pass");
      svc_terminate(1);
    }
  }
#endif
}

// Fills the twiddle table of a stage: tw(j, q) = roots[j * q * step].
template <class T>
void fill_twiddles(T* tw, MrxTwiddleForm form, int64_t r, int64_t m, const T* roots, int64_t step) {
  const bool with_q0 = mrx_twiddle_has_q0(form);
  const int64_t first_column = mrx_twiddle_has_column(form, 0) ? 0 : 1;
  for (int64_t j = first_column; j < m; ++j) {
    for (int64_t q = with_q0 ? 0 : 1; q < r; ++q) {
      int64_t im_step = 1;
      const int64_t at = mrx_twiddle_pos(form, r, j, q, &im_step);
      const int64_t idx = j * q * step;
      tw[at] = roots[2 * idx];
      tw[at + im_step] = roots[2 * idx + 1];
    }
  }
}

// The plan of either precision.
template <class T>
int32_t mr_init(PrimDftSpecT<T>* spec, int32_t n, const T* roots, int32_t m_roots) {
  constexpr int64_t kLimit = MrxPrec<T>::kIterativeLimit;
  PrimMrStageT<T>* st = spec->stages;
  if (!kPrimWideLevel) reorder_radices(spec);
  const int32_t d = spec->deepest_stage;
  const bool real_plan = spec->real_mr_flag != 0;

  int64_t product = 1, rest = n;
  for (int32_t i = 0; i <= d; ++i) {
    st[i].stride = static_cast<int32_t>(product);
    product *= st[i].radix;
    rest /= st[i].radix;
    st[i].sub_length = static_cast<int32_t>(rest);
  }

  check_generic_radices(spec);

  const int64_t k_step = m_roots / n;
  int64_t count = 1, e = 0;
  void* last_table = nullptr;
  int32_t last_radix = 0;
  for (int32_t i = 0; i <= d; ++i) {
    const int32_t r = st[i].radix;
    const int64_t len = st[i].sub_length;
    st[i].count = static_cast<int32_t>(count);
    if (r % 2 == 1 && r >= 15) {
      if (last_table == nullptr || last_radix != r) {
        last_table = prim_make_direct_table(r, roots, m_roots);
        if (last_table == nullptr) return PRIM_STATUS_NO_MEMORY;
        last_radix = r;
      }
      st[i].trig_table = last_table;
      if (r > e) e = r;
    }
    if (i == d && len % 2 == 1 && len >= 15) {
      // The first pass's table; it does not become the last one built.
      void* table = last_table != nullptr && last_radix == len
                        ? last_table
                        : prim_make_direct_table(static_cast<int32_t>(len), roots, m_roots);
      if (table == nullptr) return PRIM_STATUS_NO_MEMORY;
      st[d + 1].trig_table = table;
      if (len > e) e = len;
    }
    const MrxTwiddleForm form = mrx_twiddle_form<T>(r, len, real_plan);
    const int64_t bytes = mrx_twiddle_bytes<T>(form, r, len);
    T* tw = static_cast<T*>(prim_malloc(bytes));
    if (tw == nullptr) return PRIM_STATUS_NO_MEMORY;
    if (form == MrxTwiddleForm::FourColumn || form == MrxTwiddleForm::EightColumn) {
      memset(tw, 0, static_cast<size_t>(bytes));
    }
    fill_twiddles(tw, form, r, len, roots, k_step * st[i].stride);
    // A generic pass over a blocked work array holds a whole block row of
    // its columns in the scratch area.
    const int64_t width = mrx_layout_width<T>(len);
    if (r > 13 && width > 1 && width * r > e) e = width * r;
    st[i].twiddles = tw;
    if (i == d) break;
    count = int64_t{r} * len > kLimit ? 1 : count * r;
  }

  // The work array of n values and the generic kernels' scratch of e, plus
  // two roundings up to 64 bytes; a size beyond 32 bits is refused.
  const int64_t work = (int64_t{n} + e) * 2 * static_cast<int64_t>(sizeof(T)) + 128;
  if (work > INT32_MAX) return PRIM_STATUS_NO_MEMORY;
  spec->work_size = static_cast<int32_t>(work);

  // Group offsets: the mixed-radix digit reversal of the group number over
  // the radices inside the iterative run, scaled by the radices above it.
  int32_t* perm = static_cast<int32_t*>(prim_malloc(4 * count));
  if (perm == nullptr) return PRIM_STATUS_NO_MEMORY;
  perm[0] = 0;
  int64_t size = 1;
  for (int32_t k = d - 1; k >= 0; --k) {
    const int32_t r = st[k].radix;
    if (size < count) {
      for (int64_t jj = r - 1; jj >= 0; --jj) {
        for (int64_t x = 0; x < size; ++x) perm[jj * size + x] = static_cast<int32_t>(r * perm[x] + jj);
      }
      size *= r;
    } else {
      for (int64_t x = 0; x < count; ++x) perm[x] *= r;
    }
  }
  spec->perm = perm;
  return PRIM_STATUS_OK;
}

}  // namespace

int32_t prim_mr_init(PrimDftSpec* spec, int32_t n, const double* roots, int32_t m_roots) {
  return mr_init<double>(spec, n, roots, m_roots);
}
int32_t prim_mr_init(PrimDftSpecS* spec, int32_t n, const float* roots, int32_t m_roots) {
  return mr_init<float>(spec, n, roots, m_roots);
}

}  // namespace pelx::PELX_LEVEL_NS
