// White-box tests of the power-of-two specs (complex, split and real kinds,
// every order from 0 to 20 across each level's cut-offs between codelets,
// in-cache kernel and out-of-cache engine, the single-precision order-17
// paths in place and out of place), Bluestein's method and the real
// recombination of even lengths, in double and single precision, against
// the long-double reference DFT at every level the host supports.
//
// One harness serves both precisions: Level<T> holds one level's calls in
// precision T, and the checks both precisions share are templates that the
// fixtures Pow2Bluestein (double) and Pow2BluesteinSingle (float) both run.
// Double also drives Bluestein's method and the even real lengths through
// DFT specs; single drives them through a hand-made Bluestein spec and the
// recombination calls themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/level/levels.h"
#include "src/primitive/level_api.h"
#include "src/primitive/pow2/level_api.h"
#include "src/primitive/prim_status.h"
#include "src/primitive/spec_records.h"
#include "src/service/service_context.h"
#include "tests/primitive/generic_record.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;

template <class T>
constexpr bool kSingle = std::is_same_v<T, float>;

// A level's cut-offs in one precision (inclusive upper ends): complex and
// split codelet / in-cache / highest order; real: real codelet / highest
// order; whether order 17 takes the two-pass path (single precision).
struct Cuts {
  int codelet, incache, limit, real_codelet, real_limit;
  bool path17;
};
constexpr Cuts kSseD{5, 16, 27, 5, 28, false}, kAvxD{6, 17, 27, 4, 28, false},
    kWideD{6, 16, 26, 4, 26, false};
constexpr Cuts kSseS{5, 16, 28, 4, 29, true}, kSse42S{5, 17, 28, 4, 29, false},
    kAvxS{6, 18, 28, 4, 29, false}, kWideS{7, 16, 27, 5, 27, true};

// What every level has whatever the precision.
struct LevelBase {
  int code;
  Cuts cuts;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  int64_t (*padded)(int64_t);
};

// The power-of-two calls of precision T.
template <class T>
struct Pow2Calls {
  using Spec = typename PrimPrecRecords<T>::P2;
  using Init = int32_t (*)(Spec**, int32_t, int32_t, int32_t);
  using Size = int32_t (*)(const Spec*, int32_t*);
  using Free = int32_t (*)(Spec*);
  using Exec = int32_t (*)(const T*, T*, const Spec*, void*);
  using Split = int32_t (*)(const T*, const T*, T*, T*, const Spec*, void*);
  Init init_c, init_split, init_r;
  Size size_c, size_split, size_r;
  Free free_c, free_split, free_r;
  Exec c_fwd, c_bwd, r_fwd, r_bwd_perm, r_bwd_ccs;
  Split split_fwd, split_bwd;
};

// Double precision: DFT specs of any length (Bluestein, even real lengths).
struct DftCalls {
  using Init = int32_t (*)(void**, int32_t, int32_t, int32_t);
  using Free = int32_t (*)(void*);
  using Exec = int32_t (*)(const void*, void*, const void*, void*);
  using Split = int32_t (*)(const double*, const double*, double*, double*, const void*, void*);
  Init dinit_c, dinit_split, dinit_r;
  int32_t (*dsize_c)(const void*, int32_t*);
  Free dfree_c, dfree_split, dfree_r;
  Exec dc_fwd, dc_bwd, dr_fwd, dr_bwd_perm, dr_bwd_ccs;
  Split dsplit_fwd, dsplit_bwd;
};

// Single precision: Bluestein's method on a spec record made by the test,
// and the recombination of even real lengths.
struct SingleCalls {
  using DftSpec = PrimDftSpecS;
  using BInit = int32_t (*)(DftSpec*, int32_t, const float*, int32_t);
  using BExecC = int32_t (*)(const DftSpec*, const float*, float*, int32_t, int32_t, void*);
  using BExecSplit = int32_t (*)(const DftSpec*, const float*, const float*, float*, float*, int32_t, void*);
  using BExecR = int32_t (*)(const DftSpec*, const float*, float*, void*);
  using MakeTable = float* (*)(int32_t, const float*);
  BInit b_init;
  BExecC b_c;
  BExecSplit b_split;
  BExecR b_r_fwd, b_r_bwd;
  int32_t (*dsize_c)(const void*, int32_t*);
  int32_t (*dfree_c)(void*);
  float* (*make_roots)(int32_t);
  MakeTable make_fwd, make_bwd;
  void (*post)(float*, int32_t, const float*);
  void (*pre)(const float*, float*, int32_t, const float*);
  void (*free)(void*);
};

template <class T>
struct Level : LevelBase, Pow2Calls<T>, std::conditional_t<kSingle<T>, SingleCalls, DftCalls> {};

#define PELX_TEST_BASE(code, cuts)                                                         \
  LevelBase {                                                                              \
    code, cuts, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release, \
        l##code::prim_bluestein_padded_length                                              \
  }
#define PELX_TEST_P2(code, T)                                                   \
  Pow2Calls<T> {                                                                \
    test::as_generic<Pow2Calls<T>::Init>(l##code::prim_p2_init_c),              \
        test::as_generic<Pow2Calls<T>::Init>(l##code::prim_p2_init_split),      \
        test::as_generic<Pow2Calls<T>::Init>(l##code::prim_p2_init_r),          \
        test::as_generic<Pow2Calls<T>::Size>(l##code::prim_p2_get_size_c),      \
        test::as_generic<Pow2Calls<T>::Size>(l##code::prim_p2_get_size_split),  \
        test::as_generic<Pow2Calls<T>::Size>(l##code::prim_p2_get_size_r),      \
        test::as_generic<Pow2Calls<T>::Free>(l##code::prim_p2_free_c),          \
        test::as_generic<Pow2Calls<T>::Free>(l##code::prim_p2_free_split),      \
        test::as_generic<Pow2Calls<T>::Free>(l##code::prim_p2_free_r),          \
        test::as_generic<Pow2Calls<T>::Exec>(l##code::prim_p2_exec_c_fwd),      \
        test::as_generic<Pow2Calls<T>::Exec>(l##code::prim_p2_exec_c_bwd),      \
        test::as_generic<Pow2Calls<T>::Exec>(l##code::prim_p2_exec_r_fwd),      \
        test::as_generic<Pow2Calls<T>::Exec>(l##code::prim_p2_exec_r_bwd_perm), \
        test::as_generic<Pow2Calls<T>::Exec>(l##code::prim_p2_exec_r_bwd_ccs),  \
        test::as_generic<Pow2Calls<T>::Split>(l##code::prim_p2_exec_split_fwd), \
        test::as_generic<Pow2Calls<T>::Split>(l##code::prim_p2_exec_split_bwd)  \
  }
#define PELX_TEST_LEVEL_D(code, cuts)                                                                 \
  Level<double> {                                                                                     \
    PELX_TEST_BASE(code, cuts), PELX_TEST_P2(code, double), DftCalls {                                \
      l##code::prim_dft_init_c_d, l##code::prim_dft_init_split_d, l##code::prim_dft_init_r_d,         \
          l##code::prim_dft_get_size_c_d, l##code::prim_dft_free_c_d, l##code::prim_dft_free_split_d, \
          l##code::prim_dft_free_r_d, l##code::prim_dft_exec_c_fwd_d, l##code::prim_dft_exec_c_bwd_d, \
          l##code::prim_dft_exec_r_fwd_perm_d, l##code::prim_dft_exec_r_bwd_perm_d,                   \
          l##code::prim_dft_exec_r_bwd_ccs_d, l##code::prim_dft_exec_split_fwd_d,                     \
          l##code::prim_dft_exec_split_bwd_d                                                          \
    }                                                                                                 \
  }
#define PELX_TEST_LEVEL_S(code, cuts)                                                                     \
  Level<float> {                                                                                          \
    PELX_TEST_BASE(code, cuts), PELX_TEST_P2(code, float), SingleCalls {                                  \
      test::as_generic<SingleCalls::BInit>(l##code::prim_bluestein_init),                                 \
          test::as_generic<SingleCalls::BExecC>(l##code::prim_bluestein_exec_c),                          \
          test::as_generic<SingleCalls::BExecSplit>(l##code::prim_bluestein_exec_split),                  \
          test::as_generic<SingleCalls::BExecR>(l##code::prim_bluestein_exec_r_fwd),                      \
          test::as_generic<SingleCalls::BExecR>(l##code::prim_bluestein_exec_r_bwd),                      \
          l##code::prim_dft_get_size_c_s, l##code::prim_dft_free_c_s, l##code::prim_make_twiddles<float>, \
          l##code::prim_make_real_twiddles_fwd, l##code::prim_make_real_twiddles_bwd,                     \
          l##code::prim_real_postprocess, l##code::prim_real_preprocess, l##code::prim_free               \
    }                                                                                                     \
  }
const Level<double> kLevelsD[] = {PELX_TEST_LEVEL_D(0, kSseD), PELX_TEST_LEVEL_D(2, kSseD),
                                  PELX_TEST_LEVEL_D(3, kSseD), PELX_TEST_LEVEL_D(4, kAvxD),
                                  PELX_TEST_LEVEL_D(5, kAvxD), PELX_TEST_LEVEL_D(6, kWideD),
                                  PELX_TEST_LEVEL_D(7, kWideD)};
const Level<float> kLevelsS[] = {PELX_TEST_LEVEL_S(0, kSseS),   PELX_TEST_LEVEL_S(2, kSseS),
                                 PELX_TEST_LEVEL_S(3, kSse42S), PELX_TEST_LEVEL_S(4, kAvxS),
                                 PELX_TEST_LEVEL_S(5, kAvxS),   PELX_TEST_LEVEL_S(6, kWideS),
                                 PELX_TEST_LEVEL_S(7, kWideS)};
#undef PELX_TEST_LEVEL_S
#undef PELX_TEST_LEVEL_D
#undef PELX_TEST_P2
#undef PELX_TEST_BASE

template <class T>
void PrintTo(const Level<T>& level, std::ostream* os) {
  *os << "level " << level.code << (kSingle<T> ? " single" : " double");
}
struct LevelName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return "L" + std::to_string(info.param.code);
  }
};

template <class T>
class Pow2BluesteinT : public test::LevelContextTest<Level<T>> {};
using Pow2Bluestein = Pow2BluesteinT<double>;
using Pow2BluesteinSingle = Pow2BluesteinT<float>;

// A check both precisions share: a test of each fixture runs it.
#define PELX_TEST_BOTH_PRECISIONS(name, check)       \
  TEST_P(Pow2Bluestein, name) { check(GetParam()); } \
  TEST_P(Pow2BluesteinSingle, name) { check(GetParam()); }

// ---- reference data ----

// The random inputs are multiples of 2^-23, so the float and double inputs
// are exactly the long-double ones the references are computed from.

const int32_t kFlags[] = {POW2_INIT_SCALE_NONE, POW2_INIT_SCALE_FWD, POW2_INIT_SCALE_BWD,
                          POW2_INIT_SCALE_SQRT};
long double factor_of(int32_t flag, bool forward, int64_t n) {
  if (flag == POW2_INIT_SCALE_SQRT) return 1.0L / std::sqrt(static_cast<long double>(n));
  if ((flag == POW2_INIT_SCALE_FWD && forward) || (flag == POW2_INIT_SCALE_BWD && !forward)) {
    return 1.0L / static_cast<long double>(n);
  }
  return 1.0L;
}

// An input (complex, or real with zero imaginary parts) and its forward
// spectrum.
struct Case {
  std::vector<cld> x, fwd;
};
Case make_case(int64_t n, bool real) {
  Case c;
  if (real) {
    for (long double v : test::random_real(static_cast<size_t>(n), 2000 + static_cast<uint64_t>(n))) {
      c.x.emplace_back(v, 0);
    }
  } else {
    c.x = test::random_complex(static_cast<size_t>(n), 1000 + static_cast<uint64_t>(n));
  }
  c.fwd.resize(c.x.size());
  test::reference_dft_1d(n, c.x.data(), c.fwd.data(), -1);
  return c;
}

// The backward spectrum of x from its forward one, times a factor.
std::vector<cld> backward_of(const Case& c, long double factor) {
  const size_t n = c.fwd.size();
  std::vector<cld> r(n);
  for (size_t k = 0; k < n; ++k) r[k] = c.fwd[(n - k) % n] * factor;
  return r;
}
std::vector<cld> scaled(const std::vector<cld>& v, long double factor) {
  std::vector<cld> r(v);
  for (auto& z : r) z *= factor;
  return r;
}
// PERM order of a real spectrum, times a factor.
std::vector<long double> perm_of(const std::vector<cld>& spec, long double factor) {
  const size_t n = spec.size();
  std::vector<long double> r(n);
  r[0] = spec[0].real() * factor;
  const size_t shift = n % 2 == 0 ? 0 : 1;
  if (n % 2 == 0 && n > 1) r[1] = spec[n / 2].real() * factor;
  for (size_t k = 1; 2 * k < n; ++k) {
    r[2 * k - shift] = spec[k].real() * factor;
    r[2 * k + 1 - shift] = spec[k].imag() * factor;
  }
  return r;
}

// What the power-of-two tests compare against at one order, with the
// order's scale flag. Complex: the input, the forward and the backward
// result. Real: the input, the PERM result, the unscaled PERM spectrum (the
// backward input) and the backward result.
struct ComplexPow2Case {
  int32_t flag;
  std::vector<cld> x, fwd, bwd;
};
struct RealPow2Case {
  int32_t flag;
  std::vector<long double> x, perm, exact, bwd;
};
ComplexPow2Case make_complex_pow2_case(int order) {
  const int64_t n = int64_t{1} << order;
  const int32_t flag = kFlags[order % 4];
  Case c = make_case(n, false);
  auto fwd = scaled(c.fwd, factor_of(flag, true, n));
  auto bwd = backward_of(c, factor_of(flag, false, n));
  return {flag, std::move(c.x), std::move(fwd), std::move(bwd)};
}
RealPow2Case make_real_pow2_case(int order) {
  const int64_t n = int64_t{1} << order;
  const int32_t flag = kFlags[(order + 1) % 4];
  const Case c = make_case(n, true);
  const long double back = static_cast<long double>(n) * factor_of(flag, false, n);
  RealPow2Case r{flag, {}, perm_of(c.fwd, factor_of(flag, true, n)), perm_of(c.fwd, 1.0L), {}};
  for (const cld& z : c.x) {
    r.x.push_back(z.real());
    r.bwd.push_back(z.real() * back);
  }
  return r;
}

// Computes a value on first use and keeps it for the rest of the run: the
// levels and both precisions share the references.
std::mutex cache_mutex;
template <class K, class V, class Make>
const V& cached(std::map<K, V>& cache, const K& key, Make make) {
  std::lock_guard<std::mutex> lock(cache_mutex);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, make()).first;
  return it->second;
}
const Case& cached_case(int64_t n, bool real) {
  static std::map<std::pair<int64_t, bool>, Case> cache;
  return cached(cache, std::make_pair(n, real), [&] { return make_case(n, real); });
}
const ComplexPow2Case& complex_pow2_case(int order) {
  static std::map<int, ComplexPow2Case> cache;
  return cached(cache, order, [&] { return make_complex_pow2_case(order); });
}
const RealPow2Case& real_pow2_case(int order) {
  static std::map<int, RealPow2Case> cache;
  return cached(cache, order, [&] { return make_real_pow2_case(order); });
}

// Values rounded to precision T: complex, real, or the real parts of
// complex values.
template <class T>
std::vector<std::complex<T>> to_complex(const std::vector<cld>& v) {
  std::vector<std::complex<T>> r;
  r.reserve(v.size());
  for (const cld& z : v) r.emplace_back(static_cast<T>(z.real()), static_cast<T>(z.imag()));
  return r;
}
template <class T>
std::vector<T> to_real(const std::vector<long double>& v) {
  return std::vector<T>(v.begin(), v.end());
}
template <class T>
std::vector<T> to_real(const std::vector<cld>& v) {
  std::vector<T> r;
  r.reserve(v.size());
  for (const cld& z : v) r.push_back(static_cast<T>(z.real()));
  return r;
}
template <class T>
const T* flat(const std::vector<std::complex<T>>& v) {
  return reinterpret_cast<const T*>(v.data());
}
template <class T>
T* flat(std::vector<std::complex<T>>& v) {
  return reinterpret_cast<T*>(v.data());
}

// ---- power-of-two specs: statuses, limits, scales and work sizes ----

template <class T>
void pow2_statuses_limits_scales_and_work_sizes(const Level<T>& L) {
  using Spec = typename Pow2Calls<T>::Spec;
  const Cuts& c = L.cuts;
  Spec* s = nullptr;
  EXPECT_EQ(L.init_c(nullptr, 3, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_NULL);
  // Orders past 30 (or negative) are refused before the flag, the flag
  // before the level's limit.
  struct Refused {
    int32_t order, flag, status;
  };
  const Refused refused[] = {{-1, POW2_INIT_SCALE_NONE, PRIM_STATUS_BAD_ORDER},
                             {31, 99, PRIM_STATUS_BAD_ORDER},
                             {40, 99, PRIM_STATUS_BAD_ORDER},
                             {29, 99, PRIM_STATUS_BAD_FLAG},
                             {30, 99, PRIM_STATUS_BAD_FLAG}};
  for (const Refused& r : refused) {
    EXPECT_EQ(L.init_c(&s, r.order, r.flag, 0), r.status) << "order " << r.order << " flag " << r.flag;
  }
  EXPECT_EQ(L.init_c(&s, c.limit + 1, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_BAD_ORDER);
  EXPECT_EQ(L.init_split(&s, c.limit + 1, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_BAD_ORDER);
  EXPECT_EQ(L.init_r(&s, c.real_limit + 1, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_BAD_ORDER);
  if constexpr (kSingle<T>) {
    // Real order 29 is within the single-precision limit except at the
    // AVX-512 levels.
    EXPECT_EQ(c.real_limit, L.code >= 6 ? 27 : 29);
  }
  EXPECT_EQ(s, nullptr) << "a failed init leaves its out pointer alone";

  // The stored scales: 1/sqrt(n) rounded once from double; none: 0.
  ASSERT_EQ(L.init_c(&s, 3, POW2_INIT_SCALE_SQRT, 0), PRIM_STATUS_OK);
  EXPECT_EQ(s->scale, static_cast<T>(1.0 / std::sqrt(8.0)));
  EXPECT_EQ(s->fwd_scaled + s->bwd_scaled, 2);
  EXPECT_EQ(L.free_c(s), PRIM_STATUS_OK);
  ASSERT_EQ(L.init_c(&s, 4, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  EXPECT_EQ(s->scale, T{0});
  EXPECT_EQ(L.free_c(s), PRIM_STATUS_OK);

  struct Kind {
    typename Pow2Calls<T>::Init init;
    typename Pow2Calls<T>::Size size;
    typename Pow2Calls<T>::Free free;
    int32_t kind;
    bool real;
  };
  const int32_t first_kind = kSingle<T> ? 4 : 7;  // complex, split, real
  const Kind kinds[] = {{L.init_c, L.size_c, L.free_c, first_kind, false},
                        {L.init_split, L.size_split, L.free_split, first_kind + 1, false},
                        {L.init_r, L.size_r, L.free_r, first_kind + 2, true}};
  const int in_cache_top = c.path17 ? 17 : c.incache;
  for (const Kind& k : kinds) {
    for (int order = 0; order <= 20; ++order) {
      for (int32_t flag : {POW2_INIT_SCALE_FWD, POW2_INIT_SCALE_BWD}) {
        SCOPED_TRACE("kind " + std::to_string(k.kind) + " order " + std::to_string(order) + " flag " +
                     std::to_string(flag));
        Spec* spec = nullptr;
        ASSERT_EQ(k.init(&spec, order, flag, 77), PRIM_STATUS_OK);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(spec) % 64, 0u);
        EXPECT_EQ(spec->kind, k.kind);
        EXPECT_EQ(spec->order, order);
        EXPECT_EQ(spec->hint, 77);
        EXPECT_EQ(spec->owns_block, 1);
        EXPECT_EQ(spec->fwd_scaled, flag == POW2_INIT_SCALE_FWD ? 1 : 0);
        EXPECT_EQ(spec->bwd_scaled, flag == POW2_INIT_SCALE_BWD ? 1 : 0);
        EXPECT_EQ(spec->scale, T{1} / static_cast<T>(int64_t{1} << order));
        int32_t size = -1;
        ASSERT_EQ(k.size(spec, &size), PRIM_STATUS_OK);
        const int half = k.real ? order - 1 : order;
        const bool no_work = k.real ? (order <= c.real_codelet || half <= c.codelet) : order <= c.codelet;
        if (no_work) {
          EXPECT_EQ(size, 0);
        } else if (half <= in_cache_top) {
          EXPECT_EQ(size, 2 * int64_t{sizeof(T)} * (int64_t{1} << half) + 64);  // bytes of a complex T
        } else {
          EXPECT_GT(size, 64);
        }
        if (k.real) {
          // The recombination tables exist from the first order past the
          // real codelets (single precision: order 5 at AVX runs the
          // order-4 complex codelet and the recombination; the AVX-512
          // levels have a real codelet of order 5).
          EXPECT_EQ(spec->real_fwd_twiddles == nullptr, order <= c.real_codelet);
        }
        // Another kind's calls refuse the spec.
        const Kind& other = kinds[(k.kind - first_kind + 1) % 3];
        EXPECT_EQ(other.size(spec, &size), PRIM_STATUS_WRONG_KIND);
        EXPECT_EQ(other.free(spec), PRIM_STATUS_WRONG_KIND);
        EXPECT_EQ(k.free(spec), PRIM_STATUS_OK);
      }
    }
  }
  // A spec of another kind answers -17 even with null data pointers.
  ASSERT_EQ(L.init_split(&s, 5, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  EXPECT_EQ(L.c_fwd(nullptr, nullptr, s, nullptr), PRIM_STATUS_WRONG_KIND);
  EXPECT_EQ(L.free_split(s), PRIM_STATUS_OK);
  EXPECT_EQ(L.free_c(nullptr), PRIM_STATUS_NULL);
  int32_t size = 0;
  EXPECT_EQ(L.size_c(nullptr, &size), PRIM_STATUS_NULL);
}
PELX_TEST_BOTH_PRECISIONS(Pow2StatusesLimitsScalesAndWorkSizes, pow2_statuses_limits_scales_and_work_sizes)

// ---- power-of-two specs: accuracy at every order 0 .. 20 ----

template <class T>
void pow2_complex_and_split_match_the_reference(const Level<T>& L) {
  using Spec = typename Pow2Calls<T>::Spec;
  for (int order = 0; order <= 20; ++order) {
    const int64_t n = int64_t{1} << order;
    const size_t un = static_cast<size_t>(n);
    const ComplexPow2Case& cs = complex_pow2_case(order);
    const int32_t flag = cs.flag;
    SCOPED_TRACE("order " + std::to_string(order) + " flag " + std::to_string(flag));
    const auto x = to_complex<T>(cs.x);

    Spec* spec = nullptr;
    ASSERT_EQ(L.init_c(&spec, order, flag, 0), PRIM_STATUS_OK);
    int32_t size = 0;
    L.size_c(spec, &size);
    std::vector<unsigned char> work(static_cast<size_t>(size) + 1);
    auto src = x;
    std::vector<std::complex<T>> out(un);
    // Out of place with a misaligned caller buffer, forward: src untouched.
    ASSERT_EQ(L.c_fwd(flat(src), flat(out), spec, size > 0 ? work.data() + 1 : nullptr), PRIM_STATUS_OK);
    EXPECT_TRUE(test::within_bound(out.data(), cs.fwd.data(), un, un));
    EXPECT_EQ(std::memcmp(src.data(), x.data(), un * sizeof(x[0])), 0);
    // In place with no buffer, backward.
    auto io = x;
    ASSERT_EQ(L.c_bwd(flat(io), flat(io), spec, nullptr), PRIM_STATUS_OK);
    EXPECT_TRUE(test::within_bound(io.data(), cs.bwd.data(), un, un));
    EXPECT_EQ(L.free_c(spec), PRIM_STATUS_OK);

    ASSERT_EQ(L.init_split(&spec, order, flag, 0), PRIM_STATUS_OK);
    std::vector<T> re(un), im(un);
    for (size_t j = 0; j < un; ++j) {
      re[j] = x[j].real();
      im[j] = x[j].imag();
    }
    // Double: both arrays in place. Single: the real part in place and the
    // imaginary part copied, so that each array takes its own path through
    // the bit reversal of the order-17 two-pass path.
    const bool both_in_place = !kSingle<T>;
    for (bool forward : {true, false}) {
      std::vector<T> ore = re, oim = both_in_place ? im : std::vector<T>(un);
      ASSERT_EQ((forward ? L.split_fwd : L.split_bwd)(ore.data(), both_in_place ? oim.data() : im.data(),
                                                      ore.data(), oim.data(), spec, nullptr),
                PRIM_STATUS_OK);
      std::vector<std::complex<T>> got(un);
      for (size_t k = 0; k < un; ++k) got[k] = {ore[k], oim[k]};
      EXPECT_TRUE(test::within_bound(got.data(), (forward ? cs.fwd : cs.bwd).data(), un, un))
          << (forward ? "split forward" : "split backward");
    }
    EXPECT_EQ(L.split_fwd(re.data(), nullptr, re.data(), im.data(), spec, nullptr), PRIM_STATUS_NULL);
    EXPECT_EQ(L.c_fwd(re.data(), re.data(), spec, nullptr), PRIM_STATUS_WRONG_KIND);
    EXPECT_EQ(L.free_split(spec), PRIM_STATUS_OK);
  }
}
PELX_TEST_BOTH_PRECISIONS(Pow2ComplexAndSplitMatchTheReferenceAtEveryOrder,
                          pow2_complex_and_split_match_the_reference)

template <class T>
void pow2_real_matches_the_reference(const Level<T>& L) {
  using Spec = typename Pow2Calls<T>::Spec;
  for (int order = 0; order <= 20; ++order) {
    const int64_t n = int64_t{1} << order;
    const size_t un = static_cast<size_t>(n);
    const RealPow2Case& cs = real_pow2_case(order);
    const int32_t flag = cs.flag;
    SCOPED_TRACE("order " + std::to_string(order) + " flag " + std::to_string(flag));

    Spec* spec = nullptr;
    ASSERT_EQ(L.init_r(&spec, order, flag, 0), PRIM_STATUS_OK);
    auto perm = to_real<T>(cs.x);  // in place
    ASSERT_EQ(L.r_fwd(perm.data(), perm.data(), spec, nullptr), PRIM_STATUS_OK);
    EXPECT_TRUE(test::within_bound(perm.data(), cs.perm.data(), un, un));

    // Backward of the exact reference spectrum rounded to T, from PERM and
    // from CCS (a huge value where nothing may be read).
    const T huge = kSingle<T> ? T(1e30f) : T(1e300);
    const auto pin = to_real<T>(cs.exact);
    std::vector<T> ccs(un + 2, huge);
    ccs[0] = pin[0];
    if (n > 1) ccs[un] = pin[1];
    for (size_t i = 2; i < un; ++i) ccs[i] = pin[i];
    std::vector<T> out(un);
    int32_t size = 0;
    L.size_r(spec, &size);
    std::vector<unsigned char> work(static_cast<size_t>(size) + 8);
    ASSERT_EQ(L.r_bwd_perm(pin.data(), out.data(), spec, size > 0 ? work.data() + 8 : nullptr),
              PRIM_STATUS_OK);
    EXPECT_TRUE(test::within_bound(out.data(), cs.bwd.data(), un, un)) << "from PERM";
    ASSERT_EQ(L.r_bwd_ccs(ccs.data(), ccs.data(), spec, nullptr), PRIM_STATUS_OK);
    EXPECT_TRUE(test::within_bound(ccs.data(), cs.bwd.data(), un, un))
        << "from CCS (in place; positions 1 and n + 1 unread)";
    EXPECT_EQ(L.free_r(spec), PRIM_STATUS_OK);
  }
}
PELX_TEST_BOTH_PRECISIONS(Pow2RealMatchesTheReferenceAtEveryOrder, pow2_real_matches_the_reference)

// The N = 4 worked value and a constant signal: exact results.
TEST_P(Pow2BluesteinSingle, Pow2RealWorkedValues) {
  const Level<float>& L = GetParam();
  Pow2SpecS* spec = nullptr;
  ASSERT_EQ(L.init_r(&spec, 2, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  const float x[4] = {1, 2, 4, 8};
  float out[4];
  ASSERT_EQ(L.r_fwd(x, out, spec, nullptr), PRIM_STATUS_OK);
  EXPECT_EQ(out[0], 15.0f);  // x0 + x1 + x2 + x3
  EXPECT_EQ(out[1], -5.0f);  // x0 - x1 + x2 - x3
  EXPECT_EQ(out[2], -3.0f);  // x0 - x2
  EXPECT_EQ(out[3], 6.0f);   // x3 - x1
  EXPECT_EQ(L.free_r(spec), PRIM_STATUS_OK);

  for (int order : {5, 9, 18}) {
    SCOPED_TRACE("order " + std::to_string(order));
    const int64_t n = int64_t{1} << order;
    ASSERT_EQ(L.init_r(&spec, order, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
    std::vector<float> c(static_cast<size_t>(n), 0.5f), perm(static_cast<size_t>(n));
    ASSERT_EQ(L.r_fwd(c.data(), perm.data(), spec, nullptr), PRIM_STATUS_OK);
    EXPECT_EQ(perm[0], 0.5f * static_cast<float>(n));
    float worst = 0;
    for (int64_t i = 1; i < n; ++i) worst = std::max(worst, std::fabs(perm[i]));
    EXPECT_LE(worst, 1e-6f * static_cast<float>(n));
    EXPECT_EQ(L.free_r(spec), PRIM_STATUS_OK);
  }
}

// ---- Bluestein's method ----

TEST_P(Pow2Bluestein, BluesteinPaddedLengths) {
  const Level<double>& L = GetParam();
  const int64_t cases[][2] = {{1, 128},           {64, 128},
                              {65, 144},          {91, 192},
                              {96, 192},          {97, 200},
                              {100, 200},         {101, 256},
                              {4096, 8192},       {4097, 16384},
                              {1009, 2048},       {65537, 262144},
                              {1000003, 2097152}, {int64_t{1} << 40, int64_t{1} << 41}};
  for (const auto& c : cases) EXPECT_EQ(L.padded(c[0]), c[1]) << "length " << c[0];
}

// Double precision, through DFT specs of the lengths.
TEST_P(Pow2Bluestein, BluesteinComplexAndSplitMatchTheReference) {
  const Level<double>& L = GetParam();
  for (int32_t n : {97, 1009, 65537, 1000003}) {
    // The longest length at three levels only, to keep the suite short.
    if (n == 1000003 && L.code != 0 && L.code != 5 && L.code != 7) continue;
    SCOPED_TRACE("n = " + std::to_string(n));
    const Case& cs = cached_case(n, false);
    const auto x = to_complex<double>(cs.x);
    void* spec = nullptr;
    ASSERT_EQ(L.dinit_c(&spec, n, POW2_INIT_SCALE_BWD, 0), PRIM_STATUS_OK);
    const PrimDftSpec* s = static_cast<const PrimDftSpec*>(spec);
    ASSERT_NE(s->bluestein_spec, nullptr);
    const int64_t m = L.padded(n);
    EXPECT_EQ(s->bluestein_length, m);
    int32_t nested = 0;
    ASSERT_EQ(L.dsize_c(s->bluestein_spec, &nested), PRIM_STATUS_OK);
    EXPECT_EQ(s->work_size, 16 * m + nested + 64);
    std::vector<std::complex<double>> out(static_cast<size_t>(n));
    ASSERT_EQ(L.dc_fwd(x.data(), out.data(), spec, nullptr), PRIM_STATUS_OK);
    EXPECT_TRUE(test::within_bound(out.data(), cs.fwd.data(), out.size(), static_cast<size_t>(n)));
    auto io = x;
    ASSERT_EQ(L.dc_bwd(io.data(), io.data(), spec, nullptr), PRIM_STATUS_OK);
    const auto want_b = backward_of(cs, 1.0L / n);
    EXPECT_TRUE(test::within_bound(io.data(), want_b.data(), io.size(), static_cast<size_t>(n)));
    EXPECT_EQ(L.dfree_c(spec), PRIM_STATUS_OK);
    if (n > 65537) continue;
    ASSERT_EQ(L.dinit_split(&spec, n, POW2_INIT_SCALE_SQRT, 0), PRIM_STATUS_OK);
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
      re[j] = x[j].real();
      im[j] = x[j].imag();
    }
    ASSERT_EQ(L.dsplit_bwd(re.data(), im.data(), re.data(), im.data(), spec, nullptr), PRIM_STATUS_OK);
    std::vector<std::complex<double>> got(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) got[k] = {re[k], im[k]};
    const auto want_s = backward_of(cs, 1.0L / std::sqrt(static_cast<long double>(n)));
    EXPECT_TRUE(test::within_bound(got.data(), want_s.data(), got.size(), static_cast<size_t>(n)));
    EXPECT_EQ(L.dfree_split(spec), PRIM_STATUS_OK);
  }
}

// Single precision, on a spec record made by hand.
struct BluesteinSpec {
  explicit BluesteinSpec(const Level<float>& level, int32_t n) : L(level) {
    std::memset(static_cast<void*>(&spec), 0, sizeof spec);
    spec.length = n;
    status = L.b_init(&spec, n, nullptr, n);  // roots_len == n: own table
  }
  ~BluesteinSpec() {
    L.free(spec.chirp);
    L.free(spec.chirp_filter);
    if (spec.bluestein_spec != nullptr) L.dfree_c(spec.bluestein_spec);
  }
  const Level<float>& L;
  PrimDftSpecS spec;
  int32_t status;
};
// A 64-byte aligned work area of the spec's work size.
void* aligned_work(std::vector<unsigned char>& work) {
  return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(work.data()) + 63) & ~uintptr_t{63});
}

TEST_P(Pow2BluesteinSingle, BluesteinMatchesTheReference) {
  const Level<float>& L = GetParam();
  for (int32_t n : {97, 1009}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const Case& cs = cached_case(n, false);
    const auto x = to_complex<float>(cs.x);
    BluesteinSpec b(L, n);
    ASSERT_EQ(b.status, PRIM_STATUS_OK);
    const int64_t m = L.padded(n);
    EXPECT_EQ(b.spec.bluestein_length, m);
    int32_t nested = 0;
    ASSERT_EQ(L.dsize_c(b.spec.bluestein_spec, &nested), PRIM_STATUS_OK);
    EXPECT_EQ(b.spec.work_size, 8 * m + nested + 64);  // 8 bytes a complex float
    std::vector<unsigned char> work(static_cast<size_t>(b.spec.work_size));
    void* w = aligned_work(work);

    std::vector<std::complex<float>> out(static_cast<size_t>(n));
    ASSERT_EQ(L.b_c(&b.spec, flat(x), flat(out), n, 1, w), PRIM_STATUS_OK);
    EXPECT_TRUE(test::within_bound(out.data(), cs.fwd.data(), out.size(), static_cast<size_t>(n)));
    auto io = x;
    ASSERT_EQ(L.b_c(&b.spec, flat(io), flat(io), n, -1, w), PRIM_STATUS_OK);
    const auto want_b = backward_of(cs, 1.0L);
    EXPECT_TRUE(test::within_bound(io.data(), want_b.data(), io.size(), static_cast<size_t>(n)));

    std::vector<float> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
      re[j] = x[j].real();
      im[j] = x[j].imag();
    }
    ASSERT_EQ(L.b_split(&b.spec, re.data(), im.data(), re.data(), im.data(), -1, w), PRIM_STATUS_OK);
    std::vector<std::complex<float>> got(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) got[k] = {re[k], im[k]};
    EXPECT_TRUE(test::within_bound(got.data(), want_b.data(), got.size(), static_cast<size_t>(n)));
  }
}

TEST_P(Pow2BluesteinSingle, BluesteinOddRealRoundTripsToNTimesTheInput) {
  const Level<float>& L = GetParam();
  for (int32_t n : {97, 1009}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const Case& cs = cached_case(n, true);
    BluesteinSpec b(L, n);
    ASSERT_EQ(b.status, PRIM_STATUS_OK);
    std::vector<unsigned char> work(static_cast<size_t>(b.spec.work_size));
    void* w = aligned_work(work);
    const auto x = to_real<float>(cs.x);
    std::vector<float> perm(static_cast<size_t>(n)), back(static_cast<size_t>(n));
    ASSERT_EQ(L.b_r_fwd(&b.spec, x.data(), perm.data(), w), PRIM_STATUS_OK);
    const auto want = perm_of(cs.fwd, 1.0L);
    EXPECT_TRUE(test::within_bound(perm.data(), want.data(), perm.size(), static_cast<size_t>(n)));
    ASSERT_EQ(L.b_r_bwd(&b.spec, perm.data(), back.data(), w), PRIM_STATUS_OK);
    const auto want_x = scaled(cs.x, static_cast<long double>(n));
    EXPECT_TRUE(test::within_bound(back.data(), want_x.data(), back.size(), static_cast<size_t>(n)));
  }
}

// ---- real lengths: odd Bluestein lengths and even lengths through the
// recombination (half length by codelet, plan, direct DFT or Bluestein) ----

// Double precision, through DFT specs of the lengths.
TEST_P(Pow2Bluestein, RealLengthsMatchTheReferenceInBothDirections) {
  const Level<double>& L = GetParam();
  // 2 * prime (h by Bluestein), 2 * odd composite, h even and not a power of
  // two, h odd (no middle term), an odd Bluestein length.
  for (int32_t n : {18, 24, 40, 90, 194, 210, 2018, 1000, 2 * 99991, 1009}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const Case& cs = cached_case(n, true);
    const auto x = to_real<double>(cs.x);
    const int32_t flag = n % 4 == 0 ? POW2_INIT_SCALE_FWD : POW2_INIT_SCALE_NONE;
    void* spec = nullptr;
    ASSERT_EQ(L.dinit_r(&spec, n, flag, 0), PRIM_STATUS_OK);
    std::vector<double> perm(static_cast<size_t>(n));
    ASSERT_EQ(L.dr_fwd(x.data(), perm.data(), spec, nullptr), PRIM_STATUS_OK);
    const auto want = perm_of(cs.fwd, factor_of(flag, true, n));
    EXPECT_TRUE(test::within_bound(perm.data(), want.data(), perm.size(), static_cast<size_t>(n)));
    // Backward of the exact spectrum, in place: n times the input.
    auto io = to_real<double>(perm_of(cs.fwd, 1.0L));
    ASSERT_EQ(L.dr_bwd_perm(io.data(), io.data(), spec, nullptr), PRIM_STATUS_OK);
    const auto want_x = scaled(cs.x, static_cast<long double>(n));
    EXPECT_TRUE(test::within_bound(io.data(), want_x.data(), io.size(), static_cast<size_t>(n)));
    EXPECT_EQ(L.dfree_r(spec), PRIM_STATUS_OK);
  }
}

// Single precision, through the recombination calls themselves.
TEST_P(Pow2BluesteinSingle, RecombinationTurnsTheHalfSpectrumIntoPermAndBack) {
  const Level<float>& L = GetParam();
  // Half lengths odd and even, with every remainder of a vector step.
  for (int32_t n : {2, 4, 6, 18, 20, 24, 34, 40, 66, 90, 130, 194, 1000, 2018}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const int32_t h = n / 2;
    const Case& cs = cached_case(n, true);
    // The half-length input z_j = x_2j + i x_2j+1 and its spectrum Z.
    std::vector<cld> z(static_cast<size_t>(h)), Z(static_cast<size_t>(h));
    for (int32_t j = 0; j < h; ++j) z[j] = {cs.x[2 * j].real(), cs.x[2 * j + 1].real()};
    test::reference_dft_1d(h, z.data(), Z.data(), -1);

    float* roots = L.make_roots(n);
    ASSERT_NE(roots, nullptr);
    float* tf = L.make_fwd(n, roots);
    float* tb = L.make_bwd(n, roots);
    ASSERT_NE(tf, nullptr);
    ASSERT_NE(tb, nullptr);

    std::vector<float> data(static_cast<size_t>(n));
    for (int32_t k = 0; k < h; ++k) {
      data[2 * k] = static_cast<float>(Z[k].real());
      data[2 * k + 1] = static_cast<float>(Z[k].imag());
    }
    L.post(data.data(), h, tf);
    const auto want = perm_of(cs.fwd, 1.0L);
    EXPECT_TRUE(test::within_bound(data.data(), want.data(), data.size(), static_cast<size_t>(n)))
        << "postprocess";

    // Backward: the PERM spectrum to twice Z, out of place and in place.
    const auto pin = to_real<float>(want);
    std::vector<cld> twice(static_cast<size_t>(n));
    for (int32_t k = 0; k < h; ++k) {
      twice[2 * k] = 2 * Z[k].real();
      twice[2 * k + 1] = 2 * Z[k].imag();
    }
    std::vector<float> out(static_cast<size_t>(n)), io = pin;
    L.pre(pin.data(), out.data(), h, tb);
    L.pre(io.data(), io.data(), h, tb);
    EXPECT_TRUE(test::within_bound(out.data(), twice.data(), out.size(), static_cast<size_t>(n)))
        << "preprocess";
    EXPECT_EQ(std::memcmp(out.data(), io.data(), out.size() * sizeof(float)), 0) << "in place = out of place";
    L.free(tf);
    L.free(tb);
    L.free(roots);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Pow2Bluestein, ::testing::ValuesIn(kLevelsD), LevelName());
INSTANTIATE_TEST_SUITE_P(Levels, Pow2BluesteinSingle, ::testing::ValuesIn(kLevelsS), LevelName());

}  // namespace
}  // namespace pelx
