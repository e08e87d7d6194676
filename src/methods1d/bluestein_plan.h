// Bluestein's chirp-z method, the part its complex and real-data forms
// share: the plan built at commit, the compute driver, and the pointwise
// kernels.
//
// A DFT of length N (not a power of two) is a circular convolution of power-
// of-two length M >= 2N, done by a committed complex 1-D sub-descriptor of
// length M of this level and precision:
//   forward   X[j] = c[j] * sum_k (c[k] x[k]) * conj(c)[|j-k|]
//   backward  X[j] = conj(c[j]) * sum_k (conj(c[k]) x[k]) * c[|j-k|]
// with the chirp c[k] = exp(-i pi (k^2 mod 2N) / N). The plan keeps the
// chirp and the filter DFT_M(e)/M of the symmetric extension e of conj(c);
// e is symmetric, so the backward filter is the conjugate of the forward one
// and only one is stored. Each compute: premultiply into a zero-padded work
// buffer of M elements, forward transform, filter product, backward
// transform, postmultiply into the output. Only the last pass writes the
// output, so in place works and a failing sub-transform leaves it untouched.
//
// The pointwise products are one template over the level's vector with the
// level's rounding: fused multiply-adds at the levels that have them.
//
// Per-level header.
#pragma once

#include <math.h>
#include <string.h>

#include "src/methods1d/m1d_protocol.h"
#include "src/service/service_context.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

struct BluesteinPlan {
  int64_t n;                // the transform length N
  Descriptor* padded_desc;  // committed complex 1-D descriptor of length m
  int64_t m;                // the padded length
  void* chirp;              // m complex values; entries 0 .. n-1 hold the chirp
  void* filter;             // m complex values, chirp + m in the same block
};

// The record every kernel receives through the parallel-for.
struct BluesteinArgs {
  void* output;
  void* work;
  const void* input;
  Descriptor* descriptor;
};

// 2 << (index of the highest bit of 2n - 1): the smallest power of two not
// below 2n, for n >= 2 not a power of two. 64-bit: lengths above 2^30 give
// 2^32 and more.
inline int64_t bluestein_padded_length(int64_t n) {
  return int64_t{2} << (63 - __builtin_clzll(static_cast<uint64_t>(2 * n - 1)));
}

// The tests every Bluestein form makes (the complex and the real one).
template <class T>
bool bluestein_accepts(const Descriptor* d) {
  if (d->complex_layout != PELX_LAYOUT_INTERLEAVED || d->precision != M1dPrec<T>::kPrecision) return false;
  if (d->transform_count != 1 || !m1d_unscaled(d) || !m1d_one_dim(d)) return false;
  const DimensionRecord& r = m1d_dim(d);
  if (r.in_stride != 1 || r.out_stride != 1) return false;
  return r.length > 2 && (r.length & (r.length - 1)) != 0;
}

inline void bluestein_release(void* state) {
  auto* plan = static_cast<BluesteinPlan*>(state);
  if (plan->padded_desc != nullptr) {
    Descriptor* sub = plan->padded_desc;
    plan->padded_desc = nullptr;
    sub->destroy_fn(sub);
  }
  if (plan->chirp != nullptr) svc_free(plan->chirp);
  svc_free(plan);
}

// A Bluestein form's part of a route description: the padded length and the
// route of the sub-descriptor that transforms it.
inline void bluestein_describe(const Descriptor* d, RouteText* text) {
  const auto* plan = static_cast<const BluesteinPlan*>(d->backend_state);
  text->line("chirp convolution: %lld points padded to %lld", static_cast<long long>(plan->n),
             static_cast<long long>(plan->m));
  text->descriptor(plan->padded_desc);
}

// The chirp angle pi * g / N: in double directly; in single the quotient is
// formed in single precision, the product with pi in double, then rounded.
inline void bluestein_root(int64_t g, int64_t n, double* c, double* s) {
  sincos(static_cast<double>(g) / static_cast<double>(n) * 3.141592653589793, s, c);
}
inline void bluestein_root(int64_t g, int64_t n, float* c, float* s) {
  const float q = static_cast<float>(g) / static_cast<float>(n);
  sincosf(static_cast<float>(static_cast<double>(q) * 3.141592653589793), s, c);
}

template <class T>
int32_t bluestein_build(Descriptor* d) {
  auto* plan = static_cast<BluesteinPlan*>(svc_calloc(1, sizeof(BluesteinPlan), 64));
  if (plan == nullptr) return PELX_STATUS_NO_MEMORY;
  d->backend_state = plan;
  const int64_t n = d->first_length;
  const int64_t m = bluestein_padded_length(n);
  plan->n = n;
  plan->m = m;

  int32_t status = M1dPrec<T>::create(&plan->padded_desc, m);
  if (status != PELX_STATUS_OK) {
    plan->padded_desc = nullptr;
    return status;
  }
  Descriptor* sub = plan->padded_desc;
  status = sub->methods->commit(sub);
  if (status != PELX_STATUS_OK) return status;

  T* c = static_cast<T*>(svc_alloc(2 * m * 2 * static_cast<int64_t>(sizeof(T)), 4096));
  if (c == nullptr) return PELX_STATUS_NO_MEMORY;
  plan->chirp = c;
  T* f = c + 2 * m;
  plan->filter = f;

  // exp(+i pi g_k / N) with g_k = k^2 mod 2N stepped by additions.
  c[0] = 1;
  c[1] = 0;
  for (int64_t k = 1, g = 1; k < n; ++k) {
    bluestein_root(g, n, &c[2 * k], &c[2 * k + 1]);
    g += 2 * k + 1;
    g %= 2 * n;
  }
  for (int64_t k = 1; k < n; ++k) {
    c[2 * (m - k)] = c[2 * k];
    c[2 * (m - k) + 1] = c[2 * k + 1];
  }
  memset(c + 2 * n, 0, static_cast<size_t>(m - 2 * n + 1) * 2 * sizeof(T));
  memcpy(f, c, static_cast<size_t>(m) * 2 * sizeof(T));
  status = sub->compute_fwd(sub, f, nullptr, nullptr, nullptr);
  if (status != PELX_STATUS_OK) return status;
  const T inv_m = T(1) / static_cast<T>(m);
  for (int64_t i = 0; i < 2 * m; ++i) f[i] *= inv_m;
  for (int64_t k = 0; k < m; ++k) c[2 * k + 1] = -c[2 * k + 1];
  return PELX_STATUS_OK;
}

// ---- pointwise products ----

// out[k] = a[k] * b[k] (Conj: a[k] * conj(b[k])) for k in [0, len), complex
// interleaved, a full vector of complex values per step and the rest one
// value at a time, both with the same rounding.
template <bool Conj, class T, int W>
[[gnu::always_inline]] inline V<T, W> bluestein_product(V<T, W> a, V<T, W> b) {
  // re = ar br - ai bi, im = ai br + ar bi (conj: re = ar br + ai bi,
  // im = ai br - ar bi): a * dup(br) then -/+ swap(a) * dup(bi).
  const V<T, W> t = swap_pairs(a) * dup_odd(b);
  if constexpr (kHasFma) {
    return Conj ? fmsubadd(a, dup_even(b), t) : fmaddsub(a, dup_even(b), t);
  } else {
    T signs[W];
    for (int i = 0; i < W; ++i) signs[i] = (i % 2 == 0) == Conj ? T(1) : T(-1);
    return a * dup_even(b) + t * V<T, W>::load(signs);
  }
}

inline double m1d_fma(double a, double b, double c) { return __builtin_fma(a, b, c); }
inline float m1d_fma(float a, float b, float c) { return __builtin_fmaf(a, b, c); }

// One value, rounded as the vector form rounds it.
template <bool Conj, class T>
[[gnu::always_inline]] inline void bluestein_product1(T ar, T ai, T br, T bi, T* re, T* im) {
  if (Conj) bi = -bi;
  if constexpr (kHasFma) {
    *re = m1d_fma(ar, br, -(ai * bi));
    *im = m1d_fma(ai, br, ar * bi);
  } else {
    *re = ar * br - ai * bi;
    *im = ai * br + ar * bi;
  }
}

template <bool Conj, class T>
void bluestein_multiply(const T* a, const T* b, T* out, int64_t len) {
  using Vec = VN<T>;
  constexpr int64_t per = Vec::lanes / 2;
  int64_t k = 0;
  for (; k + per <= len; k += per)
    bluestein_product<Conj>(Vec::load(a + 2 * k), Vec::load(b + 2 * k)).store(out + 2 * k);
  for (; k < len; ++k)
    bluestein_product1<Conj>(a[2 * k], a[2 * k + 1], b[2 * k], b[2 * k + 1], &out[2 * k], &out[2 * k + 1]);
}

// 64 bytes of data per block of a thread's share.
template <class T>
inline constexpr int64_t kBluesteinBlock = 64 / (2 * static_cast<int64_t>(sizeof(T)));

template <class T>
inline const BluesteinPlan& bluestein_plan(const BluesteinArgs* a) {
  return *static_cast<const BluesteinPlan*>(a->descriptor->backend_state);
}

// The middle passes, shared by both forms.
template <class T>
int32_t m1d_bluestein_zero_pad(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const BluesteinArgs*>(arg);
  const BluesteinPlan& p = bluestein_plan<T>(a);
  const M1dRange r = m1d_block_split(t, threads, p.m - p.n, kBluesteinBlock<T>);
  memset(m1d_at<T>(a->work, p.n + r.start), 0, static_cast<size_t>(r.count) * 2 * sizeof(T));
  return 0;
}

template <class T, bool Fwd>
int32_t m1d_bluestein_filter_mul(int32_t t, int32_t threads, void* arg, void*) {
  const auto* a = static_cast<const BluesteinArgs*>(arg);
  const BluesteinPlan& p = bluestein_plan<T>(a);
  const M1dRange r = m1d_block_split(t, threads, p.m, kBluesteinBlock<T>);
  T* w = m1d_at<T>(a->work, r.start);
  bluestein_multiply<!Fwd>(w, m1d_at<T>(p.filter, r.start), w, r.count);
  return 0;
}

// The compute driver of both forms: premultiply, zero fill, forward padded
// transform, filter product, backward padded transform, postmultiply.
// Offsets of the data pointers are applied by the caller.
template <class T, bool Fwd>
int32_t bluestein_run(Descriptor* d, const void* in, void* out, ParallelBody premul, ParallelBody postmul) {
  const auto* plan = static_cast<const BluesteinPlan*>(d->backend_state);
  Descriptor* sub = plan->padded_desc;
  const int64_t threads = d->threads_used;
  void* work = svc_scratch_alloc(plan->m * 2 * static_cast<int64_t>(sizeof(T)), 4096);
  if (work == nullptr) return PELX_STATUS_NO_MEMORY;
  BluesteinArgs args{out, work, in, d};
  ThreadingOps* ops = d->threading;
  ops->run_parallel(threads, premul, &args, nullptr);
  ops->run_parallel(threads, m1d_bluestein_zero_pad<T>, &args, nullptr);
  int32_t status = sub->compute_fwd(sub, work, nullptr, nullptr, nullptr);
  if (status == PELX_STATUS_OK) {
    ops->run_parallel(threads, m1d_bluestein_filter_mul<T, Fwd>, &args, nullptr);
    status = sub->compute_bwd(sub, work, nullptr, nullptr, nullptr);
  }
  if (status == PELX_STATUS_OK) ops->run_parallel(threads, postmul, &args, nullptr);
  svc_scratch_free(work);
  return status;
}

}  // namespace pelx::PELX_LEVEL_NS
