// The column passes of the out-of-cache power-of-two transforms, declared
// once for every level that has them (the level_api.h pattern): the drivers
// of a level call its own copies, and level-neutral white-box tests reach
// pelx::l5::pow2_column_pass_r4_fwd and the like. The definitions include
// this header, so a definition whose signature drifts fails to build or
// leaves the declaration here undefined.
//
// Blocked split layout: v consecutive complex elements are stored as their v
// real parts followed by their v imaginary parts, v being the level's vector
// width in elements (double: 2 at the 128-bit levels, 4 at AVX and AVX2;
// single: 4 and 8). Column blocks and their twiddle runs both use it.
#pragma once

#include <cstdint>

#include "src/level/levels.h"

namespace pelx {

// One pass of the schedule of a gathered column block of 2^s rows of f
// columns: radix (4 or 8), span l and group count h (h * radix * l = 2^s * f)
// and the offset, in complex entries, of the pass's twiddle run from the
// start of the block's runs.
struct Pow2ColumnStep {
  int32_t radix;
  int32_t span;
  int32_t groups;
  int64_t offset;
};
// The most passes a schedule has (2^s rows with s <= 16).
inline constexpr int32_t kPow2ColumnMaxSteps = 8;

}  // namespace pelx

// The radix-4 and radix-8 column passes of one precision (levels 0-5). Each
// pass works in place on the first h * r * l elements of `block`: h groups of
// r rows of l elements; `spare` is never touched. It multiplies the rows by
// the twiddle run at `twiddles` (forward roots in the blocked split layout:
// per vector of positions, the r - 1 powers; radix 4 with h = 1: the first
// l/2 positions and powers 1 and 2 only) and does a 4- or 8-point DFT of each
// position across the rows, whose inputs stand in bit-reversed order. The run
// is 3l complex entries (radix 4), l (radix 4, h = 1) or 7l (radix 8). h <= 0
// or l <= 0 reads and writes nothing.
//
// pow2_column_schedule writes the passes of a block of 2^s rows of f columns
// (radix 4 where 2, 4 or 6 row bits are left, radix 8 otherwise; the spans
// start at f) to steps (at most kPow2ColumnMaxSteps), the complex entries of
// the block's twiddle runs to *entries, and returns the number of passes; 0
// for an s outside 2 .. 16. pow2_column_block_fwd / _bwd run that schedule
// on a gathered block and return the twiddle cursor after its runs.
#define PELX_DECLARE_POW2_COLUMN_PASSES(T)                                                   \
  void pow2_column_pass_r4_fwd(T* block, T* spare, int32_t l, int32_t h, const T* twiddles); \
  void pow2_column_pass_r4_bwd(T* block, T* spare, int32_t l, int32_t h, const T* twiddles); \
  void pow2_column_pass_r8_fwd(T* block, T* spare, int32_t l, int32_t h, const T* twiddles); \
  void pow2_column_pass_r8_bwd(T* block, T* spare, int32_t l, int32_t h, const T* twiddles); \
  const T* pow2_column_block_fwd(T* block, int32_t s, int32_t f, const T* twiddles);         \
  const T* pow2_column_block_bwd(T* block, int32_t s, int32_t f, const T* twiddles);

#define PELX_DECLARE_POW2_COLUMNS(code)                                                          \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                   \
    PELX_DECLARE_POW2_COLUMN_PASSES(double)                                                      \
    PELX_DECLARE_POW2_COLUMN_PASSES(float)                                                       \
    int32_t pow2_column_schedule(int32_t s, int32_t f, Pow2ColumnStep* steps, int64_t* entries); \
  }

// The four-column gathers and scatters of the 512-bit levels
// (pow2_column_groups.cpp): the data are 2^s = R rows (a multiple of 4) of C
// complex elements, interleaved at data or split into re and im, starting at
// column 4g; a call moves `groups` adjacent groups of four columns, group j
// starting at column 4(g + j) with its column vectors at columns + 8 j R and
// its multipliers 8 j R entries on. The gather multiplies element
// (k, 4g + c) by multiplier entry 4k + c (forward; its conjugate backward)
// and writes it as element k of column vector c at columns + 2 c R (64-byte
// aligned), interleaved; the scatter copies element k of column vector c
// back to (k, 4g + c); the exchange does the scatter of its groups and the
// gather of as many groups after them (their multipliers at `multipliers`)
// in one sweep, leaving those groups' column vectors in place of its own.
#define PELX_DECLARE_POW2_COLUMN_GROUPS_PREC(T)                                                          \
  void pow2_column_gather4_fwd(const T* data, T* columns, int64_t C, int32_t R, int32_t groups,          \
                               const T* multipliers);                                                    \
  void pow2_column_gather4_bwd(const T* data, T* columns, int64_t C, int32_t R, int32_t groups,          \
                               const T* multipliers);                                                    \
  void pow2_column_gather4_split_fwd(const T* re, const T* im, T* columns, int64_t C, int32_t R,         \
                                     int32_t groups, const T* multipliers);                              \
  void pow2_column_gather4_split_bwd(const T* re, const T* im, T* columns, int64_t C, int32_t R,         \
                                     int32_t groups, const T* multipliers);                              \
  void pow2_column_scatter4(T* data, const T* columns, int64_t C, int32_t R, int32_t groups);            \
  void pow2_column_scatter4_split(T* re, T* im, const T* columns, int64_t C, int32_t R, int32_t groups); \
  void pow2_column_exchange4_fwd(T* data, T* columns, int64_t C, int32_t R, int32_t groups,              \
                                 const T* multipliers);                                                  \
  void pow2_column_exchange4_bwd(T* data, T* columns, int64_t C, int32_t R, int32_t groups,              \
                                 const T* multipliers);                                                  \
  void pow2_column_exchange4_split_fwd(T* re, T* im, T* columns, int64_t C, int32_t R, int32_t groups,   \
                                       const T* multipliers);                                            \
  void pow2_column_exchange4_split_bwd(T* re, T* im, T* columns, int64_t C, int32_t R, int32_t groups,   \
                                       const T* multipliers);
#define PELX_DECLARE_POW2_COLUMN_GROUPS(code)    \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {   \
    PELX_DECLARE_POW2_COLUMN_GROUPS_PREC(double) \
    PELX_DECLARE_POW2_COLUMN_GROUPS_PREC(float)  \
  }
PELX_DECLARE_POW2_COLUMN_GROUPS(6)
PELX_DECLARE_POW2_COLUMN_GROUPS(7)
#undef PELX_DECLARE_POW2_COLUMN_GROUPS
#undef PELX_DECLARE_POW2_COLUMN_GROUPS_PREC

// The radix-2 combine passes of one precision: the array of len elements
// (interleaved, or split into re and im) holds len/span sub-blocks of span
// elements, each transformed in natural order; the passes run the remaining
// radix-2 decimation-in-time stages of spans span, 2 span, ..., len/2 in
// place, forward when forward > 0, else backward. tw holds the len/4 forward
// roots exp(-2 pi i k/len), interleaved. The positions of a half span go in
// runs of chunk/2 (chunk a multiple of 4), each run over every group of the
// stage before the next; chunk > span or len < 2 span changes nothing.
#define PELX_DECLARE_POW2_RADIX2(code, T)                                                                   \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                              \
    void pow2_column_passes_r2(T* data, int32_t len, int32_t span, const T* tw, int32_t forward,            \
                               int32_t chunk);                                                              \
    void pow2_column_passes_r2_split(T* re, T* im, int32_t len, int32_t span, const T* tw, int32_t forward, \
                                     int32_t chunk);                                                        \
  }
#define PELX_DECLARE_POW2_RADIX2_BOTH(code) \
  PELX_DECLARE_POW2_RADIX2(code, double)    \
  PELX_DECLARE_POW2_RADIX2(code, float)

PELX_DECLARE_POW2_COLUMNS(0)
PELX_DECLARE_POW2_COLUMNS(2)
PELX_DECLARE_POW2_COLUMNS(3)
PELX_DECLARE_POW2_COLUMNS(4)
PELX_DECLARE_POW2_COLUMNS(5)
// Single precision at every level; double at every level but the many-core
// one, whose out-of-cache double transforms are another engine's.
PELX_DECLARE_POW2_RADIX2_BOTH(0)
PELX_DECLARE_POW2_RADIX2_BOTH(2)
PELX_DECLARE_POW2_RADIX2_BOTH(3)
PELX_DECLARE_POW2_RADIX2_BOTH(4)
PELX_DECLARE_POW2_RADIX2_BOTH(5)
PELX_DECLARE_POW2_RADIX2(6, float)
PELX_DECLARE_POW2_RADIX2_BOTH(7)

#undef PELX_DECLARE_POW2_RADIX2_BOTH
#undef PELX_DECLARE_POW2_RADIX2
#undef PELX_DECLARE_POW2_COLUMNS
#undef PELX_DECLARE_POW2_COLUMN_PASSES
