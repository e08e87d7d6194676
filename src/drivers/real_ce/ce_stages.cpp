// The stages of the real transforms in conjugate-even complex storage (one
// copy per level, one template for both precisions; declared in
// ce_stages.h).
//
// How the data flow. Strided vectors are never transformed where they lie:
//  - the batched rank-1 path gathers 2^b neighbouring transforms into one
//    buffer (each in a slot of 2m reals), runs the real 1-D compute of the
//    direction on every slot in place and scatters the block out; the rest
//    of a batch runs as one block per smaller power of two, largest first;
//  - a column stage hands each line of m vectors along its dimension to the
//    blocked batches of md_batch.cpp, which gather 2^b vectors into
//    contiguous scratch, transform them there and scatter them back;
//  - a plane stage hands each plane to the 2-D stage of the precision
//    (exec_2d_real.cpp) with the plane's strides.
// The walks visit planes and lines in the order of ce_chain.h (dimension 2
// fastest for planes, the lowest walked dimension fastest for lines); a
// failing 1-D compute ends its stage with that status, and what was written
// before it stays written.
#include "src/drivers/real_ce/ce_stages.h"

#include "src/copy/copy_api.h"
#include "src/drivers/md_api.h"
#include "src/drivers/md_real_api.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Blocks of a batch: full blocks of 2^e, then at most one block each of the
// smaller powers of two, largest first; f(first, size) per block.
template <class F>
int32_t in_blocks(int64_t count, int32_t e, F&& f) {
  const int64_t full = int64_t{1} << e;
  int64_t t = 0;
  for (; t + full <= count; t += full) {
    const int32_t status = f(t, full);
    if (status != PELX_STATUS_OK) return status;
  }
  for (int64_t s = full / 2; s >= 1; s /= 2) {
    if (count - t < s) continue;
    const int32_t status = f(t, s);
    if (status != PELX_STATUS_OK) return status;
    t += s;
  }
  return PELX_STATUS_OK;
}

// Every plane of dimensions 0 and 1 (planes over dimensions 2 .. rank-1,
// dimension 2 fastest, dimension rank-1 limited to `outer` indices):
// f(a, b, s, o) with a the plane's offset at strides `is`, b its offset at
// the chain's output strides, s and o its two strides on each side.
template <class F>
int32_t each_plane(const RealCeChain& c, const int64_t* is, int64_t outer, F&& f) {
  int64_t ext[kRealCeMaxRank];
  int32_t dims[kRealCeMaxRank];
  int32_t n = 0;
  for (int32_t k = 0; k < c.rank; ++k) ext[k] = c.len[k];
  for (int32_t k = 2; k < c.rank; ++k) dims[n++] = k;
  if (c.rank > 2) ext[c.rank - 1] = outer;
  const int64_t s[2] = {is[0], c.rank > 1 ? is[1] : 0};
  const int64_t o[2] = {c.os[0], c.rank > 1 ? c.os[1] : 0};
  return real_ce_walk(n, dims, ext, is, c.os, [&](int64_t a, int64_t b) { return f(a, b, s, o); });
}

// The walked dimensions of a column stage along `dim`: 1 .. rank-1 without
// dim, the outermost limited to `outer` indices. Returns their number.
int32_t column_walk(const RealCeChain& c, int32_t dim, int64_t outer, int32_t* dims, int64_t* ext) {
  int32_t n = 0;
  for (int32_t k = 0; k < c.rank; ++k) ext[k] = c.len[k];
  for (int32_t k = 1; k < c.rank; ++k)
    if (k != dim) dims[n++] = k;
  if (n > 0) ext[dims[n - 1]] = outer;
  return n;
}

}  // namespace

template <class T>
int32_t RealCeStages<T>::batch1d(Descriptor* d, T* in, T* out, DimComputeFn compute, int64_t count,
                                 void* work, bool forward) {
  const int64_t n = d->first_length, m = n / 2 + 1;
  const int32_t e = RealCePrecision<T>::batch(count, n);
  RealCeScratch<T> buffer;
  int64_t values = 0;
  if (!real_ce_product(&values, 2 * m, int64_t{1} << e) || !buffer.take(values)) return PELX_STATUS_NO_MEMORY;
  T* slots = buffer.get();
  const int64_t is = d->first_in_stride, os = d->first_out_stride;
  const int64_t id = d->in_distance, od = d->out_distance;
  return in_blocks(count, e, [&](int64_t t, int64_t s) -> int32_t {
    // Real side in reals, complex side in complex elements.
    if (forward) {
      md_gather_strided(n, s, slots, 2 * m, in + t * id, is, id);
    } else {
      copy_gather_vectors<T>(m, s, slots, m, in + 2 * t * id, is, id);
    }
    for (int64_t v = 0; v < s; ++v) {
      T* slot = slots + 2 * v * m;
      const int32_t status = compute(slot, slot, d, work);
      if (status != PELX_STATUS_OK) return status;
    }
    if (forward) {
      copy_scatter_vectors<T>(m, s, slots, m, out + 2 * t * od, os, od);
    } else {
      md_scatter_strided(n, s, slots, 2 * m, out + t * od, os, od);
    }
    return PELX_STATUS_OK;
  });
}

template <class T>
int32_t RealCeStages<T>::cols_oop_batch(T* in, T* out, int64_t in_stride, int64_t out_stride,
                                        DimComputeFn compute, Descriptor* node, int64_t count,
                                        int64_t in_distance, int32_t e, void* work) {
  return md_batch_blocked_oop<T>(in, in_stride, out, out_stride, compute, node, count, in_distance, 1,
                                 nullptr, e, work);
}

template <class T>
int32_t RealCeStages<T>::fwd_planes(T* in, const int64_t* is, T* out, int64_t outer, const RealCeChain& c,
                                    Descriptor* pair, void* work) {
  return each_plane(c, is, outer, [&](int64_t a, int64_t b, const int64_t* s, const int64_t* o) {
    return RealCePrecision<T>::kStageFwd(in + a, out + 2 * b, &s[0], &s[1], &o[0], &o[1], pair, work);
  });
}

template <class T>
int32_t RealCeStages<T>::fwd_cols(T* data, int64_t outer, int32_t dim, const RealCeChain& c,
                                  DimComputeFn compute, Descriptor* node, int32_t e, void* work) {
  int64_t ext[kRealCeMaxRank];
  int32_t dims[kRealCeMaxRank];
  const int32_t n = column_walk(c, dim, outer, dims, ext);
  if (node->first_length == 1) return PELX_STATUS_OK;
  return real_ce_walk(n, dims, ext, c.os, c.os, [&](int64_t a, int64_t) {
    return md_batch_blocked_ip<T>(data + 2 * a, c.os[dim], compute, node, c.m, c.os[0], nullptr, e, work);
  });
}

template <class T>
int32_t RealCeStages<T>::bwd_cols(T* in, const int64_t* is, T* out, const int64_t* os, int64_t outer,
                                  int32_t dim, const RealCeChain& c, DimComputeFn compute, Descriptor* node,
                                  void* work) {
  int64_t ext[kRealCeMaxRank];
  int32_t dims[kRealCeMaxRank];
  const int32_t n = column_walk(c, dim, outer, dims, ext);
  return real_ce_walk(n, dims, ext, is, os, [&](int64_t a, int64_t b) {
    return cols_oop_batch(in + 2 * a, out + 2 * b, is[dim], os[dim], compute, node, c.m, is[0],
                          RealCePrecision<T>::kColumns, work);
  });
}

template <class T>
int32_t RealCeStages<T>::bwd_planes(T* in, const int64_t* is, T* out, int64_t outer, const RealCeChain& c,
                                    Descriptor* pair, void* work) {
  return each_plane(c, is, outer, [&](int64_t a, int64_t b, const int64_t* s, const int64_t* o) {
    return RealCePrecision<T>::kStageBwd(in + 2 * a, out + b, &s[0], &s[1], &o[0], &o[1], pair, work);
  });
}

template <class T>
int32_t RealCeStages<T>::fwd_later_dims(T* out, const RealCeChain& c, int32_t e, void* work) {
  for (int32_t dim = 2; dim < c.rank; ++dim) {
    const int64_t outer = c.len[dim < c.rank - 1 ? c.rank - 1 : c.rank - 2];
    const int32_t status =
        fwd_cols(out, outer, dim, c, real_ce_complex_fn<T>(c.node[dim], true), c.node[dim], e, work);
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

template <class T>
int32_t RealCeStages<T>::bwd_passes(T* in, const int64_t* is, T* x, const int64_t* xs, T* out,
                                    const RealCeChain& c, Descriptor* pair, void* work) {
  const int32_t last = c.rank - 1;
  int32_t status = bwd_cols(in, is, x, xs, c.len[last - 1], last, c,
                            real_ce_complex_fn<T>(c.node[last], false), c.node[last], work);
  for (int32_t dim = 2; dim < last && status == PELX_STATUS_OK; ++dim) {
    status = bwd_cols(x, xs, x, xs, c.len[last], dim, c, real_ce_complex_fn<T>(c.node[dim], false),
                      c.node[dim], work);
  }
  if (status != PELX_STATUS_OK) return status;
  return bwd_planes(x, xs, out, c.len[last], c, pair, work);
}

template struct RealCeStages<double>;
template struct RealCeStages<float>;

}  // namespace pelx::PELX_LEVEL_NS
