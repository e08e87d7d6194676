// The exported names of the real transforms in conjugate-even complex storage
// (one copy per level): the eight entries of md_real_api.h (the roads of
// ce_roads.h) and the batched rank-1 paths and stages of md_real_ce.h, each
// name once per precision (_d double, _s single), all generated from one
// list below.
//
// The names take untyped pointers and the first node of a chain (a layout);
// the templates beneath them take typed pointers and, for the stages, the
// chain record read from the layout with the strides each side is read and
// written with: the layout's input strides, its output strides, or for the
// backward stages its intermediate layout (ce_chain.h).
#include <cstdint>

#include "src/drivers/md_real_api.h"
#include "src/drivers/real_ce/ce_chain.h"
#include "src/drivers/real_ce/ce_roads.h"
#include "src/drivers/real_ce/ce_stages.h"
#include "src/drivers/real_ce/level_api.h"
#include "src/drivers/real_ce/md_real_ce.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
T* reals(void* p) {
  return static_cast<T*>(p);
}

template <class T>
int32_t fwd_planes(void* in, void* out, const int64_t* outer, Descriptor* layout, void* work) {
  const RealCeChain c(layout);
  return RealCeStages<T>::fwd_planes(reals<T>(in), c.is, reals<T>(out), *outer, c, layout, work);
}

template <class T>
int32_t fwd_cols(void* data, const int64_t* outer, const int64_t* dim, Descriptor* layout,
                 DimComputeFn compute, Descriptor* node, void* work) {
  const RealCeChain c(layout);
  return RealCeStages<T>::fwd_cols(
      reals<T>(data), *outer, static_cast<int32_t>(*dim), c, compute, node,
      RealCePrecision<T>::ip_cols(layout->first_length / 2 + 1, layout->first_out_stride), work);
}

template <class T>
int32_t bwd_cols(void* in, void* out, const int64_t* outer, const int64_t* dim, DimComputeFn compute,
                 Descriptor* layout, Descriptor* node, void* work) {
  const RealCeChain c(layout);
  int64_t xs[kRealCeMaxRank];
  c.intermediate(xs);
  return RealCeStages<T>::bwd_cols(reals<T>(in), c.is, reals<T>(out), xs, *outer, static_cast<int32_t>(*dim),
                                   c, compute, node, work);
}

template <class T>
int32_t bwd_planes(void* in, void* out, const int64_t* outer, Descriptor* layout, void* work) {
  const RealCeChain c(layout);
  int64_t xs[kRealCeMaxRank];
  c.intermediate(xs);
  return RealCeStages<T>::bwd_planes(reals<T>(in), xs, reals<T>(out), *outer, c, layout, work);
}

}  // namespace

// Every name of precision suffix p and value type T.
#define PELX_REAL_CE_NAMES(p, T)                                                                         \
  int32_t md_real_oop_fwd_cplx_##p(Descriptor* d, void* in, void* out, int64_t count, void* work) {      \
    return RealCeOutOfPlace<T>::forward(d, reals<T>(in), reals<T>(out), count, work);                    \
  }                                                                                                      \
  int32_t md_real_oop_bwd_cplx_##p(Descriptor* d, void* in, void* out, int64_t count, void* work) {      \
    return RealCeOutOfPlace<T>::backward(d, reals<T>(in), reals<T>(out), count, work);                   \
  }                                                                                                      \
  int32_t md_real_ip_fwd_cplx_##p(Descriptor* d, void* in, void* out, int64_t count, void* work) {       \
    return RealCeInPlace<T>::forward(d, reals<T>(in), reals<T>(out), count, work);                       \
  }                                                                                                      \
  int32_t md_real_ip_bwd_cplx_##p(Descriptor* d, void* in, void* out, int64_t count, void* work) {       \
    return RealCeInPlace<T>::backward(d, reals<T>(in), reals<T>(out), count, work);                      \
  }                                                                                                      \
  int32_t md_real_batch1d_fwd_cplx_##p(Descriptor* d, void* in, void* out, DimComputeFn compute,         \
                                       int64_t count, void* work) {                                      \
    return RealCeStages<T>::batch1d(d, reals<T>(in), reals<T>(out), compute, count, work, true);         \
  }                                                                                                      \
  int32_t md_real_batch1d_bwd_cplx_##p(Descriptor* d, void* in, void* out, DimComputeFn compute,         \
                                       int64_t count, void* work) {                                      \
    return RealCeStages<T>::batch1d(d, reals<T>(in), reals<T>(out), compute, count, work, false);        \
  }                                                                                                      \
  int32_t md_real_cols_oop_batch_##p(void* in, void* out, int64_t in_stride, int64_t out_stride,         \
                                     DimComputeFn compute, Descriptor* node, int64_t count,              \
                                     int64_t in_distance, int32_t block_exponent, void* work) {          \
    return RealCeStages<T>::cols_oop_batch(reals<T>(in), reals<T>(out), in_stride, out_stride, compute,  \
                                           node, count, in_distance, block_exponent, work);              \
  }                                                                                                      \
  int32_t md_real_fwd_planes_##p(void* in, void* out, const int64_t* outer, Descriptor* layout,          \
                                 void* work) {                                                           \
    return fwd_planes<T>(in, out, outer, layout, work);                                                  \
  }                                                                                                      \
  int32_t md_real_fwd_cols_##p(void* data, const int64_t* outer, const int64_t* dim, Descriptor* layout, \
                               DimComputeFn compute, Descriptor* node, void* work) {                     \
    return fwd_cols<T>(data, outer, dim, layout, compute, node, work);                                   \
  }                                                                                                      \
  int32_t md_real_bwd_cols_##p(void* in, void* out, const int64_t* outer, const int64_t* dim,            \
                               DimComputeFn compute, Descriptor* layout, Descriptor* node, void* work) { \
    return bwd_cols<T>(in, out, outer, dim, compute, layout, node, work);                                \
  }                                                                                                      \
  int32_t md_real_bwd_planes_##p(void* in, void* out, const int64_t* outer, Descriptor* layout,          \
                                 void* work) {                                                           \
    return bwd_planes<T>(in, out, outer, layout, work);                                                  \
  }

PELX_REAL_CE_NAMES(d, double)
PELX_REAL_CE_NAMES(s, float)

#undef PELX_REAL_CE_NAMES

}  // namespace pelx::PELX_LEVEL_NS
