// The front of the primitive FFT layer for real data in both precisions (one
// copy per level; written once as templates on the element type T, with the
// per-precision services and bounds in PrimFront): the spec initialisation that chooses the method once, the
// size query, the release, and the forward (PERM, PACK, CCS) and backward
// (PERM, CCS) executes.
//
// Methods: real codelets up to 16 points; a nested real power-of-two spec;
// for odd n the real-data mixed-radix engine, the direct real DFT of short
// unfactorable lengths or Bluestein's method; for even n a complex transform
// of the half length h = n/2 (codelet, mixed-radix plan, direct DFT or
// Bluestein's method) with the real-data recombination around it.
//
// Every method reads and writes PERM order. The PACK and CCS forward
// executes reorder the PERM result in place; the CCS backward execute
// repacks its input into PERM order first (or, for even lengths, patches
// the first two values of the recombination's output).
#include <math.h>
#include <stdint.h>

#include "src/primitive/bluestein.h"
#include "src/primitive/level_api.h"
#include "src/primitive/mixed_radix/mrx_drivers.h"
#include "src/primitive/mixed_radix/mrx_plan.h"
#include "src/primitive/pow2/pow2_spec.h"
#include "src/primitive/prim_api.h"
#include "src/primitive/prim_dft_complex.h"
#include "src/primitive/prim_direct.h"
#include "src/primitive/prim_front.h"
#include "src/primitive/prim_spec.h"
#include "src/primitive/prim_tables.h"
#include "src/primitive/prim_vector.h"
#include "src/primitive/real/level_api.h"
#include "src/primitive/real_recombine.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The real power-of-two spec is freed with its own free, then the rest.
template <class Spec>
void free_spec(Spec* spec) {
  if (spec->pow2_spec != nullptr) prim_p2_free_r(spec->pow2_spec);
  prim_dft_release(spec);
}

template <class Spec, class T>
int32_t fail(Spec* spec, T* roots, int32_t status) {
  prim_free(roots);
  free_spec(spec);
  return status;
}

bool is_pow2(int32_t n) { return (n & (n - 1)) == 0; }

// The real-data mixed-radix engine of odd lengths, by precision.
void mrx_real_fwd(const PrimDftSpec* s, const double* in, double* out, void* w) {
  mrx_real_fwd_d(s, in, out, w);
}
void mrx_real_fwd(const PrimDftSpecS* s, const float* in, float* out, void* w) {
  mrx_real_fwd_s(s, in, out, w);
}
void mrx_real_bwd(const PrimDftSpec* s, const double* in, double* out, void* w) {
  mrx_real_bwd_d(s, in, out, w);
}
void mrx_real_bwd(const PrimDftSpecS* s, const float* in, float* out, void* w) {
  mrx_real_bwd_s(s, in, out, w);
}

enum class FwdOrder { Perm, Pack, Ccs };
enum class BwdOrder { Perm, Ccs };

// Checks in the order of the layer: spec, kind, then the arrays.
template <class T>
const typename PrimFront<T>::Spec* checked(const void* spec, const void* in, const void* out,
                                           int32_t* status) {
  if (spec == nullptr) {
    *status = PRIM_STATUS_NULL;
    return nullptr;
  }
  const auto* s = static_cast<const typename PrimFront<T>::Spec*>(spec);
  if (s->kind != PrimFront<T>::kKindR) {
    *status = PRIM_STATUS_WRONG_KIND;
    return nullptr;
  }
  if (in == nullptr || out == nullptr) {
    *status = PRIM_STATUS_NULL;
    return nullptr;
  }
  return s;
}

// Moves a PERM spectrum of n values in place into PACK or CCS order.
template <class T>
void reorder_from_perm(T* y, int64_t n, FwdOrder order) {
  if (order == FwdOrder::Perm) return;
  if (order == FwdOrder::Pack) {
    if (n % 2 != 0 || n < 4) return;  // PACK is PERM
    const T nyquist = y[1];
    for (int64_t i = 1; i + 1 < n; ++i) y[i] = y[i + 1];
    y[n - 1] = nyquist;
    return;
  }
  if (n % 2 != 0) {
    for (int64_t i = n - 1; i >= 1; --i) y[i + 1] = y[i];
    y[1] = T(0);
  } else {
    y[n] = y[1];
    y[n + 1] = T(0);
    y[1] = T(0);
  }
}

// The forward transform to PERM order; the status of the method.
template <class T>
int32_t forward_perm(const typename PrimFront<T>::Spec* s, const T* x, T* y, void* work) {
  using F = PrimFront<T>;
  const int32_t n = s->length;
  const bool scaled = s->scale_fwd != 0;
  const auto& cdl = F::codelets();
  if (n <= 16) {
    if (scaled) {
      cdl.r_fwd_scaled[n](x, y, s->scale);
    } else {
      cdl.r_fwd[n](x, y);
    }
    return PRIM_STATUS_OK;
  }
  PrimWorkBuffer buffer(s->work_size, work);
  if (buffer.failed()) return PRIM_STATUS_NO_MEMORY;
  void* w = buffer.get();
  if (s->pow2_flag != 0) return prim_p2_exec_r_fwd(x, y, s->pow2_spec, w);

  // The method is the one the init built: the plan or table the spec holds.
  int32_t status = PRIM_STATUS_OK;
  if (n % 2 != 0) {
    if (s->mr_flag != 0) {
      mrx_real_fwd(s, x, y, w);
    } else if (s->direct_table != nullptr) {
      prim_direct_exec_r_fwd(x, y, n, static_cast<const T*>(s->direct_table), w);
    } else {
      status = prim_bluestein_exec_r_fwd(s, x, y, w);
    }
  } else {
    const int32_t h = n / 2;
    if (h <= 16) {
      cdl.c_fwd[h](x, y);
    } else if (s->mr_flag != 0) {
      prim_mr_exec_c_fwd(s, x, y, w);
    } else if (s->direct_table != nullptr) {
      prim_direct_exec_c(x, y, h, 1, static_cast<const T*>(s->direct_table), w);
    } else {
      status = prim_bluestein_exec_c(s, x, y, h, 1, w);
    }
    if (status == PRIM_STATUS_OK) prim_real_postprocess(y, h, s->real_fwd_twiddles);
  }
  if (status == PRIM_STATUS_OK && scaled) prim_scale(s->scale, y, n);
  return status;
}

template <class T>
int32_t exec_forward(const void* in, void* out, const void* spec, void* work, FwdOrder order) {
  int32_t status = PRIM_STATUS_OK;
  const auto* s = checked<T>(spec, in, out, &status);
  if (s == nullptr) return status;
  T* y = static_cast<T*>(out);
  status = forward_perm<T>(s, static_cast<const T*>(in), y, work);
  if (status == PRIM_STATUS_OK) reorder_from_perm(y, s->length, order);
  return status;
}

// Repacks an odd-length CCS spectrum (n + 1 values) into PERM order on out,
// front to back (safe in place).
template <class T>
void repack_odd_ccs(const T* in, T* out, int64_t n) {
  out[0] = in[0];
  for (int64_t i = 1; i < n; ++i) out[i] = in[i + 1];
}

template <class T>
int32_t exec_backward(const void* in, void* out, const void* spec, void* work, BwdOrder order) {
  using F = PrimFront<T>;
  int32_t status = PRIM_STATUS_OK;
  const auto* s = checked<T>(spec, in, out, &status);
  if (s == nullptr) return status;
  const T* x = static_cast<const T*>(in);
  T* y = static_cast<T*>(out);
  const bool ccs = order == BwdOrder::Ccs;
  const int32_t n = s->length;
  const bool scaled = s->scale_bwd != 0;
  const auto& cdl = F::codelets();

  if (n <= 16) {
    const T* src = x;
    if (ccs) {
      if (n % 2 != 0) {
        repack_odd_ccs(x, y, n);
      } else {
        const T nyquist = x[n];
        y[0] = x[0];
        for (int32_t i = 2; i < n; ++i) y[i] = x[i];
        y[1] = nyquist;
      }
      src = y;
    }
    if (scaled) {
      cdl.r_bwd_scaled[n](src, y, s->scale);
    } else {
      cdl.r_bwd[n](src, y);
    }
    return PRIM_STATUS_OK;
  }

  PrimWorkBuffer buffer(s->work_size, work);
  if (buffer.failed()) return PRIM_STATUS_NO_MEMORY;
  void* w = buffer.get();
  if (s->pow2_flag != 0) {
    return ccs ? prim_p2_exec_r_bwd_ccs(x, y, s->pow2_spec, w)
               : prim_p2_exec_r_bwd_perm(x, y, s->pow2_spec, w);
  }

  if (n % 2 != 0) {
    const T* src = x;
    if (ccs) {
      repack_odd_ccs(x, y, n);
      src = y;
    }
    if (s->mr_flag != 0) {
      mrx_real_bwd(s, src, y, w);
    } else if (s->direct_table != nullptr) {
      prim_direct_exec_r_bwd(src, y, n, static_cast<const T*>(s->direct_table), w);
    } else {
      status = prim_bluestein_exec_r_bwd(s, src, y, w);
    }
  } else {
    const int32_t h = n / 2;
    // R_0 and R_N of a CCS input, kept before the recombination may
    // overwrite them in place.
    const T r0 = x[0], rn = ccs ? x[n] : T(0);
    prim_real_preprocess(x, y, h, s->real_bwd_twiddles);
    if (ccs) {
      y[0] = r0 + rn;
      y[1] = r0 - rn;
    }
    if (h <= 16) {
      cdl.c_bwd[h](y, y);
    } else if (s->mr_flag != 0) {
      prim_mr_exec_c_bwd(s, y, y, w);
    } else if (s->direct_table != nullptr) {
      prim_direct_exec_c(y, y, h, -1, static_cast<const T*>(s->direct_table), w);
    } else {
      status = prim_bluestein_exec_c(s, y, y, h, -1, w);
    }
  }
  if (status == PRIM_STATUS_OK && scaled) prim_scale(s->scale, y, n);
  return status;
}

template <class T>
int32_t init_real(void** out, int32_t n, int32_t flag, int32_t hint) {
  using F = PrimFront<T>;
  using Spec = typename F::Spec;
  if (out == nullptr) return PRIM_STATUS_NULL;
  if (n <= 0) return PRIM_STATUS_BAD_LENGTH;
  Spec* spec = static_cast<Spec*>(prim_malloc(sizeof(Spec)));
  if (spec == nullptr) return PRIM_STATUS_NO_MEMORY;
  prim_zero_bytes(spec, static_cast<int32_t>(sizeof(Spec)));
  spec->kind = F::kKindR;
  spec->length = n;
  spec->hint = hint;
  T* const no_roots = nullptr;

  if (!prim_front_set_scale(spec, flag, n)) return fail(spec, no_roots, PRIM_STATUS_BAD_FLAG);

  if (n <= 16) {  // real codelets
    spec->work_size = 0;
    *out = spec;
    return PRIM_STATUS_OK;
  }

  if (is_pow2(n)) {
    spec->pow2_flag = 1;
    const int32_t order = __builtin_ctz(static_cast<uint32_t>(n));
    int32_t status = prim_p2_init_r(&spec->pow2_spec, order, flag, hint);
    if (status != PRIM_STATUS_OK) return fail(spec, no_roots, status);
    prim_p2_get_size_r(spec->pow2_spec, &spec->work_size);
    *out = spec;
    return PRIM_STATUS_OK;
  }

  if (n >= F::kLengthBound) return fail(spec, no_roots, PRIM_STATUS_BAD_LENGTH);
  T* roots = prim_make_twiddles<T>(n);
  if (roots == nullptr) return fail(spec, no_roots, PRIM_STATUS_NO_MEMORY);

  // The direct DFT's work size holds one copy of its data: h complex values
  // (even n) or n reals (odd n).
  constexpr int64_t e = sizeof(T);
  int32_t status = PRIM_STATUS_OK;
  if (n % 2 == 0) {
    spec->real_fwd_twiddles = prim_make_real_twiddles_fwd(n, roots);
    if (spec->real_fwd_twiddles == nullptr) return fail(spec, roots, PRIM_STATUS_NO_MEMORY);
    spec->real_bwd_twiddles = prim_make_real_twiddles_bwd(n, roots);
    if (spec->real_bwd_twiddles == nullptr) return fail(spec, roots, PRIM_STATUS_NO_MEMORY);
    const int32_t h = n / 2;
    if (h <= 16) {  // half-length codelet
      spec->work_size = 0;
    } else {
      bool planned = false;
#if PELX_FAMILY_AVX512
      if (h % 2 == 0) planned = prim_dft_pick_factors(spec, h) != 0;
#endif
      if (!planned) planned = prim_dft_factorise(spec, h);
      if (planned) {
        spec->mr_flag = 1;  // a complex plan of h: real_mr_flag stays 0
        status = prim_mr_init(spec, h, roots, n);
      } else if (h > F::kDirectMaxComplex) {
        status = prim_bluestein_init(spec, h, roots, n);
      } else {
        spec->direct_table = prim_make_direct_table(h, roots, n);
        if (spec->direct_table == nullptr) return fail(spec, roots, PRIM_STATUS_NO_MEMORY);
        spec->work_size = static_cast<int32_t>(2 * e * h + 64);
      }
    }
  } else if (prim_dft_factorise(spec, n)) {
    spec->mr_flag = 1;
    spec->real_mr_flag = 1;
    status = prim_mr_init(spec, n, roots, n);
  } else if (n <= F::kDirectMaxRealOdd) {
    spec->direct_table = prim_make_direct_table(n, roots, n);
    if (spec->direct_table == nullptr) return fail(spec, roots, PRIM_STATUS_NO_MEMORY);
    spec->work_size = static_cast<int32_t>(e * n + 64);
  } else if (n < F::kBluesteinBound) {
    status = prim_bluestein_init(spec, n, roots, n);
  } else {
    status = PRIM_STATUS_BAD_LENGTH;
  }
  if (status != PRIM_STATUS_OK) return fail(spec, roots, status);
  prim_free(roots);
  *out = spec;
  return PRIM_STATUS_OK;
}

template <class T>
int32_t get_size_real(const void* spec, int32_t* size) {
  if (spec == nullptr || size == nullptr) return PRIM_STATUS_NULL;
  const auto* s = static_cast<const typename PrimFront<T>::Spec*>(spec);
  if (s->kind != PrimFront<T>::kKindR) return PRIM_STATUS_WRONG_KIND;
  *size = s->work_size;
  return PRIM_STATUS_OK;
}

template <class T>
int32_t free_real(void* spec) {
  if (spec == nullptr) return PRIM_STATUS_NULL;
  auto* s = static_cast<typename PrimFront<T>::Spec*>(spec);
  if (s->kind != PrimFront<T>::kKindR) return PRIM_STATUS_WRONG_KIND;
  free_spec(s);
  return PRIM_STATUS_OK;
}

}  // namespace

// ---- initialisation, size query and release ----

int32_t prim_dft_init_r_d(void** out, int32_t n, int32_t flag, int32_t hint) {
  return init_real<double>(out, n, flag, hint);
}
int32_t prim_dft_init_r_s(void** out, int32_t n, int32_t flag, int32_t hint) {
  return init_real<float>(out, n, flag, hint);
}
int32_t prim_dft_get_size_r_d(const void* spec, int32_t* size) { return get_size_real<double>(spec, size); }
int32_t prim_dft_get_size_r_s(const void* spec, int32_t* size) { return get_size_real<float>(spec, size); }
int32_t prim_dft_free_r_d(void* spec) { return free_real<double>(spec); }
int32_t prim_dft_free_r_s(void* spec) { return free_real<float>(spec); }

// ---- executes ----

int32_t prim_dft_exec_r_fwd_perm_d(const void* in, void* out, const void* spec, void* work) {
  return exec_forward<double>(in, out, spec, work, FwdOrder::Perm);
}
int32_t prim_dft_exec_r_fwd_pack_d(const void* in, void* out, const void* spec, void* work) {
  return exec_forward<double>(in, out, spec, work, FwdOrder::Pack);
}
int32_t prim_dft_exec_r_fwd_ccs_d(const void* in, void* out, const void* spec, void* work) {
  return exec_forward<double>(in, out, spec, work, FwdOrder::Ccs);
}
int32_t prim_dft_exec_r_bwd_perm_d(const void* in, void* out, const void* spec, void* work) {
  return exec_backward<double>(in, out, spec, work, BwdOrder::Perm);
}
int32_t prim_dft_exec_r_bwd_ccs_d(const void* in, void* out, const void* spec, void* work) {
  return exec_backward<double>(in, out, spec, work, BwdOrder::Ccs);
}

int32_t prim_dft_exec_r_fwd_perm_s(const void* in, void* out, const void* spec, void* work) {
  return exec_forward<float>(in, out, spec, work, FwdOrder::Perm);
}
int32_t prim_dft_exec_r_fwd_pack_s(const void* in, void* out, const void* spec, void* work) {
  return exec_forward<float>(in, out, spec, work, FwdOrder::Pack);
}
int32_t prim_dft_exec_r_fwd_ccs_s(const void* in, void* out, const void* spec, void* work) {
  return exec_forward<float>(in, out, spec, work, FwdOrder::Ccs);
}
int32_t prim_dft_exec_r_bwd_perm_s(const void* in, void* out, const void* spec, void* work) {
  return exec_backward<float>(in, out, spec, work, BwdOrder::Perm);
}
int32_t prim_dft_exec_r_bwd_ccs_s(const void* in, void* out, const void* spec, void* work) {
  return exec_backward<float>(in, out, spec, work, BwdOrder::Ccs);
}

// ---- route description ----

namespace {

template <class T>
void describe(const typename PrimFront<T>::Spec* s, RouteText* text) {
  const int32_t n = s->length;
  text->line("real DFT spec (kind %d): %d points", s->kind, n);
  text->enter();
  if (n <= 16) {
    text->line("codelet: slot %d of prim_codelets_%c.r_fwd", n, sizeof(T) == 8 ? 'd' : 's');
  } else if (s->pow2_flag != 0) {
    prim_p2_describe(s->pow2_spec, text);
  } else if (n % 2 != 0) {
    prim_dft_describe_method(s, n, true, text);
  } else {
    const int32_t h = n / 2;
    text->line("complex half of %d points, then the recombination", h);
    text->enter();
    prim_dft_describe_method(s, h, false, text);
    text->leave();
    prim_real_recombine_describe(h, text);
  }
  text->leave();
}

}  // namespace

void prim_dft_describe_real(const PrimDftSpec* spec, RouteText* text) { describe<double>(spec, text); }
void prim_dft_describe_real(const PrimDftSpecS* spec, RouteText* text) { describe<float>(spec, text); }

}  // namespace pelx::PELX_LEVEL_NS
