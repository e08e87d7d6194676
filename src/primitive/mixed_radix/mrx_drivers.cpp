// The mixed-radix drivers (one copy per level): the unscaled complex DFT of a
// planned length, decimation in time, for interleaved and for split data.
// A first pass gathers the inputs through the plan's group offsets, then one
// twiddle pass per stage runs from the deepest stage up to stage 0, whose
// pass writes the result. Transforms of at most the iterative threshold run
// as one iterative sequence; larger ones recurse depth first, one
// sub-transform at a time, until a sub-transform fits.
#include "src/primitive/mixed_radix/mrx_drivers.h"

#include <stdint.h>

#include "src/primitive/mixed_radix/level_api.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"
#include "src/primitive/prim_spec.h"
#include "src/service/route_text.h"
#include "src/service/stdio.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The forward or backward kernel of a kernel pair K (mrx_kernels.h).
template <bool Fwd, class K>
constexpr auto pick() {
  return Fwd ? &K::fwd : &K::bwd;
}

// The dedicated kernels of each radix, null where the generic kernel runs.
template <class T, bool Fwd>
MrxFirstPassFnT<T> own_first(int32_t r) {
  switch (r) {
#if PELX_FAMILY_AVX512
    case 9:
      return pick<Fwd, MrxFirstPass<T, 9>>();
    case 12:
      return pick<Fwd, MrxFirstPass<T, 12>>();
    case 14:
      return pick<Fwd, MrxFirstPass<T, 14>>();
#else
    case 2:
      return pick<Fwd, MrxFirstPass<T, 2>>();
    case 4:
      return pick<Fwd, MrxFirstPass<T, 4>>();
#endif
    case 3:
      return pick<Fwd, MrxFirstPass<T, 3>>();
    case 5:
      return pick<Fwd, MrxFirstPass<T, 5>>();
    case 6:
      return pick<Fwd, MrxFirstPass<T, 6>>();
    case 7:
      return pick<Fwd, MrxFirstPass<T, 7>>();
    case 8:
      return pick<Fwd, MrxFirstPass<T, 8>>();
    case 11:
      return pick<Fwd, MrxFirstPass<T, 11>>();
    case 13:
      return pick<Fwd, MrxFirstPass<T, 13>>();
    case 16:
      return pick<Fwd, MrxFirstPass<T, 16>>();
    default:
      return nullptr;
  }
}

template <class T, bool Fwd>
MrxSplitFirstPassFnT<T> own_split_first(int32_t r) {
  switch (r) {
#if !PELX_FAMILY_AVX512
    case 2:
      return pick<Fwd, MrxSplitFirstPass<T, 2>>();
    case 4:
      return pick<Fwd, MrxSplitFirstPass<T, 4>>();
    case 6:
      return pick<Fwd, MrxSplitFirstPass<T, 6>>();
    case 8:
      return pick<Fwd, MrxSplitFirstPass<T, 8>>();
    case 16:
      return pick<Fwd, MrxSplitFirstPass<T, 16>>();
#endif
    case 3:
      return pick<Fwd, MrxSplitFirstPass<T, 3>>();
    case 5:
      return pick<Fwd, MrxSplitFirstPass<T, 5>>();
    case 7:
      return pick<Fwd, MrxSplitFirstPass<T, 7>>();
    case 11:
      return pick<Fwd, MrxSplitFirstPass<T, 11>>();
    case 13:
      return pick<Fwd, MrxSplitFirstPass<T, 13>>();
    default:
      return nullptr;
  }
}

// The split drivers keep the generic pass for the radices whose dedicated
// twiddle kernels only the AVX-512 complex drivers call.
template <class T, bool Fwd>
MrxTwiddlePassFnT<T> own_twiddle(int32_t r, bool split_driver) {
  switch (r) {
    case 2:
      return pick<Fwd, MrxTwiddlePass<T, 2>>();
    case 3:
      return pick<Fwd, MrxTwiddlePass<T, 3>>();
    case 4:
      return pick<Fwd, MrxTwiddlePass<T, 4>>();
    case 5:
      return pick<Fwd, MrxTwiddlePass<T, 5>>();
    case 7:
      return pick<Fwd, MrxTwiddlePass<T, 7>>();
    case 11:
      return pick<Fwd, MrxTwiddlePass<T, 11>>();
    case 13:
      return pick<Fwd, MrxTwiddlePass<T, 13>>();
    default:
      break;
  }
#if PELX_FAMILY_AVX512
  if (!split_driver) {
    switch (r) {
      case 6:
        return pick<Fwd, MrxTwiddlePass<T, 6>>();
      case 8:
        return pick<Fwd, MrxTwiddlePass<T, 8>>();
      case 9:
        return pick<Fwd, MrxTwiddlePass<T, 9>>();
      case 10:
        return pick<Fwd, MrxTwiddlePass<T, 10>>();
      case 12:
        return pick<Fwd, MrxTwiddlePass<T, 12>>();
      case 14:
        return pick<Fwd, MrxTwiddlePass<T, 14>>();
      case 15:
        return pick<Fwd, MrxTwiddlePass<T, 15>>();
      case 16:
        return pick<Fwd, MrxTwiddlePass<T, 16>>();
      default:
        break;
    }
  }
#else
  (void)split_driver;
#endif
  return nullptr;
}

template <class T, bool Fwd>
MrxSplitLastPassFnT<T> own_split_last(int32_t r) {
  switch (r) {
    case 2:
      return pick<Fwd, MrxSplitLastPass<T, 2>>();
    case 3:
      return pick<Fwd, MrxSplitLastPass<T, 3>>();
    case 4:
      return pick<Fwd, MrxSplitLastPass<T, 4>>();
    case 5:
      return pick<Fwd, MrxSplitLastPass<T, 5>>();
    case 7:
      return pick<Fwd, MrxSplitLastPass<T, 7>>();
    case 11:
      return pick<Fwd, MrxSplitLastPass<T, 11>>();
    case 13:
      return pick<Fwd, MrxSplitLastPass<T, 13>>();
    default:
      return nullptr;
  }
}

// Input of a (sub-)transform: interleaved (re points at the data, im unused)
// or split arrays; offsets count elements.
template <class T>
struct Input {
  const T* re;
  const T* im;
};

// Output of stage 0's pass.
template <class T>
struct Output {
  T* re;  // interleaved: the data
  T* im;  // split only
};

template <class T, bool Fwd, bool Split>
class Driver {
  using Spec = typename PrimPrecRecords<T>::Dft;
  using In = Input<T>;
  using Out = Output<T>;
  static constexpr int64_t kLimit = MrxPrec<T>::kIterativeLimit;

 public:
  Driver(const Spec* spec, T* scratch)
      : spec_(spec), st_(spec->stages), d_(spec->deepest_stage), scratch_(scratch) {}

  void exec(In in, Out out, T* w) const {
    const int64_t n = int64_t{st_[0].radix} * st_[0].sub_length;
    if (d_ != 0 && n <= kLimit) {
      iterative(in, w, 0, &out);
      return;
    }
    if (d_ != 0) {
      for (int64_t q = 0; q < st_[0].radix; ++q) {
        stage_fn(1, shift(in, q * st_[0].stride), w + 2 * q * st_[0].sub_length);
      }
    } else {
      first(in, w, 1);
    }
    last(w, out);
  }

  // The sub-transform rooted at depth k (1 <= k <= D) of the input at src,
  // into its m[k-1] places of the work array at dst.
  void stage(int32_t k, In src, T* dst) const {
    const PrimMrStageT<T>& s = st_[k];
    if (int64_t{s.radix} * s.sub_length > kLimit || k == d_) {
      if (k == d_) {
        first(src, dst, 1);
      } else {
        for (int64_t q = 0; q < s.radix; ++q) {
          stage_fn(k + 1, shift(src, q * s.stride), dst + 2 * q * s.sub_length);
        }
      }
      twiddle(k, dst, 1);
    } else {
      iterative(src, dst, k, nullptr);
    }
  }

 private:
  static In shift(In x, int64_t e) { return Split ? In{x.re + e, x.im + e} : In{x.re + 2 * e, nullptr}; }

  // The first pass of the plan's first-pass radix m[D] into dst, `groups`
  // groups of R[D] butterflies through the group offsets.
  void first(In src, T* dst, int32_t groups) const {
    const PrimMrStageT<T>& s = st_[d_];
    const int32_t r = s.sub_length, l = s.radix;
    const int32_t* perm = spec_->perm;
    const void* trig = st_[d_ + 1].trig_table;
    if constexpr (Split) {
      if (MrxSplitFirstPassFnT<T> k = own_split_first<T, Fwd>(r)) {
        k(src.re, src.im, s.stride, dst, l, groups, perm);
        return;
      }
      for (int64_t g = 0; g < groups; ++g) {
        pick<Fwd, MrxGenericSplitFirstPass<T>>()(src.re + perm[g], src.im + perm[g], s.stride,
                                                 dst + 2 * g * l * r, r, l, trig, scratch_);
      }
    } else {
      if (MrxFirstPassFnT<T> k = own_first<T, Fwd>(r)) {
        k(src.re, s.stride, dst, l, groups, perm);
        return;
      }
      for (int64_t g = 0; g < groups; ++g) {
        pick<Fwd, MrxGenericFirstPass<T>>()(src.re + 2 * int64_t{perm[g]}, s.stride, dst + 2 * g * l * r, r,
                                            l, trig, scratch_);
      }
    }
  }

  // Stage i's twiddle pass in place over `count` blocks at dst.
  void twiddle(int32_t i, T* dst, int32_t count) const {
    const PrimMrStageT<T>& s = st_[i];
    if (MrxTwiddlePassFnT<T> k = own_twiddle<T, Fwd>(s.radix, Split)) {
      k(dst, dst, s.sub_length, count, s.twiddles);
      return;
    }
    for (int64_t b = 0; b < count; ++b) {
      T* block = dst + 2 * b * s.radix * s.sub_length;
      pick<Fwd, MrxGenericTwiddlePass<T>>()(block, block, s.radix, s.sub_length, s.trig_table, s.twiddles,
                                            scratch_);
    }
  }

  // Stage 0's pass from the work array to the output.
  void last(const T* w, Out out) const {
    const PrimMrStageT<T>& s = st_[0];
    if constexpr (Split) {
      if (MrxSplitLastPassFnT<T> k = own_split_last<T, Fwd>(s.radix)) {
        k(w, out.re, out.im, s.sub_length, s.twiddles);
      } else {
        pick<Fwd, MrxGenericSplitLastPass<T>>()(w, out.re, out.im, s.radix, s.sub_length, s.trig_table,
                                                s.twiddles, scratch_);
      }
    } else {
      const int64_t n = int64_t{s.radix} * s.sub_length;
      // The work array is blocked exactly when the last pass's legs are
      // (which for the plans built here is when n is a multiple of the
      // block width).
      const bool convert = mrx_layout_width<T>(s.sub_length) > 1;
      if (MrxTwiddlePassFnT<T> k = own_twiddle<T, Fwd>(s.radix, false)) {
        // Count 0 makes the kernel write its one block interleaved.
        k(w, out.re, s.sub_length, convert ? 0 : 1, s.twiddles);
        return;
      }
      pick<Fwd, MrxGenericTwiddlePass<T>>()(w, out.re, s.radix, s.sub_length, s.trig_table, s.twiddles,
                                            scratch_);
      if (convert) {
        if constexpr (sizeof(T) == 4) {
#if !PELX_FAMILY_AVX512
          mrx_interleave_quads_s(out.re, static_cast<int32_t>(n));
#endif
        } else {
          to_interleaved(out.re, n / 2);
        }
      }
    }
  }

  // PairSplitBlock order to interleaved order in place: the second and the
  // third double of each 32-byte block change places, eight blocks a step.
  static void to_interleaved(double* data, int64_t blocks) {
    int64_t b = 0;
    for (; b + 8 <= blocks; b += 8) {
      for (int64_t u = 0; u < 8; ++u) swap_middle(data + 4 * (b + u));
    }
    for (; b < blocks; ++b) swap_middle(data + 4 * b);
  }
  static void swap_middle(double* block) {
    const double t = block[1];
    block[1] = block[2];
    block[2] = t;
  }

  // The iterative sequence over stages D down to k, working in dst; with
  // `out`, stage 0's pass writes there.
  void iterative(In src, T* dst, int32_t k, const Out* out) const {
    first(src, dst, st_[d_].count);
    for (int32_t i = d_; i >= k; --i) {
      if (out != nullptr && i == 0) {
        last(dst, *out);
      } else {
        twiddle(i, dst, st_[i].count);
      }
    }
  }

  // One child sub-transform, through the level's named stage function.
  void stage_fn(int32_t k, In src, T* dst) const;

  const Spec* spec_;
  const PrimMrStageT<T>* st_;
  int32_t d_;
  T* scratch_;
};

// The first 64-byte boundary at or after p.
template <class T>
T* align64(T* p) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<T*>((a + 63) & ~uintptr_t{63});
}

// In place the work array takes the buffer's first 16 N bytes and the scratch
// follows; out of place the output is the work array and the scratch starts
// the buffer.
template <class T, bool Fwd>
void exec_c(const typename PrimPrecRecords<T>::Dft* spec, const T* in, T* out, void* work) {
  const int64_t n = int64_t{spec->stages[0].radix} * spec->stages[0].sub_length;
  T* w = in == out ? static_cast<T*>(work) : out;
  T* scratch = in == out ? align64(static_cast<T*>(work) + 2 * n) : static_cast<T*>(work);
  Driver<T, Fwd, false>(spec, scratch).exec(Input<T>{in, nullptr}, Output<T>{out, nullptr}, w);
}

// The work array is always the buffer's first 16 N bytes.
template <class T, bool Fwd>
void exec_split(const typename PrimPrecRecords<T>::Dft* spec, const T* in_re, const T* in_im, T* out_re,
                T* out_im, void* work) {
  const int64_t n = int64_t{spec->stages[0].radix} * spec->stages[0].sub_length;
  T* w = static_cast<T*>(work);
  Driver<T, Fwd, true>(spec, align64(w + 2 * n)).exec(Input<T>{in_re, in_im}, Output<T>{out_re, out_im}, w);
}

}  // namespace

// The recursive stage functions: the sub-transform at depth k into out, in
// the work-array order, with the generic kernels' scratch.
void prim_mr_stage_c_fwd(const PrimDftSpec* spec, const double* in, double* out, int32_t k, double* scratch) {
  Driver<double, true, false>(spec, scratch).stage(k, Input<double>{in, nullptr}, out);
}
void prim_mr_stage_c_bwd(const PrimDftSpec* spec, const double* in, double* out, int32_t k, double* scratch) {
  Driver<double, false, false>(spec, scratch).stage(k, Input<double>{in, nullptr}, out);
}
void prim_mr_stage_split_fwd(const PrimDftSpec* spec, const double* re_in, const double* im_in, double* out,
                             int32_t k, double* scratch) {
  Driver<double, true, true>(spec, scratch).stage(k, Input<double>{re_in, im_in}, out);
}
void prim_mr_stage_split_bwd(const PrimDftSpec* spec, const double* re_in, const double* im_in, double* out,
                             int32_t k, double* scratch) {
  Driver<double, false, true>(spec, scratch).stage(k, Input<double>{re_in, im_in}, out);
}
void prim_mr_stage_c_fwd(const PrimDftSpecS* spec, const float* in, float* out, int32_t k, float* scratch) {
  Driver<float, true, false>(spec, scratch).stage(k, Input<float>{in, nullptr}, out);
}
void prim_mr_stage_c_bwd(const PrimDftSpecS* spec, const float* in, float* out, int32_t k, float* scratch) {
  Driver<float, false, false>(spec, scratch).stage(k, Input<float>{in, nullptr}, out);
}
void prim_mr_stage_split_fwd(const PrimDftSpecS* spec, const float* re_in, const float* im_in, float* out,
                             int32_t k, float* scratch) {
  Driver<float, true, true>(spec, scratch).stage(k, Input<float>{re_in, im_in}, out);
}
void prim_mr_stage_split_bwd(const PrimDftSpecS* spec, const float* re_in, const float* im_in, float* out,
                             int32_t k, float* scratch) {
  Driver<float, false, true>(spec, scratch).stage(k, Input<float>{re_in, im_in}, out);
}

namespace {

template <class T, bool Fwd, bool Split>
void Driver<T, Fwd, Split>::stage_fn(int32_t k, In src, T* dst) const {
  if constexpr (Split) {
    if constexpr (Fwd) {
      prim_mr_stage_split_fwd(spec_, src.re, src.im, dst, k, scratch_);
    } else {
      prim_mr_stage_split_bwd(spec_, src.re, src.im, dst, k, scratch_);
    }
  } else {
    if constexpr (Fwd) {
      prim_mr_stage_c_fwd(spec_, src.re, dst, k, scratch_);
    } else {
      prim_mr_stage_c_bwd(spec_, src.re, dst, k, scratch_);
    }
  }
}

}  // namespace

void prim_mr_exec_c_fwd(const PrimDftSpec* spec, const double* in, double* out, void* work) {
  exec_c<double, true>(spec, in, out, work);
}
void prim_mr_exec_c_bwd(const PrimDftSpec* spec, const double* in, double* out, void* work) {
  exec_c<double, false>(spec, in, out, work);
}
void prim_mr_exec_split_fwd(const PrimDftSpec* spec, const double* in_re, const double* in_im, double* out_re,
                            double* out_im, void* work) {
  exec_split<double, true>(spec, in_re, in_im, out_re, out_im, work);
}
void prim_mr_exec_split_bwd(const PrimDftSpec* spec, const double* in_re, const double* in_im, double* out_re,
                            double* out_im, void* work) {
  exec_split<double, false>(spec, in_re, in_im, out_re, out_im, work);
}
void prim_mr_exec_c_fwd(const PrimDftSpecS* spec, const float* in, float* out, void* work) {
  exec_c<float, true>(spec, in, out, work);
}
void prim_mr_exec_c_bwd(const PrimDftSpecS* spec, const float* in, float* out, void* work) {
  exec_c<float, false>(spec, in, out, work);
}
void prim_mr_exec_split_fwd(const PrimDftSpecS* spec, const float* in_re, const float* in_im, float* out_re,
                            float* out_im, void* work) {
  exec_split<float, true>(spec, in_re, in_im, out_re, out_im, work);
}
void prim_mr_exec_split_bwd(const PrimDftSpecS* spec, const float* in_re, const float* in_im, float* out_re,
                            float* out_im, void* work) {
  exec_split<float, false>(spec, in_re, in_im, out_re, out_im, work);
}

// ---- route description ----

namespace {

// The plan as the drivers run it: the first pass, then the twiddle passes
// from the deepest stage up to stage 0, each with the kernel the driver
// picks for it (a dedicated one, else the generic kernel).
template <class T>
void describe(const PrimDftSpecT<T>* spec, RouteText* text) {
  const bool split = spec->kind == PRIM_KIND_DFT_SPLIT_D || spec->kind == PRIM_KIND_DFT_SPLIT_S;
  const PrimMrStageT<T>* st = spec->stages;
  const int32_t d = spec->deepest_stage;
  const int64_t n = int64_t{st[0].radix} * st[0].sub_length;
  constexpr int64_t kLimit = MrxPrec<T>::kIterativeLimit;
  char order[96] = {};
  int32_t used = svc_snprintf(order, sizeof order, "%d |", st[d].sub_length);
  for (int32_t i = d; i >= 0 && used > 0 && used < static_cast<int32_t>(sizeof order); --i)
    used += svc_snprintf(order + used, static_cast<int32_t>(sizeof order) - used, " %d", st[i].radix);
  text->line("mixed radix %s: %lld points, radices in run order {%s}",
             split ? "prim_mr_exec_split_fwd" : "prim_mr_exec_c_fwd", static_cast<long long>(n), order);
  text->enter();
  if (d == 0) {
    text->line("run: first pass and last pass");
  } else if (n <= kLimit) {
    text->line("run: one iterative sequence (%lld <= iterative limit %lld)", static_cast<long long>(n),
               static_cast<long long>(kLimit));
  } else {
    text->line("run: depth first (%lld > iterative limit %lld)", static_cast<long long>(n),
               static_cast<long long>(kLimit));
  }
  const int32_t first = st[d].sub_length;
  const bool own_first_kernel =
      split ? own_split_first<T, true>(first) != nullptr : own_first<T, true>(first) != nullptr;
  text->line("first pass: radix %d, %s%s", first,
             own_first_kernel ? (split ? "MrxSplitFirstPass" : "MrxFirstPass")
                              : (split ? "MrxGenericSplitFirstPass" : "MrxGenericFirstPass"),
             own_first_kernel ? "" : " (generic)");
  for (int32_t i = d; i >= 0; --i) {
    const int32_t r = st[i].radix;
    const char* kernel;
    bool own;
    if (i == 0 && split) {
      own = own_split_last<T, true>(r) != nullptr;
      kernel = own ? "MrxSplitLastPass" : "MrxGenericSplitLastPass";
    } else {
      own = own_twiddle<T, true>(r, split) != nullptr;
      kernel = own ? "MrxTwiddlePass" : "MrxGenericTwiddlePass";
    }
    text->line("stage %d: radix %d, legs %d, %s%s%s", i, r, st[i].sub_length, kernel, own ? "" : " (generic)",
               i == 0 ? ", writes the output" : "");
  }
  text->leave();
}

}  // namespace

void prim_mr_describe(const PrimDftSpec* spec, RouteText* text) { describe<double>(spec, text); }
void prim_mr_describe(const PrimDftSpecS* spec, RouteText* text) { describe<float>(spec, text); }

}  // namespace pelx::PELX_LEVEL_NS
