// Scalar stand-ins (one copy per level) for the engines behind the
// double-precision power-of-two specs: the codelets of orders 0 to 6, the
// table builders, the in-cache kernels, the out-of-cache engine and the real
// passes. Each keeps the arguments, results and table sizes of the engine it
// stands for; the transforms are an iterative radix-2 FFT (O(n log n)), the
// out-of-cache one running its first stages block by block. Every definition
// is tagged PELX_STANDIN.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "src/primitive/pow2_kernels.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

int64_t round64(int64_t bytes) { return (bytes + 63) / 64 * 64; }

void* next64(const void* p, int64_t bytes) {  // PELX_STANDIN
  const uintptr_t a = reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(bytes);
  return reinterpret_cast<void*>((a + 63) & ~uintptr_t{63});
}

// sin(2*pi*j/n) for 0 <= j <= n/4, each from an angle of at most pi/4.
double quarter_sine(int64_t j, int64_t n) {  // PELX_STANDIN
  constexpr double kTwoPi = 6.28318530717958647692528676655900577;
  if (8 * j <= n) return sin(kTwoPi * static_cast<double>(j) / static_cast<double>(n));
  return cos(kTwoPi * static_cast<double>(n / 4 - j) / static_cast<double>(n));
}

// The root w(e) = (cos 2*pi*e/N, -sin 2*pi*e/N), 0 <= e < N = 2^order, from a
// quarter-wave sine table of order sine_order >= order.
void root_from_sine(int64_t e, int32_t order, const double* sine, int32_t sine_order, double* re,
                    double* im) {  // PELX_STANDIN
  const int64_t big = int64_t{1} << sine_order, q = big / 4;
  const int64_t x = e << (sine_order - order);
  const int64_t quadrant = x / q, r = x - quadrant * q;
  double c, s;
  switch (quadrant) {
    case 0: s = sine[r]; c = sine[q - r]; break;
    case 1: s = sine[q - r]; c = -sine[r]; break;
    case 2: s = -sine[r]; c = -sine[q - r]; break;
    default: s = -sine[q - r]; c = sine[r]; break;
  }
  *re = c;
  *im = -s;
}

// Permutes n complex values (re, im at a step) into bit-reversed order, from
// src (which may be dst).
void bitrev(const double* sre, const double* sim, double* re, double* im, int64_t step, int64_t n) {  // PELX_STANDIN
  if (sre != re) {
    for (int64_t i = 0, j = 0; i < n; ++i) {
      const double a = sre[i * step], b = sim[i * step];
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
      double t = re[i * step]; re[i * step] = re[j * step]; re[j * step] = t;
      t = im[i * step]; im[i * step] = im[j * step]; im[j * step] = t;
    }
  }
}

// One radix-2 stage of span len over [0, span): twiddle j is tw[2 * j * tstride]
// (forward roots; conjugated when sign > 0).
void stage(double* re, double* im, int64_t step, int64_t span, int64_t len, const double* tw, int64_t tstride,
           int sign) {  // PELX_STANDIN
  const int64_t half = len / 2;
  for (int64_t b = 0; b < span; b += len) {
    for (int64_t j = 0; j < half; ++j) {
      const double c = tw[2 * j * tstride];
      const double s = sign < 0 ? tw[2 * j * tstride + 1] : -tw[2 * j * tstride + 1];
      const int64_t p = (b + j) * step, q = (b + j + half) * step;
      const double tr = re[q] * c - im[q] * s, ti = re[q] * s + im[q] * c;
      re[q] = re[p] - tr;
      im[q] = im[p] - ti;
      re[p] += tr;
      im[p] += ti;
    }
  }
}

// The whole transform of n points from a table of the n forward roots.
void fft_by_table(const double* sre, const double* sim, double* re, double* im, int64_t step, int64_t n,
                  const double* tw, int sign) {  // PELX_STANDIN
  bitrev(sre, sim, re, im, step, n);
  for (int64_t len = 2; len <= n; len *= 2) stage(re, im, step, n, len, tw, n / len, sign);
}

// ---- codelets ----

void small_roots(int64_t n, double* roots) {  // PELX_STANDIN
  double sine[17];
  const int64_t big = n < 4 ? 4 : n;
  int32_t order = 0;
  while ((int64_t{1} << order) < big) ++order;
  for (int64_t j = 0; j <= big / 4; ++j) sine[j] = quarter_sine(j, big);
  for (int64_t e = 0; e < n; ++e) root_from_sine(e * (big / n), order, sine, order, &roots[2 * e], &roots[2 * e + 1]);
}

void small_fft(int64_t n, const double* sre, const double* sim, double* re, double* im, int64_t step, int sign,
               bool scaled, double scale) {  // PELX_STANDIN
  double roots[128];
  small_roots(n, roots);
  fft_by_table(sre, sim, re, im, step, n, roots, sign);
  if (scaled) {
    for (int64_t k = 0; k < n; ++k) {
      re[k * step] *= scale;
      im[k * step] *= scale;
    }
  }
}

template <int K, int Sign>
void cd_c(const double* in, double* out) {  // PELX_STANDIN
  small_fft(int64_t{1} << K, in, in + 1, out, out + 1, 2, Sign, false, 1.0);
}
template <int K, int Sign>
void cd_c_scaled(const double* in, double* out, double scale) {  // PELX_STANDIN
  small_fft(int64_t{1} << K, in, in + 1, out, out + 1, 2, Sign, true, scale);
}
template <int K, int Sign>
void cd_split(const double* ir, const double* ii, double* orr, double* oi) {  // PELX_STANDIN
  small_fft(int64_t{1} << K, ir, ii, orr, oi, 1, Sign, false, 1.0);
}
template <int K, int Sign>
void cd_split_scaled(const double* ir, const double* ii, double* orr, double* oi, double scale) {  // PELX_STANDIN
  small_fft(int64_t{1} << K, ir, ii, orr, oi, 1, Sign, true, scale);
}

// Real codelets through a complex transform of n points.
void small_real(int64_t n, const double* in, double* out, int sign, bool scaled, double scale) {  // PELX_STANDIN
  double z[64];
  if (sign < 0) {
    for (int64_t j = 0; j < n; ++j) {
      z[2 * j] = in[j];
      z[2 * j + 1] = 0;
    }
    small_fft(n, z, z + 1, z, z + 1, 2, -1, scaled, scale);
    out[0] = z[0];
    if (n > 1) out[1] = z[n];
    for (int64_t k = 1; 2 * k < n; ++k) {
      out[2 * k] = z[2 * k];
      out[2 * k + 1] = z[2 * k + 1];
    }
    return;
  }
  z[0] = in[0];
  z[1] = 0;
  if (n > 1) {
    z[n] = in[1];
    z[n + 1] = 0;
  }
  for (int64_t k = 1; 2 * k < n; ++k) {
    z[2 * k] = in[2 * k];
    z[2 * k + 1] = in[2 * k + 1];
    z[2 * (n - k)] = in[2 * k];
    z[2 * (n - k) + 1] = -in[2 * k + 1];
  }
  small_fft(n, z, z + 1, z, z + 1, 2, 1, scaled, scale);
  for (int64_t j = 0; j < n; ++j) out[j] = z[2 * j];
}

template <int K, int Sign>
void cd_r(const double* in, double* out) {  // PELX_STANDIN
  small_real(int64_t{1} << K, in, out, Sign, false, 1.0);
}
template <int K, int Sign>
void cd_r_scaled(const double* in, double* out, double scale) {  // PELX_STANDIN
  small_real(int64_t{1} << K, in, out, Sign, true, scale);
}

}  // namespace

#define PELX_P2_ROW7(fn, s) {fn<0, s>, fn<1, s>, fn<2, s>, fn<3, s>, fn<4, s>, fn<5, s>, fn<6, s>}
#define PELX_P2_ROW6(fn, s) {fn<0, s>, fn<1, s>, fn<2, s>, fn<3, s>, fn<4, s>, fn<5, s>}
const Pow2CodeletTableD pow2_codelets_d = {  // PELX_STANDIN
    PELX_P2_ROW7(cd_c_scaled, -1),     PELX_P2_ROW7(cd_c, -1),     PELX_P2_ROW7(cd_c_scaled, 1),
    PELX_P2_ROW7(cd_c, 1),             PELX_P2_ROW7(cd_split_scaled, -1), PELX_P2_ROW7(cd_split, -1),
    PELX_P2_ROW7(cd_split_scaled, 1),  PELX_P2_ROW7(cd_split, 1),  PELX_P2_ROW6(cd_r_scaled, -1),
    PELX_P2_ROW6(cd_r, -1),            PELX_P2_ROW6(cd_r_scaled, 1), PELX_P2_ROW6(cd_r, 1),
};
#undef PELX_P2_ROW7
#undef PELX_P2_ROW6

// ---- tables ----

namespace {
struct SineTable1024 {
  double v[257];
  SineTable1024() {  // PELX_STANDIN
    for (int64_t j = 0; j <= 256; ++j) v[j] = quarter_sine(j, 1024);
  }
};
}  // namespace

const double* pow2_sine_table_d() {  // PELX_STANDIN
  static const SineTable1024 table;
  return table.v;
}

double* pow2_build_sine_table_d(int32_t order, double* dest) {  // PELX_STANDIN
  const int64_t n = int64_t{1} << order;
  for (int64_t j = 0; j <= n / 4; ++j) dest[j] = quarter_sine(j, n);
  return static_cast<double*>(next64(dest, 8 * (n / 4 + 1)));
}

// The stand-in kernels reverse bits themselves; the table holds the
// reversed quarter indices, 4 * reverse(i), and a 0 at index n/4.
void* pow2_build_bitrev_table(int32_t order, void* dest) {  // PELX_STANDIN
  const int64_t q = order >= 2 ? (int64_t{1} << order) / 4 : 1;
  int32_t* t = static_cast<int32_t*>(dest);
  for (int64_t i = 0, j = 0; i < q; ++i) {
    t[i] = static_cast<int32_t>(4 * j);
    int64_t bit = q >> 1;
    for (; bit > 0 && (j & bit); bit >>= 1) j ^= bit;
    j |= bit;
  }
  t[q] = 0;
  return next64(dest, 4 * (q + 1));
}

// n forward roots and a spare copy of root 0.
void* pow2_build_twiddles(int32_t order, const double* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  const int64_t n = int64_t{1} << order;
  double* t = static_cast<double*>(dest);
  for (int64_t e = 0; e < n; ++e) root_from_sine(e, order, sine, sine_order, &t[2 * e], &t[2 * e + 1]);
  t[2 * n] = 1.0;
  t[2 * n + 1] = 0.0;
  return next64(dest, 16 * n);
}

// Out-of-cache tables of the stand-in: a fine table of the first 2^f roots
// and a coarse table of every 2^f-th root (f = ceil(order / 2)); the work
// buffer holds the roots of one stage (n/2 complex values).
void pow2_compute_large_sizes(int32_t order, int64_t* table_bytes, int64_t* scratch_bytes,
                              int64_t* work_bytes) {  // PELX_STANDIN
  const int32_t f = (order + 1) / 2;
  *table_bytes = round64(16 * (int64_t{1} << f)) + round64(16 * (int64_t{1} << (order - f))) + 64;
  *scratch_bytes = 0;
  *work_bytes = 8 * (int64_t{1} << order);
}

void* pow2_build_large_tables(Pow2Spec* spec, int32_t order, const double* sine, int32_t sine_order, void* area,
                              void*) {  // PELX_STANDIN
  const int32_t f = (order + 1) / 2;
  const int64_t fine = int64_t{1} << f, coarse = int64_t{1} << (order - f);
  double* ft = static_cast<double*>(next64(area, 0));
  double* ct = static_cast<double*>(next64(ft, 16 * fine));
  for (int64_t e = 0; e < fine; ++e) root_from_sine(e, order, sine, sine_order, &ft[2 * e], &ft[2 * e + 1]);
  for (int64_t c = 0; c < coarse; ++c) root_from_sine(c * fine, order, sine, sine_order, &ct[2 * c], &ct[2 * c + 1]);
  spec->incache_twiddles = ft;
  spec->level_twiddles[0] = ct;
  int64_t table = 0, scratch = 0, work = 0;
  pow2_compute_large_sizes(order, &table, &scratch, &work);
  spec->work_size = static_cast<int32_t>(work);
  return next64(ct, 16 * coarse);
}

namespace {
// Real tables: the raw roots w(k) of the real length, k < n/4, in one
// table, or from the two-part order on as 512 fine roots and 2^(order-11)
// coarse ones.
void* real_table(int32_t order, const double* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  const int64_t n = int64_t{1} << order;
  double* t = static_cast<double*>(dest);
  if (order < kPow2RealTwoPartOrderD) {
    for (int64_t k = 0; k < n / 4; ++k) root_from_sine(k, order, sine, sine_order, &t[2 * k], &t[2 * k + 1]);
    return next64(dest, 16 * (n / 4));
  }
  const int64_t coarse = int64_t{1} << (order - 11);
  for (int64_t k = 0; k < 512; ++k) root_from_sine(k, order, sine, sine_order, &t[2 * k], &t[2 * k + 1]);
  for (int64_t c = 0; c < coarse; ++c) {
    root_from_sine(512 * c, order, sine, sine_order, &t[1024 + 2 * c], &t[1024 + 2 * c + 1]);
  }
  return next64(dest, 16 * (512 + coarse));
}

// Root w(k) of the real length 2m from a real table.
void real_root(const double* t, int64_t m, int64_t k, double* re, double* im) {  // PELX_STANDIN
  int32_t order = 0;
  while ((int64_t{1} << order) < 2 * m) ++order;
  if (order < kPow2RealTwoPartOrderD) {
    *re = t[2 * k];
    *im = t[2 * k + 1];
    return;
  }
  const double fr = t[2 * (k & 511)], fi = t[2 * (k & 511) + 1];
  const double cr = t[1024 + 2 * (k >> 9)], ci = t[1024 + 2 * (k >> 9) + 1];
  *re = fr * cr - fi * ci;
  *im = fr * ci + fi * cr;
}
}  // namespace

void* pow2_build_real_twiddles_fwd(int32_t order, const double* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  return real_table(order, sine, sine_order, dest);
}
void* pow2_build_real_twiddles_bwd(int32_t order, const double* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  return real_table(order, sine, sine_order, dest);
}

// ---- in-cache kernels ----

void pow2_incache_fwd_d(const double* in, double* out, int64_t n, const double* tw, const int32_t*,
                        void*) {  // PELX_STANDIN
  fft_by_table(in, in + 1, out, out + 1, 2, n, tw, -1);
}
void pow2_incache_bwd_d(const double* in, double* out, int64_t n, const double* tw, const int32_t*,
                        void*) {  // PELX_STANDIN
  fft_by_table(in, in + 1, out, out + 1, 2, n, tw, 1);
}
void pow2_incache_split_fwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im, int64_t n,
                              const double* tw, const int32_t*, void*) {  // PELX_STANDIN
  fft_by_table(in_re, in_im, out_re, out_im, 1, n, tw, -1);
}
void pow2_incache_split_bwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im, int64_t n,
                              const double* tw, const int32_t*, void*) {  // PELX_STANDIN
  fft_by_table(in_re, in_im, out_re, out_im, 1, n, tw, 1);
}

// ---- out-of-cache engine ----

namespace {

// Fills w with the len/2 roots of len (as forward roots of n at stride n/len).
void stage_roots(const Pow2Spec* spec, int32_t order, int64_t len, double* w) {  // PELX_STANDIN
  const int32_t f = (order + 1) / 2;
  const int64_t mask = (int64_t{1} << f) - 1, stride = (int64_t{1} << order) / len;
  const double* ft = spec->incache_twiddles;
  const double* ct = spec->level_twiddles[0];
  for (int64_t j = 0; j < len / 2; ++j) {
    const int64_t e = j * stride;
    const double fr = ft[2 * (e & mask)], fi = ft[2 * (e & mask) + 1];
    const double cr = ct[2 * (e >> f)], ci = ct[2 * (e >> f) + 1];
    w[2 * j] = fr * cr - fi * ci;
    w[2 * j + 1] = fr * ci + fi * cr;
  }
}

void large(const Pow2Spec* spec, const double* sre, const double* sim, double* re, double* im, int64_t step,
           int32_t order, void* work, int sign) {  // PELX_STANDIN
  const int64_t n = int64_t{1} << order;
  constexpr int64_t kBlock = 4096;
  double* w = static_cast<double*>(work);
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

void pow2_large_fwd_d(const Pow2Spec* spec, const double* in, double* out, int32_t order, void* work) {  // PELX_STANDIN
  large(spec, in, in + 1, out, out + 1, 2, order, work, -1);
}
void pow2_large_bwd_d(const Pow2Spec* spec, const double* in, double* out, int32_t order, void* work) {  // PELX_STANDIN
  large(spec, in, in + 1, out, out + 1, 2, order, work, 1);
}
void pow2_large_split_fwd_d(const Pow2Spec* spec, const double* in_re, const double* in_im, double* out_re,
                            double* out_im, int32_t order, void* work) {  // PELX_STANDIN
  large(spec, in_re, in_im, out_re, out_im, 1, order, work, -1);
}
void pow2_large_split_bwd_d(const Pow2Spec* spec, const double* in_re, const double* in_im, double* out_re,
                            double* out_im, int32_t order, void* work) {  // PELX_STANDIN
  large(spec, in_re, in_im, out_re, out_im, 1, order, work, 1);
}

// ---- real passes ----

void pow2_real_post_fwd_d(double* d, int64_t m, int32_t, const double* table) {  // PELX_STANDIN
  for (int64_t k = 1; 2 * k < m; ++k) {
    double wr, wi;
    real_root(table, m, k, &wr, &wi);
    const double a = 0.5 * wr, b = 0.5 + 0.5 * wi;
    const double pr = d[2 * k], pi = d[2 * k + 1], qr = d[2 * (m - k)], qi = d[2 * (m - k) + 1];
    const double dd = pr - qr, s = pi + qi;
    const double t1 = a * s + b * dd, t2 = b * s - a * dd;
    d[2 * k] = qr + t1;
    d[2 * k + 1] = t2 - qi;
    d[2 * (m - k)] = pr - t1;
    d[2 * (m - k) + 1] = t2 - pi;
  }
  if (m % 2 == 0 && m >= 2) d[m + 1] = -d[m + 1];
}

void pow2_real_pre_bwd_d(const double* in, double* out, int64_t m, int32_t, const double* table) {  // PELX_STANDIN
  if (m % 2 == 0 && m >= 2) {
    const double mr = in[m], mi = in[m + 1];
    out[m] = 2.0 * mr;
    out[m + 1] = -2.0 * mi;
  }
  for (int64_t k = 1; 2 * k < m; ++k) {
    double c, s;
    real_root(table, m, k, &c, &s);
    const double pr = in[2 * k], pi = in[2 * k + 1], qr = in[2 * (m - k)], qi = in[2 * (m - k) + 1];
    const double dd = pr - qr, ss = pi + qi;
    const double t1 = s * dd - c * ss, t2 = s * ss + c * dd;
    out[2 * k] = pr + qr + t1;
    out[2 * k + 1] = pi - qi + t2;
    out[2 * (m - k)] = pr + qr - t1;
    out[2 * (m - k) + 1] = t2 - (pi - qi);
  }
}

}  // namespace pelx::PELX_LEVEL_NS
