// Backends not built yet: each declines every descriptor (answer 100) and
// its uncommit answers 7, since it never holds one. The work that builds a
// method replaces its line.
#include "src/descriptor/backend_entries.h"
#include "src/simd/level.h"

namespace pelx::PELX_LEVEL_NS {

#define PELX_DECLINING_BACKEND(family, suffix)                                               \
  int32_t family##_try_commit##suffix(const BackendEntry*, Descriptor*) {                    \
    return PELX_BACKEND_DECLINED;                                                            \
  }                                                                                          \
  int32_t family##_uncommit##suffix(const BackendEntry*, Descriptor*) {                      \
    return PELX_STATUS_INTERNAL;                                                             \
  }                                                                                          \
  const BackendEntry family##_entry##suffix = {family##_try_commit##suffix, family##_uncommit##suffix};
PELX_DECLINING_BACKEND(md_ccube3d, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_ccube3d, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_csq2d, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_csq2d, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_c2d, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_c2d, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_c3d, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_c3d, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_c4d, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_c4d, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_splitmd, )  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_splitbatch, )  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_split1d, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_split1d, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_csq2dprim, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_csq2dprim, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_c2dmul8, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_rcube3d, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_rcube3d, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_rsq2d, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_rsq2d, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_r3d, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_r3d, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_r2d, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_r2d, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_r2dilv, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(md_r2dilv, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_small_batch, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_small_batch, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_pow2_twopass, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_pow2_twopass, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_mixradix, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_mixradix, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_fourstep, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_fourstep, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_n96, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_n96, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_batchloop, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_batchloop, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_prim, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_prim, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_bluestein, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_bluestein, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_square_fourstep, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_square_fourstep, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_n168, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_n168, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_real_large, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_real_large, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_real_batch, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_real_batch, _s)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_bluestein_real, _d)  // PELX_STANDIN
PELX_DECLINING_BACKEND(m1d_bluestein_real, _s)  // PELX_STANDIN

}  // namespace pelx::PELX_LEVEL_NS
