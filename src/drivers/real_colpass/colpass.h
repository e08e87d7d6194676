// Column passes of the real 2-D stages (one copy per level): the complex
// columns of a two-dimensional real spectrum, each copied into a contiguous
// vector of a column buffer, transformed there in place by a 1-D compute of
// the column node, transform(v, v, column node, work), and written back.
//
// How the data flow. With unit element strides on both sides the columns of
// a block are adjacent pairs of every row: a block gather transposes w
// columns of m rows into w buffer vectors of m complex values (vector j at
// complex element j*m of the buffer), the w computes run in column order,
// and a block scatter transposes the vectors back. Blocks are 8 columns wide
// in double and 16 in single precision; the columns after the last whole
// block form narrower blocks. Any other element stride goes one column at a
// time through buffer vector 0. A block (or column) is read completely
// before any of it is written, and blocks go left to right over disjoint
// columns, so a pass may write over its own input. The first non-zero status
// of a compute ends a pass with that status: its block or column is not
// written back, the ones before it are.
//
// Every copy moves values as raw bits (NaN payloads and -0 survive), every
// position is a signed 64-bit product, and nothing outside the named values
// is read or written. The passes allocate nothing: the caller owns the
// buffer (16-byte aligned, room for one block) and hands `work` on to every
// compute.
//
// Per-level header: included by per-level sources only.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// ---- the passes ----

// Packed storage (CCS, PACK, PERM). n = node->first_length (the row
// length), the column node is node->chain_next, m its first_length. Pair p
// (p < pair_count) is read from the input reals
//   in[(in_first + 2p)*in_es + r*in_rs], one in_es further (row r < m)
// and, transformed, written to the same positions of out with out_first,
// out_es and out_rs. Strides count reals of the precision. Returns 0 at once
// when n <= 2 or pair_count <= 0.
int32_t md_colpass_packed_d(const double* in, double* out, const int64_t* in_es, const int64_t* in_rs,
                            const int64_t* out_es, const int64_t* out_rs, Descriptor* node,
                            DimComputeFn column_compute, double* buffer, void* work, int64_t in_first,
                            int64_t out_first, int64_t pair_count);
int32_t md_colpass_packed_s(const float* in, float* out, const int64_t* in_es, const int64_t* in_rs,
                            const int64_t* out_es, const int64_t* out_rs, Descriptor* node,
                            DimComputeFn column_compute, float* buffer, void* work, int64_t in_first,
                            int64_t out_first, int64_t pair_count);

// Conjugate-even complex storage, backward. Returns 0 at once when
// node->first_length <= 2 or count <= 0. Column i (i < count) is input
// column first + i: the m complex values in + (first + i)*in_es + r*in_rs
// (complex elements, r < m). Row r of its transform goes to the real array
// out (strides in reals):
//  - unit path (in_es = out_es = 1): real part at out + lead + 2i + r*out_rs,
//    the imaginary part next to it;
//  - otherwise, node->placement not in place: real part at
//    out + (lead + 2i)*out_es + r*out_rs, imaginary part out_es further;
//  - otherwise, in place: both parts side by side at
//    out + (i + 1)*lead*out_es + r*out_rs.
// The stages pass lead*out_es = 2 in place, where the three agree.
int32_t md_colpass_ce_d(const double* in, double* out, const int64_t* in_es, const int64_t* in_rs,
                        const int64_t* out_es, const int64_t* out_rs, Descriptor* node,
                        DimComputeFn column_compute, double* buffer, void* work, int64_t first, int64_t lead,
                        int64_t count);
int32_t md_colpass_ce_s(const float* in, float* out, const int64_t* in_es, const int64_t* in_rs,
                        const int64_t* out_es, const int64_t* out_rs, Descriptor* node,
                        DimComputeFn column_compute, float* buffer, void* work, int64_t first, int64_t lead,
                        int64_t count);

// ---- the block kernels ----

// W adjacent columns of pairs: row r of column j is the pair of reals
// block[r*S + 2j], block[r*S + 2j + 1] (S = *stride, reals); buffer vector j
// holds it as its element r, the pair buffer[2*(j*n + r)], one further
// (n = *n rows). The gather fills the buffer, the scatter the rows; n <= 0
// copies nothing. W: 1 to 8 (double), 1 to 16 (float).
template <class T, int W>
void md_colpass_gather(const T* block, const int64_t* stride, const int64_t* n, T* buffer);
template <class T, int W>
void md_colpass_scatter(T* block, const int64_t* stride, const int64_t* n, const T* buffer);

// The kernels by the names the passes call them: the packed pass's blocks
// of 5 to 8 pairs (double) and 16 (single), the conjugate-even passes'
// scatters (strides in reals) and their gathers of complex columns (strides
// in complex elements; the u-gathers take sources on any 4-byte boundary).
void md_colpass_gather5_d(const double* block, const int64_t* stride, const int64_t* n, double* buffer);
void md_colpass_gather6_d(const double* block, const int64_t* stride, const int64_t* n, double* buffer);
void md_colpass_gather7_d(const double* block, const int64_t* stride, const int64_t* n, double* buffer);
void md_colpass_gather8_d(const double* block, const int64_t* stride, const int64_t* n, double* buffer);
void md_colpass_scatter1_d(double* block, const int64_t* stride, const int64_t* n, const double* buffer);
void md_colpass_scatter2_d(double* block, const int64_t* stride, const int64_t* n, const double* buffer);
void md_colpass_scatter4_d(double* block, const int64_t* stride, const int64_t* n, const double* buffer);
void md_colpass_scatter5_d(double* block, const int64_t* stride, const int64_t* n, const double* buffer);
void md_colpass_scatter6_d(double* block, const int64_t* stride, const int64_t* n, const double* buffer);
void md_colpass_scatter7_d(double* block, const int64_t* stride, const int64_t* n, const double* buffer);
void md_colpass_scatter8_d(double* block, const int64_t* stride, const int64_t* n, const double* buffer);
void md_colpass_ce_gather2_d(const double* block, const int64_t* stride, const int64_t* n, double* buffer);
void md_colpass_gather16_s(const float* block, const int64_t* stride, const int64_t* n, float* buffer);
void md_colpass_scatter8_s(float* block, const int64_t* stride, const int64_t* n, const float* buffer);
void md_colpass_scatter16_s(float* block, const int64_t* stride, const int64_t* n, const float* buffer);
void md_colpass_ce_gather16u_s(const float* block, const int64_t* stride, const int64_t* n, float* buffer);
void md_colpass_ce_gather8u_s(const float* block, const int64_t* stride, const int64_t* n, float* buffer);
void md_colpass_ce_gather4_s(const float* block, const int64_t* stride, const int64_t* n, float* buffer);
void md_colpass_ce_gather2_s(const float* block, const int64_t* stride, const int64_t* n, float* buffer);
void md_colpass_ce_scatter4_s(float* block, const int64_t* stride, const int64_t* n, const float* buffer);
void md_colpass_ce_scatter2_s(float* block, const int64_t* stride, const int64_t* n, const float* buffer);
void md_colpass_ce_scatter1_s(float* block, const int64_t* stride, const int64_t* n, const float* buffer);

// *n complex values from source + k*(*source_stride) to destination +
// k*(*destination_stride), k < *n, strides in complex elements (16 bytes for
// _d, 8 for _s; element 0 at the given address, so a negative stride walks
// down from it). Nothing is copied when *n <= 0 or a stride is 0.
void md_copy_complex_strided_d(const int64_t* n, const double* source, const int64_t* source_stride,
                               double* destination, const int64_t* destination_stride);
void md_copy_complex_strided_s(const int64_t* n, const float* source, const int64_t* source_stride,
                               float* destination, const int64_t* destination_stride);

// ---- one column of the strided path ----

// Column gather: buffer pair r = (src[r*row_stride], src[r*row_stride +
// element_stride]), r < m; the scatter is the reverse. Strides in reals.
// The many-core AVX-512 level gathers several rows per instruction with
// 32-bit element indices, when md_colpass_gathers_fit allows it, and row by
// row otherwise.
template <class T>
void md_colpass_column_gather(const T* src, int64_t row_stride, int64_t element_stride, int64_t m, T* buffer);
template <class T>
void md_colpass_column_scatter(T* dst, int64_t row_stride, int64_t element_stride, int64_t m,
                               const T* buffer);

// True when every index r*row_stride + p*element_stride (r < rows, p = 0 or
// 1) is a signed 32-bit number: the condition for a vector gather of `rows`
// rows of pairs with 32-bit indices.
bool md_colpass_gathers_fit(int64_t row_stride, int64_t element_stride, int64_t rows);

}  // namespace pelx::PELX_LEVEL_NS
