// The square in-place four-step method of the many-core AVX-512 level, both
// precisions: one in-place transform of N = M x M (M a multiple of one
// 64-byte row: 4 complex doubles, 8 complex floats; N at least 16384 in
// double, 65536 in single) on a team of at least two threads.
//
// The data are an M x M matrix. Transpose; transform every row (length M,
// one primitive spec, unscaled); transpose; multiply row r, element k, by
// exp(-+2 pi i r k / N) and transform the row again; transpose. The result
// is the transform in natural order, unscaled (the method takes scales of 1
// only).
//
// The twiddles come from one table of 3M + 1 entries, Q[j] = exp(-i pi j^2 /
// (2N)) stored at M + j for j = -(M-1) .. 2M-1: Q[r + k] conj(Q[k - r]) =
// exp(-2 pi i r k / N), the backward twiddle its conjugate. The
// transpositions are the square engine's block-line body (each thread its
// block lines), the rows are shared out as evenly as whole rows go, and a
// barrier separates the five phases. A thread answers the first failing
// status of its row transforms, after the last phase.
#include <math.h>

#include "src/codelets/vector/m1d_kernels.h"
#include "src/copy/matrix/matrix_api.h"
#include "src/methods1d/m1d_protocol.h"
#include "src/methods1d/mixradix.h"
#include "src/service/service_context.h"
#include "src/simd/stream.h"

namespace pelx::PELX_LEVEL_NS {

int32_t m1d_square_fourstep_body_d(void* team, int64_t thread, int64_t threads, void* args);
int32_t m1d_square_fourstep_body_s(void* team, int64_t thread, int64_t threads, void* args);

namespace {

using PrimExec = int32_t (*)(const void* in, void* out, const void* spec, void* work);

template <class T>
struct SquareFourStepPlan {
  int64_t m;
  int64_t n;
  T* data;  // set in the compute's copy
  T* phase;
  void* spec;
  int64_t work_size;
  PrimExec exec;    // set in the compute's copy
  int32_t forward;  // set in the compute's copy
};

// The side's multiple: complex values of one 64-byte row.
template <class T>
inline constexpr int64_t kRow = 64 / (2 * static_cast<int64_t>(sizeof(T)));
template <class T>
inline constexpr int64_t kMinLength = sizeof(T) == 8 ? 16384 : 65536;
constexpr int64_t kStackWork = 16384;

void transpose(int64_t m, double* data, int64_t t, int64_t threads) {
  copy_matrix_transpose_sq_body_d(static_cast<uint64_t>(m), data, static_cast<uint64_t>(m),
                                  static_cast<int32_t>(t), static_cast<int32_t>(threads));
}
void transpose(int64_t m, float* data, int64_t t, int64_t threads) {
  copy_matrix_transpose_sq_body_s(static_cast<uint64_t>(m), data, static_cast<uint64_t>(m),
                                  static_cast<int32_t>(t), static_cast<int32_t>(threads));
}

inline void twiddle_row(double* row, const double* a, const double* b, int64_t m) {
  cdl_qvt_twiddle_row_d(row, row, a, b, m);
}
inline void twiddle_row(float* row, const float* a, const float* b, int64_t m) {
  cdl_qvt_twiddle_row_s(row, row, a, b, m);
}

inline void meet(void* team, int64_t thread, int64_t threads) {
  if (threads > 1) m1d_team_barrier(static_cast<TeamBarrier*>(team), threads, thread);
}

template <class T>
void prefetch_row(const T* row, int64_t m) {
  const char* p = reinterpret_cast<const char*>(row);
  for (int64_t o = 0; o + 64 < m * 2 * static_cast<int64_t>(sizeof(T)); o += 64) prefetch_t1_for_write(p + o);
}

template <class T>
int32_t square_body(void* team, int64_t t, int64_t threads, void* argument) {
  const auto* s = static_cast<const SquareFourStepPlan<T>*>(argument);
  const int64_t m = s->m;
  alignas(4096) unsigned char stack[kStackWork];
  void* work = nullptr;
  void* heap = nullptr;
  if (s->work_size > 0 && s->work_size < kStackWork)
    work = stack;
  else if (s->work_size >= kStackWork)
    work = heap = svc_scratch_alloc(static_cast<uint64_t>(s->work_size), 4096);
  const M1dRange rows = m1d_even_split(t, threads, m);
  int32_t status = 0;
  auto transform = [&](T* row) {
    const int32_t e = s->exec(row, row, s->spec, work);
    if (status == 0) status = e;
  };
  transpose(m, s->data, t, threads);
  meet(team, t, threads);
  for (int64_t r = rows.start; r < rows.start + rows.count; ++r) {
    T* row = s->data + 2 * r * m;
    prefetch_row(row, m);
    transform(row);
  }
  meet(team, t, threads);
  transpose(m, s->data, t, threads);
  meet(team, t, threads);
  for (int64_t r = rows.start; r < rows.start + rows.count; ++r) {
    T* row = s->data + 2 * r * m;
    const T* plus = s->phase + 2 * (m + r);
    const T* minus = s->phase + 2 * (m - r);
    prefetch_row(row, m);
    if (s->forward)
      twiddle_row(row, plus, minus, m);
    else
      twiddle_row(row, minus, plus, m);
    transform(row);
  }
  meet(team, t, threads);
  transpose(m, s->data, t, threads);
  if (heap != nullptr) svc_scratch_free(heap);
  return prim_status_to_iface(status);
}

template <class T, bool Fwd>
int32_t square_compute(Descriptor* d, void* data, void*, void*, void*) {
  SquareFourStepPlan<T> run = *static_cast<const SquareFourStepPlan<T>*>(d->backend_state);
  run.data = static_cast<T*>(data);
  run.exec = Fwd ? M1dPrec<T>::prim_fwd : M1dPrec<T>::prim_bwd;
  run.forward = Fwd ? 1 : 0;
  constexpr SingleBody body = sizeof(T) == 8 ? m1d_square_fourstep_body_d : m1d_square_fourstep_body_s;
  return d->threading->run_single_b(d->threads_used, body, &run);
}

// Q[j] = (cos a, -sin a), a = (2 pi j^2 / N) / 4; in single precision a is
// rounded to float and its cosine and sine are float.
template <class T>
void phase_entry(T* e, int64_t j, int64_t n) {
  const uint64_t jj = static_cast<uint64_t>(j) * static_cast<uint64_t>(j);
  const double a = ((6.283185307179586 * static_cast<double>(jj)) / static_cast<double>(n)) * 0.25;
  if constexpr (sizeof(T) == 8) {
    e[0] = cos(a);
    e[1] = -sin(a);
  } else {
    e[0] = cosf(static_cast<float>(a));
    e[1] = -sinf(static_cast<float>(a));
  }
}

template <class T>
struct SquareFourStep {
  static constexpr ComputeFn fwd = square_compute<T, true>;
  static constexpr ComputeFn bwd = square_compute<T, false>;

  static int32_t build(Descriptor* d) {
    const int64_t n = m1d_dim(d).length, m = m1d_isqrt(n);
    if (m * m != n || m % kRow<T> != 0) return PELX_BACKEND_DECLINED;
    auto* p = static_cast<SquareFourStepPlan<T>*>(svc_alloc(sizeof(SquareFourStepPlan<T>), 64));
    if (p == nullptr) return PELX_STATUS_NO_MEMORY;
    d->backend_state = p;
    p->phase = nullptr;
    p->spec = nullptr;
    p->n = n;
    p->m = m;
    T* q = static_cast<T*>(svc_alloc(static_cast<uint64_t>(3 * m + 1) * 2 * sizeof(T), 4096));
    if (q == nullptr) return PELX_STATUS_NO_MEMORY;
    q[2 * m] = T(1);
    q[2 * m + 1] = T(0);
    for (int64_t i = 1; i < m; ++i) {
      phase_entry(q + 2 * (m - i), i, n);
      q[2 * (m + i)] = q[2 * (m - i)];
      q[2 * (m + i) + 1] = q[2 * (m - i) + 1];
    }
    for (int64_t i = m; i < 2 * m; ++i) phase_entry(q + 2 * (m + i), i, n);
    p->phase = q;
    int32_t status = M1dPrec<T>::prim_init(&p->spec, static_cast<int32_t>(m), POW2_INIT_SCALE_NONE, 0);
    int32_t size = 0;
    p->work_size = 0;
    if (status == 0) status = M1dPrec<T>::prim_size(p->spec, &size);
    if (status != 0) return prim_status_to_iface(status);
    p->work_size = size;

    // Threads: at most one a row group; wide rows take whole multiples of a
    // quarter of the processor-thread slots.
    const int64_t f = (int64_t{d->threading->processor_count()} * d->threading->max_threads()) / 4;
    int64_t t = d->threads_used;
    if (t >= m / kRow<T>) {
      t = m / kRow<T>;
    } else if (f > 0) {
      const int64_t w = 2 * static_cast<int64_t>(sizeof(T)) * m * ((m & (m - 1)) == 0 ? 1 : 2);
      if (w * ((t + f - 1) / f) > 32768 && t >= f) t = f * (t / f);
    }
    d->threads_used = static_cast<int32_t>(t);
    return PELX_STATUS_OK;
  }

  static void release(void* state) {
    auto* p = static_cast<SquareFourStepPlan<T>*>(state);
    if (p->phase != nullptr) svc_free(p->phase);
    if (p->spec != nullptr) M1dPrec<T>::prim_free(p->spec);
    svc_free(p);
  }
};

template <class T>
int32_t square_try_commit(const BackendEntry* self, Descriptor* d) {
  if (d->precision != M1dPrec<T>::kPrecision || !m1d_interleaved_complex(d)) return PELX_BACKEND_DECLINED;
  if (d->placement != PELX_PLACE_INPLACE || d->transform_count != 1 || !m1d_unscaled(d))
    return PELX_BACKEND_DECLINED;
  if (!m1d_one_dim(d) || m1d_dim(d).in_stride != 1 || m1d_dim(d).out_stride != 1)
    return PELX_BACKEND_DECLINED;
  if (d->in_offset != 0 || d->out_offset != 0 || (d->state_flags & 8) != 0) return PELX_BACKEND_DECLINED;
  if (d->threads_used < 2 || static_cast<uint64_t>(m1d_dim(d).length) < static_cast<uint64_t>(kMinLength<T>))
    return PELX_BACKEND_DECLINED;
  return m1d_take<SquareFourStep<T>>(self, d);
}

template <class T>
int32_t square_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<SquareFourStep<T>>(self, d);
}

// ---- route description ----

template <class T>
void square_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  const auto* p = static_cast<const SquareFourStepPlan<T>*>(d->backend_state);
  text->line("square four steps in place: %lld x %lld, rows through one spec", static_cast<long long>(p->m),
             static_cast<long long>(p->n));
  prim_dft_describe(p->spec, text);
}

}  // namespace

int32_t m1d_square_fourstep_body_d(void* team, int64_t thread, int64_t threads, void* args) {
  return square_body<double>(team, thread, threads, args);
}
int32_t m1d_square_fourstep_body_s(void* team, int64_t thread, int64_t threads, void* args) {
  return square_body<float>(team, thread, threads, args);
}

const BackendEntry m1d_square_fourstep_entry_d = {square_try_commit<double>, square_uncommit<double>,
                                                  square_describe<double>};
const BackendEntry m1d_square_fourstep_entry_s = {square_try_commit<float>, square_uncommit<float>,
                                                  square_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
