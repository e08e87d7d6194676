// Real transforms through the public calls, checked against the long-double
// reference: every conjugate-even storage (complex elements, and the CCS,
// PACK and PERM packed orders), ranks 1 to 3, batches, strides, offsets,
// both placements, both precisions and scales. Runs once per level.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pelx.h"
#include "tests/support/error_metric.h"
#include "tests/support/reference_dft.h"
#include "tests/support/stride_signs.h"

namespace {

using pelx::test::cld;
constexpr int32_t kComplexStorage = 0;  // conjugate-even side as complex elements

struct RealShape {
  std::string name;
  std::vector<int32_t> lengths;       // C order; the last dimension is the real one
  int32_t storage = kComplexStorage;  // or PELX_PACKED_CCS / _PACK / _PERM
  bool in_place = false;
  int32_t batch = 1;
  int32_t in_distance = 0, out_distance = 0;        // forward direction's sides; 0: computed
  std::vector<int32_t> real_strides, conj_strides;  // offset first; empty: contiguous
  double fwd_scale = 1.0, bwd_scale = 1.0;
};

std::vector<int32_t> contiguous(const std::vector<int32_t>& extents) {
  std::vector<int32_t> s(extents.size() + 1, 0);
  int32_t stride = 1;
  for (size_t i = extents.size(); i > 0; --i) {
    s[i] = stride;
    stride *= extents[i - 1];
  }
  return s;
}

// The packed 1-D order of a conjugate-even sequence of length n: index ->
// value (only defined slots).
// In the 2-D CCS arrangement an odd length has one slot more than its
// result; that slot holds a zero (`pad_odd`).
std::map<int64_t, long double> packed_1d(const std::vector<cld>& x, int64_t n, int32_t format,
                                         bool pad_odd = false) {
  std::map<int64_t, long double> out;
  const int64_t half = n / 2;
  if (format == PELX_PACKED_CCS) {
    for (int64_t k = 0; k <= half; ++k) {
      out[2 * k] = x[k].real();
      out[2 * k + 1] = (k == 0 || 2 * k == n) ? 0.0L : x[k].imag();
    }
    if (pad_odd && n % 2 == 1) out[n + 1] = 0.0L;
    return out;
  }
  out[0] = x[0].real();
  const int64_t first = format == PELX_PACKED_PACK ? 1 : (n % 2 == 0 ? 2 : 1);
  for (int64_t k = 1; k <= (n - 1) / 2; ++k) {
    out[first + 2 * (k - 1)] = x[k].real();
    out[first + 2 * k - 1] = x[k].imag();
  }
  if (n % 2 == 0 && n >= 2) out[format == PELX_PACKED_PACK ? n - 1 : 1] = x[half].real();
  return out;
}

struct Layout {
  std::vector<int32_t> real_strides, conj_strides;  // offset first
  int64_t real_distance, conj_distance;
  int64_t conj_element;  // reals per conjugate-even element
};

// Conjugate-even side of one transform: real index (in reals, from the
// start of the transform) -> expected value, from the full spectrum X.
std::map<int64_t, long double> conj_side(const RealShape& s, const Layout& l, const std::vector<cld>& X) {
  std::map<int64_t, long double> out;
  const int32_t rank = static_cast<int32_t>(s.lengths.size());
  const int64_t n_last = s.lengths.back();
  const auto& cs = l.conj_strides;
  if (s.storage == kComplexStorage) {
    const int64_t c = n_last / 2 + 1;
    int64_t outer = 1;
    for (int32_t d = 0; d + 1 < rank; ++d) outer *= s.lengths[d];
    for (int64_t o = 0; o < outer; ++o) {
      int64_t index = cs[0], rest = o;
      for (int32_t d = rank - 2; d >= 0; --d) {
        index += (rest % s.lengths[d]) * cs[d + 1];
        rest /= s.lengths[d];
      }
      for (int64_t k = 0; k < c; ++k) {
        const cld v = X[o * n_last + k];
        out[2 * (index + k * cs[rank])] = v.real();
        out[2 * (index + k * cs[rank]) + 1] = v.imag();
      }
    }
    return out;
  }
  if (rank == 1) {
    for (const auto& [j, v] : packed_1d(X, n_last, s.storage)) out[cs[0] + j * cs[1]] = v;
    return out;
  }
  // Rank 2 packed: rows along the last dimension (N1), N2 rows.
  const int64_t n1 = n_last, n2 = s.lengths[0];
  const int64_t os1 = cs[2], os2 = cs[1];
  auto at = [&](int64_t position, int64_t row) { return cs[0] + position * os1 + row * os2; };
  const int64_t o =
      s.storage == PELX_PACKED_CCS ? 2 : (s.storage == PELX_PACKED_PACK ? 1 : (n1 % 2 == 0 ? 2 : 1));
  for (int64_t q = 0; q < n2; ++q) {
    for (int64_t k = 1; k <= (n1 - 1) / 2; ++k) {
      out[at(o + 2 * (k - 1), q)] = X[q * n1 + k].real();
      out[at(o + 2 * k - 1, q)] = X[q * n1 + k].imag();
    }
  }
  std::vector<cld> column(n2);
  for (int64_t q = 0; q < n2; ++q) column[q] = X[q * n1];
  for (const auto& [j, v] : packed_1d(column, n2, s.storage, true)) out[at(0, j)] = v;
  if (n1 % 2 == 0) {
    const int64_t nyquist = s.storage == PELX_PACKED_CCS ? n1 : (s.storage == PELX_PACKED_PACK ? n1 - 1 : 1);
    for (int64_t q = 0; q < n2; ++q) column[q] = X[q * n1 + n1 / 2];
    for (const auto& [j, v] : packed_1d(column, n2, s.storage, true)) out[at(nyquist, j)] = v;
  }
  if (s.storage == PELX_PACKED_CCS) {
    for (int64_t q = 0; q < n2; ++q) {
      out[at(1, q)] = 0.0L;
      out[at(n1 + 1, q)] = 0.0L;  // the zero imaginary part, or the empty slot of an odd length
    }
  }
  return out;
}

template <class T>
void check(const RealShape& s) {
  constexpr bool kSingle = sizeof(T) == 4;
  const int32_t rank = static_cast<int32_t>(s.lengths.size());
  const int64_t points = [&] {
    int64_t p = 1;
    for (int32_t n : s.lengths) p *= n;
    return p;
  }();
  const int32_t n_last = s.lengths.back();
  // Default layouts: a contiguous real array, and a conjugate-even side that
  // holds its own full extent (complex: n/2+1 per row; packed: rank 1 n or
  // n+2, rank 2 rows of n1 (+2) by n2 (+2)).
  std::vector<int32_t> conj_extent = s.lengths;
  if (s.storage == kComplexStorage) {
    conj_extent.back() = n_last / 2 + 1;
  } else if (s.storage == PELX_PACKED_CCS) {
    conj_extent.back() = n_last + 2;
    if (rank == 2) conj_extent[0] += 2;
  }
  Layout l;
  l.conj_element = s.storage == kComplexStorage ? 2 : 1;
  std::vector<int32_t> real_extent = s.lengths;
  if (s.in_place) {
    // The real side shares the array: rows as long as the conjugate-even ones.
    real_extent.back() = static_cast<int32_t>(conj_extent.back() * l.conj_element);
    if (s.storage != kComplexStorage) real_extent = conj_extent;
  }
  l.real_strides = s.real_strides.empty() ? contiguous(real_extent) : s.real_strides;
  l.conj_strides = s.conj_strides.empty() ? contiguous(conj_extent) : s.conj_strides;
  if (s.in_place && s.storage != kComplexStorage) l.conj_strides = l.real_strides;
  int64_t real_span = 1, conj_span = 1;
  for (int32_t e : real_extent) real_span *= e;
  for (int32_t e : conj_extent) conj_span *= e;
  l.real_distance = s.in_distance ? s.in_distance : real_span;
  l.conj_distance = s.out_distance ? s.out_distance : conj_span;
  if (s.in_place && s.storage == kComplexStorage) l.real_distance = 2 * l.conj_distance;
  if (s.in_place && s.storage != kComplexStorage) l.conj_distance = l.real_distance;

  PelxDescriptorHandle h = nullptr;
  const int32_t precision = kSingle ? PELX_PREC_SINGLE : PELX_PREC_DOUBLE;
  ASSERT_EQ(rank == 1 ? PelxCreateDescriptor(&h, precision, PELX_DOMAIN_REAL, 1, s.lengths[0])
                      : PelxCreateDescriptor(&h, precision, PELX_DOMAIN_REAL, rank, s.lengths.data()),
            PELX_STATUS_OK);
  if (s.storage == kComplexStorage) {
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED), PELX_STATUS_OK);
  } else {
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_PACKED_FORMAT, s.storage), PELX_STATUS_OK);
  }
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_PLACEMENT, s.in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE),
            PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_BATCH, s.batch), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_FWD_SCALE, s.fwd_scale), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_BWD_SCALE, s.bwd_scale), PELX_STATUS_OK);

  const auto x = pelx::test::random_real(static_cast<size_t>(s.batch * points), 99);
  for (int direction = 0; direction < 2; ++direction) {
    const bool forward = direction == 0;
    SCOPED_TRACE(forward ? "forward" : "backward");
    // Strides and distances are set per direction: input side first.
    const auto& in_strides = forward ? l.real_strides : l.conj_strides;
    const auto& out_strides = forward ? l.conj_strides : l.real_strides;
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_STRIDES, in_strides.data()), PELX_STATUS_OK);
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_OUT_STRIDES, out_strides.data()), PELX_STATUS_OK);
    const int64_t in_distance = forward ? l.real_distance : l.conj_distance;
    const int64_t out_distance = forward ? l.conj_distance : l.real_distance;
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_DISTANCE, static_cast<int32_t>(in_distance)), PELX_STATUS_OK);
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_OUT_DISTANCE, static_cast<int32_t>(out_distance)), PELX_STATUS_OK);
    ASSERT_EQ(PelxCommitDescriptor(h), PELX_STATUS_OK);

    // Element sizes in reals: distances and strides count elements of the
    // side they belong to.
    const int64_t in_unit = forward ? 1 : l.conj_element, out_unit = forward ? l.conj_element : 1;
    std::vector<std::map<int64_t, long double>> spectra;
    int64_t top = 0;
    for (int64_t t = 0; t < s.batch; ++t) {
      std::vector<cld> signal(points), X(points);
      for (int64_t f = 0; f < points; ++f) signal[f] = x[t * points + f];
      pelx::test::reference_dft(std::vector<int64_t>(s.lengths.begin(), s.lengths.end()), signal.data(),
                                X.data(), -1);
      spectra.push_back(conj_side(s, l, X));
      for (const auto& [i, v] : spectra.back()) top = std::max(top, i + t * l.conj_distance * l.conj_element);
    }
    auto real_index = [&](int64_t t, int64_t f) {
      int64_t index = l.real_strides[0] + t * l.real_distance;
      for (int32_t d = rank; d > 0; --d) {
        index += (f % s.lengths[d - 1]) * l.real_strides[d];
        f /= s.lengths[d - 1];
      }
      return index;
    };
    for (int64_t t = 0; t < s.batch; ++t)
      for (int64_t f = 0; f < points; ++f) top = std::max(top, real_index(t, f) + 1);
    std::vector<T> in(top + 8, T(-3)), out_buffer(s.in_place ? 0 : top + 8, T(-3));
    std::vector<T>& out = s.in_place ? in : out_buffer;
    for (int64_t t = 0; t < s.batch; ++t) {
      if (forward) {
        for (int64_t f = 0; f < points; ++f) in[real_index(t, f)] = static_cast<T>(x[t * points + f]);
      } else {
        for (const auto& [i, v] : spectra[t])
          in[i + t * l.conj_distance * l.conj_element] = static_cast<T>(v);
      }
    }
    (void)in_unit;
    (void)out_unit;
    const int32_t status = forward ? (s.in_place ? PelxComputeForward(h, in.data())
                                                 : PelxComputeForward(h, in.data(), out.data()))
                                   : (s.in_place ? PelxComputeBackward(h, in.data())
                                                 : PelxComputeBackward(h, in.data(), out.data()));
    ASSERT_EQ(status, PELX_STATUS_OK);
    const double bound = pelx::test::error_bound(points, kSingle, 10.0);
    for (int64_t t = 0; t < s.batch; ++t) {
      std::vector<long double> got, want;
      if (forward) {
        for (const auto& [i, v] : spectra[t]) {
          got.push_back(out[i + t * l.conj_distance * l.conj_element]);
          want.push_back(v * s.fwd_scale);
        }
      } else {
        for (int64_t f = 0; f < points; ++f) {
          got.push_back(out[real_index(t, f)]);
          want.push_back(x[t * points + f] * static_cast<long double>(points) * s.bwd_scale);
        }
      }
      EXPECT_LE(pelx::test::rel_l2_error(got.data(), want.data(), got.size()), bound) << "transform " << t;
    }
  }
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

class RealTransform : public ::testing::TestWithParam<RealShape> {};
TEST_P(RealTransform, MatchesReferenceDouble) { check<double>(GetParam()); }
TEST_P(RealTransform, MatchesReferenceSingle) { check<float>(GetParam()); }

std::vector<RealShape> shapes() {
  std::vector<RealShape> v;
  const struct {
    int32_t storage;
    const char* name;
  } storages[] = {{kComplexStorage, "cce"},
                  {PELX_PACKED_CCS, "ccs"},
                  {PELX_PACKED_PACK, "pack"},
                  {PELX_PACKED_PERM, "perm"}};
  for (const auto& st : storages) {
    for (int32_t n : {1, 2, 3, 4, 5, 8, 15, 16, 32, 64, 100, 243}) {
      for (bool in_place : {false, true}) {
        RealShape s;
        s.name = std::string(st.name) + "_n" + std::to_string(n) + (in_place ? "_ip" : "_oop");
        s.lengths = {n};
        s.storage = st.storage;
        s.in_place = in_place;
        v.push_back(s);
      }
    }
    for (std::vector<int32_t> lengths : {std::vector<int32_t>{6, 8}, {5, 7}, {4, 9}, {3, 16}}) {
      for (bool in_place : {false, true}) {
        RealShape s;
        s.name = std::string(st.name) + "_" + std::to_string(lengths[0]) + "x" + std::to_string(lengths[1]) +
                 (in_place ? "_ip" : "_oop");
        s.lengths = lengths;
        s.storage = st.storage;
        s.in_place = in_place;
        v.push_back(s);
      }
    }
  }
  RealShape r3;
  r3.name = "cce_rank3_4x5x6";
  r3.lengths = {4, 5, 6};
  v.push_back(r3);
  RealShape r3ip = r3;
  r3ip.name = "cce_rank3_ip";
  r3ip.in_place = true;
  v.push_back(r3ip);
  RealShape batch;
  batch.name = "cce_batch4_n20_scaled";
  batch.lengths = {20};
  batch.batch = 4;
  batch.in_distance = 23;
  batch.out_distance = 13;
  batch.fwd_scale = 0.5;
  batch.bwd_scale = 1.0 / 20;
  v.push_back(batch);
  RealShape pbatch = batch;
  pbatch.name = "ccs_batch3_strided";
  pbatch.storage = PELX_PACKED_CCS;
  pbatch.batch = 3;
  pbatch.real_strides = {2, 3};
  pbatch.conj_strides = {1, 2};
  pbatch.in_distance = 70;
  pbatch.out_distance = 50;
  v.push_back(pbatch);
  RealShape strided2d;
  strided2d.name = "perm_2d_strided_offsets";
  strided2d.lengths = {6, 10};
  strided2d.storage = PELX_PACKED_PERM;
  strided2d.real_strides = {3, 21, 2};
  strided2d.conj_strides = {1, 12, 1};
  strided2d.fwd_scale = 2.0;
  v.push_back(strided2d);
  RealShape batch2d;
  batch2d.name = "cce_2d_batch2";
  batch2d.lengths = {6, 5};
  batch2d.batch = 2;
  v.push_back(batch2d);
  // The first real lengths on the out-of-cache power-of-two transforms
  // (single 2^18: the order-17 path of the AVX-512 levels).
  for (int32_t n : {1 << 18, 1 << 19}) {
    RealShape big;
    big.name = "ccs_n" + std::to_string(n) + "_oop";
    big.lengths = {n};
    big.storage = PELX_PACKED_CCS;
    v.push_back(big);
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Shapes, RealTransform, ::testing::ValuesIn(shapes()),
                         [](const ::testing::TestParamInfo<RealShape>& info) { return info.param.name; });

// Every sign of every stride of small rank-2 and rank-3 shapes, out of
// place with complex storage: + and -, and 0 for a dimension of length 1, on
// the real and the conjugate-even side independently.
TEST(RealStrideSigns, EveryLayoutMatchesReference) {
  for (const std::vector<int32_t>& lengths :
       {std::vector<int32_t>{5, 6}, {1, 6}, {6, 1}, {3, 4, 5}, {3, 1, 5}}) {
    std::vector<int32_t> conj_lengths = lengths;
    conj_lengths.back() = lengths.back() / 2 + 1;
    for (const auto& real : pelx::test::signed_layouts(lengths, lengths)) {
      for (const auto& conj : pelx::test::signed_layouts(conj_lengths, conj_lengths)) {
        RealShape s;
        s.lengths = lengths;
        s.real_strides = real.strides;
        s.conj_strides = conj.strides;
        SCOPED_TRACE(::testing::PrintToString(lengths) + " real " + real.name + " conjugate-even " +
                     conj.name);
        check<double>(s);
        check<float>(s);
      }
    }
  }
}

TEST(RealLimits, PackedStorageOfRankThreeIsNotImplemented) {
  const int32_t lengths[3] = {4, 4, 4};
  PelxDescriptorHandle h = nullptr;
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 3, lengths), PELX_STATUS_OK);
  EXPECT_EQ(PelxCommitDescriptor(h), PELX_STATUS_NOT_IMPLEMENTED);
  // Complex storage after CONJ_LAYOUT 39 and back to 40 keeps the full format,
  // which packed storage refuses until a packed format is set again.
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE), PELX_STATUS_OK);
  EXPECT_EQ(PelxCommitDescriptor(h), PELX_STATUS_OK);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_SINGLE, PELX_DOMAIN_REAL, 1, 16), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_PACKED_REAL), PELX_STATUS_OK);
  EXPECT_EQ(PelxCommitDescriptor(h), PELX_STATUS_NOT_IMPLEMENTED);
  int32_t state = 0;
  EXPECT_EQ(PelxGetValue(h, PELX_CFG_COMMIT_STATE, &state), PELX_STATUS_OK);
  EXPECT_EQ(state, PELX_STATE_UNCOMMITTED);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

TEST(RealLimits, InPlaceComplexStorageNeedsStridesInTheRatioTwo) {
  const int32_t lengths[2] = {4, 8};
  PelxDescriptorHandle h = nullptr;
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_REAL, 2, lengths), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED), PELX_STATUS_OK);
  const int32_t same[3] = {0, 8, 1};
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_STRIDES, same), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_OUT_STRIDES, same), PELX_STATUS_OK);
  EXPECT_EQ(PelxCommitDescriptor(h), PELX_STATUS_INCONSISTENT);
  const int32_t halved[3] = {0, 4, 1};
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_OUT_STRIDES, halved), PELX_STATUS_OK);
  EXPECT_EQ(PelxCommitDescriptor(h), PELX_STATUS_OK);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

}  // namespace
