// The building blocks of the in-cache power-of-two engine of every level
// (per-level header): complex vectors, the radix-4 and
// radix-8 butterflies, the first stage's sources and column transforms, the
// twiddle stages and the stage layouts of the plan. pow2_incache.cpp builds
// its transforms from them; the radix-8 column kernels
// (pow2_radix8_columns.cpp) run the same stages on the same tables.
//
// Everything here has internal linkage (an unnamed namespace): each source
// that includes the header gets its own copies, compiled exactly as if they
// were written in that source.
#pragma once

#include <stdint.h>

#include "src/primitive/pow2/pow2_plan.h"
#include "src/simd/complex_vec.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

#define PELX_P2_INLINE [[gnu::always_inline]] inline
// Loops over legs, lanes and outputs: unrolled, so their values stay in registers.
#define PELX_P2_UNROLL _Pragma("GCC unroll 16")

// sqrt(1/2) as the kernels store it: at the 128-bit and 256-bit levels one
// unit in the last place below the nearest double and one unit above the
// nearest float; at the AVX-512 levels the nearest value of each precision.
template <class T>
inline constexpr T kHalfRoot = kPow2PlanWide ? T(0.7071067811865476) : T(0.7071067811865475);
template <>
inline constexpr float kHalfRoot<float> = kPow2PlanWide ? 0.70710677f : 0.70710683f;
static_assert(__builtin_bit_cast(uint64_t, kHalfRoot<double>) ==
                  (kPow2PlanWide ? 0x3FE6A09E667F3BCDull : 0x3FE6A09E667F3BCCull),
              "stored sqrt(1/2), double");
static_assert(__builtin_bit_cast(uint32_t, kHalfRoot<float>) == (kPow2PlanWide ? 0x3F3504F3u : 0x3F3504F4u),
              "stored sqrt(1/2), single");
// cos(pi/8) and sin(pi/8), nearest floats (the AVX-512 sixteen-point first
// stage).
inline constexpr float kCosEighthPi = 0.9238795f;
inline constexpr float kSinEighthPi = 0.38268343f;
static_assert(__builtin_bit_cast(uint32_t, kCosEighthPi) == 0x3F6C835Eu, "stored cos(pi/8)");
static_assert(__builtin_bit_cast(uint32_t, kSinEighthPi) == 0x3EC3EF15u, "stored sin(pi/8)");

// Elements of a level-wide vector.
template <class T>
inline constexpr int kWidth = kVectorBytes / static_cast<int>(sizeof(T));

// The forms of the radix-8 first stage and of the eight-point path.
enum class Oct {
  kButterfly,  // the twiddle stages' radix-8 butterfly (products by c, then sums)
  kSumFirst,   // odd terms rotated as c (O + (-i) O): the sums, then the product by c
  kPairs,      // c (u1 - u5) and c (u7 - u3) formed first and combined in pairs
  kTable,      // eight-point path: every odd term times its tabled cos and -sin
  kFused,      // AVX-512: odd terms as x0 - x4 +- c (x1 - x5 -+ (x3 - x7)), fused
  kScaled,     // AVX-512 split: c (x1 - x5) and c (x3 - x7) rounded, then rotated
};

// log2 of a power of two; x with its lowest `bits` bits reversed.
constexpr int ilog2(int64_t x) {
  int r = 0;
  while ((int64_t{1} << r) < x) ++r;
  return r;
}
constexpr int rev_bits(int x, int bits) {
  int r = 0;
  for (int i = 0; i < bits; ++i) r |= ((x >> i) & 1) << (bits - 1 - i);
  return r;
}

// ---- complex vectors ----

template <class T, int W>
using Cv = CVec<T, W>;

template <class T, int W>
PELX_P2_INLINE Cv<T, W> scaled(V<T, W> c, Cv<T, W> a) {
  return {c * a.re, c * a.im};
}
// r + c a and r - c a, each part one fused multiply-add.
template <class T, int W>
PELX_P2_INLINE Cv<T, W> fused_add(V<T, W> c, Cv<T, W> a, Cv<T, W> r) {
  return {fmadd(c, a.re, r.re), fmadd(c, a.im, r.im)};
}
template <class T, int W>
PELX_P2_INLINE Cv<T, W> fused_sub(V<T, W> c, Cv<T, W> a, Cv<T, W> r) {
  return {fnmadd(c, a.re, r.re), fnmadd(c, a.im, r.im)};
}

// x times the twiddle (wr, wi) = (cos, -sin), forward; times its conjugate
// backward. AVX2 rounds the first product and fuses the second with the sum
// or difference.
template <bool Fwd, class T, int W>
PELX_P2_INLINE Cv<T, W> twiddle(Cv<T, W> x, V<T, W> wr, V<T, W> wi) {
  if constexpr (kHasFma) {
    if constexpr (Fwd) {
      return {fnmadd(wi, x.im, wr * x.re), fmadd(wi, x.re, wr * x.im)};
    } else {
      return {fmadd(wi, x.im, wr * x.re), fnmadd(wi, x.re, wr * x.im)};
    }
  } else {
    if constexpr (Fwd) {
      return {wr * x.re - wi * x.im, wr * x.im + wi * x.re};
    } else {
      return {wr * x.re + wi * x.im, wr * x.im - wi * x.re};
    }
  }
}

// ---- butterflies ----

// Radix 4 on the legs in memory order (residue classes 0, 2, 1, 3); leg(m)
// gives leg m, put(q, y) takes output q, each output handed on as soon as it
// is formed. The four legs are loaded first: the loads of the larger spans
// then overlap.
template <bool Fwd, class T, int W, class Leg, class Put>
PELX_P2_INLINE void bfly4(const Leg& leg, const Put& put) {
  const Cv<T, W> l0 = leg(0), l1 = leg(1), l2 = leg(2), l3 = leg(3);
  const Cv<T, W> v = l0 + l1, u = l0 - l1, p = l2 + l3, q = l2 - l3;
  put(0, v + p);
  put(2, v - p);
  put(1, add_rot<Fwd>(u, q));
  put(3, sub_rot<Fwd>(u, q));
}
template <bool Fwd, class T, int W, class Leg>
PELX_P2_INLINE void bfly4(const Leg& leg, Cv<T, W>* Y) {
  bfly4<Fwd, T, W>(leg, [Y](int q, Cv<T, W> y) { Y[q] = y; });
}

// Radix 8 on the legs in memory order (residue classes 0, 4, 2, 6, 1, 5, 3,
// 7): two radix-4 halves and a radix-2 step whose odd terms are rotated by
// the eighth roots, the products by c and -c taken first. The first half is
// finished before the second half's legs are loaded, and the outputs leave
// in pairs as they are formed. At the AVX-512 levels the odd terms are
// rotated by (1 -+ i) exactly and scaled by c inside the fused sum with the
// even term.
template <bool Fwd, class T, int W, class Leg, class Put>
PELX_P2_INLINE void bfly8(const Leg& leg, const Put& put) {
  using X = Cv<T, W>;
  const V<T, W> c = V<T, W>::broadcast(kHalfRoot<T>), mc = V<T, W>::broadcast(-kHalfRoot<T>);
  if constexpr (kPow2PlanWide) {
    const X l0 = leg(0), l1 = leg(1), l2 = leg(2), l3 = leg(3);
    const X a = l0 + l1, b = l0 - l1, cc = l2 + l3, d = l2 - l3;
    const X l4 = leg(4), l5 = leg(5), l6 = leg(6), l7 = leg(7);
    const X e = l4 + l5, f = l4 - l5, g = l6 + l7, h = l6 - l7;
    const X p = a + cc, q = a - cc, s = e + g, t = e - g;
    const X r1 = add_rot<Fwd>(b, d), r2 = sub_rot<Fwd>(b, d);
    const X u1 = add_rot<Fwd>(f, h), u2 = sub_rot<Fwd>(f, h);
    const X v1 = add_rot<Fwd>(u1, u1), v2 = sub_rot<Fwd>(u2, u2);
    put(0, p + s);
    put(4, p - s);
    put(2, add_rot<Fwd>(q, t));
    put(6, sub_rot<Fwd>(q, t));
    put(1, fused_add(c, v1, r1));
    put(5, fused_sub(c, v1, r1));
    put(3, fused_sub(c, v2, r2));
    put(7, fused_add(c, v2, r2));
    return;
  }
  const X l0 = leg(0), l1 = leg(1);
  const X a0 = l0 + l1, a1 = l0 - l1;
  const X l2 = leg(2), l3 = leg(3);
  const X a2 = l2 + l3, a3 = l2 - l3;
  const X b0 = a0 + a2, b2 = a0 - a2, b1 = add_rot<Fwd>(a1, a3), b3 = sub_rot<Fwd>(a1, a3);
  const X l4 = leg(4), l5 = leg(5);
  const X a4 = l4 + l5, a5 = l4 - l5;
  const X l6 = leg(6), l7 = leg(7);
  const X a6 = l6 + l7, a7 = l6 - l7;
  const X b4 = a4 + a6, b6 = a4 - a6;
  put(0, b0 + b4);
  put(4, b0 - b4);
  put(2, add_rot<Fwd>(b2, b6));
  put(6, sub_rot<Fwd>(b2, b6));
  const X b5 = add_rot<Fwd>(a5, a7);
  const X d5 = scaled(c, b5);
  const X e5 = add_rot<Fwd>(d5, d5);
  put(1, b1 + e5);
  put(5, b1 - e5);
  const X b7 = sub_rot<Fwd>(a5, a7);
  const X d7 = scaled(mc, b7);
  const X e7 = sub_rot<Fwd>(d7, d7);
  put(3, b3 + e7);
  put(7, b3 - e7);
}
template <bool Fwd, class T, int W, class Leg>
PELX_P2_INLINE void bfly8(const Leg& leg, Cv<T, W>* Y) {
  bfly8<Fwd, T, W>(leg, [Y](int q, Cv<T, W> y) { Y[q] = y; });
}

// The eight-point DFT of x(0) .. x(7) (natural order; x(k) loads input k,
// each input loaded once, in pairs that are combined at once) in the given
// form; the twiddle stages' form is bfly8 on the legs in bit-reversed order.
template <Oct F, bool Fwd, class T, int W, class In>
PELX_P2_INLINE void dft8(const In& x, Cv<T, W>* Y) {
  using X = Cv<T, W>;
  using Vt = V<T, W>;
  const Vt c = Vt::broadcast(kHalfRoot<T>), mc = Vt::broadcast(-kHalfRoot<T>);
  if constexpr (F == Oct::kButterfly) {
    bfly8<Fwd, T, W>([&x](int m) { return x(rev_bits(m, 3)); }, Y);
  } else if constexpr (F == Oct::kFused) {
    const X x0 = x(0), x4 = x(4);
    const X a0 = x0 + x4, b0 = x0 - x4;
    const X x2 = x(2), x6 = x(6);
    const X a2 = x2 + x6, b2 = x2 - x6;
    const X x1 = x(1), x5 = x(5);
    const X a1 = x1 + x5, b1 = x1 - x5;
    const X x3 = x(3), x7 = x(7);
    const X a3 = x3 + x7, b3 = x3 - x7;
    const X s0 = a0 + a2, s1 = a1 + a3, d0 = a0 - a2, d1 = a1 - a3;
    Y[0] = s0 + s1;
    Y[4] = s0 - s1;
    Y[2] = add_rot<Fwd>(d0, d1);
    Y[6] = sub_rot<Fwd>(d0, d1);
    const X u = b1 - b3, v = b1 + b3;
    const X p = fused_add(c, u, b0), m = fused_sub(c, u, b0), q = fused_add(c, v, b2),
            r = fused_sub(c, v, b2);
    Y[1] = add_rot<Fwd>(p, q);
    Y[7] = sub_rot<Fwd>(p, q);
    Y[3] = sub_rot<Fwd>(m, r);
    Y[5] = add_rot<Fwd>(m, r);
  } else if constexpr (F == Oct::kScaled) {
    const X x0 = x(0), x4 = x(4);
    const X a0 = x0 + x4, a1 = x0 - x4;
    const X x2 = x(2), x6 = x(6);
    const X a2 = x2 + x6, a3 = x2 - x6;
    const X e0 = a0 + a2, e2 = a0 - a2, e1 = add_rot<Fwd>(a1, a3), e3 = sub_rot<Fwd>(a1, a3);
    const X x1 = x(1), x5 = x(5);
    const X b0 = x1 + x5, b1 = scaled(c, x1 - x5);
    const X x3 = x(3), x7 = x(7);
    const X b2 = x3 + x7, b3 = scaled(c, x3 - x7);
    const X o0 = b0 + b2, o2 = b0 - b2, u = add_rot<Fwd>(b1, b3), v = sub_rot<Fwd>(b1, b3);
    const X o1 = add_rot<Fwd>(u, u), o3 = sub_rot<Fwd>(v, v);
    Y[0] = e0 + o0;
    Y[4] = e0 - o0;
    Y[1] = e1 + o1;
    Y[5] = e1 - o1;
    Y[2] = add_rot<Fwd>(e2, o2);
    Y[6] = sub_rot<Fwd>(e2, o2);
    Y[3] = e3 - o3;
    Y[7] = e3 + o3;
  } else if constexpr (F == Oct::kPairs) {
    const X x0 = x(0), x4 = x(4);
    const X s04 = x0 + x4, d0 = x0 - x4;
    const X x2 = x(2), x6 = x(6);
    const X s26 = x2 + x6, d2 = x2 - x6;
    const X x1 = x(1), x5 = x(5);
    const X s15 = x1 + x5, p = scaled(c, x1 - x5);
    const X x3 = x(3), x7 = x(7);
    const X s37 = x3 + x7, q = scaled(c, x7 - x3);
    const X a = s04 + s26, b = s15 + s37, m = s04 - s26, nn = s15 - s37;
    Y[0] = a + b;
    Y[4] = a - b;
    Y[2] = add_rot<Fwd>(m, nn);
    Y[6] = sub_rot<Fwd>(m, nn);
    const X ps = p + q, pd = p - q;
    const X k1 = d0 + ps, k2 = d2 + pd, k3 = d0 - ps, k4 = d2 - pd;
    Y[1] = add_rot<Fwd>(k1, k2);
    Y[7] = sub_rot<Fwd>(k1, k2);
    Y[3] = sub_rot<Fwd>(k3, k4);
    Y[5] = add_rot<Fwd>(k3, k4);
  } else {
    const X x0 = x(0), x4 = x(4);
    const X s04 = x0 + x4, d04 = x0 - x4;
    const X x2 = x(2), x6 = x(6);
    const X s26 = x2 + x6, d26 = x2 - x6;
    const X E[4] = {s04 + s26, add_rot<Fwd>(d04, d26), s04 - s26, sub_rot<Fwd>(d04, d26)};
    const X x1 = x(1), x5 = x(5);
    const X s15 = x1 + x5, d15 = x1 - x5;
    const X x3 = x(3), x7 = x(7);
    const X s37 = x3 + x7, d37 = x3 - x7;
    const X O[4] = {s15 + s37, add_rot<Fwd>(d15, d37), s15 - s37, sub_rot<Fwd>(d15, d37)};
    if constexpr (F == Oct::kSumFirst) {
      const X f1 = scaled(c, add_rot<Fwd>(O[1], O[1])), f3 = scaled(mc, sub_rot<Fwd>(O[3], O[3]));
      Y[0] = E[0] + O[0];
      Y[4] = E[0] - O[0];
      Y[1] = E[1] + f1;
      Y[5] = E[1] - f1;
      Y[2] = add_rot<Fwd>(E[2], O[2]);
      Y[6] = sub_rot<Fwd>(E[2], O[2]);
      Y[3] = E[3] + f3;
      Y[7] = E[3] - f3;
    } else {
      // cos and -sin of k pi/4, every product taken, those by 1 and 0 too.
      const T cv[4] = {T(1), kHalfRoot<T>, T(0), -kHalfRoot<T>};
      const T sv[4] = {T(0), -kHalfRoot<T>, T(-1), -kHalfRoot<T>};
      PELX_P2_UNROLL
      for (int k = 0; k < 4; ++k) {
        const Vt wr = Vt::broadcast(cv[k]), wi = Vt::broadcast(sv[k]);
        X t;
        if constexpr (Fwd) {
          t = {wr * O[k].re - wi * O[k].im, wr * O[k].im + wi * O[k].re};
        } else {
          t = {wr * O[k].re + wi * O[k].im, wr * O[k].im - wi * O[k].re};
        }
        Y[k] = E[k] + t;
        Y[k + 4] = E[k] - t;
      }
    }
  }
}

// ---- shuffles ----

// VL interleaved complex values (a: the first half, b: the second) as real
// and imaginary vectors; lane s of the result holds value
// interleaved_lane<T, VL>(s) of the VL.
template <class T, int VL>
constexpr int interleaved_lane(int s) {
  if constexpr (sizeof(T) == 8) {
    return (s & 1) * (VL / 2) + (s >> 1);  // 0, 2, 1, 3 (VL 4); 0, 4, 1, 5, ... (VL 8)
  } else {
    // Per 128-bit block k: values 2k, 2k + 1 of a, then of b (0, 1, 4, 5,
    // 2, 3, 6, 7 at VL 8).
    return (s & 1) | ((s >> 2) << 1) | ((s >> 1) & 1) * (VL / 2);
  }
}
template <class T, int VL>
PELX_P2_INLINE Cv<T, VL> deinterleave(V<T, VL> a, V<T, VL> b) {
  return {pick_even(a, b), pick_odd(a, b)};
}
// Interleaves W complex values held as real and imaginary vectors into two
// vectors, the first W/2 values and the last W/2.
template <class T, int W>
PELX_P2_INLINE void interleave(Cv<T, W> y, V<T, W>* out) {
  interleave(y.re, y.im, out);
}

// ---- data access ----

// Loads and stores of the work area and the twiddle records: aligned at the
// 128-bit and 256-bit levels; at the AVX-512 levels any address (the passes
// there also serve callers whose work area is an unaligned output).
template <class T, int W>
PELX_P2_INLINE V<T, W> load_block(const T* p) {
  if constexpr (kPow2PlanWide) {
    return V<T, W>::load(p);
  } else {
    return V<T, W>::load_aligned(p);
  }
}
template <class T, int W>
PELX_P2_INLINE void store_block(V<T, W> v, T* p) {
  if constexpr (kPow2PlanWide) {
    v.store(p);
  } else {
    v.store_aligned(p);
  }
}

// Element offset of work position p (a multiple of VL <= W) in the blocked
// split layout of W-wide blocks.
template <int W>
constexpr int64_t block_offset(int64_t p) {
  return 2 * (p & ~int64_t{W - 1}) + (p & (W - 1));
}

// The first stage's input: VL adjacent columns as one complex vector, lane s
// holding column col + lane_col(s).
template <class T, int VL, bool Complex>
struct Source;
template <class T, int VL>
struct Source<T, VL, true> {
  static constexpr bool kRows = false;
  const T* p;
  Source(const T* re, const T*) : p(re) {}
  Source shifted(int64_t col) const { return Source(p + 2 * col, nullptr); }
  static constexpr int lane_col(int s) { return interleaved_lane<T, VL>(s); }
  PELX_P2_INLINE Cv<T, VL> at(int64_t col) const {
    return deinterleave(V<T, VL>::load(p + 2 * col), V<T, VL>::load(p + 2 * col + VL));
  }
};
template <class T, int VL>
struct Source<T, VL, false> {
  static constexpr bool kRows = false;
  const T* re;
  const T* im;
  Source(const T* re_in, const T* im_in) : re(re_in), im(im_in) {}
  Source shifted(int64_t col) const { return Source(re + col, im + col); }
  static constexpr int lane_col(int s) { return s; }
  PELX_P2_INLINE Cv<T, VL> at(int64_t col) const {
    return {V<T, VL>::load(re + col), V<T, VL>::load(im + col)};
  }
};

// The first stage's input when it is already in bit-reversed order (the
// rows of the out-of-cache transforms): column c of the natural input, leg
// m, lies at position rev(c + m n/kLegs), so the kLegs legs of the column
// that lane s takes at step k are the kLegs consecutive elements from
// kLegs k + rev(s) n/VL on, in the order of their bit-reversed leg numbers.
// They are loaded lane by lane and transposed into leg vectors.
template <class T, int VL, bool Complex>
struct RowSource {
  static constexpr bool kRows = true;
  const T* re;
  const T* im;  // unused for interleaved rows
  RowSource(const T* re_in, const T* im_in) : re(re_in), im(im_in) {}
  static constexpr int lane_col(int s) { return s; }
  // legs[a]: the elements at address offset a of the lanes' groups.
  template <int kLegs>
  PELX_P2_INLINE void gather(int64_t k, int64_t n, Cv<T, VL>* legs) const {
    constexpr int v = ilog2(VL);
    PELX_P2_UNROLL
    for (int a0 = 0; a0 < kLegs; a0 += VL) {
      V<T, VL> r[VL], i[VL];
      PELX_P2_UNROLL
      for (int s = 0; s < VL; ++s) {
        const int64_t at = kLegs * k + rev_bits(s, v) * (n / VL) + a0;
        if constexpr (Complex) {
          const Cv<T, VL> x = deinterleave(V<T, VL>::load(re + 2 * at), V<T, VL>::load(re + 2 * at + VL));
          r[s] = x.re;
          i[s] = x.im;
        } else {
          r[s] = V<T, VL>::load(re + at);
          i[s] = V<T, VL>::load(im + at);
        }
      }
      transpose(r);
      transpose(i);
      PELX_P2_UNROLL
      for (int t = 0; t < VL; ++t) legs[a0 + (Complex ? interleaved_lane<T, VL>(t) : t)] = {r[t], i[t]};
    }
  }
};
template <class T, int VL, bool Complex, bool kRows>
struct SourceOf {
  using type = Source<T, VL, Complex>;
};
template <class T, int VL, bool Complex>
struct SourceOf<T, VL, Complex, true> {
  using type = RowSource<T, VL, Complex>;
};
template <class T, int VL, bool Complex, bool kRows>
using SourceT = typename SourceOf<T, VL, Complex, kRows>::type;

// Where the last stage puts the W positions from pos on (pos a multiple of
// W; the R outputs of one butterfly lie s positions apart).
template <class T, int W, bool Complex>
struct Sink;
template <class T, int W>
struct Sink<T, W, true> {
  T* p;
  PELX_P2_INLINE void put(int64_t pos, int64_t at, Cv<T, W> y) const {
    V<T, W> two[2];
    interleave(y, two);
    two[0].store(p + 2 * (pos + at));
    two[1].store(p + 2 * (pos + at) + W);
  }
};
template <class T, int W>
struct Sink<T, W, false> {
  T* re;
  T* im;
  PELX_P2_INLINE void put(int64_t pos, int64_t at, Cv<T, W> y) const {
    y.re.store(re + pos + at);
    y.im.store(im + pos + at);
  }
};
// Interleaved storage left in the blocked split layout of W-wide blocks (the
// rows of the out-of-cache transforms, whose column passes read that layout).
template <class T, int W>
struct BlockSink {
  T* p;
  PELX_P2_INLINE void put(int64_t pos, int64_t at, Cv<T, W> y) const {
    y.re.store(p + 2 * (pos + at));
    y.im.store(p + 2 * (pos + at) + W);
  }
};

// ---- first stage ----

// The column transforms of the first stage: kLegs legs n/kLegs columns
// apart in (in(m) loads leg m), kOut outputs in natural order out.
template <class T, int VL, bool Fwd>
struct Col4 {
  static constexpr int kLegs = 4, kOut = 4;
  template <class In>
  PELX_P2_INLINE void operator()(const In& in, Cv<T, VL>* y) const {
    bfly4<Fwd, T, VL>([&in](int m) { return in(rev_bits(m, 2)); }, y);
  }
};
template <class T, int VL, bool Fwd, Oct F>
struct Col8 {
  static constexpr int kLegs = 8, kOut = 8;
  template <class In>
  PELX_P2_INLINE void operator()(const In& in, Cv<T, VL>* y) const {
    dft8<F, Fwd, T, VL>(in, y);
  }
};
// Radix 4 and the radix-4 stage of span 4 in one pass: the 16-point
// sub-transform of legs n/16 columns apart, with the span-4 twiddles
// broadcast over the lanes (tw[3 j + t]: slot t of position j).
template <class T, int VL, bool Fwd>
struct Col16 {
  static constexpr int kLegs = 16, kOut = 16;
  const Cv<T, VL>* tw;
  template <class In>
  PELX_P2_INLINE void operator()(const In& in, Cv<T, VL>* y) const {
    Cv<T, VL> z[16];
    PELX_P2_UNROLL
    for (int m = 0; m < 4; ++m) {
      const int r = rev_bits(m, 2);
      bfly4<Fwd, T, VL>([&in, r](int i) { return in(r + 4 * rev_bits(i, 2)); }, z + 4 * m);
    }
    PELX_P2_UNROLL
    for (int j = 0; j < 4; ++j) {
      const Cv<T, VL>* w = tw + 3 * j;
      Cv<T, VL> Y[4];
      bfly4<Fwd, T, VL>(
          [z, w, j](int m) {
            if (m == 0) return z[j];
            const Cv<T, VL>& t = w[rev_bits(m, 2) - 1];
            return twiddle<Fwd>(z[4 * m + j], t.re, t.im);
          },
          Y);
      PELX_P2_UNROLL
      for (int q = 0; q < 4; ++q) y[4 * q + j] = Y[q];
    }
  }
};

// The sixteen-point DFT of the AVX-512 levels' single-precision first stage,
// legs in natural order (in(m) loads leg m): distance-8 sums and
// differences, the even outputs as a radix-4 of sums with the sqrt(1/2)
// rotations fused, the odd outputs from the pairs (u_a, u'_a) rotated by
// the sixteenth roots, one product rounded and the other fused.
template <class T, int VL, bool Fwd>
struct Col16Fused {
  static constexpr int kLegs = 16, kOut = 16;
  template <class In>
  PELX_P2_INLINE void operator()(const In& in, Cv<T, VL>* y) const {
    using X = Cv<T, VL>;
    using Vt = V<T, VL>;
    const Vt h = Vt::broadcast(kHalfRoot<T>), co = Vt::broadcast(kCosEighthPi),
             si = Vt::broadcast(kSinEighthPi);
    // a x + (b z rounded), part by part; -a x + (b z rounded).
    const auto mad = [](Vt a, X x, Vt b, X z) -> X {
      return {fmadd(x.re, a, b * z.re), fmadd(x.im, a, b * z.im)};
    };
    const auto nmad = [](Vt a, X x, Vt b, X z) -> X {
      return {fnmadd(x.re, a, b * z.re), fnmadd(x.im, a, b * z.im)};
    };
    X s[4], sp[4], u[4], up[4];
    PELX_P2_UNROLL
    for (int a = 0; a < 4; ++a) {
      const X xa = in(a), xa4 = in(a + 4), xa8 = in(a + 8), xa12 = in(a + 12);
      s[a] = xa + xa8;
      sp[a] = xa12 + xa4;
      u[a] = xa - xa8;
      up[a] = xa12 - xa4;
    }
    X e[4], ep[4];
    PELX_P2_UNROLL
    for (int a = 0; a < 4; ++a) {
      e[a] = s[a] + sp[a];
      ep[a] = s[a] - sp[a];
    }
    const X E = e[0] + e[2], Ep = e[0] - e[2], F = e[1] + e[3], Fp = e[3] - e[1];
    const X hx = scaled(h, ep[3]);
    const X alpha = {fmsub(ep[1].re, h, hx.re), fmsub(ep[1].im, h, hx.im)};
    const X beta = {fmadd(ep[1].re, h, hx.re), fmadd(ep[1].im, h, hx.im)};
    const X G = ep[0] + alpha, Gp = ep[0] - alpha, K = ep[2] + beta, Kp = beta - ep[2];
    y[0] = E + F;
    y[8] = E - F;
    y[4] = sub_rot<Fwd>(Ep, Fp);
    y[12] = add_rot<Fwd>(Ep, Fp);
    y[2] = add_rot<Fwd>(G, K);
    y[14] = sub_rot<Fwd>(G, K);
    y[6] = add_rot<Fwd>(Gp, Kp);
    y[10] = sub_rot<Fwd>(Gp, Kp);
    const X gamma = mad(h, u[2], h, up[2]), delta = nmad(h, u[2], h, up[2]);
    const X eps = mad(si, up[1], co, u[1]), zeta = nmad(si, u[1], co, up[1]);
    const X eta = mad(co, up[3], si, u[3]), theta = nmad(co, u[3], si, up[3]);
    const X A = u[0] + gamma, Ap = u[0] - gamma, B = eps + eta, Bp = eps - eta;
    const X P = up[0] + delta, Pp = up[0] - delta, Q = zeta + theta, Qp = zeta - theta;
    const X AB = A + B, PQ = P + Q, AmB = A - B, PmQ = P - Q;
    const X AQ = Ap + Qp, PB = Pp - Bp, AmQ = Ap - Qp, PpB = Pp + Bp;
    y[1] = sub_rot<Fwd>(AB, PQ);
    y[15] = add_rot<Fwd>(AB, PQ);
    y[9] = sub_rot<Fwd>(AmB, PmQ);
    y[7] = add_rot<Fwd>(AmB, PmQ);
    y[5] = sub_rot<Fwd>(AQ, PB);
    y[11] = add_rot<Fwd>(AQ, PB);
    y[13] = sub_rot<Fwd>(AmQ, PpB);
    y[3] = add_rot<Fwd>(AmQ, PpB);
  }
};

// Runs the column transform over all n/kOut sub-transforms, VL at a time:
// the lanes take VL adjacent columns j .. j + VL - 1, j = VL rev(k), so lane
// l's outputs go to positions kOut k .. kOut k + kOut - 1 plus rev(l) n/VL.
// Writes the work area (W-wide blocks) only.
// kN, when not 0, is n known at compile time (offsets and trip counts become
// constants).
template <class T, int VL, int W, int64_t kN = 0, class Src, class ColT>
void first_stage(const Src& src, T* work, int64_t n_run, const int32_t* bitrev, const ColT& col) {
  const int64_t n = kN != 0 ? kN : n_run;
  using X = Cv<T, VL>;
  constexpr int kOut = ColT::kOut, v = ilog2(VL);
  constexpr int e = ilog2(kOut) - 2 + v;  // T[k << e] / 2 = rev(k) over order - log2(kOut VL) bits
  const int64_t steps = n / (kOut * VL), leg = n / ColT::kLegs;
  int64_t lane_off[VL];
  PELX_P2_UNROLL
  for (int s = 0; s < VL; ++s) lane_off[s] = 2 * rev_bits(Src::lane_col(s), v) * (n / VL);
  for (int64_t k = 0; k < steps; ++k) {
    X y[kOut];
    if constexpr (Src::kRows) {
      X legs[ColT::kLegs];
      src.template gather<ColT::kLegs>(k, n, legs);
      col([&legs](int m) { return legs[rev_bits(m, ilog2(ColT::kLegs))]; }, y);
    } else {
      // (At the AVX-512 levels entry 0, always 0, is not read.)
      const int64_t j = kPow2PlanWide && k == 0 ? 0 : int64_t{VL / 2} * bitrev[k << e];
      const Src at_j = src.shifted(j);
      col([&at_j, leg](int m) { return at_j.at(m * leg); }, y);
    }
    T* out = work + 2 * kOut * k;
    PELX_P2_UNROLL
    for (int q0 = 0; q0 < kOut; q0 += VL) {
      V<T, VL> re[VL], im[VL];
      PELX_P2_UNROLL
      for (int i = 0; i < VL; ++i) {
        re[i] = y[q0 + i].re;
        im[i] = y[q0 + i].im;
      }
      transpose(re);
      transpose(im);
      PELX_P2_UNROLL
      for (int s = 0; s < VL; ++s) {
        T* d = out + lane_off[s] + block_offset<W>(q0);
        store_block(re[s], d);
        store_block(im[s], d + W);
      }
    }
  }
}

// ---- twiddle stages ----

// One twiddle stage of radix R (4 or 8) and span s over the groups of the
// work positions [lo, hi): legs s positions apart, each leg but the first
// times its twiddle from the record of its W positions, the butterfly, the
// outputs back in place, or through the sink when Last.
// kS, when not 0, is s known at compile time.
template <int R, bool Last, bool Fwd, int W, int64_t kS = 0, class T, class SinkT>
void twiddle_stage(T* work, int64_t lo, int64_t hi, int64_t s_run, const T* tw, const SinkT& sink) {
  const int64_t s = kS != 0 ? kS : s_run;
  using X = Cv<T, W>;
  constexpr int kBits = R == 8 ? 3 : 2, kRecord = 2 * W * (R - 1);
  const int64_t step = 2 * s;
  for (int64_t g = lo; g < hi; g += R * s) {
    T* p = work + 2 * g;
    const T* rec = tw;
    for (int64_t j = 0; j < s; j += W, p += 2 * W, rec += kRecord) {
      // Leg m loaded and times its twiddle where the butterfly first needs it.
      const auto leg = [p, rec, step](int m) -> X {
        const X a = {load_block<T, W>(p + m * step), load_block<T, W>(p + m * step + W)};
        if (m == 0) return a;
        const T* w = rec + 2 * W * (rev_bits(m, kBits) - 1);
        return twiddle<Fwd>(a, load_block<T, W>(w), load_block<T, W>(w + W));
      };
      const auto put = [p, step, g, j, s, &sink](int m, X y) {
        if constexpr (Last) {
          sink.put(g + j, m * s, y);
        } else {
          store_block(y.re, p + m * step);
          store_block(y.im, p + m * step + W);
        }
      };
      if constexpr (R == 8) {
        bfly8<Fwd, T, W>(leg, put);
      } else {
        bfly4<Fwd, T, W>(leg, put);
      }
    }
  }
}

// The stage plans of orders 4 .. 18 (the largest in-cache order of any
// level and precision) of the precision.
constexpr int32_t kMaxOrder = 18;
constexpr int64_t kMaxPoints = int64_t{1} << kMaxOrder;
template <class T>
struct PlanTable {
  Pow2StagePlan plan[kMaxOrder + 1];
};
template <class T>
constexpr PlanTable<T> make_plans() {
  PlanTable<T> t{};
  for (int32_t order = 4; order <= kMaxOrder; ++order) t.plan[order] = pow2_stage_plan<T>(order);
  return t;
}
template <class T>
inline constexpr PlanTable<T> kPlans = make_plans<T>();

// Positions of the work area the early stages run on one block at a time:
// 16 KB.
template <class T>
inline constexpr int64_t kBlockPositions = 16384 / (2 * static_cast<int64_t>(sizeof(T)));

// The radix-8 first stage's form of the kind.
template <class T, bool Complex>
constexpr Oct first_oct() {
  if constexpr (kPow2PlanWide) return Complex ? Oct::kFused : Oct::kScaled;
  if constexpr (sizeof(T) == 8 && Complex) return kPow2PlanSse ? Oct::kSumFirst : Oct::kPairs;
  return Oct::kButterfly;
}

// Where the twiddle stages of an order run: the stages after the first (or
// after the first two where the first stage takes the stage of span 4
// along), their spans and the offsets of their sections in the table, and
// the stages run block by block.
struct StageLayout {
  int32_t first;  // the first twiddle stage
  int32_t early;  // stages first .. early - 1 run one block after the other
  int32_t count;  // stages in all (the last one writes the output)
  int32_t bits[16];
  int64_t span[16];
  int64_t offset[16];  // elements from the table's start
};
template <class T, int W>
constexpr StageLayout stage_layout(int32_t order) {
  const Pow2StagePlan plan = pow2_stage_plan<T>(order);
  StageLayout l{};
  l.count = plan.count;
  int64_t h = 0, off = 0;
  if (W > 4 && sizeof(T) == 4) {
    l.first = 2;
    h = 16;
    off = pow2_section_elements(16, 2) + pow2_section_padding<T>(16);
  } else {
    l.first = 1;
    h = int64_t{1} << plan.bits[0];
  }
  for (int32_t i = 0; i < plan.count; ++i) l.bits[i] = plan.bits[i];
  for (int32_t i = l.first; i < plan.count; ++i) {
    l.offset[i] = off;
    l.span[i] = h;
    h <<= plan.bits[i];
    off += pow2_section_elements(h, plan.bits[i]) + pow2_section_padding<T>(h);
  }
  const int32_t last = plan.count - 1;
  l.early = l.first;
  while (l.early < last && (l.span[l.early] << l.bits[l.early]) <= kBlockPositions<T>) ++l.early;
  return l;
}
template <class T, int W>
struct StageLayoutTable {
  StageLayout at[kMaxOrder + 1];
};
template <class T, int W>
constexpr StageLayoutTable<T, W> make_layouts() {
  StageLayoutTable<T, W> t{};
  for (int32_t order = 4; order <= kMaxOrder; ++order) t.at[order] = stage_layout<T, W>(order);
  return t;
}
template <class T, int W>
inline constexpr StageLayoutTable<T, W> kLayouts = make_layouts<T, W>();

// Twiddle stage i of a layout over the positions [lo, hi).
template <bool Fwd, int W, class T, class SinkT>
PELX_P2_INLINE void run_stage(const StageLayout& l, int i, T* work, int64_t lo, int64_t hi, const T* tw,
                              const SinkT& sink) {
  const bool last = i == l.count - 1;
  if (l.bits[i] == 3) {
    if (last) {
      twiddle_stage<8, true, Fwd, W>(work, lo, hi, l.span[i], tw + l.offset[i], sink);
    } else {
      twiddle_stage<8, false, Fwd, W>(work, lo, hi, l.span[i], tw + l.offset[i], sink);
    }
  } else {
    if (last) {
      twiddle_stage<4, true, Fwd, W>(work, lo, hi, l.span[i], tw + l.offset[i], sink);
    } else {
      twiddle_stage<4, false, Fwd, W>(work, lo, hi, l.span[i], tw + l.offset[i], sink);
    }
  }
}

// Twiddle stages I .. E - 1 of the order kOrder, spans and offsets constant.
template <int32_t kOrder, int32_t I, int32_t E, bool Fwd, int W, class T, class SinkT>
PELX_P2_INLINE void run_fixed_stages(T* work, int64_t lo, int64_t hi, const T* tw, const SinkT& sink) {
  if constexpr (I < E) {
    constexpr StageLayout l = kLayouts<T, W>.at[kOrder];
    constexpr int R = l.bits[I] == 3 ? 8 : 4;
    twiddle_stage<R, I == l.count - 1, Fwd, W, l.span[I]>(work, lo, hi, 0, tw + l.offset[I], sink);
    run_fixed_stages<kOrder, I + 1, E, Fwd, W>(work, lo, hi, tw, sink);
  }
}

}  // namespace

}  // namespace pelx::PELX_LEVEL_NS
