// The radix-4 and radix-8 column passes of the out-of-cache power-of-two
// transforms at the 128-bit and 256-bit levels (one copy per level), both
// precisions from one template over the element type and the vector width.
//
// After the row phase the drivers gather f adjacent columns of all 2^s rows
// into a block and finish the s radix-2 stages that combine rows there, two
// (radix 4) or three (radix 8) stages per sweep. A pass views the block as h
// groups of r rows of l elements; position j of the r rows of a group holds
// one input of each of the r sub-transforms to combine, in bit-reversed order
// of the sub-transforms, and receives the r outputs in natural order. The
// twiddles depend on the position only, so every group reads the same run.
// A vector serves W adjacent positions: W real parts then W imaginary parts,
// the layout of the block and of the runs alike, so every product is lane by
// lane with no shuffle.
//
// The one-group radix-4 pass (the last of every block) stores powers 1 and 2
// of the first half of its positions only: position j + l/2 lies an eighth
// of the level's length beyond position j, so its powers are W1 e^(-i pi/4)
// and -i W2, derived here with one rotation.
//
// The rotations by e^(-i pi/4) use the correctly rounded sqrt(1/2); the
// in-cache kernels keep their own value one unit away, so the two constants
// live side by side. AVX2 fuses the twiddle products as pow2_column_math.h
// says and fuses each product by +-sqrt(1/2) of the radix-8 odd outputs into
// the sum or difference that follows it; the derived twiddles of the
// one-group pass are a rounded sum times sqrt(1/2) everywhere.
#include <stdint.h>

#include "src/primitive/pow2/columns_api.h"
#include "src/primitive/pow2/pow2_column_math.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

using pow2_col::Cx;
using pow2_col::kRootHalf;
using pow2_col::mul;

#define PELX_COL_INLINE [[gnu::always_inline]] inline
// The butterfly bodies inline into their position loops.
#define PELX_COL_LAMBDA __attribute__((always_inline))
// The products of the radix-8 rows: unrolled, so they stay in registers.
#define PELX_COL_UNROLL _Pragma("GCC unroll 8")

// Complex elements per vector: the width of the blocked split layout.
template <class T>
inline constexpr int kLanes = kVectorBytes / static_cast<int>(sizeof(T));

// The position sweep of one pass: body(offset of position j in scalars,
// position j) for j = from, from + W, ..., to - W, every group.
template <class T, class Body>
PELX_COL_INLINE void sweep(int32_t h, int64_t group_scalars, int32_t from, int32_t to, Body body) {
  constexpr int W = kLanes<T>;
  for (int64_t g = 0; g < h; ++g) {
    for (int32_t j = from; j < to; j += W) body(g * group_scalars + 2 * int64_t{j}, j);
  }
}

// Radix 4 with h > 1 groups: rows 0 .. 3 hold sub-transforms 0, 2, 1, 3.
template <bool Fwd, class T>
void r4_pass(T* block, int32_t l, int32_t h, const T* tw) {
  constexpr int W = kLanes<T>;
  using C = Cx<T, W>;
  const int64_t row = 2 * int64_t{l};
  sweep<T>(h, 4 * row, 0, l, [&](int64_t at, int32_t j) PELX_COL_LAMBDA {
    T* p = block + at;
    const T* t = tw + int64_t{j / W} * 6 * W;
    const C x0 = pow2_col::load<T, W>(p), x1 = pow2_col::load<T, W>(p + row),
            x2 = pow2_col::load<T, W>(p + 2 * row), x3 = pow2_col::load<T, W>(p + 3 * row);
    const C p1 = mul<Fwd>(x2, pow2_col::load<T, W>(t)), p2 = mul<Fwd>(x1, pow2_col::load<T, W>(t + 2 * W)),
            p3 = mul<Fwd>(x3, pow2_col::load<T, W>(t + 4 * W));
    const C a = x0 + p2, b = x0 - p2, c = p1 + p3, d = p1 - p3;
    pow2_col::store(p, a + c);
    pow2_col::store(p + row, add_rot<Fwd>(b, d));
    pow2_col::store(p + 2 * row, a - c);
    pow2_col::store(p + 3 * row, sub_rot<Fwd>(b, d));
  });
}

// Radix 4 with one group: the first half of the positions with the stored
// powers W1 and W2, then the second half with W1 e^(-i pi/4) and -i W2
// derived from the same entries. The butterfly is two radix-2 steps, so W3
// is never needed.
template <bool Fwd, class T>
void r4_last(T* block, int32_t l, const T* tw) {
  constexpr int W = kLanes<T>;
  using C = Cx<T, W>;
  using Vt = V<T, W>;
  const int64_t row = 2 * int64_t{l};
  const int32_t half = l / 2;
  const Vt k = Vt::broadcast(kRootHalf<T>);
  auto body = [&](T* p, C w1, C w2) PELX_COL_LAMBDA {
    const C x0 = pow2_col::load<T, W>(p), x1 = pow2_col::load<T, W>(p + row),
            x2 = pow2_col::load<T, W>(p + 2 * row), x3 = pow2_col::load<T, W>(p + 3 * row);
    const C t = mul<Fwd>(x3, w2), a2 = x2 + t, a3 = x2 - t;
    const C u = mul<Fwd>(x1, w2), a0 = x0 + u, a1 = x0 - u;
    const C e2 = mul<Fwd>(a2, w1), e3 = mul<Fwd>(a3, w1);
    pow2_col::store(p, a0 + e2);
    pow2_col::store(p + row, add_rot<Fwd>(a1, e3));
    pow2_col::store(p + 2 * row, a0 - e2);
    pow2_col::store(p + 3 * row, sub_rot<Fwd>(a1, e3));
  };
  sweep<T>(1, 0, 0, half, [&](int64_t at, int32_t j) PELX_COL_LAMBDA {
    const T* t = tw + int64_t{j / W} * 4 * W;
    body(block + at, pow2_col::load<T, W>(t), pow2_col::load<T, W>(t + 2 * W));
  });
  sweep<T>(1, 0, half, l, [&](int64_t at, int32_t j) PELX_COL_LAMBDA {
    const T* t = tw + int64_t{(j - half) / W} * 4 * W;
    const C t1 = pow2_col::load<T, W>(t), t2 = pow2_col::load<T, W>(t + 2 * W);
    const C w1 = {(t1.re + t1.im) * k, (t1.im - t1.re) * k};
    const C w2 = {t2.im, -t2.re};
    body(block + at, w1, w2);
  });
}

// Radix 8: rows 0 .. 7 hold sub-transforms 0, 4, 2, 6, 1, 5, 3, 7; each is
// multiplied by its power first, then an 8-point DFT of even and odd
// halves combined by the eighth roots.
template <bool Fwd, class T>
void r8_pass(T* block, int32_t l, int32_t h, const T* tw) {
  constexpr int W = kLanes<T>;
  using C = Cx<T, W>;
  const int64_t row = 2 * int64_t{l};
  sweep<T>(h, 8 * row, 0, l, [&](int64_t at, int32_t j) PELX_COL_LAMBDA {
    T* p = block + at;
    const T* t = tw + int64_t{j / W} * 14 * W;
    // X[m] = row rev3(m) times power m.
    constexpr int kRow[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    C X[8];
    X[0] = pow2_col::load<T, W>(p);
    PELX_COL_UNROLL
    for (int m = 1; m < 8; ++m) {
      X[m] = mul<Fwd>(pow2_col::load<T, W>(p + kRow[m] * row), pow2_col::load<T, W>(t + (m - 1) * 2 * W));
    }
    C Y[8];
    pow2_col::radix8<Fwd>(X, Y);
    PELX_COL_UNROLL
    for (int m = 0; m < 8; ++m) pow2_col::store(p + m * row, Y[m]);
  });
}

template <bool Fwd, class T>
void r4(T* block, int32_t l, int32_t h, const T* tw) {
  if (h <= 0 || l <= 0) return;
  if (h == 1) {
    r4_last<Fwd>(block, l, tw);
  } else {
    r4_pass<Fwd>(block, l, h, tw);
  }
}
template <bool Fwd, class T>
void r8(T* block, int32_t l, int32_t h, const T* tw) {
  if (h <= 0 || l <= 0) return;
  r8_pass<Fwd>(block, l, h, tw);
}

int32_t schedule(int32_t s, int32_t f, Pow2ColumnStep* steps, int64_t* entries) {
  *entries = 0;
  if (s < 2 || s > 16) return 0;
  int32_t count = 0, done = 0, h = 1 << s, l = f;
  int64_t offset = 0;
  while (done < s) {
    const int32_t left = s - done;
    const int32_t radix = (left == 2 || left == 4 || left == 6) ? 4 : 8;
    h /= radix;
    steps[count++] = {radix, l, h, offset};
    offset += int64_t{l} * (radix == 8 ? 7 : h == 1 ? 1 : 3);
    done += radix == 8 ? 3 : 2;
    l *= radix;
  }
  *entries = offset;
  return count;
}

template <bool Fwd, class T>
const T* block_passes(T* block, int32_t s, int32_t f, const T* tw) {
  Pow2ColumnStep steps[kPow2ColumnMaxSteps];
  int64_t entries = 0;
  const int32_t count = schedule(s, f, steps, &entries);
  for (int32_t i = 0; i < count; ++i) {
    const Pow2ColumnStep& st = steps[i];
    const T* run = tw + 2 * st.offset;
    if (st.radix == 4) {
      r4<Fwd>(block, st.span, st.groups, run);
    } else {
      r8<Fwd>(block, st.span, st.groups, run);
    }
  }
  return tw + 2 * entries;
}

#undef PELX_COL_UNROLL
#undef PELX_COL_LAMBDA
#undef PELX_COL_INLINE

}  // namespace

#define PELX_DEFINE_COLUMN_PASSES(T)                                                    \
  void pow2_column_pass_r4_fwd(T* block, T*, int32_t l, int32_t h, const T* twiddles) { \
    r4<true>(block, l, h, twiddles);                                                    \
  }                                                                                     \
  void pow2_column_pass_r4_bwd(T* block, T*, int32_t l, int32_t h, const T* twiddles) { \
    r4<false>(block, l, h, twiddles);                                                   \
  }                                                                                     \
  void pow2_column_pass_r8_fwd(T* block, T*, int32_t l, int32_t h, const T* twiddles) { \
    r8<true>(block, l, h, twiddles);                                                    \
  }                                                                                     \
  void pow2_column_pass_r8_bwd(T* block, T*, int32_t l, int32_t h, const T* twiddles) { \
    r8<false>(block, l, h, twiddles);                                                   \
  }                                                                                     \
  const T* pow2_column_block_fwd(T* block, int32_t s, int32_t f, const T* twiddles) {   \
    return block_passes<true>(block, s, f, twiddles);                                   \
  }                                                                                     \
  const T* pow2_column_block_bwd(T* block, int32_t s, int32_t f, const T* twiddles) {   \
    return block_passes<false>(block, s, f, twiddles);                                  \
  }

PELX_DEFINE_COLUMN_PASSES(double)
PELX_DEFINE_COLUMN_PASSES(float)
#undef PELX_DEFINE_COLUMN_PASSES

int32_t pow2_column_schedule(int32_t s, int32_t f, Pow2ColumnStep* steps, int64_t* entries) {
  return schedule(s, f, steps, entries);
}

}  // namespace pelx::PELX_LEVEL_NS
