// Recombination of even real lengths over a half-length complex transform,
// double precision (one copy per level): the two tables a real spec builds
// at creation, the forward pass that turns the half-length spectrum into
// the PERM real spectrum, and the backward pass that folds a PERM (or CCS)
// spectrum into twice the half-length input. Pairs (k, h-k) run from both
// ends inward, one vector of pairs per step; neither pass scales.
#include <stdint.h>

#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Pairs per step: one register of doubles.
constexpr int kW = kVectorBytes / 8 >= 2 ? kVectorBytes / 8 : 2;
using VD = V<double, kW>;

// Entry k of a table: consecutive pairs from entry 0 at the AVX-512 levels;
// elsewhere records of two entries from entry 1, {F1(k), F1(k+1), F2(k),
// F2(k+1)}.
inline void entry(const double* t, int64_t k, double* f1, double* f2) {
  if (kPrimWideLevel) {
    *f1 = t[2 * k];
    *f2 = t[2 * k + 1];
  } else {
    const int64_t r = (k - 1) >> 1, lane = (k - 1) & 1;
    *f1 = t[4 * r + lane];
    *f2 = t[4 * r + 2 + lane];
  }
}

double* make_table(int32_t n, const double* roots, bool forward) {
  const int64_t q = (int64_t{n} + 3) / 4;
  double* t = static_cast<double*>(prim_malloc(kPrimWideLevel ? 16 * q : 16 * q + 16));
  if (t == nullptr) return nullptr;
  auto value = [&](int64_t k, double* f1, double* f2) {
    const double re = roots[2 * k], im = roots[2 * k + 1];
    if (!forward) {
      *f1 = re;
      *f2 = im;
      return;
    }
    *f1 = 0.5 * re;
#if PELX_LEVEL >= 5
    *f2 = __builtin_fma(0.5, im, 0.5);  // exact either way: 0.5 * im is exact
#else
    *f2 = 0.5 + 0.5 * im;
#endif
  };
  if (kPrimWideLevel) {
    for (int64_t k = 0; k < q; ++k) value(k, &t[2 * k], &t[2 * k + 1]);
  } else {
    for (int64_t b = 0; 2 * b < q; ++b) {
      const int64_t k = 2 * b + 1;
      value(k, &t[4 * b], &t[4 * b + 2]);
      value(k + 1, &t[4 * b + 1], &t[4 * b + 3]);
    }
  }
  return t;
}

// One step of kW pairs k0 .. k0+kW-1 (only those up to `last` are real
// pairs; the others are computed on zeros and not stored). Reads all the
// lanes from src before it writes dst.
template <bool Forward>
void pair_step(const double* src, double* dst, int64_t h, int64_t k0, int64_t last, const double* table) {
  alignas(64) double pr[kW], pi[kW], qr[kW], qi[kW], f1[kW], f2[kW];
  for (int i = 0; i < kW; ++i) {
    const int64_t k = k0 + i;
    if (k <= last) {
      pr[i] = src[2 * k];
      pi[i] = src[2 * k + 1];
      qr[i] = src[2 * (h - k)];
      qi[i] = src[2 * (h - k) + 1];
      entry(table, k, &f1[i], &f2[i]);
    } else {
      pr[i] = pi[i] = qr[i] = qi[i] = f1[i] = f2[i] = 0.0;
    }
  }
  const VD P_re = VD::load_aligned(pr), P_im = VD::load_aligned(pi);
  const VD Q_re = VD::load_aligned(qr), Q_im = VD::load_aligned(qi);
  const VD a = VD::load_aligned(f1), b = VD::load_aligned(f2);
  const VD d = P_re - Q_re, s = P_im + Q_im;
  VD x_re, x_im, y_re, y_im;
  if constexpr (Forward) {
    // t1 = A s + B d, t2 = B s - A d; X(k) = (qr + t1, t2 - qi),
    // X(h-k) = (pr - t1, t2 - pi).
#if PELX_LEVEL >= 5
    const VD t1 = fmadd(a, s, b * d), t2 = fmsub(b, s, a * d);
#else
    const VD t1 = a * s + b * d, t2 = b * s - a * d;
#endif
    x_re = Q_re + t1;
    x_im = t2 - Q_im;
    y_re = P_re - t1;
    y_im = t2 - P_im;
  } else {
    // t1 = S d - C s, t2 = S s + C d; out(k) = (pr + qr + t1, pi - qi + t2),
    // out(h-k) = (pr + qr - t1, t2 - (pi - qi)).
#if PELX_LEVEL >= 5
    const VD t1 = fmsub(b, d, a * s), t2 = fmadd(b, s, a * d);
#else
    const VD t1 = b * d - a * s, t2 = b * s + a * d;
#endif
    const VD sum = P_re + Q_re, dif = P_im - Q_im;
    x_re = sum + t1;
    x_im = dif + t2;
    y_re = sum - t1;
    y_im = t2 - dif;
  }
  x_re.store_aligned(pr);
  x_im.store_aligned(pi);
  y_re.store_aligned(qr);
  y_im.store_aligned(qi);
  for (int i = 0; i < kW && k0 + i <= last; ++i) {
    const int64_t k = k0 + i;
    dst[2 * k] = pr[i];
    dst[2 * k + 1] = pi[i];
    dst[2 * (h - k)] = qr[i];
    dst[2 * (h - k) + 1] = qi[i];
  }
}

}  // namespace

double* prim_make_real_twiddles_fwd_d(int32_t n, const double* roots) { return make_table(n, roots, true); }
double* prim_make_real_twiddles_bwd_d(int32_t n, const double* roots) { return make_table(n, roots, false); }

void prim_real_postprocess_d(double* data, int32_t h, const double* table) {
  const double a = data[0], b = data[1];
  data[0] = a + b;
  data[1] = a - b;
  const int64_t last = (int64_t{h} - 1) / 2;
  for (int64_t k = 1; k <= last; k += kW) pair_step<true>(data, data, h, k, last, table);
  if (h % 2 == 0) data[h + 1] = -data[h + 1];
}

void prim_real_preprocess_d(const double* src, double* dst, int32_t h, const double* table) {
  const double a = src[0], b = src[1];
  double mid_re = 0, mid_im = 0;
  if (h % 2 == 0) {
    mid_re = src[h];
    mid_im = src[h + 1];
  }
  const int64_t last = (int64_t{h} - 1) / 2;
  for (int64_t k = 1; k <= last; k += kW) pair_step<false>(src, dst, h, k, last, table);
  dst[0] = a + b;
  dst[1] = a - b;
  if (h % 2 == 0) {
    dst[h] = 2.0 * mid_re;
    dst[h + 1] = -2.0 * mid_im;
  }
}

}  // namespace pelx::PELX_LEVEL_NS
