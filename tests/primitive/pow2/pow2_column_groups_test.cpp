// The four-column moves of the AVX-512 levels' out-of-cache column phase
// alone: the gather of one group of four columns with its multipliers, the
// scatter of the column vectors back, and the exchange that scatters one
// group and gathers the next in one sweep. Every value is compared bit for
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
  using Gather = void (*)(const T*, T*, int64_t, int32_t, const T*);
  using GatherSplit = void (*)(const T*, const T*, T*, int64_t, int32_t, const T*);
  using Scatter = void (*)(T*, const T*, int64_t, int32_t);
  using ScatterSplit = void (*)(T*, T*, const T*, int64_t, int32_t);
  using Exchange = void (*)(T*, T*, int64_t, int32_t, const T*);
  using ExchangeSplit = void (*)(T*, T*, T*, int64_t, int32_t, const T*);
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

// The four column vectors of R interleaved values (64-byte aligned, the last
// against a guard page) and the multipliers of groups g and g + 1.
template <class T>
struct Columns {
  explicit Columns(int32_t R) : v(static_cast<size_t>(8) * R, 64) {}
  T re(int c, int64_t k) const { return v[2 * (c * static_cast<size_t>(R()) + k)]; }
  T im(int c, int64_t k) const { return v[2 * (c * static_cast<size_t>(R()) + k) + 1]; }
  int64_t R() const { return static_cast<int64_t>(v.size() / 8); }
  test::GuardedBuffer<T> v;
};

// The gather of group g as the model makes it, into want.
template <class T>
void model_gather(bool forward, const Data<T>& x, int64_t g, const T* mult, Columns<T>* want) {
  for (int64_t k = 0; k < x.R; ++k) {
    for (int c = 0; c < 4; ++c) {
      T yr, yi;
      model_product(forward, x.re(k, 4 * g + c), x.im(k, 4 * g + c), mult[2 * (4 * k + c)],
                    mult[2 * (4 * k + c) + 1], &yr, &yi);
      want->v[2 * (c * static_cast<size_t>(x.R) + k)] = yr;
      want->v[2 * (c * static_cast<size_t>(x.R) + k) + 1] = yi;
    }
  }
}
template <class T>
void model_scatter(const Columns<T>& cols, int64_t g, Data<T>* x) {
  for (int64_t k = 0; k < x->R; ++k)
    for (int c = 0; c < 4; ++c) x->set(k, 4 * g + c, cols.re(c, k), cols.im(c, k));
}

struct Shape {
  int32_t R;
  int64_t C, g;  // g: the group gathered or scattered; the exchange goes from g to g + 1
};
// One tile of rows; the first and the last group; rows and columns that are
// no power of two; more rows than the moves fetch ahead.
const Shape kShapes[] = {{4, 8, 0}, {8, 8, 1}, {12, 20, 3}, {16, 12, 0}, {64, 32, 6}, {256, 16, 2}};

template <class T>
void check_moves(const Moves<T>& m) {
  uint32_t seed = 11;
  for (const Shape& sh : kShapes) {
    for (bool split : {false, true}) {
      for (bool forward : {true, false}) {
        SCOPED_TRACE("R " + std::to_string(sh.R) + ", C " + std::to_string(sh.C) + ", group " +
                     std::to_string(sh.g) + (split ? ", split" : ", interleaved") +
                     (forward ? ", forward" : ", backward"));
        const Data<T> x0(sh.R, sh.C, split, ++seed);
        std::vector<T> mult(static_cast<size_t>(16) * sh.R);  // groups g and g + 1
        std::mt19937 gen(++seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (T& w : mult) w = static_cast<T>(u(gen));
        const T* next = mult.data() + 8 * static_cast<size_t>(sh.R);
        const int64_t last = sh.C / 4 - 1;

        // Gather of group g: the model's products; the data stay as they were.
        Data<T> x(sh.R, sh.C, split, seed - 1);
        Columns<T> got(sh.R), want(sh.R);
        model_gather(forward, x0, sh.g, mult.data(), &want);
        if (split) {
          m.gather_split[forward](x.at_re(4 * sh.g), x.at_im(4 * sh.g), got.v.data(), sh.C, sh.R,
                                  mult.data());
        } else {
          m.gather[forward](x.at_re(4 * sh.g), got.v.data(), sh.C, sh.R, mult.data());
        }
        EXPECT_TRUE(same(got.v.data(), want.v.data(), got.v.size() * sizeof(T))) << "gather";
        EXPECT_TRUE(x.equals(x0)) << "the gather wrote its source";
        EXPECT_TRUE(got.v.canaries_intact() && x.intact());

        // Scatter of the last group: its columns replaced by the column
        // vectors, every other value unchanged.
        Data<T> y(sh.R, sh.C, split, seed - 1), y_want(sh.R, sh.C, split, seed - 1);
        model_scatter(want, last, &y_want);
        if (split) {
          m.scatter_split(y.at_re(4 * last), y.at_im(4 * last), want.v.data(), sh.C, sh.R);
        } else {
          m.scatter(y.at_re(4 * last), want.v.data(), sh.C, sh.R);
        }
        EXPECT_TRUE(y.equals(y_want)) << "scatter";
        EXPECT_TRUE(y.intact());

        // Exchange from group g to g + 1: the scatter of g, then the gather of
        // g + 1 from the data as they stand after it.
        if (sh.g + 1 <= last) {
          Data<T> z(sh.R, sh.C, split, seed - 1), z_want(sh.R, sh.C, split, seed - 1);
          Columns<T> cols(sh.R), cols_want(sh.R);
          std::memcpy(cols.v.data(), want.v.data(), want.v.size() * sizeof(T));
          model_scatter(want, sh.g, &z_want);
          model_gather(forward, z_want, sh.g + 1, next, &cols_want);
          if (split) {
            m.exchange_split[forward](z.at_re(4 * sh.g), z.at_im(4 * sh.g), cols.v.data(), sh.C, sh.R, next);
          } else {
            m.exchange[forward](z.at_re(4 * sh.g), cols.v.data(), sh.C, sh.R, next);
          }
          EXPECT_TRUE(z.equals(z_want)) << "exchange: data";
          EXPECT_TRUE(same(cols.v.data(), cols_want.v.data(), cols.v.size() * sizeof(T)))
              << "exchange: columns";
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
