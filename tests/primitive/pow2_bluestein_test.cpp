// White-box tests of the double-precision power-of-two specs (complex,
// split and real kinds, every order from 0 to 20 across each level's
// cut-offs between codelets, in-cache kernel and out-of-cache engine),
// Bluestein's method (padded lengths, work sizes, long prime lengths) and
// the recombination of even real lengths, against the long-double
// reference DFT at every level the host supports.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "src/primitive/prim_status.h"
#include "src/service/service_context.h"
#include "src/simd/levels.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

// The records have one layout at every level: read them through the generic
// level's declaration.
#define PELX_LEVEL 0
#define PELX_LEVEL_NS l0
#include "src/primitive/prim_spec.h"
#undef PELX_LEVEL_NS
#undef PELX_LEVEL

#define PELX_TEST_DECLARE(code)                                                                             \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                              \
  struct Pow2Spec;                                                                                          \
  int32_t prim_p2_init_c_d(Pow2Spec**, int32_t, int32_t, int32_t);                                          \
  int32_t prim_p2_init_split_d(Pow2Spec**, int32_t, int32_t, int32_t);                                      \
  int32_t prim_p2_init_r_d(Pow2Spec**, int32_t, int32_t, int32_t);                                          \
  int32_t prim_p2_get_size_c_d(const Pow2Spec*, int32_t*);                                                  \
  int32_t prim_p2_get_size_split_d(const Pow2Spec*, int32_t*);                                              \
  int32_t prim_p2_get_size_r_d(const Pow2Spec*, int32_t*);                                                  \
  int32_t prim_p2_free_c_d(Pow2Spec*);                                                                      \
  int32_t prim_p2_free_split_d(Pow2Spec*);                                                                  \
  int32_t prim_p2_free_r_d(Pow2Spec*);                                                                      \
  int32_t prim_p2_exec_c_fwd_d(const double*, double*, const Pow2Spec*, void*);                             \
  int32_t prim_p2_exec_c_bwd_d(const double*, double*, const Pow2Spec*, void*);                             \
  int32_t prim_p2_exec_split_fwd_d(const double*, const double*, double*, double*, const Pow2Spec*, void*); \
  int32_t prim_p2_exec_split_bwd_d(const double*, const double*, double*, double*, const Pow2Spec*, void*); \
  int32_t prim_p2_exec_r_fwd_d(const double*, double*, const Pow2Spec*, void*);                             \
  int32_t prim_p2_exec_r_bwd_perm_d(const double*, double*, const Pow2Spec*, void*);                        \
  int32_t prim_p2_exec_r_bwd_ccs_d(const double*, double*, const Pow2Spec*, void*);                         \
  int64_t prim_bluestein_padded_length(int64_t);                                                            \
  int32_t prim_dft_init_c_d(void**, int32_t, int32_t, int32_t);                                             \
  int32_t prim_dft_init_split_d(void**, int32_t, int32_t, int32_t);                                         \
  int32_t prim_dft_init_r_d(void**, int32_t, int32_t, int32_t);                                             \
  int32_t prim_dft_get_size_c_d(const void*, int32_t*);                                                     \
  int32_t prim_dft_free_c_d(void*);                                                                         \
  int32_t prim_dft_free_split_d(void*);                                                                     \
  int32_t prim_dft_free_r_d(void*);                                                                         \
  int32_t prim_dft_exec_c_fwd_d(const void*, void*, const void*, void*);                                    \
  int32_t prim_dft_exec_c_bwd_d(const void*, void*, const void*, void*);                                    \
  int32_t prim_dft_exec_split_fwd_d(const double*, const double*, double*, double*, const void*, void*);    \
  int32_t prim_dft_exec_split_bwd_d(const double*, const double*, double*, double*, const void*, void*);    \
  int32_t prim_dft_exec_r_fwd_perm_d(const void*, void*, const void*, void*);                               \
  int32_t prim_dft_exec_r_bwd_perm_d(const void*, void*, const void*, void*);                               \
  int32_t prim_dft_exec_r_bwd_ccs_d(const void*, void*, const void*, void*);                                \
  }
PELX_FOR_EACH_LEVEL(PELX_TEST_DECLARE)
#undef PELX_TEST_DECLARE

namespace pelx {
namespace {

using test::cld;
using cd = std::complex<double>;
using P2 = l0::Pow2Spec;
using DftSpec = l0::PrimDftSpec;

using P2Init = int32_t (*)(P2**, int32_t, int32_t, int32_t);
using P2Size = int32_t (*)(const P2*, int32_t*);
using P2Free = int32_t (*)(P2*);
using P2Exec = int32_t (*)(const double*, double*, const P2*, void*);
using P2Split = int32_t (*)(const double*, const double*, double*, double*, const P2*, void*);
using DInit = int32_t (*)(void**, int32_t, int32_t, int32_t);
using DFree = int32_t (*)(void*);
using DExec = int32_t (*)(const void*, void*, const void*, void*);
using DSplit = int32_t (*)(const double*, const double*, double*, double*, const void*, void*);

// Each level's cut-offs (inclusive upper ends): complex and split codelet /
// in-cache / highest order; real: real codelet / highest order.
struct Cuts {
  int codelet, incache, limit, real_codelet, real_limit;
};

struct Level {
  int code;
  Cuts cuts;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  P2Init init_c, init_split, init_r;
  P2Size size_c, size_split, size_r;
  P2Free free_c, free_split, free_r;
  P2Exec c_fwd, c_bwd, r_fwd, r_bwd_perm, r_bwd_ccs;
  P2Split split_fwd, split_bwd;
  int64_t (*padded)(int64_t);
  DInit dinit_c, dinit_split, dinit_r;
  int32_t (*dsize_c)(const void*, int32_t*);
  DFree dfree_c, dfree_split, dfree_r;
  DExec dc_fwd, dc_bwd, dr_fwd, dr_bwd_perm, dr_bwd_ccs;
  DSplit dsplit_fwd, dsplit_bwd;
};

constexpr Cuts kSse{5, 16, 27, 5, 28}, kAvx{6, 17, 27, 4, 28}, kWide{6, 16, 26, 4, 26};

#define PELX_TEST_LEVEL(code, cuts)                                                                      \
  Level{code, cuts, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release,            \
        reinterpret_cast<P2Init>(l##code::prim_p2_init_c_d),                                             \
        reinterpret_cast<P2Init>(l##code::prim_p2_init_split_d),                                         \
        reinterpret_cast<P2Init>(l##code::prim_p2_init_r_d),                                             \
        reinterpret_cast<P2Size>(l##code::prim_p2_get_size_c_d),                                         \
        reinterpret_cast<P2Size>(l##code::prim_p2_get_size_split_d),                                     \
        reinterpret_cast<P2Size>(l##code::prim_p2_get_size_r_d),                                         \
        reinterpret_cast<P2Free>(l##code::prim_p2_free_c_d),                                             \
        reinterpret_cast<P2Free>(l##code::prim_p2_free_split_d),                                         \
        reinterpret_cast<P2Free>(l##code::prim_p2_free_r_d),                                             \
        reinterpret_cast<P2Exec>(l##code::prim_p2_exec_c_fwd_d),                                         \
        reinterpret_cast<P2Exec>(l##code::prim_p2_exec_c_bwd_d),                                         \
        reinterpret_cast<P2Exec>(l##code::prim_p2_exec_r_fwd_d),                                         \
        reinterpret_cast<P2Exec>(l##code::prim_p2_exec_r_bwd_perm_d),                                    \
        reinterpret_cast<P2Exec>(l##code::prim_p2_exec_r_bwd_ccs_d),                                     \
        reinterpret_cast<P2Split>(l##code::prim_p2_exec_split_fwd_d),                                    \
        reinterpret_cast<P2Split>(l##code::prim_p2_exec_split_bwd_d),                                    \
        l##code::prim_bluestein_padded_length,                                                           \
        l##code::prim_dft_init_c_d,                                                                      \
        l##code::prim_dft_init_split_d,                                                                  \
        l##code::prim_dft_init_r_d,                                                                      \
        l##code::prim_dft_get_size_c_d,                                                                  \
        l##code::prim_dft_free_c_d,                                                                      \
        l##code::prim_dft_free_split_d,                                                                  \
        l##code::prim_dft_free_r_d,                                                                      \
        l##code::prim_dft_exec_c_fwd_d,                                                                  \
        l##code::prim_dft_exec_c_bwd_d,                                                                  \
        l##code::prim_dft_exec_r_fwd_perm_d,                                                             \
        l##code::prim_dft_exec_r_bwd_perm_d,                                                             \
        l##code::prim_dft_exec_r_bwd_ccs_d,                                                              \
        l##code::prim_dft_exec_split_fwd_d,                                                              \
        l##code::prim_dft_exec_split_bwd_d}
const Level kLevels[] = {PELX_TEST_LEVEL(0, kSse),  PELX_TEST_LEVEL(2, kSse),  PELX_TEST_LEVEL(3, kSse),
                         PELX_TEST_LEVEL(4, kAvx),  PELX_TEST_LEVEL(5, kAvx),  PELX_TEST_LEVEL(6, kWide),
                         PELX_TEST_LEVEL(7, kWide)};
#undef PELX_TEST_LEVEL

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }
std::string level_name(const ::testing::TestParamInfo<Level>& info) { return "L" + std::to_string(info.param.code); }

class Pow2Bluestein : public test::LevelContextTest<Level> {};

// Reference spectra, computed once per length and shared by the levels.
struct Case {
  std::vector<cld> x, fwd;  // input and its forward spectrum
};
const Case& complex_case(int64_t n) {
  static std::mutex mu;
  static std::map<int64_t, Case> cache;
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  Case c;
  c.x = test::random_complex(static_cast<size_t>(n), 1000 + static_cast<uint64_t>(n));
  c.fwd.resize(c.x.size());
  test::reference_dft_1d(n, c.x.data(), c.fwd.data(), -1);
  return cache.emplace(n, std::move(c)).first->second;
}
const Case& real_case(int64_t n) {
  static std::mutex mu;
  static std::map<int64_t, Case> cache;
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  Case c;
  const auto r = test::random_real(static_cast<size_t>(n), 2000 + static_cast<uint64_t>(n));
  for (long double v : r) c.x.emplace_back(v, 0);
  c.fwd.resize(c.x.size());
  test::reference_dft_1d(n, c.x.data(), c.fwd.data(), -1);
  return cache.emplace(n, std::move(c)).first->second;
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
// PERM order of a real spectrum, as complex values with zero imaginary part.
std::vector<cld> perm_of(const std::vector<cld>& spec, long double factor) {
  const size_t n = spec.size();
  std::vector<cld> r(n);
  r[0] = spec[0].real() * factor;
  const size_t shift = n % 2 == 0 ? 0 : 1;
  if (n % 2 == 0 && n > 1) r[1] = spec[n / 2].real() * factor;
  for (size_t k = 1; 2 * k < n; ++k) {
    r[2 * k - shift] = spec[k].real() * factor;
    r[2 * k + 1 - shift] = spec[k].imag() * factor;
  }
  return r;
}

std::vector<cd> to_cd(const std::vector<cld>& v) {
  std::vector<cd> r;
  for (const cld& z : v) r.emplace_back(static_cast<double>(z.real()), static_cast<double>(z.imag()));
  return r;
}
std::vector<cd> reals_to_cd(const std::vector<double>& v) {
  std::vector<cd> r;
  for (double x : v) r.emplace_back(x, 0.0);
  return r;
}

const int32_t kFlags[] = {POW2_INIT_SCALE_NONE, POW2_INIT_SCALE_FWD, POW2_INIT_SCALE_BWD, POW2_INIT_SCALE_SQRT};
long double factor_of(int32_t flag, bool forward, int64_t n) {
  if (flag == POW2_INIT_SCALE_SQRT) return 1.0L / std::sqrt(static_cast<long double>(n));
  if ((flag == POW2_INIT_SCALE_FWD && forward) || (flag == POW2_INIT_SCALE_BWD && !forward)) {
    return 1.0L / static_cast<long double>(n);
  }
  return 1.0L;
}

// ---- power-of-two specs: statuses, cut-offs and work sizes ----

TEST_P(Pow2Bluestein, Pow2StatusesAndWorkSizesFollowTheLevelCuts) {
  const Level& L = GetParam();
  const Cuts& c = L.cuts;
  P2* s = nullptr;
  EXPECT_EQ(L.init_c(nullptr, 3, POW2_INIT_SCALE_NONE, 0), PRIM_NULL_POINTER);
  EXPECT_EQ(L.init_c(&s, 40, 99, 0), PRIM_ORDER_TOO_LARGE);  // order checked before the flag
  EXPECT_EQ(L.init_c(&s, -1, POW2_INIT_SCALE_NONE, 0), PRIM_ORDER_TOO_LARGE);
  EXPECT_EQ(L.init_c(&s, 29, 99, 0), PRIM_BAD_SCALE_FLAG);
  EXPECT_EQ(L.init_c(&s, c.limit + 1, POW2_INIT_SCALE_NONE, 0), PRIM_ORDER_TOO_LARGE);
  EXPECT_EQ(L.init_split(&s, c.limit + 1, POW2_INIT_SCALE_NONE, 0), PRIM_ORDER_TOO_LARGE);
  EXPECT_EQ(L.init_r(&s, c.real_limit + 1, POW2_INIT_SCALE_NONE, 0), PRIM_ORDER_TOO_LARGE);
  EXPECT_EQ(s, nullptr) << "a failed init leaves its out pointer alone";

  struct Kind {
    P2Init init;
    P2Size size;
    P2Free free;
    int32_t kind;
    bool real;
  };
  const Kind kinds[] = {{L.init_c, L.size_c, L.free_c, 7, false},
                        {L.init_split, L.size_split, L.free_split, 8, false},
                        {L.init_r, L.size_r, L.free_r, 9, true}};
  for (const Kind& k : kinds) {
    for (int order = 0; order <= 20; ++order) {
      SCOPED_TRACE("kind " + std::to_string(k.kind) + " order " + std::to_string(order));
      P2* spec = nullptr;
      ASSERT_EQ(k.init(&spec, order, POW2_INIT_SCALE_FWD, 77), PRIM_OK);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(spec) % 64, 0u);
      EXPECT_EQ(spec->kind, k.kind);
      EXPECT_EQ(spec->order, order);
      EXPECT_EQ(spec->hint, 77);
      EXPECT_EQ(spec->owns_block, 1);
      EXPECT_EQ(spec->scale, 1.0 / static_cast<double>(int64_t{1} << order));
      int32_t size = -1;
      ASSERT_EQ(k.size(spec, &size), PRIM_OK);
      const int half = k.real ? order - 1 : order;
      const bool no_work = k.real ? (order <= c.real_codelet || half <= c.codelet) : order <= c.codelet;
      if (no_work) {
        EXPECT_EQ(size, 0);
      } else if (half <= c.incache) {
        EXPECT_EQ(size, 16 * (int64_t{1} << half) + 64);
      } else {
        EXPECT_GT(size, 64);
      }
      if (k.real) {
        EXPECT_EQ(spec->real_fwd_twiddles == nullptr, order <= c.real_codelet);
      }
      // Another kind's calls refuse the spec.
      const Kind& other = kinds[(k.kind - 7 + 1) % 3];
      EXPECT_EQ(other.size(spec, &size), PRIM_WRONG_KIND);
      EXPECT_EQ(other.free(spec), PRIM_WRONG_KIND);
      EXPECT_EQ(k.free(spec), PRIM_OK);
    }
  }
  EXPECT_EQ(L.free_c(nullptr), PRIM_NULL_POINTER);
  int32_t size = 0;
  EXPECT_EQ(L.size_c(nullptr, &size), PRIM_NULL_POINTER);
}

// ---- power-of-two specs: accuracy at every order 0 .. 20 ----

TEST_P(Pow2Bluestein, Pow2ComplexAndSplitMatchTheReferenceAtEveryOrder) {
  const Level& L = GetParam();
  for (int order = 0; order <= 20; ++order) {
    const int64_t n = int64_t{1} << order;
    const int32_t flag = kFlags[order % 4];
    SCOPED_TRACE("order " + std::to_string(order) + " flag " + std::to_string(flag));
    const Case& cs = complex_case(n);
    const auto want_f = scaled(cs.fwd, factor_of(flag, true, n));
    const auto want_b = backward_of(cs, factor_of(flag, false, n));
    const auto x = to_cd(cs.x);

    P2* spec = nullptr;
    ASSERT_EQ(L.init_c(&spec, order, flag, 0), PRIM_OK);
    int32_t size = 0;
    L.size_c(spec, &size);
    std::vector<unsigned char> work(static_cast<size_t>(size) + 1);
    std::vector<cd> out(static_cast<size_t>(n));
    // Out of place with a misaligned caller buffer, forward.
    ASSERT_EQ(L.c_fwd(reinterpret_cast<const double*>(x.data()), reinterpret_cast<double*>(out.data()), spec,
                      size > 0 ? work.data() + 1 : nullptr),
              PRIM_OK);
    EXPECT_TRUE(test::within_bound(out.data(), want_f.data(), out.size(), static_cast<size_t>(n)));
    // In place with no buffer, backward.
    std::vector<cd> io = x;
    ASSERT_EQ(L.c_bwd(reinterpret_cast<const double*>(io.data()), reinterpret_cast<double*>(io.data()), spec,
                      nullptr),
              PRIM_OK);
    EXPECT_TRUE(test::within_bound(io.data(), want_b.data(), io.size(), static_cast<size_t>(n)));
    EXPECT_EQ(L.free_c(spec), PRIM_OK);

    ASSERT_EQ(L.init_split(&spec, order, flag, 0), PRIM_OK);
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (int64_t j = 0; j < n; ++j) {
      re[j] = x[j].real();
      im[j] = x[j].imag();
    }
    for (bool forward : {true, false}) {
      std::vector<double> ore = re, oim = im;  // in place
      ASSERT_EQ((forward ? L.split_fwd : L.split_bwd)(ore.data(), oim.data(), ore.data(), oim.data(), spec, nullptr),
                PRIM_OK);
      std::vector<cd> got(static_cast<size_t>(n));
      for (int64_t k = 0; k < n; ++k) got[k] = {ore[k], oim[k]};
      const auto& want = forward ? want_f : want_b;
      EXPECT_TRUE(test::within_bound(got.data(), want.data(), got.size(), static_cast<size_t>(n)))
          << (forward ? "split forward" : "split backward");
    }
    EXPECT_EQ(L.split_fwd(re.data(), nullptr, re.data(), im.data(), spec, nullptr), PRIM_NULL_POINTER);
    EXPECT_EQ(L.c_fwd(re.data(), re.data(), spec, nullptr), PRIM_WRONG_KIND);
    EXPECT_EQ(L.free_split(spec), PRIM_OK);
  }
}

TEST_P(Pow2Bluestein, Pow2RealMatchesTheReferenceAtEveryOrder) {
  const Level& L = GetParam();
  for (int order = 0; order <= 20; ++order) {
    const int64_t n = int64_t{1} << order;
    const int32_t flag = kFlags[(order + 1) % 4];
    SCOPED_TRACE("order " + std::to_string(order) + " flag " + std::to_string(flag));
    const Case& cs = real_case(n);
    std::vector<double> x(static_cast<size_t>(n));
    for (int64_t j = 0; j < n; ++j) x[j] = static_cast<double>(cs.x[j].real());

    P2* spec = nullptr;
    ASSERT_EQ(L.init_r(&spec, order, flag, 0), PRIM_OK);
    std::vector<double> perm = x;  // in place
    ASSERT_EQ(L.r_fwd(perm.data(), perm.data(), spec, nullptr), PRIM_OK);
    const auto want_perm = perm_of(cs.fwd, factor_of(flag, true, n));
    EXPECT_TRUE(test::within_bound(reals_to_cd(perm).data(), want_perm.data(), perm.size(), static_cast<size_t>(n)));

    // Backward of the exact reference spectrum, from PERM and from CCS.
    std::vector<double> pin(static_cast<size_t>(n)), ccs(static_cast<size_t>(n) + 2, 1e300);
    const auto exact_perm = perm_of(cs.fwd, 1.0L);
    for (int64_t i = 0; i < n; ++i) pin[i] = static_cast<double>(exact_perm[i].real());
    ccs[0] = pin[0];
    ccs[static_cast<size_t>(n)] = n > 1 ? pin[1] : 1e300;
    for (int64_t i = 2; i < n; ++i) ccs[i] = pin[i];
    const auto want_x = scaled(cs.x, static_cast<long double>(n) * factor_of(flag, false, n));
    std::vector<double> out(static_cast<size_t>(n));
    int32_t size = 0;
    L.size_r(spec, &size);
    std::vector<unsigned char> work(static_cast<size_t>(size) + 8);
    ASSERT_EQ(L.r_bwd_perm(pin.data(), out.data(), spec, size > 0 ? work.data() + 8 : nullptr), PRIM_OK);
    EXPECT_TRUE(test::within_bound(reals_to_cd(out).data(), want_x.data(), out.size(), static_cast<size_t>(n)))
        << "from PERM";
    ASSERT_EQ(L.r_bwd_ccs(ccs.data(), ccs.data(), spec, nullptr), PRIM_OK);
    ccs.resize(static_cast<size_t>(n));
    EXPECT_TRUE(test::within_bound(reals_to_cd(ccs).data(), want_x.data(), ccs.size(), static_cast<size_t>(n)))
        << "from CCS (in place; positions 1 and n + 1 unread)";
    EXPECT_EQ(L.free_r(spec), PRIM_OK);
  }
}

// ---- Bluestein's method ----

TEST_P(Pow2Bluestein, BluesteinPaddedLengths) {
  const Level& L = GetParam();
  const int64_t cases[][2] = {{1, 128},    {64, 128},   {65, 144},    {91, 192},        {96, 192},
                              {97, 200},   {100, 200},  {101, 256},   {4096, 8192},     {4097, 16384},
                              {1009, 2048}, {65537, 262144}, {1000003, 2097152}, {int64_t{1} << 40, int64_t{1} << 41}};
  for (const auto& c : cases) EXPECT_EQ(L.padded(c[0]), c[1]) << "length " << c[0];
}

TEST_P(Pow2Bluestein, BluesteinComplexAndSplitMatchTheReference) {
  const Level& L = GetParam();
  for (int32_t n : {97, 1009, 65537, 1000003}) {
    // The longest length at three levels only, to keep the suite short.
    if (n == 1000003 && L.code != 0 && L.code != 5 && L.code != 7) continue;
    SCOPED_TRACE("n = " + std::to_string(n));
    const Case& cs = complex_case(n);
    const auto x = to_cd(cs.x);
    void* spec = nullptr;
    ASSERT_EQ(L.dinit_c(&spec, n, POW2_INIT_SCALE_BWD, 0), PRIM_OK);
    const DftSpec* s = static_cast<const DftSpec*>(spec);
    ASSERT_NE(s->bluestein_spec, nullptr);
    const int64_t m = L.padded(n);
    EXPECT_EQ(s->bluestein_length, m);
    int32_t nested = 0;
    ASSERT_EQ(L.dsize_c(s->bluestein_spec, &nested), PRIM_OK);
    EXPECT_EQ(s->work_size, 16 * m + nested + 64);
    std::vector<cd> out(static_cast<size_t>(n));
    ASSERT_EQ(L.dc_fwd(x.data(), out.data(), spec, nullptr), PRIM_OK);
    EXPECT_TRUE(test::within_bound(out.data(), cs.fwd.data(), out.size(), static_cast<size_t>(n)));
    std::vector<cd> io = x;
    ASSERT_EQ(L.dc_bwd(io.data(), io.data(), spec, nullptr), PRIM_OK);
    const auto want_b = backward_of(cs, 1.0L / n);
    EXPECT_TRUE(test::within_bound(io.data(), want_b.data(), io.size(), static_cast<size_t>(n)));
    EXPECT_EQ(L.dfree_c(spec), PRIM_OK);
    if (n > 65537) continue;
    ASSERT_EQ(L.dinit_split(&spec, n, POW2_INIT_SCALE_SQRT, 0), PRIM_OK);
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
      re[j] = x[j].real();
      im[j] = x[j].imag();
    }
    ASSERT_EQ(L.dsplit_bwd(re.data(), im.data(), re.data(), im.data(), spec, nullptr), PRIM_OK);
    std::vector<cd> got(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) got[k] = {re[k], im[k]};
    const auto want_s = backward_of(cs, 1.0L / std::sqrt(static_cast<long double>(n)));
    EXPECT_TRUE(test::within_bound(got.data(), want_s.data(), got.size(), static_cast<size_t>(n)));
    EXPECT_EQ(L.dfree_split(spec), PRIM_OK);
  }
}

// ---- real lengths: odd Bluestein lengths and even lengths through the
// recombination (half length by codelet, plan, direct DFT or Bluestein) ----

TEST_P(Pow2Bluestein, RealLengthsMatchTheReferenceInBothDirections) {
  const Level& L = GetParam();
  // 2 * prime (h by Bluestein), 2 * odd composite, h even and not a power of
  // two, h odd (no middle term), an odd Bluestein length.
  for (int32_t n : {18, 24, 40, 90, 194, 210, 2018, 1000, 2 * 99991, 1009}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const Case& cs = real_case(n);
    std::vector<double> x(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) x[j] = static_cast<double>(cs.x[j].real());
    const int32_t flag = n % 4 == 0 ? POW2_INIT_SCALE_FWD : POW2_INIT_SCALE_NONE;
    void* spec = nullptr;
    ASSERT_EQ(L.dinit_r(&spec, n, flag, 0), PRIM_OK);
    std::vector<double> perm(static_cast<size_t>(n));
    ASSERT_EQ(L.dr_fwd(x.data(), perm.data(), spec, nullptr), PRIM_OK);
    const auto want = perm_of(cs.fwd, factor_of(flag, true, n));
    EXPECT_TRUE(test::within_bound(reals_to_cd(perm).data(), want.data(), perm.size(), static_cast<size_t>(n)));
    // Backward of the exact spectrum, in place: n times the input.
    std::vector<double> io(static_cast<size_t>(n));
    const auto exact = perm_of(cs.fwd, 1.0L);
    for (int32_t i = 0; i < n; ++i) io[i] = static_cast<double>(exact[i].real());
    ASSERT_EQ(L.dr_bwd_perm(io.data(), io.data(), spec, nullptr), PRIM_OK);
    const auto want_x = scaled(cs.x, static_cast<long double>(n));
    EXPECT_TRUE(test::within_bound(reals_to_cd(io).data(), want_x.data(), io.size(), static_cast<size_t>(n)));
    EXPECT_EQ(L.dfree_r(spec), PRIM_OK);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Pow2Bluestein, ::testing::ValuesIn(kLevels), level_name);

}  // namespace
}  // namespace pelx
