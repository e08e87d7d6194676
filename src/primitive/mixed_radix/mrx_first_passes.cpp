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

#include "src/primitive/mixed_radix/mrx_butterflies.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"

#if PELX_LEVEL < 6

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr bool kSse = kMrxForm == MrxForm::Sse;
constexpr bool kStepWidthOne = true;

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

// Butterflies per step: one 128-bit register of real parts (SSE levels) or
// one 256-bit register (AVX levels) in double precision; four in single
// precision, eight at the AVX levels for the radices that fill a 256-bit
// register with four interleaved butterflies.
template <int R, class T>
constexpr int step_width() {
  if constexpr (kStepWidthOne) return 1;
  if constexpr (sizeof(T) == 8) return kSse ? 2 : 4;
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

// One step: `count` (1 .. W) butterflies from `base` on, their runs from
// `run` on.
template <int R, class T, int W, MrxVariant Var, bool Bwd>
inline void step(const T* in, int64_t base, int64_t stride, int64_t leg, int64_t count, T* run) {
  constexpr int B = static_cast<int>(mrx_layout_width<T>(R));
  Cx<T, W> x[R], y[R];
  for (int k = 0; k < R; ++k) {
    T re[W] = {}, im[W] = {};
    for (int64_t w = 0; w < count; ++w) {
      const T* p = in + 2 * (base + w * stride + k * leg);
      re[w] = p[0];
      im[w] = p[1];
    }
    x[k] = {V<T, W>::load(re), V<T, W>::load(im)};
  }
  MrxButterfly<R, kMrxForm, Var, Bwd>::run(x, y);
  for (int k = 0; k < R; ++k) {
    T re[W], im[W];
    y[k].re.store(re);
    y[k].im.store(im);
    for (int64_t w = 0; w < count; ++w) {
      T* p = run + 2 * R * w + re_at<B>(k);
      p[0] = re[w];
      p[B] = im[w];
    }
  }
}

template <int R, class T, bool Bwd>
void first_pass(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups, const int32_t* perm) {
  mrx_require_counts(l, ngroups, "first pass");
  constexpr int W = step_width<R, T>();
  constexpr MrxVariant kMain = main_variant<R, T>(), kLone = lone_variant<R, T>();
  const int64_t s = stride, leg = static_cast<int64_t>(l) * stride;
  const bool lone = kMain != kLone && (l & 1) != 0;
  const int64_t paired = lone ? l - 1 : l;
  T* run = out;
  for (int64_t g = 0; g < ngroups; ++g) {
    const int64_t base = perm[g];
    int64_t i = 0;
    for (; i + W <= paired; i += W, run += 2 * R * W) {
      step<R, T, W, kMain, Bwd>(in, base + i * s, s, leg, W, run);
    }
    if (i < paired) {
      step<R, T, W, kMain, Bwd>(in, base + i * s, s, leg, paired - i, run);
      run += 2 * R * (paired - i);
    }
    if (lone) {
      step<R, T, 1, kLone, Bwd>(in, base + paired * s, s, leg, 1, run);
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
