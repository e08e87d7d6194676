// White-box tests of the radix-3, radix-5 and radix-7 real twiddle passes of
// the odd-length engine (both precisions, every level; the radix-3 and
// radix-5 passes of the AVX-512 levels on those levels' grouped tables): a
// table of leg lengths across every column-step boundary and block counts
// against the long-double reference, the backward/forward round trips, the
// worked values of the 3-, 5- and 7-point transforms, the bits of the three
// SSE levels, and whole transforms of lengths built from 3, 5 and 7.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "src/primitive/real/level_api.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"

namespace pelx {
namespace {

using test::cld;

template <class T>
using PassFn = void (*)(const T*, T*, int32_t, int32_t, const T*);

template <class T>
struct Passes {
  test::InitFn init;
  test::SizeFn size;
  test::FreeFn free_r;
  test::ExecFn fwd, bwd;
  PassFn<T> r3_fwd, r3_bwd, r5_fwd, r5_bwd, r7_fwd, r7_bwd;
  PassFn<T> pass(int32_t r, bool forward) const {
    if (r == 3) return forward ? r3_fwd : r3_bwd;
    if (r == 5) return forward ? r5_fwd : r5_bwd;
    return forward ? r7_fwd : r7_bwd;
  }
};

struct Level : test::LevelCore {
  Passes<double> d;
  Passes<float> s;
  // The AVX-512 levels' radix-3 and radix-5 passes read the grouped table.
  bool grouped(int32_t r) const { return wide() && (r == 3 || r == 5); }
};

#define PELX_TEST_PASSES(code, T, sfx)                                                                  \
  Passes<T> {                                                                                           \
    l##code::prim_dft_init_r_##sfx, l##code::prim_dft_get_size_r_##sfx, l##code::prim_dft_free_r_##sfx, \
        l##code::prim_dft_exec_r_fwd_perm_##sfx, l##code::prim_dft_exec_r_bwd_perm_##sfx,               \
        l##code::mrx_real_twiddle_pass_r3_fwd, l##code::mrx_real_twiddle_pass_r3_bwd,                   \
        l##code::mrx_real_twiddle_pass_r5_fwd, l##code::mrx_real_twiddle_pass_r5_bwd,                   \
        l##code::mrx_real_twiddle_pass_r7_fwd, l##code::mrx_real_twiddle_pass_r7_bwd                    \
  }
#define PELX_TEST_LEVEL(code) \
  Level { PELX_TEST_LEVEL_CORE(code), PELX_TEST_PASSES(code, double, d), PELX_TEST_PASSES(code, float, s) }
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_PASSES

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

template <class T>
const Passes<T>& passes(const Level& l) {
  if constexpr (sizeof(T) == 8) {
    return l.d;
  } else {
    return l.s;
  }
}

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// The packed spectrum of the reals x (long-double reference).
std::vector<long double> packed_dft(const std::vector<long double>& x) {
  const size_t n = x.size();
  std::vector<cld> xc(n), X(n);
  for (size_t i = 0; i < n; ++i) xc[i] = cld(x[i], 0);
  test::reference_dft_1d(static_cast<int64_t>(n), xc.data(), X.data(), -1);
  std::vector<long double> p(n);
  p[0] = X[0].real();
  for (size_t k = 1; 2 * k < n; ++k) {
    p[2 * k - 1] = X[k].real();
    p[2 * k] = X[k].imag();
  }
  return p;
}

// The table of radix R and leg length m, W(k, s) = (cos, -sin)(2 pi s k /
// (R m)), s = 1..R-1: rows of R - 1 pairs, or grouped (the AVX-512 levels'
// radix-3 and radix-5 tables): groups of G = 4 (double) or 8 (single) rows,
// each holding for s = 1..R-1 the G pairs W(., s) side by side, as many
// whole groups as the plan allocates (R (m + 7) / G of 64 bytes). Only rows
// 1..(m-1)/2 hold values; row 0 and the rows above are NaN, since no stored
// result depends on them.
template <class T>
std::vector<T> twiddles(int32_t r, int32_t m, bool grouped = false) {
  const size_t per_row = 2 * static_cast<size_t>(r - 1);
  constexpr size_t g = 32 / sizeof(T);
  const size_t size = grouped ? r * 2 * g * ((m + 7) / g) : per_row * static_cast<size_t>(m);
  std::vector<T> tw(size, std::numeric_limits<T>::quiet_NaN());
  for (int32_t row = 1; 2 * row < m; ++row) {
    for (int32_t s = 1; s < r; ++s) {
      const long double a = 2 * kPi * s * row / (static_cast<long double>(r) * m);
      const size_t at =
          grouped ? 2 * (g * (r - 1) * (row / g) + g * (s - 1) + row % g) : per_row * row + 2 * (s - 1);
      tw[at] = static_cast<T>(std::cos(a));
      tw[at + 1] = static_cast<T>(-std::sin(a));
    }
  }
  return tw;
}

// An output area of n values with canaries before and after, NaN inside.
template <class T>
struct Canaried {
  static constexpr size_t kPad = 16;
  static constexpr T kCanary = T(-1234.5);
  explicit Canaried(size_t n) : all(n + 2 * kPad, kCanary) {
    std::fill(all.begin() + kPad, all.end() - kPad, std::numeric_limits<T>::quiet_NaN());
  }
  T* data() { return all.data() + kPad; }
  bool canaries_intact() const {
    for (size_t i = 0; i < kPad; ++i) {
      if (all[i] != kCanary || all[all.size() - 1 - i] != kCanary) return false;
    }
    return true;
  }
  bool all_finite() const {
    for (size_t i = kPad; i < all.size() - kPad; ++i) {
      if (!std::isfinite(all[i])) return false;
    }
    return true;
  }
  std::vector<T> all;
};

// One radix, direction pair, leg length and block count: the forward pass
// of legs that are the packed spectra of the R decimated sub-sequences gives
// each block's packed spectrum; backward after forward gives R times the
// legs; forward after backward R times the spectra.
template <class T>
void expect_pass(const Passes<T>& p, int32_t r, int32_t m, int32_t count, bool grouped) {
  SCOPED_TRACE(testing::Message() << "radix " << r << " m " << m << " count " << count);
  const PassFn<T> fwd = p.pass(r, true), bwd = p.pass(r, false);
  const size_t block = static_cast<size_t>(r) * m;
  const size_t blocks = count > 0 ? static_cast<size_t>(count) : 1;
  const size_t total = block * blocks;
  // m = 1 gets a table of NaN: it must not be read.
  const std::vector<T> tw =
      m == 1 ? std::vector<T>(4 * static_cast<size_t>(r), std::numeric_limits<T>::quiet_NaN())
             : twiddles<T>(r, m, grouped);

  std::vector<T> legs(total);
  std::vector<long double> spectra(total);
  for (size_t b = 0; b < blocks; ++b) {
    const std::vector<long double> x = test::random_real(block, 31 * block + 7 * b + r);
    for (int32_t s = 0; s < r; ++s) {
      std::vector<long double> sub(static_cast<size_t>(m));
      for (int32_t t = 0; t < m; ++t) sub[t] = x[s + static_cast<size_t>(r) * t];
      const std::vector<long double> leg = packed_dft(sub);
      for (int32_t t = 0; t < m; ++t)
        legs[b * block + static_cast<size_t>(s) * m + t] = static_cast<T>(leg[t]);
    }
    const std::vector<long double> whole = packed_dft(x);
    std::copy(whole.begin(), whole.end(), spectra.begin() + b * block);
  }

  if (count <= 0) {
    Canaried<T> out(total);
    const std::vector<T> before = out.all;
    fwd(legs.data(), out.data(), m, count, tw.data());
    bwd(legs.data(), out.data(), m, count, tw.data());
    EXPECT_EQ(std::memcmp(before.data(), out.all.data(), before.size() * sizeof(T)), 0);
    return;
  }

  const double bound = test::error_bound(block, sizeof(T) == 4, 8.0);
  const std::vector<T> legs_in = legs;
  Canaried<T> out(total), back(total);
  fwd(legs.data(), out.data(), m, count, tw.data());
  EXPECT_EQ(legs, legs_in);
  EXPECT_TRUE(out.canaries_intact());
  EXPECT_TRUE(out.all_finite());
  for (size_t b = 0; b < blocks; ++b) {
    EXPECT_LT(test::rel_l2_error(out.data() + b * block, spectra.data() + b * block, block), bound) << b;
  }
  bwd(out.data(), back.data(), m, count, tw.data());
  EXPECT_TRUE(back.canaries_intact());
  EXPECT_TRUE(back.all_finite());
  std::vector<long double> want(total);
  for (size_t i = 0; i < total; ++i) want[i] = static_cast<long double>(r) * legs[i];
  EXPECT_LT(test::rel_l2_error(back.data(), want.data(), total), 2 * bound);

  // Forward after backward, from the reference spectra rounded to T.
  std::vector<T> spec_t(total);
  for (size_t i = 0; i < total; ++i) spec_t[i] = static_cast<T>(spectra[i]);
  Canaried<T> split(total), again(total);
  bwd(spec_t.data(), split.data(), m, count, tw.data());
  fwd(split.data(), again.data(), m, count, tw.data());
  EXPECT_TRUE(split.canaries_intact() && again.canaries_intact());
  EXPECT_TRUE(split.all_finite() && again.all_finite());
  for (size_t i = 0; i < total; ++i) want[i] = static_cast<long double>(r) * spec_t[i];
  EXPECT_LT(test::rel_l2_error(again.data(), want.data(), total), 2 * bound);
}

class Twiddle57AtLevel : public test::LevelContextTest<Level> {};

// Leg lengths across every column-step boundary of every level (pairs at
// SSE double, fours at SSE single and AVX double, eights at AVX single, each
// AVX full step followed by a 128-bit step for the columns left, scalar at
// AVX-512; 25 and 27 end on eights and fours of AVX single; on the grouped
// tables a first masked step alone (m up to 7 double, 15 single), then whole
// groups and a masked last step of one column or none: 9, 15, 17, 31, 33),
// block counts -1 and 0 (nothing written), 1 and 3.
template <class T>
void expect_table(const Level& l) {
  for (const int32_t r : {3, 5, 7}) {
    for (const int32_t m : {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 25, 27, 31, 33, 35}) {
      for (const int32_t count : {-1, 0, 1, 3}) expect_pass<T>(passes<T>(l), r, m, count, l.grouped(r));
    }
  }
}
TEST_P(Twiddle57AtLevel, DoubleKernelTable) { expect_table<double>(GetParam()); }
TEST_P(Twiddle57AtLevel, SingleKernelTable) { expect_table<float>(GetParam()); }

// m = 1: the block is the packed R-point DFT of its values; backward the
// unscaled inverse. The unit impulse at x1 gives the held constants
// exactly: (c1, -s1, c2, -s2, ...); backward of Re X1 = 1 gives 2 c(q).
template <class T>
void expect_worked(const Passes<T>& p, int32_t r, const std::vector<T>& fwd_want,
                   const std::vector<T>& bwd_want) {
  SCOPED_TRACE(r);
  const T nan = std::numeric_limits<T>::quiet_NaN();
  const std::vector<T> tw(4 * static_cast<size_t>(r), nan);
  std::vector<T> in(static_cast<size_t>(r), T(0)), out(static_cast<size_t>(r), nan);
  in[1] = T(1);
  p.pass(r, true)(in.data(), out.data(), 1, 1, tw.data());
  EXPECT_EQ(out, fwd_want);
  p.pass(r, false)(in.data(), out.data(), 1, 1, tw.data());
  EXPECT_EQ(out, bwd_want);
  // The impulse at x0: ones at X0 and every Re Xq; backward R ones.
  std::fill(in.begin(), in.end(), T(0));
  in[0] = T(1);
  p.pass(r, true)(in.data(), out.data(), 1, 1, tw.data());
  for (int32_t i = 0; i < r; ++i) EXPECT_EQ(out[i], i % 2 == 0 && i > 0 ? T(0) : T(1)) << i;
  p.pass(r, false)(in.data(), out.data(), 1, 1, tw.data());
  EXPECT_EQ(out, std::vector<T>(static_cast<size_t>(r), T(1)));
}

TEST_P(Twiddle57AtLevel, WorkedValues) {
  const Level& l = GetParam();
  {
    const float c1 = 0.623489797f, c2 = -0.222520933f, c3 = -0.90096885f;
    expect_worked<float>(l.s, 7, {1, c1, -0.781831503f, c2, -0.974927902f, c3, -0.433883727f},
                         {2, 2 * c1, 2 * c2, 2 * c3, 2 * c3, 2 * c2, 2 * c1});
    const double d1 = 0.6234898018587336, d2 = -0.22252093395631434, d3 = -0.900968867902419;
    expect_worked<double>(l.d, 7,
                          {1, d1, -0.7818314824680298, d2, -0.9749279121818236, d3, -0.43388373911755823},
                          {2, 2 * d1, 2 * d2, 2 * d3, 2 * d3, 2 * d2, 2 * d1});
  }
  {
    const float c1 = 0.309017003f, c2 = -0.809017003f;
    expect_worked<float>(l.s, 5, {1, c1, -0.95105654f, c2, -0.587785244f},
                         {2, 2 * c1, 2 * c2, 2 * c2, 2 * c1});
    const double d1 = 0.30901699437494745, d2 = -0.8090169943749473;
    expect_worked<double>(l.d, 5, {1, d1, -0.9510565162951535, d2, -0.5877852522924732},
                          {2, 2 * d1, 2 * d2, 2 * d2, 2 * d1});
  }
  expect_worked<float>(l.s, 3, {1, -0.5f, -0.866025388f}, {2, -1, -1});
  expect_worked<double>(l.d, 3, {1, -0.5, -0.8660254037844386}, {2, -1, -1});
}

// ---- block 0 right after an unmapped page ----

// n values of T that start right after a PROT_NONE page, followed by 64
// canary bytes.
template <class T>
class AfterGuardPage {
 public:
  explicit AfterGuardPage(size_t n) : bytes_(n * sizeof(T)) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_ = page + (bytes_ + kTail + page - 1) / page * page;
    void* m = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    map_ = static_cast<unsigned char*>(m);
    if (mprotect(map_, page, PROT_NONE) != 0) throw std::bad_alloc();
    data_ = map_ + page;
    std::memset(data_ + bytes_, kCanary, kTail);
  }
  ~AfterGuardPage() { munmap(map_, size_); }
  AfterGuardPage(const AfterGuardPage&) = delete;
  AfterGuardPage& operator=(const AfterGuardPage&) = delete;
  T* data() { return reinterpret_cast<T*>(data_); }
  bool tail_intact() const {
    for (size_t i = 0; i < kTail; ++i) {
      if (data_[bytes_ + i] != kCanary) return false;
    }
    return true;
  }

 private:
  static constexpr size_t kTail = 64;
  static constexpr unsigned char kCanary = 0xA5;
  size_t bytes_, size_ = 0;
  unsigned char* map_ = nullptr;
  unsigned char* data_ = nullptr;
};

// Short legs (3, 5 and 7 values): the mirrored bins of the first columns
// lie in a window that starts before the block, for block 0 before the
// array. Input and output right after an unmapped page, one and two blocks:
// the same bits as from ordinary arrays, nothing written past the end.
template <class T>
void expect_after_guard_page(const Level& l) {
  const Passes<T>& p = passes<T>(l);
  for (const int32_t r : {3, 5}) {
    for (const int32_t m : {3, 5, 7}) {
      for (const int32_t count : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "radix " << r << " m " << m << " count " << count);
        const std::vector<T> tw = twiddles<T>(r, m, l.grouped(r));
        const size_t total = static_cast<size_t>(r) * m * count;
        const std::vector<long double> xl = test::random_real(total, 17 * total + 3);
        const std::vector<T> x(xl.begin(), xl.end());
        for (const bool forward : {true, false}) {
          std::vector<T> want(total);
          p.pass(r, forward)(x.data(), want.data(), m, count, tw.data());
          AfterGuardPage<T> in(total), out(total);
          std::copy(x.begin(), x.end(), in.data());
          p.pass(r, forward)(in.data(), out.data(), m, count, tw.data());
          EXPECT_EQ(std::memcmp(out.data(), want.data(), total * sizeof(T)), 0) << forward;
          EXPECT_TRUE(out.tail_intact()) << forward;
          EXPECT_TRUE(in.tail_intact()) << forward;
        }
      }
    }
  }
}
TEST_P(Twiddle57AtLevel, BlockZeroAfterGuardPage) {
  expect_after_guard_page<double>(GetParam());
  expect_after_guard_page<float>(GetParam());
}

// ---- whole transforms ----

// A real spec of n, unscaled; freed at the end of the scope.
template <class T>
class RealSpec {
 public:
  RealSpec(const Passes<T>& e, int32_t n) : e_(e) { status_ = e.init(&spec_, n, POW2_INIT_SCALE_NONE, 0); }
  ~RealSpec() {
    if (spec_ != nullptr) e_.free_r(spec_);
  }
  int32_t status() const { return status_; }
  const PrimDftSpecT<T>* get() const { return static_cast<const PrimDftSpecT<T>*>(spec_); }
  const void* raw() const { return spec_; }

 private:
  const Passes<T>& e_;
  void* spec_ = nullptr;
  int32_t status_ = 0;
};

template <class T>
void expect_lengths(const Level& l) {
  const Passes<T>& e = passes<T>(l);
  // 213 = 3 * 71 gets a plan in single precision at the AVX-512 levels only.
  const int32_t lengths[] = {25,    35, 125, 175, 245, 343,  875,  2205, 3125, 15625,
                             16807, 27, 81,  243, 729, 2187, 6561, 625,  1995, 213};
  for (const int32_t n : lengths) {
    SCOPED_TRACE(n);
    RealSpec<T> spec(e, n);
    ASSERT_EQ(spec.status(), PRIM_STATUS_OK);
    if (n == 213 && sizeof(T) == 4 && !l.wide()) {
      EXPECT_EQ(spec.get()->real_mr_flag, 0);
      continue;
    }
    ASSERT_EQ(spec.get()->real_mr_flag, 1);
    int32_t work_size = 0;
    ASSERT_EQ(e.size(spec.raw(), &work_size), PRIM_STATUS_OK);
    test::GuardedBuffer<unsigned char> work(static_cast<size_t>(work_size), 1);

    const size_t un = static_cast<size_t>(n);
    const std::vector<long double> xl = test::random_real(un, 11 + n);
    std::vector<T> x(un);
    std::vector<long double> xr(un), scaled(un);
    for (size_t i = 0; i < un; ++i) {
      x[i] = static_cast<T>(xl[i]);
      xr[i] = x[i];
      scaled[i] = static_cast<long double>(n) * x[i];
    }
    const std::vector<long double> packed = packed_dft(xr);
    const double bound = test::error_bound(un, sizeof(T) == 4, 8.0);

    test::GuardedBuffer<T> src(un, alignof(T)), dst(un, alignof(T));
    std::copy(x.begin(), x.end(), src.begin());
    ASSERT_EQ(e.fwd(src.data(), dst.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_EQ(std::memcmp(src.data(), x.data(), un * sizeof(T)), 0);
    EXPECT_LT(test::rel_l2_error(dst.data(), packed.data(), un), bound);
    const std::vector<T> spectrum(dst.begin(), dst.end());
    ASSERT_EQ(e.fwd(src.data(), src.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_EQ(std::memcmp(src.data(), spectrum.data(), un * sizeof(T)), 0);

    // Backward from the reference spectrum rounded to T, out of place and
    // in place.
    std::vector<T> spec_t(un);
    for (size_t i = 0; i < un; ++i) spec_t[i] = static_cast<T>(packed[i]);
    std::copy(spec_t.begin(), spec_t.end(), src.begin());
    ASSERT_EQ(e.bwd(src.data(), dst.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_EQ(std::memcmp(src.data(), spec_t.data(), un * sizeof(T)), 0);
    EXPECT_LT(test::rel_l2_error(dst.data(), scaled.data(), un), 2 * bound);
    const std::vector<T> samples(dst.begin(), dst.end());
    ASSERT_EQ(e.bwd(src.data(), src.data(), spec.raw(), work.data()), PRIM_STATUS_OK);
    EXPECT_EQ(std::memcmp(src.data(), samples.data(), un * sizeof(T)), 0);
    EXPECT_TRUE(work.canaries_intact());
    EXPECT_TRUE(src.canaries_intact());
    EXPECT_TRUE(dst.canaries_intact());
  }
}

TEST_P(Twiddle57AtLevel, DoubleLengths) { expect_lengths<double>(GetParam()); }
TEST_P(Twiddle57AtLevel, SingleLengths) { expect_lengths<float>(GetParam()); }

// ---- the three SSE levels give the same bits ----

template <class T>
std::vector<T> kernel_outputs(const Passes<T>& p) {
  std::vector<T> all;
  for (const int32_t r : {5, 7}) {
    for (const int32_t m : {1, 3, 5, 7, 9, 11, 13, 35}) {
      const std::vector<T> tw = twiddles<T>(r, m);
      const size_t total = 2 * static_cast<size_t>(r) * m;
      const std::vector<long double> xl = test::random_real(total, 3 * total + 1);
      const std::vector<T> in(xl.begin(), xl.end());
      std::vector<T> out(total), back(total);
      p.pass(r, true)(in.data(), out.data(), m, 2, tw.data());
      p.pass(r, false)(in.data(), back.data(), m, 2, tw.data());
      all.insert(all.end(), out.begin(), out.end());
      all.insert(all.end(), back.begin(), back.end());
    }
  }
  return all;
}

template <class T>
std::vector<T> round_trip(const Passes<T>& e, int32_t n) {
  RealSpec<T> spec(e, n);
  EXPECT_EQ(spec.status(), PRIM_STATUS_OK);
  int32_t size = 0;
  e.size(spec.raw(), &size);
  std::vector<unsigned char> work(static_cast<size_t>(size));
  const std::vector<long double> xl = test::random_real(static_cast<size_t>(n), 5 * n);
  std::vector<T> x(xl.begin(), xl.end()), y(2 * x.size());
  e.fwd(x.data(), y.data(), spec.raw(), work.data());
  e.bwd(y.data(), y.data() + n, spec.raw(), work.data());
  return y;
}

class Twiddle57SseLevel : public Twiddle57AtLevel {};
TEST_P(Twiddle57SseLevel, SameBitsAsSse2) {
  const Level& sse2 = kLevels[0];
  const std::vector<double> kd = kernel_outputs(GetParam().d);
  const std::vector<float> ks = kernel_outputs(GetParam().s);
  std::vector<std::vector<double>> td;
  std::vector<std::vector<float>> ts;
  const int32_t lengths[] = {175, 2205, 16807};
  for (const int32_t n : lengths) {
    td.push_back(round_trip(GetParam().d, n));
    ts.push_back(round_trip(GetParam().s, n));
  }
  ASSERT_EQ(sse2.acquire(sse2.context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
  const std::vector<double> kd0 = kernel_outputs(sse2.d);
  const std::vector<float> ks0 = kernel_outputs(sse2.s);
  std::vector<std::vector<double>> td0;
  std::vector<std::vector<float>> ts0;
  for (const int32_t n : lengths) {
    td0.push_back(round_trip(sse2.d, n));
    ts0.push_back(round_trip(sse2.s, n));
  }
  sse2.release();
  EXPECT_EQ(std::memcmp(kd.data(), kd0.data(), kd.size() * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(ks.data(), ks0.data(), ks.size() * sizeof(float)), 0);
  for (size_t i = 0; i < td.size(); ++i) {
    EXPECT_EQ(std::memcmp(td[i].data(), td0[i].data(), td[i].size() * sizeof(double)), 0) << lengths[i];
    EXPECT_EQ(std::memcmp(ts[i].data(), ts0[i].data(), ts[i].size() * sizeof(float)), 0) << lengths[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Twiddle57AtLevel, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);
INSTANTIATE_TEST_SUITE_P(Levels, Twiddle57SseLevel,
                         ::testing::ValuesIn(test::levels_where(
                             kLevels, [](const Level& l) { return l.code == 2 || l.code == 3; })),
                         test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
