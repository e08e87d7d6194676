// The twiddle passes of radices 2, 3, 4, 5, 7, 11 and 13 at the 128/256-bit
// levels, forward and backward, in both precisions: one frame around the
// butterflies of mrx_butterflies.h. The plans of these levels never make a
// radix-2 stage; its pass keeps the contract for the drivers' switch, on the
// split path (m a multiple of the block width).
//
// A pass covers blocks of R*m values; position j of a block has its legs
// x_k at j + k*m, multiplies legs 1 .. R-1 by the stage's twiddles and
// writes the R-point DFT of the legs back to the same places. Blocks are
// the outer loop, positions the inner one, and every block reads the table
// from its start. The frame takes W positions a step into the lanes of one
// complex vector (real parts in one V<T, W>, imaginary parts in another),
// computes them with the same operations lane by lane, and so gives each
// position the same bits whatever the step width or the alignment. Every
// step loads all its legs before it stores any result and stores exactly
// the bytes it loaded, so in == out gives the out-of-place result.
//
// Two layout families, chosen by m alone:
// - split (m a multiple of the block width B: PairSplitBlocks of 2 doubles,
//   QuadSplitBlocks of 4 floats): a step is one block of each leg, or two
//   side by side in a 256-bit register, whose real and imaginary halves are
//   the lanes' parts without shuffles. With count 0 the pass covers one
//   block and writes it interleaved (the converting last pass); each step's
//   interleaved results fill exactly the bytes of its split inputs.
// - interleaved (otherwise): position 0 alone and without twiddles when m
//   is odd (its table slot is never read), then pairs, quads or octets of
//   positions, deinterleaved into lanes on loading and interleaved again on
//   storing. Count 0 writes nothing here (no driver passes it).
//
// The twiddle table is read only through its form (mrx_twiddle_form,
// mrx_twiddle_pos): the record of a step's first position and the distances
// between legs and between consecutive records come from the form.
//
// Arithmetic: the twiddle product rounds each product and then the sum, or
// at the AVX2 level fuses it with the cross product rounded first; the
// butterflies are the level's. Radix 5 at the SSE levels groups its sums in
// two ways: leg 0 last (the split paths and the twiddled positions of odd
// double legs, the order the AVX level uses everywhere) and leg 0 first (the
// untwiddled position 0 of odd double legs and every position of the single
// interleaved path).
#include <stdint.h>

#include "src/primitive/mixed_radix/mrx_butterflies.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"
#include "src/simd/shuffle.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr bool kFused = kMrxForm == MrxForm::Avx2;

// The step bodies and their butterflies go inline into the block loops
// (which are flattened), so the legs stay in registers.
#define PELX_MRX_INLINE [[gnu::always_inline]] inline

// Lanes of the widest register of the level.
template <class T>
constexpr int kWide = kVectorBytes / static_cast<int>(sizeof(T));

// How a twiddle record holds its positions: split records of B positions
// (real parts, then imaginary parts), one interleaved value per position,
// or interleaved pairs of positions.
enum class TwRecord { Split, Column, Pair };

constexpr TwRecord record_of(MrxTwiddleForm form) {
  switch (form) {
    case MrxTwiddleForm::PairSplit:
    case MrxTwiddleForm::SkipFirstPairs:
    case MrxTwiddleForm::QuadSplit:
      return TwRecord::Split;
    case MrxTwiddleForm::PerColumn:
      return TwRecord::Column;
    default:
      return TwRecord::Pair;
  }
}

// Positions per record.
template <class T, TwRecord Rec>
constexpr int record_positions() {
  if constexpr (Rec == TwRecord::Split) return static_cast<int>(MrxPrec<T>::kWidth);
  if constexpr (Rec == TwRecord::Column) return 1;
  return 2;
}

// The grouping of the radix-5 sums (the other radices have one).
enum class Grouping { LegLast, LegFirst };

template <int R, Grouping G>
constexpr MrxForm butterfly_form() {
  if constexpr (R == 5 && kMrxForm == MrxForm::Sse && G == Grouping::LegLast) return MrxForm::Avx;
  return kMrxForm;
}

// ---- lanes from memory and back ----

// W split values (one block of B, or two blocks side by side) at p.
template <class T, int W>
PELX_MRX_INLINE Cx<T, W> load_split(const T* p, int64_t next) {
  using Vw = V<T, W>;
  constexpr int B = static_cast<int>(MrxPrec<T>::kWidth);
  if constexpr (W == B) {
    return {Vw::load(p), Vw::load(p + B)};
  } else {
    static_assert(W == 2 * B, "one or two split blocks a step");
    const Vw a = Vw::load(p), b = Vw::load(p + next);
    return {lower_halves(a, b), upper_halves(a, b)};
  }
}

template <class T, int W>
PELX_MRX_INLINE void store_split(Cx<T, W> y, T* p) {
  constexpr int B = static_cast<int>(MrxPrec<T>::kWidth);
  if constexpr (W == B) {
    y.re.store(p);
    y.im.store(p + B);
  } else {
    lower_halves(y.re, y.im).store(p);
    upper_halves(y.re, y.im).store(p + 2 * B);
  }
}

// N consecutive interleaved values at p in W lanes (N = W, or a pair of
// floats in the lower lanes of four). The lanes take the positions in the
// order the per-block moves give, with no move across 128-bit blocks: in
// order at 128 bits, positions 0 2 1 3 for four doubles and 0 1 4 5 2 3 6 7
// for eight floats. The twiddles of such a step are loaded in the same
// order (load_twiddles); every lane is computed alike, so the order changes
// no result.
template <class T, int W, int N>
PELX_MRX_INLINE Cx<T, W> load_interleaved(const T* p) {
  using Vw = V<T, W>;
  if constexpr (W == 1) {
    return {Vw{p[0]}, Vw{p[1]}};
  } else if constexpr (N < W) {
    static_assert(sizeof(T) == 4 && W == 4 && N == 2, "a pair of floats");
    const Vw a = Vw::load(p);
    return {pick_even(a, a), pick_odd(a, a)};
  } else {
    const Vw a = Vw::load(p), b = Vw::load(p + W);
    return {pick_even(a, b), pick_odd(a, b)};
  }
}

template <class T, int W, int N>
PELX_MRX_INLINE void store_interleaved(Cx<T, W> y, T* p) {
  if constexpr (W == 1) {
    p[0] = y.re[0];
    p[1] = y.im[0];
  } else if constexpr (N < W) {
    unpack_lo(y.re, y.im).store(p);
  } else {
    unpack_lo(y.re, y.im).store(p);
    unpack_hi(y.re, y.im).store(p + W);
  }
}

// Split blocks; interleaved values in the lane order of load_interleaved;
// interleaved values from lanes in position order (the converting pass's
// output); real parts and imaginary parts in two arrays, from lanes in
// position order (the split-storage last pass's output), with unaligned
// stores or, both arrays on 16-byte boundaries, aligned ones.
enum class Layout { Split, Interleaved, Unsplit, Arrays, AlignedArrays };

template <Layout L>
constexpr bool kToArrays = L == Layout::Arrays || L == Layout::AlignedArrays;

// Whether the lanes of a W-lane step hold its positions in order (the
// interleaved loads of 256-bit steps do not; see load_interleaved).
template <class T, int W, Layout In>
constexpr bool kLanesInOrder = In == Layout::Split || W * sizeof(T) <= 16;

// Where position j of the first leg is in an output of layout L: element
// 2j of an interleaved or blocked array, element j of each of two arrays.
template <Layout L>
constexpr int64_t out_at(int64_t j) {
  return kToArrays<L> ? j : 2 * j;
}

template <Layout L, class T>
constexpr T* im_at(T* im, int64_t j) {
  return kToArrays<L> ? im + j : nullptr;
}

// N positions from the lanes of y to the arrays re and im (in order).
template <class T, int W, int N, Layout L>
PELX_MRX_INLINE void store_arrays(Cx<T, W> y, T* re, T* im) {
  if constexpr (W == 1) {
    re[0] = y.re[0];
    im[0] = y.im[0];
  } else if constexpr (N < W) {
    store_lower_half(y.re, re);
    store_lower_half(y.im, im);
  } else if constexpr (L == Layout::AlignedArrays) {
    y.re.store_aligned(re);
    y.im.store_aligned(im);
  } else {
    y.re.store(re);
    y.im.store(im);
  }
}

template <class T, int W, int N, Layout L>
PELX_MRX_INLINE Cx<T, W> load_leg(const T* p) {
  if constexpr (L == Layout::Split) {
    return load_split<T, W>(p, 2 * MrxPrec<T>::kWidth);
  } else {
    return load_interleaved<T, W, N>(p);
  }
}

template <class T, int W, int N, Layout L>
PELX_MRX_INLINE void store_leg(Cx<T, W> y, T* p) {
  if constexpr (L == Layout::Split) {
    store_split<T, W>(y, p);
  } else if constexpr (L == Layout::Unsplit && W > 1) {
    V<T, W> o[2];
    interleave(y.re, y.im, o);
    o[0].store(p);
    o[1].store(p + W);
  } else {
    store_interleaved<T, W, N>(y, p);
  }
}

// The twiddles of N positions from their first record at p, the next record
// `next` elements further: real parts and imaginary parts in W lanes.
template <class T, int W, int N, TwRecord Rec>
PELX_MRX_INLINE Cx<T, W> load_twiddles(const T* p, int64_t next) {
  using Vw = V<T, W>;
  if constexpr (Rec == TwRecord::Split) {
    return load_split<T, W>(p, next);
  } else if constexpr (W == 1) {
    return {Vw{p[0]}, Vw{p[1]}};
  } else if constexpr (Rec == TwRecord::Column) {
    static_assert(sizeof(T) == 8, "one interleaved double per position");
    if constexpr (W == 2) {
      const Vw a = Vw::load(p), b = Vw::load(p + next);
      return {unpack_lo(a, b), unpack_hi(a, b)};
    } else {
      // Positions 0 2 1 3 (load_interleaved).
      const Vw a = lower_halves(load_lower_half<Vw>(p), load_lower_half<Vw>(p + next));
      const Vw b = lower_halves(load_lower_half<Vw>(p + 2 * next), load_lower_half<Vw>(p + 3 * next));
      return {unpack_lo(a, b), unpack_hi(a, b)};
    }
  } else {
    static_assert(sizeof(T) == 4, "interleaved pairs of floats");
    if constexpr (N == 2) {
      const Vw a = Vw::load(p);
      return {pick_even(a, a), pick_odd(a, a)};
    } else if constexpr (W == 4) {
      const Vw a = Vw::load(p), b = Vw::load(p + next);
      return {pick_even(a, b), pick_odd(a, b)};
    } else {
      // Positions 0 1 4 5 2 3 6 7 (load_interleaved).
      const Vw a = lower_halves(load_lower_half<Vw>(p), load_lower_half<Vw>(p + next));
      const Vw b = lower_halves(load_lower_half<Vw>(p + 2 * next), load_lower_half<Vw>(p + 3 * next));
      return {pick_even(a, b), pick_odd(a, b)};
    }
  }
}

// x times the twiddle w (forward) or its conjugate (backward); radix 2
// rounds every product at every level.
template <int R, bool Bwd, class T, int W>
PELX_MRX_INLINE Cx<T, W> twiddle(Cx<T, W> x, Cx<T, W> w) {
  if constexpr (kFused && R != 2) {
    if constexpr (Bwd) {
      return {fmadd(x.re, w.re, x.im * w.im), fmsub(x.im, w.re, x.re * w.im)};
    } else {
      return {fmsub(x.re, w.re, x.im * w.im), fmadd(x.im, w.re, x.re * w.im)};
    }
  } else if constexpr (Bwd) {
    return {x.re * w.re + x.im * w.im, x.im * w.re - x.re * w.im};
  } else {
    return {x.re * w.re - x.im * w.im, x.im * w.re + x.re * w.im};
  }
}

// Where a block's twiddles are: the record of the step's first position
// (k = 1), the distance from leg k to leg k+1 and from one record to the
// next, all in elements of the table.
template <class T>
struct TwWalk {
  const T* at;
  int64_t leg;
  int64_t next;
};

template <MrxTwiddleForm Form, int R, class T>
PELX_MRX_INLINE TwWalk<T> walk_from(const T* tw, int64_t j, int64_t positions) {
  constexpr MrxTwiddleForm form = Form;
  int64_t im = 1;
  const int64_t first = mrx_twiddle_pos(form, R, j, 1, &im);
  return {tw + first, mrx_twiddle_pos(form, R, j, 2, &im) - first,
          mrx_twiddle_pos(form, R, j + positions, 1, &im) - first};
}

// One step: N positions (of W lanes) from `in` to `out`, m2 elements apart
// from leg to leg; with twiddles from the walk's record, or none. Layout
// Arrays writes the real parts at out and the imaginary parts at out_im,
// m2 / 2 elements apart from leg to leg.
template <int R, class T, bool Bwd, int W, int N, Layout In, Layout Out, TwRecord Rec, MrxForm F,
          bool Twiddled>
PELX_MRX_INLINE void step(const T* in, T* out, int64_t m2, const TwWalk<T>& tw, T* out_im = nullptr) {
  Cx<T, W> x[R], y[R];
  for (int k = 0; k < R; ++k) x[k] = load_leg<T, W, N, In>(in + k * m2);
  if constexpr (Twiddled) {
    for (int k = 1; k < R; ++k) {
      x[k] = twiddle<R, Bwd>(x[k], load_twiddles<T, W, N, Rec>(tw.at + (k - 1) * tw.leg, tw.next));
    }
  }
  MrxButterfly<R, F, MrxVariant::Plain, Bwd>::run(x, y);
  if constexpr (kToArrays<Out>) {
    static_assert(kLanesInOrder<T, W, In>, "positions in lane order");
    for (int q = 0; q < R; ++q) store_arrays<T, W, N, Out>(y[q], out + q * (m2 / 2), out_im + q * (m2 / 2));
  } else {
    for (int q = 0; q < R; ++q) store_leg<T, W, N, Out>(y[q], out + q * m2);
  }
}

// The split path over one block: steps of two blocks of each leg where the
// level's registers hold them, then one block; the output split,
// interleaved, or in two arrays (out and out_im).
template <int R, class T, bool Bwd, Layout Out>
[[gnu::flatten]] void split_block(const T* in, T* out, int64_t m, const T* table, T* out_im = nullptr) {
  constexpr int B = static_cast<int>(MrxPrec<T>::kWidth);
  constexpr MrxTwiddleForm kForm = mrx_twiddle_form<T>(R, 4 * B, false);
  constexpr TwRecord kRec = record_of(kForm);
  static_assert(kRec == TwRecord::Split, "split records for split legs");
  constexpr MrxForm F = butterfly_form<R, Grouping::LegLast>();
  const int64_t m2 = 2 * m;
  TwWalk<T> tw = walk_from<kForm, R>(table, 0, B);
  int64_t j = 0;
  if constexpr (kWide<T> >= 2 * B) {
    for (; j + 2 * B <= m; j += 2 * B, tw.at += 2 * tw.next) {
      step<R, T, Bwd, 2 * B, 2 * B, Layout::Split, Out, kRec, F, true>(in + 2 * j, out + out_at<Out>(j), m2,
                                                                       tw, im_at<Out>(out_im, j));
    }
  }
  for (; j < m; j += B, tw.at += tw.next) {
    step<R, T, Bwd, B, B, Layout::Split, Out, kRec, F, true>(in + 2 * j, out + out_at<Out>(j), m2, tw,
                                                             im_at<Out>(out_im, j));
  }
}

// The interleaved path of double precision over one block (m odd):
// position 0 alone, then pairs, or quads of positions at 256 bits (not for
// the two output arrays, which take the positions in lane order); the
// output interleaved or in two arrays (out and out_im).
template <int R, bool Bwd, Layout Out = Layout::Interleaved>
[[gnu::flatten]] void interleaved_block_d(const double* in, double* out, int64_t m, const double* table,
                                          double* out_im = nullptr) {
  using T = double;
  constexpr MrxTwiddleForm kForm = mrx_twiddle_form<T>(R, 3, false);
  constexpr TwRecord kRec = record_of(kForm);
  constexpr int P = record_positions<T, kRec>();
  constexpr MrxForm F = butterfly_form<R, Grouping::LegLast>();
  const int64_t m2 = 2 * m;
  constexpr Layout I = Layout::Interleaved;
  step<R, T, Bwd, 1, 1, I, Out, kRec, butterfly_form<R, Grouping::LegFirst>(), false>(in, out, m2,
                                                                                      TwWalk<T>{}, out_im);
  TwWalk<T> tw = walk_from<kForm, R>(table, 1, P);
  int64_t j = 1;
  if constexpr (kWide<T> >= 4 && (!kToArrays<Out> || kLanesInOrder<T, 4, I>)) {
    static_assert(kRec == TwRecord::Column, "per-position twiddles in the 256-bit lane order");
    for (; j + 4 <= m; j += 4, tw.at += (4 / P) * tw.next) {
      step<R, T, Bwd, 4, 4, I, Out, kRec, F, true>(in + 2 * j, out + out_at<Out>(j), m2, tw,
                                                   im_at<Out>(out_im, j));
    }
  }
  for (; j < m; j += 2, tw.at += (2 / P) * tw.next) {
    step<R, T, Bwd, 2, 2, I, Out, kRec, F, true>(in + 2 * j, out + out_at<Out>(j), m2, tw,
                                                 im_at<Out>(out_im, j));
  }
}

// The interleaved path of single precision over one block (m not a multiple
// of 4): position 0 alone when m is odd, then octets of positions at 256
// bits (not for the two output arrays), quads, and a last pair; the output
// interleaved or in two arrays (out and out_im).
template <int R, bool Bwd, Layout Out = Layout::Interleaved>
[[gnu::flatten]] void interleaved_block_s(const float* in, float* out, int64_t m, const float* table,
                                          float* out_im = nullptr) {
  using T = float;
  constexpr MrxForm F = butterfly_form<R, Grouping::LegFirst>();
  const int64_t m2 = 2 * m;
  int64_t j = 0;
  TwWalk<T> tw;
  if (m % 2 != 0) {
    constexpr MrxTwiddleForm kForm = mrx_twiddle_form<T>(R, 3, false);
    static_assert(record_of(kForm) == TwRecord::Pair, "interleaved pairs of floats");
    step<R, T, Bwd, 1, 1, Layout::Interleaved, Out, TwRecord::Pair, F, false>(in, out, m2, TwWalk<T>{},
                                                                              out_im);
    j = 1;
    tw = walk_from<kForm, R>(table, 1, 2);
  } else {
    constexpr MrxTwiddleForm kForm = mrx_twiddle_form<T>(R, 2, false);
    static_assert(record_of(kForm) == TwRecord::Pair, "interleaved pairs of floats");
    tw = walk_from<kForm, R>(table, 0, 2);
  }
  constexpr Layout I = Layout::Interleaved;
  if constexpr (kWide<T> >= 8 && (!kToArrays<Out> || kLanesInOrder<T, 8, I>)) {
    for (; j + 8 <= m; j += 8, tw.at += 4 * tw.next) {
      step<R, T, Bwd, 8, 8, I, Out, TwRecord::Pair, F, true>(in + 2 * j, out + out_at<Out>(j), m2, tw,
                                                             im_at<Out>(out_im, j));
    }
  }
  for (; j + 4 <= m; j += 4, tw.at += 2 * tw.next) {
    step<R, T, Bwd, 4, 4, I, Out, TwRecord::Pair, F, true>(in + 2 * j, out + out_at<Out>(j), m2, tw,
                                                           im_at<Out>(out_im, j));
  }
  if (j < m) {
    step<R, T, Bwd, 4, 2, I, Out, TwRecord::Pair, F, true>(in + 2 * j, out + out_at<Out>(j), m2, tw,
                                                           im_at<Out>(out_im, j));
  }
}

template <int R, class T, bool Bwd>
void twiddle_pass(const T* in, T* out, int32_t m32, int32_t count, const T* table) {
  mrx_require_block_count(R, count);
  const int64_t m = m32, block = 2 * R * m;
  if (m % MrxPrec<T>::kWidth == 0) {
    if (count == 0) {
      split_block<R, T, Bwd, Layout::Unsplit>(in, out, m, table);
      return;
    }
    for (int64_t b = 0; b < count; ++b)
      split_block<R, T, Bwd, Layout::Split>(in + b * block, out + b * block, m, table);
    return;
  }
  for (int64_t b = 0; b < count; ++b) {
    if constexpr (sizeof(T) == 8) {
      interleaved_block_d<R, Bwd>(in + b * block, out + b * block, m, table);
    } else {
      interleaved_block_s<R, Bwd>(in + b * block, out + b * block, m, table);
    }
  }
}

// The split-storage last pass: one block, its results to the arrays re and
// im (element j + q*m of each). At the 128-bit levels the split path has
// two bodies, chosen by the output pointers alone: aligned stores when both
// arrays start on a 16-byte boundary (every result then lands on one, as m
// is a multiple of the block width), unaligned ones otherwise; they give
// the same bits.
template <int R, class T, bool Bwd>
void split_last_pass(const T* in, T* re, T* im, int32_t m32, const T* table) {
  const int64_t m = m32;
  if (m % MrxPrec<T>::kWidth == 0) {
    if constexpr (kVectorBytes == 16) {
      if (((reinterpret_cast<uintptr_t>(re) | reinterpret_cast<uintptr_t>(im)) & 15) == 0) {
        split_block<R, T, Bwd, Layout::AlignedArrays>(in, re, m, table, im);
        return;
      }
    }
    split_block<R, T, Bwd, Layout::Arrays>(in, re, m, table, im);
  } else if constexpr (sizeof(T) == 8) {
    interleaved_block_d<R, Bwd, Layout::Arrays>(in, re, m, table, im);
  } else {
    interleaved_block_s<R, Bwd, Layout::Arrays>(in, re, m, table, im);
  }
}

}  // namespace

#define PELX_MRX_SPLIT_LAST_PASS(T, R)                                                          \
  template <>                                                                                   \
  void MrxSplitLastPass<T, R>::fwd(const T* in, T* re_out, T* im_out, int32_t m, const T* tw) { \
    split_last_pass<R, T, false>(in, re_out, im_out, m, tw);                                    \
  }                                                                                             \
  template <>                                                                                   \
  void MrxSplitLastPass<T, R>::bwd(const T* in, T* re_out, T* im_out, int32_t m, const T* tw) { \
    split_last_pass<R, T, true>(in, re_out, im_out, m, tw);                                     \
  }

PELX_MRX_SPLIT_LAST_PASS(double, 2)
PELX_MRX_SPLIT_LAST_PASS(float, 2)
PELX_MRX_SPLIT_LAST_PASS(double, 3)
PELX_MRX_SPLIT_LAST_PASS(float, 3)
PELX_MRX_SPLIT_LAST_PASS(double, 4)
PELX_MRX_SPLIT_LAST_PASS(float, 4)
PELX_MRX_SPLIT_LAST_PASS(double, 5)
PELX_MRX_SPLIT_LAST_PASS(float, 5)
PELX_MRX_SPLIT_LAST_PASS(double, 7)
PELX_MRX_SPLIT_LAST_PASS(float, 7)
PELX_MRX_SPLIT_LAST_PASS(double, 11)
PELX_MRX_SPLIT_LAST_PASS(float, 11)
PELX_MRX_SPLIT_LAST_PASS(double, 13)
PELX_MRX_SPLIT_LAST_PASS(float, 13)

#undef PELX_MRX_SPLIT_LAST_PASS

#define PELX_MRX_TWIDDLE_PASS(T, R)                                                                  \
  template <>                                                                                        \
  void MrxTwiddlePass<T, R>::fwd(const T* in, T* out, int32_t m, int32_t count, const T* twiddles) { \
    twiddle_pass<R, T, false>(in, out, m, count, twiddles);                                          \
  }                                                                                                  \
  template <>                                                                                        \
  void MrxTwiddlePass<T, R>::bwd(const T* in, T* out, int32_t m, int32_t count, const T* twiddles) { \
    twiddle_pass<R, T, true>(in, out, m, count, twiddles);                                           \
  }

PELX_MRX_TWIDDLE_PASS(double, 2)
PELX_MRX_TWIDDLE_PASS(float, 2)
PELX_MRX_TWIDDLE_PASS(double, 3)
PELX_MRX_TWIDDLE_PASS(float, 3)
PELX_MRX_TWIDDLE_PASS(double, 4)
PELX_MRX_TWIDDLE_PASS(float, 4)
PELX_MRX_TWIDDLE_PASS(double, 5)
PELX_MRX_TWIDDLE_PASS(float, 5)
PELX_MRX_TWIDDLE_PASS(double, 7)
PELX_MRX_TWIDDLE_PASS(float, 7)
PELX_MRX_TWIDDLE_PASS(double, 11)
PELX_MRX_TWIDDLE_PASS(float, 11)
PELX_MRX_TWIDDLE_PASS(double, 13)
PELX_MRX_TWIDDLE_PASS(float, 13)

#undef PELX_MRX_TWIDDLE_PASS
#undef PELX_MRX_INLINE

}  // namespace pelx::PELX_LEVEL_NS
