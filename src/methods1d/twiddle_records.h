// The twiddle table of a twiddled column pass (m1d_kernels.h): for the
// columns k1 < m and the rows c = 1 .. l-1 of a length N = m l, the factors
// exp(-2 pi i k1 c / N), in records of W = kM1dLanes<T> adjacent columns:
// W duplicated cosines {cos t0, cos t0, cos t1, cos t1, ...}, then W
// sign-paired sines {sin t0, -sin t0, sin t1, -sin t1, ...}, with
// t_u = -2 pi (j + u) c / N for the record of columns j .. j + W - 1. Column
// groups in order, rows in order within a group. The angle is formed in
// double; single-precision tables round it and take the single-precision
// cosine and sine. The same table serves both directions.
//
// Per-level header.
#pragma once

#include <math.h>

#include "src/codelets/vector/m1d_kernels.h"

namespace pelx::PELX_LEVEL_NS {

// Entries of the table: ceil(m / W) (l - 1) records of 4 W values (the last
// group's record covers columns past m when W does not divide m, as the
// writer below fills it).
template <class T>
inline int64_t m1d_twiddle_record_values(int64_t m, int64_t l) {
  return (m + kM1dLanes<T> - 1) / kM1dLanes<T> * (l - 1) * 4 * kM1dLanes<T>;
}

template <class T>
void m1d_twiddle_records(T* table, int64_t m, int64_t l, int64_t n) {
  constexpr int64_t w = kM1dLanes<T>;
  T* record = table;
  for (int64_t j = 0; j < m; j += w) {
    for (int64_t c = 1; c < l; ++c, record += 4 * w) {
      for (int64_t u = 0; u < w; ++u) {
        const double angle =
            (-2.0 * 3.141592653589793 * static_cast<double>((j + u) * c)) / static_cast<double>(n);
        T cs, sn;
        if constexpr (sizeof(T) == 4) {
          cs = cosf(static_cast<float>(angle));
          sn = sinf(static_cast<float>(angle));
        } else {
          cs = cos(angle);
          sn = sin(angle);
        }
        record[2 * u] = record[2 * u + 1] = cs;
        record[2 * w + 2 * u] = sn;
        record[2 * w + 2 * u + 1] = -sn;
      }
    }
  }
}

}  // namespace pelx::PELX_LEVEL_NS
