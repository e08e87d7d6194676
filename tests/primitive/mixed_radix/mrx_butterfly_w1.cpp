// The W = 1 instantiations of the AVX-512 first passes' butterflies (see
// mrx_butterfly_w1.h), built for level 5 only: its fused multiply-adds are
// the scalar ones, rounded once each, like every lane of the vector kernels.
#include "tests/primitive/mixed_radix/mrx_butterfly_w1.h"

#include "src/primitive/mixed_radix/mrx_butterflies.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <int R, class T>
void run(bool forward, const T* x, T* y) {
  Cx<T, 1> xs[R], ys[R];
  for (int k = 0; k < R; ++k) xs[k] = {V<T, 1>{x[2 * k]}, V<T, 1>{x[2 * k + 1]}};
  if (forward) {
    MrxButterfly<R, MrxForm::Avx512, MrxVariant::Plain, false>::template run<T, 1>(xs, ys);
  } else {
    MrxButterfly<R, MrxForm::Avx512, MrxVariant::Plain, true>::template run<T, 1>(xs, ys);
  }
  for (int k = 0; k < R; ++k) {
    y[2 * k] = ys[k].re[0];
    y[2 * k + 1] = ys[k].im[0];
  }
}

template <class T>
bool dispatch(int r, bool forward, const T* x, T* y) {
  switch (r) {
    case 3:
      run<3>(forward, x, y);
      return true;
    case 5:
      run<5>(forward, x, y);
      return true;
    case 6:
      run<6>(forward, x, y);
      return true;
    case 7:
      run<7>(forward, x, y);
      return true;
    case 8:
      run<8>(forward, x, y);
      return true;
    case 9:
      run<9>(forward, x, y);
      return true;
    case 11:
      run<11>(forward, x, y);
      return true;
    case 12:
      run<12>(forward, x, y);
      return true;
    case 13:
      run<13>(forward, x, y);
      return true;
    case 14:
      run<14>(forward, x, y);
      return true;
    case 16:
      run<16>(forward, x, y);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool mrx_avx512_butterfly_w1(int r, bool forward, const double* x, double* y) {
  return dispatch(r, forward, x, y);
}
bool mrx_avx512_butterfly_w1(int r, bool forward, const float* x, float* y) {
  return dispatch(r, forward, x, y);
}

}  // namespace pelx::PELX_LEVEL_NS
