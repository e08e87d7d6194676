// Small DFTs run over the complex values of adjacent columns (transforms) as
// they lie in memory: a vector of the level holds kLanes<T> interleaved
// complex values, one per column, and every step is the same for all of them
// (PackedOps); SplitOps holds the real and the imaginary parts of a full
// vector's lanes in two vectors; ScalarOps runs the same steps on one complex
// value with the same roundings, for columns left over and for transforms
// whose points are adjacent where a kernel does not transpose them into
// columns first. Every length takes a decimation-in-time network (dft) of
// radix-8, -4, -2 and -3 steps while they divide it; its leaves of other
// sizes (5, 7, 11, 13, ...) are summed directly over the pairs of points
// j, N - j (direct).
//
// Products: x (c + i s) is x c - swap(x) (s, -s), the product by the cosine
// fused into the difference at the levels with FMA; each part rounds like
// x.re c - round(x.im s) and x.im c + round(x.re s). Products by -i and +i
// only exchange parts and change signs.
//
// Per-level header.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/naive_dft.h"
#include "src/simd/complex_vec.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS::vdft {

#define PELX_VDFT_INLINE [[gnu::always_inline]] inline

// cos(2 pi j / N) and sin(2 pi j / N), j < N, rounded to T once from the
// double values of naive_dft_fill_roots; the sines also negated, the factor
// of the forward direction, so that it is read and not formed.
template <class T, int N>
struct Roots {
  T c[N], s[N], ns[N];
  Roots() {
    double dc[N], ds[N];
    naive_dft_fill_roots(N, dc, ds);
    for (int j = 0; j < N; ++j) {
      c[j] = static_cast<T>(dc[j]);
      s[j] = static_cast<T>(ds[j]);
      ns[j] = -s[j];
    }
  }
  // The sine of the factor exp(-+2 pi i j / N): forward negated.
  template <bool Fwd>
  T sine(int j) const {
    return Fwd ? ns[j] : s[j];
  }
};

template <class T, int N>
const Roots<T, N>& roots() {
  static const Roots<T, N> table;
  return table;
}

// Complex values of one vector of the level.
template <class T>
inline constexpr int64_t kLanes = kVectorBytes / static_cast<int64_t>(2 * sizeof(T));

// Interleaved complex values of kLanes<T> adjacent columns in one vector.
template <class T>
struct PackedOps {
  static constexpr int kReals = 2 * static_cast<int>(kLanes<T>);
  using C = V<T, kReals>;
  C alt;  // (1, -1, 1, -1, ...)
  PackedOps() {
    alignas(64) T a[kReals];
    for (int i = 0; i < kReals; ++i) a[i] = (i & 1) != 0 ? T(-1) : T(1);
    alt = C::load(a);
  }
  PELX_VDFT_INLINE static C load(const T* p) { return C::load(p); }
  PELX_VDFT_INLINE static void store(T* p, C x) { x.store(p); }
  PELX_VDFT_INLINE static C scale(C x, T s) { return x * C::broadcast(s); }
  // x (c + i s), with cv = (c, c, ...) and sv = (s, -s, ...).
  PELX_VDFT_INLINE static C mul(C x, C cv, C sv) { return mul_sub<kHasFma>(x, cv, swap_pairs(x) * sv); }
  // The same with scalar factors: with FMA the alternating form takes the
  // sine product (s x.im, s x.re) as it is, the same roundings as above
  // without forming (s, -s, ...).
  PELX_VDFT_INLINE C mul(C x, T c, T s) const {
    if constexpr (kHasFma) {
      return fmaddsub(x, C::broadcast(c), swap_pairs(x) * C::broadcast(s));
    } else {
      return mul(x, C::broadcast(c), C::broadcast(s) * alt);
    }
  }
  // x w, or x conj(w) (Conj), for factors w of their own per column, held
  // as interleaved (c, s) values like the points: the same roundings as
  // above, x.re c -+ round(x.im s) and x.im c +- round(x.re s).
  template <bool Conj>
  PELX_VDFT_INLINE C mul_each(C x, C w) const {
    const C cv = dup_even(w), sv = dup_odd(w);
    if constexpr (kHasFma) {
      const C t = swap_pairs(x) * sv;
      return Conj ? fmsubadd(x, cv, t) : fmaddsub(x, cv, t);
    } else {
      return mul(x, cv, sv * (Conj ? C::zero() - alt : alt));
    }
  }
  // -i x (Neg) or +i x.
  template <bool Neg>
  PELX_VDFT_INLINE C rot(C x) const {
    return Neg ? swap_pairs(x) * alt : swap_pairs(x) * (C::zero() - alt);
  }
  // a - i b (Neg) or a + i b, each part one rounding: with FMA one
  // alternating step, 1 * a -+ the exchanged parts of b.
  template <bool Neg>
  PELX_VDFT_INLINE C add_rot(C a, C b) const {
    if constexpr (kHasFma) {
      const C one = C::broadcast(T(1));
      return Neg ? fmsubadd(one, a, swap_pairs(b)) : fmaddsub(one, a, swap_pairs(b));
    } else {
      return a + rot<Neg>(b);
    }
  }
};

// The kLanes<T> x kLanes<T> complex values of x[0..kLanes<T>) transposed in
// registers: lane l of x[i] becomes lane i of x[l]. The values move as
// opaque 128-bit (double) or 64-bit (float) elements.
template <class T>
PELX_VDFT_INLINE void transpose_lanes(typename PackedOps<T>::C* x) {
  constexpr int kL = static_cast<int>(kLanes<T>);
  if constexpr (kL == 1) {
    (void)x;
  } else if constexpr (sizeof(T) == 8 && kL == 2) {
    const auto a = lower_halves(x[0], x[1]), b = upper_halves(x[0], x[1]);
    x[0] = a;
    x[1] = b;
  } else if constexpr (sizeof(T) == 8) {
    transpose_blocks(x);
  } else {
    using E = V<double, kL>;
    E e[kL];
    for (int i = 0; i < kL; ++i) e[i] = __builtin_bit_cast(E, x[i]);
    transpose(e);
    for (int i = 0; i < kL; ++i) x[i] = __builtin_bit_cast(typename PackedOps<T>::C, e[i]);
  }
}

// Transforms whose N points are adjacent, lanes of them at base + i dist
// (real elements), N a multiple of lanes: point k of transform i to lane i
// of x[k], lanes x lanes blocks transposed in registers.
template <class T, int N>
PELX_VDFT_INLINE void load_across(const T* base, int64_t dist, typename PackedOps<T>::C* x) {
  constexpr int lanes = static_cast<int>(kLanes<T>);
  static_assert(N % lanes == 0, "whole blocks of lanes points");
#pragma GCC unroll 64
  for (int k0 = 0; k0 < N; k0 += lanes) {
#pragma GCC unroll 8
    for (int i = 0; i < lanes; ++i) x[k0 + i] = PackedOps<T>::load(base + i * dist + 2 * k0);
    transpose_lanes<T>(x + k0);
  }
}

// The reverse: lane i of y[k] to point k of transform i at base + i dist (y
// is left transposed).
template <class T, int N>
PELX_VDFT_INLINE void store_across(T* base, int64_t dist, typename PackedOps<T>::C* y) {
  constexpr int lanes = static_cast<int>(kLanes<T>);
  static_assert(N % lanes == 0, "whole blocks of lanes points");
#pragma GCC unroll 64
  for (int k0 = 0; k0 < N; k0 += lanes) {
    transpose_lanes<T>(y + k0);
#pragma GCC unroll 8
    for (int i = 0; i < lanes; ++i) PackedOps<T>::store(base + i * dist + 2 * k0, y[k0 + i]);
  }
}

// Split complex values: the real parts of a full vector's lanes in one
// vector, their imaginary parts in another; each lane its own transform.
// Rounded as PackedOps.
template <class T>
struct SplitOps {
  static constexpr int kWidth = kVectorBytes / static_cast<int>(sizeof(T));
  using C = CVec<T, kWidth>;
  PELX_VDFT_INLINE static C mul(C x, T c, T s) {
    const V<T, kWidth> cv = V<T, kWidth>::broadcast(c), sv = V<T, kWidth>::broadcast(s);
    return {mul_sub<kHasFma>(x.re, cv, x.im * sv), mul_add<kHasFma>(x.im, cv, x.re * sv)};
  }
  template <bool Neg>
  PELX_VDFT_INLINE C rot(C x) const {
    return Neg ? C{x.im, -x.re} : C{-x.im, x.re};
  }
  template <bool Neg>
  PELX_VDFT_INLINE C add_rot(C a, C b) const {
    return a + rot<Neg>(b);
  }
  PELX_VDFT_INLINE static C scale(C x, T s) {
    const V<T, kWidth> sv = V<T, kWidth>::broadcast(s);
    return {x.re * sv, x.im * sv};
  }
};

// One complex value, rounded as one lane of PackedOps.
template <class T>
struct Cx {
  T re, im;
  PELX_VDFT_INLINE friend Cx operator+(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
  PELX_VDFT_INLINE friend Cx operator-(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
};

template <class T>
PELX_VDFT_INLINE T mul_then_sub(T a, T b, T c) {  // a b - c, fused where the level fuses
  if constexpr (kHasFma) {
    return __builtin_fma(a, b, -c);
  } else {
    return a * b - c;
  }
}

template <class T>
struct ScalarOps {
  using C = Cx<T>;
  PELX_VDFT_INLINE static C load(const T* p) { return {p[0], p[1]}; }
  PELX_VDFT_INLINE static void store(T* p, C x) { p[0] = x.re, p[1] = x.im; }
  PELX_VDFT_INLINE static C scale(C x, T s) { return {x.re * s, x.im * s}; }
  PELX_VDFT_INLINE static C mul(C x, T c, T s) {
    return {mul_then_sub(x.re, c, x.im * s), mul_then_sub(x.im, c, -(x.re * s))};
  }
  template <bool Neg>
  PELX_VDFT_INLINE C rot(C x) const {
    return Neg ? C{x.im, -x.re} : C{-x.im, x.re};
  }
  template <bool Neg>
  PELX_VDFT_INLINE C add_rot(C a, C b) const {
    return a + rot<Neg>(b);
  }
};

// The 4-point DFT of c[0..4) into y[0], y[d], y[2d], y[3d].
template <bool Fwd, class Ops>
PELX_VDFT_INLINE void butterfly4(const Ops& ops, const typename Ops::C* c, typename Ops::C* y, int d) {
  using C = typename Ops::C;
  const C t0 = c[0] + c[2], t1 = c[0] - c[2], t2 = c[1] + c[3], t3 = c[1] - c[3];
  y[0] = t0 + t2;
  y[d] = ops.template add_rot<Fwd>(t1, t3);
  y[2 * d] = t0 - t2;
  y[3 * d] = ops.template add_rot<!Fwd>(t1, t3);
}

// The 3-point DFT of a0, a1, a2 into y0, y1, y2 (h = sin(2 pi / 3)):
// y0 = a0 + (a1 + a2) and y1, y2 = a0 - (a1 + a2)/2 +- (-+i) h (a1 - a2).
template <bool Fwd, class Ops, class T>
PELX_VDFT_INLINE void butterfly3(const Ops& ops, typename Ops::C a0, typename Ops::C a1, typename Ops::C a2,
                                 T h, typename Ops::C& y0, typename Ops::C& y1, typename Ops::C& y2) {
  using C = typename Ops::C;
  const C sum = a1 + a2;
  const C mid = a0 - ops.scale(sum, T(0.5));
  const C turn = ops.scale(ops.template rot<Fwd>(a1 - a2), h);
  y0 = a0 + sum;
  y1 = mid + turn;
  y2 = mid - turn;
}

// One radix-2, -3, -4 or -8 step of the decimation-in-time network: y
// holds, for each residue q < R, the M-point DFT of the points q, q + R,
// q + 2R, ... of the whole (at y[q M ..]); point k of transform q is
// multiplied by w^(q k) (w = exp(-+2 pi i / (R M)); the factor 1 at q k = 0,
// -+i at a quarter turn), and the R-point butterflies leave the DFT of the
// whole in natural order in y. The factors are read from the table of the
// outermost length Top, index q k Top / (R M). The 8-point butterfly halves
// first (sums and differences of a_q and a_(q+4)), turns the differences by
// the eighth roots (x + -+i x and -+i x - x times cos(pi/4)) and finishes
// each half with a 4-point DFT: the even outputs from the sums, the odd ones
// from the differences.
template <class T, int Top, int R, int M, bool Fwd, class Ops>
PELX_VDFT_INLINE void dit_step(const Ops& ops, typename Ops::C* y) {
  using C = typename Ops::C;
  constexpr int kN = R * M;
  constexpr int kScale = Top / kN;
  const Roots<T, Top>& w = roots<T, Top>();
  auto twiddle = [&](C v, int e) {
    if (e == 0) return v;
    if (4 * e == kN) return ops.template rot<Fwd>(v);
    const int j = e * kScale;
    return ops.mul(v, w.c[j], w.template sine<Fwd>(j));
  };
#pragma GCC unroll 64
  for (int k = 0; k < M; ++k) {
    C a[R];
#pragma GCC unroll 8
    for (int q = 0; q < R; ++q) a[q] = twiddle(y[q * M + k], q * k);
    if constexpr (R == 2) {
      y[k] = a[0] + a[1];
      y[M + k] = a[0] - a[1];
    } else if constexpr (R == 3) {
      butterfly3<Fwd>(ops, a[0], a[1], a[2], w.s[Top / 3], y[k], y[M + k], y[2 * M + k]);
    } else if constexpr (R == 4) {
      butterfly4<Fwd>(ops, a, y + k, M);
    } else {
      static_assert(R == 8, "radices 2, 3, 4 and 8");
      const T h = w.c[Top / 8];
      C s[4], d[4];
#pragma GCC unroll 4
      for (int q = 0; q < 4; ++q) {
        s[q] = a[q] + a[q + 4];
        d[q] = a[q] - a[q + 4];
      }
      d[1] = ops.scale(ops.template add_rot<Fwd>(d[1], d[1]), h);
      d[2] = ops.template rot<Fwd>(d[2]);
      d[3] = ops.scale(ops.template add_rot<!Fwd>(d[3], d[3]), -h);
      butterfly4<Fwd>(ops, s, y + k, 2 * M);
      butterfly4<Fwd>(ops, d, y + M + k, 2 * M);
    }
  }
}

// The radix of the outermost step of an N-point network. Powers of two: 8
// down to the last factor, which is 4 for N = 16, 4 or 2 otherwise. Other
// lengths: 8, 4, 2 or 3 while they divide N (3 only above 3), else 1: the
// sub-transform is a leaf, summed directly (direct).
template <int N>
inline constexpr int kDitRadix = (N & (N - 1)) == 0    ? (N == 2              ? 2
                                                          : N == 4 || N == 16 ? 4
                                                                              : 8)
                                 : N % 8 == 0          ? 8
                                 : N % 4 == 0          ? 4
                                 : N % 2 == 0          ? 2
                                 : N % 3 == 0 && N > 3 ? 3
                                                       : 1;

template <class T, int N, bool Fwd, class Ops>
PELX_VDFT_INLINE void direct(const Ops& ops, typename Ops::C* x);

// The N-point DFT of the points x(first), x(first + S), ...,
// x(first + (N - 1) S) into y[0..N), natural order: radix-8 steps, the last
// one radix 4 or 2 as kDitRadix says; each sub-transform is finished before
// the next starts, which keeps few values live at a time. x gives point i
// of the outermost transform (an array read, or a load from memory, so that
// the points go straight into the network).
template <class T, int Top, int N, int S, bool Fwd, class Ops, class Points>
PELX_VDFT_INLINE void dit(const Ops& ops, const Points& x, int first, typename Ops::C* y) {
  if constexpr (N == 1) {
    y[0] = x(first);
  } else if constexpr (kDitRadix<N> == 1) {
#pragma GCC unroll 64
    for (int i = 0; i < N; ++i) y[i] = x(first + i * S);
    direct<T, N, Fwd>(ops, y);
  } else {
    constexpr int R = kDitRadix<N>;
    constexpr int M = N / R;
#pragma GCC unroll 8
    for (int q = 0; q < R; ++q) dit<T, Top, M, R * S, Fwd>(ops, x, first + q * S, y + q * M);
    dit_step<T, Top, R, M, Fwd>(ops, y);
  }
}

// The N-point DFT (N >= 2) of the points x(0) .. x(N - 1) into y[0..N),
// natural order.
template <class T, int N, bool Fwd, class Ops, class Points>
PELX_VDFT_INLINE void dft_of(const Ops& ops, const Points& x, typename Ops::C* y) {
  static_assert(N >= 2, "two points or more");
  dit<T, N, N, 1, Fwd>(ops, x, 0, y);
}

// The N-point DFT of x[0..N) in place, natural order in and out, by the
// decimation-in-time network of dit.
template <class T, int N, bool Fwd, class Ops>
PELX_VDFT_INLINE void dft(const Ops& ops, typename Ops::C* x) {
  typename Ops::C y[N];
  dft_of<T, N, Fwd>(
      ops, [x](int i) { return x[i]; }, y);
#pragma GCC unroll 128
  for (int k = 0; k < N; ++k) x[k] = y[k];
}

// The N-point DFT of x[0..N) in place for any N >= 1, summed directly over
// the pairs j, N - j: with a_j = x_j + x_(N-j) and b_j = -+i (x_j - x_(N-j)),
// y_k = x_0 + sum a_j cos(2 pi jk/N) + sum b_j sin(2 pi jk/N) and y_(N-k) the
// same with the sine sum subtracted (plus (-1)^k x_(N/2) for even N).
template <class T, int N, bool Fwd, class Ops>
PELX_VDFT_INLINE void direct(const Ops& ops, typename Ops::C* x) {
  using C = typename Ops::C;
  constexpr int H = (N - 1) / 2;
  if constexpr (N > 1) {
    const Roots<T, N>& w = roots<T, N>();
    C a[H + 1], b[H + 1], y[N];
    C sum = x[0];
    for (int j = 1; j <= H; ++j) {
      a[j] = x[j] + x[N - j];
      b[j] = ops.template rot<Fwd>(x[j] - x[N - j]);
      sum = sum + a[j];
    }
    if constexpr (N % 2 == 0) sum = sum + x[N / 2];
    y[0] = sum;
    for (int k = 1; k <= N / 2; ++k) {
      C p = x[0], q;
      int e = 0;
      for (int j = 1; j <= H; ++j) {
        e += k;
        if (e >= N) e -= N;
        p = p + ops.scale(a[j], w.c[e]);
        const C t = ops.scale(b[j], w.s[e]);
        q = j == 1 ? t : q + t;
      }
      if constexpr (N % 2 == 0) p = (k % 2 == 0) ? p + x[N / 2] : p - x[N / 2];
      if (2 * k == N) {
        y[k] = p;
      } else {
        y[k] = p + q;
        y[N - k] = p - q;
      }
    }
    for (int k = 0; k < N; ++k) x[k] = y[k];
  }
}

// The N-point DFT in place, for any N >= 1.
template <class T, int N, bool Fwd, class Ops>
PELX_VDFT_INLINE void any_dft(const Ops& ops, typename Ops::C* x) {
  if constexpr (N >= 2) dft<T, N, Fwd>(ops, x);
}

// The N-point DFT of x[0..N) into y[0..N), natural order, read straight
// from x (x is left as it was), for any N >= 1.
template <class T, int N, bool Fwd, class Ops>
PELX_VDFT_INLINE void any_dft_to(const Ops& ops, typename Ops::C* x, typename Ops::C* y) {
  if constexpr (N >= 2) {
    dft_of<T, N, Fwd>(
        ops, [x](int i) { return x[i]; }, y);
  } else {
    y[0] = x[0];
  }
}

// f(k) for k < N, the loop unrolled when Unrolled. The one-value steps are
// not unrolled: they gain nothing from it, and GCC 12 then vectorizes them
// with 512-bit moves whose lane extracts need AVX512DQ, which the many-core
// level does not have.
template <int N, bool Unrolled, class F>
PELX_VDFT_INLINE void each_point(const F& f) {
  if constexpr (Unrolled) {
#pragma GCC unroll 128
    for (int k = 0; k < N; ++k) f(k);
  } else {
    for (int k = 0; k < N; ++k) f(k);
  }
}

// One group of transforms (one vector's worth of columns, or one): the N
// points at in + k is, point k >= 1 times tw[k - 1] when twiddles are given
// (conjugated backward), the DFT, times the scale when Scaled, to out + k os;
// pointers and strides in real elements. The group is read whole before it
// is written.
template <class T, int N, bool Fwd, bool Scaled, class Ops>
PELX_VDFT_INLINE void small_group(const Ops& ops, const T* in, T* out, int64_t is, int64_t os, const T* tw,
                                  T scale) {
  constexpr bool kVector = !__is_same(Ops, ScalarOps<T>);
  typename Ops::C x[N], y[N];
  each_point<N, kVector>([&](int k) { x[k] = ops.load(in + k * is); });
  if (tw != nullptr)
    each_point<N, kVector>([&](int k) {
      if (k >= 1) x[k] = ops.mul(x[k], tw[2 * k - 2], Fwd ? tw[2 * k - 1] : -tw[2 * k - 1]);
    });
  any_dft_to<T, N, Fwd>(ops, x, y);
  each_point<N, kVector>([&](int k) { ops.store(out + k * os, Scaled ? ops.scale(y[k], scale) : y[k]); });
}

#undef PELX_VDFT_INLINE

}  // namespace pelx::PELX_LEVEL_NS::vdft
