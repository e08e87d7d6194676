// White-box tests of the primitive layer's complex and split-complex front
// (double and single precision): the method each length gets, the spec fields and work
// sizes of each method, the statuses of the inits, size queries, frees and
// executes, the scaling of every flag in both directions, the layer's aligned
// allocation and the status mapping. Every level's copy runs at every level
// the host supports, against the long-double reference DFT.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "pelx.h"
#include "src/primitive/prim_status.h"
#include "src/service/service_context.h"
#include "src/simd/levels.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

// The spec record has one layout at every level: read it through the generic
// level's declaration.
#define PELX_LEVEL 0
#define PELX_LEVEL_NS l0
#include "src/primitive/prim_spec.h"
#undef PELX_LEVEL_NS
#undef PELX_LEVEL

#define PELX_TEST_DECLARE_FRONT(code)                                                                    \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                           \
  int32_t prim_dft_init_c_d(void**, int32_t, int32_t, int32_t);                                          \
  int32_t prim_dft_init_split_d(void**, int32_t, int32_t, int32_t);                                      \
  int32_t prim_dft_get_size_c_d(const void*, int32_t*);                                                  \
  int32_t prim_dft_get_size_split_d(const void*, int32_t*);                                              \
  int32_t prim_dft_free_c_d(void*);                                                                      \
  int32_t prim_dft_free_split_d(void*);                                                                  \
  int32_t prim_dft_exec_c_fwd_d(const void*, void*, const void*, void*);                                 \
  int32_t prim_dft_exec_c_bwd_d(const void*, void*, const void*, void*);                                 \
  int32_t prim_dft_exec_split_fwd_d(const double*, const double*, double*, double*, const void*, void*); \
  int32_t prim_dft_exec_split_bwd_d(const double*, const double*, double*, double*, const void*, void*); \
  int32_t prim_dft_init_c_s(void**, int32_t, int32_t, int32_t);                                          \
  int32_t prim_dft_init_split_s(void**, int32_t, int32_t, int32_t);                                      \
  int32_t prim_dft_get_size_c_s(const void*, int32_t*);                                                  \
  int32_t prim_dft_get_size_split_s(const void*, int32_t*);                                              \
  int32_t prim_dft_free_c_s(void*);                                                                      \
  int32_t prim_dft_free_split_s(void*);                                                                  \
  int32_t prim_dft_exec_c_fwd_s(const void*, void*, const void*, void*);                                 \
  int32_t prim_dft_exec_c_bwd_s(const void*, void*, const void*, void*);                                 \
  int32_t prim_dft_exec_split_fwd_s(const float*, const float*, float*, float*, const void*, void*);     \
  int32_t prim_dft_exec_split_bwd_s(const float*, const float*, float*, float*, const void*, void*);     \
  void* prim_malloc(int64_t);                                                                            \
  void prim_free(void*);                                                                                 \
  }
PELX_FOR_EACH_LEVEL(PELX_TEST_DECLARE_FRONT)
#undef PELX_TEST_DECLARE_FRONT

namespace pelx {
namespace {

using test::cld;
using Spec = l0::PrimDftSpec;

using InitFn = int32_t (*)(void**, int32_t, int32_t, int32_t);
using SizeFn = int32_t (*)(const void*, int32_t*);
using FreeFn = int32_t (*)(void*);
using ExecFn = int32_t (*)(const void*, void*, const void*, void*);
template <class T>
using SplitFn = int32_t (*)(const T*, const T*, T*, T*, const void*, void*);

// One precision's front at one level.
template <class T>
struct Front {
  InitFn init_c, init_split;
  SizeFn size_c, size_split;
  FreeFn free_c, free_split;
  ExecFn c_fwd, c_bwd;
  SplitFn<T> split_fwd, split_bwd;
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  Front<double> d;
  Front<float> s;
  void* (*malloc_fn)(int64_t);
  void (*free_fn)(void*);
  bool wide() const { return code >= 6; }
};

#define PELX_TEST_FRONT(code, sfx)                                                                     \
  {l##code::prim_dft_init_c_##sfx,        l##code::prim_dft_init_split_##sfx,                          \
   l##code::prim_dft_get_size_c_##sfx,    l##code::prim_dft_get_size_split_##sfx,                      \
   l##code::prim_dft_free_c_##sfx,        l##code::prim_dft_free_split_##sfx,                          \
   l##code::prim_dft_exec_c_fwd_##sfx,    l##code::prim_dft_exec_c_bwd_##sfx,                          \
   l##code::prim_dft_exec_split_fwd_##sfx, l##code::prim_dft_exec_split_bwd_##sfx}
#define PELX_TEST_LEVEL(code)                                                                          \
  Level{code,                                                                                          \
        &l##code::svc_context,                                                                         \
        l##code::svc_ctx_acquire,                                                                      \
        l##code::svc_ctx_release,                                                                      \
        PELX_TEST_FRONT(code, d),                                                                      \
        PELX_TEST_FRONT(code, s),                                                                      \
        l##code::prim_malloc,                                                                          \
        l##code::prim_free}
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_FRONT

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }
std::string level_param_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

class FrontAtLevel : public test::LevelContextTest<Level> {};

enum class Method { Codelet, Pow2, Plan, Direct, Bluestein };

const char* method_name(Method m) {
  switch (m) {
    case Method::Codelet: return "codelet";
    case Method::Pow2: return "power of two";
    case Method::Plan: return "mixed radix";
    case Method::Direct: return "direct";
    default: return "Bluestein";
  }
}

template <class S>
Method method_of(const S* s) {
  if (s->pow2_flag != 0) return Method::Pow2;
  if (s->mr_flag != 0) return Method::Plan;
  if (s->direct_table != nullptr) return Method::Direct;
  if (s->bluestein_spec != nullptr) return Method::Bluestein;
  return Method::Codelet;
}

// The method each length of the table gets at a level (double precision).
Method expected_method(int64_t n, bool wide) {
  if (n <= 16) return Method::Codelet;
  if ((n & (n - 1)) == 0) return Method::Pow2;
  if (n == 89) return wide ? Method::Bluestein : Method::Direct;
  if (n == 97 || n == 101) return Method::Bluestein;
  if (n <= 23) return Method::Direct;  // 17
  return Method::Plan;                 // 120, 1000, 4913 = 17^3
}

const int64_t kLengths[] = {1, 7, 16, 17, 32, 89, 97, 101, 120, 1000, 4913};

// Single precision: the direct DFT ends at 50 below the AVX-512 levels (75
// there), a cofactor above 50 of a length not divisible by 4 is refused
// below them, and the trial divisors end at 49.
Method expected_method_single(int64_t n, bool wide) {
  if (n <= 16) return Method::Codelet;
  if ((n & (n - 1)) == 0) return Method::Pow2;
  if (n == 17 || n == 23) return Method::Direct;
  if (n == 53) return wide ? Method::Direct : Method::Bluestein;
  if (n == 106) return wide ? Method::Plan : Method::Bluestein;  // 2 * 53
  if (n == 89 || n == 97 || n == 101) return Method::Bluestein;
  return Method::Plan;  // 120, 144, 212 = 4 * 53, 1000, 4913 = 17^3
}

const int64_t kLengthsSingle[] = {1, 7, 16, 17, 32, 53, 97, 106, 120, 144, 212, 1000, 4913};

// What differs between the precisions' tables.
template <class T>
struct Prec;
template <>
struct Prec<double> {
  using S = Spec;
  static constexpr int32_t kKindC = l0::PRIM_KIND_DFT_C_D, kKindSplit = l0::PRIM_KIND_DFT_SPLIT_D;
  static const Front<double>& front(const Level& l) { return l.d; }
  static Method method(int64_t n, bool wide) { return expected_method(n, wide); }
  static std::vector<int64_t> lengths() { return {std::begin(kLengths), std::end(kLengths)}; }
};
template <>
struct Prec<float> {
  using S = l0::PrimDftSpecS;
  static constexpr int32_t kKindC = l0::PRIM_KIND_DFT_C_S, kKindSplit = l0::PRIM_KIND_DFT_SPLIT_S;
  static const Front<float>& front(const Level& l) { return l.s; }
  static Method method(int64_t n, bool wide) { return expected_method_single(n, wide); }
  static std::vector<int64_t> lengths() { return {std::begin(kLengthsSingle), std::end(kLengthsSingle)}; }
};

// One transform through the spec, interleaved or split, in or out of place.
template <class T>
std::vector<std::complex<T>> run(const Front<T>& l, bool split, const void* spec, bool forward,
                                 const std::vector<std::complex<T>>& x, bool in_place, void* work, int32_t* status) {
  const size_t n = x.size();
  if (!split) {
    std::vector<std::complex<T>> in = x, out(n);
    void* dst = in_place ? static_cast<void*>(in.data()) : out.data();
    *status = (forward ? l.c_fwd : l.c_bwd)(in.data(), dst, spec, work);
    return in_place ? in : out;
  }
  std::vector<T> re(n), im(n), out_re(n), out_im(n);
  for (size_t i = 0; i < n; ++i) {
    re[i] = x[i].real();
    im[i] = x[i].imag();
  }
  T* dre = in_place ? re.data() : out_re.data();
  T* dim = in_place ? im.data() : out_im.data();
  *status = (forward ? l.split_fwd : l.split_bwd)(re.data(), im.data(), dre, dim, spec, work);
  std::vector<std::complex<T>> y(n);
  for (size_t i = 0; i < n; ++i) y[i] = {dre[i], dim[i]};
  return y;
}

// Every length of the table reaches its method, in both storage forms, and
// gives the reference DFT forward and backward under every scale flag, out
// of place with the execute's own work and in place with the caller's
// (unaligned) work buffer of exactly the spec's work size.
template <class T>
void check_every_method(const Level& level) {
  using P = Prec<T>;
  const Front<T>& l = P::front(level);
  for (int64_t n : P::lengths()) {
    const auto x = test::convert<std::complex<T>>(test::random_complex(n, 11 + n));
    const auto ref_in = test::convert<cld>(x);
    std::vector<cld> ref_fwd(n), ref_bwd(n);
    test::reference_dft_1d(n, ref_in.data(), ref_fwd.data(), -1);
    test::reference_dft_1d(n, ref_in.data(), ref_bwd.data(), 1);
    for (bool split : {false, true}) {
      for (int32_t flag : {POW2_INIT_SCALE_FWD, POW2_INIT_SCALE_BWD, POW2_INIT_SCALE_SQRT, POW2_INIT_SCALE_NONE}) {
        SCOPED_TRACE("n = " + std::to_string(n) + (split ? " split" : " interleaved") + " flag " +
                     std::to_string(flag));
        void* spec = nullptr;
        ASSERT_EQ((split ? l.init_split : l.init_c)(&spec, static_cast<int32_t>(n), flag, 3), PRIM_OK);
        const auto* s = static_cast<const typename P::S*>(spec);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(spec) % 64, 0u);
        EXPECT_EQ(s->kind, split ? P::kKindSplit : P::kKindC);
        EXPECT_EQ(s->length, n);
        EXPECT_EQ(s->hint, 3);
        const Method method = method_of(s);
        EXPECT_EQ(method, P::method(n, level.wide())) << method_name(method);
        int32_t size = -1;
        ASSERT_EQ((split ? l.size_split : l.size_c)(spec, &size), PRIM_OK);
        if (method == Method::Codelet) {
          EXPECT_EQ(size, 0);
        } else if (method == Method::Direct) {
          EXPECT_EQ(size, 2 * static_cast<int64_t>(sizeof(T)) * n + 64);
        }

        const double inv = 1.0L / n, inv_sqrt = 1.0L / std::sqrt(static_cast<long double>(n));
        const double fwd_factor = flag == POW2_INIT_SCALE_FWD ? inv : flag == POW2_INIT_SCALE_SQRT ? inv_sqrt : 1;
        const double bwd_factor = flag == POW2_INIT_SCALE_BWD ? inv : flag == POW2_INIT_SCALE_SQRT ? inv_sqrt : 1;
        std::vector<unsigned char> work(static_cast<size_t>(size) + 8);
        for (bool forward : {true, false}) {
          std::vector<cld> ref = forward ? ref_fwd : ref_bwd;
          for (cld& v : ref) v *= static_cast<long double>(forward ? fwd_factor : bwd_factor);
          for (bool in_place : {false, true}) {
            SCOPED_TRACE(std::string(forward ? "forward" : "backward") + (in_place ? " in place" : ""));
            int32_t status = -1;
            void* w = in_place ? work.data() + 8 : nullptr;
            const auto y = run(l, split, spec, forward, x, in_place, w, &status);
            EXPECT_EQ(status, PRIM_OK);
            EXPECT_TRUE(test::within_bound(y.data(), ref.data(), n, n));
          }
        }
        EXPECT_EQ((split ? l.free_split : l.free_c)(spec), PRIM_OK);
      }
    }
  }
}

TEST_P(FrontAtLevel, EveryMethodMatchesTheReference) {
  check_every_method<double>(GetParam());
  check_every_method<float>(GetParam());
}

// The plans of the two families of levels, and the worked work sizes.
TEST_P(FrontAtLevel, PlansAndWorkSizes) {
  const Level& l = GetParam();
  struct Case {
    int32_t n;
    bool split;
    std::vector<int32_t> narrow, wide;  // radices after the plan init, stage 0 first
  };
  const Case cases[] = {
      {120, false, {5, 4, 6}, {15, 8}},
      {120, true, {5, 4, 6}, {2, 4, 3, 5}},
      {1000, false, {5, 5, 5, 8}, {5, 5, 5, 8}},
      {18, false, {3, 6}, {2, 3, 3}},
      {4913, false, {17, 17, 17}, {17, 17, 17}},
      {7921, true, {89, 89}, {}},  // beyond the trial divisors of the AVX-512 levels: Bluestein
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n) + (c.split ? " split" : ""));
    void* spec = nullptr;
    ASSERT_EQ((c.split ? l.d.init_split : l.d.init_c)(&spec, c.n, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
    const Spec* s = static_cast<const Spec*>(spec);
    const std::vector<int32_t>& want = l.wide() ? c.wide : c.narrow;
    if (want.empty()) {
      EXPECT_EQ(s->mr_flag, 0);
      EXPECT_NE(s->bluestein_spec, nullptr);
    } else {
      ASSERT_EQ(s->mr_flag, 1);
      std::vector<int32_t> got;
      for (int32_t i = 0; i <= s->deepest_stage + 1; ++i) got.push_back(s->stages[i].radix);
      EXPECT_EQ(got, want);
      EXPECT_NE(s->perm, nullptr);
    }
    if (c.n == 4913) {  // three stages of radix 17 share one generic-radix table
      EXPECT_NE(s->stages[0].trig_table, nullptr);
      EXPECT_EQ(s->stages[0].trig_table, s->stages[1].trig_table);
      EXPECT_EQ(s->work_size, (4913 + 17) * 16 + 128);
    }
    EXPECT_EQ((c.split ? l.d.free_split : l.d.free_c)(spec), PRIM_OK);
  }

  // Worked sizes: the direct DFT 16n + 64; the in-cache power of two of
  // order 10, 16 * 1024 + 64; a plan without generic radices (n + 0) * 16 +
  // 128; Bluestein of 97 pads to 200 and nests a plan of (200 * 16 + 128).
  const struct {
    int32_t n;
    int32_t size;
  } sizes[] = {{17, 336}, {23, 432}, {32, 0}, {1024, 16448}, {120, 120 * 16 + 128}, {97, 16 * 200 + 3328 + 64}};
  for (const auto& z : sizes) {
    for (bool split : {false, true}) {
      void* spec = nullptr;
      ASSERT_EQ((split ? l.d.init_split : l.d.init_c)(&spec, z.n, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
      int32_t size = -1;
      EXPECT_EQ((split ? l.d.size_split : l.d.size_c)(spec, &size), PRIM_OK);
      EXPECT_EQ(size, z.size) << "n = " << z.n;
      EXPECT_EQ((split ? l.d.free_split : l.d.free_c)(spec), PRIM_OK);
    }
  }
}

// Single precision: the plans its own rules give at the AVX-512 levels
// (table rows and factorisations kept in stage order), the direct sizes
// 8n + 64, its length bound 2^27 and the kinds of its specs.
TEST_P(FrontAtLevel, SinglePrecisionPlansSizesAndStatuses) {
  const Level& level = GetParam();
  const Front<float>& l = level.s;
  using SpecS = l0::PrimDftSpecS;
  if (level.wide()) {
    const struct {
      int32_t n;
      bool split;
      std::vector<int32_t> radices;
    } cases[] = {{24, false, {3, 8}}, {24, true, {2, 4, 3}}, {144, false, {6, 3, 8}}, {106, false, {2, 53}}};
    for (const auto& c : cases) {
      SCOPED_TRACE("n = " + std::to_string(c.n) + (c.split ? " split" : ""));
      void* spec = nullptr;
      ASSERT_EQ((c.split ? l.init_split : l.init_c)(&spec, c.n, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
      const SpecS* s = static_cast<const SpecS*>(spec);
      ASSERT_EQ(s->mr_flag, 1);
      std::vector<int32_t> got;
      for (int32_t i = 0; i <= s->deepest_stage + 1; ++i) got.push_back(s->stages[i].radix);
      EXPECT_EQ(got, c.radices);
      EXPECT_EQ((c.split ? l.free_split : l.free_c)(spec), PRIM_OK);
    }
  }
  const struct {
    int32_t n;
    int32_t size;
  } sizes[] = {{17, 8 * 17 + 64}, {16, 0}, {level.wide() ? 53 : 23, level.wide() ? 488 : 8 * 23 + 64}};
  for (const auto& z : sizes) {
    for (bool split : {false, true}) {
      void* spec = nullptr;
      ASSERT_EQ((split ? l.init_split : l.init_c)(&spec, z.n, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
      int32_t size = -1;
      EXPECT_EQ((split ? l.size_split : l.size_c)(spec, &size), PRIM_OK);
      EXPECT_EQ(size, z.size) << "n = " << z.n;
      EXPECT_EQ((split ? l.free_split : l.free_c)(spec), PRIM_OK);
    }
  }
  void* const sentinel = reinterpret_cast<void*>(uintptr_t{0x40});
  for (InitFn init : {l.init_c, l.init_split}) {
    void* spec = sentinel;
    EXPECT_EQ(init(nullptr, 0, POW2_INIT_SCALE_NONE, 0), PRIM_NULL_POINTER);
    EXPECT_EQ(init(&spec, 1, 3, 0), PRIM_BAD_SCALE_FLAG);
    EXPECT_EQ(init(&spec, (1 << 27) + 2, POW2_INIT_SCALE_NONE, 0), PRIM_BAD_LENGTH);
    EXPECT_EQ(init(&spec, 1 << 29, POW2_INIT_SCALE_NONE, 0), PRIM_ORDER_TOO_LARGE);
    EXPECT_EQ(spec, sentinel) << "a failed init writes no spec";
  }
  // The precisions' specs are of different kinds.
  void *c_s = nullptr, *c_d = nullptr;
  ASSERT_EQ(l.init_c(&c_s, 20, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  ASSERT_EQ(level.d.init_c(&c_d, 20, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  double a[64] = {}, b[64] = {};
  EXPECT_EQ(l.c_fwd(a, b, c_d, nullptr), PRIM_WRONG_KIND);
  EXPECT_EQ(level.d.c_fwd(a, b, c_s, nullptr), PRIM_WRONG_KIND);
  EXPECT_EQ(l.free_split(c_s), PRIM_WRONG_KIND);
  EXPECT_EQ(level.d.free_c(c_s), PRIM_WRONG_KIND);
  EXPECT_EQ(l.free_c(c_d), PRIM_WRONG_KIND);
  EXPECT_EQ(l.free_c(c_s), PRIM_OK);
  EXPECT_EQ(level.d.free_c(c_d), PRIM_OK);
}

// Statuses of the inits, size queries, frees and executes, in their order.
TEST_P(FrontAtLevel, StatusesComeInTheirOrder) {
  const Level& l = GetParam();
  void* const sentinel = reinterpret_cast<void*>(uintptr_t{0x40});
  for (InitFn init : {l.d.init_c, l.d.init_split}) {
    void* spec = sentinel;
    EXPECT_EQ(init(nullptr, 0, POW2_INIT_SCALE_NONE, 0), PRIM_NULL_POINTER);
    EXPECT_EQ(init(&spec, 0, POW2_INIT_SCALE_NONE, 0), PRIM_BAD_LENGTH);
    EXPECT_EQ(init(&spec, -5, 99, 0), PRIM_BAD_LENGTH);
    for (int32_t flag : {0, 3, 16}) EXPECT_EQ(init(&spec, 1, flag, 0), PRIM_BAD_SCALE_FLAG);
    EXPECT_EQ(init(&spec, (1 << 26) + 2, POW2_INIT_SCALE_NONE, 0), PRIM_BAD_LENGTH);
    EXPECT_EQ(init(&spec, 1 << 28, POW2_INIT_SCALE_NONE, 0), PRIM_ORDER_TOO_LARGE);
    EXPECT_EQ(spec, sentinel) << "a failed init writes no spec";
  }

  void *c = nullptr, *sp = nullptr;
  ASSERT_EQ(l.d.init_c(&c, 12, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  ASSERT_EQ(l.d.init_split(&sp, 12, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  int32_t size = 77;
  EXPECT_EQ(l.d.size_c(nullptr, &size), PRIM_NULL_POINTER);
  EXPECT_EQ(l.d.size_c(c, nullptr), PRIM_NULL_POINTER);
  EXPECT_EQ(l.d.size_c(sp, &size), PRIM_WRONG_KIND);
  EXPECT_EQ(l.d.size_split(c, &size), PRIM_WRONG_KIND);
  EXPECT_EQ(size, 77);
  EXPECT_EQ(l.d.free_c(nullptr), PRIM_NULL_POINTER);
  EXPECT_EQ(l.d.free_c(sp), PRIM_WRONG_KIND);
  EXPECT_EQ(l.d.free_split(c), PRIM_WRONG_KIND);

  double a[32] = {}, b[32] = {}, d[32] = {}, e[32] = {};
  EXPECT_EQ(l.d.c_fwd(a, b, nullptr, nullptr), PRIM_NULL_POINTER);
  EXPECT_EQ(l.d.c_fwd(nullptr, b, sp, nullptr), PRIM_WRONG_KIND);  // kind before data
  EXPECT_EQ(l.d.c_bwd(a, nullptr, c, nullptr), PRIM_NULL_POINTER);
  EXPECT_EQ(l.d.split_fwd(a, b, d, e, c, nullptr), PRIM_WRONG_KIND);
  EXPECT_EQ(l.d.split_bwd(a, b, d, nullptr, sp, nullptr), PRIM_NULL_POINTER);
  for (double v : b) EXPECT_EQ(v, 0.0);
  // Lengths up to 16 never look at the work pointer.
  a[0] = 1;
  EXPECT_EQ(l.d.c_fwd(a, b, c, reinterpret_cast<void*>(uintptr_t{1})), PRIM_OK);
  EXPECT_EQ(b[22], 1.0);
  EXPECT_EQ(l.d.free_c(c), PRIM_OK);
  EXPECT_EQ(l.d.free_split(sp), PRIM_OK);
}

// The layer's allocation: 64-aligned, the raw block below it; nothing for
// sizes below 1.
TEST_P(FrontAtLevel, AlignedAllocation) {
  const Level& l = GetParam();
  EXPECT_EQ(l.malloc_fn(0), nullptr);
  EXPECT_EQ(l.malloc_fn(-1), nullptr);
  EXPECT_EQ(l.malloc_fn(int64_t{INT32_MAX} + 1), nullptr);  // beyond the layer's 32-bit counts
  for (int32_t size : {1, 64, 1000}) {
    void* p = l.malloc_fn(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(p) - 8, sizeof raw);
    EXPECT_LE(reinterpret_cast<uintptr_t>(raw), reinterpret_cast<uintptr_t>(p) - 8);
    std::memset(p, 0xab, static_cast<size_t>(size));
    l.free_fn(p);
  }
  l.free_fn(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Levels, FrontAtLevel, ::testing::ValuesIn(kLevels), level_param_name);

// Allocation failures, with the level's allocations made from an arena in a
// caller's buffer: an offset near the arena's 2 GiB limit makes the next
// allocation fail on purpose.
class FrontInArena : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
    ASSERT_EQ(*GetParam().context, nullptr) << "the level's context is still built";
    std::memset(&record_, 0, sizeof record_);
    ServiceContext* slot = nullptr;
    ASSERT_EQ(GetParam().acquire(&slot, kSvcCtxCallerBuffer, arena_.data(), &record_), kSvcCtxOk);
    acquired_ = true;
  }
  void TearDown() override {
    if (acquired_) GetParam().release();
  }
  std::vector<unsigned char> arena_ = std::vector<unsigned char>(1 << 16);
  ServiceContextRecord record_;
  bool acquired_ = false;
};

TEST_P(FrontInArena, AllocationFailuresAreReported) {
  const Level& l = GetParam();
  void* spec = nullptr;
  // No room for the spec itself.
  record_.general.offset = INT32_MAX - 64;
  EXPECT_EQ(l.d.init_c(&spec, 20, POW2_INIT_SCALE_NONE, 0), PRIM_NO_MEMORY);
  EXPECT_EQ(spec, nullptr);

  // An execute that must take its own work buffer and cannot: -9, out
  // untouched; with the caller's buffer it runs.
  record_.general.offset = 0;
  ASSERT_EQ(l.d.init_c(&spec, 20, POW2_INIT_SCALE_FWD, 0), PRIM_OK);
  int32_t size = 0;
  ASSERT_EQ(l.d.size_c(spec, &size), PRIM_OK);
  ASSERT_GT(size, 0);
  std::vector<std::complex<double>> in(20, {1.0, 0.0}), out(20, {7.0, 7.0});
  const int32_t saved = record_.general.offset;
  record_.general.offset = INT32_MAX - 64;
  EXPECT_EQ(l.d.c_fwd(in.data(), out.data(), spec, nullptr), PRIM_NO_MEMORY);
  for (const auto& v : out) EXPECT_EQ(v, std::complex<double>(7.0, 7.0));
  std::vector<unsigned char> work(static_cast<size_t>(size));
  EXPECT_EQ(l.d.c_fwd(in.data(), out.data(), spec, work.data()), PRIM_OK);
  EXPECT_NEAR(out[0].real(), 1.0, 1e-15);  // the sum of 20 ones, divided by 20
  record_.general.offset = saved;
  EXPECT_EQ(l.d.free_c(spec), PRIM_OK);
}

INSTANTIATE_TEST_SUITE_P(Levels, FrontInArena, ::testing::ValuesIn(kLevels), level_param_name);

// Only an allocation failure means something at the interface.
TEST(PrimStatusMapping, OnlyNoMemoryIsNotInternal) {
  EXPECT_EQ(prim_status_to_iface(0), PELX_STATUS_OK);
  EXPECT_EQ(prim_status_to_iface(-9), PELX_STATUS_NO_MEMORY);
  for (int32_t s : {-6, -8, -15, -16, -17, -1, 1, 42}) EXPECT_EQ(prim_status_to_iface(s), PELX_STATUS_INTERNAL);
}

}  // namespace
}  // namespace pelx
