// The radix-2 combine passes of the out-of-cache power-of-two transforms
// (one copy per level; single precision at every level, double at every
// level but the many-core one), interleaved and split storage of both
// precisions from one template.
//
// The array holds len/span sub-blocks of span elements, each already the
// natural-order transform of its part of the bit-reversed input (the first
// log2(span) stages of a decimation-in-time FFT); the passes run the
// remaining stages, of spans span, 2 span, ..., len/2, in place. A stage of
// span S pairs element base + t with base + t + S; the twiddle of position t
// is exp(-2 pi i t/(2S)) = tw[(len/(2S)) t] for t < S/2, and -i times the
// twiddle of t - S/2 beyond, so the table holds the first quarter period
// only. The positions of the first half-span go in runs of chunk/2: each run,
// with its mirror S/2 further on, over every group of the stage before the
// next run, so a run's twiddles stay in cache while the groups stream past.
//
// Scalar arithmetic, one position at a time: the twiddle products round as
// pow2_column_math.h says (fused at the levels with FMA).
#include <stdint.h>

#include "src/primitive/pow2/columns_api.h"
#include "src/primitive/pow2/pow2_column_math.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

using pow2_col::Cx;
using pow2_col::mul;

// Element k of interleaved data (step 2, both parts from one pointer) or of
// split data (step 1, two arrays).
template <class T>
struct Access {
  T* re;
  T* im;
  int64_t step;
  Cx<T, 1> get(int64_t k) const { return {V<T, 1>{re[k * step]}, V<T, 1>{im[k * step]}}; }
  void put(int64_t k, Cx<T, 1> x) const {
    re[k * step] = x.re.v;
    im[k * step] = x.im.v;
  }
};

// y + p and y - p at positions a and b, p = r (x_b w) with r = 1 (first
// quarter of the pair) or r = -i forward, +i backward (second quarter).
template <bool Fwd, bool Rotated, class T>
inline void butterfly(const Access<T>& d, int64_t a, int64_t b, Cx<T, 1> w) {
  const Cx<T, 1> y = d.get(a), q = mul<Fwd>(d.get(b), w);
  Cx<T, 1> p = q;
  if constexpr (Rotated) {
    if constexpr (Fwd) {
      p = {q.im, -q.re};
    } else {
      p = {-q.im, q.re};
    }
  }
  d.put(a, {y.re + p.re, y.im + p.im});
  d.put(b, {y.re - p.re, y.im - p.im});
}

template <bool Fwd, class T>
void passes(const Access<T>& d, int32_t len, int32_t span, const T* tw, int32_t chunk) {
  int64_t m = len / span, f = m / 2, g = chunk > 0 ? span / chunk : 0, s = span;
  const int64_t run = chunk / 2;
  while (f >= 1) {
    for (int64_t r = 0; r < g; ++r) {
      for (int64_t grp = 0; grp < f; ++grp) {
        const int64_t base = grp * 2 * s;
        for (int64_t t = r * run; t < (r + 1) * run; ++t) {
          const T* e = tw + 2 * ((m / 2) * t);
          butterfly<Fwd, false>(d, base + t, base + t + s, Cx<T, 1>{V<T, 1>{e[0]}, V<T, 1>{e[1]}});
        }
        for (int64_t t = r * run; t < (r + 1) * run; ++t) {
          const T* e = tw + 2 * ((m / 2) * t);
          butterfly<Fwd, true>(d, base + s / 2 + t, base + s / 2 + t + s,
                               Cx<T, 1>{V<T, 1>{e[0]}, V<T, 1>{e[1]}});
        }
      }
    }
    s *= 2;
    m /= 2;
    f /= 2;
    g *= 2;
  }
}

template <class T>
void combine(const Access<T>& d, int32_t len, int32_t span, const T* tw, int32_t forward, int32_t chunk) {
  if (span <= 0) return;
  if (forward > 0) {
    passes<true>(d, len, span, tw, chunk);
  } else {
    passes<false>(d, len, span, tw, chunk);
  }
}

}  // namespace

#define PELX_DEFINE_RADIX2(T)                                                                             \
  void pow2_column_passes_r2(T* data, int32_t len, int32_t span, const T* tw, int32_t forward,            \
                             int32_t chunk) {                                                             \
    combine<T>({data, data + 1, 2}, len, span, tw, forward, chunk);                                       \
  }                                                                                                       \
  void pow2_column_passes_r2_split(T* re, T* im, int32_t len, int32_t span, const T* tw, int32_t forward, \
                                   int32_t chunk) {                                                       \
    combine<T>({re, im, 1}, len, span, tw, forward, chunk);                                               \
  }

#if !PELX_MANY_CORE
PELX_DEFINE_RADIX2(double)
#endif
PELX_DEFINE_RADIX2(float)
#undef PELX_DEFINE_RADIX2

}  // namespace pelx::PELX_LEVEL_NS
