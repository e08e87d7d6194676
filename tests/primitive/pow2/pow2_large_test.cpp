// The out-of-cache power-of-two transforms of every level through the level's
// spec calls: one table of orders per level and precision (the first
// out-of-cache order, each change of the split, the copy threshold and the
// order below it; at the AVX-512 levels single order 17, the path of one
// block kernel, too), each run complex and split, both
// directions, with the placement and the scale flag rotated over the cases:
// error against the long-double reference, in place equal to out of place
// bit for bit, sources unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "src/primitive/prim_status.h"
#include "tests/primitive/pow2/pow2_large_levels.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;
using namespace test::pow2_large;

// The orders of a level and precision: the first out-of-cache order, each
// change of the split, the copy threshold of out-of-place complex data and
// the order below it.
struct OrderCase {
  int level;
  bool single;
  std::vector<int> orders;
};
const OrderCase kOrders[] = {
    {0, false, {17, 20, 21, 22}},    {2, false, {17, 20, 21, 22}},     {3, false, {17, 19, 22, 23}},
    {4, false, {18, 22, 23}},        {5, false, {18, 22, 23}},         {0, true, {18, 19, 20, 21, 22}},
    {2, true, {18, 19, 20, 21, 22}}, {3, true, {18, 19, 20, 22, 23}},  {4, true, {19, 22, 23}},
    {5, true, {19, 22, 23}},         {6, false, {17, 18, 20, 21, 23}}, {7, false, {17, 18, 20, 21, 23}},
    {6, true, {17, 18, 19, 23}},     {7, true, {17, 18, 19, 23}},
};

// The input and its forward transform, per length (shared by the levels'
// processes one at a time: each process runs one level).
struct Reference {
  std::vector<cld> x, fwd;
};
const Reference& reference(int64_t n) {
  static std::map<int64_t, Reference> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  Reference r;
  r.x = test::random_complex(static_cast<size_t>(n), 1234 + static_cast<uint64_t>(n));
  r.fwd.resize(r.x.size());
  test::reference_dft_1d(n, r.x.data(), r.fwd.data(), -1);
  return cache.emplace(n, std::move(r)).first->second;
}

// Where the arrays of a case stand. Complex data go out of place to an
// aligned destination or to one 8 bytes further; split data as well, or with
// one of the two components in place.
enum class Placement { kCopy, kCopyPlus8, kRealInPlace, kImagInPlace };
const char* name_of(Placement p) {
  switch (p) {
    case Placement::kCopy:
      return "out of place";
    case Placement::kCopyPlus8:
      return "out of place, arrays 8 bytes further";
    case Placement::kRealInPlace:
      return "real parts in place";
    default:
      return "imaginary parts in place";
  }
}

// An array of n values of T starting `shift` bytes past a 64-byte boundary.
template <class T>
struct Array {
  Array(size_t n, size_t shift) : store(n * sizeof(T) + 128) {
    auto base = reinterpret_cast<uintptr_t>(store.data());
    p = reinterpret_cast<T*>((base + 63) / 64 * 64 + shift);
  }
  std::vector<unsigned char> store;
  T* p;
};

template <class T>
bool same_bits(const T* a, const T* b, size_t n) {
  return std::memcmp(a, b, n * sizeof(T)) == 0;
}

const int32_t kFlags[] = {POW2_INIT_SCALE_NONE, POW2_INIT_SCALE_FWD, POW2_INIT_SCALE_BWD,
                          POW2_INIT_SCALE_SQRT};

// The factor a direction's result carries under a scale flag.
long double factor(int32_t flag, bool fwd, int64_t n) {
  if (flag == POW2_INIT_SCALE_SQRT) return 1.0L / std::sqrt(static_cast<long double>(n));
  if ((flag == POW2_INIT_SCALE_FWD && fwd) || (flag == POW2_INIT_SCALE_BWD && !fwd)) {
    return 1.0L / static_cast<long double>(n);
  }
  return 1.0L;
}

template <class T>
void check_order(const Api<T>& api, int order, int* rotation) {
  const int64_t n = int64_t{1} << order;
  const size_t un = static_cast<size_t>(n);
  const Reference& ref = reference(n);
  std::vector<T> x(2 * un);
  for (size_t i = 0; i < un; ++i) {
    x[2 * i] = static_cast<T>(ref.x[i].real());
    x[2 * i + 1] = static_cast<T>(ref.x[i].imag());
  }
  for (bool split : {false, true}) {
    for (bool fwd : {true, false}) {
      const int r = (*rotation)++;
      const int32_t flag = kFlags[r % 4];
      const Placement place = split ? static_cast<Placement>(r % 4) : static_cast<Placement>(r % 2);
      SCOPED_TRACE(std::string(split ? "split " : "complex ") + (fwd ? "forward, " : "backward, ") +
                   name_of(place) + ", scale flag " + std::to_string(flag));
      // The expected result: the direction's transform times its factor.
      const long double f = factor(flag, fwd, n);
      std::vector<cld> want(un);
      for (size_t k = 0; k < un; ++k) want[k] = (fwd ? ref.fwd[k] : ref.fwd[(un - k) % un]) * f;

      SpecOf<T>* spec = nullptr;
      ASSERT_EQ((split ? api.init_split : api.init_c)(&spec, order, flag, 0), PRIM_STATUS_OK);
      const size_t shift = place == Placement::kCopyPlus8 ? 8 : 0;
      std::vector<std::complex<T>> got(un);
      if (!split) {
        Array<T> src(2 * un, shift), dst(2 * un, shift), io(2 * un, 0);
        std::copy(x.begin(), x.end(), src.p);
        std::copy(x.begin(), x.end(), io.p);
        ASSERT_EQ(api.c[fwd](src.p, dst.p, spec, nullptr), PRIM_STATUS_OK);
        ASSERT_EQ(api.c[fwd](io.p, io.p, spec, nullptr), PRIM_STATUS_OK);
        EXPECT_TRUE(same_bits(src.p, x.data(), 2 * un)) << "source changed";
        EXPECT_TRUE(same_bits(io.p, dst.p, 2 * un)) << "in place differs from out of place";
        for (size_t i = 0; i < un; ++i) got[i] = {dst.p[2 * i], dst.p[2 * i + 1]};
      } else {
        std::vector<T> xre(un), xim(un);
        for (size_t i = 0; i < un; ++i) {
          xre[i] = x[2 * i];
          xim[i] = x[2 * i + 1];
        }
        Array<T> sre(un, shift), sim(un, shift), dre(un, shift), dim(un, shift), ire(un, 0), iim(un, 0);
        std::copy(xre.begin(), xre.end(), sre.p);
        std::copy(xim.begin(), xim.end(), sim.p);
        std::copy(xre.begin(), xre.end(), ire.p);
        std::copy(xim.begin(), xim.end(), iim.p);
        T* out_re = place == Placement::kRealInPlace ? sre.p : dre.p;
        T* out_im = place == Placement::kImagInPlace ? sim.p : dim.p;
        ASSERT_EQ(api.split[fwd](sre.p, sim.p, out_re, out_im, spec, nullptr), PRIM_STATUS_OK);
        ASSERT_EQ(api.split[fwd](ire.p, iim.p, ire.p, iim.p, spec, nullptr), PRIM_STATUS_OK);
        if (out_re != sre.p) {
          EXPECT_TRUE(same_bits(sre.p, xre.data(), un)) << "real source changed";
        }
        if (out_im != sim.p) {
          EXPECT_TRUE(same_bits(sim.p, xim.data(), un)) << "imaginary source changed";
        }
        EXPECT_TRUE(same_bits(ire.p, out_re, un) && same_bits(iim.p, out_im, un))
            << "in place differs from out of place";
        for (size_t i = 0; i < un; ++i) got[i] = {out_re[i], out_im[i]};
      }
      EXPECT_TRUE(test::within_bound(got.data(), want.data(), un, un));
      EXPECT_EQ((split ? api.free_split : api.free_c)(spec), PRIM_STATUS_OK);
    }
  }
}

class Pow2Large : public test::LevelContextTest<Level> {};

TEST_P(Pow2Large, ComplexAndSplitAgainstTheReference) {
  const Level& L = GetParam();
  int cases = 0;
  for (const OrderCase& c : kOrders) {
    if (c.level != L.code) continue;
    int rotation = 0;
    for (int order : c.orders) {
      SCOPED_TRACE(std::string(c.single ? "single" : "double") + " order " + std::to_string(order));
      if (c.single) {
        check_order<float>(L.s, order, &rotation);
      } else {
        check_order<double>(L.d, order, &rotation);
      }
      ++cases;
    }
  }
  EXPECT_GE(cases, 6);
}

INSTANTIATE_TEST_SUITE_P(Levels, Pow2Large, ::testing::ValuesIn(kLevels), level_name);

}  // namespace
}  // namespace pelx
