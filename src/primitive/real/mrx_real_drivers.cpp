// The drivers of the real-data mixed-radix engine of odd lengths (one copy
// per level, both precisions from one template): the forward and backward
// drivers and their recursive stages.
//
// The plan (built by prim_mr_init, only read here): levels m = 0..w of
// radix R_m, leg length K_m (n = R_0 K_0, K_m = R_(m+1) K_(m+1)), stride
// L_m = R_0 ... R_(m-1) and block count B_m; the first-pass radix is K_w.
// Forward: one first pass at the deepest level, then one twiddle pass per
// level from w up to 0. Backward: the twiddle passes from 0 down to w, then
// the last pass, which scatters the samples through the permutation table.
//
// A length (or a sub-transform of the recursion) of at most kLimit values
// runs as one sweep between two buffers of its size; a plan of one level
// runs its two passes whatever n is; a longer one recurses depth first, each
// level's children using the area behind their parent's. Every pass reads
// one buffer and writes another: the sweep's buffers are chosen by the
// parity of w so that the level-0 pass (forward) lands in dst and the
// level-w pass (backward) in work, and an in-place call of odd w takes the
// second n values of work in place of dst. The generic passes' scratch area
// lies behind the buffers in use. Nothing is allocated; the work size is
// 2 (n + e) values (e the largest generic radix) plus alignment slack.
#include <stdint.h>

#include "src/primitive/prim_spec.h"
#include "src/primitive/real/level_api.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Sweep limit of the drivers; the plan's block counts use the same one.
template <class T>
inline constexpr int64_t kLimit = sizeof(T) == 8 && !PELX_FAMILY_AVX512 ? 500 : 2000;

// The first pass of the deepest level, chosen by its radix.
template <class T>
void first_pass(const PrimDftSpecT<T>* spec, const T* src, T* out, int32_t groups, T* scratch) {
  const int32_t w = spec->deepest_stage;
  const PrimMrStageT<T>& st = spec->stages[w];
  const int32_t f = st.sub_length, l = st.stride, r = st.radix;
  const int32_t* perm = spec->perm;
  switch (f) {
    case 3:
      return mrx_real_first_pass_r3_fwd(src, l, out, r, groups, perm);
    case 5:
      return mrx_real_first_pass_r5_fwd(src, l, out, r, groups, perm);
    case 7:
      return mrx_real_first_pass_r7_fwd(src, l, out, r, groups, perm);
    case 11:
      return mrx_real_first_pass_r11_fwd(src, l, out, r, groups, perm);
    case 13:
      return mrx_real_first_pass_r13_fwd(src, l, out, r, groups, perm);
    default:
      return mrx_real_first_pass_generic_fwd(src, l, out, r, groups, perm, f, spec->stages[w + 1].trig_table,
                                             scratch);
  }
}

template <class T>
void last_pass(const PrimDftSpecT<T>* spec, const T* in, T* out, int32_t groups, T* scratch) {
  const int32_t w = spec->deepest_stage;
  const PrimMrStageT<T>& st = spec->stages[w];
  const int32_t f = st.sub_length, l = st.stride, r = st.radix;
  const int32_t* perm = spec->perm;
  switch (f) {
    case 3:
      return mrx_real_last_pass_r3_bwd(in, l, out, r, groups, perm);
    case 5:
      return mrx_real_last_pass_r5_bwd(in, l, out, r, groups, perm);
    case 7:
      return mrx_real_last_pass_r7_bwd(in, l, out, r, groups, perm);
    case 11:
      return mrx_real_last_pass_r11_bwd(in, l, out, r, groups, perm);
    case 13:
      return mrx_real_last_pass_r13_bwd(in, l, out, r, groups, perm);
    default:
      return mrx_real_last_pass_generic_bwd(in, l, out, r, groups, perm, f, spec->stages[w + 1].trig_table,
                                            scratch);
  }
}

// The twiddle pass of level m over `blocks` blocks, chosen by its radix.
template <class T>
void twiddle_fwd(const PrimDftSpecT<T>* spec, int32_t m, const T* in, T* out, int32_t blocks, T* scratch) {
  const PrimMrStageT<T>& st = spec->stages[m];
  const int32_t k = st.sub_length;
  switch (st.radix) {
    case 3:
      return mrx_real_twiddle_pass_r3_fwd(in, out, k, blocks, st.twiddles);
    case 5:
      return mrx_real_twiddle_pass_r5_fwd(in, out, k, blocks, st.twiddles);
    case 7:
      return mrx_real_twiddle_pass_r7_fwd(in, out, k, blocks, st.twiddles);
    case 11:
      return mrx_real_twiddle_pass_r11_fwd(in, out, k, blocks, st.twiddles);
    case 13:
      return mrx_real_twiddle_pass_r13_fwd(in, out, k, blocks, st.twiddles);
    default: {
      const int64_t size = int64_t{st.radix} * k;
      for (int64_t b = 0; b < blocks; ++b) {
        mrx_real_twiddle_pass_generic_fwd(in + b * size, out + b * size, st.radix, k, st.trig_table,
                                          st.twiddles, scratch);
      }
    }
  }
}

template <class T>
void twiddle_bwd(const PrimDftSpecT<T>* spec, int32_t m, const T* in, T* out, int32_t blocks, T* scratch) {
  const PrimMrStageT<T>& st = spec->stages[m];
  const int32_t k = st.sub_length;
  switch (st.radix) {
    case 3:
      return mrx_real_twiddle_pass_r3_bwd(in, out, k, blocks, st.twiddles);
    case 5:
      return mrx_real_twiddle_pass_r5_bwd(in, out, k, blocks, st.twiddles);
    case 7:
      return mrx_real_twiddle_pass_r7_bwd(in, out, k, blocks, st.twiddles);
    case 11:
      return mrx_real_twiddle_pass_r11_bwd(in, out, k, blocks, st.twiddles);
    case 13:
      return mrx_real_twiddle_pass_r13_bwd(in, out, k, blocks, st.twiddles);
    default: {
      const int64_t size = int64_t{st.radix} * k;
      for (int64_t b = 0; b < blocks; ++b) {
        mrx_real_twiddle_pass_generic_bwd(in + b * size, out + b * size, st.radix, k, st.trig_table,
                                          st.twiddles, scratch);
      }
    }
  }
}

// Forward sweep over levels w..d (B_d = 1): the first pass writes a, the
// twiddle passes alternate between c and a, the one of level d writes out.
template <class T>
void sweep_fwd(const PrimDftSpecT<T>* spec, int32_t d, const T* src, T* a, T* c, T* out, T* scratch) {
  const int32_t w = spec->deepest_stage;
  first_pass(spec, src, a, spec->stages[w].count, scratch);
  for (int32_t m = w; m >= d; --m) {
    T* to = m == d ? out : c;
    twiddle_fwd(spec, m, a, to, spec->stages[m].count, scratch);
    c = a;
    a = to;
  }
}

// Backward sweep over levels d..w (B_d = 1): level d reads src and writes a,
// later levels alternate between c and a; the last pass reads the buffer
// the level-w pass wrote and writes out.
template <class T>
void sweep_bwd(const PrimDftSpecT<T>* spec, int32_t d, const T* src, T* a, T* c, T* out, T* scratch) {
  const int32_t w = spec->deepest_stage;
  const T* from = src;
  for (int32_t m = d; m <= w; ++m) {
    twiddle_bwd(spec, m, from, a, spec->stages[m].count, scratch);
    from = a;
    a = c;
    c = const_cast<T*>(from);
  }
  last_pass(spec, from, out, spec->stages[w].count, scratch);
}

template <class T>
void stage_fwd(const PrimDftSpecT<T>* spec, const T* src, T* out, int32_t d, T* area) {
  const int32_t w = spec->deepest_stage;
  const PrimMrStageT<T>& st = spec->stages[d];
  const int64_t size = int64_t{st.radix} * st.sub_length;
  T* const area2 = area + size;
  if (d == w) {
    first_pass(spec, src, area, 1, area2);
    twiddle_fwd(spec, d, area, out, 1, area2);
  } else if (size <= kLimit<T>) {
    if ((w - d) % 2 != 0) {
      sweep_fwd(spec, d, src, out, area, out, area2);
    } else {
      sweep_fwd(spec, d, src, area, out, out, area2);
    }
  } else {
    for (int32_t j = 0; j < st.radix; ++j) {
      stage_fwd(spec, src + int64_t{j} * st.stride, area + int64_t{j} * st.sub_length, d + 1, area2);
    }
    twiddle_fwd(spec, d, area, out, 1, area2);
  }
}

template <class T>
void stage_bwd(const PrimDftSpecT<T>* spec, T* src, T* dst, int32_t d, T* area) {
  const int32_t w = spec->deepest_stage;
  const PrimMrStageT<T>& st = spec->stages[d];
  const int64_t size = int64_t{st.radix} * st.sub_length;
  T* const area2 = area + size;
  if (size > kLimit<T> || d == w) {
    twiddle_bwd(spec, d, src, area, 1, area2);
    if (d == w) {
      last_pass(spec, area, dst, 1, area2);
    } else {
      for (int32_t j = 0; j < st.radix; ++j) {
        stage_bwd(spec, area + int64_t{j} * st.sub_length, dst + int64_t{j} * st.stride, d + 1, area2);
      }
    }
  } else {
    sweep_bwd(spec, d, src, area, src, dst, area2);
  }
}

template <class T>
void real_fwd(const PrimDftSpecT<T>* spec, const T* src, T* dst, void* work_bytes) {
  T* const work = static_cast<T*>(work_bytes);
  const int32_t w = spec->deepest_stage;
  const PrimMrStageT<T>& st = spec->stages[0];
  const int64_t n = int64_t{st.radix} * st.sub_length;
  if (n <= kLimit<T> && w != 0) {
    if (w % 2 == 0) {
      sweep_fwd(spec, 0, src, work, dst, dst, work + n);
    } else if (src == dst) {
      sweep_fwd(spec, 0, src, work + n, work, dst, work + 2 * n);
    } else {
      sweep_fwd(spec, 0, src, dst, work, dst, work + n);
    }
  } else if (w == 0) {
    first_pass(spec, src, work, 1, work + n);
    twiddle_fwd(spec, 0, work, dst, 1, work + n);
  } else {
    for (int32_t j = 0; j < st.radix; ++j) {
      stage_fwd(spec, src + j, work + int64_t{j} * st.sub_length, 1, work + n);
    }
    twiddle_fwd(spec, 0, work, dst, 1, work + n);
  }
}

template <class T>
void real_bwd(const PrimDftSpecT<T>* spec, const T* src, T* dst, void* work_bytes) {
  T* const work = static_cast<T*>(work_bytes);
  const int32_t w = spec->deepest_stage;
  const PrimMrStageT<T>& st = spec->stages[0];
  const int64_t n = int64_t{st.radix} * st.sub_length;
  if (n <= kLimit<T> && w != 0) {
    if (w % 2 == 0) {
      sweep_bwd(spec, 0, src, work, dst, dst, work + n);
    } else if (src == dst) {
      sweep_bwd(spec, 0, src, work + n, work, dst, work + 2 * n);
    } else {
      sweep_bwd(spec, 0, src, dst, work, dst, work + n);
    }
    return;
  }
  twiddle_bwd(spec, 0, src, work, 1, work + n);
  if (w == 0) {
    last_pass(spec, work, dst, 1, work + n);
  } else {
    for (int32_t j = 0; j < st.radix; ++j) {
      stage_bwd(spec, work + int64_t{j} * st.sub_length, dst + j, 1, work + n);
    }
  }
}

}  // namespace

void mrx_real_stage_fwd(const PrimDftSpec* spec, const double* src, double* out, int32_t d, double* scratch) {
  stage_fwd<double>(spec, src, out, d, scratch);
}
void mrx_real_stage_fwd(const PrimDftSpecS* spec, const float* src, float* out, int32_t d, float* scratch) {
  stage_fwd<float>(spec, src, out, d, scratch);
}
void mrx_real_stage_bwd(const PrimDftSpec* spec, double* src, double* dst, int32_t d, double* scratch) {
  stage_bwd<double>(spec, src, dst, d, scratch);
}
void mrx_real_stage_bwd(const PrimDftSpecS* spec, float* src, float* dst, int32_t d, float* scratch) {
  stage_bwd<float>(spec, src, dst, d, scratch);
}

void mrx_real_fwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work) {
  real_fwd<double>(spec, in, out, work);
}
void mrx_real_bwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work) {
  real_bwd<double>(spec, in, out, work);
}
void mrx_real_fwd_s(const PrimDftSpecS* spec, const float* in, float* out, void* work) {
  real_fwd<float>(spec, in, out, work);
}
void mrx_real_bwd_s(const PrimDftSpecS* spec, const float* in, float* out, void* work) {
  real_bwd<float>(spec, in, out, work);
}

// ---- route description ----

namespace {

constexpr bool own_real_kernel(int32_t radix) {
  return radix == 3 || radix == 5 || radix == 7 || radix == 11 || radix == 13;
}

// The forward order: the first pass of the deepest level, then the twiddle
// passes from there up to level 0 (backward runs them the other way round
// and ends with the last pass of the first-pass radix).
template <class T>
void describe(const PrimDftSpecT<T>* spec, RouteText* text) {
  const int32_t w = spec->deepest_stage;
  const PrimMrStageT<T>* st = spec->stages;
  const int64_t n = int64_t{st[0].radix} * st[0].sub_length;
  text->line("real odd-length engine mrx_real_fwd_%c: %lld points", sizeof(T) == 8 ? 'd' : 's',
             static_cast<long long>(n));
  text->enter();
  if (n <= kLimit<T> && w != 0) {
    text->line("run: one sweep (%lld <= sweep limit %lld)", static_cast<long long>(n),
               static_cast<long long>(kLimit<T>));
  } else if (w == 0) {
    text->line("run: first pass and one twiddle pass");
  } else {
    text->line("run: depth first (%lld > sweep limit %lld)", static_cast<long long>(n),
               static_cast<long long>(kLimit<T>));
  }
  const int32_t f = st[w].sub_length;
  if (own_real_kernel(f)) {
    text->line("first pass: radix %d, mrx_real_first_pass_r%d_fwd", f, f);
  } else {
    text->line("first pass: radix %d, mrx_real_first_pass_generic_fwd", f);
  }
  for (int32_t m = w; m >= 0; --m) {
    const int32_t r = st[m].radix;
    if (own_real_kernel(r)) {
      text->line("level %d: radix %d, legs %d, mrx_real_twiddle_pass_r%d_fwd", m, r, st[m].sub_length, r);
    } else {
      text->line("level %d: radix %d, legs %d, mrx_real_twiddle_pass_generic_fwd", m, r, st[m].sub_length);
    }
  }
  text->leave();
}

}  // namespace

void mrx_real_describe(const PrimDftSpec* spec, RouteText* text) { describe<double>(spec, text); }
void mrx_real_describe(const PrimDftSpecS* spec, RouteText* text) { describe<float>(spec, text); }

}  // namespace pelx::PELX_LEVEL_NS
