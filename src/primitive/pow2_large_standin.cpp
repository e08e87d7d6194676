// Scalar stand-in (one copy per level) for the out-of-cache power-of-two
// engine of both precisions: a bit reversal and radix-2 stages, the first
// stages run block by block. Every definition is tagged PELX_STANDIN.
#include <math.h>
#include <stdint.h>

#include "src/primitive/pow2_kernels.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
struct Prec;
template <>
struct Prec<double> {
  using Spec = Pow2Spec;
};
template <>
struct Prec<float> {
  using Spec = Pow2SpecS;
};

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
      T t = re[i * step]; re[i * step] = re[j * step]; re[j * step] = t;
      t = im[i * step]; im[i * step] = im[j * step]; im[j * step] = t;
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

int64_t round64(int64_t bytes) { return (bytes + 63) / 64 * 64; }

void* next64(const void* p, int64_t bytes) {  // PELX_STANDIN
  const uintptr_t a = reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(bytes);
  return reinterpret_cast<void*>((a + 63) & ~uintptr_t{63});
}

// The root w(e) = (cos 2*pi*e/N, -sin 2*pi*e/N), 0 <= e < N = 2^order, from a
// quarter-wave sine table of order sine_order >= order.
template <class T>
void root_from_sine(int64_t e, int32_t order, const T* sine, int32_t sine_order, T* re,
                    T* im) {  // PELX_STANDIN
  const int64_t big = int64_t{1} << sine_order, q = big / 4;
  const int64_t x = e << (sine_order - order);
  const int64_t quadrant = x / q, r = x - quadrant * q;
  T c, s;
  switch (quadrant) {
    case 0: s = sine[r]; c = sine[q - r]; break;
    case 1: s = sine[q - r]; c = -sine[r]; break;
    case 2: s = -sine[r]; c = -sine[q - r]; break;
    default: s = -sine[q - r]; c = sine[r]; break;
  }
  *re = c;
  *im = -s;
}

// Out-of-cache tables of the stand-in: a fine table of the first 2^f roots
// and a coarse table of every 2^f-th root (f = ceil(order / 2)); the work
// buffer holds the roots of one stage (n/2 complex values).
template <class T>
void large_sizes(int32_t order, int64_t* table_bytes, int64_t* scratch_bytes, int64_t* work_bytes) {  // PELX_STANDIN
  const int32_t f = (order + 1) / 2;
  constexpr int64_t e = 2 * sizeof(T);
  *table_bytes = round64(e * (int64_t{1} << f)) + round64(e * (int64_t{1} << (order - f))) + 64;
  *scratch_bytes = 0;
  *work_bytes = e / 2 * (int64_t{1} << order);
}

template <class T>
void* build_large(typename Prec<T>::Spec* spec, int32_t order, const T* sine, int32_t sine_order,
                  void* area) {  // PELX_STANDIN
  const int32_t f = (order + 1) / 2;
  const int64_t fine = int64_t{1} << f, coarse = int64_t{1} << (order - f);
  constexpr int64_t e = 2 * sizeof(T);
  T* ft = static_cast<T*>(next64(area, 0));
  T* ct = static_cast<T*>(next64(ft, e * fine));
  for (int64_t k = 0; k < fine; ++k) root_from_sine(k, order, sine, sine_order, &ft[2 * k], &ft[2 * k + 1]);
  for (int64_t c = 0; c < coarse; ++c) root_from_sine(c * fine, order, sine, sine_order, &ct[2 * c], &ct[2 * c + 1]);
  spec->incache_twiddles = ft;
  spec->level_twiddles[0] = ct;
  int64_t table = 0, scratch = 0, work = 0;
  large_sizes<T>(order, &table, &scratch, &work);
  spec->work_size = static_cast<int32_t>(work);
  return next64(ct, e * coarse);
}

// Fills w with the len/2 roots of len (as forward roots of n at stride n/len).
template <class T>
void stage_roots(const typename Prec<T>::Spec* spec, int32_t order, int64_t len, T* w) {  // PELX_STANDIN
  const int32_t f = (order + 1) / 2;
  const int64_t mask = (int64_t{1} << f) - 1, stride = (int64_t{1} << order) / len;
  const T* ft = spec->incache_twiddles;
  const T* ct = spec->level_twiddles[0];
  for (int64_t j = 0; j < len / 2; ++j) {
    const int64_t e = j * stride;
    const T fr = ft[2 * (e & mask)], fi = ft[2 * (e & mask) + 1];
    const T cr = ct[2 * (e >> f)], ci = ct[2 * (e >> f) + 1];
    w[2 * j] = fr * cr - fi * ci;
    w[2 * j + 1] = fr * ci + fi * cr;
  }
}

template <class T>
void large(const typename Prec<T>::Spec* spec, const T* sre, const T* sim, T* re, T* im, int64_t step,
           int32_t order, void* work, int sign) {  // PELX_STANDIN
  const int64_t n = int64_t{1} << order;
  constexpr int64_t kBlock = 4096;
  T* w = static_cast<T*>(work);
  bitrev(sre, sim, re, im, step, n);
  stage_roots(spec, order, kBlock, w);
  for (int64_t b = 0; b < n; b += kBlock) {
    for (int64_t len = 2; len <= kBlock; len *= 2) {
      stage(re + b * step, im + b * step, step, kBlock, len, w, kBlock / len, sign);
    }
  }
  for (int64_t len = 2 * kBlock; len <= n; len *= 2) {
    stage_roots(spec, order, len, w);
    stage(re, im, step, n, len, w, 1, sign);
  }
  if ((sign < 0 ? spec->fwd_scaled : spec->bwd_scaled) != 0) {
    for (int64_t k = 0; k < n; ++k) {
      re[k * step] *= spec->scale;
      im[k * step] *= spec->scale;
    }
  }
}

}  // namespace

#define PELX_P2_LARGE(T, Spec, sfx)                                                                          \
  void pow2_large_fwd_##sfx(const Spec* spec, const T* in, T* out, int32_t order, void* work) {               \
    large<T>(spec, in, in + 1, out, out + 1, 2, order, work, -1);                                             \
  }                                                                                                          \
  void pow2_large_bwd_##sfx(const Spec* spec, const T* in, T* out, int32_t order, void* work) {               \
    large<T>(spec, in, in + 1, out, out + 1, 2, order, work, 1);                                              \
  }                                                                                                          \
  void pow2_large_split_fwd_##sfx(const Spec* spec, const T* in_re, const T* in_im, T* out_re, T* out_im,     \
                                  int32_t order, void* work) {                                               \
    large<T>(spec, in_re, in_im, out_re, out_im, 1, order, work, -1);                                         \
  }                                                                                                          \
  void pow2_large_split_bwd_##sfx(const Spec* spec, const T* in_re, const T* in_im, T* out_re, T* out_im,     \
                                  int32_t order, void* work) {                                               \
    large<T>(spec, in_re, in_im, out_re, out_im, 1, order, work, 1);                                          \
  }
PELX_P2_LARGE(double, Pow2Spec, d)  // PELX_STANDIN
PELX_P2_LARGE(float, Pow2SpecS, s)  // PELX_STANDIN
#undef PELX_P2_LARGE

void pow2_compute_large_sizes(int32_t order, int64_t* table_bytes, int64_t* scratch_bytes,
                              int64_t* work_bytes) {  // PELX_STANDIN
  large_sizes<double>(order, table_bytes, scratch_bytes, work_bytes);
}
void pow2_compute_large_sizes_s(int32_t order, int64_t* table_bytes, int64_t* scratch_bytes,
                                int64_t* work_bytes) {  // PELX_STANDIN
  large_sizes<float>(order, table_bytes, scratch_bytes, work_bytes);
}
void* pow2_build_large_tables(Pow2Spec* spec, int32_t order, const double* sine, int32_t sine_order, void* area,
                              void*) {  // PELX_STANDIN
  return build_large<double>(spec, order, sine, sine_order, area);
}
void* pow2_build_large_tables_s(Pow2SpecS* spec, int32_t order, const float* sine, int32_t sine_order, void* area,
                                void*) {  // PELX_STANDIN
  return build_large<float>(spec, order, sine, sine_order, area);
}

}  // namespace pelx::PELX_LEVEL_NS
