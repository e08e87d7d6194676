// Scalar stand-ins (one copy per level) for the engines behind the primitive
// layer's front, in double and single precision: the real-data mixed-radix
// engine of odd lengths. Each
// keeps the arguments, statuses, scaling behaviour, fields and work sizes of
// the engine it stands for and computes
// its values by plain scalar code; every definition is tagged PELX_STANDIN.
#include "src/primitive/engine_standins.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"
#include "src/primitive/prim_tables.h"
#include "src/primitive/prim_vector.h"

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
    case 0:
      *c_out = c;
      *s_out = s;
      break;
    case 1:
      *c_out = -s;
      *s_out = c;
      break;
    case 2:
      *c_out = -c;
      *s_out = -s;
      break;
    default:
      *c_out = s;
      *s_out = -c;
      break;
  }
}

}  // namespace

// ---- real-data mixed-radix engine (odd lengths) ----

namespace {

// Root e of n as (cos, -sin): from the roots table, or computed when there
// is none.
void root_at(const double* roots, int64_t e, int64_t n, double* c, double* ms) {  // PELX_STANDIN
  if (roots != nullptr) {
    *c = roots[2 * e];
    *ms = roots[2 * e + 1];
    return;
  }
  double sn;
  root_of(e, n, c, &sn);
  *ms = -sn;
}

// The forward real DFT of the n reals x to PERM order (odd n), from the n
// roots; sums in blocks of about sqrt(n) terms.
template <class T>
void real_dft_fwd(const T* x, T* out, int64_t n, const double* roots) {  // PELX_STANDIN
  int64_t block = 8;
  while (block * block < n) block *= 2;
  for (int64_t k = 0; 2 * k < n; ++k) {
    double re = 0, im = 0;
    int64_t e = 0;
    for (int64_t j0 = 0; j0 < n; j0 += block) {
      double pre = 0, pim = 0;
      const int64_t end = j0 + block < n ? j0 + block : n;
      for (int64_t j = j0; j < end; ++j) {
        double c, ms;
        root_at(roots, e, n, &c, &ms);
        pre += static_cast<double>(x[j]) * c;
        pim += static_cast<double>(x[j]) * ms;
        e += k;
        if (e >= n) e -= n;
      }
      re += pre;
      im += pim;
    }
    if (k == 0) {
      out[0] = static_cast<T>(re);
    } else {
      out[2 * k - 1] = static_cast<T>(re);
      out[2 * k] = static_cast<T>(im);
    }
  }
}

// The backward real DFT of an odd-length PERM spectrum s to n samples.
template <class T>
void real_dft_bwd(const T* s, T* out, int64_t n, const double* roots) {  // PELX_STANDIN
  int64_t block = 8;
  while (block * block < n) block *= 2;
  for (int64_t j = 0; j < n; ++j) {
    double sum = 0;
    int64_t e = j % n;
    for (int64_t k0 = 1; 2 * k0 < n; k0 += block) {
      double part = 0;
      for (int64_t k = k0; k < k0 + block && 2 * k < n; ++k) {
        double c, ms;
        root_at(roots, e, n, &c, &ms);
        part += static_cast<double>(s[2 * k - 1]) * c + static_cast<double>(s[2 * k]) * ms;
        e += j;
        if (e >= n) e -= n;
      }
      sum += part;
    }
    out[j] = static_cast<T>(s[0] + 2.0 * sum);
  }
}

// The plan keeps no roots of its own: the stand-in makes them per call, in
// double for both precisions (or, without memory for them, computes each
// one). The work buffer holds the input copy.
template <class T>
void real_fwd(const PrimDftSpecT<T>* spec, const T* in, T* out, void* work) {  // PELX_STANDIN
  const int64_t n = spec->length;
  T* x = static_cast<T*>(work);
  memcpy(x, in, static_cast<size_t>(n) * sizeof(T));
  double* roots = prim_make_twiddles<double>(static_cast<int32_t>(n));
  real_dft_fwd(x, out, n, roots);
  prim_free(roots);
}
template <class T>
void real_bwd(const PrimDftSpecT<T>* spec, const T* in, T* out, void* work) {  // PELX_STANDIN
  const int64_t n = spec->length;
  T* s = static_cast<T*>(work);
  memcpy(s, in, static_cast<size_t>(n) * sizeof(T));
  double* roots = prim_make_twiddles<double>(static_cast<int32_t>(n));
  real_dft_bwd(s, out, n, roots);
  prim_free(roots);
}

}  // namespace

void mrx_real_fwd(const PrimDftSpec* spec, const double* in, double* out, void* work) {  // PELX_STANDIN
  real_fwd<double>(spec, in, out, work);
}
void mrx_real_bwd(const PrimDftSpec* spec, const double* in, double* out, void* work) {  // PELX_STANDIN
  real_bwd<double>(spec, in, out, work);
}
void mrx_real_fwd(const PrimDftSpecS* spec, const float* in, float* out, void* work) {  // PELX_STANDIN
  real_fwd<float>(spec, in, out, work);
}
void mrx_real_bwd(const PrimDftSpecS* spec, const float* in, float* out, void* work) {  // PELX_STANDIN
  real_bwd<float>(spec, in, out, work);
}

}  // namespace pelx::PELX_LEVEL_NS
