// White-box tests of the radix-3 and radix-5 first and last passes of the
// real-data engine of odd lengths (both precisions, every level): the group
// count equal to the stride with the group offsets in any order (across
// groups at the AVX-512 levels: full runs and a masked last run), the count
// below the stride with every number of butterflies from 1 to 34 (full steps,
// masked rests and one-at-a-time rests), a stride whose lane offsets pass 32
// bits, against the long-double reference; the last pass after the first
// gives R times the input; worked values; counts of 0 or less and groups of
// no butterfly write nothing.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "src/primitive/real/level_api.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using Ints = std::vector<int32_t>;

template <class T>
using EndFn = void (*)(const T*, int32_t, T*, int32_t, int32_t, const int32_t*);

template <class T>
struct Ends {
  EndFn<T> first3, first5, last3, last5;
  EndFn<T> first(int32_t r) const { return r == 3 ? first3 : first5; }
  EndFn<T> last(int32_t r) const { return r == 3 ? last3 : last5; }
};

struct Level : test::LevelCore {
  Ends<double> d;
  Ends<float> s;
};

#define PELX_TEST_ENDS(code, T)                                                \
  Ends<T> {                                                                    \
    l##code::mrx_real_first_pass_r3_fwd, l##code::mrx_real_first_pass_r5_fwd,  \
        l##code::mrx_real_last_pass_r3_bwd, l##code::mrx_real_last_pass_r5_bwd \
  }
#define PELX_TEST_LEVEL(code) \
  Level { PELX_TEST_LEVEL_CORE(code), PELX_TEST_ENDS(code, double), PELX_TEST_ENDS(code, float) }
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_ENDS

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

template <class T>
const Ends<T>& ends(const Level& l) {
  if constexpr (sizeof(T) == 8) {
    return l.d;
  } else {
    return l.s;
  }
}

class MrxRealEndsAtLevel : public test::LevelContextTest<Level> {};

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// One call: `stride`, `r` butterflies per group, the group offsets.
struct Call {
  int32_t stride, r;
  Ints perm;
  int32_t count() const { return static_cast<int32_t>(perm.size()); }
  // Value t of butterfly b of group g on the strided side.
  int64_t at(int32_t g, int32_t b, int32_t t) const {
    return perm[g] + int64_t{b} * stride + int64_t{t} * r * stride;
  }
  int64_t span(int32_t radix) const {
    return *std::max_element(perm.begin(), perm.end()) + (int64_t{radix} * r - 1) * stride + 1;
  }
};

// The packed R-point spectrum of x (forward), and the R samples of a packed
// spectrum (backward, unscaled).
template <class T>
std::vector<long double> packed_of(const T* x, int32_t radix) {
  std::vector<long double> p(static_cast<size_t>(radix));
  for (int32_t f = 0; 2 * f < radix; ++f) {
    long double re = 0, im = 0;
    for (int32_t t = 0; t < radix; ++t) {
      const long double a = 2 * kPi * f * t / radix;
      re += x[t] * std::cos(a);
      im -= x[t] * std::sin(a);
    }
    if (f == 0) {
      p[0] = re;
    } else {
      p[2 * f - 1] = re;
      p[2 * f] = im;
    }
  }
  return p;
}
template <class T>
std::vector<long double> samples_of(const T* rec, int32_t radix) {
  std::vector<long double> y(static_cast<size_t>(radix));
  for (int32_t q = 0; q < radix; ++q) {
    long double v = rec[0];
    for (int32_t j = 1; 2 * j < radix; ++j) {
      const long double a = 2 * kPi * j * q / radix;
      v += 2 * (rec[2 * j - 1] * std::cos(a) - rec[2 * j] * std::sin(a));
    }
    y[q] = v;
  }
  return y;
}

// First pass against the reference, last pass against the reference (and
// nothing written off its positions), last after first R times the input.
// The strided side lives in `side` and `side2` (span values; side2 filled
// with -7.25 when check_rest), the records in ordinary vectors.
template <class T>
void expect_call(const Ends<T>& e, int32_t radix, const Call& c, T* side, T* side2, bool check_rest) {
  SCOPED_TRACE(testing::Message() << "radix " << radix << " stride " << c.stride << " r " << c.r << " count "
                                  << c.count());
  const size_t recs = static_cast<size_t>(radix) * c.r * c.count();
  const std::vector<long double> xl = test::random_real(recs, 7 * recs + radix);
  std::vector<T> x(recs);  // the strided inputs in record order
  for (int32_t g = 0; g < c.count(); ++g) {
    for (int32_t b = 0; b < c.r; ++b) {
      for (int32_t t = 0; t < radix; ++t) {
        const size_t i = (static_cast<size_t>(g) * c.r + b) * radix + t;
        x[i] = static_cast<T>(xl[i]);
        side[c.at(g, b, t)] = x[i];
      }
    }
  }
  const T fill = T(-7.25);
  std::vector<T> out(recs + 32, fill);
  e.first(radix)(side, c.stride, out.data() + 16, c.r, c.count(), c.perm.data());
  std::vector<long double> want(recs), want_y(recs);
  for (size_t i = 0; i < recs; i += radix) {
    const std::vector<long double> p = packed_of(x.data() + i, radix);
    std::copy(p.begin(), p.end(), want.begin() + i);
  }
  const double bound = test::error_bound(static_cast<size_t>(radix), sizeof(T) == 4, 8.0);
  EXPECT_LT(test::rel_l2_error(out.data() + 16, want.data(), recs), bound);
  for (size_t i = 0; i < 16; ++i) EXPECT_TRUE(out[i] == fill && out[recs + 16 + i] == fill) << i;

  // Last pass from the first pass's records: R times the inputs, at their
  // places; with check_rest, the places of no butterfly keep the fill.
  e.last(radix)(out.data() + 16, c.stride, side2, c.r, c.count(), c.perm.data());
  std::vector<T> got(recs);
  for (int32_t g = 0; g < c.count(); ++g) {
    for (int32_t b = 0; b < c.r; ++b) {
      const size_t i = (static_cast<size_t>(g) * c.r + b) * radix;
      const std::vector<long double> y = samples_of(out.data() + 16 + i, radix);
      for (int32_t t = 0; t < radix; ++t) {
        got[i + t] = side2[c.at(g, b, t)];
        want_y[i + t] = y[t];
        want[i + t] = static_cast<long double>(radix) * x[i + t];
      }
    }
  }
  EXPECT_LT(test::rel_l2_error(got.data(), want_y.data(), recs), bound);
  EXPECT_LT(test::rel_l2_error(got.data(), want.data(), recs), 2 * bound);
  if (check_rest) {
    std::vector<uint8_t> used(static_cast<size_t>(c.span(radix)), 0);
    for (int32_t g = 0; g < c.count(); ++g) {
      for (int32_t b = 0; b < c.r; ++b) {
        for (int32_t t = 0; t < radix; ++t) used[c.at(g, b, t)] = 1;
      }
    }
    for (size_t i = 0; i < used.size(); ++i) {
      if (!used[i]) {
        EXPECT_EQ(side2[i], fill) << i;
      }
    }
  }
}

template <class T>
void expect_call(const Ends<T>& e, int32_t radix, const Call& c) {
  std::vector<T> side(static_cast<size_t>(c.span(radix))), side2(side.size(), T(-7.25));
  expect_call(e, radix, c, side.data(), side2.data(), true);
}

// The group count equal to the stride, offsets a permutation: 1 (a plan of
// one level), 9, 15, 17, 25 (n = 625: three runs of eight and one of one in
// double) and 81 (n = 729: ten runs of eight and one of one).
template <class T>
void expect_across(const Ends<T>& e) {
  std::mt19937 rng(5);
  for (const int32_t radix : {3, 5}) {
    for (const int32_t count : {1, 9, 15, 17, 25, 81}) {
      for (const int32_t r : {1, 3, 5}) {
        Ints perm(static_cast<size_t>(count));
        std::iota(perm.begin(), perm.end(), 0);
        std::shuffle(perm.begin(), perm.end(), rng);
        expect_call(e, radix, Call{count, r, perm});
      }
    }
  }
}
TEST_P(MrxRealEndsAtLevel, CountEqualsStride) {
  expect_across(GetParam().d);
  expect_across(GetParam().s);
}

// The count below the stride: three groups at stride 4 with 1 .. 34
// butterflies each (every threshold between full steps, masked rests and
// one-at-a-time rests), and one group at stride 7.
template <class T>
void expect_by_group(const Ends<T>& e) {
  for (const int32_t radix : {3, 5}) {
    for (int32_t r = 1; r <= 34; ++r) expect_call(e, radix, Call{4, r, Ints{2, 0, 3}});
    expect_call(e, radix, Call{7, 5, Ints{0}});
  }
}
TEST_P(MrxRealEndsAtLevel, CountBelowStride) {
  expect_by_group(GetParam().d);
  expect_by_group(GetParam().s);
}

// A stride of 40 000 000 values: the offset of lane 15 (single) or 7
// (double) of a step passes 32 bits. 16 butterflies, one full step; the
// strided side in a sparse mapping (only the touched pages are backed).
template <class T>
class Sparse {
 public:
  explicit Sparse(int64_t n) : bytes_(static_cast<size_t>(n) * sizeof(T)) {
    void* m =
        mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    p_ = m == MAP_FAILED ? nullptr : static_cast<T*>(m);
  }
  ~Sparse() {
    if (p_ != nullptr) munmap(p_, bytes_);
  }
  Sparse(const Sparse&) = delete;
  Sparse& operator=(const Sparse&) = delete;
  T* data() { return p_; }

 private:
  size_t bytes_;
  T* p_;
};
template <class T>
void expect_far_stride(const Ends<T>& e) {
  for (const int32_t radix : {3, 5}) {
    const Call c{40000000, 16, Ints{0}};
    Sparse<T> side(c.span(radix)), side2(c.span(radix));
    ASSERT_NE(side.data(), nullptr);
    ASSERT_NE(side2.data(), nullptr);
    expect_call(e, radix, c, side.data(), side2.data(), false);
  }
}
TEST_P(MrxRealEndsAtLevel, FarStride) {
  expect_far_stride(GetParam().d);
  expect_far_stride(GetParam().s);
}

// Impulses give the held constants exactly: radix 3 of (1, 0, 0) is
// (1, 1, 0) and of (0, 1, 0) is (1, -1/2, -sin(2 pi/3)); radix 5 of
// (0, 1, 0, 0, 0) is (1, c1, -s1, c2, -s2). Across groups (count = stride
// = 1) and group by group (stride 2).
template <class T>
void expect_worked(const Ends<T>& e, int32_t radix, const std::vector<T>& x, const std::vector<T>& want) {
  for (const int32_t stride : {1, 2}) {
    std::vector<T> in(2 * x.size(), T(0)), out(x.size(), T(9));
    for (size_t t = 0; t < x.size(); ++t) in[t * stride] = x[t];
    const int32_t perm[1] = {0};
    e.first(radix)(in.data(), stride, out.data(), 1, 1, perm);
    EXPECT_EQ(out, want) << radix << " " << stride;
  }
}
TEST_P(MrxRealEndsAtLevel, WorkedValues) {
  const Level& l = GetParam();
  expect_worked<float>(l.s, 3, {1, 0, 0}, {1, 1, 0});
  expect_worked<float>(l.s, 3, {0, 1, 0}, {1, -0.5f, -0.866025388f});
  expect_worked<double>(l.d, 3, {0, 1, 0}, {1, -0.5, -0.8660254037844386});
  expect_worked<float>(l.s, 5, {0, 1, 0, 0, 0},
                       {1, 0.309017003f, -0.95105654f, -0.809017003f, -0.587785244f});
  expect_worked<double>(
      l.d, 5, {0, 1, 0, 0, 0},
      {1, 0.30901699437494745, -0.9510565162951535, -0.8090169943749473, -0.5877852522924732});
}

// n = 25 (one level, one group, stride 1): the record k with only X0 = k + 1
// gives k + 1 at out[k + 5q] for every q.
TEST_P(MrxRealEndsAtLevel, OneLevelLastPass) {
  std::vector<double> in(25, 0.0), out(25, -1.0);
  for (int32_t k = 0; k < 5; ++k) in[5 * k] = k + 1;
  const int32_t perm[1] = {0};
  GetParam().d.last5(in.data(), 1, out.data(), 5, 1, perm);
  for (int32_t i = 0; i < 25; ++i) EXPECT_EQ(out[i], i % 5 + 1) << i;
}

// Counts of 0 and less, and groups of no butterfly, write nothing.
template <class T>
void expect_nothing(const Ends<T>& e) {
  const std::vector<T> in(64, T(1));
  const Ints perm{0, 1, 2};
  for (const int32_t radix : {3, 5}) {
    for (const auto& [count, r] : {std::pair{0, 3}, {-1, 3}, {3, 0}}) {
      std::vector<T> out(64, T(5));
      e.first(radix)(in.data(), 3, out.data(), r, count, perm.data());
      e.last(radix)(in.data(), 3, out.data(), r, count, perm.data());
      EXPECT_EQ(out, std::vector<T>(64, T(5))) << radix << " " << count << " " << r;
    }
  }
}
TEST_P(MrxRealEndsAtLevel, NothingToDo) {
  expect_nothing(GetParam().d);
  expect_nothing(GetParam().s);
}

INSTANTIATE_TEST_SUITE_P(Levels, MrxRealEndsAtLevel, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
