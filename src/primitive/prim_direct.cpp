// Direct DFT of short lengths, double and single precision (one copy per
// level); one template on the element type T.
//
// Two families compute the same sums and differ in arithmetic and bookkeeping:
//  - 128/256-bit levels (SSE2 to AVX2): two-lane vectors, a folded pair kept
//    as {s.re, d.re, s.im, d.im} so one vector product by the root (c, S)
//    feeds the cosine sum A and the sine sum B together; products rounded,
//    then added (no fusing, also at AVX2); the exponent jk mod n advances
//    through the direct table's exponent index; forward when sign is +1;
//  - AVX-512 levels: scalar fused multiply-add, pairs kept as
//    {s.re, s.im, d.re, d.im}; the exponent advances by adding k and
//    subtracting n once it reaches n; forward when sign is positive.
//
// With c = cos(2*pi*e/n), S = -sin(2*pi*e/n) the root of pair j for output k
// (e = jk mod n), A_k = a_k + sum c*s_j and B_k = sum S*d_j give the forward
// outputs X_k = A_k + i*B_k and X_(n-k) = A_k - i*B_k; the backward ones are
// their mirror images. a_k is x_0, or x_0 + (-1)^k x_(n/2) for even n.
//
// Single precision at the 128/256-bit levels keeps, for every sum, two
// running sums (the odd-numbered pairs, started from the constant term, and
// the even-numbered ones), joined after the last whole couple of pairs, the
// last odd pair added after that; the four-float vectors of those levels
// compute exactly these lane-wise sums, so they are written out as scalars.
#include "src/primitive/prim_direct.h"

#include <stdint.h>

#include "src/primitive/level_api.h"
#include "src/primitive/prim_tables.h"
#include "src/service/route_text.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr bool kScalarFused = PELX_FAMILY_AVX512;
static_assert(!kScalarFused || kHasFma, "the fused family needs FMA");

using V1 = V<double, 1>;
using V2 = V<double, 2>;

inline V2 lanes(double a, double b) { return V2{V2::native{a, b}}; }

// a*b + c: fused in the AVX-512 family only.
template <bool Fused, class T>
inline T mul_add(T a, T b, T c) {
  if constexpr (Fused) {
    return fmadd(V<T, 1>{a}, V<T, 1>{b}, V<T, 1>{c}).v;
  } else {
    return a * b + c;
  }
}

inline bool is_forward(int32_t sign) { return kScalarFused ? sign > 0 : sign == 1; }

// The exponent e = jk mod n of pair j = 1, 2, ... for output k, without a
// division. offset() is its position in doubles in the table's roots.
class Exponent {
 public:
  template <class T>
  Exponent(const T* table, int32_t n, int64_t k) : k_(k), n_(n), e_(k) {
    if constexpr (!kScalarFused) index_ = prim_direct_table_index(table, n);
  }
  int64_t offset() const { return 2 * e_; }
  void next() {
    if constexpr (kScalarFused) {
      e_ += k_;
      if (e_ >= n_) e_ -= n_;
    } else {
      e_ = index_[e_ + k_] >> 1;  // index entry m is 2 * (m mod n)
    }
  }

 private:
  const int32_t* index_ = nullptr;
  int64_t k_, n_, e_;
};

// The output n/2 of an even length: x_0 + (-1)^(n/2) x_(n/2) + sum (-1)^j s_j,
// accumulated while the pairs are folded.
template <class T>
class AlternatingSum {
 public:
  AlternatingSum(T x0, T h, int64_t half) : h_(h), half_odd_(half % 2 != 0) {
    if constexpr (kScalarFused) {
      t_ = half_odd_ ? x0 - h : x0 + h;
    } else {
      t_ = x0;
    }
  }
  void add(int64_t j, T s) {
    if constexpr (kScalarFused) {
      t_ = j % 2 != 0 ? t_ - s : t_ + s;
    } else {
      t_ = s - t_;  // (-1)^j t alternates the signs of everything added so far
    }
  }
  T result() const {
    if constexpr (kScalarFused) {
      return t_;
    } else {
      return half_odd_ ? t_ - h_ : -(t_ - h_);
    }
  }

 private:
  T t_;
  T h_;
  bool half_odd_;
};

// a_k of an even length: x_0 - x_(n/2) for odd k, x_0 + x_(n/2) for even k.
template <class T>
inline T constant_term(T x0, T h, bool even, int64_t k) {
  if (!even) return x0;
  return k % 2 != 0 ? x0 - h : x0 + h;
}

template <class T>
struct InterleavedIo {
  using Elem = T;
  const T* in;
  T* out;
  T re(int64_t j) const { return in[2 * j]; }
  T im(int64_t j) const { return in[2 * j + 1]; }
  void put(int64_t k, T r, T i) const {
    out[2 * k] = r;
    out[2 * k + 1] = i;
  }
};

template <class T>
struct SplitIo {
  using Elem = T;
  const T* in_re;
  const T* in_im;
  T* out_re;
  T* out_im;
  T re(int64_t j) const { return in_re[j]; }
  T im(int64_t j) const { return in_im[j]; }
  void put(int64_t k, T r, T i) const {
    out_re[k] = r;
    out_im[k] = i;
  }
};

template <class Io, class T = typename Io::Elem>
void direct_complex(const Io& io, int32_t length, int32_t sign, const T* table, T* work) {
  constexpr bool kDouble = __is_same(T, double);
  // Record order: {s.re, s.im, d.re, d.im}, but {s.re, d.re, s.im, d.im} for
  // the two-lane double vectors of the 128/256-bit levels.
  constexpr bool kSumFirst = kScalarFused || !kDouble;
  const int64_t n = length;
  const bool even = n % 2 == 0;
  const int64_t pairs = even ? n / 2 - 1 : (n - 1) / 2;
  const T x0r = io.re(0), x0i = io.im(0);
  const T hr = even ? io.re(n / 2) : T(0), hi = even ? io.im(n / 2) : T(0);

  // Fold every input into the work area before any output is written.
  T y0r = even ? x0r + hr : x0r, y0i = even ? x0i + hi : x0i;
  AlternatingSum<T> alt_r(x0r, hr, n / 2), alt_i(x0i, hi, n / 2);
  for (int64_t j = 1; j <= pairs; ++j) {
    const T ar = io.re(j), ai = io.im(j), br = io.re(n - j), bi = io.im(n - j);
    const T sr = ar + br, si = ai + bi, dr = ar - br, di = ai - bi;
    T* rec = work + 4 * (j - 1);
    rec[0] = sr;
    rec[1] = kSumFirst ? si : dr;
    rec[2] = kSumFirst ? dr : si;
    rec[3] = di;
    y0r += sr;
    y0i += si;
    if (even) {
      alt_r.add(j, sr);
      alt_i.add(j, si);
    }
  }
  io.put(0, y0r, y0i);
  if (even) io.put(n / 2, alt_r.result(), alt_i.result());

  const bool forward = is_forward(sign);
  for (int64_t k = 1; k <= pairs; ++k) {
    T a_re = constant_term(x0r, hr, even, k), a_im = constant_term(x0i, hi, even, k);
    T b_re, b_im;
    Exponent e(table, length, k);
    if constexpr (kScalarFused) {
      b_re = 0;
      b_im = 0;
      for (int64_t j = 0; j < pairs; ++j, e.next()) {
        const T c = table[e.offset()], s = table[e.offset() + 1];
        const T* rec = work + 4 * j;
        a_re = mul_add<kScalarFused>(c, rec[0], a_re);
        a_im = mul_add<kScalarFused>(c, rec[1], a_im);
        b_re = mul_add<kScalarFused>(s, rec[2], b_re);
        b_im = mul_add<kScalarFused>(s, rec[3], b_im);
      }
    } else if constexpr (!kDouble) {
      // Four sums {A.re, A.im, B.re, B.im}, each as an odd-pair and an
      // even-pair running sum.
      T odd[4] = {a_re, a_im, 0, 0}, evn[4] = {0, 0, 0, 0};
      auto accumulate = [&](T* acc, int64_t j) {
        const T c = table[e.offset()], s = table[e.offset() + 1];
        const T* rec = work + 4 * j;
        const T prod[4] = {c * rec[0], c * rec[1], s * rec[2], s * rec[3]};
        for (int i = 0; i < 4; ++i) acc[i] += prod[i];
        e.next();
      };
      int64_t j = 0;
      for (; j + 2 <= pairs; j += 2) {
        accumulate(odd, j);
        accumulate(evn, j + 1);
      }
      for (int i = 0; i < 4; ++i) odd[i] += evn[i];
      if (j < pairs) accumulate(odd, j);
      a_re = odd[0];
      a_im = odd[1];
      b_re = odd[2];
      b_im = odd[3];
    } else {
      // Lane 0 the cosine sum, lane 1 the sine sum, of each component.
      V2 acc_re = lanes(a_re, 0.0), acc_im = lanes(a_im, 0.0);
      for (int64_t j = 0; j < pairs; ++j, e.next()) {
        const V2 root = V2::load(table + e.offset());
        acc_re += V2::load(work + 4 * j) * root;
        acc_im += V2::load(work + 4 * j + 2) * root;
      }
      a_re = acc_re[0];
      b_re = acc_re[1];
      a_im = acc_im[0];
      b_im = acc_im[1];
    }
    // A + iB and A - iB.
    const T plus_re = a_re - b_im, plus_im = a_im + b_re;
    const T minus_re = a_re + b_im, minus_im = a_im - b_re;
    if (forward) {
      io.put(k, plus_re, plus_im);
      io.put(n - k, minus_re, minus_im);
    } else {
      io.put(k, minus_re, minus_im);
      io.put(n - k, plus_re, plus_im);
    }
  }
}

// The cosine and sine sums of one output of a real transform over the folded
// pairs {u_j, v_j}: a + sum c*u_j and sum S*v_j. The 128/256-bit family keeps
// two running sums, one over the odd-numbered pairs (started from a) and one
// over the even-numbered pairs, joins them after the last whole couple and
// adds a last odd pair after that; the AVX-512 family keeps one fused sum.
template <class T>
inline void real_sums(const T* rec, int64_t pairs, T a, Exponent e, const T* table, T* cos_sum, T* sin_sum) {
  if constexpr (kScalarFused) {
    T p = a, q = 0;
    for (int64_t j = 0; j < pairs; ++j, e.next()) {
      p = mul_add<kScalarFused>(table[e.offset()], rec[2 * j], p);
      q = mul_add<kScalarFused>(table[e.offset() + 1], rec[2 * j + 1], q);
    }
    *cos_sum = p;
    *sin_sum = q;
  } else if constexpr (!__is_same(T, double)) {
    T odd_c = a, odd_s = 0, even_c = 0, even_s = 0;
    int64_t j = 0;
    for (; j + 2 <= pairs; j += 2) {
      odd_c += rec[2 * j] * table[e.offset()];
      odd_s += rec[2 * j + 1] * table[e.offset() + 1];
      e.next();
      even_c += rec[2 * j + 2] * table[e.offset()];
      even_s += rec[2 * j + 3] * table[e.offset() + 1];
      e.next();
    }
    odd_c += even_c;
    odd_s += even_s;
    if (j < pairs) {
      odd_c += rec[2 * j] * table[e.offset()];
      odd_s += rec[2 * j + 1] * table[e.offset() + 1];
    }
    *cos_sum = odd_c;
    *sin_sum = odd_s;
  } else {
    V2 odd = lanes(a, 0.0), even = lanes(0.0, 0.0);
    int64_t j = 0;
    for (; j + 2 <= pairs; j += 2) {
      odd += V2::load(rec + 2 * j) * V2::load(table + e.offset());
      e.next();
      even += V2::load(rec + 2 * j + 2) * V2::load(table + e.offset());
      e.next();
    }
    odd += even;
    if (j < pairs) odd += V2::load(rec + 2 * j) * V2::load(table + e.offset());
    *cos_sum = odd[0];
    *sin_sum = odd[1];
  }
}

template <class T>
void direct_real_fwd(const T* in, T* out, int32_t length, const T* table, void* work) {
  const int64_t n = length;
  const bool even = n % 2 == 0;
  const int64_t pairs = even ? n / 2 - 1 : (n - 1) / 2;
  T* rec = static_cast<T*>(work);
  const T x0 = in[0], h = even ? in[n / 2] : T(0);

  T y0 = even ? x0 + h : x0;
  AlternatingSum<T> alt(x0, h, n / 2);
  for (int64_t j = 1; j <= pairs; ++j) {
    const T a = in[j], b = in[n - j];
    const T s = a + b;
    rec[2 * (j - 1)] = s;
    rec[2 * (j - 1) + 1] = a - b;
    y0 += s;
    if (even) alt.add(j, s);
  }
  out[0] = y0;
  if (even) out[1] = alt.result();

  // R_k and I_k at 2k-1, 2k (odd n) or 2k, 2k+1 (even n).
  const int64_t first = even ? 2 : 1;
  for (int64_t k = 1; k <= pairs; ++k) {
    real_sums(rec, pairs, constant_term(x0, h, even, k), Exponent(table, length, k), table,
              &out[first + 2 * (k - 1)], &out[first + 2 * (k - 1) + 1]);
  }
}

template <class T>
void direct_real_bwd(const T* in, T* out, int32_t length, const T* table, void* work) {
  const int64_t n = length;
  const bool even = n % 2 == 0;
  const int64_t pairs = even ? n / 2 - 1 : (n - 1) / 2;
  const int64_t first = even ? 2 : 1;  // position of R_1
  T* rec = static_cast<T*>(work);
  const T r0 = in[0], rh = even ? in[1] : T(0);

  // Pairs {2 R_j, 2 I_j}: the two halves of the spectrum that meet at x_k.
  for (int64_t j = 1; j <= pairs; ++j) {
    rec[2 * (j - 1)] = T(2) * in[first + 2 * (j - 1)];
    rec[2 * (j - 1) + 1] = T(2) * in[first + 2 * (j - 1) + 1];
  }
  T x0 = even ? r0 + rh : r0;
  if constexpr (kScalarFused) {  // two pairs at a time: R0 + 2(R1 + R2) + 2(R3 + R4) + ...
    int64_t j = 0;
    for (; j + 2 <= pairs; j += 2) x0 += rec[2 * j] + rec[2 * j + 2];
    if (j < pairs) x0 += rec[2 * j];
  } else {
    for (int64_t j = 0; j < pairs; ++j) x0 += rec[2 * j];
  }
  if (even) {
    AlternatingSum<T> alt(r0, rh, n / 2);
    for (int64_t j = 1; j <= pairs; ++j) alt.add(j, rec[2 * (j - 1)]);
    out[n / 2] = alt.result();
  }
  out[0] = x0;

  for (int64_t k = 1; k <= pairs; ++k) {
    T p, q;
    real_sums(rec, pairs, constant_term(r0, rh, even, k), Exponent(table, length, k), table, &p, &q);
    out[k] = p + q;
    out[n - k] = p - q;
  }
}

}  // namespace

void prim_direct_exec_c(const double* in, double* out, int32_t n, int32_t sign, const double* table,
                        void* work) {
  direct_complex(InterleavedIo<double>{in, out}, n, sign, table, static_cast<double*>(work));
}
void prim_direct_exec_c(const float* in, float* out, int32_t n, int32_t sign, const float* table,
                        void* work) {
  direct_complex(InterleavedIo<float>{in, out}, n, sign, table, static_cast<float*>(work));
}

void prim_direct_exec_split(const double* in_re, const double* in_im, double* out_re, double* out_im,
                            int32_t n, int32_t sign, const double* table, void* work) {
  direct_complex(SplitIo<double>{in_re, in_im, out_re, out_im}, n, sign, table, static_cast<double*>(work));
}
void prim_direct_exec_split(const float* in_re, const float* in_im, float* out_re, float* out_im, int32_t n,
                            int32_t sign, const float* table, void* work) {
  direct_complex(SplitIo<float>{in_re, in_im, out_re, out_im}, n, sign, table, static_cast<float*>(work));
}

void prim_direct_exec_r_fwd(const double* in, double* out, int32_t n, const double* table, void* work) {
  direct_real_fwd(in, out, n, table, work);
}
void prim_direct_exec_r_fwd(const float* in, float* out, int32_t n, const float* table, void* work) {
  direct_real_fwd(in, out, n, table, work);
}
void prim_direct_exec_r_bwd(const double* in, double* out, int32_t n, const double* table, void* work) {
  direct_real_bwd(in, out, n, table, work);
}
void prim_direct_exec_r_bwd(const float* in, float* out, int32_t n, const float* table, void* work) {
  direct_real_bwd(in, out, n, table, work);
}

// ---- route description ----

void prim_direct_describe(int32_t n, bool real, RouteText* text) {
  text->line("direct DFT %s: %d points (%s)", real ? "prim_direct_exec_r_fwd" : "prim_direct_exec_c", n,
             kScalarFused ? "fused sums" : "separate products");
}

}  // namespace pelx::PELX_LEVEL_NS
