// Real transforms in conjugate-even complex storage of ranks 1 to 7 through
// the public calls, against the long-double reference: one table over
// lengths, layouts (separate arrays, the standard in-place layout, in place
// with offsets in either ratio, strided, interleaved transforms, distances off
// the plain ratio by one), counts, directions and precisions. Every in-place
// layout must give the out-of-place result; every element outside the
// arrays' footprints keeps its canary. Runs once per level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "pelx.h"
#include "tests/support/error_metric.h"
#include "tests/support/reference_dft.h"

namespace {

using pelx::test::cld;

// Dimension 0 is the real one (the caller's last, C order).
struct Layout {
  std::string name;
  bool in_place;
  std::vector<int64_t> rs, cs;  // real strides (reals), complex strides (complex elements)
  int64_t rd, cd;               // distances
  int64_t ro, co;               // offsets
};

int64_t half(int64_t n) { return n / 2 + 1; }

// The layouts of one shape and count.
std::vector<Layout> layouts(const std::vector<int64_t>& len, int64_t count) {
  const size_t k = len.size();
  const int64_t n = len[0], m = half(n);
  std::vector<int64_t> dense_r(k), dense_c(k), rowed_c(k);  // rowed: complex rows n apart
  dense_r[0] = dense_c[0] = rowed_c[0] = 1;
  for (size_t d = 1; d < k; ++d) {
    dense_r[d] = dense_r[d - 1] * (d == 1 ? n : len[d - 1]);
    dense_c[d] = dense_c[d - 1] * (d == 1 ? m : len[d - 1]);
    rowed_c[d] = dense_c[d] / m * std::max(n, m);
  }
  auto span = [&](const std::vector<int64_t>& s, int64_t first) {
    int64_t last = (first - 1) * s[0];
    for (size_t d = 1; d < k; ++d) last += (len[d] - 1) * s[d];
    return last + 1;
  };
  auto scaled = [](std::vector<int64_t> s, int64_t f) {
    for (auto& v : s) v *= f;
    return s;
  };
  std::vector<Layout> v;
  v.push_back({"separate", false, dense_r, dense_c, span(dense_r, n), span(dense_c, m), 0, 0});
  {
    Layout l{"separate_strided", false, scaled(dense_r, 3), scaled(dense_c, 2), 0, 0, 5, 3};
    l.rs[0] = 3;
    l.cs[0] = 2;
    l.rd = span(l.rs, n) + 1;
    l.cd = span(l.cs, m) + 2;
    v.push_back(l);
  }
  // Separate arrays, the first stride 2 on one side and 1 on the other (a
  // strided row meets a unit-stride row).
  const struct {
    const char* name;
    int64_t real_factor, complex_factor;
  } one_side_strided[] = {{"separate_real_stride_2", 2, 1}, {"separate_complex_stride_2", 1, 2}};
  for (const auto& s : one_side_strided) {
    Layout l{s.name, false, scaled(dense_r, s.real_factor), scaled(dense_c, s.complex_factor), 0, 0, 0, 0};
    l.rd = span(l.rs, n);
    l.cd = span(l.cs, m);
    v.push_back(l);
  }
  // Standard in place: real strides twice the complex ones.
  {
    Layout l{"standard", true, scaled(dense_c, 2), dense_c, 0, span(dense_c, m), 0, 0};
    l.rs[0] = 1;
    l.rd = 2 * l.cd;
    v.push_back(l);
    l.name = "standard_offsets";  // real offset twice the complex one: the same address
    l.ro = 6;
    l.co = 3;
    v.push_back(l);
  }
  // In place, complex strides, distance and offset twice the real ones.
  {
    Layout l{"complex_twice", true, dense_r, scaled(dense_r, 2), span(dense_r, n), 0, 2, 4};
    l.cs[0] = 1;
    l.cd = 2 * l.rd;
    v.push_back(l);
  }
  // Strided in place: real first stride 2, complex rows n apart; dimension 2
  // with the complex stride twice the real one, the others the reverse.
  {
    std::vector<int64_t> cs(k), rs(k);
    cs[0] = 1;
    rs[0] = 2;
    for (size_t d = 1; d < k; ++d) {
      if (d == 2) {
        rs[d] = 2 * cs[d - 1] * len[d - 1];
        cs[d] = 2 * rs[d];
      } else {
        cs[d] = (d == 1 ? n : cs[d - 1] * len[d - 1]);
        rs[d] = 2 * cs[d];
      }
    }
    const int64_t cd = std::max(span(cs, m), span(rs, n) / 2 + 1);
    v.push_back({"strided", true, rs, cs, 2 * cd, cd, 0, 0});
    if (count > 1) {
      // Real distance off twice the complex one by one: the real side of
      // one transform still ends before the next begins.
      v.push_back({"distance_plus_one", true, rs, cs, 2 * cd + 1, cd, 0, 0});
      v.push_back({"distance_minus_one", true, rs, cs, 2 * cd - 1, cd, 0, 0});
    }
  }
  // Interleaved transforms (distances 1), both placements.
  {
    std::vector<int64_t> cs = scaled(rowed_c, count), rs = scaled(rowed_c, 2 * count);
    rs[0] = count;
    cs[0] = count;
    v.push_back({"interleaved", true, rs, cs, 1, 1, 0, 0});
    v.push_back({"interleaved_separate", false, scaled(dense_r, count), scaled(dense_c, count), 1, 1, 0, 0});
  }
  return v;
}

constexpr float kCanary = -1234.5f;

template <class T>
void check(const std::vector<int64_t>& len, int64_t count, const Layout& l, bool forward) {
  constexpr bool kSingle = sizeof(T) == 4;
  const int32_t rank = static_cast<int32_t>(len.size());
  const int64_t n = len[0], m = half(n);
  int64_t points = 1;
  for (int64_t v : len) points *= v;
  const int64_t rows = points / n;

  // Element positions (in reals from the array start) of both sides.
  auto real_at = [&](int64_t t, int64_t i0, int64_t row) {
    int64_t p = l.ro + t * l.rd + i0 * l.rs[0];
    for (int32_t d = 1; d < rank; ++d) {
      p += (row % len[d]) * l.rs[d];
      row /= len[d];
    }
    return p;
  };
  auto cplx_at = [&](int64_t t, int64_t k0, int64_t row) {
    int64_t p = l.co + t * l.cd + k0 * l.cs[0];
    for (int32_t d = 1; d < rank; ++d) {
      p += (row % len[d]) * l.cs[d];
      row /= len[d];
    }
    return 2 * p;
  };
  int64_t real_size = 0, cplx_size = 0;
  std::set<int64_t> real_used, cplx_used;
  for (int64_t t = 0; t < count; ++t) {
    for (int64_t r = 0; r < rows; ++r) {
      for (int64_t i = 0; i < n; ++i) real_used.insert(real_at(t, i, r));
      for (int64_t i = 0; i < m; ++i) {
        cplx_used.insert(cplx_at(t, i, r));
        cplx_used.insert(cplx_at(t, i, r) + 1);
      }
    }
  }
  real_size = *real_used.rbegin() + 1;
  cplx_size = *cplx_used.rbegin() + 1;
  ASSERT_EQ(static_cast<int64_t>(real_used.size()), count * points)
      << "the real side does not overlap itself";
  ASSERT_EQ(static_cast<int64_t>(cplx_used.size()), 2 * count * m * rows) << "nor the complex side";

  PelxDescriptorHandle h = nullptr;
  std::vector<int32_t> c_order(len.rbegin(), len.rend());
  const int32_t precision = kSingle ? PELX_PREC_SINGLE : PELX_PREC_DOUBLE;
  ASSERT_EQ(rank == 1 ? PelxCreateDescriptor(&h, precision, PELX_DOMAIN_REAL, 1, c_order[0])
                      : PelxCreateDescriptor(&h, precision, PELX_DOMAIN_REAL, rank, c_order.data()),
            PELX_STATUS_OK);
  auto strides = [&](int64_t offset, const std::vector<int64_t>& s) {
    std::vector<int32_t> v{static_cast<int32_t>(offset)};
    for (int32_t d = rank - 1; d >= 0; --d) v.push_back(static_cast<int32_t>(s[d]));
    return v;
  };
  const auto rstr = strides(l.ro, l.rs), cstr = strides(l.co, l.cs);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_PLACEMENT, l.in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE),
            PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_BATCH, static_cast<int32_t>(count)), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_STRIDES, (forward ? rstr : cstr).data()), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_OUT_STRIDES, (forward ? cstr : rstr).data()), PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_DISTANCE, static_cast<int32_t>(forward ? l.rd : l.cd)),
            PELX_STATUS_OK);
  ASSERT_EQ(PelxSetValue(h, PELX_CFG_OUT_DISTANCE, static_cast<int32_t>(forward ? l.cd : l.rd)),
            PELX_STATUS_OK);
  ASSERT_EQ(PelxCommitDescriptor(h), PELX_STATUS_OK);

  // Data and its spectrum, per transform (C order for the reference).
  const auto x = pelx::test::convert<long double>(
      pelx::test::convert<T>(pelx::test::random_real(static_cast<size_t>(count * points), 7 + points)));
  std::vector<std::vector<cld>> spectra;
  std::vector<int64_t> ref_len(len.rbegin(), len.rend());
  for (int64_t t = 0; t < count; ++t) {
    std::vector<cld> X(points);
    pelx::test::reference_real_forward(ref_len, x.data() + t * points, X.data());
    spectra.push_back(X);
  }

  std::vector<T> real_side(l.in_place ? std::max(real_size, cplx_size) : real_size, T(kCanary));
  std::vector<T> cplx_side(l.in_place ? 0 : cplx_size, T(kCanary));
  T* cplx = l.in_place ? real_side.data() : cplx_side.data();
  for (int64_t t = 0; t < count; ++t) {
    for (int64_t r = 0; r < rows; ++r) {
      if (forward) {
        for (int64_t i = 0; i < n; ++i)
          real_side[real_at(t, i, r)] = static_cast<T>(x[t * points + r * n + i]);
      } else {
        for (int64_t i = 0; i < m; ++i) {
          const cld v = spectra[t][r * n + i];
          cplx[cplx_at(t, i, r)] = static_cast<T>(v.real());
          cplx[cplx_at(t, i, r) + 1] = static_cast<T>(v.imag());
        }
      }
    }
  }
  const std::vector<T> input_before = forward ? real_side : (l.in_place ? real_side : cplx_side);
  T* in = forward ? real_side.data() : cplx;
  T* out = forward ? cplx : real_side.data();
  const int32_t status = l.in_place
                             ? (forward ? PelxComputeForward(h, in) : PelxComputeBackward(h, in))
                             : (forward ? PelxComputeForward(h, in, out) : PelxComputeBackward(h, in, out));
  ASSERT_EQ(status, PELX_STATUS_OK);
  EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);

  const double bound = pelx::test::error_bound(points, kSingle, 10.0);
  for (int64_t t = 0; t < count; ++t) {
    std::vector<long double> got, want;
    for (int64_t r = 0; r < rows; ++r) {
      if (forward) {
        for (int64_t i = 0; i < m; ++i) {
          got.push_back(out[cplx_at(t, i, r)]);
          got.push_back(out[cplx_at(t, i, r) + 1]);
          want.push_back(spectra[t][r * n + i].real());
          want.push_back(spectra[t][r * n + i].imag());
        }
      } else {
        for (int64_t i = 0; i < n; ++i) {
          got.push_back(out[real_at(t, i, r)]);
          want.push_back(x[t * points + r * n + i] * points);
        }
      }
    }
    EXPECT_LE(pelx::test::rel_l2_error(got.data(), want.data(), got.size()), bound) << "transform " << t;
  }
  // Canaries: nothing outside the footprints is written; out of place the
  // input is left as it was.
  const auto& out_used = forward ? cplx_used : real_used;
  const auto& in_used = forward ? real_used : cplx_used;
  const std::vector<T>& out_array = forward ? (l.in_place ? real_side : cplx_side) : real_side;
  int64_t stray = 0;
  for (int64_t i = 0; i < static_cast<int64_t>(out_array.size()); ++i) {
    const bool used = out_used.count(i) > 0 || (l.in_place && in_used.count(i) > 0);
    if (!used && !(out_array[i] == T(kCanary))) ++stray;
  }
  EXPECT_EQ(stray, 0) << "values written outside the output";
  if (!l.in_place) {
    const std::vector<T>& in_array = forward ? real_side : cplx_side;
    EXPECT_TRUE(std::equal(in_array.begin(), in_array.end(), input_before.begin()))
        << "the input is unchanged";
  }
}

struct Shape {
  std::vector<int64_t> len;
};

std::vector<Shape> shapes() {
  std::vector<Shape> v;
  const int64_t firsts[] = {1, 2, 5, 6, 7, 8, 100};
  // Later lengths, 1 among them; small enough for a quick table.
  const std::vector<std::vector<int64_t>> later[] = {
      {{}},
      {{1}, {3}, {4}},
      {{3, 1}, {2, 3}},
      {{2, 1, 3}, {3, 2, 2}},
      {{2, 3, 1, 2}, {2, 1, 2, 3}},
      {{2, 1, 2, 1, 2}},
      {{1, 2, 1, 2, 1, 2}},
  };
  for (const auto& group : later) {
    for (const auto& rest : group) {
      for (int64_t n : firsts) {
        Shape s;
        s.len = {n};
        s.len.insert(s.len.end(), rest.begin(), rest.end());
        v.push_back(s);
      }
    }
  }
  return v;
}

std::string shape_name(const ::testing::TestParamInfo<Shape>& info) {
  std::string s = "r" + std::to_string(info.param.len.size());
  for (int64_t v : info.param.len) s += "_" + std::to_string(v);
  return s;
}

class RealCeLayouts : public ::testing::TestWithParam<Shape> {};

TEST_P(RealCeLayouts, EveryLayoutMatchesTheReference) {
  for (int64_t count : {1, 3}) {
    for (const Layout& l : layouts(GetParam().len, count)) {
      for (bool forward : {true, false}) {
        SCOPED_TRACE(l.name + " count " + std::to_string(count) + (forward ? " forward" : " backward"));
        check<double>(GetParam().len, count, l, forward);
        check<float>(GetParam().len, count, l, forward);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RealCeLayouts, ::testing::ValuesIn(shapes()), shape_name);

}  // namespace
