// White-box tests of the real 2-D stages and of the helpers beneath them: the
// strided real copies, the column passes and the small real codelets. The
// stages run on hand-made two-node chains whose 1-D computes are long-double
// references defined here (with the storage orders and the PERM rule of the
// real 1-D computes), so the stages' own index arithmetic is what is tested.
// Every level's copy runs at every level the host supports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "src/codelets/level_api.h"
#include "src/descriptor/descriptor.h"
#include "src/drivers/level_api.h"
#include "src/level/levels.h"
#include "src/service/service_context.h"
#include "tests/support/error_metric.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;

using StageFn = int32_t (*)(void*, void*, const int64_t*, const int64_t*, const int64_t*, const int64_t*,
                            Descriptor*, void*);
using RowsColsFn = int32_t (*)(void*, void*, const int64_t*, const int64_t*, const int64_t*, const int64_t*,
                               void*, Descriptor*, void*);
using ColpassFn = int32_t (*)(void*, void*, const int64_t*, const int64_t*, const int64_t*, const int64_t*,
                              Descriptor*, DimComputeFn, void*, void*, int64_t, int64_t, int64_t);
template <class T>
using GatherFn = void (*)(int64_t, int64_t, T*, int64_t, const T*, int64_t, int64_t);
template <class T>
using ScatterFn = void (*)(int64_t, int64_t, const T*, int64_t, T*, int64_t, int64_t);
using CodeletFn = DimComputeFn (*)(int64_t, bool);

// One precision's copies at one level.
template <class T>
struct Fns {
  StageFn packed_fwd, packed_bwd, cce_fwd, cce_bwd;
  RowsColsFn rows_cols;
  ColpassFn colpass_packed, colpass_ce;
  GatherFn<T> gather;
  ScatterFn<T> scatter;
  CodeletFn codelet;  // null at the levels without the codelets
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  Fns<double> d;
  Fns<float> s;
};

#define PELX_TEST_FNS(ns, p, T, codelet)                                                               \
  {                                                                                                    \
    ns::drv_exec_2d_packed_fwd_r_##p, ns::drv_exec_2d_packed_bwd_r_##p, ns::drv_exec_2d_cce_fwd_r_##p, \
        ns::drv_exec_2d_cce_bwd_r_##p, ns::drv_exec_2d_r2c_rows_cols_r_##p, ns::md_colpass_packed<T>,  \
        ns::md_colpass_ce<T>, ns::md_gather_strided, ns::md_scatter_strided, codelet                   \
  }
#define PELX_TEST_LEVEL(code, codelet_d, codelet_s)                                              \
  Level {                                                                                        \
    code, &PELX_LEVEL_NAMESPACE(code)::svc_context, PELX_LEVEL_NAMESPACE(code)::svc_ctx_acquire, \
        PELX_LEVEL_NAMESPACE(code)::svc_ctx_release,                                             \
        PELX_TEST_FNS(PELX_LEVEL_NAMESPACE(code), d, double, codelet_d),                         \
        PELX_TEST_FNS(PELX_LEVEL_NAMESPACE(code), s, float, codelet_s)                           \
  }
#define PELX_TEST_SSE_LEVEL(code) \
  PELX_TEST_LEVEL(code, l##code::md_sse_real_codelet<double>, l##code::md_sse_real_codelet<float>)

const Level kLevels[] = {
    PELX_TEST_SSE_LEVEL(0),
    PELX_TEST_SSE_LEVEL(2),
    PELX_TEST_SSE_LEVEL(3),
    PELX_TEST_LEVEL(4, nullptr, nullptr),
    PELX_TEST_LEVEL(5, nullptr, nullptr),
    PELX_TEST_LEVEL(6, nullptr, nullptr),
    PELX_TEST_LEVEL(7, nullptr, nullptr),
};
#undef PELX_TEST_SSE_LEVEL
#undef PELX_TEST_LEVEL
#undef PELX_TEST_FNS

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

template <class T>
const Fns<T>& fns_of(const Level& level) {
  if constexpr (std::is_same_v<T, double>) {
    return level.d;
  } else {
    return level.s;
  }
}

constexpr bool is_even(int64_t n) { return n % 2 == 0; }

// ---- reference 1-D computes ----

// Calls of the reference computes: counted, the work argument recorded, and
// call number `fail_at` (from 0) answers PELX_STATUS_INTERNAL.
struct Calls {
  int64_t count = 0;
  int64_t fail_at = -1;
  bool work_passed = true;
  void* expected_work = nullptr;
};
Calls g_calls;

bool failing_call(void* work) {
  g_calls.work_passed = g_calls.work_passed && work == g_calls.expected_work;
  return g_calls.count++ == g_calls.fail_at;
}

template <class T>
long double scale_of(const Descriptor* node, bool forward) {
  if constexpr (std::is_same_v<T, double>) {
    return forward ? node->applied_fwd_scale : node->applied_bwd_scale;
  } else {
    return forward ? node->applied_fwd_scale_f : node->applied_bwd_scale_f;
  }
}

// The spectrum X of real data of length n in a storage order: CCS (and
// conjugate-even complex, 57) with the zero imaginary parts stored, PACK or
// PERM.
std::vector<long double> packed_order(int32_t format, int64_t n, const cld* X) {
  std::vector<long double> s;
  if (format == PELX_PACKED_CCS || format == PELX_PACKED_FULL) {
    for (int64_t k = 0; k <= n / 2; ++k) {
      s.push_back(X[k].real());
      s.push_back(k == 0 || 2 * k == n ? 0.0L : X[k].imag());
    }
    return s;
  }
  s.push_back(X[0].real());
  if (format == PELX_PACKED_PERM && n > 1 && is_even(n)) s.push_back(X[n / 2].real());
  for (int64_t k = 1; 2 * k < n; ++k) {
    s.push_back(X[k].real());
    s.push_back(X[k].imag());
  }
  if (format == PELX_PACKED_PACK && n > 1 && is_even(n)) s.push_back(X[n / 2].real());
  return s;
}

// The full conjugate-even spectrum from a storage order (only the real parts
// of X0 and, for even n, X(n/2) are read).
std::vector<cld> spectrum_from(int32_t format, int64_t n, const std::vector<long double>& v) {
  std::vector<cld> X(n);
  if (format == PELX_PACKED_CCS || format == PELX_PACKED_FULL) {
    for (int64_t k = 0; k <= n / 2; ++k) X[k] = {v[2 * k], k == 0 || 2 * k == n ? 0.0L : v[2 * k + 1]};
  } else {
    X[0] = v[0];
    const int64_t first = format == PELX_PACKED_PERM && is_even(n) ? 2 : 1;
    if (is_even(n) && n > 1) X[n / 2] = format == PELX_PACKED_PERM ? v[1] : v[n - 1];
    for (int64_t k = 1; 2 * k < n; ++k) X[k] = {v[first + 2 * (k - 1)], v[first + 2 * k - 1]};
  }
  for (int64_t k = 1; 2 * k < n; ++k) X[n - k] = std::conj(X[k]);
  return X;
}

size_t stored_values(int32_t format, int64_t n) {
  return static_cast<size_t>(format == PELX_PACKED_CCS || format == PELX_PACKED_FULL ? 2 * (n / 2) + 2 : n);
}

// Real forward: n reals to the node's storage order, scaled.
template <class T>
int32_t ref_real_fwd(void* in, void* out, Descriptor* node, void* work) {
  if (failing_call(work)) return PELX_STATUS_INTERNAL;
  const int64_t n = node->first_length;
  std::vector<long double> x(static_cast<const T*>(in), static_cast<const T*>(in) + n);
  std::vector<cld> X(n);
  test::reference_real_forward({n}, x.data(), X.data());
  const auto s = packed_order(node->packed_format, n, X.data());
  const long double scale = scale_of<T>(node, true);
  for (size_t i = 0; i < s.size(); ++i) static_cast<T*>(out)[i] = static_cast<T>(s[i] * scale);
  return PELX_STATUS_OK;
}

// Real backward: reads PERM order for two or more dimensions out of place
// with CCS or conjugate-even storage, else the node's order; writes n reals,
// scaled, and 0 after them in place with CCS.
template <class T>
int32_t ref_real_bwd(void* in, void* out, Descriptor* node, void* work) {
  if (failing_call(work)) return PELX_STATUS_INTERNAL;
  const int64_t n = node->first_length;
  int32_t format = node->packed_format;
  if (node->committed_count >= 2 && node->placement == PELX_PLACE_OUTOFPLACE &&
      (format == PELX_PACKED_CCS || format == PELX_PACKED_FULL)) {
    format = PELX_PACKED_PERM;
  }
  const T* s = static_cast<const T*>(in);
  std::vector<long double> v(s, s + stored_values(format, n));
  const auto X = spectrum_from(format, n, v);
  std::vector<cld> y(n);
  test::reference_dft_1d(n, X.data(), y.data(), 1);
  const long double scale = scale_of<T>(node, false);
  T* o = static_cast<T*>(out);
  for (int64_t j = 0; j < n; ++j) o[j] = static_cast<T>(y[j].real() * scale);
  if (format == PELX_PACKED_CCS && node->placement == PELX_PLACE_INPLACE) o[n] = T(0);
  return PELX_STATUS_OK;
}

template <class T, int Sign>
int32_t ref_complex(void* in, void* out, Descriptor* node, void* work) {
  if (failing_call(work)) return PELX_STATUS_INTERNAL;
  const int64_t n = node->first_length;
  const auto* c = static_cast<const std::complex<T>*>(in);
  std::vector<cld> x(c, c + n), y(n);
  test::reference_dft_1d(n, x.data(), y.data(), Sign);
  const long double scale = scale_of<T>(node, Sign < 0);
  for (int64_t i = 0; i < n; ++i) {
    static_cast<std::complex<T>*>(out)[i] = {static_cast<T>(y[i].real() * scale),
                                             static_cast<T>(y[i].imag() * scale)};
  }
  return PELX_STATUS_OK;
}

// The scales of the whole transform, held by one node as the general commit
// places them.
constexpr long double kForwardScale = 0.5L, kBackwardScale = 0.25L;

// A committed two-dimensional chain as the stages see it: rows of length n1
// (the descriptor), columns of length n2 (its chain_next).
struct Chain {
  Descriptor row{}, col{};
  Chain(int64_t n1, int64_t n2, int32_t format, int32_t placement) {
    for (Descriptor* node : {&row, &col}) {
      node->packed_format = format;
      node->placement = placement;
      node->committed_count = 2;
      node->max_length = std::max(n1, n2);
      node->applied_fwd_scale = node->applied_bwd_scale = 1.0;
      node->applied_fwd_scale_f = node->applied_bwd_scale_f = 1.0f;
      node->real_fwd_1d_d = ref_real_fwd<double>;
      node->real_bwd_1d_d = ref_real_bwd<double>;
      node->real_fwd_1d_s = ref_real_fwd<float>;
      node->real_bwd_1d_s = ref_real_bwd<float>;
      node->compute_fwd_1d_d = ref_complex<double, -1>;
      node->compute_bwd_1d_d = ref_complex<double, 1>;
      node->compute_fwd_1d_s = ref_complex<float, -1>;
      node->compute_bwd_1d_s = ref_complex<float, 1>;
    }
    row.first_length = n1;
    col.first_length = n2;
    row.chain_next = &col;
    // The node of the smallest length above 1 (the first among equals, the
    // first when none exceeds 1).
    Descriptor* holder = n2 > 1 && (n1 <= 1 || n2 < n1) ? &col : &row;
    holder->applied_fwd_scale = static_cast<double>(kForwardScale);
    holder->applied_bwd_scale = static_cast<double>(kBackwardScale);
    holder->applied_fwd_scale_f = static_cast<float>(kForwardScale);
    holder->applied_bwd_scale_f = static_cast<float>(kBackwardScale);
  }
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;
};

// Runs with the level's service context acquired (heap mode), the call
// record reset.
class RealStagesAtLevel : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
    ASSERT_EQ(GetParam().acquire(GetParam().context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
    acquired_ = true;
    g_calls = Calls{};
    g_calls.expected_work = &marker_;
  }
  void TearDown() override {
    if (acquired_) GetParam().release();
  }
  bool acquired_ = false;
  int marker_ = 0;  // the work argument handed to the stages
};

std::string level_param_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

// Shapes (N1, N2): single rows and columns, N1 = 2, odd and even lengths,
// and enough complex columns for a full block of 8 and of 16 plus a rest.
const int64_t kShapes[][2] = {{1, 1}, {1, 5}, {1, 6}, {2, 1}, {2, 6},   {3, 4},  {4, 3},  {5, 5},
                              {6, 1}, {7, 1}, {8, 4}, {7, 9}, {12, 10}, {20, 3}, {36, 2}, {35, 4}};

// The full 2-D spectrum X(q, k) at q*n1 + k of real data x(j, p) at j*n1 + p.
std::vector<cld> spectrum_2d(int64_t n1, int64_t n2, const std::vector<long double>& x) {
  std::vector<cld> X(static_cast<size_t>(n1 * n2));
  test::reference_real_forward({n2, n1}, x.data(), X.data());
  return X;
}

template <class T>
void expect_scaled_data(const T* out, int64_t s1, int64_t s2, int64_t n1, int64_t n2,
                        const std::vector<long double>& x) {
  std::vector<T> got;
  std::vector<long double> want;
  for (int64_t j = 0; j < n2; ++j) {
    for (int64_t p = 0; p < n1; ++p) {
      got.push_back(out[p * s1 + j * s2]);
      want.push_back(x[j * n1 + p] * n1 * n2 * kBackwardScale);
    }
  }
  EXPECT_TRUE(test::within_bound(got.data(), want.data(), got.size(), n1 * n2));
}

// ---- packed storage ----

// Positions of a packed format along a row of length n.
struct PackedLayout {
  int64_t slots, pair, nyquist;
};
PackedLayout packed_layout(int32_t format, int64_t n) {
  if (format == PELX_PACKED_CCS) return {n + 2, 2, n};
  if (format == PELX_PACKED_PACK) return {n, 1, n - 1};
  return {n, is_even(n) ? 2 : 1, 1};
}

// One value of the 2-D packed arrangement at (row, position); `zero` marks a
// stored zero (exactly 0), `unread` a value the out-of-place backward stage
// must not read.
struct Entry {
  int64_t row, pos;
  long double value;
  bool zero;
};

std::vector<Entry> packed_entries(int32_t format, int64_t n1, int64_t n2, const std::vector<cld>& X) {
  const bool ccs = format == PELX_PACKED_CCS;
  const PackedLayout l = packed_layout(format, n1);
  std::vector<Entry> e;
  // A real vector's order of length n down (or along) a line; the slot after
  // an odd-length CCS result is stored as 0.
  auto line = [&](int64_t n, const std::vector<cld>& v, auto&& place) {
    const auto s = packed_order(format, n, v.data());
    for (int64_t i = 0; i < static_cast<int64_t>(s.size()); ++i) {
      place(i, s[i], ccs && (i == 1 || (is_even(n) && i == n + 1)));
    }
    if (ccs && !is_even(n)) place(n + 1, 0.0L, true);
  };
  if (n2 == 1) {
    line(n1, std::vector<cld>(X.begin(), X.begin() + n1), [&](int64_t i, long double v, bool zero) {
      e.push_back({0, i, v, zero});
    });
    return e;
  }
  for (int64_t q = 0; q < n2; ++q) {
    for (int64_t k = 1; 2 * k < n1; ++k) {
      e.push_back({q, l.pair + 2 * (k - 1), X[q * n1 + k].real(), false});
      e.push_back({q, l.pair + 2 * k - 1, X[q * n1 + k].imag(), false});
    }
    if (ccs) {
      e.push_back({q, 1, 0.0L, true});
      e.push_back({q, n1 + 1, 0.0L, true});
    }
  }
  auto real_column = [&](int64_t pos, int64_t k) {
    std::vector<cld> v(n2);
    for (int64_t q = 0; q < n2; ++q) v[q] = X[q * n1 + k];
    line(n2, v, [&](int64_t i, long double value, bool zero) { e.push_back({i, pos, value, zero}); });
  };
  real_column(0, 0);
  if (is_even(n1)) real_column(l.nyquist, n1 / 2);
  return e;
}

int64_t packed_rows(int32_t format, int64_t n2) { return format == PELX_PACKED_CCS && n2 > 1 ? n2 + 2 : n2; }

struct Strides {
  int64_t is1, is2, os1, os2;
};

// Strides of one side: unit inner stride with padded rows, and strided.
std::vector<std::pair<int64_t, int64_t>> side_strides(int64_t span) {
  return {{1, span}, {1, span + 3}, {2, 2 * span + 1}, {3, 3 * span}};
}

template <class T>
void check_packed(const Level& level, int32_t format, bool in_place) {
  const Fns<T>& f = fns_of<T>(level);
  const int32_t placement = in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE;
  const T nan = std::numeric_limits<T>::quiet_NaN();
  void* work = g_calls.expected_work;
  for (const auto& shape : kShapes) {
    const int64_t n1 = shape[0], n2 = shape[1];
    const PackedLayout l = packed_layout(format, n1);
    const int64_t rows = packed_rows(format, n2);
    const auto in_sides = side_strides(l.slots);
    for (size_t a = 0; a < in_sides.size(); ++a) {
      // Out of place, the output side takes another entry of the list.
      const auto [is1, is2] = in_sides[a];
      const auto [os1, os2] = in_place ? in_sides[a] : in_sides[(a + 1) % in_sides.size()];
      SCOPED_TRACE("N1 " + std::to_string(n1) + " N2 " + std::to_string(n2) + " format " +
                   std::to_string(format) + (in_place ? " in place" : " out of place") + " strides " +
                   std::to_string(is1) + "/" + std::to_string(is2) + " " + std::to_string(os1) + "/" +
                   std::to_string(os2));
      Chain chain(n1, n2, format, placement);
      const auto x = test::convert<long double>(test::convert<T>(test::random_real(n1 * n2, 5 + n1 * n2)));
      const auto X = spectrum_2d(n1, n2, x);
      const auto entries = packed_entries(format, n1, n2, X);
      const size_t in_size = static_cast<size_t>(rows * is2 + l.slots * is1);
      const size_t out_size = static_cast<size_t>(rows * os2 + l.slots * os1);

      // Forward: real data in, the packed arrangement out.
      std::vector<T> in(in_size, T(-7)), out(out_size, T(-7));
      for (int64_t j = 0; j < n2; ++j) {
        for (int64_t p = 0; p < n1; ++p) in[p * is1 + j * is2] = static_cast<T>(x[j * n1 + p]);
      }
      T* dst = in_place ? in.data() : out.data();
      ASSERT_EQ((in_place ? f.packed_fwd(in.data(), in.data(), &is1, &is2, &is1, &is2, &chain.row, work)
                          : f.packed_fwd(in.data(), out.data(), &is1, &is2, &os1, &os2, &chain.row, work)),
                PELX_STATUS_OK);
      const int64_t s1 = in_place ? is1 : os1, s2 = in_place ? is2 : os2;
      std::vector<T> got;
      std::vector<long double> want;
      for (const Entry& e : entries) {
        const T v = dst[e.pos * s1 + e.row * s2];
        if (e.zero) {
          EXPECT_EQ(v, T(0)) << "row " << e.row << " position " << e.pos;
        } else {
          got.push_back(v);
          want.push_back(e.value * kForwardScale);
        }
      }
      EXPECT_TRUE(test::within_bound(got.data(), want.data(), got.size(), n1 * n2));

      // Backward: the arrangement in (every other value NaN), real data out.
      std::vector<T> spectrum(in_size, nan);
      for (const Entry& e : entries) spectrum[e.pos * is1 + e.row * is2] = static_cast<T>(e.value);
      if (format == PELX_PACKED_CCS && !in_place) {
        // Never read out of place: the stored zeros, down the real columns
        // (rows 1 and N2+1) and along the rows (positions 1 and N1+1).
        for (const Entry& e : entries) {
          const bool real_column = n2 > 1 && (e.pos == 0 || (is_even(n1) && e.pos == l.nyquist));
          const bool unread = real_column ? (e.row == 1 || e.row == n2 + 1) : (e.pos == 1 || e.pos == n1 + 1);
          if (unread) spectrum[e.pos * is1 + e.row * is2] = nan;
        }
      }
      const std::vector<T> spectrum_before = spectrum;
      std::vector<T> back(out_size, T(-7));
      if (in_place) {
        ASSERT_EQ(f.packed_bwd(spectrum.data(), spectrum.data(), &is1, &is2, &is1, &is2, &chain.row, work),
                  PELX_STATUS_OK);
        expect_scaled_data(spectrum.data(), is1, is2, n1, n2, x);
      } else {
        ASSERT_EQ(f.packed_bwd(spectrum.data(), back.data(), &is1, &is2, &os1, &os2, &chain.row, work),
                  PELX_STATUS_OK);
        expect_scaled_data(back.data(), os1, os2, n1, n2, x);
        EXPECT_EQ(memcmp(spectrum.data(), spectrum_before.data(), spectrum.size() * sizeof(T)), 0)
            << "the input is left unchanged";
        // An out-of-place descriptor given one array for both sides: the
        // placement, not the pointers, decides the route, so the rows still
        // reach the row compute in the order it reads.
        std::vector<T> one = spectrum_before;
        ASSERT_EQ(f.packed_bwd(one.data(), one.data(), &is1, &is2, &is1, &is2, &chain.row, work),
                  PELX_STATUS_OK);
        expect_scaled_data(one.data(), is1, is2, n1, n2, x);
      }
    }
  }
  EXPECT_TRUE(g_calls.work_passed) << "every 1-D compute gets the caller's work argument";
}

TEST_P(RealStagesAtLevel, PackedStagesMatchTheReference) {
  for (int32_t format : {PELX_PACKED_CCS, PELX_PACKED_PACK, PELX_PACKED_PERM}) {
    for (bool in_place : {false, true}) {
      check_packed<double>(GetParam(), format, in_place);
      check_packed<float>(GetParam(), format, in_place);
    }
  }
}

// ---- conjugate-even complex storage ----

// Complex element (q, k) of the complex side lies at 2*(q*s2 + k*s1) reals.
struct CceCase {
  int64_t real_s1, real_s2, cplx_s1, cplx_s2;
  int64_t real_base, cplx_base;  // offsets into one array (in place) or into each side's own
};

std::vector<CceCase> cce_cases(int64_t n1, bool in_place) {
  const int64_t h1 = n1 / 2 + 1;
  if (!in_place) {
    return {{1, n1, 1, h1, 0, 0},
            {2, 2 * n1 + 1, 3, 3 * h1 + 1, 0, 0},
            {1, n1 + 2, 2, 2 * h1, 0, 0},
            {3, 3 * n1, 1, h1 + 1, 0, 0}};
  }
  // One array: real rows 2*c2 reals apart, complex rows c2 apart.
  return {{1, 2 * h1, 1, h1, 0, 0},
          {2, 2 * n1, 1, n1, 0, 0},              // strided real rows
          {1, 4 * h1, 2, 2 * h1, 0, 0},          // strided complex rows
          {-1, 2 * h1, 1, h1, n1 - 1, n1 - 1}};  // real rows run backwards
}

template <class T>
void check_cce(const Level& level, bool in_place) {
  using C = std::complex<T>;
  const Fns<T>& f = fns_of<T>(level);
  const int32_t placement = in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE;
  const T nan = std::numeric_limits<T>::quiet_NaN();
  void* work = g_calls.expected_work;
  for (const auto& shape : kShapes) {
    const int64_t n1 = shape[0], n2 = shape[1], h = n1 / 2;
    for (const CceCase& c : cce_cases(n1, in_place)) {
      SCOPED_TRACE("N1 " + std::to_string(n1) + " N2 " + std::to_string(n2) +
                   (in_place ? " in place" : " out of place") + " real strides " + std::to_string(c.real_s1) +
                   "/" + std::to_string(c.real_s2) + " complex strides " + std::to_string(c.cplx_s1) + "/" +
                   std::to_string(c.cplx_s2));
      Chain chain(n1, n2, PELX_PACKED_FULL, placement);
      const auto x = test::convert<long double>(test::convert<T>(test::random_real(n1 * n2, 9 + n1 * n2)));
      const auto X = spectrum_2d(n1, n2, x);
      const size_t real_size = static_cast<size_t>(c.real_base + n2 * c.real_s2 + n1 * std::abs(c.real_s1));
      const size_t cplx_size = static_cast<size_t>(c.cplx_base + 2 * (n2 * c.cplx_s2 + (h + 1) * c.cplx_s1));
      const size_t one = std::max(real_size, cplx_size);
      std::vector<T> real_side(in_place ? one : real_size, T(-7)), cplx_side(in_place ? 0 : cplx_size, T(-7));
      T* real_base = real_side.data() + c.real_base;
      T* cplx_base = (in_place ? real_side.data() : cplx_side.data()) + c.cplx_base;
      auto real_at = [&](int64_t j, int64_t p) -> T& { return real_base[j * c.real_s2 + p * c.real_s1]; };
      auto cplx_re = [&](int64_t q, int64_t k) -> T& {
        return cplx_base[2 * (q * c.cplx_s2 + k * c.cplx_s1)];
      };

      // Forward (not with a backward real row).
      if (c.real_s1 > 0) {
        for (int64_t j = 0; j < n2; ++j) {
          for (int64_t p = 0; p < n1; ++p) real_at(j, p) = static_cast<T>(x[j * n1 + p]);
        }
        ASSERT_EQ(
            f.cce_fwd(real_base, cplx_base, &c.real_s1, &c.real_s2, &c.cplx_s1, &c.cplx_s2, &chain.row, work),
            PELX_STATUS_OK);
        std::vector<C> got;
        std::vector<cld> want;
        for (int64_t q = 0; q < n2; ++q) {
          for (int64_t k = 0; k <= h; ++k) {
            got.push_back({cplx_re(q, k), (&cplx_re(q, k))[1]});
            want.push_back(X[q * n1 + k] * kForwardScale);
          }
        }
        EXPECT_TRUE(test::within_bound(got.data(), want.data(), got.size(), n1 * n2));
      }

      // Backward: the stored half in, with NaN in every value the stage
      // must not read: the imaginary parts of X(0,0), X(N2/2,0) (even N2),
      // X(0,H) (even N1) and X(N2/2,H), and rows N2/2+1 .. N2-1 of column 0
      // and of the Nyquist column.
      std::fill(real_side.begin(), real_side.end(), nan);
      std::fill(cplx_side.begin(), cplx_side.end(), nan);
      for (int64_t q = 0; q < n2; ++q) {
        for (int64_t k = 0; k <= h; ++k) {
          const bool real_column = k == 0 || (is_even(n1) && k == h);
          if (real_column && q > n2 / 2) continue;
          cplx_re(q, k) = static_cast<T>(X[q * n1 + k].real());
          const bool real_value = real_column && (q == 0 || (is_even(n2) && 2 * q == n2));
          if (!real_value) (&cplx_re(q, k))[1] = static_cast<T>(X[q * n1 + k].imag());
        }
      }
      const std::vector<T> input_before = in_place ? real_side : cplx_side;
      ASSERT_EQ(
          f.cce_bwd(cplx_base, real_base, &c.cplx_s1, &c.cplx_s2, &c.real_s1, &c.real_s2, &chain.row, work),
          PELX_STATUS_OK);
      expect_scaled_data(real_base, c.real_s1, c.real_s2, n1, n2, x);
      if (!in_place) {
        EXPECT_EQ(memcmp(cplx_side.data(), input_before.data(), cplx_side.size() * sizeof(T)), 0)
            << "the input is left unchanged";
      }
    }
  }
  EXPECT_TRUE(g_calls.work_passed) << "every 1-D compute gets the caller's work argument";
}

TEST_P(RealStagesAtLevel, ConjugateEvenStagesMatchTheReference) {
  for (bool in_place : {false, true}) {
    check_cce<double>(GetParam(), in_place);
    check_cce<float>(GetParam(), in_place);
  }
}

// Rows then columns through a caller's row buffer, to separate arrays and
// to an output that overlaps the input (the in-place layout).
template <class T>
void check_rows_cols(const Level& level) {
  using C = std::complex<T>;
  const Fns<T>& f = fns_of<T>(level);
  void* work = g_calls.expected_work;
  for (const auto& shape : kShapes) {
    const int64_t n1 = shape[0], n2 = shape[1], h1 = n1 / 2 + 1;
    for (bool overlap : {false, true}) {
      for (int64_t is1 : {1, 2}) {
        SCOPED_TRACE("N1 " + std::to_string(n1) + " N2 " + std::to_string(n2) + " input stride " +
                     std::to_string(is1) + (overlap ? " overlapping" : " separate"));
        Chain chain(n1, n2, PELX_PACKED_FULL, PELX_PLACE_INPLACE);
        // Complex rows c2 apart, real rows 2*c2 apart when they overlap.
        const int64_t c2 = is1 * h1 + 1, os1 = overlap ? 1 : 2;
        const int64_t is2 = overlap ? 2 * c2 : is1 * n1 + 1, os2 = overlap ? c2 : os1 * h1 + 3;
        chain.row.first_out_stride = os1;
        chain.col.first_out_stride = os2;
        const auto x = test::convert<long double>(test::convert<T>(test::random_real(n1 * n2, 21 + n1)));
        const auto X = spectrum_2d(n1, n2, x);
        std::vector<T> in(static_cast<size_t>(n2 * std::max(is2, 2 * os2) + 2 * is1 * n1 + 2 * os1 * h1),
                          T(-7));
        std::vector<T> separate(overlap ? 0 : in.size(), T(-7));
        for (int64_t j = 0; j < n2; ++j) {
          for (int64_t p = 0; p < n1; ++p) in[p * is1 + j * is2] = static_cast<T>(x[j * n1 + p]);
        }
        std::vector<T> rows(static_cast<size_t>(2 * n2 * h1));
        T* out = overlap ? in.data() : separate.data();
        const int64_t unused = -1;
        ASSERT_EQ(f.rows_cols(in.data(), out, &is1, &is2, &chain.row.first_out_stride, &unused, rows.data(),
                              &chain.row, work),
                  PELX_STATUS_OK);
        std::vector<C> got;
        std::vector<cld> want;
        for (int64_t q = 0; q < n2; ++q) {
          for (int64_t k = 0; k < h1; ++k) {
            const T* v = out + 2 * (k * os1 + q * os2);
            got.push_back({v[0], v[1]});
            want.push_back(X[q * n1 + k] * kForwardScale);
          }
        }
        EXPECT_TRUE(test::within_bound(got.data(), want.data(), got.size(), n1 * n2));
      }
    }
  }
  EXPECT_TRUE(g_calls.work_passed);
}

TEST_P(RealStagesAtLevel, RowsThenColumnsMatchesTheReference) {
  check_rows_cols<double>(GetParam());
  check_rows_cols<float>(GetParam());
}

// A failing 1-D compute ends a stage with its status at once.
template <class T>
void check_failures(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  const int64_t n1 = 6, n2 = 5, is1 = 1, is2 = 8, os1 = 1, os2 = 8;
  std::vector<T> a(256, T(1)), b(256, T(1)), rows(2 * n2 * (n1 / 2 + 1));
  struct Case {
    const char* name;
    int32_t format;
    int64_t fail_at;
  } cases[] = {{"packed forward", PELX_PACKED_PERM, 1}, {"packed backward", PELX_PACKED_PERM, 0},
               {"packed backward", PELX_PACKED_CCS, 3}, {"cce forward", PELX_PACKED_FULL, 2},
               {"cce backward", PELX_PACKED_FULL, 1},   {"rows then columns", PELX_PACKED_FULL, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(c.format));
    Chain chain(n1, n2, c.format, PELX_PLACE_OUTOFPLACE);
    g_calls.count = 0;
    g_calls.fail_at = c.fail_at;
    const std::string name = c.name;
    int32_t status;
    if (name == "packed forward") {
      status = f.packed_fwd(a.data(), b.data(), &is1, &is2, &os1, &os2, &chain.row, g_calls.expected_work);
    } else if (name == "packed backward") {
      status = f.packed_bwd(a.data(), b.data(), &is1, &is2, &os1, &os2, &chain.row, g_calls.expected_work);
    } else if (name == "cce forward") {
      status = f.cce_fwd(a.data(), b.data(), &is1, &is2, &os1, &os2, &chain.row, g_calls.expected_work);
    } else if (name == "cce backward") {
      status = f.cce_bwd(a.data(), b.data(), &is1, &is2, &os1, &os2, &chain.row, g_calls.expected_work);
    } else {
      status = f.rows_cols(a.data(), b.data(), &is1, &is2, &os1, &os2, rows.data(), &chain.row,
                           g_calls.expected_work);
    }
    EXPECT_EQ(status, PELX_STATUS_INTERNAL);
    EXPECT_EQ(g_calls.count, c.fail_at + 1) << "no 1-D compute runs after the failing one";
  }
  g_calls.fail_at = -1;
}

TEST_P(RealStagesAtLevel, FailingComputeEndsTheStage) {
  check_failures<double>(GetParam());
  check_failures<float>(GetParam());
}

// ---- column passes ----

// A recognisable column transform: adds 1000 to the real and 2000 to the
// imaginary part of every value and reverses the column, in place; records
// where each column lay.
std::vector<uintptr_t> g_columns;
template <class T>
int32_t probe_column(void* in, void* out, Descriptor* node, void* work) {
  if (failing_call(work)) return PELX_STATUS_INTERNAL;
  EXPECT_EQ(in, out);
  g_columns.push_back(reinterpret_cast<uintptr_t>(in));
  auto* v = static_cast<std::complex<T>*>(in);
  const int64_t n = node->first_length;
  std::reverse(v, v + n);
  for (int64_t i = 0; i < n; ++i) v[i] += std::complex<T>(T(1000), T(2000));
  return PELX_STATUS_OK;
}

// Block widths of a pass, from where its columns lay in the buffer.
std::vector<int64_t> widths_of(const std::vector<uintptr_t>& columns, const void* buffer,
                               size_t column_bytes) {
  std::vector<int64_t> widths;
  for (uintptr_t c : columns) {
    const uintptr_t index = (c - reinterpret_cast<uintptr_t>(buffer)) / column_bytes;
    EXPECT_EQ(c, reinterpret_cast<uintptr_t>(buffer) + index * column_bytes);
    if (index == 0) widths.push_back(0);
    EXPECT_EQ(static_cast<int64_t>(index), widths.back());
    ++widths.back();
  }
  return widths;
}

template <class T>
void check_colpass_packed(const Level& level) {
  using C = std::complex<T>;
  const Fns<T>& f = fns_of<T>(level);
  const int64_t block = std::is_same_v<T, double> ? 8 : 16;
  const int64_t n2 = 5;
  Descriptor node{}, column{};
  node.chain_next = &column;
  column.first_length = n2;
  std::vector<C> buffer(static_cast<size_t>(block * n2));
  for (int64_t m : {int64_t{0}, int64_t{1}, block + 3}) {
    for (int64_t s1 : {1, 2}) {
      for (bool same : {false, true}) {
        SCOPED_TRACE("m " + std::to_string(m) + " inner stride " + std::to_string(s1) +
                     (same ? " in place" : ""));
        const int64_t fi = 2, fo = same ? 2 : 1;
        const int64_t is1 = s1, is2 = s1 * (fi + 2 * m) + 1, os1 = same ? s1 : 1,
                      os2 = same ? is2 : fo + 2 * m;
        std::vector<T> in(static_cast<size_t>(n2 * is2 + 1));
        for (size_t i = 0; i < in.size(); ++i) in[i] = T(static_cast<int>(i));
        const std::vector<T> source = in;
        std::vector<T> separate(static_cast<size_t>(n2 * os2 + 1), T(-5));
        std::vector<T>& out = same ? in : separate;
        std::vector<T> want = out;
        for (int64_t k = 0; k < m; ++k) {
          for (int64_t j = 0; j < n2; ++j) {
            const int64_t from = (fi + 2 * k) * is1 + (n2 - 1 - j) * is2;
            want[(fo + 2 * k) * os1 + j * os2] = source[from] + T(1000);
            want[(fo + 2 * k + 1) * os1 + j * os2] = source[from + is1] + T(2000);
          }
        }
        g_columns.clear();
        g_calls.count = 0;
        EXPECT_EQ(f.colpass_packed(in.data(), out.data(), &is1, &is2, &os1, &os2, &node, probe_column<T>,
                                   buffer.data(), g_calls.expected_work, fi, fo, m),
                  PELX_STATUS_OK);
        EXPECT_EQ(out, want);
        std::vector<int64_t> expected_widths;
        if (s1 == 1) {
          for (int64_t left = m; left > 0; left -= std::min(left, block))
            expected_widths.push_back(std::min(left, block));
        } else {
          expected_widths.assign(static_cast<size_t>(m), 1);
        }
        EXPECT_EQ(widths_of(g_columns, buffer.data(), n2 * sizeof(C)), expected_widths);
      }
    }
  }
  // A failing column ends the pass; its block is not written.
  const int64_t m = block + 2, one = 1, s2 = 2 * m + 2;
  std::vector<T> in(static_cast<size_t>(n2 * s2), T(1)), out(in.size(), T(-5));
  g_calls.count = 0;
  g_calls.fail_at = block + 1;
  EXPECT_EQ(f.colpass_packed(in.data(), out.data(), &one, &s2, &one, &s2, &node, probe_column<T>,
                             buffer.data(), g_calls.expected_work, 0, 0, m),
            PELX_STATUS_INTERNAL);
  EXPECT_EQ(g_calls.count, block + 2);
  EXPECT_NE(out[0], T(-5));
  EXPECT_EQ(out[2 * block], T(-5));
  g_calls.fail_at = -1;
}

template <class T>
void check_colpass_ce(const Level& level) {
  using C = std::complex<T>;
  const Fns<T>& f = fns_of<T>(level);
  const int64_t block = std::is_same_v<T, double> ? 8 : 16;
  const int64_t n2 = 4, a = 1;
  Descriptor node{}, column{};
  node.chain_next = &column;
  column.first_length = n2;
  std::vector<C> buffer(static_cast<size_t>(block * n2));
  for (int32_t placement : {PELX_PLACE_OUTOFPLACE, PELX_PLACE_INPLACE}) {
    node.placement = placement;
    const bool in_place = placement == PELX_PLACE_INPLACE;
    for (int64_t count : {int64_t{0}, int64_t{1}, block + 3}) {
      for (int64_t s1 : {1, 2}) {
        SCOPED_TRACE("count " + std::to_string(count) + " inner stride " + std::to_string(s1) +
                     (in_place ? " in place" : " out of place"));
        node.first_length = 2 * (a + count) + 1;  // room for the columns
        const int64_t b = in_place ? 4 : 1;       // position factors apart from the stages' 2 and 1
        const int64_t is1 = s1, is2 = s1 * (a + count) + 1;
        const int64_t os1 = s1, os2 = s1 * (4 * (a + count) + 4) + 1;
        std::vector<T> in(static_cast<size_t>(2 * n2 * is2 + 2));
        for (size_t i = 0; i < in.size(); ++i) in[i] = T(static_cast<int>(i));
        std::vector<T> out(static_cast<size_t>(n2 * os2 + 2), T(-5));
        std::vector<T> want = out;
        for (int64_t i = 0; i < count; ++i) {
          for (int64_t r = 0; r < n2; ++r) {
            const T* from = in.data() + 2 * ((n2 - 1 - r) * is2 + (a + i) * is1);
            const int64_t re = r * os2 + (in_place ? b * (i + 1) * os1 : (b + 2 * i) * os1);
            want[re] = from[0] + T(1000);
            want[re + (in_place ? 1 : os1)] = from[1] + T(2000);
          }
        }
        g_columns.clear();
        g_calls.count = 0;
        EXPECT_EQ(f.colpass_ce(in.data(), out.data(), &is1, &is2, &os1, &os2, &node, probe_column<T>,
                               buffer.data(), g_calls.expected_work, a, b, count),
                  PELX_STATUS_OK);
        EXPECT_EQ(out, want);
        // Blocks of `block`, then halving blocks; one at a time otherwise.
        std::vector<int64_t> expected_widths;
        for (int64_t left = count, w = s1 == 1 ? block : 1; left > 0;) {
          while (w > left) w /= 2;
          expected_widths.push_back(w);
          left -= w;
        }
        EXPECT_EQ(widths_of(g_columns, buffer.data(), n2 * sizeof(C)), expected_widths);
      }
    }
  }
  // Rows of fewer than 3 values have no complex column: nothing is called.
  node.first_length = 2;
  g_calls.count = 0;
  const int64_t one = 1;
  std::vector<T> data(64, T(3));
  EXPECT_EQ(f.colpass_ce(data.data(), data.data(), &one, &one, &one, &one, &node, probe_column<T>,
                         buffer.data(), nullptr, 1, 2, 4),
            PELX_STATUS_OK);
  EXPECT_EQ(g_calls.count, 0);
}

TEST_P(RealStagesAtLevel, ColumnPasses) {
  g_calls.expected_work = nullptr;
  check_colpass_packed<double>(GetParam());
  check_colpass_packed<float>(GetParam());
  check_colpass_ce<double>(GetParam());
  check_colpass_ce<float>(GetParam());
}

// ---- strided real copies ----

template <class T>
void check_strided_copies(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  // Three vectors of 4 reals, stride -2 from the end of each 10-real vector.
  std::vector<T> source(30);
  for (size_t i = 0; i < source.size(); ++i) source[i] = T(static_cast<int>(i));
  std::vector<T> buffer(15, T(-1));
  f.gather(4, 3, buffer.data(), 5, source.data() + 9, -2, 10);
  for (int64_t v = 0; v < 3; ++v) {
    for (int64_t i = 0; i < 4; ++i) EXPECT_EQ(buffer[v * 5 + i], source[9 + v * 10 - 2 * i]);
    EXPECT_EQ(buffer[v * 5 + 4], T(-1));
  }
  std::vector<T> back(30, T(-1));
  f.scatter(4, 3, buffer.data(), 5, back.data() + 9, -2, 10);
  for (size_t i = 0; i < back.size(); ++i) {
    const int64_t in_vector = static_cast<int64_t>(i % 10);
    const bool written = in_vector % 2 == 1 && in_vector >= 3;
    EXPECT_EQ(back[i], written ? source[i] : T(-1)) << i;
  }
  // No vector: nothing copied.
  f.gather(4, 0, buffer.data(), 5, source.data(), 1, 4);
  f.scatter(4, 0, buffer.data(), 5, back.data(), 1, 4);
  EXPECT_EQ(buffer[0], source[9]);
  EXPECT_EQ(back[0], T(-1));
}

TEST_P(RealStagesAtLevel, StridedRealCopies) {
  check_strided_copies<double>(GetParam());
  check_strided_copies<float>(GetParam());
}

// ---- small real codelets (SSE levels) ----

template <class T>
void check_codelets(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  for (int64_t n : {0, 1, 3, 6, 128}) {
    EXPECT_EQ(f.codelet(n, true), nullptr) << n;
    EXPECT_EQ(f.codelet(n, false), nullptr) << n;
  }
  for (int64_t n = 2; n <= 64; n *= 2) {
    const DimComputeFn fwd = f.codelet(n, true), bwd = f.codelet(n, false);
    ASSERT_NE(fwd, nullptr);
    ASSERT_NE(bwd, nullptr);
    const auto x = test::convert<T>(test::random_real(n, 60 + n));
    const auto ref_x = test::convert<long double>(x);
    std::vector<cld> X(n);
    test::reference_real_forward({n}, ref_x.data(), X.data());
    for (int32_t format : {PELX_PACKED_CCS, PELX_PACKED_PACK, PELX_PACKED_PERM, PELX_PACKED_FULL}) {
      for (long double scale : {1.0L, 0.25L}) {
        SCOPED_TRACE("n " + std::to_string(n) + " format " + std::to_string(format) + " scale " +
                     std::to_string(static_cast<double>(scale)));
        Descriptor node{};
        node.first_length = n;
        node.packed_format = format;
        // Only the direction's own scale counts.
        node.applied_fwd_scale = node.applied_bwd_scale = static_cast<double>(scale);
        node.applied_fwd_scale_f = node.applied_bwd_scale_f = static_cast<float>(scale);
        const size_t values = stored_values(format, n);
        auto expected = packed_order(format, n, X.data());
        ASSERT_EQ(expected.size(), values);
        // Forward, out of place and in place.
        std::vector<T> in = x, out(values + 1, T(-7));
        in.resize(values, T(-7));
        EXPECT_EQ(fwd(in.data(), out.data(), &node, nullptr), 0);
        std::vector<long double> want(values);
        for (size_t i = 0; i < values; ++i) want[i] = expected[i] * scale;
        EXPECT_TRUE(test::within_bound(out.data(), want.data(), values, n));
        EXPECT_EQ(out[values], T(-7)) << "nothing written past the stored values";
        if (values == static_cast<size_t>(n + 2)) {
          EXPECT_EQ(out[1], T(0));
          EXPECT_EQ(out[n + 1], T(0));
        }
        EXPECT_EQ(fwd(in.data(), in.data(), &node, nullptr), 0);
        EXPECT_EQ(0, memcmp(in.data(), out.data(), values * sizeof(T))) << "in place equals out of place";
        // Backward from the node's format, and from PERM with the flag set.
        for (int32_t flag : {0, 1}) {
          node.real_codelet_flag = flag;
          const int32_t read = flag == 1 ? PELX_PACKED_PERM : format;
          const auto s = packed_order(read, n, X.data());
          std::vector<T> spectrum(s.size());
          for (size_t i = 0; i < s.size(); ++i) spectrum[i] = static_cast<T>(s[i]);
          if (read == PELX_PACKED_CCS || read == PELX_PACKED_FULL) {  // the zero imaginary parts are not read
            spectrum[1] = spectrum[n + 1] = std::numeric_limits<T>::quiet_NaN();
          }
          std::vector<T> back(n + 1, T(-7));
          EXPECT_EQ(bwd(spectrum.data(), back.data(), &node, nullptr), 0);
          std::vector<long double> want_back(n);
          for (int64_t j = 0; j < n; ++j) want_back[j] = ref_x[j] * n * scale;
          EXPECT_TRUE(test::within_bound(back.data(), want_back.data(), n, n)) << "flag " << flag;
          EXPECT_EQ(back[n], T(-7));
          EXPECT_EQ(bwd(spectrum.data(), spectrum.data(), &node, nullptr), 0);
          EXPECT_EQ(0, memcmp(spectrum.data(), back.data(), n * sizeof(T))) << "in place equals out of place";
        }
      }
    }
  }
}

// The levels that have real codelets.
class RealCodeletsAtLevel : public RealStagesAtLevel {};

TEST_P(RealCodeletsAtLevel, SmallRealCodelets) {
  check_codelets<double>(GetParam());
  check_codelets<float>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Levels, RealStagesAtLevel, ::testing::ValuesIn(kLevels), level_param_name);
INSTANTIATE_TEST_SUITE_P(
    Levels, RealCodeletsAtLevel,
    ::testing::ValuesIn(test::levels_where(kLevels, [](const Level& l) { return l.d.codelet != nullptr; })),
    level_param_name);

}  // namespace
}  // namespace pelx
