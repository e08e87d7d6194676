// The first passes of the mixed-radix engine at the 128/256-bit levels,
// radices 2, 3, 4, 5, 6, 7, 8, 11, 13 and 16, forward and backward, in both
// precisions: the frame of mrx_first_frame.h around the butterflies of
// mrx_butterflies.h, reading interleaved input: butterfly i of group g
// reads its legs x_k = in[perm[g] + i*stride + k*l*stride].
//
// Where a level computes the last butterfly of a group of odd length in
// another arrangement (radix 8: the radix-2 form in single precision at the
// SSE levels and in double precision at the AVX levels; radix 16: the
// twiddle-row form in double precision at the AVX levels), the frame does
// the same, so each butterfly's bits are those of its level's form.
#include <stdint.h>

#include <utility>

#include "src/primitive/mixed_radix/mrx_first_frame.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

using mrx_frame::kSse;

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

// Leg k of N butterflies, butterfly w's value at p + 2*w*stride, as real
// and imaginary parts. Whole steps of two doubles, four doubles and four
// floats load complex values whole and split them with lane moves; other
// steps take lane by lane (the lanes beyond N zero).
template <class T, int W, int N>
inline Cx<T, W> gather_interleaved(const T* p, int64_t stride) {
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

// The interleaved input as the frame's source.
template <class T>
struct Interleaved {
  const T* in;
  template <int W, int N>
  Cx<T, W> gather(int64_t e, int64_t stride) const {
    return gather_interleaved<T, W, N>(in + 2 * e, stride);
  }
};

template <int R, class T, bool Bwd>
void first_pass(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups, const int32_t* perm) {
  mrx_require_counts(R, l, ngroups);
  mrx_frame::groups<R, T, mrx_frame::step_width<R, T>(), main_variant<R, T>(), lone_variant<R, T>(), Bwd>(
      Interleaved<T>{in}, stride, out, l, ngroups, perm);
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
