// The four-column moves of the AVX-512 levels' out-of-cache column phase
// alone: the gather of groups of four columns with their multipliers, the
// scatter of the column vectors back, and the exchange that scatters groups
// and gathers the next ones in one sweep. Every value is compared bit for
// bit with a scalar model of the gather's products (one product rounded, the
// other fused, forward and backward) and of the plain copy back, for
// interleaved and split data whose last elements lie against a guard page,
// rows off the vector grid, and a table of shapes: one tile of four rows,
// the first and the last group, and more rows than the moves fetch ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "src/level/levels.h"
#include "src/primitive/pow2/columns_api.h"
#include "src/service/service_context.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"
#include "tests/support/levels.h"

namespace pelx {
namespace {

template <class T>
struct Moves {
  using Gather = void (*)(const T*, T*, int64_t, int32_t, int32_t, const T*);
  using GatherSplit = void (*)(const T*, const T*, T*, int64_t, int32_t, int32_t, const T*);
  using Scatter = void (*)(T*, const T*, int64_t, int32_t, int32_t);
  using ScatterSplit = void (*)(T*, T*, const T*, int64_t, int32_t, int32_t);
  using Exchange = void (*)(T*, T*, int64_t, int32_t, int32_t, const T*);
  using ExchangeSplit = void (*)(T*, T*, T*, int64_t, int32_t, int32_t, const T*);
  Gather gather[2];  // [0] backward, [1] forward
  GatherSplit gather_split[2];
  Scatter scatter;
  ScatterSplit scatter_split;
  Exchange exchange[2];
  ExchangeSplit exchange_split[2];
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  Moves<double> d;
  Moves<float> s;
};

#define PELX_TEST_MOVES(code, T)                                                          \
  Moves<T> {                                                                              \
    {l##code::pow2_column_gather4_bwd, l##code::pow2_column_gather4_fwd},                 \
        {l##code::pow2_column_gather4_split_bwd, l##code::pow2_column_gather4_split_fwd}, \
        l##code::pow2_column_scatter4, l##code::pow2_column_scatter4_split,               \
        {l##code::pow2_column_exchange4_bwd, l##code::pow2_column_exchange4_fwd}, {       \
      l##code::pow2_column_exchange4_split_bwd, l##code::pow2_column_exchange4_split_fwd  \
    }                                                                                     \
  }
#define PELX_TEST_LEVEL(code)          \
  Level{code,                          \
        &l##code::svc_context,         \
        l##code::svc_ctx_acquire,      \
        l##code::svc_ctx_release,      \
        PELX_TEST_MOVES(code, double), \
        PELX_TEST_MOVES(code, float)},
const Level kLevels[] = {PELX_TEST_LEVEL(6) PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_MOVES

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }
std::string level_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

// The product the gather forms: x times w forward, times conj(w) backward,
// with x.im w.im (forward and backward) and x.re w.im rounded on their own
// and the other product fused into the sum or difference.
template <class T>
void model_product(bool forward, T xr, T xi, T wr, T wi, T* yr, T* yi) {
  const T p = xi * wi, q = xr * wi;
  *yr = std::fma(xr, wr, forward ? -p : p);
  *yi = std::fma(xi, wr, forward ? q : -q);
}

bool same(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// R rows of C complex values, interleaved or split, with the last value of
// each array against a guard page and the rows only element-aligned.
template <class T>
struct Data {
  Data(int32_t rows, int64_t cols, bool split_storage, uint32_t seed)
      : R(rows), C(cols), split(split_storage), a(count(), alignof(T)), b(split ? count() : 0, alignof(T)) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<T>(u(gen));
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<T>(u(gen));
  }
  size_t count() const { return static_cast<size_t>(R * C * (split ? 1 : 2)); }
  // Element (k, j) as (re, im).
  T re(int64_t k, int64_t j) const { return split ? a[k * C + j] : a[2 * (k * C + j)]; }
  T im(int64_t k, int64_t j) const { return split ? b[k * C + j] : a[2 * (k * C + j) + 1]; }
  void set(int64_t k, int64_t j, T r, T i) {
    if (split) {
      a[k * C + j] = r;
      b[k * C + j] = i;
    } else {
      a[2 * (k * C + j)] = r;
      a[2 * (k * C + j) + 1] = i;
    }
  }
  // The arrays at column j of row 0.
  T* at_re(int64_t j) { return split ? a.data() + j : a.data() + 2 * j; }
  T* at_im(int64_t j) { return b.data() + j; }
  bool equals(const Data& o) const {
    return same(a.data(), o.a.data(), a.size() * sizeof(T)) &&
           same(b.data(), o.b.data(), b.size() * sizeof(T));
  }
  bool intact() const { return a.canaries_intact() && b.canaries_intact(); }

  int32_t R;
  int64_t C;
  bool split;
  test::GuardedBuffer<T> a, b;  // element alignment: the last value touches the guard page
};

// The column vectors of `groups` groups (four vectors of R interleaved
// values each, 64-byte aligned, the last against a guard page).
template <class T>
struct Columns {
  Columns(int32_t rows, int32_t groups) : R(rows), v(static_cast<size_t>(8) * rows * groups, 64) {}
  T* at(int32_t j, int c, int64_t k) { return v.data() + 2 * ((4 * static_cast<size_t>(j) + c) * R + k); }
  const T* at(int32_t j, int c, int64_t k) const {
    return v.data() + 2 * ((4 * static_cast<size_t>(j) + c) * R + k);
  }
  bool equals(const Columns& o) const { return same(v.data(), o.v.data(), v.size() * sizeof(T)); }
  int32_t R;
  test::GuardedBuffer<T> v;
};

// The gather of groups g .. g + G - 1 as the model makes it (group j's
// multipliers 8 j R entries on), into want.
template <class T>
void model_gather(bool forward, const Data<T>& x, int64_t g, int32_t G, const T* mult, Columns<T>* want) {
  for (int32_t j = 0; j < G; ++j) {
    const T* w = mult + 8 * static_cast<size_t>(x.R) * j;
    for (int64_t k = 0; k < x.R; ++k) {
      for (int c = 0; c < 4; ++c) {
        const int64_t col = 4 * (g + j) + c;
        T* y = want->at(j, c, k);
        model_product(forward, x.re(k, col), x.im(k, col), w[2 * (4 * k + c)], w[2 * (4 * k + c) + 1], &y[0],
                      &y[1]);
      }
    }
  }
}
template <class T>
void model_scatter(const Columns<T>& cols, int64_t g, int32_t G, Data<T>* x) {
  for (int32_t j = 0; j < G; ++j)
    for (int64_t k = 0; k < x->R; ++k)
      for (int c = 0; c < 4; ++c) x->set(k, 4 * (g + j) + c, cols.at(j, c, k)[0], cols.at(j, c, k)[1]);
}

struct Shape {
  int32_t R;
  int64_t C, g;  // g: the first group gathered; the exchange goes from g on to g + G on
  int32_t G;     // groups a call moves
};
// One tile of rows; the first and the last groups; rows and columns that are
// no power of two; more rows than the moves fetch ahead; calls of several
// groups, with rows of one and of several lines.
const Shape kShapes[] = {{4, 8, 0, 1},    {8, 8, 1, 1},  {12, 20, 3, 1}, {16, 12, 0, 1}, {64, 32, 6, 1},
                         {256, 16, 2, 1}, {8, 16, 0, 2}, {20, 36, 1, 4}, {64, 64, 0, 8}};

template <class T>
void check_moves(const Moves<T>& m) {
  uint32_t seed = 11;
  for (const Shape& sh : kShapes) {
    for (bool split : {false, true}) {
      for (bool forward : {true, false}) {
        SCOPED_TRACE("R " + std::to_string(sh.R) + ", C " + std::to_string(sh.C) + ", groups " +
                     std::to_string(sh.g) + " + " + std::to_string(sh.G) +
                     (split ? ", split" : ", interleaved") + (forward ? ", forward" : ", backward"));
        const uint32_t data_seed = ++seed;
        const Data<T> x0(sh.R, sh.C, split, data_seed);
        std::vector<T> mult(static_cast<size_t>(16) * sh.R * sh.G);  // the groups from g on and those after
        std::mt19937 gen(++seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (T& w : mult) w = static_cast<T>(u(gen));
        const T* next = mult.data() + 8 * static_cast<size_t>(sh.R) * sh.G;
        const int64_t last = sh.C / 4 - sh.G;  // the first of the last G groups

        // Gather of the groups from g on: the model's products; the data stay
        // as they were.
        Data<T> x(sh.R, sh.C, split, data_seed);
        Columns<T> got(sh.R, sh.G), want(sh.R, sh.G);
        model_gather(forward, x0, sh.g, sh.G, mult.data(), &want);
        if (split) {
          m.gather_split[forward](x.at_re(4 * sh.g), x.at_im(4 * sh.g), got.v.data(), sh.C, sh.R, sh.G,
                                  mult.data());
        } else {
          m.gather[forward](x.at_re(4 * sh.g), got.v.data(), sh.C, sh.R, sh.G, mult.data());
        }
        EXPECT_TRUE(got.equals(want)) << "gather";
        EXPECT_TRUE(x.equals(x0)) << "the gather wrote its source";
        EXPECT_TRUE(got.v.canaries_intact() && x.intact());

        // Scatter of the last groups: their columns replaced by the column
        // vectors, every other value unchanged.
        Data<T> y(sh.R, sh.C, split, data_seed), y_want(sh.R, sh.C, split, data_seed);
        model_scatter(want, last, sh.G, &y_want);
        if (split) {
          m.scatter_split(y.at_re(4 * last), y.at_im(4 * last), want.v.data(), sh.C, sh.R, sh.G);
        } else {
          m.scatter(y.at_re(4 * last), want.v.data(), sh.C, sh.R, sh.G);
        }
        EXPECT_TRUE(y.equals(y_want)) << "scatter";
        EXPECT_TRUE(y.intact());

        // Exchange from the groups at g to the G groups after them: the
        // scatter, then the gather from the data as they stand after it.
        if (sh.g + sh.G <= last) {
          Data<T> z(sh.R, sh.C, split, data_seed), z_want(sh.R, sh.C, split, data_seed);
          Columns<T> cols(sh.R, sh.G), cols_want(sh.R, sh.G);
          std::memcpy(cols.v.data(), want.v.data(), want.v.size() * sizeof(T));
          model_scatter(want, sh.g, sh.G, &z_want);
          model_gather(forward, z_want, sh.g + sh.G, sh.G, next, &cols_want);
          if (split) {
            m.exchange_split[forward](z.at_re(4 * sh.g), z.at_im(4 * sh.g), cols.v.data(), sh.C, sh.R, sh.G,
                                      next);
          } else {
            m.exchange[forward](z.at_re(4 * sh.g), cols.v.data(), sh.C, sh.R, sh.G, next);
          }
          EXPECT_TRUE(z.equals(z_want)) << "exchange: data";
          EXPECT_TRUE(cols.equals(cols_want)) << "exchange: columns";
          EXPECT_TRUE(z.intact() && cols.v.canaries_intact());
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

class Pow2ColumnGroups : public test::LevelContextTest<Level> {};

TEST_P(Pow2ColumnGroups, DoubleMovesAsTheModelSays) { check_moves<double>(GetParam().d); }
TEST_P(Pow2ColumnGroups, SingleMovesAsTheModelSays) { check_moves<float>(GetParam().s); }

INSTANTIATE_TEST_SUITE_P(Levels, Pow2ColumnGroups, ::testing::ValuesIn(kLevels), level_name);

}  // namespace
}  // namespace pelx
