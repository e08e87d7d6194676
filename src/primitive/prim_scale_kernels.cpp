// The scale and complex-multiply kernels of the SSE levels on 16-byte
// vectors. A complex product of two interleaved vectors x (of a) and y (of b)
// is (re(x) re(x)) * y + (im(x) im(x)) * swap(y) * (-1, +1): each product
// rounded, then the difference and the sum, lane for lane what the scalar
// element step computes, so the results do not depend on which elements run
// in vectors. Heads up to a 16-byte boundary and tails run element by
// element.
#include "src/primitive/prim_scale_kernels.h"

#include "src/simd/shuffle.h"
#include "src/simd/stream.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
using V16 = V<T, 16 / static_cast<int>(sizeof(T))>;

bool aligned_to(const void* p, uintptr_t bytes) {
  return (reinterpret_cast<uintptr_t>(p) & (bytes - 1)) == 0;
}

template <class T>
inline void product_one(const T* a, const T* b, T* c) {
  const T ar = a[0], ai = a[1], br = b[0], bi = b[1];
  const T re = ar * br - ai * bi, im = ar * bi + ai * br;
  c[0] = re;
  c[1] = im;
}

template <class T>
inline V16<T> product(V16<T> x, V16<T> y, V16<T> sign) {
  return dup_even(x) * y + dup_odd(x) * swap_pairs(y) * sign;
}

// Values one at a time up to `end`.
template <class T>
inline void scale_each(T f, T* p, int64_t from, int64_t end) {
  for (int64_t i = from; i < end; ++i) p[i] = p[i] * f;
}

// Two vectors a step; above 1 MiB of vector data each step first prefetches
// the data a line (floats: 64 bytes, doubles: 32 bytes) ahead.
template <class T>
void scale(T f, T* p, int32_t len) {
  constexpr int64_t kPer = 16 / sizeof(T), kStep = 2 * kPer;
  constexpr int64_t kSmall = sizeof(T) == 4 ? 11 : 5, kAhead = sizeof(T) == 4 ? 64 : 32;
  if (len < kSmall) {
    scale_each(f, p, 0, len);
    return;
  }
  int64_t i = 0;
  if (aligned_to(p, sizeof(T)))
    for (; !aligned_to(p + i, 16); ++i) p[i] = p[i] * f;
  const int64_t body = (len - i) / kStep * kStep, end = i + body;
  const V16<T> vf = V16<T>::broadcast(f);
  if (body * static_cast<int64_t>(sizeof(T)) > (int64_t{1} << 20)) {
    for (; i < end; i += kStep) {
      prefetch_once(reinterpret_cast<const char*>(p + i) + kAhead);
      const V16<T> x = V16<T>::load(p + i), y = V16<T>::load(p + i + kPer);
      (x * vf).store(p + i);
      (y * vf).store(p + i + kPer);
    }
  } else {
    for (; i < end; i += kStep) {
      const V16<T> x = V16<T>::load(p + i), y = V16<T>::load(p + i + kPer);
      (x * vf).store(p + i);
      (y * vf).store(p + i + kPer);
    }
  }
  scale_each(f, p, i, len);
}

// c[k] = a[k] * b[k], two complex doubles a step, the odd last one alone;
// `stream` sends the steps' results past the caches (c 16-byte aligned).
void cmul_d(const double* a, const double* b, double* c, int64_t n, bool stream) {
  const V16<double> sign = V16<double>{typename V16<double>::native{-1.0, 1.0}};
  const int64_t pairs = n / 2;
  for (int64_t k = 0; k < pairs; ++k) {
    const double *x = a + 4 * k, *y = b + 4 * k;
    const V16<double> r0 = product(V16<double>::load(x), V16<double>::load(y), sign);
    const V16<double> r1 = product(V16<double>::load(x + 2), V16<double>::load(y + 2), sign);
    if (stream) {
      stream_store(r0, c + 4 * k);
      stream_store(r1, c + 4 * k + 2);
    } else {
      r0.store(c + 4 * k);
      r1.store(c + 4 * k + 2);
    }
  }
  if (stream) store_fence();
  if (n % 2 != 0) product_one(a + 2 * (n - 1), b + 2 * (n - 1), c + 2 * (n - 1));
}

// c[k] = a[k] * b[k], four complex singles a step after one element that
// brings c to a 16-byte boundary.
void cmul_s(const float* a, const float* b, float* c, int64_t n) {
  const V16<float> sign = V16<float>{typename V16<float>::native{-1.0f, 1.0f, -1.0f, 1.0f}};
  int64_t k = 0;
  if (n < 5) {
    for (; k < n; ++k) product_one(a + 2 * k, b + 2 * k, c + 2 * k);
    return;
  }
  if (aligned_to(c, 8) && !aligned_to(c, 16)) product_one(a, b, c), k = 1;
  for (; n - k >= 4; k += 4) {
    const float *x = a + 2 * k, *y = b + 2 * k;
    const V16<float> r0 = product(V16<float>::load(x), V16<float>::load(y), sign);
    const V16<float> r1 = product(V16<float>::load(x + 4), V16<float>::load(y + 4), sign);
    r0.store(c + 2 * k);
    r1.store(c + 2 * k + 4);
  }
  for (; k < n; ++k) product_one(a + 2 * k, b + 2 * k, c + 2 * k);
}

}  // namespace

void pow2_scale_s(float factor, float* p, int32_t len) { scale(factor, p, len); }
void pow2_scale_d(double factor, double* p, int32_t len) { scale(factor, p, len); }

void pow2_cmul_s(const float* a, float* b, int32_t n) { cmul_s(a, b, b, n); }
void pow2_cmul3_s(const float* a, const float* b, float* c, int32_t n) { cmul_s(a, b, c, n); }

// Past the caches above 1 MiB over the arrays: more than 16384 pairs (two
// arrays) or 10922 pairs (three arrays).
void pow2_cmul_d(const double* a, double* b, int32_t n) {
  if (n <= 0) return;
  cmul_d(a, b, b, n, aligned_to(b, 16) && aligned_to(a, 8) && n / 2 > 16384);
}
void pow2_cmul3_d(const double* a, const double* b, double* c, int32_t n) {
  if (n <= 0) return;
  cmul_d(a, b, c, n, aligned_to(c, 16) && (aligned_to(a, 16) || aligned_to(b, 16)) && n / 2 > 10922);
}

}  // namespace pelx::PELX_LEVEL_NS
