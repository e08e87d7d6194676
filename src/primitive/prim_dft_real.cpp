// The front of the primitive FFT layer for real data in double precision (one
// copy per level): the spec initialisation that chooses the method once, the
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

#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The real power-of-two spec is freed with its own free, then the rest.
void free_spec(PrimDftSpec* spec) {
  if (spec->pow2_spec != nullptr) prim_p2_free_r_d(spec->pow2_spec);
  prim_dft_release_d(spec);
}

int32_t fail(PrimDftSpec* spec, double* roots, int32_t status) {
  prim_free(roots);
  free_spec(spec);
  return status;
}

bool is_pow2(int32_t n) { return (n & (n - 1)) == 0; }

// The work buffer of an execute: none, the caller's aligned up to 64 bytes,
// or one of the spec's work size taken here and given back by the
// destructor.
class WorkBuffer {
 public:
  WorkBuffer() = default;
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  ~WorkBuffer() { prim_free(owned_); }

  bool take(const PrimDftSpec* spec, void* work) {
    if (spec->work_size <= 0) return true;
    if (work != nullptr) {
      ptr_ = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(work) + 63) & ~uintptr_t{63});
      return true;
    }
    owned_ = prim_malloc(spec->work_size);
    ptr_ = owned_;
    return owned_ != nullptr;
  }
  void* get() const { return ptr_; }

 private:
  void* ptr_ = nullptr;
  void* owned_ = nullptr;
};

enum class FwdOrder { Perm, Pack, Ccs };
enum class BwdOrder { Perm, Ccs };

// Checks in the order of the layer: spec, kind, then the arrays.
const PrimDftSpec* checked(const void* spec, const void* in, const void* out, int32_t* status) {
  if (spec == nullptr) {
    *status = PRIM_STATUS_NULL;
    return nullptr;
  }
  const PrimDftSpec* s = static_cast<const PrimDftSpec*>(spec);
  if (s->kind != PRIM_KIND_DFT_R_D) {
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
void reorder_from_perm(double* y, int64_t n, FwdOrder order) {
  if (order == FwdOrder::Perm) return;
  if (order == FwdOrder::Pack) {
    if (n % 2 != 0 || n < 4) return;  // PACK is PERM
    const double nyquist = y[1];
    for (int64_t i = 1; i + 1 < n; ++i) y[i] = y[i + 1];
    y[n - 1] = nyquist;
    return;
  }
  if (n % 2 != 0) {
    for (int64_t i = n - 1; i >= 1; --i) y[i + 1] = y[i];
    y[1] = 0.0;
  } else {
    y[n] = y[1];
    y[n + 1] = 0.0;
    y[1] = 0.0;
  }
}

// The forward transform to PERM order; the status of the method.
int32_t forward_perm(const PrimDftSpec* s, const double* x, double* y, void* work) {
  const int32_t n = s->length;
  const bool scaled = s->scale_fwd != 0;
  if (n <= 16) {
    if (scaled) {
      prim_codelets_d.r_fwd_scaled[n](x, y, s->scale);
    } else {
      prim_codelets_d.r_fwd[n](x, y);
    }
    return PRIM_STATUS_OK;
  }
  WorkBuffer buffer;
  if (!buffer.take(s, work)) return PRIM_STATUS_NO_MEMORY;
  void* w = buffer.get();
  if (s->pow2_flag != 0) return prim_p2_exec_r_fwd_d(x, y, s->pow2_spec, w);

  // The method is the one the init built: the plan or table the spec holds.
  int32_t status = PRIM_STATUS_OK;
  if (n % 2 != 0) {
    if (s->mr_flag != 0) {
      mrx_real_fwd_d(s, x, y, w);
    } else if (s->direct_table != nullptr) {
      prim_direct_exec_r_fwd_d(x, y, n, static_cast<const double*>(s->direct_table), w);
    } else {
      status = prim_bluestein_exec_r_fwd_d(s, x, y, w);
    }
  } else {
    const int32_t h = n / 2;
    if (h <= 16) {
      prim_codelets_d.c_fwd[h](x, y);
    } else if (s->mr_flag != 0) {
      prim_mr_exec_c_fwd_d(s, x, y, w);
    } else if (s->direct_table != nullptr) {
      prim_direct_exec_c_d(x, y, h, 1, static_cast<const double*>(s->direct_table), w);
    } else {
      status = prim_bluestein_exec_c_d(s, x, y, h, 1, w);
    }
    if (status == PRIM_STATUS_OK) prim_real_postprocess_d(y, h, s->real_fwd_twiddles);
  }
  if (status == PRIM_STATUS_OK && scaled) prim_scale_d(s->scale, y, n);
  return status;
}

int32_t exec_forward(const void* in, void* out, const void* spec, void* work, FwdOrder order) {
  int32_t status = PRIM_STATUS_OK;
  const PrimDftSpec* s = checked(spec, in, out, &status);
  if (s == nullptr) return status;
  double* y = static_cast<double*>(out);
  status = forward_perm(s, static_cast<const double*>(in), y, work);
  if (status == PRIM_STATUS_OK) reorder_from_perm(y, s->length, order);
  return status;
}

// Repacks an odd-length CCS spectrum (n + 1 values) into PERM order on out,
// front to back (safe in place).
void repack_odd_ccs(const double* in, double* out, int64_t n) {
  out[0] = in[0];
  for (int64_t i = 1; i < n; ++i) out[i] = in[i + 1];
}

int32_t exec_backward(const void* in, void* out, const void* spec, void* work, BwdOrder order) {
  int32_t status = PRIM_STATUS_OK;
  const PrimDftSpec* s = checked(spec, in, out, &status);
  if (s == nullptr) return status;
  const double* x = static_cast<const double*>(in);
  double* y = static_cast<double*>(out);
  const bool ccs = order == BwdOrder::Ccs;
  const int32_t n = s->length;
  const bool scaled = s->scale_bwd != 0;

  if (n <= 16) {
    const double* src = x;
    if (ccs) {
      if (n % 2 != 0) {
        repack_odd_ccs(x, y, n);
      } else {
        const double nyquist = x[n];
        y[0] = x[0];
        for (int32_t i = 2; i < n; ++i) y[i] = x[i];
        y[1] = nyquist;
      }
      src = y;
    }
    if (scaled) {
      prim_codelets_d.r_bwd_scaled[n](src, y, s->scale);
    } else {
      prim_codelets_d.r_bwd[n](src, y);
    }
    return PRIM_STATUS_OK;
  }

  WorkBuffer buffer;
  if (!buffer.take(s, work)) return PRIM_STATUS_NO_MEMORY;
  void* w = buffer.get();
  if (s->pow2_flag != 0) {
    return ccs ? prim_p2_exec_r_bwd_ccs_d(x, y, s->pow2_spec, w)
               : prim_p2_exec_r_bwd_perm_d(x, y, s->pow2_spec, w);
  }

  if (n % 2 != 0) {
    const double* src = x;
    if (ccs) {
      repack_odd_ccs(x, y, n);
      src = y;
    }
    if (s->mr_flag != 0) {
      mrx_real_bwd_d(s, src, y, w);
    } else if (s->direct_table != nullptr) {
      prim_direct_exec_r_bwd_d(src, y, n, static_cast<const double*>(s->direct_table), w);
    } else {
      status = prim_bluestein_exec_r_bwd_d(s, src, y, w);
    }
  } else {
    const int32_t h = n / 2;
    // R_0 and R_N of a CCS input, kept before the recombination may
    // overwrite them in place.
    const double r0 = x[0], rn = ccs ? x[n] : 0.0;
    prim_real_preprocess_d(x, y, h, s->real_bwd_twiddles);
    if (ccs) {
      y[0] = r0 + rn;
      y[1] = r0 - rn;
    }
    if (h <= 16) {
      prim_codelets_d.c_bwd[h](y, y);
    } else if (s->mr_flag != 0) {
      prim_mr_exec_c_bwd_d(s, y, y, w);
    } else if (s->direct_table != nullptr) {
      prim_direct_exec_c_d(y, y, h, -1, static_cast<const double*>(s->direct_table), w);
    } else {
      status = prim_bluestein_exec_c_d(s, y, y, h, -1, w);
    }
  }
  if (status == PRIM_STATUS_OK && scaled) prim_scale_d(s->scale, y, n);
  return status;
}

}  // namespace

// ---- initialisation ----

int32_t prim_dft_init_r_d(void** out, int32_t n, int32_t flag, int32_t hint) {
  if (out == nullptr) return PRIM_STATUS_NULL;
  if (n <= 0) return PRIM_STATUS_BAD_LENGTH;
  PrimDftSpec* spec = static_cast<PrimDftSpec*>(prim_malloc(sizeof(PrimDftSpec)));
  if (spec == nullptr) return PRIM_STATUS_NO_MEMORY;
  prim_zero_bytes(spec, static_cast<int32_t>(sizeof(PrimDftSpec)));
  spec->kind = PRIM_KIND_DFT_R_D;
  spec->length = n;
  spec->hint = hint;

  switch (flag) {
    case POW2_INIT_SCALE_NONE:
      break;
    case POW2_INIT_SCALE_SQRT:
      spec->scale_fwd = spec->scale_bwd = 1;
      spec->scale = 1.0 / sqrt(static_cast<double>(n));
      break;
    case POW2_INIT_SCALE_FWD:
      spec->scale_fwd = 1;
      spec->scale = 1.0 / static_cast<double>(n);
      break;
    case POW2_INIT_SCALE_BWD:
      spec->scale_bwd = 1;
      spec->scale = 1.0 / static_cast<double>(n);
      break;
    default:
      return fail(spec, nullptr, PRIM_STATUS_BAD_FLAG);
  }

  if (n <= 16) {  // real codelets
    spec->work_size = 0;
    *out = spec;
    return PRIM_STATUS_OK;
  }

  if (is_pow2(n)) {
    spec->pow2_flag = 1;
    const int32_t order = __builtin_ctz(static_cast<uint32_t>(n));
    int32_t status = prim_p2_init_r_d(&spec->pow2_spec, order, flag, hint);
    if (status != PRIM_STATUS_OK) return fail(spec, nullptr, status);
    prim_p2_get_size_r_d(spec->pow2_spec, &spec->work_size);
    *out = spec;
    return PRIM_STATUS_OK;
  }

  if (n >= (1 << 26)) return fail(spec, nullptr, PRIM_STATUS_BAD_LENGTH);
  double* roots = prim_make_twiddles_d(n);
  if (roots == nullptr) return fail(spec, nullptr, PRIM_STATUS_NO_MEMORY);

  int32_t status = PRIM_STATUS_OK;
  if (n % 2 == 0) {
    spec->real_fwd_twiddles = prim_make_real_twiddles_fwd_d(n, roots);
    if (spec->real_fwd_twiddles == nullptr) return fail(spec, roots, PRIM_STATUS_NO_MEMORY);
    spec->real_bwd_twiddles = prim_make_real_twiddles_bwd_d(n, roots);
    if (spec->real_bwd_twiddles == nullptr) return fail(spec, roots, PRIM_STATUS_NO_MEMORY);
    const int32_t h = n / 2;
    if (h <= 16) {  // half-length codelet
      spec->work_size = 0;
    } else {
      bool planned = false;
#if PELX_LEVEL >= 6
      if (h % 2 == 0) planned = prim_dft_pick_factors_d(spec, h) != 0;
#endif
      if (!planned) planned = prim_dft_factorise_d(spec, h);
      if (planned) {
        spec->mr_flag = 1;  // a complex plan of h: real_mr_flag stays 0
        status = prim_mr_init_d(spec, h, roots, n);
      } else if (h > kPrimDirectMaxComplexD) {
        status = prim_bluestein_init_d(spec, h, roots, n);
      } else {
        spec->direct_table = prim_make_direct_table_d(h, roots, n);
        if (spec->direct_table == nullptr) return fail(spec, roots, PRIM_STATUS_NO_MEMORY);
        spec->work_size = 16 * h + 64;
      }
    }
  } else if (prim_dft_factorise_d(spec, n)) {
    spec->mr_flag = 1;
    spec->real_mr_flag = 1;
    status = prim_mr_init_d(spec, n, roots, n);
  } else if (n <= kPrimDirectMaxRealOddD) {
    spec->direct_table = prim_make_direct_table_d(n, roots, n);
    if (spec->direct_table == nullptr) return fail(spec, roots, PRIM_STATUS_NO_MEMORY);
    spec->work_size = 8 * n + 64;
  } else if (n < (1 << 25)) {
    status = prim_bluestein_init_d(spec, n, roots, n);
  } else {
    status = PRIM_STATUS_BAD_LENGTH;
  }
  if (status != PRIM_STATUS_OK) return fail(spec, roots, status);
  prim_free(roots);
  *out = spec;
  return PRIM_STATUS_OK;
}

// ---- size query and release ----

int32_t prim_dft_get_size_r_d(const void* spec, int32_t* size) {
  if (spec == nullptr || size == nullptr) return PRIM_STATUS_NULL;
  const PrimDftSpec* s = static_cast<const PrimDftSpec*>(spec);
  if (s->kind != PRIM_KIND_DFT_R_D) return PRIM_STATUS_WRONG_KIND;
  *size = s->work_size;
  return PRIM_STATUS_OK;
}

int32_t prim_dft_free_r_d(void* spec) {
  if (spec == nullptr) return PRIM_STATUS_NULL;
  PrimDftSpec* s = static_cast<PrimDftSpec*>(spec);
  if (s->kind != PRIM_KIND_DFT_R_D) return PRIM_STATUS_WRONG_KIND;
  free_spec(s);
  return PRIM_STATUS_OK;
}

// ---- executes ----

int32_t prim_dft_exec_r_fwd_perm_d(const void* in, void* out, const void* spec, void* work) {
  return exec_forward(in, out, spec, work, FwdOrder::Perm);
}
int32_t prim_dft_exec_r_fwd_pack_d(const void* in, void* out, const void* spec, void* work) {
  return exec_forward(in, out, spec, work, FwdOrder::Pack);
}
int32_t prim_dft_exec_r_fwd_ccs_d(const void* in, void* out, const void* spec, void* work) {
  return exec_forward(in, out, spec, work, FwdOrder::Ccs);
}
int32_t prim_dft_exec_r_bwd_perm_d(const void* in, void* out, const void* spec, void* work) {
  return exec_backward(in, out, spec, work, BwdOrder::Perm);
}
int32_t prim_dft_exec_r_bwd_ccs_d(const void* in, void* out, const void* spec, void* work) {
  return exec_backward(in, out, spec, work, BwdOrder::Ccs);
}

}  // namespace pelx::PELX_LEVEL_NS
