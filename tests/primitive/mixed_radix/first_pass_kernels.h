// A level's first passes of a list of radices, in both precisions and
// directions, for the white-box tests of the mixed-radix first passes.
#pragma once

#include <cstdint>
#include <ostream>

#include "tests/primitive/prim_test_support.h"

namespace pelx::test {

template <class T>
using FirstPassFn = void (*)(const T*, int32_t, T*, int32_t, int32_t, const int32_t*);

// The kernels of the N radices of a test's list, by position in the list.
template <class T, int N>
struct FirstPasses {
  FirstPassFn<T> fwd[N], bwd[N];
  FirstPassFn<T> get(int ri, bool forward) const { return forward ? fwd[ri] : bwd[ri]; }
};

template <int N>
struct FirstPassLevel : LevelCore {
  FirstPasses<double, N> d;
  FirstPasses<float, N> s;
  template <class T>
  const FirstPasses<T, N>& kernels() const {
    if constexpr (sizeof(T) == 8) {
      return d;
    } else {
      return s;
    }
  }
};

template <int N>
void PrintTo(const FirstPassLevel<N>& level, std::ostream* os) {
  *os << "level " << level.code;
}

// The braced initialiser of a level's FirstPassLevel; LIST(code, T, dir)
// lists the level's kernels of one precision and direction in the test's
// radix order.
#define PELX_TEST_FIRST_PASS_LEVEL(code, LIST)                                        \
  {                                                                                   \
    PELX_TEST_LEVEL_CORE(code), {LIST(code, double, fwd), LIST(code, double, bwd)}, { \
      LIST(code, float, fwd), LIST(code, float, bwd)                                  \
    }                                                                                 \
  }

}  // namespace pelx::test
