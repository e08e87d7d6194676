// The real codelet of a length and direction, by precision (the SSE levels).
#include "src/codelets/level_api.h"
#include "src/codelets/sse_real/sse_codelets.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The codelets of lengths 2, 4, ..., 64 of a direction and precision.
#define PELX_SSE_REAL_CODELETS_OF(dir, p)                                        \
  {                                                                              \
    md_sse_real_codelet_n2_##dir##_##p, md_sse_real_codelet_n4_##dir##_##p,      \
        md_sse_real_codelet_n8_##dir##_##p, md_sse_real_codelet_n16_##dir##_##p, \
        md_sse_real_codelet_n32_##dir##_##p, md_sse_real_codelet_n64_##dir##_##p \
  }
const DimComputeFn kCodelets[2][2][6] = {
    {PELX_SSE_REAL_CODELETS_OF(fwd, d), PELX_SSE_REAL_CODELETS_OF(bwd, d)},
    {PELX_SSE_REAL_CODELETS_OF(fwd, s), PELX_SSE_REAL_CODELETS_OF(bwd, s)},
};
#undef PELX_SSE_REAL_CODELETS_OF

}  // namespace

template <class T>
DimComputeFn md_sse_real_codelet(int64_t n, bool forward) {
  const int precision = sizeof(T) == sizeof(double) ? 0 : 1;
  for (int k = 0; k < 6; ++k) {
    if (n == int64_t{2} << k) return kCodelets[precision][forward ? 0 : 1][k];
  }
  return nullptr;
}
template DimComputeFn md_sse_real_codelet<double>(int64_t n, bool forward);
template DimComputeFn md_sse_real_codelet<float>(int64_t n, bool forward);

}  // namespace pelx::PELX_LEVEL_NS
