// The block kernels of the out-of-cache power-of-two transforms at the
// 512-bit levels (one copy per AVX-512 level), both precisions from one
// template: the double kernels pow2_block_* and the single first-pass
// kernels pow2_large_first_pass*, which transform the leaf rows and the
// gathered columns of the drivers (pow2_large.cpp) and, in single
// precision, the whole order-17 path.
//
// A kernel takes n = 2^m complex values already in bit-reversed order and
// leaves their unscaled transform in natural order in the same place:
//   - a first pass of its own reads the block and writes the working layout
//     (blocks of W positions, W real parts then W imaginary parts; W = 8
//     doubles, 16 floats): in double precision one 8-point DFT per run of
//     eight values, two 4-point halves joined by 1, w, -i and w^3 with the
//     correctly rounded sqrt(1/2) (the radix-8 butterfly of the column
//     passes); in single precision a radix-4 step per four values, then
//     the 16-point step with the twiddles T1, T2, T3 of the table's head;
//   - the twiddle stages of the in-cache engine follow, by its stage layout
//     of the order (pow2_incache_stages.h, from the plan the table builder
//     lays the table out by), the last one writing interleaved or split
//     storage.
// The working area is the block itself when it is 64-byte aligned or no
// work area is given, else the work area; the split kernels always work in
// the work area. The passes of these levels take any address, so a block
// off the 64-byte grid with no work area runs in its own memory. The first pass handles W blocks at a time,
// the values of one block across the lanes of the W vectors (transposed on the way in and out), or one block
// at a time below W blocks; either way each value sees the same operations, so the results do not depend on
// the placement.
#include <stdint.h>

#include "src/primitive/pow2/pow2_column_math.h"
#include "src/primitive/pow2/pow2_incache_stages.h"
#include "src/primitive/pow2/pow2_kernels.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// VL blocks of B = kWidth<T> values from b0 on as B leg vectors: legs[p]
// holds position p of every block, block b0 + s in lane s.
template <class T, int VL, bool Split>
PELX_P2_INLINE void load_blocks(const T* re, const T* im, int64_t b0, Cv<T, VL>* legs) {
  constexpr int B = kWidth<T>;
  if constexpr (VL == 1) {
    PELX_P2_UNROLL
    for (int p = 0; p < B; ++p) {
      const int64_t at = b0 * B + p;
      if constexpr (Split) {
        legs[p] = {V<T, 1>{re[at]}, V<T, 1>{im[at]}};
      } else {
        legs[p] = {V<T, 1>{re[2 * at]}, V<T, 1>{re[2 * at + 1]}};
      }
    }
  } else {
    static_assert(VL == B, "one block per lane");
    using Vt = V<T, VL>;
    if constexpr (Split) {
      Vt r[VL], i[VL];
      PELX_P2_UNROLL
      for (int s = 0; s < VL; ++s) {
        r[s] = Vt::load(re + (b0 + s) * B);
        i[s] = Vt::load(im + (b0 + s) * B);
      }
      transpose(r);
      transpose(i);
      PELX_P2_UNROLL
      for (int p = 0; p < B; ++p) legs[p] = {r[p], i[p]};
    } else {
      // a[s]: positions 0 .. B/2 - 1 of block b0 + s, b[s] the others; once
      // transposed, vector 2q holds the real parts of position q.
      Vt a[VL], b[VL];
      PELX_P2_UNROLL
      for (int s = 0; s < VL; ++s) {
        a[s] = Vt::load(re + 2 * (b0 + s) * B);
        b[s] = Vt::load(re + 2 * (b0 + s) * B + B);
      }
      transpose(a);
      transpose(b);
      PELX_P2_UNROLL
      for (int q = 0; q < B / 2; ++q) {
        legs[q] = {a[2 * q], a[2 * q + 1]};
        legs[B / 2 + q] = {b[2 * q], b[2 * q + 1]};
      }
    }
  }
}

// Outputs y[p] of VL blocks from b0 on into the working layout at work.
template <class T, int VL>
PELX_P2_INLINE void store_blocks(T* work, int64_t b0, const Cv<T, VL>* y) {
  constexpr int B = kWidth<T>;
  if constexpr (VL == 1) {
    PELX_P2_UNROLL
    for (int p = 0; p < B; ++p) {
      work[2 * B * b0 + p] = y[p].re[0];
      work[2 * B * b0 + B + p] = y[p].im[0];
    }
  } else {
    using Vt = V<T, VL>;
    Vt r[VL], i[VL];
    PELX_P2_UNROLL
    for (int p = 0; p < B; ++p) {
      r[p] = y[p].re;
      i[p] = y[p].im;
    }
    transpose(r);
    transpose(i);
    PELX_P2_UNROLL
    for (int s = 0; s < VL; ++s) {
      store_block(r[s], work + 2 * B * (b0 + s));
      store_block(i[s], work + 2 * B * (b0 + s) + B);
    }
  }
}

// The 16-point step of single precision: a radix-4 step without twiddles on
// every four positions (x[4b + j], j the output), then the radix-4 step of
// span 4 whose legs 1, 2, 3 (sub-transforms 2, 1, 3) are multiplied by
// head[4 (q - 1) + j] = W16^(q j), q = 2, 1, 3.
template <bool Fwd, class T, int VL>
PELX_P2_INLINE void step16(const Cv<T, VL>* c, const Cv<T, VL>* head, Cv<T, VL>* y) {
  using X = Cv<T, VL>;
  X x[16];
  PELX_P2_UNROLL
  for (int b = 0; b < 4; ++b) {
    const X* g = c + 4 * b;
    const X a0 = g[0] + g[1], a1 = g[0] - g[1], a2 = g[2] + g[3], d = g[2] - g[3];
    x[4 * b] = a0 + a2;
    x[4 * b + 1] = add_rot<Fwd>(a1, d);
    x[4 * b + 2] = a0 - a2;
    x[4 * b + 3] = sub_rot<Fwd>(a1, d);
  }
  PELX_P2_UNROLL
  for (int j = 0; j < 4; ++j) {
    const X& t1 = head[j];
    const X& t2 = head[4 + j];
    const X& t3 = head[8 + j];
    const X u1 = twiddle<Fwd>(x[4 + j], t2.re, t2.im), u2 = twiddle<Fwd>(x[8 + j], t1.re, t1.im),
            u3 = twiddle<Fwd>(x[12 + j], t3.re, t3.im);
    const X a = x[j] + u1, d = x[j] - u1, b = u2 + u3, e = u2 - u3;
    y[j] = a + b;
    y[j + 8] = a - b;
    y[j + 4] = add_rot<Fwd>(d, e);
    y[j + 12] = sub_rot<Fwd>(d, e);
  }
}

// The first pass over n values at re (interleaved) or re and im (split)
// into the working layout at work.
template <bool Fwd, bool Split, int VL, class T>
void first_pass_by(const T* re, const T* im, T* work, int64_t n, const T* tw) {
  constexpr int B = kWidth<T>;
  using X = Cv<T, VL>;
  X head[12];
  if constexpr (sizeof(T) == 4) {
    // T_q(j): the real parts at tw[8 (q - 1) + j], the imaginary parts 4 further.
    PELX_P2_UNROLL
    for (int t = 0; t < 12; ++t) {
      head[t] = {V<T, VL>::broadcast(tw[8 * (t / 4) + t % 4]),
                 V<T, VL>::broadcast(tw[8 * (t / 4) + 4 + t % 4])};
    }
  }
  for (int64_t b0 = 0; b0 < n / B; b0 += VL) {
    X legs[B], y[B];
    load_blocks<T, VL, Split>(re, im, b0, legs);
    if constexpr (sizeof(T) == 8) {
      X x[8];
      PELX_P2_UNROLL
      for (int m = 0; m < 8; ++m) x[m] = legs[rev_bits(m, 3)];
      pow2_col::radix8<Fwd>(x, y);
    } else {
      step16<Fwd>(legs, head, y);
    }
    store_blocks<T, VL>(work, b0, y);
  }
}

template <bool Fwd, bool Split, class T>
void first_pass(const T* re, const T* im, T* work, int64_t n, const T* tw) {
  constexpr int B = kWidth<T>;
  if (n >= B * B) {
    first_pass_by<Fwd, Split, B>(re, im, work, n, tw);
  } else {
    first_pass_by<Fwd, Split, 1>(re, im, work, n, tw);
  }
}

// The twiddle stages after the first pass, by the in-cache engine's stage
// layout of the order (whose first stages, the first stage of the plan and
// in single precision the 16-point step as well, the first pass did): the
// stages whose sub-transforms fit a 16 KB block one block after the other,
// then the others, the last into the sink.
template <bool Fwd, class T, class SinkT>
void stages(T* work, int64_t n, const T* tw, const SinkT& sink) {
  constexpr int W = kWidth<T>;
  const StageLayout& l = kLayouts<T, W>.at[ilog2(n)];
  if (l.early > l.first) {
    const int64_t blk = n < kBlockPositions<T> ? n : kBlockPositions<T>;
    for (int64_t lo = 0; lo < n; lo += blk) {
      for (int i = l.first; i < l.early; ++i) run_stage<Fwd, W>(l, i, work, lo, lo + blk, tw, sink);
    }
  }
  for (int i = l.early; i < l.count; ++i) run_stage<Fwd, W>(l, i, work, 0, n, tw, sink);
}

template <bool Fwd, class T>
void block_kernel(T* data, int64_t n, const T* tw, void* work) {
  const bool aligned = (reinterpret_cast<uintptr_t>(data) & 63) == 0;
  T* w = aligned || work == nullptr ? data : static_cast<T*>(work);
  first_pass<Fwd, false>(data, static_cast<const T*>(nullptr), w, n, tw);
  stages<Fwd>(w, n, tw, Sink<T, kWidth<T>, true>{data});
}

template <bool Fwd, class T>
void block_split_kernel(T* re, T* im, int64_t n, const T* tw, void* work) {
  T* w = static_cast<T*>(work);
  first_pass<Fwd, true>(re, im, w, n, tw);
  stages<Fwd>(w, n, tw, Sink<T, kWidth<T>, false>{re, im});
}

}  // namespace

void pow2_block_fwd(double* data, int64_t n, const double* twiddles, void* work) {
  block_kernel<true>(data, n, twiddles, work);
}
void pow2_block_bwd(double* data, int64_t n, const double* twiddles, void* work) {
  block_kernel<false>(data, n, twiddles, work);
}
void pow2_block_split_fwd(double* re, double* im, int64_t n, const double* twiddles, void* work) {
  block_split_kernel<true>(re, im, n, twiddles, work);
}
void pow2_block_split_bwd(double* re, double* im, int64_t n, const double* twiddles, void* work) {
  block_split_kernel<false>(re, im, n, twiddles, work);
}
void pow2_large_first_pass(float* data, int64_t n, const float* twiddles, void* work) {
  block_kernel<true>(data, n, twiddles, work);
}
void pow2_large_first_pass_bwd(float* data, int64_t n, const float* twiddles, void* work) {
  block_kernel<false>(data, n, twiddles, work);
}
void pow2_large_first_pass_split(float* re, float* im, int64_t n, const float* twiddles, void* work) {
  block_split_kernel<true>(re, im, n, twiddles, work);
}
void pow2_large_first_pass_split_bwd(float* re, float* im, int64_t n, const float* twiddles, void* work) {
  block_split_kernel<false>(re, im, n, twiddles, work);
}

}  // namespace pelx::PELX_LEVEL_NS
