// Recombination of even real lengths over a half-length complex transform,
// in both precisions (one copy per level; templates on the element type T):
// the two tables a real spec builds at creation, the forward pass that turns
// the half-length spectrum into the PERM real spectrum, and the backward
// pass that folds a PERM (or CCS) spectrum into twice the half-length input.
// Pairs (k, h-k) run from both ends inward, one vector of pairs per step;
// neither pass scales.
#include "src/primitive/real_recombine.h"

#include <stdint.h>

#include "src/primitive/level_api.h"
#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"
#include "src/primitive/prim_vector.h"
#include "src/service/route_text.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Where the precisions differ: the table layout and which product of the
// pair formulas a fused multiply-add leaves unrounded.
enum class Fuse { kNone, kFirst, kSecond };
template <class T>
struct Prec;
template <>
struct Prec<double> {
  // Double: consecutive pairs from angle 0 at the AVX-512 levels; elsewhere
  // records of two entries from angle 1, {F1(k), F1(k+1), F2(k), F2(k+1)}.
  static constexpr bool kRecords = !kPrimWideLevel;
  static constexpr bool kFromZero = kPrimWideLevel;
  // Forward u = Tr*q + fl(Ti*p) from AVX2 on.
  static constexpr Fuse kPostFuse = PELX_HAS_FMA ? Fuse::kSecond : Fuse::kNone;
  static constexpr bool kPreFused = PELX_HAS_FMA;
  static double fwd_im(double im) {
#if PELX_HAS_FMA
    return __builtin_fma(0.5, im, 0.5);  // exact either way: 0.5 * im is exact
#else
    return 0.5 + 0.5 * im;
#endif
  }
};
template <>
struct Prec<float> {
  // Single: consecutive entries, angle i + 1 at index i; angle i at the
  // AVX-512 levels.
  static constexpr bool kRecords = false;
  static constexpr bool kFromZero = kPrimWideLevel;
  // Forward u = Ti*p + fl(Tr*q) at AVX2 and many-core AVX-512,
  // u = Tr*q + fl(Ti*p) at server AVX-512.
  static constexpr Fuse kPostFuse = PELX_LEVEL_IS_AVX512_SERVER ? Fuse::kSecond
                                    : PELX_HAS_FMA              ? Fuse::kFirst
                                                                : Fuse::kNone;
  static constexpr bool kPreFused = PELX_HAS_FMA;
  // 0.5 + 0.5 * im in double from the float, rounded to float once.
  static float fwd_im(float im) { return static_cast<float>(0.5 + 0.5 * static_cast<double>(im)); }
};

template <class T>
constexpr int kW = kVectorBytes / int{sizeof(T)} >= 2 ? kVectorBytes / int{sizeof(T)} : 2;

// Entry k of a table (F1, F2).
template <class T>
inline void entry(const T* t, int64_t k, T* f1, T* f2) {
  if constexpr (Prec<T>::kRecords) {
    const int64_t r = (k - 1) >> 1, lane = (k - 1) & 1;
    *f1 = t[4 * r + lane];
    *f2 = t[4 * r + 2 + lane];
  } else {
    const int64_t i = Prec<T>::kFromZero ? k : k - 1;
    *f1 = t[2 * i];
    *f2 = t[2 * i + 1];
  }
}

template <class T>
T* make_table(int32_t n, const T* roots, bool forward) {
  const int64_t q = (int64_t{n} + 3) / 4;
  const int64_t bytes = 2 * int64_t{sizeof(T)} * q + (Prec<T>::kRecords ? 2 * int64_t{sizeof(T)} : 0);
  T* t = static_cast<T*>(prim_malloc(bytes));
  if (t == nullptr) return nullptr;
  auto value = [&](int64_t k, T* f1, T* f2) {
    const T re = roots[2 * k], im = roots[2 * k + 1];
    if (!forward) {
      *f1 = re;
      *f2 = im;
      return;
    }
    *f1 = T(0.5) * re;
    *f2 = Prec<T>::fwd_im(im);
  };
  if constexpr (Prec<T>::kRecords) {
    for (int64_t b = 0; 2 * b < q; ++b) {
      const int64_t k = 2 * b + 1;
      value(k, &t[4 * b], &t[4 * b + 2]);
      value(k + 1, &t[4 * b + 1], &t[4 * b + 3]);
    }
  } else {
    const int64_t first = Prec<T>::kFromZero ? 0 : 1;
    for (int64_t i = 0; i < q; ++i) value(i + first, &t[2 * i], &t[2 * i + 1]);
  }
  return t;
}

// One step of kW pairs k0 .. k0+kW-1 (only those up to `last` are real
// pairs; the others are computed on zeros and not stored). Reads all the
// lanes from src before it writes dst.
template <class T, bool Forward>
void pair_step(const T* src, T* dst, int64_t h, int64_t k0, int64_t last, const T* table) {
  constexpr int W = kW<T>;
  using VT = V<T, W>;
  alignas(64) T pr[W], pi[W], qr[W], qi[W], f1[W], f2[W];
  for (int i = 0; i < W; ++i) {
    const int64_t k = k0 + i;
    if (k <= last) {
      pr[i] = src[2 * k];
      pi[i] = src[2 * k + 1];
      qr[i] = src[2 * (h - k)];
      qi[i] = src[2 * (h - k) + 1];
      entry(table, k, &f1[i], &f2[i]);
    } else {
      pr[i] = pi[i] = qr[i] = qi[i] = f1[i] = f2[i] = T(0);
    }
  }
  const VT P_re = VT::load_aligned(pr), P_im = VT::load_aligned(pi);
  const VT Q_re = VT::load_aligned(qr), Q_im = VT::load_aligned(qi);
  const VT a = VT::load_aligned(f1), b = VT::load_aligned(f2);
  const VT d = P_re - Q_re, s = P_im + Q_im;
  VT x_re, x_im, y_re, y_im;
  if constexpr (Forward) {
    // t1 = A s + B d, t2 = B s - A d; X(k) = (qr + t1, t2 - qi),
    // X(h-k) = (pr - t1, t2 - pi).
    VT t1, t2;
    if constexpr (Prec<T>::kPostFuse == Fuse::kSecond) {
      t1 = fmadd(a, s, b * d);
      t2 = fmsub(b, s, a * d);
    } else if constexpr (Prec<T>::kPostFuse == Fuse::kFirst) {
      t1 = fmadd(b, d, a * s);
      t2 = fmsub(b, s, a * d);
    } else {
      t1 = a * s + b * d;
      t2 = b * s - a * d;
    }
    x_re = Q_re + t1;
    x_im = t2 - Q_im;
    y_re = P_re - t1;
    y_im = t2 - P_im;
  } else {
    // t1 = S d - C s, t2 = S s + C d; out(k) = (pr + qr + t1, pi - qi + t2),
    // out(h-k) = (pr + qr - t1, t2 - (pi - qi)).
    VT t1, t2;
    if constexpr (Prec<T>::kPreFused) {
      t1 = fmsub(b, d, a * s);
      t2 = fmadd(b, s, a * d);
    } else {
      t1 = b * d - a * s;
      t2 = b * s + a * d;
    }
    const VT sum = P_re + Q_re, dif = P_im - Q_im;
    x_re = sum + t1;
    x_im = dif + t2;
    y_re = sum - t1;
    y_im = t2 - dif;
  }
  x_re.store_aligned(pr);
  x_im.store_aligned(pi);
  y_re.store_aligned(qr);
  y_im.store_aligned(qi);
  for (int i = 0; i < W && k0 + i <= last; ++i) {
    const int64_t k = k0 + i;
    dst[2 * k] = pr[i];
    dst[2 * k + 1] = pi[i];
    dst[2 * (h - k)] = qr[i];
    dst[2 * (h - k) + 1] = qi[i];
  }
}

template <class T>
void postprocess(T* data, int32_t h, const T* table) {
  const T a = data[0], b = data[1];
  data[0] = a + b;
  data[1] = a - b;
  const int64_t last = (int64_t{h} - 1) / 2;
  for (int64_t k = 1; k <= last; k += kW<T>) pair_step<T, true>(data, data, h, k, last, table);
  if (h % 2 == 0) data[h + 1] = -data[h + 1];
}

template <class T>
void preprocess(const T* src, T* dst, int32_t h, const T* table) {
  const T a = src[0], b = src[1];
  T mid_re = 0, mid_im = 0;
  if (h % 2 == 0) {
    mid_re = src[h];
    mid_im = src[h + 1];
  }
  const int64_t last = (int64_t{h} - 1) / 2;
  for (int64_t k = 1; k <= last; k += kW<T>) pair_step<T, false>(src, dst, h, k, last, table);
  dst[0] = a + b;
  dst[1] = a - b;
  if (h % 2 == 0) {
    dst[h] = T(2) * mid_re;
    dst[h + 1] = T(-2) * mid_im;
  }
}

}  // namespace

double* prim_make_real_twiddles_fwd(int32_t n, const double* roots) { return make_table(n, roots, true); }
double* prim_make_real_twiddles_bwd(int32_t n, const double* roots) { return make_table(n, roots, false); }
float* prim_make_real_twiddles_fwd(int32_t n, const float* roots) { return make_table(n, roots, true); }
float* prim_make_real_twiddles_bwd(int32_t n, const float* roots) { return make_table(n, roots, false); }

void prim_real_postprocess(double* data, int32_t h, const double* table) { postprocess(data, h, table); }
void prim_real_postprocess(float* data, int32_t h, const float* table) { postprocess(data, h, table); }
void prim_real_preprocess(const double* src, double* dst, int32_t h, const double* table) {
  preprocess(src, dst, h, table);
}
void prim_real_preprocess(const float* src, float* dst, int32_t h, const float* table) {
  preprocess(src, dst, h, table);
}

// ---- route description ----

void prim_real_recombine_describe(int32_t h, RouteText* text) {
  text->line("real recombination prim_real_postprocess: half length %d", h);
}

}  // namespace pelx::PELX_LEVEL_NS
