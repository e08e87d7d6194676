// Scalar stand-ins (one copy per level) for the engines behind the
// power-of-two specs of both precisions (templates on the element type T): the
// order-17 stage passes of the AVX-512 levels. Each keeps the arguments and results of
// the engine it stands for and reads the tables of pow2_tables.cpp in their own layouts; the transforms are
// an iterative radix-2 FFT (O(n log n)). Every definition is tagged PELX_STANDIN.
#include <math.h>
#include <stdint.h>

#include "src/primitive/pow2/pow2_kernels.h"
#include "src/primitive/pow2/pow2_plan.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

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

}  // namespace

// ---- readers of the table builders' layouts ----

namespace {

int32_t log2_of(int64_t n) {  // PELX_STANDIN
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

// ---- the order-17 path ----

namespace {

// Every butterfly stage over n values already in bit-reversed order, with
// the roots read from the in-cache twiddle table into the work area.
template <class T>
void stages_only(T* re, T* im, int64_t step, int64_t n, const T* tw, void* work, int sign) {  // PELX_STANDIN
  const T* roots = roots_from_twiddles(tw, n, work);
  for (int64_t len = 2; len <= n; len *= 2) stage(re, im, step, n, len, roots, n / len, sign);
}

}  // namespace

void pow2_large_first_pass(float* data, int64_t n, const float* tw, void* work) {  // PELX_STANDIN
  stages_only(data, data + 1, 2, n, tw, work, -1);
}
void pow2_large_first_pass_bwd(float* data, int64_t n, const float* tw, void* work) {  // PELX_STANDIN
  stages_only(data, data + 1, 2, n, tw, work, 1);
}
void pow2_large_first_pass_split(float* re, float* im, int64_t n, const float* tw,
                                 void* work) {  // PELX_STANDIN
  stages_only(re, im, 1, n, tw, work, -1);
}
void pow2_large_first_pass_split_bwd(float* re, float* im, int64_t n, const float* tw,
                                     void* work) {  // PELX_STANDIN
  stages_only(re, im, 1, n, tw, work, 1);
}

}  // namespace pelx::PELX_LEVEL_NS
