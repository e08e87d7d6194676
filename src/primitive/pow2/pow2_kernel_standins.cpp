// Scalar stand-ins (one copy per level) for the engines behind the
// power-of-two specs of both precisions (templates on the element type T): the
// in-cache kernels and the real passes. Each keeps the arguments and results of
// the engine it stands for and reads the tables of pow2_tables.cpp in their own layouts; the transforms are
// an iterative radix-2 FFT (O(n log n)). Every definition is tagged PELX_STANDIN.
#include <math.h>
#include <stdint.h>

#include "src/primitive/pow2/pow2_kernels.h"
#include "src/primitive/pow2/pow2_plan.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Permutes n complex values (re, im at a step) into bit-reversed order, from
// src (which may be dst).
template <class T>
void bitrev(const T* sre, const T* sim, T* re, T* im, int64_t step, int64_t n) {  // PELX_STANDIN
  if ((sre == re) != (sim == im)) {
    // One part in place, the other not (split data): bring the other part
    // to its output first, then permute both in place.
    const T* s = sre == re ? sim : sre;
    T* d = sre == re ? im : re;
    for (int64_t i = 0; i < n; ++i) d[i * step] = s[i * step];
    sre = re;
    sim = im;
  }
  if (sre != re) {
    for (int64_t i = 0, j = 0; i < n; ++i) {
      const T a = sre[i * step], b = sim[i * step];
      re[j * step] = a;
      im[j * step] = b;
      int64_t bit = n >> 1;
      for (; bit > 0 && (j & bit); bit >>= 1) j ^= bit;
      j |= bit;
    }
    return;
  }
  for (int64_t i = 1, j = 0; i < n; ++i) {
    int64_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      T t = re[i * step];
      re[i * step] = re[j * step];
      re[j * step] = t;
      t = im[i * step];
      im[i * step] = im[j * step];
      im[j * step] = t;
    }
  }
}

// One radix-2 stage of span len over [0, span): twiddle j is tw[2 * j * tstride]
// (forward roots; conjugated when sign > 0).
template <class T>
void stage(T* re, T* im, int64_t step, int64_t span, int64_t len, const T* tw, int64_t tstride,
           int sign) {  // PELX_STANDIN
  const int64_t half = len / 2;
  for (int64_t b = 0; b < span; b += len) {
    for (int64_t j = 0; j < half; ++j) {
      const T c = tw[2 * j * tstride];
      const T s = sign < 0 ? tw[2 * j * tstride + 1] : -tw[2 * j * tstride + 1];
      const int64_t p = (b + j) * step, q = (b + j + half) * step;
      const T tr = re[q] * c - im[q] * s, ti = re[q] * s + im[q] * c;
      re[q] = re[p] - tr;
      im[q] = im[p] - ti;
      re[p] += tr;
      im[p] += ti;
    }
  }
}

// The whole transform of n points from a table of the n forward roots.
template <class T>
void fft_by_table(const T* sre, const T* sim, T* re, T* im, int64_t step, int64_t n, const T* tw,
                  int sign) {  // PELX_STANDIN
  bitrev(sre, sim, re, im, step, n);
  for (int64_t len = 2; len <= n; len *= 2) stage(re, im, step, n, len, tw, n / len, sign);
}

}  // namespace

// ---- readers of the table builders' layouts ----

namespace {

constexpr int32_t log2_of(int64_t n) {  // PELX_STANDIN
  int32_t order = 0;
  while ((int64_t{1} << order) < n) ++order;
  return order;
}

// The n/2 roots w(e) = exp(-2*pi*i*e/n), e < n/2, interleaved in work, from
// the in-cache twiddle table of n points. Its last section (span n, radix
// R) holds w(r*j) in slot r = 1 .. R-1 for j < n/R: slot 1 gives every
// e < n/8, slot 2 at j = n/16 (slot 1 at j = n/8 when R = 4) gives e = n/8,
// and the other roots follow by octant symmetry (copies with sign flips).
template <class T>
const T* roots_from_twiddles(const T* tw, int64_t n, void* work) {  // PELX_STANDIN
  const Pow2StagePlan plan = pow2_stage_plan<T>(log2_of(n));
  const T* section = tw;
  int64_t off = plan.bits[0];
  for (int32_t s = 1; s + 1 < plan.count; ++s) {
    off += plan.bits[s];
    const int64_t h = int64_t{1} << off;
    section += pow2_section_elements(h, plan.bits[s]) + pow2_section_padding<T>(h);
  }
  const int32_t bits = plan.bits[plan.count - 1];
  const int64_t radix = int64_t{1} << bits, w = pow2_record_width<T>(n, bits);
  T* out = static_cast<T*>(work);
  const auto slot = [&](int64_t r, int64_t j, int64_t e) {
    const T* rec = section + (j / w) * (radix - 1) * 2 * w + (r - 1) * 2 * w;
    out[2 * e] = rec[j % w];
    out[2 * e + 1] = rec[w + j % w];
  };
  const int64_t eighth = n / 8, quarter = n / 4;
  for (int64_t e = 0; e < eighth; ++e) slot(1, e, e);
  if (radix == 8) {
    slot(2, n / 16, eighth);
  } else {
    slot(1, eighth, eighth);
  }
  for (int64_t e = eighth + 1; e <= quarter; ++e) {  // w(e) = -i * conj(w(n/4 - e))
    out[2 * e] = -out[2 * (quarter - e) + 1];
    out[2 * e + 1] = -out[2 * (quarter - e)];
  }
  for (int64_t e = quarter + 1; e < n / 2; ++e) {  // w(e) = -i * w(e - n/4)
    out[2 * e] = out[2 * (e - quarter) + 1];
    out[2 * e + 1] = -out[2 * (e - quarter)];
  }
  return out;
}

}  // namespace

// ---- in-cache kernels ----

#if !PELX_POW2_INCACHE_ENGINE
void pow2_incache_fwd(const double* in, double* out, int64_t n, const double* tw, const int32_t*,
                      void* work) {
  fft_by_table(in, in + 1, out, out + 1, 2, n, roots_from_twiddles(tw, n, work), -1);
}  // PELX_STANDIN
void pow2_incache_bwd(const double* in, double* out, int64_t n, const double* tw, const int32_t*,
                      void* work) {
  fft_by_table(in, in + 1, out, out + 1, 2, n, roots_from_twiddles(tw, n, work), 1);
}  // PELX_STANDIN
void pow2_incache_split_fwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                            int64_t n, const double* tw, const int32_t*, void* work) {
  fft_by_table(in_re, in_im, out_re, out_im, 1, n, roots_from_twiddles(tw, n, work), -1);
}  // PELX_STANDIN
void pow2_incache_split_bwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                            int64_t n, const double* tw, const int32_t*, void* work) {
  fft_by_table(in_re, in_im, out_re, out_im, 1, n, roots_from_twiddles(tw, n, work), 1);
}  // PELX_STANDIN
void pow2_incache_fwd(const float* in, float* out, int64_t n, const float* tw, const int32_t*, void* work) {
  fft_by_table(in, in + 1, out, out + 1, 2, n, roots_from_twiddles(tw, n, work), -1);
}  // PELX_STANDIN
void pow2_incache_bwd(const float* in, float* out, int64_t n, const float* tw, const int32_t*, void* work) {
  fft_by_table(in, in + 1, out, out + 1, 2, n, roots_from_twiddles(tw, n, work), 1);
}  // PELX_STANDIN
void pow2_incache_split_fwd(const float* in_re, const float* in_im, float* out_re, float* out_im, int64_t n,
                            const float* tw, const int32_t*, void* work) {
  fft_by_table(in_re, in_im, out_re, out_im, 1, n, roots_from_twiddles(tw, n, work), -1);
}  // PELX_STANDIN
void pow2_incache_split_bwd(const float* in_re, const float* in_im, float* out_re, float* out_im, int64_t n,
                            const float* tw, const int32_t*, void* work) {
  fft_by_table(in_re, in_im, out_re, out_im, 1, n, roots_from_twiddles(tw, n, work), 1);
}  // PELX_STANDIN
#endif

}  // namespace pelx::PELX_LEVEL_NS
