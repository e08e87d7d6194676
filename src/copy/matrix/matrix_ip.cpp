// The in-place matrix copy of one level: the front ends and the eight
// kernels per precision. One array holds the source with leading dimension
// lda on entry and the result with ldb on return; every element written is
// alpha * op(x) of its source element x (matrix_ops.h), computed once.
//
//  - 'N' and 'R', general: when the destination lines lie farther apart
//    (lda < ldb) a backward walk from the last element of the last line,
//    otherwise a forward walk; either way every destination lies on the side
//    of its source that the walk has already passed, so no element is
//    overwritten before it is read. Square forms (ldb = lda = n): each
//    element replaced in place.
//  - 'T' and 'C', general: cycle following without scratch memory. Element
//    index x (from data) is a source position when x mod lda < n and
//    floor(x/lda) < m; P(x) = floor(x/lda) + (x mod lda)*ldb is where its
//    element goes. A cycle is moved once, from its leader (its smallest
//    position with a column below n); positions of a cycle that hold no
//    source element are passed through, neither read nor carried.
//  - 'T', square (equal leading dimensions): with alpha one the work is
//    offered to the threading layer's runner (orders above 64; the
//    one-thread layer answers 0: not done) and then handed to the
//    transposition engine; when the engine declines, and for any other
//    alpha, a loop over element pairs that multiplies every element.
//  - 'C', square (contiguous): the same pair loop with the conjugate.
// Only the engine road moves bits; every other road multiplies, also by
// alpha = (1, 0) (so (1, inf) becomes (NaN, inf) and -0 may become +0).
#include <cstdint>

#include "src/copy/matrix/matrix_api.h"
#include "src/copy/matrix/matrix_ops.h"
#include "src/service/threading.h"

namespace pelx::PELX_LEVEL_NS {

namespace matrix {
namespace {

constexpr Op kScaleOf(bool conjugate) { return conjugate ? Op::kConjScale : Op::kScale; }

template <bool Conj, class T>
void ip_scale(uint64_t m, uint64_t n, Cx<T> a, T* data, uint64_t lda, uint64_t ldb) {
  constexpr Op O = kScaleOf(Conj);
  if (lda < ldb) {
    for (uint64_t i = m; i-- > 0;)
      for (uint64_t j = n; j-- > 0;) apply<O, kFuseOf<T>>(at(data, i * ldb + j), at(data, i * lda + j), a);
  } else {
    for (uint64_t i = 0; i < m; ++i)
      for (uint64_t j = 0; j < n; ++j) apply<O, kFuseOf<T>>(at(data, i * ldb + j), at(data, i * lda + j), a);
  }
}

template <bool Conj, class T>
void ip_scale_sq(uint64_t n, Cx<T> a, T* data) {
  scale_run<kScaleOf(Conj)>(n * n, a, data, data);
}

template <bool Conj, class T>
void ip_transpose(uint64_t m, uint64_t n, Cx<T> a, T* data, uint64_t lda, uint64_t ldb) {
  auto next = [&](uint64_t x) { return x / lda + x % lda * ldb; };
  auto is_source = [&](uint64_t x) { return x % lda < n && x / lda < m; };
  for (uint64_t i = 0; i < m; ++i) {
    for (uint64_t j = 0; j < n; ++j) {
      const uint64_t f = i * lda + j;
      uint64_t g = next(f);
      while (g > f || g % lda >= n) g = next(g);
      if (g != f) continue;
      Cx<T> v = load(at(data, f));
      bool valid = true;
      for (uint64_t pos = f;;) {
        const uint64_t nxt = next(pos);
        const bool carries = is_source(nxt);
        const Cx<T> w = carries ? load(at(data, nxt)) : Cx<T>{};
        if (valid) store(at(data, nxt), scale<kFuseOf<T>>(a, Conj ? conj(v) : v));
        if (nxt == f) break;
        v = w;
        valid = carries;
        pos = nxt;
      }
    }
  }
}

// The pair loop of the square forms: (i, k) and (k, i) for k <= i, lines ld
// apart. 'T' writes (i, k) = alpha*(k, i); 'C' the conjugate.
template <bool Conj, class T>
void ip_pairs(uint64_t n, Cx<T> a, T* data, uint64_t ld) {
  auto f = [&](Cx<T> x) { return scale<kFuseOf<T>>(a, Conj ? conj(x) : x); };
  for (uint64_t i = 0; i < n; ++i)
    for (uint64_t k = 0; k <= i; ++k) {
      T* p = at(data, i * ld + k);
      T* q = at(data, k * ld + i);
      const Cx<T> x = load(p), y = load(q);
      store(p, f(y));
      store(q, f(x));
    }
}

// The parallel-run hook of the one-thread threading layer: it runs nothing
// and answers 0 (not done), so the caller does the whole transposition.
template <class T>
int32_t offer_parallel(uint64_t, T*, uint64_t, void (*)(uint64_t, T*, uint64_t, int32_t, int32_t)) {
  return desc_thr_nothing();
}

template <class T>
void ip_t_sq(uint64_t n, Cx<T> a, T* data, uint64_t ld) {
  constexpr bool kDouble = sizeof(T) == 8;
  if (is_one(a)) {
    if constexpr (kDouble) {
      if (n > 64 && offer_parallel<T>(n, data, ld, copy_matrix_transpose_sq_body_d) != 0) return;
      if (copy_matrix_transpose_sq_d(data, n, ld) == 0) return;
    } else {
      if (n > 64 && offer_parallel<T>(n, data, ld, copy_matrix_transpose_sq_body_s) != 0) return;
      if (copy_matrix_transpose_sq_s(data, n, ld) == 0) return;
    }
  }
  ip_pairs<false>(n, a, data, ld);
}

template <class T, class Alpha>
void front(char ordering, char letter, uint64_t rows, uint64_t cols, Alpha alpha, T* data, uint64_t lda,
           uint64_t ldb) {
  if (rows == 0 || cols == 0) return;
  const Cx<T> a = read_alpha(alpha);
  const int t = static_cast<unsigned char>(letter) & 0xDF;
  if (t != 'N' && t != 'T' && t != 'R' && t != 'C') return;
  const bool square = t == 'T' ? rows == cols && lda == ldb : rows == cols && cols == lda && rows == ldb;
  if (square) {
    switch (t) {
      case 'N':
        return ip_scale_sq<false>(rows, a, data);
      case 'R':
        return ip_scale_sq<true>(rows, a, data);
      case 'T':
        return ip_t_sq(rows, a, data, lda);
      default:
        return ip_pairs<true>(rows, a, data, rows);
    }
  }
  uint64_t m, n;
  switch (static_cast<unsigned char>(ordering) & 0xDF) {
    case 'R':
      m = rows, n = cols;
      break;
    case 'C':
      m = cols, n = rows;
      break;
    default:
      return;
  }
  switch (t) {
    case 'N':
      return ip_scale<false>(m, n, a, data, lda, ldb);
    case 'R':
      return ip_scale<true>(m, n, a, data, lda, ldb);
    case 'T':
      return ip_transpose<false>(m, n, a, data, lda, ldb);
    default:
      return ip_transpose<true>(m, n, a, data, lda, ldb);
  }
}

}  // namespace
}  // namespace matrix

using namespace matrix;

void copy_matrix_ip_d(char ordering, char letter, uint64_t rows, uint64_t cols, const double* alpha,
                      double* data, uint64_t lda, uint64_t ldb) {
  front<double>(ordering, letter, rows, cols, alpha, data, lda, ldb);
}
void copy_matrix_ip_s(char ordering, char letter, uint64_t rows, uint64_t cols, CopyAlphaS alpha, float* data,
                      uint64_t lda, uint64_t ldb) {
  front<float>(ordering, letter, rows, cols, alpha, data, lda, ldb);
}

#define PELX_MATRIX_IP_KERNELS(sfx, T, AlphaT)                                                             \
  void copy_matrix_ip_n_##sfx(uint64_t m, uint64_t n, AlphaT alpha, T* data, uint64_t lda, uint64_t ldb) { \
    ip_scale<false>(m, n, read_alpha(alpha), data, lda, ldb);                                              \
  }                                                                                                        \
  void copy_matrix_ip_r_##sfx(uint64_t m, uint64_t n, AlphaT alpha, T* data, uint64_t lda, uint64_t ldb) { \
    ip_scale<true>(m, n, read_alpha(alpha), data, lda, ldb);                                               \
  }                                                                                                        \
  void copy_matrix_ip_t_##sfx(uint64_t m, uint64_t n, AlphaT alpha, T* data, uint64_t lda, uint64_t ldb) { \
    ip_transpose<false>(m, n, read_alpha(alpha), data, lda, ldb);                                          \
  }                                                                                                        \
  void copy_matrix_ip_c_##sfx(uint64_t m, uint64_t n, AlphaT alpha, T* data, uint64_t lda, uint64_t ldb) { \
    ip_transpose<true>(m, n, read_alpha(alpha), data, lda, ldb);                                           \
  }                                                                                                        \
  void copy_matrix_ip_n_sq_##sfx(uint64_t n, AlphaT alpha, T* data) {                                      \
    ip_scale_sq<false>(n, read_alpha(alpha), data);                                                        \
  }                                                                                                        \
  void copy_matrix_ip_r_sq_##sfx(uint64_t n, AlphaT alpha, T* data) {                                      \
    ip_scale_sq<true>(n, read_alpha(alpha), data);                                                         \
  }                                                                                                        \
  void copy_matrix_ip_c_sq_##sfx(uint64_t n, AlphaT alpha, T* data) {                                      \
    ip_pairs<true>(n, read_alpha(alpha), data, n);                                                         \
  }                                                                                                        \
  void copy_matrix_ip_t_sq_##sfx(uint64_t n, AlphaT alpha, T* data, uint64_t ld) {                         \
    ip_t_sq(n, read_alpha(alpha), data, ld);                                                               \
  }
PELX_MATRIX_IP_KERNELS(d, double, const double*)
PELX_MATRIX_IP_KERNELS(s, float, CopyAlphaS)
#undef PELX_MATRIX_IP_KERNELS

}  // namespace pelx::PELX_LEVEL_NS
