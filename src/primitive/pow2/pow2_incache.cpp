// The in-cache power-of-two kernels of every level (one copy per level):
// transforms of n = 2^order complex values, interleaved or split, double or
// single, forward or backward, unscaled, natural order out.
//
// One engine serves every kind. It runs an iterative decimation-in-time FFT
// over bit-reversed input with the stages of the level's stage plan
// (pow2_plan.h, the plan the twiddle builder lays its sections out by):
//   - the first stage gathers its legs through the bit-reversal table, VL
//     butterflies side by side (one per lane, on VL adjacent columns), and
//     transposes their outputs into the work area's blocked split layout:
//     blocks of W positions, W real parts then W imaginary parts (W the
//     level's vector width). Where the first stage has fewer outputs than W
//     (single precision at 256 and 512 bits: radix 4 against 8 or 16
//     lanes), the radix-4 stage of span 4 is done in the same pass, per
//     lane (at 512 bits as one sixteen-point transform without twiddles);
//   - every later stage works on whole blocks, lane by lane, on the work
//     area in place, the stages whose sub-transforms fit in 16 KB one block
//     of the work area after the other;
//   - the last stage writes the output in natural order and in the caller's
//     storage.
// Vectorising across lanes keeps each value's own operation sequence, so the
// results do not depend on which lanes, loads or stores serve a value: the
// alignment of the user arrays, in-place use and the choice of the work area
// never change a bit. Twiddle products round both products at the SSE and
// AVX levels; AVX2 and the AVX-512 levels fuse the second product with the
// sum or difference. The rotations by -i and +i are exchanges of parts,
// never multiplications. The AVX-512 levels (8 doubles, 16 floats a block)
// have their own operation orders for the radix-8 butterflies and the first
// stages (sqrt(1/2) products fused into sums) and take an aligned in-place
// output as their work area too; their passes are also callable one by one
// (the out-of-cache block drivers).
#include <stdint.h>

#include "src/primitive/pow2/pow2_incache_stages.h"
#include "src/primitive/pow2/pow2_kernels.h"
#include "src/primitive/pow2/pow2_tile_reverse.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The first stage of a transform into the work area (the stage of span 4
// along where the level does both in one pass); kN as in first_stage.
template <class T, int W, bool Fwd, bool Complex, int64_t kN, bool kRows>
void first_stages(const T* in_re, const T* in_im, int64_t n_run, const T* tw, const int32_t* bitrev,
                  T* work) {
  const int64_t n = kN != 0 ? kN : n_run;
  [[maybe_unused]] const int order = ilog2(n);
  if constexpr (kPow2PlanWide && sizeof(T) == 4) {
    // The sixteen-point first stage; no twiddles (the table's head is not
    // read).
    if (n >= 16 * W) {
      first_stage<T, W, W, kN>(SourceT<T, W, Complex, kRows>(in_re, in_im), work, n, bitrev,
                               Col16Fused<T, W, Fwd>{});
    } else {
      first_stage<T, 8, W, kN>(SourceT<T, 8, Complex, kRows>(in_re, in_im), work, n, bitrev,
                               Col16Fused<T, 8, Fwd>{});
    }
  } else if constexpr (W > 4 && sizeof(T) == 4) {
    // Radix 4 and the radix-4 stage of span 4 per lane; twiddles broadcast.
    constexpr int VL = W;
    if (n >= 16 * VL) {
      Cv<T, VL> b[12];
      PELX_P2_UNROLL
      for (int j = 0; j < 4; ++j) {
        PELX_P2_UNROLL
        for (int t = 0; t < 3; ++t) {
          b[3 * j + t] = {V<T, VL>::broadcast(tw[8 * t + j]), V<T, VL>::broadcast(tw[8 * t + 4 + j])};
        }
      }
      first_stage<T, VL, W, kN>(SourceT<T, VL, Complex, kRows>(in_re, in_im), work, n, bitrev,
                                Col16<T, VL, Fwd>{b});
    } else {
      Cv<T, 4> b[12];
      PELX_P2_UNROLL
      for (int j = 0; j < 4; ++j) {
        PELX_P2_UNROLL
        for (int t = 0; t < 3; ++t) {
          b[3 * j + t] = {V<T, 4>::broadcast(tw[8 * t + j]), V<T, 4>::broadcast(tw[8 * t + 4 + j])};
        }
      }
      first_stage<T, 4, W, kN>(SourceT<T, 4, Complex, kRows>(in_re, in_im), work, n, bitrev,
                               Col16<T, 4, Fwd>{b});
    }
  } else {
    bool radix4 = false;  // the AVX-512 plans always start with radix 8
    if constexpr (!kPow2PlanWide) {
      radix4 = kPlans<T>.plan[order].bits[0] == 2;
      if (radix4) {
        first_stage<T, W, W, kN>(SourceT<T, W, Complex, kRows>(in_re, in_im), work, n, bitrev,
                                 Col4<T, W, Fwd>{});
      }
    }
    if (!radix4) {
      first_stage<T, W, W, kN>(SourceT<T, W, Complex, kRows>(in_re, in_im), work, n, bitrev,
                               Col8<T, W, Fwd, first_oct<T, Complex || kRows>()>{});
    }
  }
}

// The transform of n >= 16 points on W-wide blocks (in_im unused for
// interleaved input): the first stage (which may take the radix-4 stage of
// span 4 along), the twiddle stages in plan order, the last stage into the
// sink. kOrder, when not 0, is the order known at compile time. kRows: the
// input is already in bit-reversed order (bitrev unused) and the first stage
// takes the complex kernel's form whatever the storage, so that split rows
// equal complex rows bit for bit.
template <class T, int W, bool Fwd, bool Complex, int32_t kOrder = 0, bool kRows = false, class SinkT>
void transform(const T* in_re, const T* in_im, const SinkT& sink, int64_t n_run, const T* tw,
               const int32_t* bitrev, T* work) {
  constexpr int LW = kWidth<T>;  // lanes of the level, the width of the records after span 4
  constexpr int64_t kN = kOrder != 0 ? int64_t{1} << kOrder : 0;
  const int64_t n = kOrder != 0 ? kN : n_run;
  first_stages<T, W, Fwd, Complex, kN, kRows>(in_re, in_im, n, tw, bitrev, work);
  static_assert(LW >= W, "blocks no wider than the level's vectors");
  constexpr int64_t blk_max = kBlockPositions<T>;
  if constexpr (kOrder != 0) {
    constexpr StageLayout l = kLayouts<T, W>.at[kOrder];
    if constexpr (l.early > l.first) {
      constexpr int64_t blk = kN < blk_max ? kN : blk_max;
      for (int64_t lo = 0; lo < kN; lo += blk)
        run_fixed_stages<kOrder, l.first, l.early, Fwd, W>(work, lo, lo + blk, tw, sink);
    }
    run_fixed_stages<kOrder, l.early, l.count, Fwd, W>(work, 0, kN, tw, sink);
  } else {
    const StageLayout& l = kLayouts<T, W>.at[ilog2(n)];
    // Early stages block by block, while their sub-transforms fit a block.
    if (l.early > l.first) {
      const int64_t blk = n < blk_max ? n : blk_max;
      for (int64_t lo = 0; lo < n; lo += blk) {
        for (int i = l.first; i < l.early; ++i) run_stage<Fwd, W>(l, i, work, lo, lo + blk, tw, sink);
      }
    }
    for (int i = l.early; i < l.count; ++i) run_stage<Fwd, W>(l, i, work, 0, n, tw, sink);
  }
}

// The eight-point form of the kind.
template <class T, bool Complex>
constexpr Oct eight_oct() {
  if constexpr (sizeof(T) == 4) return Oct::kTable;
  if constexpr (kPow2PlanSse) return Oct::kSumFirst;
  return Complex ? Oct::kPairs : Oct::kButterfly;
}

// n = 8: every input loaded before the first store; no table, no work area.
template <class T, bool Fwd, bool Complex>
void eight_point(const T* re, const T* im, T* out_re, T* out_im, int64_t stride) {
  using X = Cv<T, 1>;
  X x[8], y[8];
  PELX_P2_UNROLL
  for (int k = 0; k < 8; ++k) x[k] = {{re[k * stride]}, {im[k * stride]}};
  dft8<eight_oct<T, Complex>(), Fwd, T, 1>([&x](int k) { return x[k]; }, y);
  PELX_P2_UNROLL
  for (int k = 0; k < 8; ++k) {
    out_re[k * stride] = y[k].re.v;
    out_im[k * stride] = y[k].im.v;
  }
}

// Block width of an order: the level's, except that at 256 bits single
// precision below 64 points runs on 128-bit blocks (the tables of those
// orders have the 128-bit layout).
template <class T>
constexpr bool narrow_blocks(int64_t n) {
  return sizeof(T) == 4 && kWidth<T> == 8 && n < 64;
}

// The fewest points the kernels of the level take (at the AVX-512 levels
// 128: a first stage of radix 8, or of radix 16 eight columns a vector, and
// a stage of full-width records).
constexpr int64_t kMinPoints = kPow2PlanWide ? 128 : 16;

// The transform with the orders up to 4096 points compiled one by one
// (their loops and offsets constant), the larger ones on the general path.
template <class T, int W, bool Fwd, bool Complex>
void by_order(const T* in_re, const T* in_im, const Sink<T, W, Complex>& sink, int64_t n, const T* tw,
              const int32_t* bitrev, T* work) {
  switch (n) {
    case 128:
      return transform<T, W, Fwd, Complex, 7>(in_re, in_im, sink, n, tw, bitrev, work);
    case 256:
      return transform<T, W, Fwd, Complex, 8>(in_re, in_im, sink, n, tw, bitrev, work);
    case 512:
      return transform<T, W, Fwd, Complex, 9>(in_re, in_im, sink, n, tw, bitrev, work);
    case 1024:
      return transform<T, W, Fwd, Complex, 10>(in_re, in_im, sink, n, tw, bitrev, work);
    case 2048:
      return transform<T, W, Fwd, Complex, 11>(in_re, in_im, sink, n, tw, bitrev, work);
    case 4096:
      return transform<T, W, Fwd, Complex, 12>(in_re, in_im, sink, n, tw, bitrev, work);
    default:
      return transform<T, W, Fwd, Complex>(in_re, in_im, sink, n, tw, bitrev, work);
  }
}

#if PELX_FAMILY_AVX512
// The n interleaved complex values at data put into bit-reversed order in
// place by register tiles of one 512-bit row (pow2_tile_reverse.h): 4 x 4
// complex doubles, 8 x 8 complex floats. With b edge bits, table entry m
// holds rev(m) << (2b - 1); entries 0 and n/4^b - 1 (m its own reverse) are
// not read, nor any from n/4^b on. Only the AVX-512 levels reverse in place.
template <class T>
void reverse_in_place(T* data, int64_t n, const int32_t* bitrev) {
  constexpr int kElem = 2 * sizeof(T);
  using Tile = pow2_tiles::Tile<kElem, 1>;
  const int64_t mid = n / (Tile::kEdge * Tile::kEdge);
  pow2_tiles::reverse_in_place<kElem, 1, 0>(data, n, [bitrev, mid](int64_t m) -> int64_t {
    return m == 0 || m == mid - 1 ? m : bitrev[m] >> (2 * Tile::kBits - 1);
  });
}
#endif

template <class T, bool Fwd>
void complex_kernel(const T* src, T* dst, int64_t n, const T* tw, const int32_t* bitrev, void* work) {
  if (n == 8) {
    eight_point<T, Fwd, true>(src, src + 1, dst, dst + 1, 2);
    return;
  }
  if (n < kMinPoints || n > kMaxPoints) return;  // no such order reaches the kernels
  const bool aligned = (reinterpret_cast<uintptr_t>(dst) & (kVectorBytes - 1)) == 0;
  if constexpr (kPow2PlanWide) {
    // In place into an aligned output (AVX-512 levels): the values reversed
    // in place, then the stages on the output as on a row of the
    // out-of-cache transforms (the same bits); the work area stays unused.
    if (src == dst && aligned) {
      reverse_in_place(dst, n, bitrev);
      transform<T, kWidth<T>, Fwd, true, 0, true>(dst, nullptr, Sink<T, kWidth<T>, true>{dst}, n, tw, nullptr,
                                                  dst);
      return;
    }
  }
  // Out of place into an output aligned to the vector width, the output is
  // the work area.
  const bool own = src != dst && aligned;
  T* w = own ? dst : static_cast<T*>(work);
  if constexpr (kWidth<T> == 8) {
    if (narrow_blocks<T>(n)) {
      transform<T, 4, Fwd, true>(src, nullptr, Sink<T, 4, true>{dst}, n, tw, bitrev, w);
      return;
    }
  }
  by_order<T, kWidth<T>, Fwd, true>(src, nullptr, Sink<T, kWidth<T>, true>{dst}, n, tw, bitrev, w);
}

template <class T, bool Fwd>
void split_kernel(const T* src_re, const T* src_im, T* dst_re, T* dst_im, int64_t n, const T* tw,
                  const int32_t* bitrev, void* work) {
  if (n == 8) {
    eight_point<T, Fwd, false>(src_re, src_im, dst_re, dst_im, 1);
    return;
  }
  if (n < kMinPoints || n > kMaxPoints) return;  // no such order reaches the kernels
  T* w = static_cast<T*>(work);
  if constexpr (kWidth<T> == 8) {
    if (narrow_blocks<T>(n)) {
      transform<T, 4, Fwd, false>(src_re, src_im, Sink<T, 4, false>{dst_re, dst_im}, n, tw, bitrev, w);
      return;
    }
  }
  by_order<T, kWidth<T>, Fwd, false>(src_re, src_im, Sink<T, kWidth<T>, false>{dst_re, dst_im}, n, tw, bitrev,
                                     w);
}

// A row of an out-of-cache transform: n values already in bit-reversed
// order at data, transformed in place through the stages of the in-cache
// engine. The stages work in data when it is aligned to the vector width,
// else in work; the output is interleaved when interleave is 1, else in the
// blocked split layout.
template <class T, bool Fwd>
void row_kernel(T* data, int64_t n, const T* tw, void* work, int32_t interleave) {
  if (n < kMinPoints || n > kMaxPoints) return;  // no such row reaches the kernels
  const bool aligned = (reinterpret_cast<uintptr_t>(data) & (kVectorBytes - 1)) == 0;
  T* w = aligned ? data : static_cast<T*>(work);
  const auto run = [&]<int W>() {
    if (interleave == 1) {
      transform<T, W, Fwd, true, 0, true>(data, nullptr, Sink<T, W, true>{data}, n, tw, nullptr, w);
    } else {
      transform<T, W, Fwd, true, 0, true>(data, nullptr, BlockSink<T, W>{data}, n, tw, nullptr, w);
    }
  };
  if constexpr (kWidth<T> == 8) {
    if (narrow_blocks<T>(n)) return run.template operator()<4>();
  }
  run.template operator()<kWidth<T>>();
}

// A split row: the real and imaginary parts at re and im, in bit-reversed
// order, transformed in place; the stages work in work.
template <class T, bool Fwd>
void row_split_kernel(T* re, T* im, int64_t n, const T* tw, void* work) {
  if (n < kMinPoints || n > kMaxPoints) return;  // no such row reaches the kernels
  T* w = static_cast<T*>(work);
  if constexpr (kWidth<T> == 8) {
    if (narrow_blocks<T>(n)) {
      transform<T, 4, Fwd, false, 0, true>(re, im, Sink<T, 4, false>{re, im}, n, tw, nullptr, w);
      return;
    }
  }
  transform<T, kWidth<T>, Fwd, false, 0, true>(re, im, Sink<T, kWidth<T>, false>{re, im}, n, tw, nullptr, w);
}

#if PELX_FAMILY_AVX512
// The passes of the AVX-512 engine one by one (blocks of kWidth<T> columns;
// any alignment of every array).
template <class T, bool Fwd>
void first_pass(const T* src, T* work, const int32_t* bitrev, int64_t n) {
  if (src == work) {
    reverse_in_place(work, n, bitrev);
    first_stages<T, kWidth<T>, Fwd, true, 0, true>(work, nullptr, n, nullptr, nullptr, work);
  } else {
    first_stages<T, kWidth<T>, Fwd, true, 0, false>(src, nullptr, n, nullptr, bitrev, work);
  }
}
template <class T, bool Fwd>
void split_first_pass(const T* re, const T* im, T* work, const int32_t* bitrev, int64_t n) {
  first_stages<T, kWidth<T>, Fwd, false, 0, false>(re, im, n, nullptr, bitrev, work);
}
template <class T, int R, bool Fwd>
void middle_pass(T* work, const T* tw, int64_t s, int64_t count) {
  twiddle_stage<R, false, Fwd, kWidth<T>>(work, 0, R * s * count, s, tw, Sink<T, kWidth<T>, true>{nullptr});
}
template <class T, int R, bool Fwd>
void last_pass(T* work, T* dst, const T* tw, int64_t s) {
  twiddle_stage<R, true, Fwd, kWidth<T>>(work, 0, R * s, s, tw, Sink<T, kWidth<T>, true>{dst});
}
template <class T, int R, bool Fwd>
void split_last_pass(T* work, T* dst_re, T* dst_im, const T* tw, int64_t s) {
  twiddle_stage<R, true, Fwd, kWidth<T>>(work, 0, R * s, s, tw, Sink<T, kWidth<T>, false>{dst_re, dst_im});
}
#endif

}  // namespace

void pow2_large_row_fwd(double* data, int64_t e, const double* twiddles, void* work, int32_t interleave) {
  row_kernel<double, true>(data, e, twiddles, work, interleave);
}
void pow2_large_row_bwd(double* data, int64_t e, const double* twiddles, void* work, int32_t interleave) {
  row_kernel<double, false>(data, e, twiddles, work, interleave);
}
void pow2_large_row_split_fwd(double* re, double* im, int64_t e, const double* twiddles, void* work) {
  row_split_kernel<double, true>(re, im, e, twiddles, work);
}
void pow2_large_row_split_bwd(double* re, double* im, int64_t e, const double* twiddles, void* work) {
  row_split_kernel<double, false>(re, im, e, twiddles, work);
}
void pow2_large_column_fwd(float* data, int64_t n, const float* twiddles, void* work, int32_t interleave) {
  row_kernel<float, true>(data, n, twiddles, work, interleave);
}
void pow2_large_column_bwd(float* data, int64_t n, const float* twiddles, void* work, int32_t interleave) {
  row_kernel<float, false>(data, n, twiddles, work, interleave);
}
void pow2_large_column_split_fwd(float* re, float* im, int64_t n, const float* twiddles, void* work) {
  row_split_kernel<float, true>(re, im, n, twiddles, work);
}
void pow2_large_column_split_bwd(float* re, float* im, int64_t n, const float* twiddles, void* work) {
  row_split_kernel<float, false>(re, im, n, twiddles, work);
}

void pow2_incache_fwd(const double* in, double* out, int64_t n, const double* twiddles, const int32_t* bitrev,
                      void* work) {
  complex_kernel<double, true>(in, out, n, twiddles, bitrev, work);
}
void pow2_incache_bwd(const double* in, double* out, int64_t n, const double* twiddles, const int32_t* bitrev,
                      void* work) {
  complex_kernel<double, false>(in, out, n, twiddles, bitrev, work);
}
void pow2_incache_split_fwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                            int64_t n, const double* twiddles, const int32_t* bitrev, void* work) {
  split_kernel<double, true>(in_re, in_im, out_re, out_im, n, twiddles, bitrev, work);
}
void pow2_incache_split_bwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                            int64_t n, const double* twiddles, const int32_t* bitrev, void* work) {
  split_kernel<double, false>(in_re, in_im, out_re, out_im, n, twiddles, bitrev, work);
}
void pow2_incache_fwd(const float* in, float* out, int64_t n, const float* twiddles, const int32_t* bitrev,
                      void* work) {
  complex_kernel<float, true>(in, out, n, twiddles, bitrev, work);
}
void pow2_incache_bwd(const float* in, float* out, int64_t n, const float* twiddles, const int32_t* bitrev,
                      void* work) {
  complex_kernel<float, false>(in, out, n, twiddles, bitrev, work);
}
void pow2_incache_split_fwd(const float* in_re, const float* in_im, float* out_re, float* out_im, int64_t n,
                            const float* twiddles, const int32_t* bitrev, void* work) {
  split_kernel<float, true>(in_re, in_im, out_re, out_im, n, twiddles, bitrev, work);
}
void pow2_incache_split_bwd(const float* in_re, const float* in_im, float* out_re, float* out_im, int64_t n,
                            const float* twiddles, const int32_t* bitrev, void* work) {
  split_kernel<float, false>(in_re, in_im, out_re, out_im, n, twiddles, bitrev, work);
}

#if PELX_FAMILY_AVX512
#define PELX_P2_PASSES(T, dir, fwd)                                                                  \
  void pow2_incache_first_pass_##dir(const T* src, T* work, const int32_t* bitrev, int64_t n) {      \
    first_pass<T, fwd>(src, work, bitrev, n);                                                        \
  }                                                                                                  \
  void pow2_incache_split_first_pass_##dir(const T* re, const T* im, T* work, const int32_t* bitrev, \
                                           int64_t n) {                                              \
    split_first_pass<T, fwd>(re, im, work, bitrev, n);                                               \
  }                                                                                                  \
  void pow2_incache_r8_pass_##dir(T* work, const T* tw, int64_t s, int64_t count) {                  \
    middle_pass<T, 8, fwd>(work, tw, s, count);                                                      \
  }                                                                                                  \
  void pow2_incache_r4_pass_##dir(T* work, const T* tw, int64_t s, int64_t count) {                  \
    middle_pass<T, 4, fwd>(work, tw, s, count);                                                      \
  }                                                                                                  \
  void pow2_incache_last_r8_##dir(T* work, T* dst, const T* tw, int64_t s) {                         \
    last_pass<T, 8, fwd>(work, dst, tw, s);                                                          \
  }                                                                                                  \
  void pow2_incache_last_r4_##dir(T* work, T* dst, const T* tw, int64_t s) {                         \
    last_pass<T, 4, fwd>(work, dst, tw, s);                                                          \
  }                                                                                                  \
  void pow2_incache_split_last_r8_##dir(T* work, T* dst_re, T* dst_im, const T* tw, int64_t s) {     \
    split_last_pass<T, 8, fwd>(work, dst_re, dst_im, tw, s);                                         \
  }                                                                                                  \
  void pow2_incache_split_last_r4_##dir(T* work, T* dst_re, T* dst_im, const T* tw, int64_t s) {     \
    split_last_pass<T, 4, fwd>(work, dst_re, dst_im, tw, s);                                         \
  }
PELX_P2_PASSES(double, fwd, true)
PELX_P2_PASSES(double, bwd, false)
PELX_P2_PASSES(float, fwd, true)
PELX_P2_PASSES(float, bwd, false)
#undef PELX_P2_PASSES
#endif

}  // namespace pelx::PELX_LEVEL_NS
