#include "src/interface/dispatch.h"

#include <atomic>
#include <type_traits>

#include "src/copy/matrix/matrix_api.h"
#include "src/interface/describe.h"
#include "src/interface/level_api.h"
#include "src/service/catalogue.h"
#include "src/service/cpu_type.h"
#include "src/service/lock.h"

namespace pelx {

namespace {

// The copies of one operation, indexed by CPU type; type 1 names no level.
#define PELX_LEVEL_TABLE(op) \
  { &l0::op, nullptr, &l2::op, &l3::op, &l4::op, &l5::op, &l6::op, &l7::op }

constexpr int kCpuTypes = 8;

// Resolves the copy for the process's CPU type. A type outside the seven
// levels ends the process after its message.
template <class Fn>
Fn select_copy(const Fn (&copies)[kCpuTypes]) {
  const int32_t type = svc_cpu_type();
  if (type >= 0 && type < kCpuTypes && copies[type] != nullptr) return copies[type];
  svc_print_message(MSG_CPU_NOT_SUPPORTED, svc_cpu_type());
  svc_terminate(1);
}

// The dispatcher body: a cached call is one load and one indirect call; the
// resolving call is bracketed by trace suppression. Racing first calls all
// store the same copy.
template <class R, class... Args>
R dispatch(std::atomic<R (*)(Args...)>& cache, R (*const (&copies)[kCpuTypes])(Args...), Args... args) {
  if (R(*fn)(Args...) = cache.load(std::memory_order_acquire)) return fn(args...);
  svc_trace_suppress_begin();
  R (*fn)(Args...) = select_copy(copies);
  cache.store(fn, std::memory_order_release);
  if constexpr (std::is_void_v<R>) {
    fn(args...);
    svc_trace_suppress_end();
  } else {
    R result = fn(args...);
    svc_trace_suppress_end();
    return result;
  }
}

// A level-neutral operation stands as the copy of every level, so its
// dispatcher resolves and refuses CPU types as the others do.
#define PELX_SAME_FOR_EVERY_LEVEL(fn) \
  { &fn, nullptr, &fn, &fn, &fn, &fn, &fn, &fn }

#define PELX_DISPATCHER_OVER(name, table, first, R, params, args) \
  R name params {                                                 \
    using Fn = decltype(&first);                                  \
    static std::atomic<Fn> cache{nullptr};                        \
    static constexpr Fn copies[kCpuTypes] = table;                \
    return dispatch(cache, copies, PELX_UNPAREN args);            \
  }
#define PELX_DISPATCHER(name, op, R, params, args) \
  PELX_DISPATCHER_OVER(name, PELX_LEVEL_TABLE(op), l0::op, R, params, args)
#define PELX_NEUTRAL_DISPATCHER(name, fn, R, params, args) \
  PELX_DISPATCHER_OVER(name, PELX_SAME_FOR_EVERY_LEVEL(fn), fn, R, params, args)
#define PELX_UNPAREN(...) __VA_ARGS__

}  // namespace

PELX_NEUTRAL_DISPATCHER(desc_verbose_dispatch, desc_verbose_describe, int32_t, (Descriptor * d), (d))
PELX_NEUTRAL_DISPATCHER(desc_version_dispatch, desc_version_string_variant, int32_t,
                        (char* buffer, uint64_t size), (buffer, size))
PELX_DISPATCHER(desc_create_dispatch_complex_d, desc_create_complex_d, int32_t,
                (Descriptor * *handle, int32_t rank, const int64_t* lengths), (handle, rank, lengths))
PELX_DISPATCHER(desc_create_dispatch_real_d, desc_create_real_d, int32_t,
                (Descriptor * *handle, int32_t rank, const int64_t* lengths), (handle, rank, lengths))
PELX_DISPATCHER(desc_create_dispatch_complex_s, desc_create_complex_s, int32_t,
                (Descriptor * *handle, int32_t rank, const int64_t* lengths), (handle, rank, lengths))
PELX_DISPATCHER(desc_create_dispatch_real_s, desc_create_real_s, int32_t,
                (Descriptor * *handle, int32_t rank, const int64_t* lengths), (handle, rank, lengths))
PELX_DISPATCHER(desc_create_1d_dispatch_complex_d, desc_create_1d_complex_d, int32_t,
                (Descriptor * *handle, int64_t length), (handle, length))
PELX_DISPATCHER(desc_create_1d_dispatch_real_d, desc_create_1d_real_d, int32_t,
                (Descriptor * *handle, int64_t length), (handle, length))
PELX_DISPATCHER(desc_create_1d_dispatch_complex_s, desc_create_1d_complex_s, int32_t,
                (Descriptor * *handle, int64_t length), (handle, length))
PELX_DISPATCHER(desc_create_1d_dispatch_real_s, desc_create_1d_real_s, int32_t,
                (Descriptor * *handle, int64_t length), (handle, length))

// The out-of-place matrix copy: the level's selector behind a cached pointer.
PELX_DISPATCHER(desc_dispatch_copy_transpose_d, copy_matrix_oop_select_d, void,
                (char ordering, char letter, uint64_t rows, uint64_t cols, const double* alpha,
                 const double* src, int64_t lda, int64_t sa, double* dst, int64_t ldb, int64_t sb),
                (ordering, letter, rows, cols, alpha, src, lda, sa, dst, ldb, sb))
PELX_DISPATCHER(desc_dispatch_copy_transpose_s, copy_matrix_oop_select_s, void,
                (char ordering, char letter, uint64_t rows, uint64_t cols, CopyAlphaS alpha, const float* src,
                 int64_t lda, int64_t sa, float* dst, int64_t ldb, int64_t sb),
                (ordering, letter, rows, cols, alpha, src, lda, sa, dst, ldb, sb))

// Alpha read once here and passed on as a pointer to this call's copy.
void desc_run_copy_transpose_d(char ordering, char letter, uint64_t rows, uint64_t cols, const double* alpha,
                               const double* src, int64_t lda, int64_t sa, double* dst, int64_t ldb,
                               int64_t sb) {
  const double a[2] = {alpha[0], alpha[1]};
  desc_dispatch_copy_transpose_d(ordering, letter, rows, cols, a, src, lda, sa, dst, ldb, sb);
}
void desc_run_copy_transpose_s(char ordering, char letter, uint64_t rows, uint64_t cols, CopyAlphaS alpha,
                               const float* src, int64_t lda, int64_t sa, float* dst, int64_t ldb,
                               int64_t sb) {
  desc_dispatch_copy_transpose_s(ordering, letter, rows, cols, alpha, src, lda, sa, dst, ldb, sb);
}

}  // namespace pelx
