// The real power-of-two passes of every level, called directly with tables
// from the level's own builders: the forward post pass turns the half-length
// spectrum Z of a real sequence into its real spectrum X, the backward pre
// pass turns X back into 2 Z, both checked against the long-double
// reference DFT at the smallest count, around the level's two-part
// threshold and at 2^20, in PERM and CCS positions, in place and between
// separate arrays. The AVX-512 levels' copies are also run side by side:
// they must agree bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/level/levels.h"
#include "tests/support/error_metric.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

#define PELX_DECLARE_REAL_PASSES(code)                                                                     \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                             \
    void pow2_real_post_fwd(double* data, int64_t m, int32_t step, const double* table);                   \
    void pow2_real_post_fwd(float* data, int64_t m, int32_t step, const float* table);                     \
    void pow2_real_pre_bwd(const double* in, double* out, int64_t m, int32_t step, const double* table);   \
    void pow2_real_pre_bwd(const float* in, float* out, int64_t m, int32_t step, const float* table);      \
    double* pow2_build_sine_table(int32_t order, double* dest);                                            \
    float* pow2_build_sine_table(int32_t order, float* dest);                                              \
    void* pow2_build_real_twiddles_fwd(int32_t order, const double* sine, int32_t sine_order, void* dest); \
    void* pow2_build_real_twiddles_bwd(int32_t order, const double* sine, int32_t sine_order, void* dest); \
    void* pow2_build_real_twiddles_fwd(int32_t order, const float* sine, int32_t sine_order, void* dest);  \
    void* pow2_build_real_twiddles_bwd(int32_t order, const float* sine, int32_t sine_order, void* dest);  \
  }
PELX_FOR_EACH_LEVEL(PELX_DECLARE_REAL_PASSES)
#undef PELX_DECLARE_REAL_PASSES

namespace pelx::test {
namespace {

template <class T>
struct Calls {
  void (*post)(T*, int64_t, int32_t, const T*);
  void (*pre)(const T*, T*, int64_t, int32_t, const T*);
  T* (*sine)(int32_t, T*);
  void* (*fwd_table)(int32_t, const T*, int32_t, void*);
  void* (*bwd_table)(int32_t, const T*, int32_t, void*);
};

struct Level {
  int code;
  // First real order (n = 2^order) of the two-part tables; 0 where the
  // level keeps the direct table at every order.
  int32_t two_part_d, two_part_s;
  Calls<double> d;
  Calls<float> s;
  template <class T>
  const Calls<T>& calls() const {
    if constexpr (sizeof(T) == 8) {
      return d;
    } else {
      return s;
    }
  }
  template <class T>
  int32_t two_part() const {
    return sizeof(T) == 8 ? two_part_d : two_part_s;
  }
};

#define PELX_CALLS(code, T)                                                                               \
  Calls<T> {                                                                                              \
    static_cast<void (*)(T*, int64_t, int32_t, const T*)>(l##code::pow2_real_post_fwd),                   \
        static_cast<void (*)(const T*, T*, int64_t, int32_t, const T*)>(l##code::pow2_real_pre_bwd),      \
        static_cast<T* (*)(int32_t, T*)>(l##code::pow2_build_sine_table),                                 \
        static_cast<void* (*)(int32_t, const T*, int32_t, void*)>(l##code::pow2_build_real_twiddles_fwd), \
        static_cast<void* (*)(int32_t, const T*, int32_t, void*)>(l##code::pow2_build_real_twiddles_bwd)  \
  }
#define PELX_LEVEL_ROW(code, d, s) Level{code, d, s, PELX_CALLS(code, double), PELX_CALLS(code, float)},
const Level kLevels[] = {PELX_LEVEL_ROW(0, 17, 19) PELX_LEVEL_ROW(2, 17, 19) PELX_LEVEL_ROW(3, 19, 21)
                             PELX_LEVEL_ROW(4, 17, 19) PELX_LEVEL_ROW(5, 17, 19) PELX_LEVEL_ROW(6, 0, 0)
                                 PELX_LEVEL_ROW(7, 0, 0)};
#undef PELX_LEVEL_ROW
#undef PELX_CALLS

const Level& level_of(int code) {
  for (const Level& l : kLevels)
    if (l.code == code) return l;
  std::abort();
}

int32_t log2_of(int64_t n) {
  int32_t k = 0;
  while ((int64_t{1} << k) < n) ++k;
  return k;
}

// Memory aligned to 64 bytes, freed with free().
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
std::unique_ptr<T, FreeDeleter> aligned(size_t count) {
  const size_t bytes = (count * sizeof(T) + 63) / 64 * 64;
  return std::unique_ptr<T, FreeDeleter>(static_cast<T*>(std::aligned_alloc(64, bytes)));
}

// The forward and backward tables of the real order of N, built the way
// the real specs build them (from a sine table of at least order 10).
template <class T>
struct Tables {
  std::unique_ptr<T, FreeDeleter> sine, fwd, bwd;
  Tables(const Calls<T>& c, int64_t N) {
    const int32_t order = log2_of(2 * N), sine_order = std::max(order, 10);
    sine = aligned<T>((size_t{1} << sine_order) / 4 + 64);
    c.sine(sine_order, sine.get());
    const size_t values = 2 * static_cast<size_t>(N) + 8192;
    fwd = aligned<T>(values);
    bwd = aligned<T>(values);
    c.fwd_table(order, sine.get(), sine_order, fwd.get());
    c.bwd_table(order, sine.get(), sine_order, bwd.get());
  }
};

// A real sequence of length 2N, its half-length spectrum Z (N values) and
// its real spectrum X (bins 0 .. N), from the long-double reference.
struct Spectra {
  std::vector<cld> Z, X;
};
const Spectra& spectra(int64_t N) {
  static std::map<int64_t, Spectra> cache;
  auto it = cache.find(N);
  if (it != cache.end()) return it->second;
  const std::vector<long double> x = random_real(static_cast<size_t>(2 * N), 7 + static_cast<uint64_t>(N));
  std::vector<cld> z(static_cast<size_t>(N)), full(static_cast<size_t>(2 * N));
  for (int64_t j = 0; j < N; ++j) z[j] = cld(x[2 * j], x[2 * j + 1]);
  Spectra s;
  s.Z.resize(static_cast<size_t>(N));
  reference_dft_1d(N, z.data(), s.Z.data(), -1);
  reference_real_forward({2 * N}, x.data(), full.data());
  s.X.assign(full.begin(), full.begin() + N + 1);
  return cache.emplace(N, std::move(s)).first->second;
}

// Guard values around the N (or N + 1) elements a pass may see: element 0,
// CCS element N and everything behind must keep their bits.
constexpr int64_t kTail = 8;

template <class T>
std::vector<std::complex<T>> with_guards(const std::vector<cld>& v, int64_t N) {
  std::vector<std::complex<T>> out(static_cast<size_t>(N + kTail));
  for (int64_t k = 0; k < N + kTail; ++k) {
    out[k] = k < static_cast<int64_t>(v.size()) ? std::complex<T>(T(v[k].real()), T(v[k].imag()))
                                                : std::complex<T>(T(-1000 - k), T(2000 + k));
  }
  return out;
}

template <class T>
bool same_bits(const std::complex<T>& a, const std::complex<T>& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The counts of a level and precision: the smallest the callers pass, the
// largest of the direct table and the first of the two-part table (one
// full step and a middle size at the AVX-512 levels), and 2^20.
template <class T>
std::vector<int64_t> counts(const Level& l) {
  const int32_t t = l.two_part<T>();
  if (t == 0) return {sizeof(T) == 8 ? 16 : 32, sizeof(T) == 8 ? 32 : 64, 4096, int64_t{1} << 20};
  const int64_t T_ = int64_t{1} << (t - 1);
  std::vector<int64_t> c = {16, T_ / 2, T_};
  if (T_ != (int64_t{1} << 20)) c.push_back(int64_t{1} << 20);
  return c;
}

class Pow2RealPasses : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
  }
};

// Forward: X[1 .. N-1] from the reference Z; element 0 and everything from
// element N on untouched; the middle bin conj(Z[N/2]) (exactly at the
// AVX-512 levels, which restore it from the value read first). Then the
// backward caller's element 0 and the pre pass give back 2 Z.
template <class T>
void post_pass(const Level& l) {
  const Calls<T>& c = l.calls<T>();
  for (const int64_t N : counts<T>(l)) {
    SCOPED_TRACE("N = " + std::to_string(N));
    const Spectra& s = spectra(N);
    const Tables<T> t(c, N);
    std::vector<std::complex<T>> data = with_guards<T>(s.Z, N);
    const std::vector<std::complex<T>> before = data;
    c.post(reinterpret_cast<T*>(data.data()), N, 1, t.fwd.get());
    EXPECT_TRUE(same_bits(data[0], before[0]));
    for (int64_t k = N; k < N + kTail; ++k) EXPECT_TRUE(same_bits(data[k], before[k])) << k;
    EXPECT_TRUE(within_bound(data.data() + 1, s.X.data() + 1, static_cast<size_t>(N - 1),
                             static_cast<size_t>(2 * N), 1.0));
    const std::complex<T> mid = std::conj(before[N / 2]);
    if (l.two_part<T>() == 0) {
      EXPECT_TRUE(same_bits(data[N / 2], mid));
    } else {
      EXPECT_NEAR(data[N / 2].real(), mid.real(), 1e-4 * std::abs(mid));
      EXPECT_NEAR(data[N / 2].imag(), mid.imag(), 1e-4 * std::abs(mid));
    }
    // Round trip: element 0 as the forward caller leaves it, then as the
    // backward caller fills it.
    const T a = before[0].real(), b = before[0].imag();
    data[0] = {(a + b) + (a - b), (a + b) - (a - b)};
    c.pre(reinterpret_cast<T*>(data.data()), reinterpret_cast<T*>(data.data()), N, -1, t.bwd.get());
    std::vector<cld> twice(static_cast<size_t>(N));
    for (int64_t k = 0; k < N; ++k) twice[k] = cld(2) * s.Z[k];
    EXPECT_TRUE(
        within_bound(data.data(), twice.data(), static_cast<size_t>(N), static_cast<size_t>(2 * N), 2.0));
  }
}

// Backward: 2 Z[1 .. N-1] from the reference X in PERM and CCS positions,
// in place and into a separate array (the same bits both ways); element 0
// and CCS element N not read (NaN there would show), dst element 0 and
// everything from element N on not written; middle bin 2 conj(X[N/2]).
template <class T>
void pre_pass(const Level& l) {
  const Calls<T>& c = l.calls<T>();
  const T nan = std::numeric_limits<T>::quiet_NaN();
  for (const int64_t N : counts<T>(l)) {
    const Spectra& s = spectra(N);
    const Tables<T> t(c, N);
    std::vector<cld> twice(static_cast<size_t>(N));
    for (int64_t k = 0; k < N; ++k) twice[k] = cld(2) * s.Z[k];
    for (const bool ccs : {false, true}) {
      SCOPED_TRACE("N = " + std::to_string(N) + (ccs ? " CCS" : " PERM"));
      std::vector<std::complex<T>> src = with_guards<T>(s.X, N);
      src[0] = {nan, nan};
      if (ccs) src[N] = {nan, nan};
      std::vector<std::complex<T>> dst = with_guards<T>({}, N), in_place = src;
      const std::vector<std::complex<T>> dst_before = dst, src_before = src;
      c.pre(reinterpret_cast<const T*>(src.data()), reinterpret_cast<T*>(dst.data()), N, -1, t.bwd.get());
      c.pre(reinterpret_cast<const T*>(in_place.data()), reinterpret_cast<T*>(in_place.data()), N, -1,
            t.bwd.get());
      for (int64_t k = 0; k < N + kTail; ++k) EXPECT_TRUE(same_bits(src[k], src_before[k])) << k;
      EXPECT_TRUE(same_bits(dst[0], dst_before[0]));
      for (int64_t k = N; k < N + kTail; ++k) {
        EXPECT_TRUE(same_bits(dst[k], dst_before[k])) << k;
        EXPECT_TRUE(same_bits(in_place[k], src_before[k])) << k;
      }
      for (int64_t k = 1; k < N; ++k) ASSERT_TRUE(same_bits(dst[k], in_place[k])) << k;
      EXPECT_TRUE(within_bound(dst.data() + 1, twice.data() + 1, static_cast<size_t>(N - 1),
                               static_cast<size_t>(2 * N), 1.0));
      const std::complex<T> mid = T(2) * std::conj(src_before[N / 2]);
      if (l.two_part<T>() == 0) {
        EXPECT_TRUE(same_bits(dst[N / 2], mid));
      } else {
        EXPECT_NEAR(dst[N / 2].real(), mid.real(), 1e-4 * std::abs(mid));
        EXPECT_NEAR(dst[N / 2].imag(), mid.imag(), 1e-4 * std::abs(mid));
      }
    }
  }
}

// A count of zero or less writes nothing.
template <class T>
void empty_counts(const Level& l) {
  const Calls<T>& c = l.calls<T>();
  const Tables<T> t(c, 16);
  std::vector<std::complex<T>> data = with_guards<T>({}, 16);
  const std::vector<std::complex<T>> before = data;
  for (const int64_t N : {int64_t{0}, int64_t{-16}}) {
    c.post(reinterpret_cast<T*>(data.data()), N, 1, t.fwd.get());
    c.pre(reinterpret_cast<const T*>(before.data()), reinterpret_cast<T*>(data.data()), N, -1, t.bwd.get());
  }
  for (size_t k = 0; k < data.size(); ++k) EXPECT_TRUE(same_bits(data[k], before[k])) << k;
}

TEST_P(Pow2RealPasses, PostDouble) { post_pass<double>(GetParam()); }
TEST_P(Pow2RealPasses, PostSingle) { post_pass<float>(GetParam()); }
TEST_P(Pow2RealPasses, PreDouble) { pre_pass<double>(GetParam()); }
TEST_P(Pow2RealPasses, PreSingle) { pre_pass<float>(GetParam()); }
TEST_P(Pow2RealPasses, EmptyCounts) {
  empty_counts<double>(GetParam());
  empty_counts<float>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Levels, Pow2RealPasses, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& info) {
                           return "L" + std::to_string(info.param.code);
                         });

// The server and many-core AVX-512 copies: the same bits for the same
// input, half step, one full step and many.
template <class T>
void wide_copies_agree() {
  const Level &l6 = level_of(6), &l7 = level_of(7);
  for (const int64_t N : counts<T>(l7)) {
    SCOPED_TRACE("N = " + std::to_string(N));
    const Spectra& s = spectra(N);
    const Tables<T> t6(l6.calls<T>(), N), t7(l7.calls<T>(), N);
    ASSERT_EQ(std::memcmp(t6.fwd.get(), t7.fwd.get(), static_cast<size_t>(N) * sizeof(T)), 0);
    ASSERT_EQ(std::memcmp(t6.bwd.get(), t7.bwd.get(), static_cast<size_t>(N) * sizeof(T)), 0);
    std::vector<std::complex<T>> a = with_guards<T>(s.Z, N), b = a;
    l6.calls<T>().post(reinterpret_cast<T*>(a.data()), N, 1, t6.fwd.get());
    l7.calls<T>().post(reinterpret_cast<T*>(b.data()), N, 1, t7.fwd.get());
    for (int64_t k = 0; k < N + kTail; ++k) ASSERT_TRUE(same_bits(a[k], b[k])) << "post " << k;
    const std::vector<std::complex<T>> x = with_guards<T>(s.X, N);
    l6.calls<T>().pre(reinterpret_cast<const T*>(x.data()), reinterpret_cast<T*>(a.data()), N, -1,
                      t6.bwd.get());
    l7.calls<T>().pre(reinterpret_cast<const T*>(x.data()), reinterpret_cast<T*>(b.data()), N, -1,
                      t7.bwd.get());
    for (int64_t k = 0; k < N + kTail; ++k) ASSERT_TRUE(same_bits(a[k], b[k])) << "pre " << k;
  }
}

TEST(Pow2RealPassesWide, ManyCoreAndServerAgree_L7) {
  if (!host_supports_level(6) || !host_supports_level(7)) GTEST_SKIP() << "host cannot run levels 6 and 7";
  wide_copies_agree<double>();
  wide_copies_agree<float>();
}

}  // namespace
}  // namespace pelx::test
