// The vector kernels of the 1-D methods, every level, both precisions and
// directions (white-box, called directly): the column passes of the two-pass
// and length-168 methods, the batched small transforms and length 96, each transform against
// the long-double reference, with counts and ranges that are not whole
// vectors of the level, in place where the methods call them so, and nothing
// outside the written elements touched.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "src/codelets/level_api.h"
#include "tests/support/error_metric.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;

using Column = void (*)(const void*, void*, int64_t, int64_t, int64_t);
using Twiddle = void (*)(const void*, void*, const void*, int64_t, int64_t, int64_t, int64_t);
using Small = void (*)(const void*, const void*, void*, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t);
using L96 = void (*)(const void*, void*, int64_t, int64_t, int64_t, int64_t, int64_t);
using L96InPlace = void (*)(void*, int64_t, int64_t, int64_t);

// [precision d, s][direction fwd, bwd]
struct Kernels {
  Column nt[6][2][2];   // lengths 8, 16, 32, 64, then 12 and its tail form
  Twiddle tw[3][2][2];  // lengths 16, 32, 14
  // Strided batches of 8 and 16: plain, scaled, twiddled.
  Small bs[2][3][2][2];
  Small contiguous[2][2][2];  // [precision][scaled][direction]: 64 double, 128 single
  Small radix8[2];            // single
  L96 l96[2][2];
  L96InPlace l96_in_place[2][2];
};

struct Level {
  int code;
  int lanes_d;  // complex values per vector in double; twice that in single
  Kernels k;
};

#define PELX_4(code, stem)                                                                           \
  {                                                                                                  \
    {l##code::stem##_d_fwd, l##code::stem##_d_bwd}, { l##code::stem##_s_fwd, l##code::stem##_s_bwd } \
  }
#define PELX_2(code, d, s) \
  { l##code::d##_fwd, l##code::d##_bwd }
#define LEVEL(code, lanes)                                                                                   \
  Level {                                                                                                    \
    code, lanes, Kernels {                                                                                   \
      {PELX_4(code, cdl_2p_nt_n8),  PELX_4(code, cdl_2p_nt_n16),   PELX_4(code, cdl_2p_nt_n32),              \
       PELX_4(code, cdl_2p_nt_n64), PELX_4(code, cdl_l168_nt_n12), PELX_4(code, cdl_l168_nt_n12_tail)},      \
          {PELX_4(code, cdl_2p_tw_r16), PELX_4(code, cdl_2p_tw_r32), PELX_4(code, cdl_l168_tw_r14)},         \
          {{PELX_4(code, cdl_bs_nt_n8), PELX_4(code, cdl_bs_nt_n8_scaled), PELX_4(code, cdl_bs_tw_n8)},      \
           {PELX_4(code, cdl_bs_nt_n16), PELX_4(code, cdl_bs_nt_n16_scaled), PELX_4(code, cdl_bs_tw_n16)}},  \
          {{PELX_2(code, cdl_bs_nt_n64_d, 0), PELX_2(code, cdl_bs_nt_n64_scaled_d, 0)},                      \
           {PELX_2(code, cdl_bs_nt_n128_s, 0), PELX_2(code, cdl_bs_nt_n128_scaled_s, 0)}},                   \
          PELX_2(code, cdl_bs_tw_r8_s, 0), {PELX_2(code, cdl_l96_c2c_d, 0), PELX_2(code, cdl_l96_c2c_s, 0)}, \
      {                                                                                                      \
        PELX_2(code, cdl_l96_c2c_inplace_d, 0), PELX_2(code, cdl_l96_c2c_inplace_s, 0)                       \
      }                                                                                                      \
    }                                                                                                        \
  }
const Level kLevels[] = {LEVEL(0, 1), LEVEL(2, 1), LEVEL(3, 1), LEVEL(4, 2),
                         LEVEL(5, 2), LEVEL(6, 4), LEVEL(7, 4)};
#undef LEVEL
#undef PELX_4
#undef PELX_2

class Pow2Kernels : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
  }
};

constexpr double kCanary = -3.5;
constexpr long double kPi = 3.141592653589793238462643383279502884L;

template <class T>
std::vector<T> random_values(size_t complex_count, uint64_t seed) {
  const std::vector<cld> x = test::random_complex(complex_count, seed);
  std::vector<T> v(2 * complex_count);
  for (size_t i = 0; i < complex_count; ++i) {
    v[2 * i] = static_cast<T>(x[i].real());
    v[2 * i + 1] = static_cast<T>(x[i].imag());
  }
  return v;
}

// Plain pass: count columns (two whole vectors and three more), input rows
// of count + 1 complex values, output rows of M + 1.
template <class T>
void check_column(Column kernel, int m, bool fwd, int lanes) {
  const int64_t count = 2 * lanes + 3, in_row = count + 1, out_row = m + 1;
  const std::vector<T> in = random_values<T>(static_cast<size_t>(m * in_row), 10 * m + fwd);
  std::vector<T> out(static_cast<size_t>(2 * count * out_row), T(kCanary));
  const std::vector<T> before = in;
  kernel(in.data(), out.data(), 2 * in_row, count, 2 * out_row);
  EXPECT_EQ(in, before);
  for (int64_t c = 0; c < count; ++c) {
    std::vector<cld> x(m), want(m), got(m);
    for (int r = 0; r < m; ++r) x[r] = cld(in[2 * (c + r * in_row)], in[2 * (c + r * in_row) + 1]);
    test::reference_dft_1d(m, x.data(), want.data(), fwd ? -1 : 1);
    for (int k = 0; k < m; ++k) got[k] = cld(out[2 * (c * out_row + k)], out[2 * (c * out_row + k) + 1]);
    EXPECT_LE(test::rel_l2_error(got.data(), want.data(), got.size()),
              test::error_bound(static_cast<size_t>(m), sizeof(T) == 4))
        << "column " << c;
    EXPECT_EQ(out[2 * (c * out_row + m)], T(kCanary)) << "column " << c;
    EXPECT_EQ(out[2 * (c * out_row + m) + 1], T(kCanary)) << "column " << c;
  }
}

// The records of the twiddled pass, written from their description: per
// group of w columns and row c >= 1, w duplicated cosines, then w sines
// paired with their negatives, of -2 pi k1 c / (m l).
template <class T>
std::vector<T> records(int64_t m, int l, int w) {
  std::vector<T> t;
  for (int64_t j = 0; j < m; j += w)
    for (int c = 1; c < l; ++c) {
      std::vector<T> cs(2 * w), sn(2 * w);
      for (int u = 0; u < w; ++u) {
        const long double a = -2 * kPi * static_cast<long double>((j + u) * c) / (m * l);
        cs[2 * u] = cs[2 * u + 1] = static_cast<T>(std::cos(a));
        sn[2 * u] = static_cast<T>(std::sin(a));
        sn[2 * u + 1] = -sn[2 * u];
      }
      t.insert(t.end(), cs.begin(), cs.end());
      t.insert(t.end(), sn.begin(), sn.end());
    }
  return t;
}

// Twiddled pass over m = 4 w columns, rows of m + 1 complex values: the
// whole range, and one that starts and ends inside a vector.
template <class T>
void check_twiddle(Twiddle kernel, int l, bool fwd, int w) {
  const int64_t m = 4 * w, row = m + 1;
  const std::vector<T> table = records<T>(m, l, w);
  const std::vector<T> in = random_values<T>(static_cast<size_t>(l * row), 100 * l + fwd);
  for (auto [start, end] : {std::pair<int64_t, int64_t>{0, m}, {1, m - 1}, {w + 1, w + 2}}) {
    if (start >= end) continue;
    SCOPED_TRACE("columns " + std::to_string(start) + " to " + std::to_string(end));
    std::vector<T> out(static_cast<size_t>(2 * l * row), T(kCanary));
    kernel(in.data(), out.data(), table.data(), 2 * row, 2 * row, start, end);
    for (int64_t k1 = 0; k1 < row; ++k1) {
      if (k1 < start || k1 >= end) {
        for (int k = 0; k < l; ++k) EXPECT_EQ(out[2 * (k1 + k * row)], T(kCanary)) << "column " << k1;
        continue;
      }
      std::vector<cld> x(l), want(l), got(l);
      for (int c = 0; c < l; ++c) {
        const long double a = (fwd ? -2 : 2) * kPi * static_cast<long double>(k1 * c) / (m * l);
        x[c] = cld(in[2 * (k1 + c * row)], in[2 * (k1 + c * row) + 1]) * cld(std::cos(a), std::sin(a));
      }
      test::reference_dft_1d(l, x.data(), want.data(), fwd ? -1 : 1);
      for (int k = 0; k < l; ++k) got[k] = cld(out[2 * (k1 + k * row)], out[2 * (k1 + k * row) + 1]);
      EXPECT_LE(test::rel_l2_error(got.data(), want.data(), got.size()),
                test::error_bound(static_cast<size_t>(l), sizeof(T) == 4, 10.0))
          << "column " << k1;
    }
  }
}

TEST_P(Pow2Kernels, EveryColumnAgainstTheReference) {
  const Level& lv = GetParam();
  const int lengths[] = {8, 16, 32, 64, 12, 12};
  const int rows[] = {16, 32, 14};
  for (int p = 0; p < 2; ++p)
    for (int dir = 0; dir < 2; ++dir) {
      SCOPED_TRACE(std::string(p == 0 ? "double" : "single") + (dir == 0 ? " forward" : " backward"));
      const int lanes = lv.lanes_d * (p + 1);
      for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("plain pass of " + std::to_string(lengths[i]));
        if (p == 0) check_column<double>(lv.k.nt[i][p][dir], lengths[i], dir == 0, lanes);
        if (p == 1) check_column<float>(lv.k.nt[i][p][dir], lengths[i], dir == 0, lanes);
      }
      for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("twiddled pass of " + std::to_string(rows[i]));
        if (p == 0) check_twiddle<double>(lv.k.tw[i][p][dir], rows[i], dir == 0, lanes);
        if (p == 1) check_twiddle<float>(lv.k.tw[i][p][dir], rows[i], dir == 0, lanes);
      }
    }
}

// One batched call: v blocks of m transforms of n points (complex strides
// and distances as the kernels take them); kind 0 plain, 1 scaled by 0.5, 2
// twiddled by a table of random rows. Every transform against the
// reference; the gaps of the output keep their canaries.
template <class T>
void check_small(Small kernel, int n, int kind, bool fwd, int64_t m, int64_t is, int64_t os, int64_t v,
                 int64_t id, int64_t od, bool in_place) {
  const int64_t in_size = (v - 1) * id + (m - 1) + (n - 1) * is + 1;
  const int64_t out_size = (v - 1) * od + (m - 1) + (n - 1) * os + 1;
  std::vector<T> in = random_values<T>(static_cast<size_t>(in_size), 1000 * n + 10 * kind + fwd);
  const std::vector<T> table = random_values<T>(static_cast<size_t>(v * n), 7);
  const T half = T(0.5);
  const void* p = kind == 1 ? static_cast<const void*>(&half) : kind == 2 ? table.data() : nullptr;
  std::vector<T> out(static_cast<size_t>(2 * out_size), T(kCanary));
  const std::vector<T> x = in;
  if (in_place) {
    kernel(p, in.data(), in.data(), m, is, is, v, id, id);
    out = in;
    os = is, od = id;
  } else {
    kernel(p, in.data(), out.data(), m, is, os, v, id, od);
    EXPECT_EQ(in, x);
  }
  std::vector<bool> written(out.size() / 2, false);
  for (int64_t b = 0; b < v; ++b)
    for (int64_t j = 0; j < m; ++j) {
      std::vector<cld> a(n), want(n), got(n);
      for (int k = 0; k < n; ++k) {
        const int64_t e = b * id + j + k * is;
        a[k] = cld(x[2 * e], x[2 * e + 1]);
        if (kind == 2 && b > 0 && k > 0) {
          const int64_t t = (b - 1) * n + k;
          a[k] *= cld(table[2 * t], fwd ? table[2 * t + 1] : -table[2 * t + 1]);
        }
      }
      test::reference_dft_1d(n, a.data(), want.data(), fwd ? -1 : 1);
      for (int k = 0; k < n; ++k) {
        const int64_t e = b * od + j + k * os;
        got[k] = cld(out[2 * e], out[2 * e + 1]);
        if (kind == 1) want[k] *= 0.5L;
        written[e] = true;
      }
      EXPECT_LE(test::rel_l2_error(got.data(), want.data(), got.size()),
                test::error_bound(static_cast<size_t>(n), sizeof(T) == 4, 10.0))
          << "block " << b << " transform " << j;
    }
  if (!in_place) {
    for (size_t e = 0; e < written.size(); ++e) {
      if (!written[e]) {
        ASSERT_EQ(out[2 * e], T(kCanary)) << "element " << e;
      }
    }
  }
}

template <class T>
void check_small_kernels(const Kernels& k, int p, int dir, int lanes) {
  const bool fwd = dir == 0;
  const int64_t m = 2 * lanes + 3;
  for (int i = 0; i < 2; ++i)
    for (int kind = 0; kind < 3; ++kind) {
      const int n = 8 << i;
      SCOPED_TRACE("batch of " + std::to_string(n) + " kind " + std::to_string(kind));
      // Strided, as the strided layout calls them; then in place, as the
      // middle step of the unit-stride layout does.
      check_small<T>(k.bs[i][kind][p][dir], n, kind, fwd, m, m + 1, m + 2, 2, (m + 1) * n + 1,
                     (m + 2) * n + 1, false);
      check_small<T>(k.bs[i][kind][p][dir], n, kind, fwd, m, m, 0, 3, m * n, 0, true);
    }
  const int n = p == 0 ? 64 : 128;
  // Blocks of the contiguous forms: fewer than a vector's worth; two
  // vectors' worth and one more, with gaps between the blocks, and in place
  // back to back and with gaps.
  struct Blocks {
    int64_t v, id, od;
    bool in_place;
  };
  const int64_t v = 2 * lanes + 1;
  const Blocks blocks[] = {
      {3, n + 1, n + 2, false}, {v, n + 1, n + 2, false}, {v, n, 0, true}, {v, n + 3, 0, true}};
  for (int scaled = 0; scaled < 2; ++scaled)
    for (const Blocks& c : blocks) {
      SCOPED_TRACE("contiguous " + std::to_string(n) + (scaled ? " scaled, " : ", ") + std::to_string(c.v) +
                   " blocks" + (c.in_place ? " in place" : ""));
      check_small<T>(k.contiguous[p][scaled][dir], n, scaled, fwd, 1, 1, 1, c.v, c.id, c.od, c.in_place);
    }
  if (p == 1) {
    SCOPED_TRACE("radix 8 twiddled columns");
    const int64_t v = 2 * lanes + 1;  // columns q: in[8q + j], out[q + r (v + 1)]
    check_small<T>(k.radix8[dir], 8, 2, fwd, 1, 1, v + 1, v, 8, 1, false);
  }
}

TEST_P(Pow2Kernels, BatchedSmallAgainstTheReference) {
  const Level& lv = GetParam();
  for (int dir = 0; dir < 2; ++dir) {
    SCOPED_TRACE(dir == 0 ? "forward" : "backward");
    {
      SCOPED_TRACE("double");
      check_small_kernels<double>(lv.k, 0, dir, lv.lanes_d);
    }
    {
      SCOPED_TRACE("single");
      check_small_kernels<float>(lv.k, 1, dir, 2 * lv.lanes_d);
    }
  }
}

// Length 96: count transforms at stride `is` and distance `id` (complex
// elements) out to `os`, `od`, or in place; each against the reference, the
// gaps of the output untouched.
template <class T>
void check_l96(L96 kernel, L96InPlace in_place_kernel, bool fwd, int64_t count, int64_t is, int64_t os,
               int64_t id, int64_t od, bool in_place) {
  constexpr int n = 96;
  const int64_t in_size = (count - 1) * id + (n - 1) * is + 1, out_size = (count - 1) * od + (n - 1) * os + 1;
  std::vector<T> in = random_values<T>(static_cast<size_t>(in_size), 96 + fwd);
  const std::vector<T> x = in;
  std::vector<T> out(static_cast<size_t>(2 * out_size), T(kCanary));
  if (in_place) {
    in_place_kernel(in.data(), 2 * is, count, 2 * id);
    out = in;
    os = is, od = id;
  } else {
    kernel(in.data(), out.data(), 2 * is, 2 * os, count, 2 * id, 2 * od);
    EXPECT_EQ(in, x);
  }
  std::vector<bool> written(out.size() / 2, false);
  for (int64_t t = 0; t < count; ++t) {
    std::vector<cld> a(n), want(n), got(n);
    for (int j = 0; j < n; ++j) a[j] = cld(x[2 * (t * id + j * is)], x[2 * (t * id + j * is) + 1]);
    test::reference_dft_1d(n, a.data(), want.data(), fwd ? -1 : 1);
    for (int k = 0; k < n; ++k) {
      const int64_t e = t * od + k * os;
      got[k] = cld(out[2 * e], out[2 * e + 1]);
      written[e] = true;
    }
    EXPECT_LE(test::rel_l2_error(got.data(), want.data(), got.size()),
              test::error_bound(static_cast<size_t>(n), sizeof(T) == 4))
        << "transform " << t;
  }
  if (!in_place) {
    for (size_t e = 0; e < written.size(); ++e) {
      if (!written[e]) {
        ASSERT_EQ(out[2 * e], T(kCanary)) << "element " << e;
      }
    }
  }
}

TEST_P(Pow2Kernels, Length96AgainstTheReference) {
  const Level& lv = GetParam();
  for (int p = 0; p < 2; ++p)
    for (int dir = 0; dir < 2; ++dir) {
      SCOPED_TRACE(std::string(p == 0 ? "double" : "single") + (dir == 0 ? " forward" : " backward"));
      const int64_t count = 2 * lv.lanes_d * (p + 1) + 1;
      const L96 k = lv.k.l96[p][dir];
      const L96InPlace k_in = lv.k.l96_in_place[p][dir];
      for (bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "in place" : "out of place");
        // Side by side (a vector's worth at a time, then one), one after
        // another with gaps, and with adjacent points (a vector's worth
        // transposed, then one).
        if (p == 0) {
          check_l96<double>(k, k_in, dir == 0, count, count + 1, count + 2, 1, 1, in_place);
          check_l96<double>(k, k_in, dir == 0, 3, 1, 2, 97, 195, in_place);
          check_l96<double>(k, k_in, dir == 0, count, 1, 1, 97, 99, in_place);
        } else {
          check_l96<float>(k, k_in, dir == 0, count, count + 1, count + 2, 1, 1, in_place);
          check_l96<float>(k, k_in, dir == 0, 3, 1, 2, 97, 195, in_place);
          check_l96<float>(k, k_in, dir == 0, count, 1, 1, 97, 99, in_place);
        }
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Pow2Kernels, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& i) {
                           return "L" + std::to_string(i.param.code);
                         });

}  // namespace
}  // namespace pelx
