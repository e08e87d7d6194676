// White-box tests of the split-storage last passes of radices 2, 3, 4, 5, 7,
// 11 and 13 at every level, called directly: every output against a long-double
// evaluation of the pass (the legs of the work array in the level's layout
// for the leg distance, twiddled by the exact roots), over precision,
// direction, leg distance and output offset, each output array ending
// against a guard page behind canaries; the work array and the table left
// as they were; backward of the conjugate = conjugate of forward and the
// SSSE3 and SSE4.2 copies like the SSE2 one, the server AVX-512 copy like
// the many-core one and (radices 11 and 13) the AVX copy like the SSE4.2
// one, bit for bit; one position, which reads no table; the AVX-512 passes
// reading only the twiddles of positions 1 .. m-1. Then whole split-storage
// transforms through the front, both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/primitive/mixed_radix/mrx_odd_constants.h"
#include "tests/primitive/mixed_radix/mrx_twiddle_test_levels.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

constexpr int kRadices[] = {2, 3, 4, 5, 7, 11, 13};
constexpr int kNumRadices = 7;

template <class T>
using SplitLastFn = void (*)(const T*, T*, T*, int32_t, const T*);

template <class T>
struct Kernels {
  SplitLastFn<T> fwd[kNumRadices], bwd[kNumRadices];
};

// The level's twiddle passes (for its plan builder and front) and its split
// last passes.
struct Level : test::MrxTwiddleLevel<kNumRadices> {
  Kernels<double> sd;
  Kernels<float> ss;
  template <class T>
  const Kernels<T>& last() const {
    if constexpr (sizeof(T) == 8) {
      return sd;
    } else {
      return ss;
    }
  }
};

#define PELX_SL_TWIDDLE(code, T, dir)                                            \
  {                                                                              \
    l##code::MrxTwiddlePass<T, 2>::dir, l##code::MrxTwiddlePass<T, 3>::dir,      \
        l##code::MrxTwiddlePass<T, 4>::dir, l##code::MrxTwiddlePass<T, 5>::dir,  \
        l##code::MrxTwiddlePass<T, 7>::dir, l##code::MrxTwiddlePass<T, 11>::dir, \
        l##code::MrxTwiddlePass<T, 13>::dir                                      \
  }
#define PELX_SL(code, T, dir)                                                        \
  {                                                                                  \
    l##code::MrxSplitLastPass<T, 2>::dir, l##code::MrxSplitLastPass<T, 3>::dir,      \
        l##code::MrxSplitLastPass<T, 4>::dir, l##code::MrxSplitLastPass<T, 5>::dir,  \
        l##code::MrxSplitLastPass<T, 7>::dir, l##code::MrxSplitLastPass<T, 11>::dir, \
        l##code::MrxSplitLastPass<T, 13>::dir                                        \
  }
#define PELX_SL_LEVEL(code)                                                                                  \
  Level {                                                                                                    \
    PELX_MRX_TWIDDLE_LEVEL(code, PELX_SL_TWIDDLE), {PELX_SL(code, double, fwd), PELX_SL(code, double, bwd)}, \
    {                                                                                                        \
      PELX_SL(code, float, fwd), PELX_SL(code, float, bwd)                                                   \
    }                                                                                                        \
  }
const Level kLevels[] = {PELX_SL_LEVEL(0), PELX_SL_LEVEL(2), PELX_SL_LEVEL(3), PELX_SL_LEVEL(4),
                         PELX_SL_LEVEL(5), PELX_SL_LEVEL(6), PELX_SL_LEVEL(7)};
#undef PELX_SL_LEVEL
#undef PELX_SL
#undef PELX_SL_TWIDDLE

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

// The block width of the work array for leg distance m (1: interleaved).
template <class T>
int64_t width_of(const Level& lv, int64_t m) {
  if (lv.wide()) return 1;
  const int64_t b = sizeof(T) == 8 ? 2 : 4;
  return m % b == 0 ? b : 1;
}

int64_t re_at(int64_t e, int64_t b) { return 2 * b * (e / b) + e % b; }

// Leg distances: odd, even, m mod 4 of 0, 2 and odd, the smallest the
// plans give (4, 6), 1, and larger ones covering every step width and tail.
constexpr int32_t kLegs[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 63, 70};

// A plan with a stage of radix r and leg distance m (the builder moves a
// leading even radix into the first pass, so those sit deeper).
template <class T>
struct StagePlan : test::MrxStagePlan<T, kNumRadices> {
  StagePlan(const Level& l, int r, int32_t m)
      : test::MrxStagePlan<T, kNumRadices>(l,
                                           r == 4   ? std::vector<int32_t>{3, 3, 4}
                                           : r == 2 ? std::vector<int32_t>{3, 2}
                                                    : std::vector<int32_t>{r},
                                           m, false) {}
};

constexpr double kCanary = 1234.5;
constexpr int64_t kLead = 16;

// One call: the work array of r*m values (random) and two guarded outputs
// `shift` (the imaginary one `shift_im`, if given) elements past a 64-byte
// boundary, behind canaries.
template <class T>
struct Call {
  int r;
  int64_t m, width, shift;
  std::vector<T> work;
  test::GuardedBuffer<T> re_buf, im_buf;
  T* re;
  T* im;
  Call(const Level& lv, int radix, int64_t legs, int64_t sh, uint64_t seed, bool conj = false,
       int64_t shift_im = -1)
      : r(radix), m(legs), width(width_of<T>(lv, legs)), shift(sh) {
    if (shift_im < 0) shift_im = shift;
    const int64_t n = r * m;
    const auto x = test::random_complex(static_cast<size_t>(n), seed);
    work.assign(2 * n, T(0));
    for (int64_t e = 0; e < n; ++e) {
      work[re_at(e, width)] = static_cast<T>(x[e].real());
      work[re_at(e, width) + width] = static_cast<T>(conj ? -x[e].imag() : x[e].imag());
    }
    re_buf = test::GuardedBuffer<T>(static_cast<size_t>(kLead + shift + n), 64);
    im_buf = test::GuardedBuffer<T>(static_cast<size_t>(kLead + shift_im + n), 64);
    re = re_buf.data() + kLead + shift;
    im = im_buf.data() + kLead + shift_im;
  }
  void run(SplitLastFn<T> fn, const T* table) {
    for (T* p = re_buf.data(); p < re + r * m; ++p) *p = static_cast<T>(kCanary);
    for (T* p = im_buf.data(); p < im + r * m; ++p) *p = static_cast<T>(kCanary);
    fn(work.data(), re, im, static_cast<int32_t>(m), table);
  }
  bool canaries_kept() {
    for (const T* p = re_buf.data(); p < re; ++p)
      if (*p != static_cast<T>(kCanary)) return false;
    for (const T* p = im_buf.data(); p < im; ++p)
      if (*p != static_cast<T>(kCanary)) return false;
    return re_buf.canaries_intact() && im_buf.canaries_intact();
  }
  std::complex<T> in(int64_t e) const { return {work[re_at(e, width)], work[re_at(e, width) + width]}; }
  std::vector<T> written() const {
    std::vector<T> v(re, re + r * m);
    v.insert(v.end(), im, im + r * m);
    return v;
  }
};

std::string describe(int r, bool forward, int64_t m, int64_t shift) {
  return "radix " + std::to_string(r) + (forward ? " forward" : " backward") + " m " + std::to_string(m) +
         " shift " + std::to_string(shift);
}

// The largest error of the outputs against the pass formula evaluated in
// long double: y(j + q m) = sum_k x(j + k m) w^(jk) v^(kq), w = exp(-+2 pi i
// / (r m)), v = exp(-+2 pi i / r); relative to the largest output.
template <class T>
double worst_error(const Call<T>& c, bool forward) {
  using cl = std::complex<long double>;
  const long double pi = 3.141592653589793238462643383279502884L;
  const long double s = forward ? -1 : 1;
  const int64_t n = c.r * c.m;
  long double worst = 0, top = 0;
  for (int64_t j = 0; j < c.m; ++j) {
    for (int64_t q = 0; q < c.r; ++q) {
      cl y = 0;
      for (int64_t k = 0; k < c.r; ++k) {
        const long double a = 2 * pi * s * static_cast<long double>((j * k) % n + (k * q % c.r) * c.m) / n;
        const auto x = c.in(j + k * c.m);
        y += cl(x.real(), x.imag()) * cl(std::cos(a), std::sin(a));
      }
      const int64_t e = j + q * c.m;
      worst = std::max(worst, std::abs(y - cl(c.re[e], c.im[e])));
      top = std::max(top, std::abs(y));
    }
  }
  return static_cast<double>(worst / top);
}

class SplitLastPass : public test::LevelContextTest<Level> {};

template <class T>
void expect_matches_reference(const Level& lv) {
  const double eps = sizeof(T) == 8 ? 0x1p-53 : 0x1p-24;
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    for (int32_t m : kLegs) {
      StagePlan<T> plan(lv, r, m);
      // Read by every form and never written. Compared as bytes: slots the
      // kernels never read are left unset by the plan and may hold NaNs.
      const size_t table_bytes = sizeof(T) * 2 * (r - 1) * (m - 1);
      const std::vector<unsigned char> table(
          reinterpret_cast<const unsigned char*>(plan.table()),
          reinterpret_cast<const unsigned char*>(plan.table()) + table_bytes);
      for (bool forward : {true, false}) {
        for (int64_t shift : {int64_t{0}, int64_t{1}, int64_t{2}}) {
          if (sizeof(T) == 8 && shift == 2) continue;
          SCOPED_TRACE(describe(r, forward, m, shift));
          Call<T> c(lv, r, m, shift, 100 * r + m);
          const std::vector<T> work = c.work;
          c.run(forward ? lv.last<T>().fwd[ri] : lv.last<T>().bwd[ri], plan.table());
          EXPECT_TRUE(c.canaries_kept());
          EXPECT_EQ(c.work, work);
          EXPECT_EQ(std::memcmp(plan.table(), table.data(), table_bytes), 0);
          EXPECT_LT(worst_error(c, forward), 16 * eps * std::log2(2.0 * r * m));
        }
      }
    }
  }
}

TEST_P(SplitLastPass, EveryOutputMatchesTheReference) {
  expect_matches_reference<double>(GetParam());
  expect_matches_reference<float>(GetParam());
}

// backward(conj x) = conj(forward x), bit for bit.
template <class T>
void expect_backward_of_conjugate(const Level& lv) {
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    for (int32_t m : kLegs) {
      StagePlan<T> plan(lv, r, m);
      SCOPED_TRACE(describe(r, false, m, 0));
      Call<T> f(lv, r, m, 0, 7 * r + m), b(lv, r, m, 0, 7 * r + m, true);
      f.run(lv.last<T>().fwd[ri], plan.table());
      b.run(lv.last<T>().bwd[ri], plan.table());
      bool same = true;
      for (int64_t e = 0; e < r * m; ++e) same = same && f.re[e] == b.re[e] && f.im[e] == -b.im[e];
      EXPECT_TRUE(same);
    }
  }
}

TEST_P(SplitLastPass, BackwardOfConjugateIsConjugateOfForward) {
  expect_backward_of_conjugate<double>(GetParam());
  expect_backward_of_conjugate<float>(GetParam());
}

// Whole split-storage transforms (and interleaved ones) through the front,
// forward and backward: double radix 4 at stage 0 for 24, 96 and 384; at
// the AVX-512 levels radix 2 or 4 at stage 0 for every even length.
TEST_P(SplitLastPass, SplitTransformsThroughTheFront) {
  const std::vector<int32_t> lengths = {18, 20, 24, 28, 35, 49, 63, 96, 175, 384};
  test::expect_mixed_radix_lengths(GetParam().d.front, lengths);
  test::expect_mixed_radix_lengths(GetParam().s.front, lengths);
  if (GetParam().wide()) {
    const std::vector<int32_t> even = {18, 20, 28, 34, 36, 50};
    test::expect_mixed_radix_lengths(GetParam().d.front, even);
    test::expect_mixed_radix_lengths(GetParam().s.front, even);
  }
}

// The same with radix 11 or 13 at stage 0 at levels 0-5 (and in the odd
// lengths of the AVX-512 levels).
TEST_P(SplitLastPass, SplitTransformsEndingInRadix11Or13) {
  const Level& lv = GetParam();
  struct Case {
    int32_t n, last;
  };
  const Case cases[] = {{22, 11},  {26, 13},  {44, 11},  {52, 13},   {143, 11}, {169, 13},
                        {286, 13}, {338, 13}, {660, 11}, {1716, 13}, {2288, 13}};
  for (const Case& c : cases) {
    test::expect_mixed_radix_length(lv.d.front, c.n, lv.wide() ? 0 : c.last);
    test::expect_mixed_radix_length(lv.s.front, c.n, lv.wide() ? 0 : c.last);
  }
  if (lv.wide()) {
    const Case odd[] = {{121, 11}, {143, 11}, {169, 13}, {187, 11}, {221, 13}, {2197, 13}};
    for (const Case& c : odd) {
      test::expect_mixed_radix_length(lv.d.front, c.n, c.last);
      test::expect_mixed_radix_length(lv.s.front, c.n, c.last);
    }
  }
}

// With one position (m = 1) a pass is the plain R-point DFT and reads no
// table: a null table gives the bits of the plan's. For radices 11 and 13
// an impulse at x1 gives the stored cosines and sines exactly (forward
// -sin, backward +sin) and all ones give R at output 0.
template <class T>
void expect_one_position(const Level& lv) {
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    StagePlan<T> plan(lv, r, 1);
    for (bool forward : {true, false}) {
      SCOPED_TRACE(describe(r, forward, 1, 0));
      const auto fn = forward ? lv.last<T>().fwd[ri] : lv.last<T>().bwd[ri];
      Call<T> a(lv, r, 1, 0, 5 * r), b(lv, r, 1, 0, 5 * r);
      a.run(fn, plan.table());
      b.run(fn, nullptr);
      EXPECT_EQ(a.written(), b.written());
      EXPECT_TRUE(b.canaries_kept());
      if (r < 11) continue;
      const double* cs = r == 11 ? test::kMrxCos11 : test::kMrxCos13;
      const double* sn = r == 11 ? test::kMrxSin11 : test::kMrxSin13;
      Call<T> c(lv, r, 1, 0, 0);
      std::fill(c.work.begin(), c.work.end(), T(0));
      c.work[2] = 1;
      c.run(fn, nullptr);
      for (int q = 0; q < r; ++q) {
        const int p = q <= r / 2 ? q : r - q;
        const T cq = p == 0 ? T(1) : static_cast<T>(cs[p - 1]);
        const T sq = p == 0 ? T(0) : static_cast<T>(q <= r / 2 ? sn[p - 1] : -sn[p - 1]);
        EXPECT_EQ(c.re[q], cq) << "q " << q;
        EXPECT_EQ(c.im[q], forward ? -sq : sq) << "q " << q;
      }
      std::fill(c.work.begin(), c.work.end(), T(0));
      for (int k = 0; k < r; ++k) c.work[2 * k] = 1;
      c.run(fn, nullptr);
      EXPECT_EQ(c.re[0], T(r));
      EXPECT_EQ(c.im[0], T(0));
      for (int q = 1; q < r; ++q)
        EXPECT_LT(std::abs(c.re[q]) + std::abs(c.im[q]), 16 * r * (sizeof(T) == 8 ? 0x1p-53 : 0x1p-24));
    }
  }
}

TEST_P(SplitLastPass, OnePositionIsThePlainDftAndReadsNoTable) {
  expect_one_position<double>(GetParam());
  expect_one_position<float>(GetParam());
}

// At the AVX-512 levels the passes read only the twiddles of positions 1 ..
// m-1 of the grouped table: a table ending right after the last of them
// (against a guard page) with NaN in the slots of position 0 gives the bits
// of the plan's table. Double m = 5, radix 13 ends at complex element 92;
// single m = 9 at 184.
template <class T>
void expect_reads_positions_1_to_m(const Level& lv) {
  constexpr int64_t B = sizeof(T) == 8 ? 4 : 8;
  auto highest = [](int64_t r, int64_t m) { return (m - 1) % B + (m - 1) / B * (r - 1) * B + (r - 2) * B; };
  EXPECT_EQ(highest(13, sizeof(T) == 8 ? 5 : 9), sizeof(T) == 8 ? 92 : 184);
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    for (int32_t m : kLegs) {
      if (m < 2) continue;
      StagePlan<T> plan(lv, r, m);
      const int64_t n = 2 * (highest(r, m) + 1);
      test::GuardedBuffer<T> table(static_cast<size_t>(n), alignof(T));
      std::copy(plan.table(), plan.table() + n, table.data());
      for (int k = 1; k < r; ++k) {
        table[2 * B * (k - 1)] = std::numeric_limits<T>::quiet_NaN();
        table[2 * B * (k - 1) + 1] = std::numeric_limits<T>::quiet_NaN();
      }
      for (bool forward : {true, false}) {
        SCOPED_TRACE(describe(r, forward, m, 0));
        const auto fn = forward ? lv.last<T>().fwd[ri] : lv.last<T>().bwd[ri];
        Call<T> a(lv, r, m, 0, 11 * r + m), b(lv, r, m, 0, 11 * r + m);
        a.run(fn, plan.table());
        b.run(fn, table.data());
        EXPECT_EQ(a.written(), b.written());
      }
    }
  }
}

TEST_P(SplitLastPass, WideLevelsReadOnlyTheTwiddlesOfPositions1ToM) {
  if (!GetParam().wide()) return;
  expect_reads_positions_1_to_m<double>(GetParam());
  expect_reads_positions_1_to_m<float>(GetParam());
}

// The copies that give another level's bits: SSSE3 and SSE4.2 those of
// SSE2, server AVX-512 those of many-core AVX-512; AVX radices 11 and 13
// those of SSE4.2; AVX and AVX2 radix 2 (the 128-bit kernel) that of
// SSE4.2.
int twin_of(int level, int radix) {
  switch (level) {
    case 2:
    case 3:
      return 0;
    case 4:
      return radix == 2 || radix >= 11 ? 3 : -1;
    case 5:
      return radix == 2 ? 3 : -1;
    case 7:
      return 6;
    default:
      return -1;
  }
}

const Level& level_of(int code) {
  for (const Level& l : kLevels)
    if (l.code == code) return l;
  return kLevels[0];
}

template <class T>
void expect_like_twin(const Level& lv) {
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    const int twin = twin_of(lv.code, r);
    if (twin < 0) continue;
    const Level& other = level_of(twin);
    for (int32_t m : kLegs) {
      StagePlan<T> plan(lv, r, m);
      for (bool forward : {true, false}) {
        SCOPED_TRACE(describe(r, forward, m, 0) + " against level " + std::to_string(twin));
        Call<T> a(lv, r, m, 0, 3 * r + m), b(other, r, m, 0, 3 * r + m);
        a.run(forward ? lv.last<T>().fwd[ri] : lv.last<T>().bwd[ri], plan.table());
        b.run(forward ? other.last<T>().fwd[ri] : other.last<T>().bwd[ri], plan.table());
        EXPECT_EQ(a.written(), b.written());
      }
    }
  }
}

TEST_P(SplitLastPass, SameBitsAsTheTwinLevel) {
  expect_like_twin<double>(GetParam());
  expect_like_twin<float>(GetParam());
}

// Outputs on 16-byte boundaries (aligned stores at the 128-bit levels) and
// off them, both or one of the two, give the same bits.
template <class T>
void expect_store_forms_alike(const Level& lv) {
  const int64_t off = sizeof(T) == 8 ? 1 : 2;
  for (int ri = 0; ri < kNumRadices; ++ri) {
    const int r = kRadices[ri];
    for (int32_t m : kLegs) {
      StagePlan<T> plan(lv, r, m);
      for (bool forward : {true, false}) {
        const auto fn = forward ? lv.last<T>().fwd[ri] : lv.last<T>().bwd[ri];
        Call<T> a(lv, r, m, 0, 13 * r + m);
        a.run(fn, plan.table());
        for (auto [sr, si] : {std::pair{off, off}, std::pair{int64_t{0}, off}, std::pair{off, int64_t{0}}}) {
          SCOPED_TRACE(describe(r, forward, m, sr) + " imaginary shift " + std::to_string(si));
          Call<T> b(lv, r, m, sr, 13 * r + m, false, si);
          b.run(fn, plan.table());
          EXPECT_EQ(a.written(), b.written());
        }
      }
    }
  }
}

TEST_P(SplitLastPass, AlignedAndUnalignedOutputsGiveTheSameBits) {
  expect_store_forms_alike<double>(GetParam());
  expect_store_forms_alike<float>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Levels, SplitLastPass, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
