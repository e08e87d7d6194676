// Column passes of the real 2-D stages (one copy per level): the complex
// columns of a two-dimensional real spectrum, each copied into a contiguous
// buffer, transformed there by a 1-D compute of the column node and written
// back. Strides are read through their addresses.
// Per-level header: included by per-level sources only.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// Packed storage. With C = node->chain_next and N2 = C->first_length, complex
// column k (k = 0 .. m-1) is the column whose row-j element is
//   (in[(fi + 2k)*is1 + j*is2], in[(fi + 2k + 1)*is1 + j*is2]);
// it is transformed by transform(v, v, C, work) on a contiguous copy and the
// result goes to (out[(fo + 2k)*os1 + j*os2], out[(fo + 2k + 1)*os1 + j*os2]).
// Strides count reals of the precision; in and out may be the same array.
// With is1 = os1 = 1 the columns are gathered 8 (double) or 16 (single) per
// block into `buffer`, which must then hold that many columns of N2 complex
// values, the remainder in one narrower block; otherwise one column at a
// time. Returns the first non-zero status of the transform, else 0 (also for
// m = 0).
template <class T>
int32_t md_colpass_packed(void* in, void* out, const int64_t* is1, const int64_t* is2, const int64_t* os1,
                          const int64_t* os2, Descriptor* node, DimComputeFn transform, void* buffer,
                          void* work, int64_t fi, int64_t fo, int64_t m);

// Conjugate-even complex storage, backward. Returns 0 at once when
// node->first_length is below 3 or count is below 1. Otherwise column k, for
// k = a .. a+count-1, holds the N2 = node->chain_next->first_length complex
// values in + r*is2 + k*is1 (complex elements); it is copied into `buffer`,
// transformed by transform(buffer, buffer, node->chain_next, work), and row
// r of the result for column a+i is written to the real array `out`:
//  - node->placement not in place: real part at out + r*os2 + (b + 2i)*os1,
//    imaginary part one os1 further (reals);
//  - in place: both parts side by side at out + r*os2 + b*(i+1)*os1 (reals).
// With is1 = os1 = 1 the columns go in blocks of 8 (double) or 16 (single)
// adjacent columns, then halving blocks (`buffer` holds up to that many
// columns of N2 values); otherwise one at a time. A non-zero status of the
// transform ends the pass with that status.
template <class T>
int32_t md_colpass_ce(void* in, void* out, const int64_t* is1, const int64_t* is2, const int64_t* os1,
                      const int64_t* os2, Descriptor* node, DimComputeFn transform, void* buffer, void* work,
                      int64_t a, int64_t b, int64_t count);

}  // namespace pelx::PELX_LEVEL_NS
