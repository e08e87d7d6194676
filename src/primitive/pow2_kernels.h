// The engines behind the double-precision power-of-two specs (per-level
// header): the codelet table of orders 0 to 6, the quarter-wave sine tables
// and the table builders, the in-cache kernels, the out-of-cache engine and
// the real-data passes. The specs (pow2_spec.cpp) call them with the
// arguments declared here; what the tables hold is the builders' and the
// kernels' own business.
#pragma once

#include <stdint.h>

#include "src/primitive/prim_spec.h"
#include "src/simd/level.h"

namespace pelx::PELX_LEVEL_NS {

// ---- codelets of the power-of-two sizes, indexed by order ----

struct Pow2CodeletTableD {
  CodeletCScaled c_fwd_scaled[7];
  CodeletC c_fwd[7];
  CodeletCScaled c_bwd_scaled[7];
  CodeletC c_bwd[7];
  CodeletSplitScaled split_fwd_scaled[7];
  CodeletSplit split_fwd[7];
  CodeletSplitScaled split_bwd_scaled[7];
  CodeletSplit split_bwd[7];
  CodeletRScaled r_fwd_scaled[6];
  CodeletR r_fwd[6];
  CodeletRScaled r_bwd_scaled[6];
  CodeletR r_bwd[6];
};
extern const Pow2CodeletTableD pow2_codelets_d;

// ---- tables ----

// sin(2*pi*k/1024), k = 0 .. 256 (sine-table order 10).
const double* pow2_sine_table_d();
// Quarter-wave sine table of 2^order points (n/4 + 1 values) at dest;
// returns the first 64-byte boundary after it.
double* pow2_build_sine_table_d(int32_t order, double* dest);
// Bit-reversal table of the in-cache kernel (n/4 + 1 int32); returns the
// first 64-byte boundary after it.
void* pow2_build_bitrev_table(int32_t order, void* dest);
// In-cache twiddle table of the order from a quarter-wave sine table of
// order sine_order >= order; returns the first 64-byte boundary after
// 16 * 2^order bytes.
void* pow2_build_twiddles(int32_t order, const double* sine, int32_t sine_order, void* dest);
// Byte counts of the out-of-cache tables (inside the spec's block), of the
// scratch pow2_build_large_tables needs, and of the work buffer.
void pow2_compute_large_sizes(int32_t order, int64_t* table_bytes, int64_t* scratch_bytes, int64_t* work_bytes);
// Builds the out-of-cache tables at area; sets incache_twiddles,
// level_twiddles and work_size of spec; returns the 64-aligned end.
void* pow2_build_large_tables(Pow2Spec* spec, int32_t order, const double* sine, int32_t sine_order, void* area,
                              void* scratch);
// First real order whose recombination tables take the two-part form (a
// coarse table of 2^(order-11) entries and a fine table of 512); the
// AVX-512 levels keep the one form (n/4 entries) at every order.
inline constexpr int32_t kPow2RealTwoPartOrderD = PELX_LEVEL >= 6 ? 99 : PELX_LEVEL == 3 ? 19 : 17;
// Tables of the forward post pass and of the backward pre pass of the real
// order; each returns the first 64-byte boundary after its table.
void* pow2_build_real_twiddles_fwd(int32_t order, const double* sine, int32_t sine_order, void* dest);
void* pow2_build_real_twiddles_bwd(int32_t order, const double* sine, int32_t sine_order, void* dest);

// ---- kernels (unscaled) ----

void pow2_incache_fwd_d(const double* in, double* out, int64_t n, const double* twiddles, const int32_t* bitrev,
                        void* work);
void pow2_incache_bwd_d(const double* in, double* out, int64_t n, const double* twiddles, const int32_t* bitrev,
                        void* work);
void pow2_incache_split_fwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im, int64_t n,
                              const double* twiddles, const int32_t* bitrev, void* work);
void pow2_incache_split_bwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im, int64_t n,
                              const double* twiddles, const int32_t* bitrev, void* work);

// The out-of-cache engine scales by the spec's scale when the direction's
// flag is set.
void pow2_large_fwd_d(const Pow2Spec* spec, const double* in, double* out, int32_t order, void* work);
void pow2_large_bwd_d(const Pow2Spec* spec, const double* in, double* out, int32_t order, void* work);
void pow2_large_split_fwd_d(const Pow2Spec* spec, const double* in_re, const double* in_im, double* out_re,
                            double* out_im, int32_t order, void* work);
void pow2_large_split_bwd_d(const Pow2Spec* spec, const double* in_re, const double* in_im, double* out_re,
                            double* out_im, int32_t order, void* work);

// Real passes over a half length m (a power of two, m >= 16): the forward
// post pass turns positions 2 .. 2m-1 of the half-length spectrum into
// PERM order (positions 0 and 1 are the caller's); the backward pre pass
// writes positions 2 .. 2m-1 of the half-length input from a PERM spectrum.
void pow2_real_post_fwd_d(double* data, int64_t m, int32_t step, const double* table);
void pow2_real_pre_bwd_d(const double* in, double* out, int64_t m, int32_t step, const double* table);

// ---- a service of the Bluestein set-up ----

// dst[i] = conj(src[i]) over len complex doubles; -8 for a null pointer, -6
// for len <= 0.
int32_t prim_conj_c_d(const double* src, double* dst, int32_t len);

}  // namespace pelx::PELX_LEVEL_NS
