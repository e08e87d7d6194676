// Scalar stand-in (one copy per AVX-512 level) for the out-of-cache
// power-of-two engine of both precisions; the 128-bit and 256-bit levels have
// theirs in pow2_large.cpp. It runs on the real out-of-cache tables and
// within the spec's work size: the bit reversal of the whole order through
// the spec's permutation table with the permutation kernels, then radix-2
// stages whose roots are computed here (it does not read the column
// twiddles), then the scale of the direction. Every definition is tagged
// PELX_STANDIN.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "src/primitive/pow2/pow2_kernels.h"
#include "src/primitive/pow2/pow2_split.h"

namespace pelx::PELX_LEVEL_NS {

#if PELX_LEVEL >= 6
namespace {

// Roots of one stage kept in the work area (as complex doubles).
constexpr int64_t kFineRoots = 512;

// The smallest work size of any out-of-cache order holds the fine roots.
template <class T>
constexpr bool work_holds_fine_roots() {  // PELX_STANDIN
  for (int32_t o = kPow2Large<T>.first_order; o <= kPow2Large<T>.largest_order; ++o) {
    if (pow2_large_sizes<T>(o).work_bytes < 16 * kFineRoots) return false;
  }
  return true;
}
static_assert(work_holds_fine_roots<double>() && work_holds_fine_roots<float>(),
              "the stand-in keeps its fine roots in the work area");

template <class T>
struct Prec;
template <>
struct Prec<double> {
  using Spec = Pow2Spec;
  static constexpr auto complex_inplace = pow2_bitrev_inplace_e16;  // PELX_STANDIN
  static constexpr auto complex_copy = pow2_bitrev_copy_e16;        // PELX_STANDIN
  static constexpr auto array_inplace = pow2_bitrev_inplace_e8;     // PELX_STANDIN
};
template <>
struct Prec<float> {
  using Spec = Pow2SpecS;
  static constexpr auto complex_inplace = pow2_bitrev_inplace_e8;  // PELX_STANDIN
  static constexpr auto complex_copy = pow2_bitrev_copy_e8;        // PELX_STANDIN
  static constexpr auto array_inplace = pow2_bitrev_inplace_e4;    // PELX_STANDIN
};

// Bit reversal of n = 2^order complex values from in to out (in == out: in
// place).
template <class T>
void permute_complex(const typename Prec<T>::Spec* spec, const T* in, T* out, int32_t order,
                     void* work) {  // PELX_STANDIN
  const int32_t n = static_cast<int32_t>(int64_t{1} << order);
  (void)work;
  if (in == out) {
    Prec<T>::complex_inplace(out, n, spec->bitrev_table);
  } else {
    Prec<T>::complex_copy(in, out, n, spec->bitrev_table);
  }
}

// Bit reversal of one split array of 2^order values: copied to out first
// when it is not in place.
template <class T>
void permute_array(const typename Prec<T>::Spec* spec, const T* in, T* out, int32_t order,
                   void* work) {  // PELX_STANDIN
  const int64_t n = int64_t{1} << order;
  if (in != out) memcpy(out, in, static_cast<size_t>(n) * sizeof(T));
  (void)work;
  Prec<T>::array_inplace(out, static_cast<int32_t>(n), spec->bitrev_table);
}

// Radix-2 stages over bit-reversed data (re, im at a step), roots
// exp(sign*2*pi*i*j/len): for the first stages all len/2 roots of a stage
// in the fine table; from len/2 > 512 on each root as the product of a fine
// root (the low 9 bits of j) and a coarse root per 512 (computed per run).
template <class T>
void stages(T* re, T* im, int64_t step, int32_t order, double* fine, int sign) {  // PELX_STANDIN
  constexpr double kTwoPi = 6.28318530717958647692528676655900577;
  const int64_t n = int64_t{1} << order;
  for (int64_t len = 2; len <= n; len *= 2) {
    const int64_t half = len / 2, nf = half < kFineRoots ? half : kFineRoots;
    const double unit = kTwoPi / static_cast<double>(len);
    for (int64_t j = 0; j < nf; ++j) {
      fine[2 * j] = cos(unit * static_cast<double>(j));
      fine[2 * j + 1] = sign * sin(unit * static_cast<double>(j));
    }
    for (int64_t hi = 0; hi < half; hi += nf) {
      const double cr = cos(unit * static_cast<double>(hi)), ci = sign * sin(unit * static_cast<double>(hi));
      for (int64_t base = 0; base < n; base += len) {
        for (int64_t lo = 0; lo < nf; ++lo) {
          const double fr = fine[2 * lo], fi = fine[2 * lo + 1];
          const T wr = static_cast<T>(fr * cr - fi * ci), wi = static_cast<T>(fr * ci + fi * cr);
          const int64_t p = (base + hi + lo) * step, q = p + half * step;
          const T tr = re[q] * wr - im[q] * wi, ti = re[q] * wi + im[q] * wr;
          re[q] = re[p] - tr;
          im[q] = im[p] - ti;
          re[p] += tr;
          im[p] += ti;
        }
      }
    }
  }
}

template <class T>
void scale_all(const typename Prec<T>::Spec* spec, T* re, T* im, int64_t step, int32_t order,
               int sign) {  // PELX_STANDIN
  if ((sign < 0 ? spec->fwd_scaled : spec->bwd_scaled) == 0) return;
  const int64_t n = int64_t{1} << order;
  for (int64_t k = 0; k < n; ++k) {
    re[k * step] *= spec->scale;
    im[k * step] *= spec->scale;
  }
}

template <class T>
void large_complex(const typename Prec<T>::Spec* spec, const T* in, T* out, int32_t order, void* work,
                   int sign) {  // PELX_STANDIN
  permute_complex<T>(spec, in, out, order, work);
  stages<T>(out, out + 1, 2, order, static_cast<double*>(work), sign);
  scale_all<T>(spec, out, out + 1, 2, order, sign);
}

template <class T>
void large_split(const typename Prec<T>::Spec* spec, const T* in_re, const T* in_im, T* out_re, T* out_im,
                 int32_t order, void* work, int sign) {  // PELX_STANDIN
  permute_array<T>(spec, in_re, out_re, order, work);
  permute_array<T>(spec, in_im, out_im, order, work);
  stages<T>(out_re, out_im, 1, order, static_cast<double*>(work), sign);
  scale_all<T>(spec, out_re, out_im, 1, order, sign);
}

}  // namespace

void pow2_large_fwd(const Pow2Spec* spec, const double* in, double* out, int32_t order, void* work) {
  large_complex<double>(spec, in, out, order, work, -1);
}  // PELX_STANDIN
void pow2_large_bwd(const Pow2Spec* spec, const double* in, double* out, int32_t order, void* work) {
  large_complex<double>(spec, in, out, order, work, 1);
}  // PELX_STANDIN
void pow2_large_split_fwd(const Pow2Spec* spec, const double* in_re, const double* in_im, double* out_re,
                          double* out_im, int32_t order, void* work) {
  large_split<double>(spec, in_re, in_im, out_re, out_im, order, work, -1);
}  // PELX_STANDIN
void pow2_large_split_bwd(const Pow2Spec* spec, const double* in_re, const double* in_im, double* out_re,
                          double* out_im, int32_t order, void* work) {
  large_split<double>(spec, in_re, in_im, out_re, out_im, order, work, 1);
}  // PELX_STANDIN
void pow2_large_fwd(const Pow2SpecS* spec, const float* in, float* out, int32_t order, void* work) {
  large_complex<float>(spec, in, out, order, work, -1);
}  // PELX_STANDIN
void pow2_large_bwd(const Pow2SpecS* spec, const float* in, float* out, int32_t order, void* work) {
  large_complex<float>(spec, in, out, order, work, 1);
}  // PELX_STANDIN
void pow2_large_split_fwd(const Pow2SpecS* spec, const float* in_re, const float* in_im, float* out_re,
                          float* out_im, int32_t order, void* work) {
  large_split<float>(spec, in_re, in_im, out_re, out_im, order, work, -1);
}  // PELX_STANDIN
void pow2_large_split_bwd(const Pow2SpecS* spec, const float* in_re, const float* in_im, float* out_re,
                          float* out_im, int32_t order, void* work) {
  large_split<float>(spec, in_re, in_im, out_re, out_im, order, work, 1);
}  // PELX_STANDIN
#endif

}  // namespace pelx::PELX_LEVEL_NS
