// Scalar stand-ins (one copy per level) for the pass kernels of the
// mixed-radix engine: first passes, twiddle passes, split first and last
// passes, dedicated and generic. Each keeps its kernel's argument order, the
// work-array order of the level (PairSplitBlock for an even radix or leg
// distance at the 128/256-bit levels, interleaved at the AVX-512 levels),
// count 0 as the converting last pass, and reads the twiddle table in the form
// the plan builds for it; the butterflies are one shared scalar DFT of size R.
// Every definition is tagged PELX_STANDIN.
#include <math.h>
#include <stdint.h>

#include "src/primitive/mrx_kernels.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int kMaxOwnRadix = 16;

// The r forward roots exp(-2*pi*i*k/r) as (re, im) pairs, conjugate-symmetric.
void own_roots(int32_t r, double* w) {  // PELX_STANDIN
  constexpr double kTwoPi = 6.28318530717958647692528676655900577;
  w[0] = 1.0;
  w[1] = 0.0;
  for (int32_t k = 1; 2 * k <= r; ++k) {
    const double t = kTwoPi * k / r;
    w[2 * k] = cos(t);
    w[2 * k + 1] = -sin(t);
    w[2 * (r - k)] = w[2 * k];
    w[2 * (r - k) + 1] = sin(t);
  }
  if (r % 2 == 0) w[r + 1] = 0.0;
}

// Where complex element `e` of an array lives: interleaved or PairSplitBlock.
inline int64_t re_at(int64_t e, bool pair_split) {  // PELX_STANDIN
  return pair_split ? 4 * (e >> 1) + (e & 1) : 2 * e;
}
inline int64_t im_step(bool pair_split) { return pair_split ? 2 : 1; }  // PELX_STANDIN

// Output q of the DFT of the r complex values x: sum_k x[k] * w^(k*q), w the
// first forward root (sign -1) or its conjugate (sign +1).
void dft_term(int32_t r, const double* x, int32_t q, const double* roots, int sign, double* yr,
              double* yi) {  // PELX_STANDIN
  double sr = 0, si = 0;
  int32_t e = 0;
  for (int32_t k = 0; k < r; ++k) {
    const double wr = roots[2 * e], wi = sign < 0 ? roots[2 * e + 1] : -roots[2 * e + 1];
    sr += x[2 * k] * wr - x[2 * k + 1] * wi;
    si += x[2 * k] * wi + x[2 * k + 1] * wr;
    e += q;
    if (e >= r) e -= r;
  }
  *yr = sr;
  *yi = si;
}

// Where a first pass reads: complex input (im = re + 1, step 2) or split
// arrays (step 1), element offsets.
struct Source {
  const double* re;
  const double* im;
  int64_t step;
};

// Where a twiddle pass writes: the work array in one order, or split arrays.
struct Sink {
  double* base;  // work-array block, or null for split output
  bool pair_split;
  double* re;
  double* im;
  void put(int64_t e, double vr, double vi) const {  // PELX_STANDIN
    if (base != nullptr) {
      const int64_t p = re_at(e, pair_split);
      base[p] = vr;
      base[p + im_step(pair_split)] = vi;
    } else {
      re[e] = vr;
      im[e] = vi;
    }
  }
};

// Butterflies of one first-pass group: butterfly i of l reads the r inputs
// src[off + (i + k*l) * stride] and writes outputs (i*r + q) of the group's
// block `out` in the given order; `buf` holds r complex values.
void first_group(int32_t r, int sign, const Source& src, int64_t off, int64_t stride, double* out, int32_t l,
                 bool pair_split, const double* roots, double* buf) {  // PELX_STANDIN
  double* x = buf;
  for (int64_t i = 0; i < l; ++i) {
    for (int64_t k = 0; k < r; ++k) {
      const int64_t at = (off + (i + k * l) * stride) * src.step;
      x[2 * k] = src.re[at];
      x[2 * k + 1] = src.im[at];
    }
    for (int32_t q = 0; q < r; ++q) {
      const int64_t p = re_at(i * r + q, pair_split);
      dft_term(r, x, q, roots, sign, &out[p], &out[p + im_step(pair_split)]);
    }
  }
}

void first_pass(int32_t r, int sign, const Source& src, int32_t stride, double* out, int32_t l,
                int32_t ngroups,
                const int32_t* perm) {  // PELX_STANDIN
  double roots[2 * kMaxOwnRadix], buf[2 * kMaxOwnRadix];
  own_roots(r, roots);
  const bool pair_split = kMrxPairSplit && r % 2 == 0;
  for (int64_t g = 0; g < ngroups; ++g) {
    first_group(r, sign, src, perm[g], stride, out + 2 * g * l * r, l, pair_split, roots, buf);
  }
}

// One block of r*m values: y[j + q*m] = sum_k w^(k*q) * tw(j, k) * x[j + k*m],
// columns j and j+1 together when m is even (they share PairSplitBlocks), so
// the block may be rewritten in place and in another order. `buf` holds 2r
// complex values when m is even and either side is PairSplitBlock-ordered, r
// otherwise.
void twiddle_block(int32_t r, int sign, const double* in, bool in_pairs, const Sink& out, int64_t m,
                   const double* tw, MrxTwiddleForm form, const double* roots, double* buf) {  // PELX_STANDIN
  const int64_t width = m % 2 == 0 && (in_pairs || out.pair_split) ? 2 : 1;
  double* x = buf;
  for (int64_t j0 = 0; j0 < m; j0 += width) {
    for (int64_t c = 0; c < width; ++c) {
      const int64_t j = j0 + c;
      double* xc = x + 2 * r * c;
      for (int64_t k = 0; k < r; ++k) {
        const int64_t p = re_at(j + k * m, in_pairs);
        const double vr = in[p], vi = in[p + im_step(in_pairs)];
        double tr = 1.0, ti = 0.0;
        const bool stored =
            k != 0 || form == MrxTwiddleForm::PerColumnQ0 || form == MrxTwiddleForm::PairSplitQ0;
        if (stored && !(j == 0 && form == MrxTwiddleForm::SkipFirstPairs)) {
          int64_t step = 1;
          const int64_t t = mrx_twiddle_pos(form, r, j, k, &step);
          tr = tw[t];
          ti = sign < 0 ? tw[t + step] : -tw[t + step];
        }
        xc[2 * k] = vr * tr - vi * ti;
        xc[2 * k + 1] = vr * ti + vi * tr;
      }
    }
    for (int64_t c = 0; c < width; ++c) {
      for (int32_t q = 0; q < r; ++q) {
        double yr, yi;
        dft_term(r, x + 2 * r * c, q, roots, sign, &yr, &yi);
        out.put(j0 + c + q * m, yr, yi);
      }
    }
  }
}

void twiddle_pass(int32_t r, int sign, const double* in, double* out, int32_t m, int32_t count,
                  const double* tw) {  // PELX_STANDIN
  double roots[2 * kMaxOwnRadix], buf[4 * kMaxOwnRadix];
  own_roots(r, roots);
  const bool pairs = kMrxPairSplit && m % 2 == 0;
  // Count 0: one block, written interleaved (the complex drivers' last pass);
  // the AVX-512 radix-2 kernel covers one block whatever the count.
  const bool converting = kMrxPairSplit && count == 0;
  const int64_t blocks = converting || (!kMrxPairSplit && r == 2) ? 1 : count;
  const MrxTwiddleForm form = mrx_twiddle_form(r, m, false);
  for (int64_t b = 0; b < blocks; ++b) {
    const int64_t off = 2 * b * r * m;
    twiddle_block(r, sign, in + off, pairs, Sink{out + off, pairs && !converting, nullptr, nullptr}, m, tw,
                  form, roots, buf);
  }
}

void split_last_pass(int32_t r, int sign, const double* in, double* re_out, double* im_out, int32_t m,
                     const double* tw) {  // PELX_STANDIN
  double roots[2 * kMaxOwnRadix], buf[4 * kMaxOwnRadix];
  own_roots(r, roots);
  twiddle_block(r, sign, in, kMrxPairSplit && m % 2 == 0, Sink{nullptr, false, re_out, im_out}, m, tw,
                mrx_twiddle_form(r, m, false), roots, buf);
}

// The generic kernels take the radix's roots from the first r entries of its
// MrxTrigTable and keep their inputs and outputs in the scratch area.
void generic_first(int sign, const Source& src, int32_t stride, double* out, int32_t r, int32_t l,
                   const void* trig, double* scratch) {  // PELX_STANDIN
  first_group(r, sign, src, 0, stride, out, l, false, static_cast<const double*>(trig), scratch);
}

void generic_twiddle(int sign, const double* in, const Sink& out, int32_t r, int32_t m, const void* trig,
                     const double* tw, double* scratch) {  // PELX_STANDIN
  twiddle_block(r, sign, in, kMrxPairSplit && m % 2 == 0, out, m, tw, mrx_twiddle_form(r, m, false),
                static_cast<const double*>(trig), scratch);
}

}  // namespace

#define PELX_MRX_FIRST(r)                                                                                   \
  void mrx_first_pass_r##r##_fwd(const double* in, int32_t stride, double* out, int32_t l, int32_t ngroups, \
                                 const int32_t* perm) { /* PELX_STANDIN */                                  \
    first_pass(r, -1, Source{in, in + 1, 2}, stride, out, l, ngroups, perm);                                \
  }                                                                                                         \
  void mrx_first_pass_r##r##_bwd(const double* in, int32_t stride, double* out, int32_t l, int32_t ngroups, \
                                 const int32_t* perm) { /* PELX_STANDIN */                                  \
    first_pass(r, 1, Source{in, in + 1, 2}, stride, out, l, ngroups, perm);                                 \
  }
#define PELX_MRX_TWIDDLE(r)                                                                 \
  void mrx_twiddle_pass_r##r##_fwd(const double* in, double* out, int32_t m, int32_t count, \
                                   const double* tw) { /* PELX_STANDIN */                   \
    twiddle_pass(r, -1, in, out, m, count, tw);                                             \
  }                                                                                         \
  void mrx_twiddle_pass_r##r##_bwd(const double* in, double* out, int32_t m, int32_t count, \
                                   const double* tw) { /* PELX_STANDIN */                   \
    twiddle_pass(r, 1, in, out, m, count, tw);                                              \
  }
#define PELX_MRX_SPLIT_FIRST(r)                                                                              \
  void mrx_split_first_pass_r##r##_fwd(const double* re, const double* im, int32_t stride, double* out,      \
                                       int32_t l, int32_t ngroups, const int32_t* perm) { /* PELX_STANDIN */ \
    first_pass(r, -1, Source{re, im, 1}, stride, out, l, ngroups, perm);                                     \
  }                                                                                                          \
  void mrx_split_first_pass_r##r##_bwd(const double* re, const double* im, int32_t stride, double* out,      \
                                       int32_t l, int32_t ngroups, const int32_t* perm) { /* PELX_STANDIN */ \
    first_pass(r, 1, Source{re, im, 1}, stride, out, l, ngroups, perm);                                      \
  }
#define PELX_MRX_SPLIT_LAST(r)                                                                     \
  void mrx_split_last_pass_r##r##_fwd(const double* in, double* re_out, double* im_out, int32_t m, \
                                      const double* tw) { /* PELX_STANDIN */                       \
    split_last_pass(r, -1, in, re_out, im_out, m, tw);                                             \
  }                                                                                                \
  void mrx_split_last_pass_r##r##_bwd(const double* in, double* re_out, double* im_out, int32_t m, \
                                      const double* tw) { /* PELX_STANDIN */                       \
    split_last_pass(r, 1, in, re_out, im_out, m, tw);                                              \
  }

PELX_MRX_FIRST(3)
PELX_MRX_FIRST(5)
PELX_MRX_FIRST(6)
PELX_MRX_FIRST(7)
PELX_MRX_FIRST(8)
PELX_MRX_FIRST(11)
PELX_MRX_FIRST(13)
PELX_MRX_FIRST(16)
#if PELX_LEVEL >= 6
PELX_MRX_FIRST(9)
PELX_MRX_FIRST(12)
PELX_MRX_FIRST(14)
#else
PELX_MRX_FIRST(2)
PELX_MRX_FIRST(4)
#endif

PELX_MRX_TWIDDLE(2)
PELX_MRX_TWIDDLE(3)
PELX_MRX_TWIDDLE(4)
PELX_MRX_TWIDDLE(5)
PELX_MRX_TWIDDLE(7)
PELX_MRX_TWIDDLE(11)
PELX_MRX_TWIDDLE(13)
#if PELX_LEVEL >= 6
PELX_MRX_TWIDDLE(6)
PELX_MRX_TWIDDLE(8)
PELX_MRX_TWIDDLE(9)
PELX_MRX_TWIDDLE(10)
PELX_MRX_TWIDDLE(12)
PELX_MRX_TWIDDLE(14)
PELX_MRX_TWIDDLE(15)
PELX_MRX_TWIDDLE(16)
#endif

PELX_MRX_SPLIT_FIRST(3)
PELX_MRX_SPLIT_FIRST(5)
PELX_MRX_SPLIT_FIRST(7)
PELX_MRX_SPLIT_FIRST(11)
PELX_MRX_SPLIT_FIRST(13)
#if PELX_LEVEL < 6
PELX_MRX_SPLIT_FIRST(2)
PELX_MRX_SPLIT_FIRST(4)
PELX_MRX_SPLIT_FIRST(6)
PELX_MRX_SPLIT_FIRST(8)
PELX_MRX_SPLIT_FIRST(16)
#endif
PELX_MRX_SPLIT_LAST(2)
PELX_MRX_SPLIT_LAST(3)
PELX_MRX_SPLIT_LAST(4)
PELX_MRX_SPLIT_LAST(5)
PELX_MRX_SPLIT_LAST(7)
PELX_MRX_SPLIT_LAST(11)
PELX_MRX_SPLIT_LAST(13)

#undef PELX_MRX_SPLIT_LAST
#undef PELX_MRX_SPLIT_FIRST
#undef PELX_MRX_TWIDDLE
#undef PELX_MRX_FIRST

// Generic kernels: one group or one block per call, interleaved first-pass
// output, no count and no converting mode.
void mrx_first_pass_generic_fwd(const double* in, int32_t stride, double* out, int32_t r, int32_t l,
                                const void* trig, double* scratch) {  // PELX_STANDIN
  generic_first(-1, Source{in, in + 1, 2}, stride, out, r, l, trig, scratch);
}
void mrx_first_pass_generic_bwd(const double* in, int32_t stride, double* out, int32_t r, int32_t l,
                                const void* trig, double* scratch) {  // PELX_STANDIN
  generic_first(1, Source{in, in + 1, 2}, stride, out, r, l, trig, scratch);
}
void mrx_split_first_pass_generic_fwd(const double* re, const double* im, int32_t stride, double* out,
                                      int32_t r, int32_t l, const void* trig,
                                      double* scratch) {  // PELX_STANDIN
  generic_first(-1, Source{re, im, 1}, stride, out, r, l, trig, scratch);
}
void mrx_split_first_pass_generic_bwd(const double* re, const double* im, int32_t stride, double* out,
                                      int32_t r, int32_t l, const void* trig,
                                      double* scratch) {  // PELX_STANDIN
  generic_first(1, Source{re, im, 1}, stride, out, r, l, trig, scratch);
}
void mrx_twiddle_pass_generic_fwd(const double* in, double* out, int32_t r, int32_t m, const void* trig,
                                  const double* tw, double* scratch) {  // PELX_STANDIN
  const bool pairs = kMrxPairSplit && m % 2 == 0;
  generic_twiddle(-1, in, Sink{out, pairs, nullptr, nullptr}, r, m, trig, tw, scratch);
}
void mrx_twiddle_pass_generic_bwd(const double* in, double* out, int32_t r, int32_t m, const void* trig,
                                  const double* tw, double* scratch) {  // PELX_STANDIN
  const bool pairs = kMrxPairSplit && m % 2 == 0;
  generic_twiddle(1, in, Sink{out, pairs, nullptr, nullptr}, r, m, trig, tw, scratch);
}
void mrx_split_last_pass_generic_fwd(const double* in, double* re_out, double* im_out, int32_t r, int32_t m,
                                     const void* trig, const double* tw, double* scratch) {  // PELX_STANDIN
  generic_twiddle(-1, in, Sink{nullptr, false, re_out, im_out}, r, m, trig, tw, scratch);
}
void mrx_split_last_pass_generic_bwd(const double* in, double* re_out, double* im_out, int32_t r, int32_t m,
                                     const void* trig, const double* tw, double* scratch) {  // PELX_STANDIN
  generic_twiddle(1, in, Sink{nullptr, false, re_out, im_out}, r, m, trig, tw, scratch);
}

}  // namespace pelx::PELX_LEVEL_NS
