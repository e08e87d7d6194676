// Scalar stand-ins (one copy per level) for the bit-reversal permutations
// of the single-precision order-17 path. Every definition is tagged
// PELX_STANDIN.
#include <stdint.h>

#include "src/primitive/pow2_kernels.h"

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
      T t = re[i * step]; re[i * step] = re[j * step]; re[j * step] = t;
      t = im[i * step]; im[i * step] = im[j * step]; im[j * step] = t;
    }
  }
}

}  // namespace

void pow2_bitrev_inplace_e8(void* data, int32_t n, const int32_t*) {  // PELX_STANDIN
  float* d = static_cast<float*>(data);
  bitrev<float>(d, d + 1, d, d + 1, 2, n);
}
void pow2_bitrev_copy_e8(const void* src, void* dst, int32_t n, const int32_t*) {  // PELX_STANDIN
  const float* s = static_cast<const float*>(src);
  float* d = static_cast<float*>(dst);
  bitrev<float>(s, s + 1, d, d + 1, 2, n);
}
// 4-byte elements: the stand-in pairs each with itself as its "imaginary"
// lane, so one permutation moves it once.
void pow2_bitrev_inplace_e4(void* data, int32_t n, const int32_t*) {  // PELX_STANDIN
  float* d = static_cast<float*>(data);
  for (int64_t i = 1, j = 0; i < n; ++i) {
    int64_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      const float t = d[i];
      d[i] = d[j];
      d[j] = t;
    }
  }
}
void pow2_bitrev_copy_e4(const void* src, void* dst, int32_t n, const int32_t*) {  // PELX_STANDIN
  const float* s = static_cast<const float*>(src);
  float* d = static_cast<float*>(dst);
  for (int64_t i = 0, j = 0; i < n; ++i) {
    d[j] = s[i];
    int64_t bit = n >> 1;
    for (; bit > 0 && (j & bit); bit >>= 1) j ^= bit;
    j |= bit;
  }
}
}  // namespace pelx::PELX_LEVEL_NS
