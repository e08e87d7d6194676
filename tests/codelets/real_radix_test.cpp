// The radix codelet tables of the small real batch method, every AVX-class
// level and both precisions (white-box, through the level's tables): each
// slot against a per-lane reference DFT, for every lane_pairs value and both
// output forms; lanes outside lane_pairs read as nothing and written as
// nothing; split and interleaved output hold the same bits; in place equals
// out of place; and a few worked values. Active lanes at the very end of
// mapped memory: nothing after them read or written, inactive lanes holding
// signalling NaNs raise nothing and change nothing.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "src/codelets/level_api.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;

struct Level {
  int code;
  const RealRadixCodeletTable<double>* d;
  const RealRadixCodeletTable<float>* s;
  int lanes_d;  // W in double; twice that in single
};

#define LEVEL(code, lanes) \
  Level { code, &l##code::m1d_real_radix_table_d, &l##code::m1d_real_radix_table_s, lanes }
const Level kLevels[] = {LEVEL(4, 4), LEVEL(5, 4), LEVEL(6, 8), LEVEL(7, 8)};
#undef LEVEL

const int kRadices[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32};

class RealRadix : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
  }
};

// One call of a slot on its own buffers: input points split (real vector,
// imaginary vector, a gap of one unit), output split or interleaved with a
// gap, every scalar not an active input lane a NaN, every output scalar a
// canary first.
template <class T>
struct Call {
  int w, r, c;  // lanes, radix, lane_pairs
  bool fwd, split;
  int64_t in_stride, out_stride;  // units of two scalars
  std::vector<T> in, out;

  Call(int lanes, int radix, int pairs, bool forward, bool split_out, uint64_t seed)
      : w(lanes),
        r(radix),
        c(pairs),
        fwd(forward),
        split(split_out),
        in_stride(lanes + 1),
        out_stride(lanes + 2) {
    in.assign(static_cast<size_t>(2 * in_stride * r), std::numeric_limits<T>::quiet_NaN());
    out.assign(static_cast<size_t>(2 * out_stride * r), T(-3.5));
    const std::vector<long double> v = test::random_real(static_cast<size_t>(2 * r * w), seed);
    for (int j = 0; j < r; ++j)
      for (int t = 0; t < 2 * c; ++t) {
        re(j, t) = static_cast<T>(v[2 * (j * w + t)]);
        im(j, t) = static_cast<T>(v[2 * (j * w + t) + 1]);
      }
  }
  T& re(int j, int t) { return in[2 * j * in_stride + t]; }
  T& im(int j, int t) { return in[2 * j * in_stride + w + t]; }
  // Scalar index of output point k, lane t, real (part 0) or imaginary part.
  int64_t out_at(int k, int t, int part) const {
    return split ? 2 * k * out_stride + part * w + t : 2 * k * out_stride + 2 * t + part;
  }
  void run(const RealRadixCodeletTable<T>& table) {
    const int slot = real_radix_slot(r) - 1;
    T* o = out.data();
    if (fwd) {
      table.fwd[slot](in.data(), in.data() + w, in_stride, o, o + w, out_stride, c, split ? 1 : 0);
    } else {
      table.bwd[slot](in.data(), in.data() + w, in_stride, o, o + w, out_stride, c);
    }
  }
};

template <class T>
void check_slot(const RealRadixCodeletTable<T>& table, int w, bool single) {
  for (int r : kRadices) {
    ASSERT_NE(table.fwd[real_radix_slot(r) - 1], nullptr) << r;
    ASSERT_NE(table.bwd[real_radix_slot(r) - 1], nullptr) << r;
    for (bool fwd : {true, false}) {
      for (int c = 1; c <= w / 2; ++c) {
        const uint64_t seed = static_cast<uint64_t>(100 * r + 10 * c + fwd);
        SCOPED_TRACE("radix " + std::to_string(r) + (fwd ? " forward" : " backward") + " lane_pairs " +
                     std::to_string(c));
        Call<T> split(w, r, c, fwd, true, seed);
        split.run(table);
        for (int t = 0; t < 2 * c; ++t) {
          std::vector<cld> x(static_cast<size_t>(r)), want(x.size());
          std::vector<std::complex<T>> got(x.size());
          for (int j = 0; j < r; ++j) x[j] = cld(split.re(j, t), split.im(j, t));
          test::reference_dft_1d(r, x.data(), want.data(), fwd ? -1 : 1);
          for (int k = 0; k < r; ++k)
            got[k] = {split.out[split.out_at(k, t, 0)], split.out[split.out_at(k, t, 1)]};
          EXPECT_LE(test::rel_l2_error(got.data(), want.data(), got.size()),
                    test::error_bound(static_cast<size_t>(r), single, 10.0))
              << "lane " << t;
        }
        // Nothing but the active lanes of the output points is written.
        std::vector<bool> written(split.out.size(), false);
        for (int k = 0; k < r; ++k)
          for (int t = 0; t < 2 * c; ++t)
            written[split.out_at(k, t, 0)] = written[split.out_at(k, t, 1)] = true;
        for (size_t i = 0; i < written.size(); ++i)
          if (!written[i]) {
            ASSERT_EQ(split.out[i], T(-3.5)) << "scalar " << i;
          }
        // Interleaved output: the same bits, the rest of the block untouched.
        if (fwd) {
          Call<T> pairs(w, r, c, fwd, false, seed);
          pairs.run(table);
          std::vector<bool> w2(pairs.out.size(), false);
          for (int k = 0; k < r; ++k)
            for (int t = 0; t < 2 * c; ++t)
              for (int part = 0; part < 2; ++part) {
                ASSERT_EQ(pairs.out[pairs.out_at(k, t, part)], split.out[split.out_at(k, t, part)]);
                w2[pairs.out_at(k, t, part)] = true;
              }
          for (size_t i = 0; i < w2.size(); ++i)
            if (!w2[i]) {
              ASSERT_EQ(pairs.out[i], T(-3.5)) << "interleaved scalar " << i;
            }
        }
        // In place: the output points are the input points.
        Call<T> place(w, r, c, fwd, true, seed);
        const int slot = real_radix_slot(r) - 1;
        T* p = place.in.data();
        if (fwd) {
          table.fwd[slot](p, p + w, place.in_stride, p, p + w, place.in_stride, c, 1);
        } else {
          table.bwd[slot](p, p + w, place.in_stride, p, p + w, place.in_stride, c);
        }
        for (int k = 0; k < r; ++k)
          for (int t = 0; t < 2 * c; ++t) {
            ASSERT_EQ(place.re(k, t), split.out[split.out_at(k, t, 0)]) << "in place, point " << k;
            ASSERT_EQ(place.im(k, t), split.out[split.out_at(k, t, 1)]) << "in place, point " << k;
          }
      }
    }
  }
}

TEST_P(RealRadix, EverySlotAgainstTheReference) {
  check_slot(*GetParam().d, GetParam().lanes_d, false);
  check_slot(*GetParam().s, 2 * GetParam().lanes_d, true);
}

TEST_P(RealRadix, EmptySlots) {
  for (int s = 17; s <= 32; ++s) {
    if (s == 28) continue;
    EXPECT_EQ(GetParam().d->fwd[s - 1], nullptr) << s;
    EXPECT_EQ(GetParam().d->bwd[s - 1], nullptr) << s;
    EXPECT_EQ(GetParam().s->fwd[s - 1], nullptr) << s;
    EXPECT_EQ(GetParam().s->bwd[s - 1], nullptr) << s;
  }
}

// Every array ends with the active lanes of its last point right before a
// guard page (a read or write of any further lane faults); the inactive
// lanes of the other points hold signalling NaNs, which would raise the
// invalid-operation flag if they were computed on, and must change nothing:
// the results are those of Call (quiet NaNs there) bit for bit. Inactive
// output lanes keep their canaries, and interleaved output writes nothing
// through out_im.
template <class T>
void edge_of_memory(const RealRadixCodeletTable<T>& table, int w) {
  const T snan = std::numeric_limits<T>::signaling_NaN();
  for (int r : kRadices)
    for (bool fwd : {true, false})
      for (bool split : {true, false}) {
        if (!fwd && !split) continue;
        for (int c = 1; c <= w / 2; ++c) {
          SCOPED_TRACE("radix " + std::to_string(r) + (fwd ? " forward" : " backward") +
                       (split ? " split" : " interleaved") + " lane_pairs " + std::to_string(c));
          Call<T> ref(w, r, c, fwd, split, static_cast<uint64_t>(7 * r + c));
          ref.run(table);
          const int64_t is = ref.in_stride, os = ref.out_stride;
          const size_t in_count = static_cast<size_t>(2 * (r - 1) * is + 2 * c);
          test::GuardedBuffer<T> in_re(in_count, alignof(T)), in_im(in_count, alignof(T));
          for (size_t i = 0; i < in_count; ++i) in_re[i] = in_im[i] = snan;
          for (int j = 0; j < r; ++j)
            for (int t = 0; t < 2 * c; ++t) {
              in_re[2 * j * is + t] = ref.re(j, t);
              in_im[2 * j * is + t] = ref.im(j, t);
            }
          const size_t out_count = static_cast<size_t>(2 * (r - 1) * os + (split ? 2 : 4) * c);
          test::GuardedBuffer<T> out_re(out_count, alignof(T)), out_im(out_count, alignof(T));
          for (size_t i = 0; i < out_count; ++i) out_re[i] = out_im[i] = T(-3.5);
          const int slot = real_radix_slot(r) - 1;
          std::feclearexcept(FE_ALL_EXCEPT);
          if (fwd) {
            table.fwd[slot](in_re.data(), in_im.data(), is, out_re.data(), out_im.data(), os, c,
                            split ? 1 : 0);
          } else {
            table.bwd[slot](in_re.data(), in_im.data(), is, out_re.data(), out_im.data(), os, c);
          }
          EXPECT_FALSE(std::fetestexcept(FE_INVALID)) << "an inactive lane was computed on";
          std::vector<bool> written(out_count, false), written_im(out_count, false);
          for (int k = 0; k < r; ++k)
            for (int t = 0; t < 2 * c; ++t) {
              const T re = ref.out[ref.out_at(k, t, 0)], im = ref.out[ref.out_at(k, t, 1)];
              if (split) {
                const size_t at = static_cast<size_t>(2 * k * os + t);
                ASSERT_EQ(out_re[at], re) << "point " << k << " lane " << t;
                ASSERT_EQ(out_im[at], im) << "point " << k << " lane " << t;
                written[at] = written_im[at] = true;
              } else {
                const size_t at = static_cast<size_t>(2 * k * os + 2 * t);
                ASSERT_EQ(out_re[at], re) << "point " << k << " lane " << t;
                ASSERT_EQ(out_re[at + 1], im) << "point " << k << " lane " << t;
                written[at] = written[at + 1] = true;
              }
            }
          for (size_t i = 0; i < out_count; ++i) {
            if (!written[i]) {
              ASSERT_EQ(out_re[i], T(-3.5)) << "scalar " << i;
            }
            if (!written_im[i]) {
              ASSERT_EQ(out_im[i], T(-3.5)) << "imaginary scalar " << i;
            }
          }
          EXPECT_TRUE(out_re.canaries_intact() && out_im.canaries_intact());
        }
      }
}

TEST_P(RealRadix, ActiveLanesAtTheEndOfMemory) {
  edge_of_memory(*GetParam().d, GetParam().lanes_d);
  edge_of_memory(*GetParam().s, 2 * GetParam().lanes_d);
}

// lane_pairs outside 1 .. W/2: above W/2 every lane; 0 every lane at AVX and
// AVX2, no lane at the AVX-512 levels (nothing read or written).
template <class T>
void lane_pairs_out_of_range(const RealRadixCodeletTable<T>& table, int w, bool avx512) {
  struct Case {
    int64_t pairs;
    int lanes;
  };
  const Case cases[] = {{w / 2 + 1, w}, {0, avx512 ? 0 : w}};
  for (const Case& k : cases) {
    SCOPED_TRACE("lane_pairs " + std::to_string(k.pairs));
    Call<T> full(w, 2, w / 2, true, true, 5);
    full.run(table);
    Call<T> odd(w, 2, w / 2, true, true, 5);
    odd.c = static_cast<int>(k.pairs);
    odd.run(table);
    for (size_t i = 0; i < odd.out.size(); ++i) {
      const bool active = [&] {
        for (int p = 0; p < 2; ++p)
          for (int t = 0; t < k.lanes; ++t)
            if (odd.out_at(p, t, 0) == static_cast<int64_t>(i) ||
                odd.out_at(p, t, 1) == static_cast<int64_t>(i))
              return true;
        return false;
      }();
      ASSERT_EQ(odd.out[i], active ? full.out[i] : T(-3.5)) << "scalar " << i;
    }
  }
}

TEST_P(RealRadix, LanePairsOutOfRange) {
  const bool avx512 = GetParam().code >= 6;
  lane_pairs_out_of_range(*GetParam().d, GetParam().lanes_d, avx512);
  lane_pairs_out_of_range(*GetParam().s, 2 * GetParam().lanes_d, avx512);
}

// Worked values, in every lane: impulses at x0 through radices 3 and 6
// (every output exactly 1), radix 4 on (1, 2, 3, 4) and (1, i, -1, -i),
// radix 8 with x1 = 1.
template <class T>
void worked_values(const RealRadixCodeletTable<T>& table, int w) {
  auto run = [&](int r, bool fwd, const std::vector<std::complex<T>>& x) {
    Call<T> call(w, r, w / 2, fwd, true, 1);
    for (int j = 0; j < r; ++j)
      for (int t = 0; t < w; ++t) {
        call.re(j, t) = x[j].real();
        call.im(j, t) = x[j].imag();
      }
    call.run(table);
    std::vector<std::vector<std::complex<T>>> y(static_cast<size_t>(w));
    for (int t = 0; t < w; ++t)
      for (int k = 0; k < r; ++k)
        y[t].push_back({call.out[call.out_at(k, t, 0)], call.out[call.out_at(k, t, 1)]});
    return y;
  };
  for (int r : {3, 6})
    for (bool fwd : {true, false}) {
      std::vector<std::complex<T>> x(static_cast<size_t>(r));
      x[0] = 1;
      for (const auto& lane : run(r, fwd, x))
        for (const auto& v : lane) EXPECT_EQ(v, std::complex<T>(1)) << "radix " << r;
    }
  const std::vector<std::complex<T>> ramp = {1, 2, 3, 4};
  for (const auto& lane : run(4, true, ramp))
    EXPECT_EQ(lane, (std::vector<std::complex<T>>{{10, 0}, {-2, 2}, {-2, 0}, {-2, -2}}));
  for (const auto& lane : run(4, false, ramp))
    EXPECT_EQ(lane, (std::vector<std::complex<T>>{{10, 0}, {-2, -2}, {-2, 0}, {-2, 2}}));
  const std::vector<std::complex<T>> q = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (const auto& lane : run(4, true, q))
    EXPECT_EQ(lane, (std::vector<std::complex<T>>{{0, 0}, {4, 0}, {0, 0}, {0, 0}}));
  for (const auto& lane : run(4, false, q))
    EXPECT_EQ(lane, (std::vector<std::complex<T>>{{0, 0}, {0, 0}, {0, 0}, {4, 0}}));
  std::vector<std::complex<T>> e(8);
  e[1] = 1;
  for (bool fwd : {true, false})
    for (const auto& lane : run(8, fwd, e))
      for (int k = 0; k < 8; ++k) {
        const double a = (fwd ? -1 : 1) * 2 * M_PI * k / 8;
        EXPECT_NEAR(lane[k].real(), std::cos(a), 4 * std::numeric_limits<T>::epsilon());
        EXPECT_NEAR(lane[k].imag(), std::sin(a), 4 * std::numeric_limits<T>::epsilon());
      }
}

TEST_P(RealRadix, WorkedValues) {
  worked_values(*GetParam().d, GetParam().lanes_d);
  worked_values(*GetParam().s, 2 * GetParam().lanes_d);
}

INSTANTIATE_TEST_SUITE_P(Levels, RealRadix, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& i) {
                           return "L" + std::to_string(i.param.code);
                         });

}  // namespace
}  // namespace pelx
