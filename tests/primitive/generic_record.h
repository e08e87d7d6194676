// A level's function as the pointer type F a test's table holds. Naming F
// picks the right member of an overload set (one function per element type),
// so one table type serves every level and both precisions.
#pragma once

namespace pelx::test {

template <class F>
F as_generic(F f) {
  return f;
}

}  // namespace pelx::test
