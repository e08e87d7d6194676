// The first passes of the mixed-radix engine at the 128/256-bit levels,
// radices 2, 3, 4, 5, 6, 7, 8, 11, 13 and 16, forward and backward, in both
// precisions: one frame around the butterflies of mrx_butterflies.h.
//
// Butterfly i of group g reads its legs x_k = in[perm[g] + i*stride + k*l*stride]
// and writes its R results as the run at (g*l + i)*R of the work array, in
// the order of the radix: PairSplitBlocks for even R in double precision,
// QuadSplitBlocks for R a multiple of 4 in single precision, interleaved
// otherwise. The frame packs W butterflies of a group into the lanes of one
// complex vector (real parts in one V<T, W>, imaginary parts in another) and
// ends a group with a step of fewer lanes; since each lane is one butterfly
// with the same operations, the packing never changes a result.
//
// Where a level computes the last butterfly of a group of odd length in
// another arrangement (radix 8: the radix-2 form in single precision at the
// SSE levels and in double precision at the AVX levels; radix 16: the
// twiddle-row form in double precision at the AVX levels), the frame does
// the same, so each butterfly's bits are those of its level's form.
#include <stdint.h>

#include <utility>

#include "src/primitive/mixed_radix/mrx_butterflies.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"
#include "src/simd/shuffle.h"

#if PELX_LEVEL < 6

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr bool kSse = kMrxForm == MrxForm::Sse;

// The arrangement of the butterflies of a group, and of the last one when
// the group's length is odd.
template <int R, class T>
constexpr MrxVariant main_variant() {
  constexpr bool dbl = sizeof(T) == 8;
  if constexpr (R == 8) return dbl || kSse ? MrxVariant::Direct : MrxVariant::Radix2;
  if constexpr (R == 16) return dbl ? MrxVariant::SineCosine : MrxVariant::TwiddleRow;
  return MrxVariant::Plain;
}
template <int R, class T>
constexpr MrxVariant lone_variant() {
  constexpr bool dbl = sizeof(T) == 8;
  if constexpr (R == 8) return dbl && kSse ? MrxVariant::Direct : MrxVariant::Radix2;
  if constexpr (R == 16) return dbl && !kSse ? MrxVariant::TwiddleRow : main_variant<R, T>();
  return main_variant<R, T>();
}

// Butterflies per step: two per 128-bit register of real parts at the SSE
// levels and four per 256-bit register at the AVX levels in double
// precision; four in single precision, eight at the AVX levels for the
// radices whose single-precision butterflies fill a 256-bit register four
// at a time. The single-precision radices 2, 3 and 4 take one butterfly per
// step: their few operations cost less than gathering the lanes.
template <int R, class T>
constexpr int step_width() {
  if constexpr (sizeof(T) == 8) return kSse ? 2 : 4;
  if constexpr (R <= 4) return 1;
  if constexpr (!kSse && (R == 5 || R == 7 || R == 11 || R == 13)) return 8;
  return 4;
}

// Position of the real part of element e of a run in a work array of block
// width B, and the distance of its imaginary part.
template <int B>
inline int64_t re_at(int64_t e) {
  if constexpr (B == 1) {
    return 2 * e;
  } else {
    return 2 * B * (e / B) + e % B;
  }
}

// Leg k of N butterflies, butterfly w's value at p + 2*w*stride, as real
// and imaginary parts. Whole steps of two doubles, four doubles and four
// floats load complex values whole and split them with lane moves; other
// steps take lane by lane (the lanes beyond N zero).
template <class T, int W, int N>
inline Cx<T, W> gather(const T* p, int64_t stride) {
  using Vw = V<T, W>;
  if constexpr (W == 1) {
    return {Vw{p[0]}, Vw{p[1]}};
  } else if constexpr (N == W && sizeof(T) == 8 && W == 2) {
    const Vw a = Vw::load(p), b = Vw::load(p + 2 * stride);
    return {unpack_lo(a, b), unpack_hi(a, b)};
  } else if constexpr (N == W && sizeof(T) == 8 && W == 4) {
    // (0 | 2) and (1 | 3): per 128-bit block, the lane pairs of two.
    const Vw a = lower_halves(load_lower_half<Vw>(p), load_lower_half<Vw>(p + 4 * stride));
    const Vw b = lower_halves(load_lower_half<Vw>(p + 2 * stride), load_lower_half<Vw>(p + 6 * stride));
    return {unpack_lo(a, b), unpack_hi(a, b)};
  } else if constexpr (N == W && sizeof(T) == 4 && W == 4) {
    const Vw a = unpack_lo_pairs(load_lower_half<Vw>(p), load_lower_half<Vw>(p + 2 * stride));
    const Vw b = unpack_lo_pairs(load_lower_half<Vw>(p + 4 * stride), load_lower_half<Vw>(p + 6 * stride));
    return {pick_even(a, b), pick_odd(a, b)};
  } else {
    typename Vw::native re{}, im{};
    [&]<int... w>(std::integer_sequence<int, w...>) {
      ((re[w] = p[2 * w * stride]), ...);
      ((im[w] = p[2 * w * stride + 1]), ...);
    }
    (std::make_integer_sequence<int, N>{});
    return {Vw{re}, Vw{im}};
  }
}

// The results y[0 .. R-1] of N butterflies to their runs, butterfly w's at
// run + 2*R*w, in the order of block width B. Whole steps of two or four
// doubles and of four floats form each run's pieces with lane moves: the
// interleaved values, the pair blocks {re k, re k+1, im k, im k+1} or the
// quad blocks; other steps store lane by lane.
template <int R, class T, int W, int N>
inline void scatter(const Cx<T, W>* y, T* run) {
  using Vw = V<T, W>;
  constexpr int B = static_cast<int>(mrx_layout_width<T>(R));
  constexpr int64_t kRun = 2 * R;
  if constexpr (N == W && sizeof(T) == 8 && (W == 2 || W == 4)) {
    // Lanes (0, 1) from the low block, and at W = 4 lanes (2, 3) from the
    // high block.
    auto put = [&](Vw lo, Vw hi, int64_t at) {
      if constexpr (W == 2) {
        lo.store(run + at);
        hi.store(run + kRun + at);
      } else {
        store_lower_half(lo, run + at);
        store_lower_half(hi, run + kRun + at);
        store_lower_half(swap_halves(lo), run + 2 * kRun + at);
        store_lower_half(swap_halves(hi), run + 3 * kRun + at);
      }
    };
    if constexpr (B == 1) {
      for (int k = 0; k < R; ++k) put(unpack_lo(y[k].re, y[k].im), unpack_hi(y[k].re, y[k].im), 2 * k);
    } else {
      for (int k = 0; k < R; k += 2) {
        put(unpack_lo(y[k].re, y[k + 1].re), unpack_hi(y[k].re, y[k + 1].re), 2 * k);
        put(unpack_lo(y[k].im, y[k + 1].im), unpack_hi(y[k].im, y[k + 1].im), 2 * k + 2);
      }
    }
  } else if constexpr (N == W && sizeof(T) == 4 && W == 4) {
    if constexpr (B == 1) {
      for (int k = 0; k < R; ++k) {
        const Vw lo = unpack_lo(y[k].re, y[k].im), hi = unpack_hi(y[k].re, y[k].im);
        store_lower_half(lo, run + 2 * k);
        store_lower_half(unpack_hi_pairs(lo, lo), run + kRun + 2 * k);
        store_lower_half(hi, run + 2 * kRun + 2 * k);
        store_lower_half(unpack_hi_pairs(hi, hi), run + 3 * kRun + 2 * k);
      }
    } else {
      for (int k = 0; k < R; k += 4) {
        Vw re[4] = {y[k].re, y[k + 1].re, y[k + 2].re, y[k + 3].re};
        Vw im[4] = {y[k].im, y[k + 1].im, y[k + 2].im, y[k + 3].im};
        transpose(re);
        transpose(im);
        for (int w = 0; w < 4; ++w) {
          re[w].store(run + w * kRun + 2 * k);
          im[w].store(run + w * kRun + 2 * k + 4);
        }
      }
    }
  } else {
    for (int k = 0; k < R; ++k) {
      [&]<int... w>(std::integer_sequence<int, w...>) {
        ((run[kRun * w + re_at<B>(k)] = y[k].re[w]), ...);
        ((run[kRun * w + re_at<B>(k) + B] = y[k].im[w]), ...);
      }
      (std::make_integer_sequence<int, N>{});
    }
  }
}

// One step: N (1 .. W) butterflies of a group, the first one's leg 0 at
// `in`, their runs from `run` on; the lanes beyond N hold zeros and are not
// stored.
template <int R, class T, int W, int N, MrxVariant Var, bool Bwd>
inline void step(const T* in, int64_t stride, int64_t leg, T* run) {
  Cx<T, W> x[R], y[R];
  for (int k = 0; k < R; ++k) x[k] = gather<T, W, N>(in + 2 * k * leg, stride);
  MrxButterfly<R, kMrxForm, Var, Bwd>::run(x, y);
  scatter<R, T, W, N>(y, run);
}

// The last `count` (1 .. N) butterflies of a group that fill no whole step.
template <int R, class T, int W, int N, MrxVariant Var, bool Bwd>
inline void partial_step(const T* in, int64_t stride, int64_t leg, T* run, int64_t count) {
  if constexpr (N == 1) {
    step<R, T, 1, 1, Var, Bwd>(in, stride, leg, run);
  } else if (count == N) {
    step<R, T, W, N, Var, Bwd>(in, stride, leg, run);
  } else {
    partial_step<R, T, W, N - 1, Var, Bwd>(in, stride, leg, run, count);
  }
}

template <int R, class T, bool Bwd>
void first_pass(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups, const int32_t* perm) {
  mrx_require_counts(R, l, ngroups);
  constexpr int W = step_width<R, T>();
  constexpr MrxVariant kMain = main_variant<R, T>(), kLone = lone_variant<R, T>();
  const int64_t s = stride, leg = static_cast<int64_t>(l) * stride;
  const bool lone = kMain != kLone && (l & 1) != 0;
  const int64_t paired = lone ? l - 1 : l;
  T* run = out;
  for (int64_t g = 0; g < ngroups; ++g) {
    const T* base = in + 2 * static_cast<int64_t>(perm[g]);
    int64_t i = 0;
    for (; i + W <= paired; i += W, run += 2 * R * W) {
      step<R, T, W, W, kMain, Bwd>(base + 2 * i * s, s, leg, run);
    }
    if (W > 1 && i < paired) {
      partial_step<R, T, W, (W > 1 ? W - 1 : 1), kMain, Bwd>(base + 2 * i * s, s, leg, run, paired - i);
      run += 2 * R * (paired - i);
    }
    if (lone) {
      step<R, T, 1, 1, kLone, Bwd>(base + 2 * paired * s, s, leg, run);
      run += 2 * R;
    }
  }
}

}  // namespace

template <class T, int R>
void MrxFirstPass<T, R>::fwd(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups,
                             const int32_t* perm) {
  first_pass<R, T, false>(in, stride, out, l, ngroups, perm);
}
template <class T, int R>
void MrxFirstPass<T, R>::bwd(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups,
                             const int32_t* perm) {
  first_pass<R, T, true>(in, stride, out, l, ngroups, perm);
}

template struct MrxFirstPass<double, 2>;
template struct MrxFirstPass<float, 2>;
template struct MrxFirstPass<double, 3>;
template struct MrxFirstPass<float, 3>;
template struct MrxFirstPass<double, 4>;
template struct MrxFirstPass<float, 4>;
template struct MrxFirstPass<double, 5>;
template struct MrxFirstPass<float, 5>;
template struct MrxFirstPass<double, 6>;
template struct MrxFirstPass<float, 6>;
template struct MrxFirstPass<double, 7>;
template struct MrxFirstPass<float, 7>;
template struct MrxFirstPass<double, 8>;
template struct MrxFirstPass<float, 8>;
template struct MrxFirstPass<double, 11>;
template struct MrxFirstPass<float, 11>;
template struct MrxFirstPass<double, 13>;
template struct MrxFirstPass<float, 13>;
template struct MrxFirstPass<double, 16>;
template struct MrxFirstPass<float, 16>;

}  // namespace pelx::PELX_LEVEL_NS

#endif  // PELX_LEVEL < 6
