// The radix-3 and radix-5 passes of the real-data engine of odd lengths at
// the AVX-512 levels (both precisions from one template per family): the
// twiddle passes on those levels' grouped twiddle tables, and the first and
// last passes.
//
// Twiddle passes. A 512-bit vector holds G = 4 (double) or 8 (single)
// columns of a leg as (Re, Im) pairs, as they lie in memory. Per block:
// column 0 with the real butterfly in scalar arithmetic; then a step over
// columns 1 .. min(h, G - 1) (the rest of twiddle group 0: its twiddle
// vectors are read from one pair into the group, so that lane pair t meets
// column 1 + t), masked to those columns; then one step per whole group of G
// columns; then, when columns remain, one step over them, masked. The
// mirrored bins qK - k of a step's columns lie in memory as the same pairs in
// reverse order: one window of W values ending at the pair of the step's
// first column, turned round pair by pair and conjugated; a masked step
// moves only its top values. For block 0 and a short leg that window starts
// before the block (3 doubles for K = 3; 11, 7 or 3 floats for K = 3, 5, 7),
// which may be before the caller's array: the masked loads and stores touch
// none of those values. Twiddle vectors are read whole (the plan's grouped
// tables are zero-filled whole groups, one group more than the columns
// need).
//
// Rounding: the twiddle products and the constant sums are fused
// multiply-adds; the sums with +-i times a value are exact moves and one
// rounding per part, like the plain sums.
//
// First and last passes. A call compares the group count with the stride as
// unsigned numbers. When the count is at least the stride (a sweep over the
// whole transform, where the group offsets are a permutation of 0 .. count -
// 1) the vectors run across groups: lane i is position p + i of the strided
// side, a run of adjacent values, and the inverse group map on the stack
// sends it to its group's records (gathered or scattered). Otherwise each
// group runs on its own: W butterflies per step, the strided side gathered
// or scattered one stride apart, the records R values apart; a rest of at
// least the level's threshold in one masked step, a shorter rest one
// butterfly at a time.
#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/mixed_radix/mrx_twiddle_frame_512.h"
#include "src/primitive/prim_spec.h"
#include "src/primitive/real/level_api.h"
#include "src/primitive/real/mrx_real_kernels.h"
#include "src/primitive/real/mrx_real_odd_twiddle.h"
#include "src/simd/gather.h"
#include "src/simd/mask.h"
#include "src/simd/shuffle.h"
#include "src/simd/slots.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

using mrx512::Vz;

template <class T>
inline constexpr int kLanes = Vz<T>::lanes;

// ---- twiddle passes ----

// (1, -1, 1, -1, ...): the conjugates of the pairs of a vector, as a product.
template <class T>
[[gnu::always_inline]] inline Vz<T> conj_signs() {
  typename Vz<T>::native r;
  for (int i = 0; i < kLanes<T>; ++i) r[i] = i % 2 == 0 ? T(1) : T(-1);
  return Vz<T>{r};
}

// The W values at p, whole or the first n.
template <bool Full, class T>
[[gnu::always_inline]] inline Vz<T> load_run(const T* p, int n) {
  if constexpr (Full) {
    return Vz<T>::load(p);
  } else {
    return load_first<Vz<T>>(p, n);
  }
}
template <bool Full, class T>
[[gnu::always_inline]] inline void store_run(Vz<T> v, T* p, int n) {
  if constexpr (Full) {
    v.store(p);
  } else {
    store_first(v, p, n);
  }
}

// The conjugates of the mirrored bins of a step's columns, in column order:
// top is the imaginary part of the first column's bin (the last value of
// the window), the pairs of the next columns lie below it.
template <bool Full, class T>
[[gnu::always_inline]] inline Vz<T> load_mirror(const T* top, int n) {
  const T* base = top - (kLanes<T> - 1);
  const Vz<T> v = Full ? Vz<T>::load(base) : load_last<Vz<T>>(base, n);
  return reverse_slots(v) * conj_signs<T>();
}
// Stores values already conjugated, in column order, as the window ending at
// top.
template <bool Full, class T>
[[gnu::always_inline]] inline void store_mirror(Vz<T> v, T* top, int n) {
  T* base = top - (kLanes<T> - 1);
  if constexpr (Full) {
    reverse_slots(v).store(base);
  } else {
    store_last(reverse_slots(v), base, n);
  }
}

// One step of a forward pass: columns k0 .. k0 + n/2 - 1 of the block at in,
// twiddle vector s - 1 at tw + (s - 1) W.
template <int R, bool Full, class T>
[[gnu::always_inline]] inline void r35_step_fwd(const T* in, T* out, int64_t K, int64_t k0, int n,
                                                const T* tw) {
  using Vt = Vz<T>;
  constexpr int W = kLanes<T>, h = (R - 1) / 2;
  const Vt one = Vt::broadcast(T(1));
  const Vt x0 = load_run<Full>(in + 2 * k0 - 1, n);
  Vt y[R];
#pragma GCC unroll 8
  for (int s = 1; s < R; ++s) {
    const CPacked<T, W> x{load_run<Full>(in + s * K + 2 * k0 - 1, n)};
    y[s] = mrx512::twiddle<false>(x, mrx512::split(tw + (s - 1) * W)).v;
  }
  Vt a[h + 1], d[h + 1];
#pragma GCC unroll 8
  for (int p = 1; p <= h; ++p) {
    a[p] = y[p] + y[R - p];
    d[p] = y[p] - y[R - p];
  }
  store_run<Full>(mrx_odd_sum<R>(x0, a, false), out + 2 * k0 - 1, n);
#pragma GCC unroll 8
  for (int q = 1; q <= h; ++q) {
    // Bin qK + k is C + i U, bin qK - k the conjugate of C - i U.
    const Vt c = mrx_odd_cos_from_x0<R>(q, x0, a), u = swap_pairs(mrx_odd_nsin<R>(q, d));
    store_run<Full>(fmaddsub(one, c, u), out + 2 * (q * K + k0) - 1, n);
    store_mirror<Full>(fmsubadd(one, u, c), out + 2 * (q * K - k0), n);
  }
}

// One step of a backward pass.
template <int R, bool Full, class T>
[[gnu::always_inline]] inline void r35_step_bwd(const T* in, T* out, int64_t K, int64_t k0, int n,
                                                const T* tw) {
  using Vt = Vz<T>;
  constexpr int W = kLanes<T>, h = (R - 1) / 2;
  const Vt one = Vt::broadcast(T(1));
  const Vt z0 = load_run<Full>(in + 2 * k0 - 1, n);
  Vt a[h + 1], b[h + 1];
#pragma GCC unroll 8
  for (int q = 1; q <= h; ++q) {
    const Vt up = load_run<Full>(in + 2 * (q * K + k0) - 1, n);
    const Vt down = load_mirror<Full>(in + 2 * (q * K - k0), n);
    a[q] = up + down;
    b[q] = up - down;
  }
  store_run<Full>(mrx_odd_sum<R>(z0, a, false), out + 2 * k0 - 1, n);
#pragma GCC unroll 8
  for (int s = 1; s <= h; ++s) {
    // Leg s gets C - i E, leg R - s gets C + i E, then times conj(W).
    const Vt c = mrx_odd_cos_from_x0<R>(s, z0, a), e = swap_pairs(mrx_odd_nsin<R>(s, b));
    const CPacked<T, W> lo{fmsubadd(one, c, e)}, hi{fmaddsub(one, c, e)};
    store_run<Full>(mrx512::twiddle<true>(lo, mrx512::split(tw + (s - 1) * W)).v, out + s * K + 2 * k0 - 1,
                    n);
    store_run<Full>(mrx512::twiddle<true>(hi, mrx512::split(tw + (R - s - 1) * W)).v,
                    out + (R - s) * K + 2 * k0 - 1, n);
  }
}

template <int R, bool Fwd, bool Full, class T>
[[gnu::always_inline]] inline void r35_step(const T* in, T* out, int64_t K, int64_t k0, int n, const T* tw) {
  if constexpr (Fwd) {
    r35_step_fwd<R, Full>(in, out, K, k0, n, tw);
  } else {
    r35_step_bwd<R, Full>(in, out, K, k0, n, tw);
  }
}

// Column 0 of a block: the real R-point butterfly on bins 0, K, ..., with
// the packed bins 0, qK at 0, 2qK - 1 and 2qK.
template <int R, bool Fwd, class T>
inline void r35_column0(const T* in, T* out, int64_t K) {
  using S = V<T, 1>;
  S x[R], y[R];
  if constexpr (Fwd) {
    for (int s = 0; s < R; ++s) x[s] = S{in[s * K]};
    MrxRealBfly<R>::fwd(x, y);
    out[0] = y[0].v;
    for (int q = 1; 2 * q < R; ++q) {
      out[2 * q * K - 1] = y[2 * q - 1].v;
      out[2 * q * K] = y[2 * q].v;
    }
  } else {
    x[0] = S{in[0]};
    for (int q = 1; 2 * q < R; ++q) {
      x[2 * q - 1] = S{in[2 * q * K - 1]};
      x[2 * q] = S{in[2 * q * K]};
    }
    MrxRealBfly<R>::bwd(x, y);
    for (int s = 0; s < R; ++s) out[s * K] = y[s].v;
  }
}

// count blocks of R m values; the table in groups of G columns.
template <int R, bool Fwd, class T>
void r35_twiddle_pass(const T* in, T* out, int32_t m, int32_t count, const T* tw) {
  constexpr int W = kLanes<T>, G = W / 2;
  constexpr int64_t group = int64_t{R - 1} * W;  // values per twiddle group
  const int64_t K = m, h = (K - 1) / 2, size = R * K;
  for (int32_t blk = 0; blk < count; ++blk, in += size, out += size) {
    r35_column0<R, Fwd>(in, out, K);
    if (h == 0) continue;
    const int64_t first = h < G - 1 ? h : G - 1;
    r35_step<R, Fwd, false>(in, out, K, 1, static_cast<int>(2 * first), tw + 2);
    int64_t k0 = G;
    for (; k0 + G - 1 <= h; k0 += G) r35_step<R, Fwd, true>(in, out, K, k0, W, tw + k0 / G * group);
    if (k0 <= h)
      r35_step<R, Fwd, false>(in, out, K, k0, static_cast<int>(2 * (h - k0 + 1)), tw + k0 / G * group);
  }
}

// ---- first and last passes ----

// Rests of a group-by-group call of at least this many butterflies run as
// one masked step, shorter ones one at a time (W + 1: never masked).
template <class T, int R, bool First>
constexpr int rest_threshold() {
  if constexpr (sizeof(T) == 8) {
    if (First) return R == 3 ? 9 : 5;
    return 4;
  } else {
    constexpr bool server = PELX_LEVEL_IS_AVX512_SERVER;
    if (R == 3) return First ? (server ? 17 : 1) : (server ? 13 : 1);
    return First ? (server ? 12 : 7) : (server ? 10 : 4);
  }
}

// Groups of the across-groups form held by the stack's inverse map; a larger
// count runs group by group.
inline constexpr int32_t kMaxMapGroups = 2048;

// The lanes of a step on the strided side of a group: lane j at p + j l,
// the first k. idx holds j l when all fit 32 bits (near), else the lanes
// move one by one.
template <class Vt>
[[gnu::always_inline]] inline Vt strided_load(const typename Vt::value_type* p, int64_t l, const int32_t* idx,
                                              bool near, int k) {
  if (near) return gather_first<Vt>(p, idx, k);
  typename Vt::native r{};
  if constexpr (Vt::lanes == 1) {
    r = *p;
  } else {
    for (int j = 0; j < k; ++j) r[j] = p[j * l];
  }
  return Vt{r};
}
template <class T, int W>
[[gnu::always_inline]] inline void strided_store(V<T, W> v, T* p, int64_t l, const int32_t* idx, bool near,
                                                 int k) {
  if (near) return scatter_first(v, p, idx, k);
  for (int j = 0; j < k; ++j) p[j * l] = v[j];
}

// Index vectors of a call: j l (strided side) and R j (records). The strided
// side's lanes are gathered or scattered when the byte offset of the last
// lane fits 32 bits (near: |4 l| at most 143 165 576 in single precision),
// else moved one by one.
template <int R, class T>
struct EndIndex {
  alignas(64) int32_t strided[kLanes<T>];
  alignas(64) int32_t records[kLanes<T>];
  bool near;
  explicit EndIndex(int64_t l) {
    near = (kLanes<T> - 1) * (l < 0 ? -l : l) * static_cast<int64_t>(sizeof(T)) <= INT32_MAX;
    for (int j = 0; j < kLanes<T>; ++j) {
      strided[j] = near ? static_cast<int32_t>(j * l) : 0;
      records[j] = R * j;
    }
  }
};

// k butterflies (lanes) of one group: inputs at x + j l + t s, records of R
// values from o.
template <int R, class Vt>
[[gnu::always_inline]] inline void first_step(const typename Vt::value_type* x, int64_t l, int64_t s,
                                              typename Vt::value_type* o, const int32_t* strided,
                                              const int32_t* records, bool near, int k) {
  Vt a[R], y[R];
  for (int t = 0; t < R; ++t) a[t] = strided_load<Vt>(x + t * s, l, strided, near, k);
  MrxRealBfly<R>::fwd(a, y);
  for (int t = 0; t < R; ++t) scatter_first(y[t], o + t, records, k);
}
template <int R, class Vt>
[[gnu::always_inline]] inline void last_step(const typename Vt::value_type* in, typename Vt::value_type* x,
                                             int64_t l, int64_t s, const int32_t* strided,
                                             const int32_t* records, bool near, int k) {
  Vt a[R], y[R];
  for (int t = 0; t < R; ++t) a[t] = gather_first<Vt>(in + t, records, k);
  MrxRealBfly<R>::bwd(a, y);
  for (int q = 0; q < R; ++q) strided_store(y[q], x + q * s, l, strided, near, k);
}

// Group by group: W butterflies per step, then the rest.
template <int R, bool First, class T>
void ends_by_group(const T* in, int32_t stride, T* out, int32_t r, int32_t count, const int32_t* perm) {
  using Vt = Vz<T>;
  using S = V<T, 1>;
  constexpr int W = kLanes<T>;
  constexpr int kRest = rest_threshold<T, R, First>();
  const int64_t l = stride, s = int64_t{r} * stride;
  const EndIndex<R, T> ix(l);
  static constexpr int32_t kZero[1] = {0};
  for (int32_t g = 0; g < count; ++g) {
    const int64_t base = static_cast<uint32_t>(perm[g]), rec = int64_t{R} * g * r;
    const auto step = [&](auto vec, int64_t b, int k) {
      using Vs = decltype(vec);
      const int32_t* strided = Vs::lanes == 1 ? kZero : ix.strided;
      const int32_t* records = Vs::lanes == 1 ? kZero : ix.records;
      const bool near = Vs::lanes == 1 || ix.near;
      if constexpr (First) {
        first_step<R, Vs>(in + base + b * l, l, s, out + rec + R * b, strided, records, near, k);
      } else {
        last_step<R, Vs>(in + rec + R * b, out + base + b * l, l, s, strided, records, near, k);
      }
    };
    int64_t b = 0;
    for (; b + W <= r; b += W) step(Vt{}, b, W);
    const int rest = static_cast<int>(r - b);
    if (rest >= kRest) {
      step(Vt{}, b, rest);
    } else {
      for (; b < r; ++b) step(S{}, b, 1);
    }
  }
}

// Across groups: position p of the strided side (group g with perm[g] = p)
// in lane p mod W; map[p] is the offset of the group's first record.
template <int R, bool First, class T>
void ends_across(const T* in, int32_t stride, T* out, int32_t r, int32_t count, const int32_t* perm) {
  using Vt = Vz<T>;
  constexpr int W = kLanes<T>;
  // Entries past count are read by the index loads of the last step (its
  // masked-off lanes address nothing): zero.
  alignas(64) int32_t map[kMaxMapGroups + W];
  for (int32_t g = 0; g < count; ++g) map[perm[g]] = R * r * g;
  for (int32_t p = count; p < count + W; ++p) map[p] = 0;
  const int64_t l = stride, s = int64_t{r} * stride;
  for (int64_t b = 0; b < r; ++b) {
    for (int32_t p = 0; p < count; p += W) {
      const int k = count - p < W ? count - p : W;
      Vt a[R], y[R];
      if constexpr (First) {
        const T* x = in + p + b * l;
        for (int t = 0; t < R; ++t) a[t] = k == W ? Vt::load(x + t * s) : load_first<Vt>(x + t * s, k);
        MrxRealBfly<R>::fwd(a, y);
        for (int t = 0; t < R; ++t) scatter_first(y[t], out + R * b + t, map + p, k);
      } else {
        for (int t = 0; t < R; ++t) a[t] = gather_first<Vt>(in + R * b + t, map + p, k);
        MrxRealBfly<R>::bwd(a, y);
        T* x = out + p + b * l;
        for (int q = 0; q < R; ++q) {
          if (k == W) {
            y[q].store(x + q * s);
          } else {
            store_first(y[q], x + q * s, k);
          }
        }
      }
    }
  }
}

template <int R, bool First, class T>
void r35_end_pass(const T* in, int32_t stride, T* out, int32_t r, int32_t count, const int32_t* perm) {
  if (count <= 0 || r <= 0) return;
  if (static_cast<uint32_t>(count) >= static_cast<uint32_t>(stride) && count <= kMaxMapGroups) {
    ends_across<R, First>(in, stride, out, r, count, perm);
  } else {
    ends_by_group<R, First>(in, stride, out, r, count, perm);
  }
}

}  // namespace

#define PELX_REAL_MRX_R35_512(T, R)                                                                    \
  void mrx_real_twiddle_pass_r##R##_fwd(const T* in, T* out, int32_t k, int32_t blocks, const T* tw) { \
    r35_twiddle_pass<R, true>(in, out, k, blocks, tw);                                                 \
  }                                                                                                    \
  void mrx_real_twiddle_pass_r##R##_bwd(const T* in, T* out, int32_t k, int32_t blocks, const T* tw) { \
    r35_twiddle_pass<R, false>(in, out, k, blocks, tw);                                                \
  }                                                                                                    \
  void mrx_real_first_pass_r##R##_fwd(const T* src, int32_t stride, T* out, int32_t r, int32_t groups, \
                                      const int32_t* perm) {                                           \
    r35_end_pass<R, true>(src, stride, out, r, groups, perm);                                          \
  }                                                                                                    \
  void mrx_real_last_pass_r##R##_bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t groups,   \
                                     const int32_t* perm) {                                            \
    r35_end_pass<R, false>(in, stride, out, r, groups, perm);                                          \
  }
PELX_REAL_MRX_R35_512(double, 3)
PELX_REAL_MRX_R35_512(float, 3)
PELX_REAL_MRX_R35_512(double, 5)
PELX_REAL_MRX_R35_512(float, 5)
#undef PELX_REAL_MRX_R35_512

}  // namespace pelx::PELX_LEVEL_NS
