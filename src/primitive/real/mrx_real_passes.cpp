// The built passes of the real-data mixed-radix engine (one copy per level,
// both precisions from one template each): the radix-7 first and last
// passes, those of radices 3 and 5 below the AVX-512 levels, the generic
// first, last and twiddle passes and the radix-3 twiddle passes on the
// row-layout table of the 128-bit and 256-bit levels.
#include <stdint.h>

#include <type_traits>

#include "src/primitive/prim_spec.h"
#include "src/primitive/real/level_api.h"
#include "src/primitive/real/mrx_real_generic.h"
#include "src/primitive/real/mrx_real_kernels.h"
#include "src/primitive/real/mrx_real_odd_twiddle.h"
#include "src/simd/shuffle.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Butterflies of one group per vector step of the radix-F first and last
// passes (lanes filled one value at a time: the inputs of a first pass are
// strided, the outputs of a last pass too). The AVX-512 levels run them one
// butterfly at a time.
template <class T, int F>
constexpr int first_width() {
  if constexpr (sizeof(T) == 8) {
    if (PELX_FAMILY_SSE) return 2;
    if (PELX_LEVEL_IS_AVX) return F == 3 ? 2 : 4;
    if (PELX_LEVEL_IS_AVX2) return F == 7 ? 4 : 2;
    return 1;
  } else {
    if (PELX_LEVEL_IS_SSE2 || PELX_LEVEL_IS_SSSE3) return 1;
    if (PELX_LEVEL_IS_SSE42) return 4;
    if (PELX_LEVEL_IS_AVX) return 8;
    if (PELX_LEVEL_IS_AVX2) return F == 5 ? 8 : 4;
    return 1;
  }
}
template <class T, int F>
constexpr int last_width() {
  if constexpr (sizeof(T) == 8) {
    if (PELX_FAMILY_SSE) return 2;
    if (PELX_LEVEL_IS_AVX) return 4;
    if (PELX_LEVEL_IS_AVX2) return F == 3 ? 2 : 4;
    return 1;
  } else {
    return first_width<T, F>();
  }
}
// Items per vector step of the generic passes: one full register below the
// AVX-512 levels, one at a time at those.
template <class T>
inline constexpr int kGenWidth = !PELX_FAMILY_AVX512 ? kVectorBytes / static_cast<int>(sizeof(T)) : 1;

// The generic twiddle table: rows of R pairs W(k, 0 .. R - 1).
struct RowLayout {
  int64_t r;
  int64_t operator()(int64_t row, int64_t s) const { return 2 * (row * r + s); }
};

}  // namespace

// ---- radix-3 twiddle passes on the row layout ----
//
// Row k of the table: W(k, 1), W(k, 2) as (cos, -sin) pairs, four values at
// twiddles + 4k. Blocks of 3K values; the same rows serve every block.
//
// A step takes W consecutive columns k .. k+W-1, lanes as odd_load_pairs
// gives them (lane i column k + odd_lane_col(i)): their (Re, Im) pairs are
// loaded as two vectors and split per 128-bit block, the W twiddle rows
// loaded whole and transposed, and the results joined and stored the same
// way; the bins that run backwards (K - k and down) are loaded and stored as
// whole vectors with their pairs in reverse order. Each lane computes its
// column as the one-column step does, so the widths change no value.

// Columns per vector step: one full register.
template <class T>
inline constexpr int kRowWidth = kVectorBytes / static_cast<int>(sizeof(T));

// W(k, 1) and W(k, 2) of the columns of a step from the row of its first
// column, lanes in the step's order. Eight single columns span eight rows of
// four values: rows 2j, 2j + 1 are loaded as one vector, its halves regrouped
// so that block 0 holds the rows of columns 0, 1, 4, 5 and block 1 those of
// 2, 3, 6, 7, and each block transposed.
template <class T, int W>
inline void mrx_r3_twiddles(const T* w, V<T, W>* wr, V<T, W>* wi) {
  if constexpr (sizeof(T) == 4 && W == 8) {
    using Vt = V<T, W>;
    const Vt l0 = Vt::load(w), l1 = Vt::load(w + 8), l2 = Vt::load(w + 16), l3 = Vt::load(w + 24);
    const Vt a = lower_halves(l0, l1), b = upper_halves(l0, l1);
    const Vt c = lower_halves(l2, l3), d = upper_halves(l2, l3);
    const Vt u0 = unpack_lo(a, b), u1 = unpack_lo(c, d), u2 = unpack_hi(a, b), u3 = unpack_hi(c, d);
    wr[1] = unpack_lo_pairs(u0, u1);
    wi[1] = unpack_hi_pairs(u0, u1);
    wr[2] = unpack_lo_pairs(u2, u3);
    wi[2] = unpack_hi_pairs(u2, u3);
  } else {
    odd_twiddles<3, T, W>(w, wr, wi);
  }
}

template <class T, int W>
inline void mrx_real_r3_columns_fwd(const T* in, T* out, int64_t K, int64_t k, const T* tw) {
  using Vt = V<T, W>;
  const Vt c = splat<Vt>(MrxRealR3::c), ns = splat<Vt>(MrxRealR3::ns);
  Vt ar, ai, qr, qi, sr, si, wr[3], wi[3];
  odd_load_pairs<T, W>(in + 2 * k - 1, &ar, &ai);
  odd_load_pairs<T, W>(in + K + 2 * k - 1, &qr, &qi);
  odd_load_pairs<T, W>(in + 2 * K + 2 * k - 1, &sr, &si);
  mrx_r3_twiddles<T, W>(tw + 4 * k, wr, wi);
  const Vt br = msub(qr, wr[1], qi * wi[1]), bi = mac(qr, wi[1], qi * wr[1]);
  const Vt cr = msub(sr, wr[2], si * wi[2]), ci = mac(sr, wi[2], si * wr[2]);
  const Vt tr = br + cr, ti = bi + ci;
  const Vt hr = mac(c, tr, ar), hi = mac(c, ti, ai);
  const Vt di = ns * (bi - ci), dr = ns * (br - cr);
  odd_store_pairs<T, W>(tr + ar, ti + ai, out + 2 * k - 1);
  odd_store_pairs<T, W>(hr - di, hi + dr, out + 2 * K + 2 * k - 1);
  odd_store_pairs_desc<T, W>(hr + di, dr - hi, out + 2 * K - 2 * k - 1);
}

template <class T, int W>
inline void mrx_real_r3_columns_bwd(const T* in, T* out, int64_t K, int64_t k, const T* tw) {
  using Vt = V<T, W>;
  const Vt c = splat<Vt>(MrxRealR3::c), ns = splat<Vt>(MrxRealR3::ns);
  Vt ar, ai, br, bi, cr, ci, wr[3], wi[3];
  odd_load_pairs<T, W>(in + 2 * k - 1, &ar, &ai);
  odd_load_pairs<T, W>(in + 2 * K + 2 * k - 1, &br, &bi);
  odd_load_pairs_desc<T, W>(in + 2 * K - 2 * k - 1, &cr, &ci);
  mrx_r3_twiddles<T, W>(tw + 4 * k, wr, wi);
  const Vt sr = br + cr, si = bi - ci;
  odd_store_pairs<T, W>(ar + sr, ai + si, out + 2 * k - 1);
  const Vt p = mac(c, sr, ar), q = mac(c, si, ai);
  const Vt dr = ns * (br - cr), di = ns * (bi + ci);
  const Vt z1r = p + di, z1i = q - dr, z2r = p - di, z2i = q + dr;
  odd_store_pairs<T, W>(mac(z1r, wr[1], z1i * wi[1]), msub(z1i, wr[1], z1r * wi[1]), out + K + 2 * k - 1);
  odd_store_pairs<T, W>(mac(z2r, wr[2], z2i * wi[2]), msub(z2i, wr[2], z2r * wi[2]), out + 2 * K + 2 * k - 1);
}

template <class T, int W>
inline void mrx_real_twiddle_r3_row_fwd(const T* in, T* out, int32_t kk, int32_t blocks, const T* tw) {
  using S = V<T, 1>;
  const int64_t K = kk, h = (K - 1) / 2;
  const S c = splat<S>(MrxRealR3::c), ns = splat<S>(MrxRealR3::ns);
  for (int32_t blk = 0; blk < blocks; ++blk, in += 3 * K, out += 3 * K) {
    const S p0{in[0]}, q0{in[K]}, s0{in[2 * K]};
    const S a = q0 + s0;
    out[0] = (p0 + a).v;
    out[2 * K - 1] = mac(c, a, p0).v;
    out[2 * K] = (ns * (q0 - s0)).v;
    mrx_steps<T, W>(1, h + 1, [&](auto width, int64_t k) {
      mrx_real_r3_columns_fwd<T, decltype(width)::value>(in, out, K, k, tw);
    });
  }
}

template <class T, int W>
inline void mrx_real_twiddle_r3_row_bwd(const T* in, T* out, int32_t kk, int32_t blocks, const T* tw) {
  using S = V<T, 1>;
  const int64_t K = kk, h = (K - 1) / 2;
  const S c = splat<S>(MrxRealR3::c), ns = splat<S>(MrxRealR3::ns), two{T(2)};
  for (int32_t blk = 0; blk < blocks; ++blk, in += 3 * K, out += 3 * K) {
    const S z0{in[0]};
    const S a = two * S{in[2 * K - 1]};
    const S t = mac(c, a, z0), u = ns * (two * S{in[2 * K]});
    out[0] = (z0 + a).v;
    out[K] = (t + u).v;
    out[2 * K] = (t - u).v;
    mrx_steps<T, W>(1, h + 1, [&](auto width, int64_t k) {
      mrx_real_r3_columns_bwd<T, decltype(width)::value>(in, out, K, k, tw);
    });
  }
}

// The fixed-radix first and last passes of radix R.
#define PELX_REAL_MRX_FIXED_ENDS(T, R)                                                                 \
  void mrx_real_first_pass_r##R##_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups, \
                                      const int32_t* perm) {                                           \
    mrx_real_first_pass_fixed<R, T, first_width<T, R>()>(src, stride, out, r, groups, perm);           \
  }                                                                                                    \
  void mrx_real_last_pass_r##R##_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,   \
                                     const int32_t* perm) {                                            \
    mrx_real_last_pass_fixed<R, T, last_width<T, R>()>(in, stride, out, r, groups, perm);              \
  }

#define PELX_REAL_MRX_PASSES(T)                                                                         \
  PELX_REAL_MRX_FIXED_ENDS(T, 7)                                                                        \
  void mrx_real_first_pass_generic_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups, \
                                       const int32_t* perm, int32_t f, const void* trig, T*) {          \
    mrx_real_first_pass_gen<T, kGenWidth<T>>(src, stride, out, r, groups, perm, f,                      \
                                             static_cast<const T*>(trig));                              \
  }                                                                                                     \
  void mrx_real_last_pass_generic_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,   \
                                      const int32_t* perm, int32_t f, const void* trig, T*) {           \
    mrx_real_last_pass_gen<T, kGenWidth<T>>(in, stride, out, r, groups, perm, f,                        \
                                            static_cast<const T*>(trig));                               \
  }                                                                                                     \
  void mrx_real_twiddle_pass_generic_fwd(const T* in, T* out, int32_t r, int32_t k, const void* trig,   \
                                         const T* twiddles, T*) {                                       \
    mrx_real_twiddle_gen_fwd<T, RowLayout, kGenWidth<T>>(in, out, r, k, static_cast<const T*>(trig),    \
                                                         twiddles, RowLayout{r});                       \
  }                                                                                                     \
  void mrx_real_twiddle_pass_generic_bwd(const T* in, T* out, int32_t r, int32_t k, const void* trig,   \
                                         const T* twiddles, T*) {                                       \
    mrx_real_twiddle_gen_bwd<T, RowLayout, kGenWidth<T>>(in, out, r, k, static_cast<const T*>(trig),    \
                                                         twiddles, RowLayout{r});                       \
  }

PELX_REAL_MRX_PASSES(double)
PELX_REAL_MRX_PASSES(float)
#undef PELX_REAL_MRX_PASSES

// The radix-3 and radix-5 first and last passes of the AVX-512 levels are
// their own (mrx_real_r35_512.cpp).
#if !PELX_FAMILY_AVX512
PELX_REAL_MRX_FIXED_ENDS(double, 3)
PELX_REAL_MRX_FIXED_ENDS(float, 3)
PELX_REAL_MRX_FIXED_ENDS(double, 5)
PELX_REAL_MRX_FIXED_ENDS(float, 5)
#endif
#undef PELX_REAL_MRX_FIXED_ENDS

// The radix-3 twiddle passes of the 128-bit and 256-bit levels read the row
// layout; the AVX-512 levels' plans hold the grouped layout their passes
// read (mrx_real_r35_512.cpp).
#if !PELX_FAMILY_AVX512
#define PELX_REAL_MRX_R3_ROW(T)                                                                          \
  void mrx_real_twiddle_pass_r3_fwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles) { \
    mrx_real_twiddle_r3_row_fwd<T, kRowWidth<T>>(in, out, k, blocks, twiddles);                          \
  }                                                                                                      \
  void mrx_real_twiddle_pass_r3_bwd(const T* in, T* out, int32_t k, int32_t blocks, const T* twiddles) { \
    mrx_real_twiddle_r3_row_bwd<T, kRowWidth<T>>(in, out, k, blocks, twiddles);                          \
  }
PELX_REAL_MRX_R3_ROW(double)
PELX_REAL_MRX_R3_ROW(float)
#undef PELX_REAL_MRX_R3_ROW
#endif

}  // namespace pelx::PELX_LEVEL_NS
