// Direct DFT of short lengths, double precision (one copy per level).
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
#include "src/primitive/prim_direct.h"

#include <stdint.h>

#include "src/primitive/prim_tables.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr bool kScalarFused = PELX_LEVEL >= 6;
static_assert(!kScalarFused || kHasFma, "the fused family needs FMA");

using V1 = V<double, 1>;
using V2 = V<double, 2>;

inline V2 lanes(double a, double b) { return V2{V2::native{a, b}}; }

// a*b + c: fused in the AVX-512 family only.
template <bool Fused>
inline double mul_add(double a, double b, double c) {
  if constexpr (Fused) {
    return fmadd(V1{a}, V1{b}, V1{c}).v;
  } else {
    return a * b + c;
  }
}

inline bool is_forward(int32_t sign) { return kScalarFused ? sign > 0 : sign == 1; }

// The exponent e = jk mod n of pair j = 1, 2, ... for output k, without a
// division. offset() is its position in doubles in the table's roots.
class Exponent {
 public:
  Exponent(const double* table, int32_t n, int64_t k) : k_(k), n_(n), e_(k) {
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
class AlternatingSum {
 public:
  AlternatingSum(double x0, double h, int64_t half) : h_(h), half_odd_(half % 2 != 0) {
    if constexpr (kScalarFused) {
      t_ = half_odd_ ? x0 - h : x0 + h;
    } else {
      t_ = x0;
    }
  }
  void add(int64_t j, double s) {
    if constexpr (kScalarFused) {
      t_ = j % 2 != 0 ? t_ - s : t_ + s;
    } else {
      t_ = s - t_;  // (-1)^j t alternates the signs of everything added so far
    }
  }
  double result() const {
    if constexpr (kScalarFused) {
      return t_;
    } else {
      return half_odd_ ? t_ - h_ : -(t_ - h_);
    }
  }

 private:
  double t_;
  double h_;
  bool half_odd_;
};

// a_k of an even length: x_0 - x_(n/2) for odd k, x_0 + x_(n/2) for even k.
inline double constant_term(double x0, double h, bool even, int64_t k) {
  if (!even) return x0;
  return k % 2 != 0 ? x0 - h : x0 + h;
}

struct InterleavedIo {
  const double* in;
  double* out;
  double re(int64_t j) const { return in[2 * j]; }
  double im(int64_t j) const { return in[2 * j + 1]; }
  void put(int64_t k, double r, double i) const {
    out[2 * k] = r;
    out[2 * k + 1] = i;
  }
};

struct SplitIo {
  const double* in_re;
  const double* in_im;
  double* out_re;
  double* out_im;
  double re(int64_t j) const { return in_re[j]; }
  double im(int64_t j) const { return in_im[j]; }
  void put(int64_t k, double r, double i) const {
    out_re[k] = r;
    out_im[k] = i;
  }
};

template <class Io>
void direct_complex(const Io& io, int32_t length, int32_t sign, const double* table, double* work) {
  const int64_t n = length;
  const bool even = n % 2 == 0;
  const int64_t pairs = even ? n / 2 - 1 : (n - 1) / 2;
  const double x0r = io.re(0), x0i = io.im(0);
  const double hr = even ? io.re(n / 2) : 0.0, hi = even ? io.im(n / 2) : 0.0;

  // Fold every input into the work area before any output is written.
  double y0r = even ? x0r + hr : x0r, y0i = even ? x0i + hi : x0i;
  AlternatingSum alt_r(x0r, hr, n / 2), alt_i(x0i, hi, n / 2);
  for (int64_t j = 1; j <= pairs; ++j) {
    const double ar = io.re(j), ai = io.im(j), br = io.re(n - j), bi = io.im(n - j);
    const double sr = ar + br, si = ai + bi, dr = ar - br, di = ai - bi;
    double* rec = work + 4 * (j - 1);
    rec[0] = sr;
    rec[1] = kScalarFused ? si : dr;
    rec[2] = kScalarFused ? dr : si;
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
    double a_re = constant_term(x0r, hr, even, k), a_im = constant_term(x0i, hi, even, k);
    double b_re, b_im;
    Exponent e(table, length, k);
    if constexpr (kScalarFused) {
      b_re = 0.0;
      b_im = 0.0;
      for (int64_t j = 0; j < pairs; ++j, e.next()) {
        const double c = table[e.offset()], s = table[e.offset() + 1];
        const double* rec = work + 4 * j;
        a_re = mul_add<kScalarFused>(c, rec[0], a_re);
        a_im = mul_add<kScalarFused>(c, rec[1], a_im);
        b_re = mul_add<kScalarFused>(s, rec[2], b_re);
        b_im = mul_add<kScalarFused>(s, rec[3], b_im);
      }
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
    const double plus_re = a_re - b_im, plus_im = a_im + b_re;
    const double minus_re = a_re + b_im, minus_im = a_im - b_re;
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
inline void real_sums(const double* rec, int64_t pairs, double a, Exponent e, const double* table,
                      double* cos_sum, double* sin_sum) {
  if constexpr (kScalarFused) {
    double p = a, q = 0.0;
    for (int64_t j = 0; j < pairs; ++j, e.next()) {
      p = mul_add<kScalarFused>(table[e.offset()], rec[2 * j], p);
      q = mul_add<kScalarFused>(table[e.offset() + 1], rec[2 * j + 1], q);
    }
    *cos_sum = p;
    *sin_sum = q;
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

}  // namespace

void prim_direct_exec_c_d(const double* in, double* out, int32_t n, int32_t sign, const double* table,
                          void* work) {
  direct_complex(InterleavedIo{in, out}, n, sign, table, static_cast<double*>(work));
}

void prim_direct_exec_split_d(const double* in_re, const double* in_im, double* out_re, double* out_im,
                              int32_t n, int32_t sign, const double* table, void* work) {
  direct_complex(SplitIo{in_re, in_im, out_re, out_im}, n, sign, table, static_cast<double*>(work));
}

void prim_direct_exec_r_fwd_d(const double* in, double* out, int32_t length, const double* table,
                              void* work) {
  const int64_t n = length;
  const bool even = n % 2 == 0;
  const int64_t pairs = even ? n / 2 - 1 : (n - 1) / 2;
  double* rec = static_cast<double*>(work);
  const double x0 = in[0], h = even ? in[n / 2] : 0.0;

  double y0 = even ? x0 + h : x0;
  AlternatingSum alt(x0, h, n / 2);
  for (int64_t j = 1; j <= pairs; ++j) {
    const double a = in[j], b = in[n - j];
    const double s = a + b;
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

void prim_direct_exec_r_bwd_d(const double* in, double* out, int32_t length, const double* table,
                              void* work) {
  const int64_t n = length;
  const bool even = n % 2 == 0;
  const int64_t pairs = even ? n / 2 - 1 : (n - 1) / 2;
  const int64_t first = even ? 2 : 1;  // position of R_1
  double* rec = static_cast<double*>(work);
  const double r0 = in[0], rh = even ? in[1] : 0.0;

  // Pairs {2 R_j, 2 I_j}: the two halves of the spectrum that meet at x_k.
  for (int64_t j = 1; j <= pairs; ++j) {
    rec[2 * (j - 1)] = 2.0 * in[first + 2 * (j - 1)];
    rec[2 * (j - 1) + 1] = 2.0 * in[first + 2 * (j - 1) + 1];
  }
  double x0 = even ? r0 + rh : r0;
  if constexpr (kScalarFused) {  // two pairs at a time: R0 + 2(R1 + R2) + 2(R3 + R4) + ...
    int64_t j = 0;
    for (; j + 2 <= pairs; j += 2) x0 += rec[2 * j] + rec[2 * j + 2];
    if (j < pairs) x0 += rec[2 * j];
  } else {
    for (int64_t j = 0; j < pairs; ++j) x0 += rec[2 * j];
  }
  if (even) {
    AlternatingSum alt(r0, rh, n / 2);
    for (int64_t j = 1; j <= pairs; ++j) alt.add(j, rec[2 * (j - 1)]);
    out[n / 2] = alt.result();
  }
  out[0] = x0;

  for (int64_t k = 1; k <= pairs; ++k) {
    double p, q;
    real_sums(rec, pairs, constant_term(r0, rh, even, k), Exponent(table, length, k), table, &p, &q);
    out[k] = p + q;
    out[n - k] = p - q;
  }
}

}  // namespace pelx::PELX_LEVEL_NS
