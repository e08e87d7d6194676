// White-box tests of the real 2-D stages and of the helpers beneath them: the
// strided real copies, the column passes and the small real codelets. The
// stages run on hand-made two-node chains whose 1-D computes are long-double
// references defined here (with the storage orders and the PERM rule of the
// real 1-D computes), so the stages' own index arithmetic is what is tested.
// Every level's copy runs at every level the host supports.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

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
template <class T>
using ColpassFn = int32_t (*)(const T*, T*, const int64_t*, const int64_t*, const int64_t*, const int64_t*,
                              Descriptor*, DimComputeFn, T*, void*, int64_t, int64_t, int64_t);
template <class T>
using GatherFn = void (*)(int64_t, int64_t, T*, int64_t, const T*, int64_t, int64_t);
template <class T>
using ScatterFn = void (*)(int64_t, int64_t, const T*, int64_t, T*, int64_t, int64_t);
using CodeletFn = DimComputeFn (*)(int64_t, bool);
template <class T>
using BlockGatherFn = void (*)(const T*, const int64_t*, const int64_t*, T*);
template <class T>
using BlockScatterFn = void (*)(T*, const int64_t*, const int64_t*, const T*);
template <class T>
using CopyComplexFn = void (*)(const int64_t*, const T*, const int64_t*, T*, const int64_t*);
template <class T>
using ColumnGatherFn = void (*)(const T*, int64_t, int64_t, int64_t, T*);

// One precision's copies at one level.
template <class T>
struct Fns {
  StageFn packed_fwd, packed_bwd, cce_fwd, cce_bwd;
  RowsColsFn rows_cols;
  ColpassFn<T> colpass_packed, colpass_ce;
  GatherFn<T> gather;
  ScatterFn<T> scatter;
  CodeletFn codelet;  // null at the levels without the codelets
  // The column passes' block kernels of widths 1, 2, ... (8 double, 16
  // float), the complex strided copy, the strided path's column gather and
  // its choice of vector gathers.
  std::vector<BlockGatherFn<T>> block_gathers;
  std::vector<BlockScatterFn<T>> block_scatters;
  CopyComplexFn<T> copy_complex;
  ColumnGatherFn<T> column_gather;
  bool (*gathers_fit)(int64_t, int64_t, int64_t);
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  Fns<double> d;
  Fns<float> s;
};

#define PELX_TEST_W8(ns, kind, T)                                                            \
  ns::md_colpass_##kind<T, 1>, ns::md_colpass_##kind<T, 2>, ns::md_colpass_##kind<T, 3>,     \
      ns::md_colpass_##kind<T, 4>, ns::md_colpass_##kind<T, 5>, ns::md_colpass_##kind<T, 6>, \
      ns::md_colpass_##kind<T, 7>, ns::md_colpass_##kind<T, 8>
#define PELX_TEST_W16(ns, kind, T)                                                              \
  PELX_TEST_W8(ns, kind, T), ns::md_colpass_##kind<T, 9>, ns::md_colpass_##kind<T, 10>,         \
      ns::md_colpass_##kind<T, 11>, ns::md_colpass_##kind<T, 12>, ns::md_colpass_##kind<T, 13>, \
      ns::md_colpass_##kind<T, 14>, ns::md_colpass_##kind<T, 15>, ns::md_colpass_##kind<T, 16>
#define PELX_TEST_FNS(ns, p, T, codelet, widths)                                                       \
  {                                                                                                    \
    ns::drv_exec_2d_packed_fwd_r_##p, ns::drv_exec_2d_packed_bwd_r_##p, ns::drv_exec_2d_cce_fwd_r_##p, \
        ns::drv_exec_2d_cce_bwd_r_##p, ns::drv_exec_2d_r2c_rows_cols_r_##p, ns::md_colpass_packed_##p, \
        ns::md_colpass_ce_##p, ns::md_gather_strided, ns::md_scatter_strided, codelet,                 \
        {PELX_TEST_##widths(ns, gather, T)}, {PELX_TEST_##widths(ns, scatter, T)},                     \
        ns::md_copy_complex_strided_##p, ns::md_colpass_column_gather<T>, ns::md_colpass_gathers_fit   \
  }
#define PELX_TEST_LEVEL(code, codelet_d, codelet_s)                                              \
  Level {                                                                                        \
    code, &PELX_LEVEL_NAMESPACE(code)::svc_context, PELX_LEVEL_NAMESPACE(code)::svc_ctx_acquire, \
        PELX_LEVEL_NAMESPACE(code)::svc_ctx_release,                                             \
        PELX_TEST_FNS(PELX_LEVEL_NAMESPACE(code), d, double, codelet_d, W8),                     \
        PELX_TEST_FNS(PELX_LEVEL_NAMESPACE(code), s, float, codelet_s, W16)                      \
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
#undef PELX_TEST_W16
#undef PELX_TEST_W8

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
        node.first_length = 2 * m + 1;  // m pairs
        EXPECT_EQ(f.colpass_packed(in.data(), out.data(), &is1, &is2, &os1, &os2, &node, probe_column<T>,
                                   reinterpret_cast<T*>(buffer.data()), g_calls.expected_work, fi, fo, m),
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
  node.first_length = 2 * m + 1;
  EXPECT_EQ(f.colpass_packed(in.data(), out.data(), &one, &s2, &one, &s2, &node, probe_column<T>,
                             reinterpret_cast<T*>(buffer.data()), g_calls.expected_work, 0, 0, m),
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
        // In place the stages pass b * os1 = 2 (complex element i + 1 of a
        // row), the one product that both paths place alike.
        const int64_t b = in_place ? 2 / s1 : 1;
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
                               reinterpret_cast<T*>(buffer.data()), g_calls.expected_work, a, b, count),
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
                         reinterpret_cast<T*>(buffer.data()), nullptr, 1, 2, 4),
            PELX_STATUS_OK);
  EXPECT_EQ(g_calls.count, 0);
}

// ---- column passes against a plain transposition ----

// One side of a pass: `rows` rows of `span` positions, element stride es,
// rows `pitch` apart upwards or downwards (row 0 highest), inside an array
// with spare values before and after. Positions count the side's units
// (reals, or complex values on the input of the conjugate-even pass).
struct Side {
  int64_t es, rs, base;
  size_t size;
  int64_t at(int64_t row, int64_t pos) const { return base + pos * es + row * rs; }
};
Side make_side(int64_t rows, int64_t span, int64_t es, bool down, int64_t pad) {
  const int64_t margin = 3, pitch = es * span + pad;
  return {es, down ? -pitch : pitch, margin + (down ? (rows - 1) * pitch : 0),
          static_cast<size_t>(2 * margin + rows * pitch)};
}

// Integer values, distinct by position and exact in both precisions.
template <class T>
std::vector<T> numbered(size_t size, int start) {
  std::vector<T> v(size);
  for (size_t i = 0; i < v.size(); ++i) v[i] = T(start + static_cast<int>(i));
  return v;
}

// The pairs of one column read at `re(r)` and `im(r)`, transformed as
// probe_column does (reversed, 1000 and 2000 added) and stored through
// `store(r, re, im)`.
template <class T, class Read, class Store>
void probe_reference(int64_t m, Read read, Store store) {
  std::vector<std::pair<T, T>> v(static_cast<size_t>(m));
  for (int64_t r = 0; r < m; ++r) v[r] = read(r);
  for (int64_t r = 0; r < m; ++r) store(r, v[m - 1 - r].first + T(1000), v[m - 1 - r].second + T(2000));
}

// Row lengths, pair counts and rows of the pass tables.
const int64_t kPassCounts[] = {0, 1, 8, 9, 13, 15, 16, 17, 20, 21, 31, 35};
const int64_t kPassRows[] = {2, 3, 5, 8, 17};
// Element strides (input, output) and row directions (input down, output
// down).
const int64_t kPassElementStrides[][2] = {{1, 1}, {1, 2}, {2, 1}};
const bool kPassDirections[][2] = {{false, false}, {true, false}, {false, true}};

// The packed pass: pair p of the input at positions in_first + 2p, + 1 of
// every row, to out_first + 2p, + 1 of the output. The formats' first
// columns, forward and backward: CCS 2, PACK 1, PERM 2 for even and 1 for
// odd rows; backward CCS out of place reads at 2 and writes PERM (1 for odd
// rows).
struct PackedPassCase {
  const char* name;
  bool odd;
  int64_t in_first, out_first;
};
const PackedPassCase kPackedPassCases[] = {
    {"CCS", false, 2, 2},       {"CCS odd", true, 2, 2},  {"PACK", false, 1, 1},
    {"PERM even", false, 2, 2}, {"PERM odd", true, 1, 1}, {"CCS backward out of place, odd n", true, 2, 1}};

template <class T>
void check_packed_pass_table(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  const int64_t block = std::is_same_v<T, double> ? 8 : 16;
  Descriptor node{}, column{};
  node.chain_next = &column;
  for (const PackedPassCase& c : kPackedPassCases) {
    for (int64_t count : kPassCounts) {
      node.first_length = 2 * count + (c.odd ? 1 : 2);
      const int64_t span = std::max(c.in_first, c.out_first) + 2 * count + 2;
      for (int64_t m : kPassRows) {
        column.first_length = m;
        std::vector<T> buffer(static_cast<size_t>(2 * block * m));
        for (const auto& es : kPassElementStrides) {
          for (const auto& down : kPassDirections) {
            SCOPED_TRACE(std::string(c.name) + " count " + std::to_string(count) + " m " + std::to_string(m) +
                         " element strides " + std::to_string(es[0]) + "/" + std::to_string(es[1]) +
                         (down[0] ? " input rows down" : "") + (down[1] ? " output rows down" : ""));
            // Rows m and m + 1 (the CCS real columns' last values) are there
            // and must stay untouched, as must every position but the pairs.
            const Side si = make_side(m + 2, span, es[0], down[0], 3);
            const Side so = make_side(m + 2, span, es[1], down[1], 1);
            const std::vector<T> in = numbered<T>(si.size, 1);
            std::vector<T> out = numbered<T>(so.size, 100000);
            std::vector<T> want = out;
            for (int64_t p = 0; p < count; ++p) {
              probe_reference<T>(
                  m,
                  [&](int64_t r) {
                    return std::pair{in[si.at(r, c.in_first + 2 * p)], in[si.at(r, c.in_first + 2 * p + 1)]};
                  },
                  [&](int64_t r, T re, T im) {
                    want[so.at(r, c.out_first + 2 * p)] = re;
                    want[so.at(r, c.out_first + 2 * p + 1)] = im;
                  });
            }
            g_calls.count = 0;
            ASSERT_EQ(f.colpass_packed(in.data() + si.base, out.data() + so.base, &si.es, &si.rs, &so.es,
                                       &so.rs, &node, probe_column<T>, buffer.data(), nullptr, c.in_first,
                                       c.out_first, count),
                      PELX_STATUS_OK);
            EXPECT_EQ(out, want);
            EXPECT_EQ(g_calls.count, count);
            // In place (the forward case): the same values where the input
            // lay, given the output's first column.
            if (es[0] == es[1] && c.in_first == c.out_first) {
              std::vector<T> one = in, separate = in;
              ASSERT_EQ(f.colpass_packed(one.data() + si.base, one.data() + si.base, &si.es, &si.rs, &si.es,
                                         &si.rs, &node, probe_column<T>, buffer.data(), nullptr, c.in_first,
                                         c.in_first, count),
                        PELX_STATUS_OK);
              ASSERT_EQ(f.colpass_packed(in.data() + si.base, separate.data() + si.base, &si.es, &si.rs,
                                         &si.es, &si.rs, &node, probe_column<T>, buffer.data(), nullptr,
                                         c.in_first, c.in_first, count),
                        PELX_STATUS_OK);
              EXPECT_EQ(one, separate) << "in place equals out of place";
            }
          }
        }
      }
    }
  }
}

// The conjugate-even pass: input column first + i (complex values) to the
// output's real positions, by the formulas of the unit path, and of the
// strided path out of place and in place.
struct CePassCase {
  const char* name;
  int32_t placement;
  bool odd;
  int64_t lead_times_es;  // lead * out_es in place (2), 0: lead 2 for even, 1 for odd n
};
const CePassCase kCePassCases[] = {{"out of place, even n", PELX_PLACE_OUTOFPLACE, false, 0},
                                   {"out of place, odd n", PELX_PLACE_OUTOFPLACE, true, 0},
                                   {"in place, even n", PELX_PLACE_INPLACE, false, 2},
                                   {"in place, odd n", PELX_PLACE_INPLACE, true, 2}};

template <class T>
void check_ce_pass_table(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  const int64_t block = std::is_same_v<T, double> ? 8 : 16;
  const int64_t first = 1;
  Descriptor node{}, column{};
  node.chain_next = &column;
  for (const CePassCase& c : kCePassCases) {
    node.placement = c.placement;
    for (int64_t count : kPassCounts) {
      node.first_length = 2 * count + (c.odd ? 1 : 2);
      for (int64_t m : kPassRows) {
        column.first_length = m;
        std::vector<T> buffer(static_cast<size_t>(2 * block * m));
        for (const auto& es : kPassElementStrides) {
          const int64_t lead = c.lead_times_es != 0 ? c.lead_times_es / es[1] : (c.odd ? 1 : 2);
          const bool unit = es[0] == 1 && es[1] == 1;
          const bool in_place = c.placement == PELX_PLACE_INPLACE;
          // Output real positions of column i: real part, imaginary part.
          auto re_pos = [&](int64_t i) {
            return unit ? lead + 2 * i : in_place ? (i + 1) * lead * es[1] : (lead + 2 * i) * es[1];
          };
          auto im_pos = [&](int64_t i) {
            return unit ? re_pos(i) + 1 : in_place ? re_pos(i) + 1 : re_pos(i) + es[1];
          };
          const int64_t out_span = re_pos(count) + 2 * es[1] + 2;
          for (const auto& down : kPassDirections) {
            // shift 1: the input one real off (a complex single 4 bytes off
            // an 8-byte boundary, a complex double 8 bytes off 16).
            for (int64_t shift : {0, 1}) {
              SCOPED_TRACE(std::string(c.name) + " count " + std::to_string(count) + " m " +
                           std::to_string(m) + " element strides " + std::to_string(es[0]) + "/" +
                           std::to_string(es[1]) + (down[0] ? " input rows down" : "") +
                           (down[1] ? " output rows down" : "") + " shift " + std::to_string(shift));
              const Side si = make_side(m + 2, first + count + 2, es[0], down[0], 1);
              const Side so = make_side(m + 2, out_span, 1, down[1], 3);
              const std::vector<T> in = numbered<T>(2 * si.size + 1, 1);
              std::vector<T> out = numbered<T>(so.size, 100000);
              std::vector<T> want = out;
              const T* from = in.data() + shift;
              for (int64_t i = 0; i < count; ++i) {
                probe_reference<T>(
                    m,
                    [&](int64_t r) {
                      const T* v = from + 2 * si.at(r, first + i);
                      return std::pair{v[0], v[1]};
                    },
                    [&](int64_t r, T re, T im) {
                      want[so.base + r * so.rs + re_pos(i)] = re;
                      want[so.base + r * so.rs + im_pos(i)] = im;
                    });
              }
              g_calls.count = 0;
              const int64_t in_es = es[0], out_es = es[1];
              ASSERT_EQ(
                  f.colpass_ce(from + 2 * si.base, out.data() + so.base, &in_es, &si.rs, &out_es, &so.rs,
                               &node, probe_column<T>, buffer.data(), nullptr, first, lead, count),
                  PELX_STATUS_OK);
              EXPECT_EQ(out, want);
              EXPECT_EQ(g_calls.count, node.first_length > 2 ? count : 0);
            }
          }
        }
      }
    }
  }
}

// In place the conjugate-even pass writes column k over complex element k of
// its own input rows (lead * out_es = 2, real rows twice the complex rows):
// the same values as into a copy.
template <class T>
void check_ce_pass_in_place(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  const int64_t block = std::is_same_v<T, double> ? 8 : 16;
  Descriptor node{}, column{};
  node.chain_next = &column;
  node.placement = PELX_PLACE_INPLACE;
  for (int64_t count : {int64_t{3}, 2 * block + 7}) {
    for (int64_t m : {int64_t{5}, int64_t{8}}) {
      for (bool down : {false, true}) {
        for (int64_t out_es : {1, 2}) {
          SCOPED_TRACE("count " + std::to_string(count) + " m " + std::to_string(m) +
                       " output element stride " + std::to_string(out_es) + (down ? " rows down" : ""));
          node.first_length = 2 * count + 2;
          column.first_length = m;
          std::vector<T> buffer(static_cast<size_t>(2 * block * m));
          const Side si = make_side(m, count + 3, 1, down, 2);
          const int64_t in_es = 1, out_rs = 2 * si.rs, lead = 2 / out_es;
          const std::vector<T> source = numbered<T>(2 * si.size, 1);
          std::vector<T> one = source, separate = source;
          ASSERT_EQ(f.colpass_ce(one.data() + 2 * si.base, one.data() + 2 * si.base, &in_es, &si.rs, &out_es,
                                 &out_rs, &node, probe_column<T>, buffer.data(), nullptr, 1, lead, count),
                    PELX_STATUS_OK);
          ASSERT_EQ(
              f.colpass_ce(source.data() + 2 * si.base, separate.data() + 2 * si.base, &in_es, &si.rs,
                           &out_es, &out_rs, &node, probe_column<T>, buffer.data(), nullptr, 1, lead, count),
              PELX_STATUS_OK);
          EXPECT_EQ(one, separate);
        }
      }
    }
  }
}

// A compute that fails in the middle of a block: its status comes back, no
// compute runs after it, the blocks before are written and the failing one
// and the rest are not.
template <class T>
void check_pass_failures(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  const int64_t block = std::is_same_v<T, double> ? 8 : 16;
  const int64_t m = 5, count = 2 * block + 5;
  Descriptor node{}, column{};
  node.chain_next = &column;
  node.first_length = 2 * count + 1;
  node.placement = PELX_PLACE_OUTOFPLACE;
  column.first_length = m;
  std::vector<T> buffer(static_cast<size_t>(2 * block * m));
  for (int64_t es : {1, 2}) {
    // Unit strides: the third vector of the second block; strided: column 5.
    const int64_t fail_at = es == 1 ? block + 2 : 5, written = es == 1 ? block : 5;
    for (bool ce : {false, true}) {
      SCOPED_TRACE(std::string(ce ? "conjugate-even" : "packed") + " pass, element stride " +
                   std::to_string(es));
      const Side si = make_side(m, 2 * count + 4, es, false, 1);
      const Side so = make_side(m, 2 * count + 4, es, false, 2);
      const std::vector<T> in = numbered<T>(2 * si.size, 1);
      std::vector<T> out = numbered<T>(so.size, 100000), want = out;
      for (int64_t p = 0; p < written; ++p) {
        probe_reference<T>(
            m,
            [&](int64_t r) {
              const T* v = ce ? in.data() + 2 * si.at(r, 1 + p) : in.data() + si.at(r, 2 + 2 * p);
              return std::pair{v[0], v[ce ? 1 : es]};
            },
            [&](int64_t r, T re, T im) {
              want[so.at(r, 1 + 2 * p)] = re;
              want[so.at(r, 2 + 2 * p)] = im;
            });
      }
      g_calls.count = 0;
      g_calls.fail_at = fail_at;
      const int32_t status =
          ce ? f.colpass_ce(in.data() + 2 * si.base, out.data() + so.base, &si.es, &si.rs, &so.es, &so.rs,
                            &node, probe_column<T>, buffer.data(), nullptr, 1, 1, count)
             : f.colpass_packed(in.data() + si.base, out.data() + so.base, &si.es, &si.rs, &so.es, &so.rs,
                                &node, probe_column<T>, buffer.data(), nullptr, 2, 1, count);
      g_calls.fail_at = -1;
      EXPECT_EQ(status, PELX_STATUS_INTERNAL);
      EXPECT_EQ(g_calls.count, fail_at + 1);
      EXPECT_EQ(out, want);
    }
  }
}

TEST_P(RealStagesAtLevel, ColumnPassesMatchATransposition) {
  g_calls.expected_work = nullptr;
  check_packed_pass_table<double>(GetParam());
  check_packed_pass_table<float>(GetParam());
  check_ce_pass_table<double>(GetParam());
  check_ce_pass_table<float>(GetParam());
  check_ce_pass_in_place<double>(GetParam());
  check_ce_pass_in_place<float>(GetParam());
  check_pass_failures<double>(GetParam());
  check_pass_failures<float>(GetParam());
}

// ---- column pass kernels ----

// Bit patterns a copy must keep: NaNs with payloads (quiet and signalling,
// both signs), -0, subnormals, infinities, then random bits.
template <class T>
std::vector<T> bit_patterns(size_t size, uint64_t seed) {
  using Bits = std::conditional_t<std::is_same_v<T, double>, uint64_t, uint32_t>;
  const Bits specials[] = {
      std::is_same_v<T, double> ? Bits(0x7ff0000000000123ull) : Bits(0x7f800123u),  // signalling NaN
      std::is_same_v<T, double> ? Bits(0xfff8000000000abcull) : Bits(0xffc00abcu),  // quiet NaN, sign set
      std::is_same_v<T, double> ? Bits(0x8000000000000000ull) : Bits(0x80000000u),  // -0
      Bits(1),                                                                      // smallest subnormal
      std::is_same_v<T, double> ? Bits(0xfff0000000000000ull) : Bits(0xff800000u),  // -infinity
  };
  std::vector<T> v(size);
  uint64_t x = seed * 0x9e3779b97f4a7c15ull + 1;
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const Bits b = i % 3 == 0 ? specials[(i / 3) % 5] : static_cast<Bits>(x);
    std::memcpy(&v[i], &b, sizeof(T));
  }
  return v;
}

// Bitwise equality of two arrays of reals.
template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}
template <class T>
void copy_bits(T* to, const T* from) {
  std::memcpy(to, from, sizeof(T));
}

// Every width: a gather fills exactly the w vectors of n pairs of the
// buffer from the block's rows, a scatter into other rows writes exactly the
// block's pairs, and the two together give back every bit of the block.
template <class T>
void check_block_kernels(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  const int64_t margin = 6;
  for (int64_t w = 1; w <= static_cast<int64_t>(f.block_gathers.size()); ++w) {
    for (int64_t n : {0, 1, 2, 3, 4, 5, 7, 9}) {
      for (int64_t stride : {2 * w, 2 * w + 3, -(2 * w + 1)}) {
        SCOPED_TRACE("width " + std::to_string(w) + " rows " + std::to_string(n) + " stride " +
                     std::to_string(stride));
        const int64_t pitch = std::abs(stride);
        const int64_t base = margin + (stride < 0 ? (std::max<int64_t>(n, 1) - 1) * pitch : 0);
        const size_t size = static_cast<size_t>(2 * margin + std::max<int64_t>(n, 1) * pitch + 2 * w);
        const std::vector<T> rows = bit_patterns<T>(size, 1 + w + n);
        std::vector<T> buffer = bit_patterns<T>(static_cast<size_t>(2 * w * n + 2 * margin), 50 + w);
        std::vector<T> want_buffer = buffer;
        for (int64_t j = 0; j < w; ++j) {
          for (int64_t r = 0; r < n; ++r) {
            for (int64_t p = 0; p < 2; ++p)
              copy_bits(&want_buffer[margin + 2 * (j * n + r) + p], &rows[base + r * stride + 2 * j + p]);
          }
        }
        f.block_gathers[w - 1](rows.data() + base, &stride, &n, buffer.data() + margin);
        EXPECT_TRUE(same_bits(buffer, want_buffer)) << "gather";
        std::vector<T> back = bit_patterns<T>(size, 90 + n);
        std::vector<T> want_back = back;
        for (int64_t r = 0; r < n; ++r) {
          for (int64_t q = 0; q < 2 * w; ++q)
            copy_bits(&want_back[base + r * stride + q], &rows[base + r * stride + q]);
        }
        f.block_scatters[w - 1](back.data() + base, &stride, &n, buffer.data() + margin);
        EXPECT_TRUE(same_bits(back, want_back)) << "scatter";
      }
    }
  }
}

// The complex strided copy: element k from k * source stride to
// k * destination stride (complex values, either sign), nothing for a zero
// stride or a count below 1.
template <class T>
void check_copy_complex(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  const int64_t strides[][2] = {{1, 1}, {3, 1}, {-2, 1}, {1, 3}, {1, -2}, {2, 3}, {-3, -2}, {0, 1}, {1, 0}};
  for (int64_t n : {-1, 0, 1, 2, 7, 9}) {
    for (const auto& st : strides) {
      SCOPED_TRACE("n " + std::to_string(n) + " strides " + std::to_string(st[0]) + "/" +
                   std::to_string(st[1]));
      const int64_t margin = 4, span = std::max<int64_t>(n, 1) * 3;
      const size_t size = static_cast<size_t>(2 * (2 * margin + 2 * span));
      const std::vector<T> source = bit_patterns<T>(size, 7 + n);
      std::vector<T> destination = bit_patterns<T>(size, 8 + n), want = destination;
      const int64_t from = 2 * (margin + (st[0] < 0 ? span : 0)), to = 2 * (margin + (st[1] < 0 ? span : 0));
      if (st[0] != 0 && st[1] != 0) {
        for (int64_t k = 0; k < n; ++k) {
          copy_bits(&want[to + 2 * k * st[1]], &source[from + 2 * k * st[0]]);
          copy_bits(&want[to + 2 * k * st[1] + 1], &source[from + 2 * k * st[0] + 1]);
        }
      }
      f.copy_complex(&n, source.data() + from, &st[0], destination.data() + to, &st[1]);
      EXPECT_TRUE(same_bits(destination, want));
    }
  }
}

TEST_P(RealStagesAtLevel, ColumnPassKernelsMoveBits) {
  check_block_kernels<double>(GetParam());
  check_block_kernels<float>(GetParam());
  check_copy_complex<double>(GetParam());
  check_copy_complex<float>(GetParam());
}

// ---- row strides beyond 32-bit indices ----

// The vector gathers of the strided path take 32-bit indices: they serve a
// column only when every index of one step fits.
template <class T>
void check_gathers_fit(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  const int64_t max32 = std::numeric_limits<int32_t>::max(), min32 = std::numeric_limits<int32_t>::min();
  const int64_t max64 = std::numeric_limits<int64_t>::max(), min64 = std::numeric_limits<int64_t>::min();
  struct Case {
    int64_t row_stride, element_stride, rows;
    bool fits;
  } cases[] = {
      {1, 1, 4, true},
      {max32, 0, 2, true},
      {max32, 1, 2, false},  // the imaginary part of row 1 one past
      {min32, 0, 2, true},
      {min32, -1, 2, false},
      {int64_t{1} << 28, 0, 8, true},   // 7 * 2^28 < 2^31
      {int64_t{1} << 28, 0, 9, false},  // 8 * 2^28 = 2^31
      {-(int64_t{1} << 28), 0, 9, true},
      {-(int64_t{1} << 28), -1, 9, false},
      {max64, 0, 1, true},  // one row: no row stride in any index
      {max64, 0, 2, false},
      {min64 / 2, 0, 3, false},  // the product wraps 64 bits
      {1, max32 + 1, 1, false},
      {1, 0, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.gathers_fit(c.row_stride, c.element_stride, c.rows), c.fits)
        << c.row_stride << " " << c.element_stride << " " << c.rows;
  }
}

// Address space reserved without access; only the pages of the values a
// test touches are made readable and writable, so rows gigabytes apart
// cost a few pages of memory.
class SparseRegion {
 public:
  explicit SparseRegion(size_t bytes) : bytes_(bytes) {
    void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
  }
  ~SparseRegion() {
    if (base_ != nullptr) munmap(base_, bytes_);
  }
  SparseRegion(const SparseRegion&) = delete;
  SparseRegion& operator=(const SparseRegion&) = delete;
  char* base() const { return base_; }
  // The pages that hold [p, p + bytes) readable and writable.
  bool open(const void* p, size_t bytes) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(p) / page * page;
    const uintptr_t last = (reinterpret_cast<uintptr_t>(p) + bytes + page - 1) / page * page;
    return mprotect(reinterpret_cast<void*>(first), last - first, PROT_READ | PROT_WRITE) == 0;
  }

 private:
  char* base_ = nullptr;
  size_t bytes_;
};

// Columns whose rows lie 2^28 reals and more apart, upwards and downwards:
// the column gather and the packed pass read the same values as with small
// strides, also where a step of vector gathers would need indices beyond 32
// bits.
template <class T>
void check_huge_row_strides(const Level& level) {
  const Fns<T>& f = fns_of<T>(level);
  const int64_t m = 9;
  Descriptor node{}, column{};
  node.chain_next = &column;
  node.first_length = 3;  // one pair
  column.first_length = m;
  const int64_t strides[] = {int64_t{1} << 28, (int64_t{1} << 30) + 3};
  for (int64_t magnitude : strides) {
    for (int64_t sign : {1, -1}) {
      for (int64_t es : {1, 3}) {
        const int64_t rs = sign * magnitude;
        SCOPED_TRACE("row stride " + std::to_string(rs) + " element stride " + std::to_string(es));
        const size_t bytes = static_cast<size_t>((m - 1) * magnitude + 16) * sizeof(T) + 65536;
        SparseRegion region(bytes);
        ASSERT_NE(region.base(), nullptr) << "address space for the reservation";
        T* row0 = reinterpret_cast<T*>(region.base()) + 8 + (sign < 0 ? (m - 1) * magnitude : 0);
        for (int64_t r = 0; r < m; ++r) {
          T* at = row0 + r * rs;
          ASSERT_TRUE(region.open(at, (es + 1) * sizeof(T)));
          at[0] = T(static_cast<int>(10 * r + 1));
          at[es] = T(static_cast<int>(10 * r + 2));
        }
        std::vector<T> buffer(static_cast<size_t>(2 * m), T(-1));
        f.column_gather(row0, rs, es, m, buffer.data());
        for (int64_t r = 0; r < m; ++r) {
          EXPECT_EQ(buffer[2 * r], T(static_cast<int>(10 * r + 1))) << r;
          EXPECT_EQ(buffer[2 * r + 1], T(static_cast<int>(10 * r + 2))) << r;
        }
        // The pass, strided path (element stride 3 on one side), into a
        // small array.
        const int64_t in_es = 3, out_es = 1, out_rs = 2;
        std::vector<T> out(static_cast<size_t>(2 * m), T(-1)), want(out.size());
        for (int64_t r = 0; r < m; ++r) row0[r * rs + 3] = row0[r * rs + es];
        probe_reference<T>(
            m,
            [&](int64_t r) {
              return std::pair{row0[r * rs], row0[r * rs + 3]};
            },
            [&](int64_t r, T re, T im) {
              want[2 * r] = re;
              want[2 * r + 1] = im;
            });
        std::vector<T> pass_buffer(static_cast<size_t>(2 * 16 * m));
        ASSERT_EQ(f.colpass_packed(row0, out.data(), &in_es, &rs, &out_es, &out_rs, &node, probe_column<T>,
                                   pass_buffer.data(), nullptr, 0, 0, 1),
                  PELX_STATUS_OK);
        EXPECT_EQ(out, want);
      }
    }
  }
}

TEST_P(RealStagesAtLevel, ColumnPassesTakeHugeRowStrides) {
  g_calls.expected_work = nullptr;
  check_gathers_fit<double>(GetParam());
  check_gathers_fit<float>(GetParam());
  check_huge_row_strides<double>(GetParam());
  check_huge_row_strides<float>(GetParam());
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
