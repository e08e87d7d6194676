// The four-step method's state and the record of one compute, as the
// method's source and white-box tests see them.
//
// The input of length N = n1 x n2 (n1 <= n2, n1 the largest divisor of N not
// above its square root) is read as n2 rows of n1 elements. Stage one
// transforms every column c (length n2, through committed 1-D
// sub-descriptors), multiplies element k by the twiddle w(k, c), which also
// carries the direction's scale, and stores it transposed as output row c;
// stage two transforms the n2 columns of that n1 x n2 matrix in place
// (length n1), leaving the transform in natural order.
//
// Both stages move columns in groups of one 64-byte row: 4 complex doubles,
// 8 complex floats.
#pragma once

#include <stdint.h>

#include "src/descriptor/descriptor.h"

namespace pelx {

template <class T>
struct FourStepPlan {
  Descriptor* stage1_row_desc;         // n2 a multiple of 4096: one contiguous row, in place
  Descriptor* stage1_col_desc;         // a group of columns read at stride n1, out of place
  Descriptor* stage1_col_tail_desc;    // the last n1 mod group columns
  Descriptor* stage1_block_desc;       // a group gathered into rows of one group, in place
  Descriptor* stage1_block_tail_desc;  // its tail twin
  Descriptor* stage2_desc;             // a group of output columns, in place
  Descriptor* stage2_tail_desc;        // the last n2 mod group columns
  int64_t n;
  int64_t n2;
  int64_t n1;
  int64_t col_block;  // stage-one columns of one thread, whole groups
  T* chirp_fwd;       // n1 + n2 entries cbrt(scale) exp(-i pi (i^2 mod 2N) / N)
  T* chirp_bwd;       // the same with +i and the backward scale
  int32_t threads;    // the thread count before the commit lowered it
};

template <class T>
struct FourStepArgs {
  Descriptor* descriptor;
  T* input;           // offsets applied
  T* output;          // equals input for an in-place call
  const T* twiddles;  // the chirp table of the direction
  int32_t direction;  // 0 forward, 1 backward
};

}  // namespace pelx
