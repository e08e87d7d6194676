// The out-of-place roads of the real transforms in conjugate-even complex
// storage (one copy per level, one template for both precisions; declared in
// ce_roads.h).
//
// Dimension 0 is the real one: N reals become m = N/2+1 complex values.
// How the data flow, transform by transform:
//  - rank 1: transforms side by side (both distances 1) go to the batched
//    path as one batch. Otherwise a row is computed where it lies when both
//    first strides are 1; a strided input row is first gathered into the
//    output row (forward, when the output row is unit-strided: it has room
//    for the N reals) or into a buffer of 2m reals, and a result that cannot
//    be written in place goes out from the buffer.
//  - forward, rank 2 and more: the plane stage (the 2-D forward real
//    transform of every plane of dimensions 0 and 1, from the input to the
//    output), then the column stages of dimensions 2, 3, ... in place on the
//    output.
//  - backward, rank 2: the 2-D backward stage from input to output.
//  - backward, rank 3 and more: the column stage of the last dimension from
//    the input into the intermediate array, the column stages of dimensions
//    2 .. rank-2 in place there, then the plane stage into the output, which
//    ends with the real rows. The intermediate array is the output itself
//    when the chain is committed in the standard in-place layout (handed over
//    by the in-place road: every pass then runs in place), else a dense
//    scratch array; its strides go to the stages as arguments.
// The 1-D computes and the 2-D stages get the chain's own nodes.
#include <cstdint>

#include "src/copy/copy_api.h"
#include "src/drivers/md_real_api.h"
#include "src/drivers/real_ce/ce_chain.h"
#include "src/drivers/real_ce/ce_roads.h"
#include "src/drivers/real_ce/ce_stages.h"

namespace pelx::PELX_LEVEL_NS {

template <class T>
int32_t RealCeOutOfPlace<T>::forward(Descriptor* d, T* in, T* out, int64_t count, void* work) {
  using Stages = RealCeStages<T>;
  const RealCeChain c(d);
  const int64_t n = c.len[0], m = c.m;
  if (c.rank == 1 && d->in_distance == 1 && d->out_distance == 1 && n != 1)
    return Stages::batch1d(d, in, out, real_ce_real_fn<T>(d, true), count, work, true);
  if (count < 1) return PELX_STATUS_OK;
  const DimComputeFn row = real_ce_real_fn<T>(d, true);
  RealCeScratch<T> buffer;
  for (int64_t t = 0; t < count; ++t) {
    T* src = in + t * d->in_distance;
    T* dst = out + 2 * t * d->out_distance;
    int32_t status;
    if (c.rank == 1) {
      if (c.os[0] == 1 && c.is[0] == 1) {
        status = row(src, dst, d, work);
      } else if (c.os[0] == 1) {
        // The output row has room for the N input values.
        md_gather_strided(n, 1, dst, 0, src, c.is[0], 0);
        status = row(dst, dst, d, work);
      } else {
        if (!buffer.take(2 * m)) return PELX_STATUS_NO_MEMORY;
        md_gather_strided(n, 1, buffer.get(), 0, src, c.is[0], 0);
        status = row(buffer.get(), buffer.get(), d, work);
        copy_scatter_vectors<T>(m, 1, buffer.get(), 0, dst, c.os[0], 0);
      }
    } else {
      status = Stages::fwd_planes(src, c.is, dst, c.len[c.rank - 1], c, d, work);
      if (status == PELX_STATUS_OK)
        status = Stages::fwd_later_dims(dst, c, RealCePrecision<T>::kColumns, work);
    }
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

template <class T>
int32_t RealCeOutOfPlace<T>::backward(Descriptor* d, T* in, T* out, int64_t count, void* work) {
  using Stages = RealCeStages<T>;
  const RealCeChain c(d);
  const int64_t n = c.len[0], m = c.m;
  if (c.rank == 1 && d->in_distance == 1 && d->out_distance == 1 && n != 1)
    return Stages::batch1d(d, in, out, real_ce_real_fn<T>(d, false), count, work, false);
  if (count < 1) return PELX_STATUS_OK;
  const DimComputeFn row = real_ce_real_fn<T>(d, false);
  // The intermediate array of rank 3 and more: the output itself in the
  // standard in-place layout, else a dense buffer.
  const bool in_output = c.standard_in_place_backward();
  int64_t xs[kRealCeMaxRank];
  c.intermediate(xs);
  RealCeScratch<T> buffer;
  for (int64_t t = 0; t < count; ++t) {
    T* src = in + 2 * t * d->in_distance;
    T* dst = out + t * d->out_distance;
    int32_t status;
    if (c.rank == 1) {
      if (c.os[0] == 1 && c.is[0] == 1) {
        status = row(src, dst, d, work);
      } else {
        if (!buffer.take(2 * m)) return PELX_STATUS_NO_MEMORY;
        copy_gather_vectors<T>(m, 1, buffer.get(), 0, src, c.is[0], 0);
        if (c.os[0] == 1) {
          status = row(buffer.get(), dst, d, work);
        } else {
          status = row(buffer.get(), buffer.get(), d, work);
          md_scatter_strided(n, 1, buffer.get(), 0, dst, c.os[0], 0);
        }
      }
    } else if (c.rank == 2) {
      status = RealCePrecision<T>::kStageBwd(src, dst, &c.is[0], &c.is[1], &c.os[0], &c.os[1], d, work);
    } else {
      if (!in_output && !buffer.take(2 * c.conj_values())) return PELX_STATUS_NO_MEMORY;
      status = Stages::bwd_passes(src, c.is, in_output ? dst : buffer.get(), xs, dst, c, d, work);
    }
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

template struct RealCeOutOfPlace<double>;
template struct RealCeOutOfPlace<float>;

}  // namespace pelx::PELX_LEVEL_NS
