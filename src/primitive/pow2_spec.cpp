// Power-of-two specs, double precision (one copy per level): the complex,
// split and real kinds with their initialisers, size queries, executes and
// releases. Each execute picks, by order and by this level's cut-offs, a
// codelet, the in-cache kernel or the out-of-cache engine; a real spec of
// order k runs a complex transform of order k-1 plus a recombination pass.
// The record and every lasting table share one allocation.
#include <math.h>
#include <stdint.h>

#include "src/primitive/pow2_kernels.h"
#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The order cut-offs of this level (inclusive upper ends).
struct Pow2Cuts {
  int32_t codelet;       // complex and split: codelets up to here
  int32_t incache;       // complex and split: in-cache kernel up to here
  int32_t limit;         // highest complex and split order
  int32_t real_codelet;  // real: real codelets up to here
  int32_t real_limit;    // highest real order
};
constexpr Pow2Cuts kCuts = PELX_LEVEL <= 3   ? Pow2Cuts{5, 16, 27, 5, 28}
                           : PELX_LEVEL <= 5 ? Pow2Cuts{6, 17, 27, 4, 28}
                                             : Pow2Cuts{6, 16, 26, 4, 26};
static_assert(kCuts.limit == kPrimP2OrderLimitD && kCuts.real_limit == kPrimP2OrderLimitRD,
              "the DFT front and the power-of-two specs share the order limits");

constexpr int64_t kRecordBytes = (sizeof(Pow2Spec) + 63) / 64 * 64;
static_assert(int64_t{sizeof(Pow2Spec)} + 64 <= kPrimP2SmallBlock, "a codelet-order block holds the record");

int64_t round64(int64_t bytes) { return (bytes + 63) / 64 * 64; }

template <class T>
T* align64(void* p) {
  return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t{63});
}

// Bytes of one real recombination table of the real order k.
int64_t real_table_bytes(int32_t k) {
  const int64_t n = int64_t{1} << k;
  return round64(k >= kPow2RealTwoPartOrderD ? 16 * ((int64_t{1} << (k - 11)) + 512) : 16 * (n / 4));
}

bool valid_flag(int32_t flag) {
  return flag == POW2_INIT_SCALE_FWD || flag == POW2_INIT_SCALE_BWD || flag == POW2_INIT_SCALE_SQRT ||
         flag == POW2_INIT_SCALE_NONE;
}

int32_t p2_init(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint, int32_t kind) {
  if (out == nullptr) return PRIM_STATUS_NULL;
  if (static_cast<uint32_t>(order) > 30) return PRIM_STATUS_BAD_ORDER;
  if (!valid_flag(flag)) return PRIM_STATUS_BAD_FLAG;
  const bool real = kind == PRIM_KIND_P2_R_D;
  if (order > (real ? kCuts.real_limit : kCuts.limit)) return PRIM_STATUS_BAD_ORDER;
  const int64_t n = int64_t{1} << order;

  // Which tables: none; the real tables only; in-cache or out-of-cache
  // complex tables of order c (plus the real tables for the real kind).
  const int32_t c = real ? order - 1 : order;
  const bool no_tables = real ? order <= kCuts.real_codelet : order <= kCuts.codelet;
  const bool complex_tables = !no_tables && c > kCuts.codelet;
  const bool large = complex_tables && c > kCuts.incache;

  int64_t block_bytes = kPrimP2SmallBlock, temp_bytes = 0, large_scratch = 0;
  if (!no_tables) {
    int64_t tables = 0;
    if (large) {
      int64_t table = 0, work = 0;
      pow2_compute_large_sizes(c, &table, &large_scratch, &work);
      tables += table;
    } else if (complex_tables) {
      const int64_t nc = int64_t{1} << c;
      tables += round64(4 * (nc / 4 + 1)) + round64(16 * nc + 16);
    }
    if (real) tables += 2 * real_table_bytes(order);
    block_bytes = 64 + kRecordBytes + tables;
    if (order > 10) temp_bytes = 64 + round64(8 * (n / 4 + 1)) + large_scratch;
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
  Pow2Spec* spec = align64<Pow2Spec>(block);
  prim_zero_bytes(spec, static_cast<int32_t>(sizeof(Pow2Spec)));
  spec->hint = hint;
  spec->order = order;
  spec->owns_block = 0;
  switch (flag) {
    case POW2_INIT_SCALE_SQRT:
      spec->fwd_scaled = spec->bwd_scaled = 1;
      spec->scale = 1.0 / sqrt(static_cast<double>(n));
      break;
    case POW2_INIT_SCALE_FWD: spec->fwd_scaled = 1; spec->scale = 1.0 / static_cast<double>(n); break;
    case POW2_INIT_SCALE_BWD: spec->bwd_scaled = 1; spec->scale = 1.0 / static_cast<double>(n); break;
    default: break;
  }
  if (!no_tables) {
    const double* sine = pow2_sine_table_d();
    int32_t sine_order = 10;
    void* scratch = nullptr;
    if (order > 10) {
      double* own = align64<double>(temp);
      scratch = pow2_build_sine_table_d(order, own);
      sine = own;
      sine_order = order;
    }
    unsigned char* p = reinterpret_cast<unsigned char*>(spec) + sizeof(Pow2Spec);
    if (complex_tables) {
      spec->bitrev_table = reinterpret_cast<int32_t*>(p);
      if (large) {
        p = static_cast<unsigned char*>(pow2_build_large_tables(spec, c, sine, sine_order, p, scratch));
      } else {
        spec->incache_twiddles = static_cast<double*>(pow2_build_bitrev_table(c, p));
        p = static_cast<unsigned char*>(pow2_build_twiddles(c, sine, sine_order, spec->incache_twiddles));
        spec->work_size = static_cast<int32_t>(round64(16 * (int64_t{1} << c)));
      }
    } else {
      p = align64<unsigned char>(p);
      spec->work_size = 0;
    }
    if (real) {
      spec->real_fwd_twiddles = reinterpret_cast<double*>(p);
      spec->real_bwd_twiddles =
          static_cast<double*>(pow2_build_real_twiddles_fwd(order, sine, sine_order, spec->real_fwd_twiddles));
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

int32_t p2_get_size(const Pow2Spec* spec, int32_t* size, int32_t kind) {
  if (spec == nullptr || size == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != kind) return PRIM_STATUS_WRONG_KIND;
  *size = spec->work_size > 0 ? spec->work_size + 64 : 0;
  return PRIM_STATUS_OK;
}

int32_t p2_free(Pow2Spec* spec, int32_t kind) {
  if (spec == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != kind) return PRIM_STATUS_WRONG_KIND;
  spec->kind = 0;
  if (spec->owns_block == 1) prim_free(spec->block);
  return PRIM_STATUS_OK;
}

// The work buffer of an execute: the caller's from its first 64-byte
// boundary, or an own block of work_size bytes (released by the owner).
class WorkBuffer {
 public:
  WorkBuffer(const Pow2Spec* spec, void* caller) {
    if (spec->work_size <= 0) return;
    if (caller != nullptr) {
      ptr_ = align64<void>(caller);
    } else {
      own_ = prim_malloc(spec->work_size);
      ptr_ = own_;
    }
  }
  ~WorkBuffer() { prim_free(own_); }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  bool failed(const Pow2Spec* spec) const { return spec->work_size > 0 && ptr_ == nullptr; }
  void* get() const { return ptr_; }

 private:
  void* ptr_ = nullptr;
  void* own_ = nullptr;
};

int32_t p2_exec_c(const double* in, double* out, const Pow2Spec* spec, void* work, bool forward) {
  if (spec == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != PRIM_KIND_P2_C_D) return PRIM_STATUS_WRONG_KIND;
  if (in == nullptr || out == nullptr) return PRIM_STATUS_NULL;
  const int32_t k = spec->order;
  const int64_t n = int64_t{1} << k;
  const bool scaled = (forward ? spec->fwd_scaled : spec->bwd_scaled) != 0;
  if (k <= kCuts.codelet) {
    if (scaled) {
      (forward ? pow2_codelets_d.c_fwd_scaled : pow2_codelets_d.c_bwd_scaled)[k](in, out, spec->scale);
    } else {
      (forward ? pow2_codelets_d.c_fwd : pow2_codelets_d.c_bwd)[k](in, out);
    }
    return PRIM_STATUS_OK;
  }
  WorkBuffer w(spec, work);
  if (w.failed(spec)) return PRIM_STATUS_NO_MEMORY;
  if (k <= kCuts.incache) {
    (forward ? pow2_incache_fwd_d : pow2_incache_bwd_d)(in, out, n, spec->incache_twiddles, spec->bitrev_table,
                                                        w.get());
    if (scaled) prim_scale_d(spec->scale, out, static_cast<int32_t>(2 * n));
  } else {
    (forward ? pow2_large_fwd_d : pow2_large_bwd_d)(spec, in, out, k, w.get());
  }
  return PRIM_STATUS_OK;
}

int32_t p2_exec_split(const double* in_re, const double* in_im, double* out_re, double* out_im,
                      const Pow2Spec* spec, void* work, bool forward) {
  if (spec == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != PRIM_KIND_P2_SPLIT_D) return PRIM_STATUS_WRONG_KIND;
  if (in_re == nullptr || in_im == nullptr || out_re == nullptr || out_im == nullptr) return PRIM_STATUS_NULL;
  const int32_t k = spec->order;
  const int64_t n = int64_t{1} << k;
  const bool scaled = (forward ? spec->fwd_scaled : spec->bwd_scaled) != 0;
  if (k <= kCuts.codelet) {
    if (scaled) {
      (forward ? pow2_codelets_d.split_fwd_scaled : pow2_codelets_d.split_bwd_scaled)[k](in_re, in_im, out_re,
                                                                                          out_im, spec->scale);
    } else {
      (forward ? pow2_codelets_d.split_fwd : pow2_codelets_d.split_bwd)[k](in_re, in_im, out_re, out_im);
    }
    return PRIM_STATUS_OK;
  }
  WorkBuffer w(spec, work);
  if (w.failed(spec)) return PRIM_STATUS_NO_MEMORY;
  if (k <= kCuts.incache) {
    (forward ? pow2_incache_split_fwd_d : pow2_incache_split_bwd_d)(in_re, in_im, out_re, out_im, n,
                                                                    spec->incache_twiddles, spec->bitrev_table,
                                                                    w.get());
    if (scaled) {
      prim_scale_d(spec->scale, out_re, static_cast<int32_t>(n));
      prim_scale_d(spec->scale, out_im, static_cast<int32_t>(n));
    }
  } else {
    (forward ? pow2_large_split_fwd_d : pow2_large_split_bwd_d)(spec, in_re, in_im, out_re, out_im, k, w.get());
  }
  return PRIM_STATUS_OK;
}

int32_t p2r_check(const Pow2Spec* spec, const double* in, const double* out) {
  if (spec == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != PRIM_KIND_P2_R_D) return PRIM_STATUS_WRONG_KIND;
  if (in == nullptr || out == nullptr) return PRIM_STATUS_NULL;
  return PRIM_STATUS_OK;
}

// The complex transform of the half length m = 2^(k-1) from in to out.
void half_transform(const Pow2Spec* spec, const double* in, double* out, void* work, bool forward) {
  const int32_t c = spec->order - 1;
  const int64_t m = int64_t{1} << c;
  const bool scaled = (forward ? spec->fwd_scaled : spec->bwd_scaled) != 0;
  if (c <= kCuts.codelet) {
    if (scaled) {
      (forward ? pow2_codelets_d.c_fwd_scaled : pow2_codelets_d.c_bwd_scaled)[c](in, out, spec->scale);
    } else {
      (forward ? pow2_codelets_d.c_fwd : pow2_codelets_d.c_bwd)[c](in, out);
    }
  } else if (c <= kCuts.incache) {
    (forward ? pow2_incache_fwd_d : pow2_incache_bwd_d)(in, out, m, spec->incache_twiddles, spec->bitrev_table,
                                                        work);
    if (scaled) prim_scale_d(spec->scale, out, static_cast<int32_t>(2 * m));
  } else {
    (forward ? pow2_large_fwd_d : pow2_large_bwd_d)(spec, in, out, c, work);
  }
}

int32_t p2r_bwd(const double* in, double* out, const Pow2Spec* spec, void* work, bool ccs) {
  const int32_t status = p2r_check(spec, in, out);
  if (status != PRIM_STATUS_OK) return status;
  const int32_t k = spec->order;
  const int64_t n = int64_t{1} << k;
  const bool scaled = spec->bwd_scaled != 0;
  if (k <= kCuts.real_codelet) {
    const double* src = in;
    if (ccs) {  // PERM order on out first, front to back
      const double nyquist = in[n];
      out[0] = in[0];
      if (n > 1) out[1] = nyquist;
      for (int64_t i = 2; i < n; ++i) out[i] = in[i];
      src = out;
    }
    if (scaled) {
      pow2_codelets_d.r_bwd_scaled[k](src, out, spec->scale);
    } else {
      pow2_codelets_d.r_bwd[k](src, out);
    }
    return PRIM_STATUS_OK;
  }
  WorkBuffer w(spec, work);
  if (w.failed(spec)) return PRIM_STATUS_NO_MEMORY;
  const double r0 = in[0], rh = ccs ? in[n] : in[1];
  out[0] = r0 + rh;
  out[1] = r0 - rh;
  pow2_real_pre_bwd_d(in, out, n / 2, -1, spec->real_bwd_twiddles);
  half_transform(spec, out, out, w.get(), false);
  return PRIM_STATUS_OK;
}

}  // namespace

int32_t prim_p2_init_c_d(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint) {
  return p2_init(out, order, flag, hint, PRIM_KIND_P2_C_D);
}
int32_t prim_p2_init_split_d(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint) {
  return p2_init(out, order, flag, hint, PRIM_KIND_P2_SPLIT_D);
}
int32_t prim_p2_init_r_d(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint) {
  return p2_init(out, order, flag, hint, PRIM_KIND_P2_R_D);
}
int32_t prim_p2_get_size_c_d(const Pow2Spec* spec, int32_t* size) {
  return p2_get_size(spec, size, PRIM_KIND_P2_C_D);
}
int32_t prim_p2_get_size_split_d(const Pow2Spec* spec, int32_t* size) {
  return p2_get_size(spec, size, PRIM_KIND_P2_SPLIT_D);
}
int32_t prim_p2_get_size_r_d(const Pow2Spec* spec, int32_t* size) {
  return p2_get_size(spec, size, PRIM_KIND_P2_R_D);
}
int32_t prim_p2_free_c_d(Pow2Spec* spec) { return p2_free(spec, PRIM_KIND_P2_C_D); }
int32_t prim_p2_free_split_d(Pow2Spec* spec) { return p2_free(spec, PRIM_KIND_P2_SPLIT_D); }
int32_t prim_p2_free_r_d(Pow2Spec* spec) { return p2_free(spec, PRIM_KIND_P2_R_D); }

int32_t prim_p2_exec_c_fwd_d(const double* in, double* out, const Pow2Spec* spec, void* work) {
  return p2_exec_c(in, out, spec, work, true);
}
int32_t prim_p2_exec_c_bwd_d(const double* in, double* out, const Pow2Spec* spec, void* work) {
  return p2_exec_c(in, out, spec, work, false);
}
int32_t prim_p2_exec_split_fwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im,
                                 const Pow2Spec* spec, void* work) {
  return p2_exec_split(in_re, in_im, out_re, out_im, spec, work, true);
}
int32_t prim_p2_exec_split_bwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im,
                                 const Pow2Spec* spec, void* work) {
  return p2_exec_split(in_re, in_im, out_re, out_im, spec, work, false);
}

int32_t prim_p2_exec_r_fwd_d(const double* in, double* out, const Pow2Spec* spec, void* work) {
  const int32_t status = p2r_check(spec, in, out);
  if (status != PRIM_STATUS_OK) return status;
  const int32_t k = spec->order;
  const int64_t n = int64_t{1} << k;
  if (k <= kCuts.real_codelet) {
    if (spec->fwd_scaled != 0) {
      pow2_codelets_d.r_fwd_scaled[k](in, out, spec->scale);
    } else {
      pow2_codelets_d.r_fwd[k](in, out);
    }
    return PRIM_STATUS_OK;
  }
  WorkBuffer w(spec, work);
  if (w.failed(spec)) return PRIM_STATUS_NO_MEMORY;
  half_transform(spec, in, out, w.get(), true);
  const double a = out[0], b = out[1];
  out[0] = a + b;
  out[1] = a - b;
  pow2_real_post_fwd_d(out, n / 2, 1, spec->real_fwd_twiddles);
  return PRIM_STATUS_OK;
}
int32_t prim_p2_exec_r_bwd_perm_d(const double* in, double* out, const Pow2Spec* spec, void* work) {
  return p2r_bwd(in, out, spec, work, false);
}
int32_t prim_p2_exec_r_bwd_ccs_d(const double* in, double* out, const Pow2Spec* spec, void* work) {
  return p2r_bwd(in, out, spec, work, true);
}

}  // namespace pelx::PELX_LEVEL_NS
