// The level table of the twiddle-pass tests: per level and precision the
// passes of the radices a test covers (forward and backward, in the test's
// order), the level's plan builder and master table for the stage tables,
// and its complex front for transforms through the drivers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <type_traits>
#include <vector>

#include "src/primitive/mixed_radix/level_api.h"
#include "tests/primitive/prim_test_support.h"

namespace pelx::test {

template <class T>
using MrxPassFn = void (*)(const T*, T*, int32_t, int32_t, const T*);
template <class T>
using MrxSpec = std::conditional_t<sizeof(T) == 8, PrimDftSpec, PrimDftSpecS>;

template <class T, int N>
struct MrxTwiddleKernels {
  MrxPassFn<T> fwd[N], bwd[N];
  int32_t (*init)(MrxSpec<T>*, int32_t, const T*, int32_t);
  T* (*roots)(int32_t);
  ComplexFront<T> front;
};

template <int N>
struct MrxTwiddleLevel : LevelCore {
  MrxTwiddleKernels<double, N> d;
  MrxTwiddleKernels<float, N> s;
  void (*free)(void*);
  template <class T>
  const MrxTwiddleKernels<T, N>& k() const {
    if constexpr (sizeof(T) == 8) {
      return d;
    } else {
      return s;
    }
  }
};

template <int N>
void PrintTo(const MrxTwiddleLevel<N>& level, std::ostream* os) {
  *os << "level " << level.code;
}

// The prime factors of m, ascending.
inline std::vector<int32_t> mrx_prime_factors(int32_t m) {
  std::vector<int32_t> f;
  for (int32_t p = 2; m > 1; ++p) {
    while (m % p == 0) {
      f.push_back(p);
      m /= p;
    }
  }
  return f;
}

// A plan built by the level's builder from the radices `outer` (stage 0
// first), then the prime factors of m as the inner stages and the first
// pass, then a first pass of 1 where `first_pass_one` or where m is 1: its
// stage outer.size() - 1 has radix outer.back() and leg distance m.
template <class T, int N>
class MrxStagePlan {
 public:
  MrxStagePlan(const MrxTwiddleLevel<N>& l, std::vector<int32_t> outer, int32_t m, bool first_pass_one)
      : l_(l) {
    std::memset(static_cast<void*>(&spec_), 0, sizeof spec_);
    const size_t stage = outer.size() - 1;
    std::vector<int32_t> list = outer;
    for (int32_t f : mrx_prime_factors(m)) list.push_back(f);
    if (first_pass_one || list.size() == stage + 1) list.push_back(1);
    int32_t n = 1;
    for (size_t i = 0; i < list.size(); ++i) {
      spec_.stages[i].radix = list[i];
      n *= list[i];
    }
    spec_.length = n;
    spec_.mr_flag = 1;
    spec_.deepest_stage = static_cast<int32_t>(list.size()) - 2;
    T* roots = l.template k<T>().roots(n);
    EXPECT_EQ(l.template k<T>().init(&spec_, n, roots, n), 0);
    l.free(roots);
    const auto& st = spec_.stages[stage];
    EXPECT_EQ(st.radix, outer.back());
    EXPECT_EQ(st.sub_length, m);
    table_ = static_cast<const T*>(st.twiddles);
  }
  ~MrxStagePlan() {
    for (auto& st : spec_.stages) l_.free(st.twiddles);
    l_.free(spec_.perm);
  }
  MrxStagePlan(const MrxStagePlan&) = delete;
  MrxStagePlan& operator=(const MrxStagePlan&) = delete;
  const T* table() const { return table_; }

 private:
  const MrxTwiddleLevel<N>& l_;
  MrxSpec<T> spec_;
  const T* table_ = nullptr;
};
// Lengths whose plans have radix-11 and radix-13 passes in every position
// (middle and last, counts 0 and 1, odd and even legs, iterative and depth
// first): 22 .. 2288.
inline const std::vector<int32_t> kMrxOddRadixLengths = {22,  26,  44,   52,   143,  169,  221, 286,
                                                         338, 484, 1001, 1248, 1716, 2197, 2288};

}  // namespace pelx::test

// The braced initialiser of a level's entry; PASSES(code, T, dir) is the
// braced list of the level's passes MrxTwiddlePass<T, R>::dir in the test's
// order of radices.
#define PELX_MRX_TWIDDLE_KERNELS(code, T, sfx, PASSES)                                   \
  {                                                                                      \
    PASSES(code, T, fwd), PASSES(code, T, bwd),                                          \
        static_cast<int32_t (*)(::pelx::test::MrxSpec<T>*, int32_t, const T*, int32_t)>( \
            l##code::prim_mr_init),                                                      \
        l##code::prim_make_twiddles<T>, PELX_TEST_COMPLEX_FRONT(code, sfx)               \
  }
#define PELX_MRX_TWIDDLE_LEVEL(code, PASSES)                                       \
  {                                                                                \
    PELX_TEST_LEVEL_CORE(code), PELX_MRX_TWIDDLE_KERNELS(code, double, d, PASSES), \
        PELX_MRX_TWIDDLE_KERNELS(code, float, s, PASSES), l##code::prim_free       \
  }
