// The records of the primitive FFT layer (per-level header): the kind words
// of its specs, the DFT spec record (PrimDftSpec) with the stage records of
// its mixed-radix plan, the power-of-two spec record (Pow2Spec), and the
// calls between the layer's front (inits, size queries, executes, releases)
// and the engines behind it. Each of those calls exists in both precisions
// under one name, overloaded on the element type and the record.
//
// Layout contract other code relies on: a spec starts on a 64-byte boundary
// (prim_malloc), and its first two 32-bit words are the kind and, for DFT
// specs, the length n. Code outside the layer reads a spec's record at the
// spec pointer rounded up to 64 bytes (prim_spec_words).
#pragma once

#include <stdint.h>

#include "src/primitive/prim_direct.h"
#include "src/primitive/prim_status.h"
#include "src/primitive/prim_tables.h"
#include "src/primitive/prim_vector.h"
#include "src/simd/level.h"

namespace pelx::PELX_LEVEL_NS {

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

// ---- per-level limits of the method choice ----

inline constexpr bool kPrimWideLevel = PELX_LEVEL >= 6;  // the two AVX-512 levels
// Largest power-of-two order of the complex and split power-of-two specs.
inline constexpr int32_t kPrimP2OrderLimitD = kPrimWideLevel ? 26 : 27;
// Largest power-of-two order of the real power-of-two specs.
inline constexpr int32_t kPrimP2OrderLimitRD = kPrimWideLevel ? 26 : 28;
// Bytes of a power-of-two spec whose order runs on codelets.
inline constexpr int64_t kPrimP2SmallBlock = kPrimWideLevel ? 200 : 208;
// Twiddle-pass threshold of the mixed-radix plan and drivers.
inline constexpr int32_t kPrimMrThreshold = kPrimWideLevel ? 2000 : 500;
inline constexpr int32_t kPrimMaxStages = 20;

// ---- records ----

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

// The first 32-bit words of a spec's record: kind, then (DFT specs) length.
inline const int32_t* prim_spec_words(const void* spec) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(spec);
  return reinterpret_cast<const int32_t*>((p + 63) & ~uintptr_t{63});
}

// Releases a DFT spec and what it owns except its power-of-two spec; null is
// ignored.
void prim_dft_release(PrimDftSpec* spec);
void prim_dft_release(PrimDftSpecS* spec);

// ---- codelets of lengths 1 to 16 (one table per level and precision) ----

template <class T>
struct PrimCodeletTypes {
  using C = void (*)(const T* in, T* out);
  using CScaled = void (*)(const T* in, T* out, T scale);
  using Split = void (*)(const T* in_re, const T* in_im, T* out_re, T* out_im);
  using SplitScaled = void (*)(const T* in_re, const T* in_im, T* out_re, T* out_im, T scale);
  // Real data: forward n reals to the PERM-ordered spectrum, backward the
  // PERM-ordered spectrum to n reals; in and out may be the same array.
  using R = void (*)(const T* in, T* out);
  using RScaled = void (*)(const T* in, T* out, T scale);
};
using CodeletC = PrimCodeletTypes<double>::C;
using CodeletCScaled = PrimCodeletTypes<double>::CScaled;
using CodeletSplit = PrimCodeletTypes<double>::Split;
using CodeletSplitScaled = PrimCodeletTypes<double>::SplitScaled;
using CodeletR = PrimCodeletTypes<double>::R;
using CodeletRScaled = PrimCodeletTypes<double>::RScaled;

// Each signature in its own sub-tables; entry n serves length n (entry 0 is
// empty).
template <class T>
struct PrimCodeletTableT {
  using Types = PrimCodeletTypes<T>;
  typename Types::CScaled c_fwd_scaled[17];
  typename Types::C c_fwd[17];
  typename Types::CScaled c_bwd_scaled[17];
  typename Types::C c_bwd[17];
  typename Types::SplitScaled split_fwd_scaled[17];
  typename Types::Split split_fwd[17];
  typename Types::SplitScaled split_bwd_scaled[17];
  typename Types::Split split_bwd[17];
  typename Types::RScaled r_fwd_scaled[17];
  typename Types::R r_fwd[17];
  typename Types::RScaled r_bwd_scaled[17];
  typename Types::R r_bwd[17];
};
using PrimCodeletTableD = PrimCodeletTableT<double>;
using PrimCodeletTableS = PrimCodeletTableT<float>;
extern const PrimCodeletTableD prim_codelets_d;
extern const PrimCodeletTableS prim_codelets_s;

#if PELX_LEVEL >= 6
// AVX-512 levels: writes the preferred factorisation of length m into the
// stage records and returns 1; 0 (nothing written) for a length without one,
// for split specs, and for real specs of odd m.
int32_t prim_dft_pick_factors(PrimDftSpec* spec, int32_t m);
// The same with the single-precision table (five rows differ).
int32_t prim_dft_pick_factors(PrimDftSpecS* spec, int32_t m);
#endif

// ---- power-of-two specs (complex and split, double) ----

int32_t prim_p2_init_c(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_init_split(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_get_size_c(const Pow2Spec* spec, int32_t* size);
int32_t prim_p2_get_size_split(const Pow2Spec* spec, int32_t* size);
int32_t prim_p2_exec_c_fwd(const double* in, double* out, const Pow2Spec* spec, void* work);
int32_t prim_p2_exec_c_bwd(const double* in, double* out, const Pow2Spec* spec, void* work);
int32_t prim_p2_exec_split_fwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                               const Pow2Spec* spec, void* work);
int32_t prim_p2_exec_split_bwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                               const Pow2Spec* spec, void* work);
int32_t prim_p2_free_c(Pow2Spec* spec);
int32_t prim_p2_free_split(Pow2Spec* spec);

// ---- power-of-two specs (real, double) ----

// Forward: n reals to PERM order; backward: PERM (n values) or CCS (n + 2
// values, positions 1 and n + 1 not read) to n reals. In place allowed; the
// spec applies its own scale.
int32_t prim_p2_init_r(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_get_size_r(const Pow2Spec* spec, int32_t* size);
int32_t prim_p2_exec_r_fwd(const double* in, double* out, const Pow2Spec* spec, void* work);
int32_t prim_p2_exec_r_bwd_perm(const double* in, double* out, const Pow2Spec* spec, void* work);
int32_t prim_p2_exec_r_bwd_ccs(const double* in, double* out, const Pow2Spec* spec, void* work);
int32_t prim_p2_free_r(Pow2Spec* spec);

// ---- power-of-two specs, single precision (kinds 4, 5, 6) ----

// The same operations on complex floats and floats.
int32_t prim_p2_init_c(Pow2SpecS** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_init_split(Pow2SpecS** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_init_r(Pow2SpecS** out, int32_t order, int32_t flag, int32_t hint);
int32_t prim_p2_get_size_c(const Pow2SpecS* spec, int32_t* size);
int32_t prim_p2_get_size_split(const Pow2SpecS* spec, int32_t* size);
int32_t prim_p2_get_size_r(const Pow2SpecS* spec, int32_t* size);
int32_t prim_p2_exec_c_fwd(const float* in, float* out, const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_c_bwd(const float* in, float* out, const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_split_fwd(const float* in_re, const float* in_im, float* out_re, float* out_im,
                               const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_split_bwd(const float* in_re, const float* in_im, float* out_re, float* out_im,
                               const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_r_fwd(const float* in, float* out, const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_r_bwd_perm(const float* in, float* out, const Pow2SpecS* spec, void* work);
int32_t prim_p2_exec_r_bwd_ccs(const float* in, float* out, const Pow2SpecS* spec, void* work);
int32_t prim_p2_free_c(Pow2SpecS* spec);
int32_t prim_p2_free_split(Pow2SpecS* spec);
int32_t prim_p2_free_r(Pow2SpecS* spec);

// ---- mixed-radix plan and drivers ----

// Completes the plan whose radices the init wrote; sets work_size.
int32_t prim_mr_init(PrimDftSpec* spec, int32_t n, const double* roots, int32_t m);
void prim_mr_exec_c_fwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
void prim_mr_exec_c_bwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
void prim_mr_exec_split_fwd(const PrimDftSpec* spec, const double* in_re, const double* in_im, double* out_re,
                            double* out_im, void* work);
void prim_mr_exec_split_bwd(const PrimDftSpec* spec, const double* in_re, const double* in_im, double* out_re,
                            double* out_im, void* work);
// The same in single precision (blocks of at most 2000 points run
// iteratively at every level).
int32_t prim_mr_init(PrimDftSpecS* spec, int32_t n, const float* roots, int32_t m);
void prim_mr_exec_c_fwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);
void prim_mr_exec_c_bwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);
void prim_mr_exec_split_fwd(const PrimDftSpecS* spec, const float* in_re, const float* in_im, float* out_re,
                            float* out_im, void* work);
void prim_mr_exec_split_bwd(const PrimDftSpecS* spec, const float* in_re, const float* in_im, float* out_re,
                            float* out_im, void* work);

// Factorises n into the stage records by the level's rule (the cofactor
// limit follows the parity of n); false when n is unfactorable.
bool prim_dft_factorise(PrimDftSpec* spec, int32_t n);
// The single-precision rule: trial divisors to 49, cofactor limit 150 when n
// is divisible by 4 and 50 otherwise, 2 and 3 fused only for n twice odd.
bool prim_dft_factorise(PrimDftSpecS* spec, int32_t n);

// ---- real-data mixed-radix engine (odd lengths) ----

// Unscaled forward real DFT of the odd spec length to PERM order, and back;
// work is 64-aligned of the spec's work size; in place allowed.
void mrx_real_fwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
void mrx_real_bwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
void mrx_real_fwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);
void mrx_real_bwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);

// ---- recombination of even real lengths over a half-length complex DFT ----

// Tables of the even real length n from its n-point roots table; null when
// the allocation fails.
double* prim_make_real_twiddles_fwd(int32_t n, const double* roots);
double* prim_make_real_twiddles_bwd(int32_t n, const double* roots);
// The half-length spectrum (h complex values) to the PERM real spectrum, in
// place.
void prim_real_postprocess(double* data, int32_t h, const double* table);
// A PERM (or, at positions 2 .. n-1, CCS) spectrum to twice the half-length
// spectrum; dst may be src.
void prim_real_preprocess(const double* src, double* dst, int32_t h, const double* table);

// ---- Bluestein's method ----

// The padded length of a Bluestein length (64-bit: never wraps).
int64_t prim_bluestein_padded_length(int64_t len);
int32_t prim_bluestein_init(PrimDftSpec* spec, int32_t n, const double* roots, int32_t m);
int32_t prim_bluestein_exec_c(const PrimDftSpec* spec, const double* in, double* out, int32_t n,
                              int32_t direction, void* work);
int32_t prim_bluestein_exec_split(const PrimDftSpec* spec, const double* in_re, const double* in_im,
                                  double* out_re, double* out_im, int32_t direction, void* work);
// Odd real lengths: n reals to the unscaled PERM spectrum, and back.
int32_t prim_bluestein_exec_r_fwd(const PrimDftSpec* spec, const double* in, double* out, void* work);
int32_t prim_bluestein_exec_r_bwd(const PrimDftSpec* spec, const double* in, double* out, void* work);

// ---- single precision: recombination of even real lengths, Bluestein ----

float* prim_make_real_twiddles_fwd(int32_t n, const float* roots);
float* prim_make_real_twiddles_bwd(int32_t n, const float* roots);
void prim_real_postprocess(float* data, int32_t h, const float* table);
void prim_real_preprocess(const float* src, float* dst, int32_t h, const float* table);
// The nested spec of length m is made with prim_dft_init_c_s and driven by
// prim_dft_exec_c_fwd_s / _bwd_s; the work area is 8m bytes + the nested
// work size + 64.
int32_t prim_bluestein_init(PrimDftSpecS* spec, int32_t n, const float* roots, int32_t m);
int32_t prim_bluestein_exec_c(const PrimDftSpecS* spec, const float* in, float* out, int32_t n,
                              int32_t direction, void* work);
int32_t prim_bluestein_exec_split(const PrimDftSpecS* spec, const float* in_re, const float* in_im,
                                  float* out_re, float* out_im, int32_t direction, void* work);
int32_t prim_bluestein_exec_r_fwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);
int32_t prim_bluestein_exec_r_bwd(const PrimDftSpecS* spec, const float* in, float* out, void* work);

}  // namespace pelx::PELX_LEVEL_NS
