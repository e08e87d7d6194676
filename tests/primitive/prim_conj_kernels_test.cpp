// The conjugate, flip and merge kernels of the 128-bit and 256-bit levels
// against a scalar loop, at every source and destination byte offset 0-15
// and counts around the step sizes, with signed zeros, infinities and NaN
// payloads (floating point) and every 16-bit integer; and the checked
// conjugate front end at every level.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/level/levels.h"
#include "tests/support/levels.h"

#define PELX_DECLARE_CONJ_FRONT(code)                                 \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                        \
    int32_t prim_conj_c(const double* src, double* dst, int32_t len); \
    int32_t prim_conj_c(const float* src, float* dst, int32_t len);   \
  }
PELX_FOR_EACH_LEVEL(PELX_DECLARE_CONJ_FRONT)
#undef PELX_DECLARE_CONJ_FRONT

#define PELX_DECLARE_CONJ_KERNELS(code)                                                         \
  namespace pelx::l##code {                                                                     \
    void pow2_conj_inplace_c_d(double* p, uint32_t n);                                          \
    void pow2_conj_copy_c_d(const double* src, double* dst, uint32_t n);                        \
    void pow2_conj_inplace_c_s(float* p, uint32_t n);                                           \
    void pow2_conj_copy_c_s(const float* src, float* dst, uint32_t n);                          \
    void pow2_conj_inplace_c_i16(int16_t* p, uint32_t n);                                       \
    void pow2_conj_copy_c_i16(const int16_t* src, int16_t* dst, uint32_t n);                    \
    void pow2_copy_conj_flip_c_i16(const int16_t* src, int16_t* dst, int16_t* rev, uint32_t n); \
    void pow2_conj_flip_c_d(const double* src, double* dst, uint32_t n);                        \
    void pow2_conj_flip_c_s(const float* src, float* dst, uint32_t n);                          \
    void pow2_conj_flip_c_i16(const int16_t* src, int16_t* dst, uint32_t n);                    \
    void pow2_interleave_c_d(const double* re, const double* im, double* dst, uint32_t n);      \
    void pow2_deinterleave_c_d(const double* src, double* re, double* im, uint32_t n);          \
    void pow2_conj_copy_x8_c_d(const double* src, double* dst, uint32_t n);                     \
    void pow2_conj_inplace_xor_c_d(double* p, uint32_t n);                                      \
  }
PELX_DECLARE_CONJ_KERNELS(0)
PELX_DECLARE_CONJ_KERNELS(2)
PELX_DECLARE_CONJ_KERNELS(3)
PELX_DECLARE_CONJ_KERNELS(4)
PELX_DECLARE_CONJ_KERNELS(5)
#undef PELX_DECLARE_CONJ_KERNELS

namespace pelx::test {
namespace {

// A kernel on raw bytes. kind 0: dst[k] = conj(src[k]); 1: in place on dst;
// 2: dst[k] = conj(src[n-1-k]); 3: dst[k] = src[k] and rev (the bytes right
// behind dst's n elements) [n-1-k] = conj(src[k]).
using Call = void (*)(const void* src, void* dst, uint32_t n);
struct Kernel {
  const char* name;
  int width;  // element bytes: 16 (double), 8 (single), 4 (int16)
  int kind;
  Call call;
};

#define PELX_KERNEL(code, fn, T, w, kind, ...)                                              \
  Kernel {                                                                                  \
#fn, w, kind, [](const void* s, void* d, uint32_t n) { (void)s; l##code::fn(__VA_ARGS__); } \
  }
#define PELX_S(T) static_cast<const T*>(s)
#define PELX_D(T) static_cast<T*>(d)
#define PELX_KERNELS(code)                                                                            \
  {                                                                                                   \
    PELX_KERNEL(code, pow2_conj_inplace_c_d, double, 16, 1, PELX_D(double), n),                       \
        PELX_KERNEL(code, pow2_conj_copy_c_d, double, 16, 0, PELX_S(double), PELX_D(double), n),      \
        PELX_KERNEL(code, pow2_conj_inplace_c_s, float, 8, 1, PELX_D(float), n),                      \
        PELX_KERNEL(code, pow2_conj_copy_c_s, float, 8, 0, PELX_S(float), PELX_D(float), n),          \
        PELX_KERNEL(code, pow2_conj_inplace_c_i16, int16_t, 4, 1, PELX_D(int16_t), n),                \
        PELX_KERNEL(code, pow2_conj_copy_c_i16, int16_t, 4, 0, PELX_S(int16_t), PELX_D(int16_t), n),  \
        PELX_KERNEL(code, pow2_copy_conj_flip_c_i16, int16_t, 4, 3, PELX_S(int16_t), PELX_D(int16_t), \
                    PELX_D(int16_t) + 2 * n, n),                                                      \
        PELX_KERNEL(code, pow2_conj_flip_c_d, double, 16, 2, PELX_S(double), PELX_D(double), n),      \
        PELX_KERNEL(code, pow2_conj_flip_c_s, float, 8, 2, PELX_S(float), PELX_D(float), n),          \
        PELX_KERNEL(code, pow2_conj_flip_c_i16, int16_t, 4, 2, PELX_S(int16_t), PELX_D(int16_t), n)
#define PELX_KERNELS_SSE42(code)                                                              \
  PELX_KERNEL(code, pow2_conj_copy_x8_c_d, double, 16, 0, PELX_S(double), PELX_D(double), n), \
      PELX_KERNEL(code, pow2_conj_inplace_xor_c_d, double, 16, 1, PELX_D(double), n)

using Merge = void (*)(const double*, const double*, double*, uint32_t);
using Split = void (*)(const double*, double*, double*, uint32_t);

struct Level {
  int code;
  int32_t (*front_d)(const double*, double*, int32_t);
  int32_t (*front_s)(const float*, float*, int32_t);
  std::vector<Kernel> kernels;  // none at the AVX-512 levels
  Merge interleave;             // SSE4.2 and up
  Split deinterleave;
};

#define PELX_FRONTS(code)                                                          \
  static_cast<int32_t (*)(const double*, double*, int32_t)>(l##code::prim_conj_c), \
      static_cast<int32_t (*)(const float*, float*, int32_t)>(l##code::prim_conj_c)
const Level kLevels[] = {{0, PELX_FRONTS(0), PELX_KERNELS(0)}, nullptr, nullptr},
            {2, PELX_FRONTS(2), PELX_KERNELS(2)}, nullptr, nullptr
}
, {3, PELX_FRONTS(3), PELX_KERNELS(3), PELX_KERNELS_SSE42(3)}, l3::pow2_interleave_c_d,
    l3::pow2_deinterleave_c_d
}
, {4, PELX_FRONTS(4), PELX_KERNELS(4), PELX_KERNELS_SSE42(4)}, l4::pow2_interleave_c_d,
    l4::pow2_deinterleave_c_d
}
, {5, PELX_FRONTS(5), PELX_KERNELS(5), PELX_KERNELS_SSE42(5)}, l5::pow2_interleave_c_d,
    l5::pow2_deinterleave_c_d
}
, {6, PELX_FRONTS(6), {}, nullptr, nullptr}, {7, PELX_FRONTS(7), {}, nullptr, nullptr},
}
;

std::string level_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

class ConjLevels : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
  }
};
using ConjKernels = ConjLevels;

// Element values that catch faults: signed zeros, infinities, NaNs with
// payloads of both signs, ordinary values; every int16 over the elements.
std::vector<unsigned char> element_bytes(int width, uint32_t n, uint32_t salt) {
  std::vector<unsigned char> out(static_cast<size_t>(width) * n);
  for (uint32_t k = 0; k < n; ++k) {
    unsigned char* e = out.data() + static_cast<size_t>(width) * k;
    const uint32_t i = k + salt;
    if (width == 16) {
      const uint64_t pick[] = {0,
                               0x8000000000000000ull,
                               0x7FF0000000000000ull,
                               0xFFF0000000000000ull,
                               0x7FF8000000001234ull,
                               0xFFF4000000000001ull,
                               0x3FF0000000000000ull + i,
                               0xC000000000000000ull + 77 * i};
      const uint64_t re = pick[(i * 5 + 3) % 8], im = pick[i % 8];
      memcpy(e, &re, 8);
      memcpy(e + 8, &im, 8);
    } else if (width == 8) {
      const uint32_t pick[] = {0,           0x80000000u, 0x7F800000u,     0xFF800000u,
                               0x7FC01234u, 0xFFA00001u, 0x3F800000u + i, 0xC0000000u + 77 * i};
      const uint32_t re = pick[(i * 5 + 3) % 8], im = pick[i % 8];
      memcpy(e, &re, 4);
      memcpy(e + 4, &im, 4);
    } else {
      const int16_t re = static_cast<int16_t>(-32768 + (i * 2 + 1) % 65536),
                    im = static_cast<int16_t>(-32768 + i % 65536);
      memcpy(e, &re, 2);
      memcpy(e + 2, &im, 2);
    }
  }
  return out;
}

// conj of one element's bytes, the scalar reference.
void conj_element(int width, const unsigned char* s, unsigned char* d) {
  memmove(d, s, static_cast<size_t>(width));
  if (width == 4) {
    int16_t im;
    memcpy(&im, d + 2, 2);
    im = im == INT16_MIN ? INT16_MAX : static_cast<int16_t>(-im);
    memcpy(d + 2, &im, 2);
  } else {
    d[width - 1] ^= 0x80;
  }
}

constexpr size_t kPad = 64;

// Runs the kernel at source offset so and destination offset dof; true when
// the destination holds the scalar loop's bytes and nothing around it moved.
::testing::AssertionResult matches(const Kernel& k, uint32_t n, size_t so, size_t dof, uint32_t salt) {
  const size_t w = static_cast<size_t>(k.width), bytes = w * n, out_bytes = k.kind == 3 ? 2 * bytes : bytes;
  const std::vector<unsigned char> data = element_bytes(k.width, n, salt);
  std::vector<unsigned char> src(bytes + 2 * kPad, 0xA5), dst(out_bytes + 2 * kPad, 0x5A);
  memcpy(src.data() + kPad + so, data.data(), bytes);
  if (k.kind == 1) memcpy(dst.data() + kPad + dof, data.data(), bytes);
  std::vector<unsigned char> want = dst;
  unsigned char* wd = want.data() + kPad + dof;
  for (uint32_t e = 0; e < n; ++e) {
    const unsigned char* from = data.data() + w * (k.kind == 2 ? n - 1 - e : e);
    if (k.kind == 3) {
      memcpy(wd + w * e, from, w);
      conj_element(k.width, from, wd + bytes + w * (n - 1 - e));
    } else {
      conj_element(k.width, from, wd + w * e);
    }
  }
  k.call(src.data() + kPad + so, dst.data() + kPad + dof, n);
  for (size_t i = 0; i < dst.size(); ++i)
    if (dst[i] != want[i])
      return ::testing::AssertionFailure()
             << k.name << " n " << n << " src offset " << so << " dst offset " << dof << ": byte "
             << static_cast<long>(i) - static_cast<long>(kPad + dof);
  return ::testing::AssertionSuccess();
}

TEST_P(ConjKernels, AgainstScalarLoop) {
  for (const Kernel& k : GetParam().kernels) {
    for (const uint32_t n : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 33u})
      for (size_t so = 0; so < 16; ++so)
        for (size_t dof = 0; dof < 16; ++dof)
          ASSERT_TRUE(matches(k, n, so, dof, static_cast<uint32_t>(so + n)));
    // Every 16-bit value (-32768 to 32767) as an imaginary part, in one call.
    if (k.width == 4) {
      ASSERT_TRUE(matches(k, 65536, 2, 6, 0));
      ASSERT_TRUE(matches(k, 65536, 0, 0, 0));
    }
  }
}

// In place twice restores the floating-point input bit for bit.
TEST_P(ConjKernels, InPlaceTwiceRestores) {
  for (const Kernel& k : GetParam().kernels) {
    if (k.kind != 1 || k.width == 4) continue;
    std::vector<unsigned char> data = element_bytes(k.width, 37, 5), before = data;
    k.call(nullptr, data.data() + 0, 37);
    k.call(nullptr, data.data() + 0, 37);
    EXPECT_EQ(data, before) << k.name;
  }
}

using MergeKernels = ConjLevels;

TEST_P(MergeKernels, InterleaveAndDeinterleave) {
  const Level& l = GetParam();
  for (const uint32_t n : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 17u}) {
    std::vector<double> re(n + 2), im(n + 2), c(2 * n + 4, -1.0), r2(n + 2, -2.0), i2(n + 2, -3.0);
    for (uint32_t k = 0; k < n + 2; ++k) re[k] = k + 0.25, im[k] = -(k + 0.5);
    l.interleave(re.data() + 1, im.data() + 1, c.data() + 1, n);
    EXPECT_EQ(c[0], -1.0);
    EXPECT_EQ(c[2 * n + 1], -1.0);
    for (uint32_t k = 0; k < n; ++k) ASSERT_TRUE(c[1 + 2 * k] == re[1 + k] && c[2 + 2 * k] == im[1 + k]) << n;
    l.deinterleave(c.data() + 1, r2.data() + 1, i2.data() + 1, n);
    EXPECT_EQ(r2[0], -2.0);
    EXPECT_EQ(i2[n + 1], -3.0);
    for (uint32_t k = 0; k < n; ++k) ASSERT_TRUE(r2[1 + k] == re[1 + k] && i2[1 + k] == im[1 + k]) << n;
  }
  double untouched = 9.0;
  l.deinterleave(nullptr, &untouched, &untouched, 0);
  EXPECT_EQ(untouched, 9.0);
}

// The checked front end: -8 for a null pointer (before the count), -6 for a
// count below 1, nothing written then; the conjugate bit for bit otherwise.
TEST_P(ConjLevels, FrontEnd) {
  const Level& l = GetParam();
  double d[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, out[12] = {};
  EXPECT_EQ(l.front_d(d, nullptr, 5), -8);
  EXPECT_EQ(l.front_d(nullptr, out, 0), -8);
  EXPECT_EQ(l.front_d(d, out, 0), -6);
  EXPECT_EQ(l.front_s(nullptr, nullptr, -1), -8);
  for (double v : out) EXPECT_EQ(v, 0.0);
  for (const uint32_t n : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 17u}) {
    for (const int width : {16, 8}) {
      const std::vector<unsigned char> data = element_bytes(width, n, n);
      std::vector<unsigned char> got(data.size() + 16, 0x33), want = got;
      for (uint32_t e = 0; e < n; ++e) conj_element(width, data.data() + width * e, want.data() + width * e);
      std::vector<double> src(data.size() / 8 + 1);
      memcpy(src.data(), data.data(), data.size());
      std::vector<double> dst(got.size() / 8);
      memcpy(dst.data(), got.data(), got.size());
      const int32_t rc = width == 16
                             ? l.front_d(src.data(), dst.data(), static_cast<int32_t>(n))
                             : l.front_s(reinterpret_cast<const float*>(src.data()),
                                         reinterpret_cast<float*>(dst.data()), static_cast<int32_t>(n));
      EXPECT_EQ(rc, 0);
      memcpy(got.data(), dst.data(), got.size());
      EXPECT_EQ(got, want) << "n " << n << " width " << width;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ConjLevels, ::testing::ValuesIn(kLevels), level_name);
INSTANTIATE_TEST_SUITE_P(Levels, ConjKernels,
                         ::testing::ValuesIn(levels_where(kLevels,
                                                          [](const Level& l) { return !l.kernels.empty(); })),
                         level_name);
INSTANTIATE_TEST_SUITE_P(
    Levels, MergeKernels,
    ::testing::ValuesIn(levels_where(kLevels, [](const Level& l) { return l.interleave != nullptr; })),
    level_name);

}  // namespace
}  // namespace pelx::test
