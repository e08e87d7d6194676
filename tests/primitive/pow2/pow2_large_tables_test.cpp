// White-box tests of the out-of-cache power-of-two set-up at every level:
// the byte counts of the split (worked cases, refusal of orders outside the
// level's range), the layout of the table area the builder writes (pointers,
// the permutation and innermost twiddle tables, every column twiddle of the
// 128/256-bit levels and every multiplier of the AVX-512 levels bit for bit
// against the quarter-wave sine table), the two-level split, the angles of
// real specs; and the out-of-cache transforms on those tables within exactly
// the reported work size. The worked byte counts are also checked at compile
// time (pow2_large_tables_checks.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "src/level/levels.h"
#include "src/primitive/pow2/level_api.h"
#include "src/primitive/prim_status.h"
#include "src/primitive/spec_records.h"
#include "src/service/service_context.h"
#include "tests/primitive/generic_record.h"
#include "tests/primitive/pow2/pow2_large_tables_cases.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;
namespace cases = test::pow2_large;

template <class T>
using SpecOf = std::conditional_t<std::is_same_v<T, double>, Pow2Spec, Pow2SpecS>;

// One level's functions of one precision.
template <class T>
struct Api {
  using Spec = SpecOf<T>;
  using Sizes = void (*)(int32_t, int64_t*, int64_t*, int64_t*);
  using Init = int32_t (*)(Spec**, int32_t, int32_t, int32_t);
  using Size = int32_t (*)(const Spec*, int32_t*);
  using Free = int32_t (*)(Spec*);
  using Exec = int32_t (*)(const T*, T*, const Spec*, void*);
  using Split = int32_t (*)(const T*, const T*, T*, T*, const Spec*, void*);
  Sizes sizes, level_sizes;
  void* (*build)(Spec*, int32_t, const T*, int32_t, void*, void*);
  void* (*twiddles)(int32_t, const T*, int32_t, void*);
  Init init_c, init_split, init_r;
  Size size_c, size_split, size_r;
  Free free_c, free_split, free_r;
  Exec c_fwd, c_bwd, r_fwd, r_bwd;
  Split split_fwd, split_bwd;
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  Api<double> d;
  Api<float> s;
  void* (*bitrev)(int32_t, void*);
  void* (*swap_pairs)(int32_t, int32_t, void*);  // split form (128/256-bit levels)
  void* (*swap_pairs_whole)(int32_t, void*);     // whole form (AVX-512 levels)
  bool wide() const { return code >= 6; }
  template <class T>
  const Api<T>& api() const {
    if constexpr (std::is_same_v<T, double>) {
      return d;
    } else {
      return s;
    }
  }
};

#define PELX_TEST_API(code, T)                                                                 \
  Api<T> {                                                                                     \
    l##code::pow2_compute_large_sizes<T>, l##code::pow2_compute_level_sizes<T>,                \
        test::as_generic<decltype(Api<T>::build)>(l##code::pow2_build_large_tables),           \
        l##code::pow2_build_twiddles, test::as_generic<Api<T>::Init>(l##code::prim_p2_init_c), \
        test::as_generic<Api<T>::Init>(l##code::prim_p2_init_split),                           \
        test::as_generic<Api<T>::Init>(l##code::prim_p2_init_r),                               \
        test::as_generic<Api<T>::Size>(l##code::prim_p2_get_size_c),                           \
        test::as_generic<Api<T>::Size>(l##code::prim_p2_get_size_split),                       \
        test::as_generic<Api<T>::Size>(l##code::prim_p2_get_size_r),                           \
        test::as_generic<Api<T>::Free>(l##code::prim_p2_free_c),                               \
        test::as_generic<Api<T>::Free>(l##code::prim_p2_free_split),                           \
        test::as_generic<Api<T>::Free>(l##code::prim_p2_free_r),                               \
        test::as_generic<Api<T>::Exec>(l##code::prim_p2_exec_c_fwd),                           \
        test::as_generic<Api<T>::Exec>(l##code::prim_p2_exec_c_bwd),                           \
        test::as_generic<Api<T>::Exec>(l##code::prim_p2_exec_r_fwd),                           \
        test::as_generic<Api<T>::Exec>(l##code::prim_p2_exec_r_bwd_perm),                      \
        test::as_generic<Api<T>::Split>(l##code::prim_p2_exec_split_fwd),                      \
        test::as_generic<Api<T>::Split>(l##code::prim_p2_exec_split_bwd)                       \
  }
#define PELX_TEST_LEVEL(code)             \
  Level{code,                             \
        &l##code::svc_context,            \
        l##code::svc_ctx_acquire,         \
        l##code::svc_ctx_release,         \
        PELX_TEST_API(code, double),      \
        PELX_TEST_API(code, float),       \
        l##code::pow2_build_bitrev_table, \
        l##code::pow2_build_swap_pairs,   \
        l##code::pow2_build_swap_pairs},
const Level kLevels[] = {PELX_FOR_EACH_LEVEL(PELX_TEST_LEVEL)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_API

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }
std::string level_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

class Pow2LargeTables : public test::LevelContextTest<Level> {};
// The levels where order 17 is out of cache (all but AVX and AVX2).
class Pow2LargeOrder17 : public Pow2LargeTables {};
// Order 25 with two split levels: built once (270 MB), at the SSE2 level.
class Pow2LargeOrder25 : public Pow2LargeTables {};

// ---- byte counts ----

TEST_P(Pow2LargeTables, WorkedSizesAndRefusalOutsideTheRange) {
  const Level& L = GetParam();
  int checked = 0;
  for (const cases::SizeCase& c : cases::kSizeCases) {
    if (c.level != L.code) continue;
    SCOPED_TRACE(std::string(c.single ? "single" : "double") + " order " + std::to_string(c.order));
    int64_t t = 7, s = 7, w = 7;  // overwritten, never added to
    (c.single ? L.s.sizes : L.d.sizes)(c.order, &t, &s, &w);
    EXPECT_EQ(t, c.table_bytes);
    EXPECT_EQ(s, c.scratch_bytes);
    EXPECT_EQ(w, c.work_bytes);
    ++checked;
  }
  EXPECT_GT(checked, 0);
  for (bool single : {false, true}) {
    const cases::OrderRange r = cases::order_range(L.code, single);
    for (int order : {r.first - 1, r.largest + 1, 31}) {
      SCOPED_TRACE(std::string(single ? "single" : "double") + " order " + std::to_string(order));
      int64_t t = 7, s = 7, w = 7;
      (single ? L.s.sizes : L.d.sizes)(order, &t, &s, &w);
      EXPECT_EQ(t, -1);
      EXPECT_EQ(s, -1);
      EXPECT_EQ(w, -1);
      (single ? L.s.level_sizes : L.d.level_sizes)(order, &t, &s, &w);
      EXPECT_EQ(t, -1);
    }
  }
  // The spec inits refuse the order one past the largest of every kind.
  const cases::OrderRange rd = cases::order_range(L.code, false), rs = cases::order_range(L.code, true);
  Pow2Spec* sd = nullptr;
  Pow2SpecS* ss = nullptr;
  EXPECT_EQ(L.d.init_c(&sd, rd.largest + 1, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_BAD_ORDER);
  EXPECT_EQ(L.d.init_r(&sd, rd.largest + 2, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_BAD_ORDER);
  EXPECT_EQ(L.s.init_split(&ss, rs.largest + 1, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_BAD_ORDER);
  EXPECT_EQ(L.s.init_r(&ss, rs.largest + 2, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_BAD_ORDER);
}

// The recursive step of one split level: the worked counts of the whole
// order less its permutation table (double precision). SSE: order 25 less
// the split-form list (2^15 block offsets, the list over 8 bits, to 64
// bytes), order 17 less the bit-reversal table of 32769 entries; AVX, AVX2:
// order 18 less the split-form list of 256 offsets and the list over 8 bits;
// AVX-512: the whole-form list of down64(2^order + 67) bytes, order 26 with
// its two levels.
TEST_P(Pow2LargeTables, LevelSizesAreTheWholeOrderWithoutItsPermutation) {
  const Level& L = GetParam();
  const struct {
    int order;
    int64_t table_bytes, scratch_bytes, work_bytes;
  } sse[] = {{25, 269649024 - 132160, 0, 131072}, {17, 1212544 - 131136, 0, 32768}},
    avx[] = {{18, 2361472 - 2112, 0, 262144}},
    wide[] = {{17, 2240704 - 131136, 16704, 16384}, {26, 1142968576 - 67108928, 50048, 32768}};
  const auto check = [&](const auto& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE("order " + std::to_string(c.order));
      int64_t t = 7, s = 7, w = 7;
      L.d.level_sizes(c.order, &t, &s, &w);
      EXPECT_EQ(t, c.table_bytes);
      EXPECT_EQ(s, c.scratch_bytes);
      EXPECT_EQ(w, c.work_bytes);
    }
  };
  if (L.wide()) {
    check(wide);
  } else if (L.code >= 4) {
    check(avx);
  } else {
    check(sse);
  }
}

// ---- table layout (128/256-bit levels) ----

// The quarter-wave sine table of order a, built as the spec inits build it.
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

// cos - i*sin of the angle 2*pi*M/2^a as copied from the sine table.
template <class T>
std::complex<T> table_value(const std::vector<T>& s, int64_t m) {
  const int64_t q = static_cast<int64_t>(s.size()) - 1;
  if (m <= q) return {s[q - m], -s[m]};
  if (m <= 2 * q) return {-s[m - q], -s[2 * q - m]};
  if (m <= 3 * q) return {-s[3 * q - m], s[m - 2 * q]};
  return {s[m - 3 * q], s[4 * q - m]};
}

template <class T>
bool same_bits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One level of the column twiddles: T column bits, N2 = 2^d columns,
// blocks of 2^(block_log2 - T) columns, V columns per vector group.
struct ColumnLevel {
  int t, d, block_log2, v;
};

// Compares the column twiddles at `region` with the layout of the level:
// blocks of columns; per block the stages over the T bits (radix 8, radix 4
// where 2, 4 or 6 bits are left, the last with 2 bits left storing legs 1
// and 2 of its first S/2 groups); per stage the groups k; per group the
// vector groups of V columns; per vector group the legs j, each as V real
// parts then V imaginary parts, the twiddle of column c being
// exp(-2*pi*i*j*(k*N2 + c)/(N2*S*R)). Returns the complex values checked.
template <class T>
int64_t check_columns(const T* region, const ColumnLevel& lv, const std::vector<T>& sine, int a) {
  const int64_t n2 = int64_t{1} << lv.d, cols = int64_t{1} << (lv.block_log2 - lv.t);
  const T* p = region;
  int64_t faults = 0;
  for (int64_t block = 0; block < n2 / cols; ++block) {
    int64_t s = 1;
    for (int left = lv.t; left > 0;) {
      const int64_t r = (left == 2 || left == 4 || left == 6) ? 4 : 8;
      const bool last = left == 2;
      for (int64_t k = 0; k < (last ? s / 2 : s); ++k) {
        for (int64_t c0 = block * cols; c0 < (block + 1) * cols; c0 += lv.v) {
          for (int64_t j = 1; j <= (last ? 2 : r - 1); ++j) {
            for (int lane = 0; lane < lv.v; ++lane) {
              const int64_t m = j * (k * n2 + c0 + lane) * ((int64_t{1} << a) / (n2 * s * r));
              const std::complex<T> want = table_value(sine, m);
              if (!same_bits(p[lane], want.real()) || !same_bits(p[lv.v + lane], want.imag())) {
                if (faults++ < 3) {
                  ADD_FAILURE() << "block " << block << " stage S=" << s << " group " << k << " column "
                                << c0 + lane << " leg " << j << ": got (" << p[lane] << ", " << p[lv.v + lane]
                                << "), want angle " << m << " (" << want.real() << ", " << want.imag() << ")";
                }
              }
            }
            p += 2 * lv.v;
          }
        }
      }
      s *= r;
      left -= r == 4 ? 2 : 3;
    }
  }
  return (p - region) / 2;
}

const unsigned char kFill = 0xA5;

// A zeroed spec record and a table area of exactly the counted bytes
// (64-aligned, guard page behind it), pre-filled with a pattern; the
// builder's scratch area of exactly the counted bytes likewise (the AVX-512
// levels assemble their multiplier rows there; no scratch where the count is
// 0).
template <class T>
struct Built {
  SpecOf<T> spec{};
  test::GuardedBuffer<unsigned char> area, scratch;
  int64_t table_bytes = 0, scratch_bytes = 0, work_bytes = 0;
  unsigned char* end = nullptr;
  const unsigned char* base() const { return area.data(); }
  int64_t at(const void* p) const { return static_cast<const unsigned char*>(p) - area.data(); }
};

template <class T>
std::unique_ptr<Built<T>> build(const Api<T>& api, int order, const std::vector<T>& sine, int a) {
  auto b = std::make_unique<Built<T>>();
  api.sizes(order, &b->table_bytes, &b->scratch_bytes, &b->work_bytes);
  b->area = test::GuardedBuffer<unsigned char>(static_cast<size_t>(b->table_bytes), 64);
  std::memset(b->area.data(), kFill, b->area.size());
  void* scratch = nullptr;
  if (b->scratch_bytes > 0) {
    b->scratch = test::GuardedBuffer<unsigned char>(static_cast<size_t>(b->scratch_bytes), 64);
    scratch = b->scratch.data();
  }
  b->end = static_cast<unsigned char*>(api.build(&b->spec, order, sine.data(), a, b->area.data(), scratch));
  EXPECT_TRUE(b->scratch.canaries_intact()) << "scratch area";
  return b;
}

struct LayoutCase {
  int level;
  bool single;
  int order;
  ColumnLevel column;
  int64_t work_size;
};
// Every split width (4, 6, 7 and 8 column bits), both permutation tables,
// every vector width of the 128/256-bit levels.
const LayoutCase kLayoutCases[] = {
    {0, false, 17, {6, 11, 10, 2}, 32768},  {2, false, 17, {6, 11, 10, 2}, 32768},
    {3, false, 17, {6, 11, 10, 2}, 32768},  {0, false, 20, {7, 13, 11, 2}, 131072},
    {2, false, 20, {7, 13, 11, 2}, 131072}, {3, false, 19, {8, 11, 13, 2}, 131072},
    {0, true, 18, {4, 14, 10, 4}, 131072},  {2, true, 19, {4, 15, 10, 4}, 262144},
    {3, true, 20, {8, 12, 14, 4}, 131072},  {4, false, 18, {4, 14, 9, 4}, 262144},
    {5, false, 22, {8, 14, 13, 4}, 262144}, {4, true, 19, {4, 15, 10, 8}, 262144},
    {5, true, 23, {8, 15, 14, 8}, 262144},
};

template <class T>
void check_layout(const Level& L, const LayoutCase& c) {
  const Api<T>& api = L.api<T>();
  const int order = c.order;
  const std::vector<T> sine = sine_table<T>(order);
  const auto b = build<T>(api, order, sine, order);
  const int64_t e = 2 * sizeof(T), n = int64_t{1} << order;

  // The permutation table of the whole order at the start of the area.
  // Bit-reversal table below order 18 (double) / 19 (single), n/4 + 1
  // entries; from there the block offsets of 2^b x 2^b tiles (b = 5 / 6)
  // and the list over 2b - 2 bits.
  test::GuardedBuffer<unsigned char> perm(static_cast<size_t>(n + 4096), 64);
  const int w = sizeof(T) == 8 ? 5 : 6;
  const bool tiles = order >= (sizeof(T) == 8 ? 18 : 19);
  void* perm_end = tiles ? L.swap_pairs(order, w, perm.data()) : L.bitrev(order, perm.data());
  const int64_t perm_bytes = static_cast<unsigned char*>(perm_end) - perm.data();
  const int64_t perm_written = 4 * (tiles ? (n >> (2 * w)) + (int64_t{1} << (2 * w - 2)) + 1 : n / 4 + 1);
  EXPECT_EQ(std::memcmp(b->base(), perm.data(), static_cast<size_t>(perm_written)), 0) << "permutation table";

  // Then the in-cache twiddles of the inner order, then the column twiddles.
  const int d = c.column.d;
  ASSERT_EQ(b->at(b->spec.incache_twiddles), perm_bytes);
  std::vector<unsigned char> tw(static_cast<size_t>(e << d) + 128, kFill);  // unused places stay unwritten
  api.twiddles(d, sine.data(), order, tw.data());
  EXPECT_EQ(std::memcmp(b->spec.incache_twiddles, tw.data(), static_cast<size_t>(e << d)), 0)
      << "in-cache twiddles of order " << d;
  ASSERT_EQ(b->at(b->spec.level_twiddles[0]), perm_bytes + (e << d));
  EXPECT_EQ(b->spec.level_twiddles[1], nullptr);
  EXPECT_EQ(b->at(b->end), b->at(b->spec.level_twiddles[0]) + e * n / 2) << "end of the column region";
  EXPECT_LE(b->at(b->end), b->table_bytes);

  const int64_t written = check_columns<T>(b->spec.level_twiddles[0], c.column, sine, order);
  const int64_t n2 = int64_t{1} << d;
  EXPECT_EQ(written, n2 * ((int64_t{1} << (c.column.t - 1)) - 1));
  // The region's last N2 complex elements are never written.
  const unsigned char* tail = reinterpret_cast<const unsigned char*>(b->spec.level_twiddles[0]) + e * written;
  for (int64_t i = 0; i < e * n2; ++i) {
    if (tail[i] != kFill) {
      ADD_FAILURE() << "byte " << i << " of the unused tail written";
      break;
    }
  }
  EXPECT_EQ(b->spec.work_size, c.work_size);
  EXPECT_EQ(b->spec.work_size, b->work_bytes);
  EXPECT_EQ(b->scratch_bytes, 0);
  EXPECT_TRUE(b->area.canaries_intact());
}

// The table area of the AVX-512 levels at an order of one split level (T
// split bits, m = 2^T, inner order d = order - T): the whole-form swap-pair
// list of the order; the in-cache twiddle table of order d; the in-cache
// table of order T for the level's m-point column transforms; then the
// multipliers: per group of four adjacent columns, per t < m, the values
// exp(-2*pi*i*c*rev_T(t)/2^order) of the group's four columns c, each a
// sign-flipped copy of a sine-table entry.
template <class T>
void check_wide_layout(const Level& L, int order, int t_bits, int64_t work_size) {
  const Api<T>& api = L.api<T>();
  const std::vector<T> sine = sine_table<T>(order);
  const auto b = build<T>(api, order, sine, order);
  const int64_t e = 2 * sizeof(T), n = int64_t{1} << order, m = int64_t{1} << t_bits;

  // What the level's own builders write, into 64-aligned buffers pre-filled
  // like the area, up to the 64-byte boundary each returns.
  const auto filled = [](int64_t size) {
    test::GuardedBuffer<unsigned char> buf(static_cast<size_t>(size), 64);
    std::memset(buf.data(), kFill, buf.size());
    return buf;
  };
  test::GuardedBuffer<unsigned char> perm = filled(n + 4096);
  const int64_t perm_bytes =
      static_cast<unsigned char*>(L.swap_pairs_whole(order, perm.data())) - perm.data();
  EXPECT_EQ(std::memcmp(b->base(), perm.data(), static_cast<size_t>(perm_bytes)), 0) << "swap-pair list";
  const auto expect_twiddle_table = [&](const T* at, int tw_order, const char* what) {
    test::GuardedBuffer<unsigned char> tw = filled((e << tw_order) + 256);
    const int64_t bytes =
        static_cast<unsigned char*>(api.twiddles(tw_order, sine.data(), order, tw.data())) - tw.data();
    EXPECT_EQ(std::memcmp(at, tw.data(), static_cast<size_t>(bytes)), 0) << what;
    return bytes;
  };
  ASSERT_EQ(b->at(b->spec.incache_twiddles), perm_bytes);
  const int64_t inner =
      expect_twiddle_table(b->spec.incache_twiddles, order - t_bits, "in-cache twiddles of the inner order");
  ASSERT_EQ(b->at(b->spec.level_fft_twiddles[0]), perm_bytes + inner);
  const int64_t column =
      expect_twiddle_table(b->spec.level_fft_twiddles[0], t_bits, "twiddles of the column transforms");
  ASSERT_EQ(b->at(b->spec.level_twiddles[0]), perm_bytes + inner + column);
  EXPECT_EQ(b->at(b->end), b->at(b->spec.level_twiddles[0]) + e * n) << "end of the multipliers";
  EXPECT_LE(b->at(b->end), b->table_bytes);
  EXPECT_EQ(b->spec.level_twiddles[1], nullptr);
  EXPECT_EQ(b->spec.level_fft_twiddles[1], nullptr);

  const T* p = b->spec.level_twiddles[0];
  int64_t faults = 0;
  for (int64_t g = 0; g < (n >> t_bits) / 4; ++g) {
    for (int64_t t = 0; t < m; ++t) {
      int64_t rev = 0;
      for (int bit = 0; bit < t_bits; ++bit) rev |= ((t >> bit) & 1) << (t_bits - 1 - bit);
      for (int64_t r = 0; r < 4; ++r, p += 2) {
        const std::complex<T> want = table_value(sine, (4 * g + r) * rev);
        if ((!same_bits(p[0], want.real()) || !same_bits(p[1], want.imag())) && faults++ < 5) {
          ADD_FAILURE() << "group " << g << " t " << t << " column " << 4 * g + r << ": " << p[0] << ", "
                        << p[1];
        }
      }
    }
  }
  EXPECT_EQ(faults, 0);
  EXPECT_EQ(b->spec.work_size, work_size);
  EXPECT_EQ(b->spec.work_size, b->work_bytes);
  EXPECT_TRUE(b->area.canaries_intact());
}

// The table area bit for bit: column twiddles at the 128/256-bit levels (the
// cases above), multipliers at the AVX-512 levels (double orders 17 and 19,
// single 18 and 19: 8 and 9, 8 and 10 split bits).
TEST_P(Pow2LargeTables, TableAreaLayoutBitForBit) {
  const Level& L = GetParam();
  if (L.wide()) {
    const struct {
      bool single;
      int order, t_bits;
      int64_t work_size;
    } wide[] = {{false, 17, 8, 16384}, {false, 19, 9, 32768}, {true, 18, 8, 8192}, {true, 19, 10, 32768}};
    for (const auto& c : wide) {
      SCOPED_TRACE(std::string(c.single ? "single" : "double") + " order " + std::to_string(c.order));
      if (c.single) {
        check_wide_layout<float>(L, c.order, c.t_bits, c.work_size);
      } else {
        check_wide_layout<double>(L, c.order, c.t_bits, c.work_size);
      }
    }
    return;
  }
  for (const LayoutCase& c : kLayoutCases) {
    if (c.level != L.code) continue;
    SCOPED_TRACE(std::string(c.single ? "single" : "double") + " order " + std::to_string(c.order));
    if (c.single) {
      check_layout<float>(L, c);
    } else {
      check_layout<double>(L, c);
    }
  }
}

// The worked values of double order 17, as cos - i*sin of 2*pi*M/2^17: at
// the SSE levels (T = 6, N2 = 2048, 16 columns per block) the column
// twiddles; at the AVX-512 levels (T = 8, m = 256, N2 = 512) the
// multipliers. Order 17 is in cache at AVX and AVX2.
TEST_P(Pow2LargeOrder17, Order17WorkedValues) {
  const Level& L = GetParam();
  const std::vector<double> sine = sine_table<double>(17);
  const auto b = build<double>(L.d, 17, sine, 17);
  const double x = 6.283185307179586 / 131072;
  auto re = [&](int m) { return std::cos(m * x); };
  auto im = [&](int m) { return -std::sin(m * x); };
  if (L.wide()) {
    const double* t = b->spec.level_twiddles[0];
    EXPECT_EQ(b->at(b->end) - b->at(t), 2097152) << "bytes of the multipliers";
    EXPECT_EQ(b->spec.work_size, 16384);
    // Position t = 0 of every group of four columns: (1.0, -0.0) four times.
    for (int g = 0; g < 128; ++g) {
      for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(same_bits(t[2048 * g + i], i % 2 == 0 ? 1.0 : -0.0)) << "group " << g << ", double " << i;
      }
    }
    // Group 0 at t = 1 (rev_8(1) = 128): the angles 0, 128, 256 and 384.
    const double group0[8] = {1.0, -0.0, re(128), im(128), re(256), im(256), re(384), im(384)};
    for (int i = 0; i < 8; ++i)
      EXPECT_TRUE(same_bits(t[8 + i], group0[i])) << "group 0 at t = 1, double " << i;
    return;
  }
  EXPECT_EQ(b->at(b->spec.incache_twiddles), 131136);  // 32769 int32 entries, then the next 64-byte boundary
  EXPECT_EQ(b->at(b->spec.level_twiddles[0]), 131136 + 32768);
  EXPECT_EQ(b->at(b->end), 131136 + 32768 + 1048576);
  EXPECT_EQ(b->spec.work_size, 32768);
  const double* t = b->spec.level_twiddles[0];
  // Columns 0 and 1, legs 1, 2, 3 of the first stage.
  const double first[12] = {1.0, re(16), -0.0, im(16), 1.0, re(32), -0.0, im(32), 1.0, re(48), -0.0, im(48)};
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(same_bits(t[i], first[i])) << "double " << i << ": " << t[i];
  // Block 1 starts 992 doubles in: columns 16 and 17, leg 1.
  const double block1[4] = {re(256), re(272), im(256), im(272)};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(same_bits(t[992 + i], block1[i])) << "block 1, double " << i;
  // The final radix-4 stage (S = 16) after 48 + 192 complex values: group 0
  // at angles 0, 1 (leg 1) and 0, 2 (leg 2); group 1 at 2048, 2049.
  const double last[8] = {1.0, re(1), -0.0, im(1), 1.0, re(2), -0.0, im(2)};
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(same_bits(t[480 + i], last[i])) << "final stage, double " << i;
  const double group1[4] = {re(2048), re(2049), im(2048), im(2049)};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(same_bits(t[480 + 64 + i], group1[i])) << "group 1, double " << i;
}

// Real specs pass the half-length order with the sine table one order up:
// the angles are those of the complex spec of the half length, so the whole
// table area comes out bit-identical.
TEST_P(Pow2LargeTables, RealSpecAnglesAreTheHalfLengthAngles) {
  const Level& L = GetParam();
  for (bool single : {false, true}) {
    const int order = cases::order_range(L.code, single).first;
    SCOPED_TRACE(std::string(single ? "single" : "double") + " order " + std::to_string(order));
    auto same_area = [&](auto zero) {
      using T = decltype(zero);
      const Api<T>& api = L.api<T>();
      const auto complex = build<T>(api, order, sine_table<T>(order), order);
      const auto real = build<T>(api, order, sine_table<T>(order + 1), order + 1);
      EXPECT_EQ(real->at(real->end), complex->at(complex->end));
      EXPECT_EQ(std::memcmp(real->base(), complex->base(), complex->area.size()), 0);
    };
    if (single) {
      same_area(0.0f);
    } else {
      same_area(0.0);
    }
  }
}

// Two split levels, SSE double order 25 = 8 + 17, 17 = 6 + 11: the order-17
// level's region (depth 1) comes first, in units of 2*pi/2^25, then the
// order-25 region (depth 0). Built once (270 MB of tables), at the first SSE
// double level the host runs.
TEST_P(Pow2LargeOrder25, TwoLevelSplitOrder25) {
  const Level& L = GetParam();
  const std::vector<double> sine = sine_table<double>(25);
  const auto b = build<double>(L.d, 25, sine, 25);
  ASSERT_EQ(b->table_bytes, 269649024);
  const int64_t perm = 131072 + 1028 + 60;  // 2^15 block offsets, the list over 8 bits, to 64 bytes
  EXPECT_EQ(b->at(b->spec.incache_twiddles), perm);
  EXPECT_EQ(b->at(b->spec.level_twiddles[1]), perm + 32768);
  EXPECT_EQ(b->at(b->spec.level_twiddles[0]), perm + 32768 + 1048576);
  EXPECT_EQ(b->at(b->end), perm + 32768 + 1048576 + 268435456);
  EXPECT_EQ(b->spec.level_twiddles[2], nullptr);
  EXPECT_EQ(b->spec.work_size, 131072);
  EXPECT_EQ(check_columns<double>(b->spec.level_twiddles[1], {6, 11, 10, 2}, sine, 25), 2048 * 31);
  EXPECT_EQ(check_columns<double>(b->spec.level_twiddles[0], {8, 17, 13, 2}, sine, 25),
            int64_t{131072} * 127);
  // The first values of both regions: angles 16 * 2^8 per column step
  // inside, 32 per column step outside.
  const double x = 6.283185307179586 / 33554432;
  EXPECT_TRUE(same_bits(b->spec.level_twiddles[1][1], std::cos(4096 * x)));
  EXPECT_TRUE(same_bits(b->spec.level_twiddles[0][1], std::cos(32 * x)));
  EXPECT_TRUE(same_bits(b->spec.level_twiddles[0][3], -std::sin(32 * x)));
}

// ---- the out-of-cache transforms on the built tables ----

struct Reference {
  std::vector<cld> x, fwd;
};
const Reference& reference(int64_t n, bool real) {
  static std::mutex mu;
  static std::map<std::pair<int64_t, bool>, Reference> cache;
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find({n, real});
  if (it != cache.end()) return it->second;
  Reference r;
  if (real) {
    for (long double v : test::random_real(static_cast<size_t>(n), 500 + static_cast<uint64_t>(n)))
      r.x.emplace_back(v, 0);
  } else {
    r.x = test::random_complex(static_cast<size_t>(n), 600 + static_cast<uint64_t>(n));
  }
  r.fwd.resize(r.x.size());
  test::reference_dft_1d(n, r.x.data(), r.fwd.data(), -1);
  return cache.emplace(std::make_pair(n, real), std::move(r)).first->second;
}
// The backward transform of x (from its forward one), times a factor.
std::vector<cld> backward(const Reference& r, long double f) {
  const size_t n = r.fwd.size();
  std::vector<cld> b(n);
  for (size_t k = 0; k < n; ++k) b[k] = r.fwd[(n - k) % n] * f;
  return b;
}
std::vector<cld> times(const std::vector<cld>& v, long double f) {
  std::vector<cld> r(v);
  for (auto& z : r) z *= f;
  return r;
}

// A work area the execute uses exactly: the caller's size less the 63 bytes
// of alignment slack, starting one byte past a 64-byte boundary so the
// aligned area ends right at a guard page.
struct ExactWork {
  explicit ExactWork(int32_t size) : buf(static_cast<size_t>(size - 63), 1) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buf.data()) % 64, 63u);
  }
  void* get() { return buf.data(); }
  test::GuardedBuffer<unsigned char> buf;
};

template <class T>
using Cx = std::complex<T>;

template <class T>
void check_transforms(const Level& L, int order) {
  const Api<T>& api = L.api<T>();
  const int64_t n = int64_t{1} << order;
  const size_t un = static_cast<size_t>(n);
  int64_t tb = 0, sb = 0, wb = 0;
  api.sizes(order, &tb, &sb, &wb);
  const Reference& ref = reference(n, false);
  std::vector<Cx<T>> x(un);
  for (size_t i = 0; i < un; ++i) x[i] = {static_cast<T>(ref.x[i].real()), static_cast<T>(ref.x[i].imag())};
  const long double inv = 1.0L / static_cast<long double>(n);

  // Complex, scaled backward: forward in place, backward out of place.
  SpecOf<T>* spec = nullptr;
  ASSERT_EQ(api.init_c(&spec, order, POW2_INIT_SCALE_BWD, 0), PRIM_STATUS_OK);
  int32_t size = 0;
  ASSERT_EQ(api.size_c(spec, &size), PRIM_STATUS_OK);
  EXPECT_EQ(size, wb + 64);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(spec->bitrev_table),
            reinterpret_cast<unsigned char*>(spec) + sizeof *spec);
  {
    ExactWork work(size);
    test::GuardedBuffer<Cx<T>> io(un, alignof(T));
    std::copy(x.begin(), x.end(), io.begin());
    ASSERT_EQ(api.c_fwd(reinterpret_cast<T*>(io.data()), reinterpret_cast<T*>(io.data()), spec, work.get()),
              PRIM_STATUS_OK);
    EXPECT_TRUE(test::within_bound(io.data(), ref.fwd.data(), un, un)) << "complex forward in place";
    test::GuardedBuffer<Cx<T>> out(un, alignof(T));
    ASSERT_EQ(
        api.c_bwd(reinterpret_cast<const T*>(x.data()), reinterpret_cast<T*>(out.data()), spec, work.get()),
        PRIM_STATUS_OK);
    EXPECT_TRUE(test::within_bound(out.data(), backward(ref, inv).data(), un, un))
        << "complex backward copied";
  }
  EXPECT_EQ(api.free_c(spec), PRIM_STATUS_OK);

  // Split, scaled by 1/sqrt(n) both ways: forward with both arrays copied,
  // backward with both in place.
  ASSERT_EQ(api.init_split(&spec, order, POW2_INIT_SCALE_SQRT, 0), PRIM_STATUS_OK);
  ASSERT_EQ(api.size_split(spec, &size), PRIM_STATUS_OK);
  EXPECT_EQ(size, wb + 64);
  {
    ExactWork work(size);
    const long double root = 1.0L / std::sqrt(static_cast<long double>(n));
    std::vector<T> re(un), im(un);
    for (size_t i = 0; i < un; ++i) {
      re[i] = x[i].real();
      im[i] = x[i].imag();
    }
    test::GuardedBuffer<T> ore(un, alignof(T)), oim(un, alignof(T));
    ASSERT_EQ(api.split_fwd(re.data(), im.data(), ore.data(), oim.data(), spec, work.get()), PRIM_STATUS_OK);
    std::vector<Cx<T>> got(un);
    for (size_t i = 0; i < un; ++i) got[i] = {ore[i], oim[i]};
    EXPECT_TRUE(test::within_bound(got.data(), times(ref.fwd, root).data(), un, un))
        << "split forward copied";
    ASSERT_EQ(api.split_bwd(re.data(), im.data(), re.data(), im.data(), spec, work.get()), PRIM_STATUS_OK);
    for (size_t i = 0; i < un; ++i) got[i] = {re[i], im[i]};
    EXPECT_TRUE(test::within_bound(got.data(), backward(ref, root).data(), un, un))
        << "split backward in place";
  }
  EXPECT_EQ(api.free_split(spec), PRIM_STATUS_OK);

  // Real of twice the length (this order is its half length), scaled
  // forward: forward copied to PERM order, backward of the exact spectrum in
  // place.
  const int64_t rn = 2 * n;
  const size_t urn = static_cast<size_t>(rn);
  const Reference& rref = reference(rn, true);
  ASSERT_EQ(api.init_r(&spec, order + 1, POW2_INIT_SCALE_FWD, 0), PRIM_STATUS_OK);
  ASSERT_EQ(api.size_r(spec, &size), PRIM_STATUS_OK);
  EXPECT_EQ(size, wb + 64);
  {
    ExactWork work(size);
    std::vector<T> in(urn);
    for (size_t i = 0; i < urn; ++i) in[i] = static_cast<T>(rref.x[i].real());
    test::GuardedBuffer<T> perm(urn, alignof(T));
    ASSERT_EQ(api.r_fwd(in.data(), perm.data(), spec, work.get()), PRIM_STATUS_OK);
    // PERM: R0, R(n/2), then (R_k, I_k).
    std::vector<cld> want(urn);
    const long double rinv = 1.0L / static_cast<long double>(rn);
    want[0] = rref.fwd[0].real() * rinv;
    want[1] = rref.fwd[un].real() * rinv;
    for (size_t k = 1; k < un; ++k) {
      want[2 * k] = rref.fwd[k].real() * rinv;
      want[2 * k + 1] = rref.fwd[k].imag() * rinv;
    }
    std::vector<Cx<T>> got(urn);
    for (size_t i = 0; i < urn; ++i) got[i] = perm[i];
    EXPECT_TRUE(test::within_bound(got.data(), want.data(), urn, urn)) << "real forward copied";
    for (size_t i = 0; i < urn; ++i) perm[i] = static_cast<T>(want[i].real() * static_cast<long double>(rn));
    ASSERT_EQ(api.r_bwd(perm.data(), perm.data(), spec, work.get()), PRIM_STATUS_OK);
    for (size_t i = 0; i < urn; ++i) got[i] = perm[i];
    EXPECT_TRUE(test::within_bound(got.data(), times(rref.x, static_cast<long double>(rn)).data(), urn, urn))
        << "real backward in place";
  }
  EXPECT_EQ(api.free_r(spec), PRIM_STATUS_OK);
}

// From the first out-of-cache order of each precision up to the first order
// of the tile exchanges (18 double, 19 single): the bit-reversal table path
// where the level has one, and the split-form list path.
TEST_P(Pow2LargeTables, TransformsWithinTheReportedWorkSize) {
  const Level& L = GetParam();
  for (bool single : {false, true}) {
    const int first = cases::order_range(L.code, single).first, tiles = single ? 19 : 18;
    for (int order = first; order <= std::max(first, tiles); ++order) {
      SCOPED_TRACE(std::string(single ? "single" : "double") + " order " + std::to_string(order));
      if (single) {
        check_transforms<float>(L, order);
      } else {
        check_transforms<double>(L, order);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Pow2LargeTables, ::testing::ValuesIn(kLevels), level_name);
INSTANTIATE_TEST_SUITE_P(Levels, Pow2LargeOrder17,
                         ::testing::ValuesIn(test::levels_where(
                             kLevels, [](const Level& l) { return l.code != 4 && l.code != 5; })),
                         level_name);
INSTANTIATE_TEST_SUITE_P(Levels, Pow2LargeOrder25,
                         ::testing::ValuesIn(test::levels_where(kLevels,
                                                                [](const Level& l) { return l.code == 0; })),
                         level_name);

}  // namespace
}  // namespace pelx
