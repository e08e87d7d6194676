// White-box tests of the column passes of the out-of-cache power-of-two
// transforms, called directly at each level that has them:
//   - the radix-4 and radix-8 column passes (128-bit and 256-bit levels):
//     the block schedules, the column phase of gathered blocks on the
//     level's own column twiddle tables against the long-double reference,
//     reads confined to the run and the block, h <= 0 and l <= 0 doing
//     nothing, and backward(conj x) = conj(forward x);
//   - the radix-2 combine passes (every level that has them, the AVX-512
//     levels through the emulated build where the host lacks them): calls
//     that change nothing, the DFT finished from transformed sub-blocks, and
//     interleaved storage equal to split storage bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

#include "src/level/levels.h"
#include "src/primitive/pow2/columns_api.h"
#include "src/primitive/pow2/level_api.h"
#include "src/primitive/spec_records.h"
#include "src/service/service_context.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;

template <class T>
using SpecOf = std::conditional_t<std::is_same_v<T, double>, Pow2Spec, Pow2SpecS>;

// ---- the levels' functions ----

template <class T>
struct ColumnApi {
  using Pass = void (*)(T*, T*, int32_t, int32_t, const T*);
  using Block = const T* (*)(T*, int32_t, int32_t, const T*);
  using Build = void* (*)(SpecOf<T>*, int32_t, const T*, int32_t, void*, void*);
  using Sizes = void (*)(int32_t, int64_t*, int64_t*, int64_t*);
  Pass r4[2], r8[2];  // [0] backward, [1] forward
  Block block[2];
  Build build;
  Sizes sizes;
};

template <class T>
struct Radix2Api {
  using Interleaved = void (*)(T*, int32_t, int32_t, const T*, int32_t, int32_t);
  using Split = void (*)(T*, T*, int32_t, int32_t, const T*, int32_t, int32_t);
  Interleaved interleaved;
  Split split;
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  int32_t (*schedule)(int32_t, int32_t, Pow2ColumnStep*, int64_t*);  // null: no column passes
  ColumnApi<double> cd;
  ColumnApi<float> cs;
  Radix2Api<double> rd;  // null: no double radix-2 passes
  Radix2Api<float> rs;
  template <class T>
  const ColumnApi<T>& columns() const {
    if constexpr (std::is_same_v<T, double>) {
      return cd;
    } else {
      return cs;
    }
  }
  template <class T>
  const Radix2Api<T>& radix2() const {
    if constexpr (std::is_same_v<T, double>) {
      return rd;
    } else {
      return rs;
    }
  }
  // Complex elements per split group of the blocked layout.
  template <class T>
  int lanes() const {
    return (code >= 4 ? 32 : 16) / static_cast<int>(sizeof(T));
  }
};

#define PELX_TEST_COLUMNS(code, T)                                           \
  ColumnApi<T> {                                                             \
    {static_cast<ColumnApi<T>::Pass>(l##code::pow2_column_pass_r4_bwd),      \
     static_cast<ColumnApi<T>::Pass>(l##code::pow2_column_pass_r4_fwd)},     \
        {static_cast<ColumnApi<T>::Pass>(l##code::pow2_column_pass_r8_bwd),  \
         static_cast<ColumnApi<T>::Pass>(l##code::pow2_column_pass_r8_fwd)}, \
        {static_cast<ColumnApi<T>::Block>(l##code::pow2_column_block_bwd),   \
         static_cast<ColumnApi<T>::Block>(l##code::pow2_column_block_fwd)},  \
        static_cast<ColumnApi<T>::Build>(l##code::pow2_build_large_tables),  \
        l##code::pow2_compute_large_sizes<T>                                 \
  }
#define PELX_TEST_RADIX2(code, T)                                              \
  Radix2Api<T> {                                                               \
    static_cast<Radix2Api<T>::Interleaved>(l##code::pow2_column_passes_r2),    \
        static_cast<Radix2Api<T>::Split>(l##code::pow2_column_passes_r2_split) \
  }
#define PELX_TEST_CONTEXT(code) \
  code, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release
#define PELX_TEST_LEVEL(code)                                                                            \
  Level{PELX_TEST_CONTEXT(code),        l##code::pow2_column_schedule,  PELX_TEST_COLUMNS(code, double), \
        PELX_TEST_COLUMNS(code, float), PELX_TEST_RADIX2(code, double), PELX_TEST_RADIX2(code, float)},
const Level kLevels[] = {
    PELX_TEST_LEVEL(0) PELX_TEST_LEVEL(2) PELX_TEST_LEVEL(3) PELX_TEST_LEVEL(4) PELX_TEST_LEVEL(5)
    // The AVX-512 levels have the radix-2 passes only; the many-core level's
    // are single precision only.
    Level{PELX_TEST_CONTEXT(6), nullptr, {}, {}, {}, PELX_TEST_RADIX2(6, float)},
    Level{PELX_TEST_CONTEXT(7), nullptr, {}, {}, PELX_TEST_RADIX2(7, double), PELX_TEST_RADIX2(7, float)},
};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_CONTEXT
#undef PELX_TEST_RADIX2
#undef PELX_TEST_COLUMNS

// A level with one precision.
struct Param {
  Level level;
  bool single;
  int code;  // the level's, for the fixture
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
};
void PrintTo(const Param& p, std::ostream* os) {
  *os << "level " << p.code << (p.single ? " single" : " double");
}
std::string param_name(const ::testing::TestParamInfo<Param>& info) {
  return std::string(info.param.single ? "S" : "D") + "_L" + std::to_string(info.param.code);
}

template <class Has>
std::vector<Param> params(Has has) {
  std::vector<Param> out;
  for (const Level& l : kLevels) {
    for (bool single : {false, true}) {
      const Param p{l, single, l.code, l.context, l.acquire, l.release};
      if (has(p)) out.push_back(p);
    }
  }
  return out;
}

class Pow2Columns : public test::LevelContextTest<Param> {};
class Pow2Radix2 : public test::LevelContextTest<Param> {};

// Runs f with a value of the parameter's precision.
template <class F>
void with_precision(const Param& p, F f) {
  if (p.single) {
    f(float{});
  } else {
    f(double{});
  }
}

// ---- data ----

// Complex element e of a blocked split array of v-element groups.
int64_t re_at(int64_t e, int v) { return e / v * 2 * v + e % v; }

template <class T>
std::vector<T> to_blocked(const std::vector<cld>& x, int v) {
  std::vector<T> b(2 * x.size());
  for (size_t e = 0; e < x.size(); ++e) {
    b[re_at(e, v)] = static_cast<T>(x[e].real());
    b[re_at(e, v) + v] = static_cast<T>(x[e].imag());
  }
  return b;
}
template <class T>
std::vector<std::complex<T>> from_blocked(const T* b, int64_t n, int v) {
  std::vector<std::complex<T>> x(n);
  for (int64_t e = 0; e < n; ++e) x[e] = {b[re_at(e, v)], b[re_at(e, v) + v]};
  return x;
}

template <class T>
std::vector<T> random_scalars(size_t n, uint64_t seed) {
  const std::vector<cld> c = test::random_complex((n + 1) / 2, seed);
  std::vector<T> r(n);
  for (size_t i = 0; i < n; ++i) r[i] = static_cast<T>(i % 2 == 0 ? c[i / 2].real() : c[i / 2].imag());
  return r;
}

int rev_bits(int64_t x, int bits) {
  int64_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((x >> i) & 1) << (bits - 1 - i);
  return static_cast<int>(r);
}

// exp(sign 2 pi i k/n) in long double.
cld root(int64_t k, int64_t n, int sign) {
  const long double a = 2 * std::numbers::pi_v<long double> * static_cast<long double>(k % n) / n;
  return {std::cos(a), sign * std::sin(a)};
}

// The quarter-wave sine table of order a, as the spec inits build it.
template <class T>
std::vector<T> sine_table(int a) {
  const int64_t n = int64_t{1} << a, q = n / 4;
  const double x = 6.283185307179586 / static_cast<double>(n);
  std::vector<T> s(static_cast<size_t>(q + 1));
  for (int64_t i = 0; i <= q; ++i) {
    s[i] = static_cast<T>(i <= n / 8 ? std::sin(static_cast<double>(i) * x)
                                     : std::cos(static_cast<double>(q - i) * x));
  }
  return s;
}

// ---- column passes: schedules ----

struct ScheduleCase {
  int s, f;
  std::vector<Pow2ColumnStep> steps;
  int64_t entries;
};

// Double order 17 of the SSE levels (s = 6, f = 16) and order 20 of the SSE2
// level (s = 7, f = 16); the AVX levels' double s = 4 and s = 8 (f = 32);
// single s = 8 (f = 64). A block consumes (2^s/2 - 1) f entries.
const ScheduleCase kSchedules[] = {
    {6, 16, {{4, 16, 16, 0}, {4, 64, 4, 48}, {4, 256, 1, 240}}, 496},
    {7, 16, {{8, 16, 16, 0}, {4, 128, 4, 112}, {4, 512, 1, 496}}, 1008},
    {4, 32, {{4, 32, 4, 0}, {4, 128, 1, 96}}, 224},
    {8, 32, {{8, 32, 32, 0}, {8, 256, 4, 224}, {4, 2048, 1, 2016}}, 4064},
    {8, 64, {{8, 64, 32, 0}, {8, 512, 4, 448}, {4, 4096, 1, 4032}}, 8128},
};

TEST_P(Pow2Columns, BlockSchedules) {
  const Level& L = GetParam().level;
  for (const ScheduleCase& c : kSchedules) {
    SCOPED_TRACE("s = " + std::to_string(c.s) + ", f = " + std::to_string(c.f));
    Pow2ColumnStep steps[kPow2ColumnMaxSteps] = {};
    int64_t entries = -1;
    ASSERT_EQ(L.schedule(c.s, c.f, steps, &entries), static_cast<int32_t>(c.steps.size()));
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(steps[i].radix, c.steps[i].radix) << "pass " << i;
      EXPECT_EQ(steps[i].span, c.steps[i].span) << "pass " << i;
      EXPECT_EQ(steps[i].groups, c.steps[i].groups) << "pass " << i;
      EXPECT_EQ(steps[i].offset, c.steps[i].offset) << "pass " << i;
    }
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(entries, ((int64_t{1} << c.s) / 2 - 1) * c.f);
  }
}

// ---- column passes: the column phase on the level's tables ----

// An order of a level and precision with its split: 2^s rows, blocks of f
// columns. One order per split width the level has.
struct PhaseCase {
  int level;
  bool single;
  int order, s, f;
};
const PhaseCase kPhases[] = {
    {0, false, 17, 6, 16}, {0, false, 20, 7, 16}, {0, false, 21, 8, 32}, {2, false, 17, 6, 16},
    {2, false, 20, 7, 16}, {2, false, 21, 8, 32}, {3, false, 17, 6, 16}, {3, false, 19, 8, 32},
    {4, false, 18, 4, 32}, {4, false, 22, 8, 32}, {5, false, 18, 4, 32}, {5, false, 22, 8, 32},
    {0, true, 18, 4, 64},  {0, true, 20, 8, 64},  {2, true, 18, 4, 64},  {2, true, 20, 8, 64},
    {3, true, 18, 4, 64},  {3, true, 20, 8, 64},  {4, true, 19, 4, 64},  {4, true, 23, 8, 64},
    {5, true, 19, 4, 64},  {5, true, 23, 8, 64},
};

// A gathered block of column group c0 holds, in row rho, columns c0 .. c0 +
// f - 1 of the transform of sub-sequence rev_s(rho) (random values here);
// the passes must leave in row r column j the output r C + c0 + j of the
// whole transform: the R-point DFT over q of the sub-transforms' values
// times exp(-+2 pi i q (c0 + j)/n).
template <class T>
void check_phase(const Level& L, const PhaseCase& c) {
  const ColumnApi<T>& api = L.columns<T>();
  const int v = L.lanes<T>();
  int64_t table_bytes = 0, scratch_bytes = 0, work_bytes = 0;
  api.sizes(c.order, &table_bytes, &scratch_bytes, &work_bytes);
  ASSERT_GT(table_bytes, 0);
  ASSERT_EQ(scratch_bytes, 0);
  test::GuardedBuffer<unsigned char> area(static_cast<size_t>(table_bytes), 64);
  SpecOf<T> spec{};
  const std::vector<T> sine = sine_table<T>(c.order);
  api.build(&spec, c.order, sine.data(), c.order, area.data(), nullptr);
  const T* table = spec.level_twiddles[0];
  ASSERT_NE(table, nullptr);
  const int64_t n = int64_t{1} << c.order, rows = int64_t{1} << c.s, cols = n / rows, f = c.f;
  const int64_t per_block = (rows / 2 - 1) * f;
  // The block fills the work size the spec asks for.
  EXPECT_GE(work_bytes, 2 * static_cast<int64_t>(sizeof(T)) * rows * f);
  for (int64_t c0 : {int64_t{0}, f, cols - f}) {
    for (int fwd : {1, 0}) {
      SCOPED_TRACE("column " + std::to_string(c0) + (fwd ? " forward" : " backward"));
      const int sign = fwd ? -1 : 1;
      const std::vector<cld> y = test::random_complex(static_cast<size_t>(rows * f), 17 + c0 + fwd);
      std::vector<T> block = to_blocked<T>(y, v);
      const T* start = table + 2 * (c0 / f) * per_block;
      const T* end = api.block[fwd](block.data(), c.s, c.f, start);
      EXPECT_EQ(end - start, 2 * per_block);
      std::vector<cld> want(rows * f), z(rows), out(rows);
      for (int64_t j = 0; j < f; ++j) {
        for (int64_t q = 0; q < rows; ++q) z[q] = y[rev_bits(q, c.s) * f + j] * root(q * (c0 + j), n, sign);
        test::reference_dft_1d(rows, z.data(), out.data(), sign);
        for (int64_t r = 0; r < rows; ++r) want[r * f + j] = out[r];
      }
      const std::vector<std::complex<T>> got = from_blocked(block.data(), rows * f, v);
      EXPECT_LE(test::rel_l2_error(got.data(), want.data(), got.size()),
                test::error_bound(static_cast<size_t>(n), sizeof(T) == 4));
    }
  }
  EXPECT_TRUE(area.canaries_intact());
}

TEST_P(Pow2Columns, ColumnPhaseOnTheLevelTables) {
  const Param& p = GetParam();
  int ran = 0;
  for (const PhaseCase& c : kPhases) {
    if (c.level != p.code || c.single != p.single) continue;
    SCOPED_TRACE("order " + std::to_string(c.order));
    with_precision(p, [&](auto t) { check_phase<decltype(t)>(p.level, c); });
    ++ran;
  }
  EXPECT_GE(ran, 2);
}

// ---- column passes: single calls ----

// One call: radix, span and group count in units of the level's split group
// width v (l = span_groups * v).
struct CallCase {
  int radix, span_groups, groups;
};
const CallCase kCalls[] = {
    {4, 2, 3},  // radix 4, several groups
    {4, 4, 1},  // the one-group radix 4 (half run, derived second half)
    {8, 1, 2},  // radix 8
    {8, 2, 1},  // radix 8 with one group: the full run
};
int64_t run_entries(int radix, int64_t l, int h) { return radix == 8 ? 7 * l : h == 1 ? l : 3 * l; }

template <class T>
using Pass = typename ColumnApi<T>::Pass;
template <class T>
Pass<T> pass_of(const Level& L, int radix, bool fwd) {
  return radix == 4 ? L.columns<T>().r4[fwd] : L.columns<T>().r8[fwd];
}

// The run ends at a guard page and the block is exactly h r l elements
// between guard pages (element alignment only): a pass that reads or writes
// beyond either faults. A longer block with a poisoned tail keeps its tail
// and gets the same results.
template <class T>
void check_bounds(const Level& L) {
  const int v = L.lanes<T>();
  for (const CallCase& c : kCalls) {
    for (bool fwd : {true, false}) {
      SCOPED_TRACE("radix " + std::to_string(c.radix) + ", l = " + std::to_string(c.span_groups * v) +
                   ", h = " + std::to_string(c.groups) + (fwd ? " forward" : " backward"));
      const int32_t l = c.span_groups * v;
      const int64_t elems = int64_t{c.groups} * c.radix * l, run = run_entries(c.radix, l, c.groups);
      test::GuardedBuffer<T> tw(static_cast<size_t>(2 * run), alignof(T));
      const std::vector<T> tv = random_scalars<T>(2 * run, 5);
      std::copy(tv.begin(), tv.end(), tw.data());
      test::GuardedBuffer<T> block(static_cast<size_t>(2 * elems), alignof(T));
      const std::vector<T> x = random_scalars<T>(2 * elems, 6);
      std::copy(x.begin(), x.end(), block.data());
      pass_of<T>(L, c.radix, fwd)(block.data(), nullptr, l, c.groups, tw.data());
      EXPECT_TRUE(tw.canaries_intact());
      EXPECT_TRUE(block.canaries_intact());

      const int64_t tail = 4 * v;
      std::vector<T> longer(x);
      longer.resize(static_cast<size_t>(2 * (elems + tail)), std::numeric_limits<T>::quiet_NaN());
      pass_of<T>(L, c.radix, fwd)(longer.data(), longer.data(), l, c.groups, tw.data());
      EXPECT_EQ(std::memcmp(longer.data(), block.data(), sizeof(T) * 2 * elems), 0);
      for (int64_t i = 2 * elems; i < 2 * (elems + tail); ++i) ASSERT_TRUE(std::isnan(longer[i])) << i;
      for (int64_t i = 0; i < 2 * elems; ++i) ASSERT_TRUE(std::isfinite(block[i])) << i;
    }
  }
}

TEST_P(Pow2Columns, ReadsAndWritesOnlyTheRunAndTheBlock) {
  with_precision(GetParam(), [&](auto t) { check_bounds<decltype(t)>(GetParam().level); });
}

// h <= 0 or l <= 0: nothing read (null twiddles) and nothing written.
template <class T>
void check_empty(const Level& L) {
  const int v = L.lanes<T>();
  const CallCase cases[] = {{4, 4, 0}, {4, 2, -1}, {8, 1, 0}, {8, 1, -3}, {4, 0, 2}, {4, -1, 1}, {8, 0, 1}};
  const std::vector<T> x = random_scalars<T>(64 * v, 7);
  for (const CallCase& c : cases) {
    for (bool fwd : {true, false}) {
      std::vector<T> block(x);
      pass_of<T>(L, c.radix, fwd)(block.data(), nullptr, c.span_groups * v, c.groups, nullptr);
      EXPECT_EQ(std::memcmp(block.data(), x.data(), sizeof(T) * x.size()), 0)
          << "radix " << c.radix << ", l = " << c.span_groups * v << ", h = " << c.groups;
    }
  }
}

TEST_P(Pow2Columns, NoGroupsOrNoSpanChangesNothing) {
  with_precision(GetParam(), [&](auto t) { check_empty<decltype(t)>(GetParam().level); });
}

// backward(conj x) = conj(forward x) with the same run, value for value.
template <class T>
void check_conjugate(const Level& L) {
  const int v = L.lanes<T>();
  for (const CallCase& c : kCalls) {
    const int32_t l = c.span_groups * v;
    const int64_t elems = int64_t{c.groups} * c.radix * l, run = run_entries(c.radix, l, c.groups);
    const std::vector<T> tw = random_scalars<T>(2 * run, 8);
    std::vector<T> fwd = random_scalars<T>(2 * elems, 9), bwd(fwd);
    for (int64_t e = 0; e < elems; ++e) bwd[re_at(e, v) + v] = -bwd[re_at(e, v) + v];
    pass_of<T>(L, c.radix, true)(fwd.data(), fwd.data(), l, c.groups, tw.data());
    pass_of<T>(L, c.radix, false)(bwd.data(), bwd.data(), l, c.groups, tw.data());
    int64_t faults = 0;
    for (int64_t e = 0; e < elems; ++e) {
      const T fr = fwd[re_at(e, v)], fi = fwd[re_at(e, v) + v], br = bwd[re_at(e, v)],
              bi = bwd[re_at(e, v) + v];
      if (!(fr == br && fi == -bi) && faults++ < 3) {
        ADD_FAILURE() << "radix " << c.radix << ", h = " << c.groups << ", element " << e << ": forward ("
                      << fr << ", " << fi << "), backward of the conjugate (" << br << ", " << bi << ")";
      }
    }
  }
}

TEST_P(Pow2Columns, BackwardOfConjugateIsConjugateOfForward) {
  with_precision(GetParam(), [&](auto t) { check_conjugate<decltype(t)>(GetParam().level); });
}

// With every twiddle 1 the rotations by the eighth roots show the constant
// sqrt(1/2) (correctly rounded: 0x3FE6A09E667F3BCD, 0x3F3504F3) bit for bit:
// a unit in row 2 of the one-group radix-4 pass comes out as 1, -i, -1, +i in
// the first half of the positions and as e^(-i pi/4) times those in the
// second (its derived twiddle); a unit in row 4 of the radix-8 pass (the
// first odd input) comes out as the eight eighth roots. Backward conjugates.
template <class T>
void check_root_half(const Level& L) {
  const T k = std::sqrt(T(0.5));
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  if constexpr (sizeof(T) == 8) {
    EXPECT_EQ(std::bit_cast<uint64_t>(k), 0x3FE6A09E667F3BCDull);
  } else {
    EXPECT_EQ(std::bit_cast<uint32_t>(k), 0x3F3504F3u);
  }
  const int v = L.lanes<T>();
  const std::complex<T> r4[2][4] = {{{1, 0}, {0, -1}, {-1, 0}, {0, 1}}, {{k, -k}, {-k, -k}, {-k, k}, {k, k}}};
  const std::complex<T> r8[8] = {{1, 0}, {k, -k}, {0, -1}, {-k, -k}, {-1, 0}, {-k, k}, {0, 1}, {k, k}};
  struct Case {
    int radix, unit_row;
  };
  for (const Case& c : {Case{4, 2}, Case{8, 4}}) {
    for (bool fwd : {true, false}) {
      const int32_t l = 2 * v;
      const int64_t run = run_entries(c.radix, l, 1);
      std::vector<T> tw(2 * run, T(0));
      for (int64_t e = 0; e < run; ++e) tw[re_at(e, v)] = 1;
      std::vector<T> block(2 * c.radix * l, T(0));
      for (int64_t j = 0; j < l; ++j) block[re_at(c.unit_row * l + j, v)] = 1;
      pass_of<T>(L, c.radix, fwd)(block.data(), block.data(), l, 1, tw.data());
      for (int row = 0; row < c.radix; ++row) {
        for (int64_t j = 0; j < l; ++j) {
          std::complex<T> want = c.radix == 4 ? r4[j >= l / 2][row] : r8[row];
          if (!fwd) want = std::conj(want);
          const int64_t e = row * l + j;
          EXPECT_EQ(block[re_at(e, v)], want.real())
              << "radix " << c.radix << " row " << row << " position " << j;
          EXPECT_EQ(block[re_at(e, v) + v], want.imag())
              << "radix " << c.radix << " row " << row << " position " << j;
        }
      }
    }
  }
}

TEST_P(Pow2Columns, RotationsUseTheCorrectlyRoundedRootHalf) {
  with_precision(GetParam(), [&](auto t) { check_root_half<decltype(t)>(GetParam().level); });
}

// The three 128-bit levels run one body: the same bits from each for every
// pass kind and direction (single and double).
template <class T>
void check_sse_levels_agree() {
  const Level* sse[3] = {&kLevels[0], &kLevels[1], &kLevels[2]};
  const int v = sse[0]->lanes<T>();
  for (const CallCase& c : kCalls) {
    for (bool fwd : {true, false}) {
      const int32_t l = c.span_groups * v;
      const int64_t elems = int64_t{c.groups} * c.radix * l, run = run_entries(c.radix, l, c.groups);
      const std::vector<T> tw = random_scalars<T>(2 * run, 21), x = random_scalars<T>(2 * elems, 22);
      std::vector<T> first;
      for (const Level* L : sse) {
        std::vector<T> block(x);
        pass_of<T>(*L, c.radix, fwd)(block.data(), block.data(), l, c.groups, tw.data());
        if (first.empty()) {
          first = block;
        } else {
          EXPECT_EQ(std::memcmp(block.data(), first.data(), sizeof(T) * block.size()), 0)
              << "level " << L->code << ", radix " << c.radix << ", h = " << c.groups;
        }
      }
    }
  }
}

TEST(Pow2ColumnsSse, TheThree128BitLevelsGiveTheSameBits) {
  for (int code : {2, 3}) {
    if (!test::host_supports_level(code))
      GTEST_SKIP() << test::level_label(code) << ": this processor cannot run it";
  }
  check_sse_levels_agree<double>();
  check_sse_levels_agree<float>();
}

// ---- radix-2 combine passes ----

struct Radix2Case {
  int32_t len, span, chunk;
};
// Whole combines: one stage (len = 2 span), many stages, runs shorter than
// the half span, the shortest runs.
const Radix2Case kCombines[] = {{32, 16, 4}, {1024, 16, 8}, {4096, 256, 64}, {2048, 8, 8}, {256, 4, 4}};
// Calls that change nothing: len = span, chunk > span, len < span.
const Radix2Case kNoOps[] = {{64, 64, 16}, {256, 16, 32}, {16, 32, 4}};

// The quarter-period table: len/4 forward roots, ending at a guard page.
template <class T>
test::GuardedBuffer<T> quarter_table(int32_t len) {
  const int64_t q = len / 4 > 0 ? len / 4 : 1;
  test::GuardedBuffer<T> tw(static_cast<size_t>(2 * q), alignof(T));
  for (int64_t k = 0; k < q; ++k) {
    const cld w = root(k, len, -1);
    tw[2 * k] = static_cast<T>(w.real());
    tw[2 * k + 1] = static_cast<T>(w.imag());
  }
  return tw;
}

template <class T>
void check_combines(const Level& L) {
  const Radix2Api<T>& api = L.radix2<T>();
  for (const Radix2Case& c : kCombines) {
    for (int fwd : {1, 0}) {
      SCOPED_TRACE("len " + std::to_string(c.len) + ", span " + std::to_string(c.span) + ", chunk " +
                   std::to_string(c.chunk) + (fwd ? " forward" : " backward"));
      const int sign = fwd ? -1 : 1, bits = std::countr_zero(static_cast<uint32_t>(c.len));
      const std::vector<cld> x = test::random_complex(static_cast<size_t>(c.len), 11 + c.len + fwd);
      // The bit-reversed input with its first log2(span) stages done: sub-block
      // b holds the span-point transform of the sub-sequence it holds in
      // bit-reversed order (long double, then rounded to T).
      const int sub_bits = std::countr_zero(static_cast<uint32_t>(c.span));
      std::vector<cld> xb(c.len), part(c.span), sub(c.len);
      for (int64_t i = 0; i < c.len; ++i) xb[rev_bits(i, bits)] = x[i];
      for (int64_t b = 0; b < c.len; b += c.span) {
        for (int64_t m = 0; m < c.span; ++m) part[m] = xb[b + rev_bits(m, sub_bits)];
        test::reference_dft_1d(c.span, part.data(), sub.data() + b, sign);
      }
      std::vector<T> inter(2 * c.len), re(c.len), im(c.len);
      for (int64_t i = 0; i < c.len; ++i) {
        inter[2 * i] = re[i] = static_cast<T>(sub[i].real());
        inter[2 * i + 1] = im[i] = static_cast<T>(sub[i].imag());
      }
      test::GuardedBuffer<T> tw = quarter_table<T>(c.len);
      api.interleaved(inter.data(), c.len, c.span, tw.data(), fwd, c.chunk);
      api.split(re.data(), im.data(), c.len, c.span, tw.data(), fwd, c.chunk);
      std::vector<cld> want(c.len);
      test::reference_dft_1d(c.len, x.data(), want.data(), sign);
      std::vector<std::complex<T>> got(c.len);
      int64_t differ = 0;
      for (int64_t i = 0; i < c.len; ++i) {
        got[i] = {inter[2 * i], inter[2 * i + 1]};
        if (std::memcmp(&inter[2 * i], &re[i], sizeof(T)) != 0 ||
            std::memcmp(&inter[2 * i + 1], &im[i], sizeof(T)) != 0) {
          ++differ;
        }
      }
      EXPECT_EQ(differ, 0) << "interleaved and split results differ";
      EXPECT_LE(test::rel_l2_error(got.data(), want.data(), got.size()),
                test::error_bound(static_cast<size_t>(c.len), sizeof(T) == 4));
      EXPECT_TRUE(tw.canaries_intact());
    }
  }
}

TEST_P(Pow2Radix2, FinishTransformedSubBlocksIntoTheDft) {
  with_precision(GetParam(), [&](auto t) { check_combines<decltype(t)>(GetParam().level); });
}

template <class T>
void check_no_ops(const Level& L) {
  const Radix2Api<T>& api = L.radix2<T>();
  for (const Radix2Case& c : kNoOps) {
    for (int fwd : {1, 0}) {
      const std::vector<T> x = random_scalars<T>(2 * static_cast<size_t>(c.len), 13);
      std::vector<T> inter(x), re(x.begin(), x.begin() + c.len), im(x.begin() + c.len, x.end());
      test::GuardedBuffer<T> tw = quarter_table<T>(c.len);
      api.interleaved(inter.data(), c.len, c.span, tw.data(), fwd, c.chunk);
      api.split(re.data(), im.data(), c.len, c.span, tw.data(), fwd, c.chunk);
      EXPECT_EQ(std::memcmp(inter.data(), x.data(), sizeof(T) * x.size()), 0)
          << "interleaved, len " << c.len << ", span " << c.span << ", chunk " << c.chunk;
      EXPECT_EQ(std::memcmp(re.data(), x.data(), sizeof(T) * c.len), 0) << "split real parts";
      EXPECT_EQ(std::memcmp(im.data(), x.data() + c.len, sizeof(T) * c.len), 0) << "split imaginary parts";
    }
  }
}

TEST_P(Pow2Radix2, NothingLeftToCombineChangesNothing) {
  with_precision(GetParam(), [&](auto t) { check_no_ops<decltype(t)>(GetParam().level); });
}

INSTANTIATE_TEST_SUITE_P(Levels, Pow2Columns, ::testing::ValuesIn(params([](const Param& p) {
                           return p.level.schedule != nullptr;
                         })),
                         param_name);
INSTANTIATE_TEST_SUITE_P(Levels, Pow2Radix2, ::testing::ValuesIn(params([](const Param& p) {
                           return p.single ? p.level.rs.interleaved != nullptr
                                           : p.level.rd.interleaved != nullptr;
                         })),
                         param_name);

}  // namespace
}  // namespace pelx
