// White-box tests of the generic-radix kernels of the mixed-radix engine
// (first pass, twiddle pass, split first and split last pass, both
// directions and precisions) and of the QuadSplitBlock conversion, called
// directly at every level: each path (double interleaved and PairSplitBlock,
// single interleaved and QuadSplitBlock, the AVX-512 scalar and matrix code)
// against a long-double reference over a table of radices and leg counts;
// the bit-identities (in place, misaligned data, backward of the conjugate);
// canaries behind every output and the scratch. Then the drivers on lengths
// whose passes are generic.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "src/primitive/mixed_radix/level_api.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"

namespace pelx {
namespace {

using test::cld;

template <class T>
using FirstFn = void (*)(const T*, int32_t, T*, int32_t, int32_t, const void*, T*);
template <class T>
using TwiddleFn = void (*)(const T*, T*, int32_t, int32_t, const void*, const T*, T*);
template <class T>
using SplitFirstFn = void (*)(const T*, const T*, int32_t, T*, int32_t, int32_t, const void*, T*);
template <class T>
using SplitLastFn = void (*)(const T*, T*, T*, int32_t, int32_t, const void*, const T*, T*);

// One precision's generic kernels at one level, [0] forward, [1] backward,
// and the plan's table makers.
template <class T>
struct Kernels {
  FirstFn<T> first[2];
  TwiddleFn<T> twiddle[2];
  SplitFirstFn<T> split_first[2];
  SplitLastFn<T> split_last[2];
  T* (*roots)(int32_t);
  T* (*trig)(int32_t, const T*, int32_t);
};

struct Level : test::LevelCore {
  Kernels<double> d;
  Kernels<float> s;
  void (*free)(void*);
  void (*interleave_quads)(float*, int32_t);  // 128/256-bit levels only
  test::ComplexFront<double> front_d;
  test::ComplexFront<float> front_s;
  int32_t (*mr_init)(PrimDftSpec*, int32_t, const double*, int32_t);
};

#define PELX_TEST_KERNELS(code, T)                                                              \
  Kernels<T> {                                                                                  \
    {l##code::MrxGenericFirstPass<T>::fwd, l##code::MrxGenericFirstPass<T>::bwd},               \
        {l##code::MrxGenericTwiddlePass<T>::fwd, l##code::MrxGenericTwiddlePass<T>::bwd},       \
        {l##code::MrxGenericSplitFirstPass<T>::fwd, l##code::MrxGenericSplitFirstPass<T>::bwd}, \
        {l##code::MrxGenericSplitLastPass<T>::fwd, l##code::MrxGenericSplitLastPass<T>::bwd},   \
        l##code::prim_make_twiddles<T>,                                                         \
        static_cast<T* (*)(int32_t, const T*, int32_t)>(l##code::prim_make_direct_table)        \
  }
#define PELX_TEST_LEVEL(code, quads)                                                                   \
  Level {                                                                                              \
    PELX_TEST_LEVEL_CORE(code), PELX_TEST_KERNELS(code, double), PELX_TEST_KERNELS(code, float),       \
        l##code::prim_free, quads, PELX_TEST_COMPLEX_FRONT(code, d), PELX_TEST_COMPLEX_FRONT(code, s), \
        static_cast<int32_t (*)(PrimDftSpec*, int32_t, const double*, int32_t)>(l##code::prim_mr_init) \
  }
const Level kLevels[] = {PELX_TEST_LEVEL(0, l0::mrx_interleave_quads_s),
                         PELX_TEST_LEVEL(2, l2::mrx_interleave_quads_s),
                         PELX_TEST_LEVEL(3, l3::mrx_interleave_quads_s),
                         PELX_TEST_LEVEL(4, l4::mrx_interleave_quads_s),
                         PELX_TEST_LEVEL(5, l5::mrx_interleave_quads_s),
                         PELX_TEST_LEVEL(6, nullptr),
                         PELX_TEST_LEVEL(7, nullptr)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_KERNELS

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

template <class T>
const Kernels<T>& kernels(const Level& l) {
  if constexpr (sizeof(T) == 8) {
    return l.d;
  } else {
    return l.s;
  }
}

constexpr long double kTwoPi = 6.283185307179586476925286766559L;

// exp(sign 2 pi i a / b), the angle reduced first.
cld root(int64_t a, int64_t b, int sign) {
  const long double t = kTwoPi * static_cast<long double>(((a % b) + b) % b) / static_cast<long double>(b);
  return {std::cos(t), sign * std::sin(t)};
}

// The block width of the work array of leg distance m (1: interleaved).
template <class T>
int64_t width_of(const Level& l, int64_t m) {
  if (l.wide()) return 1;
  const int64_t w = sizeof(T) == 8 ? 2 : 4;
  return m % w == 0 ? w : 1;
}

// Where the real part of element e of an array of block width w lies, and
// the distance of its imaginary part.
int64_t re_at(int64_t e, int64_t w) { return 2 * w * (e / w) + e % w; }

// A filled area of `size` elements with `guard` canary elements behind it,
// starting `offset` elements past a 64-byte boundary.
template <class T>
class Area {
 public:
  static constexpr int64_t kGuard = 32;
  Area(int64_t size, int64_t offset = 0) : size_(size), offset_(offset), raw_(size + offset + kGuard + 64) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(raw_.data());
    base_ = raw_.data() + ((64 - a % 64) % 64) / sizeof(T) + offset;
    for (int64_t i = 0; i < size + kGuard; ++i) base_[i] = canary(i);
  }
  T* get() { return base_; }
  bool guards_intact() const {
    for (int64_t i = size_; i < size_ + kGuard; ++i) {
      const T c = canary(i);
      if (std::memcmp(&base_[i], &c, sizeof(T)) != 0) return false;
    }
    return true;
  }

 private:
  static T canary(int64_t i) { return static_cast<T>(-1e30) + static_cast<T>(i); }
  int64_t size_, offset_;
  std::vector<T> raw_;
  T* base_;
};

// The plan's tables of radix r at this level, freed with the test.
template <class T>
struct Trig {
  Trig(const Level& l, int32_t r) : level(l) {
    roots = kernels<T>(l).roots(r);
    table = kernels<T>(l).trig(r, roots, r);
  }
  ~Trig() {
    level.free(table);
    level.free(roots);
  }
  const Level& level;
  T* roots;
  T* table;
};

// The stage twiddle table of radix r and leg distance m in the form this
// level's generic kernels read (rows of r entries, or pair or quad
// records); entries the kernels must not read hold NaN. `value(j, k)` gives
// the table's (rounded) twiddle.
template <class T>
struct StageTwiddles {
  StageTwiddles(const Level& l, int64_t r, int64_t m) : r(r), width(width_of<T>(l, m)), tw(2 * r * m + 8) {
    const T nan = std::numeric_limits<T>::quiet_NaN();
    for (T& x : tw) x = nan;
    for (int64_t j = 0; j < m; ++j) {
      for (int64_t k = 1; k < r; ++k) {
        if (width == 1 && j == 0) continue;  // row 0 is not read
        const cld w = root(-j * k, r * m, 1);
        const int64_t at = width == 1 ? 2 * (j * r + k) : 2 * width * ((j / width) * r + k) + j % width;
        tw[at] = static_cast<T>(w.real());
        tw[at + (width == 1 ? 1 : width)] = static_cast<T>(w.imag());
      }
    }
  }
  cld value(int64_t j, int64_t k, int64_t m) const {
    if (k == 0 || j == 0) return {1, 0};
    (void)m;
    const int64_t at = width == 1 ? 2 * (j * r + k) : 2 * width * ((j / width) * r + k) + j % width;
    return {tw[at], tw[at + (width == 1 ? 1 : width)]};
  }
  int64_t r, width;
  std::vector<T> tw;
};

// Scratch elements a path needs: 2 times its block width.
int64_t scratch_size(int64_t r, int64_t width) { return 2 * (r - 1) * width; }

template <class T>
double bound_for(int64_t r) {
  // The symmetric butterfly sums h products into each output.
  return test::error_bound(static_cast<size_t>(r), sizeof(T) == 4, 5.0);
}

// The radices of the table: no two-term iteration (3), an even and an odd
// number of leg pairs (17, 19), the largest the plans give.
std::vector<int32_t> radices(const Level& l) { return {3, 17, 19, l.wide() ? 73 : 149}; }
const int32_t kCounts[] = {1, 2, 3, 4, 6};

class MrxGeneric : public test::LevelContextTest<Level> {};

// ---- first passes ----

// Butterfly b of a first pass reads leg k at (b + k*l) * stride and writes
// out[b*r + q]. Checks the result against the reference and the canaries,
// and returns it.
template <class T>
std::vector<T> run_first(const Level& lv, bool split, int dir, int32_t r, int32_t l, int32_t stride,
                         const std::vector<std::complex<T>>& x, int64_t out_offset = 0) {
  const Kernels<T>& k = kernels<T>(lv);
  Trig<T> trig(lv, r);
  Area<T> out(2 * int64_t{r} * l, out_offset), scratch(scratch_size(r, 1));
  if (split) {
    std::vector<T> re(x.size()), im(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      re[i] = x[i].real();
      im[i] = x[i].imag();
    }
    k.split_first[dir](re.data(), im.data(), stride, out.get(), r, l, trig.table, scratch.get());
  } else {
    k.first[dir](reinterpret_cast<const T*>(x.data()), stride, out.get(), r, l, trig.table, scratch.get());
  }
  EXPECT_TRUE(out.guards_intact()) << "behind the R*L outputs";
  EXPECT_TRUE(scratch.guards_intact()) << "behind the scratch";
  return std::vector<T>(out.get(), out.get() + 2 * int64_t{r} * l);
}

TEST_P(MrxGeneric, FirstPassesMatchTheReference) {
  const Level& lv = GetParam();
  auto check = [&]<class T>(T) {
    for (int32_t r : radices(lv)) {
      for (int32_t l : kCounts) {
        const int32_t stride = 3;
        const auto x =
            test::convert<std::complex<T>>(test::random_complex(size_t(r) * l * stride, r * 7 + l));
        for (bool split : {false, true}) {
          for (int dir : {0, 1}) {
            SCOPED_TRACE(std::string(sizeof(T) == 8 ? "double" : "single") + (split ? " split" : "") +
                         " first pass R " + std::to_string(r) + " L " + std::to_string(l) +
                         (dir ? " backward" : " forward"));
            const std::vector<T> y = run_first<T>(lv, split, dir, r, l, stride, x);
            std::vector<cld> ref(size_t(r) * l), got(ref.size());
            for (int64_t b = 0; b < l; ++b) {
              for (int64_t q = 0; q < r; ++q) {
                cld s = 0;
                for (int64_t kk = 0; kk < r; ++kk) {
                  const std::complex<T> v = x[(b + kk * l) * stride];
                  s += cld(v.real(), v.imag()) * root(kk * q, r, dir ? 1 : -1);
                }
                ref[b * r + q] = s;
                got[b * r + q] = {y[2 * (b * r + q)], y[2 * (b * r + q) + 1]};
              }
            }
            EXPECT_LT(test::rel_l2_error(got.data(), ref.data(), got.size()), bound_for<T>(r));
          }
        }
      }
    }
  };
  check(0.0);
  check(0.0f);
}

// ---- twiddle and split last passes ----

// One block of r*m values in the work-array order of m: the twiddle pass
// (in and out the given offsets apart from 64-byte boundaries, or in place)
// or the split last pass; the result as complex values in natural order.
template <class T>
std::vector<std::complex<T>> run_twiddle(const Level& lv, int mode, int dir, int32_t r, int32_t m,
                                         const std::vector<std::complex<T>>& x, const StageTwiddles<T>& tw,
                                         int64_t in_offset = 0, int64_t out_offset = 0) {
  // mode 0: out of place, 1: in place, 2: split last pass.
  const Kernels<T>& k = kernels<T>(lv);
  Trig<T> trig(lv, r);
  const int64_t n = int64_t{r} * m, w = tw.width;
  Area<T> in(2 * n, in_offset), out(2 * n, out_offset), re(n), im(n), scratch(scratch_size(r, w));
  for (int64_t e = 0; e < n; ++e) {
    in.get()[re_at(e, w)] = x[e].real();
    in.get()[re_at(e, w) + w] = x[e].imag();
  }
  const std::vector<T> kept(in.get(), in.get() + 2 * n);
  std::vector<std::complex<T>> y(n);
  if (mode == 2) {
    k.split_last[dir](in.get(), re.get(), im.get(), r, m, trig.table, tw.tw.data(), scratch.get());
    for (int64_t e = 0; e < n; ++e) y[e] = {re.get()[e], im.get()[e]};
    EXPECT_TRUE(re.guards_intact() && im.guards_intact()) << "behind the split arrays";
  } else {
    T* dst = mode == 1 ? in.get() : out.get();
    k.twiddle[dir](in.get(), dst, r, m, trig.table, tw.tw.data(), scratch.get());
    for (int64_t e = 0; e < n; ++e) y[e] = {dst[re_at(e, w)], dst[re_at(e, w) + w]};
    EXPECT_TRUE(out.guards_intact()) << "behind the R*m outputs";
  }
  if (mode != 1) {
    EXPECT_EQ(std::memcmp(kept.data(), in.get(), kept.size() * sizeof(T)), 0) << "the input stays";
  }
  EXPECT_TRUE(in.guards_intact());
  EXPECT_TRUE(scratch.guards_intact()) << "behind the scratch";
  return y;
}

TEST_P(MrxGeneric, TwiddleAndSplitLastPassesMatchTheReference) {
  const Level& lv = GetParam();
  auto check = [&]<class T>(T) {
    for (int32_t r : radices(lv)) {
      for (int32_t m : kCounts) {
        const int64_t n = int64_t{r} * m;
        const StageTwiddles<T> tw(lv, r, m);
        const auto x = test::convert<std::complex<T>>(test::random_complex(n, r * 11 + m));
        for (int mode : {0, 2}) {
          for (int dir : {0, 1}) {
            SCOPED_TRACE(std::string(sizeof(T) == 8 ? "double" : "single") +
                         (mode == 2 ? " split last pass" : " twiddle pass") + " R " + std::to_string(r) +
                         " m " + std::to_string(m) + " width " + std::to_string(tw.width) +
                         (dir ? " backward" : " forward"));
            const auto y = run_twiddle<T>(lv, mode, dir, r, m, x, tw);
            std::vector<cld> ref(n), got(n);
            for (int64_t j = 0; j < m; ++j) {
              for (int64_t q = 0; q < r; ++q) {
                cld s = 0;
                for (int64_t kk = 0; kk < r; ++kk) {
                  const cld wjk = tw.value(j, kk, m);
                  const cld v(x[j + kk * m].real(), x[j + kk * m].imag());
                  s += v * (dir ? std::conj(wjk) : wjk) * root(kk * q, r, dir ? 1 : -1);
                }
                ref[j + q * m] = s;
                got[j + q * m] = {y[j + q * m].real(), y[j + q * m].imag()};
              }
            }
            EXPECT_LT(test::rel_l2_error(got.data(), ref.data(), n), bound_for<T>(r));
          }
        }
      }
    }
  };
  check(0.0);
  check(0.0f);
}

// ---- bit-identities ----

template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}
template <class T>
std::vector<T> flat(const std::vector<std::complex<T>>& v) {
  std::vector<T> f(2 * v.size());
  std::memcpy(f.data(), v.data(), f.size() * sizeof(T));
  return f;
}
template <class T>
std::vector<std::complex<T>> conj_all(std::vector<std::complex<T>> v) {
  for (auto& z : v) z = std::conj(z);
  return v;
}

// In place equals out of place; data 8 bytes off a 16-byte boundary equals
// aligned data; the backward pass of the conjugate is the conjugate of the
// forward pass, bit for bit.
TEST_P(MrxGeneric, BitIdentities) {
  const Level& lv = GetParam();
  auto check = [&]<class T>(T) {
    constexpr int64_t kOff = 8 / sizeof(T);
    for (int32_t r : {17, 19}) {
      for (int32_t m : kCounts) {
        SCOPED_TRACE(std::string(sizeof(T) == 8 ? "double" : "single") + " R " + std::to_string(r) + " m " +
                     std::to_string(m));
        const int64_t n = int64_t{r} * m;
        const StageTwiddles<T> tw(lv, r, m);
        const auto x = test::convert<std::complex<T>>(test::random_complex(n, r + 3 * m));
        const auto base = flat(run_twiddle<T>(lv, 0, 0, r, m, x, tw));
        EXPECT_TRUE(same_bits(base, flat(run_twiddle<T>(lv, 1, 0, r, m, x, tw)))) << "in place";
        EXPECT_TRUE(same_bits(base, flat(run_twiddle<T>(lv, 0, 0, r, m, x, tw, kOff, 0)))) << "in off";
        EXPECT_TRUE(same_bits(base, flat(run_twiddle<T>(lv, 0, 0, r, m, x, tw, 0, kOff)))) << "out off";
        EXPECT_TRUE(same_bits(base, flat(conj_all(run_twiddle<T>(lv, 0, 1, r, m, conj_all(x), tw)))))
            << "backward of the conjugate";
        const auto last = flat(run_twiddle<T>(lv, 2, 0, r, m, x, tw));
        EXPECT_TRUE(same_bits(last, flat(conj_all(run_twiddle<T>(lv, 2, 1, r, m, conj_all(x), tw)))))
            << "split last pass, backward of the conjugate";

        // First passes, L = m butterflies, stride 2.
        const auto xs = test::convert<std::complex<T>>(test::random_complex(2 * n + 1, r * m));
        for (bool split : {false, true}) {
          const auto f = run_first<T>(lv, split, 0, r, m, 2, xs);
          auto b = run_first<T>(lv, split, 1, r, m, 2, conj_all(xs));
          for (size_t i = 1; i < b.size(); i += 2) b[i] = -b[i];
          EXPECT_TRUE(same_bits(f, b)) << (split ? "split " : "") << "first pass, backward of the conjugate";
          if (!split) {
            EXPECT_TRUE(same_bits(f, run_first<T>(lv, false, 0, r, m, 2, xs, kOff))) << "first pass, out off";
            // The input 8 bytes off: the same values from a shifted copy.
            std::vector<T> shifted(2 * xs.size() + kOff + 8);
            const uintptr_t a = reinterpret_cast<uintptr_t>(shifted.data());
            T* p = shifted.data() + ((16 - a % 16) % 16) / sizeof(T) + kOff;
            std::memcpy(p, xs.data(), xs.size() * sizeof(std::complex<T>));
            const Kernels<T>& k = kernels<T>(lv);
            Trig<T> trig(lv, r);
            std::vector<T> out(2 * n), scratch(scratch_size(r, 1) + 8);
            k.first[0](p, 2, out.data(), r, m, trig.table, scratch.data());
            EXPECT_TRUE(same_bits(f, out)) << "first pass, in off";
          }
        }
      }
    }
  };
  check(0.0);
  check(0.0f);
}

// ---- the conversion ----

std::vector<float> quad_to_interleaved(const std::vector<float>& v) {
  std::vector<float> out(v.size());
  for (size_t b = 0; b < v.size() / 8; ++b) {
    for (int u = 0; u < 4; ++u) {
      out[8 * b + 2 * u] = v[8 * b + u];
      out[8 * b + 2 * u + 1] = v[8 * b + 4 + u];
    }
  }
  return out;
}

class MrxQuads : public test::LevelContextTest<Level> {};

TEST_P(MrxQuads, ConversionMovesBitsOnly) {
  const Level& lv = GetParam();
  {
    Area<float> a(8);
    for (int i = 0; i < 8; ++i) a.get()[i] = static_cast<float>(i + 1);
    lv.interleave_quads(a.get(), 4);
    const std::vector<float> got(a.get(), a.get() + 8), want = {1, 5, 2, 6, 3, 7, 4, 8};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(a.guards_intact());
  }
  for (int32_t n : {4, 8, 12, 20, 36}) {
    for (int64_t off : {0, 2}) {
      SCOPED_TRACE("n " + std::to_string(n) + " offset " + std::to_string(off));
      std::vector<float> v(2 * n);
      for (int32_t i = 0; i < 2 * n; ++i) {
        const uint32_t bits = i % 3 == 0   ? 0x7fc00000u + 17u * i  // NaN payloads
                              : i % 3 == 1 ? 0x80000000u            // -0
                                           : 0x3f800000u + i;
        std::memcpy(&v[i], &bits, 4);
      }
      Area<float> a(2 * n, off);
      std::memcpy(a.get(), v.data(), v.size() * 4);
      lv.interleave_quads(a.get(), n);
      const std::vector<float> got(a.get(), a.get() + 2 * n), want = quad_to_interleaved(v);
      EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * 4), 0);
      EXPECT_TRUE(a.guards_intact());
    }
  }
}

#ifndef NDEBUG
// Builds with checks: a length that is not a positive multiple of 4 ends the
// process.
class MrxQuadsDeathTest : public MrxQuads {};

TEST_P(MrxQuadsDeathTest, LengthNotAMultipleOfFourEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<float> v(16);
  EXPECT_DEATH(GetParam().interleave_quads(v.data(), 6),
               "conversion of 6 values, not a positive multiple of 4");
  EXPECT_DEATH(GetParam().interleave_quads(v.data(), 0), "conversion of 0 values");
}
INSTANTIATE_TEST_SUITE_P(Levels, MrxQuadsDeathTest,
                         ::testing::ValuesIn(test::levels_where(kLevels,
                                                                [](const Level& l) { return !l.wide(); })),
                         test::level_param_name<Level>);
#endif

// ---- through the drivers ----

// Lengths whose passes are generic: 289 = 17^2 and 4913 = 17^3 (generic
// first, twiddle and last passes); 68 and 272 (a radix-17 last pass over a
// QuadSplitBlock work array in single precision, converted by the driver);
// 894 = 149 * 6 (the pair-path last pass of radix 149, double, at the
// 128/256-bit levels; the AVX-512 levels do not plan it).
TEST_P(MrxGeneric, DriversMatchTheReference) {
  const Level& lv = GetParam();
  auto run = []<class T>(const test::ComplexFront<T>& f, int32_t n, int32_t last_radix) {
    test::expect_mixed_radix_length(f, n, last_radix, sizeof(T) == 4 ? 8.0 : 5.0);
  };
  for (int32_t n : {289, 4913}) {
    run(lv.front_d, n, 17);
    run(lv.front_s, n, 17);
  }
  if (!lv.wide()) {
    run(lv.front_s, 68, 17);
    run(lv.front_s, 272, 17);
    run(lv.front_d, 894, 149);
  }
}

// ---- the plans give the generic kernels odd radices only ----

// The lengths of the AVX-512 levels' preferred factorisations (either
// precision): those the level-6 picker takes for an interleaved spec.
std::vector<int32_t> preferred_lengths() {
  std::vector<int32_t> out;
  for (int32_t n = 2; n <= 5000; ++n) {
    PrimDftSpec d{};
    PrimDftSpecS s{};
    d.kind = PRIM_KIND_DFT_C_D;
    s.kind = PRIM_KIND_DFT_C_S;
    if (l6::prim_dft_pick_factors(&d, n) != 0 || l6::prim_dft_pick_factors(&s, n) != 0) out.push_back(n);
  }
  return out;
}

// The radices the split drivers give the generic kernels: twiddle passes
// without a dedicated kernel (2, 3, 4, 5, 7, 11, 13), first passes without
// one (2 to 8, 11, 13 and 16 below the AVX-512 levels; 3, 5, 7, 11 and 13
// there).
bool split_generic_twiddle(int32_t r) {
  return !(r == 2 || r == 3 || r == 4 || r == 5 || r == 7 || r == 11 || r == 13);
}
bool split_generic_first(int32_t r, bool wide) {
  if (r == 3 || r == 5 || r == 7 || r == 11 || r == 13) return false;
  return wide || !(r == 2 || r == 4 || r == 6 || r == 8 || r == 16);
}

// Every split plan of those lengths, at every level and in both precisions,
// gives its generic passes odd radices with their trig tables (a radix-6
// stage would be wrong there; with checks compiled in the plan builder ends
// the process on one).
TEST_P(MrxGeneric, SplitPlansOfThePreferredLengthsGiveGenericPassesOddRadices) {
  const Level& lv = GetParam();
  const std::vector<int32_t> lengths = preferred_lengths();
  ASSERT_GE(lengths.size(), 70u);
  auto check = [&]<class T>(const test::ComplexFront<T>& f) {
    for (int32_t n : lengths) {
      void* spec = nullptr;
      ASSERT_EQ(f.init_split(&spec, n, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK) << n;
      const auto* s = static_cast<const PrimDftSpecT<T>*>(spec);
      if (s->mr_flag != 0) {
        const int32_t d = s->deepest_stage;
        for (int32_t i = 0; i <= d; ++i) {
          const int32_t r = s->stages[i].radix;
          if (split_generic_twiddle(r)) {
            EXPECT_EQ(r % 2, 1) << "n " << n << " stage " << i;
            EXPECT_NE(s->stages[i].trig_table, nullptr) << "n " << n << " stage " << i;
          }
        }
        const int32_t first = s->stages[d].sub_length;
        if (split_generic_first(first, lv.wide())) {
          EXPECT_EQ(first % 2, 1) << "n " << n << " first pass";
          EXPECT_NE(s->stages[d + 1].trig_table, nullptr) << "n " << n << " first pass";
        }
      }
      EXPECT_EQ(f.free_split(spec), PRIM_STATUS_OK);
    }
  };
  check(lv.front_d);
  check(lv.front_s);
}

#ifndef NDEBUG
// Builds with checks: a plan with a radix-6 twiddle stage (the list 5, 6, 3
// of a split spec, which no factorisation makes) ends the process.
class MrxPlanDeathTest : public MrxGeneric {};

void plan_with_a_radix_6_stage(const Level& lv) {
  PrimDftSpec spec{};
  spec.kind = PRIM_KIND_DFT_SPLIT_D;
  spec.length = 90;
  spec.mr_flag = 1;
  const int32_t list[] = {5, 6, 3};
  for (int i = 0; i < 3; ++i) spec.stages[i].radix = list[i];
  spec.deepest_stage = 1;
  lv.mr_init(&spec, 90, lv.d.roots(90), 90);
}

TEST_P(MrxPlanDeathTest, EvenGenericRadixEndsThePlan) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(plan_with_a_radix_6_stage(GetParam()),
               "plan of length 90 gives the even radix 6 to a generic twiddle pass");
}

INSTANTIATE_TEST_SUITE_P(Levels, MrxPlanDeathTest, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);
#endif

INSTANTIATE_TEST_SUITE_P(Levels, MrxGeneric, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);
INSTANTIATE_TEST_SUITE_P(Levels, MrxQuads,
                         ::testing::ValuesIn(test::levels_where(kLevels,
                                                                [](const Level& l) { return !l.wide(); })),
                         test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
