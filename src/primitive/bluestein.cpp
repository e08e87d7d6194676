// Bluestein's chirp method in both precisions (one copy per level; written
// once as templates on the element type T): a DFT of length L as a cyclic
// convolution of a padded length m, done with two complex DFTs of length m
// through a nested DFT spec of the same precision. The set-up runs once at
// the spec's creation; the executes serve interleaved and split complex
// data and odd-length real data, and never scale.
#include "src/primitive/bluestein.h"

#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "src/primitive/level_api.h"
#include "src/primitive/pow2/pow2_kernels.h"
#include "src/primitive/prim_api.h"
#include "src/primitive/prim_conj_kernels.h"
#include "src/primitive/prim_spec.h"
#include "src/primitive/prim_tables.h"
#include "src/primitive/prim_vector.h"
#include "src/service/route_text.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// 128, 144, 160, 192 and 200 times 2^k (k = 0 .. 5), sorted, then 8192.
constexpr int32_t BLUESTEIN_PAD_LENGTHS[31] = {
    128,  144,  160,  192,  200,  256,  288,  320,  384,  400,  512,  576,  640,  768,  800, 1024,
    1152, 1280, 1536, 1600, 2048, 2304, 2560, 3072, 3200, 4096, 4608, 5120, 6144, 6400, 8192};

// What the precisions differ in: where the products fuse, the reciprocal of
// the padded length, and the entry points of the nested spec.
template <class T>
struct Prec;
template <>
struct Prec<double> {
  using Spec = PrimDftSpec;
  static constexpr bool kFused = PELX_LEVEL_IS_AVX2;  // products of the split and real executes
  static double fma(double a, double b, double c) { return __builtin_fma(a, b, c); }
  static double inv(int64_t m) { return 1.0 / static_cast<double>(m); }
  static constexpr auto init = prim_dft_init_c_d;
  static constexpr auto size = prim_dft_get_size_c_d;
  static constexpr auto fwd = prim_dft_exec_c_fwd_d;
  static constexpr auto bwd = prim_dft_exec_c_bwd_d;
};
template <>
struct Prec<float> {
  using Spec = PrimDftSpecS;
  static constexpr bool kFused = PELX_HAS_FMA;
  static float fma(float a, float b, float c) { return __builtin_fmaf(a, b, c); }
  static float inv(int64_t m) { return 1.0f / static_cast<float>(m); }  // in single precision
  static constexpr auto init = prim_dft_init_c_s;
  static constexpr auto size = prim_dft_get_size_c_s;
  static constexpr auto fwd = prim_dft_exec_c_fwd_s;
  static constexpr auto bwd = prim_dft_exec_c_bwd_s;
};

// (a + ib) * (c + id), fused where the level's copy fuses.
template <class T>
inline void cmul(T a, T b, T c, T d, T* re, T* im) {
  if constexpr (Prec<T>::kFused) {
    *re = Prec<T>::fma(a, c, -(b * d));
    *im = Prec<T>::fma(a, d, b * c);
  } else {
    *re = a * c - b * d;
    *im = a * d + b * c;
  }
}

// The convolution of the work array Y (chirp times input, zero padded to
// m): forward nested DFT, filter product, backward nested DFT, in place.
template <class T>
int32_t convolve(const typename Prec<T>::Spec* spec, T* y) {
  const int32_t m = spec->bluestein_length;
  void* nested_work = y + 2 * int64_t{m};
  int32_t status = Prec<T>::fwd(y, y, spec->bluestein_spec, nested_work);
  if (status != PRIM_STATUS_OK) return status;
  prim_cmul(spec->chirp_filter, y, m);
  return Prec<T>::bwd(y, y, spec->bluestein_spec, nested_work);
}

// dst[k] = conj(src[k]): the sign bit of each imaginary part flipped, the
// real parts copied bit for bit. The 128-bit and 256-bit levels run their
// conjugate kernels; the AVX-512 levels a loop of integer moves.
template <class T>
int32_t conj_c(const T* src, T* dst, int32_t len) {
  if (src == nullptr || dst == nullptr) return PRIM_STATUS_NULL;
  if (len <= 0) return PRIM_STATUS_BAD_LENGTH;
#if !PELX_FAMILY_AVX512
  if constexpr (sizeof(T) == 4) {
    pow2_conj_copy_c_s(src, dst, static_cast<uint32_t>(len));
  } else if constexpr (PELX_LEVEL_IS_SSE42 || PELX_FAMILY_AVX) {
    pow2_conj_copy_x8_c_d(src, dst, static_cast<uint32_t>(len));
  } else {
    pow2_conj_copy_c_d(src, dst, static_cast<uint32_t>(len));
  }
#else
  using Word = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
  constexpr Word kSign = Word{1} << (8 * sizeof(T) - 1);
  const auto one = [&](int64_t i) {
    Word re, im;
    memcpy(&re, src + 2 * i, sizeof re);
    memcpy(&im, src + 2 * i + 1, sizeof im);
    im ^= kSign;
    memcpy(dst + 2 * i, &re, sizeof re);
    memcpy(dst + 2 * i + 1, &im, sizeof im);
  };
  const int64_t whole = len - len % 4;
  for (int64_t i = 0; i < whole; i += 2) one(i), one(i + 1);
  for (int64_t i = whole; i < len; ++i) one(i);
#endif
  return PRIM_STATUS_OK;
}

template <class T>
int32_t init(typename Prec<T>::Spec* spec, int32_t len, const T* roots, int32_t roots_len) {
  using P = Prec<T>;
  constexpr int64_t e = 2 * sizeof(T);  // bytes of a complex value
  const int64_t L = len;
  const int64_t m = prim_bluestein_padded_length(L);
  // The convolution array and the filter are e*m bytes in a 32-bit count.
  if (L < 1 || e * m > INT32_MAX) return PRIM_STATUS_BAD_LENGTH;
  spec->bluestein_length = static_cast<int32_t>(m);
  spec->chirp = static_cast<T*>(prim_malloc(e * L));
  if (spec->chirp == nullptr) return PRIM_STATUS_NO_MEMORY;
  spec->chirp_filter = static_cast<T*>(prim_malloc(e * m));
  if (spec->chirp_filter == nullptr) return PRIM_STATUS_NO_MEMORY;
  T* own = nullptr;
  if (roots_len == len) {
    own = prim_make_twiddles<T>(static_cast<int32_t>(2 * L));
    if (own == nullptr) return PRIM_STATUS_NO_MEMORY;
    roots = own;
  }
  // c(j) = root j^2 mod 2L, stepped by additions.
  T* c = spec->chirp;
  for (int64_t j = 0, q = 0; j < L; ++j) {
    c[2 * j] = roots[2 * q];
    c[2 * j + 1] = roots[2 * q + 1];
    q += 2 * j + 1;
    if (q >= 2 * L) q -= 2 * L;
  }
  prim_free(own);
  T* b = spec->chirp_filter;
  prim_conj_c(c, b, len);
  prim_zero_c(b + 2 * L, m - L);
  for (int64_t k = 1; k < L; ++k) {
    b[2 * (m - k)] = b[2 * k];
    b[2 * (m - k) + 1] = b[2 * k + 1];
  }
  void* nested = nullptr;
  int32_t status = P::init(&nested, static_cast<int32_t>(m), POW2_INIT_SCALE_NONE, 0);
  if (status != PRIM_STATUS_OK) return status;
  spec->bluestein_spec = static_cast<typename P::Spec*>(nested);
  status = P::fwd(b, b, nested, nullptr);
  if (status != PRIM_STATUS_OK) return status;
  prim_scale(P::inv(m), b, 2 * m);
  int32_t nested_size = 0;
  P::size(nested, &nested_size);
  // e*m + the nested work + 64 in the spec's 32-bit work size: a length
  // whose work does not fit is refused rather than wrapped.
  const int64_t work = e * m + nested_size + 64;
  if (work > INT32_MAX) return PRIM_STATUS_BAD_LENGTH;
  spec->work_size = static_cast<int32_t>(work);
  return PRIM_STATUS_OK;
}

template <class T>
int32_t exec_c(const typename Prec<T>::Spec* spec, const T* in, T* out, int32_t len, int32_t direction,
               void* work) {
  const int32_t m = spec->bluestein_length;
  T* y = static_cast<T*>(work);
  prim_cmul3(spec->chirp, in, y, len);
  if (len < m) prim_zero_c(y + 2 * int64_t{len}, m - len);
  const int32_t status = convolve<T>(spec, y);
  if (status != PRIM_STATUS_OK) return status;
  prim_cmul3(spec->chirp, y, out, len);
  if (direction < 0 && len > 2) {
    for (int64_t k = 1; k < len - k; ++k) {
      const int64_t r = len - k;
      T t = out[2 * k];
      out[2 * k] = out[2 * r];
      out[2 * r] = t;
      t = out[2 * k + 1];
      out[2 * k + 1] = out[2 * r + 1];
      out[2 * r + 1] = t;
    }
  }
  return PRIM_STATUS_OK;
}

template <class T>
int32_t exec_split(const typename Prec<T>::Spec* spec, const T* in_re, const T* in_im, T* out_re, T* out_im,
                   int32_t direction, void* work) {
  const int64_t n = spec->length, m = spec->bluestein_length;
  T* y = static_cast<T*>(work);
  const T* c = spec->chirp;
  for (int64_t j = 0; j < n; ++j) cmul(c[2 * j], c[2 * j + 1], in_re[j], in_im[j], &y[2 * j], &y[2 * j + 1]);
  if (n < m) prim_zero_c(y + 2 * n, m - n);
  const int32_t status = convolve<T>(spec, y);
  if (status != PRIM_STATUS_OK) return status;
  for (int64_t k = 0; k < n; ++k) {
    T re, im;
    cmul(c[2 * k], c[2 * k + 1], y[2 * k], y[2 * k + 1], &re, &im);
    out_re[k] = re;
    out_im[k] = im;
  }
  if (direction < 0 && n > 2) {
    for (int64_t k = 1; k < n - k; ++k) {
      const int64_t r = n - k;
      T t = out_re[k];
      out_re[k] = out_re[r];
      out_re[r] = t;
      t = out_im[k];
      out_im[k] = out_im[r];
      out_im[r] = t;
    }
  }
  return PRIM_STATUS_OK;
}

template <class T>
int32_t exec_r_fwd(const typename Prec<T>::Spec* spec, const T* in, T* out, void* work) {
  const int64_t n = spec->length, m = spec->bluestein_length;
  T* y = static_cast<T*>(work);
  const T* c = spec->chirp;
  for (int64_t j = 0; j < n; ++j) {
    y[2 * j] = in[j] * c[2 * j];
    y[2 * j + 1] = in[j] * c[2 * j + 1];
  }
  prim_zero_c(y + 2 * n, m - n);
  const int32_t status = convolve<T>(spec, y);
  if (status != PRIM_STATUS_OK) return status;
  prim_cmul(c, y, n);
  out[0] = y[0];
  for (int64_t k = 1; 2 * k < n; ++k) {
    out[2 * k - 1] = y[2 * k];
    out[2 * k] = y[2 * k + 1];
  }
  return PRIM_STATUS_OK;
}

template <class T>
int32_t exec_r_bwd(const typename Prec<T>::Spec* spec, const T* in, T* out, void* work) {
  const int64_t n = spec->length, m = spec->bluestein_length;
  T* y = static_cast<T*>(work);
  y[0] = in[0];
  y[1] = 0;
  for (int64_t k = 1; 2 * k < n; ++k) {
    const T re = in[2 * k - 1], im = in[2 * k];
    y[2 * k] = re;
    y[2 * k + 1] = -im;
    y[2 * (n - k)] = re;
    y[2 * (n - k) + 1] = im;
  }
  const T* c = spec->chirp;
  prim_cmul(c, y, n);
  prim_zero_c(y + 2 * n, m - n);
  const int32_t status = convolve<T>(spec, y);
  if (status != PRIM_STATUS_OK) return status;
  for (int64_t j = 0; j < n; ++j) {
    if constexpr (Prec<T>::kFused) {
      out[j] = Prec<T>::fma(c[2 * j], y[2 * j], -(c[2 * j + 1] * y[2 * j + 1]));
    } else {
      out[j] = c[2 * j] * y[2 * j] - c[2 * j + 1] * y[2 * j + 1];
    }
  }
  return PRIM_STATUS_OK;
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

int32_t prim_conj_c(const double* src, double* dst, int32_t len) { return conj_c(src, dst, len); }
int32_t prim_conj_c(const float* src, float* dst, int32_t len) { return conj_c(src, dst, len); }

int32_t prim_bluestein_init(PrimDftSpec* spec, int32_t len, const double* roots, int32_t roots_len) {
  return init<double>(spec, len, roots, roots_len);
}
int32_t prim_bluestein_exec_c(const PrimDftSpec* spec, const double* in, double* out, int32_t len,
                              int32_t direction, void* work) {
  return exec_c<double>(spec, in, out, len, direction, work);
}
int32_t prim_bluestein_exec_split(const PrimDftSpec* spec, const double* in_re, const double* in_im,
                                  double* out_re, double* out_im, int32_t direction, void* work) {
  return exec_split<double>(spec, in_re, in_im, out_re, out_im, direction, work);
}
int32_t prim_bluestein_exec_r_fwd(const PrimDftSpec* spec, const double* in, double* out, void* work) {
  return exec_r_fwd<double>(spec, in, out, work);
}
int32_t prim_bluestein_exec_r_bwd(const PrimDftSpec* spec, const double* in, double* out, void* work) {
  return exec_r_bwd<double>(spec, in, out, work);
}
int32_t prim_bluestein_init(PrimDftSpecS* spec, int32_t len, const float* roots, int32_t roots_len) {
  return init<float>(spec, len, roots, roots_len);
}
int32_t prim_bluestein_exec_c(const PrimDftSpecS* spec, const float* in, float* out, int32_t len,
                              int32_t direction, void* work) {
  return exec_c<float>(spec, in, out, len, direction, work);
}
int32_t prim_bluestein_exec_split(const PrimDftSpecS* spec, const float* in_re, const float* in_im,
                                  float* out_re, float* out_im, int32_t direction, void* work) {
  return exec_split<float>(spec, in_re, in_im, out_re, out_im, direction, work);
}
int32_t prim_bluestein_exec_r_fwd(const PrimDftSpecS* spec, const float* in, float* out, void* work) {
  return exec_r_fwd<float>(spec, in, out, work);
}
int32_t prim_bluestein_exec_r_bwd(const PrimDftSpecS* spec, const float* in, float* out, void* work) {
  return exec_r_bwd<float>(spec, in, out, work);
}

// ---- route description ----

namespace {

template <class T>
void describe(const typename Prec<T>::Spec* spec, int32_t len, bool real, RouteText* text) {
  text->line("Bluestein %s: %d points, chirp length %d",
             real ? "prim_bluestein_exec_r_fwd" : "prim_bluestein_exec_c", len, spec->bluestein_length);
  text->enter();
  prim_dft_describe(spec->bluestein_spec, text);
  text->leave();
}

}  // namespace

void prim_bluestein_describe(const PrimDftSpec* spec, int32_t len, bool real, RouteText* text) {
  describe<double>(spec, len, real, text);
}
void prim_bluestein_describe(const PrimDftSpecS* spec, int32_t len, bool real, RouteText* text) {
  describe<float>(spec, len, real, text);
}

}  // namespace pelx::PELX_LEVEL_NS
