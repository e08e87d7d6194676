// Scalar stand-ins (one copy per level) for the engines behind the
// power-of-two specs of both precisions (templates on the element type T): the
// in-cache kernels, the order-17 stage passes and the real passes. Each keeps the arguments and results of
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

// What differs between the precisions' recombination tables.
template <class T>
struct Prec;
template <>
struct Prec<double> {
  static constexpr int32_t kTwoPartOrder = kPow2RealTwoPartOrderD;
  static constexpr int64_t kFine = 512;  // fine real table: 512 entries
};
template <>
struct Prec<float> {
  static constexpr int32_t kTwoPartOrder = kPow2RealTwoPartOrderS;
  static constexpr int64_t kFine = 1024;  // fine real table: 1024 entries
};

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

// Entry k (1 <= k < 2m/4) of a recombination table of the real length 2m:
// (0.5 cos, 0.5 - 0.5 sin) of the root w(k) for the forward table (fwd),
// (cos, -sin) for the backward one. The one-level forms store those values
// (pair blocks; interleaved at the AVX-512 levels); the two-level form
// stores the plain roots of the fine k (pair blocks) and, from byte 8192,
// of every kFine-th k, and k = c * kFine + r is coarse c times fine r.
template <class T>
void real_entry(const T* t, int64_t m, int64_t k, bool fwd, T* x, T* y) {  // PELX_STANDIN
  if (kPow2PlanWide) {
    *x = t[2 * (k - 1)];
    *y = t[2 * (k - 1) + 1];
    return;
  }
  const auto pair = [](const T* blocks, int64_t kk, T* px, T* py) {
    const int64_t b = (kk - 1) / 2, lane = (kk - 1) % 2;
    if constexpr (sizeof(T) == 8) {  // the two real parts, then the two imaginary parts
      *px = blocks[4 * b + lane];
      *py = blocks[4 * b + 2 + lane];
    } else {  // k = 2b+2 first, then k = 2b+1
      *px = blocks[4 * b + 2 - 2 * lane];
      *py = blocks[4 * b + 3 - 2 * lane];
    }
  };
  if (log2_of(2 * m) < Prec<T>::kTwoPartOrder) {
    pair(t, k, x, y);
    return;
  }
  constexpr int64_t fine = Prec<T>::kFine;
  const int64_t c = (k - 1) / fine;
  T fr, fi;
  pair(t, k - c * fine, &fr, &fi);
  const T cr = t[2 * fine + 2 * c], ci = t[2 * fine + 2 * c + 1];
  const T wr = fr * cr - fi * ci, wi = fr * ci + fi * cr;
  if (fwd) {
    *x = T(0.5) * wr;
    *y = T(0.5) + T(0.5) * wi;
  } else {
    *x = wr;
    *y = wi;
  }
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

// ---- real passes ----

namespace {

template <class T>
void real_post(T* d, int64_t m, const T* table) {  // PELX_STANDIN
  for (int64_t k = 1; 2 * k < m; ++k) {
    T a, b;
    real_entry(table, m, k, true, &a, &b);
    const T pr = d[2 * k], pi = d[2 * k + 1], qr = d[2 * (m - k)], qi = d[2 * (m - k) + 1];
    const T dd = pr - qr, s = pi + qi;
    const T t1 = a * s + b * dd, t2 = b * s - a * dd;
    d[2 * k] = qr + t1;
    d[2 * k + 1] = t2 - qi;
    d[2 * (m - k)] = pr - t1;
    d[2 * (m - k) + 1] = t2 - pi;
  }
  if (m % 2 == 0 && m >= 2) d[m + 1] = -d[m + 1];
}

template <class T>
void real_pre(const T* in, T* out, int64_t m, const T* table) {  // PELX_STANDIN
  if (m % 2 == 0 && m >= 2) {
    const T mr = in[m], mi = in[m + 1];
    out[m] = T(2) * mr;
    out[m + 1] = T(-2) * mi;
  }
  for (int64_t k = 1; 2 * k < m; ++k) {
    T c, s;
    real_entry(table, m, k, false, &c, &s);
    const T pr = in[2 * k], pi = in[2 * k + 1], qr = in[2 * (m - k)], qi = in[2 * (m - k) + 1];
    const T dd = pr - qr, ss = pi + qi;
    const T t1 = s * dd - c * ss, t2 = s * ss + c * dd;
    out[2 * k] = pr + qr + t1;
    out[2 * k + 1] = pi - qi + t2;
    out[2 * (m - k)] = pr + qr - t1;
    out[2 * (m - k) + 1] = t2 - (pi - qi);
  }
}

}  // namespace

void pow2_real_post_fwd(double* d, int64_t m, int32_t, const double* table) {
  real_post(d, m, table);
}  // PELX_STANDIN
void pow2_real_post_fwd(float* d, int64_t m, int32_t, const float* table) {
  real_post(d, m, table);
}  // PELX_STANDIN
void pow2_real_pre_bwd(const double* in, double* out, int64_t m, int32_t,
                       const double* table) {  // PELX_STANDIN
  real_pre(in, out, m, table);
}
void pow2_real_pre_bwd(const float* in, float* out, int64_t m, int32_t, const float* table) {  // PELX_STANDIN
  real_pre(in, out, m, table);
}

}  // namespace pelx::PELX_LEVEL_NS
