// The radix codelets of the real batch codelet tables (contract in
// real_radix_table.h): one frame per direction around each radix's network,
// which tools/codegen generates into m1d_real_radix_nets.h.
//
// A call reads the r input points of its active lanes into vectors, all of
// them before the network runs and before the first store (so in place gives
// the out-of-place result), runs the network on whole registers, and stores
// the active lanes of the r output points, split or interleaved. With every
// lane active the points move as whole vectors (at AVX as two 128-bit
// halves); with fewer, the access of each point takes only the active lanes
// and the lanes above them load as zero, compute on zeros and are never
// stored:
//   server AVX-512 (level 7): masked moves of 256 bits while the active
//     lanes fit in half a vector, masked 512-bit moves above that;
//   many-core AVX-512 (level 6): masked 512-bit moves;
//   AVX2 and AVX: 128-bit moves for one lane pair in double; 64-bit,
//     128-bit and 128+64-bit moves for one, two and three lane pairs in
//     single.
// A lane_pairs value outside 1 .. W/2 selects every lane at AVX and AVX2 and,
// below 1, no lane at the AVX-512 levels (nothing read or written).
// Interleaved output writes the (real, imaginary) pairs of the active lanes
// in lane order and nothing after them (store_interleaved_first).
#include "m1d_real_radix_nets.h"
#include "src/codelets/real_radix/real_radix.h"
#include "src/simd/mask.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

#define PELX_RR_INLINE [[gnu::always_inline]] inline
// Loops over the points: unrolled whole, so the points stay in registers.
#define PELX_RR_UNROLL _Pragma("GCC unroll 32")

template <class T>
using Vec = V<T, kRealBatchLanes<T>>;

// The points of one call: `lanes` active lanes, all of them when Full.
template <class T, bool Full>
struct Access {
  static constexpr int W = kRealBatchLanes<T>;
  int lanes;

  PELX_RR_INLINE Vec<T> load(const T* p) const {
    if constexpr (Full) {
#if PELX_LEVEL_IS_AVX
      return load_halves<Vec<T>>(p);
#else
      return Vec<T>::load(p);
#endif
    } else {
#if PELX_HAS_AVX512VL
      if (2 * lanes <= W) return load_first_lower<Vec<T>>(p, lanes);
#endif
      return load_first<Vec<T>>(p, lanes);
    }
  }

  PELX_RR_INLINE void store(Vec<T> v, T* p) const {
    if constexpr (Full) {
#if PELX_LEVEL_IS_AVX
      store_halves(v, p);
#else
      v.store(p);
#endif
    } else {
#if PELX_HAS_AVX512VL
      if (2 * lanes <= W) {
        store_first_lower(v, p, lanes);
        return;
      }
#endif
      store_first(v, p, lanes);
    }
  }

  PELX_RR_INLINE void store_pairs(Vec<T> re, Vec<T> im, T* p) const {
    store_interleaved_first(re, im, p, Full ? W : lanes);
  }
};

// The network of radix R, y = DFT(x) per lane.
template <class T, int R, bool Fwd>
PELX_RR_INLINE void radix_network(const Vec<T>* xr, const Vec<T>* xi, Vec<T>* yr, Vec<T>* yi) {
  m1d_real_radix_nets::Net<R, Fwd>::template run<T, kRealBatchLanes<T>>(xr, xi, yr, yi);
}

// One call: every input point loaded, the network, every output point
// stored (split, or interleaved at out_re when !split).
template <class T, int R, bool Fwd, bool Full>
PELX_RR_INLINE void radix_frame(Access<T, Full> a, const T* in_re, const T* in_im, int64_t in_stride,
                                T* out_re, T* out_im, int64_t out_stride, bool split) {
  Vec<T> xr[R], xi[R], yr[R], yi[R];
  PELX_RR_UNROLL
  for (int j = 0; j < R; ++j) {
    xr[j] = a.load(in_re + 2 * j * in_stride);
    xi[j] = a.load(in_im + 2 * j * in_stride);
  }
  radix_network<T, R, Fwd>(xr, xi, yr, yi);
  if (split) {
    PELX_RR_UNROLL
    for (int k = 0; k < R; ++k) {
      a.store(yr[k], out_re + 2 * k * out_stride);
      a.store(yi[k], out_im + 2 * k * out_stride);
    }
  } else {
    PELX_RR_UNROLL
    for (int k = 0; k < R; ++k) a.store_pairs(yr[k], yi[k], out_re + 2 * k * out_stride);
  }
}

// The active lanes of lane_pairs, or -1 for the whole vector.
template <class T>
PELX_RR_INLINE int active_lanes(int64_t lane_pairs) {
  constexpr int W = kRealBatchLanes<T>;
  if (lane_pairs >= W / 2) return -1;
#if PELX_MASKED_TAILS
  return lane_pairs < 1 ? 0 : static_cast<int>(2 * lane_pairs);
#else
  return lane_pairs < 1 ? -1 : static_cast<int>(2 * lane_pairs);
#endif
}

// A call with fewer lanes: out of line, so the whole-vector path keeps its
// registers to itself.
template <class T, int R, bool Fwd>
[[gnu::noinline]] void radix_partial(const T* in_re, const T* in_im, int64_t in_stride, T* out_re, T* out_im,
                                     int64_t out_stride, int lanes, bool split) {
  radix_frame<T, R, Fwd>(Access<T, false>{lanes}, in_re, in_im, in_stride, out_re, out_im, out_stride, split);
}

template <class T, int R, bool Fwd>
PELX_RR_INLINE void radix_call(const T* in_re, const T* in_im, int64_t in_stride, T* out_re, T* out_im,
                               int64_t out_stride, int64_t lane_pairs, bool split) {
  const int lanes = active_lanes<T>(lane_pairs);
  if (lanes < 0) {
    radix_frame<T, R, Fwd>(Access<T, true>{kRealBatchLanes<T>}, in_re, in_im, in_stride, out_re, out_im,
                           out_stride, split);
  } else {
    radix_partial<T, R, Fwd>(in_re, in_im, in_stride, out_re, out_im, out_stride, lanes, split);
  }
}

#undef PELX_RR_UNROLL
#undef PELX_RR_INLINE

// The codelets by name, radix r, forward (_fwd) and backward (_bwd), double
// (_d) and single (_s).
#define PELX_REAL_RADIX_CODELETS(r, p, T)                                                                   \
  void m1d_real_radix##r##_fwd_##p(const T* in_re, const T* in_im, int64_t in_stride, T* out_re, T* out_im, \
                                   int64_t out_stride, int64_t lane_pairs, int32_t split_output) {          \
    radix_call<T, r, true>(in_re, in_im, in_stride, out_re, out_im, out_stride, lane_pairs,                 \
                           split_output != 0);                                                              \
  }                                                                                                         \
  void m1d_real_radix##r##_bwd_##p(const T* in_re, const T* in_im, int64_t in_stride, T* out_re, T* out_im, \
                                   int64_t out_stride, int64_t lane_pairs) {                                \
    radix_call<T, r, false>(in_re, in_im, in_stride, out_re, out_im, out_stride, lane_pairs, true);         \
  }
#define PELX_REAL_RADIX_BOTH(r)          \
  PELX_REAL_RADIX_CODELETS(r, d, double) \
  PELX_REAL_RADIX_CODELETS(r, s, float)
PELX_REAL_RADIX_BOTH(1)
PELX_REAL_RADIX_BOTH(2)
PELX_REAL_RADIX_BOTH(3)
PELX_REAL_RADIX_BOTH(4)
PELX_REAL_RADIX_BOTH(5)
PELX_REAL_RADIX_BOTH(6)
PELX_REAL_RADIX_BOTH(7)
PELX_REAL_RADIX_BOTH(8)
PELX_REAL_RADIX_BOTH(9)
PELX_REAL_RADIX_BOTH(10)
PELX_REAL_RADIX_BOTH(11)
PELX_REAL_RADIX_BOTH(12)
PELX_REAL_RADIX_BOTH(13)
PELX_REAL_RADIX_BOTH(14)
PELX_REAL_RADIX_BOTH(15)
PELX_REAL_RADIX_BOTH(16)
PELX_REAL_RADIX_BOTH(32)
#undef PELX_REAL_RADIX_BOTH
#undef PELX_REAL_RADIX_CODELETS

#define PELX_REAL_RADIX_SLOT(r, p)                             \
  t.fwd[real_radix_slot(r) - 1] = m1d_real_radix##r##_fwd_##p; \
  t.bwd[real_radix_slot(r) - 1] = m1d_real_radix##r##_bwd_##p;
#define PELX_REAL_RADIX_TABLE(p, T)                      \
  constexpr RealRadixCodeletTable<T> radix_table_##p() { \
    RealRadixCodeletTable<T> t{};                        \
    PELX_REAL_RADIX_SLOT(1, p)                           \
    PELX_REAL_RADIX_SLOT(2, p)                           \
    PELX_REAL_RADIX_SLOT(3, p)                           \
    PELX_REAL_RADIX_SLOT(4, p)                           \
    PELX_REAL_RADIX_SLOT(5, p)                           \
    PELX_REAL_RADIX_SLOT(6, p)                           \
    PELX_REAL_RADIX_SLOT(7, p)                           \
    PELX_REAL_RADIX_SLOT(8, p)                           \
    PELX_REAL_RADIX_SLOT(9, p)                           \
    PELX_REAL_RADIX_SLOT(10, p)                          \
    PELX_REAL_RADIX_SLOT(11, p)                          \
    PELX_REAL_RADIX_SLOT(12, p)                          \
    PELX_REAL_RADIX_SLOT(13, p)                          \
    PELX_REAL_RADIX_SLOT(14, p)                          \
    PELX_REAL_RADIX_SLOT(15, p)                          \
    PELX_REAL_RADIX_SLOT(16, p)                          \
    PELX_REAL_RADIX_SLOT(32, p)                          \
    return t;                                            \
  }
PELX_REAL_RADIX_TABLE(d, double)
PELX_REAL_RADIX_TABLE(s, float)
#undef PELX_REAL_RADIX_TABLE
#undef PELX_REAL_RADIX_SLOT

}  // namespace

const RealRadixCodeletTable<double> m1d_real_radix_table_d = radix_table_d();
const RealRadixCodeletTable<float> m1d_real_radix_table_s = radix_table_s();

}  // namespace pelx::PELX_LEVEL_NS
