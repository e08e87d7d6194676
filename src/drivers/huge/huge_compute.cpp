// The huge-length compute entries (one copy per level, one template over the
// precision and the direction): the four-step transform of N = n1 * n2 with
// the node's plan.
//
// The input is read as n1 rows of n2; column k is n1 values n2 apart. The
// column step transforms every column with the plan's col_desc and multiplies
// row j of column k by T(j, k) = w[k + j] * conj(w[|k - j|]) (its conjugate
// backward); the row step transforms each of the n1 rows of n2 such values
// with row_desc, scales it, and stores value q of row j at j + n1 * q, the
// natural order of the result. Three routes hold the intermediate:
//   A  (workspace allowed) a work matrix of n1 rows, ld2 apart: the plan's
//      own when no other call holds it, else a scratch one; the rows are
//      transformed there and scattered to the output B rows at a time;
//   B  (workspace avoided, out of place) the output itself: column k becomes
//      the contiguous run out[k * n1 ..], and the row step gathers B rows
//      (n1 apart) into a buffer, transforms and scatters them back;
//   C  (workspace avoided, in place) the data, transposed in place first so
//      that column k is the run data[k * n1 ..]; each run is copied into a
//      one-column buffer, transformed there and twiddled back; then as B.
// Every buffer a call needs is taken before any data is touched, so a call
// that cannot have its memory leaves the data as it found it (route C has not
// transposed yet); every buffer is handed back on every path.
//
// The column step comes in two forms by level (huge_traits.h): fused (the
// twiddle product is stored straight into the work matrix) or split (the
// block is twiddled in its buffer, then scattered by the batch copy). Routes
// B and C twiddle contiguous runs either way. All twiddles come from one
// kernel, twiddle_run, over V<T, 2P>: the factor is formed from its two
// table entries, then applied. Along a run the difference index |k - j|
// falls while j < k and rises after; a vector of P rows reads P consecutive
// entries, reversed while it lies below the diagonal, and the mirrored
// entries in front of w[0] cover a vector that straddles it, so there is one
// test per vector and none per element.
#include <cstdint>
#include <cstring>

#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/huge/huge_api.h"
#include "src/drivers/huge/huge_traits.h"
#include "src/drivers/level_api.h"
#include "src/service/route_text.h"
#include "src/service/service_context.h"
#include "src/simd/shuffle.h"
#include "src/simd/slots.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The route of a call (A, B or C above).
char route_of(const HugePlan& p, bool in_place) { return p.avoid == 0 ? 'A' : in_place ? 'C' : 'B'; }

// ---- the twiddle kernel ----

// Alternating signs (+1, -1, ...) or (-1, +1, ...) over the lanes.
template <class T, int W>
V<T, W> alternate(T even) {
  T lanes[W];
  for (int i = 0; i < W; ++i) lanes[i] = (i & 1) ? -even : even;
  return V<T, W>::load(lanes);
}

// x * t, or x * conj(t) when Conj, for P interleaved complex values:
// (t.re x.re -+ t.im x.im, t.re x.im +- t.im x.re); the second product fused
// when Fuse. `signs` holds (-1, +1) pairs, (+1, -1) when Conj.
template <bool Fuse, bool Conj, class T, int W>
[[gnu::always_inline]] inline V<T, W> cmul(V<T, W> x, V<T, W> t, V<T, W> signs) {
  const V<T, W> cross = dup_odd(t) * swap_pairs(x);
  if constexpr (!Fuse) {
    return dup_even(t) * x + signs * cross;
  } else if constexpr (Conj) {
    return fmsubadd(dup_even(t), x, cross);
  } else {
    return fmaddsub(dup_even(t), x, cross);
  }
}

// One complex value: the same operations in the same order.
template <bool Fuse, class T>
[[gnu::always_inline]] inline void twiddle_one(const T* x, T* y, const T* s, const T* d, bool forward) {
  using S = V<T, 1>;
  T tr, ti;
  if constexpr (Fuse) {
    tr = fmadd(S{d[0]}, S{s[0]}, S{d[1] * s[1]}).v;
    ti = fmsub(S{d[0]}, S{s[1]}, S{d[1] * s[0]}).v;
  } else {
    tr = d[0] * s[0] + d[1] * s[1];
    ti = d[0] * s[1] + -(d[1] * s[0]);
  }
  if (!forward) ti = -ti;
  const T xr = x[0], xi = x[1];
  if constexpr (Fuse) {
    y[0] = fmsub(S{tr}, S{xr}, S{ti * xi}).v;
    y[1] = fmadd(S{tr}, S{xi}, S{ti * xr}).v;
  } else {
    y[0] = tr * xr + -(ti * xi);
    y[1] = tr * xi + ti * xr;
  }
}

// Rows j = 0 .. n - 1 of column k: dst[j * stride] = src[j] * T(j, k) (the
// conjugate backward). w0 addresses w[0]; src and dst may be the same run
// when stride is 1. Strided is false exactly when stride is 1.
template <class T, bool Strided>
void twiddle_run(const T* src, T* dst, int64_t stride, int64_t n, int64_t k, const T* w0, bool forward) {
  using L = HugeLevel<T>;
  constexpr int kP = L::kPerVector;
  constexpr int kW = 2 * kP;
  constexpr int64_t kM = HugePrecision<T>::kMirrors;
  static_assert(kM >= kP - 1, "the mirrored entries cover a vector that straddles the diagonal");
  using Vt = V<T, kW>;
  const Vt plus_minus = alternate<T, kW>(T(1)), minus_plus = alternate<T, kW>(T(-1));
  const Vt direction = forward ? Vt::broadcast(T(1)) : plus_minus;
  int64_t j = 0;
  for (; j + kP <= n; j += kP) {
    const Vt s = Vt::load(w0 + 2 * (k + j));
    const int64_t m = k - j;  // lane p needs w[|m - p|]
    const Vt d =
        m - (kP - 1) >= -kM ? reverse_slots(Vt::load(w0 + 2 * (m - (kP - 1)))) : Vt::load(w0 - 2 * m);
    const Vt t = cmul<L::kFuse, true>(s, d, plus_minus) * direction;
    const Vt y = cmul<L::kFuse, false>(Vt::load(src + 2 * j), t, minus_plus);
    if constexpr (Strided) {
      T lanes[kW];
      y.store(lanes);
      for (int p = 0; p < kP; ++p) {
        dst[2 * (j + p) * stride] = lanes[2 * p];
        dst[2 * (j + p) * stride + 1] = lanes[2 * p + 1];
      }
    } else {
      y.store(dst + 2 * j);
    }
  }
  for (; j < n; ++j) {
    const int64_t diff = k >= j ? k - j : j - k;
    twiddle_one<L::kFuse>(src + 2 * j, dst + 2 * j * stride, w0 + 2 * (k + j), w0 + 2 * diff, forward);
  }
}

// ---- the compute ----

template <class T, bool Forward>
struct Huge {
  using P = HugePrecision<T>;
  using L = HugeLevel<T>;
  using Slots = DescriptorSlots<T>;
  static constexpr int64_t kB = L::kBlock;

  // A sub-descriptor's transform of one contiguous vector, in place: its
  // per-dimension entry, or its own compute entry when its method installed
  // none (the set-up refuses a sub-descriptor that has neither).
  static int32_t own_entry(void* in, void*, Descriptor* sub, void*) {
    return (Forward ? sub->compute_fwd : sub->compute_bwd)(sub, in, nullptr, nullptr, nullptr);
  }
  static DimComputeFn entry_of(const Descriptor* sub) {
    const DimComputeFn f = sub->*(Forward ? Slots::compute_fwd_1d : Slots::compute_bwd_1d);
    return f != nullptr ? f : own_entry;
  }
  static int64_t work_bytes_of(const Descriptor* sub) {
    const DimComputeFn f = sub->*(Forward ? Slots::compute_fwd_1d : Slots::compute_bwd_1d);
    return f != nullptr && sub->work_size > 0 ? sub->work_size : 0;
  }

  // What a call holds; released in one place.
  struct Held {
    HugePlan* plan = nullptr;
    T* work = nullptr;  // route A's matrix
    bool own_work = false;
    T* col_buffer = nullptr;
    T* row_buffer = nullptr;
    void* col_sub_work = nullptr;
    void* row_sub_work = nullptr;

    ~Held() {
      if (own_work) {
        svc_lock_acquire(&plan->work_lock);
        plan->work_busy.store(0, std::memory_order_relaxed);
        svc_lock_release(&plan->work_lock);
      } else if (work != nullptr) {
        svc_scratch_free(work);
      }
      for (void* p :
           {static_cast<void*>(col_buffer), static_cast<void*>(row_buffer), col_sub_work, row_sub_work})
        if (p != nullptr) svc_scratch_free(p);
    }
  };

  static T* scratch(int64_t elements, int32_t alignment) {
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(elements), 2 * sizeof(T), &bytes)) return nullptr;
    return static_cast<T*>(svc_scratch_alloc(bytes, alignment));
  }

  // The plan's matrix when it is free (tested without the lock, then under
  // it), else a scratch one. False when none can be had.
  static bool take_work(Held& h) {
    HugePlan* plan = h.plan;
    if (plan->work != nullptr && plan->work_busy.load(std::memory_order_relaxed) == 0) {
      svc_lock_acquire(&plan->work_lock);
      const bool free = plan->work_busy.load(std::memory_order_relaxed) == 0;
      if (free) plan->work_busy.store(1, std::memory_order_relaxed);
      svc_lock_release(&plan->work_lock);
      if (free) {
        h.work = static_cast<T*>(plan->work);
        h.own_work = true;
        return true;
      }
    }
    h.work = scratch(plan->n1 * plan->ld2, 64);
    return h.work != nullptr;
  }

  // Scales n values of a row unless the scale is exactly 1 (a NaN scales).
  static void scale_row(T* row, int64_t n, const T& s) {
    if (!(s == T(1))) {
      const int64_t one = 1;
      md_scale_complex(&n, &s, row, &one);
    }
  }

  // Route A's column step: the n2 columns, B at a time, into the work matrix.
  // Every column is done; the first failing status is reported.
  static int32_t columns_to_matrix(const T* in, const HugePlan& p, T* work, T* buffer, DimComputeFn fn,
                                   void* sub_work, const T* w0) {
    int32_t status = PELX_STATUS_OK;
    for (int64_t c0 = 0; c0 < p.n2; c0 += kB) {
      const int64_t count = p.n2 - c0 < kB ? p.n2 - c0 : kB;
      copy_gather_vectors<T>(p.n1, count, buffer, p.ld1, in + 2 * c0, p.n2, 1);
      for (int64_t c = 0; c < count; ++c) {
        const int32_t s = fn(buffer + 2 * c * p.ld1, buffer + 2 * c * p.ld1, p.col_desc, sub_work);
        if (status == PELX_STATUS_OK) status = s;
      }
      for (int64_t c = 0; c < count; ++c) {
        T* column = buffer + 2 * c * p.ld1;
        if constexpr (L::kSplitForm) {
          twiddle_run<T, false>(column, column, 1, p.n1, c0 + c, w0, Forward);
        } else {
          twiddle_run<T, true>(column, work + 2 * (c0 + c), p.ld2, p.n1, c0 + c, w0, Forward);
        }
      }
      if constexpr (L::kSplitForm)
        copy_scatter_vectors<T>(p.n1, count, buffer, p.ld1, work + 2 * c0, p.ld2, 1);
    }
    return status;
  }

  // Routes B and C's column step: column k ends as the run runs[k * n1 ..].
  // Route B gathers the columns from the input B at a time into the buffer;
  // in route C they already lie in the runs, and each is copied into the
  // buffer (one column), a sequential read, so that the transform works in
  // the cache and not on memory. The twiddled values go from the buffer to
  // the run. Stops at the first failing transform.
  static int32_t columns_to_runs(const T* in, const HugePlan& p, T* runs, T* buffer, DimComputeFn fn,
                                 void* sub_work, const T* w0, bool gathered) {
    const int64_t step = gathered ? kB : 1;
    for (int64_t c0 = 0; c0 < p.n2; c0 += step) {
      const int64_t count = p.n2 - c0 < step ? p.n2 - c0 : step;
      if (gathered) {
        copy_gather_vectors<T>(p.n1, count, buffer, p.ld1, in + 2 * c0, p.n2, 1);
      } else {
        memcpy(buffer, runs + 2 * c0 * p.n1, static_cast<size_t>(p.n1) * 2 * sizeof(T));
      }
      for (int64_t c = 0; c < count; ++c) {
        T* v = buffer + 2 * c * p.ld1;
        const int32_t s = fn(v, v, p.col_desc, sub_work);
        if (s != PELX_STATUS_OK) return s;
      }
      for (int64_t c = 0; c < count; ++c)
        twiddle_run<T, false>(buffer + 2 * c * p.ld1, runs + 2 * (c0 + c) * p.n1, 1, p.n1, c0 + c, w0,
                              Forward);
    }
    return PELX_STATUS_OK;
  }

  // Route A's row step: rows of the work matrix, scattered B at a time.
  static int32_t rows_from_matrix(const HugePlan& p, T* work, T* dest, DimComputeFn fn, void* sub_work,
                                  const T& s) {
    for (int64_t j = 0; j < p.n1; ++j) {
      T* row = work + 2 * j * p.ld2;
      const int32_t status = fn(row, row, p.row_desc, sub_work);
      if (status != PELX_STATUS_OK) return status;
      scale_row(row, p.n2, s);
      if ((j + 1) % kB == 0) {
        copy_scatter_vectors<T>(p.n2, kB, work + 2 * (j + 1 - kB) * p.ld2, p.ld2, dest + 2 * (j + 1 - kB),
                                p.n1, 1);
      }
    }
    const int64_t r = p.n1 % kB;
    if (r != 0)
      copy_scatter_vectors<T>(p.n2, r, work + 2 * (p.n1 - r) * p.ld2, p.ld2, dest + 2 * (p.n1 - r), p.n1, 1);
    return PELX_STATUS_OK;
  }

  // Routes B and C's row step: B rows (n1 apart in dest) through the buffer.
  static int32_t rows_through_buffer(const HugePlan& p, T* dest, T* buffer, DimComputeFn fn, void* sub_work,
                                     const T& s) {
    for (int64_t j0 = 0; j0 < p.n1; j0 += kB) {
      const int64_t count = p.n1 - j0 < kB ? p.n1 - j0 : kB;
      copy_gather_vectors<T>(p.n2, count, buffer, p.ld2, dest + 2 * j0, p.n1, 1);
      for (int64_t r = 0; r < count; ++r) {
        T* row = buffer + 2 * r * p.ld2;
        const int32_t status = fn(row, row, p.row_desc, sub_work);
        if (status != PELX_STATUS_OK) return status;
        scale_row(row, p.n2, s);
      }
      copy_scatter_vectors<T>(p.n2, count, buffer, p.ld2, dest + 2 * j0, p.n1, 1);
    }
    return PELX_STATUS_OK;
  }

  static int32_t compute(void* in_arg, void* out_arg, Descriptor* node) {
    Held h;
    h.plan = static_cast<HugePlan*>(node->huge_plan);
    const HugePlan& p = *h.plan;
    const bool in_place = node->placement == PELX_PLACE_INPLACE;
    T* in = static_cast<T*>(in_arg);
    T* dest = in_place ? in : static_cast<T*>(out_arg);
    const T s = node->*(Forward ? Slots::applied_fwd_scale : Slots::applied_bwd_scale);
    const T* w0 = static_cast<const T*>(p.twiddles) + 2 * P::kMirrors;
    const DimComputeFn col_fn = entry_of(p.col_desc), row_fn = entry_of(p.row_desc);
    const int64_t col_bytes = work_bytes_of(p.col_desc), row_bytes = work_bytes_of(p.row_desc);
    const char route = route_of(p, in_place);

    // Every buffer first.
    if (route == 'A' && !take_work(h)) return PELX_STATUS_NO_MEMORY;
    h.col_buffer = scratch((route == 'C' ? 1 : p.n2 < kB ? p.n2 : kB) * p.ld1, 4096);
    if (h.col_buffer == nullptr) return PELX_STATUS_NO_MEMORY;
    if (route != 'A') {
      h.row_buffer = scratch((p.n1 < kB ? p.n1 : kB) * p.ld2, 4096);
      if (h.row_buffer == nullptr) return PELX_STATUS_NO_MEMORY;
    }
    if (col_bytes > 0 &&
        (h.col_sub_work = svc_scratch_alloc(static_cast<uint64_t>(col_bytes), 4096)) == nullptr)
      return PELX_STATUS_NO_MEMORY;
    if (row_bytes > 0 &&
        (h.row_sub_work = svc_scratch_alloc(static_cast<uint64_t>(row_bytes), 4096)) == nullptr)
      return PELX_STATUS_NO_MEMORY;

    int32_t status = PELX_STATUS_OK;
    if (route == 'A') {
      status = columns_to_matrix(in, p, h.work, h.col_buffer, col_fn, h.col_sub_work, w0);
      if (status == PELX_STATUS_OK) status = rows_from_matrix(p, h.work, dest, row_fn, h.row_sub_work, s);
      return status;
    }
    if (route == 'C') P::transpose_in_place(p.n2, p.n1, in);
    status = columns_to_runs(in, p, dest, h.col_buffer, col_fn, h.col_sub_work, w0, route == 'B');
    if (status == PELX_STATUS_OK)
      status = rows_through_buffer(p, dest, h.row_buffer, row_fn, h.row_sub_work, s);
    return status;
  }
};

}  // namespace

int32_t huge_compute_fwd_d(void* in, void* out, Descriptor* node, void*) {
  return Huge<double, true>::compute(in, out, node);
}
int32_t huge_compute_bwd_d(void* in, void* out, Descriptor* node, void*) {
  return Huge<double, false>::compute(in, out, node);
}
int32_t huge_compute_fwd_s(void* in, void* out, Descriptor* node, void*) {
  return Huge<float, true>::compute(in, out, node);
}
int32_t huge_compute_bwd_s(void* in, void* out, Descriptor* node, void*) {
  return Huge<float, false>::compute(in, out, node);
}

// ---- route description ----

void huge_describe(const Descriptor* node, RouteText* text) {
  const auto* p = static_cast<const HugePlan*>(node->huge_plan);
  if (p == nullptr) {
    text->line("huge-length path without a plan");
    return;
  }
  const char route = route_of(*p, node->placement == PELX_PLACE_INPLACE);
  text->line("huge-length path: %lld = n1 %lld x n2 %lld, route %c (%s)",
             static_cast<long long>(node->first_length), static_cast<long long>(p->n1),
             static_cast<long long>(p->n2), route,
             route == 'A'   ? "work matrix"
             : route == 'B' ? "workspace avoided, through the output"
                            : "workspace avoided, in place after an in-place transposition");
  text->enter();
  text->line("columns: sub-descriptor of n1 = %lld", static_cast<long long>(p->n1));
  text->descriptor(p->col_desc);
  if (p->row_desc == p->col_desc) {
    text->line("rows: the columns' sub-descriptor (n1 = n2)");
  } else {
    text->line("rows: sub-descriptor of n2 = %lld", static_cast<long long>(p->n2));
    text->descriptor(p->row_desc);
  }
  text->leave();
}

}  // namespace pelx::PELX_LEVEL_NS
