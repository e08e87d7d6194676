// The frame of the first passes of the mixed-radix engine at the 128/256-bit
// levels (per-level header), shared by the interleaved first passes
// (mrx_first_passes.cpp) and the split-storage ones
// (mrx_split_first_passes.cpp): they differ only in where a butterfly's legs
// come from.
//
// Butterfly i of group g reads its legs x_k at element perm[g] + i*stride +
// k*l*stride of its source and writes its R results as the run at
// (g*l + i)*R of the work array, in the order of the radix: PairSplitBlocks
// for even R in double precision, QuadSplitBlocks for R a multiple of 4 in
// single precision, interleaved otherwise (mrx_layout_width). The frame
// packs W butterflies of a group into the lanes of one complex vector (real
// parts in one V<T, W>, imaginary parts in another) and ends a group with a
// step of fewer lanes; since each lane is one butterfly with the same
// operations, the packing never changes a result.
//
// A source is a type with `template <int W, int N> Cx<T, W> gather(int64_t
// e, int64_t stride) const`: leg values of N butterflies, butterfly w's at
// element e + w*stride, the lanes beyond N zero.
#pragma once

#include <stdint.h>

#include <utility>

#include "src/primitive/mixed_radix/mrx_butterflies.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"
#include "src/simd/shuffle.h"

#if !PELX_FAMILY_AVX512

namespace pelx::PELX_LEVEL_NS {

namespace mrx_frame {

inline constexpr bool kSse = kMrxForm == MrxForm::Sse;

// Butterflies per step: two per 128-bit register of real parts at the SSE
// levels and four per 256-bit register at the AVX levels in double
// precision; four in single precision, eight at the AVX levels for the
// radices whose single-precision butterflies fill a 256-bit register four
// at a time. The single-precision radices 2, 3 and 4 of the interleaved
// passes take one butterfly per step: their few operations cost less than
// gathering the lanes.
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
// element e of the source, their runs from `run` on; the lanes beyond N hold
// zeros and are not stored.
template <int R, class T, int W, int N, MrxVariant Var, bool Bwd, class Src>
inline void step(const Src& src, int64_t e, int64_t stride, int64_t leg, T* run) {
  Cx<T, W> x[R], y[R];
  for (int k = 0; k < R; ++k) x[k] = src.template gather<W, N>(e + k * leg, stride);
  MrxButterfly<R, kMrxForm, Var, Bwd>::run(x, y);
  scatter<R, T, W, N>(y, run);
}

// The last `count` (1 .. N) butterflies of a group that fill no whole step.
template <int R, class T, int W, int N, MrxVariant Var, bool Bwd, class Src>
inline void partial_step(const Src& src, int64_t e, int64_t stride, int64_t leg, T* run, int64_t count) {
  if constexpr (N == 1) {
    step<R, T, 1, 1, Var, Bwd>(src, e, stride, leg, run);
  } else if (count == N) {
    step<R, T, W, N, Var, Bwd>(src, e, stride, leg, run);
  } else {
    partial_step<R, T, W, N - 1, Var, Bwd>(src, e, stride, leg, run, count);
  }
}

// The groups of a first pass: whole steps of W butterflies, then the rest
// of the group in one step of fewer lanes, then, when `lone` (the group's
// length odd and the level's last butterfly of another arrangement), the
// last butterfly alone in arrangement Lone. Lc, when not 0, is the group
// length l known at compile time, so that the steps of a group unroll.
template <int R, class T, int W, MrxVariant Main, MrxVariant Lone, bool Bwd, int Lc = 0, class Src>
inline void groups(const Src& src, int64_t stride, T* out, int32_t l, int32_t ngroups, const int32_t* perm) {
  const int64_t len = Lc != 0 ? Lc : l;
  const int64_t leg = len * stride;
  const bool lone = Main != Lone && (len & 1) != 0;
  const int64_t paired = lone ? len - 1 : len;
  T* run = out;
  for (int64_t g = 0; g < ngroups; ++g) {
    const int64_t base = perm[g];
    int64_t i = 0;
    for (; i + W <= paired; i += W, run += 2 * R * W) {
      step<R, T, W, W, Main, Bwd>(src, base + i * stride, stride, leg, run);
    }
    if (W > 1 && i < paired) {
      partial_step<R, T, W, (W > 1 ? W - 1 : 1), Main, Bwd>(src, base + i * stride, stride, leg, run,
                                                            paired - i);
      run += 2 * R * (paired - i);
    }
    if (lone) {
      step<R, T, 1, 1, Lone, Bwd>(src, base + paired * stride, stride, leg, run);
      run += 2 * R;
    }
  }
}

}  // namespace mrx_frame

}  // namespace pelx::PELX_LEVEL_NS

#endif  // !PELX_FAMILY_AVX512
