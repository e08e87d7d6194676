// White-box tests of the bit-reversal permutations and the block movement of
// the power-of-two engine, at every level the host runs. The tables are made
// by a small generator here, straight from their formats, and the library's
// builders are compared against it; every permutation is checked bit for bit
// against a direct index reversal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/level/levels.h"
#include "src/primitive/pow2/level_api.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/levels.h"

using InplaceFn = void (*)(void*, int32_t, const int32_t*);
using CopyFn = void (*)(const void*, void*, int32_t, const int32_t*);

namespace pelx {
namespace {

// ---- independent reference: index reversal and the table formats ----

int64_t rev(int64_t i, int bits) {
  int64_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
  return r;
}
int log2_of(int64_t n) {
  int k = 0;
  while ((int64_t{1} << k) < n) ++k;
  return k;
}

// Bit-reversal table of order k >= 2: 2*rev_{k-2}(i) for i < n/4, then 0.
std::vector<int32_t> make_bitrev_table(int k) {
  const int64_t q = int64_t{1} << (k - 2);
  std::vector<int32_t> t(q + 1, 0);
  for (int64_t i = 0; i < q; ++i) t[i] = static_cast<int32_t>(2 * rev(i, k - 2));
  return t;
}

// Swap-pair list over m bits: the pairs (4l, 4rev(l)) for l < rev(l) in
// increasing l, a 0, the self-reversed 4l in decreasing l, a final 0.
std::vector<int32_t> make_swap_list(int m) {
  const int64_t e = int64_t{1} << m;
  std::vector<int32_t> pairs, self;
  for (int64_t l = 1; l < e; ++l) {
    const int64_t r = rev(l, m);
    if (l < r) {
      pairs.push_back(static_cast<int32_t>(4 * l));
      pairs.push_back(static_cast<int32_t>(4 * r));
    } else if (l == r) {
      self.insert(self.begin(), static_cast<int32_t>(4 * l));
    }
  }
  std::vector<int32_t> list = pairs;
  list.push_back(0);
  list.insert(list.end(), self.begin(), self.end());
  list.push_back(0);
  return list;
}

// Split form: 2^(order-2b) block offsets rev(i) * 2^b, then the list over
// 2b - 2 bits.
std::vector<int32_t> make_split_list(int order, int b) {
  const int bits = order - 2 * b;
  std::vector<int32_t> t;
  for (int64_t i = 0; i < (int64_t{1} << bits); ++i) t.push_back(static_cast<int32_t>(rev(i, bits) << b));
  const std::vector<int32_t> list = make_swap_list(2 * b - 2);
  t.insert(t.end(), list.begin(), list.end());
  return t;
}

TEST(Pow2BitrevTables, GeneratorReproducesKnownTables) {
  EXPECT_EQ(make_bitrev_table(6),
            (std::vector<int32_t>{0, 16, 8, 24, 4, 20, 12, 28, 2, 18, 10, 26, 6, 22, 14, 30, 0}));
  EXPECT_EQ(make_swap_list(0), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(make_swap_list(1), (std::vector<int32_t>{0, 4, 0}));
  EXPECT_EQ(make_swap_list(2), (std::vector<int32_t>{4, 8, 0, 12, 0}));
  EXPECT_EQ(make_swap_list(3), (std::vector<int32_t>{4, 16, 12, 24, 0, 28, 20, 8, 0}));
  const std::vector<int32_t> split = make_split_list(12, 5);
  ASSERT_EQ(split.size(), 4u + 257u);
  EXPECT_EQ((std::vector<int32_t>(split.begin(), split.begin() + 4)), (std::vector<int32_t>{0, 64, 32, 96}));
  // 120 pairs, the end-of-pairs 0 at entry 2^8 - 2^4, 15 self-reversed values, the final 0.
  EXPECT_EQ(split[4 + 240], 0);
  EXPECT_EQ(split[4 + 256], 0);
  for (int i = 0; i < 240; ++i) EXPECT_GT(split[4 + i], 0) << i;
  for (int i = 241; i < 256; ++i) EXPECT_GT(split[4 + i], 0) << i;
}

// ---- the levels' kernels ----

struct Kernel {
  const char* name;
  int bytes;         // element size
  bool list_driven;  // swap-pair list (else bit-reversal table)
  InplaceFn inplace;
  CopyFn copy;  // null for the tile kernels
};

struct Blocks {
  void (*gather_d)(const double*, double*, int32_t, int32_t, int32_t);
  void (*gather_s)(const float*, float*, int32_t, int32_t, int32_t);
  void (*scatter_d)(double*, const double*, int32_t, int32_t, int32_t, int32_t);
  void (*scatter_s)(float*, const float*, int32_t, int32_t, int32_t, int32_t);
  void (*gather_split_d)(const double*, const double*, double*, int32_t, int32_t, int32_t);
  void (*gather_split_s)(const float*, const float*, float*, int32_t, int32_t, int32_t);
  void (*scatter_split_d)(double*, double*, const double*, int32_t, int32_t, int32_t);
  void (*scatter_split_s)(float*, float*, const float*, int32_t, int32_t, int32_t);
};

struct Level {
  int code;
  std::vector<Kernel> kernels;
  void* (*bitrev_table)(int32_t, void*);
  void* (*whole_list)(int32_t, void*);
  // The 128-bit and 256-bit levels only:
  void* (*split_list)(int32_t, int32_t, void*);
  InplaceFn tile_e4, tile_e8, tile_e16, tile_e8_d;
  Blocks blocks;

  bool wide() const { return code >= 6; }
  // Split group width in elements (one vector of the level).
  int width_d() const { return code >= 4 ? 4 : 2; }
  int width_s() const { return code >= 4 ? 8 : 4; }
};

#define PELX_TEST_BLOCKED_LEVEL(c)                                                                          \
  Level {                                                                                                   \
    c,                                                                                                      \
        {{"inplace/copy e4", 4, false, l##c::pow2_bitrev_inplace_e4, l##c::pow2_bitrev_copy_e4},            \
         {"inplace/copy e8", 8, false, l##c::pow2_bitrev_inplace_e8, l##c::pow2_bitrev_copy_e8},            \
         {"inplace/copy e16", 16, false, l##c::pow2_bitrev_inplace_e16, l##c::pow2_bitrev_copy_e16},        \
         {"inplace/copy e8_d", 8, false, l##c::pow2_bitrev_inplace_e8_d, l##c::pow2_bitrev_copy_e8_d},      \
         {"tile e4", 4, true, l##c::pow2_bitrev_tile_e4, nullptr},                                          \
         {"tile e8", 8, true, l##c::pow2_bitrev_tile_e8, nullptr},                                          \
         {"tile e16", 16, true, l##c::pow2_bitrev_tile_e16, nullptr},                                       \
         {"tile e8_d", 8, true, l##c::pow2_bitrev_tile_e8_d, nullptr},                                      \
         {"swap e4", 4, true, l##c::pow2_bitrev_swap_inplace_e4, l##c::pow2_bitrev_swap_copy_e4},           \
         {"swap e8", 8, true, l##c::pow2_bitrev_swap_inplace_e8, l##c::pow2_bitrev_swap_copy_e8}},          \
        l##c::pow2_build_bitrev_table, l##c::pow2_build_swap_pairs, l##c::pow2_build_swap_pairs,            \
        l##c::pow2_bitrev_tile_e4, l##c::pow2_bitrev_tile_e8, l##c::pow2_bitrev_tile_e16,                   \
        l##c::pow2_bitrev_tile_e8_d, {                                                                      \
      l##c::pow2_gather_block, l##c::pow2_gather_block, l##c::pow2_scatter_block, l##c::pow2_scatter_block, \
          l##c::pow2_gather_block_split, l##c::pow2_gather_block_split, l##c::pow2_scatter_block_split,     \
          l##c::pow2_scatter_block_split                                                                    \
    }                                                                                                       \
  }
#define PELX_TEST_WIDE_LEVEL(c)                                                                         \
  Level {                                                                                               \
    c,                                                                                                  \
        {{"inplace/copy e4", 4, true, l##c::pow2_bitrev_inplace_e4, l##c::pow2_bitrev_copy_e4},         \
         {"inplace/copy e8", 8, true, l##c::pow2_bitrev_inplace_e8, l##c::pow2_bitrev_copy_e8},         \
         {"inplace/copy e16", 16, true, l##c::pow2_bitrev_inplace_e16, l##c::pow2_bitrev_copy_e16}},    \
        l##c::pow2_build_bitrev_table, l##c::pow2_build_swap_pairs, nullptr, nullptr, nullptr, nullptr, \
        nullptr, {}                                                                                     \
  }

const std::vector<Level>& levels() {
  static const std::vector<Level> all = {PELX_TEST_BLOCKED_LEVEL(0), PELX_TEST_BLOCKED_LEVEL(2),
                                         PELX_TEST_BLOCKED_LEVEL(3), PELX_TEST_BLOCKED_LEVEL(4),
                                         PELX_TEST_BLOCKED_LEVEL(5), PELX_TEST_WIDE_LEVEL(6),
                                         PELX_TEST_WIDE_LEVEL(7)};
  return all;
}
const Level& level_of(int code) {
  for (const Level& l : levels())
    if (l.code == code) return l;
  throw std::logic_error("unknown level");
}

// ---- memory with canaries ----

constexpr unsigned char kCanary = 0xA5;
constexpr size_t kPad = 64;

// `bytes` bytes starting `offset` bytes past a 64-byte boundary, with canary
// bytes on both sides.
class Arena {
 public:
  Arena(size_t bytes, size_t offset) : store_(bytes + offset + 3 * kPad, kCanary), bytes_(bytes) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(store_.data()) + kPad;
    p_ = reinterpret_cast<unsigned char*>((base + 63) & ~uintptr_t{63}) + offset;
  }
  unsigned char* data() { return p_; }
  template <class T>
  T* as() {
    return reinterpret_cast<T*>(p_);
  }
  bool canaries_intact() const {
    for (const unsigned char* q = store_.data(); q < p_; ++q)
      if (*q != kCanary) return false;
    for (const unsigned char* q = p_ + bytes_; q < store_.data() + store_.size(); ++q)
      if (*q != kCanary) return false;
    return true;
  }

 private:
  std::vector<unsigned char> store_;
  unsigned char* p_;
  size_t bytes_;
};

// Random bit patterns (NaNs and signed zeros among them).
std::vector<unsigned char> random_bytes(size_t count, uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<unsigned char> v(count);
  for (size_t i = 0; i < count; i += 4) {
    const uint32_t x = gen();
    std::memcpy(&v[i], &x, std::min<size_t>(4, count - i));
  }
  return v;
}

// dst[rev(i)] = src[i] over n elements of `bytes` bytes.
std::vector<unsigned char> reversed(const unsigned char* src, int64_t n, int bytes) {
  const int k = log2_of(n);
  std::vector<unsigned char> out(static_cast<size_t>(n * bytes));
  std::vector<int64_t> r(static_cast<size_t>(n), 0);  // r[i] = rev_k(i), built from r[i / 2]
  for (int64_t i = 1; i < n; ++i) r[i] = (r[i >> 1] >> 1) | ((i & 1) << (k - 1));
  for (int64_t i = 0; i < n; ++i) std::memcpy(&out[r[i] * bytes], src + i * bytes, bytes);
  return out;
}

// A table (or list) whose last entry lies right against a guard page, so a
// read past the entries the kernel may use faults.
test::GuardedBuffer<int32_t> guarded(const std::vector<int32_t>& entries, size_t count) {
  test::GuardedBuffer<int32_t> g(count, alignof(int32_t));
  std::memcpy(g.data(), entries.data(), count * sizeof(int32_t));
  return g;
}

class Pow2Bitrev : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam()))
      GTEST_SKIP() << test::level_label(GetParam()) << ": this processor cannot run it";
  }
  const Level& level() const { return level_of(GetParam()); }
};
class Pow2Blocks : public Pow2Bitrev {};

std::string level_param_name(const ::testing::TestParamInfo<int>& info) {
  return "L" + std::to_string(info.param);
}

// ---- builders ----

// The library's bit-reversal table and swap-pair lists agree with the
// generator entry for entry and end on the next 64-byte boundary.
TEST_P(Pow2Bitrev, BuildersMatchTheTableFormats) {
  const Level& lv = level();
  std::vector<int32_t> area((1 << 20) + 64, -7);
  int32_t* dst = reinterpret_cast<int32_t*>((reinterpret_cast<uintptr_t>(area.data()) + 63) & ~uintptr_t{63});
  const auto end64 = [&](size_t entries) {
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(dst + entries) + 63) & ~uintptr_t{63});
  };
  EXPECT_EQ(lv.bitrev_table(1, dst), dst);
  EXPECT_EQ(dst[0], -7);
  for (int order = 2; order <= 20; ++order) {
    const std::vector<int32_t> want = make_bitrev_table(order);
    EXPECT_EQ(lv.bitrev_table(order, dst), end64(want.size())) << "order " << order;
    EXPECT_EQ(std::vector<int32_t>(dst, dst + want.size()), want) << "bit-reversal table, order " << order;
  }
  for (int order = 2; order <= 20; ++order) {
    const std::vector<int32_t> want = make_swap_list(order - 2);
    EXPECT_EQ(lv.whole_list(order, dst), end64(want.size())) << "order " << order;
    EXPECT_EQ(std::vector<int32_t>(dst, dst + want.size()), want) << "whole-form list, order " << order;
  }
  if (lv.wide()) return;
  for (int b : {5, 6}) {
    for (int order = 2 * b; order <= 24; ++order) {
      const std::vector<int32_t> want = make_split_list(order, b);
      EXPECT_EQ(lv.split_list(order, b, dst), end64(want.size())) << "order " << order << ", b " << b;
      EXPECT_EQ(std::vector<int32_t>(dst, dst + want.size()), want)
          << "split form, order " << order << ", b " << b;
    }
  }
}

// ---- whole-vector, tile and exchange-list kernels ----

// Every kernel, in place and as a copy, on every n it accepts up to 2^20
// (table-driven: 8 and 16 .. 2^20, which crosses both copy thresholds;
// list-driven: also 1, 2, 4), from a 64-byte boundary and 4 and 8 bytes past
// it (the misaligned runs up to 2^18): the result is the index reversal bit
// for bit, a copy leaves its source alone and writes nothing outside dst,
// and the kernels read no table entry beyond the ones they may use (n = 8
// reads none, others at most entries 0 .. n/16, lists their n/4 + 1).
TEST_P(Pow2Bitrev, KernelsReverseTheIndexAtEveryOrder) {
  const Level& lv = level();
  constexpr int kMaxOrder = 20, kMaxMisaligned = 18;
  const std::vector<unsigned char> pool = random_bytes(size_t{16} << kMaxOrder, 1234u + GetParam());
  for (int bytes : {4, 8, 16}) {
    for (int k = 0; k <= kMaxOrder; ++k) {
      const int64_t n = int64_t{1} << k;
      const size_t size = static_cast<size_t>(n * bytes);
      const std::vector<unsigned char> want = reversed(pool.data(), n, bytes);
      const std::vector<int32_t> table = k >= 2 ? make_bitrev_table(k) : std::vector<int32_t>{};
      const std::vector<int32_t> list = k >= 2 ? make_swap_list(k - 2) : std::vector<int32_t>{};
      for (const Kernel& kern : lv.kernels) {
        if (kern.bytes != bytes) continue;
        if (!kern.list_driven && n != 8 && n < 16) continue;
        // What the kernel may read: nothing (n = 8 blocked; list-driven n < 4,
        // copies n < 8), the table entries 0 .. n/16, or the whole list.
        test::GuardedBuffer<int32_t> in_table, copy_table;
        if (kern.list_driven) {
          if (n >= 4) in_table = guarded(list, list.size());
          if (n >= 8) copy_table = guarded(list, list.size());
        } else if (n >= 16) {
          in_table = guarded(table, static_cast<size_t>(n / 16 + 1));
          copy_table = guarded(table, static_cast<size_t>(n / 16 + 1));
        }
        const int32_t* tin = in_table.size() ? in_table.data() : nullptr;
        const int32_t* tcopy = copy_table.size() ? copy_table.data() : nullptr;
        for (size_t offset : {0, 4, 8}) {
          if (offset != 0 && k > kMaxMisaligned) continue;
          SCOPED_TRACE(std::string(kern.name) + ", n = " + std::to_string(n) + ", offset " +
                       std::to_string(offset));
          Arena x(size, offset);
          std::memcpy(x.data(), pool.data(), size);
          kern.inplace(x.data(), static_cast<int32_t>(n), tin);
          EXPECT_EQ(std::memcmp(x.data(), want.data(), size), 0) << "in place";
          EXPECT_TRUE(x.canaries_intact()) << "in place";
          if (kern.copy == nullptr) continue;
          Arena src(size, offset), dst(size, (offset * 2) % 12);
          std::memcpy(src.data(), pool.data(), size);
          kern.copy(src.data(), dst.data(), static_cast<int32_t>(n), tcopy);
          EXPECT_EQ(std::memcmp(dst.data(), want.data(), size), 0) << "copy";
          EXPECT_EQ(std::memcmp(src.data(), pool.data(), size), 0) << "copy changed its source";
          EXPECT_TRUE(dst.canaries_intact()) << "copy wrote outside dst";
          EXPECT_TRUE(src.canaries_intact());
        }
        if (HasFailure()) return;
      }
    }
  }
}

// Every kernel against guard pages: the data of each array end right at a
// guard page, from an element boundary only, so a read or write past either
// end of the array faults. The orders are those around the square tiles the
// AVX-512 levels move in registers from n = 2^(2b) on (b = 3, 4, 5 for 16-,
// 8- and 4-byte elements): the last order below, the first ones of the tiles,
// and an odd order with several tile rows on each side. In place and as a
// copy, the result is the index reversal.
TEST_P(Pow2Bitrev, KernelsStayInsideArraysAgainstGuardPages) {
  const Level& lv = level();
  for (int bytes : {4, 8, 16}) {
    const int b = bytes == 16 ? 3 : bytes == 8 ? 4 : 5;
    for (int k : {2 * b - 1, 2 * b, 2 * b + 1, 2 * b + 5}) {
      const int64_t n = int64_t{1} << k;
      const size_t size = static_cast<size_t>(n * bytes);
      const std::vector<unsigned char> pool = random_bytes(size, 77u + static_cast<uint32_t>(k));
      const std::vector<unsigned char> want = reversed(pool.data(), n, bytes);
      const std::vector<int32_t> table = make_bitrev_table(k), list = make_swap_list(k - 2);
      for (const Kernel& kern : lv.kernels) {
        if (kern.bytes != bytes) continue;
        SCOPED_TRACE(std::string(kern.name) + ", n = " + std::to_string(n));
        const std::vector<int32_t>& entries = kern.list_driven ? list : table;
        const size_t count = kern.list_driven ? entries.size() : static_cast<size_t>(n / 16 + 1);
        test::GuardedBuffer<int32_t> t = guarded(entries, count);
        test::GuardedBuffer<unsigned char> x(size, 4), src(size, 4), dst(size, 4);
        std::memcpy(x.data(), pool.data(), size);
        kern.inplace(x.data(), static_cast<int32_t>(n), t.data());
        EXPECT_EQ(std::memcmp(x.data(), want.data(), size), 0) << "in place";
        EXPECT_TRUE(x.canaries_intact()) << "in place";
        if (kern.copy == nullptr) continue;
        std::memcpy(src.data(), pool.data(), size);
        kern.copy(src.data(), dst.data(), static_cast<int32_t>(n), t.data());
        EXPECT_EQ(std::memcmp(dst.data(), want.data(), size), 0) << "copy";
        EXPECT_EQ(std::memcmp(src.data(), pool.data(), size), 0) << "copy changed its source";
        EXPECT_TRUE(dst.canaries_intact() && src.canaries_intact());
      }
    }
  }
}

// ---- block movement ----

// The out-of-cache reversal of a whole vector, the way the engines do it: each
// 2^b x 2^b tile (rows 2^(order-b) elements apart) is gathered, reversed over
// 2b bits in the buffer by a tile kernel and scattered to the partner tile the
// block offsets name; partner tiles are exchanged through two buffers. Complex
// double (order 18, 32 x 32 tiles), each array of split double, complex single
// (order 19, 64 x 64) and each array of split single: the result is the
// reversal over the whole order.
TEST_P(Pow2Blocks, TilesThroughTheBufferReverseTheWholeVector) {
  const Level& lv = level();
  struct Case {
    const char* name;
    int order, b;
    bool dbl;
    int values;  // values per permuted element: 2 complex, 1 split
    InplaceFn tile;
  };
  const Case cases[] = {{"complex double", 18, 5, true, 2, lv.tile_e16},
                        {"split double", 18, 5, true, 1, lv.tile_e8_d},
                        {"complex single", 19, 6, false, 2, lv.tile_e8},
                        {"split single", 19, 6, false, 1, lv.tile_e4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int vbytes = c.dbl ? 8 : 4;
    const int ebytes = vbytes * c.values;
    const int64_t n = int64_t{1} << c.order;
    const std::vector<int32_t> split = make_split_list(c.order, c.b);
    const int64_t tiles = int64_t{1} << (c.order - 2 * c.b);
    const int32_t* list = split.data() + tiles;
    const int64_t side = int64_t{1} << c.b;
    // The block kernels count two values per element.
    const int32_t R = static_cast<int32_t>(side);
    const int32_t L = static_cast<int32_t>(side * c.values / 2);
    const int32_t S = static_cast<int32_t>((n >> c.b) * c.values / 2);
    const std::vector<unsigned char> data0 = random_bytes(static_cast<size_t>(n * ebytes), 99u + c.order);
    Arena data(data0.size(), 0), buf_a(static_cast<size_t>(side * side * ebytes), 0),
        buf_b(static_cast<size_t>(side * side * ebytes), 0);
    std::memcpy(data.data(), data0.data(), data0.size());
    const auto at = [&](int64_t tile) { return data.data() + tile * side * ebytes; };
    const auto gather = [&](int64_t tile, Arena& buf) {
      if (c.dbl) {
        lv.blocks.gather_d(reinterpret_cast<const double*>(at(tile)), buf.as<double>(), S, R, L);
      } else {
        lv.blocks.gather_s(reinterpret_cast<const float*>(at(tile)), buf.as<float>(), S, R, L);
      }
      c.tile(buf.data(), static_cast<int32_t>(side * side), list);
    };
    const auto scatter = [&](int64_t tile, Arena& buf) {
      if (c.dbl) {
        lv.blocks.scatter_d(reinterpret_cast<double*>(at(tile)), buf.as<double>(), S, R, L, 0);
      } else {
        lv.blocks.scatter_s(reinterpret_cast<float*>(at(tile)), buf.as<float>(), S, R, L, 0);
      }
    };
    for (int64_t t = 0; t < tiles; ++t) {
      const int64_t p = split[t] >> c.b;
      if (p < t) continue;
      gather(t, buf_a);
      if (p != t) {
        gather(p, buf_b);
        scatter(t, buf_b);
      }
      scatter(p, buf_a);
    }
    const std::vector<unsigned char> want = reversed(data0.data(), n, ebytes);
    EXPECT_EQ(std::memcmp(data.data(), want.data(), want.size()), 0);
    EXPECT_TRUE(data.canaries_intact() && buf_a.canaries_intact() && buf_b.canaries_intact());
  }
}

// Model of the block kernels on value arrays: an element of the complex kernels
// is two values, the split kernels count values; w is the split group width.
template <class T>
struct BlockModel {
  int64_t S, R, L, w;
  void gather(const T* data, T* buf) const {
    for (int64_t r = 0; r < R; ++r)
      for (int64_t j = 0; j < 2 * L; ++j) buf[2 * r * L + j] = data[2 * r * S + j];
  }
  void scatter(T* data, const T* buf, bool interleave) const {
    for (int64_t r = 0; r < R; ++r)
      for (int64_t j = 0; j < L; ++j) {
        const int64_t g = j / w * 2 * w, t = j % w;  // group start, lane
        data[2 * (r * S + j)] = interleave ? buf[2 * r * L + g + t] : buf[2 * (r * L + j)];
        data[2 * (r * S + j) + 1] = interleave ? buf[2 * r * L + g + w + t] : buf[2 * (r * L + j) + 1];
      }
  }
  void gather_split(const T* re, const T* im, T* buf) const {
    for (int64_t r = 0; r < R; ++r)
      for (int64_t j = 0; j < L; ++j) {
        const int64_t g = 2 * (r * L + j / w * w), t = j % w;
        buf[g + t] = re[r * S + j];
        buf[g + w + t] = im[r * S + j];
      }
  }
  void scatter_split(T* re, T* im, const T* buf) const {
    for (int64_t r = 0; r < R; ++r)
      for (int64_t j = 0; j < L; ++j) {
        const int64_t g = 2 * (r * L + j / w * w), t = j % w;
        re[r * S + j] = buf[g + t];
        im[r * S + j] = buf[g + w + t];
      }
  }
};

template <class T>
std::vector<T> random_values(size_t count, uint32_t seed) {
  const std::vector<unsigned char> b = random_bytes(count * sizeof(T), seed);
  std::vector<T> v(count);
  std::memcpy(v.data(), b.data(), b.size());
  return v;
}
template <class T>
bool same_bits(const T* a, const std::vector<T>& b) {
  return std::memcmp(a, b.data(), b.size() * sizeof(T)) == 0;
}

// Each kernel against the model over strided blocks: the buffer and the whole
// data area (the parts outside the block included) match bit for bit, nothing
// outside either is written, a scatter after a gather restores the block, and
// a data pointer 8 or 4 bytes off a vector boundary (or an odd row distance)
// gives the same result.
template <class T, class GatherFn, class ScatterFn, class GatherSplitFn, class ScatterSplitFn>
void check_blocks(GatherFn gather, ScatterFn scatter, GatherSplitFn gather_split,
                  ScatterSplitFn scatter_split, int w, int step) {
  struct Shape {
    int32_t S, R, L;
  };
  // Row lengths are multiples of the step; the drivers' own shapes first.
  const Shape shapes[] = {{32 * 16, 32, 16},           {32 * 8, 32, 32}, {64 * 4, 64, 64},
                          {3 * step + 5, 3, 2 * step}, {step, 5, step},  {2 * step + 1, 2, step}};
  for (const Shape& sh : shapes) {
    for (size_t offset : {size_t{0}, size_t{8}, sizeof(T)}) {
      SCOPED_TRACE("S " + std::to_string(sh.S) + ", R " + std::to_string(sh.R) + ", L " +
                   std::to_string(sh.L) + ", data offset " + std::to_string(offset));
      const BlockModel<T> m{sh.S, sh.R, sh.L, w};
      const size_t span = static_cast<size_t>(2 * ((sh.R - 1) * int64_t{sh.S} + sh.L)),
                   buf_n = 2 * sh.R * sh.L;
      const std::vector<T> d0 = random_values<T>(span, 7u), b0 = random_values<T>(buf_n, 8u);
      Arena data(span * sizeof(T), offset), buf(buf_n * sizeof(T), 0);

      // Complex gather; the data is only read.
      std::memcpy(data.data(), d0.data(), span * sizeof(T));
      std::vector<T> want_buf = b0, want_data = d0;
      m.gather(d0.data(), want_buf.data());
      std::memcpy(buf.data(), b0.data(), buf_n * sizeof(T));
      gather(data.as<T>(), buf.as<T>(), sh.S, sh.R, sh.L);
      EXPECT_TRUE(same_bits(buf.as<T>(), want_buf)) << "gather";
      EXPECT_TRUE(same_bits(data.as<T>(), d0)) << "gather changed the data";
      // Scatter without interleave into other data: the block comes back, the rest stays.
      const std::vector<T> other = random_values<T>(span, 9u);
      for (int interleave : {0, 1}) {
        std::memcpy(data.data(), other.data(), span * sizeof(T));
        want_data = other;
        m.scatter(want_data.data(), want_buf.data(), interleave != 0);
        scatter(data.as<T>(), buf.as<T>(), sh.S, sh.R, sh.L, interleave);
        EXPECT_TRUE(same_bits(data.as<T>(), want_data)) << "scatter, interleave " << interleave;
        EXPECT_TRUE(same_bits(buf.as<T>(), want_buf)) << "scatter changed the buffer";
      }
      // The round trip restores the block.
      std::memcpy(data.data(), d0.data(), span * sizeof(T));
      scatter(data.as<T>(), buf.as<T>(), sh.S, sh.R, sh.L, 0);
      EXPECT_TRUE(same_bits(data.as<T>(), d0)) << "gather then scatter";

      // Split: rows of L values of each array, S values apart; the buffer
      // holds the same 2RL values.
      const int32_t S2 = sh.S, L2 = sh.L;
      const size_t sspan = span / 2;
      const BlockModel<T> ms{S2, sh.R, L2, w};
      const std::vector<T> re0 = random_values<T>(sspan, 10u), im0 = random_values<T>(sspan, 11u);
      Arena re(sspan * sizeof(T), offset), im(sspan * sizeof(T), offset == 0 ? 0 : 16 - offset);
      std::memcpy(re.data(), re0.data(), sspan * sizeof(T));
      std::memcpy(im.data(), im0.data(), sspan * sizeof(T));
      std::vector<T> want_split = random_values<T>(buf_n, 12u);
      std::memcpy(buf.data(), want_split.data(), buf_n * sizeof(T));
      ms.gather_split(re0.data(), im0.data(), want_split.data());
      gather_split(re.as<T>(), im.as<T>(), buf.as<T>(), S2, sh.R, L2);
      EXPECT_TRUE(same_bits(buf.as<T>(), want_split)) << "split gather";
      EXPECT_TRUE(same_bits(re.as<T>(), re0) && same_bits(im.as<T>(), im0))
          << "split gather changed the data";
      std::vector<T> want_re = random_values<T>(sspan, 13u), want_im = random_values<T>(sspan, 14u);
      std::memcpy(re.data(), want_re.data(), sspan * sizeof(T));
      std::memcpy(im.data(), want_im.data(), sspan * sizeof(T));
      ms.scatter_split(want_re.data(), want_im.data(), want_split.data());
      scatter_split(re.as<T>(), im.as<T>(), buf.as<T>(), S2, sh.R, L2);
      EXPECT_TRUE(same_bits(re.as<T>(), want_re) && same_bits(im.as<T>(), want_im)) << "split scatter";
      std::memcpy(re.data(), re0.data(), sspan * sizeof(T));
      std::memcpy(im.data(), im0.data(), sspan * sizeof(T));
      scatter_split(re.as<T>(), im.as<T>(), buf.as<T>(), S2, sh.R, L2);
      EXPECT_TRUE(same_bits(re.as<T>(), re0) && same_bits(im.as<T>(), im0)) << "split gather then scatter";

      EXPECT_TRUE(data.canaries_intact() && buf.canaries_intact() && re.canaries_intact() &&
                  im.canaries_intact());
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_P(Pow2Blocks, KernelsMoveStridedBlocksAsTheModelSays) {
  const Level& lv = level();
  const Blocks& k = lv.blocks;
  // The step of the gathers in elements (64 bytes at the SSE levels, 128 at AVX).
  const int step_d = lv.code >= 4 ? 8 : 4, step_s = 2 * step_d;
  {
    SCOPED_TRACE("double");
    check_blocks<double>(k.gather_d, k.scatter_d, k.gather_split_d, k.scatter_split_d, lv.width_d(), step_d);
  }
  {
    SCOPED_TRACE("single");
    check_blocks<float>(k.gather_s, k.scatter_s, k.gather_split_s, k.scatter_split_s, lv.width_s(), step_s);
  }
}

// Worked examples of the interleaving scatter and of the split gather, one
// row of one step.
TEST_P(Pow2Blocks, GroupExamples) {
  const Level& lv = level();
  const Blocks& k = lv.blocks;
  const bool avx = lv.code >= 4;
  alignas(64) double bd[16], dd[16];
  alignas(64) float bs[32], ds[32];
  for (int i = 0; i < 16; ++i) bd[i] = i + 1;
  for (int i = 0; i < 32; ++i) bs[i] = static_cast<float>(i + 1);
  // Complex scatter, interleave 1, one step of the level (4 double or 8 single elements).
  k.scatter_d(dd, bd, 4, 1, 4, 1);
  k.scatter_s(ds, bs, 8, 1, 8, 1);
  const std::vector<double> want_d =
      avx ? std::vector<double>{1, 5, 2, 6, 3, 7, 4, 8} : std::vector<double>{1, 3, 2, 4, 5, 7, 6, 8};
  const std::vector<float> want_s =
      avx ? std::vector<float>{1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16}
          : std::vector<float>{1, 5, 2, 6, 3, 7, 4, 8, 9, 13, 10, 14, 11, 15, 12, 16};
  EXPECT_EQ(std::vector<double>(dd, dd + 8), want_d);
  EXPECT_EQ(std::vector<float>(ds, ds + 16), want_s);
  // Split gather, double, one row: re = 1, 2, 3, 4 and im = 5, 6, 7, 8 at
  // the SSE levels (one step), re = 1 .. 8 and im = 9 .. 16 at AVX.
  const double values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  k.gather_split_d(values, values + (avx ? 8 : 4), bd, 16, 1, avx ? 8 : 4);
  const std::vector<double> want_split =
      avx ? std::vector<double>{1, 2, 3, 4, 9, 10, 11, 12, 5, 6, 7, 8, 13, 14, 15, 16}
          : std::vector<double>{1, 2, 5, 6, 3, 4, 7, 8};
  EXPECT_EQ(std::vector<double>(bd, bd + want_split.size()), want_split);
}

// R = 0 or L = 0: nothing is read or written (every pointer leads straight
// into a guard page).
TEST_P(Pow2Blocks, EmptyBlocksTouchNothing) {
  const Blocks& k = level().blocks;
  test::GuardedBuffer<double> a(0), b(0), c(0);
  double* d1 = a.data();
  double* d2 = b.data();
  double* d3 = c.data();
  float* f1 = reinterpret_cast<float*>(d1);
  float* f2 = reinterpret_cast<float*>(d2);
  float* f3 = reinterpret_cast<float*>(d3);
  struct Shape {
    int32_t R, L;
  };
  for (const Shape sh : {Shape{0, 32}, Shape{4, 0}}) {
    k.gather_d(d1, d2, 64, sh.R, sh.L);
    k.gather_s(f1, f2, 64, sh.R, sh.L);
    k.scatter_d(d1, d2, 64, sh.R, sh.L, 0);
    k.scatter_d(d1, d2, 64, sh.R, sh.L, 1);
    k.scatter_s(f1, f2, 64, sh.R, sh.L, 0);
    k.scatter_s(f1, f2, 64, sh.R, sh.L, 1);
    k.gather_split_d(d1, d2, d3, 64, sh.R, sh.L);
    k.gather_split_s(f1, f2, f3, 64, sh.R, sh.L);
    k.scatter_split_d(d1, d2, d3, 64, sh.R, sh.L);
    k.scatter_split_s(f1, f2, f3, 64, sh.R, sh.L);
  }
}

const int kLevelCodes[] = {
#define PELX_TEST_LEVEL_CODE(code) code,
    PELX_FOR_EACH_LEVEL(PELX_TEST_LEVEL_CODE)
#undef PELX_TEST_LEVEL_CODE
};
INSTANTIATE_TEST_SUITE_P(Levels, Pow2Bitrev, ::testing::ValuesIn(kLevelCodes), level_param_name);
// The block and tile kernels exist at the 128-bit and 256-bit levels only.
INSTANTIATE_TEST_SUITE_P(Levels, Pow2Blocks, ::testing::Values(0, 2, 3, 4, 5), level_param_name);

}  // namespace
}  // namespace pelx
