// White-box tests of the complex multi-dimensional compute entries, the
// batches of strided vectors beneath them, the strided scaling kernels and,
// at the SSE4.2 level, the multi-vector batch entries and their hand-over.
// The entries run on hand-made chains of nodes whose 1-D computes are
// long-double reference DFTs (or recorders) defined here, so what is tested
// is the entries' own walk over the data. Every level's copy runs at every
// level the host supports (levels 6 and 7 through the emulated build here).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/descriptor/descriptor.h"
#include "src/drivers/level_api.h"
#include "src/service/service_context.h"
#include "tests/primitive/prim_test_support.h"
#include "tests/support/error_metric.h"
#include "tests/support/level_fixture.h"
#include "tests/support/reference_dft.h"

namespace pelx {

// The split pointer pair of the drivers (the same layout in every level).
struct TestPair {
  void* re;
  void* im;
};

namespace {

using test::cld;

using EntryIpFn = int32_t (*)(Descriptor*, void*, int64_t, void*);
using EntryOopFn = int32_t (*)(Descriptor*, void*, void*, int64_t, void*);
using BatchIpFn = int32_t (*)(void*, int64_t, DimComputeFn, Descriptor*, int64_t, int64_t, void*, int32_t,
                              void*);
using AutoIpFn = int32_t (*)(Descriptor*, void*, DimComputeFn, int64_t, void*);
using AutoOopFn = int32_t (*)(Descriptor*, const void*, void*, DimComputeFn, int64_t, void*);
template <class T>
using ScaleComplexFn = void (*)(const int64_t*, const T*, void*, const int64_t*);
template <class T>
using ScaleRealFn = void (*)(const int64_t*, const T*, T*, const int64_t*);

template <class T>
struct Fns {
  EntryIpFn ip_fwd, ip_bwd;
  EntryOopFn oop_fwd, oop_bwd;
  BatchIpFn blocked_ip;
  AutoIpFn auto_ip;
  AutoOopFn auto_oop;
  ScaleComplexFn<T> scale_complex;
  ScaleRealFn<T> scale_real;
};

struct Level : test::LevelCore {
  Fns<double> d;
  Fns<float> s;
};

#define PELX_TEST_FNS(ns, p, T)                                                                              \
  {                                                                                                          \
    ns::md_c2c_ip_fwd_##p, ns::md_c2c_ip_bwd_##p, ns::md_c2c_oop_fwd_##p, ns::md_c2c_oop_bwd_##p,            \
        ns::md_batch_blocked_ip<T>, ns::md_batch_auto_ip<T>, ns::md_batch_auto_oop<T>, ns::md_scale_complex, \
        ns::md_scale_real                                                                                    \
  }
#define PELX_TEST_LEVEL(code)                                                         \
  Level {                                                                             \
    PELX_TEST_LEVEL_CORE(code), PELX_TEST_FNS(PELX_LEVEL_NAMESPACE(code), d, double), \
        PELX_TEST_FNS(PELX_LEVEL_NAMESPACE(code), s, float)                           \
  }
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_FNS

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

template <class T>
const Fns<T>& fns_of(const Level& l) {
  if constexpr (std::is_same_v<T, double>) {
    return l.d;
  } else {
    return l.s;
  }
}

bool sse(const Level& l) { return l.code <= 3; }

// ---- scratch accounting: the level's scratch allocator, counted ----

struct Scratch {
  int64_t taken = 0, given_back = 0, fail_at = -1;
  const AllocatorOps* original = nullptr;
  AllocatorOps ops{};
};
Scratch* g_scratch = nullptr;

void* counting_alloc(uint64_t size, int32_t alignment, AllocatorObject* object) {
  if (g_scratch->taken++ == g_scratch->fail_at) {
    --g_scratch->taken;
    g_scratch->fail_at = -1;
    return nullptr;
  }
  return g_scratch->original->scratch_alloc(size, alignment, object);
}
void counting_free(void* pointer, AllocatorObject* object) {
  if (pointer != nullptr) ++g_scratch->given_back;
  g_scratch->original->scratch_free(pointer, object);
}

// Runs with the level's context acquired and its scratch allocations counted.
class MdAtLevel : public test::LevelContextTest<Level> {
 protected:
  void SetUp() override {
    test::LevelContextTest<Level>::SetUp();
    if (!acquired_) return;
    AllocatorObject* object = (*GetParam().context)->scratch;
    scratch_.original = object->ops;
    scratch_.ops = *object->ops;
    scratch_.ops.scratch_alloc = counting_alloc;
    scratch_.ops.scratch_free = counting_free;
    object->ops = &scratch_.ops;
    g_scratch = &scratch_;
  }
  void TearDown() override {
    if (acquired_) {
      (*GetParam().context)->scratch->ops = scratch_.original;
      EXPECT_EQ(scratch_.taken, scratch_.given_back) << "scratch blocks not given back";
    }
    g_scratch = nullptr;
    test::LevelContextTest<Level>::TearDown();
  }
  Scratch scratch_;
};

// ---- the 1-D computes of the test chains ----

// Calls are counted; call `fail_at` answers 6 and the one after it 1 (a
// block that ran both must report the first); other calls transform.
struct Calls {
  int64_t count = 0;
  int64_t fail_at = -1;
  bool record = false;
  std::vector<const Descriptor*> nodes;
  std::vector<const void*> at;       // in (interleaved) or the pair's real array
  std::vector<const void*> at_imag;  // the pair's imaginary array (split)
};
Calls g_calls;

int32_t failing_status() {
  const int64_t call = g_calls.count++;
  if (call == g_calls.fail_at) return PELX_STATUS_NOT_IMPLEMENTED;
  if (g_calls.fail_at >= 0 && call == g_calls.fail_at + 1) return PELX_STATUS_NO_MEMORY;
  return PELX_STATUS_OK;
}

void record(const Descriptor* node, const void* in) {
  if (!g_calls.record) return;
  g_calls.nodes.push_back(node);
  if (node->complex_layout == PELX_LAYOUT_SPLIT) {
    g_calls.at.push_back(static_cast<const TestPair*>(in)->re);
    g_calls.at_imag.push_back(static_cast<const TestPair*>(in)->im);
  } else {
    g_calls.at.push_back(in);
  }
}

// The reference DFT of the node's length, in -> out (interleaved or split).
template <class T, int Sign>
int32_t ref_compute(void* in, void* out, Descriptor* node, void*) {
  record(node, in);
  const int32_t status = failing_status();
  if (status != PELX_STATUS_OK) return status;
  const int64_t n = node->first_length;
  std::vector<cld> x(n), y(n);
  if (node->complex_layout == PELX_LAYOUT_SPLIT) {
    const auto* a = static_cast<const TestPair*>(in);
    const auto* b = static_cast<const TestPair*>(out);
    for (int64_t i = 0; i < n; ++i) x[i] = {static_cast<T*>(a->re)[i], static_cast<T*>(a->im)[i]};
    test::reference_dft_1d(n, x.data(), y.data(), Sign);
    for (int64_t i = 0; i < n; ++i) {
      static_cast<T*>(b->re)[i] = static_cast<T>(y[i].real());
      static_cast<T*>(b->im)[i] = static_cast<T>(y[i].imag());
    }
  } else {
    const auto* a = static_cast<const std::complex<T>*>(in);
    for (int64_t i = 0; i < n; ++i) x[i] = {a[i].real(), a[i].imag()};
    test::reference_dft_1d(n, x.data(), y.data(), Sign);
    auto* b = static_cast<std::complex<T>*>(out);
    for (int64_t i = 0; i < n; ++i) b[i] = {static_cast<T>(y[i].real()), static_cast<T>(y[i].imag())};
  }
  return PELX_STATUS_OK;
}

// Records and changes nothing.
int32_t recorder(void* in, void*, Descriptor* node, void*) {
  record(node, in);
  return failing_status();
}

// A threading record with a last-level cache of 1 MiB (read by the
// prefetching loop of the many-core AVX-512 level).
int32_t one() { return 1; }
int64_t cache_of(int32_t) { return int64_t{1} << 20; }
ThreadingOps g_threading = [] {
  ThreadingOps ops{};
  ops.thread_count = one;
  ops.processor_count = one;
  ops.max_threads = one;
  ops.cache_size = cache_of;
  ops.current_thread = [] { return 0; };
  return ops;
}();

// ---- chains ----

struct Chain {
  std::vector<Descriptor> nodes;
  Descriptor* head() { return nodes.data(); }
};

// A committed chain: lengths n[k], strides is[k], os[k], distances, layout;
// every node's computes are `fwd` and `bwd`.
template <class T>
Chain make_chain(const std::vector<int64_t>& n, const std::vector<int64_t>& is,
                 const std::vector<int64_t>& os, int64_t id, int64_t od, bool split, bool destroy,
                 DimComputeFn fwd, DimComputeFn bwd) {
  Chain c;
  const int32_t rank = static_cast<int32_t>(n.size());
  c.nodes.resize(rank);
  int64_t product = 1;
  for (int32_t k = 0; k < rank; ++k) {
    Descriptor& node = c.nodes[k];
    product *= n[k];
    node.committed_count = rank;
    node.first_length = n[k];
    node.first_in_stride = is[k];
    node.first_out_stride = os[k];
    node.in_distance = id;
    node.out_distance = od;
    node.complex_layout = split ? PELX_LAYOUT_SPLIT : PELX_LAYOUT_INTERLEAVED;
    node.option_flags = destroy ? kOptionDestroyInput : 0;
    node.length_product = product;
    node.applied_fwd_scale = node.applied_bwd_scale = 1.0;
    node.applied_fwd_scale_f = node.applied_bwd_scale_f = 1.0f;
    node.threading = &g_threading;
    if constexpr (std::is_same_v<T, double>) {
      node.compute_fwd_1d_d = fwd;
      node.compute_bwd_1d_d = bwd;
    } else {
      node.compute_fwd_1d_s = fwd;
      node.compute_bwd_1d_s = bwd;
    }
  }
  for (int32_t k = 0; k + 1 < rank; ++k) c.nodes[k].chain_next = &c.nodes[k + 1];
  c.nodes[0].length_product = product;
  return c;
}

// ---- the table of transforms ----

enum class StrideKind { kUnit, kTwo, kPadded };
enum class DistanceKind { kOne, kDense, kPadded };

// Strides of a layout: dense (times 1 or 2) or with gaps after every
// dimension; with distance 1 the transforms interleave element by element,
// so every stride is multiplied by the count.
std::vector<int64_t> strides_of(const std::vector<int64_t>& n, StrideKind kind, int64_t spread) {
  std::vector<int64_t> s(n.size());
  int64_t next = kind == StrideKind::kTwo ? 2 : 1;
  for (size_t k = 0; k < n.size(); ++k) {
    s[k] = next * spread;
    next = next * n[k] + (kind == StrideKind::kPadded ? 3 : 0);
  }
  return s;
}
int64_t span_of(const std::vector<int64_t>& n, const std::vector<int64_t>& s) {
  int64_t last = 0;
  for (size_t k = 0; k < n.size(); ++k) last += (n[k] - 1) * s[k];
  return last + 1;
}

struct Case {
  std::vector<int64_t> n;
  StrideKind stride;
  DistanceKind distance;
  int64_t count;
  bool in_place, split, destroy, forward;
};

std::string describe(const Case& c) {
  std::string s = "n";
  for (int64_t v : c.n) s += " " + std::to_string(v);
  s += " stride " + std::to_string(static_cast<int>(c.stride)) + " distance " +
       std::to_string(static_cast<int>(c.distance)) + " count " + std::to_string(c.count) +
       (c.in_place ? " in place" : " out of place") + (c.split ? " split" : "") +
       (c.destroy ? " destroy" : "") + (c.forward ? " fwd" : " bwd");
  return s;
}

std::vector<Case> table() {
  const std::vector<std::vector<int64_t>> shapes = {
      {1},    {7},       {1023},    {1024},    {1155},       {7, 7},       {1, 7},
      {7, 1}, {1023, 3}, {4, 4, 4}, {7, 1, 7}, {1155, 2, 2}, {2, 2, 2, 2}, {3, 4, 1, 5}};
  std::vector<Case> cases;
  uint32_t mix = 0;
  for (const auto& n : shapes) {
    for (StrideKind stride : {StrideKind::kUnit, StrideKind::kTwo, StrideKind::kPadded}) {
      for (DistanceKind distance : {DistanceKind::kOne, DistanceKind::kDense, DistanceKind::kPadded}) {
        for (int64_t count : {0, 1, 5, 9, 17}) {
          // Placement, storage, destroy-input and direction change from case
          // to case so that each meets every shape.
          mix = mix * 1103515245u + 12345u;
          const bool split = n.size() == 1 && ((mix >> 16) & 3) == 0;
          cases.push_back({n, stride, distance, count, ((mix >> 18) & 1) != 0, split, ((mix >> 19) & 1) != 0,
                           ((mix >> 20) & 1) != 0});
        }
      }
    }
  }
  return cases;
}

constexpr long double kCanary = 12345.0L;

// One side of a case's data: complex values (interleaved) or two arrays of
// reals (split), a margin of canaries around.
template <class T>
struct Data {
  static constexpr int64_t kMargin = 16;
  std::vector<std::complex<T>> c;
  std::vector<T> re, im;
  TestPair pair{};
  bool split;
  int64_t extent;

  Data(bool split_, int64_t extent_) : split(split_), extent(extent_) {
    const size_t size = static_cast<size_t>(extent + 2 * kMargin);
    if (split) {
      re.assign(size, T(kCanary));
      im.assign(size, T(-kCanary));
    } else {
      c.assign(size, std::complex<T>(T(kCanary), T(-kCanary)));
    }
    pair = {re.data() + kMargin, im.data() + kMargin};
  }
  void* arg() { return split ? static_cast<void*>(&pair) : static_cast<void*>(c.data() + kMargin); }
  std::complex<T> get(int64_t i) const {
    return split ? std::complex<T>(re[kMargin + i], im[kMargin + i]) : c[kMargin + i];
  }
  void set(int64_t i, std::complex<T> v) {
    if (split) {
      re[kMargin + i] = v.real();
      im[kMargin + i] = v.imag();
    } else {
      c[kMargin + i] = v;
    }
  }
  bool operator==(const Data& o) const { return c == o.c && re == o.re && im == o.im; }
};

// The element offsets of one transform, in reference order (dimension 0
// fastest).
std::vector<int64_t> offsets_of(const std::vector<int64_t>& n, const std::vector<int64_t>& s) {
  std::vector<int64_t> out{0};
  for (size_t k = 0; k < n.size(); ++k) {
    std::vector<int64_t> next;
    for (int64_t i = 0; i < n[k]; ++i)
      for (int64_t o : out) next.push_back(o + i * s[k]);
    out = next;
  }
  // Reorder so that dimension 0 varies fastest.
  std::vector<int64_t> ordered(out.size());
  const int64_t total = static_cast<int64_t>(out.size());
  for (int64_t idx = 0; idx < total; ++idx) {
    int64_t rest = idx, o = 0;
    for (size_t k = 0; k < n.size(); ++k) {
      o += (rest % n[k]) * s[k];
      rest /= n[k];
    }
    ordered[idx] = o;
  }
  return ordered;
}

template <class T>
void run_case(const Level& l, const Case& c, int64_t fail_at, int32_t want_status) {
  SCOPED_TRACE(describe(c));
  const Fns<T>& f = fns_of<T>(l);
  const int64_t spread = c.distance == DistanceKind::kOne ? (c.count > 0 ? c.count : 1) : 1;
  const auto is = strides_of(c.n, c.stride, spread);
  // Out of place the output takes another layout than the input.
  const StrideKind out_kind = c.in_place ? c.stride
                                         : (c.stride == StrideKind::kUnit  ? StrideKind::kPadded
                                            : c.stride == StrideKind::kTwo ? StrideKind::kUnit
                                                                           : StrideKind::kTwo);
  const auto os = c.in_place ? is : strides_of(c.n, out_kind, spread);
  auto distance_of = [&](const std::vector<int64_t>& s) {
    return c.distance == DistanceKind::kOne     ? int64_t{1}
           : c.distance == DistanceKind::kDense ? span_of(c.n, s)
                                                : span_of(c.n, s) + 3;
  };
  const int64_t id = distance_of(is), od = distance_of(os);
  const int64_t transforms = c.count > 0 ? c.count : 1;
  const int64_t in_extent = (transforms - 1) * id + span_of(c.n, is);
  const int64_t out_extent = (transforms - 1) * od + span_of(c.n, os);

  const DimComputeFn fwd = ref_compute<T, -1>, bwd = ref_compute<T, 1>;
  Chain chain = make_chain<T>(c.n, is, os, id, od, c.split, c.destroy, fwd, bwd);
  const auto in_at = offsets_of(c.n, is), out_at = offsets_of(c.n, os);
  const int64_t points = static_cast<int64_t>(in_at.size());

  Data<T> in(c.split, in_extent);
  const auto values = test::convert<std::complex<T>>(test::random_complex(points * transforms, 7 + points));
  for (int64_t t = 0; t < transforms; ++t)
    for (int64_t i = 0; i < points; ++i) in.set(t * id + in_at[i], values[t * points + i]);
  const Data<T> in_before = in;
  Data<T> out(c.split, c.in_place ? in_extent : out_extent);

  g_calls = Calls{};
  g_calls.fail_at = fail_at;
  int32_t status;
  if (c.in_place) {
    status = (c.forward ? f.ip_fwd : f.ip_bwd)(chain.head(), in.arg(), c.count, nullptr);
  } else {
    status = (c.forward ? f.oop_fwd : f.oop_bwd)(chain.head(), in.arg(), out.arg(), c.count, nullptr);
  }
  g_calls.fail_at = -1;
  if (c.split && c.n.size() > 1) {
    EXPECT_EQ(status, PELX_STATUS_NOT_IMPLEMENTED);
    EXPECT_TRUE(in == in_before);
    return;
  }
  EXPECT_EQ(status, want_status);
  if (want_status != PELX_STATUS_OK) return;

  const Data<T>& result = c.in_place ? in : out;
  std::vector<bool> written(static_cast<size_t>(result.extent), false);
  std::vector<int64_t> lengths(c.n.rbegin(), c.n.rend());
  for (int64_t t = 0; t < c.count; ++t) {
    std::vector<cld> x(points), want(points);
    std::vector<std::complex<T>> got(points);
    for (int64_t i = 0; i < points; ++i) {
      x[i] = {values[t * points + i].real(), values[t * points + i].imag()};
      got[i] = result.get(t * od + out_at[i]);
      written[t * od + out_at[i]] = true;
    }
    test::reference_dft(lengths, x.data(), want.data(), c.forward ? -1 : 1);
    EXPECT_TRUE(test::within_bound(got.data(), want.data(), points, points)) << "transform " << t;
  }
  // Nothing outside the transforms' elements changed: gaps and margins keep
  // their canaries (a count of 0 touches nothing at all).
  for (int64_t i = -Data<T>::kMargin; i < result.extent + Data<T>::kMargin; ++i) {
    if (i >= 0 && i < result.extent && written[i]) continue;
    if (c.in_place && i >= 0 && i < result.extent &&
        in_before.get(i) != std::complex<T>(T(kCanary), T(-kCanary))) {
      continue;  // an input element of a transform the count leaves out
    }
    ASSERT_EQ(result.get(i), std::complex<T>(T(kCanary), T(-kCanary))) << "element " << i;
  }
  if (c.in_place && c.count == 0) {
    EXPECT_TRUE(in == in_before);
  }
  if (!c.in_place && !c.destroy) {
    EXPECT_TRUE(in == in_before) << "the input changed";
  }
}

TEST_P(MdAtLevel, TransformsMatchTheReference) {
  for (const Case& c : table()) {
    run_case<double>(GetParam(), c, -1, PELX_STATUS_OK);
    run_case<float>(GetParam(), c, -1, PELX_STATUS_OK);
    if (HasFatalFailure()) return;
  }
}

// A 1-D compute that fails on call k: the entry returns the first failing
// status (6, though the next call answers 1), and its scratch goes back.
TEST_P(MdAtLevel, FailingComputeEndsTheEntry) {
  for (int64_t fail_at : {0, 3, 16}) {
    for (const Case& c : std::vector<Case>{
             {{7}, StrideKind::kTwo, DistanceKind::kPadded, 17, false, false, false, true},
             {{7}, StrideKind::kUnit, DistanceKind::kPadded, 17, false, false, true, false},
             {{7}, StrideKind::kPadded, DistanceKind::kOne, 17, true, false, false, true},
             {{7}, StrideKind::kTwo, DistanceKind::kDense, 17, true, true, false, true},
             {{7, 4}, StrideKind::kTwo, DistanceKind::kOne, 5, false, false, false, false},
             {{4, 4, 4}, StrideKind::kPadded, DistanceKind::kDense, 2, true, false, false, true},
             {{4, 4, 4}, StrideKind::kUnit, DistanceKind::kPadded, 2, false, false, false, true}}) {
      SCOPED_TRACE("fail at " + std::to_string(fail_at));
      run_case<double>(GetParam(), c, fail_at, PELX_STATUS_NOT_IMPLEMENTED);
      run_case<float>(GetParam(), c, fail_at, PELX_STATUS_NOT_IMPLEMENTED);
    }
  }
}

// Out of place, rank 1 in blocks: the transforms of the blocks before the
// failing one are in the output.
TEST_P(MdAtLevel, FailingBlockKeepsEarlierBlocks) {
  const Level& l = GetParam();
  const int64_t n = 7, count = 9, block = l.code >= 6 ? 8 : l.code >= 4 ? 4 : 2;
  Chain chain = make_chain<double>({n}, {2}, {3}, 2 * n + 1, 3 * n + 2, false, false, ref_compute<double, -1>,
                                   ref_compute<double, 1>);
  std::vector<std::complex<double>> in(static_cast<size_t>((2 * n + 1) * count), {1.0, 0.0});
  std::vector<std::complex<double>> out(static_cast<size_t>((3 * n + 2) * count), {-5.0, 0.0});
  g_calls = Calls{};
  g_calls.fail_at = block;  // the first call of the second block
  EXPECT_EQ(l.d.oop_fwd(chain.head(), in.data(), out.data(), count, nullptr), PELX_STATUS_NOT_IMPLEMENTED);
  g_calls.fail_at = -1;
  for (int64_t t = 0; t < count; ++t) {
    const std::complex<double> first = out[static_cast<size_t>(t * (3 * n + 2))];
    if (t < block) {
      EXPECT_EQ(first, std::complex<double>(7.0, 0.0)) << t;  // the sum of seven ones
    } else if (t >= 2 * block) {
      EXPECT_EQ(first, std::complex<double>(-5.0, 0.0)) << t;
    }
  }
}

// ---- worked cases through a recording compute ----

// The sizes of the blocks the recorded vectors ran in: every block starts
// again at the buffer's start (4096-aligned), its vectors one after another.
std::vector<int64_t> blocks_of(const std::vector<const void*>& at, size_t vector_bytes) {
  std::vector<int64_t> blocks;
  if (at.empty()) return blocks;
  const auto base = reinterpret_cast<uintptr_t>(at[0]);
  EXPECT_EQ(base % 4096, 0u);
  for (const void* p : at) {
    const uintptr_t index = (reinterpret_cast<uintptr_t>(p) - base) / vector_bytes;
    if (index == 0) blocks.push_back(0);
    EXPECT_EQ(static_cast<int64_t>(index), blocks.back());
    ++blocks.back();
  }
  return blocks;
}

template <class T>
std::vector<int64_t> auto_blocks(const Level& l, int64_t count, int64_t n) {
  Chain chain = make_chain<T>({n}, {1}, {1}, n, n, false, false, recorder, recorder);
  std::vector<std::complex<T>> data(static_cast<size_t>(count * n));
  g_calls = Calls{};
  g_calls.record = true;
  EXPECT_EQ(fns_of<T>(l).auto_ip(chain.head(), data.data(), recorder, count, nullptr), PELX_STATUS_OK);
  return blocks_of(g_calls.at, n * sizeof(std::complex<T>));
}

TEST_P(MdAtLevel, BlockSizes) {
  const Level& l = GetParam();
  using B = std::vector<int64_t>;
  // Blocked: 7 vectors with blocks of 8 run as 4, 2, 1; 13 with 4 as 4, 4, 4, 1.
  for (auto [count, order, want] :
       {std::tuple{int64_t{7}, 3, B{4, 2, 1}}, std::tuple{int64_t{13}, 2, B{4, 4, 4, 1}},
        std::tuple{int64_t{3}, 0, B{1, 1, 1}}, std::tuple{int64_t{0}, 3, B{}}}) {
    std::vector<std::complex<double>> data(64);
    Chain chain = make_chain<double>({4}, {1}, {1}, 4, 4, false, false, recorder, recorder);
    g_calls = Calls{};
    g_calls.record = true;
    EXPECT_EQ(l.d.blocked_ip(data.data(), 1, recorder, chain.head(), count, 4, nullptr, order, nullptr), 0);
    EXPECT_EQ(blocks_of(g_calls.at, 64), want) << count;
  }
  // Auto: the level's block, at the edges of the SSE levels' rule; the
  // remainder starts at half of it.
  const int64_t d8 = 8, d4 = sse(l) ? 4 : 8, s16 = 16, s8 = sse(l) ? 8 : 16;
  EXPECT_EQ(auto_blocks<double>(l, 16384, 32).front(), d4);
  EXPECT_EQ(auto_blocks<double>(l, 16385, 32).front(), d8);
  EXPECT_EQ(auto_blocks<double>(l, 40, 33).front(), d8);
  EXPECT_EQ(auto_blocks<double>(l, 7, 33), (B{4, 2, 1}));
  EXPECT_EQ(auto_blocks<float>(l, 63, 64).front(), s8);
  EXPECT_EQ(auto_blocks<float>(l, 64, 33).front(), s16);
  EXPECT_EQ(auto_blocks<float>(l, 32768, 32).front(), s8);
  EXPECT_EQ(auto_blocks<float>(l, 32769, 32).front(), s16);
}

// The blocks of the dimension-2 compute of an in-place transform of rank 3.
template <class T>
std::vector<int64_t> dim2_blocks(const Level& l, const std::vector<int64_t>& n,
                                 const std::vector<int64_t>& s) {
  Chain chain = make_chain<T>(n, s, s, 1 << 20, 1 << 20, false, false, recorder, recorder);
  std::vector<std::complex<T>> data(static_cast<size_t>(span_of(n, s)));
  g_calls = Calls{};
  g_calls.record = true;
  EXPECT_EQ(fns_of<T>(l).ip_fwd(chain.head(), data.data(), 1, nullptr), PELX_STATUS_OK);
  std::vector<const void*> at;
  for (size_t i = 0; i < g_calls.at.size(); ++i)
    if (g_calls.nodes[i] == &chain.nodes[2]) at.push_back(g_calls.at[i]);
  return blocks_of(at, n[2] * sizeof(std::complex<T>));
}

TEST_P(MdAtLevel, HigherDimensionsBatchOverTheDensePrefix) {
  const Level& l = GetParam();
  using B = std::vector<int64_t>;
  // 4x4x4 packed: one batch of 16 vectors (blocks of 8 in double, 16 in
  // single); with a gap after dimension 0, four batches of 4.
  EXPECT_EQ(dim2_blocks<double>(l, {4, 4, 4}, {1, 4, 16}), (B{8, 8}));
  EXPECT_EQ(dim2_blocks<double>(l, {4, 4, 4}, {1, 5, 20}), (B{4, 4, 4, 4}));
  EXPECT_EQ(dim2_blocks<double>(l, {4, 4, 4}, {2, 8, 32}), (B{8, 8}));
  EXPECT_EQ(dim2_blocks<float>(l, {4, 4, 4}, {1, 5, 20}), (B{4, 4, 4, 4}));
  // The block order by shape: at the SSE levels (64,8,8) packed gives blocks
  // of 4 in double, (4,8,4) of 8 and (4,8,5) of 16 in single.
  EXPECT_EQ(dim2_blocks<double>(l, {64, 8, 8}, {1, 64, 512}).front(), sse(l) ? 4 : 8);
  EXPECT_EQ(dim2_blocks<double>(l, {32, 8, 8}, {1, 32, 256}).front(), 8);
  EXPECT_EQ(dim2_blocks<float>(l, {4, 8, 4}, {1, 4, 32}).front(), sse(l) ? 8 : 16);
  EXPECT_EQ(dim2_blocks<float>(l, {4, 8, 5}, {1, 4, 32}).front(), 16);
  EXPECT_EQ(dim2_blocks<float>(l, {4, 8, 5}, {3, 12, 96}).front(), 8);
  // Out of place the same walk runs over the output: 1, 5, 20 gives four
  // batches of 4.
  Chain chain =
      make_chain<double>({4, 4, 4}, {1, 4, 16}, {1, 5, 20}, 64, 80, false, false, recorder, recorder);
  std::vector<std::complex<double>> in(64), out(80);
  g_calls = Calls{};
  g_calls.record = true;
  EXPECT_EQ(l.d.oop_fwd(chain.head(), in.data(), out.data(), 1, nullptr), 0);
  std::vector<const void*> at;
  for (size_t i = 0; i < g_calls.at.size(); ++i)
    if (g_calls.nodes[i] == &chain.nodes[2]) at.push_back(g_calls.at[i]);
  EXPECT_EQ(blocks_of(at, 64), (B{4, 4, 4, 4}));
}

// Split storage with a stride: the imaginary work vector starts at the
// smallest multiple of the level's gap unit above the real one.
template <class T>
int64_t pair_gap(const Level& l, int64_t n) {
  Chain chain = make_chain<T>({n}, {3}, {3}, 3 * n, 3 * n, true, false, recorder, recorder);
  std::vector<T> re(static_cast<size_t>(3 * n)), im(re.size());
  TestPair pair{re.data(), im.data()};
  g_calls = Calls{};
  g_calls.record = true;
  EXPECT_EQ(fns_of<T>(l).ip_fwd(chain.head(), &pair, 1, nullptr), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(g_calls.at[0]) % 4096, 0u);
  return static_cast<const char*>(g_calls.at_imag[0]) - static_cast<const char*>(g_calls.at[0]);
}

TEST_P(MdAtLevel, SplitPairBufferOffsets) {
  const Level& l = GetParam();
  if (sse(l)) {
    EXPECT_EQ(pair_gap<double>(l, 20), 256);
    EXPECT_EQ(pair_gap<double>(l, 32), 512);
    EXPECT_EQ(pair_gap<double>(l, 40), 512);
    EXPECT_EQ(pair_gap<float>(l, 10), 256);
    EXPECT_EQ(pair_gap<float>(l, 64), 512);
    EXPECT_EQ(pair_gap<float>(l, 70), 512);
  } else {
    EXPECT_EQ(pair_gap<double>(l, 32), 4096);
    EXPECT_EQ(pair_gap<double>(l, 512), 8192);
    EXPECT_EQ(pair_gap<float>(l, 1000), 4096);
    EXPECT_EQ(pair_gap<float>(l, 1024), 8192);
  }
}

// A missing buffer: 1, with nothing transformed, also for a count of 0.
TEST_P(MdAtLevel, MissingBufferReportsNoMemory) {
  const Level& l = GetParam();
  Chain chain = make_chain<double>({7}, {2}, {3}, 14, 21, false, false, recorder, recorder);
  std::vector<std::complex<double>> in(64), out(64);
  for (int64_t count : {0, 2}) {
    g_calls = Calls{};
    g_scratch->fail_at = g_scratch->taken;
    EXPECT_EQ(l.d.oop_fwd(chain.head(), in.data(), out.data(), count, nullptr), PELX_STATUS_NO_MEMORY);
    EXPECT_EQ(g_calls.count, 0);
  }
  Chain split = make_chain<float>({7}, {2}, {2}, 14, 14, true, false, recorder, recorder);
  std::vector<float> re(16), im(16);
  TestPair pair{re.data(), im.data()};
  g_scratch->fail_at = g_scratch->taken;
  EXPECT_EQ(l.s.ip_fwd(split.head(), &pair, 0, nullptr), PELX_STATUS_NO_MEMORY);
}

// ---- scaling ----

TEST_P(MdAtLevel, RealSingleScalingIsTheSameOnEveryPath) {
  const Level& l = GetParam();
  const float factor = 1.0f / 3.0f;
  std::vector<unsigned char> line(64 + 4 * 200 + 64);
  for (int64_t offset = 0; offset < 64; ++offset) {
    for (int64_t n = 1; n <= 200; ++n) {
      for (size_t i = 0; i < line.size(); i += 4) {
        const float v = static_cast<float>(i) * 0.37f - 50.0f;
        std::memcpy(&line[i], &v, 4);
      }
      const std::vector<unsigned char> before = line;
      auto* p = reinterpret_cast<float*>(line.data() + offset);
      const int64_t one = 1;
      l.s.scale_real(&n, &factor, p, &one);
      for (size_t b = 0; b < line.size(); ++b) {
        const int64_t at = static_cast<int64_t>(b) - offset;
        if (at < 0 || at >= 4 * n) {
          ASSERT_EQ(line[b], before[b]) << "n " << n << " offset " << offset << " byte " << b;
        }
      }
      for (int64_t i = 0; i < n; ++i) {
        float x, y;
        std::memcpy(&x, before.data() + offset + 4 * i, 4);
        std::memcpy(&y, line.data() + offset + 4 * i, 4);
        // Bits compared: at an address that is not float-aligned the run
        // holds NaN patterns too.
        volatile float product = x * factor;
        const float want = product;
        ASSERT_EQ(std::memcmp(&y, &want, 4), 0) << "n " << n << " offset " << offset << " element " << i;
      }
    }
  }
}

TEST_P(MdAtLevel, StridedScaling) {
  const Level& l = GetParam();
  // A negative stride walks down from the start; a zero stride scales
  // element 0 n times; a NaN factor is applied.
  std::vector<float> r(20, 2.0f);
  const int64_t n = 5, down = -3, zero = 0;
  const float half = 0.5f;
  l.s.scale_real(&n, &half, r.data() + 15, &down);
  for (int64_t i = 0; i < 20; ++i)
    EXPECT_EQ(r[i], (i <= 15 && (15 - i) % 3 == 0 && i >= 3) ? 1.0f : 2.0f) << i;
  std::vector<double> c(8, 2.0);
  const double half_d = 0.5;
  l.d.scale_complex(&n, &half_d, c.data(), &zero);
  EXPECT_EQ(c[0], 2.0 / 32.0);
  EXPECT_EQ(c[1], 2.0 / 32.0);
  EXPECT_EQ(c[2], 2.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int64_t two = 2, three = 3;
  std::vector<double> d(8, 1.0);
  l.d.scale_real(&three, &nan, d.data(), &two);
  for (int64_t i = 0; i < 8; ++i) EXPECT_EQ(std::isnan(d[i]), i % 2 == 0 && i < 6) << i;
  std::vector<float> cs(8, 3.0f);
  const float third = 1.0f / 3.0f;
  l.s.scale_complex(&two, &third, cs.data(), &two);
  EXPECT_EQ(cs[0], 3.0f * third);
  EXPECT_EQ(cs[5], 3.0f * third);
  EXPECT_EQ(cs[2], 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, MdAtLevel, ::testing::ValuesIn(kLevels), test::level_param_name<Level>);

// ---- the multi-vector batch entries of the SSE4.2 level ----

struct EngineRuns {
  std::vector<int64_t> plan;  // the plan index of each run (plans are 1 + index)
  std::vector<const void*> at;
  int64_t fail_at = -1;
  bool context_ok = true;
};
EngineRuns g_runs;

int32_t fake_run(void* data, MveExecContext* context, void* plan) {
  g_runs.context_ok = g_runs.context_ok && context->parts == 1 && context->part_index == 0 &&
                      context->workspace != nullptr &&
                      reinterpret_cast<uintptr_t>(context->workspace) % 4096 == 0;
  const int64_t run = static_cast<int64_t>(g_runs.plan.size());
  g_runs.plan.push_back(reinterpret_cast<intptr_t>(plan) - 1);
  g_runs.at.push_back(data);
  return run == g_runs.fail_at ? PELX_STATUS_INTERNAL : PELX_STATUS_OK;
}

class EngineAtSse42 : public MdAtLevel {};

// A node bound to a fake engine record: length L, stride S, block limit.
struct EngineNode {
  MveDimRecord record{};
  Chain chain;
  EngineNode(int64_t length, int64_t stride, int64_t limit)
      : chain(make_chain<double>({length}, {stride}, {stride}, 1, 1, false, false, recorder, recorder)) {
    record.work_bytes = 256;
    record.block_limit = limit;
    for (int j = 0; j < 13; ++j) {
      record.fwd_plans[j] = reinterpret_cast<void*>(intptr_t{1} + j);
      record.bwd_plans[j] = reinterpret_cast<void*>(intptr_t{1} + j);
    }
    Descriptor& node = chain.nodes[0];
    static const BackendEntry kBound = {nullptr, nullptr};
    node.backend = &kBound;
    node.backend_state = &record;
  }
  Descriptor* node() { return chain.head(); }
};

std::vector<int64_t> chunk_sizes() {
  std::vector<int64_t> sizes;
  for (int64_t p : g_runs.plan) sizes.push_back(int64_t{1} << p);
  return sizes;
}

TEST_P(EngineAtSse42, ChunksArePowersOfTwo) {
  EngineNode e(100, 1000, 20);
  std::vector<std::complex<double>> data(100 * 1000);
  for (auto [count, want] :
       {std::pair{int64_t{7}, std::vector<int64_t>{4, 2, 1}},
        std::pair{int64_t{20}, std::vector<int64_t>{16, 4}}, std::pair{int64_t{0}, std::vector<int64_t>{}}}) {
    g_runs = EngineRuns{};
    int64_t chunks = 0;
    EXPECT_EQ(l3::md_batch_mve<double>(data.data(), data.data(), e.node(), &count, true, fake_run, &chunks),
              0);
    EXPECT_EQ(chunk_sizes(), want) << count;
    EXPECT_TRUE(g_runs.context_ok);
  }
  g_runs = EngineRuns{};
  const int64_t count = 1000;
  int64_t chunks = 0;
  EXPECT_EQ(l3::md_batch_mve<double>(data.data(), data.data(), e.node(), &count, true, fake_run, &chunks), 0);
  std::vector<int64_t> want(62, 16);
  want.push_back(8);
  EXPECT_EQ(chunk_sizes(), want);
  for (size_t i = 0; i < g_runs.at.size(); ++i)
    EXPECT_EQ(g_runs.at[i], data.data() + 16 * i) << "chunks follow one another";
}

TEST_P(EngineAtSse42, ScalesAfterTheEngineOnly) {
  const int64_t length = 5, stride = 12, count = 7;
  EngineNode e(length, stride, 8);
  e.node()->applied_fwd_scale = 1.0;
  e.node()->applied_bwd_scale = 0.5;
  std::vector<std::complex<double>> data(length * stride, {2.0, 4.0});
  g_runs = EngineRuns{};
  int64_t chunks = 0;
  EXPECT_EQ(l3::md_batch_mve<double>(data.data(), data.data(), e.node(), &count, true, fake_run, &chunks), 0);
  for (const auto& v : data) EXPECT_EQ(v, std::complex<double>(2.0, 4.0));
  EXPECT_EQ(l3::md_batch_mve<double>(data.data(), data.data(), e.node(), &count, false, fake_run, &chunks),
            0);
  for (int64_t i = 0; i < length * stride; ++i) {
    const bool scaled = i % stride < count;
    EXPECT_EQ(data[i], scaled ? std::complex<double>(1.0, 2.0) : std::complex<double>(2.0, 4.0)) << i;
  }
  // A failing run ends the entry with its status, nothing scaled.
  g_runs = EngineRuns{};
  g_runs.fail_at = 1;
  EXPECT_EQ(l3::md_batch_mve<double>(data.data(), data.data(), e.node(), &count, false, fake_run, &chunks),
            PELX_STATUS_INTERNAL);
  EXPECT_EQ(data[0], std::complex<double>(1.0, 2.0));
}

TEST_P(EngineAtSse42, HandOver) {
  const int64_t length = 6, stride = 16, count = 11;
  EngineNode e(length, stride, 8);
  std::vector<std::complex<double>> data(length * stride + 2 * count);
  auto run = [&](int64_t distance) {
    g_calls = Calls{};
    return l3::md_batch_blocked_ip_engine<double>(data.data(), stride, recorder, e.node(), count, distance, 3,
                                                  nullptr, fake_run, fake_run);
  };
  // Distance 1: the engine takes the batch, the compute is never called.
  g_runs = EngineRuns{};
  EXPECT_EQ(run(1), 0);
  EXPECT_EQ(chunk_sizes(), (std::vector<int64_t>{8, 2, 1}));
  EXPECT_EQ(g_calls.count, 0);
  // A run that fails after a chunk ran: its status, no vector transformed
  // a second time by the block loop.
  g_runs = EngineRuns{};
  g_runs.fail_at = 1;
  EXPECT_EQ(run(1), PELX_STATUS_INTERNAL);
  EXPECT_EQ(g_calls.count, 0);
  // No workspace: the block loop takes the whole batch.
  g_runs = EngineRuns{};
  g_scratch->fail_at = g_scratch->taken;
  EXPECT_EQ(run(1), 0);
  EXPECT_TRUE(g_runs.plan.empty());
  EXPECT_EQ(g_calls.count, count);
  // A plan slot one of the chunks needs holds no plan (the chunk of 2 in
  // 8, 2, 1): the entry answers 3 before any run, and the block loop takes
  // the whole batch.
  e.record.fwd_plans[1] = e.record.bwd_plans[1] = nullptr;
  g_runs = EngineRuns{};
  int64_t chunks = 0;
  EXPECT_EQ(l3::md_batch_mve<double>(data.data(), data.data(), e.node(), &count, true, fake_run, &chunks),
            PELX_STATUS_INCONSISTENT);
  EXPECT_EQ(chunks, 0);
  EXPECT_EQ(run(1), 0);
  EXPECT_TRUE(g_runs.plan.empty());
  EXPECT_EQ(g_calls.count, count);
  e.record.fwd_plans[1] = e.record.bwd_plans[1] = reinterpret_cast<void*>(intptr_t{2});
  // Distance 2: the block loop, no engine.
  g_runs = EngineRuns{};
  EXPECT_EQ(run(2), 0);
  EXPECT_TRUE(g_runs.plan.empty());
  EXPECT_EQ(g_calls.count, count);
  // Without the engine's stand-in plans the level's own entries answer 7 at
  // the first chunk, which the batch then reports.
  const int64_t one = 1;
  EXPECT_EQ(l3::md_batch_mve_fwd_d(data.data(), data.data(), e.node(), &one), PELX_STATUS_INTERNAL);
}

INSTANTIATE_TEST_SUITE_P(Levels, EngineAtSse42,
                         ::testing::ValuesIn(test::levels_where(kLevels,
                                                                [](const Level& l) { return l.code == 3; })),
                         test::level_param_name<Level>);

}  // namespace
}  // namespace pelx
