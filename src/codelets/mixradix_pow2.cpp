// The power-of-two planner codelets of the mixed-radix 1-D method
// (mixradix_codelets.h): first passes of 8, 16, 32 and 64 points and twiddle
// passes of radices 4, 8, 16 and 32, both precisions and directions. Each
// runs the network of pow2_network.h over a vector's worth of adjacent
// transforms at a time, the transforms left over one at a time; every group
// is read whole before it is written, so in = out with equal strides works.
#include "src/codelets/mixradix_codelets.h"

#if PELX_LEVEL >= 4

#include "src/codelets/pow2_network.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T, int N, bool Fwd>
void planner_pass(const T* in, T* out, const T* tw, int64_t in_stride, int64_t out_stride, int64_t count) {
  constexpr int64_t lanes = pow2_net::kLanes<T>;
  const pow2_net::PackedOps<T> vec;
  const pow2_net::ScalarOps<T> one;
  int64_t u = 0;
  for (; u + lanes <= count; u += lanes)
    pow2_net::small_group<T, N, Fwd, false>(vec, in + 2 * u, out + 2 * u, in_stride, out_stride, tw, T(1));
  for (; u < count; ++u)
    pow2_net::small_group<T, N, Fwd, false>(one, in + 2 * u, out + 2 * u, in_stride, out_stride, tw, T(1));
}

}  // namespace

#define PELX_MRX_POW2_NT(n, p, T, dir)                                                           \
  void cdl_nt_c2c_n##n##_##p##_##dir(const T* in, T* out, int64_t in_stride, int64_t out_stride, \
                                     int64_t count) {                                            \
    planner_pass<T, n, #dir[0] == 'f'>(in, out, nullptr, in_stride, out_stride, count);          \
  }
#define PELX_MRX_POW2_TW(r, p, T, dir)                                                          \
  void cdl_tw_c2c_r##r##_##p##_##dir(const T* in, T* out, const T* twiddles, int64_t in_stride, \
                                     int64_t out_stride, int64_t count) {                       \
    planner_pass<T, r, #dir[0] == 'f'>(in, out, twiddles, in_stride, out_stride, count);        \
  }
#define PELX_MRX_POW2_NT4(n) PELX_MRX_FOUR(PELX_MRX_POW2_NT, n)
#define PELX_MRX_POW2_TW4(r) PELX_MRX_FOUR(PELX_MRX_POW2_TW, r)
PELX_MRX_POW2_NT4(8)
PELX_MRX_POW2_NT4(16)
PELX_MRX_POW2_NT4(32)
PELX_MRX_POW2_NT4(64)
PELX_MRX_POW2_TW4(4)
PELX_MRX_POW2_TW4(8)
PELX_MRX_POW2_TW4(16)
PELX_MRX_POW2_TW4(32)

}  // namespace pelx::PELX_LEVEL_NS

#endif
