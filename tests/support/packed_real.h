// The packed real storages (CCS, PACK, PERM) of the conjugate-even spectrum
// of real data, as the tests expect them: packing a reference spectrum and
// unpacking a result. Formats are the public PELX_PACKED_* values.
//
// One row of length n (X_k = R_k + i I_k, h = n/2 rounded down):
//   CCS   R0, 0, R1, I1, ..., Rh, Ih       n + 2 values; the imaginary part
//         of R(n/2) (even n) is 0, and for odd n the last value is 0 too
//   PACK  R0, R1, I1, ..., [R(n/2) for even n]            n values
//   PERM  R0, [R(n/2) for even n], R1, I1, ...            n values
//
// Two dimensions (rows of n1 along the fastest dimension, n2 of them; X
// holds the full n2 x n1 spectrum, row by row): every row holds the pairs
// (R, I) of its columns 1 .. (n1-1)/2 at the row format's places; the real
// column 0 and, for even n1, column n1/2 hold the one-dimensional packed
// order of length n2 of their own values down the rows (CCS: n2 + 2 rows).
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace pelx::test {

using cld = std::complex<long double>;

// Values of one packed row of length n: n + 2 for CCS, n otherwise.
int64_t packed_length(int32_t format, int64_t n);

// The packed row of the spectrum X (n values, X[n-k] the conjugate of X[k]).
std::vector<long double> pack_1d(int32_t format, int64_t n, const cld* X);

// The full spectrum (n values) of a packed row; the values that hold no
// part of it (CCS's zero parts) are not read.
std::vector<cld> unpack_1d(int32_t format, int64_t n, const long double* packed);

// The packed 2-D array of the spectrum X (n2 x n1): rows2 x packed_length
// values, row r at r * packed_length(format, n1), where rows2 is n2 + 2 for
// CCS and n2 otherwise. Places that hold nothing are NaN.
std::vector<long double> pack_2d(int32_t format, int64_t n2, int64_t n1, const cld* X);
int64_t packed_rows(int32_t format, int64_t n2);

}  // namespace pelx::test
