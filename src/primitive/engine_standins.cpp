// Scalar stand-ins (one copy per level) for the engines behind the primitive
// layer's complex and split front: the codelets of lengths 1 to 16, the
// power-of-two specs, the mixed-radix plan and its drivers, and Bluestein's
// method. Each keeps the arguments, statuses, scaling
// behaviour, fields and work sizes of the engine it stands for and computes
// its values by plain scalar code; every definition is tagged PELX_STANDIN.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// cos and sin of 2*pi*m/n for 0 <= m < n, each from an angle of at most pi/4.
void root_of(int64_t m, int64_t n, double* c_out, double* s_out) {  // PELX_STANDIN
  constexpr double kHalfPi = 1.57079632679489661923132169163975144;
  const int64_t quarter_turns = 4 * m;
  const int64_t q = quarter_turns / n;
  const int64_t r = quarter_turns - q * n;
  double c, s;
  if (2 * r <= n) {
    const double angle = kHalfPi * static_cast<double>(r) / static_cast<double>(n);
    c = cos(angle);
    s = sin(angle);
  } else {
    const double angle = kHalfPi * static_cast<double>(n - r) / static_cast<double>(n);
    c = sin(angle);
    s = cos(angle);
  }
  switch (q) {
    case 0: *c_out = c; *s_out = s; break;
    case 1: *c_out = -s; *s_out = c; break;
    case 2: *c_out = -c; *s_out = -s; break;
    default: *c_out = s; *s_out = -c; break;
  }
}

// The direct transform of n points given as (re, im) at a stride, into out
// at a stride, from a table of the n forward roots (cos, -sin) pairs. `sign`
// -1 forward, +1 backward. The input is read whole before out is written when
// `copy` holds room for 2n doubles; sums run in blocks of about sqrt(n) terms
// to keep their rounding error small.
void dft_by_roots(int64_t n, const double* xr, const double* xi, int64_t istep, double* yr, double* yi,
                  int64_t ostep, int sign, const double* roots, double* copy, double scale) {  // PELX_STANDIN
  for (int64_t j = 0; j < n; ++j) {
    copy[2 * j] = xr[j * istep];
    copy[2 * j + 1] = xi[j * istep];
  }
  int64_t block = 8;
  while (block * block < n) block *= 2;
  for (int64_t k = 0; k < n; ++k) {
    double sum_re = 0, sum_im = 0;
    int64_t e = 0;
    for (int64_t j0 = 0; j0 < n; j0 += block) {
      double part_re = 0, part_im = 0;
      const int64_t end = j0 + block < n ? j0 + block : n;
      for (int64_t j = j0; j < end; ++j) {
        const double c = roots[2 * e];
        const double s = sign < 0 ? roots[2 * e + 1] : -roots[2 * e + 1];
        const double a = copy[2 * j], b = copy[2 * j + 1];
        part_re += a * c - b * s;
        part_im += a * s + b * c;
        e += k;
        if (e >= n) e -= n;
      }
      sum_re += part_re;
      sum_im += part_im;
    }
    yr[k * ostep] = sum_re * scale;
    yi[k * ostep] = sum_im * scale;
  }
}

// ---- codelets of lengths 1 to 16 ----

void small_dft(int n, const double* xr, const double* xi, int step, double* yr, double* yi, int sign,
               double scale) {  // PELX_STANDIN
  double roots[32], copy[32];
  for (int m = 0; m < n; ++m) {
    double c, s;
    root_of(m, n, &c, &s);
    roots[2 * m] = c;
    roots[2 * m + 1] = -s;
  }
  dft_by_roots(n, xr, xi, step, yr, yi, step, sign, roots, copy, scale);
}

template <int N, int Sign>
void cdl_c(const double* in, double* out) {  // PELX_STANDIN
  small_dft(N, in, in + 1, 2, out, out + 1, Sign, 1.0);
}
template <int N, int Sign>
void cdl_c_scaled(const double* in, double* out, double scale) {  // PELX_STANDIN
  small_dft(N, in, in + 1, 2, out, out + 1, Sign, scale);
}
template <int N, int Sign>
void cdl_split(const double* in_re, const double* in_im, double* out_re, double* out_im) {  // PELX_STANDIN
  small_dft(N, in_re, in_im, 1, out_re, out_im, Sign, 1.0);
}
template <int N, int Sign>
void cdl_split_scaled(const double* in_re, const double* in_im, double* out_re, double* out_im,
                      double scale) {  // PELX_STANDIN
  small_dft(N, in_re, in_im, 1, out_re, out_im, Sign, scale);
}

}  // namespace

// ---- real codelets of lengths 1 to 16 (PERM order) ----

namespace {

// Forward: n reals to PERM order (even n: R0, R(n/2), R1, I1, ...; odd n:
// R0, R1, I1, ...), times scale.
void small_real_fwd(int n, const double* in, double* out, double scale) {  // PELX_STANDIN
  double x[16];
  for (int j = 0; j < n; ++j) x[j] = in[j];
  for (int k = 0; 2 * k <= n; ++k) {
    double re = 0, im = 0;
    for (int j = 0; j < n; ++j) {
      double c, s;
      root_of((int64_t{j} * k) % n, n, &c, &s);
      re += x[j] * c;
      im -= x[j] * s;
    }
    if (k == 0) {
      out[0] = re * scale;
    } else if (2 * k == n) {
      out[1] = re * scale;
    } else {
      const int base = n % 2 == 0 ? 2 * k : 2 * k - 1;
      out[base] = re * scale;
      out[base + 1] = im * scale;
    }
  }
}

// Backward: a PERM spectrum to the n samples, times scale.
void small_real_bwd(int n, const double* in, double* out, double scale) {  // PELX_STANDIN
  double spec[16];
  for (int j = 0; j < n; ++j) spec[j] = in[j];
  for (int j = 0; j < n; ++j) {
    double sum = spec[0];
    if (n % 2 == 0 && n > 1) sum += (j % 2 == 0 ? 1.0 : -1.0) * spec[1];
    for (int k = 1; 2 * k < n; ++k) {
      const int base = n % 2 == 0 ? 2 * k : 2 * k - 1;
      double c, s;
      root_of((int64_t{j} * k) % n, n, &c, &s);
      sum += 2.0 * (spec[base] * c - spec[base + 1] * s);
    }
    out[j] = sum * scale;
  }
}

template <int N, int Sign>
void cdl_r(const double* in, double* out) {  // PELX_STANDIN
  if (Sign < 0) {
    small_real_fwd(N, in, out, 1.0);
  } else {
    small_real_bwd(N, in, out, 1.0);
  }
}
template <int N, int Sign>
void cdl_r_scaled(const double* in, double* out, double scale) {  // PELX_STANDIN
  if (Sign < 0) {
    small_real_fwd(N, in, out, scale);
  } else {
    small_real_bwd(N, in, out, scale);
  }
}

}  // namespace

#define PELX_CODELET_ROW(fn, sign)                                                                             \
  {nullptr,       fn<1, sign>,  fn<2, sign>,  fn<3, sign>,  fn<4, sign>,  fn<5, sign>,  fn<6, sign>,            \
   fn<7, sign>,   fn<8, sign>,  fn<9, sign>,  fn<10, sign>, fn<11, sign>, fn<12, sign>, fn<13, sign>,           \
   fn<14, sign>,  fn<15, sign>, fn<16, sign>}

const PrimCodeletTableD prim_codelets_d = {  // PELX_STANDIN
    PELX_CODELET_ROW(cdl_c_scaled, -1),     PELX_CODELET_ROW(cdl_c, -1),
    PELX_CODELET_ROW(cdl_c_scaled, 1),      PELX_CODELET_ROW(cdl_c, 1),
    PELX_CODELET_ROW(cdl_split_scaled, -1), PELX_CODELET_ROW(cdl_split, -1),
    PELX_CODELET_ROW(cdl_split_scaled, 1),  PELX_CODELET_ROW(cdl_split, 1),
    PELX_CODELET_ROW(cdl_r_scaled, -1),     PELX_CODELET_ROW(cdl_r, -1),
    PELX_CODELET_ROW(cdl_r_scaled, 1),      PELX_CODELET_ROW(cdl_r, 1),
};
#undef PELX_CODELET_ROW

// ---- power-of-two specs ----

namespace {

constexpr int64_t kP2HeaderBytes = (sizeof(Pow2Spec) + 63) / 64 * 64;

int64_t round64(int64_t bytes) { return (bytes + 63) / 64 * 64; }

int32_t p2_init(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint, int32_t kind) {  // PELX_STANDIN
  if (out == nullptr) return PRIM_STATUS_NULL;
  if (static_cast<uint32_t>(order) > 30) return PRIM_STATUS_BAD_ORDER;
  if (flag != POW2_INIT_SCALE_NONE && flag != POW2_INIT_SCALE_SQRT && flag != POW2_INIT_SCALE_FWD &&
      flag != POW2_INIT_SCALE_BWD) {
    return PRIM_STATUS_BAD_FLAG;
  }
  if (order > kPrimP2OrderLimitD) return PRIM_STATUS_BAD_ORDER;
  const int64_t n = int64_t{1} << order;
  const bool codelets = order <= kPrimP2CodeletOrderD;
  // In-cache layout: bit-reversal table (n/4 + 1 int32), then the twiddle
  // table of n complex values, each on a 64-byte boundary.
  const int64_t bitrev_bytes = round64(4 * (n / 4 + 1));
  const int64_t block_bytes = codelets ? kPrimP2SmallBlock : 16 * n + 64 + n + 64 + 256;
  // The work size and its size-query answer (+64) are 32-bit counts: an
  // order whose work does not fit cannot be served.
  const int64_t work_bytes = codelets ? 0 : 16 * n;
  if (work_bytes + 64 > INT32_MAX) return PRIM_STATUS_NO_MEMORY;
  unsigned char* block = static_cast<unsigned char*>(prim_malloc(block_bytes));
  if (block == nullptr) return PRIM_STATUS_NO_MEMORY;
  Pow2Spec* spec = reinterpret_cast<Pow2Spec*>(block);
  prim_zero_bytes(spec, static_cast<int32_t>(sizeof(Pow2Spec)));
  spec->hint = hint;
  spec->order = order;
  spec->owns_block = 0;
  spec->block = block;
  switch (flag) {
    case POW2_INIT_SCALE_SQRT:
      spec->scale_fwd = spec->scale_bwd = 1;
      spec->scale = 1.0 / sqrt(static_cast<double>(n));
      break;
    case POW2_INIT_SCALE_FWD: spec->scale_fwd = 1; spec->scale = 1.0 / static_cast<double>(n); break;
    case POW2_INIT_SCALE_BWD: spec->scale_bwd = 1; spec->scale = 1.0 / static_cast<double>(n); break;
    default: break;
  }
  if (!codelets) {
    spec->bitrev_table = block + kP2HeaderBytes;
    spec->twiddles = reinterpret_cast<double*>(block + kP2HeaderBytes + bitrev_bytes);
    for (int64_t k = 0; k < n; ++k) {
      double c, s;
      root_of(k, n, &c, &s);
      spec->twiddles[2 * k] = c;
      spec->twiddles[2 * k + 1] = -s;
    }
    spec->work_size = static_cast<int32_t>(work_bytes);
  }
  spec->kind = kind;
  spec->owns_block = 1;
  *out = spec;
  return PRIM_STATUS_OK;
}

int32_t p2_get_size(const Pow2Spec* spec, int32_t* size, int32_t kind) {  // PELX_STANDIN
  if (spec == nullptr || size == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != kind) return PRIM_STATUS_WRONG_KIND;
  *size = spec->work_size > 0 ? spec->work_size + 64 : 0;
  return PRIM_STATUS_OK;
}

int32_t p2_free(Pow2Spec* spec, int32_t kind) {  // PELX_STANDIN
  if (spec == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != kind) return PRIM_STATUS_WRONG_KIND;
  spec->kind = 0;
  if (spec->owns_block == 1) prim_free(spec->block);
  return PRIM_STATUS_OK;
}

// Radix-2 transform in place on (re, im) at a stride, from the n forward
// roots; `sign` -1 forward, +1 backward.
void radix2(int64_t n, double* re, double* im, int64_t step, const double* roots, int sign) {  // PELX_STANDIN
  for (int64_t i = 1, j = 0; i < n; ++i) {
    int64_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      double t = re[i * step]; re[i * step] = re[j * step]; re[j * step] = t;
      t = im[i * step]; im[i * step] = im[j * step]; im[j * step] = t;
    }
  }
  for (int64_t len = 2; len <= n; len *= 2) {
    const int64_t half = len / 2, stride = n / len;
    for (int64_t b = 0; b < n; b += len) {
      for (int64_t j = 0; j < half; ++j) {
        const double c = roots[2 * j * stride];
        const double s = sign < 0 ? roots[2 * j * stride + 1] : -roots[2 * j * stride + 1];
        const int64_t p = (b + j) * step, q = (b + j + half) * step;
        const double tr = re[q] * c - im[q] * s, ti = re[q] * s + im[q] * c;
        re[q] = re[p] - tr;
        im[q] = im[p] - ti;
        re[p] += tr;
        im[p] += ti;
      }
    }
  }
}

int32_t p2_exec(const double* in_re, const double* in_im, double* out_re, double* out_im, int64_t istep,
                const Pow2Spec* spec, int32_t kind, bool forward) {  // PELX_STANDIN
  if (spec == nullptr) return PRIM_STATUS_NULL;
  if (spec->kind != kind) return PRIM_STATUS_WRONG_KIND;
  if (in_re == nullptr || in_im == nullptr || out_re == nullptr || out_im == nullptr) return PRIM_STATUS_NULL;
  const int64_t n = int64_t{1} << spec->order;
  if (in_re != out_re) {
    for (int64_t k = 0; k < n; ++k) {
      const double a = in_re[k * istep], b = in_im[k * istep];
      out_re[k * istep] = a;
      out_im[k * istep] = b;
    }
  }
  if (spec->twiddles != nullptr) {
    radix2(n, out_re, out_im, istep, spec->twiddles, forward ? -1 : 1);
  } else {
    double roots[2 * 64];
    for (int64_t k = 0; k < n; ++k) {
      double c, s;
      root_of(k, n, &c, &s);
      roots[2 * k] = c;
      roots[2 * k + 1] = -s;
    }
    radix2(n, out_re, out_im, istep, roots, forward ? -1 : 1);
  }
  if ((forward ? spec->scale_fwd : spec->scale_bwd) != 0) {
    for (int64_t k = 0; k < n; ++k) {
      out_re[k * istep] *= spec->scale;
      out_im[k * istep] *= spec->scale;
    }
  }
  return PRIM_STATUS_OK;
}

}  // namespace

int32_t prim_p2_init_c_d(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint) {  // PELX_STANDIN
  return p2_init(out, order, flag, hint, PRIM_KIND_P2_C_D);
}
int32_t prim_p2_init_split_d(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint) {  // PELX_STANDIN
  return p2_init(out, order, flag, hint, PRIM_KIND_P2_SPLIT_D);
}
int32_t prim_p2_get_size_c_d(const Pow2Spec* spec, int32_t* size) {  // PELX_STANDIN
  return p2_get_size(spec, size, PRIM_KIND_P2_C_D);
}
int32_t prim_p2_get_size_split_d(const Pow2Spec* spec, int32_t* size) {  // PELX_STANDIN
  return p2_get_size(spec, size, PRIM_KIND_P2_SPLIT_D);
}
int32_t prim_p2_free_c_d(Pow2Spec* spec) { return p2_free(spec, PRIM_KIND_P2_C_D); }  // PELX_STANDIN
int32_t prim_p2_free_split_d(Pow2Spec* spec) { return p2_free(spec, PRIM_KIND_P2_SPLIT_D); }  // PELX_STANDIN

// The stand-in transforms in place on out and needs no work buffer.
int32_t prim_p2_exec_c_fwd_d(const double* in, double* out, const Pow2Spec* spec, void*) {  // PELX_STANDIN
  return p2_exec(in, in == nullptr ? nullptr : in + 1, out, out == nullptr ? nullptr : out + 1, 2, spec,
                 PRIM_KIND_P2_C_D, true);
}
int32_t prim_p2_exec_c_bwd_d(const double* in, double* out, const Pow2Spec* spec, void*) {  // PELX_STANDIN
  return p2_exec(in, in == nullptr ? nullptr : in + 1, out, out == nullptr ? nullptr : out + 1, 2, spec,
                 PRIM_KIND_P2_C_D, false);
}
int32_t prim_p2_exec_split_fwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im,
                                 const Pow2Spec* spec, void*) {  // PELX_STANDIN
  return p2_exec(in_re, in_im, out_re, out_im, 1, spec, PRIM_KIND_P2_SPLIT_D, true);
}
int32_t prim_p2_exec_split_bwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im,
                                 const Pow2Spec* spec, void*) {  // PELX_STANDIN
  return p2_exec(in_re, in_im, out_re, out_im, 1, spec, PRIM_KIND_P2_SPLIT_D, false);
}

// ---- mixed-radix plan ----

// Completes the plan as the plan builder does (radix order at the 128/256-bit
// levels, sub-lengths, strides, counts, generic-radix tables, per-stage
// twiddles, group offsets, work size). The stand-in drivers compute by the
// direct sum and need the n roots: they keep them in the twiddles slot of the
// first-pass record (record D+1), which the release frees with the plan.
int32_t prim_mr_init_d(PrimDftSpec* spec, int32_t n, const double* roots, int32_t m) {  // PELX_STANDIN
  PrimMrStage* st = spec->stages;
  int32_t d = spec->deepest_stage;
  if (!kPrimWideLevel) {
    int32_t r0 = st[0].radix;
    bool exchanged = false;
    if (st[1].radix == 4) {
      if (r0 == 6) {
        st[0].radix = st[d + 1].radix;
        st[d + 1].radix = 6;
        exchanged = true;
      } else {
        st[0].radix = 4 * r0;
        for (int32_t i = 1; i <= d; ++i) st[i].radix = st[i + 1].radix;
        st[d + 1].radix = 0;
        d -= 1;
        spec->deepest_stage = d;
        r0 = st[0].radix;
      }
    }
    if (!exchanged && (r0 == 2 || r0 == 4 || r0 == 6 || r0 == 8 || r0 == 16)) {
      st[0].radix = st[d + 1].radix;
      st[d + 1].radix = r0;
    }
  }
  int32_t product = 1, rest = n;
  for (int32_t i = 0; i <= d; ++i) {
    st[i].stride = product;
    product *= st[i].radix;
    rest /= st[i].radix;
    st[i].sub_length = rest;
  }
  const int64_t k_step = m / n;
  int32_t count = 1;
  int64_t e = 0;
  void* last_table = nullptr;
  int32_t last_radix = 0;
  for (int32_t i = 0; i <= d; ++i) {
    const int32_t r = st[i].radix, len = st[i].sub_length;
    st[i].count = count;
    if (r % 2 == 1 && r >= 15) {
      if (last_table == nullptr || last_radix != r) {
        last_table = prim_make_direct_table_d(r, roots, m);
        if (last_table == nullptr) return PRIM_STATUS_NO_MEMORY;
        last_radix = r;
      }
      st[i].trig_table = last_table;
      if (r > e) e = r;
    }
    if (i == d && len % 2 == 1 && len >= 15) {
      void* table = (last_table != nullptr && last_radix == len) ? last_table
                                                                  : prim_make_direct_table_d(len, roots, m);
      if (table == nullptr) return PRIM_STATUS_NO_MEMORY;
      st[d + 1].trig_table = table;
      if (len > e) e = len;
    }
    const bool four_column = kPrimWideLevel && r <= 16;
    const int64_t bytes = four_column ? int64_t{r} * 64 * ((len + 7) / 4) : int64_t{r} * len * 16;
    double* tw = static_cast<double*>(prim_malloc(bytes));
    if (tw == nullptr) return PRIM_STATUS_NO_MEMORY;
    memset(tw, 0, static_cast<size_t>(bytes));
    // Stand-in form: per column j, the R values tw(j, q), q = 0 .. R-1.
    for (int64_t j = 0; j < len; ++j) {
      for (int64_t q = 0; q < r; ++q) {
        const int64_t idx = j * q * k_step * st[i].stride;
        tw[2 * (j * r + q)] = roots[2 * idx];
        tw[2 * (j * r + q) + 1] = roots[2 * idx + 1];
      }
    }
    if (!kPrimWideLevel && r > 13 && len % 2 == 0 && 2 * r > e) e = 2 * r;
    st[i].twiddles = tw;
    if (i == d) break;
    count = int64_t{r} * len > kPrimMrThreshold ? 1 : count * r;
  }
  spec->work_size = static_cast<int32_t>((int64_t{n} + e) * 16 + 128);
  int32_t* perm = static_cast<int32_t*>(prim_malloc(4 * int64_t{count}));
  if (perm == nullptr) return PRIM_STATUS_NO_MEMORY;
  perm[0] = 0;
  int32_t size = 1;
  for (int32_t k = d - 1; k >= 0; --k) {
    const int32_t r = st[k].radix;
    if (size < count) {
      for (int32_t jj = r - 1; jj >= 0; --jj) {
        for (int32_t x = 0; x < size; ++x) perm[jj * size + x] = r * perm[x] + jj;
      }
      size *= r;
    } else {
      for (int32_t x = 0; x < count; ++x) perm[x] *= r;
    }
  }
  spec->perm = perm;
  // The stand-in drivers' own copy of the roots.
  double* own = static_cast<double*>(prim_malloc(16 * int64_t{n}));
  if (own == nullptr) return PRIM_STATUS_NO_MEMORY;
  for (int64_t t = 0; t < n; ++t) {
    own[2 * t] = roots[2 * t * k_step];
    own[2 * t + 1] = roots[2 * t * k_step + 1];
  }
  st[d + 1].twiddles = own;
  return PRIM_STATUS_OK;
}

namespace {

// The work buffer (64-aligned, (n + e) * 16 + 128 bytes) holds the input copy.
void mr_exec(const PrimDftSpec* spec, const double* xr, const double* xi, int64_t istep, double* yr, double* yi,
             void* work, int sign) {  // PELX_STANDIN
  const double* roots = spec->stages[spec->deepest_stage + 1].twiddles;
  // The planned length: a real spec of even length n plans its half length.
  const int64_t len = spec->kind == PRIM_KIND_DFT_R_D && spec->length % 2 == 0 ? spec->length / 2 : spec->length;
  dft_by_roots(len, xr, xi, istep, yr, yi, istep, sign, roots, static_cast<double*>(work), 1.0);
}

}  // namespace

void prim_mr_exec_c_fwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work) {  // PELX_STANDIN
  mr_exec(spec, in, in + 1, 2, out, out + 1, work, -1);
}
void prim_mr_exec_c_bwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work) {  // PELX_STANDIN
  mr_exec(spec, in, in + 1, 2, out, out + 1, work, 1);
}
void prim_mr_exec_split_fwd_d(const PrimDftSpec* spec, const double* in_re, const double* in_im, double* out_re,
                              double* out_im, void* work) {  // PELX_STANDIN
  mr_exec(spec, in_re, in_im, 1, out_re, out_im, work, -1);
}
void prim_mr_exec_split_bwd_d(const PrimDftSpec* spec, const double* in_re, const double* in_im, double* out_re,
                              double* out_im, void* work) {  // PELX_STANDIN
  mr_exec(spec, in_re, in_im, 1, out_re, out_im, work, 1);
}

// ---- Bluestein's method ----

namespace {

constexpr int32_t kPaddedLengths[] = {128,  144,  160,  192,  200,  256,  288,  320,  384,  400,  512,
                                      576,  640,  768,  800,  1024, 1152, 1280, 1536, 1600, 2048, 2304,
                                      2560, 3072, 3200, 4096, 4608, 5120, 6144, 6400, 8192};

int64_t padded_length(int64_t n) {  // PELX_STANDIN
  const int64_t need = 2 * n - 1;
  if (need <= 128) return 128;
  if (need <= 8192) {
    for (int32_t m : kPaddedLengths) {
      if (m >= need) return m;
    }
  }
  int64_t m = 2;
  while (m < need) m *= 2;
  return m;
}

// The convolution core shared by the complex and split executes: on entry w
// holds chirp * input (n values) and zeros up to m; on return out holds the
// forward DFT.
int32_t bluestein_core(const PrimDftSpec* spec, double* w) {  // PELX_STANDIN
  const int64_t m = spec->bluestein_length;
  void* nested_work = w + 2 * m;
  int32_t status = prim_dft_exec_c_fwd_d(w, w, spec->bluestein_spec, nested_work);
  if (status != PRIM_STATUS_OK) return status;
  prim_cmul_d(spec->chirp_filter, w, static_cast<int32_t>(m));
  return prim_dft_exec_c_bwd_d(w, w, spec->bluestein_spec, nested_work);
}

}  // namespace

int32_t prim_bluestein_init_d(PrimDftSpec* spec, int32_t n, const double* roots, int32_t m_roots) {  // PELX_STANDIN
  const int64_t len = n;
  const int64_t m = padded_length(len);
  if (m > INT32_MAX / 16) return PRIM_STATUS_BAD_LENGTH;
  spec->bluestein_length = static_cast<int32_t>(m);
  spec->chirp = static_cast<double*>(prim_malloc(16 * len));
  if (spec->chirp == nullptr) return PRIM_STATUS_NO_MEMORY;
  spec->chirp_filter = static_cast<double*>(prim_malloc(16 * m));
  if (spec->chirp_filter == nullptr) return PRIM_STATUS_NO_MEMORY;
  const double* roots2n = roots;
  double* own = nullptr;
  if (m_roots != 2 * n) {
    own = prim_make_twiddles_d(2 * n);
    if (own == nullptr) return PRIM_STATUS_NO_MEMORY;
    roots2n = own;
  }
  int64_t e = 0;
  for (int64_t k = 0; k < len; ++k) {
    spec->chirp[2 * k] = roots2n[2 * e];
    spec->chirp[2 * k + 1] = roots2n[2 * e + 1];
    e += 2 * k + 1;
    if (e >= 2 * len) e -= 2 * len;
  }
  prim_free(own);
  double* h = spec->chirp_filter;
  for (int64_t k = 0; k < len; ++k) {
    h[2 * k] = spec->chirp[2 * k];
    h[2 * k + 1] = -spec->chirp[2 * k + 1];
  }
  prim_zero_c_d(h + 2 * len, static_cast<int32_t>(m - len));
  for (int64_t k = 1; k < len; ++k) {
    h[2 * (m - k)] = h[2 * k];
    h[2 * (m - k) + 1] = h[2 * k + 1];
  }
  void* nested = nullptr;
  int32_t status = prim_dft_init_c_d(&nested, static_cast<int32_t>(m), POW2_INIT_SCALE_NONE, 0);
  if (status != PRIM_STATUS_OK) return status;
  spec->bluestein_spec = static_cast<PrimDftSpec*>(nested);
  status = prim_dft_exec_c_fwd_d(h, h, nested, nullptr);
  if (status != PRIM_STATUS_OK) return status;
  prim_scale_d(1.0 / static_cast<double>(m), h, static_cast<int32_t>(2 * m));
  int32_t nested_size = 0;
  prim_dft_get_size_c_d(nested, &nested_size);
  // 16m + the nested work + 64: beyond a 32-bit count the length is refused.
  const int64_t work = 16 * m + nested_size + 64;
  if (work > INT32_MAX) return PRIM_STATUS_BAD_LENGTH;
  spec->work_size = static_cast<int32_t>(work);
  return PRIM_STATUS_OK;
}

int32_t prim_bluestein_exec_c_d(const PrimDftSpec* spec, const double* in, double* out, int32_t n,
                                int32_t direction, void* work) {  // PELX_STANDIN
  const int64_t m = spec->bluestein_length;
  double* w = static_cast<double*>(work);
  prim_cmul3_d(spec->chirp, in, w, n);
  prim_zero_c_d(w + 2 * int64_t{n}, static_cast<int32_t>(m - n));
  const int32_t status = bluestein_core(spec, w);
  if (status != PRIM_STATUS_OK) return status;
  prim_cmul3_d(spec->chirp, w, out, n);
  if (direction < 0) {
    for (int64_t k = 1; 2 * k < n; ++k) {
      for (int part = 0; part < 2; ++part) {
        const double t = out[2 * k + part];
        out[2 * k + part] = out[2 * (n - k) + part];
        out[2 * (n - k) + part] = t;
      }
    }
  }
  return PRIM_STATUS_OK;
}

int32_t prim_bluestein_exec_split_d(const PrimDftSpec* spec, const double* in_re, const double* in_im,
                                    double* out_re, double* out_im, int32_t direction, void* work) {  // PELX_STANDIN
  const int64_t n = spec->length, m = spec->bluestein_length;
  double* w = static_cast<double*>(work);
  const double* c = spec->chirp;
  for (int64_t k = 0; k < n; ++k) {
    const double a = in_re[k], b = in_im[k];
    w[2 * k] = c[2 * k] * a - c[2 * k + 1] * b;
    w[2 * k + 1] = c[2 * k] * b + c[2 * k + 1] * a;
  }
  prim_zero_c_d(w + 2 * n, static_cast<int32_t>(m - n));
  const int32_t status = bluestein_core(spec, w);
  if (status != PRIM_STATUS_OK) return status;
  for (int64_t k = 0; k < n; ++k) {
    const double a = w[2 * k], b = w[2 * k + 1];
    out_re[k] = c[2 * k] * a - c[2 * k + 1] * b;
    out_im[k] = c[2 * k] * b + c[2 * k + 1] * a;
  }
  if (direction < 0) {
    for (int64_t k = 1; 2 * k < n; ++k) {
      double t = out_re[k]; out_re[k] = out_re[n - k]; out_re[n - k] = t;
      t = out_im[k]; out_im[k] = out_im[n - k]; out_im[n - k] = t;
    }
  }
  return PRIM_STATUS_OK;
}


// ---- recombination of even real lengths ----

namespace {

// The forward recombination of a half-length spectrum z (h complex values,
// in place) into the PERM real spectrum; entry(k) gives the pair
// (0.5 cos t_k, 0.5 - 0.5 sin t_k) of t_k = 2*pi*k/(2h).
template <class Entry>
void recombine_fwd(double* d, int64_t h, Entry entry) {  // PELX_STANDIN
  const double a = d[0], b = d[1];
  d[0] = a + b;
  d[1] = a - b;
  for (int64_t k = 1; k <= (h - 1) / 2; ++k) {
    const double are = d[2 * k], aim = d[2 * k + 1];
    const double bre = d[2 * (h - k)], bim = d[2 * (h - k) + 1];
    double hk, lk;
    entry(k, &hk, &lk);
    const double dre = are - bre, dim = aim + bim;
    const double ere = lk * dre + hk * dim, eim = lk * dim - hk * dre;
    d[2 * k] = bre + ere;
    d[2 * k + 1] = eim - bim;
    d[2 * (h - k)] = are - ere;
    d[2 * (h - k) + 1] = eim - aim;
  }
  if (h % 2 == 0) d[h + 1] = -d[h + 1];
}

// The backward recombination of a PERM spectrum s into twice the half-length
// spectrum d (d may be s); entry(k) gives the root (cos t_k, -sin t_k).
template <class Entry>
void recombine_bwd(const double* s, double* d, int64_t h, Entry entry) {  // PELX_STANDIN
  const double a = s[0], b = s[1];
  double mid_re = 0, mid_im = 0;
  if (h % 2 == 0) {
    mid_re = s[h];
    mid_im = s[h + 1];
  }
  d[0] = a + b;
  d[1] = a - b;
  for (int64_t k = 1; k <= (h - 1) / 2; ++k) {
    const double are = s[2 * k], aim = s[2 * k + 1];
    const double bre = s[2 * (h - k)], bim = s[2 * (h - k) + 1];
    double wr, wi;
    entry(k, &wr, &wi);
    const double sre = are + bre, sim = aim - bim, dre = are - bre, dim = aim + bim;
    const double fre = wi * dre - wr * dim, fim = wr * dre + wi * dim;
    d[2 * k] = sre + fre;
    d[2 * k + 1] = sim + fim;
    d[2 * (h - k)] = sre - fre;
    d[2 * (h - k) + 1] = fim - sim;
  }
  if (h % 2 == 0) {
    d[h] = 2.0 * mid_re;
    d[h + 1] = -2.0 * mid_im;
  }
}

// 0.5 * x + 0.5, fused at the levels that have a fused multiply-add.
double half_plus_half(double x) {  // PELX_STANDIN
#if PELX_LEVEL >= 5
  return fma(0.5, x, 0.5);
#else
  return 0.5 * x + 0.5;
#endif
}

// Entry k of a recombination table of this level's layout: consecutive
// pairs from entry 0 (AVX-512 levels), or records of two entries from
// entry 1, {first k, first k+1, second k, second k+1}.
void table_entry(const double* t, int64_t k, double* first, double* second) {  // PELX_STANDIN
  if (kPrimWideLevel) {
    *first = t[2 * k];
    *second = t[2 * k + 1];
  } else {
    const int64_t r = (k - 1) >> 1, lane = (k - 1) & 1;
    *first = t[4 * r + lane];
    *second = t[4 * r + 2 + lane];
  }
}

double* make_real_table(int32_t n, const double* roots, bool forward) {  // PELX_STANDIN
  const int64_t c = (int64_t{n} + 3) / 4;
  const int64_t bytes = kPrimWideLevel ? 16 * c : 16 * c + 16;
  double* t = static_cast<double*>(prim_malloc(bytes));
  if (t == nullptr) return nullptr;
  auto value = [&](int64_t k, double* first, double* second) {
    const double re = roots[2 * k], im = roots[2 * k + 1];
    *first = forward ? 0.5 * re : re;
    *second = forward ? half_plus_half(im) : im;
  };
  if (kPrimWideLevel) {
    for (int64_t k = 0; k < c; ++k) value(k, &t[2 * k], &t[2 * k + 1]);
  } else {
    for (int64_t r = 0; r < (c + 1) / 2; ++r) {
      const int64_t k = 2 * r + 1;
      value(k, &t[4 * r], &t[4 * r + 2]);
      value(k + 1, &t[4 * r + 1], &t[4 * r + 3]);
    }
  }
  return t;
}

}  // namespace

double* prim_make_real_twiddles_fwd_d(int32_t n, const double* roots) {  // PELX_STANDIN
  return make_real_table(n, roots, true);
}
double* prim_make_real_twiddles_bwd_d(int32_t n, const double* roots) {  // PELX_STANDIN
  return make_real_table(n, roots, false);
}
void prim_real_postprocess_d(double* data, int32_t h, const double* table) {  // PELX_STANDIN
  recombine_fwd(data, h, [table](int64_t k, double* a, double* b) { table_entry(table, k, a, b); });
}
void prim_real_preprocess_d(const double* src, double* dst, int32_t h, const double* table) {  // PELX_STANDIN
  recombine_bwd(src, dst, h, [table](int64_t k, double* a, double* b) { table_entry(table, k, a, b); });
}

// ---- power-of-two specs (real) ----

namespace {

// Radix-2 transform in place on h interleaved complex values, from the roots
// of 2h (every second one is a root of h); `sign` -1 forward, +1 backward.
void half_fft(double* z, int64_t h, const double* roots_n, int sign) {  // PELX_STANDIN
  for (int64_t i = 1, j = 0; i < h; ++i) {
    int64_t bit = h >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      double t = z[2 * i]; z[2 * i] = z[2 * j]; z[2 * j] = t;
      t = z[2 * i + 1]; z[2 * i + 1] = z[2 * j + 1]; z[2 * j + 1] = t;
    }
  }
  for (int64_t len = 2; len <= h; len *= 2) {
    const int64_t half = len / 2, step = 2 * (h / len);
    for (int64_t b = 0; b < h; b += len) {
      for (int64_t j = 0; j < half; ++j) {
        const double c = roots_n[2 * j * step];
        const double s = sign < 0 ? roots_n[2 * j * step + 1] : -roots_n[2 * j * step + 1];
        const int64_t p = 2 * (b + j), q = 2 * (b + j + half);
        const double tr = z[q] * c - z[q + 1] * s, ti = z[q] * s + z[q + 1] * c;
        z[q] = z[p] - tr;
        z[q + 1] = z[p + 1] - ti;
        z[p] += tr;
        z[p + 1] += ti;
      }
    }
  }
}

const Pow2Spec* p2r_checked(const Pow2Spec* spec, const double* in, const double* out, int32_t* status) {
  if (spec == nullptr) {
    *status = PRIM_STATUS_NULL;
    return nullptr;
  }
  if (spec->kind != PRIM_KIND_P2_R_D) {
    *status = PRIM_STATUS_WRONG_KIND;
    return nullptr;
  }
  if (in == nullptr || out == nullptr) {
    *status = PRIM_STATUS_NULL;
    return nullptr;
  }
  return spec;
}

// Backward from PERM (ccs false) or CCS order.
int32_t p2r_bwd(const double* in, double* out, const Pow2Spec* spec, bool ccs) {  // PELX_STANDIN
  int32_t status = PRIM_STATUS_OK;
  if (p2r_checked(spec, in, out, &status) == nullptr) return status;
  const int64_t n = int64_t{1} << spec->order, h = n / 2;
  const bool scaled = spec->scale_bwd != 0;
  if (spec->order <= kPrimP2RealCodeletOrderD) {
    const double* src = in;
    if (ccs) {  // repack into PERM order on out, front to back
      const double nyquist = in[n];
      out[0] = in[0];
      if (n >= 2) {
        for (int64_t i = 2; i < n; ++i) out[i] = in[i];
        out[1] = nyquist;
      }
      src = out;
    }
    if (scaled) {
      prim_codelets_d.r_bwd_scaled[n](src, out, spec->scale);
    } else {
      prim_codelets_d.r_bwd[n](src, out);
    }
    return PRIM_STATUS_OK;
  }
  const double r0 = in[0], rn = ccs ? in[n] : in[1];
  const double* roots = spec->twiddles;
  recombine_bwd(in, out, h, [roots](int64_t k, double* a, double* b) {
    *a = roots[2 * k];
    *b = roots[2 * k + 1];
  });
  out[0] = r0 + rn;
  out[1] = r0 - rn;
  half_fft(out, h, roots, 1);
  if (scaled) prim_scale_d(spec->scale, out, static_cast<int32_t>(n));
  return PRIM_STATUS_OK;
}

}  // namespace

// Stand-in layout: header, then the n roots of n (orders above the real
// codelets). Work sizes as the engine's: none while the half length runs on
// codelets, 8n bytes net beyond; a size that does not fit in 32 bits is
// refused.
int32_t prim_p2_init_r_d(Pow2Spec** out, int32_t order, int32_t flag, int32_t hint) {  // PELX_STANDIN
  if (out == nullptr) return PRIM_STATUS_NULL;
  if (static_cast<uint32_t>(order) > 30) return PRIM_STATUS_BAD_ORDER;
  if (flag != POW2_INIT_SCALE_NONE && flag != POW2_INIT_SCALE_SQRT && flag != POW2_INIT_SCALE_FWD &&
      flag != POW2_INIT_SCALE_BWD) {
    return PRIM_STATUS_BAD_FLAG;
  }
  if (order > kPrimP2OrderLimitRD) return PRIM_STATUS_BAD_ORDER;
  const int64_t n = int64_t{1} << order;
  const bool codelets = order <= kPrimP2RealCodeletOrderD;
  const int64_t work_bytes = order <= kPrimP2RealHalfCodeletOrderD ? 0 : 8 * n;
  if (work_bytes + 64 > INT32_MAX) return PRIM_STATUS_NO_MEMORY;
  const int64_t block_bytes = codelets ? kPrimP2SmallBlock : kP2HeaderBytes + 16 * n;
  unsigned char* block = static_cast<unsigned char*>(prim_malloc(block_bytes));
  if (block == nullptr) return PRIM_STATUS_NO_MEMORY;
  Pow2Spec* spec = reinterpret_cast<Pow2Spec*>(block);
  prim_zero_bytes(spec, static_cast<int32_t>(sizeof(Pow2Spec)));
  spec->hint = hint;
  spec->order = order;
  spec->block = block;
  switch (flag) {
    case POW2_INIT_SCALE_SQRT:
      spec->scale_fwd = spec->scale_bwd = 1;
      spec->scale = 1.0 / sqrt(static_cast<double>(n));
      break;
    case POW2_INIT_SCALE_FWD: spec->scale_fwd = 1; spec->scale = 1.0 / static_cast<double>(n); break;
    case POW2_INIT_SCALE_BWD: spec->scale_bwd = 1; spec->scale = 1.0 / static_cast<double>(n); break;
    default: break;
  }
  if (!codelets) {
    spec->twiddles = reinterpret_cast<double*>(block + kP2HeaderBytes);
    for (int64_t k = 0; k < n; ++k) {
      double c, s;
      root_of(k, n, &c, &s);
      spec->twiddles[2 * k] = c;
      spec->twiddles[2 * k + 1] = -s;
    }
  }
  spec->work_size = static_cast<int32_t>(work_bytes);
  spec->kind = PRIM_KIND_P2_R_D;
  spec->owns_block = 1;
  *out = spec;
  return PRIM_STATUS_OK;
}

int32_t prim_p2_get_size_r_d(const Pow2Spec* spec, int32_t* size) {  // PELX_STANDIN
  return p2_get_size(spec, size, PRIM_KIND_P2_R_D);
}
int32_t prim_p2_free_r_d(Pow2Spec* spec) { return p2_free(spec, PRIM_KIND_P2_R_D); }  // PELX_STANDIN

int32_t prim_p2_exec_r_fwd_d(const double* in, double* out, const Pow2Spec* spec, void*) {  // PELX_STANDIN
  int32_t status = PRIM_STATUS_OK;
  if (p2r_checked(spec, in, out, &status) == nullptr) return status;
  const int64_t n = int64_t{1} << spec->order, h = n / 2;
  const bool scaled = spec->scale_fwd != 0;
  if (spec->order <= kPrimP2RealCodeletOrderD) {
    if (scaled) {
      prim_codelets_d.r_fwd_scaled[n](in, out, spec->scale);
    } else {
      prim_codelets_d.r_fwd[n](in, out);
    }
    return PRIM_STATUS_OK;
  }
  if (in != out) memmove(out, in, static_cast<size_t>(8 * n));
  const double* roots = spec->twiddles;
  half_fft(out, h, roots, -1);
  recombine_fwd(out, h, [roots](int64_t k, double* a, double* b) {
    *a = 0.5 * roots[2 * k];
    *b = half_plus_half(roots[2 * k + 1]);
  });
  if (scaled) prim_scale_d(spec->scale, out, static_cast<int32_t>(n));
  return PRIM_STATUS_OK;
}
int32_t prim_p2_exec_r_bwd_perm_d(const double* in, double* out, const Pow2Spec* spec, void*) {  // PELX_STANDIN
  return p2r_bwd(in, out, spec, false);
}
int32_t prim_p2_exec_r_bwd_ccs_d(const double* in, double* out, const Pow2Spec* spec, void*) {  // PELX_STANDIN
  return p2r_bwd(in, out, spec, true);
}

// ---- real-data mixed-radix engine (odd lengths) ----

namespace {

// The forward real DFT of the n reals x to PERM order (odd n), from the n
// roots; sums in blocks of about sqrt(n) terms.
void real_dft_fwd(const double* x, double* out, int64_t n, const double* roots) {  // PELX_STANDIN
  int64_t block = 8;
  while (block * block < n) block *= 2;
  for (int64_t k = 0; 2 * k < n; ++k) {
    double re = 0, im = 0;
    int64_t e = 0;
    for (int64_t j0 = 0; j0 < n; j0 += block) {
      double pre = 0, pim = 0;
      const int64_t end = j0 + block < n ? j0 + block : n;
      for (int64_t j = j0; j < end; ++j) {
        pre += x[j] * roots[2 * e];
        pim += x[j] * roots[2 * e + 1];
        e += k;
        if (e >= n) e -= n;
      }
      re += pre;
      im += pim;
    }
    if (k == 0) {
      out[0] = re;
    } else {
      out[2 * k - 1] = re;
      out[2 * k] = im;
    }
  }
}

// The backward real DFT of an odd-length PERM spectrum s to n samples.
void real_dft_bwd(const double* s, double* out, int64_t n, const double* roots) {  // PELX_STANDIN
  int64_t block = 8;
  while (block * block < n) block *= 2;
  for (int64_t j = 0; j < n; ++j) {
    double sum = 0;
    int64_t e = j % n;
    for (int64_t k0 = 1; 2 * k0 < n; k0 += block) {
      double part = 0;
      for (int64_t k = k0; k < k0 + block && 2 * k < n; ++k) {
        part += s[2 * k - 1] * roots[2 * e] + s[2 * k] * roots[2 * e + 1];
        e += j;
        if (e >= n) e -= n;
      }
      sum += part;
    }
    out[j] = s[0] + 2.0 * sum;
  }
}

}  // namespace

// The stand-in plan keeps the n roots in the first-pass record's twiddles
// slot; the work buffer holds the input copy.
void mrx_real_fwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work) {  // PELX_STANDIN
  const int64_t n = spec->length;
  double* x = static_cast<double*>(work);
  memcpy(x, in, static_cast<size_t>(8 * n));
  real_dft_fwd(x, out, n, spec->stages[spec->deepest_stage + 1].twiddles);
}
void mrx_real_bwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work) {  // PELX_STANDIN
  const int64_t n = spec->length;
  double* s = static_cast<double*>(work);
  memcpy(s, in, static_cast<size_t>(8 * n));
  real_dft_bwd(s, out, n, spec->stages[spec->deepest_stage + 1].twiddles);
}

// ---- Bluestein's method for real data ----

int32_t prim_bluestein_exec_r_fwd_d(const PrimDftSpec* spec, const double* in, double* out,
                                    void* work) {  // PELX_STANDIN
  const int64_t n = spec->length, m = spec->bluestein_length;
  double* w = static_cast<double*>(work);
  const double* c = spec->chirp;
  for (int64_t k = 0; k < n; ++k) {
    w[2 * k] = in[k] * c[2 * k];
    w[2 * k + 1] = in[k] * c[2 * k + 1];
  }
  prim_zero_c_d(w + 2 * n, static_cast<int32_t>(m - n));
  const int32_t status = bluestein_core(spec, w);
  if (status != PRIM_STATUS_OK) return status;
  prim_cmul_d(c, w, static_cast<int32_t>(n));
  out[0] = w[0];
  if (n % 2 == 0) out[1] = w[n];
  const int64_t shift = n % 2 == 0 ? 0 : 1;
  for (int64_t k = 1; 2 * k < n; ++k) {
    out[2 * k - shift] = w[2 * k];
    out[2 * k + 1 - shift] = w[2 * k + 1];
  }
  return PRIM_STATUS_OK;
}

int32_t prim_bluestein_exec_r_bwd_d(const PrimDftSpec* spec, const double* in, double* out,
                                    void* work) {  // PELX_STANDIN
  const int64_t n = spec->length, m = spec->bluestein_length;
  double* w = static_cast<double*>(work);
  const int64_t shift = n % 2 == 0 ? 0 : 1;
  w[0] = in[0];
  w[1] = 0;
  if (n % 2 == 0) {
    w[n] = in[1];
    w[n + 1] = 0;
  }
  for (int64_t k = 1; 2 * k < n; ++k) {
    const double re = in[2 * k - shift], im = in[2 * k + 1 - shift];
    w[2 * k] = re;
    w[2 * k + 1] = -im;
    w[2 * (n - k)] = re;
    w[2 * (n - k) + 1] = im;
  }
  const double* c = spec->chirp;
  prim_cmul_d(c, w, static_cast<int32_t>(n));
  prim_zero_c_d(w + 2 * n, static_cast<int32_t>(m - n));
  const int32_t status = bluestein_core(spec, w);
  if (status != PRIM_STATUS_OK) return status;
  for (int64_t k = 0; k < n; ++k) out[k] = c[2 * k] * w[2 * k] - c[2 * k + 1] * w[2 * k + 1];
  return PRIM_STATUS_OK;
}

}  // namespace pelx::PELX_LEVEL_NS
