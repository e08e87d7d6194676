// The small real batch method: many real transforms of one even length
// N <= 512 that lie interleaved (distances 1), out of place, with the
// conjugate-even side stored as complex values, W transforms at a time, one
// per vector lane (W = the level's register width in scalars; the count must
// be a multiple of W). The AVX-class levels, both precisions.
//
// Each transform is the complex sequence z[m] = x[2m] + i x[2m+1] of half
// length M = A x B (A the largest divisor of M not above sqrt(M), both at
// most 16), transformed in two passes of the level's radix codelets
// (real_radix_table.h) with a twiddle step between them:
//   forward   first pass radix A over the columns i < B (inputs z[i + B j],
//             straight from the user's samples), twiddles w^(j i) times the
//             forward scale, second pass radix B over the rows into the
//             output slots, which then hold Z = DFT_M(z) as split points;
//             the post pass turns them into X[0 .. M] in place,
//   backward  the pre pass turns X into the M points P of a stack area, first
//             pass radix A, twiddles conj(w^(j i)) times the backward scale,
//             second pass radix B straight into the user's samples.
// A point is one complex value of the W lanes held split, the W real parts
// then the W imaginary parts; codelet strides count complex elements of the
// precision, so a point is W units. The scale rides in the twiddle tables:
// with a scale of exactly 1 the rows j = 0 (twiddles 1) are skipped.
//
// The post and pre passes are one template each over V<T, W>: every step is
// lane-wise, and the conversion between split points and (re, im) pairs in
// lane order happens only there.
#include <math.h>

#include "src/codelets/real_radix/real_radix.h"
#include "src/methods1d/m1d_protocol.h"
#include "src/service/service_context.h"
#include "src/simd/shuffle.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

struct RealBatchPlan {
  int64_t transform_count;
  int64_t in_distance;
  int64_t out_distance;
  int64_t half_length;      // M = N/2
  int64_t data_in_stride;   // elements of the compute's input
  int64_t data_out_stride;  // elements of the compute's output
  int64_t factor_a;         // radix of the first pass
  int64_t factor_b;         // radix of the second pass, M / factor_a
  int64_t fwd_unit_scale;   // 1 when the forward scale is exactly 1.0
  int64_t bwd_unit_scale;
  void* fwd_twiddles;  // A x B complex values, scale x exp(-2 pi i j k / M), row j
  void* bwd_twiddles;  // the same with the backward scale
  void* post_table;    // Q = ceil(M/2) entries (0.5 cos phi_k, 0.5 - 0.5 sin phi_k), phi_k = 2 pi k / N
  void* pre_table;     // Q entries (cos phi_k, -sin phi_k)
};

template <class T>
inline constexpr int kLanes = kRealBatchLanes<T>;

template <class T>
const RealRadixCodeletTable<T>& codelets();
template <>
const RealRadixCodeletTable<double>& codelets<double>() {
  return m1d_real_radix_table_d;
}
template <>
const RealRadixCodeletTable<float>& codelets<float>() {
  return m1d_real_radix_table_s;
}

struct RealBatchArgs {
  const Descriptor* descriptor;
  const void* input;
  void* output;
};

// (re, im) of a twiddle entry broadcast to every lane, times a point.
template <bool Conj, class T, int W>
[[gnu::always_inline]] inline void twiddle_point(T* point, const T* w) {
  using Vec = V<T, W>;
  const Vec re = Vec::load_aligned(point), im = Vec::load_aligned(point + W);
  const Vec wr = Vec::broadcast(w[0]), wi = Vec::broadcast(Conj ? -w[1] : w[1]);
  mul_sub<kHasFma>(re, wr, im * wi).store_aligned(point);
  mul_add<kHasFma>(re, wi, im * wr).store_aligned(point + W);
}

// The forward post pass over the output slots of one block (slot k at
// y + 2 k e scalars): Z[k] split in, X[k] as (re, im) pairs out.
template <class T, int W>
void real_batch_post(T* y, int64_t e, int64_t m, const T* table) {
  using Vec = V<T, W>;
  auto slot = [&](int64_t k) { return y + 2 * k * e; };
  auto store_pairs = [&](int64_t k, Vec re, Vec im) {
    Vec two[2];
    interleave(re, im, two);
    two[0].store(slot(k));
    two[1].store(slot(k) + W);
  };
  const Vec a0 = Vec::load(slot(0)), b0 = Vec::load(slot(0) + W);
  for (int64_t k = 1; 2 * k < m; ++k) {
    const int64_t kk = m - k;
    const Vec ak = Vec::load(slot(k)), bk = Vec::load(slot(k) + W);
    const Vec aK = Vec::load(slot(kk)), bK = Vec::load(slot(kk) + W);
    const Vec c = Vec::broadcast(table[2 * k]), s = Vec::broadcast(table[2 * k + 1]);
    const Vec u = ak - aK, v = bk + bK;
    const Vec p = mul_add<kHasFma>(c, v, s * u), q = mul_sub<kHasFma>(s, v, c * u);
    store_pairs(k, aK + p, q - bK);
    store_pairs(kk, ak - p, q - bk);
  }
  store_pairs(0, a0 + b0, Vec::zero());
  store_pairs(m, a0 - b0, Vec::zero());
  if (m % 2 == 0) {
    const int64_t k = m / 2;
    store_pairs(k, Vec::load(slot(k)), -Vec::load(slot(k) + W));
  }
}

// The backward pre pass: X[k] as (re, im) pairs at x + 2 k g scalars in, the
// M points P split out (point k at p + 2 k W).
template <class T, int W>
void real_batch_pre(const T* x, int64_t g, T* p, int64_t m, const T* table) {
  using Vec = V<T, W>;
  auto load_pairs = [&](int64_t k, Vec* re, Vec* im) {
    // The slot's 2W scalars (re, im of lane 0, lane 1, ...) unshuffled:
    // log2(W) perfect shuffles of the two vectors invert one, leaving the
    // real parts in s[0] and the imaginary parts in s[1].
    Vec s[2] = {Vec::load(x + 2 * k * g), Vec::load(x + 2 * k * g + W)};
    for (int round = 1; round < W; round *= 2) {
      Vec t[2];
      interleave(s[0], s[1], t);
      s[0] = t[0];
      s[1] = t[1];
    }
    *re = s[0];
    *im = s[1];
  };
  auto store_point = [&](int64_t k, Vec re, Vec im) {
    re.store_aligned(p + 2 * k * W);
    im.store_aligned(p + 2 * k * W + W);
  };
  Vec a0, b0, am, bm;
  load_pairs(0, &a0, &b0);
  load_pairs(m, &am, &bm);
  store_point(0, a0 + am, a0 - am);
  for (int64_t k = 1; 2 * k < m; ++k) {
    const int64_t kk = m - k;
    Vec ak, bk, aK, bK;
    load_pairs(k, &ak, &bk);
    load_pairs(kk, &aK, &bK);
    const Vec c = Vec::broadcast(table[2 * k]), s = Vec::broadcast(table[2 * k + 1]);
    const Vec u = ak - aK, v = bk + bK;
    const Vec pp = mul_sub<kHasFma>(s, u, c * v), q = mul_add<kHasFma>(c, u, s * v);
    const Vec sum = ak + aK, diff = bk - bK;
    store_point(k, sum + pp, diff + q);
    store_point(kk, sum - pp, q - diff);
  }
  if (m % 2 == 0 && m >= 2) {
    Vec a, b;
    load_pairs(m / 2, &a, &b);
    const Vec two = Vec::broadcast(T(2));
    store_point(m / 2, two * a, -(two * b));
  }
}

// Work areas: M <= 256 points of 2W scalars.
inline constexpr int64_t kMaxPoints = 256;

template <class T>
void forward_block(const RealBatchPlan& p, const T* xb, T* yb) {
  constexpr int W = kLanes<T>;
  using Vec = V<T, W>;
  const RealRadixCodeletTable<T>& table = codelets<T>();
  const int64_t a = p.factor_a, b = p.factor_b, m = p.half_length;
  const int64_t g = p.data_in_stride, e = p.data_out_stride;
  const T* tw = static_cast<const T*>(p.fwd_twiddles);
  if (m == 1) {
    Vec x0 = Vec::load(xb), x1 = Vec::load(xb + g);
    if (p.fwd_unit_scale == 0) {
      const Vec s = Vec::broadcast(tw[0]);
      x0 = s * x0;
      x1 = s * x1;
    }
    Vec two[2];
    interleave(x0 + x1, Vec::zero(), two);
    two[0].store(yb);
    two[1].store(yb + W);
    interleave(x0 - x1, Vec::zero(), two);
    two[0].store(yb + 2 * e);
    two[1].store(yb + 2 * e + W);
    return;
  }
  alignas(64) T work[kMaxPoints * 2 * W];
  const RealRadixFwd<T> first = table.fwd[real_radix_slot(static_cast<int>(a)) - 1];
  const RealRadixFwd<T> second = table.fwd[real_radix_slot(static_cast<int>(b)) - 1];
  for (int64_t i = 0; i < b; ++i) {
    T* point = work + 2 * i * W;
    if (a > 1) {
      first(xb + 2 * i * g, xb + (2 * i + 1) * g, g * b, point, point + W, W * b, W / 2, 1);
    } else {
      Vec::load(xb + 2 * i * g).store_aligned(point);
      Vec::load(xb + (2 * i + 1) * g).store_aligned(point + W);
    }
    for (int64_t j = p.fwd_unit_scale; j < a; ++j)
      twiddle_point<false, T, W>(work + 2 * (i + b * j) * W, tw + 2 * (j * b + i));
  }
  for (int64_t j = 0; j < a; ++j)
    second(work + 2 * b * j * W, work + 2 * b * j * W + W, W, yb + 2 * j * e, yb + 2 * j * e + W, a * e,
           W / 2, 1);
  real_batch_post<T, W>(yb, e, m, static_cast<const T*>(p.post_table));
}

template <class T>
void backward_block(const RealBatchPlan& p, const T* xb, T* yb) {
  constexpr int W = kLanes<T>;
  const RealRadixCodeletTable<T>& table = codelets<T>();
  const int64_t a = p.factor_a, b = p.factor_b, m = p.half_length;
  const int64_t g = p.data_in_stride, e = p.data_out_stride;
  const T* tw = static_cast<const T*>(p.bwd_twiddles);
  alignas(64) T pre[kMaxPoints * 2 * W];
  alignas(64) T work[kMaxPoints * 2 * W];
  real_batch_pre<T, W>(xb, g, pre, m, static_cast<const T*>(p.pre_table));
  const RealRadixBwd<T> first = table.bwd[real_radix_slot(static_cast<int>(a)) - 1];
  const RealRadixBwd<T> second = table.bwd[real_radix_slot(static_cast<int>(b)) - 1];
  T* mid = a > 1 ? work : pre;
  for (int64_t i = 0; i < b; ++i) {
    if (a > 1)
      first(pre + 2 * i * W, pre + 2 * i * W + W, W * b, work + 2 * i * W, work + 2 * i * W + W, W * b,
            W / 2);
    for (int64_t j = p.bwd_unit_scale; j < a; ++j)
      twiddle_point<true, T, W>(mid + 2 * (i + b * j) * W, tw + 2 * (j * b + i));
  }
  for (int64_t j = 0; j < a; ++j)
    second(mid + 2 * b * j * W, mid + 2 * b * j * W + W, W, yb + 2 * j * e, yb + (2 * j + 1) * e, a * e,
           W / 2);
}

// The parallel-for bodies: the thread's share of the blocks of W transforms.
template <class T, bool Fwd>
int32_t m1d_real_batch_compute(int32_t t, int32_t threads, void* arg, void*) {
  constexpr int W = kLanes<T>;
  const auto* args = static_cast<const RealBatchArgs*>(arg);
  const Descriptor* d = args->descriptor;
  const auto& p = *static_cast<const RealBatchPlan*>(d->backend_state);
  const M1dRange r = m1d_even_split(t, threads, p.transform_count / W);
  for (int64_t blk = r.start; blk < r.start + r.count; ++blk) {
    const int64_t t0 = blk * W;
    if constexpr (Fwd) {
      const T* xb = static_cast<const T*>(args->input) + d->in_offset + p.in_distance * t0;
      T* yb = static_cast<T*>(args->output) + 2 * (d->out_offset + p.out_distance * t0);
      forward_block<T>(p, xb, yb);
    } else {
      const T* xb = static_cast<const T*>(args->input) + 2 * (d->in_offset + p.in_distance * t0);
      T* yb = static_cast<T*>(args->output) + d->out_offset + p.out_distance * t0;
      backward_block<T>(p, xb, yb);
    }
  }
  return 0;
}

template <class T, bool Fwd>
int32_t m1d_real_batch_entry(Descriptor* d, void* in, void* out, void*, void*) {
  RealBatchArgs args{d, in, out};
  return d->threading->run_parallel(d->threads_used, m1d_real_batch_compute<T, Fwd>, &args, nullptr);
}

// A = the largest divisor of M not above sqrt(M).
int64_t first_factor(int64_t m) {
  int64_t s = static_cast<int64_t>(sqrt(static_cast<double>(m)));
  if (m % 2 == 0) {
    while (m % s != 0) --s;
    return s;
  }
  // Fermat: M = x^2 - y^2 = (x - y)(x + y), the pair nearest sqrt(M).
  int64_t x = s, y = 0, r = x * x - m;
  while (r != 0) {
    if (r < 0) {
      r += 2 * x + 1;
      ++x;
    } else {
      r -= 2 * y + 1;
      ++y;
    }
  }
  return x - y;
}

// scale x (cos, sin) of ((-2 pi p) q) / M, p = min(j, k), q = max(j, k), so
// that (j, k) and (k, j) hold the same bits. In single precision the angle
// and the scale are rounded to float and the sine and cosine taken in float.
template <class T>
void twiddle(int64_t j, int64_t k, int64_t m, double scale, T* out) {
  const int64_t lo = j < k ? j : k, hi = j < k ? k : j;
  const double a = ((-6.283185307179586 * static_cast<double>(static_cast<int32_t>(lo))) *
                    static_cast<double>(static_cast<int32_t>(hi))) /
                   static_cast<double>(m);
  T s, c;
  if constexpr (sizeof(T) == 4) {
    sincosf(static_cast<float>(a), &s, &c);
  } else {
    sincos(a, &s, &c);
  }
  const T f = static_cast<T>(scale);
  out[0] = c * f;
  out[1] = s * f;
}

template <class T>
T* make_twiddles(int64_t a, int64_t b, double scale) {
  T* t = static_cast<T*>(svc_alloc(a * b * 2 * static_cast<int64_t>(sizeof(T)), 64));
  if (t == nullptr) return nullptr;
  for (int64_t j = 0; j < a; ++j)
    for (int64_t k = 0; k < b; ++k) twiddle(j, k, a * b, scale, t + 2 * (j * b + k));
  return t;
}

template <class T>
void release_plan(RealBatchPlan* p) {
  if (p->fwd_twiddles != nullptr) svc_free(p->fwd_twiddles);
  if (p->bwd_twiddles != nullptr) svc_free(p->bwd_twiddles);
  if (p->post_table != nullptr) svc_free(p->post_table);
  if (p->pre_table != nullptr) svc_free(p->pre_table);
  svc_free(p);
}

template <class T>
struct RealBatch {
  static int32_t build(Descriptor* d) {
    auto* p = static_cast<RealBatchPlan*>(svc_calloc(1, sizeof(RealBatchPlan), 64));
    if (p == nullptr) return PELX_STATUS_NO_MEMORY;
    d->backend_state = p;
    const DimensionRecord& batch = m1d_batch(d);
    const DimensionRecord& dim = m1d_dim(d);
    p->transform_count = batch.length;
    p->in_distance = batch.in_stride;
    p->out_distance = batch.out_stride;
    const int64_t m = dim.length >> 1;
    p->half_length = m;
    p->data_in_stride = dim.in_stride;
    p->data_out_stride = dim.out_stride;
    p->factor_a = first_factor(m);
    p->factor_b = m / p->factor_a;
    // A length whose factors exceed the codelets goes to the next method.
    if (p->factor_a > 16 || p->factor_b > 16 || p->factor_a == 0) return PELX_BACKEND_DECLINED;
    p->fwd_unit_scale = d->fwd_scale == 1.0 ? 1 : 0;
    p->bwd_unit_scale = d->bwd_scale == 1.0 ? 1 : 0;
    if ((p->fwd_twiddles = make_twiddles<T>(p->factor_a, p->factor_b, d->fwd_scale)) == nullptr)
      return PELX_STATUS_NO_MEMORY;
    if ((p->bwd_twiddles = make_twiddles<T>(p->factor_a, p->factor_b, d->bwd_scale)) == nullptr)
      return PELX_STATUS_NO_MEMORY;
    const int64_t n = dim.length, q = (n + 3) / 4;
    const int64_t bytes = q * 2 * static_cast<int64_t>(sizeof(T));
    T* post = static_cast<T*>(svc_alloc(bytes, 64));
    if ((p->post_table = post) == nullptr) return PELX_STATUS_NO_MEMORY;
    const double step = 6.283185307179586 / static_cast<double>(n);
    for (int64_t i = 0; i < q; ++i) {
      const double phi = static_cast<double>(i) * step;
      post[2 * i] = static_cast<T>(0.5 * cos(phi));
      post[2 * i + 1] = static_cast<T>(0.5 - 0.5 * sin(phi));
    }
    T* pre = static_cast<T*>(svc_alloc(bytes, 64));
    if ((p->pre_table = pre) == nullptr) return PELX_STATUS_NO_MEMORY;
    for (int64_t i = 0; i < q; ++i) {
      const double phi = static_cast<double>(i) * step;
      pre[2 * i] = static_cast<T>(cos(phi));
      pre[2 * i + 1] = static_cast<T>(-sin(phi));
    }
    return PELX_STATUS_OK;
  }
  static void release(void* state) { release_plan<T>(static_cast<RealBatchPlan*>(state)); }
  static constexpr ComputeFn fwd = m1d_real_batch_entry<T, true>;
  static constexpr ComputeFn bwd = m1d_real_batch_entry<T, false>;
};

template <class T>
int32_t m1d_real_batch_try_commit(const BackendEntry* self, Descriptor* d) {
  if (d->domain != PELX_DOMAIN_REAL || d->conj_layout != PELX_LAYOUT_INTERLEAVED || !m1d_one_dim(d))
    return PELX_BACKEND_DECLINED;
  const int64_t n = m1d_dim(d).length;
  if (static_cast<uint64_t>(n) > 512 || n % 2 != 0) return PELX_BACKEND_DECLINED;
  const DimensionRecord& batch = m1d_batch(d);
  if (batch.in_stride != 1 || batch.out_stride != 1) return PELX_BACKEND_DECLINED;
  if ((batch.length & (kLanes<T> - 1)) != 0) return PELX_BACKEND_DECLINED;
  if (d->placement != PELX_PLACE_OUTOFPLACE) return PELX_BACKEND_DECLINED;
  return m1d_take<RealBatch<T>>(self, d);
}

template <class T>
int32_t m1d_real_batch_uncommit(const BackendEntry* self, Descriptor* d) {
  return m1d_uncommit<RealBatch<T>>(self, d);
}

// ---- route description ----

template <class T>
void m1d_real_batch_describe(const BackendEntry*, const Descriptor* d, RouteText* text) {
  const auto* p = static_cast<const RealBatchPlan*>(d->backend_state);
  text->line(
      "half length %lld = %lld x %lld: radix-A codelet slot %lld, radix-B codelet slot %lld of "
      "m1d_real_radix_table_%c, %lld transforms, %d a block",
      static_cast<long long>(p->half_length), static_cast<long long>(p->factor_a),
      static_cast<long long>(p->factor_b), static_cast<long long>(p->factor_a),
      static_cast<long long>(p->factor_b), sizeof(T) == 8 ? 'd' : 's',
      static_cast<long long>(p->transform_count), kLanes<T>);
}

}  // namespace

const BackendEntry m1d_real_batch_entry_d = {
    m1d_real_batch_try_commit<double>, m1d_real_batch_uncommit<double>, m1d_real_batch_describe<double>};
const BackendEntry m1d_real_batch_entry_s = {m1d_real_batch_try_commit<float>, m1d_real_batch_uncommit<float>,
                                             m1d_real_batch_describe<float>};

}  // namespace pelx::PELX_LEVEL_NS
