// White-box tests of the mixed-radix twiddle passes of radices 2, 3, 4, 5,
// 7, 11 and 13 at the 128/256-bit levels (radix 2 on the split legs alone),
// called directly: every output against a long-double evaluation of the
// pass formula with the twiddle table the level's plan builder makes, over
// radix, precision, direction, leg distance, block count (the converting
// count 0 included, a negative count writing nothing), in place or out of
// place and alignment, with canaries around the blocks; the identities the
// passes keep bit for bit (count blocks = count one-block calls, in place =
// out of place, count 0 = count 1 then interleaving, backward of the
// conjugate = conjugate of forward, the never-read position-0 slot of odd
// legs and the read one of even legs, the SSE copies alike and the AVX copy
// like them where its arithmetic is theirs); the stored constants that
// impulses give exactly; and the worked plans through the drivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/primitive/mixed_radix/mrx_odd_constants.h"
#include "tests/primitive/mixed_radix/mrx_twiddle_test_levels.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

constexpr int kRadices[] = {3, 4, 5, 7, 2, 11, 13};
constexpr int kNumRadices = 7;

template <class T>
using PassFn = test::MrxPassFn<T>;
template <class T>
using Spec = test::MrxSpec<T>;
using Level = test::MrxTwiddleLevel<kNumRadices>;

#define PELX_TP_PASSES(code, T, dir)                                             \
  {                                                                              \
    l##code::MrxTwiddlePass<T, 3>::dir, l##code::MrxTwiddlePass<T, 4>::dir,      \
        l##code::MrxTwiddlePass<T, 5>::dir, l##code::MrxTwiddlePass<T, 7>::dir,  \
        l##code::MrxTwiddlePass<T, 2>::dir, l##code::MrxTwiddlePass<T, 11>::dir, \
        l##code::MrxTwiddlePass<T, 13>::dir                                      \
  }
const Level kLevels[] = {PELX_MRX_TWIDDLE_LEVEL(0, PELX_TP_PASSES), PELX_MRX_TWIDDLE_LEVEL(2, PELX_TP_PASSES),
                         PELX_MRX_TWIDDLE_LEVEL(3, PELX_TP_PASSES), PELX_MRX_TWIDDLE_LEVEL(4, PELX_TP_PASSES),
                         PELX_MRX_TWIDDLE_LEVEL(5, PELX_TP_PASSES)};
const Level& kSse2 = kLevels[0];
#undef PELX_TP_PASSES

int radix_index(int r) {
  int i = 0;
  while (kRadices[i] != r) ++i;
  return i;
}

// The block width of the work array for leg distance m (2 doubles, 4
// floats, or 1: interleaved).
template <class T>
int64_t width_of(int64_t m) {
  const int64_t b = sizeof(T) == 8 ? 2 : 4;
  return m % b == 0 ? b : 1;
}

// Position, in elements, of the real part of complex element e of an array
// of block width b; the imaginary part is b further.
int64_t re_at(int64_t e, int64_t b) { return 2 * b * (e / b) + e % b; }

// Whether the table covers radix r at leg distance m: radix 2 only where
// the legs are split (the contract of its pass; no plan makes the stage).
bool has_pass(int r, int32_t m, size_t bytes) { return r != 2 || m % (bytes == 8 ? 2 : 4) == 0; }

// The leg distances of the table: every path and tail of the small legs
// (m = 1 has no plan and reads no table) and a large odd and even one.
constexpr int32_t kLegs[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 63, 70};

// A plan built by the level's builder with a stage of radix r and leg
// distance m: stage 0 of (r, factors of m) for the odd radices, stage 2 of
// (3, 3, 4, factors of m) for radix 4 and stage 1 of (3, 2, factors of m)
// for radix 2 (the builder moves a leading even radix into the first pass).
template <class T>
struct StagePlan : test::MrxStagePlan<T, kNumRadices> {
  StagePlan(const Level& l, int r, int32_t m)
      : test::MrxStagePlan<T, kNumRadices>(l,
                                           r == 4   ? std::vector<int32_t>{3, 3, 4}
                                           : r == 2 ? std::vector<int32_t>{3, 2}
                                                    : std::vector<int32_t>{r},
                                           m, false) {}
};

// Position, in elements, of the real part of the twiddle t(j, k) in a
// table as the level's plan lays it out (j > 0 or m even; k = 1 .. r-1),
// and the distance of its imaginary part.
template <class T>
int64_t table_pos(int level, int64_t r, int64_t m, int64_t j, int64_t k, int64_t* im_step) {
  *im_step = 1;
  if (sizeof(T) == 8) {
    if (m % 2 == 0) {
      *im_step = 2;
      return 4 * ((j / 2) * (r - 1) + k - 1) + j % 2;
    }
    if (level <= 3 && (r == 3 || r == 5)) {
      *im_step = 2;
      return 2 * (r - 1) + 4 * (((j - 1) / 2) * (r - 1) + k - 1) + (j - 1) % 2;
    }
    return 2 * (j * (r - 1) + k - 1);
  }
  if (m % 4 == 0) {
    *im_step = 4;
    return 8 * ((j / 4) * (r - 1) + k - 1) + j % 4;
  }
  if (m % 2 == 0) return 4 * ((j / 2) * (r - 1) + k - 1) + 2 * (j % 2);
  return 2 * (r - 1) + 4 * (r - 1) * ((j - 1) / 2) + 4 * (k - 1) + 2 * ((j - 1) % 2);
}

template <class T>
std::complex<T> table_value(const T* tw, int level, int64_t r, int64_t m, int64_t j, int64_t k) {
  int64_t im_step = 1;
  const int64_t re = table_pos<T>(level, r, m, j, k, &im_step);
  return {tw[re], tw[re + im_step]};
}

// The twiddles of a level's table laid out as another level's plan lays
// them out (the position-0 slot of odd legs zero).
template <class T>
std::vector<T> relaid(const T* tw, int from, int to, int64_t r, int64_t m) {
  std::vector<T> out(static_cast<size_t>(2 * r * m), T(0));
  for (int64_t j = m % 2 == 0 ? 0 : 1; j < m; ++j) {
    for (int64_t k = 1; k < r; ++k) {
      int64_t im_step = 1;
      const int64_t at = table_pos<T>(to, r, m, j, k, &im_step);
      const std::complex<T> w = table_value(tw, from, r, m, j, k);
      out[at] = w.real();
      out[at + im_step] = w.imag();
    }
  }
  return out;
}

constexpr double kCanary = -4321.25;
constexpr int64_t kGuard = 32;

// One call of a pass: random blocks in the layout m selects, an output
// buffer of canaries (or the input itself in place), shifted by one element
// of T off the 64-byte boundaries when misaligned.
template <class T>
struct Call {
  int r;
  int32_t m, count;
  bool in_place, misaligned;
  int64_t blocks, len;  // complex values read
  std::unique_ptr<T, decltype(&std::free)> in_buf{nullptr, &std::free}, out_buf{nullptr, &std::free};
  T* in = nullptr;
  T* out = nullptr;
  std::vector<T> input;  // the input as it was

  Call(int radix, int32_t legs, int32_t cnt, bool place, bool mis, uint64_t seed)
      : r(radix), m(legs), count(cnt), in_place(place), misaligned(mis) {
    blocks = count == 0 ? 1 : count;
    len = blocks * r * m;
    const int64_t shift = misaligned ? 1 : 0;
    const size_t bytes = ((2 * len + 4 * kGuard + shift) * sizeof(T) + 63) / 64 * 64 + 64;
    in_buf.reset(static_cast<T*>(std::aligned_alloc(64, bytes)));
    out_buf.reset(static_cast<T*>(std::aligned_alloc(64, bytes)));
    for (T* buf : {in_buf.get(), out_buf.get()}) {
      for (size_t u = 0; u < bytes / sizeof(T); ++u) buf[u] = static_cast<T>(kCanary);
    }
    in = in_buf.get() + 2 * kGuard + shift;
    out = in_place ? in : out_buf.get() + 2 * kGuard + shift;
    const auto x = test::random_complex(static_cast<size_t>(len), seed);
    for (int64_t e = 0; e < len; ++e) {
      in[2 * e] = static_cast<T>(x[e].real());
      in[2 * e + 1] = static_cast<T>(x[e].imag());
    }
    input.assign(in, in + 2 * len);
  }
  void run(PassFn<T> fn, const T* table) { fn(in, out, m, count, table); }
  // Input element e in its layout, and output element e in the output's.
  std::complex<T> x(int64_t e) const {
    const int64_t b = width_of<T>(m);
    return {input[re_at(e, b)], input[re_at(e, b) + b]};
  }
  std::complex<T> y(int64_t e) const {
    const int64_t b = count == 0 ? 1 : width_of<T>(m);
    return {out[re_at(e, b)], out[re_at(e, b) + b]};
  }
  std::vector<T> written() const { return std::vector<T>(out, out + 2 * len); }
  bool canaries_kept() const {
    for (const T* p : {in, out}) {
      for (int64_t u = 1; u <= 2 * kGuard - 2; ++u)
        if (p[-u] != static_cast<T>(kCanary)) return false;
      for (int64_t u = 0; u < 2 * kGuard - 2; ++u)
        if (p[2 * len + u] != static_cast<T>(kCanary)) return false;
    }
    return true;
  }
  bool input_kept() const { return in_place || std::vector<T>(in, in + 2 * len) == input; }
};

std::string describe(int r, bool forward, int32_t m, int32_t count, bool in_place, bool misaligned) {
  return "radix " + std::to_string(r) + (forward ? " forward" : " backward") + " m " + std::to_string(m) +
         " count " + std::to_string(count) + (in_place ? " in place" : " out of place") +
         (misaligned ? " misaligned" : " aligned");
}

// The counts a leg distance takes: 0 only where the work array is split.
template <class T>
std::vector<int32_t> counts_for(int32_t m) {
  if (width_of<T>(m) > 1) return {0, 1, 3};
  return {1, 3};
}

class TwiddlePassAtLevel : public test::LevelContextTest<Level> {};

// Every output within a few roundings of the pass formula evaluated in long
// double with the table's twiddles; the canaries and, out of place, the
// input untouched.
template <class T>
void expect_matches_formula(const Level& lv) {
  constexpr long double kTwoPi = 6.283185307179586476925286766559L;
  const double eps = sizeof(T) == 8 ? 0x1p-53 : 0x1p-24;
  for (int r : kRadices) {
    for (int32_t m : kLegs) {
      if (!has_pass(r, m, sizeof(T))) continue;
      StagePlan<T> plan(lv, r, m);
      for (bool forward : {true, false}) {
        for (int32_t count : counts_for<T>(m)) {
          for (bool in_place : {false, true}) {
            for (bool misaligned : {false, true}) {
              SCOPED_TRACE(describe(r, forward, m, count, in_place, misaligned));
              Call<T> c(r, m, count, in_place, misaligned, 1000 * r + 10 * m + count);
              const auto& k = lv.k<T>();
              c.run(forward ? k.fwd[radix_index(r)] : k.bwd[radix_index(r)], plan.table());
              EXPECT_TRUE(c.canaries_kept());
              EXPECT_TRUE(c.input_kept());
              const long double sign = forward ? -1 : 1;
              double worst = 0;
              for (int64_t b = 0; b < c.blocks; ++b) {
                for (int64_t j = 0; j < m; ++j) {
                  std::vector<test::cld> t(r);
                  long double norm = 0;
                  for (int64_t q = 0; q < r; ++q) {
                    const std::complex<T> xv = c.x(b * r * m + q * m + j);
                    test::cld v(xv.real(), xv.imag());
                    if (q > 0 && (j > 0 || m % 2 == 0)) {
                      const std::complex<T> w = table_value(plan.table(), lv.code, r, m, j, q);
                      v *= forward ? test::cld(w.real(), w.imag()) : test::cld(w.real(), -w.imag());
                    }
                    t[q] = v;
                    norm += std::norm(v);
                  }
                  for (int64_t q = 0; q < r; ++q) {
                    test::cld want = 0;
                    for (int64_t kk = 0; kk < r; ++kk) {
                      const long double a = kTwoPi * static_cast<long double>((q * kk) % r) / r;
                      want += test::cld(std::cos(a), sign * std::sin(a)) * t[kk];
                    }
                    const std::complex<T> got = c.y(b * r * m + q * m + j);
                    const long double err = std::abs(test::cld(got.real(), got.imag()) - want);
                    worst = std::max(worst, static_cast<double>(err / std::sqrt(norm * r)));
                  }
                }
              }
              EXPECT_LT(worst, 16 * eps * std::log2(2.0 * r));
            }
          }
        }
      }
    }
  }
}

TEST_P(TwiddlePassAtLevel, EveryOutputMatchesThePassFormula) {
  expect_matches_formula<double>(GetParam());
  expect_matches_formula<float>(GetParam());
}

// Bit identities of one level: three blocks equal three one-block calls,
// in place equals out of place and alignment changes nothing, count 0 is
// count 1 written interleaved, the backward pass of the conjugate input is
// the conjugate of the forward pass, and NaN in the never-read position-0
// slot of an odd leg distance changes nothing.
template <class T>
void expect_identities(const Level& lv) {
  for (int r : kRadices) {
    const int ri = radix_index(r);
    const auto& k = lv.k<T>();
    for (int32_t m : kLegs) {
      if (!has_pass(r, m, sizeof(T))) continue;
      StagePlan<T> plan(lv, r, m);
      const int64_t block = 2 * int64_t{r} * m;
      for (bool forward : {true, false}) {
        SCOPED_TRACE(describe(r, forward, m, 3, false, false));
        const PassFn<T> fn = forward ? k.fwd[ri] : k.bwd[ri];
        Call<T> three(r, m, 3, false, false, 77 * m + r);
        three.run(fn, plan.table());
        Call<T> ones(r, m, 3, true, true, 77 * m + r), placed(r, m, 3, true, false, 77 * m + r);
        for (int64_t b = 0; b < 3; ++b) fn(ones.in + b * block, ones.in + b * block, m, 1, plan.table());
        placed.run(fn, plan.table());
        EXPECT_EQ(three.written(), ones.written());
        EXPECT_EQ(three.written(), placed.written());
        if (width_of<T>(m) > 1) {
          // Count 0 gives count 1's values, interleaved.
          Call<T> last(r, m, 0, false, true, 77 * m + r);
          last.run(fn, plan.table());
          for (int64_t e = 0; e < int64_t{r} * m; ++e) {
            const std::complex<T> a = last.y(e), b = three.y(e);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "element " << e;
          }
        }
        // Backward of the conjugate, conjugated, is forward.
        Call<T> conj(r, m, 3, false, false, 77 * m + r);
        const int64_t b = width_of<T>(m);
        for (int64_t e = 0; e < conj.len; ++e) conj.in[re_at(e, b) + b] = -conj.in[re_at(e, b) + b];
        conj.run(forward ? k.bwd[ri] : k.fwd[ri], plan.table());
        bool mirrored = true;
        for (int64_t e = 0; e < conj.len; ++e) {
          const std::complex<T> a = std::conj(conj.y(e)), c = three.y(e);
          mirrored = mirrored && std::memcmp(&a, &c, sizeof a) == 0;
        }
        EXPECT_TRUE(mirrored);
        if (m % 2 == 1 && m > 1) {
          std::vector<T> table(plan.table(), plan.table() + 2 * r * m);
          for (int q = 0; q < 2 * (r - 1); ++q) table[q] = std::numeric_limits<T>::quiet_NaN();
          Call<T> nan(r, m, 3, false, false, 77 * m + r);
          nan.run(fn, table.data());
          EXPECT_EQ(nan.written(), three.written());
        }
      }
    }
  }
}

TEST_P(TwiddlePassAtLevel, BitIdentities) {
  expect_identities<double>(GetParam());
  expect_identities<float>(GetParam());
}

// Impulses at position 0 of a table from the plan (its position-0 twiddles
// are 1): leg 0 gives ones, leg 1 the roots of the direction.
TEST_P(TwiddlePassAtLevel, ImpulsesGiveTheRoots) {
  const Level& lv = GetParam();
  for (int r : kRadices) {
    for (int32_t m : {2, 3, 8}) {
      if (!has_pass(r, m, sizeof(double))) continue;
      StagePlan<double> plan(lv, r, m);
      for (bool forward : {true, false}) {
        for (int leg : {0, 1}) {
          SCOPED_TRACE(describe(r, forward, m, 1, false, false) + " leg " + std::to_string(leg));
          Call<double> c(r, m, 1, false, false, 1);
          for (auto& v : c.input) v = 0;
          c.input[re_at(int64_t{leg} * m, width_of<double>(m))] = 1;
          std::memcpy(c.in, c.input.data(), c.input.size() * sizeof(double));
          c.run(forward ? lv.d.fwd[radix_index(r)] : lv.d.bwd[radix_index(r)], plan.table());
          for (int q = 0; q < r; ++q) {
            const long double a = 6.283185307179586476925286766559L * q / r;
            const std::complex<double> want =
                leg == 0 ? std::complex<double>(1, 0)
                         : std::complex<double>(static_cast<double>(std::cos(a)),
                                                static_cast<double>((forward ? -1 : 1) * std::sin(a)));
            EXPECT_NEAR(c.y(int64_t{q} * m).real(), want.real(), 1e-15) << q;
            EXPECT_NEAR(c.y(int64_t{q} * m).imag(), want.imag(), 1e-15) << q;
          }
        }
      }
    }
  }
}

// m = 1 (no table: none is read): an impulse at leg k gives y(0) = 1 and
// y(q) = (C, -S) forward, (C, S) backward, C and S the stored cosine and
// sine of 2 pi q k / R (mrx_odd_constants.h) exactly.
template <class T>
void expect_stored_constants(const Level& lv) {
  for (int r : {11, 13}) {
    const int n = (r - 1) / 2;
    for (bool forward : {true, false}) {
      for (int leg = 1; leg < r; ++leg) {
        SCOPED_TRACE(describe(r, forward, 1, 1, false, false) + " leg " + std::to_string(leg));
        Call<T> c(r, 1, 1, false, false, 1);
        for (auto& v : c.input) v = 0;
        c.input[2 * leg] = 1;
        std::memcpy(c.in, c.input.data(), c.input.size() * sizeof(T));
        const int ri = radix_index(r);
        c.run(forward ? lv.k<T>().fwd[ri] : lv.k<T>().bwd[ri], nullptr);
        EXPECT_EQ(c.y(0), std::complex<T>(1, 0));
        for (int q = 1; q < r; ++q) {
          const int at = q * leg % r, idx = (at <= n ? at : r - at) - 1;
          const T sin_sign = at <= n ? 1 : -1;
          const T cs = static_cast<T>(r == 11 ? test::kMrxCos11[idx] : test::kMrxCos13[idx]);
          const T sn = static_cast<T>(r == 11 ? test::kMrxSin11[idx] : test::kMrxSin13[idx]);
          EXPECT_EQ(c.y(q), std::complex<T>(cs, (forward ? -1 : 1) * sin_sign * sn)) << "output " << q;
        }
      }
    }
  }
}

// At the 128/256-bit levels the entries of column 0 are read for even m (a
// value other than 1 changes that column) and never for odd m.
template <class T>
void expect_column0_read_for_even_legs(const Level& lv) {
  for (int r : kRadices) {
    for (int32_t m : {2, 4, 6, 3, 5}) {
      if (!has_pass(r, m, sizeof(T))) continue;
      StagePlan<T> plan(lv, r, m);
      std::vector<T> table(plan.table(), plan.table() + 2 * r * m);
      for (int64_t q = 1; q < r; ++q) {
        int64_t im_step = 1;
        table[table_pos<T>(lv.code, r, m, 0, q, &im_step)] = 2;
      }
      SCOPED_TRACE(describe(r, true, m, 1, false, false));
      const PassFn<T> fn = lv.k<T>().fwd[radix_index(r)];
      Call<T> plain(r, m, 1, false, false, m), changed(r, m, 1, false, false, m);
      plain.run(fn, plan.table());
      changed.run(fn, m % 2 == 0 ? table.data() : plan.table());
      bool same = true;
      for (int64_t q = 0; q < r; ++q) same = same && plain.y(q * m) == changed.y(q * m);
      EXPECT_EQ(same, m % 2 == 1);
    }
  }
}

TEST_P(TwiddlePassAtLevel, ImpulsesGiveTheStoredConstants) {
  expect_stored_constants<double>(GetParam());
  expect_stored_constants<float>(GetParam());
}

// Guard pages: the blocks (in place, and out of place into a second
// buffer) and the twiddle table each end right against a page no access may
// touch, at any alignment of an element: nothing faults, nothing around them
// changes, and the values are those of an ordinary call.
template <class T>
void expect_guarded(const Level& lv) {
  for (int r : kRadices) {
    for (int32_t m : kLegs) {
      if (!has_pass(r, m, sizeof(T))) continue;
      StagePlan<T> plan(lv, r, m);
      const PassFn<T> fn = lv.k<T>().fwd[radix_index(r)];
      test::GuardedBuffer<T> table(m == 1 ? 0 : static_cast<size_t>(2 * r * m), sizeof(T));
      if (m > 1) std::copy(plan.table(), plan.table() + 2 * r * m, table.data());
      const T* tw = m == 1 ? nullptr : table.data();
      for (int32_t count : counts_for<T>(m)) {
        SCOPED_TRACE(describe(r, true, m, count, true, true));
        Call<T> ref(r, m, count, false, false, 5 * m + r);
        ref.run(fn, plan.table());
        const size_t len = static_cast<size_t>(2 * ref.len);
        test::GuardedBuffer<T> data(len, sizeof(T)), out(len, sizeof(T));
        std::copy(ref.input.begin(), ref.input.end(), data.data());
        fn(data.data(), out.data(), m, count, tw);
        fn(data.data(), data.data(), m, count, tw);
        EXPECT_TRUE(data.canaries_intact() && out.canaries_intact() && table.canaries_intact());
        EXPECT_EQ(std::vector<T>(data.begin(), data.end()), ref.written());
        EXPECT_EQ(std::vector<T>(out.begin(), out.end()), ref.written());
      }
    }
  }
}

TEST_P(TwiddlePassAtLevel, NothingPastTheBlocksOrTheTableIsTouched) {
  expect_guarded<double>(GetParam());
  expect_guarded<float>(GetParam());
}

TEST_P(TwiddlePassAtLevel, ColumnZeroEntriesMatterForEvenLegsOnly) {
  expect_column0_read_for_even_legs<double>(GetParam());
  expect_column0_read_for_even_legs<float>(GetParam());
}

#ifdef NDEBUG
// Without checks a negative count writes nothing.
template <class T>
void expect_negative_count_writes_nothing(const Level& lv) {
  for (int r : kRadices) {
    for (int32_t m : {1, 2, 4, 5}) {
      if (!has_pass(r, m, sizeof(T))) continue;
      StagePlan<T> plan(lv, r, m);
      SCOPED_TRACE(describe(r, true, m, -1, false, false));
      Call<T> c(r, m, 1, false, false, 3);
      c.count = -1;
      c.run(lv.k<T>().fwd[radix_index(r)], plan.table());
      c.count = 1;
      EXPECT_EQ(c.written(), std::vector<T>(2 * c.len, static_cast<T>(kCanary)));
    }
  }
}

TEST_P(TwiddlePassAtLevel, NegativeCountWritesNothing) {
  expect_negative_count_writes_nothing<double>(GetParam());
  expect_negative_count_writes_nothing<float>(GetParam());
}
#endif

// The worked plans through the drivers: 45, 30, 24 and 120 in both
// precisions and 70 in single precision (a radix-5 stage with m = 2 on the
// interleaved path), forward and backward, in and out of place; 18 and 36,
// the lengths whose AVX-512 plans end with radix 2 and 6; and the lengths
// with radix-11 and 13 passes in every position.
TEST_P(TwiddlePassAtLevel, WorkedPlansThroughTheDrivers) {
  test::expect_mixed_radix_lengths(GetParam().d.front, {45, 30, 24, 120, 18, 36});
  test::expect_mixed_radix_lengths(GetParam().s.front, {45, 30, 24, 120, 70, 18, 36});
  test::expect_mixed_radix_lengths(GetParam().d.front, test::kMrxOddRadixLengths);
  test::expect_mixed_radix_lengths(GetParam().s.front, test::kMrxOddRadixLengths);
}

INSTANTIATE_TEST_SUITE_P(Levels, TwiddlePassAtLevel, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);

// The SSSE3 and SSE4.2 copies give the SSE2 copy's bits; so does the AVX
// copy for radices 2, 3, 4 and 7, and for radix 5 on the split paths (its
// interleaved paths group the radix-5 sums in another order); and the AVX2
// copy for radix 2, which rounds every product like them.
class TwiddlePassLikeSse2 : public test::LevelContextTest<Level> {};

template <class T>
void expect_like_sse2(const Level& lv) {
  for (int r : kRadices) {
    for (int32_t m : kLegs) {
      if (lv.code == 4 && r == 5 && width_of<T>(m) == 1) continue;
      if (lv.code == 5 && r != 2) continue;
      if (!has_pass(r, m, sizeof(T))) continue;
      StagePlan<T> plan(lv, r, m);
      // The SSE levels' layout of the same twiddles: the odd double forms of
      // radices 3 and 5 differ from the AVX level's.
      const std::vector<T> sse2_table = relaid(plan.table(), lv.code, kSse2.code, r, m);
      for (int32_t count : counts_for<T>(m)) {
        for (bool forward : {true, false}) {
          SCOPED_TRACE(describe(r, forward, m, count, false, false));
          Call<T> mine(r, m, count, false, false, 5 * m + r), sse2(r, m, count, false, false, 5 * m + r);
          const int ri = radix_index(r);
          mine.run(forward ? lv.k<T>().fwd[ri] : lv.k<T>().bwd[ri], plan.table());
          sse2.run(forward ? kSse2.k<T>().fwd[ri] : kSse2.k<T>().bwd[ri], sse2_table.data());
          EXPECT_EQ(mine.written(), sse2.written());
        }
      }
    }
  }
}

TEST_P(TwiddlePassLikeSse2, SameBitsAsTheSse2Copy) {
  expect_like_sse2<double>(GetParam());
  expect_like_sse2<float>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Levels, TwiddlePassLikeSse2,
                         ::testing::ValuesIn(test::levels_where(
                             kLevels, [](const Level& l) { return l.code >= 2 && l.code <= 5; })),
                         test::level_param_name<Level>);

#ifndef NDEBUG
// Builds with checks: a negative block count (no driver passes one) ends the
// process with a message.
class TwiddlePassChecksDeathTest : public TwiddlePassAtLevel {};

TEST_P(TwiddlePassChecksDeathTest, NegativeCountEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Level& lv = GetParam();
  std::vector<double> data(64, 1.0), table(64, 1.0);
  EXPECT_DEATH(lv.d.fwd[2](data.data(), data.data(), 4, -1, table.data()),
               "twiddle pass of radix 5 called with -1 blocks");
  EXPECT_DEATH(lv.d.fwd[5](data.data(), data.data(), 1, -1, table.data()),
               "twiddle pass of radix 11 called with -1 blocks");
}

INSTANTIATE_TEST_SUITE_P(Levels, TwiddlePassChecksDeathTest, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);
#endif

}  // namespace
}  // namespace pelx
