// Checks of the vector layer, compiled once per level like the library's own
// per-level sources. Deliberately free of GoogleTest and the C++ library
// templates: a per-level object may only define symbols of its own level
// namespace. The level-neutral vec_test.cpp runs these through GoogleTest.
#include <stdio.h>
#include <string.h>

#include "src/simd/vec.h"
#include "tests/simd/vec_checks.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

struct Report {
  int failures;
  char* message;
  size_t capacity;

  void fail(const char* what, int width, int lane, double got, double want) {
    if (failures++ == 0) {
      snprintf(message, capacity, "level %d, %s, width %d, lane %d: got %.17g, want %.17g", kLevel,
               what, width, lane, got, want);
    }
  }
};

// Inputs pass through memory the compiler cannot see into, so the checks run
// the instructions instead of folding constants at build time.
template <class T>
void opaque(T* p, int n) {
  __asm__ volatile("" : : "r"(p), "r"(n) : "memory");
}

template <class T, int W>
void check_width(Report& r) {
  using Vec = V<T, W>;
  alignas(64) T a[W], b[W], c[W], out[W + 1];
  for (int i = 0; i < W; ++i) {
    a[i] = static_cast<T>(1.5 + i);
    b[i] = static_cast<T>(-0.25 * (i + 1));
    c[i] = static_cast<T>(3 - i);
  }
  opaque(a, W);
  opaque(b, W);
  opaque(c, W);

  const Vec va = Vec::load_aligned(a), vb = Vec::load(b), vc = Vec::load(c);
  Vec sum = va + vb, diff = va - vb, prod = va * vb, neg = -va;
  Vec acc = va;
  acc += vb;
  acc *= vc;
  acc -= va;
  for (int i = 0; i < W; ++i) {
    if (sum[i] != a[i] + b[i]) r.fail("add", W, i, sum[i], a[i] + b[i]);
    if (diff[i] != a[i] - b[i]) r.fail("sub", W, i, diff[i], a[i] - b[i]);
    if (prod[i] != a[i] * b[i]) r.fail("mul", W, i, prod[i], a[i] * b[i]);
    if (neg[i] != -a[i]) r.fail("neg", W, i, neg[i], -a[i]);
    const T want = (a[i] + b[i]) * c[i] - a[i];
    if (acc[i] != want) r.fail("compound assignment", W, i, acc[i], want);
  }

  // Unaligned store lands exactly on W elements and leaves the neighbour alone.
  out[W] = static_cast<T>(42);
  sum.store(out);
  for (int i = 0; i < W; ++i)
    if (out[i] != a[i] + b[i]) r.fail("store", W, i, out[i], a[i] + b[i]);
  if (out[W] != static_cast<T>(42)) r.fail("store past the end", W, W, out[W], 42);
  Vec::load(out + 0).store_aligned(c);
  for (int i = 0; i < W; ++i)
    if (c[i] != out[i]) r.fail("aligned store", W, i, c[i], out[i]);

  const Vec z = Vec::zero(), mz = Vec::broadcast(static_cast<T>(-0.0));
  for (int i = 0; i < W; ++i) {
    if (z[i] != 0 || __builtin_signbit(z[i])) r.fail("zero", W, i, z[i], 0.0);
    if (mz[i] != 0 || !__builtin_signbit(mz[i])) r.fail("broadcast of -0.0", W, i, mz[i], -0.0);
  }

  // x*y + z where the exact product 1 - e^2 rounds to 1: unfused the sum is
  // 0, fused it is -e^2. The plain expression must stay unfused at every
  // level; fmadd must fuse.
  const T e = sizeof(T) == 8 ? static_cast<T>(1.0 / (1 << 30)) : static_cast<T>(1.0 / (1 << 13));
  T x[W], y[W], m1[W];
  for (int i = 0; i < W; ++i) {
    x[i] = 1 + e;
    y[i] = 1 - e;
    m1[i] = -1;
  }
  opaque(x, W);
  opaque(y, W);
  opaque(m1, W);
  const Vec vx = Vec::load(x), vy = Vec::load(y), vm1 = Vec::load(m1);
  const Vec unfused = vx * vy + vm1;
  for (int i = 0; i < W; ++i)
    if (unfused[i] != 0) r.fail("a*b+c contracted into an FMA", W, i, unfused[i], 0.0);
  if constexpr (kHasFma) {
    const T e2 = e * e;
    const Vec f1 = fmadd(vx, vy, vm1), f2 = fmsub(vx, vy, -vm1), f3 = fnmadd(vx, vy, -vm1),
              f4 = fnmsub(vx, vy, vm1);
    for (int i = 0; i < W; ++i) {
      if (f1[i] != -e2) r.fail("fmadd", W, i, f1[i], -e2);
      if (f2[i] != -e2) r.fail("fmsub", W, i, f2[i], -e2);
      if (f3[i] != e2) r.fail("fnmadd", W, i, f3[i], e2);
      if (f4[i] != e2) r.fail("fnmsub", W, i, f4[i], e2);
    }
  }
}

template <class T>
void check_type(Report& r) {
  constexpr int natural = kVectorBytes / static_cast<int>(sizeof(T));
  check_width<T, 1>(r);
  check_width<T, 16 / static_cast<int>(sizeof(T))>(r);
  if constexpr (natural * sizeof(T) >= 32) check_width<T, 32 / static_cast<int>(sizeof(T))>(r);
  if constexpr (natural * sizeof(T) >= 64) check_width<T, 64 / static_cast<int>(sizeof(T))>(r);
  static_assert(VN<T>::lanes == natural, "natural width is one register");
}

}  // namespace

int simd_run_checks(char* message, size_t capacity) {
  Report r{0, message, capacity};
  if (capacity > 0) message[0] = '\0';
  check_type<double>(r);
  check_type<float>(r);
  return r.failures;
}

}  // namespace pelx::PELX_LEVEL_NS
