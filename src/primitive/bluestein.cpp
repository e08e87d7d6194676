// Bluestein's chirp method, double precision (one copy per level): a DFT of
// length L as a cyclic convolution of a padded length m, done with two
// complex DFTs of length m through a nested DFT spec. The set-up runs once
// at the spec's creation; the executes serve interleaved and split complex
// data and odd-length real data, and never scale.
#include <stdint.h>

#include "src/primitive/pow2_kernels.h"
#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// 128, 144, 160, 192 and 200 times 2^k (k = 0 .. 5), sorted, then 8192.
constexpr int32_t BLUESTEIN_PAD_LENGTHS[31] = {128,  144,  160,  192,  200,  256,  288,  320,  384,  400,  512,
                                               576,  640,  768,  800,  1024, 1152, 1280, 1536, 1600, 2048, 2304,
                                               2560, 3072, 3200, 4096, 4608, 5120, 6144, 6400, 8192};

// The convolution of the work array Y (chirp times input, zero padded to
// m): forward nested DFT, filter product, backward nested DFT, in place.
int32_t convolve(const PrimDftSpec* spec, double* y) {
  const int32_t m = spec->bluestein_length;
  void* nested_work = y + 2 * int64_t{m};
  int32_t status = prim_dft_exec_c_fwd_d(y, y, spec->bluestein_spec, nested_work);
  if (status != PRIM_STATUS_OK) return status;
  prim_cmul_d(spec->chirp_filter, y, m);
  return prim_dft_exec_c_bwd_d(y, y, spec->bluestein_spec, nested_work);
}

}  // namespace

int64_t prim_bluestein_padded_length(int64_t len) {
  const int64_t e = 2 * len - 1;
  if (e > 8192) {
    int64_t m = 2;
    while (m < e) m *= 2;
    return m;
  }
  for (int32_t m : BLUESTEIN_PAD_LENGTHS) {
    if (m >= e) return m;
  }
  return 8192;
}

int32_t prim_conj_c_d(const double* src, double* dst, int32_t len) {
  if (src == nullptr || dst == nullptr) return PRIM_STATUS_NULL;
  if (len <= 0) return PRIM_STATUS_BAD_LENGTH;
  for (int64_t i = 0; i < len; ++i) {
    dst[2 * i] = src[2 * i];
    dst[2 * i + 1] = -src[2 * i + 1];
  }
  return PRIM_STATUS_OK;
}

int32_t prim_bluestein_init_d(PrimDftSpec* spec, int32_t len, const double* roots, int32_t roots_len) {
  const int64_t L = len;
  const int64_t m = prim_bluestein_padded_length(L);
  // The convolution array and the filter are 16m bytes in a 32-bit count.
  if (L < 1 || 16 * m > INT32_MAX) return PRIM_STATUS_BAD_LENGTH;
  spec->bluestein_length = static_cast<int32_t>(m);
  spec->chirp = static_cast<double*>(prim_malloc(16 * L));
  if (spec->chirp == nullptr) return PRIM_STATUS_NO_MEMORY;
  spec->chirp_filter = static_cast<double*>(prim_malloc(16 * m));
  if (spec->chirp_filter == nullptr) return PRIM_STATUS_NO_MEMORY;
  double* own = nullptr;
  if (roots_len == len) {
    own = prim_make_twiddles_d(static_cast<int32_t>(2 * L));
    if (own == nullptr) return PRIM_STATUS_NO_MEMORY;
    roots = own;
  }
  // c(j) = root j^2 mod 2L, stepped by additions.
  double* c = spec->chirp;
  for (int64_t j = 0, q = 0; j < L; ++j) {
    c[2 * j] = roots[2 * q];
    c[2 * j + 1] = roots[2 * q + 1];
    q += 2 * j + 1;
    if (q >= 2 * L) q -= 2 * L;
  }
  prim_free(own);
  double* b = spec->chirp_filter;
  prim_conj_c_d(c, b, len);
  prim_zero_c_d(b + 2 * L, static_cast<int32_t>(m - L));
  for (int64_t k = 1; k < L; ++k) {
    b[2 * (m - k)] = b[2 * k];
    b[2 * (m - k) + 1] = b[2 * k + 1];
  }
  void* nested = nullptr;
  int32_t status = prim_dft_init_c_d(&nested, static_cast<int32_t>(m), POW2_INIT_SCALE_NONE, 0);
  if (status != PRIM_STATUS_OK) return status;
  spec->bluestein_spec = static_cast<PrimDftSpec*>(nested);
  status = prim_dft_exec_c_fwd_d(b, b, nested, nullptr);
  if (status != PRIM_STATUS_OK) return status;
  prim_scale_d(1.0 / static_cast<double>(m), b, static_cast<int32_t>(2 * m));
  int32_t nested_size = 0;
  prim_dft_get_size_c_d(nested, &nested_size);
  // 16m + the nested work + 64 in the spec's 32-bit work size: a length
  // whose work does not fit is refused rather than wrapped.
  const int64_t work = 16 * m + nested_size + 64;
  if (work > INT32_MAX) return PRIM_STATUS_BAD_LENGTH;
  spec->work_size = static_cast<int32_t>(work);
  return PRIM_STATUS_OK;
}

int32_t prim_bluestein_exec_c_d(const PrimDftSpec* spec, const double* in, double* out, int32_t len,
                                int32_t direction, void* work) {
  const int32_t m = spec->bluestein_length;
  double* y = static_cast<double*>(work);
  prim_cmul3_d(spec->chirp, in, y, len);
  if (len < m) prim_zero_c_d(y + 2 * int64_t{len}, m - len);
  const int32_t status = convolve(spec, y);
  if (status != PRIM_STATUS_OK) return status;
  prim_cmul3_d(spec->chirp, y, out, len);
  if (direction < 0 && len > 2) {
    for (int64_t k = 1; k < len - k; ++k) {
      const int64_t r = len - k;
      double t = out[2 * k]; out[2 * k] = out[2 * r]; out[2 * r] = t;
      t = out[2 * k + 1]; out[2 * k + 1] = out[2 * r + 1]; out[2 * r + 1] = t;
    }
  }
  return PRIM_STATUS_OK;
}

namespace {
// (a + ib) * (c + id), fused at the AVX2 level.
inline void cmul(double a, double b, double c, double d, double* re, double* im) {
#if PELX_LEVEL == 5
  *re = __builtin_fma(a, c, -(b * d));
  *im = __builtin_fma(a, d, b * c);
#else
  *re = a * c - b * d;
  *im = a * d + b * c;
#endif
}
}  // namespace

int32_t prim_bluestein_exec_split_d(const PrimDftSpec* spec, const double* in_re, const double* in_im,
                                    double* out_re, double* out_im, int32_t direction, void* work) {
  const int64_t n = spec->length, m = spec->bluestein_length;
  double* y = static_cast<double*>(work);
  const double* c = spec->chirp;
  for (int64_t j = 0; j < n; ++j) cmul(c[2 * j], c[2 * j + 1], in_re[j], in_im[j], &y[2 * j], &y[2 * j + 1]);
  if (n < m) prim_zero_c_d(y + 2 * n, static_cast<int32_t>(m - n));
  const int32_t status = convolve(spec, y);
  if (status != PRIM_STATUS_OK) return status;
  for (int64_t k = 0; k < n; ++k) {
    double re, im;
    cmul(c[2 * k], c[2 * k + 1], y[2 * k], y[2 * k + 1], &re, &im);
    out_re[k] = re;
    out_im[k] = im;
  }
  if (direction < 0 && n > 2) {
    for (int64_t k = 1; k < n - k; ++k) {
      const int64_t r = n - k;
      double t = out_re[k]; out_re[k] = out_re[r]; out_re[r] = t;
      t = out_im[k]; out_im[k] = out_im[r]; out_im[r] = t;
    }
  }
  return PRIM_STATUS_OK;
}

int32_t prim_bluestein_exec_r_fwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work) {
  const int64_t n = spec->length, m = spec->bluestein_length;
  double* y = static_cast<double*>(work);
  const double* c = spec->chirp;
  for (int64_t j = 0; j < n; ++j) {
    y[2 * j] = in[j] * c[2 * j];
    y[2 * j + 1] = in[j] * c[2 * j + 1];
  }
  prim_zero_c_d(y + 2 * n, static_cast<int32_t>(m - n));
  const int32_t status = convolve(spec, y);
  if (status != PRIM_STATUS_OK) return status;
  prim_cmul_d(c, y, static_cast<int32_t>(n));
  out[0] = y[0];
  for (int64_t k = 1; 2 * k < n; ++k) {
    out[2 * k - 1] = y[2 * k];
    out[2 * k] = y[2 * k + 1];
  }
  return PRIM_STATUS_OK;
}

int32_t prim_bluestein_exec_r_bwd_d(const PrimDftSpec* spec, const double* in, double* out, void* work) {
  const int64_t n = spec->length, m = spec->bluestein_length;
  double* y = static_cast<double*>(work);
  y[0] = in[0];
  y[1] = 0;
  for (int64_t k = 1; 2 * k < n; ++k) {
    const double re = in[2 * k - 1], im = in[2 * k];
    y[2 * k] = re;
    y[2 * k + 1] = -im;
    y[2 * (n - k)] = re;
    y[2 * (n - k) + 1] = im;
  }
  const double* c = spec->chirp;
  prim_cmul_d(c, y, static_cast<int32_t>(n));
  prim_zero_c_d(y + 2 * n, static_cast<int32_t>(m - n));
  const int32_t status = convolve(spec, y);
  if (status != PRIM_STATUS_OK) return status;
  for (int64_t j = 0; j < n; ++j) {
#if PELX_LEVEL == 5
    out[j] = __builtin_fma(c[2 * j], y[2 * j], -(c[2 * j + 1] * y[2 * j + 1]));
#else
    out[j] = c[2 * j] * y[2 * j] - c[2 * j + 1] * y[2 * j + 1];
#endif
  }
  return PRIM_STATUS_OK;
}

}  // namespace pelx::PELX_LEVEL_NS
