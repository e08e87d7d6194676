// The square in-place transposition engine of one level and its block-line
// body. Both move elements bit for bit and never compute on them.
//
// The leading n x n block of a matrix of leading dimension ld is cut into
// B x B blocks (B = 4 complex doubles, 8 complex floats): nb = floor(n/B)
// blocks a side, f = B*nb. Two block operations do all the block work:
// transposing a diagonal block in place and exchanging a block pair {p, q}
// (block (p, q) takes the transpose of block (q, p) and back); inside them
// the elements travel as R x R register blocks (matrix_ops.h). What the
// blocks leave, lines and columns f..n-1, goes by single element swaps.
//
// Engine: declines (6, nothing touched) when neither n nor ld is a multiple
// of B. Diagonal blocks first; then the pairs line of blocks by line of
// blocks while the n x n elements take at most 256 KiB, and above that the
// anti-diagonal pairs followed by paired stages that walk block line h and
// block column nb-1-h towards the middle; then the strip and the corner.
//
// Body: thread t of T takes block lines o = t, t+T, ... and for each its
// diagonal block and the pairs {o, (o+k) mod nb}, k = 1..K(o), with
// K(o) = floor(nb/2) for o < floor(nb/2) and floor((nb-1)/2) otherwise, so
// each pair belongs to exactly one block line. Whole blocks only: the
// strip is left to whoever runs the group.
#include <cstdint>

#include "src/copy/matrix/matrix_api.h"
#include "src/copy/matrix/matrix_ops.h"

namespace pelx::PELX_LEVEL_NS {

namespace matrix {
namespace {

template <class T>
struct SquareBlocks {
  static constexpr int64_t B = sizeof(T) == 8 ? 4 : 8;
  static constexpr int R = kRegBlock<T> < B ? kRegBlock<T> : static_cast<int>(B);
  T* data;
  int64_t ld;

  T* block(int64_t p, int64_t q) const { return at(data, B * p * ld + B * q); }

  // Block (p, q) exchanged with the transpose of block (q, p); p == q
  // transposes the diagonal block in place.
  void exchange(int64_t p, int64_t q) const {
    T* a = block(p, q);
    T* b = block(q, p);
    for (int64_t s = 0; s < B; s += R)
      for (int64_t t = p == q ? s : 0; t < B; t += R)
        swap_transposed<T, R>(at(a, s * ld + t), at(b, t * ld + s), ld);
  }

  void swap_elements(int64_t i, int64_t j) const { swap(at(data, i * ld + j), at(data, j * ld + i)); }
};

template <class T>
int32_t engine(T* data, uint64_t n, uint64_t ld) {
  using S = SquareBlocks<T>;
  constexpr int64_t B = S::B;
  if (ld % B != 0 && n % B != 0) return 6;
  const S m{data, static_cast<int64_t>(ld)};
  const int64_t nb = static_cast<int64_t>(n) / B, f = B * nb, order = static_cast<int64_t>(n);
  for (int64_t p = 0; p < nb; ++p) m.exchange(p, p);
  if (n * (2 * sizeof(T)) * n <= 262144) {
    for (int64_t p = 0; p + 1 < nb; ++p)
      for (int64_t q = p + 1; q < nb; ++q) m.exchange(p, q);
  } else {
    for (int64_t k = 0; k < nb / 2; ++k) m.exchange(k, nb - 1 - k);
    for (int64_t h = 0; h < nb / 2; ++h)
      for (int64_t j = h + 1; j <= nb - 2 - h; ++j) {
        m.exchange(h, j);
        m.exchange(nb - 1 - j, nb - 1 - h);
      }
  }
  for (int64_t i = 0; i < f; ++i)
    for (int64_t j = f; j < order; ++j) m.swap_elements(i, j);
  for (int64_t i = f; i < order; ++i)
    for (int64_t j = i + 1; j < order; ++j) m.swap_elements(i, j);
  return 0;
}

template <class T>
void body(uint64_t n, T* data, uint64_t ld, int32_t t, int32_t threads) {
  using S = SquareBlocks<T>;
  const S m{data, static_cast<int64_t>(ld)};
  const int64_t nb = static_cast<int64_t>(n) / S::B, h = nb / 2;
  for (int64_t o = t; o < nb; o += threads) {
    m.exchange(o, o);
    const int64_t pairs = o < h ? h : (nb - 1) / 2;
    for (int64_t k = 1; k <= pairs; ++k) m.exchange(o, (o + k) % nb);
  }
}

}  // namespace
}  // namespace matrix

int32_t copy_matrix_transpose_sq_d(double* data, uint64_t n, uint64_t ld) {
  return matrix::engine(data, n, ld);
}
int32_t copy_matrix_transpose_sq_s(float* data, uint64_t n, uint64_t ld) {
  return matrix::engine(data, n, ld);
}

void copy_matrix_transpose_sq_body_d(uint64_t n, double* data, uint64_t ld, int32_t t, int32_t T) {
  matrix::body(n, data, ld, t, T);
}
void copy_matrix_transpose_sq_body_s(uint64_t n, float* data, uint64_t ld, int32_t t, int32_t T) {
  matrix::body(n, data, ld, t, T);
}

}  // namespace pelx::PELX_LEVEL_NS
