// The level side of the in-cache kernel tests, compiled once per level like
// the library's own per-level sources: it builds the tables of an order as
// the power-of-two specs do (bit-reversal table, then the twiddles from the
// static quarter-wave sine table of 1024 points up to order 10 and from a
// sine table of the order's own length above) and calls the level's
// kernels. Deliberately free of GoogleTest and of the C++ library templates:
// a per-level object may only define symbols of its own level namespace.
#include "tests/primitive/pow2/pow2_incache_checks.h"

#include <stdint.h>

#include "src/primitive/pow2/pow2_kernels.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

int64_t round64(int64_t bytes) { return (bytes + 63) / 64 * 64; }

// The three parts of the table area, in this order.
struct TableLayout {
  int64_t sine;    // the sine table of orders above 10, else 0
  int64_t bitrev;  // n/4 + 1 entries
  int64_t twiddles;
};

TableLayout layout_of(int32_t order, int32_t single) {
  const int64_t n = int64_t{1} << order;
  const int64_t elem = single != 0 ? 4 : 8;
  TableLayout t;
  t.sine = order > 10 ? round64(elem * (n / 4 + 1)) : 0;
  t.bitrev = round64(4 * (n / 4 + 1));
  // n complex values of the precision, and one spare.
  t.twiddles = round64(2 * elem * (n + 1));
  return t;
}

}  // namespace

int64_t pow2_incache_check_table_bytes(int32_t order, int32_t single) {
  const TableLayout t = layout_of(order, single);
  return t.sine + t.bitrev + t.twiddles;
}

int32_t pow2_incache_check_build(int32_t order, int32_t single, void* area, const void** twiddles,
                                 const int32_t** bitrev) {
  const TableLayout t = layout_of(order, single);
  unsigned char* const base = static_cast<unsigned char*>(area);
  unsigned char* const end = base + t.sine + t.bitrev + t.twiddles;
  unsigned char* const table = base + t.sine;
  unsigned char* tw = nullptr;
  if (single != 0) {
    const float* sine = pow2_sine_table<float>();
    int32_t sine_order = 10;
    if (order > 10) {
      pow2_build_sine_table(order, reinterpret_cast<float*>(base));
      sine = reinterpret_cast<const float*>(base);
      sine_order = order;
    }
    tw = static_cast<unsigned char*>(pow2_build_bitrev_table(order, table));
    if (tw < table || tw + t.twiddles > end) return -1;
    pow2_build_twiddles(order, sine, sine_order, tw);
  } else {
    const double* sine = pow2_sine_table<double>();
    int32_t sine_order = 10;
    if (order > 10) {
      pow2_build_sine_table(order, reinterpret_cast<double*>(base));
      sine = reinterpret_cast<const double*>(base);
      sine_order = order;
    }
    tw = static_cast<unsigned char*>(pow2_build_bitrev_table(order, table));
    if (tw < table || tw + t.twiddles > end) return -1;
    pow2_build_twiddles(order, sine, sine_order, tw);
  }
  *twiddles = tw;
  *bitrev = reinterpret_cast<const int32_t*>(table);
  return 0;
}

void pow2_incache_check_run(int32_t family, int32_t forward, const void* src_re, const void* src_im,
                            void* dst_re, void* dst_im, int64_t n, const void* twiddles,
                            const int32_t* bitrev, void* work) {
  // One name serves both precisions: each case names its kernels' type.
  using ComplexD = void (*)(const double*, double*, int64_t, const double*, const int32_t*, void*);
  using SplitD =
      void (*)(const double*, const double*, double*, double*, int64_t, const double*, const int32_t*, void*);
  using ComplexS = void (*)(const float*, float*, int64_t, const float*, const int32_t*, void*);
  using SplitS =
      void (*)(const float*, const float*, float*, float*, int64_t, const float*, const int32_t*, void*);
  switch (family) {
    case kPow2IncacheComplexD:
      (forward != 0 ? static_cast<ComplexD>(pow2_incache_fwd) : static_cast<ComplexD>(pow2_incache_bwd))(
          static_cast<const double*>(src_re), static_cast<double*>(dst_re), n,
          static_cast<const double*>(twiddles), bitrev, work);
      break;
    case kPow2IncacheSplitD:
      (forward != 0 ? static_cast<SplitD>(pow2_incache_split_fwd)
                    : static_cast<SplitD>(pow2_incache_split_bwd))(
          static_cast<const double*>(src_re), static_cast<const double*>(src_im),
          static_cast<double*>(dst_re), static_cast<double*>(dst_im), n, static_cast<const double*>(twiddles),
          bitrev, work);
      break;
    case kPow2IncacheComplexS:
      (forward != 0 ? static_cast<ComplexS>(pow2_incache_fwd) : static_cast<ComplexS>(pow2_incache_bwd))(
          static_cast<const float*>(src_re), static_cast<float*>(dst_re), n,
          static_cast<const float*>(twiddles), bitrev, work);
      break;
    case kPow2IncacheSplitS:
      (forward != 0 ? static_cast<SplitS>(pow2_incache_split_fwd)
                    : static_cast<SplitS>(pow2_incache_split_bwd))(
          static_cast<const float*>(src_re), static_cast<const float*>(src_im), static_cast<float*>(dst_re),
          static_cast<float*>(dst_im), n, static_cast<const float*>(twiddles), bitrev, work);
      break;
    default:
      break;
  }
}

int32_t pow2_incache_check_row(int32_t family, int32_t forward, void* re, void* im, int64_t n,
                               const void* twiddles, void* work, int32_t interleave) {
  switch (family) {
    case kPow2IncacheComplexD:
      (forward != 0 ? pow2_large_row_fwd : pow2_large_row_bwd)(
          static_cast<double*>(re), n, static_cast<const double*>(twiddles), work, interleave);
      return 0;
    case kPow2IncacheSplitD:
      (forward != 0 ? pow2_large_row_split_fwd : pow2_large_row_split_bwd)(
          static_cast<double*>(re), static_cast<double*>(im), n, static_cast<const double*>(twiddles), work);
      return 0;
    case kPow2IncacheComplexS:
      (forward != 0 ? pow2_large_column_fwd : pow2_large_column_bwd)(
          static_cast<float*>(re), n, static_cast<const float*>(twiddles), work, interleave);
      return 0;
    case kPow2IncacheSplitS:
      (forward != 0 ? pow2_large_column_split_fwd : pow2_large_column_split_bwd)(
          static_cast<float*>(re), static_cast<float*>(im), n, static_cast<const float*>(twiddles), work);
      return 0;
    default:
      return -1;
  }
}

#if PELX_FAMILY_AVX512
namespace {

template <class T>
int32_t run_pass(bool split, bool forward, int32_t kind, T* work, T* dst_re, T* dst_im, const T* tw,
                 int64_t s, int64_t count) {
  // Overloads of both precisions: each call names its kernel for T.
  switch (kind * 4 + (split ? 2 : 0) + (forward ? 1 : 0)) {
    case 0:
    case 2:
      pow2_incache_r8_pass_bwd(work, tw, s, count);
      return 0;
    case 1:
    case 3:
      pow2_incache_r8_pass_fwd(work, tw, s, count);
      return 0;
    case 4:
    case 6:
      pow2_incache_r4_pass_bwd(work, tw, s, count);
      return 0;
    case 5:
    case 7:
      pow2_incache_r4_pass_fwd(work, tw, s, count);
      return 0;
    case 8:
      pow2_incache_last_r8_bwd(work, dst_re, tw, s);
      return 0;
    case 9:
      pow2_incache_last_r8_fwd(work, dst_re, tw, s);
      return 0;
    case 10:
      pow2_incache_split_last_r8_bwd(work, dst_re, dst_im, tw, s);
      return 0;
    case 11:
      pow2_incache_split_last_r8_fwd(work, dst_re, dst_im, tw, s);
      return 0;
    case 12:
      pow2_incache_last_r4_bwd(work, dst_re, tw, s);
      return 0;
    case 13:
      pow2_incache_last_r4_fwd(work, dst_re, tw, s);
      return 0;
    case 14:
      pow2_incache_split_last_r4_bwd(work, dst_re, dst_im, tw, s);
      return 0;
    case 15:
      pow2_incache_split_last_r4_fwd(work, dst_re, dst_im, tw, s);
      return 0;
    default:
      return -1;
  }
}

}  // namespace
#endif

int32_t pow2_incache_check_pass(int32_t family, int32_t forward, int32_t kind, void* work, void* dst_re,
                                void* dst_im, const void* twiddles, int64_t s, int64_t count) {
#if PELX_FAMILY_AVX512
  const bool split = family == kPow2IncacheSplitD || family == kPow2IncacheSplitS;
  if (family == kPow2IncacheComplexS || family == kPow2IncacheSplitS) {
    return run_pass(split, forward != 0, kind, static_cast<float*>(work), static_cast<float*>(dst_re),
                    static_cast<float*>(dst_im), static_cast<const float*>(twiddles), s, count);
  }
  return run_pass(split, forward != 0, kind, static_cast<double*>(work), static_cast<double*>(dst_re),
                  static_cast<double*>(dst_im), static_cast<const double*>(twiddles), s, count);
#else
  (void)family, (void)forward, (void)kind, (void)work, (void)dst_re, (void)dst_im, (void)twiddles, (void)s,
      (void)count;
  return -1;
#endif
}

int32_t pow2_incache_check_first_pass(int32_t family, int32_t forward, const void* src_re, const void* src_im,
                                      void* work, const int32_t* bitrev, int64_t n) {
#if PELX_FAMILY_AVX512
  switch (family * 2 + (forward != 0 ? 1 : 0)) {
    case kPow2IncacheComplexD * 2:
      pow2_incache_first_pass_bwd(static_cast<const double*>(src_re), static_cast<double*>(work), bitrev, n);
      return 0;
    case kPow2IncacheComplexD * 2 + 1:
      pow2_incache_first_pass_fwd(static_cast<const double*>(src_re), static_cast<double*>(work), bitrev, n);
      return 0;
    case kPow2IncacheSplitD * 2:
      pow2_incache_split_first_pass_bwd(static_cast<const double*>(src_re),
                                        static_cast<const double*>(src_im), static_cast<double*>(work),
                                        bitrev, n);
      return 0;
    case kPow2IncacheSplitD * 2 + 1:
      pow2_incache_split_first_pass_fwd(static_cast<const double*>(src_re),
                                        static_cast<const double*>(src_im), static_cast<double*>(work),
                                        bitrev, n);
      return 0;
    case kPow2IncacheComplexS * 2:
      pow2_incache_first_pass_bwd(static_cast<const float*>(src_re), static_cast<float*>(work), bitrev, n);
      return 0;
    case kPow2IncacheComplexS * 2 + 1:
      pow2_incache_first_pass_fwd(static_cast<const float*>(src_re), static_cast<float*>(work), bitrev, n);
      return 0;
    case kPow2IncacheSplitS * 2:
      pow2_incache_split_first_pass_bwd(static_cast<const float*>(src_re), static_cast<const float*>(src_im),
                                        static_cast<float*>(work), bitrev, n);
      return 0;
    case kPow2IncacheSplitS * 2 + 1:
      pow2_incache_split_first_pass_fwd(static_cast<const float*>(src_re), static_cast<const float*>(src_im),
                                        static_cast<float*>(work), bitrev, n);
      return 0;
    default:
      return -1;
  }
#else
  (void)family, (void)forward, (void)src_re, (void)src_im, (void)work, (void)bitrev, (void)n;
  return -1;
#endif
}

}  // namespace pelx::PELX_LEVEL_NS
