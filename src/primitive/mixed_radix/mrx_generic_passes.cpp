// The generic-radix kernels of the mixed-radix engine (one copy per level):
// first pass, twiddle pass, split first pass and split last pass, forward
// and backward, double and single precision, for an odd radix R without a
// kernel of its own; and the QuadSplitBlock to interleaved conversion of the
// single-precision drivers (128/256-bit levels).
//
// Every kernel runs the symmetric butterfly of mrx_generic_butterfly.h and
// differs from the others only in gather, twiddle product and store:
//
//   128/256-bit levels, 128-bit vectors throughout: double data with odd m
//     (and every first pass) one complex value per register; double data
//     with even m in PairSplitBlocks, two columns per register; single data
//     with m not a multiple of 4 (and every first pass) two values per
//     register; single data with m a multiple of 4 in QuadSplitBlocks, four
//     columns per register.
//   AVX-512 levels: scalar code with fused multiply-adds, one column at a
//     time, interleaved data; except the interleaved first pass, a product
//     with the R x R matrix of the trig table in 512-bit vectors, four
//     (double) or eight (single) outputs a vector, the last ones masked.
//
// The double kernels whose loads and stores could be aligned test `in` and
// `out` and take an aligned or an unaligned body: the same arithmetic, so
// the same bits.
#include <stdint.h>

#include "src/primitive/mixed_radix/mrx_generic_butterfly.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"
#include "src/simd/mask.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Where a twiddle pass puts result (j, q): the work array in its own order,
// or the two split arrays.
struct ToWork {};
template <class T>
struct ToSplit {
  T* re;
  T* im;
};

#if !PELX_FAMILY_AVX512
bool aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

template <bool Aligned, class Vec>
Vec load_vec(const typename Vec::value_type* p) {
  if constexpr (Aligned) {
    return Vec::load_aligned(p);
  } else {
    return Vec::load(p);
  }
}
template <bool Aligned, class Vec>
void store_vec(Vec v, typename Vec::value_type* p) {
  if constexpr (Aligned) {
    v.store_aligned(p);
  } else {
    v.store(p);
  }
}

// ---- 128/256-bit levels ----

// The interleaved first pass of double data: butterfly b gathers
// in[(b + k*l) * stride] and writes out[b*r .. b*r + r-1].
template <bool Fwd, bool Aligned>
void first_pass_d(const double* in, int64_t stride, double* out, int32_t r, int32_t l, const void* trig,
                  double* scratch) {
  using E = MrxPairedD;
  const int64_t leg = 2 * int64_t{l} * stride;
  for (int64_t b = 0; b < l; ++b) {
    const double* src = in + 2 * b * stride;
    double* dst = out + 2 * b * r;
    E::butterfly<Fwd>(
        r, trig, scratch, [&](int32_t k) { return load_vec<Aligned, E::Vec>(src + k * leg); },
        [&](int32_t q, E::Val v) { store_vec<Aligned>(v, dst + 2 * int64_t{q}); });
  }
}

// The interleaved first pass of single data.
template <bool Fwd>
void first_pass_s(const float* in, int64_t stride, float* out, int32_t r, int32_t l, const void* trig,
                  float* scratch) {
  using E = MrxPairedS;
  const int64_t leg = 2 * int64_t{l} * stride;
  for (int64_t b = 0; b < l; ++b) {
    const float* src = in + 2 * b * stride;
    float* dst = out + 2 * b * r;
    E::butterfly<Fwd>(
        r, trig, scratch, [&] { return load_lower_half<E::Vec>(src); },
        [&](int32_t k) { return E::join8(src + k * leg, src + (r - k) * leg); },
        [&](int32_t q, E::Val v) { store_lower_half(v, dst + 2 * int64_t{q}); });
  }
}

// The split first pass: the same with the legs from two arrays
// (re_in[(b + k*l) * stride], im_in[...]).
template <bool Fwd>
void split_first_pass(const double* re, const double* im, int64_t stride, double* out, int32_t r, int32_t l,
                      const void* trig, double* scratch) {
  using E = MrxPairedD;
  const int64_t leg = int64_t{l} * stride;
  for (int64_t b = 0; b < l; ++b) {
    const double* sr = re + b * stride;
    const double* si = im + b * stride;
    double* dst = out + 2 * b * r;
    E::butterfly<Fwd>(
        r, trig, scratch,
        [&](int32_t k) {
          return E::Vec{{sr[k * leg], si[k * leg]}};
        },
        [&](int32_t q, E::Val v) { v.store_aligned(dst + 2 * int64_t{q}); });
  }
}
template <bool Fwd>
void split_first_pass(const float* re, const float* im, int64_t stride, float* out, int32_t r, int32_t l,
                      const void* trig, float* scratch) {
  using E = MrxPairedS;
  const int64_t leg = int64_t{l} * stride;
  for (int64_t b = 0; b < l; ++b) {
    const float* sr = re + b * stride;
    const float* si = im + b * stride;
    float* dst = out + 2 * b * r;
    E::butterfly<Fwd>(
        r, trig, scratch,
        [&] {
          return E::Vec{{sr[0], si[0], 0.0f, 0.0f}};
        },
        [&](int32_t k) {
          const int64_t a = k * leg, z = (r - k) * leg;
          return E::Vec{{sr[a], si[a], sr[z], si[z]}};
        },
        [&](int32_t q, E::Val v) { store_lower_half(v, dst + 2 * int64_t{q}); });
  }
}

// One block of r*m interleaved double values (m odd), column by column;
// column 0 is not twiddled and row 0 of the table is not read.
template <bool Fwd, bool Aligned, class Sink>
void twiddle_d1(const double* in, double* out, const Sink& sink, int32_t r, int64_t m, const void* trig,
                const double* tw, double* scratch) {
  using E = MrxPairedD;
  for (int64_t j = 0; j < m; ++j) {
    const double* row = tw + 2 * j * r;
    auto leg = [&](int32_t k) {
      const E::Vec x = load_vec<Aligned, E::Vec>(in + 2 * (j + k * m));
      if (j == 0 || k == 0) return x;
      return E::twiddle<Fwd>(x, E::Vec::load_aligned(row + 2 * int64_t{k}));
    };
    E::butterfly<Fwd>(r, trig, scratch, leg, [&](int32_t q, E::Val v) {
      const int64_t e = j + q * m;
      if constexpr (__is_same(Sink, ToWork)) {
        store_vec<Aligned>(v, out + 2 * e);
      } else {
        sink.re[e] = v[0];
        sink.im[e] = v[1];
      }
    });
  }
}

// One block of r*m interleaved single values (m not a multiple of 4).
template <bool Fwd, class Sink>
void twiddle_s1(const float* in, float* out, const Sink& sink, int32_t r, int64_t m, const void* trig,
                const float* tw, float* scratch) {
  using E = MrxPairedS;
  for (int64_t j = 0; j < m; ++j) {
    const float* row = tw + 2 * j * r;
    auto pair = [&](int32_t k) {
      const E::Vec x = E::join8(in + 2 * (j + k * m), in + 2 * (j + (r - k) * m));
      if (j == 0) return x;
      return E::twiddle<Fwd>(x, E::join8(row + 2 * int64_t{k}, row + 2 * int64_t{r - k}));
    };
    E::butterfly<Fwd>(
        r, trig, scratch, [&] { return load_lower_half<E::Vec>(in + 2 * j); }, pair,
        [&](int32_t q, E::Val v) {
          const int64_t e = j + q * m;
          if constexpr (__is_same(Sink, ToWork)) {
            store_lower_half(v, out + 2 * e);
          } else {
            sink.re[e] = v[0];
            sink.im[e] = v[1];
          }
        });
  }
}

// One block in PairSplitBlocks (double, C = 2) or QuadSplitBlocks (single,
// C = 4), C columns at a time; every group is twiddled, the first with row
// 0 of the table, whose column-0 lanes hold 1.
template <bool Fwd, bool Aligned, class T, int C, class Sink>
void twiddle_blocks(const T* in, T* out, const Sink& sink, int32_t r, int64_t m, const void* trig,
                    const T* tw, T* scratch) {
  using E = MrxColumns<T, C, sizeof(T) == 8, false>;
  using Vec = typename E::Vec;
  using Val = typename E::Val;
  for (int64_t j = 0; j < m; j += C) {
    const T* row = tw + 2 * C * (j / C) * r;
    auto leg = [&](int32_t k) {
      const T* x = in + 2 * (j + k * m);
      const Val v{load_vec<Aligned, Vec>(x), load_vec<Aligned, Vec>(x + C)};
      if (k == 0) return v;
      const T* w = row + 2 * C * int64_t{k};
      return E::template twiddle<Fwd>(v, Vec::load_aligned(w), Vec::load_aligned(w + C));
    };
    E::template butterfly<Fwd>(r, trig, scratch, leg, [&](int32_t q, const Val& v) {
      const int64_t e = j + q * m;
      if constexpr (__is_same(Sink, ToWork)) {
        store_vec<Aligned>(v.re, out + 2 * e);
        store_vec<Aligned>(v.im, out + 2 * e + C);
      } else {
        v.re.store(sink.re + e);
        v.im.store(sink.im + e);
      }
    });
  }
}

// The work-array form of m picks the path.
template <bool Fwd, class Sink>
void twiddle_pass(const double* in, double* out, const Sink& sink, int32_t r, int32_t m, const void* trig,
                  const double* tw, double* scratch) {
  // The split last pass reads the work array, always aligned, untested.
  const bool aligned = !__is_same(Sink, ToWork) || (aligned16(in) && aligned16(out));
  if (m % 2 == 0) {
    if (aligned) {
      twiddle_blocks<Fwd, true, double, 2>(in, out, sink, r, m, trig, tw, scratch);
    } else {
      twiddle_blocks<Fwd, false, double, 2>(in, out, sink, r, m, trig, tw, scratch);
    }
  } else if (aligned) {
    twiddle_d1<Fwd, true>(in, out, sink, r, m, trig, tw, scratch);
  } else {
    twiddle_d1<Fwd, false>(in, out, sink, r, m, trig, tw, scratch);
  }
}
template <bool Fwd, class Sink>
void twiddle_pass(const float* in, float* out, const Sink& sink, int32_t r, int32_t m, const void* trig,
                  const float* tw, float* scratch) {
  if (m % 4 == 0) {
    if (!__is_same(Sink, ToWork) || (aligned16(in) && aligned16(out))) {
      twiddle_blocks<Fwd, true, float, 4>(in, out, sink, r, m, trig, tw, scratch);
    } else {
      twiddle_blocks<Fwd, false, float, 4>(in, out, sink, r, m, trig, tw, scratch);
    }
  } else {
    twiddle_s1<Fwd>(in, out, sink, r, m, trig, tw, scratch);
  }
}

template <bool Fwd>
void first_pass(const double* in, int32_t stride, double* out, int32_t r, int32_t l, const void* trig,
                double* scratch) {
  if (aligned16(in) && aligned16(out)) {
    first_pass_d<Fwd, true>(in, stride, out, r, l, trig, scratch);
  } else {
    first_pass_d<Fwd, false>(in, stride, out, r, l, trig, scratch);
  }
}
template <bool Fwd>
void first_pass(const float* in, int32_t stride, float* out, int32_t r, int32_t l, const void* trig,
                float* scratch) {
  first_pass_s<Fwd>(in, stride, out, r, l, trig, scratch);
}

#else

// ---- AVX-512 levels ----

// Scalar fused code, one column at a time, interleaved data.
template <class T>
using Scalar = MrxColumns<T, 1, false, true>;

template <bool Fwd, class T>
void split_first_pass(const T* re, const T* im, int64_t stride, T* out, int32_t r, int32_t l,
                      const void* trig, T* scratch) {
  using E = Scalar<T>;
  using Val = typename E::Val;
  using Vec = typename E::Vec;
  const int64_t leg = int64_t{l} * stride;
  for (int64_t b = 0; b < l; ++b) {
    const T* sr = re + b * stride;
    const T* si = im + b * stride;
    T* dst = out + 2 * b * r;
    E::template butterfly<Fwd>(
        r, trig, scratch,
        [&](int32_t k) {
          return Val{Vec{sr[k * leg]}, Vec{si[k * leg]}};
        },
        [&](int32_t q, const Val& v) {
          dst[2 * int64_t{q}] = v.re.v;
          dst[2 * int64_t{q} + 1] = v.im.v;
        });
  }
}

// One block, column by column; column 0 is not twiddled, column j takes
// w(j, k) from complex entry j*r + k of the table.
template <bool Fwd, class T, class Sink>
void twiddle_pass(const T* in, T* out, const Sink& sink, int32_t r, int32_t m, const void* trig, const T* tw,
                  T* scratch) {
  using E = Scalar<T>;
  using Val = typename E::Val;
  using Vec = typename E::Vec;
  for (int64_t j = 0; j < m; ++j) {
    const T* row = tw + 2 * j * r;
    auto leg = [&](int32_t k) {
      const T* x = in + 2 * (j + k * int64_t{m});
      const Val v{Vec{x[0]}, Vec{x[1]}};
      if (j == 0 || k == 0) return v;
      const T* w = row + 2 * int64_t{k};
      return E::template twiddle<Fwd>(v, Vec{w[0]}, Vec{w[1]});
    };
    E::template butterfly<Fwd>(r, trig, scratch, leg, [&](int32_t q, const Val& v) {
      const int64_t e = j + q * int64_t{m};
      if constexpr (__is_same(Sink, ToWork)) {
        out[2 * e] = v.re.v;
        out[2 * e + 1] = v.im.v;
      } else {
        sink.re[e] = v.re.v;
        sink.im[e] = v.im.v;
      }
    });
  }
}

// The interleaved first pass as a product with the matrix M[k][j] =
// exp(-2 pi i k j / r) that follows the r entries of the table: for a run of
// outputs j .. j+w-1 (w complex values a vector), A += M[k][j..] * re x_k and
// B += M[k][j..] * im x_k by fused multiply-add over k = 0 .. r-1, then
// forward out = A + i B, backward out = conj(A) + i B. NV vectors share each
// broadcast input; Tail: the last 1 .. w-1 outputs, masked.
template <bool Fwd, int NV, bool Tail, class T>
void matrix_run(const T* src, int64_t leg, const T* matrix, int32_t r, int64_t j, int32_t left, T* dst) {
  using Vec = VN<T>;
  constexpr int kW = Vec::lanes / 2;  // complex values a vector
  Vec a[NV], b[NV];
  for (int v = 0; v < NV; ++v) a[v] = b[v] = Vec::zero();
  const int lanes = 2 * left;
  for (int64_t k = 0; k < r; ++k) {
    const T* x = src + k * leg;
    const Vec xr = Vec::broadcast(x[0]), xi = Vec::broadcast(x[1]);
    const T* row = matrix + 2 * (k * r + j);
    for (int v = 0; v < NV; ++v) {
      const Vec mv = Tail ? load_first<Vec>(row, lanes) : Vec::load(row + 2 * kW * v);
      a[v] = fmadd(mv, xr, a[v]);
      b[v] = fmadd(mv, xi, b[v]);
    }
  }
  Vec sign;
  for (int i = 0; i < Vec::lanes; ++i) sign.v[i] = (i % 2 == 0) == Fwd ? T(-1) : T(1);
  for (int v = 0; v < NV; ++v) {
    // Forward: (re A - im B, im A + re B); backward: (re A + im B, re B - im A).
    const Vec o = Fwd ? a[v] + swap_pairs(b[v]) * sign : swap_pairs(b[v]) + a[v] * sign;
    if constexpr (Tail) {
      store_first(o, dst + 2 * j, lanes);
    } else {
      o.store(dst + 2 * (j + kW * v));
    }
  }
}

template <bool Fwd, class T>
void first_pass(const T* in, int32_t stride, T* out, int32_t r, int32_t l, const void* trig, T*) {
  using Vec = VN<T>;
  constexpr int kW = Vec::lanes / 2;
  const T* matrix = static_cast<const T*>(trig) + 2 * int64_t{r};
  const int64_t leg = 2 * int64_t{l} * stride;
  for (int64_t b = 0; b < l; ++b) {
    const T* src = in + 2 * b * stride;
    T* dst = out + 2 * b * r;
    int64_t j = 0;
    for (; j + 4 * kW <= r; j += 4 * kW) matrix_run<Fwd, 4, false>(src, leg, matrix, r, j, 0, dst);
    for (; j + kW <= r; j += kW) matrix_run<Fwd, 1, false>(src, leg, matrix, r, j, 0, dst);
    if (j < r) matrix_run<Fwd, 1, true>(src, leg, matrix, r, j, static_cast<int32_t>(r - j), dst);
  }
}

#endif

}  // namespace

// ---- the kernels ----

template <class T>
void MrxGenericFirstPass<T>::fwd(const T* in, int32_t stride, T* out, int32_t r, int32_t l, const void* trig,
                                 T* scratch) {
  mrx_require_trig_table(trig, r, "generic first pass");
  first_pass<true>(in, stride, out, r, l, trig, scratch);
}
template <class T>
void MrxGenericFirstPass<T>::bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t l, const void* trig,
                                 T* scratch) {
  mrx_require_trig_table(trig, r, "generic first pass");
  first_pass<false>(in, stride, out, r, l, trig, scratch);
}

template <class T>
void MrxGenericSplitFirstPass<T>::fwd(const T* re, const T* im, int32_t stride, T* out, int32_t r, int32_t l,
                                      const void* trig, T* scratch) {
  mrx_require_trig_table(trig, r, "generic first pass");
  split_first_pass<true>(re, im, stride, out, r, l, trig, scratch);
}
template <class T>
void MrxGenericSplitFirstPass<T>::bwd(const T* re, const T* im, int32_t stride, T* out, int32_t r, int32_t l,
                                      const void* trig, T* scratch) {
  mrx_require_trig_table(trig, r, "generic first pass");
  split_first_pass<false>(re, im, stride, out, r, l, trig, scratch);
}

template <class T>
void MrxGenericTwiddlePass<T>::fwd(const T* in, T* out, int32_t r, int32_t m, const void* trig, const T* tw,
                                   T* scratch) {
  mrx_require_trig_table(trig, r, "generic twiddle pass");
  twiddle_pass<true>(in, out, ToWork{}, r, m, trig, tw, scratch);
}
template <class T>
void MrxGenericTwiddlePass<T>::bwd(const T* in, T* out, int32_t r, int32_t m, const void* trig, const T* tw,
                                   T* scratch) {
  mrx_require_trig_table(trig, r, "generic twiddle pass");
  twiddle_pass<false>(in, out, ToWork{}, r, m, trig, tw, scratch);
}

template <class T>
void MrxGenericSplitLastPass<T>::fwd(const T* in, T* re_out, T* im_out, int32_t r, int32_t m,
                                     const void* trig, const T* tw, T* scratch) {
  mrx_require_trig_table(trig, r, "generic split last pass");
  twiddle_pass<true>(in, static_cast<T*>(nullptr), ToSplit<T>{re_out, im_out}, r, m, trig, tw, scratch);
}
template <class T>
void MrxGenericSplitLastPass<T>::bwd(const T* in, T* re_out, T* im_out, int32_t r, int32_t m,
                                     const void* trig, const T* tw, T* scratch) {
  mrx_require_trig_table(trig, r, "generic split last pass");
  twiddle_pass<false>(in, static_cast<T*>(nullptr), ToSplit<T>{re_out, im_out}, r, m, trig, tw, scratch);
}

template struct MrxGenericFirstPass<double>;
template struct MrxGenericFirstPass<float>;
template struct MrxGenericSplitFirstPass<double>;
template struct MrxGenericSplitFirstPass<float>;
template struct MrxGenericTwiddlePass<double>;
template struct MrxGenericTwiddlePass<float>;
template struct MrxGenericSplitLastPass<double>;
template struct MrxGenericSplitLastPass<float>;

#if !PELX_FAMILY_AVX512
// QuadSplitBlocks {re0..re3, im0..im3} to interleaved {re0, im0, ..., re3,
// im3} in place: bit moves only. The 128-bit levels convert one block a
// step, aligned or not; the 256-bit levels two blocks a step, then the
// single block n % 8 leaves.
void mrx_interleave_quads_s(float* data, int32_t n) {
#ifndef NDEBUG
  if (n <= 0 || n % 4 != 0) {
    svc_fprintf(stderr, "pelx: quad-split conversion of %d values, not a positive multiple of 4\n", n);
    svc_terminate(1);
  }
#endif
  using V4 = V<float, 4>;
  auto one_block = [](float* block) {
    const V4 re = V4::load_bytes(block), im = V4::load_bytes(block + 4);
    unpack_lo(re, im).store_bytes(block);
    unpack_hi(re, im).store_bytes(block + 4);
  };
#if PELX_FAMILY_AVX
  {
    using V8 = V<float, 8>;
    int64_t e = 0;
    for (; e < int64_t{n} - 4; e += 8) {
      float* p = data + 2 * e;
      const V8 a = V8::load_bytes(p), b = V8::load_bytes(p + 8);
      const V8 re = lower_halves(a, b), im = upper_halves(a, b);
      const V8 lo = unpack_lo(re, im), hi = unpack_hi(re, im);
      lower_halves(lo, hi).store_bytes(p);
      upper_halves(lo, hi).store_bytes(p + 8);
    }
    if (n % 8 == 4) one_block(data + 2 * (int64_t{n} - 4));
  }
#else
  {
    // The same moves whatever the alignment: one loop serves both.
    int64_t left = n;
    float* block = data;
    do {
      one_block(block);
      block += 8;
      left -= 4;
    } while (left > 0);
  }
#endif
}
#endif

}  // namespace pelx::PELX_LEVEL_NS
