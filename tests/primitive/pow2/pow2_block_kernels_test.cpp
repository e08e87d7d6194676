// The block kernels of the AVX-512 levels' out-of-cache transforms alone, on
// bit-reversed blocks (double 32 to 65536 points, single 64 to 131072), with
// the in-cache twiddle table of the block's order (built by the level from a
// quarter-wave sine table of that order): error against the long-double
// reference, both directions; the same bits with a work area, with none, and
// in a block off the 64-byte grid with a work area and with none; an aligned
// block leaves the work area untouched; the split kernels give the complex
// kernels' values bit for bit and never read or write past their arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "src/level/levels.h"
#include "src/primitive/pow2/level_api.h"
#include "src/service/service_context.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;

template <class T>
struct Kernels {
  using Build = void* (*)(int32_t, const T*, int32_t, void*);
  using Complex = void (*)(T*, int64_t, const T*, void*);
  using Split = void (*)(T*, T*, int64_t, const T*, void*);
  Build build;
  Complex c[2];  // [0] backward, [1] forward
  Split split[2];
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  Kernels<double> d;
  Kernels<float> s;
};

#define PELX_TEST_LEVEL(code)                                                  \
  Level{code,                                                                  \
        &l##code::svc_context,                                                 \
        l##code::svc_ctx_acquire,                                              \
        l##code::svc_ctx_release,                                              \
        {static_cast<Kernels<double>::Build>(l##code::pow2_build_twiddles),    \
         {l##code::pow2_block_bwd, l##code::pow2_block_fwd},                   \
         {l##code::pow2_block_split_bwd, l##code::pow2_block_split_fwd}},      \
        {static_cast<Kernels<float>::Build>(l##code::pow2_build_twiddles),     \
         {l##code::pow2_large_first_pass_bwd, l##code::pow2_large_first_pass}, \
         {l##code::pow2_large_first_pass_split_bwd, l##code::pow2_large_first_pass_split}}},
const Level kLevels[] = {PELX_TEST_LEVEL(6) PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }
std::string level_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

// n values of T, `shift` bytes past a 64-byte boundary, between guard bytes.
template <class T>
struct Array {
  Array(size_t n, size_t shift) : count(n), store(n * sizeof(T) + 256, kGuard) {
    const auto base = reinterpret_cast<uintptr_t>(store.data());
    p = reinterpret_cast<T*>((base + 127) / 64 * 64 + shift);
  }
  static constexpr unsigned char kGuard = 0xA5;
  bool guards_intact() const {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    const auto* e = reinterpret_cast<const unsigned char*>(p + count);
    return std::all_of(store.data(), b, [](unsigned char c) { return c == kGuard; }) &&
           std::all_of(e, store.data() + store.size(), [](unsigned char c) { return c == kGuard; });
  }
  size_t count;
  std::vector<unsigned char> store;
  T* p;
};

int64_t reverse(int64_t i, int bits) {
  int64_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
  return r;
}

template <class T>
void check_order(const Kernels<T>& k, int order) {
  const int64_t n = int64_t{1} << order;
  const size_t un = static_cast<size_t>(n);
  // sin(2 pi i/n), i = 0 .. n/4, and the level's twiddle table from it.
  std::vector<T> sine(un / 4 + 1);
  for (size_t i = 0; i <= un / 4; ++i) {
    sine[i] = static_cast<T>(std::sin(2 * std::numbers::pi_v<long double> * static_cast<long double>(i) /
                                      static_cast<long double>(n)));
  }
  Array<T> tables(2 * un + 64, 0);
  k.build(order, sine.data(), order, tables.p);
  const T* table = tables.p;
  const std::vector<cld> x = test::random_complex(un, 77 + static_cast<uint64_t>(order));
  std::vector<cld> fwd(un);
  test::reference_dft_1d(n, x.data(), fwd.data(), -1);
  // The block: x in bit-reversed order.
  std::vector<T> block(2 * un);
  for (int64_t q = 0; q < n; ++q) {
    const cld v = x[static_cast<size_t>(reverse(q, order))];
    block[2 * q] = static_cast<T>(v.real());
    block[2 * q + 1] = static_cast<T>(v.imag());
  }
  const size_t shift = 2 * sizeof(T);  // one complex value off the 64-byte grid
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    std::vector<cld> want(un);
    for (size_t t = 0; t < un; ++t) want[t] = forward ? fwd[t] : fwd[(un - t) % un];

    // Aligned, with a work area that must stay untouched.
    Array<T> a(2 * un, 0), work(2 * un, 0);
    std::copy(block.begin(), block.end(), a.p);
    std::fill(work.p, work.p + 2 * un, T(-7));
    k.c[forward](a.p, n, table, work.p);
    EXPECT_TRUE(std::all_of(work.p, work.p + 2 * un, [](T v) { return v == T(-7); })) << "work area written";
    std::vector<std::complex<T>> got(un);
    for (size_t t = 0; t < un; ++t) got[t] = {a.p[2 * t], a.p[2 * t + 1]};
    EXPECT_TRUE(test::within_bound(got.data(), want.data(), un, un));
    EXPECT_TRUE(a.guards_intact());

    // Aligned without a work area; off the grid with one and without one.
    Array<T> b(2 * un, 0), c(2 * un, shift), cw(2 * un, 0), d(2 * un, shift);
    std::copy(block.begin(), block.end(), b.p);
    std::copy(block.begin(), block.end(), c.p);
    std::copy(block.begin(), block.end(), d.p);
    k.c[forward](b.p, n, table, nullptr);
    k.c[forward](c.p, n, table, cw.p);
    k.c[forward](d.p, n, table, nullptr);
    EXPECT_EQ(std::memcmp(b.p, a.p, 2 * un * sizeof(T)), 0) << "null work area";
    EXPECT_EQ(std::memcmp(c.p, a.p, 2 * un * sizeof(T)), 0) << "block off the 64-byte grid";
    EXPECT_EQ(std::memcmp(d.p, a.p, 2 * un * sizeof(T)), 0) << "block off the grid, null work area";
    EXPECT_TRUE(b.guards_intact() && c.guards_intact() && cw.guards_intact() && d.guards_intact());

    // Split arrays off the grid: the complex kernel's values.
    Array<T> re(un, sizeof(T)), im(un, 3 * sizeof(T)), sw(2 * un, 0);
    for (size_t q = 0; q < un; ++q) {
      re.p[q] = block[2 * q];
      im.p[q] = block[2 * q + 1];
    }
    k.split[forward](re.p, im.p, n, table, sw.p);
    bool same = true;
    for (size_t t = 0; t < un; ++t) {
      same = same && std::memcmp(&re.p[t], &a.p[2 * t], sizeof(T)) == 0 &&
             std::memcmp(&im.p[t], &a.p[2 * t + 1], sizeof(T)) == 0;
    }
    EXPECT_TRUE(same) << "split differs from complex";
    EXPECT_TRUE(re.guards_intact() && im.guards_intact() && sw.guards_intact());
  }
}

class Pow2BlockKernels : public test::LevelContextTest<Level> {};

TEST_P(Pow2BlockKernels, DoubleBlocks) {
  for (int order = 5; order <= 16; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    check_order<double>(GetParam().d, order);
  }
}

TEST_P(Pow2BlockKernels, SingleBlocks) {
  for (int order = 6; order <= 17; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    check_order<float>(GetParam().s, order);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Pow2BlockKernels, ::testing::ValuesIn(kLevels), level_name);

}  // namespace
}  // namespace pelx
