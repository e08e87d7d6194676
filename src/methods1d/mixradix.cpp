// The mixed-radix 1-D planner method, both precisions, at the AVX, AVX2 and
// both AVX-512 levels: its acceptance, the size table and the factor
// search, the plan with its bound codelets and twiddle tables, the executor
// and the compute entries.
//
// A group is the transforms of one 64-byte row (4 complex doubles, 8
// complex floats); the AVX-512 levels cover a group with one codelet call,
// the AVX and AVX2 levels with two calls of half a row. A group's work area
// is N rows; the first pass writes it, the twiddle passes read it, the last
// one writing the output in natural order. The scale rides on the rows each
// first-pass call has just written.
//
// In the service context's size-query mode a commit only makes its
// allocation requests and installs nothing.
#include "src/methods1d/mixradix.h"

#include "src/methods1d/m1d_protocol.h"
#include "src/methods1d/m1d_roots.h"
#include "src/platform/platform.h"
#include "src/service/service_context.h"
#include "src/simd/stream.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Lengths whose split is fixed; the order of the rows is of no account.
constexpr MixedRadixSizeEntry MIXRADIX_SIZE_TABLE[] = {
    {8, 1, 8, 1, 1},       {16, 1, 16, 1, 1},     {32, 1, 32, 1, 1},     {64, 1, 64, 1, 1},
    {128, 2, 8, 16, 1},    {256, 2, 16, 16, 1},   {512, 2, 32, 16, 1},   {1024, 2, 32, 32, 1},
    {2048, 2, 64, 32, 1},
#if PELX_MANY_CORE
    {4096, 3, 16, 16, 16}, {8192, 3, 32, 16, 16},
#endif
    {25, 1, 25, 1, 1},     {36, 2, 6, 6, 1},      {40, 2, 8, 5, 1},      {48, 2, 8, 6, 1},
    {49, 2, 7, 7, 1},      {50, 2, 10, 5, 1},     {54, 2, 6, 9, 1},      {60, 2, 10, 6, 1},
    {63, 2, 7, 9, 1},      {70, 2, 10, 7, 1},     {72, 2, 12, 6, 1},     {75, 2, 15, 5, 1},
    {80, 2, 10, 8, 1},     {88, 2, 8, 11, 1},     {84, 2, 14, 6, 1},     {96, 2, 12, 8, 1},
    {100, 2, 10, 10, 1},   {105, 2, 7, 15, 1},    {108, 2, 12, 9, 1},    {112, 2, 14, 8, 1},
    {120, 2, 8, 15, 1},    {140, 2, 14, 10, 1},   {144, 2, 12, 12, 1},   {150, 2, 15, 10, 1},
    {160, 2, 16, 10, 1},   {162, 2, 18, 9, 1},    {180, 2, 12, 15, 1},   {192, 2, 16, 12, 1},
    {196, 2, 14, 14, 1},   {200, 2, 25, 8, 1},    {210, 2, 14, 15, 1},   {240, 2, 16, 15, 1},
    {250, 2, 25, 10, 1},   {252, 2, 18, 14, 1},   {270, 2, 15, 18, 1},   {280, 3, 8, 7, 5},
    {360, 3, 8, 9, 5},     {375, 2, 25, 15, 1},   {441, 3, 7, 9, 7},     {500, 3, 10, 10, 5},
    {504, 3, 12, 7, 6},    {520, 3, 10, 13, 4},   {528, 3, 11, 8, 6},    {540, 3, 10, 9, 6},
    {546, 3, 7, 13, 6},    {550, 3, 10, 11, 5},   {560, 3, 7, 10, 8},    {572, 3, 11, 13, 4},
    {576, 2, 32, 18, 1},   {588, 3, 7, 14, 6},    {594, 3, 11, 9, 6},    {600, 3, 10, 10, 6},
    {616, 3, 7, 11, 8},    {624, 3, 13, 8, 6},    {630, 3, 15, 7, 6},    {640, 2, 64, 10, 1},
    {648, 3, 12, 9, 6},    {650, 3, 10, 13, 5},   {660, 3, 10, 11, 6},   {672, 3, 7, 12, 8},
    {676, 3, 13, 13, 4},   {686, 3, 7, 7, 14},    {700, 3, 10, 14, 5},   {702, 3, 13, 9, 6},
    {704, 2, 64, 11, 1},   {720, 3, 8, 15, 6},    {726, 3, 11, 11, 6},   {728, 3, 7, 13, 8},
    {750, 3, 10, 15, 5},   {756, 3, 14, 9, 6},    {768, 2, 64, 12, 1},   {770, 3, 11, 14, 5},
    {780, 3, 10, 13, 6},   {784, 3, 7, 14, 8},    {792, 3, 11, 12, 6},   {800, 2, 25, 32, 1},
    {810, 3, 15, 9, 6},    {832, 2, 64, 13, 1},   {840, 3, 10, 14, 6},   {858, 3, 11, 13, 6},
    {864, 3, 12, 12, 6},   {880, 3, 10, 11, 8},   {882, 3, 7, 14, 9},    {896, 2, 64, 14, 1},
    {900, 3, 15, 12, 5},   {910, 3, 14, 13, 5},   {924, 3, 11, 14, 6},   {936, 3, 13, 12, 6},
    {960, 2, 64, 15, 1},   {968, 3, 11, 11, 8},   {972, 3, 18, 9, 6},    {980, 3, 10, 7, 14},
    {990, 3, 11, 15, 6},   {1000, 3, 10, 10, 10}, {1008, 3, 14, 9, 8},   {1014, 3, 13, 13, 6},
    {1040, 3, 10, 13, 8},  {1050, 3, 15, 10, 7},  {1056, 3, 12, 11, 8},  {1078, 3, 7, 11, 14},
    {1080, 3, 15, 9, 8},   {1092, 3, 14, 13, 6},  {1100, 3, 10, 10, 11}, {1250, 3, 10, 25, 5},
    {1440, 3, 15, 12, 8},  {1458, 3, 18, 9, 9},   {1600, 2, 64, 25, 1},  {1792, 3, 8, 16, 14},
    {1960, 3, 14, 14, 10}, {2000, 3, 8, 10, 25},  {2025, 3, 15, 15, 9},  {2400, 3, 15, 16, 10},
    {2500, 3, 10, 10, 25}, {2560, 3, 8, 32, 10},  {2880, 3, 16, 12, 15}, {2916, 3, 18, 18, 9},
    {3125, 3, 25, 25, 5},  {3200, 3, 16, 25, 8},  {4000, 3, 10, 25, 16}, {4050, 3, 15, 18, 15},
    {5000, 3, 25, 8, 25},  {5760, 3, 12, 32, 15}, {6000, 3, 25, 15, 16}, {6250, 3, 25, 25, 10},
    {6400, 3, 25, 32, 8},  {7500, 3, 25, 25, 12}, {8000, 3, 25, 32, 10}, {8100, 3, 18, 25, 18},
    {0, 0, 0, 0, 0}};

constexpr int32_t MIXRADIX_FIRST_RADICES[] = {64, 32, 27, 25, 22, 18, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6};
constexpr int32_t MIXRADIX_LATER_RADICES[] = {32, 25, 18, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4};

template <class K>
struct KernelTableEntry {
  int32_t size;
  K fwd, bwd;
};

template <class T>
struct MixradixKernels;
#define PELX_MRX_NT_ROW(n, p) {n, cdl_nt_c2c_n##n##_##p##_fwd, cdl_nt_c2c_n##n##_##p##_bwd},
#define PELX_MRX_TW_ROW(r, p) {r, cdl_tw_c2c_r##r##_##p##_fwd, cdl_tw_c2c_r##r##_##p##_bwd},
#define PELX_MRX_NT_D(n) PELX_MRX_NT_ROW(n, d)
#define PELX_MRX_TW_D(r) PELX_MRX_TW_ROW(r, d)
#define PELX_MRX_NT_S(n) PELX_MRX_NT_ROW(n, s)
#define PELX_MRX_TW_S(r) PELX_MRX_TW_ROW(r, s)
// Each precision's two tables, one row a size, forward codelet first.
#define PELX_MRX_KERNELS(T, p)                                                               \
  template <>                                                                                \
  struct MixradixKernels<T> {                                                                \
    static constexpr KernelTableEntry<NoTwiddleCodelet<T>> MIXRADIX_FIRST_PASS_KERNELS[] = { \
        PELX_MRX_FIRST_SIZES(PELX_MRX_NT_##p){0, nullptr, nullptr}};                         \
    static constexpr KernelTableEntry<TwiddleCodelet<T>> MIXRADIX_TWIDDLE_PASS_KERNELS[] = { \
        PELX_MRX_LATER_RADICES(PELX_MRX_TW_##p){0, nullptr, nullptr}};                       \
  };
PELX_MRX_KERNELS(double, D)
PELX_MRX_KERNELS(float, S)

template <class K>
const KernelTableEntry<K>* find_kernel(const KernelTableEntry<K>* row, int64_t size) {
  for (; row->size != 0; ++row)
    if (row->size == size) return row;
  return nullptr;
}

// Transforms of one group (one 64-byte row) and of one codelet call.
template <class T>
inline constexpr int64_t kGroup = 64 / (2 * static_cast<int64_t>(sizeof(T)));
template <class T>
inline constexpr int64_t kLanes = kVectorLanes<T> / 2;
// A 64-byte row in reals.
template <class T>
inline constexpr int64_t kRow = 64 / static_cast<int64_t>(sizeof(T));
constexpr int64_t kStackBytes = 16384;

template <class T>
struct Pass {
  NoTwiddleCodelet<T> first;
  TwiddleCodelet<T> second, third;
  T scale;
  bool scaled;
};

template <class T>
Pass<T> pass_of(const MixedRadixPlan<T>& p, bool fwd) {
  const T s = fwd ? p.fwd_scale : p.bwd_scale;
  return {fwd ? p.first_fwd : p.first_bwd, fwd ? p.pass2_fwd : p.pass2_bwd, fwd ? p.pass3_fwd : p.pass3_bwd,
          s, !(s == T(1))};
}

// One codelet step over the c transforms of a group, in calls of at most
// kLanes transforms, each call's pointers moved by its first transform.
template <class T, class F>
inline void each_call(int64_t c, F&& call) {
  for (int64_t o = 0; o < c; o += kLanes<T>) call(2 * o, c - o < kLanes<T> ? c - o : kLanes<T>);
}

// Rows [first, first + rows) at row_stride reals apart, c values each.
template <class T>
void scale_rows(T* base, int64_t first, int64_t rows, int64_t row_stride, int64_t c, T s) {
  for (int64_t r = first; r < first + rows; ++r) {
    T* x = base + r * row_stride;
    for (int64_t i = 0; i < 2 * c; ++i) x[i] *= s;
  }
}

// The three loops of the passes of one group, each over a range of its
// items, so that crew threads can share them: pass 1 over j2, pass 2 over
// k1, pass 3 over q.
template <class T>
struct GroupPasses {
  const MixedRadixPlan<T>& p;
  Pass<T> k;
  const T* in;  // element 0 of the group's first transform
  T* out;
  T* w;  // the work area (rows of kRow reals)
  int64_t c;

  void one_pass() const {
    const int64_t si = 2 * p.in_stride, so = 2 * p.out_stride;
    each_call<T>(c, [&](int64_t o, int64_t n) { k.first(in + o, out + o, si, so, n); });
    if (k.scaled) scale_rows(out, 0, p.factor1, so, c, k.scale);
  }
  void first(int64_t j2_begin, int64_t j2_end) const {
    const int64_t n1 = p.factor1, n2 = p.factor2, n3 = p.factor3;
    const int64_t si = p.in_stride;
    for (int64_t j3 = 0; j3 < n3; ++j3)
      for (int64_t j2 = j2_begin; j2 < j2_end; ++j2) {
        const T* x = in + 2 * (j3 + n3 * j2) * si;
        T* row = w + (j3 * n2 + j2) * n1 * kRow<T>;
        each_call<T>(c, [&](int64_t o, int64_t n) { k.first(x + o, row + o, 2 * si * n2 * n3, kRow<T>, n); });
        if (k.scaled) scale_rows(row, 0, n1, kRow<T>, c, k.scale);
      }
  }
  void second(int64_t k1_begin, int64_t k1_end) const {
    const int64_t n1 = p.factor1, n2 = p.factor2, n3 = p.factor3;
    for (int64_t j3 = 0; j3 < n3; ++j3)
      for (int64_t k1 = k1_begin; k1 < k1_end; ++k1) {
        const T* tw = p.twiddles2 + 2 * k1 * (n2 - 1);
        T* row = w + (j3 * n1 * n2 + k1) * kRow<T>;
        if (p.factor_count == 2) {
          T* y = out + 2 * k1 * p.out_stride;
          each_call<T>(c, [&](int64_t o, int64_t n) {
            k.second(row + o, y + o, tw, kRow<T> * n1, 2 * p.out_stride * n1, n);
          });
        } else {
          each_call<T>(c, [&](int64_t o, int64_t n) {
            k.second(row + o, row + o, tw, kRow<T> * n1, kRow<T> * n1, n);
          });
        }
      }
  }
  void third(int64_t q_begin, int64_t q_end) const {
    const int64_t m = p.factor1 * p.factor2, n3 = p.factor3;
    for (int64_t q = q_begin; q < q_end; ++q) {
      const T* tw = p.twiddles3 + 2 * q * (n3 - 1);
      const T* row = w + q * kRow<T>;
      T* y = out + 2 * q * p.out_stride;
      each_call<T>(c, [&](int64_t o, int64_t n) {
        k.third(row + o, y + o, tw, kRow<T> * m, 2 * p.out_stride * m, n);
      });
    }
  }
  void all() const {
    if (p.factor_count == 1) return one_pass();
    first(0, p.factor2);
    second(0, p.factor1);
    if (p.factor_count == 3) third(0, p.factor1 * p.factor2);
  }
};

// The many-core level fetches a group's elements into the second-level
// cache before computing it: a full group the first element of each output
// row (for writing) and, out of place, of each input row; the last group
// the first byte of each output span and the last of each input span, and,
// out of place, both ends of each input span. Hints only. Always inlined: a
// function made only of prefetches counts as free of effects, and GCC drops
// its calls.
template <class T>
[[gnu::always_inline]] inline void prefetch_group(const MixedRadixPlan<T>& p, const T* in, const T* out,
                                                  int64_t c) {
  if constexpr (PELX_MANY_CORE) {
    const int64_t last = c * 2 * static_cast<int64_t>(sizeof(T)) - 1;
    for (int64_t j = 0; j < p.length; ++j) {
      const char* x = reinterpret_cast<const char*>(in + 2 * j * p.in_stride);
      prefetch_t1_for_write(out + 2 * j * p.out_stride);
      if (c < kGroup<T>)
        prefetch_t1(x + last);
      else if (out != in)
        prefetch_t1(x);
    }
    if (c < kGroup<T> && out != in)
      for (int64_t j = 0; j < p.length; ++j) {
        const char* x = reinterpret_cast<const char*>(in + 2 * j * p.in_stride);
        prefetch_t1(x);
        prefetch_t1(x + last);
      }
  }
}

// Transforms [start, start + share) on one thread, groups of kGroup and a
// last partial group. 1 when a needed work area cannot be had (nothing is
// written then).
template <class T>
int32_t run_whole(const MixedRadixPlan<T>& p, bool fwd, const T* in, T* out, int64_t start, int64_t share) {
  alignas(4096) unsigned char stack[kStackBytes];
  T* w = nullptr;
  void* heap = nullptr;
  const int64_t bytes = 64 * p.length;
  if (p.factor_count > 1) {
    if (out != in && p.out_stride == kGroup<T>)
      w = out;
    else if (bytes < kStackBytes)
      w = reinterpret_cast<T*>(stack);
    else if ((heap = svc_scratch_alloc(bytes, 4096)) == nullptr)
      return PELX_STATUS_NO_MEMORY;
    else
      w = static_cast<T*>(heap);
  }
  const Pass<T> k = pass_of(p, fwd);
  for (int64_t t0 = start; t0 < start + share; t0 += kGroup<T>) {
    const int64_t c = start + share - t0 < kGroup<T> ? start + share - t0 : kGroup<T>;
    prefetch_group(p, in + 2 * t0, out + 2 * t0, c);
    GroupPasses<T>{p, k, in + 2 * t0, out + 2 * t0, w, c}.all();
  }
  if (heap != nullptr) svc_scratch_free(heap);
  return PELX_STATUS_OK;
}

// Items of a pass shared among a crew's threads, whole items.
inline M1dRange crew_share(int64_t thread, int64_t threads, int64_t items) {
  return m1d_block_split(thread, threads, items, 1);
}

template <class T>
int32_t mixradix_execute(void* barrier, int64_t crew_count, int64_t crew_index, int64_t thread_count,
                         int64_t thread_index, void* argument) {
  const auto* a = static_cast<const MixedRadixRunArgs<T>*>(argument);
  const MixedRadixPlan<T>& p = *a->plan;
  const bool fwd = a->direction == 0;
  if (crew_index >= crew_count) return PELX_STATUS_OK;
  if (crew_count == 1) {
    const M1dRange r = m1d_block_split(thread_index, thread_count, p.transform_count, kGroup<T>);
    return run_whole(p, fwd, a->input, a->output, r.start, r.count);
  }
  const int64_t g = crew_index % p.group_count, t0 = g * kGroup<T>;
  const int64_t c = p.transform_count - t0 < kGroup<T> ? p.transform_count - t0 : kGroup<T>;
  T* w = reinterpret_cast<T*>(static_cast<unsigned char*>(a->work) + 64 * p.length * g);
  const GroupPasses<T> gp{p, pass_of(p, fwd), a->input + 2 * t0, a->output + 2 * t0, w, c};
  auto* b = static_cast<TeamBarrier*>(barrier);
  auto meet = [&] {
    if (thread_count > 1) m1d_team_barrier(b, thread_count, thread_index);
  };
  if (p.factor_count == 1) {
    if (thread_index == 0) gp.one_pass();
  } else {
    const M1dRange r = crew_share(thread_index, thread_count, p.factor2);
    gp.first(r.start, r.start + r.count);
  }
  meet();
  if (p.factor_count > 1) {
    const M1dRange r = crew_share(thread_index, thread_count, p.factor1);
    gp.second(r.start, r.start + r.count);
  }
  meet();
  if (p.factor_count == 3) {
    const M1dRange r = crew_share(thread_index, thread_count, p.factor1 * p.factor2);
    gp.third(r.start, r.start + r.count);
  }
  return PELX_STATUS_OK;
}

template <class T, bool Fwd>
int32_t m1d_mixradix_compute(Descriptor* d, void* in, void* out, void*, void*) {
  const auto* p = static_cast<const MixedRadixPlan<T>*>(d->backend_state);
  T* x = m1d_at<T>(in, d->in_offset);
  T* y = out != nullptr && out != in ? m1d_at<T>(out, d->out_offset) : x;
  if (d->threads_used == 1) return run_whole(*p, Fwd, x, y, 0, p->transform_count);
  void* work = svc_scratch_alloc(p->group_count * 64 * p->length, 4096);
  if (work == nullptr) return PELX_STATUS_NO_MEMORY;
  MixedRadixRunArgs<T> args{p, work, x, y, Fwd ? 0 : 1};
  constexpr ScaledBody body = sizeof(T) == 8 ? m1d_mixradix_execute_d : m1d_mixradix_execute_s;
  const int32_t status = d->threading->run_single_scaled(d->threads_used, p->group_count, body, &args);
  svc_scratch_free(work);
  return status;
}

// Forward roots exp(-2 pi i j m / div) for rows j < rows, m = 1 .. r-1;
// in single precision the angle is rounded to float first.
template <class T>
T* make_twiddles(int64_t rows, int64_t r, int64_t div) {
  T* t = static_cast<T*>(svc_alloc(rows * (r - 1) * 2 * static_cast<int64_t>(sizeof(T)), 4096));
  if (t == nullptr) return nullptr;
  T* e = t;
  for (int64_t j = 0; j < rows; ++j)
    for (int64_t m = 1, jm = j; m < r; ++m, jm += j, e += 2) m1d_root(jm, div, e);
  return t;
}

template <class T>
struct Mixradix {
  static constexpr ComputeFn fwd = m1d_mixradix_compute<T, true>;
  static constexpr ComputeFn bwd = m1d_mixradix_compute<T, false>;

  static int32_t build(Descriptor* d) {
    MixedRadixSizeEntry f{};
    m1d_mixradix_find_factors_d(m1d_dim(d).length, &f);
    const int64_t n1 = f.factor1, n2 = f.factor2, n3 = f.factor3, e = 2 * static_cast<int64_t>(sizeof(T));
    if (svc_context != nullptr && svc_context->mode == kSvcCtxArena) {
      svc_calloc(1, sizeof(MixedRadixPlan<T>), 64);
      if (f.factor_count >= 2) svc_alloc(e * n1 * (n2 - 1), 4096);
      if (f.factor_count == 3) svc_alloc(e * n1 * n2 * (n3 - 1), 4096);
      svc_scratch_alloc(64 * m1d_dim(d).length, 4096);
      return kM1dMeasured;
    }
    auto* p = static_cast<MixedRadixPlan<T>*>(svc_calloc(1, sizeof(MixedRadixPlan<T>), 64));
    if (p == nullptr) return PELX_STATUS_NO_MEMORY;
    d->backend_state = p;
    p->transform_count = m1d_batch(d).length;
    p->group_count = (p->transform_count + kGroup<T> - 1) / kGroup<T>;
    p->length = m1d_dim(d).length;
    p->in_stride = m1d_dim(d).in_stride;
    p->out_stride = m1d_dim(d).out_stride;
    p->fwd_scale = static_cast<T>(d->fwd_scale);
    p->bwd_scale = static_cast<T>(d->bwd_scale);
    p->placement = d->placement;
    p->factor_count = f.factor_count;
    p->factor1 = n1;
    p->factor2 = n2;
    p->factor3 = n3;
    using K = MixradixKernels<T>;
    const auto* k1 = find_kernel(K::MIXRADIX_FIRST_PASS_KERNELS, n1);
    p->first_fwd = k1->fwd;
    p->first_bwd = k1->bwd;
    if (n2 > 1) {
      const auto* k2 = find_kernel(K::MIXRADIX_TWIDDLE_PASS_KERNELS, n2);
      p->pass2_fwd = k2->fwd;
      p->pass2_bwd = k2->bwd;
    }
    if (n3 > 1) {
      const auto* k3 = find_kernel(K::MIXRADIX_TWIDDLE_PASS_KERNELS, n3);
      p->pass3_fwd = k3->fwd;
      p->pass3_bwd = k3->bwd;
    }
    if (f.factor_count >= 2 && (p->twiddles2 = make_twiddles<T>(n1, n2, n1 * n2)) == nullptr)
      return PELX_STATUS_NO_MEMORY;
    if (f.factor_count == 3 && (p->twiddles3 = make_twiddles<T>(n1 * n2, n3, p->length)) == nullptr)
      return PELX_STATUS_NO_MEMORY;

    // Threads: at most one a processor for small data, never more than the
    // groups (the many-core level keeps a count of twice the groups or more).
    if (!PELX_MANY_CORE || d->threads_used / p->group_count < 2) {
      int64_t bytes = p->transform_count * p->length * e;
      if (d->placement != PELX_PLACE_INPLACE) bytes *= 2;
      const int32_t procs = d->threading->processor_count();
      int64_t t = d->threads_used;
      if (bytes <= int64_t{16384} * procs && procs < t) t = procs;
      if (p->group_count < t) t = p->group_count;
      d->threads_used = static_cast<int32_t>(t);
    }
    return PELX_STATUS_OK;
  }
  static void release(void* state) {
    auto* p = static_cast<MixedRadixPlan<T>*>(state);
    p->first_fwd = p->first_bwd = nullptr;
    p->pass2_fwd = p->pass2_bwd = p->pass3_fwd = p->pass3_bwd = nullptr;
    if (p->twiddles2 != nullptr) svc_free(p->twiddles2);
    if (p->twiddles3 != nullptr) svc_free(p->twiddles3);
    svc_free(p);
  }
};

template <class T>
int32_t m1d_mixradix_try_commit(const BackendEntry* self, Descriptor* d) {
  if (!m1d_interleaved_complex(d) || !m1d_one_dim(d)) return PELX_BACKEND_DECLINED;
  if (m1d_batch(d).in_stride != 1 || m1d_batch(d).out_stride != 1) return PELX_BACKEND_DECLINED;
  MixedRadixSizeEntry f;
  if (!m1d_mixradix_find_factors_d(m1d_dim(d).length, &f)) return PELX_BACKEND_DECLINED;
  return m1d_take<Mixradix<T>>(self, d);
}

template <class T>
int32_t m1d_mixradix_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<Mixradix<T>>(self, d);
}

int64_t cost(int64_t a, int64_t b, int64_t c) { return a * a + b * b + c * c; }

// ---- route description ----

template <class T>
void m1d_mixradix_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  const auto* p = static_cast<const MixedRadixPlan<T>*>(d->backend_state);
  const char c = sizeof(T) == 8 ? 'd' : 's';
  text->line(
      "planner: %lld = %lld x %lld x %lld (%lld factors, m1d_mixradix_find_factors_d), %lld transforms in "
      "%lld groups",
      static_cast<long long>(p->length), static_cast<long long>(p->factor1),
      static_cast<long long>(p->factor2), static_cast<long long>(p->factor3),
      static_cast<long long>(p->factor_count), static_cast<long long>(p->transform_count),
      static_cast<long long>(p->group_count));
  text->enter();
  text->line("first pass: cdl_nt_c2c_n%lld_%c", static_cast<long long>(p->factor1), c);
  if (p->factor_count >= 2)
    text->line("second pass: cdl_tw_c2c_r%lld_%c", static_cast<long long>(p->factor2), c);
  if (p->factor_count >= 3)
    text->line("third pass: cdl_tw_c2c_r%lld_%c", static_cast<long long>(p->factor3), c);
  text->leave();
}

}  // namespace

bool m1d_mixradix_find_factors_d(int64_t n, MixedRadixSizeEntry* out) {
  for (const MixedRadixSizeEntry* row = MIXRADIX_SIZE_TABLE; row->length != 0; ++row)
    if (row->length == n) {
      *out = *row;
      return true;
    }
  for (const int32_t u : MIXRADIX_FIRST_RADICES)
    if (u == n) {
      *out = {u, 1, u, 1, 1};
      return true;
    }
  // Two factors before three; least sum of squares, the first found among
  // equals (the lists run from large to small). The first candidate is
  // taken whatever its cost; a later one only when strictly cheaper.
  int64_t best = 6144;
  bool found = false;
  for (const int32_t u : MIXRADIX_FIRST_RADICES)
    for (const int32_t t : MIXRADIX_LATER_RADICES)
      if (int64_t{u} * t == n && (!found || cost(u, t, 1) < best)) {
        best = cost(u, t, 1);
        *out = {static_cast<int32_t>(n), 2, u, t, 1};
        found = true;
      }
  if (found) return true;
  for (const int32_t u : MIXRADIX_FIRST_RADICES)
    for (const int32_t r : MIXRADIX_LATER_RADICES)
      for (const int32_t t : MIXRADIX_LATER_RADICES)
        if (int64_t{u} * r * t == n && (!found || cost(u, r, t) < best)) {
          best = cost(u, r, t);
          *out = {static_cast<int32_t>(n), 3, u, r, t};
          found = true;
        }
  return found;
}

void m1d_team_barrier(TeamBarrier* b, int64_t threads, int64_t thread) {
  const int64_t target = __atomic_load_n(&b->release_mark, __ATOMIC_ACQUIRE) + threads - 1;
  if (thread == 0) {
    while (__atomic_load_n(&b->arrivals, __ATOMIC_ACQUIRE) < target) plat_pause();
    __atomic_store_n(&b->release_mark, target, __ATOMIC_RELEASE);
  } else {
    __atomic_fetch_add(&b->arrivals, 1, __ATOMIC_ACQ_REL);
    while (__atomic_load_n(&b->release_mark, __ATOMIC_ACQUIRE) < target) plat_pause();
  }
}

int32_t m1d_mixradix_execute_d(void* barrier, int64_t crew_count, int64_t crew_index, int64_t thread_count,
                               int64_t thread_index, void* args) {
  return mixradix_execute<double>(barrier, crew_count, crew_index, thread_count, thread_index, args);
}
int32_t m1d_mixradix_execute_s(void* barrier, int64_t crew_count, int64_t crew_index, int64_t thread_count,
                               int64_t thread_index, void* args) {
  return mixradix_execute<float>(barrier, crew_count, crew_index, thread_count, thread_index, args);
}

const BackendEntry m1d_mixradix_entry_d = {m1d_mixradix_try_commit<double>, m1d_mixradix_uncommit<double>,
                                           m1d_mixradix_describe<double>};
const BackendEntry m1d_mixradix_entry_s = {m1d_mixradix_try_commit<float>, m1d_mixradix_uncommit<float>,
                                           m1d_mixradix_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
