// Harness shared by the primitive layer's white-box tests: the common head of a level table entry,
// the fixture over a caller's arena, checks of fresh specs (fields, method,
// plan, work size) and of the statuses of failed calls, the reference of a
// random input in both directions and one transform through interleaved or
// split storage.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "src/level/levels.h"
#include "src/primitive/level_api.h"
#include "src/primitive/prim_status.h"
#include "src/primitive/spec_records.h"
#include "src/service/service_context.h"
#include "tests/support/error_metric.h"
#include "tests/support/levels.h"
#include "tests/support/reference_dft.h"

namespace pelx::test {

using InitFn = int32_t (*)(void**, int32_t, int32_t, int32_t);
using SizeFn = int32_t (*)(const void*, int32_t*);
using FreeFn = int32_t (*)(void*);
using ExecFn = int32_t (*)(const void*, void*, const void*, void*);
template <class T>
using SplitFn = int32_t (*)(const T*, const T*, T*, T*, const void*, void*);

// One precision's complex and split front at one level.
template <class T>
struct ComplexFront {
  InitFn init_c, init_split;
  SizeFn size_c, size_split;
  FreeFn free_c, free_split;
  ExecFn c_fwd, c_bwd;
  SplitFn<T> split_fwd, split_bwd;
};

// The braced initialiser of a level's ComplexFront<double> (sfx d) or
// ComplexFront<float> (sfx s).
#define PELX_TEST_COMPLEX_FRONT(code, sfx)                                                                  \
  {                                                                                                         \
    l##code::prim_dft_init_c_##sfx, l##code::prim_dft_init_split_##sfx, l##code::prim_dft_get_size_c_##sfx, \
        l##code::prim_dft_get_size_split_##sfx, l##code::prim_dft_free_c_##sfx,                             \
        l##code::prim_dft_free_split_##sfx, l##code::prim_dft_exec_c_fwd_##sfx,                             \
        l##code::prim_dft_exec_c_bwd_##sfx, l##code::prim_dft_exec_split_fwd_##sfx,                         \
        l##code::prim_dft_exec_split_bwd_##sfx                                                              \
  }

// The head of every level table entry: the level's code and its service
// context (what test::LevelContextTest and LevelArenaTest use).
struct LevelCore {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  bool wide() const { return code >= 6; }  // the two AVX-512 levels
};
#define PELX_TEST_LEVEL_CORE(code) \
  ::pelx::test::LevelCore { code, &l##code::svc_context, l##code::svc_ctx_acquire, l##code::svc_ctx_release }

// "L5": the test name of a level parameter.
template <class Level>
std::string level_param_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

// The level's context built over a caller's buffer (the record zeroed), so
// that a test can move the arena's offset near its 2 GiB limit and make the
// next allocation fail on purpose. The buffer starts kMisalign bytes past a
// 64-byte boundary.
template <class Level, size_t kMisalign = 0>
class LevelArenaTest : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    const Level& level = this->GetParam();
    if (!host_supports_level(level.code)) GTEST_SKIP() << "host cannot run this level";
    ASSERT_EQ(*level.context, nullptr) << "the level's context is still built";
    std::memset(&record_, 0, sizeof record_);
    ServiceContext* slot = nullptr;
    ASSERT_EQ(level.acquire(&slot, kSvcCtxCallerBuffer, arena_ + kMisalign, &record_), kSvcCtxOk);
    acquired_ = true;
  }
  void TearDown() override {
    if (acquired_) this->GetParam().release();
  }
  // With the arena's offset near its limit, an init of n finds no room: no
  // memory, and a null spec. With a spec of n (forward scaled by 1/n) built,
  // each of `own_work` (executes that must take their own work buffer)
  // fails with no memory and leaves the output alone; `with_work` runs on
  // the caller's buffer of the spec's work size (`want_size`, or any size
  // above 0 for -1) and gives out[0] = 1 (n ones summed and scaled by 1/n).
  // The output holds out_count values of `fill`.
  template <class E>
  void expect_allocation_failures(InitFn init, SizeFn size_of, FreeFn free_fn, int32_t n,
                                  std::initializer_list<ExecFn> own_work, ExecFn with_work, size_t out_count,
                                  E fill, int32_t want_size) {
    void* spec = nullptr;
    record_.general.offset = INT32_MAX - 64;
    EXPECT_EQ(init(&spec, n, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_NO_MEMORY);
    EXPECT_EQ(spec, nullptr);

    record_.general.offset = 0;
    ASSERT_EQ(init(&spec, n, POW2_INIT_SCALE_FWD, 0), PRIM_STATUS_OK);
    int32_t size = 0;
    ASSERT_EQ(size_of(spec, &size), PRIM_STATUS_OK);
    if (want_size < 0) {
      ASSERT_GT(size, 0);
    } else {
      ASSERT_EQ(size, want_size);
    }
    std::vector<E> in(static_cast<size_t>(n), E(1)), out(out_count, fill);
    const int32_t saved = record_.general.offset;
    record_.general.offset = INT32_MAX - 64;
    for (ExecFn fn : own_work) {
      EXPECT_EQ(fn(in.data(), out.data(), spec, nullptr), PRIM_STATUS_NO_MEMORY);
      for (const E& v : out) EXPECT_EQ(v, fill);
    }
    std::vector<unsigned char> work(static_cast<size_t>(size));
    EXPECT_EQ(with_work(in.data(), out.data(), spec, work.data()), PRIM_STATUS_OK);
    EXPECT_NEAR(std::real(out[0]), 1.0, 1e-15);
    record_.general.offset = saved;
    EXPECT_EQ(free_fn(spec), PRIM_STATUS_OK);
  }

  alignas(64) unsigned char arena_[(1 << 16) + kMisalign] = {};
  ServiceContextRecord record_;
  bool acquired_ = false;
};

// ---- specs ----

enum class Method { Codelet, Pow2, Plan, Direct, Bluestein };

inline const char* method_name(Method m) {
  switch (m) {
    case Method::Codelet:
      return "codelet";
    case Method::Pow2:
      return "power of two";
    case Method::Plan:
      return "mixed radix";
    case Method::Direct:
      return "direct";
    default:
      return "Bluestein";
  }
}

// The method a spec took (a codelet of n, or of the half length of an even
// real length, leaves every method field empty).
template <class S>
Method method_of(const S* s) {
  if (s->pow2_flag != 0) return Method::Pow2;
  if (s->mr_flag != 0) return Method::Plan;
  if (s->direct_table != nullptr) return Method::Direct;
  if (s->bluestein_spec != nullptr) return Method::Bluestein;
  return Method::Codelet;
}

// The radices of a plan's records R[0] .. R[D+1], stage 0 first.
template <class S>
std::vector<int32_t> stage_radices(const S* s) {
  std::vector<int32_t> r;
  for (int32_t i = 0; i <= s->deepest_stage + 1; ++i) r.push_back(s->stages[i].radix);
  return r;
}

// The fields every fresh spec holds: 64-byte aligned, of its kind, length
// and hint, and of the method `want`. Returns the method it took.
template <class S>
Method expect_spec_fields(const void* spec, int32_t kind, int64_t n, int32_t hint, Method want) {
  const auto* s = static_cast<const S*>(spec);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(spec) % 64, 0u);
  EXPECT_EQ(s->kind, kind);
  EXPECT_EQ(s->length, n);
  EXPECT_EQ(s->hint, hint);
  const Method method = method_of(s);
  EXPECT_EQ(method, want) << method_name(method);
  return method;
}

// The work size the size query gives for a fresh spec of n.
inline void expect_work_size(InitFn init, SizeFn size_of, FreeFn free_fn, int32_t n, int32_t want) {
  void* spec = nullptr;
  ASSERT_EQ(init(&spec, n, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK) << "n = " << n;
  int32_t size = -1;
  EXPECT_EQ(size_of(spec, &size), PRIM_STATUS_OK);
  EXPECT_EQ(size, want) << "n = " << n;
  EXPECT_EQ(free_fn(spec), PRIM_STATUS_OK);
}

// The plan a fresh spec of n takes: its radices, stage 0 first, or, where
// `want` is empty, Bluestein instead. more(s, planned) adds the case's own
// checks of the spec.
template <class S, class More>
void expect_plan(InitFn init, FreeFn free_fn, int32_t n, const std::vector<int32_t>& want, More more) {
  SCOPED_TRACE("n = " + std::to_string(n));
  void* spec = nullptr;
  ASSERT_EQ(init(&spec, n, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  const auto* s = static_cast<const S*>(spec);
  if (want.empty()) {
    EXPECT_EQ(s->mr_flag, 0);
    EXPECT_NE(s->bluestein_spec, nullptr);
  } else {
    ASSERT_EQ(s->mr_flag, 1);
    EXPECT_EQ(stage_radices(s), want);
  }
  more(s, !want.empty());
  EXPECT_EQ(free_fn(spec), PRIM_STATUS_OK);
}

// The factor a scale flag puts on one direction of a transform of n points.
inline long double scale_factor(int32_t flag, int64_t n, bool forward) {
  if (flag == POW2_INIT_SCALE_SQRT) return 1.0L / std::sqrt(static_cast<long double>(n));
  return flag == (forward ? POW2_INIT_SCALE_FWD : POW2_INIT_SCALE_BWD) ? 1.0L / n : 1.0L;
}

// The statuses of failed inits, in their order: the spec pointer, the
// length, the scale flag, the length bound (lengths from `first_too_long`
// on) and the power-of-two order (`order_too_large`); none writes a spec.
inline void expect_failed_inits(InitFn init, int32_t first_too_long, int32_t order_too_large) {
  void* const sentinel = reinterpret_cast<void*>(uintptr_t{0x40});
  void* spec = sentinel;
  EXPECT_EQ(init(nullptr, 0, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_NULL);
  EXPECT_EQ(init(&spec, 0, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_BAD_LENGTH);
  EXPECT_EQ(init(&spec, -5, 99, 0), PRIM_STATUS_BAD_LENGTH);
  for (int32_t flag : {0, 3, 16}) EXPECT_EQ(init(&spec, 1, flag, 0), PRIM_STATUS_BAD_FLAG) << flag;
  EXPECT_EQ(init(&spec, first_too_long, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_BAD_LENGTH);
  EXPECT_EQ(init(&spec, order_too_large, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_BAD_ORDER);
  EXPECT_EQ(spec, sentinel) << "a failed init writes no spec";
}

// The statuses of a size query and a free, given a spec of their own kind
// and one of another: a null spec or size pointer is a null pointer, the
// other kind is the wrong kind (the size left as it was).
inline void expect_query_and_free_statuses(SizeFn size_of, FreeFn free_fn, void* own, void* other) {
  int32_t size = 77;
  EXPECT_EQ(size_of(nullptr, &size), PRIM_STATUS_NULL);
  EXPECT_EQ(size_of(own, nullptr), PRIM_STATUS_NULL);
  EXPECT_EQ(size_of(other, &size), PRIM_STATUS_WRONG_KIND);
  EXPECT_EQ(size, 77);
  EXPECT_EQ(free_fn(nullptr), PRIM_STATUS_NULL);
  EXPECT_EQ(free_fn(other), PRIM_STATUS_WRONG_KIND);
}

// Specs of one length in the two precisions are of different kinds: each
// precision's execute and free refuse the other's spec, and so does
// `other_free_s` (a single-precision free of another kind) for the single
// spec; each frees its own.
inline void expect_precisions_apart(InitFn init_s, ExecFn exec_s, FreeFn free_s, FreeFn other_free_s,
                                    InitFn init_d, ExecFn exec_d, FreeFn free_d) {
  void *spec_s = nullptr, *spec_d = nullptr;
  ASSERT_EQ(init_s(&spec_s, 20, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  ASSERT_EQ(init_d(&spec_d, 20, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
  double a[64] = {}, b[64] = {};
  EXPECT_EQ(exec_s(a, b, spec_d, nullptr), PRIM_STATUS_WRONG_KIND);
  EXPECT_EQ(exec_d(a, b, spec_s, nullptr), PRIM_STATUS_WRONG_KIND);
  EXPECT_EQ(other_free_s(spec_s), PRIM_STATUS_WRONG_KIND);
  EXPECT_EQ(free_d(spec_s), PRIM_STATUS_WRONG_KIND);
  EXPECT_EQ(free_s(spec_d), PRIM_STATUS_WRONG_KIND);
  EXPECT_EQ(free_s(spec_s), PRIM_STATUS_OK);
  EXPECT_EQ(free_d(spec_d), PRIM_STATUS_OK);
}

// ---- transforms ----

// A random input of n points and its reference DFT in both directions.
template <class T>
struct ReferenceCase {
  std::vector<std::complex<T>> x;
  std::vector<cld> fwd, bwd;
};
template <class T>
ReferenceCase<T> reference_case(int64_t n, uint64_t seed) {
  ReferenceCase<T> c{convert<std::complex<T>>(random_complex(n, seed)), std::vector<cld>(n),
                     std::vector<cld>(n)};
  const auto in = convert<cld>(c.x);
  reference_dft_1d(n, in.data(), c.fwd.data(), -1);
  reference_dft_1d(n, in.data(), c.bwd.data(), 1);
  return c;
}

// One transform of x, interleaved or split, in or out of place:
// interleaved(src, dst) and split(re, im, out_re, out_im) make the call. Out
// of place, the output starts as 7s and the input must stay as it was.
template <class T, class Interleaved, class Split>
std::vector<std::complex<T>> transform(const std::vector<std::complex<T>>& x, bool split, bool in_place,
                                       Interleaved interleaved, Split split_call) {
  using C = std::complex<T>;
  const size_t n = x.size();
  if (!split) {
    std::vector<C> in = x, out(n, C(7, 7));
    T* src = reinterpret_cast<T*>(in.data());
    interleaved(src, in_place ? src : reinterpret_cast<T*>(out.data()));
    if (!in_place) {
      EXPECT_EQ(in, x) << "out of place, the input stays";
    }
    return in_place ? in : out;
  }
  std::vector<T> re(n), im(n), out_re(n, T(7)), out_im(n, T(7));
  for (size_t i = 0; i < n; ++i) {
    re[i] = x[i].real();
    im[i] = x[i].imag();
  }
  T* dre = in_place ? re.data() : out_re.data();
  T* dim = in_place ? im.data() : out_im.data();
  split_call(re.data(), im.data(), dre, dim);
  std::vector<C> y(n), kept(n);
  for (size_t i = 0; i < n; ++i) {
    y[i] = {dre[i], dim[i]};
    kept[i] = {re[i], im[i]};
  }
  if (!in_place) {
    EXPECT_EQ(kept, x) << "out of place, the split input stays";
  }
  return y;
}

// A complex transform of length n through one precision's front,
// interleaved and split, a mixed-radix plan (whose last pass has radix
// last_radix, unless 0): forward and backward, in and out of place, against
// the reference within error_bound(n, single, c).
template <class T>
void expect_mixed_radix_length(const ComplexFront<T>& f, int32_t n, int32_t last_radix = 0, double c = 5.0) {
  using Spec = std::conditional_t<sizeof(T) == 8, PrimDftSpec, PrimDftSpecS>;
  const ReferenceCase<T> ref = reference_case<T>(n, 31 + n);
  for (bool split : {false, true}) {
    void* spec = nullptr;
    ASSERT_EQ((split ? f.init_split : f.init_c)(&spec, n, POW2_INIT_SCALE_NONE, 0), PRIM_STATUS_OK);
    const auto* s = static_cast<const Spec*>(spec);
    ASSERT_NE(s->mr_flag, 0) << n;
    if (last_radix != 0) {
      EXPECT_EQ(s->stages[0].radix, last_radix) << n;
    }
    int32_t size = 0;
    ASSERT_EQ((split ? f.size_split : f.size_c)(spec, &size), PRIM_STATUS_OK);
    std::vector<unsigned char> work(static_cast<size_t>(size) + 64);
    for (bool forward : {true, false}) {
      for (bool in_place : {false, true}) {
        SCOPED_TRACE("n " + std::to_string(n) + (split ? " split" : "") +
                     (forward ? " forward" : " backward") + (in_place ? " in place" : " out of place"));
        const auto y = transform(
            ref.x, split, in_place,
            [&](const T* src, T* dst) {
              EXPECT_EQ((forward ? f.c_fwd : f.c_bwd)(src, dst, spec, work.data()), PRIM_STATUS_OK);
            },
            [&](const T* re, const T* im, T* out_re, T* out_im) {
              EXPECT_EQ((forward ? f.split_fwd : f.split_bwd)(re, im, out_re, out_im, spec, work.data()),
                        PRIM_STATUS_OK);
            });
        EXPECT_LT(rel_l2_error(y.data(), (forward ? ref.fwd : ref.bwd).data(), ref.x.size()),
                  error_bound(n, sizeof(T) == 4, c));
      }
    }
    EXPECT_EQ((split ? f.free_split : f.free_c)(spec), PRIM_STATUS_OK);
  }
}

// The same for each of a list of lengths.
template <class T>
void expect_mixed_radix_lengths(const ComplexFront<T>& f, const std::vector<int32_t>& lengths,
                                double c = 5.0) {
  for (int32_t n : lengths) expect_mixed_radix_length(f, n, 0, c);
}

}  // namespace pelx::test
