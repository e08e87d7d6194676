#include "tests/support/packed_real.h"

#include <limits>

#include "include/pelx.h"

namespace pelx::test {

namespace {

bool even(int64_t n) { return n % 2 == 0; }

// Place of the pair (R_k, I_k), 0 < k < n/2, in a packed row.
int64_t pair_place(int32_t format, int64_t n, int64_t k) {
  if (format == PELX_PACKED_CCS) return 2 * k;
  if (format == PELX_PACKED_PERM && even(n)) return 2 * k;
  return 2 * k - 1;
}

// Place of R(n/2), even n.
int64_t middle_place(int32_t format, int64_t n) {
  if (format == PELX_PACKED_CCS) return n;
  return format == PELX_PACKED_PACK ? n - 1 : 1;
}

}  // namespace

int64_t packed_length(int32_t format, int64_t n) { return format == PELX_PACKED_CCS ? n + 2 : n; }
int64_t packed_rows(int32_t format, int64_t n2) { return packed_length(format, n2); }

std::vector<long double> pack_1d(int32_t format, int64_t n, const cld* X) {
  std::vector<long double> p(static_cast<size_t>(packed_length(format, n)), 0.0L);
  p[0] = X[0].real();
  for (int64_t k = 1; 2 * k < n; ++k) {
    p[pair_place(format, n, k)] = X[k].real();
    p[pair_place(format, n, k) + 1] = X[k].imag();
  }
  if (even(n) && n >= 2) p[middle_place(format, n)] = X[n / 2].real();
  return p;
}

std::vector<cld> unpack_1d(int32_t format, int64_t n, const long double* packed) {
  std::vector<cld> X(static_cast<size_t>(n));
  X[0] = packed[0];
  for (int64_t k = 1; 2 * k < n; ++k) {
    X[k] = {packed[pair_place(format, n, k)], packed[pair_place(format, n, k) + 1]};
    X[n - k] = std::conj(X[k]);
  }
  if (even(n) && n >= 2) X[n / 2] = packed[middle_place(format, n)];
  return X;
}

std::vector<long double> pack_2d(int32_t format, int64_t n2, int64_t n1, const cld* X) {
  const int64_t m1 = packed_length(format, n1), rows = packed_rows(format, n2);
  std::vector<long double> p(static_cast<size_t>(rows * m1), std::numeric_limits<long double>::quiet_NaN());
  auto at = [&](int64_t place, int64_t row) -> long double& { return p[row * m1 + place]; };
  for (int64_t q = 0; q < n2; ++q) {
    for (int64_t k = 1; 2 * k < n1; ++k) {
      at(pair_place(format, n1, k), q) = X[q * n1 + k].real();
      at(pair_place(format, n1, k) + 1, q) = X[q * n1 + k].imag();
    }
    if (format == PELX_PACKED_CCS) {
      at(1, q) = 0.0L;
      at(n1 + 1, q) = 0.0L;
    }
  }
  std::vector<cld> column(static_cast<size_t>(n2));
  auto real_column = [&](int64_t k, int64_t place) {
    for (int64_t q = 0; q < n2; ++q) column[q] = X[q * n1 + k];
    const auto down = pack_1d(format, n2, column.data());
    for (int64_t j = 0; j < rows; ++j) at(place, j) = down[j];
  };
  real_column(0, 0);
  if (even(n1) && n1 >= 2) real_column(n1 / 2, middle_place(format, n1));
  return p;
}

}  // namespace pelx::test
