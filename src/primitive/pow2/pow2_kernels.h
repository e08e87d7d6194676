// The engines behind the power-of-two specs (per-level header): the
// quarter-wave sine tables and the table builders, the in-cache kernels, the
// out-of-cache engine and the real-data passes. The specs (pow2_spec.cpp) call them with the
// arguments declared here; what the tables hold is the builders' and the
// kernels' own business.
#pragma once

#include <stdint.h>

#include "src/level/level.h"
#include "src/primitive/codelet_tables.h"
#include "src/primitive/pow2/level_api.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

// The codelets of the power-of-two sizes, indexed by order, are the
// framework codelet tables pow2_codelets_d and pow2_codelets_s
// (codelet_tables.h).

// ---- tables ----

// sin(2*pi*k/1024), k = 0 .. 256 (sine-table order 10), in T (double or
// float).
template <class T>
const T* pow2_sine_table();
template <>
const double* pow2_sine_table<double>();
template <>
const float* pow2_sine_table<float>();
// Quarter-wave sine table of 2^order points (n/4 + 1 values) at dest;
// returns the first 64-byte boundary after it.
double* pow2_build_sine_table(int32_t order, double* dest);
// Bit-reversal table of the in-cache kernel (n/4 + 1 int32); returns the
// first 64-byte boundary after it.
void* pow2_build_bitrev_table(int32_t order, void* dest);
// In-cache twiddle table of the order from a quarter-wave sine table of
// order sine_order >= order; returns the first 64-byte boundary after
// 16 * 2^order bytes.
void* pow2_build_twiddles(int32_t order, const double* sine, int32_t sine_order, void* dest);
// Byte counts of the out-of-cache tables (inside the spec's block), of the
// scratch pow2_build_large_tables needs, and of the work buffer.
// T is the element type (double or float).
template <class T>
void pow2_compute_large_sizes(int32_t order, int64_t* table_bytes, int64_t* scratch_bytes,
                              int64_t* work_bytes);
// Builds the out-of-cache tables at area; sets incache_twiddles,
// level_twiddles (and at the AVX-512 levels level_fft_twiddles) and
// work_size of spec; returns the 64-aligned end.
void* pow2_build_large_tables(Pow2Spec* spec, int32_t order, const double* sine, int32_t sine_order,
                              void* area, void* scratch);
// First real order whose recombination tables take the two-part form (a
// coarse table of 2^(order-11) entries and a fine table of 512); the
// AVX-512 levels keep the one form (n/4 entries) at every order.
inline constexpr int32_t kPow2RealTwoPartOrderD = PELX_FAMILY_AVX512 ? 99 : PELX_LEVEL_IS_SSE42 ? 19 : 17;
// Tables of the forward post pass and of the backward pre pass of the real
// order; each returns the first 64-byte boundary after its table.
void* pow2_build_real_twiddles_fwd(int32_t order, const double* sine, int32_t sine_order, void* dest);
void* pow2_build_real_twiddles_bwd(int32_t order, const double* sine, int32_t sine_order, void* dest);

// ---- kernels (unscaled) ----

void pow2_incache_fwd(const double* in, double* out, int64_t n, const double* twiddles, const int32_t* bitrev,
                      void* work);
void pow2_incache_bwd(const double* in, double* out, int64_t n, const double* twiddles, const int32_t* bitrev,
                      void* work);
void pow2_incache_split_fwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                            int64_t n, const double* twiddles, const int32_t* bitrev, void* work);
void pow2_incache_split_bwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                            int64_t n, const double* twiddles, const int32_t* bitrev, void* work);

// The out-of-cache engine scales by the spec's scale when the direction's
// flag is set.
void pow2_large_fwd(const Pow2Spec* spec, const double* in, double* out, int32_t order, void* work);
void pow2_large_bwd(const Pow2Spec* spec, const double* in, double* out, int32_t order, void* work);
void pow2_large_split_fwd(const Pow2Spec* spec, const double* in_re, const double* in_im, double* out_re,
                          double* out_im, int32_t order, void* work);
void pow2_large_split_bwd(const Pow2Spec* spec, const double* in_re, const double* in_im, double* out_re,
                          double* out_im, int32_t order, void* work);

// Real passes over a half length m (a power of two, m >= 16): the forward
// post pass turns positions 2 .. 2m-1 of the half-length spectrum into
// PERM order (positions 0 and 1 are the caller's); the backward pre pass
// writes positions 2 .. 2m-1 of the half-length input from a PERM spectrum.
void pow2_real_post_fwd(double* data, int64_t m, int32_t step, const double* table);
void pow2_real_pre_bwd(const double* in, double* out, int64_t m, int32_t step, const double* table);

// ---- single precision ----

float* pow2_build_sine_table(int32_t order, float* dest);
// In-cache twiddle table of floats: returns the first 64-byte boundary
// after 8 * 2^order bytes.
void* pow2_build_twiddles(int32_t order, const float* sine, int32_t sine_order, void* dest);
// The bit-reversal table of the order as a list of swap pairs (the
// AVX-512 levels' order-17 path); returns the first 64-byte boundary after it.
void* pow2_build_swap_pairs(int32_t order, void* dest);
void* pow2_build_large_tables(Pow2SpecS* spec, int32_t order, const float* sine, int32_t sine_order,
                              void* area, void* scratch);
// First real order whose recombination tables take the two-part form (a
// coarse table of 2^(order-12) entries and a fine table of 1024).
inline constexpr int32_t kPow2RealTwoPartOrderS = PELX_FAMILY_AVX512 ? 99 : PELX_LEVEL_IS_SSE42 ? 21 : 19;
void* pow2_build_real_twiddles_fwd(int32_t order, const float* sine, int32_t sine_order, void* dest);
void* pow2_build_real_twiddles_bwd(int32_t order, const float* sine, int32_t sine_order, void* dest);

void pow2_incache_fwd(const float* in, float* out, int64_t n, const float* twiddles, const int32_t* bitrev,
                      void* work);
void pow2_incache_bwd(const float* in, float* out, int64_t n, const float* twiddles, const int32_t* bitrev,
                      void* work);
void pow2_incache_split_fwd(const float* in_re, const float* in_im, float* out_re, float* out_im, int64_t n,
                            const float* twiddles, const int32_t* bitrev, void* work);
void pow2_incache_split_bwd(const float* in_re, const float* in_im, float* out_re, float* out_im, int64_t n,
                            const float* twiddles, const int32_t* bitrev, void* work);
void pow2_large_fwd(const Pow2SpecS* spec, const float* in, float* out, int32_t order, void* work);
void pow2_large_bwd(const Pow2SpecS* spec, const float* in, float* out, int32_t order, void* work);
void pow2_large_split_fwd(const Pow2SpecS* spec, const float* in_re, const float* in_im, float* out_re,
                          float* out_im, int32_t order, void* work);
void pow2_large_split_bwd(const Pow2SpecS* spec, const float* in_re, const float* in_im, float* out_re,
                          float* out_im, int32_t order, void* work);

#if PELX_FAMILY_AVX512
// ---- block kernels of the out-of-cache transforms (AVX-512 levels) ----

// n = 2^m complex values already in bit-reversed order (double 32 to 2^16,
// single 64 to 2^17), transformed in place into natural order with the
// in-cache twiddle table of order m, unscaled: the leaf rows and gathered
// columns of the out-of-cache drivers, and in single precision the order-17
// path after its bit reversal. The complex kernels work in data when it is
// 64-byte aligned or work is null, else in work (16 n bytes double, 8 n
// single, 64-byte aligned); the split kernels always work in work.
void pow2_block_fwd(double* data, int64_t n, const double* twiddles, void* work);
void pow2_block_bwd(double* data, int64_t n, const double* twiddles, void* work);
void pow2_block_split_fwd(double* re, double* im, int64_t n, const double* twiddles, void* work);
void pow2_block_split_bwd(double* re, double* im, int64_t n, const double* twiddles, void* work);
void pow2_large_first_pass(float* data, int64_t n, const float* twiddles, void* work);
void pow2_large_first_pass_bwd(float* data, int64_t n, const float* twiddles, void* work);
void pow2_large_first_pass_split(float* re, float* im, int64_t n, const float* twiddles, void* work);
void pow2_large_first_pass_split_bwd(float* re, float* im, int64_t n, const float* twiddles, void* work);
#endif

void pow2_real_post_fwd(float* data, int64_t m, int32_t step, const float* table);
void pow2_real_pre_bwd(const float* in, float* out, int64_t m, int32_t step, const float* table);

int32_t prim_conj_c(const float* src, float* dst, int32_t len);

// ---- row kernels of the out-of-cache transforms ----

// One row of e (n) values already in bit-reversed order, transformed in
// place by the in-cache engine's stages (the tables are the in-cache
// twiddle tables of the row's order, e from 16 (128 at the AVX-512 levels,
// whose kernels start there) to 2^18): the same bits as
// the in-cache kernel of the same level gives for the row in natural order.
// The complex rows work in data when it is aligned to the level's vector
// width and in work (16 e bytes double, 8 n bytes single, vector-aligned)
// otherwise; interleave 1 leaves the row interleaved, any other value in
// the blocked split layout (blocks of one vector's width of real parts,
// then as many imaginary parts). The split rows always work in work and
// leave their two arrays in natural order.
void pow2_large_row_fwd(double* data, int64_t e, const double* twiddles, void* work, int32_t interleave);
void pow2_large_row_bwd(double* data, int64_t e, const double* twiddles, void* work, int32_t interleave);
void pow2_large_row_split_fwd(double* re, double* im, int64_t e, const double* twiddles, void* work);
void pow2_large_row_split_bwd(double* re, double* im, int64_t e, const double* twiddles, void* work);
void pow2_large_column_fwd(float* data, int64_t n, const float* twiddles, void* work, int32_t interleave);
void pow2_large_column_bwd(float* data, int64_t n, const float* twiddles, void* work, int32_t interleave);
void pow2_large_column_split_fwd(float* re, float* im, int64_t n, const float* twiddles, void* work);
void pow2_large_column_split_bwd(float* re, float* im, int64_t n, const float* twiddles, void* work);

#if PELX_FAMILY_AVX512
// ---- passes of the AVX-512 in-cache engine ----

// The in-cache transform pass by pass (both precisions, overloads on the
// element type), for the out-of-cache block drivers. The work area holds the
// values in blocks of one vector's width of real parts, then as many
// imaginary parts (8 doubles, 16 floats); no array needs more than the
// element's alignment.
//   first pass: the first stage (radix 8 double, 16 single) of n values read
//     in bit-reversed order from src (interleaved) or re and im (split),
//     through the bit-reversal table of the order, into work; src may be
//     work (complex only);
//   r8 and r4 passes: count groups of R s values, legs s apart (s a multiple
//     of the block width), each leg but the first times its twiddle from
//     tw, the stage's section of the in-cache twiddle table; in place;
//   last passes: one group of R s values from work into dst interleaved (dst
//     may be work) or into dst_re and dst_im, in natural order.
#define PELX_P2_PASS_DECLS(T, dir)                                                                   \
  void pow2_incache_first_pass_##dir(const T* src, T* work, const int32_t* bitrev, int64_t n);       \
  void pow2_incache_split_first_pass_##dir(const T* re, const T* im, T* work, const int32_t* bitrev, \
                                           int64_t n);                                               \
  void pow2_incache_r8_pass_##dir(T* work, const T* tw, int64_t s, int64_t count);                   \
  void pow2_incache_r4_pass_##dir(T* work, const T* tw, int64_t s, int64_t count);                   \
  void pow2_incache_last_r8_##dir(T* work, T* dst, const T* tw, int64_t s);                          \
  void pow2_incache_last_r4_##dir(T* work, T* dst, const T* tw, int64_t s);                          \
  void pow2_incache_split_last_r8_##dir(T* work, T* dst_re, T* dst_im, const T* tw, int64_t s);      \
  void pow2_incache_split_last_r4_##dir(T* work, T* dst_re, T* dst_im, const T* tw, int64_t s);
PELX_P2_PASS_DECLS(double, fwd)
PELX_P2_PASS_DECLS(double, bwd)
PELX_P2_PASS_DECLS(float, fwd)
PELX_P2_PASS_DECLS(float, bwd)
#undef PELX_P2_PASS_DECLS
#endif

// ---- bit reversal and block movement ----

// The split-form swap-pair list (128-bit and 256-bit levels): the block
// offsets of 2^(order-2b) tiles of 2^b x 2^b elements, then the list over
// 2b - 2 bits; returns the first 64-byte boundary after it. The two-argument
// pow2_build_swap_pairs above is the whole form (a list over order - 2 bits).
void* pow2_build_swap_pairs(int32_t order, int32_t b, void* dest);

// Bit-reversal permutations of n elements of 4 (e4), 8 (e8, e8_d) or 16
// (e16) bytes: element i goes to rev(i). The 128-bit and 256-bit levels read
// the bit-reversal table of order log2(n) (n = 8 or n >= 16); the AVX-512
// levels the whole-form swap-pair list of that order.
void pow2_bitrev_inplace_e4(void* data, int32_t n, const int32_t* table);
void pow2_bitrev_inplace_e8(void* data, int32_t n, const int32_t* table);
void pow2_bitrev_inplace_e16(void* data, int32_t n, const int32_t* table);
void pow2_bitrev_copy_e4(const void* src, void* dst, int32_t n, const int32_t* table);
void pow2_bitrev_copy_e8(const void* src, void* dst, int32_t n, const int32_t* table);
void pow2_bitrev_copy_e16(const void* src, void* dst, int32_t n, const int32_t* table);
#if !PELX_FAMILY_AVX512
void pow2_bitrev_inplace_e8_d(void* data, int32_t n, const int32_t* table);
void pow2_bitrev_copy_e8_d(const void* src, void* dst, int32_t n, const int32_t* table);
// Reversal inside a gathered tile of n = 2^(2b) elements, by the list part
// of a split-form swap-pair list (over 2b - 2 bits).
void pow2_bitrev_tile_e4(void* data, int32_t n, const int32_t* list);
void pow2_bitrev_tile_e8(void* data, int32_t n, const int32_t* list);
void pow2_bitrev_tile_e16(void* data, int32_t n, const int32_t* list);
void pow2_bitrev_tile_e8_d(void* data, int32_t n, const int32_t* list);
// Exchange-list reversals over a swap-pair list of log2(n) - 2 bits.
void pow2_bitrev_swap_inplace_e4(void* data, int32_t n, const int32_t* list);
void pow2_bitrev_swap_inplace_e8(void* data, int32_t n, const int32_t* list);
void pow2_bitrev_swap_copy_e4(const void* src, void* dst, int32_t n, const int32_t* list);
void pow2_bitrev_swap_copy_e8(const void* src, void* dst, int32_t n, const int32_t* list);

// Block movement of the out-of-cache engines: R rows of L elements (16
// bytes double, 8 bytes single), rows S elements apart in the data, back to
// back in the buffer. The scatter with interleave != 0 turns the split
// groups of the buffer into interleaved complex values; the split forms
// gather from and scatter to the two arrays of split data, counting reals.
void pow2_gather_block(const double* data, double* buffer, int32_t S, int32_t R, int32_t L);
void pow2_gather_block(const float* data, float* buffer, int32_t S, int32_t R, int32_t L);
void pow2_scatter_block(double* data, const double* buffer, int32_t S, int32_t R, int32_t L,
                        int32_t interleave);
void pow2_scatter_block(float* data, const float* buffer, int32_t S, int32_t R, int32_t L,
                        int32_t interleave);
void pow2_gather_block_split(const double* re, const double* im, double* buffer, int32_t S, int32_t R,
                             int32_t L);
void pow2_gather_block_split(const float* re, const float* im, float* buffer, int32_t S, int32_t R,
                             int32_t L);
void pow2_scatter_block_split(double* re, double* im, const double* buffer, int32_t S, int32_t R, int32_t L);
void pow2_scatter_block_split(float* re, float* im, const float* buffer, int32_t S, int32_t R, int32_t L);
#endif

#if PELX_FAMILY_SSE
// CPUID leaf-2 cache descriptors and their sizes: two-byte entries
// {descriptor, code}, size (code >> 4) << ((code & 15) + 18) bytes, largest
// first, ended by a 0 descriptor.
extern const uint8_t pow2_cache_descriptor_table[];
#endif

// ---- a service of the Bluestein set-up ----

// dst[i] = conj(src[i]) over len complex doubles; -8 for a null pointer, -6
// for len <= 0.
int32_t prim_conj_c(const double* src, double* dst, int32_t len);

}  // namespace pelx::PELX_LEVEL_NS
