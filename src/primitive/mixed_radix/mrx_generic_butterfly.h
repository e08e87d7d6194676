// The symmetric R-point butterfly of the generic-radix kernels (per-level
// header), for an odd radix R with h = (R-1)/2:
//
//   phase 1: for k = 1 .. h, u_k = y_k + y_(R-k) and v_k = y_k - y_(R-k)
//            go to scratch record k-1, and X_0 = ((y_0 + u_1) + u_2) ... + u_h;
//   phase 2: for q = 1 .. h, with (c_t, s_t) = (cos, -sin)(2 pi t / R) and
//            t = q*k mod R,
//              P = re y_0 + sum c_t re u_k,  Q = im y_0 + sum c_t im u_k,
//              S = sum s_t re v_k,            T = sum s_t im v_k,
//            forward X_q = (P - T, Q + S), X_(R-q) = (P + T, Q - S);
//            backward the two exchanged.
//
// Each kernel feeds it the legs y_k (gathered, and twiddled in the twiddle
// passes) through a `legs` functor and takes X_q through a `put` functor, so
// the four generic kernels differ only in gather, twiddle product and store.
// Three forms of the value in a register, each with its own order of the
// sums (the order fixes the rounding, and every form keeps its own):
//
//   MrxColumns<T, C, ...>: C columns at once, their real parts in one vector
//     and their imaginary parts in another (C = 2: double PairSplitBlocks,
//     C = 4: single QuadSplitBlocks, C = 1: the scalar fused code of the
//     AVX-512 levels); records {u_re, v_re, u_im, v_im}, C lanes each.
//   MrxPairedD: one complex double per 128-bit register; records
//     {u_re, v_re}, {u_im, v_im}; the table entry {c, s} multiplies a record
//     half in one product.
//   MrxPairedS: two complex floats (legs k and R-k) per 128-bit register;
//     records {u_re, u_im, v_re, v_im}; two sets of partial sums.
//
// The exponent t walks without division: at the 128/256-bit levels through
// the table's step entries (the doubled index g = 2t, next g =
// step[(g + 2q)/2]), at the AVX-512 levels by adding q and subtracting R.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

// The walk of the exponent q*k mod R over k = 1, 2, ... for one q: entry()
// is the table's complex entry {cos, -sin} of the current exponent.
template <class T>
class MrxExponentWalk {
 public:
  MrxExponentWalk(const void* trig, int32_t r, int32_t q)
      : roots_(static_cast<const T*>(trig)),
        step_(reinterpret_cast<const int32_t*>(static_cast<const T*>(trig) + 2 * int64_t{r})),
        g_(2 * q),
        dq_(2 * q),
        r2_(2 * r) {}
  const T* entry() const { return roots_ + g_; }
  void next() {
    if constexpr (!PELX_FAMILY_AVX512) {
      g_ = step_[(g_ + dq_) >> 1];
    } else {
      g_ += dq_;
      if (g_ >= r2_) g_ -= r2_;
    }
  }

 private:
  const T* roots_;
  const int32_t* step_;  // the 2R doubled indices (128/256-bit levels only)
  int32_t g_, dq_, r2_;
};

// ---- C columns in the lanes of a pair of vectors ----

// LateLeg0: the four sums start from zero and y_0 joins P and Q after the
// last term (double PairSplitBlocks); otherwise P and Q start from y_0.
// Fused: every term, and the twiddle product, by fused multiply-add.
template <class T, int C, bool LateLeg0, bool Fused>
struct MrxColumns {
  using Vec = V<T, C>;
  struct Val {
    Vec re, im;
  };
  static constexpr int64_t kRecord = 4 * C;  // scratch elements per leg pair

  static Vec ld(const T* p) {
    if constexpr (C == 1) {
      return Vec{*p};
    } else {
      return Vec::load_aligned(p);
    }
  }
  static void st(Vec v, T* p) {
    if constexpr (C == 1) {
      *p = v.v;
    } else {
      v.store_aligned(p);
    }
  }

  // x times w (Fwd) or conj(w): re = x.re w.re -+ x.im w.im,
  // im = x.im w.re +- x.re w.im; fused, the cross product is rounded first.
  template <bool Fwd>
  static Val twiddle(Val x, Vec wr, Vec wi) {
    if constexpr (Fused) {
      const Vec a = x.im * wi, b = x.re * wi;
      if constexpr (Fwd) {
        return Val{fmsub(x.re, wr, a), fmadd(x.im, wr, b)};
      } else {
        return Val{fmadd(x.re, wr, a), fmsub(x.im, wr, b)};
      }
    } else if constexpr (Fwd) {
      return Val{x.re * wr - x.im * wi, x.im * wr + x.re * wi};
    } else {
      return Val{x.re * wr + x.im * wi, x.im * wr - x.re * wi};
    }
  }

  template <bool Fwd, class Legs, class Put>
  static void butterfly(int32_t r, const void* trig, T* scratch, const Legs& legs, const Put& put) {
    const int32_t h = (r - 1) / 2;
    const Val x0 = legs(0);
    Val sum = x0;
    for (int32_t k = 1; k <= h; ++k) {
      const Val a = legs(k), b = legs(r - k);
      const Val u{a.re + b.re, a.im + b.im}, v{a.re - b.re, a.im - b.im};
      T* rec = scratch + kRecord * (k - 1);
      st(u.re, rec);
      st(v.re, rec + C);
      st(u.im, rec + 2 * C);
      st(v.im, rec + 3 * C);
      sum.re += u.re;
      sum.im += u.im;
    }
    put(0, sum);
    for (int32_t q = 1; q <= h; ++q) {
      Vec p = LateLeg0 ? Vec::zero() : x0.re, qq = LateLeg0 ? Vec::zero() : x0.im;
      Vec s = Vec::zero(), t = Vec::zero();
      MrxExponentWalk<T> walk(trig, r, q);
      for (int32_t k = 1; k <= h; ++k) {
        const T* e = walk.entry();
        const Vec c = Vec::broadcast(e[0]), sn = Vec::broadcast(e[1]);
        const T* rec = scratch + kRecord * (k - 1);
        if constexpr (Fused) {
          p = fmadd(c, ld(rec), p);
          qq = fmadd(c, ld(rec + 2 * C), qq);
          s = fmadd(sn, ld(rec + C), s);
          t = fmadd(sn, ld(rec + 3 * C), t);
        } else {
          p += c * ld(rec);
          qq += c * ld(rec + 2 * C);
          s += sn * ld(rec + C);
          t += sn * ld(rec + 3 * C);
        }
        walk.next();
      }
      if constexpr (LateLeg0) {
        p += x0.re;
        qq += x0.im;
      }
      const Val minus{p - t, qq + s}, plus{p + t, qq - s};
      put(q, Fwd ? minus : plus);
      put(r - q, Fwd ? plus : minus);
    }
  }
};

// ---- one complex double per 128-bit register ----

struct MrxPairedD {
  using Vec = V<double, 2>;
  using Val = Vec;  // {re, im}
  static constexpr int64_t kRecord = 4;

  // x times w (Fwd) or conj(w), w = {re, im}; the same products and sums as
  // the columns form, lane by lane.
  template <bool Fwd>
  static Val twiddle(Val x, Vec w) {
    const Vec sign = Fwd ? Vec{{-1.0, 1.0}} : Vec{{1.0, -1.0}};
    return x * dup_even(w) + swap_pairs(x) * (dup_odd(w) * sign);
  }

  template <bool Fwd, class Legs, class Put>
  static void butterfly(int32_t r, const void* trig, double* scratch, const Legs& legs, const Put& put) {
    const int32_t h = (r - 1) / 2;
    const Val x0 = legs(0);
    Val sum = x0;
    for (int32_t k = 1; k <= h; ++k) {
      const Val a = legs(k), b = legs(r - k);
      const Vec u = a + b, v = a - b;
      double* rec = scratch + kRecord * (k - 1);
      unpack_lo(u, v).store_aligned(rec);      // {re u, re v}
      unpack_hi(u, v).store_aligned(rec + 2);  // {im u, im v}
      sum += u;
    }
    put(0, sum);
    const Vec zero = Vec::zero(), sign{{-1.0, 1.0}};
    for (int32_t q = 1; q <= h; ++q) {
      Vec acc_re = unpack_lo(x0, zero), acc_im = unpack_hi(x0, zero);  // {P, S}, {Q, T}
      MrxExponentWalk<double> walk(trig, r, q);
      auto term = [&](int32_t k) {
        const Vec w = Vec::load_aligned(walk.entry());
        walk.next();
        const double* rec = scratch + kRecord * (k - 1);
        acc_re += w * Vec::load_aligned(rec);
        acc_im += w * Vec::load_aligned(rec + 2);
      };
      // Two terms an iteration, then the one an odd h leaves.
      int32_t k = 1, count = r - 3;
      for (; count > 0; count -= 4, k += 2) {
        term(k);
        term(k + 1);
      }
      if (count + 2 > 0) term(k);
      const Vec pq = unpack_lo(acc_re, acc_im);         // {P, Q}
      const Vec ts = unpack_hi(acc_im, acc_re) * sign;  // {-T, S}
      put(q, Fwd ? pq + ts : pq - ts);
      put(r - q, Fwd ? pq - ts : pq + ts);
    }
  }
};

// ---- two complex floats per 128-bit register ----

struct MrxPairedS {
  using Vec = V<float, 4>;
  using Val = Vec;  // {re, im, ...}: the low pair holds the value
  static constexpr int64_t kRecord = 4;

  // Two complex floats from 8-byte loads: {a, b}.
  static Vec join8(const float* a, const float* b) {
    return unpack_lo_pairs(load_lower_half<Vec>(a), load_lower_half<Vec>(b));
  }

  // Both values of x times those of w (Fwd) or their conjugates.
  template <bool Fwd>
  static Vec twiddle(Vec x, Vec w) {
    const Vec sign = Fwd ? Vec{{-1.0f, 1.0f, -1.0f, 1.0f}} : Vec{{1.0f, -1.0f, 1.0f, -1.0f}};
    return x * dup_even(w) + swap_pairs(x) * (dup_odd(w) * sign);
  }

  // leg0() is {y_0, 0}; pair(k) is {y_k, y_(R-k)}.
  template <bool Fwd, class Leg0, class Pairs, class Put>
  static void butterfly(int32_t r, const void* trig, float* scratch, const Leg0& leg0, const Pairs& pair,
                        const Put& put) {
    const int32_t h = (r - 1) / 2;
    const Vec x0 = leg0();
    const Vec fold{{1.0f, 1.0f, -1.0f, -1.0f}};
    Vec sum = x0;
    for (int32_t k = 1; k <= h; ++k) {
      const Vec ab = pair(k);
      const Vec rec = unpack_lo_pairs(ab, ab) + unpack_hi_pairs(ab, ab) * fold;  // {u, v}
      rec.store_aligned(scratch + kRecord * (k - 1));
      sum += rec;
    }
    put(0, sum);
    const Vec sign{{1.0f, 1.0f, -1.0f, 1.0f}};
    for (int32_t q = 1; q <= h; ++q) {
      MrxExponentWalk<float> walk(trig, r, q);
      auto term = [&](int32_t k) {
        const Vec e = load_lower_half<Vec>(walk.entry());
        walk.next();
        return unpack_lo(e, e) * Vec::load_aligned(scratch + kRecord * (k - 1));  // {c, c, s, s}
      };
      Vec acc = x0, acc2 = Vec::zero();  // {P, Q, S, T}
      int32_t k = 1, count = r - 3;
      for (; count > 0; count -= 4, k += 2) {
        acc += term(k);
        acc2 += term(k + 1);
      }
      acc += acc2;
      if (count + 2 > 0) acc += term(k);
      const Vec t = swap_pairs(acc) * sign;  // {Q, P, -T, S}
      const Vec ts = unpack_hi_pairs(t, t);  // {-T, S, -T, S}
      put(q, Fwd ? acc + ts : acc - ts);
      put(r - q, Fwd ? acc - ts : acc + ts);
    }
  }
};

}  // namespace pelx::PELX_LEVEL_NS
