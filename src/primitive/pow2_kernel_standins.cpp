// Scalar stand-ins (one copy per level) for the engines behind the
// power-of-two specs of both precisions (templates on the element type T): the codelets of orders 0 to 6, the
// table builders, the in-cache kernels, the out-of-cache engine and the real
// passes. Each keeps the arguments, results and table sizes of the engine it
// stands for; the transforms are an iterative radix-2 FFT (O(n log n)), the
// out-of-cache one running its first stages block by block. Every definition
// is tagged PELX_STANDIN.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <utility>

#include "src/primitive/pow2_kernels.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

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

// The whole transform of n points from a table of the n forward roots.
template <class T>
void fft_by_table(const T* sre, const T* sim, T* re, T* im, int64_t step, int64_t n,
                  const T* tw, int sign) {  // PELX_STANDIN
  bitrev(sre, sim, re, im, step, n);
  for (int64_t len = 2; len <= n; len *= 2) stage(re, im, step, n, len, tw, n / len, sign);
}

// ---- codelets ----

template <class T>
void small_roots(int64_t n, T* roots) {  // PELX_STANDIN
  T sine[33];
  const int64_t big = n < 4 ? 4 : n;
  int32_t order = 0;
  while ((int64_t{1} << order) < big) ++order;
  for (int64_t j = 0; j <= big / 4; ++j) sine[j] = static_cast<T>(quarter_sine(j, big));
  for (int64_t e = 0; e < n; ++e) root_from_sine(e * (big / n), order, sine, order, &roots[2 * e], &roots[2 * e + 1]);
}

template <class T>
void small_fft(int64_t n, const T* sre, const T* sim, T* re, T* im, int64_t step, int sign,
               bool scaled, T scale) {  // PELX_STANDIN
  T roots[256];
  small_roots(n, roots);
  fft_by_table(sre, sim, re, im, step, n, roots, sign);
  if (scaled) {
    for (int64_t k = 0; k < n; ++k) {
      re[k * step] *= scale;
      im[k * step] *= scale;
    }
  }
}

template <class T, int K, int Sign>
void cd_c(const T* in, T* out) {  // PELX_STANDIN
  small_fft(int64_t{1} << K, in, in + 1, out, out + 1, 2, Sign, false, T{1});
}
template <class T, int K, int Sign>
void cd_c_scaled(const T* in, T* out, T scale) {  // PELX_STANDIN
  small_fft(int64_t{1} << K, in, in + 1, out, out + 1, 2, Sign, true, scale);
}
template <class T, int K, int Sign>
void cd_split(const T* ir, const T* ii, T* orr, T* oi) {  // PELX_STANDIN
  small_fft(int64_t{1} << K, ir, ii, orr, oi, 1, Sign, false, T{1});
}
template <class T, int K, int Sign>
void cd_split_scaled(const T* ir, const T* ii, T* orr, T* oi, T scale) {  // PELX_STANDIN
  small_fft(int64_t{1} << K, ir, ii, orr, oi, 1, Sign, true, scale);
}

// Real codelets through a complex transform of n points.
template <class T>
void small_real(int64_t n, const T* in, T* out, int sign, bool scaled, T scale) {  // PELX_STANDIN
  T z[64];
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

template <class T, int K, int Sign>
void cd_r(const T* in, T* out) {  // PELX_STANDIN
  small_real(int64_t{1} << K, in, out, Sign, false, T{1});
}
template <class T, int K, int Sign>
void cd_r_scaled(const T* in, T* out, T scale) {  // PELX_STANDIN
  small_real(int64_t{1} << K, in, out, Sign, true, scale);
}

}  // namespace

namespace {
template <class T, int NC, int NR, size_t... I, size_t... J>
constexpr Pow2CodeletTableT<T, NC, NR> make_codelets(std::index_sequence<I...>,
                                                     std::index_sequence<J...>) {  // PELX_STANDIN
  return {{cd_c_scaled<T, I, -1>...},     {cd_c<T, I, -1>...},     {cd_c_scaled<T, I, 1>...},
          {cd_c<T, I, 1>...},             {cd_split_scaled<T, I, -1>...}, {cd_split<T, I, -1>...},
          {cd_split_scaled<T, I, 1>...},  {cd_split<T, I, 1>...},  {cd_r_scaled<T, J, -1>...},
          {cd_r<T, J, -1>...},            {cd_r_scaled<T, J, 1>...}, {cd_r<T, J, 1>...}};
}
}  // namespace

const Pow2CodeletTableD pow2_codelets_d =  // PELX_STANDIN
    make_codelets<double, 7, 6>(std::make_index_sequence<7>(), std::make_index_sequence<6>());
const Pow2CodeletTableS pow2_codelets_s =  // PELX_STANDIN
    make_codelets<float, kPow2CodeletCountS, 6>(std::make_index_sequence<kPow2CodeletCountS>(),
                                                std::make_index_sequence<6>());

// ---- tables ----

namespace {

// What differs between the precisions' tables.
template <class T>
struct Prec;
template <>
struct Prec<double> {
  using Spec = Pow2Spec;
  static constexpr int32_t kTwoPartOrder = kPow2RealTwoPartOrderD;
  static constexpr int32_t kFineBits = 9;  // fine real table: 512 entries
};
template <>
struct Prec<float> {
  using Spec = Pow2SpecS;
  static constexpr int32_t kTwoPartOrder = kPow2RealTwoPartOrderS;
  static constexpr int32_t kFineBits = 10;  // fine real table: 1024 entries
};

template <class T>
struct SineTable1024 {
  T v[257];
  SineTable1024() {  // PELX_STANDIN
    for (int64_t j = 0; j <= 256; ++j) v[j] = static_cast<T>(quarter_sine(j, 1024));
  }
};

template <class T>
T* build_sine(int32_t order, T* dest) {  // PELX_STANDIN
  const int64_t n = int64_t{1} << order;
  for (int64_t j = 0; j <= n / 4; ++j) dest[j] = static_cast<T>(quarter_sine(j, n));
  return static_cast<T*>(next64(dest, int64_t{sizeof(T)} * (n / 4 + 1)));
}

// n forward roots and a spare copy of root 0.
template <class T>
void* build_twiddles(int32_t order, const T* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  const int64_t n = int64_t{1} << order;
  T* t = static_cast<T*>(dest);
  for (int64_t e = 0; e < n; ++e) root_from_sine(e, order, sine, sine_order, &t[2 * e], &t[2 * e + 1]);
  t[2 * n] = T{1};
  t[2 * n + 1] = T{0};
  return next64(dest, 2 * int64_t{sizeof(T)} * n);
}

// Real tables: the raw roots w(k) of the real length, k < n/4, in one
// table, or from the two-part order on as 2^b fine roots and 2^(order-2-b)
// coarse ones (b the precision's fine bits).
template <class T>
void* real_table(int32_t order, const T* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  const int64_t n = int64_t{1} << order;
  constexpr int64_t e = 2 * sizeof(T);
  T* t = static_cast<T*>(dest);
  if (order < Prec<T>::kTwoPartOrder) {
    for (int64_t k = 0; k < n / 4; ++k) root_from_sine(k, order, sine, sine_order, &t[2 * k], &t[2 * k + 1]);
    return next64(dest, e * (n / 4));
  }
  constexpr int64_t fine = int64_t{1} << Prec<T>::kFineBits;
  const int64_t coarse = int64_t{1} << (order - 2 - Prec<T>::kFineBits);
  for (int64_t k = 0; k < fine; ++k) root_from_sine(k, order, sine, sine_order, &t[2 * k], &t[2 * k + 1]);
  for (int64_t c = 0; c < coarse; ++c) {
    root_from_sine(fine * c, order, sine, sine_order, &t[2 * fine + 2 * c], &t[2 * fine + 2 * c + 1]);
  }
  return next64(dest, e * (fine + coarse));
}

// Root w(k) of the real length 2m from a real table.
template <class T>
void real_root(const T* t, int64_t m, int64_t k, T* re, T* im) {  // PELX_STANDIN
  int32_t order = 0;
  while ((int64_t{1} << order) < 2 * m) ++order;
  if (order < Prec<T>::kTwoPartOrder) {
    *re = t[2 * k];
    *im = t[2 * k + 1];
    return;
  }
  constexpr int32_t b = Prec<T>::kFineBits;
  constexpr int64_t fine = int64_t{1} << b;
  const T fr = t[2 * (k & (fine - 1))], fi = t[2 * (k & (fine - 1)) + 1];
  const T cr = t[2 * fine + 2 * (k >> b)], ci = t[2 * fine + 2 * (k >> b) + 1];
  *re = fr * cr - fi * ci;
  *im = fr * ci + fi * cr;
}

}  // namespace

const double* pow2_sine_table_d() {  // PELX_STANDIN
  static const SineTable1024<double> table;
  return table.v;
}
const float* pow2_sine_table_s() {  // PELX_STANDIN
  static const SineTable1024<float> table;
  return table.v;
}
double* pow2_build_sine_table_d(int32_t order, double* dest) { return build_sine(order, dest); }  // PELX_STANDIN
float* pow2_build_sine_table_s(int32_t order, float* dest) { return build_sine(order, dest); }     // PELX_STANDIN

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
// The stand-in permutations reverse bits themselves: the swap-pair form
// keeps the size of the ordinary table.
void* pow2_build_swap_pairs(int32_t order, void* dest) { return pow2_build_bitrev_table(order, dest); }  // PELX_STANDIN

void* pow2_build_twiddles(int32_t order, const double* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  return build_twiddles(order, sine, sine_order, dest);
}
void* pow2_build_twiddles_s(int32_t order, const float* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  return build_twiddles(order, sine, sine_order, dest);
}

void* pow2_build_real_twiddles_fwd(int32_t order, const double* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  return real_table(order, sine, sine_order, dest);
}
void* pow2_build_real_twiddles_bwd(int32_t order, const double* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  return real_table(order, sine, sine_order, dest);
}
void* pow2_build_real_twiddles_fwd_s(int32_t order, const float* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  return real_table(order, sine, sine_order, dest);
}
void* pow2_build_real_twiddles_bwd_s(int32_t order, const float* sine, int32_t sine_order, void* dest) {  // PELX_STANDIN
  return real_table(order, sine, sine_order, dest);
}

// ---- in-cache kernels ----

#define PELX_P2_INCACHE(T, sfx)                                                                              \
  void pow2_incache_fwd_##sfx(const T* in, T* out, int64_t n, const T* tw, const int32_t*, void*) {           \
    fft_by_table(in, in + 1, out, out + 1, 2, n, tw, -1);                                                     \
  }                                                                                                          \
  void pow2_incache_bwd_##sfx(const T* in, T* out, int64_t n, const T* tw, const int32_t*, void*) {           \
    fft_by_table(in, in + 1, out, out + 1, 2, n, tw, 1);                                                      \
  }                                                                                                          \
  void pow2_incache_split_fwd_##sfx(const T* in_re, const T* in_im, T* out_re, T* out_im, int64_t n,          \
                                    const T* tw, const int32_t*, void*) {                                    \
    fft_by_table(in_re, in_im, out_re, out_im, 1, n, tw, -1);                                                 \
  }                                                                                                          \
  void pow2_incache_split_bwd_##sfx(const T* in_re, const T* in_im, T* out_re, T* out_im, int64_t n,          \
                                    const T* tw, const int32_t*, void*) {                                    \
    fft_by_table(in_re, in_im, out_re, out_im, 1, n, tw, 1);                                                  \
  }
#if !PELX_POW2_INCACHE_ENGINE
PELX_P2_INCACHE(double, d)  // PELX_STANDIN
PELX_P2_INCACHE(float, s)   // PELX_STANDIN
#endif
#undef PELX_P2_INCACHE

// ---- the order-17 path ----

namespace {

// Every butterfly stage over n values already in bit-reversed order, with
// the in-cache table of the n roots.
template <class T>
void stages_only(T* re, T* im, int64_t step, int64_t n, const T* tw, int sign) {  // PELX_STANDIN
  for (int64_t len = 2; len <= n; len *= 2) stage(re, im, step, n, len, tw, n / len, sign);
}

}  // namespace


void pow2_large_column_fwd_s(float* data, int64_t n, const float* tw, void*, int32_t) {  // PELX_STANDIN
  stages_only(data, data + 1, 2, n, tw, -1);
}
void pow2_large_column_bwd_s(float* data, int64_t n, const float* tw, void*, int32_t) {  // PELX_STANDIN
  stages_only(data, data + 1, 2, n, tw, 1);
}
void pow2_large_column_split_fwd_s(float* re, float* im, int64_t n, const float* tw, void*) {  // PELX_STANDIN
  stages_only(re, im, 1, n, tw, -1);
}
void pow2_large_column_split_bwd_s(float* re, float* im, int64_t n, const float* tw, void*) {  // PELX_STANDIN
  stages_only(re, im, 1, n, tw, 1);
}
void pow2_large_first_pass_s(float* data, int64_t n, const float* tw, void*) {  // PELX_STANDIN
  stages_only(data, data + 1, 2, n, tw, -1);
}
void pow2_large_first_pass_bwd_s(float* data, int64_t n, const float* tw, void*) {  // PELX_STANDIN
  stages_only(data, data + 1, 2, n, tw, 1);
}
void pow2_large_first_pass_split_s(float* re, float* im, int64_t n, const float* tw, void*) {  // PELX_STANDIN
  stages_only(re, im, 1, n, tw, -1);
}
void pow2_large_first_pass_split_bwd_s(float* re, float* im, int64_t n, const float* tw, void*) {  // PELX_STANDIN
  stages_only(re, im, 1, n, tw, 1);
}

// ---- real passes ----

namespace {

template <class T>
void real_post(T* d, int64_t m, const T* table) {  // PELX_STANDIN
  for (int64_t k = 1; 2 * k < m; ++k) {
    T wr, wi;
    real_root(table, m, k, &wr, &wi);
    const T a = T(0.5) * wr, b = T(0.5) + T(0.5) * wi;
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
    real_root(table, m, k, &c, &s);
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

void pow2_real_post_fwd_d(double* d, int64_t m, int32_t, const double* table) { real_post(d, m, table); }  // PELX_STANDIN
void pow2_real_post_fwd_s(float* d, int64_t m, int32_t, const float* table) { real_post(d, m, table); }    // PELX_STANDIN
void pow2_real_pre_bwd_d(const double* in, double* out, int64_t m, int32_t, const double* table) {  // PELX_STANDIN
  real_pre(in, out, m, table);
}
void pow2_real_pre_bwd_s(const float* in, float* out, int64_t m, int32_t, const float* table) {  // PELX_STANDIN
  real_pre(in, out, m, table);
}

}  // namespace pelx::PELX_LEVEL_NS
