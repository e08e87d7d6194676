// The four-step method for one long complex transform (N >= 4096 with a
// divisor n1 between one group and sqrt(N)), both precisions, at the two
// AVX-512 levels (fourstep_plan.h says what the two stages compute).
//
// The short transforms are 1-D sub-descriptors of the same level and
// precision, committed through the level's own 1-D list with thread limit
// 1, so every thread may call them at once on its own columns. The twiddles
// come from a quadratic-phase table t of n1 + n2 entries, t[i] =
// cbrt(s) exp(-+i pi (i^2 mod 2N) / N), s the direction's scale:
// w(k, c) = t[k + c] conj(t[k] t[c]) = s exp(-+2 pi i k c / N). The scale is
// applied there, once per element, and nowhere else. i^2 is reduced modulo
// 2N in integers, so the angle keeps its precision for any N.
//
// Stage one takes one of four forms: columns (n2 not a multiple of 4096)
// or whole rows (n2 a multiple of 4096), each in place or out of place. The
// column forms transform a group of columns with one sub-descriptor call,
// straight from the input at stride n1 (direct) or after gathering the
// group into rows of one group (staged: for power-of-two n1 from 64 to 2048,
// whose strides the caches handle badly, and wherever the direct
// sub-descriptor's output stride does not fit the call). In place, every
// thread computes into private scratch and writes back only after the
// barrier, when all columns have been read.
//
// Threads: the body runs on each thread of a team (ThreadingOps.run_single_b)
// sharing the columns in whole groups; a barrier separates the stages. With
// one thread the compute entry calls the body itself and no barrier runs.
// Every thread passes every barrier, also after a failure; a thread answers
// the first failing status (scratch, or a sub-transform's) once it has.
//
// In the service context's size-query mode a commit only makes the
// allocation requests of a real commit (the sub-descriptors made and
// destroyed again) and installs nothing.
#include <math.h>

#include "src/copy/copy_api.h"
#include "src/methods1d/fourstep_plan.h"
#include "src/methods1d/m1d_protocol.h"
#include "src/methods1d/mixradix.h"
#include "src/service/service_context.h"
#include "src/simd/stream.h"

namespace pelx::PELX_LEVEL_NS {

int64_t m1d_fourstep_factor(int64_t n);
int32_t m1d_fourstep_body_d(void* team, int64_t thread, int64_t threads, void* args);
int32_t m1d_fourstep_body_s(void* team, int64_t thread, int64_t threads, void* args);

namespace {

// Complex values of one 64-byte row: the group of columns moved as one.
template <class T>
inline constexpr int64_t kGroup = 64 / (2 * static_cast<int64_t>(sizeof(T)));

constexpr char kTagRow[11] = "1D_LRG|r";
constexpr char kTagCol[11] = "1D_LRG|ce";
constexpr char kTagColTail[11] = "1D_LRG|cte";
constexpr char kTagBlock[11] = "1D_LRG|cb";
constexpr char kTagBlockTail[11] = "1D_LRG|ctb";
constexpr char kTagStage2[11] = "1D_LRG|c";
constexpr char kTagStage2Tail[11] = "1D_LRG|ct";

bool pow2_64_to_2048(int64_t n) { return n >= 64 && n <= 2048 && (n & (n - 1)) == 0; }

int64_t ceil_div(int64_t a, int64_t b) { return (a + b - 1) / b; }

// ---- the copies and products of the stages ----

inline void gather(int64_t n, int64_t m, double* buf, int64_t bd, const double* src, int64_t s, int64_t sd) {
  copy_gather_vectors_d(n, m, buf, bd, src, s, sd);
}
inline void gather(int64_t n, int64_t m, float* buf, int64_t bd, const float* src, int64_t s, int64_t sd) {
  copy_gather_vectors_s(n, m, buf, bd, src, s, sd);
}
inline void scatter(int64_t n, int64_t m, const double* buf, int64_t bd, double* dst, int64_t s, int64_t sd) {
  copy_scatter_vectors_d(n, m, buf, bd, dst, s, sd);
}
inline void scatter(int64_t n, int64_t m, const float* buf, int64_t bd, float* dst, int64_t s, int64_t sd) {
  copy_scatter_vectors_s(n, m, buf, bd, dst, s, sd);
}

inline double fmadd(double a, double b, double c) { return __builtin_fma(a, b, c); }
inline float fmadd(float a, float b, float c) { return __builtin_fmaf(a, b, c); }

// v = v * w(k, c), w formed as a = t[k] t[c], b = t[k + c] conj(a).
template <class T>
inline void twiddle(T* v, const T* t, int64_t k, int64_t c) {
  const T* x = t + 2 * k;
  const T* y = t + 2 * c;
  const T* z = t + 2 * (k + c);
  const T ar = fmadd(x[0], y[0], -(x[1] * y[1])), ai = fmadd(x[0], y[1], x[1] * y[0]);
  const T br = fmadd(z[0], ar, z[1] * ai), bi = fmadd(z[1], ar, -(z[0] * ai));
  const T vr = v[0], vi = v[1];
  v[0] = fmadd(vr, br, -(vi * bi));
  v[1] = fmadd(vr, bi, vi * br);
}

// Rows k < n2 of a buffer of row length ld, columns j < m: the element of
// column c + j and row k times w(k, c + j).
template <class T>
void twiddle_columns(T* x, int64_t ld, int64_t n2, int64_t m, const T* t, int64_t c) {
  for (int64_t k = 0; k < n2; ++k)
    for (int64_t j = 0; j < m; ++j) twiddle(x + 2 * (k * ld + j), t, k, c + j);
}

// One contiguous row of n2 elements, the transform of column c.
template <class T>
void twiddle_row(T* x, int64_t n2, const T* t, int64_t c) {
  for (int64_t k = 0; k < n2; ++k) twiddle(x + 2 * k, t, k, c);
}

// The many-core level announces its writes of whole output rows.
template <class T>
inline void prefetch_rows(const T* first, int64_t elements) {
  if constexpr (PELX_MANY_CORE) {
    const char* p = reinterpret_cast<const char*>(first);
    const int64_t bytes = elements * 2 * static_cast<int64_t>(sizeof(T));
    for (int64_t o = 0; o < bytes; o += 64) prefetch_t1_for_write(p + o);
  }
}

inline int32_t run(Descriptor* sub, int32_t direction, void* in, void* out) {
  return (direction == 0 ? sub->compute_fwd : sub->compute_bwd)(sub, in, out, nullptr, nullptr);
}

inline void meet(void* team, int64_t thread, int64_t threads) {
  if (threads > 1) m1d_team_barrier(static_cast<TeamBarrier*>(team), threads, thread);
}

template <class T>
T* scratch(int64_t elements) {
  return static_cast<T*>(svc_scratch_alloc(static_cast<uint64_t>(elements) * 2 * sizeof(T), 4096));
}

template <class T>
const FourStepPlan<T>& plan_of(const FourStepArgs<T>* a) {
  return *static_cast<const FourStepPlan<T>*>(a->descriptor->backend_state);
}

// Stage-one columns of one thread, a multiple of the group (the thread
// count as the run gives it).
template <class T>
int64_t thread_width(int64_t n1, int64_t threads) {
  return kGroup<T> * ceil_div(ceil_div(n1, kGroup<T>), threads < 1 ? 1 : threads);
}

// ---- stage one ----

// Columns, in place: the group's transform into the thread's column buffer
// (n2 rows of W), twiddles there; after the barrier, rows back out.
template <class T>
int32_t stage1_ip(void* team, int64_t u, int64_t threads, const FourStepArgs<T>* a) {
  constexpr int64_t G = kGroup<T>;
  const FourStepPlan<T>& p = plan_of(a);
  const int64_t n1 = p.n1, n2 = p.n2, w = thread_width<T>(n1, threads);
  // The direct sub-descriptor writes at stride col_block: W only for the
  // thread count of the commit and an in-place commit.
  const bool staged =
      pow2_64_to_2048(n1) || p.threads != threads || a->descriptor->placement != PELX_PLACE_INPLACE;
  T* cols = scratch<T>(n2 * w);
  T* block = cols != nullptr && staged ? scratch<T>(n2 * G) : nullptr;
  if (cols == nullptr || (staged && block == nullptr)) {
    if (cols != nullptr) svc_scratch_free(cols);
    meet(team, u, threads);
    return PELX_STATUS_NO_MEMORY;
  }
  const M1dRange r = m1d_block_split(u, threads, n1, G);
  const int64_t end = r.start + r.count;
  int32_t status = PELX_STATUS_OK;
  for (int64_t c = r.start; c < end && status == PELX_STATUS_OK; c += G) {
    const int64_t m = end - c < G ? end - c : G;
    T* dst = cols + 2 * (c - r.start);
    if (staged) {
      gather(m, n2, block, G, a->input + 2 * c, 1, n1);
      status = run(m == G ? p.stage1_block_desc : p.stage1_block_tail_desc, a->direction, block, nullptr);
      scatter(m, n2, block, G, dst, 1, w);
    } else {
      status = run(m == G ? p.stage1_col_desc : p.stage1_col_tail_desc, a->direction, a->input + 2 * c, dst);
    }
    twiddle_columns(dst, w, n2, m, a->twiddles, c);
  }
  meet(team, u, threads);
  if (status == PELX_STATUS_OK)
    for (int64_t c = r.start; c < end; c += G) {
      T* out = a->output + 2 * c * n2;
      prefetch_rows(out, (end - c < G ? end - c : G) * n2);
      gather(n2, end - c < G ? end - c : G, out, n2, cols + 2 * (c - r.start), w, 1);
    }
  if (block != nullptr) svc_scratch_free(block);
  svc_scratch_free(cols);
  return status;
}

// Columns, out of place: each group through one block of n2 rows of G,
// written out transposed at once.
template <class T>
int32_t stage1_oop(void*, int64_t u, int64_t threads, const FourStepArgs<T>* a) {
  constexpr int64_t G = kGroup<T>;
  const FourStepPlan<T>& p = plan_of(a);
  const int64_t n1 = p.n1, n2 = p.n2;
  // An in-place commit's direct sub-descriptor writes at stride col_block.
  const bool staged = pow2_64_to_2048(n1) || a->descriptor->placement != PELX_PLACE_OUTOFPLACE;
  T* block = scratch<T>(n2 * G);
  if (block == nullptr) return PELX_STATUS_NO_MEMORY;
  const M1dRange r = m1d_block_split(u, threads, n1, G);
  const int64_t end = r.start + r.count;
  int32_t status = PELX_STATUS_OK;
  for (int64_t c = r.start; c < end && status == PELX_STATUS_OK; c += G) {
    const int64_t m = end - c < G ? end - c : G;
    if (staged) {
      gather(m, n2, block, G, a->input + 2 * c, 1, n1);
      status = run(m == G ? p.stage1_block_desc : p.stage1_block_tail_desc, a->direction, block, nullptr);
    } else {
      status =
          run(m == G ? p.stage1_col_desc : p.stage1_col_tail_desc, a->direction, a->input + 2 * c, block);
    }
    twiddle_columns(block, G, n2, m, a->twiddles, c);
    T* out = a->output + 2 * c * n2;
    prefetch_rows(out, m * n2);
    gather(n2, m, out, n2, block, G, 1);
  }
  svc_scratch_free(block);
  return status;
}

// Rows of the columns [c, c + m) gathered to dst (row j at dst + j n2), each
// transformed in place and twiddled.
template <class T>
int32_t rows_of(const FourStepArgs<T>* a, int64_t c, int64_t m, T* dst) {
  const FourStepPlan<T>& p = plan_of(a);
  const int64_t n1 = p.n1, n2 = p.n2;
  gather(n2, m, dst, n2, a->input + 2 * c, n1, 1);
  for (int64_t j = 0; j < m; ++j) {
    T* row = dst + 2 * j * n2;
    const int32_t status = run(p.stage1_row_desc, a->direction, row, nullptr);
    if (status != PELX_STATUS_OK) return status;
    twiddle_row(row, n2, a->twiddles, c + j);
  }
  return PELX_STATUS_OK;
}

// Rows, out of place: the columns land in their output rows and are
// transformed there.
template <class T>
int32_t stage1_rows_oop(void*, int64_t u, int64_t threads, const FourStepArgs<T>* a) {
  constexpr int64_t G = kGroup<T>;
  const FourStepPlan<T>& p = plan_of(a);
  const M1dRange r = m1d_block_split(u, threads, p.n1, G);
  const int64_t end = r.start + r.count;
  int32_t status = PELX_STATUS_OK;
  for (int64_t c = r.start; c < end && status == PELX_STATUS_OK; c += G) {
    const int64_t m = end - c < G ? end - c : G;
    T* out = a->output + 2 * c * p.n2;
    prefetch_rows(out, m * p.n2);
    status = rows_of(a, c, m, out);
  }
  return status;
}

// Rows, in place: the thread's rows in scratch, copied out after the
// barrier.
template <class T>
int32_t stage1_rows_ip(void* team, int64_t u, int64_t threads, const FourStepArgs<T>* a) {
  constexpr int64_t G = kGroup<T>;
  const FourStepPlan<T>& p = plan_of(a);
  const int64_t n2 = p.n2;
  T* rows = scratch<T>(thread_width<T>(p.n1, threads) * n2);
  if (rows == nullptr) {
    meet(team, u, threads);
    return PELX_STATUS_NO_MEMORY;
  }
  const M1dRange r = m1d_block_split(u, threads, p.n1, G);
  const int64_t end = r.start + r.count;
  int32_t status = PELX_STATUS_OK;
  for (int64_t c = r.start; c < end && status == PELX_STATUS_OK; c += G)
    status = rows_of(a, c, end - c < G ? end - c : G, rows + 2 * (c - r.start) * n2);
  meet(team, u, threads);
  if (status == PELX_STATUS_OK)
    for (int64_t i = 0; i < r.count; i += G)
      gather(n2, r.count - i < G ? r.count - i : G, a->output + 2 * (r.start + i) * n2, n2, rows + 2 * i * n2,
             1, n2);
  svc_scratch_free(rows);
  return status;
}

// ---- stage two: groups of output columns, length n1, in place ----

template <class T>
int32_t stage2(int64_t u, int64_t threads, const FourStepArgs<T>* a) {
  constexpr int64_t G = kGroup<T>;
  const FourStepPlan<T>& p = plan_of(a);
  const int64_t n1 = p.n1, n2 = p.n2;
  T* data = a->output;
  const bool buffered = pow2_64_to_2048(n2);
  T* buf = nullptr;
  if (buffered && (buf = scratch<T>(n1 * G)) == nullptr) return PELX_STATUS_NO_MEMORY;
  const M1dRange r = m1d_block_split(u, threads, n2, G);
  const int64_t end = r.start + r.count;
  int32_t status = PELX_STATUS_OK;
  for (int64_t c = r.start; c < end && status == PELX_STATUS_OK; c += G) {
    const int64_t m = end - c < G ? end - c : G;
    Descriptor* sub = m == G ? p.stage2_desc : p.stage2_tail_desc;
    if (buffered) {
      gather(m, n1, buf, G, data + 2 * c, 1, n2);
      status = run(sub, a->direction, buf, nullptr);
      scatter(m, n1, buf, G, data + 2 * c, 1, n2);
    } else {
      status = run(sub, a->direction, data + 2 * c, nullptr);
    }
  }
  if (buf != nullptr) svc_scratch_free(buf);
  return status;
}

template <class T>
int32_t fourstep_body(void* team, int64_t u, int64_t threads, void* argument) {
  const auto* a = static_cast<const FourStepArgs<T>*>(argument);
  const FourStepPlan<T>& p = plan_of(a);
  const bool oop = a->output != nullptr && a->output != a->input;
  int32_t status;
  if (p.n2 % 4096 != 0)
    status = oop ? stage1_oop(team, u, threads, a) : stage1_ip(team, u, threads, a);
  else
    status = oop ? stage1_rows_oop(team, u, threads, a) : stage1_rows_ip(team, u, threads, a);
  meet(team, u, threads);
  if (status != PELX_STATUS_OK) return status;
  return stage2(u, threads, a);
}

template <class T, bool Fwd>
int32_t fourstep_compute(Descriptor* d, void* p1, void* p2, void*, void*) {
  const auto* p = static_cast<const FourStepPlan<T>*>(d->backend_state);
  T* x = m1d_at<T>(p1, d->in_offset);
  T* y = p2 != nullptr && p2 != p1 ? m1d_at<T>(p2, d->out_offset) : x;
  FourStepArgs<T> a{d, x, y, Fwd ? p->chirp_fwd : p->chirp_bwd, Fwd ? 0 : 1};
  constexpr SingleBody body = sizeof(T) == 8 ? m1d_fourstep_body_d : m1d_fourstep_body_s;
  if (d->threads_used != 1) return d->threading->run_single_b(d->threads_used, body, &a);
  return body(nullptr, 0, 1, &a);
}

// ---- commit ----

// The real cube root of a scale (a NaN stays NaN).
double cube_root(double s) {
  if (s > 0) return exp(log(s) / 3.0);
  if (s < 0) return -exp(log(-s) / 3.0);
  return s == 0 ? 0.0 : s;
}

// count entries cbrt(scale) exp(sign i pi g / n), g = i^2 mod 2n stepped
// by additions. In single precision the angle, the scale and its cube root
// are rounded to float, and the sine, cosine and products are float.
template <class T>
T* make_chirp(int64_t count, int64_t n, double sign, double scale) {
  T* t = static_cast<T*>(svc_alloc(static_cast<uint64_t>(count) * 2 * sizeof(T), 4096));
  if (t == nullptr) return nullptr;
  const T c = sizeof(T) == 8 ? static_cast<T>(cube_root(scale))
                             : static_cast<T>(cube_root(static_cast<double>(static_cast<float>(scale))));
  for (int64_t i = 0, g = 0; i < count; ++i) {
    const double theta = (sign * 3.141592653589793 * static_cast<double>(g)) / static_cast<double>(n);
    if constexpr (sizeof(T) == 8) {
      t[2 * i] = c * cos(theta);
      t[2 * i + 1] = c * sin(theta);
    } else {
      const float f = static_cast<float>(theta);
      t[2 * i] = c * cosf(f);
      t[2 * i + 1] = c * sinf(f);
    }
    g = (g + 2 * i + 1) % (2 * n);
  }
  return t;
}

// One sub-descriptor: created, named, shaped, limited to one thread and
// committed; the first non-zero status ends it.
template <class T>
int32_t make_sub(Descriptor** slot, const char* tag, int64_t length, int64_t count, int64_t in_stride,
                 int64_t out_stride, int64_t distance, int32_t placement) {
  int32_t status = M1dPrec<T>::create(slot, length);
  if (status != PELX_STATUS_OK) return status;
  Descriptor* sub = *slot;
  const DescriptorMethods* m = sub->methods;
  const int64_t is[2] = {0, in_stride}, os[2] = {0, out_stride};
  if ((status = m->set_name(sub, tag, 10, ' ')) != PELX_STATUS_OK) return status;
  if ((status = m->set_in_strides(sub, is)) != PELX_STATUS_OK) return status;
  if ((status = m->set_out_strides(sub, os)) != PELX_STATUS_OK) return status;
  if ((status = m->set_batch(sub, count)) != PELX_STATUS_OK) return status;
  if ((status = m->set_in_distance(sub, distance)) != PELX_STATUS_OK) return status;
  if ((status = m->set_out_distance(sub, distance)) != PELX_STATUS_OK) return status;
  sub->thread_limit = 1;
  sub->placement = placement;
  return m->commit(sub);
}

template <class T>
int32_t make_stage1_cols(const Descriptor* d, FourStepPlan<T>* p) {
  constexpr int64_t G = kGroup<T>;
  const int64_t n1 = p->n1, n2 = p->n2, tail = n1 % G;
  const int64_t out = d->placement == PELX_PLACE_INPLACE ? p->col_block : G;
  int32_t s = make_sub<T>(&p->stage1_col_desc, kTagCol, n2, G, n1, out, 1, PELX_PLACE_OUTOFPLACE);
  if (s == PELX_STATUS_OK)
    s = make_sub<T>(&p->stage1_block_desc, kTagBlock, n2, G, G, G, 1, PELX_PLACE_INPLACE);
  if (s == PELX_STATUS_OK && tail != 0)
    s = make_sub<T>(&p->stage1_col_tail_desc, kTagColTail, n2, tail, n1, out, 1, PELX_PLACE_OUTOFPLACE);
  if (s == PELX_STATUS_OK && tail != 0)
    s = make_sub<T>(&p->stage1_block_tail_desc, kTagBlockTail, n2, tail, G, G, 1, PELX_PLACE_INPLACE);
  return s;
}

template <class T>
int32_t make_stage1_row(FourStepPlan<T>* p) {
  return make_sub<T>(&p->stage1_row_desc, kTagRow, p->n2, 1, 1, 1, 0, PELX_PLACE_INPLACE);
}

template <class T>
int32_t make_stage2(FourStepPlan<T>* p) {
  constexpr int64_t G = kGroup<T>;
  const int64_t n1 = p->n1, n2 = p->n2, s = pow2_64_to_2048(n2) ? G : n2;
  int32_t status = make_sub<T>(&p->stage2_desc, kTagStage2, n1, G, s, s, 1, PELX_PLACE_INPLACE);
  if (status == PELX_STATUS_OK && n2 % G != 0)
    status = make_sub<T>(&p->stage2_tail_desc, kTagStage2Tail, n1, n2 % G, s, s, 1, PELX_PLACE_INPLACE);
  return status;
}

template <class T>
Descriptor** sub_slots(FourStepPlan<T>* p, int i) {
  Descriptor** slots[7] = {&p->stage1_row_desc,      &p->stage1_col_desc,        &p->stage1_block_desc,
                           &p->stage1_col_tail_desc, &p->stage1_block_tail_desc, &p->stage2_desc,
                           &p->stage2_tail_desc};
  return slots[i];
}

// Threads: no more than groups of the longer side; the many-core level also
// keeps a processor's threads' buffers within 512 KiB.
template <class T>
void lower_threads(Descriptor* d, FourStepPlan<T>* p) {
  constexpr int64_t G = kGroup<T>;
  const int64_t n1 = p->n1, n2 = p->n2;
  int64_t t = d->threads_used;
  const int64_t groups = ceil_div(n1 > n2 ? n1 : n2, G);
  if (groups < t) t = groups;
  if constexpr (PELX_MANY_CORE) {
    int64_t procs = d->threading->processor_count();
    if (procs < 1) procs = 1;
    const int64_t b = d->placement == PELX_PLACE_OUTOFPLACE ? 3 : 2;
    if (64 * n2 * b * ((procs + t - 1) / procs) > 524288 && procs < t) t = procs;
    if (64 * n1 * b * ((procs + t - 1) / procs) > 524288 && procs < t) t = procs;
  }
  d->threads_used = static_cast<int32_t>(t);
  p->col_block = t <= 1 ? G * ceil_div(n1, G) : thread_width<T>(n1, t);
}

// The size-query commit: the requests of a real commit, with a plan and
// sub-descriptor records of its own on the stack (the create builds a
// sub-descriptor into its record when the arena yields no memory). Every
// sub-descriptor made is destroyed again before the answer.
template <class T>
int32_t measure(const Descriptor* d, int64_t n, int64_t n1, int64_t n2) {
  const uint64_t e = 2 * sizeof(T);
  svc_calloc(1, sizeof(FourStepPlan<T>), 64);
  svc_alloc(e * static_cast<uint64_t>(n1 + n2), 4096);
  svc_alloc(e * static_cast<uint64_t>(n1 + n2), 4096);
  FourStepPlan<T> p{};
  p.n = n;
  p.n1 = n1;
  p.n2 = n2;
  p.col_block = kGroup<T>;
  Descriptor records[7]{};
  DimensionRecord lists[7][4]{};
  for (int i = 0; i < 7; ++i) {
    records[i].user_dims.items = &lists[i][0];
    records[i].user_batch.items = &lists[i][1];
    records[i].committed_dims.items = &lists[i][2];
    records[i].committed_batch.items = &lists[i][3];
    *sub_slots(&p, i) = &records[i];
  }
  int32_t status = n2 % 4096 == 0 ? make_stage1_row(&p) : make_stage1_cols(d, &p);
  if (status == PELX_STATUS_OK && n2 % 4096 == 0) svc_scratch_alloc(3 * e * static_cast<uint64_t>(n), 4096);
  if (status == PELX_STATUS_OK) status = make_stage2(&p);
  if (status == PELX_STATUS_OK) svc_scratch_alloc(3 * e * static_cast<uint64_t>(n), 4096);
  for (int i = 0; i < 7; ++i) {
    Descriptor* sub = *sub_slots(&p, i);
    if (sub->magic == kDescriptorMagic) sub->destroy_fn(sub);
  }
  return status == PELX_STATUS_OK ? kM1dMeasured : status;
}

template <class T>
struct FourStep {
  static constexpr ComputeFn fwd = fourstep_compute<T, true>;
  static constexpr ComputeFn bwd = fourstep_compute<T, false>;

  static int32_t build(Descriptor* d) {
    const int64_t n = m1d_dim(d).length, n1 = m1d_fourstep_factor(n), n2 = n / n1;
    if (svc_context != nullptr && svc_context->mode == kSvcCtxArena) return measure<T>(d, n, n1, n2);
    auto* p = static_cast<FourStepPlan<T>*>(svc_calloc(1, sizeof(FourStepPlan<T>), 64));
    if (p == nullptr) return PELX_STATUS_NO_MEMORY;
    d->backend_state = p;
    p->n = n;
    p->threads = d->threads_used;
    p->n1 = n1;
    p->n2 = n2;
    if ((p->chirp_fwd = make_chirp<T>(n1 + n2, n, -1.0, d->fwd_scale)) == nullptr)
      return PELX_STATUS_NO_MEMORY;
    if ((p->chirp_bwd = make_chirp<T>(n1 + n2, n, 1.0, d->bwd_scale)) == nullptr)
      return PELX_STATUS_NO_MEMORY;
    lower_threads(d, p);
    const int32_t status = n2 % 4096 == 0 ? make_stage1_row(p) : make_stage1_cols(d, p);
    return status != PELX_STATUS_OK ? status : make_stage2(p);
  }

  static void release(void* state) {
    auto* p = static_cast<FourStepPlan<T>*>(state);
    for (int i = 0; i < 7; ++i) {
      Descriptor** slot = sub_slots(p, i);
      if (*slot != nullptr) (*slot)->destroy_fn(*slot);
      *slot = nullptr;
    }
    if (p->chirp_fwd != nullptr) svc_free(p->chirp_fwd);
    if (p->chirp_bwd != nullptr) svc_free(p->chirp_bwd);
    svc_free(p);
  }
};

template <class T>
int32_t fourstep_try_commit(const BackendEntry* self, Descriptor* d) {
  if (!m1d_interleaved_complex(d) || !m1d_one_dim(d) || m1d_batch(d).length != 1)
    return PELX_BACKEND_DECLINED;
  if (m1d_dim(d).in_stride != 1 || m1d_dim(d).out_stride != 1) return PELX_BACKEND_DECLINED;
  const int64_t n = m1d_dim(d).length;
  if (n < 4096 || ((n == 4096 || n == 8192 || n == 16384) && d->threads_used == 1))
    return PELX_BACKEND_DECLINED;
  const int64_t n1 = m1d_fourstep_factor(n);
  if (n / n1 < kGroup<T> || n1 < kGroup<T>) return PELX_BACKEND_DECLINED;
  return m1d_take<FourStep<T>>(self, d);
}

template <class T>
int32_t fourstep_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<FourStep<T>>(self, d);
}

// ---- route description ----

template <class T>
void fourstep_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  const auto* p = static_cast<const FourStepPlan<T>*>(d->backend_state);
  text->line("four steps: %lld = n1 %lld x n2 %lld, stage-one columns of a thread %lld",
             static_cast<long long>(p->n), static_cast<long long>(p->n1), static_cast<long long>(p->n2),
             static_cast<long long>(p->col_block));
  const struct {
    const char* role;
    const Descriptor* sub;
  } subs[] = {{"stage1_row_desc", p->stage1_row_desc},
              {"stage1_col_desc", p->stage1_col_desc},
              {"stage1_col_tail_desc", p->stage1_col_tail_desc},
              {"stage1_block_desc", p->stage1_block_desc},
              {"stage1_block_tail_desc", p->stage1_block_tail_desc},
              {"stage2_desc", p->stage2_desc},
              {"stage2_tail_desc", p->stage2_tail_desc}};
  for (const auto& s : subs) {
    if (s.sub == nullptr) continue;
    text->line("%s:", s.role);
    text->descriptor(s.sub);
  }
}

}  // namespace

// The largest divisor of n not above its square root: trial division down
// from the integer square root (1 for a prime).
int64_t m1d_fourstep_factor(int64_t n) {
  for (int64_t r = m1d_isqrt(n); r > 1; --r)
    if (n % r == 0) return r;
  return 1;
}

int32_t m1d_fourstep_body_d(void* team, int64_t thread, int64_t threads, void* args) {
  return fourstep_body<double>(team, thread, threads, args);
}
int32_t m1d_fourstep_body_s(void* team, int64_t thread, int64_t threads, void* args) {
  return fourstep_body<float>(team, thread, threads, args);
}

const BackendEntry m1d_fourstep_entry_d = {fourstep_try_commit<double>, fourstep_uncommit<double>,
                                           fourstep_describe<double>};
const BackendEntry m1d_fourstep_entry_s = {fourstep_try_commit<float>, fourstep_uncommit<float>,
                                           fourstep_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
