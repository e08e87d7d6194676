// Checks of the vector layer, compiled once per level like the library's own
// per-level sources. Deliberately free of GoogleTest and the C++ library
// templates: a per-level object may only define symbols of its own level
// namespace. The level-neutral vec_test.cpp runs these through GoogleTest.
#include "tests/simd/vec_checks.h"

#include <stdio.h>
#include <string.h>

#include "src/simd/gather.h"
#include "src/simd/mask.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

struct Report {
  int failures;
  char* message;
  size_t capacity;

  void fail(const char* what, int width, int lane, double got, double want) {
    if (failures++ == 0) {
      snprintf(message, capacity, "level %d, %s, width %d, lane %d: got %.17g, want %.17g", kLevel, what,
               width, lane, got, want);
    }
  }
};

// Inputs pass through memory the compiler cannot see into, so the checks run
// the instructions instead of folding constants at build time.
template <class T>
void opaque(T* p, int n) {
  __asm__ volatile("" : : "r"(p), "r"(n) : "memory");
}

// A store checked element by element: out[0..size) set to a sentinel, the
// store run, then each element against want(i, sentinel) (what the store
// owns, else the sentinel untouched).
template <class T, class Store, class Want>
void expect_stored(Report& r, const char* what, int width, T* out, int size, Store store, Want want) {
  const T sentinel = static_cast<T>(77);
  for (int i = 0; i < size; ++i) out[i] = sentinel;
  opaque(out, size);
  store(out);
  opaque(out, size);
  for (int i = 0; i < size; ++i) {
    const T w = want(i, sentinel);
    if (out[i] != w) r.fail(what, width, i, out[i], w);
  }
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

// Lane i of got against want[i], bit for bit (a zero's sign included).
template <class T, int W>
void expect_lanes(Report& r, const char* what, V<T, W> got, const T* want) {
  for (int i = 0; i < W; ++i) {
    const T lane = got[i];
    if (__builtin_memcmp(&want[i], &lane, sizeof(T)) != 0) r.fail(what, W, i, lane, want[i]);
  }
}

// The lane moves of shuffle.h against their definitions written lane by lane.
template <class T, int W>
void check_moves(Report& r) {
  using Vec = V<T, W>;
  constexpr int blk = 16 / static_cast<int>(sizeof(T));  // lanes per 128-bit block
  constexpr int h = W / 2;
  alignas(64) T a[W], b[W], want[W];
  for (int i = 0; i < W; ++i) {
    a[i] = static_cast<T>(100 + i);
    b[i] = static_cast<T>(-200 - i);
  }
  opaque(a, W);
  opaque(b, W);
  const Vec va = Vec::load(a), vb = Vec::load(b);

  // Per block: base the block's first lane, j the lane within it.
  for (int i = 0; i < W; ++i) {
    const int base = i - i % blk, j = i % blk;
    want[i] = j % 2 == 0 ? a[base + j / 2] : b[base + j / 2];
  }
  expect_lanes(r, "unpack_lo", unpack_lo(va, vb), want);
  for (int i = 0; i < W; ++i) {
    const int base = i - i % blk, j = i % blk;
    want[i] = j % 2 == 0 ? a[base + blk / 2 + j / 2] : b[base + blk / 2 + j / 2];
  }
  expect_lanes(r, "unpack_hi", unpack_hi(va, vb), want);
  for (int i = 0; i < W; ++i) {
    const int base = i - i % blk, j = i % blk;
    want[i] = j < blk / 2 ? a[base + 2 * j] : b[base + 2 * (j - blk / 2)];
  }
  expect_lanes(r, "pick_even", pick_even(va, vb), want);
  for (int i = 0; i < W; ++i) {
    const int base = i - i % blk, j = i % blk;
    want[i] = j < blk / 2 ? a[base + 2 * j + 1] : b[base + 2 * (j - blk / 2) + 1];
  }
  expect_lanes(r, "pick_odd", pick_odd(va, vb), want);
  for (int i = 0; i < W; ++i) {
    const int base = i - i % blk, j = i % blk;
    want[i] = j < blk / 2 ? a[base + j] : b[base + j - blk / 2];
  }
  expect_lanes(r, "unpack_lo_pairs", unpack_lo_pairs(va, vb), want);
  for (int i = 0; i < W; ++i) {
    const int base = i - i % blk, j = i % blk;
    want[i] = j < blk / 2 ? a[base + blk / 2 + j] : b[base + j];
  }
  expect_lanes(r, "unpack_hi_pairs", unpack_hi_pairs(va, vb), want);

  for (int i = 0; i < W; ++i) want[i] = i < h ? a[i] : b[i - h];
  expect_lanes(r, "lower_halves", lower_halves(va, vb), want);
  for (int i = 0; i < W; ++i) want[i] = i < h ? a[h + i] : b[i];
  expect_lanes(r, "upper_halves", upper_halves(va, vb), want);
  for (int i = 0; i < W; ++i) want[i] = a[(i + h) % W];
  expect_lanes(r, "swap_halves", swap_halves(va), want);
  for (int i = 0; i < W; ++i) want[i] = a[i ^ 1];
  expect_lanes(r, "swap_pairs", swap_pairs(va), want);
  for (int i = 0; i < W; ++i) want[i] = a[i & ~1];
  expect_lanes(r, "dup_even", dup_even(va), want);
  for (int i = 0; i < W; ++i) want[i] = a[i | 1];
  expect_lanes(r, "dup_odd", dup_odd(va), want);
  for (int i = 0; i < W; ++i) want[i] = a[W - 2 - (i & ~1) + (i & 1)];
  expect_lanes(r, "reverse_pairs", reverse_pairs(va), want);
  if constexpr (W / blk >= 2) {
    constexpr int nb = W / blk;  // blocks per vector
    for (int i = 0; i < W; ++i) {
      const int q = i / blk, j = i % blk;
      want[i] = q < nb / 2 ? a[2 * q * blk + j] : b[2 * (q - nb / 2) * blk + j];
    }
    expect_lanes(r, "pick_even_blocks", pick_even_blocks(va, vb), want);
    for (int i = 0; i < W; ++i) {
      const int q = i / blk, j = i % blk;
      want[i] = q < nb / 2 ? a[(2 * q + 1) * blk + j] : b[(2 * (q - nb / 2) + 1) * blk + j];
    }
    expect_lanes(r, "pick_odd_blocks", pick_odd_blocks(va, vb), want);
  }

  Vec two[2];
  interleave(va, vb, two);
  for (int half = 0; half < 2; ++half) {
    for (int i = 0; i < W; ++i) want[i] = i % 2 == 0 ? a[half * h + i / 2] : b[half * h + i / 2];
    expect_lanes(r, half == 0 ? "interleave, first half" : "interleave, second half", two[half], want);
  }

  // Rows m[i] with distinct lanes; after the transpose row s holds column s.
  T m[W][W];
  Vec rows[W];
  for (int i = 0; i < W; ++i) {
    for (int s = 0; s < W; ++s) m[i][s] = static_cast<T>(1000 * (i + 1) + s);
    opaque(m[i], W);
    rows[i] = Vec::load(m[i]);
  }
  transpose(rows);
  for (int s = 0; s < W; ++s) {
    for (int i = 0; i < W; ++i) want[i] = m[i][s];
    expect_lanes(r, "transpose", rows[s], want);
  }

  // Raw moves at an odd byte address, over memory of another type.
  alignas(64) unsigned char bytes[2 * sizeof(Vec) + 1], back[2 * sizeof(Vec) + 1];
  for (size_t i = 0; i < sizeof bytes; ++i) {
    bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    back[i] = 0xA5;
  }
  opaque(bytes, static_cast<int>(sizeof bytes));
  Vec::load_bytes(bytes + 1).store_bytes(back + 1);
  for (size_t i = 0; i < sizeof back; ++i) {
    const int want_byte = i >= 1 && i <= sizeof(Vec) ? bytes[i] : 0xA5;
    if (back[i] != want_byte) r.fail("load_bytes/store_bytes", W, static_cast<int>(i), back[i], want_byte);
  }
  // Lower halves: h lanes in, the rest zero; h lanes out, the next untouched.
  for (int i = 0; i < W; ++i) want[i] = i < h ? a[i] : T(0);
  expect_lanes(r, "load_lower_half", load_lower_half<Vec>(reinterpret_cast<unsigned char*>(a)), want);
  for (size_t i = 0; i < sizeof back; ++i) back[i] = 0xA5;
  store_lower_half(vb, back + 1);
  for (size_t i = 0; i < sizeof back; ++i) {
    const size_t half_bytes = sizeof(Vec) / 2;
    int want_byte = 0xA5;
    if (i >= 1 && i <= half_bytes) want_byte = reinterpret_cast<const unsigned char*>(b)[i - 1];
    if (back[i] != want_byte) r.fail("store_lower_half", W, static_cast<int>(i), back[i], want_byte);
  }
}

// Masked loads and stores of the first (and the last) k lanes, every k from
// 0 to W: the loaded lanes from memory, the others +0.0; the stored lanes to
// memory, the element after (before) them and every other one untouched; the
// scatter and gather of the first k lanes.
template <class T, int W>
void check_masked(Report& r) {
  using Vec = V<T, W>;
  alignas(64) T src[W], out[W + 1], want[W];
  for (int i = 0; i < W; ++i) src[i] = static_cast<T>(-3 - i);
  opaque(src, W);
  const Vec v = Vec::load(src);
  for (int k = 0; k <= W; ++k) {
    for (int i = 0; i < W; ++i) want[i] = i < k ? src[i] : T(0);
    expect_lanes(r, "load_first", load_first<Vec>(src, k), want);
    expect_stored(
        r, "store_first", W, out, W + 1, [&](T* o) { store_first(v, o, k); },
        [&](int i, T none) { return i < k ? src[i] : none; });
    if constexpr (W > 1) {
      // The last k lanes: out[0] before the window stays untouched.
      for (int i = 0; i < W; ++i) want[i] = i >= W - k ? src[i] : T(0);
      expect_lanes(r, "load_last", load_last<Vec>(src, k), want);
      expect_stored(
          r, "store_last", W, out, W + 1, [&](T* o) { store_last(v, o + 1, k); },
          [&](int i, T none) { return i >= W + 1 - k ? src[i - 1] : none; });
    }
    // Scatter of the first k lanes to out[W - 1 - l]: reversed, the rest
    // untouched; gather back.
    alignas(64) int32_t index[W];
    for (int l = 0; l < W; ++l) index[l] = W - 1 - l;
    expect_stored(
        r, "scatter_first", W, out, W + 1, [&](T* o) { scatter_first(v, o, index, k); },
        [&](int i, T none) { return i < W && W - 1 - i < k ? src[W - 1 - i] : none; });
    for (int i = 0; i < W; ++i) want[i] = i < k ? src[i] : T(0);
    expect_lanes(r, "gather_first", gather_first<Vec>(out, index, k), want);
  }
}

// The (a_t, b_t) pairs of the first k lanes (store_interleaved_first), the
// first k lanes through the lower half of a 512-bit vector
// (load_first_lower, store_first_lower), and a 256-bit vector moved as two
// 128-bit halves (load_halves, store_halves): what they move, and nothing
// after it.
template <class T, int W>
void check_lane_pairs(Report& r) {
  using Vec = V<T, W>;
  constexpr int bytes = static_cast<int>(sizeof(T)) * W;
  alignas(64) T a[W], b[W], out[2 * W + 1], want[W];
  for (int i = 0; i < W; ++i) a[i] = static_cast<T>(-3 - i), b[i] = static_cast<T>(100 + i);
  opaque(a, W);
  opaque(b, W);
  const Vec va = Vec::load(a), vb = Vec::load(b);
  for (int k = 0; k <= W; ++k) {
    if (bytes == 32 && 2 * k * sizeof(T) % 16 != 0) continue;  // whole 128-bit pieces
    expect_stored(
        r, "store_interleaved_first", W, out, 2 * W + 1, [&](T* o) { store_interleaved_first(va, vb, o, k); },
        [&](int i, T none) { return i < 2 * k ? (i % 2 == 0 ? a[i / 2] : b[i / 2]) : none; });
    if constexpr (bytes == 64) {
      if (2 * k > W) continue;
      for (int i = 0; i < W; ++i) want[i] = i < k ? a[i] : T(0);
      expect_lanes(r, "load_first_lower", load_first_lower<Vec>(a, k), want);
      expect_stored(
          r, "store_first_lower", W, out, W + 1, [&](T* o) { store_first_lower(va, o, k); },
          [&](int i, T none) { return i < k ? a[i] : none; });
    }
  }
  if constexpr (bytes == 32) {
    expect_lanes(r, "load_halves", load_halves<Vec>(a), a);
    expect_stored(
        r, "store_halves", W, out, W + 1, [&](T* o) { store_halves(va, o); },
        [&](int i, T none) { return i < W ? a[i] : none; });
  }
}

// Masked loads and stores ending at `end`, the first byte of an unmapped
// page: any access to a masked-off lane faults. Stores write -1 - i to the
// lanes they own; loads read them back.
template <class T, int W>
void check_masked_at_page_end(Report& r, T* end) {
  using Vec = V<T, W>;
  alignas(64) T lanes[W], want[W];
  for (int i = 0; i < W; ++i) lanes[i] = static_cast<T>(-1 - i);
  opaque(lanes, W);
  const Vec v = Vec::load(lanes);
  for (int k = 0; k <= W; ++k) {
    T* p = end - k;
    store_first(v, p, k);
    opaque(p, k);
    for (int i = 0; i < k; ++i)
      if (p[i] != lanes[i]) r.fail("store_first at the end of a page", W, i, p[i], lanes[i]);
    for (int i = 0; i < W; ++i) want[i] = i < k ? lanes[i] : T(0);
    expect_lanes(r, "load_first at the end of a page", load_first<Vec>(p, k), want);
    if constexpr (sizeof(T) * W == 64) {
      if (2 * k <= W) {
        store_first_lower(v, p, k);
        expect_lanes(r, "load_first_lower at the end of a page", load_first_lower<Vec>(p, k), want);
      }
    }
    // The pairs of the first k / 2 lanes: k scalars up to the end.
    if constexpr (W > 1) {
      if (k % 2 == 0 && (sizeof(T) * W != 32 || k * sizeof(T) % 16 == 0)) {
        store_interleaved_first(v, v, p, k / 2);
        for (int i = 0; i < k; ++i)
          if (p[i] != lanes[i / 2])
            r.fail("store_interleaved_first at the end of a page", W, i, p[i], lanes[i / 2]);
      }
    }
  }
}

template <class T>
void check_page_end(Report& r, T* end) {
  constexpr int natural = kVectorBytes / static_cast<int>(sizeof(T));
  check_masked_at_page_end<T, 1>(r, end);
  check_masked_at_page_end<T, 16 / static_cast<int>(sizeof(T))>(r, end);
  if constexpr (natural * sizeof(T) >= 32)
    check_masked_at_page_end<T, 32 / static_cast<int>(sizeof(T))>(r, end);
  if constexpr (natural * sizeof(T) >= 64)
    check_masked_at_page_end<T, 64 / static_cast<int>(sizeof(T))>(r, end);
}

template <class T, int W>
void check_all(Report& r) {
  check_width<T, W>(r);
  check_masked<T, W>(r);
  if constexpr (W > 1) check_moves<T, W>(r);
  if constexpr (W > 1) check_lane_pairs<T, W>(r);
}

template <class T>
void check_type(Report& r) {
  constexpr int natural = kVectorBytes / static_cast<int>(sizeof(T));
  check_all<T, 1>(r);
  check_all<T, 16 / static_cast<int>(sizeof(T))>(r);
  if constexpr (natural * sizeof(T) >= 32) check_all<T, 32 / static_cast<int>(sizeof(T))>(r);
  if constexpr (natural * sizeof(T) >= 64) check_all<T, 64 / static_cast<int>(sizeof(T))>(r);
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

int simd_run_page_end_checks(double* double_end, float* float_end, char* message, size_t capacity) {
  Report r{0, message, capacity};
  if (capacity > 0) message[0] = '\0';
  check_page_end(r, double_end);
  check_page_end(r, float_end);
  return r.failures;
}

}  // namespace pelx::PELX_LEVEL_NS
