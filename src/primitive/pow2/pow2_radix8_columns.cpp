// Radix-8 column kernels and last passes of the SSE levels (one copy per
// level, the same code at the three): a complex transform of L = 8n points
// seen as an n x 8 matrix whose column c is the decimated sequence x[8j + c].
//   - A column kernel transforms W adjacent columns of the matrix (W the
//     level's vector width: two in double precision, four in single) into
//     their n-point spectra, laid one after another in the blocked split
//     layout (blocks of W positions, W real parts then W imaginary parts).
//     It is the in-cache engine's transform with one column per lane in the
//     first stage: the same plan, the same bit-reversal and twiddle tables of
//     order log2 n, the same butterflies and twiddle stages.
//   - A last pass merges eight such spectra (leg distance f) with one
//     twiddled radix-8 stage into the spectrum of 8f points, written as
//     interleaved values or as separate real and imaginary arrays. Unlike the
//     engine's twiddle stages, it takes its legs in natural order.
// No driver calls these kernels; they are reached directly.
#include <stdint.h>

#include "src/primitive/pow2/pow2_incache_stages.h"
#include "src/primitive/pow2/pow2_kernels.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

static_assert(kVectorBytes == 16, "the radix-8 column kernels are the 128-bit levels' own");

// Elements from one matrix row to the next: eight complex values, or eight
// reals in each array of a split matrix.
template <bool Complex>
inline constexpr int64_t kRowStride = Complex ? 16 : 8;

// The W columns of one matrix row, lane c holding column c.
template <class T, bool Complex>
PELX_P2_INLINE Cv<T, kWidth<T>> row_columns(const T* re, const T* im, int64_t row) {
  constexpr int W = kWidth<T>;
  const int64_t at = kRowStride<Complex> * row;
  if constexpr (Complex) {
    return deinterleave(V<T, W>::load(re + at), V<T, W>::load(re + at + W));
  } else {
    return {V<T, W>::load(re + at), V<T, W>::load(im + at)};
  }
}

// The first stage over all columns at once: group t takes the R rows
// e(t) + k n/R (k = 0 .. R - 1), e(t) read from the bit-reversal table
// (entry t at radix 4, entry 2t at radix 8; the rows of group 0 start at
// row 0), and puts output k of column c at position R t + k of column c's
// spectrum in pass. The stage stops after the group whose next entry is the
// table's terminator.
template <class T, bool Complex, class ColT>
void column_first_stage(const T* re, const T* im, T* pass, int64_t n, const int32_t* bitrev,
                        const ColT& col) {
  constexpr int W = kWidth<T>, R = ColT::kOut;
  constexpr int kEntry = R / 4;  // table entries per group
  const int64_t leg = n / R;
  for (int64_t t = 0;; ++t) {
    const int64_t row = t == 0 ? 0 : bitrev[kEntry * t] / 2;
    Cv<T, W> y[R];
    col([re, im, row, leg](int k) { return row_columns<T, Complex>(re, im, row + k * leg); }, y);
    PELX_P2_UNROLL
    for (int q0 = 0; q0 < R; q0 += W) {
      V<T, W> r[W], i[W];
      PELX_P2_UNROLL
      for (int k = 0; k < W; ++k) {
        r[k] = y[q0 + k].re;
        i[k] = y[q0 + k].im;
      }
      transpose(r);
      transpose(i);
      PELX_P2_UNROLL
      for (int c = 0; c < W; ++c) {
        T* d = pass + 2 * (c * n + R * t + q0);
        r[c].store_aligned(d);
        i[c].store_aligned(d + W);
      }
    }
    if (bitrev[kEntry * (t + 1)] == 0) break;
  }
}

// The column transform: the first stage into pass, then the twiddle stages
// of the plan, the last one into dst (in place when pass is dst). Double
// precision runs each stage over both columns; single precision runs all
// stages of one column before the next. Either order gives the same values.
template <class T, bool Fwd, bool Complex>
void column_kernel(const T* re, const T* im, T* dst, int64_t n, const T* tw, const int32_t* bitrev, T* pass) {
  constexpr int W = kWidth<T>;
  constexpr int64_t kMinPoints = sizeof(T) == 8 ? 16 : 64;
  if (n < kMinPoints || n > kMaxPoints || (n & (n - 1)) != 0) return;  // no such length is served
  const int order = ilog2(n);
  const StageLayout& l = kLayouts<T, W>.at[order];
  if (kPlans<T>.plan[order].bits[0] == 2) {
    column_first_stage<T, Complex>(re, im, pass, n, bitrev, Col4<T, W, Fwd>{});
  } else {
    column_first_stage<T, Complex>(re, im, pass, n, bitrev, Col8<T, W, Fwd, first_oct<T, true>()>{});
  }
  const BlockSink<T, W> sink{dst};
  // The stages of positions [lo, hi): as in the engine, the early stages
  // (sub-transforms within 16 KB) one block after the other, then the rest.
  const auto stages = [&](int64_t lo, int64_t hi) {
    if (l.early > l.first) {
      const int64_t blk = hi - lo < kBlockPositions<T> ? hi - lo : kBlockPositions<T>;
      for (int64_t b = lo; b < hi; b += blk) {
        for (int i = l.first; i < l.early; ++i) run_stage<Fwd, W>(l, i, pass, b, b + blk, tw, sink);
      }
    }
    for (int i = l.early; i < l.count; ++i) run_stage<Fwd, W>(l, i, pass, lo, hi, tw, sink);
  };
  if constexpr (sizeof(T) == 8) {
    stages(0, W * n);
  } else {
    for (int c = 0; c < W; ++c) stages(c * n, (c + 1) * n);
  }
}

template <class T, bool Fwd>
void columns(const T* src, T* dst, int64_t n, const T* tw, const int32_t* bitrev, void* work) {
  // Out of place into a 16-byte aligned dst, the stages run in dst itself.
  const bool own = src != dst && (reinterpret_cast<uintptr_t>(dst) & (kVectorBytes - 1)) == 0;
  column_kernel<T, Fwd, true>(src, nullptr, dst, n, tw, bitrev, own ? dst : static_cast<T*>(work));
}

template <class T, bool Fwd>
void columns_split(const T* src_re, const T* src_im, T* dst, int64_t n, const T* tw, const int32_t* bitrev) {
  column_kernel<T, Fwd, false>(src_re, src_im, dst, n, tw, bitrev, dst);
}

// The radix-8 last pass over the group of 8f positions at src (blocked split
// layout), W positions p at a time below count: leg s is position s f + p,
// times slot s - 1 of the record of p's block for s >= 1; output r of the
// eight-point DFT over s goes to position p + r f through the sink.
template <class T, bool Fwd, class SinkT>
void last_pass(const T* src, const SinkT& sink, int64_t f, int64_t count, const T* tw) {
  constexpr int W = kWidth<T>, kRecord = 2 * W * 7;
  using X = Cv<T, W>;
  using Vt = V<T, W>;
  const T* rec = tw;
  for (int64_t p = 0; p < count; p += W, rec += kRecord) {
    // Memory leg m of the butterfly holds sub-transform rev(m): here leg s
    // of the input is sub-transform s, so the butterfly's leg m is input leg
    // rev(m).
    const auto leg = [src, rec, f, p](int m) -> X {
      const int s = rev_bits(m, 3);
      const T* a = src + 2 * (s * f + p);
      const X x = {Vt::load_aligned(a), Vt::load_aligned(a + W)};
      if (s == 0) return x;
      const T* w = rec + 2 * W * (s - 1);
      return twiddle<Fwd>(x, Vt::load_aligned(w), Vt::load_aligned(w + W));
    };
    bfly8<Fwd, T, W>(leg, [&sink, f, p](int r, X y) { sink.put(p, r * f, y); });
  }
}

}  // namespace

void pow2_r8_columns_fwd(const double* src, double* dst, int64_t n, const double* twiddles,
                         const int32_t* bitrev, void* work) {
  columns<double, true>(src, dst, n, twiddles, bitrev, work);
}
void pow2_r8_columns_bwd(const double* src, double* dst, int64_t n, const double* twiddles,
                         const int32_t* bitrev, void* work) {
  columns<double, false>(src, dst, n, twiddles, bitrev, work);
}
void pow2_r8_columns_split_fwd(const double* src_re, const double* src_im, double* dst, int64_t n,
                               const double* twiddles, const int32_t* bitrev) {
  columns_split<double, true>(src_re, src_im, dst, n, twiddles, bitrev);
}
void pow2_r8_columns_split_bwd(const double* src_re, const double* src_im, double* dst, int64_t n,
                               const double* twiddles, const int32_t* bitrev) {
  columns_split<double, false>(src_re, src_im, dst, n, twiddles, bitrev);
}
void pow2_r8_last_pass_fwd(const double* src, double* dst, int64_t f, int64_t count, const double* twiddles) {
  last_pass<double, true>(src, Sink<double, 2, true>{dst}, f, count, twiddles);
}
void pow2_r8_last_pass_bwd(const double* src, double* dst, int64_t f, int64_t count, const double* twiddles) {
  last_pass<double, false>(src, Sink<double, 2, true>{dst}, f, count, twiddles);
}
void pow2_r8_last_pass_split_fwd(const double* src, double* dst_re, double* dst_im, int64_t f, int32_t count,
                                 const double* twiddles) {
  last_pass<double, true>(src, Sink<double, 2, false>{dst_re, dst_im}, f, count, twiddles);
}
void pow2_r8_last_pass_split_bwd(const double* src, double* dst_re, double* dst_im, int64_t f, int32_t count,
                                 const double* twiddles) {
  last_pass<double, false>(src, Sink<double, 2, false>{dst_re, dst_im}, f, count, twiddles);
}

void pow2_r8_columns_fwd(const float* src, float* dst, int64_t n, const float* twiddles,
                         const int32_t* bitrev, void* work) {
  columns<float, true>(src, dst, n, twiddles, bitrev, work);
}
void pow2_r8_columns_bwd(const float* src, float* dst, int64_t n, const float* twiddles,
                         const int32_t* bitrev, void* work) {
  columns<float, false>(src, dst, n, twiddles, bitrev, work);
}
void pow2_r8_columns_split_fwd(const float* src_re, const float* src_im, float* dst, int64_t n,
                               const float* twiddles, const int32_t* bitrev) {
  columns_split<float, true>(src_re, src_im, dst, n, twiddles, bitrev);
}
void pow2_r8_columns_split_bwd(const float* src_re, const float* src_im, float* dst, int64_t n,
                               const float* twiddles, const int32_t* bitrev) {
  columns_split<float, false>(src_re, src_im, dst, n, twiddles, bitrev);
}
void pow2_r8_last_pass_fwd(const float* src, float* dst, int64_t f, int64_t count, const float* twiddles) {
  last_pass<float, true>(src, Sink<float, 4, true>{dst}, f, count, twiddles);
}
void pow2_r8_last_pass_bwd(const float* src, float* dst, int64_t f, int64_t count, const float* twiddles) {
  last_pass<float, false>(src, Sink<float, 4, true>{dst}, f, count, twiddles);
}
void pow2_r8_last_pass_split_fwd(const float* src, float* dst_re, float* dst_im, int64_t f, int32_t count,
                                 const float* twiddles) {
  last_pass<float, true>(src, Sink<float, 4, false>{dst_re, dst_im}, f, count, twiddles);
}
void pow2_r8_last_pass_split_bwd(const float* src, float* dst_re, float* dst_im, int64_t f, int32_t count,
                                 const float* twiddles) {
  last_pass<float, false>(src, Sink<float, 4, false>{dst_re, dst_im}, f, count, twiddles);
}

}  // namespace pelx::PELX_LEVEL_NS
