// White-box tests of the single-precision power-of-two specs (complex,
// split and real kinds, every order from 0 to 20 across each level's
// cut-offs, the order-17 paths in place and out of place), Bluestein's
// method on a hand-made single-precision spec, and the recombination of
// even real lengths, against the long-double reference DFT of the
// float-rounded inputs, with single-precision error bounds, at every level
// the host supports.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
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
  struct Pow2SpecS;                                                                                         \
  struct PrimDftSpecS;                                                                                      \
  int32_t prim_p2_init_c_s(Pow2SpecS**, int32_t, int32_t, int32_t);                                         \
  int32_t prim_p2_init_split_s(Pow2SpecS**, int32_t, int32_t, int32_t);                                     \
  int32_t prim_p2_init_r_s(Pow2SpecS**, int32_t, int32_t, int32_t);                                         \
  int32_t prim_p2_get_size_c_s(const Pow2SpecS*, int32_t*);                                                 \
  int32_t prim_p2_get_size_split_s(const Pow2SpecS*, int32_t*);                                             \
  int32_t prim_p2_get_size_r_s(const Pow2SpecS*, int32_t*);                                                 \
  int32_t prim_p2_free_c_s(Pow2SpecS*);                                                                     \
  int32_t prim_p2_free_split_s(Pow2SpecS*);                                                                 \
  int32_t prim_p2_free_r_s(Pow2SpecS*);                                                                     \
  int32_t prim_p2_exec_c_fwd_s(const float*, float*, const Pow2SpecS*, void*);                              \
  int32_t prim_p2_exec_c_bwd_s(const float*, float*, const Pow2SpecS*, void*);                              \
  int32_t prim_p2_exec_split_fwd_s(const float*, const float*, float*, float*, const Pow2SpecS*, void*);    \
  int32_t prim_p2_exec_split_bwd_s(const float*, const float*, float*, float*, const Pow2SpecS*, void*);    \
  int32_t prim_p2_exec_r_fwd_s(const float*, float*, const Pow2SpecS*, void*);                              \
  int32_t prim_p2_exec_r_bwd_perm_s(const float*, float*, const Pow2SpecS*, void*);                         \
  int32_t prim_p2_exec_r_bwd_ccs_s(const float*, float*, const Pow2SpecS*, void*);                          \
  int64_t prim_bluestein_padded_length(int64_t);                                                            \
  int32_t prim_bluestein_init_s(PrimDftSpecS*, int32_t, const float*, int32_t);                             \
  int32_t prim_bluestein_exec_c_s(const PrimDftSpecS*, const float*, float*, int32_t, int32_t, void*);      \
  int32_t prim_bluestein_exec_split_s(const PrimDftSpecS*, const float*, const float*, float*, float*,      \
                                      int32_t, void*);                                                      \
  int32_t prim_bluestein_exec_r_fwd_s(const PrimDftSpecS*, const float*, float*, void*);                    \
  int32_t prim_bluestein_exec_r_bwd_s(const PrimDftSpecS*, const float*, float*, void*);                    \
  int32_t prim_dft_get_size_c_s(const void*, int32_t*);                                                     \
  int32_t prim_dft_free_c_s(void*);                                                                         \
  float* prim_make_twiddles_s(int32_t);                                                                     \
  float* prim_make_real_twiddles_fwd_s(int32_t, const float*);                                              \
  float* prim_make_real_twiddles_bwd_s(int32_t, const float*);                                              \
  void prim_real_postprocess_s(float*, int32_t, const float*);                                              \
  void prim_real_preprocess_s(const float*, float*, int32_t, const float*);                                 \
  void prim_free(void*);                                                                                    \
  }
PELX_FOR_EACH_LEVEL(PELX_TEST_DECLARE)
#undef PELX_TEST_DECLARE

namespace pelx {
namespace {

using test::cld;
using cf = std::complex<float>;
using P2 = l0::Pow2SpecS;
using DftSpec = l0::PrimDftSpecS;

using P2Init = int32_t (*)(P2**, int32_t, int32_t, int32_t);
using P2Size = int32_t (*)(const P2*, int32_t*);
using P2Free = int32_t (*)(P2*);
using P2Exec = int32_t (*)(const float*, float*, const P2*, void*);
using P2Split = int32_t (*)(const float*, const float*, float*, float*, const P2*, void*);
using BInit = int32_t (*)(DftSpec*, int32_t, const float*, int32_t);
using BExecC = int32_t (*)(const DftSpec*, const float*, float*, int32_t, int32_t, void*);
using BExecSplit = int32_t (*)(const DftSpec*, const float*, const float*, float*, float*, int32_t, void*);
using BExecR = int32_t (*)(const DftSpec*, const float*, float*, void*);
using MakeTable = float* (*)(int32_t, const float*);

// Each level's single-precision cut-offs (inclusive upper ends): complex
// and split codelet / in-cache / highest order; real: real codelet /
// highest order; whether order 17 takes the two-pass path.
struct Cuts {
  int codelet, incache, limit, real_codelet, real_limit;
  bool path17;
};
constexpr Cuts kSse{5, 16, 28, 4, 29, true}, kSse42{5, 17, 28, 4, 29, false}, kAvx{6, 18, 28, 4, 29, false},
    kWide{7, 16, 27, 5, 27, true};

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

#define PELX_TEST_LEVEL(code, cuts)                                                                      \
  Level{code, cuts, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release,            \
        reinterpret_cast<P2Init>(l##code::prim_p2_init_c_s),                                             \
        reinterpret_cast<P2Init>(l##code::prim_p2_init_split_s),                                         \
        reinterpret_cast<P2Init>(l##code::prim_p2_init_r_s),                                             \
        reinterpret_cast<P2Size>(l##code::prim_p2_get_size_c_s),                                         \
        reinterpret_cast<P2Size>(l##code::prim_p2_get_size_split_s),                                     \
        reinterpret_cast<P2Size>(l##code::prim_p2_get_size_r_s),                                         \
        reinterpret_cast<P2Free>(l##code::prim_p2_free_c_s),                                             \
        reinterpret_cast<P2Free>(l##code::prim_p2_free_split_s),                                         \
        reinterpret_cast<P2Free>(l##code::prim_p2_free_r_s),                                             \
        reinterpret_cast<P2Exec>(l##code::prim_p2_exec_c_fwd_s),                                         \
        reinterpret_cast<P2Exec>(l##code::prim_p2_exec_c_bwd_s),                                         \
        reinterpret_cast<P2Exec>(l##code::prim_p2_exec_r_fwd_s),                                         \
        reinterpret_cast<P2Exec>(l##code::prim_p2_exec_r_bwd_perm_s),                                    \
        reinterpret_cast<P2Exec>(l##code::prim_p2_exec_r_bwd_ccs_s),                                     \
        reinterpret_cast<P2Split>(l##code::prim_p2_exec_split_fwd_s),                                    \
        reinterpret_cast<P2Split>(l##code::prim_p2_exec_split_bwd_s),                                    \
        l##code::prim_bluestein_padded_length,                                                           \
        reinterpret_cast<BInit>(l##code::prim_bluestein_init_s),                                         \
        reinterpret_cast<BExecC>(l##code::prim_bluestein_exec_c_s),                                      \
        reinterpret_cast<BExecSplit>(l##code::prim_bluestein_exec_split_s),                              \
        reinterpret_cast<BExecR>(l##code::prim_bluestein_exec_r_fwd_s),                                  \
        reinterpret_cast<BExecR>(l##code::prim_bluestein_exec_r_bwd_s),                                  \
        l##code::prim_dft_get_size_c_s,                                                                  \
        l##code::prim_dft_free_c_s,                                                                      \
        l##code::prim_make_twiddles_s,                                                                   \
        l##code::prim_make_real_twiddles_fwd_s,                                                          \
        l##code::prim_make_real_twiddles_bwd_s,                                                          \
        l##code::prim_real_postprocess_s,                                                                \
        l##code::prim_real_preprocess_s,                                                                 \
        l##code::prim_free}
const Level kLevels[] = {PELX_TEST_LEVEL(0, kSse),  PELX_TEST_LEVEL(2, kSse),  PELX_TEST_LEVEL(3, kSse42),
                         PELX_TEST_LEVEL(4, kAvx),  PELX_TEST_LEVEL(5, kAvx),  PELX_TEST_LEVEL(6, kWide),
                         PELX_TEST_LEVEL(7, kWide)};
#undef PELX_TEST_LEVEL

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }
std::string level_name(const ::testing::TestParamInfo<Level>& info) { return "L" + std::to_string(info.param.code); }

class Pow2BluesteinSingle : public test::LevelContextTest<Level> {};

// A float-exact input (complex or real) and the long-double spectrum of it.
struct Case {
  std::vector<cf> x;
  std::vector<cld> fwd;
};
Case make_case(int64_t n, bool real, uint64_t seed) {
  Case c;
  const auto r = test::random_complex(static_cast<size_t>(n), seed);
  std::vector<cld> xl;
  for (const cld& z : r) {
    c.x.emplace_back(static_cast<float>(z.real()), real ? 0.0f : static_cast<float>(z.imag()));
    xl.emplace_back(c.x.back().real(), c.x.back().imag());
  }
  c.fwd.resize(xl.size());
  test::reference_dft_1d(n, xl.data(), c.fwd.data(), -1);
  return c;
}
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
std::vector<cld> input_of(const Case& c, long double factor) {
  std::vector<cld> r;
  for (const cf& z : c.x) r.emplace_back(z.real() * factor, z.imag() * factor);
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
std::vector<cf> reals(const std::vector<float>& v) {
  std::vector<cf> r;
  for (float x : v) r.emplace_back(x, 0.0f);
  return r;
}
std::vector<float> perm_floats(const std::vector<cld>& spec) {
  const auto p = perm_of(spec, 1.0L);
  std::vector<float> r;
  for (const cld& z : p) r.push_back(static_cast<float>(z.real()));
  return r;
}
const float* fp(const std::vector<cf>& v) { return reinterpret_cast<const float*>(v.data()); }
float* fp(std::vector<cf>& v) { return reinterpret_cast<float*>(v.data()); }

const int32_t kFlags[] = {POW2_INIT_SCALE_NONE, POW2_INIT_SCALE_FWD, POW2_INIT_SCALE_BWD, POW2_INIT_SCALE_SQRT};
long double factor_of(int32_t flag, bool forward, int64_t n) {
  if (flag == POW2_INIT_SCALE_SQRT) return 1.0L / std::sqrt(static_cast<long double>(n));
  if ((flag == POW2_INIT_SCALE_FWD && forward) || (flag == POW2_INIT_SCALE_BWD && !forward)) {
    return 1.0L / static_cast<long double>(n);
  }
  return 1.0L;
}

// ---- power-of-two specs: statuses, limits, scales and work sizes ----

TEST_P(Pow2BluesteinSingle, Pow2StatusesLimitsScalesAndWorkSizes) {
  const Level& L = GetParam();
  const Cuts& c = L.cuts;
  P2* s = nullptr;
  EXPECT_EQ(L.init_c(nullptr, 3, POW2_INIT_SCALE_NONE, 0), PRIM_NULL_POINTER);
  EXPECT_EQ(L.init_c(&s, 31, 99, 0), PRIM_ORDER_TOO_LARGE);
  EXPECT_EQ(L.init_c(&s, 30, 99, 0), PRIM_BAD_SCALE_FLAG);  // the flag before the level's limit
  EXPECT_EQ(L.init_c(&s, c.limit + 1, POW2_INIT_SCALE_NONE, 0), PRIM_ORDER_TOO_LARGE);
  EXPECT_EQ(L.init_split(&s, c.limit + 1, POW2_INIT_SCALE_NONE, 0), PRIM_ORDER_TOO_LARGE);
  EXPECT_EQ(L.init_r(&s, c.real_limit + 1, POW2_INIT_SCALE_NONE, 0), PRIM_ORDER_TOO_LARGE);
  // Real order 29 is within the limit except at the AVX-512 levels.
  EXPECT_EQ(c.real_limit, L.code >= 6 ? 27 : 29);
  EXPECT_EQ(s, nullptr) << "a failed init leaves its out pointer alone";

  // The stored scales: 1/sqrt(n) rounded once from double; 1/n in float.
  ASSERT_EQ(L.init_c(&s, 3, POW2_INIT_SCALE_SQRT, 0), PRIM_OK);
  EXPECT_EQ(s->scale, static_cast<float>(1.0 / std::sqrt(8.0)));
  EXPECT_EQ(s->fwd_scaled + s->bwd_scaled, 2);
  EXPECT_EQ(L.free_c(s), PRIM_OK);
  ASSERT_EQ(L.init_c(&s, 4, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  EXPECT_EQ(s->scale, 0.0f);
  EXPECT_EQ(L.free_c(s), PRIM_OK);

  struct Kind {
    P2Init init;
    P2Size size;
    P2Free free;
    int32_t kind;
    bool real;
  };
  const Kind kinds[] = {{L.init_c, L.size_c, L.free_c, 4, false},
                        {L.init_split, L.size_split, L.free_split, 5, false},
                        {L.init_r, L.size_r, L.free_r, 6, true}};
  const int in_cache_top = c.path17 ? 17 : c.incache;
  for (const Kind& k : kinds) {
    for (int order = 0; order <= 20; ++order) {
      SCOPED_TRACE("kind " + std::to_string(k.kind) + " order " + std::to_string(order));
      P2* spec = nullptr;
      ASSERT_EQ(k.init(&spec, order, POW2_INIT_SCALE_BWD, 77), PRIM_OK);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(spec) % 64, 0u);
      EXPECT_EQ(spec->kind, k.kind);
      EXPECT_EQ(spec->order, order);
      EXPECT_EQ(spec->hint, 77);
      EXPECT_EQ(spec->owns_block, 1);
      EXPECT_EQ(spec->fwd_scaled, 0);
      EXPECT_EQ(spec->scale, 1.0f / static_cast<float>(int64_t{1} << order));
      int32_t size = -1;
      ASSERT_EQ(k.size(spec, &size), PRIM_OK);
      const int half = k.real ? order - 1 : order;
      const bool no_work = k.real ? (order <= c.real_codelet || half <= c.codelet) : order <= c.codelet;
      if (no_work) {
        EXPECT_EQ(size, 0);
      } else if (half <= in_cache_top) {
        EXPECT_EQ(size, 8 * (int64_t{1} << half) + 64);  // 8 bytes a complex float
      } else {
        EXPECT_GT(size, 64);
      }
      if (k.real) {
        // The recombination tables exist from the first order past the
        // real codelets (order 5 at AVX runs the order-4 complex codelet
        // and the recombination; the AVX-512 levels have a real codelet
        // of order 5).
        EXPECT_EQ(spec->real_fwd_twiddles == nullptr, order <= c.real_codelet);
      }
      const Kind& other = kinds[(k.kind - 4 + 1) % 3];
      EXPECT_EQ(other.size(spec, &size), PRIM_WRONG_KIND);
      EXPECT_EQ(other.free(spec), PRIM_WRONG_KIND);
      EXPECT_EQ(k.free(spec), PRIM_OK);
    }
  }
  // A spec of another kind answers -17 even with null data pointers.
  ASSERT_EQ(L.init_split(&s, 5, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  EXPECT_EQ(L.c_fwd(nullptr, nullptr, s, nullptr), PRIM_WRONG_KIND);
  EXPECT_EQ(L.free_split(s), PRIM_OK);
  EXPECT_EQ(L.free_c(nullptr), PRIM_NULL_POINTER);
}

// ---- power-of-two specs: accuracy at every order 0 .. 20 ----

TEST_P(Pow2BluesteinSingle, Pow2ComplexAndSplitMatchTheReferenceAtEveryOrder) {
  const Level& L = GetParam();
  for (int order = 0; order <= 20; ++order) {
    const int64_t n = int64_t{1} << order;
    const int32_t flag = kFlags[order % 4];
    SCOPED_TRACE("order " + std::to_string(order) + " flag " + std::to_string(flag));
    const Case cs = make_case(n, false, 3000 + order);
    const auto want_f = scaled(cs.fwd, factor_of(flag, true, n));
    const auto want_b = backward_of(cs, factor_of(flag, false, n));

    P2* spec = nullptr;
    ASSERT_EQ(L.init_c(&spec, order, flag, 0), PRIM_OK);
    int32_t size = 0;
    L.size_c(spec, &size);
    std::vector<unsigned char> work(static_cast<size_t>(size) + 1);
    std::vector<cf> src = cs.x, out(static_cast<size_t>(n));
    // Out of place with a misaligned caller buffer, forward: src untouched.
    ASSERT_EQ(L.c_fwd(fp(src), fp(out), spec, size > 0 ? work.data() + 1 : nullptr), PRIM_OK);
    EXPECT_TRUE(test::within_bound(out.data(), want_f.data(), out.size(), static_cast<size_t>(n)));
    EXPECT_EQ(std::memcmp(src.data(), cs.x.data(), src.size() * sizeof(cf)), 0);
    // In place with no buffer, backward.
    std::vector<cf> io = cs.x;
    ASSERT_EQ(L.c_bwd(fp(io), fp(io), spec, nullptr), PRIM_OK);
    EXPECT_TRUE(test::within_bound(io.data(), want_b.data(), io.size(), static_cast<size_t>(n)));
    EXPECT_EQ(L.free_c(spec), PRIM_OK);

    ASSERT_EQ(L.init_split(&spec, order, flag, 0), PRIM_OK);
    std::vector<float> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (int64_t j = 0; j < n; ++j) {
      re[j] = cs.x[j].real();
      im[j] = cs.x[j].imag();
    }
    for (bool forward : {true, false}) {
      // The real part in place, the imaginary part copied: each array
      // takes its own path through the order-17 bit reversal.
      std::vector<float> ore = re, oim(static_cast<size_t>(n));
      ASSERT_EQ((forward ? L.split_fwd : L.split_bwd)(ore.data(), im.data(), ore.data(), oim.data(), spec, nullptr),
                PRIM_OK);
      std::vector<cf> got(static_cast<size_t>(n));
      for (int64_t k = 0; k < n; ++k) got[k] = {ore[k], oim[k]};
      const auto& want = forward ? want_f : want_b;
      EXPECT_TRUE(test::within_bound(got.data(), want.data(), got.size(), static_cast<size_t>(n)))
          << (forward ? "split forward" : "split backward");
    }
    EXPECT_EQ(L.split_fwd(re.data(), nullptr, re.data(), im.data(), spec, nullptr), PRIM_NULL_POINTER);
    EXPECT_EQ(L.free_split(spec), PRIM_OK);
  }
}

TEST_P(Pow2BluesteinSingle, Pow2RealMatchesTheReferenceAtEveryOrder) {
  const Level& L = GetParam();
  for (int order = 0; order <= 20; ++order) {
    const int64_t n = int64_t{1} << order;
    const int32_t flag = kFlags[(order + 1) % 4];
    SCOPED_TRACE("order " + std::to_string(order) + " flag " + std::to_string(flag));
    const Case cs = make_case(n, true, 4000 + order);
    std::vector<float> x(static_cast<size_t>(n));
    for (int64_t j = 0; j < n; ++j) x[j] = cs.x[j].real();

    P2* spec = nullptr;
    ASSERT_EQ(L.init_r(&spec, order, flag, 0), PRIM_OK);
    std::vector<float> perm = x;  // in place
    ASSERT_EQ(L.r_fwd(perm.data(), perm.data(), spec, nullptr), PRIM_OK);
    const auto want_perm = perm_of(cs.fwd, factor_of(flag, true, n));
    EXPECT_TRUE(test::within_bound(reals(perm).data(), want_perm.data(), perm.size(), static_cast<size_t>(n)));

    // Backward of the float-rounded reference spectrum, from PERM and CCS.
    const std::vector<float> pin = perm_floats(cs.fwd);
    std::vector<float> ccs(static_cast<size_t>(n) + 2, 1e30f);
    ccs[0] = pin[0];
    if (n > 1) ccs[static_cast<size_t>(n)] = pin[1];
    for (int64_t i = 2; i < n; ++i) ccs[i] = pin[i];
    const auto want_x = input_of(cs, static_cast<long double>(n) * factor_of(flag, false, n));
    std::vector<float> out(static_cast<size_t>(n));
    int32_t size = 0;
    L.size_r(spec, &size);
    std::vector<unsigned char> work(static_cast<size_t>(size) + 8);
    ASSERT_EQ(L.r_bwd_perm(pin.data(), out.data(), spec, size > 0 ? work.data() + 8 : nullptr), PRIM_OK);
    EXPECT_TRUE(test::within_bound(reals(out).data(), want_x.data(), out.size(), static_cast<size_t>(n)))
        << "from PERM";
    ASSERT_EQ(L.r_bwd_ccs(ccs.data(), ccs.data(), spec, nullptr), PRIM_OK);
    ccs.resize(static_cast<size_t>(n));
    EXPECT_TRUE(test::within_bound(reals(ccs).data(), want_x.data(), ccs.size(), static_cast<size_t>(n)))
        << "from CCS (in place; positions 1 and n + 1 unread)";
    EXPECT_EQ(L.free_r(spec), PRIM_OK);
  }
}

// The N = 4 worked value and a constant signal: exact results.
TEST_P(Pow2BluesteinSingle, Pow2RealWorkedValues) {
  const Level& L = GetParam();
  P2* spec = nullptr;
  ASSERT_EQ(L.init_r(&spec, 2, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  const float x[4] = {1, 2, 4, 8};
  float out[4];
  ASSERT_EQ(L.r_fwd(x, out, spec, nullptr), PRIM_OK);
  EXPECT_EQ(out[0], 15.0f);  // x0 + x1 + x2 + x3
  EXPECT_EQ(out[1], -5.0f);  // x0 - x1 + x2 - x3
  EXPECT_EQ(out[2], -3.0f);  // x0 - x2
  EXPECT_EQ(out[3], 6.0f);   // x3 - x1
  EXPECT_EQ(L.free_r(spec), PRIM_OK);

  for (int order : {5, 9, 18}) {
    SCOPED_TRACE("order " + std::to_string(order));
    const int64_t n = int64_t{1} << order;
    ASSERT_EQ(L.init_r(&spec, order, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
    std::vector<float> c(static_cast<size_t>(n), 0.5f), perm(static_cast<size_t>(n));
    ASSERT_EQ(L.r_fwd(c.data(), perm.data(), spec, nullptr), PRIM_OK);
    EXPECT_EQ(perm[0], 0.5f * static_cast<float>(n));
    float worst = 0;
    for (int64_t i = 1; i < n; ++i) worst = std::max(worst, std::fabs(perm[i]));
    EXPECT_LE(worst, 1e-6f * static_cast<float>(n));
    EXPECT_EQ(L.free_r(spec), PRIM_OK);
  }
}

// ---- Bluestein's method on a single-precision spec made by hand ----

struct BluesteinSpec {
  explicit BluesteinSpec(const Level& level, int32_t n) : L(level) {
    std::memset(static_cast<void*>(&spec), 0, sizeof spec);
    spec.length = n;
    status = L.b_init(&spec, n, nullptr, n);  // roots_len == n: own table
  }
  ~BluesteinSpec() {
    L.free(spec.chirp);
    L.free(spec.chirp_filter);
    if (spec.bluestein_spec != nullptr) L.dfree_c(spec.bluestein_spec);
  }
  const Level& L;
  DftSpec spec;
  int32_t status;
};

TEST_P(Pow2BluesteinSingle, BluesteinMatchesTheReference) {
  const Level& L = GetParam();
  for (int32_t n : {97, 1009}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const Case cs = make_case(n, false, 5000 + n);
    BluesteinSpec b(L, n);
    ASSERT_EQ(b.status, PRIM_OK);
    const int64_t m = L.padded(n);
    EXPECT_EQ(b.spec.bluestein_length, m);
    int32_t nested = 0;
    ASSERT_EQ(L.dsize_c(b.spec.bluestein_spec, &nested), PRIM_OK);
    EXPECT_EQ(b.spec.work_size, 8 * m + nested + 64);  // 8 bytes a complex float
    std::vector<unsigned char> work(static_cast<size_t>(b.spec.work_size));
    void* w = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(work.data()) + 63) & ~uintptr_t{63});

    std::vector<cf> out(static_cast<size_t>(n));
    ASSERT_EQ(L.b_c(&b.spec, fp(cs.x), fp(out), n, 1, w), PRIM_OK);
    EXPECT_TRUE(test::within_bound(out.data(), cs.fwd.data(), out.size(), static_cast<size_t>(n)));
    std::vector<cf> io = cs.x;
    ASSERT_EQ(L.b_c(&b.spec, fp(io), fp(io), n, -1, w), PRIM_OK);
    const auto want_b = backward_of(cs, 1.0L);
    EXPECT_TRUE(test::within_bound(io.data(), want_b.data(), io.size(), static_cast<size_t>(n)));

    std::vector<float> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
      re[j] = cs.x[j].real();
      im[j] = cs.x[j].imag();
    }
    ASSERT_EQ(L.b_split(&b.spec, re.data(), im.data(), re.data(), im.data(), -1, w), PRIM_OK);
    std::vector<cf> got(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) got[k] = {re[k], im[k]};
    EXPECT_TRUE(test::within_bound(got.data(), want_b.data(), got.size(), static_cast<size_t>(n)));
  }
}

TEST_P(Pow2BluesteinSingle, BluesteinOddRealRoundTripsToNTimesTheInput) {
  const Level& L = GetParam();
  for (int32_t n : {97, 1009}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const Case cs = make_case(n, true, 6000 + n);
    BluesteinSpec b(L, n);
    ASSERT_EQ(b.status, PRIM_OK);
    std::vector<unsigned char> work(static_cast<size_t>(b.spec.work_size));
    void* w = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(work.data()) + 63) & ~uintptr_t{63});
    std::vector<float> x(static_cast<size_t>(n)), perm(static_cast<size_t>(n)), back(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) x[j] = cs.x[j].real();
    ASSERT_EQ(L.b_r_fwd(&b.spec, x.data(), perm.data(), w), PRIM_OK);
    const auto want = perm_of(cs.fwd, 1.0L);
    EXPECT_TRUE(test::within_bound(reals(perm).data(), want.data(), perm.size(), static_cast<size_t>(n)));
    ASSERT_EQ(L.b_r_bwd(&b.spec, perm.data(), back.data(), w), PRIM_OK);
    const auto want_x = input_of(cs, static_cast<long double>(n));
    EXPECT_TRUE(test::within_bound(reals(back).data(), want_x.data(), back.size(), static_cast<size_t>(n)));
  }
}

// ---- recombination of even real lengths ----

TEST_P(Pow2BluesteinSingle, RecombinationTurnsTheHalfSpectrumIntoPermAndBack) {
  const Level& L = GetParam();
  // Half lengths odd and even, with every remainder of a vector step.
  for (int32_t n : {2, 4, 6, 18, 20, 24, 34, 40, 66, 90, 130, 194, 1000, 2018}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const int32_t h = n / 2;
    const Case cs = make_case(n, true, 7000 + n);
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
    EXPECT_TRUE(test::within_bound(reals(data).data(), want.data(), data.size(), static_cast<size_t>(n)))
        << "postprocess";

    // Backward: the PERM spectrum to twice Z, out of place and in place.
    const std::vector<float> pin = perm_floats(cs.fwd);
    std::vector<cld> twice(static_cast<size_t>(n));
    for (int32_t k = 0; k < h; ++k) {
      twice[2 * k] = 2 * Z[k].real();
      twice[2 * k + 1] = 2 * Z[k].imag();
    }
    std::vector<float> out(static_cast<size_t>(n)), io = pin;
    L.pre(pin.data(), out.data(), h, tb);
    L.pre(io.data(), io.data(), h, tb);
    EXPECT_TRUE(test::within_bound(reals(out).data(), twice.data(), out.size(), static_cast<size_t>(n)))
        << "preprocess";
    EXPECT_EQ(std::memcmp(out.data(), io.data(), out.size() * sizeof(float)), 0) << "in place = out of place";
    L.free(tf);
    L.free(tb);
    L.free(roots);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Pow2BluesteinSingle, ::testing::ValuesIn(kLevels), level_name);

}  // namespace
}  // namespace pelx
