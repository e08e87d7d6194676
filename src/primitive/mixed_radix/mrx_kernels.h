// The pass kernels of the mixed-radix engine (per-level header): their call
// types, the twiddle-table forms the plan builder writes for them, and the
// order of the work array they read and write.
//
// Work array: N complex values. At the AVX-512 levels it is interleaved
// {re, im}. At the 128/256-bit levels, in double precision, it is
// interleaved for odd N and, for even N, in PairSplitBlock order: the two
// consecutive values k, k+1 (k even) as {re k, re k+1, im k, im k+1} in 32
// bytes; in single precision it is interleaved unless N is a multiple of 4,
// and then in QuadSplitBlock order: values k .. k+3 (k a multiple of 4) as
// their four real parts, then their four imaginary parts, in 32 bytes.
//
// Every kernel exists in both precisions under one name (a template over the
// element type, instantiated for double and float).
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/mixed_radix/level_api.h"
#ifndef NDEBUG
#include <cstdio>

#include "src/service/lock.h"
#include "src/service/stdio.h"
#endif

namespace pelx::PELX_LEVEL_NS {

// The work-array order of each precision: a block of `width` consecutive
// complex values is held as their `width` real parts, then their `width`
// imaginary parts, wherever the leg distance (or a first pass's radix) is a
// multiple of the width; otherwise, and wherever the width is 1, the values
// are interleaved. Double precision: PairSplitBlocks (width 2) at the
// 128/256-bit levels. Single precision: QuadSplitBlocks (width 4) there. The
// AVX-512 levels are interleaved in both precisions.
template <class T>
struct MrxPrec;
template <>
struct MrxPrec<double> {
  static constexpr int64_t kWidth = !PELX_FAMILY_AVX512 ? 2 : 1;
  // Blocks above this many points run depth first.
  static constexpr int64_t kIterativeLimit = PELX_FAMILY_AVX512 ? 2000 : 500;
};
template <>
struct MrxPrec<float> {
  static constexpr int64_t kWidth = !PELX_FAMILY_AVX512 ? 4 : 1;
  static constexpr int64_t kIterativeLimit = 2000;
};

// The block width of the work array for leg distance (or first-pass radix) m.
template <class T>
constexpr int64_t mrx_layout_width(int64_t m) {
  return m % MrxPrec<T>::kWidth == 0 ? MrxPrec<T>::kWidth : 1;
}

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
  // Single precision:
  QuadSplit,                  // column quads (4t .. 4t+3), q = 1 .. R-1, QuadSplitBlocks
  QuadSplitQ0,                // the same with q = 0 .. R-1
  Pairs,                      // column pairs (2t, 2t+1) interleaved, q = 1 .. R-1
  SkipFirstPairsInterleaved,  // column 0 not stored; pairs (2t+1, 2t+2) interleaved
  EightColumn,                // 64-byte rows of eight columns, q = 1 .. R-1, zero-filled
};

// The form of a stage of radix r and leg distance m: `real_plan` for plans of
// the real-data engine of odd lengths.
template <class T = double>
constexpr MrxTwiddleForm mrx_twiddle_form(int32_t r, int64_t m, bool real_plan) {
  if constexpr (sizeof(T) == 4) {
    if (PELX_FAMILY_AVX512) {
      if (real_plan) {
        if (r == 3 || r == 5) return MrxTwiddleForm::EightColumn;
        return r <= 13 ? MrxTwiddleForm::PerColumn : MrxTwiddleForm::PerColumnQ0;
      }
      return r <= 16 ? MrxTwiddleForm::EightColumn : MrxTwiddleForm::PerColumnQ0;
    }
    if (r > 13) return m % 4 == 0 ? MrxTwiddleForm::QuadSplitQ0 : MrxTwiddleForm::PerColumnQ0;
    if (m % 4 == 0) return MrxTwiddleForm::QuadSplit;
    if (m % 2 == 0) return MrxTwiddleForm::Pairs;
    return real_plan ? MrxTwiddleForm::PerColumn : MrxTwiddleForm::SkipFirstPairsInterleaved;
  } else {
    if (PELX_FAMILY_AVX512) {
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
    if (PELX_FAMILY_SSE && !real_plan && (r == 3 || r == 5)) return MrxTwiddleForm::SkipFirstPairs;
    return MrxTwiddleForm::PerColumn;
  }
}

// Bytes of a stage's twiddle table (64-bit: never wraps for plan sizes).
template <class T = double>
constexpr int64_t mrx_twiddle_bytes(MrxTwiddleForm form, int64_t r, int64_t m) {
  if (form == MrxTwiddleForm::FourColumn) return r * 64 * ((m + 7) / 4);
  if (form == MrxTwiddleForm::EightColumn) return r * 64 * ((m + 7) / 8);
  return r * m * 2 * static_cast<int64_t>(sizeof(T));
}

// Whether a form stores branch q = 0, and whether it stores column j.
constexpr bool mrx_twiddle_has_q0(MrxTwiddleForm form) {
  return form == MrxTwiddleForm::PerColumnQ0 || form == MrxTwiddleForm::PairSplitQ0 ||
         form == MrxTwiddleForm::QuadSplitQ0;
}
constexpr bool mrx_twiddle_has_column(MrxTwiddleForm form, int64_t j) {
  return j != 0 ||
         (form != MrxTwiddleForm::SkipFirstPairs && form != MrxTwiddleForm::SkipFirstPairsInterleaved);
}

// Position, in elements of the table's type, of the real part of tw(j, q) in
// a table of the form, and the distance of its imaginary part. Column 0 of
// the SkipFirst forms and branch 0 of the forms without q = 0 are not stored
// (they are 1).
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
    case MrxTwiddleForm::QuadSplit:
      *im_step = 4;
      return 8 * ((j >> 2) * (r - 1) + q - 1) + (j & 3);
    case MrxTwiddleForm::QuadSplitQ0:
      *im_step = 4;
      return 8 * ((j >> 2) * r + q) + (j & 3);
    case MrxTwiddleForm::Pairs:
      return 2 * (2 * ((j >> 1) * (r - 1) + q - 1) + (j & 1));
    case MrxTwiddleForm::SkipFirstPairsInterleaved: {
      const int64_t odd = j - ((j - 1) & 1);  // the odd column of j's pair
      return 2 * ((r - 1) * odd + 2 * (q - 1) + (j - odd));
    }
    case MrxTwiddleForm::EightColumn:
      return 2 * ((j >> 3) * 8 * (r - 1) + 8 * (q - 1) + (j & 7));
  }
  return 0;
}

// ---- kernel types (strides, offsets, leg distances in elements) ----
//
// Each kernel exists for double and for float data under one name.

template <class T>
using MrxFirstPassFnT = void (*)(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups,
                                 const int32_t* perm);
template <class T>
using MrxTwiddlePassFnT = void (*)(const T* in, T* out, int32_t m, int32_t count, const T* twiddles);
template <class T>
using MrxSplitFirstPassFnT = void (*)(const T* re_in, const T* im_in, int32_t stride, T* out, int32_t l,
                                      int32_t ngroups, const int32_t* perm);
template <class T>
using MrxSplitLastPassFnT = void (*)(const T* in, T* re_out, T* im_out, int32_t m, const T* twiddles);
template <class T>
using MrxGenericFirstPassFnT = void (*)(const T* in, int32_t stride, T* out, int32_t r, int32_t l,
                                        const void* trig, T* scratch);
template <class T>
using MrxGenericTwiddlePassFnT = void (*)(const T* in, T* out, int32_t r, int32_t m, const void* trig,
                                          const T* twiddles, T* scratch);
template <class T>
using MrxGenericSplitFirstPassFnT = void (*)(const T* re_in, const T* im_in, int32_t stride, T* out,
                                             int32_t r, int32_t l, const void* trig, T* scratch);
template <class T>
using MrxGenericSplitLastPassFnT = void (*)(const T* in, T* re_out, T* im_out, int32_t r, int32_t m,
                                            const void* trig, const T* twiddles, T* scratch);

using MrxFirstPassFn = MrxFirstPassFnT<double>;
using MrxTwiddlePassFn = MrxTwiddlePassFnT<double>;
using MrxGenericFirstPassFn = MrxGenericFirstPassFnT<double>;
using MrxGenericTwiddlePassFn = MrxGenericTwiddlePassFnT<double>;
using MrxSplitFirstPassFn = MrxSplitFirstPassFnT<double>;
using MrxSplitLastPassFn = MrxSplitLastPassFnT<double>;
using MrxGenericSplitFirstPassFn = MrxGenericSplitFirstPassFnT<double>;
using MrxGenericSplitLastPassFn = MrxGenericSplitLastPassFnT<double>;

// ---- the kernels ----
//
// The dedicated kernels of radix R, forward and backward, with the call
// types above. A level has them for the radices its definitions instantiate;
// the drivers pick them by radix (mrx_drivers.cpp).
// MrxFirstPass<T, R> (declared for every level in level_api.h): the first
// passes, l butterflies per group, ngroups groups at the offsets perm.
// MrxTwiddlePass<T, R> (declared there too): the twiddle passes, count
// blocks of R*m values. MrxSplitFirstPass<T, R> (there too): the split-storage
// first passes (mrx_split_first_passes.cpp).
// At the 128/256-bit levels the passes of radices 2, 3, 4, 5, 7, 11 and 13
// are vector kernels of their own (mrx_twiddle_passes.cpp), at the AVX-512
// levels those of radices 2 to 8, 11 and 13 (mrx_twiddle_passes_512.cpp) and
// 9, 10, 12, 14, 15 and 16 (mrx_twiddle_composite_512.cpp).
#define PELX_MRX_VECTOR_TWIDDLE_PASS(T, R)                                                          \
  template <>                                                                                       \
  void MrxTwiddlePass<T, R>::fwd(const T* in, T* out, int32_t m, int32_t count, const T* twiddles); \
  template <>                                                                                       \
  void MrxTwiddlePass<T, R>::bwd(const T* in, T* out, int32_t m, int32_t count, const T* twiddles);
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 2)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 2)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 3)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 3)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 4)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 4)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 5)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 5)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 7)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 7)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 11)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 11)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 13)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 13)
#if PELX_FAMILY_AVX512
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 6)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 6)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 8)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 8)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 9)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 9)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 10)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 10)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 12)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 12)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 14)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 14)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 15)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 15)
PELX_MRX_VECTOR_TWIDDLE_PASS(double, 16)
PELX_MRX_VECTOR_TWIDDLE_PASS(float, 16)
#endif
#undef PELX_MRX_VECTOR_TWIDDLE_PASS
// At the AVX-512 levels every dedicated first pass (radices 3, 5, 6, 7, 8, 9,
// 11, 12, 13, 14 and 16) is a vector kernel of its own
// (mrx_first_passes_512.cpp).
#if PELX_FAMILY_AVX512
#define PELX_MRX_VECTOR_FIRST_PASS(T, R)                                                        \
  template <>                                                                                   \
  void MrxFirstPass<T, R>::fwd(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups, \
                               const int32_t* perm);                                            \
  template <>                                                                                   \
  void MrxFirstPass<T, R>::bwd(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups, \
                               const int32_t* perm);
PELX_MRX_VECTOR_FIRST_PASS(double, 3)
PELX_MRX_VECTOR_FIRST_PASS(float, 3)
PELX_MRX_VECTOR_FIRST_PASS(double, 5)
PELX_MRX_VECTOR_FIRST_PASS(float, 5)
PELX_MRX_VECTOR_FIRST_PASS(double, 6)
PELX_MRX_VECTOR_FIRST_PASS(float, 6)
PELX_MRX_VECTOR_FIRST_PASS(double, 7)
PELX_MRX_VECTOR_FIRST_PASS(float, 7)
PELX_MRX_VECTOR_FIRST_PASS(double, 8)
PELX_MRX_VECTOR_FIRST_PASS(float, 8)
PELX_MRX_VECTOR_FIRST_PASS(double, 9)
PELX_MRX_VECTOR_FIRST_PASS(float, 9)
PELX_MRX_VECTOR_FIRST_PASS(double, 11)
PELX_MRX_VECTOR_FIRST_PASS(float, 11)
PELX_MRX_VECTOR_FIRST_PASS(double, 12)
PELX_MRX_VECTOR_FIRST_PASS(float, 12)
PELX_MRX_VECTOR_FIRST_PASS(double, 13)
PELX_MRX_VECTOR_FIRST_PASS(float, 13)
PELX_MRX_VECTOR_FIRST_PASS(double, 14)
PELX_MRX_VECTOR_FIRST_PASS(float, 14)
PELX_MRX_VECTOR_FIRST_PASS(double, 16)
PELX_MRX_VECTOR_FIRST_PASS(float, 16)
#undef PELX_MRX_VECTOR_FIRST_PASS
#endif
// MrxSplitLastPass<T, R> (declared in level_api.h): the split-storage last
// passes, one block of R*m values to two arrays.
// The split last passes of radices 2, 3, 4, 5, 7, 11 and 13 are vector
// kernels of their own at every level (mrx_twiddle_passes.cpp, mrx_twiddle_passes_512.cpp).
#define PELX_MRX_VECTOR_SPLIT_LAST_PASS(T, R)                                                        \
  template <>                                                                                        \
  void MrxSplitLastPass<T, R>::fwd(const T* in, T* re_out, T* im_out, int32_t m, const T* twiddles); \
  template <>                                                                                        \
  void MrxSplitLastPass<T, R>::bwd(const T* in, T* re_out, T* im_out, int32_t m, const T* twiddles);
PELX_MRX_VECTOR_SPLIT_LAST_PASS(double, 2)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(float, 2)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(double, 3)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(float, 3)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(double, 4)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(float, 4)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(double, 5)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(float, 5)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(double, 7)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(float, 7)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(double, 11)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(float, 11)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(double, 13)
PELX_MRX_VECTOR_SPLIT_LAST_PASS(float, 13)
#undef PELX_MRX_VECTOR_SPLIT_LAST_PASS

// The generic-radix kernels (radix r, its MrxTrigTable from the plan),
// MrxGenericFirstPass, MrxGenericTwiddlePass, MrxGenericSplitFirstPass and
// MrxGenericSplitLastPass, are declared for every level in level_api.h.

// Every generic kernel calls this first with its trig table. The plan
// builder gives a table to each radix its plans leave to the generic kernels
// (the odd ones from 15 up), so a missing one means a plan the builder did
// not make, such as a plan of another storage form: with checks compiled in
// (NDEBUG not defined) the kernel says so and ends the process instead of
// reading through null; otherwise nothing is checked.
inline void mrx_require_trig_table([[maybe_unused]] const void* trig, [[maybe_unused]] int32_t r,
                                   [[maybe_unused]] const char* kernel) {
#ifndef NDEBUG
  if (trig == nullptr) {
    svc_fprintf(stderr, "pelx: %s of radix %d called without its trig table\n", kernel, r);
    svc_terminate(1);
  }
#endif
}

// The drivers never give a first pass fewer than one butterfly per group or
// fewer than one group: with checks compiled in (NDEBUG not defined), a
// first pass of radix r that gets such counts says so and ends the process.
inline void mrx_require_counts([[maybe_unused]] int32_t r, [[maybe_unused]] int32_t l,
                               [[maybe_unused]] int32_t ngroups) {
#ifndef NDEBUG
  if (l < 1 || ngroups < 1) {
    svc_fprintf(stderr, "pelx: first pass of radix %d called with %d butterflies per group and %d groups\n",
                r, l, ngroups);
    svc_terminate(1);
  }
#endif
}

// The drivers never pass a twiddle pass a negative block count: with checks
// compiled in (NDEBUG not defined) a pass of radix r given one says so and
// ends the process.
inline void mrx_require_block_count([[maybe_unused]] int r, [[maybe_unused]] int32_t count) {
#ifndef NDEBUG
  if (count < 0) {
    svc_fprintf(stderr, "pelx: twiddle pass of radix %d called with %d blocks\n", r, count);
    svc_terminate(1);
  }
#endif
}

// mrx_interleave_quads_s, the single-precision drivers' conversion after a
// generic last pass (128/256-bit levels), is declared in level_api.h.

// ---- the drivers' recursive stage functions ----

// The sub-transform rooted at depth k (1 <= k <= deepest stage) of the input
// at `in` (interleaved, or the two split arrays) into its places of the work
// array at `out`; `scratch` is the generic kernels' area.
void prim_mr_stage_c_fwd(const PrimDftSpecS* spec, const float* in, float* out, int32_t k, float* scratch);
void prim_mr_stage_c_bwd(const PrimDftSpecS* spec, const float* in, float* out, int32_t k, float* scratch);
void prim_mr_stage_split_fwd(const PrimDftSpecS* spec, const float* re_in, const float* im_in, float* out,
                             int32_t k, float* scratch);
void prim_mr_stage_split_bwd(const PrimDftSpecS* spec, const float* re_in, const float* im_in, float* out,
                             int32_t k, float* scratch);
void prim_mr_stage_c_fwd(const PrimDftSpec* spec, const double* in, double* out, int32_t k, double* scratch);
void prim_mr_stage_c_bwd(const PrimDftSpec* spec, const double* in, double* out, int32_t k, double* scratch);
void prim_mr_stage_split_fwd(const PrimDftSpec* spec, const double* re_in, const double* im_in, double* out,
                             int32_t k, double* scratch);
void prim_mr_stage_split_bwd(const PrimDftSpec* spec, const double* re_in, const double* im_in, double* out,
                             int32_t k, double* scratch);

}  // namespace pelx::PELX_LEVEL_NS
