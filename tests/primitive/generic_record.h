// A level's function read as the generic level's function type: the spec
// records have one layout at every level (prim_leaf_test checks it), so a
// test keeps one table of function pointers typed with level 0's records for
// every level. The cast
// names the level's own record type, so it picks the right member of an
// overload set (one function per element type) before it reinterprets it.
#pragma once

namespace pelx::test {

// X with every pointer to the record From read as a pointer to the record To.
template <class X, class From, class To>
struct RebindRecord {
  using type = X;
};
template <class From, class To>
struct RebindRecord<From*, From, To> {
  using type = To*;
};
template <class From, class To>
struct RebindRecord<const From*, From, To> {
  using type = const To*;
};
template <class From, class To>
struct RebindRecord<From**, From, To> {
  using type = To**;
};
template <class R, class... A, class From, class To>
struct RebindRecord<R (*)(A...), From, To> {
  using type = R (*)(typename RebindRecord<A, From, To>::type...);
};

// The level's function f (on its own record To) as F (on the generic record
// From).
template <class F, class From, class To>
F as_generic(typename RebindRecord<F, From, To>::type f) {
  return reinterpret_cast<F>(f);
}

}  // namespace pelx::test
