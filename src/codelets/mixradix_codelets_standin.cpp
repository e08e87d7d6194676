// Scalar reference planner codelets behind the contracts of
// mixradix_codelets.h: each transform of a call is read whole into a double
// buffer (so in = out is safe), twiddled in double and transformed by the
// direct DFT of naive_dft.h, then rounded to the element type.
//
// PELX_STANDIN: the generated vector codelets replace these row by row in
// the planner's kernel tables.
#include "src/codelets/mixradix_codelets.h"

#if PELX_LEVEL >= 4

#include "src/primitive/naive_dft.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <int N>
struct MixradixRoots {
  double c[N], s[N];
  MixradixRoots() { naive_dft_fill_roots(N, c, s); }
};

// count transforms of N points; tw (r - 1 complex values) applied to points
// 1 .. N-1 when given.
template <class T, int N, bool Fwd>
void mixradix_dft(const T* in, T* out, const T* tw, int64_t is, int64_t os, int64_t count) {
  static const MixradixRoots<N> roots;
  for (int64_t u = 0; u < count; ++u) {
    double x[2 * N];
    for (int64_t j = 0; j < N; ++j) {
      double re = in[2 * u + j * is], im = in[2 * u + j * is + 1];
      if (tw != nullptr && j > 0) {
        const double c = tw[2 * (j - 1)], s = Fwd ? tw[2 * (j - 1) + 1] : -tw[2 * (j - 1) + 1];
        const double t = re * c - im * s;
        im = re * s + im * c;
        re = t;
      }
      x[2 * j] = re;
      x[2 * j + 1] = im;
    }
    for (int64_t k = 0; k < N; ++k) {
      double re, im, mr, mi;
      naive_dft_bin(int64_t{N}, k, x, x + 1, 2, roots.c, roots.s, Fwd ? -1.0 : 1.0, &re, &im, &mr, &mi);
      out[2 * u + k * os] = static_cast<T>(re);
      out[2 * u + k * os + 1] = static_cast<T>(im);
    }
  }
}

}  // namespace

#define PELX_MRX_NT_DEF(n, p, T, dir)                                                            \
  void cdl_nt_c2c_n##n##_##p##_##dir(const T* in, T* out, int64_t in_stride, int64_t out_stride, \
                                     int64_t count) {                                            \
    mixradix_dft<T, n, #dir[0] == 'f'>(in, out, nullptr, in_stride, out_stride, count);          \
  }
#define PELX_MRX_TW_DEF(r, p, T, dir)                                                           \
  void cdl_tw_c2c_r##r##_##p##_##dir(const T* in, T* out, const T* twiddles, int64_t in_stride, \
                                     int64_t out_stride, int64_t count) {                       \
    mixradix_dft<T, r, #dir[0] == 'f'>(in, out, twiddles, in_stride, out_stride, count);        \
  }
#define PELX_MRX_NT_DEF4(n) PELX_MRX_FOUR(PELX_MRX_NT_DEF, n)
#define PELX_MRX_TW_DEF4(r) PELX_MRX_FOUR(PELX_MRX_TW_DEF, r)
// The sizes that are not powers of two (mixradix_pow2.cpp has the others).
#define PELX_MRX_STANDIN_FIRST_SIZES(X) \
  X(6) X(7) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(18) X(22) X(25) X(27)
#define PELX_MRX_STANDIN_LATER_RADICES(X) X(5) X(6) X(7) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(18) X(25)
PELX_MRX_STANDIN_FIRST_SIZES(PELX_MRX_NT_DEF4)
PELX_MRX_STANDIN_LATER_RADICES(PELX_MRX_TW_DEF4)

}  // namespace pelx::PELX_LEVEL_NS

#endif
