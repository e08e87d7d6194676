// The records of the primitive FFT layer: the kind words of its specs, the
// DFT spec record (PrimDftSpec) with the stage records of its mixed-radix
// plan and the power-of-two spec record (Pow2Spec), each in both precisions.
//
// Level-neutral: a record has one layout at every level (nothing in it
// depends on the level's instruction sets or limits), so every level's code,
// and the tests that read the specs a level made, use these same types.
// Types only: no function is defined here, so no level's copy of code can
// leak into another's.
//
// Layout contract other code relies on: a spec starts on a 64-byte boundary
// (prim_malloc), and its first two 32-bit words are the kind and, for DFT
// specs, the length n. Code outside the layer reads a spec's record at the
// spec pointer rounded up to 64 bytes (prim_spec_words, prim_spec.h).
#pragma once

#include <stdint.h>

namespace pelx {

// ---- kind words ----

inline constexpr int32_t PRIM_KIND_P2_C_S = 4;
inline constexpr int32_t PRIM_KIND_P2_SPLIT_S = 5;
inline constexpr int32_t PRIM_KIND_P2_R_S = 6;
inline constexpr int32_t PRIM_KIND_P2_C_D = 7;
inline constexpr int32_t PRIM_KIND_P2_SPLIT_D = 8;
inline constexpr int32_t PRIM_KIND_P2_R_D = 9;
inline constexpr int32_t PRIM_KIND_DFT_C_S = 13;
inline constexpr int32_t PRIM_KIND_DFT_SPLIT_S = 14;
inline constexpr int32_t PRIM_KIND_DFT_R_S = 15;
inline constexpr int32_t PRIM_KIND_DFT_C_D = 16;
inline constexpr int32_t PRIM_KIND_DFT_SPLIT_D = 17;
inline constexpr int32_t PRIM_KIND_DFT_R_D = 18;

// ---- records ----

inline constexpr int32_t kPrimMaxStages = 20;  // stages of a mixed-radix plan

// The records come in two precisions with the same fields in the same
// order; T is the element type (double or float) of the scale and of every
// table a record points to.
struct PrimDftSpec;
struct PrimDftSpecS;
struct Pow2Spec;
struct Pow2SpecS;
template <class T>
struct PrimPrecRecords;
template <>
struct PrimPrecRecords<double> {
  using Dft = PrimDftSpec;
  using P2 = Pow2Spec;
};
template <>
struct PrimPrecRecords<float> {
  using Dft = PrimDftSpecS;
  using P2 = Pow2SpecS;
};

// One stage of a mixed-radix plan.
template <class T>
struct PrimMrStageT {
  int32_t radix;
  int32_t sub_length;  // leg distance of this stage's twiddle pass
  int32_t stride;      // product of the radices of the earlier stages
  int32_t count;       // blocks this stage's pass covers in one iterative run
  void* trig_table;    // table of the generic-radix kernels (may be shared)
  T* twiddles;         // twiddle table of this stage's pass
};
using PrimMrStage = PrimMrStageT<double>;
using PrimMrStageS = PrimMrStageT<float>;

// A DFT spec of one length.
template <class T>
struct alignas(64) PrimDftSpecT {
  int32_t kind;
  int32_t length;
  int32_t scale_fwd;
  int32_t scale_bwd;
  T scale;
  int32_t hint;
  int32_t work_size;  // bytes, 64 of alignment slack included; 0: none
  int32_t pow2_flag;
  int32_t real_mr_flag;
  int32_t bluestein_length;
  void* direct_table;
  T* real_fwd_twiddles;
  T* real_bwd_twiddles;
  T* chirp;
  T* chirp_filter;
  typename PrimPrecRecords<T>::P2* pow2_spec;
  typename PrimPrecRecords<T>::Dft* bluestein_spec;
  int32_t mr_flag;
  int32_t deepest_stage;
  int32_t* perm;
  PrimMrStageT<T> stages[kPrimMaxStages];
};
struct PrimDftSpec : PrimDftSpecT<double> {};
struct PrimDftSpecS : PrimDftSpecT<float> {};
static_assert(__builtin_offsetof(PrimDftSpec, kind) == 0 && __builtin_offsetof(PrimDftSpec, length) == 4,
              "kind word, then length: the drivers read them there");
static_assert(__builtin_offsetof(PrimDftSpecS, kind) == 0 && __builtin_offsetof(PrimDftSpecS, length) == 4,
              "kind word, then length: the drivers read them there");

// A power-of-two spec of 2^order points.
template <class T>
struct alignas(64) Pow2SpecT {
  int32_t kind;
  int32_t order;
  int32_t fwd_scaled;
  int32_t bwd_scaled;
  T scale;
  int32_t hint;
  int32_t work_size;   // net bytes; the size query adds 64 when positive
  int32_t owns_block;  // 1 once complete: the free releases the block
  void* block;
  int32_t* bitrev_table;
  T* incache_twiddles;
  T* real_fwd_twiddles;
  T* real_bwd_twiddles;
  T* level_twiddles[3];      // out-of-cache orders: column twiddles or multipliers, by split depth
  T* level_fft_twiddles[3];  // AVX-512 out-of-cache orders: column transform tables, by split depth
};
struct Pow2Spec : Pow2SpecT<double> {};
struct Pow2SpecS : Pow2SpecT<float> {};

}  // namespace pelx
