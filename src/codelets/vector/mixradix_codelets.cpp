// The planner codelets of the mixed-radix 1-D method (mixradix_codelets.h):
// every first-pass size and twiddle-pass radix, both precisions and
// directions. Each runs the DFT of vector_dft.h (the network of
// radix-8, -4, -2 and -3 steps, prime leaves summed directly) over a vector's worth of
// adjacent transforms at a time, the transforms left over one at a time;
// every group is read whole before it is written, so in = out with equal
// strides works.
#include "src/codelets/vector/mixradix_codelets.h"

#include "src/codelets/vector/vector_dft.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T, int N, bool Fwd>
void planner_pass(const T* in, T* out, const T* tw, int64_t in_stride, int64_t out_stride, int64_t count) {
  constexpr int64_t lanes = vdft::kLanes<T>;
  const vdft::PackedOps<T> vec;
  const vdft::ScalarOps<T> one;
  int64_t u = 0;
  for (; u + lanes <= count; u += lanes)
    vdft::small_group<T, N, Fwd, false>(vec, in + 2 * u, out + 2 * u, in_stride, out_stride, tw, T(1));
  for (; u < count; ++u)
    vdft::small_group<T, N, Fwd, false>(one, in + 2 * u, out + 2 * u, in_stride, out_stride, tw, T(1));
}

}  // namespace

#define PELX_MRX_VEC_NT(n, p, T, dir)                                                            \
  void cdl_nt_c2c_n##n##_##p##_##dir(const T* in, T* out, int64_t in_stride, int64_t out_stride, \
                                     int64_t count) {                                            \
    planner_pass<T, n, #dir[0] == 'f'>(in, out, nullptr, in_stride, out_stride, count);          \
  }
#define PELX_MRX_VEC_TW(r, p, T, dir)                                                           \
  void cdl_tw_c2c_r##r##_##p##_##dir(const T* in, T* out, const T* twiddles, int64_t in_stride, \
                                     int64_t out_stride, int64_t count) {                       \
    planner_pass<T, r, #dir[0] == 'f'>(in, out, twiddles, in_stride, out_stride, count);        \
  }
#define PELX_MRX_VEC_NT4(n) PELX_MRX_FOUR(PELX_MRX_VEC_NT, n)
#define PELX_MRX_VEC_TW4(r) PELX_MRX_FOUR(PELX_MRX_VEC_TW, r)
PELX_MRX_FIRST_SIZES(PELX_MRX_VEC_NT4)
PELX_MRX_LATER_RADICES(PELX_MRX_VEC_TW4)

}  // namespace pelx::PELX_LEVEL_NS
