// The radix codelets of the small real batch method, as every level sees
// them: straight-line r-point complex DFTs over vectors whose lanes are
// independent transforms (lane t of every vector belongs to transform t).
//
// A point (one complex value of every lane) is two vectors, the lanes' real
// parts at `in_re` and their imaginary parts at `in_im`; point j lies j x
// `in_stride` complex elements of the precision (two scalars) further, and
// the output points likewise from `out_re`, `out_im` with `out_stride`.
// `lane_pairs` = c (1 <= c <= W/2) selects lanes 0 .. 2c-1: only those lanes
// are read and written, every other scalar in memory stays as it was. A
// forward codelet writes split output (the layout of its input) when
// `split_output` is nonzero, else each output point as 2c (real, imaginary)
// pairs in lane order from out_re + k x out_stride, leaving `out_im` alone.
// Backward codelets always write split output. Forward: y_k = sum_j x_j
// exp(-2 pi i jk / r); backward the conjugate roots; neither scales.
// Every codelet reads all its inputs before it stores an output, so
// out = in (same pointers and strides) gives the out-of-place result.
//
// RealRadixCodeletTable: per level and precision, a forward and a backward
// table of 32 slots; slot r (1 .. 16) holds radix r, slot 28 radix 32, the
// others are empty. Slot s is element s - 1.
//
// Level-neutral header (types only).
#pragma once

#include <cstdint>

namespace pelx {

template <class T>
using RealRadixFwd = void (*)(const T* in_re, const T* in_im, int64_t in_stride, T* out_re, T* out_im,
                              int64_t out_stride, int64_t lane_pairs, int32_t split_output);
template <class T>
using RealRadixBwd = void (*)(const T* in_re, const T* in_im, int64_t in_stride, T* out_re, T* out_im,
                              int64_t out_stride, int64_t lane_pairs);

template <class T>
struct RealRadixCodeletTable {
  RealRadixFwd<T> fwd[32];
  RealRadixBwd<T> bwd[32];
};

// The slot of a radix: the radix itself, 28 for radix 32.
constexpr int real_radix_slot(int radix) { return radix == 32 ? 28 : radix; }

}  // namespace pelx
