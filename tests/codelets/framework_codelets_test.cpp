// White-box tests of the framework codelet tables and of the generated
// codelets of lengths 1 and 2 and split length 4, at every level: every slot
// of every table against the long-double reference DFT, out of place, in
// place and against guard pages; the worked values of the members; bit copies
// of length 1 (signed zeros, NaN payloads, signalling NaNs); and overlapping
// input and output.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "src/codelets/framework/level_api.h"
#include "tests/codelets/framework_networks.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/level_fixture.h"
#include "tests/support/reference_dft.h"

namespace pelx {
namespace {

using test::cld;

template <class T>
using Types = FrameworkCodeletTypes<T>;

// A power-of-two table of any order count, as sub-table pointers.
template <class T>
struct Pow2View {
  int orders;
  const typename Types<T>::CScaled *c_fwd_scaled, *c_bwd_scaled, *r_fwd_scaled, *r_bwd_scaled;
  const typename Types<T>::C *c_fwd, *c_bwd, *r_fwd, *r_bwd;
  const typename Types<T>::SplitScaled *split_fwd_scaled, *split_bwd_scaled;
  const typename Types<T>::Split *split_fwd, *split_bwd;
};
template <class T, int NC>
Pow2View<T> view(const Pow2CodeletTable<T, NC>& t) {
  return {NC,         t.c_fwd_scaled, t.c_bwd_scaled, t.r_fwd_scaled,     t.r_bwd_scaled,     t.c_fwd,
          t.c_bwd,    t.r_fwd,        t.r_bwd,        t.split_fwd_scaled, t.split_bwd_scaled, t.split_fwd,
          t.split_bwd};
}

// The row tables of one precision (none at level 0).
template <class T>
struct Rows {
  const CodeletTable<T>*c2c_fwd, *c2c_bwd, *real_fwd, *real_bwd;
};
// The generated split length-4 members (none at levels 6 and 7).
template <class T>
struct SplitN4 {
  typename Types<T>::Split fwd, bwd;
  typename Types<T>::SplitScaled fwd_scaled, bwd_scaled;
};

// One precision's tables and generated members at one level.
template <class T>
struct Tables {
  const PrimCodeletTable<T>* prim;
  Pow2View<T> pow2;
  Rows<T> rows;
  typename Types<T>::C c_n1, c_n2, r_n1, r_n2;
  typename Types<T>::CScaled c_n1_scaled, c_n2_scaled, r_n1_scaled, r_n2_scaled;
  typename Types<T>::Split split_n1, split_n2;
  typename Types<T>::SplitScaled split_n1_scaled, split_n2_scaled;
  SplitN4<T> n4;
};

struct Level : test::LevelCore {
  Tables<double> d;
  Tables<float> s;
  int (*network_mismatches)(const char** first);
  template <class T>
  const Tables<T>& tables() const {
    if constexpr (sizeof(T) == sizeof(double)) {
      return d;
    } else {
      return s;
    }
  }
};

// "level 5" in test failure messages instead of the object's bytes.
void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

#define PELX_TEST_TABLES(ns, T, p, rows, n4)                                                                 \
  Tables<T> {                                                                                                \
    &ns::prim_codelets_##p, view(ns::pow2_codelets_##p), rows, ns::cdl_fw_c2c_n1_##p, ns::cdl_fw_c2c_n2_##p, \
        ns::cdl_fw_real_n1_##p, ns::cdl_fw_real_n2_##p, ns::cdl_fw_c2c_n1_scaled_##p,                        \
        ns::cdl_fw_c2c_n2_scaled_##p, ns::cdl_fw_real_n1_scaled_##p, ns::cdl_fw_real_n2_scaled_##p,          \
        ns::cdl_fw_split_n1_##p, ns::cdl_fw_split_n2_##p, ns::cdl_fw_split_n1_scaled_##p,                    \
        ns::cdl_fw_split_n2_scaled_##p, n4                                                                   \
  }
#define PELX_TEST_ROWS(ns, T, p)                                                                         \
  (Rows<T>{&ns::codelet_rows_c2c_fwd_##p, &ns::codelet_rows_c2c_bwd_##p, &ns::codelet_rows_real_fwd_##p, \
           &ns::codelet_rows_real_bwd_##p})
#define PELX_TEST_N4(ns, T, p)                                                                              \
  (SplitN4<T>{ns::cdl_fw_split_n4_fwd_##p, ns::cdl_fw_split_n4_bwd_##p, ns::cdl_fw_split_n4_fwd_scaled_##p, \
              ns::cdl_fw_split_n4_bwd_scaled_##p})
#define PELX_TEST_LEVEL(code, rows_d, rows_s, n4_d, n4_s)                                        \
  Level {                                                                                        \
    PELX_TEST_LEVEL_CORE(code), PELX_TEST_TABLES(l##code, double, d, rows_d, n4_d),              \
        PELX_TEST_TABLES(l##code, float, s, rows_s, n4_s), l##code::framework_network_mismatches \
  }
#define PELX_TEST_LEVEL_SSE_AVX(code)                                                          \
  PELX_TEST_LEVEL(code, PELX_TEST_ROWS(l##code, double, d), PELX_TEST_ROWS(l##code, float, s), \
                  PELX_TEST_N4(l##code, double, d), PELX_TEST_N4(l##code, float, s))
#define PELX_TEST_LEVEL_512(code)                                                              \
  PELX_TEST_LEVEL(code, PELX_TEST_ROWS(l##code, double, d), PELX_TEST_ROWS(l##code, float, s), \
                  SplitN4<double>{}, SplitN4<float>{})

const Level kLevels[] = {
    PELX_TEST_LEVEL(0, Rows<double>{}, Rows<float>{}, PELX_TEST_N4(l0, double, d),
                    PELX_TEST_N4(l0, float, s)),
    PELX_TEST_LEVEL_SSE_AVX(2),
    PELX_TEST_LEVEL_SSE_AVX(3),
    PELX_TEST_LEVEL_SSE_AVX(4),
    PELX_TEST_LEVEL_SSE_AVX(5),
    PELX_TEST_LEVEL_512(6),
    PELX_TEST_LEVEL_512(7),
};

enum class Kind { c2c, split, real };

// One call of a member: complex and real members read in[0] and write
// out[0]; split members read in[0], in[1] (re, im) and write out[0], out[1].
template <class T>
using Call = std::function<void(const T* const* in, T* const* out)>;

template <class T>
Call<T> call(typename Types<T>::C f) {
  return [f](const T* const* in, T* const* out) { f(in[0], out[0]); };
}
template <class T>
Call<T> call(typename Types<T>::CScaled f, T scale) {
  return [f, scale](const T* const* in, T* const* out) { f(in[0], out[0], scale); };
}
template <class T>
Call<T> call(typename Types<T>::Split f) {
  return [f](const T* const* in, T* const* out) { f(in[0], in[1], out[0], out[1]); };
}
template <class T>
Call<T> call(typename Types<T>::SplitScaled f, T scale) {
  return [f, scale](const T* const* in, T* const* out) { f(in[0], in[1], out[0], out[1], scale); };
}

int arrays_of(Kind kind) { return kind == Kind::split ? 2 : 1; }
int reals_of(Kind kind, int n) { return kind == Kind::c2c ? 2 * n : n; }

// The reference result of a member, in the member's storage.
std::vector<long double> reference(Kind kind, int n, int sign, long double scale,
                                   const std::vector<std::vector<long double>>& in) {
  std::vector<cld> x(n), y(n);
  if (kind == Kind::real && sign > 0) {
    // Unpack the perm-packed spectrum to the full conjugate-symmetric one.
    x[0] = in[0][0];
    int base = 1;
    if (n % 2 == 0 && n > 1) {
      x[n / 2] = in[0][1];
      base = 2;
    }
    for (int k = 1; 2 * k < n; ++k) {
      x[k] = cld(in[0][base + 2 * (k - 1)], in[0][base + 2 * (k - 1) + 1]);
      x[n - k] = std::conj(x[k]);
    }
  } else {
    for (int j = 0; j < n; ++j) {
      if (kind == Kind::c2c) x[j] = cld(in[0][2 * j], in[0][2 * j + 1]);
      if (kind == Kind::split) x[j] = cld(in[0][j], in[1][j]);
      if (kind == Kind::real) x[j] = in[0][j];
    }
  }
  test::reference_dft_1d(n, x.data(), y.data(), sign);
  std::vector<long double> out;
  if (kind == Kind::c2c) {
    for (const cld& v : y) out.insert(out.end(), {scale * v.real(), scale * v.imag()});
  } else if (kind == Kind::split) {
    for (const cld& v : y) out.push_back(scale * v.real());
    for (const cld& v : y) out.push_back(scale * v.imag());
  } else if (sign > 0) {
    for (const cld& v : y) out.push_back(scale * v.real());
  } else {
    out.push_back(scale * y[0].real());
    if (n % 2 == 0 && n > 1) out.push_back(scale * y[n / 2].real());
    for (int k = 1; 2 * k < n; ++k) out.insert(out.end(), {scale * y[k].real(), scale * y[k].imag()});
  }
  return out;
}

// Runs the member on seeded random data in guarded buffers (the data end at
// a guard page), out of place and in place; checks it against the reference,
// that in place gives the same bits, and that no canary was touched.
template <class T>
void check_member(const Call<T>& f, Kind kind, int n, int sign, T scale, const std::string& what) {
  SCOPED_TRACE(what + " n=" + std::to_string(n));
  const int arrays = arrays_of(kind), reals = reals_of(kind, n);
  std::vector<std::vector<long double>> ref_in(arrays);
  std::vector<test::GuardedBuffer<T>> in, out, inplace;
  for (int a = 0; a < arrays; ++a) {
    const auto x = test::random_real(reals, 1000 * n + 17 * a + (sign > 0));
    in.emplace_back(reals, alignof(T));
    out.emplace_back(reals, alignof(T));
    inplace.emplace_back(reals, alignof(T));
    for (int i = 0; i < reals; ++i) {
      in[a][i] = static_cast<T>(x[i]);
      inplace[a][i] = in[a][i];
      ref_in[a].push_back(in[a][i]);
    }
  }
  const T* ins[2] = {in[0].data(), arrays > 1 ? in[1].data() : nullptr};
  T* outs[2] = {out[0].data(), arrays > 1 ? out[1].data() : nullptr};
  T* same[2] = {inplace[0].data(), arrays > 1 ? inplace[1].data() : nullptr};
  f(ins, outs);
  f(same, same);
  const auto want = reference(kind, n, sign, scale, ref_in);
  std::vector<T> got;
  for (int a = 0; a < arrays; ++a) {
    got.insert(got.end(), out[a].data(), out[a].data() + reals);
    EXPECT_TRUE(in[a].canaries_intact() && out[a].canaries_intact() && inplace[a].canaries_intact());
    EXPECT_EQ(std::memcmp(out[a].data(), inplace[a].data(), reals * sizeof(T)), 0) << "in place differs";
  }
  const bool single = sizeof(T) == sizeof(float);
  EXPECT_LE(test::rel_l2_error(got.data(), want.data(), got.size()), test::error_bound(n, single, 8.0));
}

class FrameworkCodelets : public test::LevelContextTest<Level> {};

template <class T>
void check_prim_table(const PrimCodeletTable<T>& t, T scale) {
  for (int n = 1; n <= 16; ++n) {
    check_member<T>(call<T>(t.c_fwd[n]), Kind::c2c, n, -1, 1, "c2c fwd");
    check_member<T>(call<T>(t.c_bwd[n]), Kind::c2c, n, 1, 1, "c2c bwd");
    check_member<T>(call<T>(t.c_fwd_scaled[n], scale), Kind::c2c, n, -1, scale, "c2c fwd scaled");
    check_member<T>(call<T>(t.c_bwd_scaled[n], scale), Kind::c2c, n, 1, scale, "c2c bwd scaled");
    check_member<T>(call<T>(t.split_fwd[n]), Kind::split, n, -1, 1, "split fwd");
    check_member<T>(call<T>(t.split_bwd[n]), Kind::split, n, 1, 1, "split bwd");
    check_member<T>(call<T>(t.split_fwd_scaled[n], scale), Kind::split, n, -1, scale, "split fwd scaled");
    check_member<T>(call<T>(t.split_bwd_scaled[n], scale), Kind::split, n, 1, scale, "split bwd scaled");
    check_member<T>(call<T>(t.r_fwd[n]), Kind::real, n, -1, 1, "real fwd");
    check_member<T>(call<T>(t.r_bwd[n]), Kind::real, n, 1, 1, "real bwd");
    check_member<T>(call<T>(t.r_fwd_scaled[n], scale), Kind::real, n, -1, scale, "real fwd scaled");
    check_member<T>(call<T>(t.r_bwd_scaled[n], scale), Kind::real, n, 1, scale, "real bwd scaled");
  }
}

template <class T>
void check_pow2_table(const Pow2View<T>& t, T scale) {
  for (int k = 0; k < t.orders; ++k) {
    const int n = 1 << k;
    check_member<T>(call<T>(t.c_fwd[k]), Kind::c2c, n, -1, 1, "pow2 c2c fwd");
    check_member<T>(call<T>(t.c_bwd[k]), Kind::c2c, n, 1, 1, "pow2 c2c bwd");
    check_member<T>(call<T>(t.c_fwd_scaled[k], scale), Kind::c2c, n, -1, scale, "pow2 c2c fwd scaled");
    check_member<T>(call<T>(t.c_bwd_scaled[k], scale), Kind::c2c, n, 1, scale, "pow2 c2c bwd scaled");
    check_member<T>(call<T>(t.split_fwd[k]), Kind::split, n, -1, 1, "pow2 split fwd");
    check_member<T>(call<T>(t.split_bwd[k]), Kind::split, n, 1, 1, "pow2 split bwd");
    check_member<T>(call<T>(t.split_fwd_scaled[k], scale), Kind::split, n, -1, scale,
                    "pow2 split fwd scaled");
    check_member<T>(call<T>(t.split_bwd_scaled[k], scale), Kind::split, n, 1, scale, "pow2 split bwd scaled");
  }
  for (int k = 0; k < 6; ++k) {
    const int n = 1 << k;
    check_member<T>(call<T>(t.r_fwd[k]), Kind::real, n, -1, 1, "pow2 real fwd");
    check_member<T>(call<T>(t.r_bwd[k]), Kind::real, n, 1, 1, "pow2 real bwd");
    check_member<T>(call<T>(t.r_fwd_scaled[k], scale), Kind::real, n, -1, scale, "pow2 real fwd scaled");
    check_member<T>(call<T>(t.r_bwd_scaled[k], scale), Kind::real, n, 1, scale, "pow2 real bwd scaled");
  }
}

template <class T>
void check_rows(const CodeletTable<T>& t, Kind kind, int sign, const char* what) {
  for (int n = 0; n < kCodeletTableSlots; ++n) {
    const bool present = (n >= 1 && n <= 16) || n == 32;
    ASSERT_EQ(t.entry[n] != nullptr, present) << what << " slot " << n;
    if (present) check_member<T>(call<T>(t.entry[n]), kind, n, sign, 1, what);
  }
}

template <class T>
void check_all_tables(const Level& level) {
  const Tables<T>& t = level.tables<T>();
  const T scale = static_cast<T>(0.375);
  check_prim_table<T>(*t.prim, scale);
  check_pow2_table<T>(t.pow2, scale);
  ASSERT_EQ(t.rows.c2c_fwd != nullptr, level.code >= 2) << "row tables exist at levels 2-7";
  if (t.rows.c2c_fwd != nullptr) {
    check_rows<T>(*t.rows.c2c_fwd, Kind::c2c, -1, "rows c2c fwd");
    check_rows<T>(*t.rows.c2c_bwd, Kind::c2c, 1, "rows c2c bwd");
    check_rows<T>(*t.rows.real_fwd, Kind::real, -1, "rows real fwd");
    check_rows<T>(*t.rows.real_bwd, Kind::real, 1, "rows real bwd");
  }
}

TEST_P(FrameworkCodelets, EverySlotOfEveryTableMatchesTheReference) {
  check_all_tables<double>(GetParam());
  check_all_tables<float>(GetParam());
}

// Power-of-two complex and split orders per level and precision.
TEST_P(FrameworkCodelets, PowerOfTwoTablesHaveTheOrdersOfTheLevel) {
  const int code = GetParam().code;
  EXPECT_EQ(GetParam().d.pow2.orders, code <= 3 ? 6 : 7);
  EXPECT_EQ(GetParam().s.pow2.orders, code >= 6 ? 8 : code >= 4 ? 7 : 6);
}

// Lengths 1 and 2 are one plain and one scaled function in both direction
// slots of every table, and the generated members fill them; split length 4
// is the generated member up to AVX2.
template <class T>
void check_slots_hold_generated(const Level& level) {
  const Tables<T>& t = level.tables<T>();
  const PrimCodeletTable<T>& p = *t.prim;
  const Pow2View<T>& q = t.pow2;
  for (int n : {1, 2}) {
    const int k = n - 1;
    const auto c = n == 1 ? t.c_n1 : t.c_n2;
    const auto cs = n == 1 ? t.c_n1_scaled : t.c_n2_scaled;
    const auto r = n == 1 ? t.r_n1 : t.r_n2;
    const auto rs = n == 1 ? t.r_n1_scaled : t.r_n2_scaled;
    const auto sp = n == 1 ? t.split_n1 : t.split_n2;
    const auto sps = n == 1 ? t.split_n1_scaled : t.split_n2_scaled;
    EXPECT_TRUE(p.c_fwd[n] == c && p.c_bwd[n] == c && q.c_fwd[k] == c && q.c_bwd[k] == c);
    EXPECT_TRUE(p.c_fwd_scaled[n] == cs && p.c_bwd_scaled[n] == cs && q.c_fwd_scaled[k] == cs &&
                q.c_bwd_scaled[k] == cs);
    EXPECT_TRUE(p.r_fwd[n] == r && p.r_bwd[n] == r && q.r_fwd[k] == r && q.r_bwd[k] == r);
    EXPECT_TRUE(p.r_fwd_scaled[n] == rs && p.r_bwd_scaled[n] == rs && q.r_fwd_scaled[k] == rs &&
                q.r_bwd_scaled[k] == rs);
    EXPECT_TRUE(p.split_fwd[n] == sp && p.split_bwd[n] == sp && q.split_fwd[k] == sp && q.split_bwd[k] == sp);
    EXPECT_TRUE(p.split_fwd_scaled[n] == sps && p.split_bwd_scaled[n] == sps &&
                q.split_fwd_scaled[k] == sps && q.split_bwd_scaled[k] == sps);
    if (t.rows.c2c_fwd != nullptr) {
      EXPECT_TRUE(t.rows.c2c_fwd->entry[n] == c && t.rows.c2c_bwd->entry[n] == c);
      EXPECT_TRUE(t.rows.real_fwd->entry[n] == r && t.rows.real_bwd->entry[n] == r);
    }
  }
  EXPECT_EQ(t.n4.fwd != nullptr, level.code <= 5);
  if (t.n4.fwd != nullptr) {
    EXPECT_TRUE(p.split_fwd[4] == t.n4.fwd && q.split_fwd[2] == t.n4.fwd);
    EXPECT_TRUE(p.split_bwd[4] == t.n4.bwd && q.split_bwd[2] == t.n4.bwd);
    EXPECT_TRUE(p.split_fwd_scaled[4] == t.n4.fwd_scaled && q.split_fwd_scaled[2] == t.n4.fwd_scaled);
    EXPECT_TRUE(p.split_bwd_scaled[4] == t.n4.bwd_scaled && q.split_bwd_scaled[2] == t.n4.bwd_scaled);
  }
}

TEST_P(FrameworkCodelets, LengthsOneAndTwoAreOneRoutineForBothDirections) {
  check_slots_hold_generated<double>(GetParam());
  check_slots_hold_generated<float>(GetParam());
}

template <class T>
void check_worked_values(const Level& level) {
  const Tables<T>& t = level.tables<T>();
  {  // real (3, 5) -> (8, -2); scaled 0.5 -> (4, -1); twice -> (6, 10)
    T x[2] = {3, 5}, y[2], z[2];
    t.r_n2(x, y);
    EXPECT_EQ(y[0], 8);
    EXPECT_EQ(y[1], -2);
    t.r_n2(y, z);
    EXPECT_EQ(z[0], 6);
    EXPECT_EQ(z[1], 10);
    t.r_n2_scaled(x, y, static_cast<T>(0.5));
    EXPECT_EQ(y[0], 4);
    EXPECT_EQ(y[1], -1);
  }
  {  // complex (1 + 2i, 3 + 4i) -> (4 + 6i, -2 - 2i); (1, i) -> (1 + i, 1 - i)
    T x[4] = {1, 2, 3, 4}, y[4];
    t.c_n2(x, y);
    EXPECT_EQ(std::vector<T>(y, y + 4), (std::vector<T>{4, 6, -2, -2}));
    T u[4] = {1, 0, 0, 1};
    t.c_n2(u, y);
    EXPECT_EQ(std::vector<T>(y, y + 4), (std::vector<T>{1, 1, 1, -1}));
  }
  {  // split length 4: impulses through the table entries of every level
    const PrimCodeletTable<T>& p = *t.prim;
    T re[4] = {0, 1, 0, 0}, im[4] = {0, 0, 0, 0}, ro[4], io[4];
    p.split_fwd[4](re, im, ro, io);
    EXPECT_EQ(std::vector<T>(ro, ro + 4), (std::vector<T>{1, 0, -1, 0}));
    EXPECT_EQ(std::vector<T>(io, io + 4), (std::vector<T>{0, -1, 0, 1}));
    p.split_bwd[4](re, im, ro, io);
    EXPECT_EQ(std::vector<T>(ro, ro + 4), (std::vector<T>{1, 0, -1, 0}));
    EXPECT_EQ(std::vector<T>(io, io + 4), (std::vector<T>{0, 1, 0, -1}));
    T r0[4] = {1, 0, 0, 0};
    p.split_fwd[4](r0, im, ro, io);
    EXPECT_EQ(std::vector<T>(ro, ro + 4), (std::vector<T>{1, 1, 1, 1}));
    EXPECT_EQ(std::vector<T>(io, io + 4), (std::vector<T>{0, 0, 0, 0}));
    // Backward after forward is four times the input; scaled by 0.25 it is
    // the input, exactly for small integers.
    T xr[4] = {1, -2, 3, 5}, xi[4] = {-4, 0, 2, 7}, fr[4], fi[4], br[4], bi[4];
    p.split_fwd[4](xr, xi, fr, fi);
    p.split_bwd[4](fr, fi, br, bi);
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(br[j] == 4 * xr[j] && bi[j] == 4 * xi[j]);
    p.split_bwd_scaled[4](fr, fi, br, bi, static_cast<T>(0.25));
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(br[j] == xr[j] && bi[j] == xi[j]);
  }
}

TEST_P(FrameworkCodelets, WorkedValues) {
  check_worked_values<double>(GetParam());
  check_worked_values<float>(GetParam());
}

template <class T>
T from_bits(uint64_t b) {
  T x;
  if constexpr (sizeof(T) == sizeof(double)) {
    std::memcpy(&x, &b, sizeof x);
  } else {
    const uint32_t v = static_cast<uint32_t>(b);
    std::memcpy(&x, &v, sizeof x);
  }
  return x;
}

// Negative zero, a quiet NaN with a payload, a signalling NaN, an infinity
// and a subnormal, as bit patterns of T.
template <class T>
std::vector<T> special_values() {
  if constexpr (sizeof(T) == sizeof(double)) {
    return {from_bits<T>(0x8000000000000000ull), from_bits<T>(0x7ff8000000012345ull),
            from_bits<T>(0x7ff0000000000abcull), from_bits<T>(0xfff0000000000000ull), from_bits<T>(1)};
  } else {
    return {from_bits<T>(0x80000000u), from_bits<T>(0x7fc01234u), from_bits<T>(0x7f800abcu),
            from_bits<T>(0xff800000u), from_bits<T>(1)};
  }
}

template <class T>
void check_length_one_copies(const Level& level) {
  const Tables<T>& t = level.tables<T>();
  const auto v = special_values<T>();
  for (size_t i = 0; i < v.size(); ++i) {
    for (size_t j = 0; j < v.size(); ++j) {
      SCOPED_TRACE("values " + std::to_string(i) + ", " + std::to_string(j));
      T in[2] = {v[i], v[j]}, out[2] = {1, 1}, re = 1, im = 1;
      t.c_n1(in, out);
      EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
      t.split_n1(&in[0], &in[1], &re, &im);
      EXPECT_EQ(std::memcmp(&re, &in[0], sizeof re), 0);
      EXPECT_EQ(std::memcmp(&im, &in[1], sizeof im), 0);
      t.r_n1(&in[1], &out[0]);
      EXPECT_EQ(std::memcmp(&out[0], &in[1], sizeof(T)), 0);
    }
  }
  // Scaled: each component multiplied once by the scale; 2 doubles it.
  T in[2] = {static_cast<T>(1.5), static_cast<T>(-0.0)}, out[2];
  t.c_n1_scaled(in, out, 2);
  EXPECT_EQ(out[0], 3);
  EXPECT_TRUE(out[1] == 0 && std::signbit(out[1]));
  T r;
  t.r_n1_scaled(&in[0], &r, 2);
  EXPECT_EQ(r, 3);
}

TEST_P(FrameworkCodelets, LengthOneCopiesBits) {
  check_length_one_copies<double>(GetParam());
  check_length_one_copies<float>(GetParam());
}

// Every generated member reads all its inputs before its first store: an
// output shifted against its input by any number of elements gives the
// separate-array result, among them the real length 1 with out = in + 1.
template <class T>
void check_overlaps(const Level& level) {
  const Tables<T>& t = level.tables<T>();
  struct Member {
    const char* name;
    Kind kind;
    int n;
    Call<T> f;
  };
  const T s = static_cast<T>(0.625);
  std::vector<Member> members = {
      {"c2c n1", Kind::c2c, 1, call<T>(t.c_n1)},
      {"c2c n1 scaled", Kind::c2c, 1, call<T>(t.c_n1_scaled, s)},
      {"c2c n2", Kind::c2c, 2, call<T>(t.c_n2)},
      {"c2c n2 scaled", Kind::c2c, 2, call<T>(t.c_n2_scaled, s)},
      {"split n1", Kind::split, 1, call<T>(t.split_n1)},
      {"split n1 scaled", Kind::split, 1, call<T>(t.split_n1_scaled, s)},
      {"split n2", Kind::split, 2, call<T>(t.split_n2)},
      {"split n2 scaled", Kind::split, 2, call<T>(t.split_n2_scaled, s)},
      {"real n1", Kind::real, 1, call<T>(t.r_n1)},
      {"real n1 scaled", Kind::real, 1, call<T>(t.r_n1_scaled, s)},
      {"real n2", Kind::real, 2, call<T>(t.r_n2)},
      {"real n2 scaled", Kind::real, 2, call<T>(t.r_n2_scaled, s)},
  };
  if (t.n4.fwd != nullptr) {
    members.push_back({"split n4 fwd", Kind::split, 4, call<T>(t.n4.fwd)});
    members.push_back({"split n4 bwd", Kind::split, 4, call<T>(t.n4.bwd)});
    members.push_back({"split n4 fwd scaled", Kind::split, 4, call<T>(t.n4.fwd_scaled, s)});
    members.push_back({"split n4 bwd scaled", Kind::split, 4, call<T>(t.n4.bwd_scaled, s)});
  }
  for (const Member& m : members) {
    const int reals = reals_of(m.kind, m.n), arrays = arrays_of(m.kind);
    const auto x = test::random_real(reals * arrays, 77);
    // Separate arrays first.
    std::vector<std::vector<T>> in(arrays), out(arrays, std::vector<T>(reals));
    for (int a = 0; a < arrays; ++a)
      for (int i = 0; i < reals; ++i) in[a].push_back(static_cast<T>(x[a * reals + i]));
    const T* ins[2] = {in[0].data(), arrays > 1 ? in[1].data() : nullptr};
    T* outs[2] = {out[0].data(), arrays > 1 ? out[1].data() : nullptr};
    m.f(ins, outs);
    for (int shift = -reals; shift <= reals; ++shift) {
      SCOPED_TRACE(std::string(m.name) + " shift " + std::to_string(shift));
      std::vector<std::vector<T>> buf(arrays, std::vector<T>(3 * reals + 2, static_cast<T>(99)));
      const T* bi[2];
      T* bo[2];
      for (int a = 0; a < arrays; ++a) {
        T* base = buf[a].data() + reals + 1;
        for (int i = 0; i < reals; ++i) base[i] = in[a][i];
        bi[a] = base;
        bo[a] = base + shift;
      }
      m.f(bi, bo);
      for (int a = 0; a < arrays; ++a) EXPECT_EQ(std::memcmp(bo[a], out[a].data(), reals * sizeof(T)), 0);
    }
  }
}

TEST_P(FrameworkCodelets, AnyOverlapGivesTheSeparateArrayResult) {
  check_overlaps<double>(GetParam());
  check_overlaps<float>(GetParam());
}

// A scaled member called with scale 1 gives its plain member's bits.
template <class T>
void check_unit_scale(const Level& level) {
  const Tables<T>& t = level.tables<T>();
  const auto x = test::random_real(8, 5);
  T in[8], a[8], b[8];
  for (int i = 0; i < 8; ++i) in[i] = static_cast<T>(x[i]);
  t.c_n2(in, a);
  t.c_n2_scaled(in, b, 1);
  EXPECT_EQ(std::memcmp(a, b, 4 * sizeof(T)), 0);
  t.r_n2(in, a);
  t.r_n2_scaled(in, b, 1);
  EXPECT_EQ(std::memcmp(a, b, 2 * sizeof(T)), 0);
  t.split_n2(in, in + 2, a, a + 2);
  t.split_n2_scaled(in, in + 2, b, b + 2, 1);
  EXPECT_EQ(std::memcmp(a, b, 4 * sizeof(T)), 0);
  if (t.n4.fwd != nullptr) {
    t.n4.fwd(in, in + 4, a, a + 4);
    t.n4.fwd_scaled(in, in + 4, b, b + 4, 1);
    EXPECT_EQ(std::memcmp(a, b, 8 * sizeof(T)), 0);
    t.n4.bwd(in, in + 4, a, a + 4);
    t.n4.bwd_scaled(in, in + 4, b, b + 4, 1);
    EXPECT_EQ(std::memcmp(a, b, 8 * sizeof(T)), 0);
  }
}

TEST_P(FrameworkCodelets, UnitScaleGivesThePlainBits) {
  check_unit_scale<double>(GetParam());
  check_unit_scale<float>(GetParam());
}

// Every generated member, in both precisions and in the form of this level,
// gives the bits of its network on fixed inputs (random values, signed
// zeros, overflow, subnormals).
TEST_P(FrameworkCodelets, EveryGeneratedMemberComputesItsNetworkBitForBit) {
  const char* first = "";
  EXPECT_EQ(GetParam().network_mismatches(&first), 0) << "first: " << first;
}

INSTANTIATE_TEST_SUITE_P(Levels, FrameworkCodelets, ::testing::ValuesIn(kLevels),
                         test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
