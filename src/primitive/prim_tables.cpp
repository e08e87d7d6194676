// Roots-of-unity and direct-DFT tables of the primitive FFT layer, double
// and single precision (one copy per level). Trigonometric values come from
// the C runtime's double-precision cos and sin; single-precision tables round
// each computed value to float and mirror the rounded values, so both
// precisions keep the same exact symmetries.
#include "src/primitive/prim_tables.h"

#include <math.h>
#include <stdint.h>

#include "src/primitive/level_api.h"
#include "src/primitive/prim_vector.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Byte counts are formed in 64 bits; prim_malloc refuses what exceeds the
// layer's 32-bit block size.
template <class T>
T* table_block(int64_t bytes) {
  return static_cast<T*>(prim_malloc(bytes));
}

template <class T>
T* make_twiddles(int32_t n) {
  if (n <= 0) return nullptr;
  T* t = table_block<T>(2 * static_cast<int64_t>(sizeof(T)) * n);
  if (t == nullptr) return nullptr;
  const int64_t len = n;
  const double a = kTwoPi / static_cast<double>(n);
  auto re = [t](int64_t k) -> T& { return t[2 * k]; };
  auto im = [t](int64_t k) -> T& { return t[2 * k + 1]; };

  // Computed entries: up to a half turn for odd n, a quarter turn for n = 2
  // (mod 4), an eighth of a turn for n divisible by 4. Each is evaluated at
  // an angle of at most an eighth turn: with 8k = o n + r in integers, entry
  // k lies r/8 steps of a into octant o, and octants 1 and 3 are measured
  // from their far end. Up to an eighth turn (8k <= n) that angle is
  // (8k a) / 8 = k a, bit for bit; beyond it, k a would carry a rounding of
  // up to half a turn into cos and sin.
  const int64_t computed = len % 2 != 0 ? len / 2 : len % 4 == 2 ? len / 4 : len / 8;
  for (int64_t k = 0; k <= computed; ++k) {
    const int64_t eighths = 8 * k;
    const int64_t octant = eighths <= len ? 0 : eighths <= 2 * len ? 1 : eighths <= 3 * len ? 2 : 3;
    const int64_t r = octant % 2 == 0 ? eighths - octant * len : (octant + 1) * len - eighths;
    const double angle = static_cast<double>(r) * a * 0.125;
    const double c = cos(angle), s = sin(angle);
    // cos and sin of the whole angle: octant 0 (c, s), 1 (s, c), 2 (-s, c),
    // 3 (-c, s).
    re(k) = static_cast<T>(octant == 0 ? c : octant == 1 ? s : octant == 2 ? -s : -c);
    im(k) = static_cast<T>(-(octant == 0 || octant == 3 ? s : c));
  }
  // The rest by reflection, each entry from one computed or reflected before.
  if (len % 4 == 0) {
    for (int64_t k = len / 8 + 1; k <= len / 4; ++k) {  // about the eighth turn
      const int64_t e = len / 4 - k;
      re(k) = -im(e);
      im(k) = -re(e);
    }
  }
  if (len % 2 == 0) {
    for (int64_t k = len / 4 + 1; k <= len / 2; ++k) {  // about the quarter turn
      const int64_t e = len / 2 - k;
      re(k) = -re(e);
      im(k) = im(e);
    }
  }
  for (int64_t k = len / 2 + 1; k < len; ++k) {  // about the half turn: conjugates
    re(k) = re(len - k);
    im(k) = -im(len - k);
  }
  return t;
}

template <class T>
T* make_direct_table(int32_t r, const T* roots, int32_t m) {
  if (r <= 0) return nullptr;
  T* t = table_block<T>(prim_direct_table_bytes<T>(r));
  if (t == nullptr) return nullptr;
  const int64_t stride = m / r;
  for (int64_t k = 0; k < r; ++k) {
    t[2 * k] = roots[2 * k * stride];
    t[2 * k + 1] = roots[2 * k * stride + 1];
  }
  if constexpr (kDirectTableHasMatrix) {
    T* matrix = t + 2 * static_cast<int64_t>(r);
    for (int64_t i = 0; i < r; ++i) {
      for (int64_t j = 0; j < r; ++j) {
        // Entry (i, j) is the root of exponent i*j: the exponent is reduced
        // modulo r as an integer and the entry is root i*j mod r above, so
        // no angle beyond a turn (nor beyond the roots table's own eighth
        // turn) is ever rounded.
        const int64_t e = i * j % r;
        matrix[2 * (i * r + j)] = t[2 * e];
        matrix[2 * (i * r + j) + 1] = t[2 * e + 1];
      }
    }
  } else {
    int32_t* index = reinterpret_cast<int32_t*>(t + 2 * static_cast<int64_t>(r));
    for (int32_t c = 0; c < r; ++c) {
      index[c] = 2 * c;
      index[r + c] = 2 * c;
    }
  }
  return t;
}

}  // namespace

template <class T>
T* prim_make_twiddles(int32_t n) {
  return make_twiddles<T>(n);
}
template double* prim_make_twiddles<double>(int32_t n);
template float* prim_make_twiddles<float>(int32_t n);
double* prim_make_direct_table(int32_t r, const double* roots, int32_t m) {
  return make_direct_table<double>(r, roots, m);
}
float* prim_make_direct_table(int32_t r, const float* roots, int32_t m) {
  return make_direct_table<float>(r, roots, m);
}

}  // namespace pelx::PELX_LEVEL_NS
