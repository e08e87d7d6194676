// Power-of-two specs of both precisions (one copy per level): the complex,
// split and real kinds with their initialisers, size queries, executes and
// releases, written once as templates on the element type T. Each execute
// picks, by order and by this level's cut-offs for the precision, a codelet,
// the in-cache kernel, the order-17 path (single precision, some levels) or
// the out-of-cache engine; a real spec of order k runs a complex transform
// of order k-1 plus a recombination pass. The record and every lasting
// table share one allocation.
#include "src/primitive/pow2/pow2_spec.h"

#include <math.h>
#include <stdint.h>

#include "src/primitive/pow2/pow2_kernels.h"
#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"
#include "src/primitive/prim_vector.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The order cut-offs of a level and precision (inclusive upper ends).
struct Pow2Cuts {
  int32_t codelet;       // complex and split: codelets up to here
  int32_t incache;       // complex and split: in-cache kernel up to here
  int32_t limit;         // highest complex and split order
  int32_t real_codelet;  // real: real codelets up to here
  int32_t real_limit;    // highest real order
  bool path17;           // complex order 17 (and real half order 17) on the two-pass path
};
constexpr Pow2Cuts kCutsD = PELX_FAMILY_SSE   ? Pow2Cuts{5, 16, 27, 5, 28, false}
                            : PELX_FAMILY_AVX ? Pow2Cuts{6, 17, 27, 4, 28, false}
                                              : Pow2Cuts{6, 16, 26, 4, 26, false};
static_assert(kCutsD.codelet + 1 == kPow2CodeletCountD, "codelet table covers the codelet orders");
static_assert(kCutsD.limit == kPrimP2OrderLimitD && kCutsD.real_limit == kPrimP2OrderLimitRD,
              "the DFT front and the power-of-two specs share the order limits");
// Single precision: SSE2 and SSSE3 take order 17 on the bit-reversal plus
// column-kernel path, SSE4.2 keeps it in the in-cache kernel, AVX and AVX2
// run in-cache up to 18, the AVX-512 levels take order 17 on the
// bit-reversal plus first-pass path.
constexpr Pow2Cuts kCutsS = PELX_LEVEL_IS_SSE42 ? Pow2Cuts{5, 17, 28, 4, 29, false}
                            : PELX_FAMILY_SSE   ? Pow2Cuts{5, 16, 28, 4, 29, true}
                            : PELX_FAMILY_AVX   ? Pow2Cuts{6, 18, 28, 4, 29, false}
                                                : Pow2Cuts{7, 16, 27, 5, 27, true};
static_assert(kCutsS.codelet + 1 == kPow2CodeletCountS, "codelet table covers the codelet orders");

int64_t round64(int64_t bytes) { return (bytes + 63) / 64 * 64; }

template <class P>
P* align64(void* p) {
  return reinterpret_cast<P*>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t{63});
}

// What the precisions differ in: kinds, cut-offs, codelet table, table sizes
// and the order-17 path. The engines are overloads on T.
template <class T>
struct Prec;

template <>
struct Prec<double> {
  using Spec = Pow2Spec;
  static constexpr Pow2Cuts kCuts = kCutsD;
  static constexpr int32_t kKindC = PRIM_KIND_P2_C_D, kKindSplit = PRIM_KIND_P2_SPLIT_D,
                           kKindR = PRIM_KIND_P2_R_D;
  static const Pow2CodeletTableD& codelets() { return pow2_codelets_d; }
  // Bytes: record area, in-cache tables of order c, one real table of real
  // order k, the temporary sine table of n points.
  static int64_t block_extra() { return 64 + (int64_t{sizeof(Pow2Spec)} + 63) / 64 * 64; }
  static int64_t incache_bytes(int64_t nc) { return round64(4 * (nc / 4 + 1)) + round64(16 * nc + 16); }
  static int64_t real_table_bytes(int32_t k) {
    const int64_t n = int64_t{1} << k;
    return round64(k >= kPow2RealTwoPartOrderD ? 16 * ((int64_t{1} << (k - 11)) + 512) : 16 * (n / 4));
  }
  static int64_t sine_bytes(int64_t n) { return 64 + round64(8 * (n / 4 + 1)); }
  static int64_t incache_work(int64_t nc) { return round64(16 * nc); }
  static double scale_of(int32_t flag, int64_t n) {
    return flag == POW2_INIT_SCALE_SQRT ? 1.0 / sqrt(static_cast<double>(n)) : 1.0 / static_cast<double>(n);
  }
  // No order-17 path in double precision.
  static void path17(const double*, double*, int64_t, const Spec*, void*, bool) {}
  static void path17_split(const double*, const double*, double*, double*, int64_t, const Spec*, void*,
                           bool) {}
};

template <>
struct Prec<float> {
  using Spec = Pow2SpecS;
  static constexpr Pow2Cuts kCuts = kCutsS;
  static constexpr int32_t kKindC = PRIM_KIND_P2_C_S, kKindSplit = PRIM_KIND_P2_SPLIT_S,
                           kKindR = PRIM_KIND_P2_R_S;
  static const Pow2CodeletTableS& codelets() { return pow2_codelets_s; }
  // The record area is 256 bytes; B(n) = 4(n/4) + 67 and T(n) = 8n + 71,
  // each rounded down to 64, hold the bit-reversal and twiddle tables with
  // their alignment slack.
  static int64_t block_extra() { return 256; }
  static int64_t incache_bytes(int64_t nc) { return (4 * (nc / 4) + 67) / 64 * 64 + (8 * nc + 71) / 64 * 64; }
  static int64_t real_table_bytes(int32_t k) {
    const int64_t n = int64_t{1} << k;
    return round64(k >= kPow2RealTwoPartOrderS ? 8 * ((int64_t{1} << (k - 12)) + 1024) : 8 * (n / 4));
  }
  static int64_t sine_bytes(int64_t n) { return (4 * (n / 4) + 67) / 64 * 64 + 64; }
  static int64_t incache_work(int64_t nc) { return round64(8 * nc); }
  // 1/n as a float division; 1/sqrt(n) in double, rounded once.
  static float scale_of(int32_t flag, int64_t n) {
    return flag == POW2_INIT_SCALE_SQRT ? static_cast<float>(1.0 / sqrt(static_cast<double>(n)))
                                        : 1.0f / static_cast<float>(n);
  }

  // The order-17 path on n complex floats: bit reversal (in place when in
  // is out, else as a copy), then every butterfly stage in place, then the
  // scale of the direction.
  static void path17(const float* in, float* out, int64_t n, const Spec* spec, void* work, bool forward) {
    if (in == out) {
      pow2_bitrev_inplace_e8(out, n, spec->bitrev_table);
    } else {
      pow2_bitrev_copy_e8(in, out, n, spec->bitrev_table);
    }
#if !PELX_FAMILY_AVX512
    (forward ? pow2_large_column_fwd : pow2_large_column_bwd)(out, n, spec->incache_twiddles, work, 1);
#else
    (forward ? pow2_large_first_pass : pow2_large_first_pass_bwd)(out, n, spec->incache_twiddles, work);
#endif
    if ((forward ? spec->fwd_scaled : spec->bwd_scaled) != 0) prim_scale(spec->scale, out, 2 * n);
  }
  // Split: each array reversed by its own pointer comparison.
  static void path17_split(const float* in_re, const float* in_im, float* out_re, float* out_im, int64_t n,
                           const Spec* spec, void* work, bool forward) {
    if (in_re == out_re) {
      pow2_bitrev_inplace_e4(out_re, n, spec->bitrev_table);
    } else {
      pow2_bitrev_copy_e4(in_re, out_re, n, spec->bitrev_table);
    }
    if (in_im == out_im) {
      pow2_bitrev_inplace_e4(out_im, n, spec->bitrev_table);
    } else {
      pow2_bitrev_copy_e4(in_im, out_im, n, spec->bitrev_table);
    }
#if !PELX_FAMILY_AVX512
    (forward ? pow2_large_column_split_fwd : pow2_large_column_split_bwd)(out_re, out_im, n,
                                                                          spec->incache_twiddles, work);
#else
    (forward ? pow2_large_first_pass_split : pow2_large_first_pass_split_bwd)(out_re, out_im, n,
                                                                              spec->incache_twiddles, work);
#endif
    if ((forward ? spec->fwd_scaled : spec->bwd_scaled) != 0) {
      prim_scale(spec->scale, out_re, n);
      prim_scale(spec->scale, out_im, n);
    }
  }
};

template <class T>
constexpr int32_t kInCacheTop = Prec<T>::kCuts.path17 ? 17 : Prec<T>::kCuts.incache;

bool valid_flag(int32_t flag) {
  return flag == POW2_INIT_SCALE_FWD || flag == POW2_INIT_SCALE_BWD || flag == POW2_INIT_SCALE_SQRT ||
         flag == POW2_INIT_SCALE_NONE;
}

template <class T>
int32_t p2_init(typename Prec<T>::Spec** out, int32_t order, int32_t flag, int32_t hint, int32_t kind) {
  using P = Prec<T>;
  using Spec = typename P::Spec;
  constexpr Pow2Cuts cuts = P::kCuts;
  if (out == nullptr) return PRIM_STATUS_NULL;
  if (static_cast<uint32_t>(order) > 30) return PRIM_STATUS_BAD_ORDER;
  if (!valid_flag(flag)) return PRIM_STATUS_BAD_FLAG;
  const bool real = kind == P::kKindR;
  if (order > (real ? cuts.real_limit : cuts.limit)) return PRIM_STATUS_BAD_ORDER;
  const int64_t n = int64_t{1} << order;

  // Which tables: none; the real tables only; in-cache or out-of-cache
  // complex tables of order c (plus the real tables for the real kind).
  const int32_t c = real ? order - 1 : order;
  const bool no_tables = real ? order <= cuts.real_codelet : order <= cuts.codelet;
  const bool complex_tables = !no_tables && c > cuts.codelet;
  const bool large = complex_tables && c > kInCacheTop<T>;

  int64_t block_bytes = kPrimP2SmallBlock, temp_bytes = 0, large_scratch = 0;
  if (!no_tables) {
    int64_t tables = 0;
    if (large) {
      int64_t table = 0, work = 0;
      pow2_compute_large_sizes<T>(c, &table, &large_scratch, &work);
      // Negative counts: an order the level does not take out of cache.
      if (table < 0 || large_scratch < 0 || work < 0) return PRIM_STATUS_BAD_ORDER;
      tables += table;
    } else if (complex_tables) {
      tables += P::incache_bytes(int64_t{1} << c);
    }
    if (real) tables += 2 * P::real_table_bytes(order);
    block_bytes = P::block_extra() + tables;
    if (order > 10) temp_bytes = P::sine_bytes(n) + large_scratch;
  }
  unsigned char* block = static_cast<unsigned char*>(prim_malloc(block_bytes));
  if (block == nullptr) return PRIM_STATUS_NO_MEMORY;
  void* temp = nullptr;
  if (temp_bytes > 0) {
    temp = prim_malloc(temp_bytes);
    if (temp == nullptr) {
      prim_free(block);
      return PRIM_STATUS_NO_MEMORY;
    }
  }
  Spec* spec = align64<Spec>(block);
  prim_zero_bytes(spec, static_cast<int32_t>(sizeof(Spec)));
  spec->hint = hint;
  spec->order = order;
  spec->owns_block = 0;
  switch (flag) {
    case POW2_INIT_SCALE_SQRT:
      spec->fwd_scaled = spec->bwd_scaled = 1;
      spec->scale = P::scale_of(flag, n);
      break;
    case POW2_INIT_SCALE_FWD:
      spec->fwd_scaled = 1;
      spec->scale = P::scale_of(flag, n);
      break;
    case POW2_INIT_SCALE_BWD:
      spec->bwd_scaled = 1;
      spec->scale = P::scale_of(flag, n);
      break;
    default:
      break;
  }
  if (!no_tables) {
    const T* sine = pow2_sine_table<T>();
    int32_t sine_order = 10;
    void* scratch = nullptr;
    if (order > 10) {
      T* own = align64<T>(temp);
      scratch = pow2_build_sine_table(order, own);
      sine = own;
      sine_order = order;
    }
    unsigned char* p = reinterpret_cast<unsigned char*>(spec) + sizeof(Spec);
    if (complex_tables) {
      spec->bitrev_table = reinterpret_cast<int32_t*>(p);
      if (large) {
        p = static_cast<unsigned char*>(pow2_build_large_tables(spec, c, sine, sine_order, p, scratch));
      } else {
        // The AVX-512 order-17 path reads its permutation as swap pairs.
        const bool pairs = cuts.path17 && kPrimWideLevel && c == 17;
        spec->incache_twiddles =
            static_cast<T*>(pairs ? pow2_build_swap_pairs(c, p) : pow2_build_bitrev_table(c, p));
        p = static_cast<unsigned char*>(pow2_build_twiddles(c, sine, sine_order, spec->incache_twiddles));
        spec->work_size = static_cast<int32_t>(P::incache_work(int64_t{1} << c));
      }
    } else {
      p = align64<unsigned char>(p);
      spec->work_size = 0;
    }
    if (real) {
      spec->real_fwd_twiddles = reinterpret_cast<T*>(p);
      spec->real_bwd_twiddles =
          static_cast<T*>(pow2_build_real_twiddles_fwd(order, sine, sine_order, spec->real_fwd_twiddles));
      pow2_build_real_twiddles_bwd(order, sine, sine_order, spec->real_bwd_twiddles);
    }
  }
  prim_free(temp);
  // The size query answers work_size + 64 in 32 bits: a spec whose work
  // cannot be stated that way cannot be served.
  if (int64_t{spec->work_size} + 64 > INT32_MAX || spec->work_size < 0) {
    prim_free(block);
    return PRIM_STATUS_NO_MEMORY;
  }
  spec->kind = kind;
  spec->block = block;
  spec->owns_block = 1;
  *out = spec;
  return PRIM_STATUS_OK;
}

template <class Spec>
int32_t p2_get_size(const Spec* spec, int32_t* size, int32_t kind) {
  if (spec == nullptr || size == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != kind) return PRIM_STATUS_WRONG_KIND;
  *size = spec->work_size > 0 ? spec->work_size + 64 : 0;
  return PRIM_STATUS_OK;
}

template <class Spec>
int32_t p2_free(Spec* spec, int32_t kind) {
  if (spec == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != kind) return PRIM_STATUS_WRONG_KIND;
  spec->kind = 0;
  if (spec->owns_block == 1) prim_free(spec->block);
  return PRIM_STATUS_OK;
}

template <class T>
int32_t p2_exec_c(const T* in, T* out, const typename Prec<T>::Spec* spec, void* work, bool forward) {
  using P = Prec<T>;
  constexpr Pow2Cuts cuts = P::kCuts;
  if (spec == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != P::kKindC) return PRIM_STATUS_WRONG_KIND;
  if (in == nullptr || out == nullptr) return PRIM_STATUS_NULL;
  const int32_t k = spec->order;
  const int64_t n = int64_t{1} << k;
  const bool scaled = (forward ? spec->fwd_scaled : spec->bwd_scaled) != 0;
  const auto& cd = P::codelets();
  if (k <= cuts.codelet) {
    if (scaled) {
      (forward ? cd.c_fwd_scaled : cd.c_bwd_scaled)[k](in, out, spec->scale);
    } else {
      (forward ? cd.c_fwd : cd.c_bwd)[k](in, out);
    }
    return PRIM_STATUS_OK;
  }
  PrimWorkBuffer w(spec->work_size, work);
  if (w.failed()) return PRIM_STATUS_NO_MEMORY;
  if (k <= cuts.incache) {
    if (forward) {
      pow2_incache_fwd(in, out, n, spec->incache_twiddles, spec->bitrev_table, w.get());
    } else {
      pow2_incache_bwd(in, out, n, spec->incache_twiddles, spec->bitrev_table, w.get());
    }
    if (scaled) prim_scale(spec->scale, out, 2 * n);
  } else if (k <= kInCacheTop<T>) {
    P::path17(in, out, n, spec, w.get(), forward);
  } else {
    forward ? pow2_large_fwd(spec, in, out, k, w.get()) : pow2_large_bwd(spec, in, out, k, w.get());
  }
  return PRIM_STATUS_OK;
}

template <class T>
int32_t p2_exec_split(const T* in_re, const T* in_im, T* out_re, T* out_im,
                      const typename Prec<T>::Spec* spec, void* work, bool forward) {
  using P = Prec<T>;
  constexpr Pow2Cuts cuts = P::kCuts;
  if (spec == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != P::kKindSplit) return PRIM_STATUS_WRONG_KIND;
  if (in_re == nullptr || in_im == nullptr || out_re == nullptr || out_im == nullptr) return PRIM_STATUS_NULL;
  const int32_t k = spec->order;
  const int64_t n = int64_t{1} << k;
  const bool scaled = (forward ? spec->fwd_scaled : spec->bwd_scaled) != 0;
  const auto& cd = P::codelets();
  if (k <= cuts.codelet) {
    if (scaled) {
      (forward ? cd.split_fwd_scaled : cd.split_bwd_scaled)[k](in_re, in_im, out_re, out_im, spec->scale);
    } else {
      (forward ? cd.split_fwd : cd.split_bwd)[k](in_re, in_im, out_re, out_im);
    }
    return PRIM_STATUS_OK;
  }
  PrimWorkBuffer w(spec->work_size, work);
  if (w.failed()) return PRIM_STATUS_NO_MEMORY;
  if (k <= cuts.incache) {
    if (forward) {
      pow2_incache_split_fwd(in_re, in_im, out_re, out_im, n, spec->incache_twiddles, spec->bitrev_table,
                             w.get());
    } else {
      pow2_incache_split_bwd(in_re, in_im, out_re, out_im, n, spec->incache_twiddles, spec->bitrev_table,
                             w.get());
    }
    if (scaled) {
      prim_scale(spec->scale, out_re, n);
      prim_scale(spec->scale, out_im, n);
    }
  } else if (k <= kInCacheTop<T>) {
    P::path17_split(in_re, in_im, out_re, out_im, n, spec, w.get(), forward);
  } else {
    forward ? pow2_large_split_fwd(spec, in_re, in_im, out_re, out_im, k, w.get())
            : pow2_large_split_bwd(spec, in_re, in_im, out_re, out_im, k, w.get());
  }
  return PRIM_STATUS_OK;
}

template <class T>
int32_t p2r_check(const typename Prec<T>::Spec* spec, const T* in, const T* out) {
  if (spec == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != Prec<T>::kKindR) return PRIM_STATUS_WRONG_KIND;
  if (in == nullptr || out == nullptr) return PRIM_STATUS_NULL;
  return PRIM_STATUS_OK;
}

// The complex transform of the half length m = 2^(k-1) from in to out.
template <class T>
void half_transform(const typename Prec<T>::Spec* spec, const T* in, T* out, void* work, bool forward) {
  using P = Prec<T>;
  constexpr Pow2Cuts cuts = P::kCuts;
  const int32_t c = spec->order - 1;
  const int64_t m = int64_t{1} << c;
  const bool scaled = (forward ? spec->fwd_scaled : spec->bwd_scaled) != 0;
  const auto& cd = P::codelets();
  if (c <= cuts.codelet) {
    if (scaled) {
      (forward ? cd.c_fwd_scaled : cd.c_bwd_scaled)[c](in, out, spec->scale);
    } else {
      (forward ? cd.c_fwd : cd.c_bwd)[c](in, out);
    }
  } else if (c <= cuts.incache) {
    if (forward) {
      pow2_incache_fwd(in, out, m, spec->incache_twiddles, spec->bitrev_table, work);
    } else {
      pow2_incache_bwd(in, out, m, spec->incache_twiddles, spec->bitrev_table, work);
    }
    if (scaled) prim_scale(spec->scale, out, 2 * m);
  } else if (c <= kInCacheTop<T>) {
    P::path17(in, out, m, spec, work, forward);
  } else {
    forward ? pow2_large_fwd(spec, in, out, c, work) : pow2_large_bwd(spec, in, out, c, work);
  }
}

template <class T>
int32_t p2r_fwd(const T* in, T* out, const typename Prec<T>::Spec* spec, void* work) {
  using P = Prec<T>;
  const int32_t status = p2r_check<T>(spec, in, out);
  if (status != PRIM_STATUS_OK) return status;
  const int32_t k = spec->order;
  const int64_t n = int64_t{1} << k;
  if (k <= P::kCuts.real_codelet) {
    if (spec->fwd_scaled != 0) {
      P::codelets().r_fwd_scaled[k](in, out, spec->scale);
    } else {
      P::codelets().r_fwd[k](in, out);
    }
    return PRIM_STATUS_OK;
  }
  PrimWorkBuffer w(spec->work_size, work);
  if (w.failed()) return PRIM_STATUS_NO_MEMORY;
  half_transform<T>(spec, in, out, w.get(), true);
  const T a = out[0], b = out[1];
  out[0] = a + b;
  out[1] = a - b;
  pow2_real_post_fwd(out, n / 2, 1, spec->real_fwd_twiddles);
  return PRIM_STATUS_OK;
}

template <class T>
int32_t p2r_bwd(const T* in, T* out, const typename Prec<T>::Spec* spec, void* work, bool ccs) {
  using P = Prec<T>;
  const int32_t status = p2r_check<T>(spec, in, out);
  if (status != PRIM_STATUS_OK) return status;
  const int32_t k = spec->order;
  const int64_t n = int64_t{1} << k;
  const bool scaled = spec->bwd_scaled != 0;
  if (k <= P::kCuts.real_codelet) {
    const T* src = in;
    if (ccs) {  // PERM order on out first, front to back
      const T nyquist = in[n];
      out[0] = in[0];
      if (n > 1) out[1] = nyquist;
      for (int64_t i = 2; i < n; ++i) out[i] = in[i];
      src = out;
    }
    if (scaled) {
      P::codelets().r_bwd_scaled[k](src, out, spec->scale);
    } else {
      P::codelets().r_bwd[k](src, out);
    }
    return PRIM_STATUS_OK;
  }
  PrimWorkBuffer w(spec->work_size, work);
  if (w.failed()) return PRIM_STATUS_NO_MEMORY;
  const T r0 = in[0], rh = ccs ? in[n] : in[1];
  out[0] = r0 + rh;
  out[1] = r0 - rh;
  pow2_real_pre_bwd(in, out, n / 2, -1, spec->real_bwd_twiddles);
  half_transform<T>(spec, out, out, w.get(), false);
  return PRIM_STATUS_OK;
}

}  // namespace

int32_t prim_p2_init_c(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint) {
  return p2_init<double>(out, order, flag, hint, PRIM_KIND_P2_C_D);
}
int32_t prim_p2_init_split(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint) {
  return p2_init<double>(out, order, flag, hint, PRIM_KIND_P2_SPLIT_D);
}
int32_t prim_p2_init_r(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint) {
  return p2_init<double>(out, order, flag, hint, PRIM_KIND_P2_R_D);
}
int32_t prim_p2_get_size_c(const Pow2Spec* spec, int32_t* size) {
  return p2_get_size(spec, size, PRIM_KIND_P2_C_D);
}
int32_t prim_p2_get_size_split(const Pow2Spec* spec, int32_t* size) {
  return p2_get_size(spec, size, PRIM_KIND_P2_SPLIT_D);
}
int32_t prim_p2_get_size_r(const Pow2Spec* spec, int32_t* size) {
  return p2_get_size(spec, size, PRIM_KIND_P2_R_D);
}
int32_t prim_p2_free_c(Pow2Spec* spec) { return p2_free(spec, PRIM_KIND_P2_C_D); }
int32_t prim_p2_free_split(Pow2Spec* spec) { return p2_free(spec, PRIM_KIND_P2_SPLIT_D); }
int32_t prim_p2_free_r(Pow2Spec* spec) { return p2_free(spec, PRIM_KIND_P2_R_D); }
int32_t prim_p2_exec_c_fwd(const double* in, double* out, const Pow2Spec* spec, void* work) {
  return p2_exec_c<double>(in, out, spec, work, true);
}
int32_t prim_p2_exec_c_bwd(const double* in, double* out, const Pow2Spec* spec, void* work) {
  return p2_exec_c<double>(in, out, spec, work, false);
}
int32_t prim_p2_exec_split_fwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                               const Pow2Spec* spec, void* work) {
  return p2_exec_split<double>(in_re, in_im, out_re, out_im, spec, work, true);
}
int32_t prim_p2_exec_split_bwd(const double* in_re, const double* in_im, double* out_re, double* out_im,
                               const Pow2Spec* spec, void* work) {
  return p2_exec_split<double>(in_re, in_im, out_re, out_im, spec, work, false);
}
int32_t prim_p2_exec_r_fwd(const double* in, double* out, const Pow2Spec* spec, void* work) {
  return p2r_fwd<double>(in, out, spec, work);
}
int32_t prim_p2_exec_r_bwd_perm(const double* in, double* out, const Pow2Spec* spec, void* work) {
  return p2r_bwd<double>(in, out, spec, work, false);
}
int32_t prim_p2_exec_r_bwd_ccs(const double* in, double* out, const Pow2Spec* spec, void* work) {
  return p2r_bwd<double>(in, out, spec, work, true);
}
int32_t prim_p2_init_c(Pow2SpecS** out, int32_t order, int32_t flag, int32_t hint) {
  return p2_init<float>(out, order, flag, hint, PRIM_KIND_P2_C_S);
}
int32_t prim_p2_init_split(Pow2SpecS** out, int32_t order, int32_t flag, int32_t hint) {
  return p2_init<float>(out, order, flag, hint, PRIM_KIND_P2_SPLIT_S);
}
int32_t prim_p2_init_r(Pow2SpecS** out, int32_t order, int32_t flag, int32_t hint) {
  return p2_init<float>(out, order, flag, hint, PRIM_KIND_P2_R_S);
}
int32_t prim_p2_get_size_c(const Pow2SpecS* spec, int32_t* size) {
  return p2_get_size(spec, size, PRIM_KIND_P2_C_S);
}
int32_t prim_p2_get_size_split(const Pow2SpecS* spec, int32_t* size) {
  return p2_get_size(spec, size, PRIM_KIND_P2_SPLIT_S);
}
int32_t prim_p2_get_size_r(const Pow2SpecS* spec, int32_t* size) {
  return p2_get_size(spec, size, PRIM_KIND_P2_R_S);
}
int32_t prim_p2_free_c(Pow2SpecS* spec) { return p2_free(spec, PRIM_KIND_P2_C_S); }
int32_t prim_p2_free_split(Pow2SpecS* spec) { return p2_free(spec, PRIM_KIND_P2_SPLIT_S); }
int32_t prim_p2_free_r(Pow2SpecS* spec) { return p2_free(spec, PRIM_KIND_P2_R_S); }
int32_t prim_p2_exec_c_fwd(const float* in, float* out, const Pow2SpecS* spec, void* work) {
  return p2_exec_c<float>(in, out, spec, work, true);
}
int32_t prim_p2_exec_c_bwd(const float* in, float* out, const Pow2SpecS* spec, void* work) {
  return p2_exec_c<float>(in, out, spec, work, false);
}
int32_t prim_p2_exec_split_fwd(const float* in_re, const float* in_im, float* out_re, float* out_im,
                               const Pow2SpecS* spec, void* work) {
  return p2_exec_split<float>(in_re, in_im, out_re, out_im, spec, work, true);
}
int32_t prim_p2_exec_split_bwd(const float* in_re, const float* in_im, float* out_re, float* out_im,
                               const Pow2SpecS* spec, void* work) {
  return p2_exec_split<float>(in_re, in_im, out_re, out_im, spec, work, false);
}
int32_t prim_p2_exec_r_fwd(const float* in, float* out, const Pow2SpecS* spec, void* work) {
  return p2r_fwd<float>(in, out, spec, work);
}
int32_t prim_p2_exec_r_bwd_perm(const float* in, float* out, const Pow2SpecS* spec, void* work) {
  return p2r_bwd<float>(in, out, spec, work, false);
}
int32_t prim_p2_exec_r_bwd_ccs(const float* in, float* out, const Pow2SpecS* spec, void* work) {
  return p2r_bwd<float>(in, out, spec, work, true);
}

// ---- route description ----

namespace {

// The complex transform of order c as the executes pick it, with the
// cut-off that chose it; `split` names the split kernels.
template <class T>
void describe_complex_order(int32_t c, bool split, RouteText* text) {
  constexpr Pow2Cuts cuts = Prec<T>::kCuts;
  const char p = sizeof(T) == 8 ? 'd' : 's';
  const char* cuts_name = sizeof(T) == 8 ? "kCutsD" : "kCutsS";
  if (c <= cuts.codelet) {
    text->line("codelet: slot %d of pow2_codelets_%c.%s (order %d <= codelet cut-off %d of %s)", c, p,
               split ? "split_fwd" : "c_fwd", c, cuts.codelet, cuts_name);
  } else if (c <= cuts.incache) {
    text->line("in cache: %s (order %d in codelet cut-off %d < order <= in-cache cut-off %d of %s)",
               split ? "pow2_incache_split_fwd" : "pow2_incache_fwd", c, cuts.codelet, cuts.incache,
               cuts_name);
  } else if (c <= kInCacheTop<T>) {
    text->line("order-17 path: bit reversal, then %s (order %d > in-cache cut-off %d of %s)",
               !PELX_FAMILY_AVX512 ? (split ? "pow2_large_column_split_fwd" : "pow2_large_column_fwd")
                                   : (split ? "pow2_large_first_pass_split" : "pow2_large_first_pass"),
               c, cuts.incache, cuts_name);
  } else {
    text->line("out of cache: %s (order %d > in-cache cut-off %d of %s)",
               split ? "pow2_large_split_fwd" : "pow2_large_fwd", c, kInCacheTop<T>, cuts_name);
  }
}

template <class T>
void describe(const typename Prec<T>::Spec* spec, RouteText* text) {
  using P = Prec<T>;
  const int32_t k = spec->order;
  const bool real = spec->kind == P::kKindR, split = spec->kind == P::kKindSplit;
  text->line("power of two: 2^%d points, %s kind", k, real ? "real" : split ? "split" : "complex");
  text->enter();
  if (!real) {
    describe_complex_order<T>(k, split, text);
  } else if (k <= P::kCuts.real_codelet) {
    text->line("real codelet: slot %d of pow2_codelets_%c.r_fwd (order %d <= real codelet cut-off %d)", k,
               sizeof(T) == 8 ? 'd' : 's', k, P::kCuts.real_codelet);
  } else {
    text->line("complex half of 2^%d points, then pow2_real_post_fwd", k - 1);
    text->enter();
    describe_complex_order<T>(k - 1, false, text);
    text->leave();
  }
  text->leave();
}

}  // namespace

void prim_p2_describe(const Pow2Spec* spec, RouteText* text) { describe<double>(spec, text); }
void prim_p2_describe(const Pow2SpecS* spec, RouteText* text) { describe<float>(spec, text); }

}  // namespace pelx::PELX_LEVEL_NS
