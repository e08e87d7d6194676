// The length-96 kernels of the fixed-length 1-D method (m1d_kernels.h):
// 96 = 3 x 32, decimation in time. The 32-point DFTs of the three sequences
// x[3m + r] run the network of vector_dft.h; the outputs r = 1, 2 are
// turned by exp(-+2 pi i r k / 96) and a radix-3 butterfly gives X[k],
// X[k + 32] and X[k + 64]. Transforms that lie next to each other (a
// distance of one complex element in and out) go a vector's worth at a
// time, each lane one transform; the others one at a time. Every transform
// (or group) is read whole before it is written, so in place is safe.
#include "src/codelets/level_api.h"
#include "src/codelets/vector/m1d_kernels.h"
#include "src/codelets/vector/vector_dft.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr double kHalfSqrt3 = 0.86602540378443864676372317075293618;

// One transform (or a vector's worth): point i from load(i), output k to
// store(k, value).
template <class T, bool Fwd, class Ops, class Load, class Store>
[[gnu::always_inline]] inline void l96_group(const Ops& ops, const Load& load, const Store& store) {
  using C = typename Ops::C;
  const vdft::Roots<T, 96>& w = vdft::roots<T, 96>();
  C y[3][32];
  for (int r = 0; r < 3; ++r)
    for (int m = 0; m < 32; ++m) y[r][m] = load(3 * m + r);
  for (int r = 0; r < 3; ++r) vdft::dft<T, 32, Fwd>(ops, y[r]);
  for (int k = 0; k < 32; ++k) {
    const C a = y[0][k];
    const C b = k == 0 ? y[1][0] : ops.mul(y[1][k], w.c[k], w.template sine<Fwd>(k));
    const C c = k == 0 ? y[2][0] : ops.mul(y[2][k], w.c[2 * k], w.template sine<Fwd>(2 * k));
    C y0, y1, y2;
    vdft::butterfly3<Fwd>(ops, a, b, c, static_cast<T>(kHalfSqrt3), y0, y1, y2);
    store(k, y0);
    store(k + 32, y1);
    store(k + 64, y2);
  }
}

// count transforms, t at in + t in_distance, points in_stride apart (real
// elements; out likewise). Side by side (distance one complex value) a
// vector's worth of transforms lie in each load; with adjacent points a
// vector's worth of transforms is transposed in registers on the way in and
// out; the rest one at a time.
template <class T, bool Fwd>
void l96(const void* in_v, void* out_v, int64_t in_stride, int64_t out_stride, int64_t count,
         int64_t in_distance, int64_t out_distance) {
  const T* in = static_cast<const T*>(in_v);
  T* out = static_cast<T*>(out_v);
  using C = typename vdft::PackedOps<T>::C;
  constexpr int64_t lanes = vdft::kLanes<T>;
  const vdft::PackedOps<T> vec;
  int64_t t = 0;
  if (in_distance == 2 && out_distance == 2) {
    for (; t + lanes <= count; t += lanes) {
      const T* x = in + 2 * t;
      T* y = out + 2 * t;
      l96_group<T, Fwd>(
          vec, [&](int i) { return vec.load(x + i * in_stride); },
          [&](int k, C v) { vec.store(y + k * out_stride, v); });
    }
  } else if (lanes > 1 && in_stride == 2 && out_stride == 2) {
    for (; t + lanes <= count; t += lanes) {
      C x[96], z[96];
      vdft::load_across<T, 96>(in + t * in_distance, in_distance, x);
      l96_group<T, Fwd>(
          vec, [&](int i) { return x[i]; }, [&](int k, C v) { z[k] = v; });
      vdft::store_across<T, 96>(out + t * out_distance, out_distance, z);
    }
  }
  const vdft::ScalarOps<T> one;
  for (; t < count; ++t) {
    const T* x = in + t * in_distance;
    T* y = out + t * out_distance;
    l96_group<T, Fwd>(
        one, [&](int i) { return one.load(x + i * in_stride); },
        [&](int k, vdft::Cx<T> v) { one.store(y + k * out_stride, v); });
  }
}

}  // namespace

#define PELX_L96(sfx, T, F)                                                                        \
  void cdl_l96_c2c_##sfx(const void* in, void* out, int64_t is, int64_t os, int64_t n, int64_t id, \
                         int64_t od) {                                                             \
    l96<T, F>(in, out, is, os, n, id, od);                                                         \
  }                                                                                                \
  void cdl_l96_c2c_inplace_##sfx(void* data, int64_t s, int64_t n, int64_t dist) {                 \
    l96<T, F>(data, data, s, s, n, dist, dist);                                                    \
  }
PELX_L96(d_fwd, double, true)
PELX_L96(d_bwd, double, false)
PELX_L96(s_fwd, float, true)
PELX_L96(s_bwd, float, false)

}  // namespace pelx::PELX_LEVEL_NS
