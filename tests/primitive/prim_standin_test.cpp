// White-box tests of the scalar stand-ins beneath the generic transform path:
// the primitive layer's DFT specs, the copy kernels, the drivers' scalers and
// blocked batch transforms, and the small complex codelets. Every level's
// copy is built from the same source; each runs here at every level the host
// supports, against the long-double reference DFT.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "src/interface/descriptor.h"
#include "src/primitive/prim_status.h"
#include "src/service/service_context.h"
#include "src/simd/levels.h"
#include "tests/support/error_metric.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

// Each level's copies of the functions under test (the per-level headers can
// only be included by sources built for one level).
#define PELX_TEST_DECLARE_PRIM(code)                                                                          \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                                \
  int32_t prim_dft_init_c_d(void**, int32_t, int32_t, int32_t);                                               \
  int32_t prim_dft_init_c_s(void**, int32_t, int32_t, int32_t);                                               \
  int32_t prim_dft_init_split_d(void**, int32_t, int32_t, int32_t);                                           \
  int32_t prim_dft_init_split_s(void**, int32_t, int32_t, int32_t);                                           \
  int32_t prim_dft_init_r_d(void**, int32_t, int32_t, int32_t);                                               \
  int32_t prim_dft_init_r_s(void**, int32_t, int32_t, int32_t);                                               \
  int32_t prim_dft_get_size_c_d(const void*, int32_t*);                                                       \
  int32_t prim_dft_get_size_c_s(const void*, int32_t*);                                                       \
  int32_t prim_dft_get_size_split_d(const void*, int32_t*);                                                   \
  int32_t prim_dft_get_size_split_s(const void*, int32_t*);                                                   \
  int32_t prim_dft_get_size_r_d(const void*, int32_t*);                                                       \
  int32_t prim_dft_get_size_r_s(const void*, int32_t*);                                                       \
  int32_t prim_dft_free_c_d(void*);                                                                           \
  int32_t prim_dft_free_c_s(void*);                                                                           \
  int32_t prim_dft_free_split_d(void*);                                                                       \
  int32_t prim_dft_free_split_s(void*);                                                                       \
  int32_t prim_dft_free_r_d(void*);                                                                           \
  int32_t prim_dft_free_r_s(void*);                                                                           \
  int32_t prim_dft_exec_c_fwd_d(const void*, void*, const void*, void*);                                      \
  int32_t prim_dft_exec_c_bwd_d(const void*, void*, const void*, void*);                                      \
  int32_t prim_dft_exec_c_fwd_s(const void*, void*, const void*, void*);                                      \
  int32_t prim_dft_exec_c_bwd_s(const void*, void*, const void*, void*);                                      \
  int32_t prim_dft_exec_split_fwd_d(const double*, const double*, double*, double*, const void*, void*);      \
  int32_t prim_dft_exec_split_bwd_d(const double*, const double*, double*, double*, const void*, void*);      \
  int32_t prim_dft_exec_split_fwd_s(const float*, const float*, float*, float*, const void*, void*);          \
  int32_t prim_dft_exec_split_bwd_s(const float*, const float*, float*, float*, const void*, void*);          \
  int32_t prim_dft_exec_r_fwd_ccs_d(const void*, void*, const void*, void*);                                  \
  int32_t prim_dft_exec_r_fwd_pack_d(const void*, void*, const void*, void*);                                 \
  int32_t prim_dft_exec_r_fwd_perm_d(const void*, void*, const void*, void*);                                 \
  int32_t prim_dft_exec_r_bwd_ccs_d(const void*, void*, const void*, void*);                                  \
  int32_t prim_dft_exec_r_bwd_perm_d(const void*, void*, const void*, void*);                                 \
  int32_t prim_dft_exec_r_fwd_ccs_s(const void*, void*, const void*, void*);                                  \
  int32_t prim_dft_exec_r_fwd_pack_s(const void*, void*, const void*, void*);                                 \
  int32_t prim_dft_exec_r_fwd_perm_s(const void*, void*, const void*, void*);                                 \
  int32_t prim_dft_exec_r_bwd_ccs_s(const void*, void*, const void*, void*);                                  \
  int32_t prim_dft_exec_r_bwd_perm_s(const void*, void*, const void*, void*);                                 \
  void md_scale_complex_d(const int64_t*, const double*, void*, const int64_t*);                              \
  void md_scale_complex_s(const int64_t*, const float*, void*, const int64_t*);                               \
  void md_scale_real_d(const int64_t*, const double*, double*, const int64_t*);                               \
  void md_scale_real_s(const int64_t*, const float*, float*, const int64_t*);                                 \
  int32_t md_batch_blocked_ip_d(void*, int64_t, DimComputeFn, Descriptor*, int64_t, int64_t, void*, int32_t,  \
                                void*);                                                                       \
  int32_t md_batch_blocked_ip_s(void*, int64_t, DimComputeFn, Descriptor*, int64_t, int64_t, void*, int32_t,  \
                                void*);                                                                       \
  int32_t md_batch_blocked_oop_d(const void*, int64_t, void*, int64_t, DimComputeFn, Descriptor*, int64_t,    \
                                 int64_t, int64_t, void*, int32_t, void*);                                    \
  int32_t md_batch_blocked_oop_s(const void*, int64_t, void*, int64_t, DimComputeFn, Descriptor*, int64_t,    \
                                 int64_t, int64_t, void*, int32_t, void*);                                    \
  }
PELX_FOR_EACH_LEVEL(PELX_TEST_DECLARE_PRIM)
#undef PELX_TEST_DECLARE_PRIM

// The small codelets exist at the levels up to AVX2 (double) and up to
// SSE4.2 (single lengths 2 and 4).
#define PELX_TEST_DECLARE_SMALL_D(code)                          \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                   \
  extern const DimComputeFn SMALL_C2C_CODELETS_FWD[64];          \
  extern const DimComputeFn SMALL_C2C_CODELETS_BWD[64];          \
  }
PELX_TEST_DECLARE_SMALL_D(0) PELX_TEST_DECLARE_SMALL_D(2) PELX_TEST_DECLARE_SMALL_D(3) PELX_TEST_DECLARE_SMALL_D(4)
PELX_TEST_DECLARE_SMALL_D(5)
#undef PELX_TEST_DECLARE_SMALL_D
#define PELX_TEST_DECLARE_SMALL_S(code)                                       \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                \
  int32_t cdl_small_c2c_n2_s_fwd(void*, void*, Descriptor*, void*);           \
  int32_t cdl_small_c2c_n2_s_bwd(void*, void*, Descriptor*, void*);           \
  int32_t cdl_small_c2c_n4_s_fwd(void*, void*, Descriptor*, void*);           \
  int32_t cdl_small_c2c_n4_s_bwd(void*, void*, Descriptor*, void*);           \
  }
PELX_TEST_DECLARE_SMALL_S(0) PELX_TEST_DECLARE_SMALL_S(2) PELX_TEST_DECLARE_SMALL_S(3)
#undef PELX_TEST_DECLARE_SMALL_S

namespace pelx {
namespace {

using test::cld;

using InitFn = int32_t (*)(void**, int32_t, int32_t, int32_t);
using SizeFn = int32_t (*)(const void*, int32_t*);
using FreeFn = int32_t (*)(void*);
using ExecFn = int32_t (*)(const void*, void*, const void*, void*);
template <class T>
using SplitFn = int32_t (*)(const T*, const T*, T*, T*, const void*, void*);
template <class T>
using ScaleComplexFn = void (*)(const int64_t*, const T*, void*, const int64_t*);
template <class T>
using ScaleRealFn = void (*)(const int64_t*, const T*, T*, const int64_t*);
using BatchIpFn = int32_t (*)(void*, int64_t, DimComputeFn, Descriptor*, int64_t, int64_t, void*, int32_t, void*);
using BatchOopFn = int32_t (*)(const void*, int64_t, void*, int64_t, DimComputeFn, Descriptor*, int64_t, int64_t,
                               int64_t, void*, int32_t, void*);

// One spec kind: its init, size query and release.
struct Kind {
  InitFn init;
  SizeFn size;
  FreeFn release;
};

// One precision's copies at one level.
template <class T>
struct Prim {
  Kind complex, split, real;
  ExecFn c_fwd, c_bwd;
  SplitFn<T> split_fwd, split_bwd;
  ExecFn r_fwd_ccs, r_fwd_pack, r_fwd_perm, r_bwd_ccs, r_bwd_perm;
  ScaleComplexFn<T> scale_complex;
  ScaleRealFn<T> scale_real;
  BatchIpFn batch_ip;
  BatchOopFn batch_oop;
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  Prim<double> d;
  Prim<float> s;
  const DimComputeFn* small_fwd;  // null at the levels without the tables
  const DimComputeFn* small_bwd;
  DimComputeFn n2_fwd, n2_bwd, n4_fwd, n4_bwd;  // null at the levels without them
};

#define PELX_TEST_PRIM(ns, sfx)                                                                             \
  {{ns::prim_dft_init_c_##sfx, ns::prim_dft_get_size_c_##sfx, ns::prim_dft_free_c_##sfx},                   \
   {ns::prim_dft_init_split_##sfx, ns::prim_dft_get_size_split_##sfx, ns::prim_dft_free_split_##sfx},       \
   {ns::prim_dft_init_r_##sfx, ns::prim_dft_get_size_r_##sfx, ns::prim_dft_free_r_##sfx},                   \
   ns::prim_dft_exec_c_fwd_##sfx,                                                                           \
   ns::prim_dft_exec_c_bwd_##sfx,                                                                           \
   ns::prim_dft_exec_split_fwd_##sfx,                                                                       \
   ns::prim_dft_exec_split_bwd_##sfx,                                                                       \
   ns::prim_dft_exec_r_fwd_ccs_##sfx,                                                                       \
   ns::prim_dft_exec_r_fwd_pack_##sfx,                                                                      \
   ns::prim_dft_exec_r_fwd_perm_##sfx,                                                                      \
   ns::prim_dft_exec_r_bwd_ccs_##sfx,                                                                       \
   ns::prim_dft_exec_r_bwd_perm_##sfx,                                                                      \
   ns::md_scale_complex_##sfx,                                                                              \
   ns::md_scale_real_##sfx,                                                                                 \
   ns::md_batch_blocked_ip_##sfx,                                                                           \
   ns::md_batch_blocked_oop_##sfx}
#define PELX_TEST_LEVEL(code, small_fwd, small_bwd, n2f, n2b, n4f, n4b)                                     \
  Level{code,                                                                                               \
        &PELX_LEVEL_NAMESPACE(code)::svc_context,                                                           \
        PELX_LEVEL_NAMESPACE(code)::svc_ctx_acquire,                                                        \
        PELX_LEVEL_NAMESPACE(code)::svc_ctx_release,                                                        \
        PELX_TEST_PRIM(PELX_LEVEL_NAMESPACE(code), d),                                                      \
        PELX_TEST_PRIM(PELX_LEVEL_NAMESPACE(code), s),                                                      \
        small_fwd,                                                                                          \
        small_bwd,                                                                                          \
        n2f,                                                                                                \
        n2b,                                                                                                \
        n4f,                                                                                                \
        n4b}
#define PELX_TEST_SSE_LEVEL(code)                                                                           \
  PELX_TEST_LEVEL(code, l##code::SMALL_C2C_CODELETS_FWD, l##code::SMALL_C2C_CODELETS_BWD,                   \
                  l##code::cdl_small_c2c_n2_s_fwd, l##code::cdl_small_c2c_n2_s_bwd,                         \
                  l##code::cdl_small_c2c_n4_s_fwd, l##code::cdl_small_c2c_n4_s_bwd)

const Level kLevels[] = {
    PELX_TEST_SSE_LEVEL(0),
    PELX_TEST_SSE_LEVEL(2),
    PELX_TEST_SSE_LEVEL(3),
    PELX_TEST_LEVEL(4, l4::SMALL_C2C_CODELETS_FWD, l4::SMALL_C2C_CODELETS_BWD, nullptr, nullptr, nullptr, nullptr),
    PELX_TEST_LEVEL(5, l5::SMALL_C2C_CODELETS_FWD, l5::SMALL_C2C_CODELETS_BWD, nullptr, nullptr, nullptr, nullptr),
    PELX_TEST_LEVEL(6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
    PELX_TEST_LEVEL(7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
};
#undef PELX_TEST_SSE_LEVEL
#undef PELX_TEST_LEVEL
#undef PELX_TEST_PRIM

// gtest prints a parameter on failure: the level code says it all.
void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

template <class T>
const Prim<T>& prim_of(const Level& level) {
  if constexpr (std::is_same_v<T, double>) {
    return level.d;
  } else {
    return level.s;
  }
}

const int64_t kLengths[] = {1, 2, 3, 5, 16, 17, 60, 64, 100, 243};

// The spec record: at the spec pointer rounded up to 64 bytes, kind word then
// length word.
const int32_t* record_words(const void* spec) {
  const uintptr_t p = (reinterpret_cast<uintptr_t>(spec) + 63) & ~uintptr_t{63};
  return reinterpret_cast<const int32_t*>(p);
}

// Runs with the level's service context acquired (heap mode).
class StandinAtLevel : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
    ASSERT_EQ(GetParam().acquire(GetParam().context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
    acquired_ = true;
  }
  void TearDown() override {
    if (acquired_) GetParam().release();
  }
  bool acquired_ = false;
};

std::string level_param_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

// ---- complex and split-complex ----

enum class Placement { OutOfPlace, InPlaceOwnWork, InPlaceCallersWork };

// One transform of x through the spec, interleaved or split, in the given
// placement.
template <class T>
std::vector<std::complex<T>> run_complex(const Prim<T>& p, bool split, const void* spec, bool forward,
                                         const std::vector<std::complex<T>>& x, Placement placement,
                                         int32_t* status) {
  const size_t n = x.size();
  int32_t size = 0;
  (split ? p.split.size : p.complex.size)(spec, &size);
  std::vector<double> work(size / sizeof(double) + 1);
  void* w = placement == Placement::InPlaceCallersWork ? work.data() : nullptr;
  const bool in_place = placement != Placement::OutOfPlace;
  if (!split) {
    std::vector<std::complex<T>> in = x, out(n);
    void* dst = in_place ? static_cast<void*>(in.data()) : out.data();
    *status = (forward ? p.c_fwd : p.c_bwd)(in.data(), dst, spec, w);
    return in_place ? in : out;
  }
  std::vector<T> re(n), im(n), out_re(n), out_im(n);
  for (size_t i = 0; i < n; ++i) {
    re[i] = x[i].real();
    im[i] = x[i].imag();
  }
  T* dst_re = in_place ? re.data() : out_re.data();
  T* dst_im = in_place ? im.data() : out_im.data();
  *status = (forward ? p.split_fwd : p.split_bwd)(re.data(), im.data(), dst_re, dst_im, spec, w);
  std::vector<std::complex<T>> y(n);
  for (size_t i = 0; i < n; ++i) y[i] = {dst_re[i], dst_im[i]};
  return y;
}

template <class T>
void check_complex(const Level& level, bool split) {
  const Prim<T>& p = prim_of<T>(level);
  const Kind& kind = split ? p.split : p.complex;
  for (int64_t n : kLengths) {
    SCOPED_TRACE("n = " + std::to_string(n) + (split ? " split" : " interleaved"));
    void* spec = nullptr;
    ASSERT_EQ(kind.init(&spec, static_cast<int32_t>(n), POW2_INIT_SCALE_NONE, 0), PRIM_OK);
    int32_t size = -1;
    ASSERT_EQ(kind.size(spec, &size), PRIM_OK);
    if (n <= 16) {
      EXPECT_EQ(size, 0);
    } else if (sizeof(T) == 4) {
      // The single-precision stand-in keeps room for a copy of the input
      // (double precision has its own front, whose sizes its test pins).
      EXPECT_GE(size, static_cast<int32_t>(2 * n * sizeof(T)));
    }
    const auto x = test::convert<std::complex<T>>(test::random_complex(n, 7 + n));
    const auto ref_in = test::convert<cld>(x);
    for (bool forward : {true, false}) {
      std::vector<cld> ref(n);
      test::reference_dft_1d(n, ref_in.data(), ref.data(), forward ? -1 : 1);
      for (Placement placement :
           {Placement::OutOfPlace, Placement::InPlaceOwnWork, Placement::InPlaceCallersWork}) {
        SCOPED_TRACE(std::string(forward ? "forward" : "backward") + " placement " +
                     std::to_string(static_cast<int>(placement)));
        int32_t status = -1;
        const auto y = run_complex(p, split, spec, forward, x, placement, &status);
        EXPECT_EQ(status, PRIM_OK);
        EXPECT_TRUE(test::within_bound(y.data(), ref.data(), n, n));
      }
    }
    EXPECT_EQ(kind.release(spec), PRIM_OK);
  }
}

TEST_P(StandinAtLevel, ComplexAndSplitMatchTheReference) {
  check_complex<double>(GetParam(), false);
  check_complex<double>(GetParam(), true);
  check_complex<float>(GetParam(), false);
  check_complex<float>(GetParam(), true);
}

// ---- real ----

enum class Order { Ccs, Pack, Perm };

size_t spectrum_values(Order order, int64_t n) {
  return static_cast<size_t>(order == Order::Ccs ? 2 * (n / 2) + 2 : n);
}

// The spectrum of real data in an order, from the full spectrum X.
std::vector<long double> in_order(Order order, int64_t n, const std::vector<cld>& X) {
  std::vector<long double> s;
  if (order == Order::Ccs) {
    for (int64_t k = 0; k <= n / 2; ++k) {
      s.push_back(X[k].real());
      s.push_back(k == 0 || 2 * k == n ? 0.0L : X[k].imag());
    }
    return s;
  }
  s.push_back(X[0].real());
  if (order == Order::Perm && n % 2 == 0 && n > 1) s.push_back(X[n / 2].real());
  for (int64_t k = 1; 2 * k < n; ++k) {
    s.push_back(X[k].real());
    s.push_back(X[k].imag());
  }
  if (order == Order::Pack && n % 2 == 0 && n > 1) s.push_back(X[n / 2].real());
  return s;
}

template <class T>
void check_real(const Level& level) {
  const Prim<T>& p = prim_of<T>(level);
  const struct {
    Order order;
    ExecFn fwd, bwd;  // no backward from PACK
  } orders[] = {{Order::Ccs, p.r_fwd_ccs, p.r_bwd_ccs}, {Order::Pack, p.r_fwd_pack, nullptr},
                {Order::Perm, p.r_fwd_perm, p.r_bwd_perm}};
  for (int64_t n : kLengths) {
    void* spec = nullptr;
    ASSERT_EQ(p.real.init(&spec, static_cast<int32_t>(n), POW2_INIT_SCALE_NONE, 0), PRIM_OK);
    int32_t size = -1;
    ASSERT_EQ(p.real.size(spec, &size), PRIM_OK);
    if (n <= 16) {
      EXPECT_EQ(size, 0);
    } else if (sizeof(T) == sizeof(float)) {
      // The single-precision stand-in keeps room for a CCS spectrum; the
      // double-precision real front sizes its work by method (a power of
      // two whose half length runs on codelets needs none).
      EXPECT_GE(size, static_cast<int32_t>((n + 2) * sizeof(T)));
    }
    std::vector<double> work(size / sizeof(double) + 1);
    const auto x = test::convert<T>(test::random_real(n, 3 + n));
    const auto ref_x = test::convert<long double>(x);
    std::vector<cld> X(n);
    test::reference_real_forward({n}, ref_x.data(), X.data());
    std::vector<long double> scaled_x(n);  // backward of forward: n * x
    for (int64_t j = 0; j < n; ++j) scaled_x[j] = ref_x[j] * n;
    for (const auto& o : orders) {
      const size_t values = spectrum_values(o.order, n);
      const auto expected = in_order(o.order, n, X);
      ASSERT_EQ(expected.size(), values);
      for (bool in_place : {false, true}) {
        for (void* w : {static_cast<void*>(nullptr), static_cast<void*>(work.data())}) {
          SCOPED_TRACE("n = " + std::to_string(n) + " order " + std::to_string(static_cast<int>(o.order)) +
                       (in_place ? " in place" : " out of place") + (w ? " caller's work" : ""));
          // Forward: n reals in, the spectrum out.
          std::vector<T> in(x), out(values, T(-7));
          in.resize(std::max(values, static_cast<size_t>(n)), T(-7));
          T* dst = in_place ? in.data() : out.data();
          ASSERT_EQ(o.fwd(in.data(), dst, spec, w), PRIM_OK);
          EXPECT_TRUE(test::within_bound(dst, expected.data(), values, n));
          if (o.order == Order::Ccs) {  // the imaginary parts of X_0 (and X_{n/2}) are stored zeros
            EXPECT_EQ(dst[1], T(0));
            if (n % 2 == 0) {
              EXPECT_EQ(dst[n + 1], T(0));
            }
          }
          if (o.bwd == nullptr) continue;
          // Backward: the spectrum in, n reals out.
          std::vector<T> spectrum(values), real_out(n, T(-7));
          for (size_t i = 0; i < values; ++i) spectrum[i] = static_cast<T>(expected[i]);
          T* back = in_place ? spectrum.data() : real_out.data();
          ASSERT_EQ(o.bwd(spectrum.data(), back, spec, w), PRIM_OK);
          EXPECT_TRUE(test::within_bound(back, scaled_x.data(), n, n));
        }
      }
    }
    EXPECT_EQ(p.real.release(spec), PRIM_OK);
  }
}

TEST_P(StandinAtLevel, RealOrdersMatchTheReference) {
  check_real<double>(GetParam());
  check_real<float>(GetParam());
}

// ---- scaling ----

// Forward and backward results against the reference times the factor of
// the flag: 1 forward by 1/n, 2 backward by 1/n, 4 both by 1/sqrt(n), 8 none.
template <class T>
void check_scale_flags(const Level& level) {
  const Prim<T>& p = prim_of<T>(level);
  for (int64_t n : {5, 17}) {
    for (int32_t flag : {POW2_INIT_SCALE_FWD, POW2_INIT_SCALE_BWD, POW2_INIT_SCALE_SQRT, POW2_INIT_SCALE_NONE}) {
      SCOPED_TRACE("n = " + std::to_string(n) + " flag " + std::to_string(flag));
      const long double inv_n = 1.0L / n, inv_sqrt = 1.0L / std::sqrt(static_cast<long double>(n));
      const long double fwd_factor = flag == 1 ? inv_n : flag == 4 ? inv_sqrt : 1.0L;
      const long double bwd_factor = flag == 2 ? inv_n : flag == 4 ? inv_sqrt : 1.0L;
      // Complex.
      void* spec = nullptr;
      ASSERT_EQ(p.complex.init(&spec, static_cast<int32_t>(n), flag, 0), PRIM_OK);
      const auto x = test::convert<std::complex<T>>(test::random_complex(n, 11));
      const auto ref_in = test::convert<cld>(x);
      for (bool forward : {true, false}) {
        std::vector<cld> ref(n);
        test::reference_dft_1d(n, ref_in.data(), ref.data(), forward ? -1 : 1);
        for (cld& v : ref) v *= forward ? fwd_factor : bwd_factor;
        int32_t status = -1;
        const auto y = run_complex(p, false, spec, forward, x, Placement::OutOfPlace, &status);
        EXPECT_EQ(status, PRIM_OK);
        EXPECT_TRUE(test::within_bound(y.data(), ref.data(), n, n));
      }
      EXPECT_EQ(p.complex.release(spec), PRIM_OK);
      // Real: CCS forward and backward.
      ASSERT_EQ(p.real.init(&spec, static_cast<int32_t>(n), flag, 0), PRIM_OK);
      const auto xr = test::convert<T>(test::random_real(n, 12));
      const auto ref_xr = test::convert<long double>(xr);
      std::vector<cld> X(n);
      test::reference_real_forward({n}, ref_xr.data(), X.data());
      auto expected = in_order(Order::Ccs, n, X);
      std::vector<T> spectrum(expected.size()), back(n);
      ASSERT_EQ(p.r_fwd_ccs(xr.data(), spectrum.data(), spec, nullptr), PRIM_OK);
      for (long double& v : expected) v *= fwd_factor;
      EXPECT_TRUE(test::within_bound(spectrum.data(), expected.data(), expected.size(), n));
      for (size_t i = 0; i < spectrum.size(); ++i) spectrum[i] = static_cast<T>(expected[i] / fwd_factor);
      ASSERT_EQ(p.r_bwd_ccs(spectrum.data(), back.data(), spec, nullptr), PRIM_OK);
      std::vector<long double> ref_back(n);
      for (int64_t j = 0; j < n; ++j) ref_back[j] = ref_xr[j] * n * bwd_factor;
      EXPECT_TRUE(test::within_bound(back.data(), ref_back.data(), n, n));
      EXPECT_EQ(p.real.release(spec), PRIM_OK);
    }
  }
}

TEST_P(StandinAtLevel, ScaleFlags) {
  check_scale_flags<double>(GetParam());
  check_scale_flags<float>(GetParam());
}

// ---- init checks, kinds, size queries and releases ----

TEST_P(StandinAtLevel, InitChecksAndKinds) {
  const Level& l = GetParam();
  const Kind kinds[] = {l.d.complex, l.s.complex, l.d.split, l.s.split, l.d.real, l.s.real};
  std::vector<int32_t> kind_words;
  for (const Kind& kind : kinds) {
    void* sentinel = reinterpret_cast<void*>(uintptr_t{0x1234});
    void* spec = sentinel;
    EXPECT_EQ(kind.init(nullptr, 8, POW2_INIT_SCALE_NONE, 0), PRIM_NULL_POINTER);
    for (int32_t n : {0, -3, std::numeric_limits<int32_t>::min()}) {
      EXPECT_EQ(kind.init(&spec, n, POW2_INIT_SCALE_NONE, 0), PRIM_BAD_LENGTH);
    }
    for (int32_t flag : {0, 3, 5, 16, -1}) {
      EXPECT_EQ(kind.init(&spec, 8, flag, 0), PRIM_BAD_SCALE_FLAG) << "flag " << flag;
    }
    EXPECT_EQ(spec, sentinel) << "a failed init writes no spec";

    ASSERT_EQ(kind.init(&spec, 20, POW2_INIT_SCALE_NONE, 5), PRIM_OK);
    const int32_t* words = record_words(spec);
    EXPECT_NE(words[0], 0);
    EXPECT_EQ(words[1], 20);
    kind_words.push_back(words[0]);
    int32_t size = 0;
    EXPECT_EQ(kind.size(nullptr, &size), PRIM_NULL_POINTER);
    EXPECT_EQ(kind.size(spec, nullptr), PRIM_NULL_POINTER);
    EXPECT_EQ(kind.release(nullptr), PRIM_NULL_POINTER);
    // Every other kind's calls refuse this spec and free nothing.
    for (const Kind& other : kinds) {
      if (other.release == kind.release) continue;
      EXPECT_EQ(other.size(spec, &size), PRIM_WRONG_KIND);
      EXPECT_EQ(other.release(spec), PRIM_WRONG_KIND);
    }
    EXPECT_EQ(words[0], kind_words.back());
    EXPECT_EQ(kind.release(spec), PRIM_OK);
  }
  // A distinct kind word per kind.
  for (size_t i = 0; i < kind_words.size(); ++i) {
    for (size_t j = i + 1; j < kind_words.size(); ++j) EXPECT_NE(kind_words[i], kind_words[j]);
  }
}

TEST_P(StandinAtLevel, ExecutesCheckPointersThenKind) {
  const Level& l = GetParam();
  void *c_d = nullptr, *c_s = nullptr, *split_d = nullptr, *r_d = nullptr;
  ASSERT_EQ(l.d.complex.init(&c_d, 6, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  ASSERT_EQ(l.s.complex.init(&c_s, 6, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  ASSERT_EQ(l.d.split.init(&split_d, 6, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  ASSERT_EQ(l.d.real.init(&r_d, 6, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  double a[16] = {}, b[16] = {}, c[16] = {}, e[16] = {};
  EXPECT_EQ(l.d.c_fwd(nullptr, b, c_d, nullptr), PRIM_NULL_POINTER);
  EXPECT_EQ(l.d.c_fwd(a, nullptr, c_d, nullptr), PRIM_NULL_POINTER);
  EXPECT_EQ(l.d.c_bwd(a, b, nullptr, nullptr), PRIM_NULL_POINTER);
  EXPECT_EQ(l.d.split_fwd(a, nullptr, c, e, split_d, nullptr), PRIM_NULL_POINTER);
  EXPECT_EQ(l.d.r_bwd_perm(a, nullptr, r_d, nullptr), PRIM_NULL_POINTER);
  EXPECT_EQ(l.d.c_fwd(a, b, split_d, nullptr), PRIM_WRONG_KIND);
  EXPECT_EQ(l.d.c_fwd(a, b, c_s, nullptr), PRIM_WRONG_KIND);
  EXPECT_EQ(l.s.c_bwd(a, b, c_d, nullptr), PRIM_WRONG_KIND);
  EXPECT_EQ(l.d.split_bwd(a, b, c, e, c_d, nullptr), PRIM_WRONG_KIND);
  EXPECT_EQ(l.d.r_fwd_pack(a, b, c_d, nullptr), PRIM_WRONG_KIND);
  EXPECT_EQ(l.s.r_fwd_ccs(a, b, r_d, nullptr), PRIM_WRONG_KIND);
  EXPECT_EQ(l.d.r_bwd_ccs(a, b, split_d, nullptr), PRIM_WRONG_KIND);
  // The refused calls wrote nothing.
  for (double v : b) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(l.d.complex.release(c_d), PRIM_OK);
  EXPECT_EQ(l.s.complex.release(c_s), PRIM_OK);
  EXPECT_EQ(l.d.split.release(split_d), PRIM_OK);
  EXPECT_EQ(l.d.real.release(r_d), PRIM_OK);
}

// ---- scalers ----

TEST_P(StandinAtLevel, ScalersTouchOnlyTheirStride) {
  const Level& l = GetParam();
  std::vector<double> c(24, 2.0), r(12, 2.0);
  const int64_t n = 4, stride = 3, zero = 0;
  const double half = 0.5;
  l.d.scale_complex(&n, &half, c.data(), &stride);
  l.d.scale_real(&n, &half, r.data(), &stride);
  for (int64_t i = 0; i < 12; ++i) {
    const double want = (i % stride == 0 && i / stride < n) ? 1.0 : 2.0;
    EXPECT_EQ(c[2 * i], want) << i;
    EXPECT_EQ(c[2 * i + 1], want) << i;
    EXPECT_EQ(r[i], want) << i;
  }
  l.d.scale_complex(&zero, &half, c.data(), &stride);
  EXPECT_EQ(c[0], 1.0);
  std::vector<float> cs(4, 3.0f), rs(2, 3.0f);
  const float third = 1.0f / 3.0f;
  const int64_t two = 2, one = 1;
  l.s.scale_complex(&two, &third, cs.data(), &one);
  l.s.scale_real(&two, &third, rs.data(), &one);
  for (float v : cs) EXPECT_EQ(v, 3.0f * third);
  for (float v : rs) EXPECT_EQ(v, 3.0f * third);
}

// ---- blocked batch transforms ----

// A recognisable 1-D compute: reverses the vector and adds 1000 to every
// real part, in place; counts its calls, records the work argument and where
// each vector lay, and fails on the call given by `fail_at`.
struct Probe {
  int64_t calls = 0;
  int64_t fail_at = -1;
  bool in_equals_out = true;
  void* argument = nullptr;
  std::vector<uintptr_t> vectors;
};
Probe* g_probe = nullptr;

template <class T>
int32_t probe_transform(void* in, void* out, Descriptor* node, void* work) {
  Probe& probe = *g_probe;
  if (probe.calls++ == probe.fail_at) return PELX_STATUS_INTERNAL;
  probe.in_equals_out = probe.in_equals_out && in == out;
  probe.argument = work;
  probe.vectors.push_back(reinterpret_cast<uintptr_t>(in));
  const int64_t n = node->first_length;
  auto* v = static_cast<std::complex<T>*>(in);
  for (int64_t i = 0; i < n / 2; ++i) std::swap(v[i], v[n - 1 - i]);
  for (int64_t i = 0; i < n; ++i) v[i] += T(1000);
  return PELX_STATUS_OK;
}

// The blocks a batch ran in, from where its vectors lay: the buffer starts
// 4096-aligned with the first vector, and every block starts again there.
std::vector<int64_t> blocks_of(const Probe& probe, size_t vector_bytes) {
  std::vector<int64_t> blocks;
  if (probe.vectors.empty()) return blocks;
  const uintptr_t base = probe.vectors[0];
  EXPECT_EQ(base % 4096, 0u);
  for (uintptr_t v : probe.vectors) {
    const uintptr_t index = (v - base) / vector_bytes;
    EXPECT_EQ(v, base + index * vector_bytes);
    if (index == 0) blocks.push_back(0);
    EXPECT_EQ(static_cast<int64_t>(index), blocks.back()) << "vectors of a block lie one after the other";
    ++blocks.back();
  }
  return blocks;
}

// Blocks of 2^exponent vectors, then the remainder in smaller powers of two.
std::vector<int64_t> expected_blocks(int64_t count, int32_t exponent) {
  std::vector<int64_t> blocks;
  for (int64_t block = int64_t{1} << exponent; count > 0; block /= 2) {
    for (; count >= block; count -= block) blocks.push_back(block);
  }
  return blocks;
}

// The expected effect on vector element i of vector v: element n-1-i of the
// source plus 1000.
template <class T>
void check_batches(const Level& level) {
  const Prim<T>& p = prim_of<T>(level);
  using C = std::complex<T>;
  const int64_t n = 7;
  Descriptor node{};
  node.first_length = n;
  int marker = 0;
  for (int64_t count : {0, 1, 5, 13}) {
    for (int32_t exponent : {2, 3}) {
      for (int64_t stride : {1, 3}) {
        SCOPED_TRACE("count " + std::to_string(count) + " exponent " + std::to_string(exponent) + " stride " +
                     std::to_string(stride));
        const int64_t distance = n * stride + 2;  // gaps between and inside the vectors
        const size_t total = static_cast<size_t>(distance * (count + 1));
        std::vector<C> source(total);
        for (size_t i = 0; i < total; ++i) source[i] = C(T(i), T(-1) * T(i));
        auto expect = [&](const std::vector<C>& got, int64_t out_stride, int64_t out_distance,
                          const std::vector<C>& untouched) {
          std::vector<C> want = untouched;
          for (int64_t v = 0; v < count; ++v) {
            for (int64_t i = 0; i < n; ++i) {
              want[v * out_distance + i * out_stride] = source[v * distance + (n - 1 - i) * stride] + C(T(1000));
            }
          }
          EXPECT_EQ(got, want);
        };
        // In place.
        Probe probe;
        g_probe = &probe;
        std::vector<C> data = source;
        EXPECT_EQ(p.batch_ip(data.data(), stride, probe_transform<T>, &node, count, distance, nullptr, exponent,
                             &marker),
                  PELX_STATUS_OK);
        EXPECT_EQ(probe.calls, count);
        EXPECT_TRUE(probe.in_equals_out);
        EXPECT_EQ(blocks_of(probe, 2 * n * sizeof(T)), expected_blocks(count, exponent));
        if (count > 0) {
          EXPECT_EQ(probe.argument, &marker);
        }
        expect(data, stride, distance, source);
        // Out of place, to a layout with the other stride; the input stays.
        const int64_t out_stride = stride == 1 ? 3 : 1, out_distance = n * out_stride + 1;
        std::vector<C> out(static_cast<size_t>(out_distance * (count + 1)), C(T(-5)));
        const std::vector<C> blank = out;
        probe = Probe{};
        data = source;
        EXPECT_EQ(p.batch_oop(data.data(), stride, out.data(), out_stride, probe_transform<T>, &node, count,
                              distance, out_distance, nullptr, exponent, &marker),
                  PELX_STATUS_OK);
        EXPECT_EQ(probe.calls, count);
        EXPECT_EQ(blocks_of(probe, 2 * n * sizeof(T)), expected_blocks(count, exponent));
        EXPECT_EQ(data, source);
        expect(out, out_stride, out_distance, blank);
      }
    }
  }
  // A failing transform stops the batch and its status comes back: the
  // out-of-place twin keeps the blocks already written.
  const int64_t count = 13, distance = n;
  std::vector<C> source(static_cast<size_t>(n * count));
  for (size_t i = 0; i < source.size(); ++i) source[i] = C(T(i), T(0));
  Probe probe;
  probe.fail_at = 9;  // in the second block of 8
  g_probe = &probe;
  std::vector<C> data = source;
  EXPECT_EQ(p.batch_ip(data.data(), 1, probe_transform<T>, &node, count, distance, nullptr, 3, nullptr),
            PELX_STATUS_INTERNAL);
  EXPECT_EQ(probe.calls, 10);
  std::vector<C> out(source.size(), C(T(-5)));
  probe = Probe{};
  probe.fail_at = 9;
  EXPECT_EQ(p.batch_oop(source.data(), 1, out.data(), 1, probe_transform<T>, &node, count, distance, distance,
                        nullptr, 3, nullptr),
            PELX_STATUS_INTERNAL);
  EXPECT_EQ(probe.calls, 10);
  EXPECT_EQ(out[0], source[n - 1] + C(T(1000)));        // first block written
  EXPECT_EQ(out[8 * n], C(T(-5)));                      // failing block not scattered
  g_probe = nullptr;
}

TEST_P(StandinAtLevel, BlockedBatches) {
  check_batches<double>(GetParam());
  check_batches<float>(GetParam());
}

// ---- small codelets ----

TEST_P(StandinAtLevel, SmallDoubleCodelets) {
  const Level& l = GetParam();
  if (l.small_fwd == nullptr) GTEST_SKIP() << "no small codelets at this level";
  EXPECT_EQ(l.small_fwd[63], nullptr);
  EXPECT_EQ(l.small_bwd[63], nullptr);
  for (int64_t n = 2; n <= 64; ++n) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const DimComputeFn fwd = l.small_fwd[n - 2], bwd = l.small_bwd[n - 2];
    ASSERT_NE(fwd, nullptr);
    ASSERT_NE(bwd, nullptr);
    const auto x = test::convert<std::complex<double>>(test::random_complex(n, 100 + n));
    const auto ref_in = test::convert<cld>(x);
    for (double scale : {1.0, 0.25, 1.0 / 3.0}) {
      for (bool forward : {true, false}) {
        Descriptor node{};
        node.first_length = n;
        // Only the direction's own scale counts.
        node.applied_fwd_scale = forward ? scale : 9.0;
        node.applied_bwd_scale = forward ? 9.0 : scale;
        std::vector<cld> ref(n);
        test::reference_dft_1d(n, ref_in.data(), ref.data(), forward ? -1 : 1);
        for (cld& v : ref) v *= scale;
        std::vector<std::complex<double>> in = x, out(n);
        EXPECT_EQ((forward ? fwd : bwd)(in.data(), out.data(), &node, nullptr), 0);
        EXPECT_TRUE(test::within_bound(out.data(), ref.data(), n, n));
        EXPECT_EQ(in, x);
        EXPECT_EQ((forward ? fwd : bwd)(in.data(), in.data(), &node, nullptr), 0);
        EXPECT_EQ(in, out) << "in place equals out of place";
      }
    }
  }
  // A NaN scale is not 1.0: it is applied.
  Descriptor node{};
  node.first_length = 3;
  node.applied_fwd_scale = std::numeric_limits<double>::quiet_NaN();
  std::complex<double> v[3] = {{1, 0}, {2, 0}, {3, 0}};
  EXPECT_EQ(l.small_fwd[1](v, v, &node, nullptr), 0);
  EXPECT_TRUE(std::isnan(v[0].real()));
}

TEST_P(StandinAtLevel, SmallSingleCodelets) {
  const Level& l = GetParam();
  if (l.n2_fwd == nullptr) GTEST_SKIP() << "no single-precision codelets at this level";
  const struct {
    int64_t n;
    DimComputeFn fwd, bwd;
  } cases[] = {{2, l.n2_fwd, l.n2_bwd}, {4, l.n4_fwd, l.n4_bwd}};
  for (const auto& c : cases) {
    const auto x = test::convert<std::complex<float>>(test::random_complex(c.n, 40 + c.n));
    const auto ref_in = test::convert<cld>(x);
    for (float scale : {1.0f, 0.5f, 0.1f}) {
      for (bool forward : {true, false}) {
        SCOPED_TRACE("n = " + std::to_string(c.n) + " scale " + std::to_string(scale) +
                     (forward ? " forward" : " backward"));
        Descriptor node{};
        node.first_length = c.n;
        node.applied_fwd_scale_f = forward ? scale : 9.0f;
        node.applied_bwd_scale_f = forward ? 9.0f : scale;
        std::vector<cld> ref(c.n);
        test::reference_dft_1d(c.n, ref_in.data(), ref.data(), forward ? -1 : 1);
        for (cld& v : ref) v *= scale;
        std::vector<std::complex<float>> in = x, out(c.n);
        EXPECT_EQ((forward ? c.fwd : c.bwd)(in.data(), out.data(), &node, nullptr), 0);
        EXPECT_TRUE(test::within_bound(out.data(), ref.data(), c.n, c.n));
        EXPECT_EQ(in, x);
        EXPECT_EQ((forward ? c.fwd : c.bwd)(in.data(), in.data(), &node, nullptr), 0);
        EXPECT_EQ(in, out) << "in place equals out of place";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, StandinAtLevel, ::testing::ValuesIn(kLevels), level_param_name);

// ---- memory: a caller's arena, where freed memory stays readable ----

// The level's context built over a caller's buffer: svc_free gives nothing
// back, so a released spec can be looked at, and the arena's limits make
// allocations fail on purpose. The buffer starts 8 bytes past a 64-byte
// boundary, so spec blocks are not 64-aligned and their records lie at the
// next boundary.
class StandinInArena : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
    ASSERT_EQ(*GetParam().context, nullptr) << "the level's context is still built";
    memset(&record_, 0, sizeof record_);
    ServiceContext* slot = nullptr;
    ASSERT_EQ(GetParam().acquire(&slot, kSvcCtxCallerBuffer, arena_ + 8, &record_), kSvcCtxOk);
    acquired_ = true;
  }
  void TearDown() override {
    if (acquired_) GetParam().release();
  }
  alignas(64) unsigned char arena_[1 << 16];
  ServiceContextRecord record_;
  bool acquired_ = false;
};

TEST_P(StandinInArena, ReleaseClearsTheKindAndAllocationFailuresAreReported) {
  const Level& l = GetParam();
  // The general arena is full: the init fails with -9 and writes no spec.
  void* spec = nullptr;
  record_.general.offset = INT32_MAX - 64;
  EXPECT_EQ(l.s.complex.init(&spec, 20, POW2_INIT_SCALE_NONE, 0), PRIM_NO_MEMORY);
  EXPECT_EQ(spec, nullptr);
  record_.general.offset = 0;

  ASSERT_EQ(l.s.complex.init(&spec, 20, POW2_INIT_SCALE_NONE, 0), PRIM_OK);
  EXPECT_NE(reinterpret_cast<uintptr_t>(spec) % 64, 0u);
  const int32_t* words = record_words(spec);
  EXPECT_EQ(words[1], 20);
  const int32_t kind = words[0];

  // The scratch arena has no buffer: an in-place execute of a length above
  // 16 without the caller's work cannot take its own (-9), with it succeeds.
  std::vector<std::complex<float>> data(20, {1.0f, 0.0f});
  EXPECT_EQ(l.s.c_fwd(data.data(), data.data(), spec, nullptr), PRIM_NO_MEMORY);
  int32_t size = 0;
  ASSERT_EQ(l.s.complex.size(spec, &size), PRIM_OK);
  std::vector<float> work(size / sizeof(float) + 1);
  EXPECT_EQ(l.s.c_fwd(data.data(), data.data(), spec, work.data()), PRIM_OK);
  EXPECT_EQ(data[0], std::complex<float>(20.0f, 0.0f));
  // ... and the blocked batch cannot take its block buffer (status 1).
  std::vector<std::complex<double>> batch_data(20, {1.0, 0.0});
  Descriptor node{};
  node.first_length = 4;
  Probe probe;
  g_probe = &probe;
  EXPECT_EQ(l.d.batch_ip(batch_data.data(), 1, probe_transform<double>, &node, 2, 4, nullptr, 2, nullptr),
            PELX_STATUS_NO_MEMORY);
  EXPECT_EQ(probe.calls, 0);
  g_probe = nullptr;

  // Release: the kind word is cleared, so a second release is refused.
  EXPECT_EQ(l.s.complex.release(spec), PRIM_OK);
  EXPECT_EQ(words[0], 0);
  EXPECT_NE(kind, 0);
  EXPECT_EQ(l.s.complex.release(spec), PRIM_WRONG_KIND);
}

INSTANTIATE_TEST_SUITE_P(Levels, StandinInArena, ::testing::ValuesIn(kLevels), level_param_name);

}  // namespace
}  // namespace pelx
