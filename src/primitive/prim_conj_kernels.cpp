// The vector conjugate, flip and merge kernels of the 128-bit and 256-bit
// levels: 16-byte vectors of raw lanes (64-bit for complex doubles, 32-bit
// for complex singles, 16-bit for complex integers), moved bit for bit; the
// conjugate flips the imaginary lanes' sign bits by an exclusive-or, or
// negates 16-bit imaginary lanes with saturation. A kernel runs whole steps
// of vectors while a step's worth of elements remains, then single elements;
// every path gives the same bytes, whatever the alignment of the arrays.
#include "src/primitive/prim_conj_kernels.h"

#include <string.h>

namespace pelx::PELX_LEVEL_NS {

namespace {

using u8 = unsigned char;

template <class L>
struct Raw {
  typedef L type __attribute__((vector_size(16)));
};
template <class L>
using R16 = typename Raw<L>::type;

template <class L>
[[gnu::always_inline]] inline R16<L> load16(const u8* p) {
  R16<L> v;
  memcpy(&v, p, 16);
  return v;
}
template <class L>
[[gnu::always_inline]] inline void store16(u8* p, R16<L> v) {
  memcpy(p, &v, 16);
}

// The imaginary part of one element conjugated.
template <class L>
inline L conj_lane(L im) {
  if constexpr (__is_same(L, int16_t)) {
    return im == INT16_MIN ? INT16_MAX : static_cast<int16_t>(-im);
  } else {
    return im ^ (L{1} << (8 * sizeof(L) - 1));
  }
}

template <class L>
[[gnu::always_inline]] inline R16<L> conj16(R16<L> v) {
  constexpr int kLanes = 16 / static_cast<int>(sizeof(L));
  R16<L> odd{};
  for (int i = 1; i < kLanes; i += 2) odd[i] = 1;
  if constexpr (__is_same(L, int16_t)) {
    // (im ^ 0xFFFF) + 1 with saturation: -im, and 32767 for -32768.
    const R16<L> t = v ^ (R16<L>{} - odd);
    return t == INT16_MAX ? t : t + odd;
  } else {
    return v ^ (odd << (8 * sizeof(L) - 1));
  }
}

// The elements of a vector in reverse order.
template <class L>
[[gnu::always_inline]] inline R16<L> reverse16(R16<L> v) {
  if constexpr (sizeof(L) == 8) {
    return v;
  } else if constexpr (sizeof(L) == 4) {
    return __builtin_shufflevector(v, v, 2, 3, 0, 1);
  } else {
    return __builtin_shufflevector(v, v, 6, 7, 4, 5, 2, 3, 0, 1);
  }
}

template <class L>
inline void conj_one(const u8* s, u8* d) {
  L e[2];
  memcpy(e, s, sizeof e);
  e[1] = conj_lane(e[1]);
  memcpy(d, e, sizeof e);
}

// dst[k] = conj(src[k]), U vectors a step; src may be dst.
template <class L, int U>
void conj_copy(const void* src, void* dst, uint32_t n) {
  constexpr uint32_t kE = 2 * sizeof(L), kPer = 16 / kE;
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  uint32_t k = 0;
  for (; n - k >= kPer * U; k += kPer * U) {
    R16<L> v[U];
    for (int u = 0; u < U; ++u) v[u] = load16<L>(s + (k + u * kPer) * kE);
    for (int u = 0; u < U; ++u) store16<L>(d + (k + u * kPer) * kE, conj16<L>(v[u]));
  }
  for (; k < n; ++k) conj_one<L>(s + k * kE, d + k * kE);
}

// dst[k] = conj(src[n-1-k]), U vectors a step.
template <class L, int U>
void conj_flip(const void* src, void* dst, uint32_t n) {
  constexpr uint32_t kE = 2 * sizeof(L), kPer = 16 / kE;
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  uint32_t k = 0;
  for (; n - k >= kPer * U; k += kPer * U) {
    R16<L> v[U];
    for (int u = 0; u < U; ++u) v[u] = load16<L>(s + (n - k - (u + 1) * kPer) * kE);
    for (int u = 0; u < U; ++u) store16<L>(d + (k + u * kPer) * kE, conj16<L>(reverse16<L>(v[u])));
  }
  for (; k < n; ++k) conj_one<L>(s + (n - 1 - k) * kE, d + k * kE);
}

}  // namespace

void pow2_conj_inplace_c_d(double* p, uint32_t n) { conj_copy<uint64_t, 2>(p, p, n); }
void pow2_conj_copy_c_d(const double* src, double* dst, uint32_t n) { conj_copy<uint64_t, 4>(src, dst, n); }
void pow2_conj_inplace_c_s(float* p, uint32_t n) { conj_copy<uint32_t, 4>(p, p, n); }
void pow2_conj_copy_c_s(const float* src, float* dst, uint32_t n) { conj_copy<uint32_t, 4>(src, dst, n); }
void pow2_conj_inplace_c_i16(int16_t* p, uint32_t n) { conj_copy<int16_t, 4>(p, p, n); }
void pow2_conj_copy_c_i16(const int16_t* src, int16_t* dst, uint32_t n) {
  conj_copy<int16_t, 4>(src, dst, n);
}
void pow2_copy_conj_flip_c_i16(const int16_t* src, int16_t* dst, int16_t* rev, uint32_t n) {
  if (n == 0) return;
  memcpy(dst, src, 4 * size_t{n});
  conj_flip<int16_t, 2>(src, rev, n);
}
void pow2_conj_flip_c_d(const double* src, double* dst, uint32_t n) { conj_flip<uint64_t, 4>(src, dst, n); }
void pow2_conj_flip_c_s(const float* src, float* dst, uint32_t n) { conj_flip<uint32_t, 4>(src, dst, n); }
void pow2_conj_flip_c_i16(const int16_t* src, int16_t* dst, uint32_t n) {
  conj_flip<int16_t, 4>(src, dst, n);
}

#if PELX_LEVEL_IS_SSE42 || PELX_FAMILY_AVX

void pow2_interleave_c_d(const double* re, const double* im, double* dst, uint32_t n) {
  const u8* r = reinterpret_cast<const u8*>(re);
  const u8* i = reinterpret_cast<const u8*>(im);
  u8* d = reinterpret_cast<u8*>(dst);
  uint32_t k = 0;
  for (; n - k >= 4; k += 4) {
    const R16<uint64_t> r0 = load16<uint64_t>(r + 8 * k), r1 = load16<uint64_t>(r + 8 * k + 16);
    const R16<uint64_t> i0 = load16<uint64_t>(i + 8 * k), i1 = load16<uint64_t>(i + 8 * k + 16);
    store16<uint64_t>(d + 16 * k, __builtin_shufflevector(r0, i0, 0, 2));
    store16<uint64_t>(d + 16 * k + 16, __builtin_shufflevector(r0, i0, 1, 3));
    store16<uint64_t>(d + 16 * k + 32, __builtin_shufflevector(r1, i1, 0, 2));
    store16<uint64_t>(d + 16 * k + 48, __builtin_shufflevector(r1, i1, 1, 3));
  }
  for (; k < n; ++k) {
    memcpy(d + 16 * k, r + 8 * k, 8);
    memcpy(d + 16 * k + 8, i + 8 * k, 8);
  }
}

void pow2_deinterleave_c_d(const double* src, double* re, double* im, uint32_t n) {
  const u8* s = reinterpret_cast<const u8*>(src);
  u8* r = reinterpret_cast<u8*>(re);
  u8* i = reinterpret_cast<u8*>(im);
  uint32_t k = 0;
  for (; n - k >= 2; k += 2) {
    const R16<uint64_t> a = load16<uint64_t>(s + 16 * k), b = load16<uint64_t>(s + 16 * k + 16);
    store16<uint64_t>(r + 8 * k, __builtin_shufflevector(a, b, 0, 2));
    store16<uint64_t>(i + 8 * k, __builtin_shufflevector(a, b, 1, 3));
  }
  for (; k < n; ++k) {
    memcpy(r + 8 * k, s + 16 * k, 8);
    memcpy(i + 8 * k, s + 16 * k + 8, 8);
  }
}

void pow2_conj_copy_x8_c_d(const double* src, double* dst, uint32_t n) {
  conj_copy<uint64_t, 8>(src, dst, n);
}

void pow2_conj_inplace_xor_c_d(double* p, uint32_t n) {
  u8* q = reinterpret_cast<u8*>(p);
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t w;
    memcpy(&w, q + 16 * k + 12, 4);
    w ^= 0x80000000u;
    memcpy(q + 16 * k + 12, &w, 4);
  }
}

#endif  // PELX_LEVEL_IS_SSE42 || PELX_FAMILY_AVX

}  // namespace pelx::PELX_LEVEL_NS
