// White-box tests of the real transforms in conjugate-even complex storage:
// the entries run on hand-made chains whose 1-D computes are cheap recording
// stand-ins (deterministic, not transforms), so what is checked is the work
// the entries hand out: how many calls reach each dimension and in which
// order, the block sizes of the batched rank-1 paths, what a failing compute
// leaves behind, and that the exported stages beneath the entries, run in
// the entries' order, give the entries' results. Accuracy is the interface
// tests' business. Every level's copy runs at every level the host supports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "src/descriptor/descriptor.h"
#include "src/drivers/real_ce/level_api.h"
#include "src/level/levels.h"
#include "src/service/service_context.h"
#include "tests/support/levels.h"

namespace pelx {
namespace {

using EntryFn = int32_t (*)(Descriptor*, void*, void*, int64_t, void*);
using BatchFn = int32_t (*)(Descriptor*, void*, void*, DimComputeFn, int64_t, void*);
using PlanesFn = int32_t (*)(void*, void*, const int64_t*, Descriptor*, void*);
using FwdColsFn = int32_t (*)(void*, const int64_t*, const int64_t*, Descriptor*, DimComputeFn, Descriptor*,
                              void*);
using BwdColsFn = int32_t (*)(void*, void*, const int64_t*, const int64_t*, DimComputeFn, Descriptor*,
                              Descriptor*, void*);
using ColsBatchFn = int32_t (*)(void*, void*, int64_t, int64_t, DimComputeFn, Descriptor*, int64_t, int64_t,
                                int32_t, void*);

struct Entries {
  EntryFn oop_fwd, oop_bwd, ip_fwd, ip_bwd;
  BatchFn batch_fwd, batch_bwd;
  // The stages beneath the entries.
  PlanesFn fwd_planes, bwd_planes;
  FwdColsFn fwd_cols;
  BwdColsFn bwd_cols;
  ColsBatchFn cols_batch;
};

struct Level {
  int code;
  ServiceContext** context;
  int32_t (*acquire)(ServiceContext**, int32_t, void*, void*);
  void (*release)();
  Entries d, s;
};

#define PELX_TEST_ENTRIES(ns, p)                                                                         \
  {                                                                                                      \
    ns::md_real_oop_fwd_cplx_##p, ns::md_real_oop_bwd_cplx_##p, ns::md_real_ip_fwd_cplx_##p,             \
        ns::md_real_ip_bwd_cplx_##p, ns::md_real_batch1d_fwd_cplx_##p, ns::md_real_batch1d_bwd_cplx_##p, \
        ns::md_real_fwd_planes_##p, ns::md_real_bwd_planes_##p, ns::md_real_fwd_cols_##p,                \
        ns::md_real_bwd_cols_##p, ns::md_real_cols_oop_batch_##p                                         \
  }
#define PELX_TEST_LEVEL(code)                                                                          \
  Level {                                                                                              \
    code, &PELX_LEVEL_NAMESPACE(code)::svc_context, PELX_LEVEL_NAMESPACE(code)::svc_ctx_acquire,       \
        PELX_LEVEL_NAMESPACE(code)::svc_ctx_release, PELX_TEST_ENTRIES(PELX_LEVEL_NAMESPACE(code), d), \
        PELX_TEST_ENTRIES(PELX_LEVEL_NAMESPACE(code), s)                                               \
  }
const Level kLevels[] = {PELX_TEST_LEVEL(0), PELX_TEST_LEVEL(2), PELX_TEST_LEVEL(3), PELX_TEST_LEVEL(4),
                         PELX_TEST_LEVEL(5), PELX_TEST_LEVEL(6), PELX_TEST_LEVEL(7)};
#undef PELX_TEST_LEVEL
#undef PELX_TEST_ENTRIES

void PrintTo(const Level& level, std::ostream* os) { *os << "level " << level.code; }

template <class T>
const Entries& entries_of(const Level& level) {
  if constexpr (sizeof(T) == sizeof(double)) {
    return level.d;
  } else {
    return level.s;
  }
}

// ---- recording computes ----

// One call: the dimension (the node's chain_index), real or complex, and
// the vector's address.
struct Call {
  int64_t dim;
  bool real;
  uintptr_t at;
};
struct Record {
  std::vector<Call> calls;
  int64_t fail_at = -1;  // this call (from 0) answers PELX_STATUS_INTERNAL
};
Record g_record;

bool record(const Descriptor* node, bool real, const void* at) {
  g_record.calls.push_back({node->chain_index, real, reinterpret_cast<uintptr_t>(at)});
  return static_cast<int64_t>(g_record.calls.size()) - 1 == g_record.fail_at;
}

// Real forward: n reals to n/2+1 complex values; backward: the first n reals
// to n reals. Deterministic mixes that work in place.
template <class T>
int32_t rec_real_fwd(void* in, void* out, Descriptor* node, void*) {
  if (record(node, true, in)) return PELX_STATUS_INTERNAL;
  const int64_t n = node->first_length, m = n / 2 + 1;
  std::vector<T> x(static_cast<T*>(in), static_cast<T*>(in) + n);
  T* o = static_cast<T*>(out);
  for (int64_t k = 0; k < m; ++k) {
    o[2 * k] = x[k % n] + T(k);
    o[2 * k + 1] = x[(2 * k + 1) % n] * T(0.5);
  }
  return PELX_STATUS_OK;
}
template <class T>
int32_t rec_real_bwd(void* in, void* out, Descriptor* node, void*) {
  if (record(node, true, in)) return PELX_STATUS_INTERNAL;
  const int64_t n = node->first_length;
  std::vector<T> x(static_cast<T*>(in), static_cast<T*>(in) + n);
  for (int64_t j = 0; j < n; ++j) static_cast<T*>(out)[j] = x[(j + 1) % n] + T(1);
  return PELX_STATUS_OK;
}
template <class T>
int32_t rec_complex(void* in, void* out, Descriptor* node, void*) {
  if (record(node, false, in)) return PELX_STATUS_INTERNAL;
  const int64_t n = node->first_length;
  std::vector<T> x(static_cast<T*>(in), static_cast<T*>(in) + 2 * n);
  T* o = static_cast<T*>(out);
  for (int64_t i = 0; i < n; ++i) {
    o[2 * i] = x[2 * ((i + 1) % n)] + T(1);
    o[2 * i + 1] = x[2 * ((i + 1) % n) + 1] * T(0.5);
  }
  return PELX_STATUS_OK;
}

// A committed chain as the entries see it: dimension 0 real, the others
// complex, dense layouts unless strides are given.
struct Chain {
  Descriptor node[7]{};
  Chain(const std::vector<int64_t>& len, int32_t placement) {
    const int32_t k = static_cast<int32_t>(len.size());
    int64_t product = 1, longest = 1;
    for (int64_t v : len) {
      product *= v;
      longest = std::max(longest, v);
    }
    int64_t rs = 1, cs = 1;
    for (int32_t d = 0; d < k; ++d) {
      Descriptor& n = node[d];
      n.chain_index = d;
      n.committed_count = k;
      n.first_length = len[d];
      n.placement = placement;
      n.conj_layout = PELX_LAYOUT_INTERLEAVED;
      n.packed_format = PELX_PACKED_CCS;
      n.max_length = longest;
      n.length_product = product;
      n.first_in_stride = rs;
      n.first_out_stride = cs;
      rs *= len[d];
      cs *= d == 0 ? len[0] / 2 + 1 : len[d];
      n.chain_prev = d > 0 ? &node[d - 1] : nullptr;
      n.chain_next = d + 1 < k ? &node[d + 1] : nullptr;
      n.real_fwd_1d_d = rec_real_fwd<double>;
      n.real_bwd_1d_d = rec_real_bwd<double>;
      n.real_fwd_1d_s = rec_real_fwd<float>;
      n.real_bwd_1d_s = rec_real_bwd<float>;
      n.compute_fwd_1d_d = n.compute_bwd_1d_d = rec_complex<double>;
      n.compute_fwd_1d_s = n.compute_bwd_1d_s = rec_complex<float>;
    }
    node[0].in_distance = rs;
    node[0].out_distance = cs;
  }
  Descriptor* head() { return &node[0]; }
  // Swaps the input and output strides and distances (the backward sides).
  void backward() {
    for (Descriptor& n : node) std::swap(n.first_in_stride, n.first_out_stride);
    std::swap(node[0].in_distance, node[0].out_distance);
  }
};

class RealCeEntriesAtLevel : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!test::host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
    ASSERT_EQ(GetParam().acquire(GetParam().context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
    acquired_ = true;
    g_record = Record{};
  }
  void TearDown() override {
    if (acquired_) GetParam().release();
  }
  bool acquired_ = false;
};

std::string level_param_name(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

// Complex calls per dimension, and the dimensions in order of first call.
std::vector<int64_t> complex_calls(int64_t dims) {
  std::vector<int64_t> v(dims, 0);
  for (const Call& c : g_record.calls)
    if (!c.real) ++v[c.dim];
  return v;
}
std::vector<int64_t> first_complex_order() {
  std::vector<int64_t> v;
  for (const Call& c : g_record.calls)
    if (!c.real && c.dim >= 2 && std::find(v.begin(), v.end(), c.dim) == v.end()) v.push_back(c.dim);
  return v;
}

// (8, 3, 2, 5): 10 planes of 3 rows; along dimension 2, 15 lines of
// M = 5 vectors, along dimension 3, 6 lines; dimension 2 before 3
// forward, 3 before 2 backward. Rank 5: backward order 4, 2, 3.
template <class T>
void check_worked_counts(const Level& level) {
  const Entries& e = entries_of<T>(level);
  const std::vector<int64_t> len{8, 3, 2, 5};
  std::vector<T> a(4096, T(1)), b(4096, T(0));
  {
    Chain c(len, PELX_PLACE_OUTOFPLACE);
    g_record = Record{};
    ASSERT_EQ(e.oop_fwd(c.head(), a.data(), b.data(), 1, nullptr), PELX_STATUS_OK);
    int64_t rows = 0;
    for (const Call& call : g_record.calls) rows += call.real && call.dim == 0;
    EXPECT_EQ(rows, 30) << "10 planes of 3 rows";
    EXPECT_EQ(complex_calls(4), (std::vector<int64_t>{0, 50, 75, 30}));
    EXPECT_EQ(first_complex_order(), (std::vector<int64_t>{2, 3}));
  }
  {
    // The in-place forward entry, copy-first (input distance below twice the
    // output distance): the same work.
    Chain c(len, PELX_PLACE_INPLACE);
    c.node[0].in_distance = 1;
    g_record = Record{};
    ASSERT_EQ(e.ip_fwd(c.head(), a.data(), b.data(), 1, nullptr), PELX_STATUS_OK);
    EXPECT_EQ(complex_calls(4), (std::vector<int64_t>{0, 50, 75, 30}));
  }
  // Backward, both placements: (8, 3, 2, 5), then rank 5.
  for (int32_t placement : {PELX_PLACE_OUTOFPLACE, PELX_PLACE_INPLACE}) {
    for (const std::vector<int64_t>& shape : {len, std::vector<int64_t>{6, 2, 3, 2, 3}}) {
      Chain c(shape, placement);
      c.backward();
      g_record = Record{};
      const EntryFn f = placement == PELX_PLACE_OUTOFPLACE ? e.oop_bwd : e.ip_bwd;
      ASSERT_EQ(f(c.head(), b.data(), a.data(), 1, nullptr), PELX_STATUS_OK);
      if (shape.size() == 4) {
        const auto calls = complex_calls(4);
        EXPECT_EQ(calls[2], 75);
        EXPECT_EQ(calls[3], 30);
        EXPECT_EQ(first_complex_order(), (std::vector<int64_t>{3, 2}));
      } else {
        EXPECT_EQ(first_complex_order(), (std::vector<int64_t>{4, 2, 3}));
      }
    }
  }
}

TEST_P(RealCeEntriesAtLevel, WorkedCountsAndPassOrder) {
  check_worked_counts<double>(GetParam());
  check_worked_counts<float>(GetParam());
}

// Block size of a batched rank-1 path: the span of the buffer slots its
// computes saw.
template <class T>
int64_t observed_block(const Entries& e, int64_t n, int64_t count, bool forward) {
  Chain c({n}, PELX_PLACE_OUTOFPLACE);
  const int64_t m = n / 2 + 1;
  std::vector<T> a(static_cast<size_t>(2 * (n + m) * count + 16), T(1)), b(a.size(), T(0));
  g_record = Record{};
  const BatchFn f = forward ? e.batch_fwd : e.batch_bwd;
  if (f(c.head(), a.data(), b.data(), forward ? rec_real_fwd<T> : rec_real_bwd<T>, count, nullptr) !=
      PELX_STATUS_OK) {
    return -1;
  }
  uintptr_t lo = UINTPTR_MAX, hi = 0;
  for (const Call& call : g_record.calls) {
    lo = std::min(lo, call.at);
    hi = std::max(hi, call.at);
  }
  return static_cast<int64_t>((hi - lo) / (2 * m * sizeof(T))) + 1;
}

TEST_P(RealCeEntriesAtLevel, BatchedBlockSizes) {
  const bool sse = GetParam().code <= 3;
  const Entries& d = GetParam().d;
  const Entries& s = GetParam().s;
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "backward");
    EXPECT_EQ(observed_block<double>(d, 32, 16384, forward), sse ? 4 : 8);
    EXPECT_EQ(observed_block<double>(d, 32, 16385, forward), 8);
    EXPECT_EQ(observed_block<double>(d, 32, 100, forward), sse ? 4 : 8);
    EXPECT_EQ(observed_block<double>(d, 33, 100, forward), 8);
    EXPECT_EQ(observed_block<double>(d, 5, 3, forward), 2) << "a block of 2, then 1";
    EXPECT_EQ(observed_block<float>(s, 32, 63, forward), sse ? 8 : 16);
    EXPECT_EQ(observed_block<float>(s, 32, 64, forward), sse ? 8 : 16);
    EXPECT_EQ(observed_block<float>(s, 33, 64, forward), 16);
    EXPECT_EQ(observed_block<float>(s, 8, 32768, forward), sse ? 8 : 16);
    EXPECT_EQ(observed_block<float>(s, 8, 32769, forward), 16);
  }
}

// A compute failing at call k: its status comes back, the transforms before
// the failing one are complete (as in a run without failure), nothing of the
// later ones is written; a failing block of a batched path is not written
// out and runs no compute after the failing one.
template <class T>
void check_failure(const Level& level) {
  const Entries& e = entries_of<T>(level);
  struct Case {
    const char* name;
    std::vector<int64_t> len;
    int32_t placement;
    bool forward;
  } cases[] = {{"rank 1 batched", {6}, PELX_PLACE_OUTOFPLACE, true},
               {"rank 1 batched backward", {6}, PELX_PLACE_OUTOFPLACE, false},
               {"rank 3", {6, 3, 4}, PELX_PLACE_OUTOFPLACE, true},
               {"rank 3 backward", {6, 3, 4}, PELX_PLACE_OUTOFPLACE, false},
               {"rank 4 in place", {5, 2, 3, 2}, PELX_PLACE_INPLACE, true},
               {"rank 4 in place backward", {5, 2, 3, 2}, PELX_PLACE_INPLACE, false}};
  constexpr int64_t kCount = 3;
  constexpr T kCanary = T(-99);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chain c(k.len, k.placement);
    const bool batched = k.len.size() == 1;
    if (batched) {
      // Interleaved transforms: the batched path.
      c.node[0].first_in_stride = c.node[0].first_out_stride = 2 * kCount * 8;
      c.node[0].in_distance = c.node[0].out_distance = 1;
    }
    if (!k.forward) c.backward();
    const Descriptor& h = c.node[0];
    const size_t size = 4096;
    std::vector<T> in(size);
    for (size_t i = 0; i < size; ++i) in[i] = T(i % 17);
    // The output of transform t: (elements) from t*out_distance on; its
    // footprint is known from a clean run (every position that changed).
    auto run = [&](int64_t fail_at, std::vector<T>& out) {
      std::vector<T> src = in;
      out.assign(size, kCanary);
      g_record = Record{};
      g_record.fail_at = fail_at;
      T* i = src.data();
      T* o = out.data();
      if (k.placement == PELX_PLACE_INPLACE) {
        // Two views of one array, the output view in the upper half (so the
        // input starts below it: the copy-first road).
        std::copy(src.begin(), src.begin() + size / 2, out.begin());
        o = out.data() + size / 2;
        i = out.data();
      }
      Descriptor* d = c.head();
      return k.placement == PELX_PLACE_INPLACE
                 ? (k.forward ? e.ip_fwd : e.ip_bwd)(d, i, o, kCount, nullptr)
                 : (k.forward ? e.oop_fwd : e.oop_bwd)(d, i, o, kCount, nullptr);
    };
    std::vector<T> clean, failed;
    ASSERT_EQ(run(-1, clean), PELX_STATUS_OK);
    const int64_t total = static_cast<int64_t>(g_record.calls.size());
    const int64_t per = total / kCount;
    // The failing call: inside the second transform (batched: the first of
    // the block of 1 after the block of 2).
    const int64_t fail_at = batched ? 2 : per + per / 2;
    ASSERT_EQ(run(fail_at, failed), PELX_STATUS_INTERNAL);
    EXPECT_EQ(static_cast<int64_t>(g_record.calls.size()), fail_at + 1) << "no compute after the failing one";
    // Transform 0 complete; the last transform untouched.
    const int64_t unit = k.forward ? 2 : 1;  // reals per output element
    const int64_t od = h.out_distance * unit;
    const size_t base = k.placement == PELX_PLACE_INPLACE ? size / 2 : 0;
    for (size_t p = base; p < size; ++p) {
      if (clean[p] == kCanary) continue;
      const int64_t rel = static_cast<int64_t>(p - base);
      if (batched) {
        // Interleaved: transform t's values at t*unit + multiples of the
        // stride (in reals).
        const int64_t t = (rel % (h.first_out_stride * unit)) / unit;
        if (t < 2) {
          EXPECT_EQ(failed[p], clean[p]) << "position " << p;
        } else {
          EXPECT_EQ(failed[p], kCanary) << "position " << p;
        }
        continue;
      }
      const int64_t t = rel / od;
      if (t == 0) {
        EXPECT_EQ(failed[p], clean[p]) << "position " << p;
      } else if (t == kCount - 1) {
        EXPECT_EQ(failed[p], kCanary) << "position " << p;
      }
    }
  }
  g_record.fail_at = -1;
}

TEST_P(RealCeEntriesAtLevel, FailingComputeEndsTheCall) {
  check_failure<double>(GetParam());
  check_failure<float>(GetParam());
}

// The first failing transform of a block ends it: no later compute of the
// block runs and nothing of it is written.
template <class T>
void check_failing_block(const Entries& e) {
  for (bool forward : {true, false}) {
    Chain c({6}, PELX_PLACE_OUTOFPLACE);
    c.node[0].first_in_stride = c.node[0].first_out_stride = 16;
    c.node[0].in_distance = c.node[0].out_distance = 1;
    std::vector<T> in(512, T(3)), out(512, T(-99));
    g_record = Record{};
    g_record.fail_at = 0;
    const BatchFn f = forward ? e.batch_fwd : e.batch_bwd;
    EXPECT_EQ(f(c.head(), in.data(), out.data(), forward ? rec_real_fwd<T> : rec_real_bwd<T>, 16, nullptr),
              PELX_STATUS_INTERNAL);
    EXPECT_EQ(g_record.calls.size(), 1u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](T v) { return v == T(-99); }));
  }
  g_record.fail_at = -1;
}

TEST_P(RealCeEntriesAtLevel, FailingTransformEndsItsBlock) {
  check_failing_block<double>(GetParam().d);
  check_failing_block<float>(GetParam().s);
}

// No transforms: status 0, nothing computed or written.
template <class T>
void check_no_transforms(const Entries& e) {
  for (const std::vector<int64_t>& len : {std::vector<int64_t>{8}, {6, 3, 2, 2}}) {
    for (int32_t placement : {PELX_PLACE_OUTOFPLACE, PELX_PLACE_INPLACE}) {
      Chain c(len, placement);
      std::vector<T> a(1024, T(5)), b(1024, T(-99));
      g_record = Record{};
      const EntryFn fns[] = {placement == PELX_PLACE_INPLACE ? e.ip_fwd : e.oop_fwd,
                             placement == PELX_PLACE_INPLACE ? e.ip_bwd : e.oop_bwd};
      for (EntryFn f : fns) EXPECT_EQ(f(c.head(), a.data(), b.data(), 0, nullptr), PELX_STATUS_OK);
      EXPECT_TRUE(g_record.calls.empty());
      EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](T v) { return v == T(-99); }));
    }
  }
}

TEST_P(RealCeEntriesAtLevel, NoTransformsDoNothing) {
  check_no_transforms<double>(GetParam().d);
  check_no_transforms<float>(GetParam().s);
}

// The exported stages run in the order of the out-of-place entries
// (forward: the planes, then the columns of dimensions 2, 3, ...; backward:
// the columns of the last dimension into a dense intermediate array, those of
// the middle dimensions there, then the planes) give the entries' results
// bit for bit, with as many computes per dimension. Real strides 1 or 2
// (the intermediate of a dense complex side is read with the layout's own
// input strides).
template <class T>
void check_stages_compose(const Entries& e) {
  struct Case {
    std::vector<int64_t> len;
    int64_t real_stride;
  } cases[] = {{{6, 3, 4}, 1}, {{8, 3, 2, 5}, 2}, {{6, 2, 3, 2, 3}, 1}, {{5, 2, 1, 3}, 2}};
  constexpr T kCanary = T(-99);
  for (const Case& k : cases) {
    for (bool forward : {true, false}) {
      SCOPED_TRACE("rank " + std::to_string(k.len.size()) + (forward ? " forward" : " backward") +
                   " real stride " + std::to_string(k.real_stride));
      Chain c(k.len, PELX_PLACE_OUTOFPLACE);
      for (Descriptor& n : c.node) n.first_in_stride *= k.real_stride;
      if (!forward) c.backward();
      const int64_t rank = static_cast<int64_t>(k.len.size()), last = rank - 1;
      std::vector<T> in(4096);
      for (size_t i = 0; i < in.size(); ++i) in[i] = T(static_cast<int>(i % 23));
      std::vector<T> want(4096, kCanary), got(4096, kCanary);
      g_record = Record{};
      ASSERT_EQ((forward ? e.oop_fwd : e.oop_bwd)(c.head(), in.data(), want.data(), 1, nullptr),
                PELX_STATUS_OK);
      const std::vector<int64_t> want_calls = complex_calls(rank);
      const int64_t want_rows = static_cast<int64_t>(g_record.calls.size()) -
                                std::accumulate(want_calls.begin(), want_calls.end(), int64_t{0});
      g_record = Record{};
      if (forward) {
        ASSERT_EQ(e.fwd_planes(in.data(), got.data(), &k.len[last], c.head(), nullptr), PELX_STATUS_OK);
        for (int64_t dim = 2; dim < rank; ++dim) {
          const int64_t outer = k.len[dim < last ? last : last - 1];
          ASSERT_EQ(e.fwd_cols(got.data(), &outer, &dim, c.head(), rec_complex<T>, &c.node[dim], nullptr),
                    PELX_STATUS_OK);
        }
      } else {
        std::vector<T> x(4096, kCanary);
        ASSERT_EQ(e.bwd_cols(in.data(), x.data(), &k.len[last - 1], &last, rec_complex<T>, c.head(),
                             &c.node[last], nullptr),
                  PELX_STATUS_OK);
        for (int64_t dim = 2; dim < last; ++dim) {
          ASSERT_EQ(e.bwd_cols(x.data(), x.data(), &k.len[last], &dim, rec_complex<T>, c.head(), &c.node[dim],
                               nullptr),
                    PELX_STATUS_OK);
        }
        ASSERT_EQ(e.bwd_planes(x.data(), got.data(), &k.len[last], c.head(), nullptr), PELX_STATUS_OK);
      }
      EXPECT_EQ(complex_calls(rank), want_calls);
      EXPECT_EQ(static_cast<int64_t>(g_record.calls.size()) -
                    std::accumulate(want_calls.begin(), want_calls.end(), int64_t{0}),
                want_rows);
      EXPECT_EQ(0, memcmp(got.data(), want.data(), got.size() * sizeof(T)));
    }
  }
}

// The column batch: vector v (of 3) from complex element v*in_distance of the
// input, its elements in_stride apart, through the compute to element v of
// the output, its elements out_stride apart; nothing else written.
template <class T>
void check_column_batch(const Entries& e) {
  Chain c({4, 5}, PELX_PLACE_OUTOFPLACE);
  Descriptor* node = &c.node[1];
  const int64_t n = 5, count = 3, in_stride = 4, in_distance = 1, out_stride = 3;
  std::vector<T> in(2 * 64), out(2 * 64, T(-99));
  for (size_t i = 0; i < in.size(); ++i) in[i] = T(static_cast<int>(i % 31));
  std::vector<T> want = out;
  for (int64_t v = 0; v < count; ++v) {
    std::vector<T> vector(2 * n);
    for (int64_t k = 0; k < n; ++k) {
      vector[2 * k] = in[2 * (v * in_distance + k * in_stride)];
      vector[2 * k + 1] = in[2 * (v * in_distance + k * in_stride) + 1];
    }
    ASSERT_EQ(rec_complex<T>(vector.data(), vector.data(), node, nullptr), PELX_STATUS_OK);
    for (int64_t k = 0; k < n; ++k) {
      want[2 * (v + k * out_stride)] = vector[2 * k];
      want[2 * (v + k * out_stride) + 1] = vector[2 * k + 1];
    }
  }
  for (int32_t exponent : {0, 1, 2}) {
    std::vector<T> got(out.size(), T(-99));
    EXPECT_EQ(e.cols_batch(in.data(), got.data(), in_stride, out_stride, rec_complex<T>, node, count,
                           in_distance, exponent, nullptr),
              PELX_STATUS_OK);
    EXPECT_EQ(got, want) << "block exponent " << exponent;
  }
}

TEST_P(RealCeEntriesAtLevel, ExportedStages) {
  check_stages_compose<double>(GetParam().d);
  check_stages_compose<float>(GetParam().s);
  check_column_batch<double>(GetParam().d);
  check_column_batch<float>(GetParam().s);
}

INSTANTIATE_TEST_SUITE_P(Levels, RealCeEntriesAtLevel, ::testing::ValuesIn(kLevels), level_param_name);

}  // namespace
}  // namespace pelx
