// The in-cache power-of-two kernels (complex and split, double and single,
// forward and backward) of every level the host runs, driven through the
// per-level entry points of pow2_incache_checks.cpp: agreement with the
// long-double reference, exact results, bit identities over placements,
// work areas, directions and the three 128-bit levels, and writes outside
// the arrays.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/primitive/pow2/pow2_incache_checks.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;
using Family = Pow2IncacheFamily;

// ---- the levels' entry points ----

struct LevelApi {
  int level;
  int64_t (*table_bytes)(int32_t, int32_t);
  int32_t (*build)(int32_t, int32_t, void*, const void**, const int32_t**);
  void (*run)(int32_t, int32_t, const void*, const void*, void*, void*, int64_t, const void*, const int32_t*,
              void*);
  int32_t (*row)(int32_t, int32_t, void*, void*, int64_t, const void*, void*, int32_t);
  int32_t (*pass)(int32_t, int32_t, int32_t, void*, void*, void*, const void*, int64_t, int64_t);
};

const LevelApi kApis[] = {
#define PELX_POW2_INCACHE_API_ENTRY(code)                       \
  {code,                                                        \
   &PELX_LEVEL_NAMESPACE(code)::pow2_incache_check_table_bytes, \
   &PELX_LEVEL_NAMESPACE(code)::pow2_incache_check_build,       \
   &PELX_LEVEL_NAMESPACE(code)::pow2_incache_check_run,         \
   &PELX_LEVEL_NAMESPACE(code)::pow2_incache_check_row,         \
   &PELX_LEVEL_NAMESPACE(code)::pow2_incache_check_pass},
    PELX_FOR_EACH_LEVEL(PELX_POW2_INCACHE_API_ENTRY)
#undef PELX_POW2_INCACHE_API_ENTRY
};

const LevelApi& api_of(int level) {
  for (const LevelApi& a : kApis)
    if (a.level == level) return a;
  return kApis[0];
}

bool is_single(Family f) { return f == kPow2IncacheComplexS || f == kPow2IncacheSplitS; }
bool is_split(Family f) { return f == kPow2IncacheSplitD || f == kPow2IncacheSplitS; }
bool is_sse_level(int level) { return level <= 3; }

const char* family_name(Family f) {
  switch (f) {
    case kPow2IncacheComplexD:
      return "ComplexD";
    case kPow2IncacheSplitD:
      return "SplitD";
    case kPow2IncacheComplexS:
      return "ComplexS";
    default:
      return "SplitS";
  }
}

// The vector width that lets a complex kernel take dst as its work area.
uintptr_t vector_bytes(int level) { return level <= 3 ? 16 : level <= 5 ? 32 : 64; }

// The orders the executes send to the kernels of a level and precision
// (single order 17 reaches the kernels at SSE4.2 only, but the three SSE
// levels share one body that accepts it), after the smaller orders the
// kernels accept although no caller sends them (n = 8 has no twiddle
// table).
std::vector<int> orders_of(Family f, int level) {
  const bool single = is_single(f);
  int lo = 7, hi = 16;
  std::vector<int> extra;
  if (is_sse_level(level)) {
    lo = 6;
    hi = single ? 17 : 16;
    extra = {3, 4, 5};
  } else if (level <= 5) {
    hi = single ? 18 : 17;
    extra = single ? std::vector<int>{6} : std::vector<int>{4, 5, 6};
  } else if (single) {
    lo = 7;  // the AVX-512 levels' single codelets reach order 7; the kernels take it too
  }
  std::vector<int> orders = extra;
  for (int k = lo; k <= hi; ++k) orders.push_back(k);
  return orders;
}

// The orders of the costlier checks: every order up to 13 (which covers
// every change of path: first-stage forms, blocked stages, last-stage
// access forms) and the largest, which uses the whole work area.
std::vector<int> sampled_orders(Family f, int level) {
  std::vector<int> orders;
  const std::vector<int> all = orders_of(f, level);
  for (int order : all)
    if (order <= 13 || order == all.back()) orders.push_back(order);
  return orders;
}

// ---- data ----

// n complex values as separate real and imaginary parts.
template <class T>
struct Signal {
  std::vector<T> re, im;
};

template <class T>
Signal<T> signal_of(const std::vector<cld>& v) {
  Signal<T> s;
  for (const cld& z : v) {
    s.re.push_back(static_cast<T>(z.real()));
    s.im.push_back(static_cast<T>(z.imag()));
  }
  return s;
}

template <class T>
std::vector<std::complex<T>> complex_of(const Signal<T>& s) {
  std::vector<std::complex<T>> v(s.re.size());
  for (size_t k = 0; k < v.size(); ++k) v[k] = {s.re[k], s.im[k]};
  return v;
}

// The test input of an order: uniform in [-1, 1), exact in both precisions.
const std::vector<cld>& input_of(int order) {
  static std::map<int, std::vector<cld>> cache;
  auto it = cache.find(order);
  if (it == cache.end())
    it = cache.emplace(order, test::random_complex(size_t{1} << order, 0x9e3779b9u + order)).first;
  return it->second;
}

// Its long-double transform in the direction (shared by both precisions).
const std::vector<cld>& reference_of(int order, bool forward) {
  static std::map<std::pair<int, bool>, std::vector<cld>> cache;
  const auto key = std::make_pair(order, forward);
  auto it = cache.find(key);
  if (it == cache.end()) {
    it = cache.emplace(key, test::reference_dft({int64_t{1} << order}, input_of(order), forward ? -1 : 1))
             .first;
  }
  return it->second;
}

template <class T>
uint64_t bits_of(T v) {
  if constexpr (sizeof(T) == 4) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
  } else {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
  }
}

// A value with every digit its precision holds.
template <class T>
std::string show(T v) {
  char text[40];
  std::snprintf(text, sizeof text, sizeof(T) == 4 ? "%.9g" : "%.17g", static_cast<double>(v));
  return text;
}

template <class T>
std::string show(T re, T im) {
  return "(" + show(re) + ", " + show(im) + ")";
}

// "" when a and b hold the same bits everywhere (with sign_of_zero false,
// +0 and -0 count as equal), else the first position that differs.
template <class T>
std::string first_difference(const Signal<T>& got, const Signal<T>& want, bool sign_of_zero = true) {
  auto same = [&](T a, T b) { return bits_of(a) == bits_of(b) || (!sign_of_zero && a == 0 && b == 0); };
  for (size_t k = 0; k < want.re.size(); ++k) {
    if (!same(got.re[k], want.re[k]) || !same(got.im[k], want.im[k])) {
      return "first difference at position " + std::to_string(k) + ": got " + show(got.re[k], got.im[k]) +
             ", want " + show(want.re[k], want.im[k]);
    }
  }
  return "";
}

// ---- memory the kernels see ----

constexpr unsigned char kPadByte = 0xA5;
constexpr unsigned char kWorkByte = 0x5A;
constexpr unsigned char kFreshOutputByte = 0xFF;  // a NaN in both precisions

// count values of T at a byte offset from a 64-byte boundary, the last
// value against a guard page (to within the 64-byte alignment of the
// mapping); the offset bytes hold a pattern.
template <class T>
class Array {
 public:
  Array(size_t count, size_t offset) : buf_(count * sizeof(T) + offset, 64), offset_(offset) {
    std::memset(buf_.data(), kPadByte, offset_);
  }
  T* data() { return reinterpret_cast<T*>(buf_.data() + offset_); }
  bool intact() const {
    if (!buf_.canaries_intact()) return false;
    for (size_t i = 0; i < offset_; ++i)
      if (buf_[i] != kPadByte) return false;
    return true;
  }

 private:
  test::GuardedBuffer<unsigned char> buf_;
  size_t offset_;
};

// The two tables of an order at one level, in a guarded area, with a copy
// to prove that the kernels only read them.
class Tables {
 public:
  Tables(const LevelApi& api, int order, bool single)
      : area_(static_cast<size_t>(api.table_bytes(order, single ? 1 : 0)), 64) {
    ok_ =
        api.build(order, single ? 1 : 0, area_.data(), &twiddles_, &bitrev_) == 0 && area_.canaries_intact();
    copy_.assign(area_.begin(), area_.end());
  }
  bool ok() const { return ok_; }
  const void* twiddles() const { return twiddles_; }
  const int32_t* bitrev() const { return bitrev_; }
  bool unchanged() const {
    return area_.canaries_intact() && std::memcmp(area_.data(), copy_.data(), copy_.size()) == 0;
  }

 private:
  test::GuardedBuffer<unsigned char> area_;
  std::vector<unsigned char> copy_;
  const void* twiddles_ = nullptr;
  const int32_t* bitrev_ = nullptr;
  bool ok_ = false;
};

// Where the arrays of a call lie: byte offsets from 64-byte boundaries of
// the source and output (real and imaginary arrays of the split forms; the
// complex forms use the real ones only) and whether the call is in place.
struct Placement {
  const char* name;
  bool in_place;
  size_t src_re, src_im, dst_re, dst_im;
};

constexpr Placement kAligned{"out of place, all aligned", false, 0, 0, 0, 0};

// Offsets of 8 bytes are one double, or one complex float; 16 bytes keep
// 128-bit alignment but break 256-bit alignment.
const Placement kPlacements[] = {
    {"in place, aligned", true, 0, 0, 0, 0},
    {"in place, 8 bytes off", true, 8, 8, 8, 8},
    {"in place, 4 bytes off", true, 4, 4, 4, 4},
    {"src 8 bytes off", false, 8, 8, 0, 0},
    {"dst 8 bytes off", false, 0, 0, 8, 8},
    {"src 4 and dst 12 bytes off", false, 4, 4, 12, 12},
    {"src and dst 16 bytes off", false, 16, 16, 16, 16},
    {"dst 16 bytes off", false, 0, 0, 16, 16},
    {"src 8 and dst 72 bytes off", false, 8, 8, 72, 72},
    // Split forms: one array of a pair off, the other aligned.
    {"src_im alone 8 bytes off", false, 0, 8, 0, 0},
    {"dst_re alone 8 bytes off", false, 0, 0, 8, 0},
    {"dst_im alone 16 bytes off", false, 0, 0, 0, 16},
    {"in place, im alone 8 bytes off", true, 0, 8, 0, 8},
};

// Placements the family can express: offsets that are multiples of its
// real type, one offset per array for the complex forms.
bool applies(const Placement& p, Family f) {
  const size_t elem = is_single(f) ? 4 : 8;
  if (p.src_re % elem != 0 || p.src_im % elem != 0 || p.dst_re % elem != 0 || p.dst_im % elem != 0)
    return false;
  return is_split(f) || (p.src_re == p.src_im && p.dst_re == p.dst_im);
}

struct Ctx {
  const LevelApi* api;
  Family family;
  int level;
};

// The result of one call and what went wrong around it ("" when nothing).
template <class T>
struct Outcome {
  Signal<T> out;
  std::string fault;
};

// One kernel call on x. Checks that nothing outside the arrays was written,
// that an out-of-place call left its input alone and, where a complex
// kernel runs out of place (at the AVX-512 levels in place too) with a
// vector-aligned dst, that the work area was not touched. no_tables passes null tables and work.
template <class T>
Outcome<T> run(const Ctx& c, const Tables& t, bool forward, const Signal<T>& x, const Placement& p,
               bool no_tables = false, const int32_t* bitrev = nullptr) {
  const size_t n = x.re.size();
  const bool split = is_split(c.family);
  const size_t count = split ? n : 2 * n;
  std::unique_ptr<Array<T>> src_re = std::make_unique<Array<T>>(count, p.src_re);
  std::unique_ptr<Array<T>> src_im = split ? std::make_unique<Array<T>>(n, p.src_im) : nullptr;
  std::unique_ptr<Array<T>> dst_re, dst_im;
  if (!p.in_place) {
    dst_re = std::make_unique<Array<T>>(count, p.dst_re);
    std::memset(dst_re->data(), kFreshOutputByte, count * sizeof(T));
    if (split) {
      dst_im = std::make_unique<Array<T>>(n, p.dst_im);
      std::memset(dst_im->data(), kFreshOutputByte, n * sizeof(T));
    }
  }
  if (split) {
    std::memcpy(src_re->data(), x.re.data(), n * sizeof(T));
    std::memcpy(src_im->data(), x.im.data(), n * sizeof(T));
  } else {
    for (size_t k = 0; k < n; ++k) {
      src_re->data()[2 * k] = x.re[k];
      src_re->data()[2 * k + 1] = x.im[k];
    }
  }
  Array<T>* out_re = p.in_place ? src_re.get() : dst_re.get();
  Array<T>* out_im = !split ? nullptr : p.in_place ? src_im.get() : dst_im.get();

  const size_t work_bytes = 2 * sizeof(T) * n;
  Array<unsigned char> work(work_bytes, 0);
  std::memset(work.data(), kWorkByte, work_bytes);

  c.api->run(c.family, forward ? 1 : 0, src_re->data(), split ? src_im->data() : nullptr, out_re->data(),
             split ? out_im->data() : nullptr, static_cast<int64_t>(n), no_tables ? nullptr : t.twiddles(),
             no_tables           ? nullptr
             : bitrev != nullptr ? bitrev
                                 : t.bitrev(),
             no_tables ? nullptr : work.data());

  Outcome<T> r;
  auto fault = [&r](const char* what) { r.fault += r.fault.empty() ? what : std::string("; ") + what; };
  if (!src_re->intact() || (src_im && !src_im->intact()))
    fault("bytes before or after a source array written");
  if ((dst_re && !dst_re->intact()) || (dst_im && !dst_im->intact()))
    fault("bytes before or after an output array written");
  if (!work.intact()) fault("bytes before or after the work area written");
  if (!p.in_place) {
    bool same = true;
    for (size_t k = 0; k < n && same; ++k) {
      const T re = split ? src_re->data()[k] : src_re->data()[2 * k];
      const T im = split ? src_im->data()[k] : src_re->data()[2 * k + 1];
      same = bits_of(re) == bits_of(x.re[k]) && bits_of(im) == bits_of(x.im[k]);
    }
    if (!same) fault("input of an out-of-place call changed");
  }
  // (At the AVX-512 levels an aligned in-place call needs none either.)
  const bool dst_is_work = !split && (!p.in_place || c.level >= 6) &&
                           reinterpret_cast<uintptr_t>(out_re->data()) % vector_bytes(c.level) == 0;
  if (dst_is_work && !no_tables) {
    for (size_t i = 0; i < work_bytes; ++i) {
      if (work.data()[i] != kWorkByte) {
        fault("work area written although the call needs none (into a vector-aligned dst)");
        break;
      }
    }
  }
  r.out.re.resize(n);
  r.out.im.resize(n);
  for (size_t k = 0; k < n; ++k) {
    r.out.re[k] = split ? out_re->data()[k] : out_re->data()[2 * k];
    r.out.im[k] = split ? out_im->data()[k] : out_re->data()[2 * k + 1];
  }
  return r;
}

std::string what(int order, bool forward) {
  return "order " + std::to_string(order) + ", " + (forward ? "forward" : "backward");
}

// ---- the checks, per family and level ----

class Pow2InCache : public ::testing::TestWithParam<std::tuple<Family, int>> {
 protected:
  void SetUp() override {
    c_.family = std::get<0>(GetParam());
    c_.level = std::get<1>(GetParam());
    if (!test::host_supports_level(c_.level)) {
      GTEST_SKIP() << test::level_label(c_.level) << ": this processor cannot run it";
    }
    c_.api = &api_of(c_.level);
  }
  template <class Body>
  void in_precision(Body&& body) {
    if (is_single(c_.family)) {
      body.template operator()<float>();
    } else {
      body.template operator()<double>();
    }
  }
  Ctx c_{};
};

// Every order, both directions, against the long-double reference, with
// the relative L2 error within 5 u log2(n); backward after forward gives n
// times the input within twice that; the tables stay as built.
TEST_P(Pow2InCache, MatchesReferenceAndRoundTrips) {
  in_precision([this]<class T>() {
    for (int order : orders_of(c_.family, c_.level)) {
      const Tables t(*c_.api, order, is_single(c_.family));
      ASSERT_TRUE(t.ok()) << "order " << order << ": the table builders' layout does not fit the area";
      const size_t n = size_t{1} << order;
      const Signal<T> x = signal_of<T>(input_of(order));
      Signal<T> spectrum;
      for (bool forward : {true, false}) {
        SCOPED_TRACE(what(order, forward));
        Outcome<T> r = run(c_, t, forward, x, kAligned);
        EXPECT_EQ(r.fault, "");
        const std::vector<std::complex<T>> got = complex_of(r.out);
        EXPECT_TRUE(test::within_bound(got.data(), reference_of(order, forward).data(), n, n));
        if (forward) spectrum = std::move(r.out);
      }
      SCOPED_TRACE("order " + std::to_string(order) + ", backward of forward");
      const Outcome<T> back = run(c_, t, false, spectrum, kAligned);
      std::vector<cld> scaled(n);
      for (size_t k = 0; k < n; ++k) scaled[k] = static_cast<long double>(n) * input_of(order)[k];
      const std::vector<std::complex<T>> got = complex_of(back.out);
      EXPECT_TRUE(test::within_bound(got.data(), scaled.data(), n, n, 10.0));
      EXPECT_TRUE(t.unchanged()) << "order " << order << ": a kernel wrote into its tables";
    }
  });
}

// An impulse at 0 gives exactly 1 everywhere; a constant c gives exactly
// n c at 0 and zeros elsewhere (both follow from the operations: sums of
// equal values, differences that cancel exactly, products of zeros, and the
// twiddle of angle 0 stored as cos 1 and -sin -0). Zeros may be -0.
TEST_P(Pow2InCache, ImpulseAndConstantAreExact) {
  in_precision([this]<class T>() {
    for (int order : sampled_orders(c_.family, c_.level)) {
      const Tables t(*c_.api, order, is_single(c_.family));
      ASSERT_TRUE(t.ok()) << "order " << order;
      const size_t n = size_t{1} << order;
      Signal<T> impulse{std::vector<T>(n, T(0)), std::vector<T>(n, T(0))};
      impulse.re[0] = 1;
      const Signal<T> constant{std::vector<T>(n, T(0.75)), std::vector<T>(n, T(-0.5))};
      for (bool forward : {true, false}) {
        SCOPED_TRACE(what(order, forward));
        const Outcome<T> a = run(c_, t, forward, impulse, kAligned);
        EXPECT_EQ(a.fault, "");
        for (size_t k = 0; k < n; ++k) {
          if (a.out.re[k] != 1 || a.out.im[k] != 0) {
            ADD_FAILURE() << "impulse at 0: position " << k << " is " << show(a.out.re[k], a.out.im[k])
                          << ", want exactly (1, 0)";
            break;
          }
        }
        const Outcome<T> b = run(c_, t, forward, constant, kAligned);
        EXPECT_EQ(b.fault, "");
        const T nr = T(0.75) * static_cast<T>(n), ni = T(-0.5) * static_cast<T>(n);
        EXPECT_TRUE(b.out.re[0] == nr && b.out.im[0] == ni)
            << "constant: position 0 is " << show(b.out.re[0], b.out.im[0]) << ", want exactly "
            << show(nr, ni);
        for (size_t k = 1; k < n; ++k) {
          if (b.out.re[k] != 0 || b.out.im[k] != 0) {
            ADD_FAILURE() << "constant: position " << k << " is " << show(b.out.re[k], b.out.im[k])
                          << ", want exactly 0";
            break;
          }
        }
      }
    }
  });
}

// In place, misaligned source or output (by a real, a complex value, or 16
// bytes; one array of a split pair alone), dst as the work area or the
// separate work area: the same bits as the aligned out-of-place call.
// Nothing outside the arrays is written, an out-of-place input stays, and
// an aligned out-of-place complex call (AVX-512: in place too) leaves
// `work` alone.
// The largest order takes only the in-place and the misaligned-output
// calls.
TEST_P(Pow2InCache, PlacementAndWorkAreaLeaveBitsUnchanged) {
  in_precision([this]<class T>() {
    for (int order : sampled_orders(c_.family, c_.level)) {
      const Tables t(*c_.api, order, is_single(c_.family));
      ASSERT_TRUE(t.ok()) << "order " << order;
      const Signal<T> x = signal_of<T>(input_of(order));
      for (bool forward : {true, false}) {
        SCOPED_TRACE(what(order, forward));
        const Outcome<T> base = run(c_, t, forward, x, kAligned);
        EXPECT_EQ(base.fault, "") << kAligned.name;
        for (const Placement& p : kPlacements) {
          if (!applies(p, c_.family)) continue;
          if (order > 13 && std::strcmp(p.name, "in place, aligned") != 0 &&
              std::strcmp(p.name, "dst 8 bytes off") != 0) {
            continue;
          }
          const Outcome<T> r = run(c_, t, forward, x, p);
          EXPECT_EQ(r.fault, "") << p.name;
          EXPECT_EQ(first_difference(r.out, base.out), "") << p.name << " against " << kAligned.name;
        }
      }
    }
  });
}

// The backward kernel mirrors the forward one operation by operation, so
// backward(conj x) = conj(forward x) bit for bit (rounding is symmetric;
// the sign of an exact zero may differ, which random data never produce at
// the outputs and which is not compared).
TEST_P(Pow2InCache, BackwardOfConjugateIsConjugateOfForward) {
  in_precision([this]<class T>() {
    for (int order : sampled_orders(c_.family, c_.level)) {
      SCOPED_TRACE("order " + std::to_string(order));
      const Tables t(*c_.api, order, is_single(c_.family));
      ASSERT_TRUE(t.ok());
      const Signal<T> x = signal_of<T>(input_of(order));
      Signal<T> xc = x;
      for (T& v : xc.im) v = -v;
      Signal<T> want = run(c_, t, true, x, kAligned).out;
      for (T& v : want.im) v = -v;
      const Outcome<T> got = run(c_, t, false, xc, kAligned);
      EXPECT_EQ(first_difference(got.out, want, false), "");
    }
  });
}

// AVX-512 levels: an impulse at n/8 (double) or n/16 (single) leaves every
// later stage a single non-zero leg, so the output is the first stage's
// eight- or sixteen-point transform of it, repeated, exactly: the roots
// exp(-+2 pi i q/8) or exp(-+2 pi i q/16) formed from 0, 1 and the nearest
// sqrt(1/2) (0x3FE6A09E667F3BCD, 0x3F3504F3), cos(pi/8) (0x3F6C835E) and
// sin(pi/8) (0x3EC3EF15).
class Pow2InCacheWide : public Pow2InCache {};

TEST_P(Pow2InCacheWide, ImpulseAtAFirstStageLegGivesTheExactRoots) {
  in_precision([this]<class T>() {
    const int legs = sizeof(T) == 8 ? 8 : 16;
    const T h = sizeof(T) == 8 ? T(0.7071067811865476) : T(0.70710677f);
    // cos(2 pi k/16), k = 0 .. 4.
    const T quarter[5] = {T(1), T(0.9238795f), h, T(0.38268343f), T(0)};
    const auto cos16 = [&quarter](int k) -> T {
      k &= 15;
      if (k > 8) k = 16 - k;
      return k <= 4 ? quarter[k] : -quarter[8 - k];
    };
    for (int order : sampled_orders(c_.family, c_.level)) {
      const Tables t(*c_.api, order, is_single(c_.family));
      ASSERT_TRUE(t.ok()) << "order " << order;
      const size_t n = size_t{1} << order;
      Signal<T> x{std::vector<T>(n, T(0)), std::vector<T>(n, T(0))};
      x.re[n / legs] = 1;
      for (bool forward : {true, false}) {
        SCOPED_TRACE(what(order, forward));
        const Outcome<T> r = run(c_, t, forward, x, kAligned);
        EXPECT_EQ(r.fault, "");
        for (size_t q = 0; q < n; ++q) {
          const int k = static_cast<int>(q % legs) * (16 / legs);  // in sixteenths of a turn
          const T re = cos16(k), im = forward ? -cos16(k - 4) : cos16(k - 4);
          if (r.out.re[q] != re || r.out.im[q] != im) {
            ADD_FAILURE() << "position " << q << " is " << show(r.out.re[q], r.out.im[q]) << ", want exactly "
                          << show(re, im);
            break;
          }
        }
      }
    }
  });
}

// AVX-512 levels: the first stage reads only the bit-reversal entries it
// needs, multiples of 8 (double) or 32 (single) from 1 to n/4 - 1 out of
// place, and entries 1 to n/16 - 2 (double) or n/64 - 2 (single) in place
// (complex kernels into an aligned output): every other entry poisoned
// (another entry's value) leaves the bits unchanged.
TEST_P(Pow2InCacheWide, FirstStageReadsOnlyItsTableEntries) {
  in_precision([this]<class T>() {
    const size_t step = sizeof(T) == 8 ? 8 : 32, edge = sizeof(T) == 8 ? 16 : 64;
    for (int order : sampled_orders(c_.family, c_.level)) {
      const Tables t(*c_.api, order, is_single(c_.family));
      ASSERT_TRUE(t.ok()) << "order " << order;
      const size_t n = size_t{1} << order, entries = n / 4 + 1;
      const Signal<T> x = signal_of<T>(input_of(order));
      for (bool in_place : {false, true}) {
        if (in_place && is_split(c_.family)) continue;
        std::vector<int32_t> poisoned(entries);
        for (size_t i = 0; i < entries; ++i) {
          const bool used = in_place ? i >= 1 && i + 2 <= n / edge : i >= 1 && i < n / 4 && i % step == 0;
          poisoned[i] = used ? t.bitrev()[i] : t.bitrev()[(i + 1) % (n / 4)];
        }
        for (bool forward : {true, false}) {
          SCOPED_TRACE(what(order, forward) + (in_place ? ", in place" : ", out of place"));
          const Placement& p = in_place ? kPlacements[0] : kAligned;
          const Outcome<T> want = run(c_, t, forward, x, p);
          const Outcome<T> got = run(c_, t, forward, x, p, false, poisoned.data());
          EXPECT_EQ(got.fault, "");
          EXPECT_EQ(first_difference(got.out, want.out), "");
        }
      }
    }
  });
}

// Single precision at the AVX-512 levels: the split kernels run the complex
// kernels' operations, so the two storages give the same bits.
class Pow2InCacheWideSplit : public Pow2InCache {};

TEST_P(Pow2InCacheWideSplit, SplitEqualsComplexInSinglePrecision) {
  for (int order : orders_of(c_.family, c_.level)) {
    const Tables t(*c_.api, order, true);
    ASSERT_TRUE(t.ok()) << "order " << order;
    const Signal<float> x = signal_of<float>(input_of(order));
    const Ctx cc{c_.api, kPow2IncacheComplexS, c_.level};
    for (bool forward : {true, false}) {
      SCOPED_TRACE(what(order, forward));
      const Outcome<float> split = run(c_, t, forward, x, kAligned);
      const Outcome<float> complex = run(cc, t, forward, x, kAligned);
      EXPECT_EQ(first_difference(split.out, complex.out), "");
    }
  }
}

// The 128-bit kernels take n = 8 without tables and work area: null
// pointers for all three give the bits of the call with them, in place and
// out of place.
class Pow2InCacheEight : public Pow2InCache {};

TEST_P(Pow2InCacheEight, EightPointsNeedNoTablesNorWork) {
  in_precision([this]<class T>() {
    const Tables t(*c_.api, 3, is_single(c_.family));
    ASSERT_TRUE(t.ok());
    const Signal<T> x = signal_of<T>(input_of(3));
    for (bool forward : {true, false}) {
      SCOPED_TRACE(what(3, forward));
      const Outcome<T> base = run(c_, t, forward, x, kAligned);
      for (const Placement* p : {&kAligned, &kPlacements[0], &kPlacements[1]}) {
        const Outcome<T> r = run(c_, t, forward, x, *p, true);
        EXPECT_EQ(r.fault, "") << p->name;
        EXPECT_EQ(first_difference(r.out, base.out), "") << p->name;
      }
    }
  });
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Family, int>>& info) {
  return std::string(family_name(std::get<0>(info.param))) + "_L" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Kernels, Pow2InCache,
                         ::testing::Combine(::testing::Values(kPow2IncacheComplexD, kPow2IncacheSplitD,
                                                              kPow2IncacheComplexS, kPow2IncacheSplitS),
                                            ::testing::Values(0, 2, 3, 4, 5, 6, 7)),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Kernels, Pow2InCacheWide,
                         ::testing::Combine(::testing::Values(kPow2IncacheComplexD, kPow2IncacheSplitD,
                                                              kPow2IncacheComplexS, kPow2IncacheSplitS),
                                            ::testing::Values(6, 7)),
                         case_name);

INSTANTIATE_TEST_SUITE_P(Kernels, Pow2InCacheWideSplit,
                         ::testing::Combine(::testing::Values(kPow2IncacheSplitS), ::testing::Values(6, 7)),
                         case_name);
// n = 8 is a length of the 128-bit kernels only.
INSTANTIATE_TEST_SUITE_P(Kernels, Pow2InCacheEight,
                         ::testing::Combine(::testing::Values(kPow2IncacheComplexD, kPow2IncacheSplitD,
                                                              kPow2IncacheComplexS, kPow2IncacheSplitS),
                                            ::testing::Values(0, 2, 3)),
                         case_name);

// ---- frozen output bits ----

// Digests of the outputs of the vector engine as first built, per level and
// family, one per order of orders_of (in that order): FNV-1a over the bits
// of the forward output of digest_input, then of the backward output. A
// faster kernel must keep every operation of every value, so these never
// change; a missing or differing digest prints the one computed.
struct FrozenDigests {
  int level;
  Family family;
  std::vector<uint64_t> digests;
};

const FrozenDigests kFrozen[] = {
    {0,
     kPow2IncacheComplexD,
     {0x17DFE4108C6312E5ull, 0xF97802BEEC06DD81ull, 0xFF05AFEB7B09C907ull, 0x876A867ACB3F4F0Full,
      0x98422E462554B09Cull, 0x8DAC22080FDB2E77ull, 0x87A93CB6A181A35Dull, 0xB65BF0A52ED21608ull,
      0x9B0877ABD84C6EA3ull, 0xE49475D5A3CF02F1ull, 0x70825ECF1B063250ull, 0x6E3D033D1A193F6Aull,
      0xC798470569F66764ull, 0x1B04CCD02A740BBBull}},
    {2,
     kPow2IncacheComplexD,
     {0x17DFE4108C6312E5ull, 0xF97802BEEC06DD81ull, 0xFF05AFEB7B09C907ull, 0x876A867ACB3F4F0Full,
      0x98422E462554B09Cull, 0x8DAC22080FDB2E77ull, 0x87A93CB6A181A35Dull, 0xB65BF0A52ED21608ull,
      0x9B0877ABD84C6EA3ull, 0xE49475D5A3CF02F1ull, 0x70825ECF1B063250ull, 0x6E3D033D1A193F6Aull,
      0xC798470569F66764ull, 0x1B04CCD02A740BBBull}},
    {3,
     kPow2IncacheComplexD,
     {0x17DFE4108C6312E5ull, 0xF97802BEEC06DD81ull, 0xFF05AFEB7B09C907ull, 0x876A867ACB3F4F0Full,
      0x98422E462554B09Cull, 0x8DAC22080FDB2E77ull, 0x87A93CB6A181A35Dull, 0xB65BF0A52ED21608ull,
      0x9B0877ABD84C6EA3ull, 0xE49475D5A3CF02F1ull, 0x70825ECF1B063250ull, 0x6E3D033D1A193F6Aull,
      0xC798470569F66764ull, 0x1B04CCD02A740BBBull}},
    {4,
     kPow2IncacheComplexD,
     {0xF97802BEEC06DD81ull, 0x1C35749677945C7Dull, 0xD31742B9AE5417D2ull, 0x06C7102C6BEC0E85ull,
      0x7D0B0FF11B252DBEull, 0x767FD439EE19287Full, 0xD52864365177009Dull, 0x7BD990F825DA230Eull,
      0xA379BE03BF96E89Dull, 0x418EBE2E0B365CC8ull, 0x84662679D3D97719ull, 0x394BB46F55A7D318ull,
      0x9AC17000A3016E7Dull, 0x447EB10B73090D4Aull}},
    {5,
     kPow2IncacheComplexD,
     {0xEBD53AF2F4E2B6F2ull, 0x8731C589968950D8ull, 0x09028E497D2E1516ull, 0xB6228C86B327A0E9ull,
      0xF88C004FA0D1899Dull, 0x3F5B2AFD6AAB3BA2ull, 0x9D6A2B75CF2CA1B8ull, 0xFE8180511F811966ull,
      0x840B337F02C87265ull, 0x64981E505E11478Aull, 0x2A3CA983386E45BCull, 0xD6E9E6723582C1FBull,
      0xBDDDD21BAA8C6BE5ull, 0x79F0D93BFF266843ull}},
    {0,
     kPow2IncacheSplitD,
     {0x17DFE4108C6312E5ull, 0xF97802BEEC06DD81ull, 0xFF05AFEB7B09C907ull, 0xBC33DE5E98DDC21Cull,
      0x98422E462554B09Cull, 0x8DAC22080FDB2E77ull, 0x6A7B2CAE1552BE01ull, 0xB65BF0A52ED21608ull,
      0xABDA702DB256AE28ull, 0xDA6418A9E54AF51Cull, 0x25AFE7F623A7028Full, 0x4C93159A2DA5778Aull,
      0x0201C3A97E3DDE19ull, 0x92975D85A42EF3FBull}},
    {2,
     kPow2IncacheSplitD,
     {0x17DFE4108C6312E5ull, 0xF97802BEEC06DD81ull, 0xFF05AFEB7B09C907ull, 0xBC33DE5E98DDC21Cull,
      0x98422E462554B09Cull, 0x8DAC22080FDB2E77ull, 0x6A7B2CAE1552BE01ull, 0xB65BF0A52ED21608ull,
      0xABDA702DB256AE28ull, 0xDA6418A9E54AF51Cull, 0x25AFE7F623A7028Full, 0x4C93159A2DA5778Aull,
      0x0201C3A97E3DDE19ull, 0x92975D85A42EF3FBull}},
    {3,
     kPow2IncacheSplitD,
     {0x17DFE4108C6312E5ull, 0xF97802BEEC06DD81ull, 0xFF05AFEB7B09C907ull, 0xBC33DE5E98DDC21Cull,
      0x98422E462554B09Cull, 0x8DAC22080FDB2E77ull, 0x6A7B2CAE1552BE01ull, 0xB65BF0A52ED21608ull,
      0xABDA702DB256AE28ull, 0xDA6418A9E54AF51Cull, 0x25AFE7F623A7028Full, 0x4C93159A2DA5778Aull,
      0x0201C3A97E3DDE19ull, 0x92975D85A42EF3FBull}},
    {4,
     kPow2IncacheSplitD,
     {0xF97802BEEC06DD81ull, 0x4686C9B488DBA90Dull, 0xBC33DE5E98DDC21Cull, 0x927E83B89E7E6BCDull,
      0x7A81507C1A0685E8ull, 0x6A7B2CAE1552BE01ull, 0x477FFDE7EDD607EEull, 0x7BD990F825DA230Eull,
      0xA379BE03BF96E89Dull, 0x418EBE2E0B365CC8ull, 0x84662679D3D97719ull, 0x394BB46F55A7D318ull,
      0x9AC17000A3016E7Dull, 0x447EB10B73090D4Aull}},
    {5,
     kPow2IncacheSplitD,
     {0xEBD53AF2F4E2B6F2ull, 0x4CC482D6F1BE4C42ull, 0xFBEAB39297584B22ull, 0xC3472654B53D0DEAull,
      0xD371797F8312D6D3ull, 0xB7B9FDA01F3EF0ADull, 0x0D1648912C679222ull, 0xFE8180511F811966ull,
      0x840B337F02C87265ull, 0x64981E505E11478Aull, 0x2A3CA983386E45BCull, 0xD6E9E6723582C1FBull,
      0xBDDDD21BAA8C6BE5ull, 0x79F0D93BFF266843ull}},
    {0,
     kPow2IncacheComplexS,
     {0x7EA216A929508219ull, 0x135FCCB1A451C119ull, 0xDF399EDF1ED7E5EFull, 0x334A83A0FC38C7B5ull,
      0xF8399C8802ADE3A3ull, 0xC3C68ACB6E2A1A81ull, 0x8331FB979B0CDE12ull, 0xF64615D796114DB4ull,
      0xD0A969DF173FA565ull, 0x865BACE8DC743360ull, 0x44D1248FF4AF75CBull, 0x2E1080F582310F91ull,
      0x8EED81B9551FDD9Dull, 0x6F106AE38FF00D6Eull, 0x6BC9D4A3E8BB727Eull}},
    {2,
     kPow2IncacheComplexS,
     {0x7EA216A929508219ull, 0x135FCCB1A451C119ull, 0xDF399EDF1ED7E5EFull, 0x334A83A0FC38C7B5ull,
      0xF8399C8802ADE3A3ull, 0xC3C68ACB6E2A1A81ull, 0x8331FB979B0CDE12ull, 0xF64615D796114DB4ull,
      0xD0A969DF173FA565ull, 0x865BACE8DC743360ull, 0x44D1248FF4AF75CBull, 0x2E1080F582310F91ull,
      0x8EED81B9551FDD9Dull, 0x6F106AE38FF00D6Eull, 0x6BC9D4A3E8BB727Eull}},
    {3,
     kPow2IncacheComplexS,
     {0x7EA216A929508219ull, 0x135FCCB1A451C119ull, 0xDF399EDF1ED7E5EFull, 0x334A83A0FC38C7B5ull,
      0xF8399C8802ADE3A3ull, 0xC3C68ACB6E2A1A81ull, 0x8331FB979B0CDE12ull, 0xF64615D796114DB4ull,
      0xD0A969DF173FA565ull, 0x865BACE8DC743360ull, 0x44D1248FF4AF75CBull, 0x2E1080F582310F91ull,
      0x8EED81B9551FDD9Dull, 0x6F106AE38FF00D6Eull, 0x6BC9D4A3E8BB727Eull}},
    {4,
     kPow2IncacheComplexS,
     {0x334A83A0FC38C7B5ull, 0xF8399C8802ADE3A3ull, 0x6D1A34FACD16FD99ull, 0x4F97EDB1643E2F97ull,
      0xF64615D796114DB4ull, 0xD994AB94404388E3ull, 0xD21764C412849B05ull, 0xDDBF0F031D638CBAull,
      0xCBC11468AC918081ull, 0xB7BDC567A636B942ull, 0xB76A0FF9FC9C5B65ull, 0xBA9100B79E10CA35ull,
      0xC1183D3C18549821ull}},
    {5,
     kPow2IncacheComplexS,
     {0xE234C54FBC458B9Bull, 0xF807DF0CDCB93FD7ull, 0x5D2E51AE8D7E0420ull, 0xF969D6A5F5324C0Full,
      0x6D00C873FDCFCB3Full, 0x184964C27D49A0E7ull, 0xAF37AF75AB84E68Eull, 0x9BE7E24D9DF659D0ull,
      0x2EECC2B6156CD22Aull, 0x8034B4F9E7958EA9ull, 0xFDC9BEE6A0C3E738ull, 0x44F85BA91E76ADF8ull,
      0x52BDC43A9A3AD5F7ull}},
    {0,
     kPow2IncacheSplitS,
     {0x7EA216A929508219ull, 0x135FCCB1A451C119ull, 0xDF399EDF1ED7E5EFull, 0x334A83A0FC38C7B5ull,
      0xF8399C8802ADE3A3ull, 0xC3C68ACB6E2A1A81ull, 0x8331FB979B0CDE12ull, 0xF64615D796114DB4ull,
      0xD0A969DF173FA565ull, 0x865BACE8DC743360ull, 0x44D1248FF4AF75CBull, 0x2E1080F582310F91ull,
      0x8EED81B9551FDD9Dull, 0x6F106AE38FF00D6Eull, 0x6BC9D4A3E8BB727Eull}},
    {2,
     kPow2IncacheSplitS,
     {0x7EA216A929508219ull, 0x135FCCB1A451C119ull, 0xDF399EDF1ED7E5EFull, 0x334A83A0FC38C7B5ull,
      0xF8399C8802ADE3A3ull, 0xC3C68ACB6E2A1A81ull, 0x8331FB979B0CDE12ull, 0xF64615D796114DB4ull,
      0xD0A969DF173FA565ull, 0x865BACE8DC743360ull, 0x44D1248FF4AF75CBull, 0x2E1080F582310F91ull,
      0x8EED81B9551FDD9Dull, 0x6F106AE38FF00D6Eull, 0x6BC9D4A3E8BB727Eull}},
    {3,
     kPow2IncacheSplitS,
     {0x7EA216A929508219ull, 0x135FCCB1A451C119ull, 0xDF399EDF1ED7E5EFull, 0x334A83A0FC38C7B5ull,
      0xF8399C8802ADE3A3ull, 0xC3C68ACB6E2A1A81ull, 0x8331FB979B0CDE12ull, 0xF64615D796114DB4ull,
      0xD0A969DF173FA565ull, 0x865BACE8DC743360ull, 0x44D1248FF4AF75CBull, 0x2E1080F582310F91ull,
      0x8EED81B9551FDD9Dull, 0x6F106AE38FF00D6Eull, 0x6BC9D4A3E8BB727Eull}},
    {4,
     kPow2IncacheSplitS,
     {0x334A83A0FC38C7B5ull, 0xF8399C8802ADE3A3ull, 0x6D1A34FACD16FD99ull, 0x4F97EDB1643E2F97ull,
      0xF64615D796114DB4ull, 0xD994AB94404388E3ull, 0xD21764C412849B05ull, 0xDDBF0F031D638CBAull,
      0xCBC11468AC918081ull, 0xB7BDC567A636B942ull, 0xB76A0FF9FC9C5B65ull, 0xBA9100B79E10CA35ull,
      0xC1183D3C18549821ull}},
    {5,
     kPow2IncacheSplitS,
     {0xE234C54FBC458B9Bull, 0xF807DF0CDCB93FD7ull, 0x5D2E51AE8D7E0420ull, 0xF969D6A5F5324C0Full,
      0x6D00C873FDCFCB3Full, 0x184964C27D49A0E7ull, 0xAF37AF75AB84E68Eull, 0x9BE7E24D9DF659D0ull,
      0x2EECC2B6156CD22Aull, 0x8034B4F9E7958EA9ull, 0xFDC9BEE6A0C3E738ull, 0x44F85BA91E76ADF8ull,
      0x52BDC43A9A3AD5F7ull}},
};

// An input of n values of the form k / 2^20, k in [-2^20, 2^20), from a
// fixed generator, so the digests depend on nothing but the kernels.
template <class T>
Signal<T> digest_input(size_t n) {
  Signal<T> s;
  uint64_t state = 0x243F6A8885A308D3ull + n;
  auto next = [&state]() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<T>(static_cast<double>(static_cast<int64_t>(state >> 43) - (int64_t{1} << 20)) /
                          static_cast<double>(int64_t{1} << 20));
  };
  for (size_t k = 0; k < n; ++k) {
    s.re.push_back(next());
    s.im.push_back(next());
  }
  return s;
}

template <class T>
void add_to_digest(uint64_t& h, const Signal<T>& s) {
  for (size_t k = 0; k < s.re.size(); ++k) {
    for (uint64_t b : {bits_of(s.re[k]), bits_of(s.im[k])}) {
      for (int i = 0; i < static_cast<int>(sizeof(T)); ++i) {
        h ^= (b >> (8 * i)) & 0xFF;
        h *= 0x100000001B3ull;
      }
    }
  }
}

class Pow2InCacheFrozen : public Pow2InCache {};

TEST_P(Pow2InCacheFrozen, OutputBitsAreThoseOfTheFirstEngine) {
  const FrozenDigests* want = nullptr;
  for (const FrozenDigests& f : kFrozen)
    if (f.level == c_.level && f.family == c_.family) want = &f;
  in_precision([this, want]<class T>() {
    const std::vector<int> orders = orders_of(c_.family, c_.level);
    std::string computed;
    for (size_t i = 0; i < orders.size(); ++i) {
      const int order = orders[i];
      const Tables t(*c_.api, order, is_single(c_.family));
      ASSERT_TRUE(t.ok()) << "order " << order;
      const Signal<T> x = digest_input<T>(size_t{1} << order);
      uint64_t h = 0xCBF29CE484222325ull;
      for (bool forward : {true, false}) {
        const Outcome<T> r = run(c_, t, forward, x, kAligned);
        EXPECT_EQ(r.fault, "") << what(order, forward);
        add_to_digest(h, r.out);
      }
      char text[24];
      std::snprintf(text, sizeof text, "0x%016llXull", static_cast<unsigned long long>(h));
      computed += std::string(i == 0 ? "" : ", ") + text;
      if (want != nullptr && i < want->digests.size()) {
        EXPECT_EQ(h, want->digests[i]) << "order " << order << ": the output bits changed";
      }
    }
    EXPECT_TRUE(want != nullptr && want->digests.size() == orders.size())
        << "digests computed: {" << c_.level << ", kPow2Incache" << family_name(c_.family) << ", {"
        << computed << "}},";
  });
}

// The levels of the vector engine.
INSTANTIATE_TEST_SUITE_P(Kernels, Pow2InCacheFrozen,
                         ::testing::Combine(::testing::Values(kPow2IncacheComplexD, kPow2IncacheSplitD,
                                                              kPow2IncacheComplexS, kPow2IncacheSplitS),
                                            ::testing::Values(0, 2, 3, 4, 5)),
                         case_name);

// ---- row kernels of the out-of-cache transforms ----

// The complex family of a family's precision.
Family complex_family(Family f) { return is_single(f) ? kPow2IncacheComplexS : kPow2IncacheComplexD; }

// Width in values of the blocks of the blocked split layout a complex row
// leaves with interleave != 1: one vector of the level (four values where
// the 256-bit single-precision engine runs an order below 64 points on
// 128-bit blocks).
size_t block_width(int level, bool single, size_t n) {
  const size_t w = vector_bytes(level) / (single ? 4 : 8);
  return w == 8 && n < 64 ? 4 : w;
}

size_t reversed(size_t p, int order) {
  size_t r = 0;
  for (int i = 0; i < order; ++i) r |= ((p >> i) & 1) << (order - 1 - i);
  return r;
}

class Pow2Rows : public Pow2InCache {};

// A row kernel on x in bit-reversed order gives the bits of the in-cache
// complex kernel of the same level on x in natural order, in both
// directions: the complex rows interleaved (interleave 1) or in the blocked
// split layout (interleave 0 and 2), in place on an aligned row and on a
// row one complex value (or, for doubles at 256 bits, 16 bytes) off its
// vector boundary; the split rows with both arrays aligned and with each off
// by a different amount. Nothing outside the row and the work area changes,
// and an aligned complex row leaves the work area alone.
TEST_P(Pow2Rows, RowOfBitReversedInputGivesTheInCacheKernelsBits) {
  in_precision([this]<class T>() {
    const bool single = is_single(c_.family);
    const bool split = is_split(c_.family);
    std::vector<int> orders;
    for (int order : orders_of(c_.family, c_.level))
      if (order >= 4 && (order <= 12 || order == orders_of(c_.family, c_.level).back()))
        orders.push_back(order);
    for (int order : orders) {
      const Tables t(*c_.api, order, single);
      ASSERT_TRUE(t.ok()) << "order " << order;
      const size_t n = size_t{1} << order;
      const Signal<T> x = digest_input<T>(n);
      Signal<T> xr{std::vector<T>(n), std::vector<T>(n)};
      for (size_t p = 0; p < n; ++p) {
        xr.re[p] = x.re[reversed(p, order)];
        xr.im[p] = x.im[reversed(p, order)];
      }
      const size_t work_bytes = 2 * sizeof(T) * n;
      for (bool forward : {true, false}) {
        SCOPED_TRACE(what(order, forward));
        const Ctx cc{c_.api, complex_family(c_.family), c_.level};
        const Outcome<T> want = run(cc, t, forward, x, kAligned);
        ASSERT_EQ(want.fault, "");
        struct Form {
          int32_t interleave;
          size_t off_re, off_im;
        };
        const size_t half = sizeof(T) == 8 && c_.level >= 4 ? 16 : 2 * sizeof(T);
        const std::vector<Form> forms =
            split ? std::vector<Form>{{0, 0, 0}, {0, sizeof(T), 2 * sizeof(T)}}
                  : std::vector<Form>{{1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {1, half, 0}, {0, 2 * sizeof(T), 0}};
        for (const Form& f : forms) {
          SCOPED_TRACE("interleave " + std::to_string(f.interleave) + ", offsets " +
                       std::to_string(f.off_re) + " and " + std::to_string(f.off_im));
          Array<T> re(split ? n : 2 * n, f.off_re);
          std::unique_ptr<Array<T>> im = split ? std::make_unique<Array<T>>(n, f.off_im) : nullptr;
          for (size_t p = 0; p < n; ++p) {
            if (split) {
              re.data()[p] = xr.re[p];
              im->data()[p] = xr.im[p];
            } else {
              re.data()[2 * p] = xr.re[p];
              re.data()[2 * p + 1] = xr.im[p];
            }
          }
          Array<unsigned char> work(work_bytes, 0);
          std::memset(work.data(), kWorkByte, work_bytes);
          ASSERT_EQ(c_.api->row(c_.family, forward ? 1 : 0, re.data(), split ? im->data() : nullptr,
                                static_cast<int64_t>(n), t.twiddles(), work.data(), f.interleave),
                    0);
          EXPECT_TRUE(re.intact() && (!im || im->intact())) << "bytes before or after the row written";
          EXPECT_TRUE(work.intact()) << "bytes before or after the work area written";
          if (!split && f.off_re == 0) {
            bool untouched = true;
            for (size_t i = 0; i < work_bytes && untouched; ++i) untouched = work.data()[i] == kWorkByte;
            EXPECT_TRUE(untouched) << "an aligned complex row wrote into the work area";
          }
          Signal<T> got{std::vector<T>(n), std::vector<T>(n)};
          const size_t w = block_width(c_.level, single, n);
          for (size_t q = 0; q < n; ++q) {
            if (split) {
              got.re[q] = re.data()[q];
              got.im[q] = im->data()[q];
            } else if (f.interleave == 1) {
              got.re[q] = re.data()[2 * q];
              got.im[q] = re.data()[2 * q + 1];
            } else {
              const size_t at = 2 * (q / w) * w + q % w;
              got.re[q] = re.data()[at];
              got.im[q] = re.data()[at + w];
            }
          }
          EXPECT_EQ(first_difference(got, want.out), "") << "against the in-cache complex kernel on x";
        }
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Kernels, Pow2Rows,
                         ::testing::Combine(::testing::Values(kPow2IncacheComplexD, kPow2IncacheSplitD,
                                                              kPow2IncacheComplexS, kPow2IncacheSplitS),
                                            ::testing::Values(0, 2, 3, 4, 5, 6, 7)),
                         case_name);

// ---- the passes of the AVX-512 engine one by one ----

// A pass of the order's plan: kind (0 radix 8, 1 radix 4, 2 last radix 8, 3
// last radix 4), order, stride and count, double and single.
struct PassCase {
  int kind;
  int order_d, s_d, count_d;
  int order_s, s_s, count_s;
};
const PassCase kPassCases[] = {
    {0, 9, 8, 8, 10, 16, 8},
    {1, 7, 8, 4, 8, 16, 4},
    {2, 9, 64, 1, 10, 128, 1},
    {3, 8, 64, 1, 9, 128, 1},
};

// One pass on its own: the case's section of the order's table, a work area
// of random values in blocks of the level's width.
template <class T>
struct PassRig {
  static constexpr size_t kW = sizeof(T) == 8 ? 8 : 16;
  int kind, order;
  size_t s, count, values;  // values: complex values of the work area
  const T* tw;
  Tables tables;
  PassRig(const LevelApi& api, const PassCase& pc)
      : kind(pc.kind),
        order(sizeof(T) == 8 ? pc.order_d : pc.order_s),
        s(sizeof(T) == 8 ? pc.s_d : pc.s_s),
        count(sizeof(T) == 8 ? pc.count_d : pc.count_s),
        values((kind == 0   ? 8
                : kind == 1 ? 4
                : kind == 2 ? 8
                            : 4) *
               s * count),
        tw(nullptr),
        tables(api, order, sizeof(T) == 4) {
    // Sections start at complex element s - 8 (double) or s (single).
    tw = static_cast<const T*>(tables.twiddles()) + 2 * (sizeof(T) == 8 ? s - 8 : s);
  }
  bool last() const { return kind >= 2; }
  static size_t re_at(size_t e) { return 2 * kW * (e / kW) + e % kW; }
  // The work area's values as a signal, and back.
  static Signal<T> from_blocks(const T* w, size_t n) {
    Signal<T> x{std::vector<T>(n), std::vector<T>(n)};
    for (size_t e = 0; e < n; ++e) {
      x.re[e] = w[re_at(e)];
      x.im[e] = w[re_at(e) + kW];
    }
    return x;
  }
  static void to_blocks(const Signal<T>& x, T* w) {
    for (size_t e = 0; e < x.re.size(); ++e) {
      w[re_at(e)] = x.re[e];
      w[re_at(e) + kW] = x.im[e];
    }
  }
};

// The outcome of one pass on x: the work area after it (middle passes) or
// the output (last passes), and what went wrong around the call. work_off
// and dst_off place the arrays (bytes past 64-byte boundaries); in_place
// makes the output the work area.
template <class T>
Outcome<T> run_pass(const Ctx& c, const PassRig<T>& rig, bool forward, const Signal<T>& x, size_t work_off,
                    size_t dst_off, bool in_place, size_t count) {
  const bool split = is_split(c.family);
  const size_t n = rig.values;
  Array<T> work(2 * n, work_off);
  PassRig<T>::to_blocks(x, work.data());
  std::unique_ptr<Array<T>> dst_re, dst_im;
  if (rig.last() && !in_place) {
    dst_re = std::make_unique<Array<T>>(split ? n : 2 * n, dst_off);
    if (split) dst_im = std::make_unique<Array<T>>(n, dst_off);
  }
  T* out = in_place ? work.data() : dst_re ? dst_re->data() : nullptr;
  Outcome<T> r;
  if (c.api->pass(c.family, forward ? 1 : 0, rig.kind, work.data(), out, dst_im ? dst_im->data() : nullptr,
                  rig.tw, static_cast<int64_t>(rig.s), static_cast<int64_t>(count)) != 0) {
    r.fault = "no such pass";
    return r;
  }
  if (!work.intact() || (dst_re && !dst_re->intact()) || (dst_im && !dst_im->intact()))
    r.fault = "bytes before or after an array written";
  if (!rig.last()) {
    r.out = PassRig<T>::from_blocks(work.data(), n);
    return r;
  }
  if (!in_place && first_difference(PassRig<T>::from_blocks(work.data(), n), x) != "")
    r.fault += " work area of an out-of-place last pass changed";
  r.out = Signal<T>{std::vector<T>(n), std::vector<T>(n)};
  for (size_t e = 0; e < n; ++e) {
    r.out.re[e] = split ? dst_re->data()[e] : out[2 * e];
    r.out.im[e] = split ? dst_im->data()[e] : out[2 * e + 1];
  }
  return r;
}

class Pow2Passes : public Pow2InCache {};

// Every pass: the backward pass of the conjugate is the conjugate of the
// forward pass, value for value (zero signs aside); the tables are only
// read.
TEST_P(Pow2Passes, BackwardOfConjugateIsConjugateOfForward) {
  in_precision([this]<class T>() {
    for (const PassCase& pc : kPassCases) {
      if (is_split(c_.family) && pc.kind < 2) continue;  // the split engine shares the middle passes
      const PassRig<T> rig(*c_.api, pc);
      ASSERT_TRUE(rig.tables.ok());
      SCOPED_TRACE("pass kind " + std::to_string(pc.kind));
      const Signal<T> x = digest_input<T>(rig.values);
      Signal<T> xc = x;
      for (T& v : xc.im) v = -v;
      Outcome<T> want = run_pass(c_, rig, true, x, 0, 0, false, rig.count);
      for (T& v : want.out.im) v = -v;
      const Outcome<T> got = run_pass(c_, rig, false, xc, 0, 0, false, rig.count);
      EXPECT_EQ(want.fault + got.fault, "");
      EXPECT_EQ(first_difference(got.out, want.out, false), "");
      EXPECT_TRUE(rig.tables.unchanged());
    }
  });
}

// The last passes: into a separate aligned array, into one 16 bytes (8 and
// 72 single) past a boundary, in place, and in place on a work area off its
// boundary: the same bytes; out of place the work area is left as it was.
TEST_P(Pow2Passes, LastPassesGiveTheSameBytesWhereverTheyWrite) {
  in_precision([this]<class T>() {
    for (const PassCase& pc : kPassCases) {
      if (pc.kind < 2) continue;
      const PassRig<T> rig(*c_.api, pc);
      ASSERT_TRUE(rig.tables.ok());
      const Signal<T> x = digest_input<T>(rig.values);
      for (bool forward : {true, false}) {
        SCOPED_TRACE("pass kind " + std::to_string(pc.kind) + (forward ? ", forward" : ", backward"));
        const Outcome<T> base = run_pass(c_, rig, forward, x, 0, 0, false, 1);
        EXPECT_EQ(base.fault, "");
        struct Where {
          size_t work_off, dst_off;
          bool in_place;
        };
        std::vector<Where> wheres = {{0, 16, false}, {16, 0, false}};
        if (sizeof(T) == 4) wheres.insert(wheres.end(), {{0, 8, false}, {0, 72, false}, {8, 8, false}});
        if (!is_split(c_.family)) wheres.insert(wheres.end(), {{0, 0, true}, {16, 0, true}, {8, 0, true}});
        for (const Where& w : wheres) {
          if (w.work_off % sizeof(T) != 0) continue;
          const Outcome<T> r = run_pass(c_, rig, forward, x, w.work_off, w.dst_off, w.in_place, 1);
          EXPECT_EQ(r.fault, "") << "work +" << w.work_off << ", dst +" << w.dst_off << ", in place "
                                 << w.in_place;
          EXPECT_EQ(first_difference(r.out, base.out), "")
              << "work +" << w.work_off << ", dst +" << w.dst_off << ", in place " << w.in_place;
        }
      }
    }
  });
}

// The middle passes: a count-1 call changes its first group only, as the
// full call does; with legs 1 to R-1 zero every leg comes out as leg 0,
// exactly.
// (Complex families: the split engine runs the same middle passes.)
class Pow2MiddlePasses : public Pow2InCache {};

TEST_P(Pow2MiddlePasses, MiddlePassesKeepToTheirGroups) {
  in_precision([this]<class T>() {
    for (const PassCase& pc : kPassCases) {
      if (pc.kind >= 2) continue;
      const PassRig<T> rig(*c_.api, pc);
      ASSERT_TRUE(rig.tables.ok());
      const size_t group = rig.values / rig.count, radix = group / rig.s;
      const Signal<T> x = digest_input<T>(rig.values);
      for (bool forward : {true, false}) {
        SCOPED_TRACE("pass kind " + std::to_string(pc.kind) + (forward ? ", forward" : ", backward"));
        const Outcome<T> all = run_pass(c_, rig, forward, x, 0, 0, false, rig.count);
        const Outcome<T> one = run_pass(c_, rig, forward, x, 0, 0, false, 1);
        EXPECT_EQ(all.fault + one.fault, "");
        Signal<T> want = x;
        for (size_t e = 0; e < group; ++e) {
          want.re[e] = all.out.re[e];
          want.im[e] = all.out.im[e];
        }
        EXPECT_EQ(first_difference(one.out, want), "") << "count 1";
        Signal<T> leg0{std::vector<T>(rig.values, T(0)), std::vector<T>(rig.values, T(0))};
        for (size_t e = 0; e < rig.s; ++e) {
          leg0.re[e] = x.re[e];
          leg0.im[e] = x.im[e];
        }
        const Outcome<T> r = run_pass(c_, rig, forward, leg0, 0, 0, false, 1);
        Signal<T> legs = leg0;
        for (size_t m = 0; m < radix; ++m) {
          for (size_t e = 0; e < rig.s; ++e) {
            legs.re[m * rig.s + e] = x.re[e];
            legs.im[m * rig.s + e] = x.im[e];
          }
        }
        EXPECT_EQ(first_difference(r.out, legs, false), "") << "legs 1 to R-1 zero";
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Kernels, Pow2Passes,
                         ::testing::Combine(::testing::Values(kPow2IncacheComplexD, kPow2IncacheSplitD,
                                                              kPow2IncacheComplexS, kPow2IncacheSplitS),
                                            ::testing::Values(6, 7)),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Kernels, Pow2MiddlePasses,
                         ::testing::Combine(::testing::Values(kPow2IncacheComplexD, kPow2IncacheComplexS),
                                            ::testing::Values(6, 7)),
                         case_name);

// ---- the three 128-bit levels run one body ----

class Pow2InCacheSse : public ::testing::TestWithParam<Family> {};

// SSE2, SSSE3 and SSE4.2, each with the tables its own builders made: the
// same bits in both directions (orders as sampled above).
TEST_P(Pow2InCacheSse, ThreeLevelsAgreeBitForBit) {
  for (int level : {2, 3}) {
    if (!test::host_supports_level(level))
      GTEST_SKIP() << test::level_label(level) << ": this processor cannot run it";
  }
  const Family family = GetParam();
  auto body = [family]<class T>() {
    for (int order : sampled_orders(family, 0)) {
      for (bool forward : {true, false}) {
        SCOPED_TRACE(what(order, forward));
        const Signal<T> x = signal_of<T>(input_of(order));
        Signal<T> first;
        for (int level : {0, 2, 3}) {
          const LevelApi& api = api_of(level);
          const Ctx c{&api, family, level};
          const Tables t(api, order, is_single(family));
          ASSERT_TRUE(t.ok()) << test::level_label(level);
          Outcome<T> r = run(c, t, forward, x, kAligned);
          if (level == 0) {
            first = std::move(r.out);
          } else {
            EXPECT_EQ(first_difference(r.out, first), "") << test::level_label(level) << " against level 0";
          }
        }
      }
    }
  };
  if (is_single(family)) {
    body.template operator()<float>();
  } else {
    body.template operator()<double>();
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Pow2InCacheSse,
                         ::testing::Values(kPow2IncacheComplexD, kPow2IncacheSplitD, kPow2IncacheComplexS,
                                           kPow2IncacheSplitS),
                         [](const ::testing::TestParamInfo<Family>& info) {
                           return family_name(info.param);
                         });

}  // namespace
}  // namespace pelx
