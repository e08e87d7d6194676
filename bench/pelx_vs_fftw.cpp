// pelx beside FFTW3: the same forward transforms, timed in the same process.
//
// Two FFTW peers: Debian's libfftw3 (kernels up to AVX), linked in, and a
// full-ISA build of FFTW (AVX2, FMA and AVX-512 kernels too) when the
// benchmark was configured with one (scripts/fftw-full, scripts/bench); that
// build sits in a module loaded at start whose FFTW symbols are hidden, so the
// two never mix. Every shape is registered once per peer and once for pelx:
// "fftw-debian/<shape>", "fftw-full/<shape>", "pelx/<shape>", e.g.
// "pelx/c2c.double.inplace/1024". --peer=debian or --peer=full keeps one
// peer (default: both where the full build is there). Plans and descriptors
// are made outside the timed loop (FFTW with FFTW_MEASURE, single-threaded;
// pelx always runs on the calling thread). At the end a table gives the times
// per shape and the ratio of each peer's time to pelx's (above 1: pelx is
// faster).
//
// Before the runs the program prints both peers' version strings, the
// processor level pelx uses and a table of the memory pelx holds for a few
// shapes, counted through the allocator replacements the library looks up
// when it is loaded (the four u_*_dll symbols below; the executable exports
// them). pelx's results are checked against Debian's FFTW before timing.
//
// What it costs to get ready is timed too: "commit.<shape>" rows time pelx's
// create + commit + free beside FFTW's FFTW_ESTIMATE planning and destroy,
// "first.<shape>" and "second.<shape>" the first transform after that and
// the one after it, for long 1-D complex transforms.
//
// pelx shapes beyond PELX_BENCH_MAX_POINTS points (default 2^23, which covers
// every shape but the 2^24-point rows of getting ready) are skipped, to keep
// quick runs quick; FFTW runs them all.
//
// Usual Google Benchmark options apply (--benchmark_filter=REGEX,
// --benchmark_min_time=SECONDS, --benchmark_format=console|json, ...); with
// json the extra tables go to standard error. --full-peer-module=PATH loads
// the full peer from another module than the configured one.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <pelx.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fftw_peer.h"
#include "fftw_peer_load.h"

extern char** environ;
extern "C" const PelxFftwPeer* pelx_fftw_peer_debian(void);

// ---- counting allocator for the library -----------------------------------

namespace {

std::atomic<int64_t> g_live_bytes{0};
std::atomic<int64_t> g_peak_bytes{0};
std::atomic<int64_t> g_hook_calls{0};
constexpr size_t kSizeHeader = 16;  // keeps malloc's 16-byte alignment

void note_bytes(int64_t delta) {
  const int64_t now = g_live_bytes.fetch_add(delta) + delta;
  int64_t peak = g_peak_bytes.load();
  while (now > peak && !g_peak_bytes.compare_exchange_weak(peak, now)) {
  }
}

void* counting_malloc(size_t size) {
  g_hook_calls.fetch_add(1);
  if (size > SIZE_MAX - kSizeHeader) return nullptr;
  void* raw = std::malloc(size + kSizeHeader);
  if (raw == nullptr) return nullptr;
  *static_cast<size_t*>(raw) = size;
  note_bytes(static_cast<int64_t>(size));
  return static_cast<char*>(raw) + kSizeHeader;
}

void* counting_calloc(size_t count, size_t size) {
  if (size != 0 && count > (SIZE_MAX - kSizeHeader) / size) return nullptr;
  void* p = counting_malloc(count * size);
  if (p != nullptr) std::memset(p, 0, count * size);
  return p;
}

void counting_free(void* p) {
  if (p == nullptr) return;
  g_hook_calls.fetch_add(1);
  char* raw = static_cast<char*>(p) - kSizeHeader;
  note_bytes(-static_cast<int64_t>(*reinterpret_cast<size_t*>(raw)));
  std::free(raw);
}

void* counting_realloc(void* p, size_t size) {
  if (p == nullptr) return counting_malloc(size);
  if (size == 0) {
    counting_free(p);
    return nullptr;
  }
  if (size > SIZE_MAX - kSizeHeader) return nullptr;
  g_hook_calls.fetch_add(1);
  char* raw = static_cast<char*>(p) - kSizeHeader;
  const size_t old = *reinterpret_cast<size_t*>(raw);
  void* grown = std::realloc(raw, size + kSizeHeader);
  if (grown == nullptr) return nullptr;
  *static_cast<size_t*>(grown) = size;
  note_bytes(static_cast<int64_t>(size) - static_cast<int64_t>(old));
  return static_cast<char*>(grown) + kSizeHeader;
}

}  // namespace

extern "C" {
__attribute__((visibility("default"))) void* (*u_malloc_dll)(size_t) = counting_malloc;
__attribute__((visibility("default"))) void* (*u_calloc_dll)(size_t, size_t) = counting_calloc;
__attribute__((visibility("default"))) void* (*u_realloc_dll)(void*, size_t) = counting_realloc;
__attribute__((visibility("default"))) void (*u_free_dll)(void*) = counting_free;
}

namespace {

// ---- shapes ----------------------------------------------------------------

enum class Kind { kComplex, kReal };  // c2c, or r2c with complex (FFTW-style) output

struct Shape {
  Kind kind;
  bool single;
  bool in_place;
  std::vector<int32_t> lengths;  // C order
  int32_t batch = 1;
  bool split = false;         // complex data as separate real and imaginary arrays (rank 1)
  bool create_1d = false;     // pelx: made by the 1-D create form (its 1-D methods)
  bool interleaved = false;   // the batch interleaved element by element (stride batch, distance 1)
  bool packed = false;        // r2c: pelx in CCS packed storage (FFTW's complex output the same values)
  bool backward = false;      // r2c shapes timed backward (c2r): the conjugate-even side in, reals out
  bool no_workspace = false;  // pelx: PELX_CFG_WORKSPACE = PELX_POLICY_AVOID (the huge-length path)

  int64_t points() const {
    int64_t p = batch;
    for (int32_t n : lengths) p *= n;
    return p;
  }
  // Complex elements of the output of one transform (r2c: the last length halved).
  int64_t out_elements() const {
    if (kind == Kind::kComplex) return points();
    int64_t p = batch;
    for (size_t i = 0; i + 1 < lengths.size(); ++i) p *= lengths[i];
    return p * (lengths.back() / 2 + 1);
  }
  size_t real_bytes() const { return single ? sizeof(float) : sizeof(double); }
  // In place, r2c rows are padded to the complex rows' room (the layout FFTW
  // uses in place): the real side takes as many bytes as the complex one.
  bool padded_real() const { return kind == Kind::kReal && in_place; }
  int64_t in_bytes() const {
    if (padded_real()) return out_bytes();
    return points() * static_cast<int64_t>(real_bytes()) * (kind == Kind::kComplex ? 2 : 1);
  }
  // Reals of one transform's input side (padded rows included).
  int64_t in_reals_per_transform() const {
    return in_bytes() / static_cast<int64_t>(real_bytes()) / batch / (kind == Kind::kComplex ? 2 : 1);
  }
  // 2-D CCS: rows of n+2 reals, m+2 rows (the real columns' own CCS order).
  bool packed_2d() const { return packed && lengths.size() == 2; }
  int64_t out_bytes() const {
    if (packed_2d())
      return int64_t{lengths[0] + 2} * (lengths[1] + 2) * batch * static_cast<int64_t>(real_bytes());
    return out_elements() * static_cast<int64_t>(real_bytes()) * 2;
  }
  int64_t data_bytes() const { return in_place ? in_bytes() : in_bytes() + out_bytes(); }

  // "c2c.double.inplace.2d/256x256", "c2c.double.inplace.batch1000/64", ...
  std::string name() const {
    std::string s = kind == Kind::kComplex ? "c2c" : "r2c";
    s += single ? ".single" : ".double";
    if (split) s += ".split";
    s += in_place ? ".inplace" : ".outofplace";
    if (create_1d) s += ".create1d";
    if (interleaved) s += ".interleaved";
    if (packed) s += ".ccs";
    if (backward) s += ".backward";
    if (no_workspace) s += ".noworkspace";
    if (lengths.size() > 1) {
      s += '.';
      s += std::to_string(lengths.size());
      s += 'd';
    }
    if (batch > 1) {
      s += interleaved ? ".interleaved" : ".batch";
      s += std::to_string(batch);
    }
    for (size_t i = 0; i < lengths.size(); ++i) {
      s += i == 0 ? '/' : 'x';
      s += std::to_string(lengths[i]);
    }
    return s;
  }
  bool operator==(const Shape& o) const {
    return kind == o.kind && single == o.single && in_place == o.in_place && lengths == o.lengths &&
           batch == o.batch && split == o.split && create_1d == o.create_1d && interleaved == o.interleaved &&
           packed == o.packed && backward == o.backward && no_workspace == o.no_workspace;
  }
};

std::vector<Shape> all_shapes() {
  std::vector<int32_t> sizes;
  for (int e = 4; e <= 22; ++e) sizes.push_back(1 << e);
  // 17^3 takes the generic-radix passes.
  for (int32_t n : {100, 1000, 1155, 4913, 65537, 100000, 1000003}) sizes.push_back(n);
  std::sort(sizes.begin(), sizes.end());
  // Mixed-radix lengths with radix-11 and radix-13 passes (complex only).
  std::vector<int32_t> complex_sizes = sizes;
  for (int32_t n : {1001, 1716, 2288}) complex_sizes.push_back(n);
  std::sort(complex_sizes.begin(), complex_sizes.end());
  // Odd real lengths: powers of three, 17 * 19 * 23, powers of 5, 7, 11 and
  // 13 and products of small odd primes.
  std::vector<int32_t> real_sizes = sizes;
  for (int32_t n : {2187, 7429, 59049, 1594323, 15625, 16807, 33075, 14641, 28561, 15015})
    real_sizes.push_back(n);
  std::sort(real_sizes.begin(), real_sizes.end());

  std::vector<Shape> shapes;
  for (bool single : {false, true})
    for (bool in_place : {true, false})
      for (int32_t n : complex_sizes) shapes.push_back({Kind::kComplex, single, in_place, {n}});
  for (bool single : {false, true})
    for (int32_t n : real_sizes) shapes.push_back({Kind::kReal, single, false, {n}});
  shapes.push_back({Kind::kComplex, false, true, {256, 256}});
  shapes.push_back({Kind::kComplex, false, true, {1024, 1024}});
  shapes.push_back({Kind::kComplex, false, true, {64, 64, 64}});
  shapes.push_back({Kind::kComplex, false, true, {128, 128, 128}});
  shapes.push_back({Kind::kComplex, false, true, {64}, 1000});
  // Batches through the 1-D create form, which reaches the 1-D methods.
  shapes.push_back({Kind::kComplex, false, true, {64}, 1000, false, true});
  shapes.push_back({Kind::kComplex, false, true, {96}, 1024, false, true});
  shapes.push_back({Kind::kComplex, false, true, {168}, 1024, false, true});
  shapes.push_back({Kind::kComplex, false, true, {1024}, 256, false, true});
  shapes.push_back({Kind::kComplex, false, true, {16}, 1024, false, true, true});
  // Real transforms through the 1-D create form: one long transform (the
  // large real method) and an interleaved batch of short ones (the real
  // batch method), out of place with complex output.
  shapes.push_back({Kind::kReal, false, false, {65536}, 1, false, true});
  shapes.push_back({Kind::kReal, false, false, {96}, 1024, false, true, true});
  // Real multi-dimensional transforms (complex output), both placements, and
  // a batch of 2-D transforms.
  for (bool single : {false, true}) {
    for (bool in_place : {false, true}) {
      shapes.push_back({Kind::kReal, single, in_place, {64, 64, 64}});
      shapes.push_back({Kind::kReal, single, in_place, {128, 128, 128}});
    }
    shapes.push_back({Kind::kReal, single, false, {256, 256}, 16});
  }
  shapes.push_back({Kind::kComplex, false, true, {256}, 4096, false, false, true});
  // 2-D real transforms both ways, with complex (FFTW's) and CCS storage of
  // the conjugate-even side; FFTW runs r2c and c2r with complex storage.
  for (bool single : {false, true})
    for (int32_t n : {512, 1024})
      for (bool packed : {false, true})
        for (bool backward : {false, true})
          shapes.push_back({Kind::kReal, single, false, {n, n}, 1, false, false, false, packed, backward});
  // Long single transforms through the 1-D create form (the four-step
  // methods at the AVX-512 levels).
  for (int32_t n : {1 << 22, 4000012}) shapes.push_back({Kind::kComplex, false, true, {n}, 1, false, true});
  // Real transforms side by side along a strided axis, in CCS packed storage.
  for (bool single : {false, true})
    shapes.push_back({Kind::kReal, single, false, {256}, 4096, false, false, true, true});
  // Split storage: the mixed-radix lengths, out of place.
  for (bool single : {false, true})
    for (int32_t n : {660, 1000, 1001, 1155, 1716, 2288})
      shapes.push_back({Kind::kComplex, single, false, {n}, 1, true});
  // Without workspace: the four-step huge-length path.
  for (bool single : {false, true})
    for (bool in_place : {true, false})
      for (int32_t n : {1 << 20, 1 << 22}) {
        Shape s{Kind::kComplex, single, in_place, {n}};
        s.no_workspace = true;
        shapes.push_back(s);
      }
  return shapes;
}

int64_t g_max_points = int64_t{1} << 23;  // PELX_BENCH_MAX_POINTS

// ---- buffers ----------------------------------------------------------------

struct AlignedFree {
  void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<void, AlignedFree>;

Buffer aligned_buffer(int64_t bytes) {
  const size_t rounded = (static_cast<size_t>(bytes) + 63) / 64 * 64;
  return Buffer(std::aligned_alloc(64, rounded > 0 ? rounded : 64));
}

// Uniform values in [-1, 1), the same for every call.
template <class T>
void fill_random(void* data, int64_t reals) {
  std::mt19937_64 generator(42);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  T* p = static_cast<T*>(data);
  for (int64_t i = 0; i < reals; ++i) p[i] = static_cast<T>(uniform(generator));
}

void fill_input(const Shape& s, void* data) {
  const int64_t reals = s.in_bytes() / static_cast<int64_t>(s.real_bytes());
  if (s.single)
    fill_random<float>(data, reals);
  else
    fill_random<double>(data, reals);
}

// ---- FFTW ---------------------------------------------------------------------

// An FFTW build the benchmark measures: "debian" or "full".
struct Peer {
  std::string name;
  const PelxFftwPeer* api;
};
std::vector<Peer> g_peers;  // the peers of this run, in display order

// One FFTW plan of one peer, made for the buffers it runs on.
class FftwPlan {
 public:
  FftwPlan(const PelxFftwPeer& api, const Shape& s, void* in, void* out, unsigned flags) : api_(api) {
    if (s.split) {
      // Real parts in the first half of each buffer, imaginary parts in the second.
      const int64_t half = s.points() * static_cast<int64_t>(s.real_bytes());
      plan_ = api_.plan_split(s.single, s.lengths[0], in, static_cast<char*>(in) + half, out,
                              static_cast<char*>(out) + half, flags);
      return;
    }
    const std::vector<int> n(s.lengths.begin(), s.lengths.end());
    if (s.backward) {
      plan_ = api_.plan_c2r(s.single, static_cast<int>(n.size()), n.data(), out, in, flags);
      return;
    }
    const int idist = static_cast<int>(s.in_reals_per_transform());
    const int odist = static_cast<int>(s.out_elements() / s.batch);
    // Interleaved batches: element stride `batch`, distance 1.
    const int stride = s.interleaved ? s.batch : 1;
    plan_ = api_.plan(s.kind == Kind::kReal, s.padded_real(), s.single, static_cast<int>(n.size()), n.data(),
                      s.batch, in, out, s.interleaved ? 1 : idist, s.interleaved ? 1 : odist, stride, flags);
  }
  ~FftwPlan() { api_.destroy(plan_); }
  FftwPlan(const FftwPlan&) = delete;
  FftwPlan& operator=(const FftwPlan&) = delete;
  bool valid() const { return plan_ != nullptr; }
  void execute() const { api_.execute(plan_); }

 private:
  const PelxFftwPeer& api_;
  void* plan_ = nullptr;
};

// The shape being timed: Google Benchmark calls a benchmark function several
// times (growing iteration counts), so the plan and buffers are kept until
// the next shape or peer comes.
struct FftwCase {
  size_t peer;
  Shape shape;
  Buffer in, out;
  std::unique_ptr<FftwPlan> plan;
};
std::unique_ptr<FftwCase> g_fftw_case;

void bench_fftw(benchmark::State& state, size_t peer, const Shape& s) {
  if (!g_fftw_case || g_fftw_case->peer != peer || !(g_fftw_case->shape == s)) {
    g_fftw_case.reset();
    auto c = std::make_unique<FftwCase>();
    c->peer = peer;
    c->shape = s;
    c->in = aligned_buffer(s.in_bytes());
    if (!s.in_place) c->out = aligned_buffer(s.out_bytes());
    if (!c->in || (!s.in_place && !c->out)) {
      state.SkipWithError("out of memory for the data");
      return;
    }
    void* out = s.in_place ? c->in.get() : c->out.get();
    // FFTW_MEASURE overwrites the buffers.
    c->plan = std::make_unique<FftwPlan>(*g_peers[peer].api, s, c->in.get(), out, FFTW_MEASURE);
    if (!c->plan->valid()) {
      state.SkipWithError("FFTW made no plan for this shape");
      return;
    }
    fill_input(s, c->in.get());
    // Backward: the complex side is the input (values alike for the timing).
    if (s.backward) {
      if (s.single)
        fill_random<float>(out, s.out_bytes() / static_cast<int64_t>(s.real_bytes()));
      else
        fill_random<double>(out, s.out_bytes() / static_cast<int64_t>(s.real_bytes()));
    }
    g_fftw_case = std::move(c);
  }
  // In place, each transform runs on the previous one's output: the values
  // grow, eventually to infinities and NaNs, for FFTW and pelx alike (they
  // cost nothing extra in SSE/AVX arithmetic; subnormals, which would, never
  // arise from growing values).
  const FftwPlan& plan = *g_fftw_case->plan;
  for (auto _ : state) plan.execute();
}

// ---- pelx -------------------------------------------------------------------

std::string status_text(const char* call, int32_t status) {
  return std::string(call) + " returned pelx status " + std::to_string(status);
}

// A committed pelx descriptor for a shape; status and the failing call when
// something went wrong.
struct PelxPlan {
  PelxDescriptorHandle handle = nullptr;
  std::string error;

  explicit PelxPlan(const Shape& s) {
    if (s.split) half_bytes = s.points() * static_cast<int64_t>(s.real_bytes());
    const int32_t precision = s.single ? PELX_PREC_SINGLE : PELX_PREC_DOUBLE;
    const int32_t domain = s.kind == Kind::kComplex ? PELX_DOMAIN_COMPLEX : PELX_DOMAIN_REAL;
    const int32_t rank = static_cast<int32_t>(s.lengths.size());
    // Rank 1 takes the length itself (an int32_t), other ranks a pointer.
    int32_t status = s.create_1d ? (s.single ? PelxCreateDescriptor_s_1d(&handle, domain, s.lengths[0])
                                             : PelxCreateDescriptor_d_1d(&handle, domain, s.lengths[0]))
                     : rank == 1 ? PelxCreateDescriptor(&handle, precision, domain, rank, s.lengths[0])
                                 : PelxCreateDescriptor(&handle, precision, domain, rank, s.lengths.data());
    if (status != PELX_STATUS_OK) {
      error = status_text("PelxCreateDescriptor", status);
      return;
    }
    if (!set(PELX_CFG_PLACEMENT, s.in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE, "PLACEMENT"))
      return;
    if (s.split && !set(PELX_CFG_COMPLEX_LAYOUT, PELX_LAYOUT_SPLIT, "COMPLEX_LAYOUT")) return;
    if (s.packed) {
      if (!set(PELX_CFG_PACKED_FORMAT, PELX_PACKED_CCS, "PACKED_FORMAT")) return;
      if (s.packed_2d()) {
        // Real rows of n reals, CCS rows of n + 2; the input strides are
        // those of the side a transform of the direction reads.
        const int32_t real_strides[3] = {0, s.lengths[1], 1}, ccs_strides[3] = {0, s.lengths[1] + 2, 1};
        if (!set_strides(PELX_CFG_IN_STRIDES, s.backward ? ccs_strides : real_strides) ||
            !set_strides(PELX_CFG_OUT_STRIDES, s.backward ? real_strides : ccs_strides))
          return;
      }
    } else if (s.kind == Kind::kReal && !set(PELX_CFG_CONJ_LAYOUT, PELX_LAYOUT_INTERLEAVED, "CONJ_LAYOUT")) {
      return;
    }
    if (s.kind == Kind::kReal && !s.packed) {
      // C-order strides, offset first, FFTW's r2c layout: complex rows of
      // n/2+1 values, real rows of n reals (in place: padded to 2*(n/2+1)).
      std::vector<int32_t> real_strides(rank + 1, 0), conj_strides(rank + 1, 0);
      int32_t r = 1, c = 1;
      for (int32_t d = rank - 1; d >= 0; --d) {
        real_strides[d + 1] = r;
        conj_strides[d + 1] = c;
        const bool last = d == rank - 1;
        c *= last ? s.lengths[d] / 2 + 1 : s.lengths[d];
        r = last && s.padded_real() ? 2 * c : r * s.lengths[d];
      }
      const int32_t* in_strides = s.backward ? conj_strides.data() : real_strides.data();
      const int32_t* out_strides = s.backward ? real_strides.data() : conj_strides.data();
      if (!check(PelxSetValue(handle, PELX_CFG_IN_STRIDES, in_strides), "IN_STRIDES")) return;
      if (!check(PelxSetValue(handle, PELX_CFG_OUT_STRIDES, out_strides), "OUT_STRIDES")) return;
    }
    if (s.interleaved) {
      const int32_t strides[2] = {0, s.batch};
      if (!set_strides(PELX_CFG_IN_STRIDES, strides) || !set_strides(PELX_CFG_OUT_STRIDES, strides)) return;
      if (!set(PELX_CFG_BATCH, s.batch, "BATCH") || !set(PELX_CFG_IN_DISTANCE, 1, "IN_DISTANCE") ||
          !set(PELX_CFG_OUT_DISTANCE, 1, "OUT_DISTANCE"))
        return;
    } else if (s.batch > 1) {
      if (!set(PELX_CFG_BATCH, s.batch, "BATCH")) return;
      if (!set(PELX_CFG_IN_DISTANCE, static_cast<int32_t>(s.in_reals_per_transform()), "IN_DISTANCE")) return;
      if (!set(PELX_CFG_OUT_DISTANCE, static_cast<int32_t>(s.out_elements() / s.batch), "OUT_DISTANCE"))
        return;
    }
    if (s.no_workspace && !set(PELX_CFG_WORKSPACE, PELX_POLICY_AVOID, "WORKSPACE")) return;
    status = PelxCommitDescriptor(handle);
    if (status != PELX_STATUS_OK) error = status_text("PelxCommitDescriptor", status);
    backward = s.backward;
  }
  ~PelxPlan() {
    if (handle != nullptr) PelxFreeDescriptor(&handle);
  }
  PelxPlan(const PelxPlan&) = delete;
  PelxPlan& operator=(const PelxPlan&) = delete;

  bool set(int32_t parameter, int32_t value, const char* what) {
    return check(PelxSetValue(handle, parameter, value), what);
  }
  bool check(int32_t status, const char* what) {
    if (status != PELX_STATUS_OK)
      error = status_text((std::string("PelxSetValue(") + what + ")").c_str(), status);
    return status == PELX_STATUS_OK;
  }
  bool set_strides(int32_t parameter, const int32_t* strides) {
    const int32_t status = PelxSetValue(handle, parameter, strides);
    if (status != PELX_STATUS_OK) error = status_text("PelxSetValue(strides)", status);
    return status == PELX_STATUS_OK;
  }
  // Split data: each buffer holds the real parts, then the imaginary parts.
  int32_t forward(void* in, void* out) const {
    if (half_bytes > 0) {
      char* const in_im = static_cast<char*>(in) + half_bytes;
      return out == nullptr ? PelxComputeForward(handle, in, static_cast<void*>(in_im))
                            : PelxComputeForward(handle, in, static_cast<void*>(in_im), out,
                                                 static_cast<void*>(static_cast<char*>(out) + half_bytes));
    }
    return out == nullptr ? PelxComputeForward(handle, in) : PelxComputeForward(handle, in, out);
  }
  // The timed direction: forward from in to out, or backward from out
  // (the conjugate-even side) to in.
  int32_t run(void* in, void* out) const {
    return backward ? PelxComputeBackward(handle, out, in) : forward(in, out);
  }
  int64_t half_bytes = 0;  // split data: bytes of the real parts
  bool backward = false;
};

// Relative L2 distance between two arrays of complex numbers.
template <class T>
double relative_distance(const void* a, const void* b, int64_t elements) {
  const auto* x = static_cast<const std::complex<T>*>(a);
  const auto* y = static_cast<const std::complex<T>*>(b);
  double diff = 0, norm = 0;
  for (int64_t i = 0; i < elements; ++i) {
    diff += std::norm(std::complex<double>(x[i]) - std::complex<double>(y[i]));
    norm += std::norm(std::complex<double>(y[i]));
  }
  return norm > 0 ? std::sqrt(diff / norm) : std::sqrt(diff);
}

// Relative difference from FFTW per shape name, for the summary.
std::map<std::string, double> g_pelx_error;

struct PelxCase {
  Shape shape;
  Buffer in, out;
  std::unique_ptr<PelxPlan> descriptor;
  std::string error;
};
std::unique_ptr<PelxCase> g_pelx_case;

// The shapes timed backward and the 2-D CCS ones: a forward transform (a
// descriptor of its own) and a backward one must give back the input times
// the number of points; the timed backward transforms then start from that
// forward result.
std::unique_ptr<PelxCase> round_trip_case(const Shape& s, std::unique_ptr<PelxCase> c) {
  Shape forward_shape = s, backward_shape = s;
  forward_shape.backward = false;
  backward_shape.backward = true;
  const PelxPlan forward(forward_shape), backward(backward_shape);
  if (!forward.error.empty() || !backward.error.empty()) {
    c->error = forward.error + backward.error;
    return c;
  }
  fill_input(s, c->in.get());
  const int64_t reals = s.points();
  Buffer original = aligned_buffer(s.in_bytes());
  std::memcpy(original.get(), c->in.get(), static_cast<size_t>(s.in_bytes()));
  int32_t status = forward.run(c->in.get(), c->out.get());
  if (status == PELX_STATUS_OK) status = backward.run(c->in.get(), c->out.get());
  if (status != PELX_STATUS_OK) {
    c->error = status_text("PelxCompute (round trip)", status);
    return c;
  }
  double diff = 0, norm = 0;
  for (int64_t i = 0; i < reals; ++i) {
    const double x = s.single ? static_cast<const float*>(original.get())[i]
                              : static_cast<const double*>(original.get())[i];
    const double y =
        s.single ? static_cast<const float*>(c->in.get())[i] : static_cast<const double*>(c->in.get())[i];
    diff += (y - x * static_cast<double>(reals)) * (y - x * static_cast<double>(reals));
    norm += x * x * static_cast<double>(reals) * static_cast<double>(reals);
  }
  const double distance = std::sqrt(diff / norm);
  g_pelx_error[s.name()] = distance;
  if (!(distance <= (s.single ? 1e-3 : 1e-9))) {
    char text[160];
    std::snprintf(text, sizeof text, "pelx round trip off: relative L2 distance %.3g", distance);
    c->error = text;
    return c;
  }
  fill_input(s, c->in.get());
  if (s.backward && forward.run(c->in.get(), c->out.get()) != PELX_STATUS_OK)
    c->error = "PelxComputeForward failed";
  return c;
}

// Commits the descriptor, and checks one forward transform against Debian's
// FFTW on the same input: a timing of a wrongly configured transform is worthless.
std::unique_ptr<PelxCase> make_pelx_case(const Shape& s) {
  auto c = std::make_unique<PelxCase>();
  c->shape = s;
  c->in = aligned_buffer(s.in_bytes());
  if (!s.in_place) c->out = aligned_buffer(s.out_bytes());
  Buffer ref_in = aligned_buffer(s.in_bytes());
  Buffer ref_out = aligned_buffer(s.out_bytes());
  if (!c->in || (!s.in_place && !c->out) || !ref_in || !ref_out) {
    c->error = "out of memory for the data";
    return c;
  }
  c->descriptor = std::make_unique<PelxPlan>(s);
  if (!c->descriptor->error.empty()) {
    c->error = c->descriptor->error;
    return c;
  }
  if (s.backward || s.packed_2d()) return round_trip_case(s, std::move(c));
  {
    FftwPlan reference(*pelx_fftw_peer_debian(), s, ref_in.get(), ref_out.get(), FFTW_ESTIMATE);
    if (!reference.valid()) {
      c->error = "FFTW made no reference plan";
      return c;
    }
    fill_input(s, ref_in.get());
    reference.execute();
  }
  fill_input(s, c->in.get());
  const int32_t status = c->descriptor->forward(c->in.get(), c->out.get());
  if (status != PELX_STATUS_OK) {
    c->error = status_text("PelxComputeForward", status);
    return c;
  }
  const void* result = s.in_place ? c->in.get() : c->out.get();
  Buffer reordered;
  if (s.packed) {
    // CCS rows of n + 2 reals, element stride `batch`, into FFTW's complex
    // order: complex element k of transform t at t + k*batch.
    const int64_t n = s.lengths[0], b = s.batch;
    reordered = aligned_buffer(s.out_bytes());
    for (int64_t t = 0; t < b; ++t) {
      for (int64_t j = 0; j < n + 2; ++j) {
        const int64_t from = t + j * b, to = 2 * (t + j / 2 * b) + j % 2;
        if (s.single)
          static_cast<float*>(reordered.get())[to] = static_cast<const float*>(result)[from];
        else
          static_cast<double*>(reordered.get())[to] = static_cast<const double*>(result)[from];
      }
    }
    result = reordered.get();
  }
  const double distance = s.single ? relative_distance<float>(result, ref_out.get(), s.out_elements())
                                   : relative_distance<double>(result, ref_out.get(), s.out_elements());
  g_pelx_error[s.name()] = distance;
  const double tolerance = s.single ? 1e-3 : 1e-9;
  if (!(distance <= tolerance)) {
    char text[160];
    std::snprintf(text, sizeof text, "pelx result differs from FFTW: relative L2 distance %.3g > %.0e",
                  distance, tolerance);
    c->error = text;
    return c;
  }
  fill_input(s, c->in.get());
  return c;
}

void bench_pelx(benchmark::State& state, const Shape& s) {
  if (s.points() > g_max_points) {
    const std::string why =
        std::to_string(s.points()) + " points > PELX_BENCH_MAX_POINTS=" + std::to_string(g_max_points);
    state.SkipWithError(why.c_str());
    return;
  }
  if (!g_pelx_case || !(g_pelx_case->shape == s)) {
    g_pelx_case.reset();
    g_pelx_case = make_pelx_case(s);
  }
  const PelxCase& c = *g_pelx_case;
  if (!c.error.empty()) {
    state.SkipWithError(c.error.c_str());
    return;
  }
  void* in = c.in.get();
  void* out = c.out.get();
  for (auto _ : state) {
    const int32_t status = c.descriptor->run(in, out);
    if (status != PELX_STATUS_OK) {
      const std::string why = status_text(s.backward ? "PelxComputeBackward" : "PelxComputeForward", status);
      state.SkipWithError(why.c_str());
      break;
    }
  }
}

// ---- processor level ------------------------------------------------------------

// The banner pelx prints with QRX_VERBOSE=1 names the instruction set it runs
// with (the version string does not). A child copy of this program makes one
// commit with the banner on and hands the line back through a pipe; it sees
// the same environment, so the same level.
int probe_main() {
  PelxDescriptorHandle h = nullptr;
  if (PelxCreateDescriptor(&h, PELX_PREC_DOUBLE, PELX_DOMAIN_COMPLEX, 1, int32_t{8}) != PELX_STATUS_OK)
    return 1;
  const int32_t status = PelxCommitDescriptor(h);
  PelxFreeDescriptor(&h);
  return status == PELX_STATUS_OK ? 0 : 1;
}

std::string banner_from_child() {
  int fds[2];
  if (pipe(fds) != 0) return "";
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "QRX_VERBOSE=", 12) != 0 && std::strncmp(*e, "QRX_VERBOSE_OUTPUT_FILE=", 24) != 0)
      env_strings.emplace_back(*e);
  env_strings.emplace_back("QRX_VERBOSE=1");
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  char exe[] = "/proc/self/exe";
  char flag[] = "--pelx-level-probe";
  char* argv[] = {exe, flag, nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string output;
  if (spawned == 0) {
    char chunk[512];
    ssize_t got;
    while ((got = read(fds[0], chunk, sizeof chunk)) > 0 && output.size() < 65536)
      output.append(chunk, static_cast<size_t>(got));
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
  }
  close(fds[0]);
  const std::string marker = "QRX_VERBOSE Orvex(R) QRX";
  const size_t at = output.find(marker);
  if (at == std::string::npos) return "";
  std::string line = output.substr(at + 12, output.find('\n', at) - at - 12);
  for (char& ch : line)
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7e) ch = '?';
  return line;
}

// ---- memory -----------------------------------------------------------------------

struct MemoryRow {
  std::string shape, error;
  int64_t data = 0, after_commit = 0, compute_peak = -1, after_free = 0, after_thread = 0;
};

// Runs on a fresh thread, so that no earlier shape's cached scratch serves it.
void measure_memory(const Shape& s, MemoryRow& row) {
  row.shape = s.name();
  row.data = s.data_bytes();
  Buffer in = aligned_buffer(s.in_bytes());
  Buffer out = s.in_place ? Buffer() : aligned_buffer(s.out_bytes());
  if (!in || (!s.in_place && !out)) {
    row.error = "out of memory";
    return;
  }
  fill_input(s, in.get());
  const int64_t base = g_live_bytes.load();
  {
    PelxPlan d(s);
    row.after_commit = g_live_bytes.load() - base;
    if (!d.error.empty()) {
      row.error = d.error;
      return;
    }
    if (s.points() <= g_max_points) {
      g_peak_bytes.store(g_live_bytes.load());
      const int32_t status = d.forward(in.get(), out.get());
      row.compute_peak = g_peak_bytes.load() - base;
      if (status != PELX_STATUS_OK) row.error = status_text("PelxComputeForward", status);
    }
  }
  row.after_free = g_live_bytes.load() - base;
}

void print_memory_table(FILE* f) {
  const std::vector<Shape> shapes = {
      {Kind::kComplex, false, true, {1024}},     {Kind::kComplex, false, false, {4096}},
      {Kind::kComplex, false, true, {1155}},     {Kind::kComplex, true, true, {4096}},
      {Kind::kReal, false, false, {4096}},       {Kind::kComplex, false, true, {256, 256}},
      {Kind::kComplex, false, true, {64}, 1000}, {Kind::kComplex, false, true, {64, 64, 64}},
  };
  // The first transform on any thread sets up the scratch pools' table of
  // threads, once per process: done here so that no row carries it.
  const int64_t before_warm_up = g_live_bytes.load();
  MemoryRow warm_up;
  std::thread(measure_memory, Shape{Kind::kComplex, false, true, {1024}}, std::ref(warm_up)).join();
  std::fprintf(
      f,
      "\npelx memory in bytes, counted through u_malloc_dll/u_free_dll (each shape on a fresh thread;\n"
      "the first transform in the process set up %" PRId64 " bytes for good):\n",
      g_live_bytes.load() - before_warm_up);
  std::fprintf(f, "%-34s %12s %14s %16s %12s %14s\n", "shape", "data", "after commit", "peak in compute",
               "after free", "thread gone");
  for (const Shape& s : shapes) {
    MemoryRow row;
    const int64_t base = g_live_bytes.load();
    std::thread worker(measure_memory, std::cref(s), std::ref(row));
    worker.join();
    row.after_thread = g_live_bytes.load() - base;
    char peak[32] = "-";
    if (row.compute_peak >= 0) std::snprintf(peak, sizeof peak, "%" PRId64, row.compute_peak);
    std::fprintf(f, "%-34s %12" PRId64 " %14" PRId64 " %16s %12" PRId64 " %14" PRId64 "%s%s\n",
                 row.shape.c_str(), row.data, row.after_commit, peak, row.after_free, row.after_thread,
                 row.error.empty() ? "" : "  ", row.error.c_str());
  }
  if (g_hook_calls.load() == 0) {
    std::fprintf(f,
                 "(no allocation reached the counting allocator: the library did not pick up the u_*_dll "
                 "symbols, so the numbers above mean nothing)\n");
  }
  std::fprintf(
      f,
      "after commit: descriptor, plan and workspace. peak in compute: the most held during one forward\n"
      "transform (\"-\": beyond PELX_BENCH_MAX_POINTS). after free: still held once the descriptor is\n"
      "freed: scratch blocks the per-thread pool keeps cached for reuse (QRX_DISABLE_FAST_MM=1 turns the\n"
      "pool off). thread gone: still held after the thread ended (the pool's record of that thread).\n\n");
}

// ---- summary ----------------------------------------------------------------------

// Time (ns, -1 when none) and the reason there is none, per library: a peer's
// benchmark name ("fftw-debian", "fftw-full") or "pelx".
struct Timing {
  std::map<std::string, double> ns;
  std::map<std::string, std::string> note;
  double get(const std::string& library) const {
    const auto t = ns.find(library);
    return t == ns.end() ? -1 : t->second;
  }
};

std::string peer_library(const Peer& peer) { return "fftw-" + peer.name; }

// Passes every report on to the chosen display reporter and keeps the times.
class CollectingReporter : public benchmark::BenchmarkReporter {
 public:
  explicit CollectingReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner)
      : inner_(std::move(inner)) {}
  // The console reporter prints the context to its error stream. Debian
  // builds Google Benchmark without NDEBUG, so that context carries the
  // library's "built as DEBUG" warning. The warning is about the library's own
  // set-up code; the timed loop (`for (auto _ : state)`) is inline code of the
  // header compiled into this program, so the line is dropped here and this
  // program's own build is reported instead.
  bool ReportContext(const Context& context) override {
    std::ostream& err = inner_->GetErrorStream();
    std::ostringstream captured;
    inner_->SetErrorStream(&captured);
    const bool ok = inner_->ReportContext(context);
    inner_->SetErrorStream(&err);
    std::istringstream lines(captured.str());
    for (std::string line; std::getline(lines, line);)
      if (line.find("Library was built as DEBUG") == std::string::npos) err << line << '\n';
#ifndef NDEBUG
    err << "***WARNING*** pelx_vs_fftw was built without NDEBUG (not Release): timings may be affected.\n";
#endif
    return ok;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      const std::string library = name.substr(0, slash), shape = name.substr(slash + 1);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      if (timings_.count(shape) == 0) shapes_.push_back(shape);
      Timing& t = timings_[shape];
      // With repetitions the median stands for the shape; otherwise the run.
      if (run.error_occurred) {
        t.note[library] = run.error_message;
      } else if (run.run_type == Run::RT_Aggregate) {
        t.ns[library] = to_ns(run);
        medians_.insert(shape + "|" + library);
      } else if (medians_.count(shape + "|" + library) == 0) {
        t.ns[library] = to_ns(run);
      }
    }
    inner_->ReportRuns(runs);
  }
  void Finalize() override { inner_->Finalize(); }

  void print_summary(FILE* f) const {
    if (shapes_.empty()) return;
    std::fprintf(f, "\n%-34s", "shape");
    for (const Peer& peer : g_peers) std::fprintf(f, " %14s", ("FFTW " + peer.name).c_str());
    std::fprintf(f, " %14s", "pelx");
    for (const Peer& peer : g_peers) std::fprintf(f, " %12s", (peer.name + "/pelx").c_str());
    std::fprintf(f, " %12s\n", "pelx vs FFTW");
    for (const std::string& shape : shapes_) {
      const Timing& t = timings_.at(shape);
      const double pelx_ns = t.get("pelx");
      std::fprintf(f, "%-34s", shape.c_str());
      for (const Peer& peer : g_peers) std::fprintf(f, " %14s", time_text(t.get(peer_library(peer))).c_str());
      std::fprintf(f, " %14s", time_text(pelx_ns).c_str());
      for (const Peer& peer : g_peers) {
        const double peer_ns = t.get(peer_library(peer));
        char ratio[32] = "-";
        if (peer_ns > 0 && pelx_ns > 0) std::snprintf(ratio, sizeof ratio, "%.3f", peer_ns / pelx_ns);
        std::fprintf(f, " %12s", ratio);
      }
      char error[32] = "-";
      const auto e = g_pelx_error.find(shape);
      if (e != g_pelx_error.end()) std::snprintf(error, sizeof error, "%.1e", e->second);
      std::fprintf(f, " %12s", error);
      for (const auto& [library, note] : t.note)
        std::fprintf(f, "  %s: %.100s", library.c_str(), note.c_str());
      std::fprintf(f, "\n");
    }
    std::fprintf(
        f,
        "times are real time per transform (forward unless the shape says backward; \"commit.\" rows: "
        "per create +\ncommit + free, FFTW: per FFTW_ESTIMATE plan + destroy); <peer>/pelx is "
        "that FFTW build's time over pelx's "
        "(above 1:\npelx is faster); \"pelx vs FFTW\" is the relative L2 distance between pelx's "
        "result and Debian's FFTW's\non the same input.\n");
  }

 private:
  static std::string time_text(double ns) {
    if (ns < 0) return "-";
    char text[32];
    if (ns < 1e4)
      std::snprintf(text, sizeof text, "%.1f ns", ns);
    else if (ns < 1e7)
      std::snprintf(text, sizeof text, "%.1f us", ns / 1e3);
    else
      std::snprintf(text, sizeof text, "%.1f ms", ns / 1e6);
    return text;
  }
  static double to_ns(const Run& run) {
    return run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }

  std::unique_ptr<benchmark::BenchmarkReporter> inner_;
  std::vector<std::string> shapes_;
  std::map<std::string, Timing> timings_;
  std::set<std::string> medians_;
};

// ---- getting ready: commit, first and second transform ---------------------------

// What it costs before the first result: pelx's create + commit + free of a
// descriptor beside FFTW's planning with FFTW_ESTIMATE (which looks at no
// data) and destroy ("commit." rows), then the first transform after the
// commit and the one after it ("first." and "second." rows: each iteration
// makes a fresh descriptor or plan outside the timing). Long 1-D complex
// transforms in place, through both of pelx's create forms (FFTW plans the
// ".create1d" shapes the same way as the others). FFTW remembers what its
// planner solved, so its later plans of a shape may be quicker than its first.
std::vector<Shape> getting_ready_shapes() {
  std::vector<Shape> shapes;
  for (bool create_1d : {false, true})
    for (bool single : {false, true})
      for (int32_t order : {20, 22, 24})
        shapes.push_back({Kind::kComplex, single, true, {int32_t{1} << order}, 1, false, create_1d});
  return shapes;
}

enum class Ready { kCommit, kFirst, kSecond };

std::string ready_name(Ready what, const Shape& s) {
  const char* prefix = what == Ready::kCommit ? "commit." : what == Ready::kFirst ? "first." : "second.";
  return prefix + s.name();
}

// Times one of the three for pelx; shapes beyond PELX_BENCH_MAX_POINTS are
// skipped as everywhere else.
void bench_pelx_ready(benchmark::State& state, Ready what, const Shape& s) {
  if (s.points() > g_max_points) {
    const std::string why =
        std::to_string(s.points()) + " points > PELX_BENCH_MAX_POINTS=" + std::to_string(g_max_points);
    state.SkipWithError(why.c_str());
    return;
  }
  Buffer data;
  if (what != Ready::kCommit) {
    data = aligned_buffer(s.in_bytes());
    if (!data) {
      state.SkipWithError("out of memory for the data");
      return;
    }
    fill_input(s, data.get());
  }
  for (auto _ : state) {
    if (what != Ready::kCommit) state.PauseTiming();
    auto plan = std::make_unique<PelxPlan>(s);
    if (!plan->error.empty()) {
      state.SkipWithError(plan->error.c_str());
      break;
    }
    int32_t status = PELX_STATUS_OK;
    if (what != Ready::kCommit) {
      if (what == Ready::kSecond) status = plan->run(data.get(), nullptr);
      state.ResumeTiming();
      if (status == PELX_STATUS_OK) status = plan->run(data.get(), nullptr);
      state.PauseTiming();
    }
    plan.reset();
    if (what != Ready::kCommit) state.ResumeTiming();
    if (status != PELX_STATUS_OK) {
      state.SkipWithError(status_text("PelxComputeForward", status).c_str());
      break;
    }
  }
}

void bench_fftw_ready(benchmark::State& state, size_t peer, Ready what, const Shape& s) {
  Buffer data = aligned_buffer(s.in_bytes());
  if (!data) {
    state.SkipWithError("out of memory for the data");
    return;
  }
  if (what != Ready::kCommit) fill_input(s, data.get());
  for (auto _ : state) {
    if (what != Ready::kCommit) state.PauseTiming();
    auto plan = std::make_unique<FftwPlan>(*g_peers[peer].api, s, data.get(), data.get(), FFTW_ESTIMATE);
    if (!plan->valid()) {
      state.SkipWithError("FFTW made no plan for this shape");
      break;
    }
    if (what != Ready::kCommit) {
      if (what == Ready::kSecond) plan->execute();
      state.ResumeTiming();
      plan->execute();
      state.PauseTiming();
    }
    plan.reset();
    if (what != Ready::kCommit) state.ResumeTiming();
  }
}

void register_getting_ready() {
  for (Ready what : {Ready::kCommit, Ready::kFirst, Ready::kSecond}) {
    for (const Shape& s : getting_ready_shapes()) {
      const std::string name = ready_name(what, s);
      for (size_t peer = 0; peer < g_peers.size(); ++peer)
        benchmark::RegisterBenchmark((peer_library(g_peers[peer]) + "/" + name).c_str(), bench_fftw_ready,
                                     peer, what, s)
            ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("pelx/" + name).c_str(), bench_pelx_ready, what, s)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// ---- peers ------------------------------------------------------------------------

}  // namespace

// The options of this program; Google Benchmark's own follow them in --help.
void print_help() {
  std::printf(
      "pelx_vs_fftw: pelx beside FFTW3 on the same forward transforms.\n"
      "\n"
      "  --peer=debian|full        time pelx beside one FFTW build only (default: both where the\n"
      "                            full-ISA build is configured, else Debian's)\n"
      "  --full-peer-module=PATH   load the full-ISA FFTW peer from PATH (configured: %s)\n"
      "  --benchmark_format=console|json\n"
      "                            json moves this program's own tables to standard error\n"
      "\n"
      "Environment:\n"
      "  PELX_BENCH_MAX_POINTS=N   skip pelx shapes of more than N points (default %" PRId64
      " = 2^23,\n"
      "                            which covers every shape); FFTW runs them all\n"
      "  QRX_DEBUG_CPU_TYPE=N      run pelx at processor level N (0, 2, 3, 4, 5, 7; 8 for the\n"
      "                            many-core AVX-512 level 6); scripts/bench --level N sets it\n"
      "\n"
      "Google Benchmark's options:\n",
      kFullPeerModule != nullptr ? kFullPeerModule : "none", g_max_points);
  std::fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--pelx-level-probe") == 0) return probe_main();
  // --help: this program's options, then Google Benchmark's (Initialize prints
  // them and exits).
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      print_help();
      char* help_argv[] = {argv[0], const_cast<char*>("--help"), nullptr};
      int help_argc = 2;
      benchmark::Initialize(&help_argc, help_argv);
      return 0;
    }

  if (const char* limit = std::getenv("PELX_BENCH_MAX_POINTS"); limit != nullptr && *limit != '\0') {
    char* end = nullptr;
    const long long value = std::strtoll(limit, &end, 10);
    if (*end != '\0' || value <= 0) {
      std::fprintf(stderr, "PELX_BENCH_MAX_POINTS must be a positive number of points\n");
      return 2;
    }
    g_max_points = value;
  }

  // The peers to run: --peer=debian|full (or --peer NAME) keeps one.
  std::string peer_choice = "both";
  const char* full_module = kFullPeerModule;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--peer") == 0 && i + 1 < argc) {
      peer_choice = argv[++i];
    } else if (std::strncmp(arg, "--peer=", 7) == 0) {
      peer_choice = arg + 7;
    } else if (std::strncmp(arg, "--full-peer-module=", 19) == 0) {
      full_module = arg + 19;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  if (peer_choice != "both" && peer_choice != "debian" && peer_choice != "full") {
    std::fprintf(stderr, "--peer: debian or full\n");
    return 2;
  }

  // The display format decides where the extra tables go: JSON keeps standard
  // output to itself.
  std::string format = "console";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0) format = argv[i] + 19;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FILE* extra = format == "console" ? stdout : stderr;

  const PelxFftwPeer* debian = pelx_fftw_peer_debian();
  std::string full_why;
  const PelxFftwPeer* full = peer_choice == "debian" ? nullptr : load_full_peer(full_module, full_why);
  if (peer_choice != "full") g_peers.push_back({"debian", debian});
  if (full != nullptr) {
    g_peers.push_back({"full", full});
  } else if (peer_choice == "full") {
    std::fprintf(stderr, "no full-ISA FFTW peer: %s\n", full_why.c_str());
    return 1;
  }
  std::fprintf(extra, "FFTW peer debian: %s (single: %s)%s\n", debian->version, debian->version_single,
               peer_choice == "full" ? ", reference only" : "");
  if (full != nullptr) {
    std::fprintf(extra, "FFTW peer full:   %s (single: %s)\n", full->version, full->version_single);
    benchmark::AddCustomContext("fftw_full_version", full->version);
  } else if (peer_choice == "both") {
    std::fprintf(extra, "FFTW peer full:   none (%s)\n", full_why.c_str());
  }
  benchmark::AddCustomContext("fftw_debian_version", debian->version);

  char version[256] = {};
  PelxGetValue(nullptr, PELX_CFG_VERSION, version);
  const char* forced = std::getenv("QRX_DEBUG_CPU_TYPE");
  const std::string level =
      forced != nullptr ? std::string("forced by QRX_DEBUG_CPU_TYPE=") + forced : "automatic";
  const std::string banner = banner_from_child();
  std::fprintf(extra, "pelx version: %s\n", version);
  std::fprintf(extra, "pelx processor level: %s\n", level.c_str());
  std::fprintf(extra, "pelx banner: %s\n", banner.empty() ? "(not available)" : banner.c_str());
  std::fprintf(extra, "pelx shapes above %" PRId64 " points are skipped (PELX_BENCH_MAX_POINTS)\n",
               g_max_points);
  benchmark::AddCustomContext("pelx_version", version);
  benchmark::AddCustomContext("pelx_level", level);
  benchmark::AddCustomContext("pelx_banner", banner);
  benchmark::AddCustomContext("pelx_max_points", std::to_string(g_max_points));
  std::fflush(extra);

  print_memory_table(extra);
  std::fflush(extra);

  // First, so that FFTW's estimates come before any measured plan of the
  // same shapes.
  register_getting_ready();
  for (const Shape& s : all_shapes()) {
    for (size_t peer = 0; peer < g_peers.size(); ++peer)
      benchmark::RegisterBenchmark((peer_library(g_peers[peer]) + "/" + s.name()).c_str(), bench_fftw, peer,
                                   s)
          ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("pelx/" + s.name()).c_str(), bench_pelx, s)->Unit(benchmark::kMicrosecond);
  }

  std::unique_ptr<benchmark::BenchmarkReporter> display;
  if (format == "json") {
    display = std::make_unique<benchmark::JSONReporter>();
  } else if (format == "console") {
    display = std::make_unique<benchmark::ConsoleReporter>(isatty(STDOUT_FILENO)
                                                               ? benchmark::ConsoleReporter::OO_ColorTabular
                                                               : benchmark::ConsoleReporter::OO_Tabular);
  } else {
    std::fprintf(stderr, "--benchmark_format: only console and json are supported here\n");
    return 1;
  }
  CollectingReporter reporter(std::move(display));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  g_fftw_case.reset();
  g_pelx_case.reset();
  reporter.print_summary(extra);
  benchmark::Shutdown();
  return 0;
}
