// The scale and complex-multiply kernels of the SSE levels, bit for bit
// against a scalar loop (each product rounded, then the sum; no fused
// multiply-add) at every element offset from a 16-byte boundary, counts 1 to
// 40 and the counts where the double products start to go past the caches
// (32768 and 32770 pairs of arrays, 21846 for three arrays), and 2^19 for
// the prefetching scales.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/levels.h"

#define PELX_DECLARE_SCALE_KERNELS(code)                                       \
  namespace pelx::l##code {                                                    \
    void pow2_scale_s(float factor, float* p, int32_t len);                    \
    void pow2_scale_d(double factor, double* p, int32_t len);                  \
    void pow2_cmul_s(const float* a, float* b, int32_t n);                     \
    void pow2_cmul_d(const double* a, double* b, int32_t n);                   \
    void pow2_cmul3_s(const float* a, const float* b, float* c, int32_t n);    \
    void pow2_cmul3_d(const double* a, const double* b, double* c, int32_t n); \
  }
PELX_DECLARE_SCALE_KERNELS(0)
PELX_DECLARE_SCALE_KERNELS(2)
PELX_DECLARE_SCALE_KERNELS(3)
#undef PELX_DECLARE_SCALE_KERNELS

namespace pelx::test {
namespace {

template <class T>
struct Calls {
  void (*scale)(T, T*, int32_t);
  void (*cmul)(const T*, T*, int32_t);
  void (*cmul3)(const T*, const T*, T*, int32_t);
};
struct Level {
  int code;
  Calls<double> d;
  Calls<float> s;
};
#define PELX_ROW(code)                                                        \
  Level{code,                                                                 \
        {l##code::pow2_scale_d, l##code::pow2_cmul_d, l##code::pow2_cmul3_d}, \
        {l##code::pow2_scale_s, l##code::pow2_cmul_s, l##code::pow2_cmul3_s}},
const Level kLevels[] = {PELX_ROW(0) PELX_ROW(2) PELX_ROW(3)};
#undef PELX_ROW

class ScaleKernels : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
  }
};

// Ordinary values with an infinity and signed zeros; no NaN payloads, whose
// propagation through a product of two NaNs depends on the operand order.
template <class T>
std::vector<T> values(size_t n, uint32_t seed) {
  std::vector<T> v(n);
  uint32_t x = seed * 747796405u + 2891336453u;
  for (auto& e : v) {
    x = x * 1664525u + 1013904223u;
    e = static_cast<T>(static_cast<int32_t>(x) / 2147483648.0 * 3.7);
  }
  if (n > 3) v[1] = std::numeric_limits<T>::infinity(), v[2] = T(0), v[3] = T(-0.0);
  return v;
}

template <class T>
bool same(const T* a, const T* b, size_t n) {
  return std::memcmp(a, b, n * sizeof(T)) == 0;
}

template <class T>
void products(const Calls<T>& c) {
  constexpr size_t kPer = 16 / sizeof(T);
  std::vector<int32_t> counts;
  for (int32_t n = 1; n <= 40; ++n) counts.push_back(n);
  counts.insert(counts.end(), {21845, 21846, 32768, 32770});
  for (const int32_t n : counts) {
    const size_t reals = 2 * static_cast<size_t>(n), room = reals + 2 * kPer + 8;
    const std::vector<T> a0 = values<T>(room, n), b0 = values<T>(room, n + 1);
    const size_t offsets = n <= 40 ? kPer : 2;  // every element offset; the big counts at 0 and 1
    for (size_t oa = 0; oa < offsets; ++oa)
      for (size_t ob = 0; ob < offsets; ++ob)
        for (size_t oc = 0; oc < offsets; ++oc) {
          std::vector<T> want(room, T(7)), got3(room, T(7));
          for (int32_t k = 0; k < n; ++k) {
            const T ar = a0[oa + 2 * k], ai = a0[oa + 2 * k + 1], br = b0[ob + 2 * k],
                    bi = b0[ob + 2 * k + 1];
            want[oc + 2 * k] = ar * br - ai * bi;
            want[oc + 2 * k + 1] = ar * bi + ai * br;
          }
          c.cmul3(a0.data() + oa, b0.data() + ob, got3.data() + oc, n);
          ASSERT_TRUE(same(got3.data(), want.data(), room)) << "cmul3 n " << n << " " << oa << ob << oc;
          if (oc == 0) {
            std::vector<T> b = b0;
            c.cmul(a0.data() + oa, b.data() + ob, n);
            ASSERT_TRUE(same(b.data() + ob, want.data(), reals)) << "cmul n " << n << " " << oa << ob;
            ASSERT_TRUE(same(b.data(), b0.data(), ob));
            ASSERT_TRUE(same(b.data() + ob + reals, b0.data() + ob + reals, room - ob - reals));
          }
        }
  }
}

template <class T>
void scales(const Calls<T>& c) {
  constexpr size_t kPer = 16 / sizeof(T);
  std::vector<int32_t> counts;
  for (int32_t n = 1; n <= 40; ++n) counts.push_back(n);
  counts.insert(counts.end(), {int32_t{1} << 19, (int32_t{1} << 19) + 9});
  for (const int32_t n : counts) {
    const std::vector<T> v0 = values<T>(static_cast<size_t>(n) + kPer + 4, n);
    for (size_t o = 0; o < kPer; ++o) {
      for (const T f : {T(0.3), T(-2.5), std::numeric_limits<T>::quiet_NaN()}) {
        std::vector<T> v = v0, want = v0;
        for (int32_t k = 0; k < n; ++k) want[o + k] = want[o + k] * f;
        c.scale(f, v.data() + o, n);
        ASSERT_TRUE(same(v.data(), want.data(), v.size())) << "scale n " << n << " offset " << o;
      }
    }
  }
}

TEST_P(ScaleKernels, ProductsDouble) { products(GetParam().d); }
TEST_P(ScaleKernels, ProductsSingle) { products(GetParam().s); }
TEST_P(ScaleKernels, ScaleDouble) { scales(GetParam().d); }
TEST_P(ScaleKernels, ScaleSingle) { scales(GetParam().s); }

INSTANTIATE_TEST_SUITE_P(Levels, ScaleKernels, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& info) {
                           return "L" + std::to_string(info.param.code);
                         });

}  // namespace
}  // namespace pelx::test
