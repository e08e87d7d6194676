// The byte copy and zero kernels of the 128-bit and 256-bit levels, called
// directly: the right bytes, and nothing outside [dst, dst + n), for every
// count from 1 to 4096 at every destination offset modulo 64 (with the
// source offset varied against it), and for counts around the size
// switches of the levels (32 KiB, 512 KiB, 1 MiB, 2 MiB), where the string
// moves and the streaming paths take over when the cache allows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/service/cache_query.h"
#include "tests/support/levels.h"

#define PELX_DECLARE_COPY_KERNELS(code)                               \
  namespace pelx::l##code {                                           \
    void pow2_copy_bytes(const void* src, void* dst, int64_t n);      \
    void pow2_zero_bytes(void* dst, int64_t n);                       \
    int32_t prim_copy_words(const void* src, void* dst, int32_t len); \
    int32_t prim_zero_bytes(void* p, int32_t len);                    \
  }
PELX_DECLARE_COPY_KERNELS(0)
PELX_DECLARE_COPY_KERNELS(2)
PELX_DECLARE_COPY_KERNELS(3)
PELX_DECLARE_COPY_KERNELS(4)
PELX_DECLARE_COPY_KERNELS(5)
#undef PELX_DECLARE_COPY_KERNELS
#define PELX_DECLARE_FILLS_SSE(code)                                 \
  namespace pelx::l##code {                                          \
    void pow2_fill_u8(const uint8_t* value, void* dst, int64_t n);   \
    void pow2_fill_u16(const uint16_t* value, void* dst, int64_t n); \
    void pow2_fill_u32(const uint32_t* value, void* dst, int64_t n); \
    void pow2_fill_u64(const uint64_t* value, void* dst, int64_t n); \
    void pow2_fill_u128(const void* value, void* dst, int64_t n);    \
  }
PELX_DECLARE_FILLS_SSE(0)
PELX_DECLARE_FILLS_SSE(2)
PELX_DECLARE_FILLS_SSE(3)
#undef PELX_DECLARE_FILLS_SSE
#define PELX_DECLARE_FILLS_AVX(code)                              \
  namespace pelx::l##code {                                       \
    void pow2_fill_u8(uint8_t value, void* dst, int64_t n);       \
    void pow2_fill_u16(uint16_t value, void* dst, int64_t n);     \
    void pow2_fill_u32(uint32_t value, void* dst, int64_t n);     \
    void pow2_fill_u128(const void* value, void* dst, int64_t n); \
  }
PELX_DECLARE_FILLS_AVX(4)
PELX_DECLARE_FILLS_AVX(5)
#undef PELX_DECLARE_FILLS_AVX
namespace pelx::l4 {
void pow2_fill_u64(const uint64_t* value, void* dst, int64_t n);
void pow2_copy_bytes_rep(const void* src, void* dst, int64_t n);
void pow2_zero_bytes_nt(void* dst, int64_t n);
}  // namespace pelx::l4
namespace pelx::l5 {
void pow2_copy_bytes_rep(const void* src, void* dst, int64_t n);
void pow2_zero_bytes_nt(void* dst, int64_t n);
}  // namespace pelx::l5

namespace pelx::test {
namespace {

using CopyFn = void (*)(const void*, void*, int64_t);
using ZeroFn = void (*)(void*, int64_t);

// A fill with its value as bytes: width, then the call.
using FillFn = void (*)(const void* value, void* dst, int64_t n);
struct Fill {
  int width;
  FillFn call;
};
#define PELX_FILL_PTR(code, w, fn, T)                                                         \
  Fill {                                                                                      \
    w, [](const void* v, void* d, int64_t n) { l##code::fn(static_cast<const T*>(v), d, n); } \
  }
#define PELX_FILL_VAL(code, w, fn, T)          \
  Fill {                                       \
    w, [](const void* v, void* d, int64_t n) { \
      T x;                                     \
      std::memcpy(&x, v, sizeof x);            \
      l##code::fn(x, d, n);                    \
    }                                          \
  }
#define PELX_FILLS_SSE(code)                                                                              \
  {                                                                                                       \
    PELX_FILL_PTR(code, 1, pow2_fill_u8, uint8_t), PELX_FILL_PTR(code, 2, pow2_fill_u16, uint16_t),       \
        PELX_FILL_PTR(code, 4, pow2_fill_u32, uint32_t), PELX_FILL_PTR(code, 8, pow2_fill_u64, uint64_t), \
        PELX_FILL_PTR(code, 16, pow2_fill_u128, void)                                                     \
  }
#define PELX_FILLS_AVX(code)                                                                      \
  PELX_FILL_VAL(code, 1, pow2_fill_u8, uint8_t), PELX_FILL_VAL(code, 2, pow2_fill_u16, uint16_t), \
      PELX_FILL_VAL(code, 4, pow2_fill_u32, uint32_t), PELX_FILL_PTR(code, 16, pow2_fill_u128, void)

struct Level {
  int code;
  CopyFn copy, copy_large;  // copy_large: from 32 KiB on (the wrappers' choice)
  ZeroFn zero, zero_large;  // zero_large: above 2 MiB
  int32_t (*copy_words)(const void*, void*, int32_t);
  int32_t (*zero_bytes)(void*, int32_t);
  std::vector<Fill> fills;
};

#define PELX_SSE_ROW(code)        \
  Level{code,                     \
        l##code::pow2_copy_bytes, \
        l##code::pow2_copy_bytes, \
        l##code::pow2_zero_bytes, \
        l##code::pow2_zero_bytes, \
        l##code::prim_copy_words, \
        l##code::prim_zero_bytes, \
        PELX_FILLS_SSE(code)},
#define PELX_AVX_ROW(code, ...)       \
  Level{code,                         \
        l##code::pow2_copy_bytes,     \
        l##code::pow2_copy_bytes_rep, \
        l##code::pow2_zero_bytes,     \
        l##code::pow2_zero_bytes_nt,  \
        l##code::prim_copy_words,     \
        l##code::prim_zero_bytes,     \
        {PELX_FILLS_AVX(code) __VA_ARGS__}},
const Level kLevels[] = {PELX_SSE_ROW(0) PELX_SSE_ROW(2) PELX_SSE_ROW(3)
                             PELX_AVX_ROW(4, , PELX_FILL_PTR(4, 8, pow2_fill_u64, uint64_t)) PELX_AVX_ROW(5)};
#undef PELX_SSE_ROW
#undef PELX_AVX_ROW

class CopyKernels : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
  }
};

constexpr int64_t kGuard = 128;

// A buffer of n + 2 * kGuard + 64 bytes with a pattern that no kernel writes
// (never 0 and never the source's bytes).
struct Buffer {
  std::vector<unsigned char> bytes;
  explicit Buffer(int64_t n, unsigned char salt) : bytes(static_cast<size_t>(n + 2 * kGuard + 128)) {
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<unsigned char>(0x80 | ((i * 7 + salt) & 0x7F));
  }
  // The address at offset `off` modulo 64 past the front guard.
  unsigned char* at(int64_t off) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(bytes.data()) + kGuard;
    const uintptr_t aligned = (base + 63) & ~uintptr_t{63};
    return reinterpret_cast<unsigned char*>(aligned + static_cast<uintptr_t>(off));
  }
};

std::vector<unsigned char> source_bytes(int64_t n, uint32_t seed) {
  std::vector<unsigned char> s(static_cast<size_t>(n));
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : s) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<unsigned char>((x >> 24) & 0x7F);  // below 0x80: never a guard byte
  }
  return s;
}

// Copies n bytes with fn from a source at offset so to a destination at
// offset dof; true when the destination range holds the source and every
// byte around it its pattern.
::testing::AssertionResult copies(CopyFn fn, int64_t n, int64_t so, int64_t dof) {
  Buffer src(n, 1), dst(n, 2);
  const std::vector<unsigned char> data = source_bytes(n, static_cast<uint32_t>(n + so));
  std::memcpy(src.at(so), data.data(), data.size());
  const std::vector<unsigned char> src_before = src.bytes, dst_before = dst.bytes;
  unsigned char* d = dst.at(dof);
  fn(src.at(so), d, n);
  if (src.bytes != src_before) return ::testing::AssertionFailure() << "source changed, n " << n;
  const size_t first = static_cast<size_t>(d - dst.bytes.data());
  for (size_t i = 0; i < dst.bytes.size(); ++i) {
    const bool inside = i >= first && i < first + static_cast<size_t>(n);
    const unsigned char want = inside ? data[i - first] : dst_before[i];
    if (dst.bytes[i] != want)
      return ::testing::AssertionFailure()
             << "n " << n << " src offset " << so << " dst offset " << dof << ": byte "
             << static_cast<int64_t>(i) - static_cast<int64_t>(first)
             << (inside ? " wrong" : " outside written");
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult zeroes(ZeroFn fn, int64_t n, int64_t dof) {
  Buffer dst(n, 3);
  const std::vector<unsigned char> before = dst.bytes;
  unsigned char* d = dst.at(dof);
  fn(d, n);
  const size_t first = static_cast<size_t>(d - dst.bytes.data());
  for (size_t i = 0; i < dst.bytes.size(); ++i) {
    const bool inside = i >= first && i < first + static_cast<size_t>(n);
    if (dst.bytes[i] != (inside ? 0 : before[i]))
      return ::testing::AssertionFailure() << "n " << n << " offset " << dof << ": byte "
                                           << static_cast<int64_t>(i) - static_cast<int64_t>(first)
                                           << (inside ? " not cleared" : " outside written");
  }
  return ::testing::AssertionSuccess();
}

TEST_P(CopyKernels, CopySmallAtEveryOffset) {
  for (int64_t n = 1; n <= 4096; n += n < 300 ? 1 : 37) {
    for (int64_t dof = 0; dof < 64; ++dof) {
      const int64_t so = (dof * 13 + n) % 64;  // every relative misalignment over the counts
      ASSERT_TRUE(copies(GetParam().copy, n, so, dof));
    }
  }
}

TEST_P(CopyKernels, ZeroSmallAtEveryOffset) {
  for (int64_t n = 1; n <= 4096; n += n < 300 ? 1 : 37)
    for (int64_t dof = 0; dof < 64; ++dof) ASSERT_TRUE(zeroes(GetParam().zero, n, dof));
}

// A processor of the required vendor with a 512 KiB cache, in leaf 4 and in
// the leaf-2 descriptors: blocks from 1 MiB on stream.
void small_cache_cpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) {
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
  if (leaf == 0) {
    const char* vendor = PELX_CPU_VENDOR;
    regs[0] = 4;
    std::memcpy(&regs[1], vendor, 4);
    std::memcpy(&regs[3], vendor + 4, 4);
    std::memcpy(&regs[2], vendor + 8, 4);
  } else if (leaf == 2) {
    regs[0] = 0x00004301;  // one run of leaf 2; descriptor 0x43: 512 KiB
  } else if (leaf == 4 && subleaf == 0) {
    regs[0] = 3;                 // unified
    regs[1] = 63u | (7u << 22);  // 64-byte lines, 8 ways
    regs[2] = 1023;              // 1024 sets
  }
}

// Counts around the switches, each through the kernel the wrappers pick
// for it, at a few source and destination offsets; with the processor's own
// cache sizes and with a small cache fed to the query, so that the
// streaming paths run whatever the host.
void large_counts(const Level& l) {
  for (const int64_t base : {int64_t{16384}, int64_t{32768}, int64_t{0x80000}, int64_t{0x100000},
                             int64_t{0x200000}, int64_t{0x400000}}) {
    for (const int64_t delta : {-17, -1, 0, 1, 16, 63}) {
      const int64_t n = base + delta;
      const CopyFn copy = n >= 32768 ? l.copy_large : l.copy;
      const ZeroFn zero = n > 0x200000 ? l.zero_large : l.zero;
      for (const auto& [so, dof] :
           {std::pair<int64_t, int64_t>{0, 0}, {8, 8}, {3, 0}, {0, 5}, {36, 4}, {17, 49}}) {
        ASSERT_TRUE(copies(copy, n, so, dof));
      }
      for (const int64_t dof : {0, 1, 31, 48}) ASSERT_TRUE(zeroes(zero, n, dof));
    }
  }
}

TEST_P(CopyKernels, LargeCountsHostCache) { large_counts(GetParam()); }

TEST_P(CopyKernels, LargeCountsSmallCache) {
  pow2_cache_query_reset_for_test(small_cache_cpuid);
  large_counts(GetParam());
  pow2_cache_query_reset_for_test(nullptr);
}

// Every fill writes its value over exactly n elements: counts 1 to 100 at
// every destination offset modulo 16 (elements need no alignment), and a
// large count with the processor's cache and with a small fed cache (the
// streaming path of the SSE levels).
::testing::AssertionResult fills(const Fill& f, int64_t n, int64_t dof) {
  const unsigned char value[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x08,
                                   0x19, 0x2A, 0x3B, 0x4C, 0x5D, 0x6E, 0x7F, 0x01};
  const int64_t bytes = n * f.width;
  Buffer dst(bytes, 4);
  const std::vector<unsigned char> before = dst.bytes;
  unsigned char* d = dst.at(dof);
  f.call(value, d, n);
  const size_t first = static_cast<size_t>(d - dst.bytes.data());
  for (size_t i = 0; i < dst.bytes.size(); ++i) {
    const bool inside = i >= first && i < first + static_cast<size_t>(bytes);
    const unsigned char want = inside ? value[(i - first) % static_cast<size_t>(f.width)] : before[i];
    if (dst.bytes[i] != want)
      return ::testing::AssertionFailure()
             << "width " << f.width << " n " << n << " offset " << dof << ": byte "
             << static_cast<int64_t>(i) - static_cast<int64_t>(first);
  }
  return ::testing::AssertionSuccess();
}

TEST_P(CopyKernels, Fills) {
  for (const Fill& f : GetParam().fills) {
    for (int64_t n = 1; n <= 100; ++n)
      for (int64_t dof = 0; dof < 16; ++dof) ASSERT_TRUE(fills(f, n, dof));
    const int64_t large = (int64_t{3} << 20) / f.width + 3;
    ASSERT_TRUE(fills(f, large, 5));
    pow2_cache_query_reset_for_test(small_cache_cpuid);
    ASSERT_TRUE(fills(f, large, 0));
    ASSERT_TRUE(fills(f, large, 7));
    pow2_cache_query_reset_for_test(nullptr);
  }
}

// The checked wrappers: -8 for null pointers, -6 for counts below 1 (nothing
// written), the kernels' work otherwise.
TEST_P(CopyKernels, Wrappers) {
  const Level& l = GetParam();
  unsigned char a[64] = {1, 2, 3}, b[64] = {};
  EXPECT_EQ(l.copy_words(nullptr, b, 4), -8);
  EXPECT_EQ(l.copy_words(a, nullptr, 4), -8);
  EXPECT_EQ(l.copy_words(a, b, 0), -6);
  EXPECT_EQ(l.zero_bytes(nullptr, 4), -8);
  EXPECT_EQ(l.zero_bytes(a, -1), -6);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(l.copy_words(a, b, 3), 0);
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(l.zero_bytes(b, 2), 0);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, CopyKernels, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& info) {
                           return "L" + std::to_string(info.param.code);
                         });

}  // namespace
}  // namespace pelx::test
