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
// blocks while the n x n elements take at most 256 KiB; then the strip and
// the corner. Above 256 KiB a block line is only 64 bytes wide and the
// pairs go by tiles of K x K blocks instead (K = 8: a tile line is 512
// contiguous bytes in both precisions; the last tile of a side may be
// narrower): tile line P by tile line, first the pairs p < q inside the
// diagonal tile (P, P), then for each tile Q > P every pair of block p of P
// and block q of Q, block line by block line. Whole tile lines are read and
// written, and the two tiles of a pair stay in the cache while their pairs
// are exchanged. Meanwhile the lines of the next pair of tiles are fetched
// for writing, one block line of each tile per block line exchanged.
//
// Body: thread t of T takes block lines o = t, t+T, ... and for each its
// diagonal block and the pairs {o, (o+k) mod nb}, k = 1..K(o), with
// K(o) = floor(nb/2) for o < floor(nb/2) and floor((nb-1)/2) otherwise, so
// each pair belongs to exactly one block line. Whole blocks only: the
// strip is left to whoever runs the group.
#include <cstdint>

#include "src/copy/matrix/matrix_api.h"
#include "src/copy/matrix/matrix_ops.h"
#include "src/simd/stream.h"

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

  // Write-intent prefetches of blocks q0..q1-1 of block line p (B lines of
  // B*(q1-q0) contiguous elements). Always inlined: left a call of its own,
  // a function of nothing but prefetches counts as free of effects and the
  // compiler drops the call.
  [[gnu::always_inline]] void prefetch_blocks(int64_t p, int64_t q0, int64_t q1) const {
    const int64_t bytes = B * (q1 - q0) * 2 * static_cast<int64_t>(sizeof(T));
    for (int64_t r = 0; r < B; ++r) {
      const char* line = reinterpret_cast<const char*>(at(data, (B * p + r) * ld + B * q0));
      for (int64_t o = 0; o < bytes; o += 64) prefetch_t1_for_write(line + o);
    }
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
    constexpr int64_t K = 8;
    const auto tile_end = [nb](int64_t t) { return t + K < nb ? t + K : nb; };
    for (int64_t P = 0; P < nb; P += K) {
      const int64_t pe = tile_end(P);
      for (int64_t Q = P; Q < nb; Q += K) {
        const int64_t qe = tile_end(Q);
        // The next pair of tiles: (P, Q + K), or the diagonal tile of the
        // next tile line.
        const int64_t np = Q + K < nb ? P : P + K, nq = Q + K < nb ? Q + K : P + K;
        for (int64_t p = P; p < pe; ++p) {
          if (np < nb) {
            const int64_t i = p - P, npe = tile_end(np), nqe = tile_end(nq);
            if (np + i < npe) m.prefetch_blocks(np + i, nq, nqe);
            if (nq != np && nq + i < nqe) m.prefetch_blocks(nq + i, np, npe);
          }
          for (int64_t q = Q == P ? p + 1 : Q; q < qe; ++q) m.exchange(p, q);
        }
      }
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
