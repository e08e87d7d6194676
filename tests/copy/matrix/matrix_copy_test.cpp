// White-box tests of the complex matrix copy at every level the host runs,
// both precisions: the out-of-place selectors and the in-place front ends
// over one table of letters, orderings, shapes, leading dimensions, element
// strides and factors, against a reference loop (bit for bit where bits
// only move; where a road multiplies, the level's grouping of the complex
// product with fused values from std::fma); canaries around and between the
// views. Then the worked cases of the engine, its body, the cycle-following
// transposition, the guarded copy and the size rule of the front ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "src/copy/matrix/matrix_api.h"
#include "src/level/levels.h"
#include "src/service/cpu_type.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/levels.h"

namespace pelx {
namespace {

using test::GuardedBuffer;

template <class T>
using AlphaArg = std::conditional_t<std::is_same_v<T, double>, const double*, CopyAlphaS>;

template <class T>
struct Fns {
  void (*ip)(char, char, uint64_t, uint64_t, AlphaArg<T>, T*, uint64_t, uint64_t);
  void (*oop)(char, char, uint64_t, uint64_t, AlphaArg<T>, const T*, int64_t, T*, int64_t);
  void (*select)(char, char, uint64_t, uint64_t, AlphaArg<T>, const T*, int64_t, int64_t, T*, int64_t,
                 int64_t);
  int32_t (*engine)(T*, uint64_t, uint64_t);
  void (*body)(uint64_t, T*, uint64_t, int32_t, int32_t);
};

struct Level {
  int code;
  Fns<double> d;
  Fns<float> s;
  void (*checked_memcpy)(void*, uint64_t, const void*, uint64_t);
  template <class T>
  const Fns<T>& fns() const {
    if constexpr (std::is_same_v<T, double>) {
      return d;
    } else {
      return s;
    }
  }
};

#define PELX_TEST_FNS(c, p)                                                                   \
  Fns<std::conditional_t<#p[0] == 'd', double, float>> {                                      \
    &l##c::copy_matrix_ip_##p, &l##c::copy_matrix_oop_##p, &l##c::copy_matrix_oop_select_##p, \
        &l##c::copy_matrix_transpose_sq_##p, &l##c::copy_matrix_transpose_sq_body_##p         \
  }
#define PELX_TEST_LEVEL(c) Level{c, PELX_TEST_FNS(c, d), PELX_TEST_FNS(c, s), &l##c::copy_checked_memcpy},
const Level kLevels[] = {PELX_FOR_EACH_LEVEL(PELX_TEST_LEVEL)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_FNS

const Level& level_of(int code) {
  for (const Level& l : kLevels)
    if (l.code == code) return l;
  std::abort();
}

// ---- reference arithmetic ----

template <class T>
struct Cx {
  T re, im;
};

enum class Grouping { kXr, kAr };  // which product the imaginary part fuses

// alpha * x as a level computes it: fused at AVX2 and above.
template <class T>
Cx<T> ref_scale(bool fused, Grouping g, Cx<T> a, Cx<T> x) {
  if (!fused) return {a.re * x.re - a.im * x.im, a.im * x.re + a.re * x.im};
  const T re = std::fma(a.re, x.re, -(a.im * x.im));
  const T im = g == Grouping::kXr ? std::fma(a.im, x.re, a.re * x.im) : std::fma(a.re, x.im, a.im * x.re);
  return {re, im};
}

template <class T>
Grouping usual() {
  return std::is_same_v<T, double> ? Grouping::kXr : Grouping::kAr;
}

template <class T>
Cx<T> conj(Cx<T> x) {
  return {x.re, -x.im};
}

template <class T>
bool same_bits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Element k of a buffer compared with its expectation: bit for bit, except
// that where a road multiplies any NaN matches any NaN (payloads of computed
// NaNs are the processor's).
template <class T>
::testing::AssertionResult element_matches(const T* got, const T* want, bool computed, int64_t k) {
  for (int part = 0; part < 2; ++part) {
    const T g = got[2 * k + part], w = want[2 * k + part];
    if (same_bits(g, w) || (computed && std::isnan(g) && std::isnan(w))) continue;
    return ::testing::AssertionFailure()
           << "element " << k << (part ? " imag " : " real ") << "got " << g << " want " << w;
  }
  return ::testing::AssertionSuccess();
}

// Deterministic values with signed zeros, infinities and NaN payloads mixed in.
template <class T>
void fill(T* p, int64_t elements, uint32_t seed) {
  uint32_t x = seed * 2654435761u + 12345u;
  for (int64_t k = 0; k < 2 * elements; ++k) {
    x = x * 1664525u + 1013904223u;
    T v = static_cast<T>(static_cast<int32_t>(x >> 8) - (1 << 23)) / T(3 << 20);
    if (k % 29 == 3) v = -T(0);
    if (k % 31 == 5) v = std::numeric_limits<T>::infinity();
    if (k % 37 == 7) {
      using U = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
      U bits;
      std::memcpy(&bits, &v, sizeof v);
      bits = sizeof(T) == 8 ? U(0x7FF4000000000ABCull) : U(0xFFA00ABCu);  // signalling NaNs with payloads
      std::memcpy(&v, &bits, sizeof v);
    }
    p[k] = v;
  }
}

template <class T>
void fill_canary(T* p, int64_t elements) {
  std::memset(p, 0xA5, static_cast<size_t>(elements) * 2 * sizeof(T));
}

const double kAlphas[][2] = {{1, 0}, {1, -0.0}, {2, -3}, {std::numeric_limits<double>::quiet_NaN(), 0}};

template <class T>
struct AlphaHolder {
  T a[2];
  AlphaArg<T> arg() const {
    if constexpr (std::is_same_v<T, double>) {
      return a;
    } else {
      return CopyAlphaS{a[0], a[1]};
    }
  }
  Cx<T> cx() const { return {a[0], a[1]}; }
  bool one() const { return a[0] == T(1) && a[1] == T(0); }
};

template <class T>
AlphaHolder<T> alpha_of(int k) {
  return {{static_cast<T>(kAlphas[k][0]), static_cast<T>(kAlphas[k][1])}};
}

const uint64_t kSizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 17, 64, 65, 129, 132};
constexpr int kSizeCount = sizeof kSizes / sizeof kSizes[0];

int letter_kind(char letter) {
  const int t = static_cast<unsigned char>(letter) & 0xDF;
  return t == 'N' || t == 'T' || t == 'R' || t == 'C' ? t : 0;
}

// ---- out of place ----

// Marks the elements of the odd last column of every leaf of the halving
// (rows > 4 or cols > 4: the larger count halved, the columns on a tie).
void odd_last_of_leaves(uint64_t m, uint64_t n, uint64_t i0, uint64_t j0, uint64_t cols,
                        std::vector<bool>& odd) {
  if (m > 4 || n > 4) {
    if (m > n) {
      odd_last_of_leaves(m / 2, n, i0, j0, cols, odd);
      odd_last_of_leaves(m - m / 2, n, i0 + m / 2, j0, cols, odd);
    } else {
      odd_last_of_leaves(m, n / 2, i0, j0, cols, odd);
      odd_last_of_leaves(m, n - n / 2, i0, j0 + n / 2, cols, odd);
    }
    return;
  }
  if (n % 2 == 1)
    for (uint64_t i = i0; i < i0 + m; ++i) odd[i * cols + j0 + n - 1] = true;
}

struct OopCase {
  char ordering, letter;
  uint64_t rows, cols;
  int alpha;
  int64_t stride, extra;
  bool misalign;
  int64_t extra_b = -1;  // padding of the destination lines when not `extra`
};

template <class T>
void check_oop(const Level& level, const OopCase& c) {
  SCOPED_TRACE(::testing::Message() << "ordering " << c.ordering << " letter " << c.letter << " rows "
                                    << c.rows << " cols " << c.cols << " alpha " << c.alpha << " stride "
                                    << c.stride << " extra " << c.extra << " misalign " << c.misalign);
  const bool fused = level.code >= 5;
  const AlphaHolder<T> alpha = alpha_of<T>(c.alpha);
  const int kind = letter_kind(c.letter);
  const int ord = static_cast<unsigned char>(c.ordering) & 0xDF;
  const bool column_major = ord == 'C';
  const uint64_t m = column_major ? c.cols : c.rows, n = column_major ? c.rows : c.cols;
  const bool transposes = kind == 'T' || kind == 'C';
  const int64_t sa = c.stride, sb = c.stride;
  const int64_t lda = static_cast<int64_t>(n == 0 ? 0 : (n - 1) * sa + 1) + c.extra;
  const uint64_t dst_line = transposes ? m : n, dst_lines = transposes ? n : m;
  const int64_t ldb = static_cast<int64_t>(dst_line == 0 ? 0 : (dst_line - 1) * sb + 1) +
                      (c.extra_b < 0 ? c.extra : c.extra_b);
  const int64_t src_extent =
      m * n == 0 ? 1 : static_cast<int64_t>(m - 1) * lda + static_cast<int64_t>(n - 1) * sa + 1;
  const int64_t dst_extent =
      m * n == 0 ? 1
                 : static_cast<int64_t>(dst_lines - 1) * ldb + static_cast<int64_t>(dst_line - 1) * sb + 1;
  const int64_t off = c.misalign ? 1 : 0;
  GuardedBuffer<T> src_buf(2 * (src_extent + off)), dst_buf(2 * (dst_extent + off));
  T* src = src_buf.data() + 2 * off;
  T* dst = dst_buf.data() + 2 * off;
  fill(src, src_extent, static_cast<uint32_t>(c.rows * 977 + c.cols));
  fill_canary(dst, dst_extent);
  std::vector<T> want(dst, dst + 2 * dst_extent);
  std::vector<bool> computed(dst_extent, false);

  if (kind != 0 && (ord == 'R' || ord == 'C') && m * n != 0) {
    std::vector<bool> odd(m * n, false);
    if (kind == 'C') odd_last_of_leaves(m, n, 0, 0, n, odd);
    const bool kernel_leaf = m <= 4 && n <= 4;
    const bool dense = sa == 1 && sb == 1 && lda == static_cast<int64_t>(n) && ldb == static_cast<int64_t>(n);
    for (uint64_t i = 0; i < m; ++i)
      for (uint64_t j = 0; j < n; ++j) {
        const T* x = src + 2 * (static_cast<int64_t>(i) * lda + static_cast<int64_t>(j) * sa);
        const int64_t d = transposes ? static_cast<int64_t>(j) * ldb + static_cast<int64_t>(i) * sb
                                     : static_cast<int64_t>(i) * ldb + static_cast<int64_t>(j) * sb;
        T* w = want.data() + 2 * d;
        const Cx<T> xv{x[0], x[1]};
        const bool conjugates = kind == 'R' || kind == 'C';
        const bool moves = alpha.one() && (kind == 'T' || kind == 'C' || (kind == 'N' && dense));
        if (moves) {
          std::memcpy(w, x, 2 * sizeof(T));
          if (conjugates) w[1] = -w[1];
          continue;
        }
        Grouping g = usual<T>();
        if ((kind == 'T' || kind == 'C') && kernel_leaf) g = Grouping::kXr;
        if (kind == 'C' && odd[i * n + j]) g = Grouping::kXr;
        const Cx<T> y = ref_scale(fused, g, alpha.cx(), conjugates ? conj(xv) : xv);
        w[0] = y.re;
        w[1] = y.im;
        computed[d] = true;
      }
  }
  level.fns<T>().select(c.ordering, c.letter, c.rows, c.cols, alpha.arg(), src, lda, sa, dst, ldb, sb);
  for (int64_t k = 0; k < dst_extent; ++k) ASSERT_TRUE(element_matches(dst, want.data(), computed[k], k));
  EXPECT_TRUE(dst_buf.canaries_intact());
  EXPECT_TRUE(src_buf.canaries_intact());
}

template <class T>
void oop_table(const Level& level) {
  const char letters[] = {'N', 'T', 'R', 'C'}, orderings[] = {'R', 'C', 'r', 'c'};
  for (int p = 0; p < kSizeCount * kSizeCount; ++p) {
    const uint64_t rows = kSizes[p / kSizeCount], cols = kSizes[p % kSizeCount];
    for (int l = 0; l < 4; ++l) {
      const char letter = (p + l) % 3 == 0 ? static_cast<char>(letters[l] | 0x20) : letters[l];
      check_oop<T>(level, {orderings[(p + l) % 4], letter, rows, cols, (p + l) % 4, (p / 2 + l) % 2 ? 3 : 1,
                           (p / 4 + l) % 2 ? 3 : 0, (p / 8 + l) % 2 == 1});
    }
    // The unit-stride roads of the transposition: alpha one, unit strides.
    check_oop<T>(level, {orderings[p % 4], 'T', rows, cols, p % 2, 1, (p / 2) % 2 ? 5 : 0, (p / 4) % 2 == 1});
    if (p % 23 == 0) {
      check_oop<T>(level, {'R', 'X', rows, cols, 2, 1, 0, false});
      check_oop<T>(level, {'R', static_cast<char>(0xC3), rows, cols, 0, 1, 0, false});
      check_oop<T>(level, {'Q', 'N', rows, cols, 0, 1, 0, false});
    }
  }
}

// The tilings of the unit-stride transposition (alpha one) on shapes the
// table does not reach: tile heights from the page rule, streaming stores,
// column blocks narrower than the matrix, unaligned destinations.
template <class T>
void tiling_cases(const Level& level) {
  const bool dbl = sizeof(T) == 8;
  struct Shape {
    uint64_t m, n;
    int64_t lda, ldb;
  };
  const Shape shapes[] = {
      {64, 70, 2048, 2048},                           // large products: streaming where the level streams
      {63, 70, 2048, 2050},                           // one row short of streaming; odd ldb / 2
      {70, 40, 1024, 1024},                           // 16 MiB of doubles exactly: the page height
      {20, 30, 2048, 512},                            // page height cut to 8 rows
      {70, 20, dbl ? 4096 : 8192, dbl ? 256 : 256},   // 16 MiB: page height 4 (double), 16 rows (single)
      {65, 20, 1449, 1449},                           // above 16 MiB with an odd ldb
      {9, dbl ? 1030 : 2050, dbl ? 1030 : 2050, 16},  // more columns than one column block
      {13, 21, 21, 13},                               // dense, leftover rows and columns
  };
  for (const Shape& sh : shapes)
    for (const bool misalign : {false, true})
      check_oop<T>(level, {'R', 'T', sh.m, sh.n, 0, 1, sh.lda - static_cast<int64_t>(sh.n), misalign,
                           sh.ldb - static_cast<int64_t>(sh.m)});
}

// ---- in place ----

struct IpCase {
  char ordering, letter;
  uint64_t rows, cols;
  int alpha;
  uint64_t extra_a, extra_b;
};

template <class T>
void check_ip(const Level& level, const IpCase& c) {
  SCOPED_TRACE(::testing::Message() << "ordering " << c.ordering << " letter " << c.letter << " rows "
                                    << c.rows << " cols " << c.cols << " alpha " << c.alpha << " extras "
                                    << c.extra_a << "/" << c.extra_b);
  const bool fused = level.code >= 5;
  const AlphaHolder<T> alpha = alpha_of<T>(c.alpha);
  const int kind = letter_kind(c.letter);
  const int ord = static_cast<unsigned char>(c.ordering) & 0xDF;
  const uint64_t m = ord == 'C' ? c.cols : c.rows, n = ord == 'C' ? c.rows : c.cols;
  const bool transposes = kind == 'T' || kind == 'C';
  const uint64_t lda = n + c.extra_a, ldb = (transposes ? m : n) + c.extra_b;
  // The front end's square test, made before the ordering is looked at.
  const bool square =
      kind == 'T' ? c.rows == c.cols && lda == ldb : c.rows == c.cols && c.cols == lda && c.rows == ldb;
  const bool runs = kind != 0 && c.rows * c.cols != 0 && (square || ord == 'R' || ord == 'C');
  const uint64_t src_extent = m * n == 0 ? 1 : (m - 1) * lda + n;
  const uint64_t dst_extent = m * n == 0 ? 1 : transposes ? (n - 1) * ldb + m : (m - 1) * ldb + n;
  const uint64_t extent = src_extent > dst_extent ? src_extent : dst_extent;
  GuardedBuffer<T> buf(2 * extent);
  T* data = buf.data();
  fill(data, static_cast<int64_t>(extent), static_cast<uint32_t>(c.rows * 31 + c.cols));
  std::vector<T> init(data, data + 2 * extent), want = init;
  std::vector<bool> computed(extent, false);
  if (runs) {
    constexpr uint64_t kBlock = sizeof(T) == 8 ? 4 : 8;
    const bool engine = kind == 'T' && square && alpha.one() && !(lda % kBlock != 0 && c.rows % kBlock != 0);
    for (uint64_t i = 0; i < m; ++i)
      for (uint64_t j = 0; j < n; ++j) {
        const T* x = init.data() + 2 * (i * lda + j);
        const uint64_t d = transposes ? j * ldb + i : i * ldb + j;
        T* w = want.data() + 2 * d;
        if (engine) {
          std::memcpy(w, x, 2 * sizeof(T));
          continue;
        }
        const Cx<T> xv{x[0], x[1]};
        const Cx<T> y = ref_scale(fused, usual<T>(), alpha.cx(), kind == 'R' || kind == 'C' ? conj(xv) : xv);
        w[0] = y.re;
        w[1] = y.im;
        computed[d] = true;
      }
  }
  level.fns<T>().ip(c.ordering, c.letter, c.rows, c.cols, alpha.arg(), data, lda, ldb);
  for (uint64_t k = 0; k < extent; ++k)
    ASSERT_TRUE(element_matches(data, want.data(), computed[k], static_cast<int64_t>(k)));
  EXPECT_TRUE(buf.canaries_intact());
}

template <class T>
void ip_table(const Level& level) {
  const char letters[] = {'N', 'T', 'R', 'C'}, orderings[] = {'C', 'R', 'c', 'r'};
  for (int p = 0; p < kSizeCount * kSizeCount; ++p) {
    const uint64_t rows = kSizes[p / kSizeCount], cols = kSizes[p % kSizeCount];
    for (int l = 0; l < 4; ++l) {
      const char letter = (p + l) % 3 == 1 ? static_cast<char>(letters[l] | 0x20) : letters[l];
      const uint64_t ea = (p / 2 + l) % 2 ? 3 : 0, eb = (p / 4 + l) % 3 == 1 ? 2 : 0;
      check_ip<T>(level, {orderings[(p + l) % 4], letter, rows, cols, (p + l) % 4, ea, eb});
    }
    if (rows == cols) {
      // The square transposition inside a wider array, alpha one and not.
      check_ip<T>(level, {'C', 'T', rows, cols, p % 2, 3, 3});
      check_ip<T>(level, {'X', 'T', rows, cols, 2, 0, 0});  // the square test holds: runs
      check_ip<T>(level, {'C', 'T', rows, cols, 0, 0, 0});
    }
    if (p % 23 == 0) {
      check_ip<T>(level, {'C', 'Z', rows, cols, 2, 0, 0});
      check_ip<T>(level, {static_cast<char>(0xD2), 'N', rows, cols, 2, 0, 1});
    }
  }
}

class MatrixCopy : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam())) GTEST_SKIP() << "host cannot run this level";
  }
  const Level& level() const { return level_of(GetParam()); }
};

TEST_P(MatrixCopy, OutOfPlaceTableDouble) { oop_table<double>(level()); }
TEST_P(MatrixCopy, OutOfPlaceTableSingle) { oop_table<float>(level()); }
TEST_P(MatrixCopy, TilingCases) {
  tiling_cases<double>(level());
  tiling_cases<float>(level());
}
TEST_P(MatrixCopy, InPlaceTableDouble) { ip_table<double>(level()); }
TEST_P(MatrixCopy, InPlaceTableSingle) { ip_table<float>(level()); }

// ---- the engine and its body ----

template <class T>
void engine_cases(const Level& level) {
  constexpr uint64_t kBlock = sizeof(T) == 8 ? 4 : 8;
  // Above 256 KiB the pairs go by tiles of 8 x 8 blocks: 300/304 leaves a
  // narrower last tile (75 double, 37 float blocks a side) and a strip in
  // single precision, 258/264 whole tiles (64 and 32 blocks) and a strip.
  const uint64_t cases[][2] = {{5, 5},     {7, 8}, {8, 10},    {1, 4},     {129, 132},
                               {132, 132}, {0, 3}, {130, 130}, {300, 304}, {258, 264}};
  for (const auto& nc : cases) {
    const uint64_t n = nc[0], ld = nc[1];
    SCOPED_TRACE(::testing::Message() << "n " << n << " ld " << ld);
    const uint64_t size = n == 0 ? 1 : (n - 1) * ld + n;
    GuardedBuffer<T> buf(2 * size);
    fill(buf.data(), static_cast<int64_t>(size), static_cast<uint32_t>(n));
    std::vector<T> init(buf.data(), buf.data() + 2 * size), want = init;
    const bool declines = ld % kBlock != 0 && n % kBlock != 0;
    if (!declines)
      for (uint64_t r = 0; r < n; ++r)
        for (uint64_t c = 0; c < n; ++c)
          std::memcpy(&want[2 * (r * ld + c)], &init[2 * (c * ld + r)], 2 * sizeof(T));
    EXPECT_EQ(level.fns<T>().engine(buf.data(), n, ld), declines ? 6 : 0);
    for (uint64_t k = 0; k < size; ++k) ASSERT_TRUE(element_matches(buf.data(), want.data(), false, k));
    EXPECT_TRUE(buf.canaries_intact());
  }
  // The body, thread by thread: whole blocks only, the strip left as it was.
  for (const uint64_t n : {32u, 34u, 5u, 131u}) {
    for (const int32_t threads : {1, 3, 40}) {
      SCOPED_TRACE(::testing::Message() << "body n " << n << " threads " << threads);
      const uint64_t ld = n + 2, size = (n - 1) * ld + n, f = n / kBlock * kBlock;
      GuardedBuffer<T> buf(2 * size);
      fill(buf.data(), static_cast<int64_t>(size), 7u);
      std::vector<T> init(buf.data(), buf.data() + 2 * size), want = init;
      for (uint64_t r = 0; r < f; ++r)
        for (uint64_t c = 0; c < f; ++c)
          std::memcpy(&want[2 * (r * ld + c)], &init[2 * (c * ld + r)], 2 * sizeof(T));
      for (int32_t t = threads - 1; t >= 0; --t) level.fns<T>().body(n, buf.data(), ld, t, threads);
      for (uint64_t k = 0; k < size; ++k) ASSERT_TRUE(element_matches(buf.data(), want.data(), false, k));
      EXPECT_TRUE(buf.canaries_intact());
    }
  }
}

TEST_P(MatrixCopy, EngineAndBody) {
  engine_cases<double>(level());
  engine_cases<float>(level());
}

// ---- worked cases ----

template <class T>
void worked_cases(const Level& level) {
  const Fns<T>& f = level.fns<T>();
  const AlphaHolder<T> one{{1, 0}}, i_unit{{0, 1}};
  const T inf = std::numeric_limits<T>::infinity();
  // 'T', m = 2, n = 3, contiguous: a00 a01 a02 a10 a11 a12 -> a00 a10 a01 a11 a02 a12.
  {
    T d[12] = {0, 0, 1, 0, 2, 0, 10, 0, 11, 0, 12, 0};
    f.ip('R', 'T', 2, 3, one.arg(), d, 3, 2);
    const T want[12] = {0, 0, 10, 0, 1, 0, 11, 0, 2, 0, 12, 0};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(d[k], want[k]) << k;
  }
  // 'T', m = 3, n = 5, lda = 6, ldb = 4: positions 3, 7 and 15 keep the
  // source elements there, 11 (no source, no destination) is untouched.
  {
    T d[2 * 19];
    for (int k = 0; k < 19; ++k) d[2 * k] = T(k), d[2 * k + 1] = T(100 + k);
    d[2 * 11] = T(-7);
    f.ip('R', 'T', 3, 5, one.arg(), d, 6, 4);
    EXPECT_EQ(d[2 * 3], T(3));    // A(0, 3)
    EXPECT_EQ(d[2 * 7], T(7));    // A(1, 1)
    EXPECT_EQ(d[2 * 15], T(15));  // A(2, 3)
    EXPECT_EQ(d[2 * 11], T(-7));
    EXPECT_EQ(d[2 * 4 + 1], T(101));  // B(1, 0) = A(0, 1)
    EXPECT_EQ(d[2 * 18], T(16));      // B(4, 2) = A(2, 4)
  }
  // 'R' with alpha i on (1, 2): alpha * conj(x) = (2, 1), in place and out.
  {
    T x[2] = {1, 2}, y[2] = {0, 0};
    f.select('R', 'R', 1, 1, i_unit.arg(), x, 1, 1, y, 1, 1);
    EXPECT_EQ(y[0], T(2));
    EXPECT_EQ(y[1], T(1));
    f.ip('R', 'r', 1, 1, i_unit.arg(), x, 1, 1);
    EXPECT_EQ(x[0], T(2));
    EXPECT_EQ(x[1], T(1));
  }
  // Square 'T' with alpha (1, 0): 5/5 is declined by the engine and
  // multiplied, (1, inf) -> (NaN, inf) and (-0, -1) -> (+0, -1); with ld = 8
  // the engine moves the same elements unchanged.
  for (const uint64_t ld : {5u, 8u}) {
    std::vector<T> d(2 * 5 * ld, T(0.5));
    d[2 * 1] = 1, d[2 * 1 + 1] = inf;                   // (0, 1)
    d[2 * (2 * ld)] = -T(0), d[2 * (2 * ld) + 1] = -1;  // (2, 0)
    f.ip('C', 'T', 5, 5, one.arg(), d.data(), ld, ld);
    const T* a = &d[2 * ld];  // (1, 0) <- former (0, 1)
    const T* b = &d[2 * 2];   // (0, 2) <- former (2, 0)
    if (ld == 5) {
      EXPECT_TRUE(std::isnan(a[0]));
      EXPECT_TRUE(same_bits(b[0], T(0)));
    } else {
      EXPECT_EQ(a[0], T(1));
      EXPECT_TRUE(same_bits(b[0], -T(0)));
    }
    EXPECT_EQ(a[1], inf);
    EXPECT_EQ(b[1], T(-1));
  }
  // An unknown letter or ordering, and zero counts, write nothing; a null
  // double-precision alpha is never read when a count is zero.
  {
    T s[8] = {1, 2, 3, 4, 5, 6, 7, 8}, d[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    if constexpr (std::is_same_v<T, double>) {
      f.oop('R', 'T', 0, 2, nullptr, s, 2, d, 2);
      f.ip('R', 'T', 2, 0, nullptr, s, 2, 2);
    }
    f.oop('R', 'W', 2, 2, one.arg(), s, 2, d, 2);
    f.oop('W', 'N', 2, 2, one.arg(), s, 2, d, 2);
    for (T v : d) EXPECT_EQ(v, T(9));
  }
}

TEST_P(MatrixCopy, WorkedCases) {
  worked_cases<double>(level());
  worked_cases<float>(level());
}

// The guarded copy: count = capacity copies, capacity + 1 copies nothing, as
// do a zero count or capacity and null pointers; no byte past the count is
// written, across the boundaries of every level's schedule.
TEST_P(MatrixCopy, GuardedCopy) {
  const Level& l = level();
  for (const uint64_t count : {1u,   15u,  16u,  17u,  61u,   63u,   64u,   65u,   95u,   96u,   97u,    255u,
                               256u, 383u, 511u, 512u, 1023u, 2047u, 2048u, 2049u, 2051u, 4095u, 102401u}) {
    SCOPED_TRACE(count);
    GuardedBuffer<unsigned char> src(count, 1), dst(count + 1, 1);
    for (uint64_t k = 0; k < count; ++k) src[k] = static_cast<unsigned char>(k * 7 + 1);
    std::memset(dst.data(), 0xEE, count + 1);
    l.checked_memcpy(dst.data(), count - 1, src.data(), count);  // one byte over the capacity
    l.checked_memcpy(dst.data(), count, nullptr, count);
    l.checked_memcpy(nullptr, count, src.data(), count);
    l.checked_memcpy(dst.data(), 0, src.data(), 0);
    for (uint64_t k = 0; k <= count; ++k) ASSERT_EQ(dst[k], 0xEE) << k;
    l.checked_memcpy(dst.data(), count, src.data(), count);
    EXPECT_EQ(std::memcmp(dst.data(), src.data(), count), 0);
    EXPECT_EQ(dst[count], 0xEE);
    EXPECT_TRUE(src.canaries_intact());
    EXPECT_TRUE(dst.canaries_intact());
  }
}

// The front ends' size rule: 32 x 64 doubles (32 KiB) go straight to the
// level's selector, 32 x 65 through the process-wide dispatcher, which runs
// the selector of the process's level; on moving roads both give the same
// bits as the selector. With a factor, the dispatched call computes as the
// process's level does.
template <class T>
void size_rule(const Level& level) {
  const Fns<T>& f = level.fns<T>();
  const uint64_t rows = 32, base = sizeof(T) == 8 ? 64 : 128;
  const int process_level = svc_cpu_type();
  for (const uint64_t cols : {base, base + 1}) {
    for (const int a : {0, 2}) {
      SCOPED_TRACE(::testing::Message() << "cols " << cols << " alpha " << a);
      const AlphaHolder<T> alpha = alpha_of<T>(a);
      const int64_t n = static_cast<int64_t>(rows * cols);
      std::vector<T> src(2 * n), via_front(2 * n, T(-1)), direct(2 * n, T(-1));
      fill(src.data(), n, 3u);
      f.oop('R', 'N', rows, cols, alpha.arg(), src.data(), static_cast<int64_t>(cols), via_front.data(),
            static_cast<int64_t>(cols));
      const Level& computing = cols > base && a != 0 ? level_of(process_level) : level;
      computing.fns<T>().select('R', 'N', rows, cols, alpha.arg(), src.data(), static_cast<int64_t>(cols), 1,
                                direct.data(), static_cast<int64_t>(cols), 1);
      for (int64_t k = 0; k < n; ++k)
        ASSERT_TRUE(element_matches(via_front.data(), direct.data(), a != 0, k));
      f.oop('C', 'T', rows, cols, alpha.arg(), src.data(), static_cast<int64_t>(rows), via_front.data(),
            static_cast<int64_t>(cols));
      computing.fns<T>().select('C', 'T', rows, cols, alpha.arg(), src.data(), static_cast<int64_t>(rows), 1,
                                direct.data(), static_cast<int64_t>(cols), 1);
      for (int64_t k = 0; k < n; ++k)
        ASSERT_TRUE(element_matches(via_front.data(), direct.data(), a != 0, k));
    }
  }
}

TEST_P(MatrixCopy, SizeRule) {
  size_rule<double>(level());
  size_rule<float>(level());
}

std::string level_param_name(const ::testing::TestParamInfo<int>& info) {
  return "L" + std::to_string(info.param);
}

const int kLevelCodes[] = {
#define PELX_TEST_LEVEL_CODE(code) code,
    PELX_FOR_EACH_LEVEL(PELX_TEST_LEVEL_CODE)
#undef PELX_TEST_LEVEL_CODE
};
INSTANTIATE_TEST_SUITE_P(Levels, MatrixCopy, ::testing::ValuesIn(kLevelCodes), level_param_name);

// A CPU type that names no level ends the process at the dispatcher's first
// call (after message 1213, on standard output), with nothing copied.
void dispatch_with_cpu_type_one() {
  setenv("QRX_DEBUG_CPU_TYPE", "1", 1);
  double s[2] = {1, 2}, d[2] = {0, 0}, a[2] = {1, 0};
  desc_dispatch_copy_transpose_d('R', 'N', 1, 1, a, s, 1, 1, d, 1, 1);
  _exit(0);
}

TEST(MatrixCopyDispatchDeathTest, UnsupportedCpuTypeEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(dispatch_with_cpu_type_one(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace pelx
