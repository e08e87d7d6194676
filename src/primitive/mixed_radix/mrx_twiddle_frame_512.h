// The frame of the twiddle passes of the AVX-512 levels (per-level header,
// levels 6 and 7): everything a radix-R pass does around its butterfly.
//
// Contract (MrxTwiddlePassFnT): count blocks of R*m interleaved complex
// values at in, block b at element b*R*m; position j of a block has its
// legs x_k at j + k*m (k = 0 .. R-1). The pass multiplies legs 1 .. R-1 by
// the twiddles w(j, k) of the table (forward) or by their conjugates
// (backward) and writes the R-point DFT of the legs to the same places of
// out, which is in itself or an array that does not overlap it. m and count
// are taken as unsigned; m = 0 or count = 0 touches nothing.
//
// Table (the plan's FourColumn / EightColumn form): groups of V = 4 (double)
// or 8 (single) positions; group g is R-1 vectors of 64 bytes, vector k-1
// holding w(j, k) for the group's positions in order, {re, im} each. The
// last group is read whole; its lanes past position m-1 (zero in the plan's
// tables) only reach lanes that are never stored.
//
// Steps: one 512-bit vector per leg, V positions. The aligned path (m a
// multiple of V, in and out 64-byte aligned) runs whole groups with aligned
// moves; the general path runs the whole groups with unaligned moves and
// then one masked step over the last m mod V positions, whose loads and
// stores touch no element past position m-1 of a leg (the lanes they leave
// out are zero). With count = 1 the groups are the only loop; otherwise the
// groups are the outer loop and the blocks the inner one, each group's
// twiddles loaded and split once (into their real parts and their imaginary
// parts, each duplicated into both lanes of a value) for every block. Both
// paths and both loop orders run the same operations on every position, and
// every step loads all R legs before it stores any, so the results do not
// depend on path, alignment, count or placement.
//
// Twiddle product: the rounded product of the duplicated imaginary parts
// with the swapped value, (Im w Im x, Im w Re x), then one alternating fused
// step: (Re w Re x - ., Re w Im x + .) forward, (+, -) backward.
//
// Using it: a pass of radix R (2 .. 16, the radices of the grouped table
// form) is
//   mrx_twiddle_pass_512<R, Bfly, Bwd>(in, out, m, count, twiddles);
// (Bwd true for the backward pass: conjugated twiddles), with Bfly a type
// whose static member template
//   template <class T, class Z> static void run(const Z* a, Z* y);
// writes the R-point DFT of the twiddled legs a[0 .. R-1] into y[0 .. R-1],
// with Z = CPacked<T, 2V> (src/simd/complex_vec.h: +, -, add_rot, sub_rot,
// and mrx_bf's scale, fma_scale, fnma_scale, fms_scale). The backward
// butterfly takes the backward twiddled legs. MrxFusedButterfly<R, Bwd>
// (mrx_butterflies.h) are such butterflies. With checks compiled in, a
// negative count (read as signed) ends the process (mrx_require_block_count).
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"
#include "src/simd/complex_vec.h"
#include "src/simd/mask.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

#if PELX_FAMILY_AVX512

namespace pelx::PELX_LEVEL_NS {

namespace mrx512 {

// One 512-bit register of T: V = kValues<T> complex values.
template <class T>
using Vz = V<T, 64 / static_cast<int>(sizeof(T))>;
template <class T>
using Z = CPacked<T, Vz<T>::lanes>;
template <class T>
inline constexpr int kValues = Vz<T>::lanes / 2;

// A vector of twiddles split for the products: real parts and imaginary
// parts, each in both lanes of its value.
template <class T>
struct Twiddle {
  Vz<T> re, im;
};

[[gnu::always_inline]] inline bool aligned64(const void* p) {
  return (reinterpret_cast<uintptr_t>(p) & 63) == 0;
}

template <class T>
[[gnu::always_inline]] inline Twiddle<T> split(const T* p) {
  const Vz<T> w = Vz<T>::load(p);
  return {dup_even(w), dup_odd(w)};
}

// The same of the first `lanes` lanes at p, reading nothing past them.
template <class T>
[[gnu::always_inline]] inline Twiddle<T> split_first(const T* p, int lanes) {
  const Vz<T> w = load_first<Vz<T>>(p, lanes);
  return {dup_even(w), dup_odd(w)};
}

// x w forward, x conj(w) backward.
template <bool Bwd, class T>
[[gnu::always_inline]] inline Z<T> twiddle(Z<T> x, const Twiddle<T>& w) {
  const Vz<T> p = w.im * swap_pairs(x.v);
  return {Bwd ? fmsubadd(w.re, x.v, p) : fmaddsub(w.re, x.v, p)};
}

// How a step moves its legs: whole vectors aligned or not, or the first
// `lanes` lanes only.
enum class Move { Aligned, Unaligned, Masked };

template <Move M, class T>
[[gnu::always_inline]] inline Z<T> load(const T* p, int lanes) {
  if constexpr (M == Move::Aligned) {
    return {Vz<T>::load_aligned(p)};
  } else if constexpr (M == Move::Unaligned) {
    return {Vz<T>::load(p)};
  } else {
    return {load_first<Vz<T>>(p, lanes)};
  }
}
template <Move M, class T>
[[gnu::always_inline]] inline void store(Z<T> y, T* p, int lanes) {
  if constexpr (M == Move::Aligned) {
    y.v.store_aligned(p);
  } else if constexpr (M == Move::Unaligned) {
    y.v.store(p);
  } else {
    store_first(y.v, p, lanes);
  }
}

// The loops over legs are unrolled (at every optimisation level), so that
// the legs and twiddles stay in registers.

// One step: the R legs of V positions from in (m2 = 2m elements from leg
// to leg), with the group's split twiddles (or, Twiddled false, as they
// are), each result y_q given to put(q, y_q).
template <int R, class Bfly, bool Bwd, Move M, bool Twiddled = true, class T, class Put>
[[gnu::always_inline]] inline void step_to(const T* in, int64_t m2, const Twiddle<T>* w, int lanes,
                                           const Put& put) {
  Z<T> a[R], y[R];
  a[0] = load<M>(in, lanes);
#pragma GCC unroll 16
  for (int k = 1; k < R; ++k) {
    if constexpr (Twiddled) {
      a[k] = twiddle<Bwd>(load<M>(in + k * m2, lanes), w[k - 1]);
    } else {
      a[k] = load<M>(in + k * m2, lanes);
    }
  }
  Bfly::template run<T>(a, y);
#pragma GCC unroll 16
  for (int q = 0; q < R; ++q) put(q, y[q]);
}

// One step from in to the same places of out.
template <int R, class Bfly, bool Bwd, Move M, class T>
[[gnu::always_inline]] inline void step(const T* in, T* out, int64_t m2, const Twiddle<T>* w, int lanes) {
  step_to<R, Bfly, Bwd, M>(in, m2, w, lanes,
                           [&](int q, Z<T> y) [[gnu::always_inline]] { store<M>(y, out + q * m2, lanes); });
}

// Groups [0, whole) of `count` blocks (count >= 1), then, when `lanes` is
// not 0, the masked step of the last group in every block. With count = 1,
// Unroll groups a loop iteration (their steps are independent).
template <int R, class Bfly, bool Bwd, int Unroll, Move M, class T>
[[gnu::always_inline]] inline void groups(const T* in, T* out, int64_t m, int64_t count, const T* table,
                                          int64_t whole, int lanes) {
  constexpr int64_t kV = kValues<T>, kGroup = 2 * kV * (R - 1);
  const int64_t m2 = 2 * m, block = R * m2;
  Twiddle<T> w[Unroll][R - 1];
  auto load_group = [&](int64_t g, Twiddle<T>* into) {
#pragma GCC unroll 16
    for (int k = 0; k < R - 1; ++k) into[k] = split(table + g * kGroup + 2 * kV * k);
  };
  if (count == 1) {
    int64_t g = 0;
    for (; g + Unroll <= whole; g += Unroll) {
#pragma GCC unroll 2
      for (int u = 0; u < Unroll; ++u) load_group(g + u, w[u]);
#pragma GCC unroll 2
      for (int u = 0; u < Unroll; ++u)
        step<R, Bfly, Bwd, M>(in + 2 * kV * (g + u), out + 2 * kV * (g + u), m2, w[u], 0);
    }
    for (; g < whole; ++g) {
      load_group(g, w[0]);
      step<R, Bfly, Bwd, M>(in + 2 * kV * g, out + 2 * kV * g, m2, w[0], 0);
    }
    if (lanes != 0) {
      load_group(whole, w[0]);
      step<R, Bfly, Bwd, Move::Masked>(in + 2 * kV * whole, out + 2 * kV * whole, m2, w[0], lanes);
    }
    return;
  }
  for (int64_t g = 0; g < whole; ++g) {
    load_group(g, w[0]);
    for (int64_t b = 0; b < count; ++b) {
      const int64_t at = b * block + 2 * kV * g;
      step<R, Bfly, Bwd, M>(in + at, out + at, m2, w[0], 0);
    }
  }
  if (lanes != 0) {
    load_group(whole, w[0]);
    for (int64_t b = 0; b < count; ++b) {
      const int64_t at = b * block + 2 * kV * whole;
      step<R, Bfly, Bwd, Move::Masked>(in + at, out + at, m2, w[0], lanes);
    }
  }
}

}  // namespace mrx512

// The pass of radix R over the butterfly Bfly (see the top of this file);
// Unroll = 2 takes two groups an iteration where count = 1.
template <int R, class Bfly, bool Bwd, int Unroll = 1, class T>
[[gnu::flatten]] void mrx_twiddle_pass_512(const T* in, T* out, int32_t m32, int32_t count32,
                                           const T* table) {
  using namespace mrx512;
  mrx_require_block_count(R, count32);
  const int64_t m = static_cast<uint32_t>(m32), count = static_cast<uint32_t>(count32);
  if (m == 0 || count == 0) return;
  constexpr int64_t kV = kValues<T>;
  const int64_t whole = m / kV;
  const int rem = static_cast<int>(m % kV);
  if (rem == 0 && aligned64(in) && aligned64(out)) {
    groups<R, Bfly, Bwd, Unroll, Move::Aligned>(in, out, m, count, table, whole, 0);
  } else {
    groups<R, Bfly, Bwd, Unroll, Move::Unaligned>(in, out, m, count, table, whole, 2 * rem);
  }
}

// The split-storage last pass of radix R over the butterfly Bfly: one block
// (count 1), the results to the arrays re and im (element j + q*m of each)
// value by value. Position 0 comes first and alone, untwiddled; the other
// positions of group 0 follow in one masked step from position 1 (legs,
// twiddles and results one lane down), then the groups from 1 on, the last
// one masked. So the table's slots of position 0 and of the positions from
// m on are never read (m = 1 reads no table), and every position takes
// the operations of the twiddle pass's steps.
template <int R, class Bfly, bool Bwd, class T>
[[gnu::flatten]] void mrx_split_last_pass_512(const T* in, T* re, T* im, int32_t m32, const T* table) {
  using namespace mrx512;
  const int64_t m = static_cast<uint32_t>(m32);
  if (m == 0) return;
  constexpr int64_t kV = kValues<T>, kGroup = 2 * kV * (R - 1);
  const int64_t m2 = 2 * m;
  Twiddle<T> w[R - 1] = {};
  alignas(64) T v[2 * kV];  // one result, stored whole and then value by value
  // The n positions from j on, in lanes 0 .. n-1 of each result.
  auto to_arrays = [&](int64_t j, int64_t n) {
    return [&v, re, im, m, j, n](int q, Z<T> y) [[gnu::always_inline]] {
      y.v.store_aligned(v);
      T* r = re + j + q * m;
      T* i = im + j + q * m;
      for (int64_t p = 0; p < n; ++p) {
        r[p] = v[2 * p];
        i[p] = v[2 * p + 1];
      }
    };
  };
  step_to<R, Bfly, Bwd, Move::Masked, false>(in, m2, w, 2, to_arrays(0, 1));
  if (m == 1) return;
  const int64_t head = m < kV ? m - 1 : kV - 1;
  const int head_lanes = static_cast<int>(2 * head);
#pragma GCC unroll 16
  for (int k = 0; k < R - 1; ++k) w[k] = split_first(table + 2 * kV * k + 2, head_lanes);
  step_to<R, Bfly, Bwd, Move::Masked>(in + 2, m2, w, head_lanes, to_arrays(1, head));
  for (int64_t j = kV; j < m; j += kV) {
    const T* group = table + (j / kV) * kGroup;
    if (m - j >= kV) {
#pragma GCC unroll 16
      for (int k = 0; k < R - 1; ++k) w[k] = split(group + 2 * kV * k);
      step_to<R, Bfly, Bwd, Move::Unaligned>(in + 2 * j, m2, w, 0, to_arrays(j, kV));
    } else {
      const int lanes = static_cast<int>(2 * (m - j));
#pragma GCC unroll 16
      for (int k = 0; k < R - 1; ++k) w[k] = split_first(group + 2 * kV * k, lanes);
      step_to<R, Bfly, Bwd, Move::Masked>(in + 2 * j, m2, w, lanes, to_arrays(j, m - j));
    }
  }
}

}  // namespace pelx::PELX_LEVEL_NS

#endif  // PELX_FAMILY_AVX512
