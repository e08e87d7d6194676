// The twiddle passes of radices 2 to 8, 11 and 13 at the AVX-512 levels,
// forward and backward, in both precisions: the 512-bit frame
// (mrx_twiddle_frame_512.h) around the fused butterflies of
// mrx_butterflies.h and, for radices 11 and 13, mrx_butterflies_512.h. Radix
// 2 honours count like the others, although the plans give it only to the
// last pass. The split-storage last passes of radices 2 to 7, 11 and 13 run
// the same frame with their results to two arrays.
#include <stdint.h>

#include <type_traits>

#include "src/primitive/mixed_radix/mrx_butterflies.h"
#include "src/primitive/mixed_radix/mrx_butterflies_512.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"
#include "src/primitive/mixed_radix/mrx_twiddle_frame_512.h"

namespace pelx::PELX_LEVEL_NS {

#define PELX_MRX_TWIDDLE_PASS(T, R)                                                                         \
  template <>                                                                                               \
  void MrxTwiddlePass<T, R>::fwd(const T* in, T* out, int32_t m, int32_t count, const T* twiddles) {        \
    mrx_twiddle_pass_512<R, MrxFusedButterfly<R, false>, false, R == 2 ? 2 : 1>(in, out, m, count,          \
                                                                                twiddles);                  \
  }                                                                                                         \
  template <>                                                                                               \
  void MrxTwiddlePass<T, R>::bwd(const T* in, T* out, int32_t m, int32_t count, const T* twiddles) {        \
    mrx_twiddle_pass_512<R, MrxFusedButterfly<R, true>, true, R == 2 ? 2 : 1>(in, out, m, count, twiddles); \
  }

PELX_MRX_TWIDDLE_PASS(double, 2)
PELX_MRX_TWIDDLE_PASS(float, 2)
PELX_MRX_TWIDDLE_PASS(double, 3)
PELX_MRX_TWIDDLE_PASS(float, 3)
PELX_MRX_TWIDDLE_PASS(double, 4)
PELX_MRX_TWIDDLE_PASS(float, 4)
PELX_MRX_TWIDDLE_PASS(double, 5)
PELX_MRX_TWIDDLE_PASS(float, 5)
PELX_MRX_TWIDDLE_PASS(double, 6)
PELX_MRX_TWIDDLE_PASS(float, 6)
PELX_MRX_TWIDDLE_PASS(double, 7)
PELX_MRX_TWIDDLE_PASS(float, 7)
PELX_MRX_TWIDDLE_PASS(double, 8)
PELX_MRX_TWIDDLE_PASS(float, 8)
PELX_MRX_TWIDDLE_PASS(double, 11)
PELX_MRX_TWIDDLE_PASS(float, 11)
PELX_MRX_TWIDDLE_PASS(double, 13)
PELX_MRX_TWIDDLE_PASS(float, 13)

#undef PELX_MRX_TWIDDLE_PASS

// The split last passes: the fused butterflies of the twiddle passes, the
// direct form for radices 11 and 13.
template <int R, bool Bwd>
using SplitLastButterfly =
    std::conditional_t<R == 11 || R == 13, MrxDirectButterfly<R, Bwd>, MrxFusedButterfly<R, Bwd>>;

#define PELX_MRX_SPLIT_LAST_PASS(T, R)                                                          \
  template <>                                                                                   \
  void MrxSplitLastPass<T, R>::fwd(const T* in, T* re_out, T* im_out, int32_t m, const T* tw) { \
    mrx_split_last_pass_512<R, SplitLastButterfly<R, false>, false>(in, re_out, im_out, m, tw); \
  }                                                                                             \
  template <>                                                                                   \
  void MrxSplitLastPass<T, R>::bwd(const T* in, T* re_out, T* im_out, int32_t m, const T* tw) { \
    mrx_split_last_pass_512<R, SplitLastButterfly<R, true>, true>(in, re_out, im_out, m, tw);   \
  }

PELX_MRX_SPLIT_LAST_PASS(double, 2)
PELX_MRX_SPLIT_LAST_PASS(float, 2)
PELX_MRX_SPLIT_LAST_PASS(double, 3)
PELX_MRX_SPLIT_LAST_PASS(float, 3)
PELX_MRX_SPLIT_LAST_PASS(double, 4)
PELX_MRX_SPLIT_LAST_PASS(float, 4)
PELX_MRX_SPLIT_LAST_PASS(double, 5)
PELX_MRX_SPLIT_LAST_PASS(float, 5)
PELX_MRX_SPLIT_LAST_PASS(double, 7)
PELX_MRX_SPLIT_LAST_PASS(float, 7)
PELX_MRX_SPLIT_LAST_PASS(double, 11)
PELX_MRX_SPLIT_LAST_PASS(float, 11)
PELX_MRX_SPLIT_LAST_PASS(double, 13)
PELX_MRX_SPLIT_LAST_PASS(float, 13)

#undef PELX_MRX_SPLIT_LAST_PASS

}  // namespace pelx::PELX_LEVEL_NS
