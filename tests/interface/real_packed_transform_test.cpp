// Real transforms in the packed storages (CCS, PACK, PERM) through the public
// calls, against the long-double reference: ranks 1 and 2, both placements
// and directions, first strides 1 and 3, transforms side by side (distance 1,
// the batched path) or apart, batches of several sizes, both precisions.
// Every array lies between guard pages and starts as NaN: whatever a
// transform does not own must still hold its value afterwards, and the
// empty last place of an odd-length CCS row is 0.0. Runs once per level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "pelx.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/packed_real.h"
#include "tests/support/reference_dft.h"

namespace {

using pelx::test::cld;

struct Case {
  int32_t rank;
  int64_t n, n2;  // row length (fastest dimension) and, rank 2, the number of rows
  int32_t format;
  bool in_place;
  int64_t first_stride;  // 1 or 3
  bool side_by_side;     // distance 1: the transforms interleaved element by element
  int64_t count;

  std::string name() const {
    return "rank " + std::to_string(rank) + " n " + std::to_string(n) +
           (rank == 2 ? "x" + std::to_string(n2) : "") + " format " + std::to_string(format) +
           (in_place ? " in place" : " out of place") + " stride " + std::to_string(first_stride) +
           (side_by_side ? " distance 1" : " apart") + " count " + std::to_string(count);
  }
};

// Where the values of one side lie: element (row q, place k) of transform t
// at t*distance + q*row_stride + k*stride.
struct Side {
  int64_t places, rows;  // of one transform
  int64_t stride, row_stride, distance;
  int64_t size;  // elements of the array
  int64_t at(int64_t t, int64_t q, int64_t k) const { return t * distance + q * row_stride + k * stride; }
};

Side side(const Case& c, int64_t places, int64_t rows) {
  Side s{places, rows, 0, 0, 0, 0};
  if (c.side_by_side) {
    s.stride = c.first_stride * c.count;
    s.row_stride = s.stride * places;
    s.distance = 1;
  } else {
    s.stride = c.first_stride;
    s.row_stride = s.stride * places + 1;
    s.distance = s.row_stride * rows + 3;
  }
  s.size = s.at(c.count - 1, rows - 1, places - 1) + 1;
  return s;
}

template <class T>
bool is_fill(T x) {
  T fill = std::numeric_limits<T>::quiet_NaN();
  return std::memcmp(&x, &fill, sizeof(T)) == 0;
}

template <class T>
void check(const Case& c) {
  SCOPED_TRACE(c.name());
  constexpr bool kSingle = sizeof(T) == 4;
  const int64_t n = c.n, n2 = c.rank == 2 ? c.n2 : 1;
  const int64_t m = pelx::test::packed_length(c.format, n);
  const int64_t packed_rows = c.rank == 2 ? pelx::test::packed_rows(c.format, n2) : 1;
  const int64_t points = n * n2;
  // In place both sides share the packed side's layout.
  const Side packed = side(c, m, packed_rows);
  const Side real = c.in_place ? packed : side(c, n, n2);

  PelxDescriptorHandle h = nullptr;
  const int32_t precision = kSingle ? PELX_PREC_SINGLE : PELX_PREC_DOUBLE;
  const int32_t lengths[2] = {static_cast<int32_t>(n2), static_cast<int32_t>(n)};
  ASSERT_EQ(c.rank == 1 ? PelxCreateDescriptor(&h, precision, PELX_DOMAIN_REAL, 1, static_cast<int32_t>(n))
                        : PelxCreateDescriptor(&h, precision, PELX_DOMAIN_REAL, 2, lengths),
            PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_PACKED_FORMAT, c.format), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_PLACEMENT, c.in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE),
            PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_BATCH, static_cast<int32_t>(c.count)), PELX_STATUS_OK);

  // The data, the reference spectra and their packed arrangement.
  const auto x = pelx::test::random_real(static_cast<size_t>(c.count * points), 7);
  std::vector<std::vector<long double>> spectra;
  for (int64_t t = 0; t < c.count; ++t) {
    std::vector<long double> signal(x.begin() + t * points, x.begin() + (t + 1) * points);
    std::vector<cld> X(static_cast<size_t>(points));
    pelx::test::reference_real_forward({n2, n}, signal.data(), X.data());
    spectra.push_back(c.rank == 1 ? pelx::test::pack_1d(c.format, n, X.data())
                                  : pelx::test::pack_2d(c.format, n2, n, X.data()));
  }

  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    const Side& in_side = forward ? real : packed;
    const Side& out_side = forward ? packed : real;
    const int32_t in_strides[3] = {0, static_cast<int32_t>(in_side.row_stride),
                                   static_cast<int32_t>(in_side.stride)};
    const int32_t out_strides[3] = {0, static_cast<int32_t>(out_side.row_stride),
                                    static_cast<int32_t>(out_side.stride)};
    const int32_t rank1_in[2] = {0, in_strides[2]}, rank1_out[2] = {0, out_strides[2]};
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_STRIDES, c.rank == 1 ? rank1_in : in_strides), PELX_STATUS_OK);
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_OUT_STRIDES, c.rank == 1 ? rank1_out : out_strides), PELX_STATUS_OK);
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_DISTANCE, static_cast<int32_t>(in_side.distance)), PELX_STATUS_OK);
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_OUT_DISTANCE, static_cast<int32_t>(out_side.distance)),
              PELX_STATUS_OK);
    ASSERT_EQ(PelxCommitDescriptor(h), PELX_STATUS_OK);

    pelx::test::GuardedBuffer<T> in(static_cast<size_t>(in_side.size), alignof(T));
    pelx::test::GuardedBuffer<T> out_buffer(c.in_place ? 0 : static_cast<size_t>(out_side.size), alignof(T));
    pelx::test::GuardedBuffer<T>& out = c.in_place ? in : out_buffer;
    std::fill(in.begin(), in.end(), std::numeric_limits<T>::quiet_NaN());
    std::fill(out.begin(), out.end(), std::numeric_limits<T>::quiet_NaN());
    // Places a transform owns: its whole packed grid in place, else its
    // output's places.
    std::vector<bool> owned(out.size(), false);
    for (int64_t t = 0; t < c.count; ++t) {
      for (int64_t q = 0; q < out_side.rows; ++q)
        for (int64_t k = 0; k < out_side.places; ++k) owned[out_side.at(t, q, k)] = true;
      for (int64_t q = 0; q < in_side.rows; ++q) {
        for (int64_t k = 0; k < in_side.places; ++k) {
          if (forward) {
            if (q < n2 && k < n) in[in_side.at(t, q, k)] = static_cast<T>(x[t * points + q * n + k]);
          } else {
            const long double v = spectra[t][q * m + k];
            in[in_side.at(t, q, k)] = static_cast<T>(std::isnan(v) ? 0.0L : v);
          }
        }
      }
    }
    const std::vector<T> before(in.begin(), in.end());

    const int32_t status = forward ? (c.in_place ? PelxComputeForward(h, in.data())
                                                 : PelxComputeForward(h, in.data(), out.data()))
                                   : (c.in_place ? PelxComputeBackward(h, in.data())
                                                 : PelxComputeBackward(h, in.data(), out.data()));
    ASSERT_EQ(status, PELX_STATUS_OK);
    EXPECT_TRUE(in.canaries_intact() && out.canaries_intact());

    const double bound = pelx::test::error_bound(static_cast<size_t>(points), kSingle, 10.0);
    for (int64_t t = 0; t < c.count; ++t) {
      std::vector<long double> got, want;
      if (forward) {
        for (int64_t q = 0; q < out_side.rows; ++q) {
          for (int64_t k = 0; k < m; ++k) {
            const long double v = spectra[t][q * m + k];
            if (std::isnan(v)) continue;
            got.push_back(out[out_side.at(t, q, k)]);
            want.push_back(v);
          }
        }
        if (c.rank == 1 && c.format == PELX_PACKED_CCS && n % 2 != 0) {
          EXPECT_EQ(out[out_side.at(t, 0, n + 1)], T(0)) << "empty last place, transform " << t;
        }
      } else {
        for (int64_t f = 0; f < points; ++f) {
          got.push_back(out[out_side.at(t, f / n, f % n)]);
          want.push_back(x[t * points + f] * static_cast<long double>(points));
        }
      }
      EXPECT_LE(pelx::test::rel_l2_error(got.data(), want.data(), got.size()), bound) << "transform " << t;
    }
    // Nothing outside the transforms changed.
    int64_t stray = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      if (owned[i]) continue;
      const bool kept = c.in_place ? std::memcmp(&out[i], &before[i], sizeof(T)) == 0 : is_fill(out[i]);
      stray += kept ? 0 : 1;
    }
    EXPECT_EQ(stray, 0) << "places written outside the transforms";
    if (!c.in_place) {
      EXPECT_EQ(std::memcmp(in.data(), before.data(), before.size() * sizeof(T)), 0) << "input changed";
    }
  }
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

std::vector<Case> cases(int32_t rank) {
  std::vector<Case> v;
  const std::vector<int64_t> lengths = rank == 1 ? std::vector<int64_t>{1, 2, 3, 5, 8, 32, 33, 100, 1024}
                                                 : std::vector<int64_t>{1, 2, 3, 5, 8, 33};
  const std::vector<int64_t> counts =
      rank == 1 ? std::vector<int64_t>{1, 5, 7, 15, 16, 17, 23} : std::vector<int64_t>{1, 5, 7, 17};
  int64_t i = 0;
  for (int64_t n : lengths)
    for (int32_t format : {PELX_PACKED_CCS, PELX_PACKED_PACK, PELX_PACKED_PERM})
      for (bool in_place : {false, true})
        for (int64_t stride : {1, 3})
          for (bool side_by_side : {true, false})
            for (int64_t count : counts)
              v.push_back({rank, n, 3 + (i++ % 2), format, in_place, stride, side_by_side, count});
  return v;
}

TEST(RealPackedTransform, RankOneDouble) {
  for (const Case& c : cases(1)) check<double>(c);
}
TEST(RealPackedTransform, RankOneSingle) {
  for (const Case& c : cases(1)) check<float>(c);
}
TEST(RealPackedTransform, RankTwoDouble) {
  for (const Case& c : cases(2)) check<double>(c);
}
TEST(RealPackedTransform, RankTwoSingle) {
  for (const Case& c : cases(2)) check<float>(c);
}

}  // namespace
