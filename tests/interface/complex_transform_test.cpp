// Complex transforms through the public calls, checked against the
// long-double reference: shapes of rank 1 to 4 with batches, strides,
// offsets, both placements, interleaved and split storage, both precisions
// and scales. Runs once per processor level.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "pelx.h"
#include "tests/support/capture.h"
#include "tests/support/error_metric.h"
#include "tests/support/reference_dft.h"
#include "tests/support/stride_signs.h"

namespace {

using pelx::test::cld;

struct Shape {
  std::string name;
  std::vector<int32_t> lengths;  // C order
  int32_t batch = 1;
  int32_t in_distance = 0, out_distance = 0;     // 0: contiguous transforms
  std::vector<int32_t> in_strides, out_strides;  // offset first; empty: defaults
  bool in_place = true;
  bool split = false;
  double fwd_scale = 1.0, bwd_scale = 1.0;
};

int64_t product(const std::vector<int32_t>& v) {
  int64_t p = 1;
  for (int32_t x : v) p *= x;
  return p;
}

std::vector<int32_t> default_strides(const std::vector<int32_t>& lengths) {
  std::vector<int32_t> s(lengths.size() + 1, 0);
  int32_t stride = 1;
  for (size_t i = lengths.size(); i > 0; --i) {
    s[i] = stride;
    stride *= lengths[i - 1];
  }
  return s;
}

// Element index of point `flat` (row-major over lengths) of transform t.
int64_t index_of(const std::vector<int32_t>& lengths, const std::vector<int32_t>& strides, int64_t distance,
                 int64_t t, int64_t flat) {
  int64_t index = strides[0] + t * distance;
  for (size_t d = lengths.size(); d > 0; --d) {
    index += (flat % lengths[d - 1]) * strides[d];
    flat /= lengths[d - 1];
  }
  return index;
}

// One past the highest element index (a negative stride walks down from the
// offset).
int64_t reach(const Shape& s, const std::vector<int32_t>& strides, int64_t distance) {
  int64_t top = strides[0] + (s.batch - 1) * distance;
  for (size_t d = 0; d < s.lengths.size(); ++d)
    top += std::max<int64_t>(0, (s.lengths[d] - 1) * strides[d + 1]);
  return top + 1;
}

// Storage of one side: interleaved complex, or separate real and imaginary
// arrays with the same indexing.
template <class T>
struct Side {
  std::vector<std::complex<T>> interleaved;
  std::vector<T> re, im;
  void resize(int64_t n, bool split) {
    if (split) {
      re.assign(n, T(-7));
      im.assign(n, T(-7));
    } else {
      interleaved.assign(n, std::complex<T>(-7, -7));
    }
  }
  cld get(int64_t i, bool split) const {
    return split ? cld(re[i], im[i]) : cld(interleaved[i].real(), interleaved[i].imag());
  }
  void set(int64_t i, cld v, bool split) {
    if (split) {
      re[i] = static_cast<T>(v.real());
      im[i] = static_cast<T>(v.imag());
    } else {
      interleaved[i] = {static_cast<T>(v.real()), static_cast<T>(v.imag())};
    }
  }
};

class ComplexTransform : public ::testing::TestWithParam<Shape> {};

template <class T>
void check_shape(const Shape& s) {
  constexpr bool kSingle = sizeof(T) == 4;
  const int64_t points = product(s.lengths);
  const std::vector<int32_t> in_strides = s.in_strides.empty() ? default_strides(s.lengths) : s.in_strides;
  const std::vector<int32_t> out_strides =
      s.in_place ? in_strides : (s.out_strides.empty() ? default_strides(s.lengths) : s.out_strides);
  const int64_t in_distance = s.in_distance ? s.in_distance : points;
  const int64_t out_distance = s.in_place ? in_distance : (s.out_distance ? s.out_distance : points);

  PelxDescriptorHandle h = nullptr;
  const int32_t rank = static_cast<int32_t>(s.lengths.size());
  const int32_t precision = kSingle ? PELX_PREC_SINGLE : PELX_PREC_DOUBLE;
  ASSERT_EQ(rank == 1 ? PelxCreateDescriptor(&h, precision, PELX_DOMAIN_COMPLEX, 1, s.lengths[0])
                      : PelxCreateDescriptor(&h, precision, PELX_DOMAIN_COMPLEX, rank, s.lengths.data()),
            PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_BATCH, s.batch), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_DISTANCE, static_cast<int32_t>(in_distance)), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_OUT_DISTANCE, static_cast<int32_t>(out_distance)), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_STRIDES, in_strides.data()), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_OUT_STRIDES, out_strides.data()), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_PLACEMENT, s.in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE),
            PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_COMPLEX_LAYOUT, s.split ? PELX_LAYOUT_SPLIT : PELX_LAYOUT_INTERLEAVED),
            PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_FWD_SCALE, s.fwd_scale), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_BWD_SCALE, s.bwd_scale), PELX_STATUS_OK);
  ASSERT_EQ(PelxCommitDescriptor(h), PELX_STATUS_OK);

  const std::vector<int64_t> ref_lengths(s.lengths.begin(), s.lengths.end());
  for (int direction = 0; direction < 2; ++direction) {
    const bool forward = direction == 0;
    SCOPED_TRACE(forward ? "forward" : "backward");
    Side<T> in, out;
    const int64_t in_size = reach(s, in_strides, in_distance);
    const int64_t out_size = s.in_place ? in_size : reach(s, out_strides, out_distance);
    in.resize(in_size, s.split);
    if (!s.in_place) out.resize(out_size, s.split);
    const auto x = pelx::test::random_complex(static_cast<size_t>(s.batch * points), 17 + direction);
    for (int64_t t = 0; t < s.batch; ++t)
      for (int64_t f = 0; f < points; ++f)
        in.set(index_of(s.lengths, in_strides, in_distance, t, f), x[t * points + f], s.split);
    const Side<T> original = in;

    int32_t status;
    auto fn = forward ? PelxComputeForward : PelxComputeBackward;
    if (s.split) {
      status = s.in_place ? fn(h, in.re.data(), in.im.data())
                          : fn(h, in.re.data(), in.im.data(), out.re.data(), out.im.data());
    } else {
      status =
          s.in_place ? fn(h, in.interleaved.data()) : fn(h, in.interleaved.data(), out.interleaved.data());
    }
    ASSERT_EQ(status, PELX_STATUS_OK);

    const Side<T>& result = s.in_place ? in : out;
    const long double scale = forward ? s.fwd_scale : s.bwd_scale;
    std::vector<cld> got(points), want(points);
    for (int64_t t = 0; t < s.batch; ++t) {
      std::vector<cld> one(x.begin() + t * points, x.begin() + (t + 1) * points);
      pelx::test::reference_dft(ref_lengths, one.data(), want.data(), forward ? -1 : 1);
      for (auto& v : want) v *= scale;
      for (int64_t f = 0; f < points; ++f)
        got[f] = result.get(index_of(s.lengths, out_strides, out_distance, t, f), s.split);
      const double error = pelx::test::rel_l2_error(got.data(), want.data(), points);
      EXPECT_LE(error, pelx::test::error_bound(points, kSingle, 10.0)) << "transform " << t;
    }
    // Out of place, the input stays as it was and nothing outside the
    // output layout is written.
    if (!s.in_place) {
      for (int64_t i = 0; i < in_size; ++i) ASSERT_EQ(in.get(i, s.split), original.get(i, s.split)) << i;
      std::vector<bool> used(out_size, false);
      for (int64_t t = 0; t < s.batch; ++t)
        for (int64_t f = 0; f < points; ++f)
          used[index_of(s.lengths, out_strides, out_distance, t, f)] = true;
      for (int64_t i = 0; i < out_size; ++i) {
        if (used[i]) continue;
        ASSERT_EQ(out.get(i, s.split), cld(-7, -7)) << "gap element " << i;
      }
    }
  }
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

TEST_P(ComplexTransform, MatchesReferenceDouble) { check_shape<double>(GetParam()); }
TEST_P(ComplexTransform, MatchesReferenceSingle) { check_shape<float>(GetParam()); }

Shape S(std::string name, std::vector<int32_t> lengths) {
  Shape s;
  s.name = std::move(name);
  s.lengths = std::move(lengths);
  return s;
}

std::vector<Shape> shapes() {
  std::vector<Shape> v;
  for (int32_t n : {1, 2, 3, 4, 5, 7, 8, 16, 17, 60, 64, 65, 97, 100, 128, 243, 1000})
    v.push_back(S("n" + std::to_string(n), {n}));
  // The first out-of-cache power-of-two lengths (2^17, 2^18), in place and
  // split out of place.
  for (int32_t n : {1 << 17, 1 << 18}) {
    v.push_back(S("n" + std::to_string(n), {n}));
    Shape big_split = S("split_oop_n" + std::to_string(n), {n});
    big_split.split = true;
    big_split.in_place = false;
    v.push_back(big_split);
  }
  v.push_back(S("rank2_8x4", {8, 4}));
  v.push_back(S("rank2_1x64", {1, 64}));
  v.push_back(S("rank2_12x35", {12, 35}));
  v.push_back(S("rank3_4x6x5", {4, 6, 5}));
  v.push_back(S("rank4_3x2x5x4", {3, 2, 5, 4}));
  Shape b = S("batch5_n60_distance64", {60});
  b.batch = 5;
  b.in_distance = 64;
  v.push_back(b);
  Shape oop = S("oop_rank2_7x9", {7, 9});
  oop.in_place = false;
  v.push_back(oop);
  Shape strided = S("oop_strided_offsets", {6, 10});
  strided.in_place = false;
  strided.in_strides = {3, 23, 2};
  strided.out_strides = {5, 1, 7};
  v.push_back(strided);
  Shape ip_strided = S("inplace_stride2_batch3", {16});
  ip_strided.in_strides = {1, 2};
  ip_strided.batch = 3;
  ip_strided.in_distance = 40;
  v.push_back(ip_strided);
  Shape scaled = S("scaled_rank2_5x8", {5, 8});
  scaled.fwd_scale = 0.25;
  scaled.bwd_scale = 1.0 / 40;
  v.push_back(scaled);
  Shape split = S("split_n100", {100});
  split.split = true;
  v.push_back(split);
  Shape split_oop = S("split_oop_batch4_scaled", {24});
  split_oop.split = true;
  split_oop.in_place = false;
  split_oop.batch = 4;
  split_oop.in_distance = 30;
  split_oop.out_distance = 25;
  split_oop.fwd_scale = 2.0;
  v.push_back(split_oop);
  Shape batch_oop = S("oop_batch3_rank3", {3, 4, 5});
  batch_oop.in_place = false;
  batch_oop.batch = 3;
  batch_oop.in_distance = 70;
  batch_oop.out_distance = 61;
  v.push_back(batch_oop);
  // Out of place, rows written from the last down: a later dimension whose
  // output stride is negative while its input stride is positive.
  for (auto [n0, n1] : {std::pair{100, 1000}, std::pair{100, 64}, std::pair{12, 1000}}) {
    Shape down = S("oop_rows_reversed_" + std::to_string(n0) + "x" + std::to_string(n1), {n0, n1});
    down.in_place = false;
    down.in_strides = {0, n1, 1};
    down.out_strides = {(n0 - 1) * n1, -n1, 1};
    v.push_back(down);
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ComplexTransform, ::testing::ValuesIn(shapes()),
                         [](const ::testing::TestParamInfo<Shape>& info) { return info.param.name; });

// Every sign of every stride of small rank-2 and rank-3 shapes: + and -, and
// 0 for a dimension of length 1; in place, and out of place with the input
// and output signs taken independently.
std::vector<Shape> stride_sign_shapes() {
  std::vector<Shape> v;
  for (const std::vector<int32_t>& lengths :
       {std::vector<int32_t>{5, 6}, {1, 6}, {6, 1}, {3, 4, 5}, {3, 1, 5}}) {
    std::string shape;
    for (int32_t n : lengths) shape += (shape.empty() ? "" : "x") + std::to_string(n);
    const auto layouts = pelx::test::signed_layouts(lengths, lengths);
    for (const auto& in : layouts) {
      Shape ip = S("ip_" + shape + "_" + in.name, lengths);
      ip.in_strides = in.strides;
      v.push_back(ip);
      for (const auto& out : layouts) {
        Shape oop = S("oop_" + shape + "_" + in.name + "_to_" + out.name, lengths);
        oop.in_place = false;
        oop.in_strides = in.strides;
        oop.out_strides = out.strides;
        v.push_back(oop);
      }
    }
  }
  return v;
}

TEST(ComplexStrideSigns, EveryLayoutMatchesReference) {
  for (const Shape& s : stride_sign_shapes()) {
    SCOPED_TRACE(s.name);
    check_shape<double>(s);
    check_shape<float>(s);
  }
}

// Backward after forward with the backward scale 1/n gives the input back.
TEST(ComplexRoundTrip, BackwardUndoesForward) {
  const int32_t lengths[3] = {6, 10, 7};
  PelxDescriptorHandle h = nullptr;
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 3, lengths), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_BWD_SCALE, 1.0 / 420), PELX_STATUS_OK);
  ASSERT_EQ(PelxCommitDescriptor(h), PELX_STATUS_OK);
  const auto x = pelx::test::random_complex(420, 5);
  std::vector<std::complex<double>> data(x.begin(), x.end());
  ASSERT_EQ(PelxComputeForward(h, data.data()), PELX_STATUS_OK);
  ASSERT_EQ(PelxComputeBackward(h, data.data()), PELX_STATUS_OK);
  EXPECT_LE(pelx::test::rel_l2_error(data.data(), x.data(), x.size()), 1e-14);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

// Lengths beyond what one dimension supports are refused with 9. A first
// input stride of 2 keeps the huge-length path out of the way.
TEST(ComplexLimits, LengthsBeyondTheDimensionLimitAreTooLarge) {
  const struct {
    int32_t precision;
    int32_t length;
  } cases[] = {{PELX_PREC_DOUBLE, 1 << 27},
               {PELX_PREC_DOUBLE, (1 << 24) + 1},
               {PELX_PREC_SINGLE, 1 << 28},
               {PELX_PREC_SINGLE, (1 << 25) + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    PelxDescriptorHandle h = nullptr;
    ASSERT_EQ(PelxCreateDescriptor(&h, c.precision, PELX_DOMAIN_COMPLEX, 1, c.length), PELX_STATUS_OK);
    const int32_t strides[2] = {0, 2};
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_STRIDES, strides), PELX_STATUS_OK);
    EXPECT_EQ(PelxCommitDescriptor(h), PELX_STATUS_TOO_LARGE);
    int32_t state = 0;
    EXPECT_EQ(PelxGetValue(h, PELX_CFG_COMMIT_STATE, &state), PELX_STATUS_OK);
    EXPECT_EQ(state, PELX_STATE_UNCOMMITTED);
    EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
  }
}

// Split storage of two or more dimensions is refused at compute time.
TEST(ComplexLimits, SplitStorageOfTwoDimensionsIsNotImplemented) {
  const int32_t lengths[2] = {4, 8};
  PelxDescriptorHandle h = nullptr;
  ASSERT_EQ(PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 2, lengths), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_SPLIT), PELX_STATUS_OK);
  ASSERT_EQ(PelxCommitDescriptor(h), PELX_STATUS_OK);
  std::vector<double> re(32, 1.0), im(32, 2.0);
  EXPECT_EQ(PelxComputeForward(h, re.data(), im.data()), PELX_STATUS_NOT_IMPLEMENTED);
  EXPECT_EQ(re, std::vector<double>(32, 1.0));
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
}

// With verbose mode on, each commit writes one description line.
TEST(VerboseDescriptionDeathTest, CommitWritesTheDescriptionLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // One file per level: the runner starts this binary once per level, in
  // parallel (the death-test child re-runs this line, so no process id).
  const char* level = getenv("QRX_DEBUG_CPU_TYPE");
  const std::string path =
      ::testing::TempDir() + "pelx_verbose_description_" + (level ? level : "auto") + ".txt";
  std::remove(path.c_str());
  auto commit_two = [&] {
    setenv("QRX_VERBOSE", "1", 1);
    setenv("QRX_VERBOSE_OUTPUT_FILE", path.c_str(), 1);
    PelxDescriptorHandle h = nullptr;
    PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, 64);
    PelxCommitDescriptor(h);
    const int32_t lengths[2] = {8, 4};
    PelxDescriptorHandle g = nullptr;
    PelxCreateDescriptor(&g, PELX_PREC_SINGLE, PELX_DOMAIN_COMPLEX, 2, lengths);
    PelxSetValue(g, PELX_CFG_PLACEMENT, PELX_PLACE_OUTOFPLACE);
    PelxSetValue(g, PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_SPLIT);
    PelxSetValue(g, PELX_CFG_BWD_SCALE, 1.0 / 64);
    PelxSetValue(g, PELX_CFG_BATCH, 10);
    PelxSetValue(g, PELX_CFG_IN_DISTANCE, 64);
    PelxSetValue(g, PELX_CFG_OUT_DISTANCE, 64);
    PelxCommitDescriptor(g);
    _exit(0);
  };
  EXPECT_EXIT(commit_two(), ::testing::ExitedWithCode(0), "");
  const std::string text = pelx::test::read_file(path);
  EXPECT_NE(text.find("QRX_VERBOSE FFT: MAIN_DESC | dci64:1:1 | THR_LIMIT = 1 |"), std::string::npos) << text;
  EXPECT_NE(text.find("FFT: MAIN_DESC | sco/8:4:4x4:1:1*10:64:64 | F/B SCALE = 1/0.015625 |"),
            std::string::npos)
      << text;
  std::remove(path.c_str());
}

}  // namespace
