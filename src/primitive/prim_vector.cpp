// The primitive FFT layer's checked array helpers (one copy per level). The
// loops run at the width of the level's registers: 128-bit at the SSE levels,
// 256-bit at AVX and AVX2, 512-bit at the AVX-512 levels.
#include "src/primitive/prim_vector.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <utility>

#include "src/primitive/level_api.h"
#include "src/primitive/prim_copy_kernels.h"
#include "src/primitive/prim_scale_kernels.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Complex products: at the levels with FMA each component is one rounded
// product plus one fused multiply-add; below them, two rounded products and
// one addition.
constexpr bool kFusedProducts = kHasFma;

// ---- lane patterns of interleaved complex vectors ----

template <class T, int W, size_t... I>
V<T, W> real_parts_doubled(V<T, W> x, std::index_sequence<I...>) {  // {re0, re0, re1, re1, ...}
  return V<T, W>{__builtin_shufflevector(x.v, x.v, (I & ~size_t{1})...)};
}
template <class T, int W, size_t... I>
V<T, W> imag_parts_doubled(V<T, W> x, std::index_sequence<I...>) {  // {im0, im0, im1, im1, ...}
  return V<T, W>{__builtin_shufflevector(x.v, x.v, (I | size_t{1})...)};
}
template <class T, int W, size_t... I>
V<T, W> parts_swapped(V<T, W> x, std::index_sequence<I...>) {  // {im0, re0, im1, re1, ...}
  return V<T, W>{__builtin_shufflevector(x.v, x.v, (I ^ size_t{1})...)};
}
template <class T, int W, size_t... I>
V<T, W> real_lanes_negated(V<T, W> x, std::index_sequence<I...>) {  // {-x0, x1, -x2, x3, ...}
  const V<T, W> negated = -x;
  return V<T, W>{__builtin_shufflevector(negated.v, x.v, ((I & size_t{1}) ? W + I : I)...)};
}

// c = a * b for one complex value; every input is read before c is written.
template <class T>
inline void cmul_one(const T* a, const T* b, T* c) {
  const T ar = a[0], ai = a[1], br = b[0], bi = b[1];
  T re, im;
  if constexpr (kFusedProducts) {
    re = fmadd(V<T, 1>{ar}, V<T, 1>{br}, V<T, 1>{-(ai * bi)}).v;
    im = fmadd(V<T, 1>{ar}, V<T, 1>{bi}, V<T, 1>{ai * br}).v;
  } else {
    re = ar * br + -(ai * bi);
    im = ar * bi + ai * br;
  }
  c[0] = re;
  c[1] = im;
}

// c[i] = a[i] * b[i] over len complex values; the vector body computes
// exactly what cmul_one does, lane by lane.
template <class T>
void cmul_loop(const T* a, const T* b, T* c, int64_t len) {
#if PELX_FAMILY_SSE
  if (c == b) {
    pow2_cmul(a, c, static_cast<int32_t>(len));
  } else {
    pow2_cmul3(a, b, c, static_cast<int32_t>(len));
  }
  return;
#endif
  using Vt = VN<T>;
  constexpr int W = Vt::lanes;
  constexpr auto lanes = std::make_index_sequence<W>{};
  const int64_t reals = 2 * len;
  int64_t i = 0;
  for (; i + W <= reals; i += W) {
    const Vt x = Vt::load(a + i);
    const Vt y = Vt::load(b + i);
    // Even lanes -(ai*bi), odd lanes ai*br: the second product of each component.
    const Vt second = real_lanes_negated(imag_parts_doubled(x, lanes) * parts_swapped(y, lanes), lanes);
    const Vt re_a = real_parts_doubled(x, lanes);
    Vt r;
    if constexpr (kFusedProducts) {
      r = fmadd(re_a, y, second);
    } else {
      r = re_a * y + second;
    }
    r.store(c + i);
  }
  for (; i < reals; i += 2) cmul_one(a + i, b + i, c + i);
}

template <class T>
void scale_loop(T factor, T* data, int64_t len) {
#if PELX_FAMILY_SSE
  pow2_scale(factor, data, static_cast<int32_t>(len));
  return;
#endif
  using Vt = VN<T>;
  constexpr int W = Vt::lanes;
  const Vt f = Vt::broadcast(factor);
  int64_t i = 0;
  for (; i + W <= len; i += W) (Vt::load(data + i) * f).store(data + i);
  for (; i < len; ++i) data[i] = data[i] * factor;
}

// ---- byte loops ----

constexpr uint64_t kVecBytes = kVectorBytes;

// One register of bytes, moved as raw bits.
using ByteVector = VN<double>;

inline void store_zero_vector(unsigned char* q) { ByteVector::zero().store_bytes(q); }

#if PELX_FAMILY_AVX512
// Sets `bytes` bytes from p to zero, not one more. Runs of a vector or more
// start with one unaligned vector store, continue with whole vectors from the
// next vector boundary and end with one vector store flush with the end (the
// head and tail stores may overlap bytes already cleared).
void zero_fill(void* p, uint64_t bytes) {
  unsigned char* q = static_cast<unsigned char*>(p);
  if (bytes < kVecBytes) {
    const uint64_t zero = 0;
    for (; bytes >= sizeof(zero); bytes -= sizeof(zero), q += sizeof(zero)) memcpy(q, &zero, sizeof(zero));
    for (; bytes > 0; --bytes) *q++ = 0;
    return;
  }
  unsigned char* const end = q + bytes;
  store_zero_vector(q);
  q += kVecBytes - (reinterpret_cast<uintptr_t>(q) & (kVecBytes - 1));
  for (; static_cast<uint64_t>(end - q) >= kVecBytes; q += kVecBytes) store_zero_vector(q);
  if (q != end) store_zero_vector(end - kVecBytes);
}
#else
// The level's zero kernels: above 2 MiB the streaming fill at AVX and AVX2.
void zero_fill(void* p, uint64_t bytes) {
  const int64_t n = static_cast<int64_t>(bytes);
#if PELX_FAMILY_AVX
  if (n > 0x200000) {
    pow2_zero_bytes_nt(p, n);
    return;
  }
#endif
  pow2_zero_bytes(p, n);
}
#endif

#if !PELX_FAMILY_AVX512
// Copies `bytes` bytes between non-overlapping ranges with the level's copy
// kernels: from 32 KiB on the string-move copy at AVX and AVX2.
void copy_bytes(const void* src, void* dst, uint64_t bytes) {
  const int64_t n = static_cast<int64_t>(bytes);
#if PELX_FAMILY_AVX
  if (n >= 32768) {
    pow2_copy_bytes_rep(src, dst, n);
    return;
  }
#endif
  pow2_copy_bytes(src, dst, n);
}
#endif

// Element widths are at most 16 bytes and len below 2^31, so the byte count
// is exact in 64 bits.
int32_t zero_elements(void* p, int32_t len, uint64_t width) {
  if (p == nullptr) return PRIM_STATUS_NULL;
  if (len < 1) return PRIM_STATUS_BAD_LENGTH;
  zero_fill(p, static_cast<uint64_t>(len) * width);
  return PRIM_STATUS_OK;
}

}  // namespace

// ---- checked helpers ----

int32_t prim_scale(double factor, double* data, int32_t len) {
  if (data == nullptr) return PRIM_STATUS_NULL;
  if (len < 1) return PRIM_STATUS_BAD_LENGTH;
  if (factor == 1.0) return PRIM_STATUS_OK;
  if (factor == 0.0) return prim_zero_r_d(data, len);  // infinities and NaNs become +0 too
  scale_loop(factor, data, len);
  return PRIM_STATUS_OK;
}

int32_t prim_scale(float factor, float* data, int32_t len) {
  if (data == nullptr) return PRIM_STATUS_NULL;
  if (len < 1) return PRIM_STATUS_BAD_LENGTH;
  if (factor == 1.0f) return PRIM_STATUS_OK;
  if (factor == 0.0f) return prim_zero_u32(data, len);
  scale_loop(factor, data, len);
  return PRIM_STATUS_OK;
}

int32_t prim_cmul(const double* a, double* b, int32_t len) {
  if (a == nullptr || b == nullptr) return PRIM_STATUS_NULL;
  if (len < 1) return PRIM_STATUS_BAD_LENGTH;
  cmul_loop(a, b, b, len);
  return PRIM_STATUS_OK;
}

int32_t prim_cmul(const float* a, float* b, int32_t len) {
  if (a == nullptr || b == nullptr) return PRIM_STATUS_NULL;
  if (len < 1) return PRIM_STATUS_BAD_LENGTH;
  cmul_loop(a, b, b, len);
  return PRIM_STATUS_OK;
}

int32_t prim_cmul3(const double* a, const double* b, double* c, int32_t len) {
  if (a == nullptr || b == nullptr || c == nullptr) return PRIM_STATUS_NULL;
  if (len < 1) return PRIM_STATUS_BAD_LENGTH;
  cmul_loop(a, b, c, len);
  return PRIM_STATUS_OK;
}

int32_t prim_cmul3(const float* a, const float* b, float* c, int32_t len) {
  if (a == nullptr || b == nullptr || c == nullptr) return PRIM_STATUS_NULL;
  if (len < 1) return PRIM_STATUS_BAD_LENGTH;
  cmul_loop(a, b, c, len);
  return PRIM_STATUS_OK;
}

int32_t prim_zero_bytes(void* p, int32_t len) { return zero_elements(p, len, 1); }
int32_t prim_zero_u32(void* p, int32_t len) { return zero_elements(p, len, 4); }
int32_t prim_zero_r_d(void* p, int32_t len) { return zero_elements(p, len, 8); }
int32_t prim_zero_c(float* p, int32_t len) { return zero_elements(p, len, 8); }
int32_t prim_zero_c(double* p, int32_t len) { return zero_elements(p, len, 16); }

#if !PELX_FAMILY_AVX512
int32_t prim_copy_words(const void* src, void* dst, int32_t len) {
  if (src == nullptr || dst == nullptr) return PRIM_STATUS_NULL;
  if (len < 1) return PRIM_STATUS_BAD_LENGTH;
  copy_bytes(src, dst, static_cast<uint64_t>(len));
  return PRIM_STATUS_OK;
}
#endif

}  // namespace pelx::PELX_LEVEL_NS
