// The pass kernels of the mixed-radix engine (per-level header): their call
// types, the twiddle-table forms the plan builder writes for them, and the
// order of the work array they read and write.
//
// Work array: N complex values. At the AVX-512 levels it is interleaved
// {re, im}. At the 128/256-bit levels it is interleaved for odd N and, for
// even N, in PairSplitBlock order: the two consecutive values k, k+1 (k even)
// as {re k, re k+1, im k, im k+1} in 32 bytes.
#pragma once

#include <stdint.h>

#include "src/simd/level.h"

namespace pelx::PELX_LEVEL_NS {

// Whether the work array is PairSplitBlock-ordered wherever the leg distance
// (or a first pass's radix) is even.
inline constexpr bool kMrxPairSplit = PELX_LEVEL < 6;

// ---- twiddle-table forms ----
//
// tw(j, q) = exp(-2*pi*i*j*q / (R*m)) for column j < m and branch q < R.
enum class MrxTwiddleForm : int32_t {
  PerColumn,       // column j at complex slot j*(R-1), q = 1 .. R-1
  PerColumnQ0,     // column j at complex slot j*R, q = 0 .. R-1
  PairSplit,       // column pairs (2k, 2k+1), q = 1 .. R-1, PairSplitBlocks
  PairSplitQ0,     // the same with q = 0 .. R-1
  FourColumn,      // 64-byte rows of four columns, q = 1 .. R-1, zero-filled
  SkipFirstPairs,  // column 0 not stored; pairs (2k+1, 2k+2) from slot R-1
};

// The form of a stage of radix r and leg distance m: `real_plan` for plans of
// the real-data engine of odd lengths.
constexpr MrxTwiddleForm mrx_twiddle_form(int32_t r, int64_t m, bool real_plan) {
  if (PELX_LEVEL >= 6) {
    if (real_plan) {
      if (r == 3 || r == 5) return MrxTwiddleForm::FourColumn;
      return r <= 13 ? MrxTwiddleForm::PerColumn : MrxTwiddleForm::PerColumnQ0;
    }
    return r <= 16 ? MrxTwiddleForm::FourColumn : MrxTwiddleForm::PerColumnQ0;
  }
  const bool even = m % 2 == 0;
  if (r > 13) return even ? MrxTwiddleForm::PairSplitQ0 : MrxTwiddleForm::PerColumnQ0;
  if (even) return MrxTwiddleForm::PairSplit;
  // The SSE radix-3 and radix-5 kernels take column 0 of an odd leg distance
  // without twiddles.
  if (PELX_LEVEL <= 3 && !real_plan && (r == 3 || r == 5)) return MrxTwiddleForm::SkipFirstPairs;
  return MrxTwiddleForm::PerColumn;
}

// Bytes of a stage's twiddle table.
constexpr int64_t mrx_twiddle_bytes(MrxTwiddleForm form, int64_t r, int64_t m) {
  return form == MrxTwiddleForm::FourColumn ? r * 64 * ((m + 7) / 4) : r * m * 16;
}

// Position, in doubles, of the real part of tw(j, q) in a table of the form,
// and the distance of its imaginary part. Column 0 of SkipFirstPairs and
// branch 0 of the forms without q = 0 are not stored (they are 1).
inline int64_t mrx_twiddle_pos(MrxTwiddleForm form, int64_t r, int64_t j, int64_t q, int64_t* im_step) {
  *im_step = 1;
  switch (form) {
    case MrxTwiddleForm::PerColumn:
      return 2 * (j * (r - 1) + q - 1);
    case MrxTwiddleForm::PerColumnQ0:
      return 2 * (j * r + q);
    case MrxTwiddleForm::PairSplit:
      *im_step = 2;
      return 4 * ((j >> 1) * (r - 1) + q - 1) + (j & 1);
    case MrxTwiddleForm::PairSplitQ0:
      *im_step = 2;
      return 4 * ((j >> 1) * r + q) + (j & 1);
    case MrxTwiddleForm::FourColumn:
      return 2 * ((j >> 2) * 4 * (r - 1) + 4 * (q - 1) + (j & 3));
    case MrxTwiddleForm::SkipFirstPairs:
      *im_step = 2;
      return 2 * (r - 1) + 4 * (((j - 1) >> 1) * (r - 1) + q - 1) + ((j - 1) & 1);
  }
  return 0;
}

// ---- kernel types (strides, offsets, leg distances in elements) ----

using MrxFirstPassFn = void (*)(const double* in, int32_t stride, double* out, int32_t l, int32_t ngroups,
                                const int32_t* perm);
using MrxTwiddlePassFn = void (*)(const double* in, double* out, int32_t m, int32_t count,
                                  const double* twiddles);
using MrxGenericFirstPassFn = void (*)(const double* in, int32_t stride, double* out, int32_t r, int32_t l,
                                       const void* trig, double* scratch);
using MrxGenericTwiddlePassFn = void (*)(const double* in, double* out, int32_t r, int32_t m,
                                         const void* trig, const double* twiddles, double* scratch);
using MrxSplitFirstPassFn = void (*)(const double* re_in, const double* im_in, int32_t stride, double* out,
                                     int32_t l, int32_t ngroups, const int32_t* perm);
using MrxSplitLastPassFn = void (*)(const double* in, double* re_out, double* im_out, int32_t m,
                                    const double* twiddles);
using MrxGenericSplitFirstPassFn = void (*)(const double* re_in, const double* im_in, int32_t stride,
                                            double* out, int32_t r, int32_t l, const void* trig,
                                            double* scratch);
using MrxGenericSplitLastPassFn = void (*)(const double* in, double* re_out, double* im_out, int32_t r,
                                           int32_t m, const void* trig, const double* twiddles,
                                           double* scratch);

#define PELX_MRX_PAIR(name, type) \
  void name##_fwd type;           \
  void name##_bwd type;
#define PELX_MRX_FIRST(r) \
  PELX_MRX_PAIR(mrx_first_pass_r##r, (const double*, int32_t, double*, int32_t, int32_t, const int32_t*))
#define PELX_MRX_TWIDDLE(r) \
  PELX_MRX_PAIR(mrx_twiddle_pass_r##r, (const double*, double*, int32_t, int32_t, const double*))
#define PELX_MRX_SPLIT_FIRST(r)            \
  PELX_MRX_PAIR(mrx_split_first_pass_r##r, \
                (const double*, const double*, int32_t, double*, int32_t, int32_t, const int32_t*))
#define PELX_MRX_SPLIT_LAST(r) \
  PELX_MRX_PAIR(mrx_split_last_pass_r##r, (const double*, double*, double*, int32_t, const double*))

// First passes.
PELX_MRX_FIRST(3)
PELX_MRX_FIRST(5)
PELX_MRX_FIRST(6)
PELX_MRX_FIRST(7)
PELX_MRX_FIRST(8)
PELX_MRX_FIRST(11)
PELX_MRX_FIRST(13)
PELX_MRX_FIRST(16)
#if PELX_LEVEL >= 6
PELX_MRX_FIRST(9)
PELX_MRX_FIRST(12)
PELX_MRX_FIRST(14)
#else
PELX_MRX_FIRST(2)
PELX_MRX_FIRST(4)
#endif

// Twiddle passes.
PELX_MRX_TWIDDLE(2)
PELX_MRX_TWIDDLE(3)
PELX_MRX_TWIDDLE(4)
PELX_MRX_TWIDDLE(5)
PELX_MRX_TWIDDLE(7)
PELX_MRX_TWIDDLE(11)
PELX_MRX_TWIDDLE(13)
#if PELX_LEVEL >= 6
PELX_MRX_TWIDDLE(6)
PELX_MRX_TWIDDLE(8)
PELX_MRX_TWIDDLE(9)
PELX_MRX_TWIDDLE(10)
PELX_MRX_TWIDDLE(12)
PELX_MRX_TWIDDLE(14)
PELX_MRX_TWIDDLE(15)
PELX_MRX_TWIDDLE(16)
#endif

// Split first and last passes.
PELX_MRX_SPLIT_FIRST(3)
PELX_MRX_SPLIT_FIRST(5)
PELX_MRX_SPLIT_FIRST(7)
PELX_MRX_SPLIT_FIRST(11)
PELX_MRX_SPLIT_FIRST(13)
#if PELX_LEVEL < 6
PELX_MRX_SPLIT_FIRST(2)
PELX_MRX_SPLIT_FIRST(4)
PELX_MRX_SPLIT_FIRST(6)
PELX_MRX_SPLIT_FIRST(8)
PELX_MRX_SPLIT_FIRST(16)
#endif
PELX_MRX_SPLIT_LAST(2)
PELX_MRX_SPLIT_LAST(3)
PELX_MRX_SPLIT_LAST(4)
PELX_MRX_SPLIT_LAST(5)
PELX_MRX_SPLIT_LAST(7)
PELX_MRX_SPLIT_LAST(11)
PELX_MRX_SPLIT_LAST(13)

// Generic-radix kernels (radix r, its MrxTrigTable from the plan).
PELX_MRX_PAIR(mrx_first_pass_generic,
              (const double*, int32_t, double*, int32_t, int32_t, const void*, double*))
PELX_MRX_PAIR(mrx_twiddle_pass_generic,
              (const double*, double*, int32_t, int32_t, const void*, const double*, double*))
PELX_MRX_PAIR(mrx_split_first_pass_generic,
              (const double*, const double*, int32_t, double*, int32_t, int32_t, const void*, double*))
PELX_MRX_PAIR(mrx_split_last_pass_generic,
              (const double*, double*, double*, int32_t, int32_t, const void*, const double*, double*))

#undef PELX_MRX_SPLIT_LAST
#undef PELX_MRX_SPLIT_FIRST
#undef PELX_MRX_TWIDDLE
#undef PELX_MRX_FIRST
#undef PELX_MRX_PAIR

// ---- the drivers' recursive stage functions ----

// The sub-transform rooted at depth k (1 <= k <= deepest stage) of the input
// at `in` (interleaved, or the two split arrays) into its places of the work
// array at `out`; `scratch` is the generic kernels' area.
struct PrimDftSpec;
void prim_mr_stage_c_fwd_d(const PrimDftSpec* spec, const double* in, double* out, int32_t k,
                           double* scratch);
void prim_mr_stage_c_bwd_d(const PrimDftSpec* spec, const double* in, double* out, int32_t k,
                           double* scratch);
void prim_mr_stage_split_fwd_d(const PrimDftSpec* spec, const double* re_in, const double* im_in, double* out,
                               int32_t k, double* scratch);
void prim_mr_stage_split_bwd_d(const PrimDftSpec* spec, const double* re_in, const double* im_in, double* out,
                               int32_t k, double* scratch);

}  // namespace pelx::PELX_LEVEL_NS
