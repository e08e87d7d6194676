// The in-place roads of the real transforms in conjugate-even complex storage
// (one copy per level, one template for both precisions; declared in
// ce_roads.h).
//
// The in-place entries get two views of one array, the input at `a` and the
// output at `b`. They choose a road from the pointers, distances and strides:
//  - hand-over: the standard in-place layout (same address, unit first
//    strides, every further real stride twice the complex one, the real
//    distance twice the complex one) is computed by the out-of-place road,
//    whose passes then all run in place;
//  - copy-first: when a later transform's input starts below its output, or
//    the inputs advance more slowly than the outputs, or a distance is 1,
//    the input of the whole batch is copied to scratch before anything is
//    written;
//  - per transform otherwise: each transform's input is read into scratch
//    before its output is written (at every rank: a transform's two views
//    may overlap shifted, so no rank hands them to the out-of-place road).
//
// How the data flow from a scratch copy. Forward, the copy is padded (rows of
// 2m reals, ce_chain.h); the plane stage reads it with the padded strides and
// writes the output, where the column stages of dimensions 2, 3, ... run in
// place. Backward, the copy is dense; the column stages run in place on it
// (it is the intermediate array) and the plane stage writes the output. At
// rank 2 forward and rank 3 in both directions the per-transform road reads
// the input through the first stage of the transform instead of a plain copy
// (rows into a row buffer; planes, or the columns of dimension 2, into a
// dense buffer).
//
// The stages take the scratch copy's strides as arguments. Backward the 2-D
// stage also reads the copy as out of place: it then writes only the N reals
// of each output row (in place it would keep the intermediate complex row,
// N/2+1 values, in the output row), and the real 1-D computes of the rows
// and columns read the order that stage leaves. That is the one place that
// needs other node records than the chain's own (OutOfPlacePair).
#include <string.h>

#include <cstdint>

#include "src/copy/copy_api.h"
#include "src/drivers/md_api.h"
#include "src/drivers/md_real_api.h"
#include "src/drivers/real_ce/ce_chain.h"
#include "src/drivers/real_ce/ce_roads.h"
#include "src/drivers/real_ce/ce_stages.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Room after a row that a real 1-D compute works in, in reals.
constexpr int64_t kTailMargin = kRealCeSseGroup ? 256 : 4096;

// Byte address of p advanced by `elements` values of T (no pointer
// arithmetic outside the arrays).
template <class T>
uintptr_t address(const T* p, int64_t elements) {
  return reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(elements) * sizeof(T);
}

// The row and column nodes of a chain as the 2-D backward stage reads a
// dense scratch copy: records that read as those of an out-of-place commit
// of the same chain (none at rank 1, which has no 2-D stage). The stage
// hands these two records to the real and complex 1-D computes of its rows
// and columns, which may read any field of their node (spec, scale,
// storage, and the placement and PERM flag that decide the order a real
// backward compute reads), so each is a whole copy of its node. Only these
// two are copied: every stage takes strides as arguments, and the computes
// of dimensions 2 and up get the chain's own nodes.
struct OutOfPlacePair {
  Descriptor node[2];
  bool made = false;
  OutOfPlacePair(const RealCeChain& c, const int64_t* copy_strides) {
    if (c.rank < 2) return;
    for (int32_t k = 0; k < 2; ++k) {
      memcpy(static_cast<void*>(&node[k]), c.node[k], sizeof(Descriptor));
      Descriptor& n = node[k];
      n.first_in_stride = copy_strides[k];
      n.placement = PELX_PLACE_OUTOFPLACE;
      // The small real codelets read the order the out-of-place backward
      // passes leave.
      n.real_codelet_flag =
          n.committed_count > 1 && (n.packed_format == PELX_PACKED_CCS || n.packed_format == PELX_PACKED_FULL)
              ? 1
              : 0;
    }
    // The column node follows the row node; past the pair the chain goes on
    // with its own nodes (no stage walks there).
    node[0].chain_next = &node[1];
    node[1].chain_prev = &node[0];
    made = true;
  }
  OutOfPlacePair(const OutOfPlacePair&) = delete;
  OutOfPlacePair& operator=(const OutOfPlacePair&) = delete;
  Descriptor* head() { return made ? &node[0] : nullptr; }
};

// Copies the rows of one transform between two layouts: rows of `values`
// elements (complex or real), strides per dimension in those units.
template <class T>
void copy_rows(const RealCeChain& c, const T* src, const int64_t* ss, T* dst, const int64_t* ds,
               int64_t values, bool complex_values) {
  int64_t ext[kRealCeMaxRank];
  int32_t dims[kRealCeMaxRank];
  int32_t n = 0;
  for (int32_t k = 0; k < c.rank; ++k) ext[k] = c.len[k];
  for (int32_t k = 1; k < c.rank; ++k) dims[n++] = k;
  real_ce_walk(n, dims, ext, ss, ds, [&](int64_t a, int64_t b) -> int32_t {
    if (complex_values) {
      copy_gather_vectors<T>(values, 1, dst + 2 * b, 0, src + 2 * a, ss[0], 0);
    } else {
      md_gather_strided(values, 1, dst + b, 0, src + a, ss[0], 0);
    }
    return PELX_STATUS_OK;
  });
}

// The forward transform of one padded copy `p` (strides `padded`) into the
// output `dst`.
template <class T>
int32_t fwd_from_copy(T* p, const int64_t* padded, T* dst, const RealCeChain& c, void* work) {
  using Stages = RealCeStages<T>;
  Descriptor* d = c.node[0];
  if (c.rank == 1) {
    const int32_t status = real_ce_real_fn<T>(d, true)(p, p, d, work);
    copy_scatter_vectors<T>(c.m, 1, p, 0, dst, c.os[0], 0);
    return status;
  }
  int32_t status = Stages::fwd_planes(p, padded, dst, c.len[c.rank - 1], c, d, work);
  const int32_t e = c.rank == 3 ? RealCePrecision<T>::ip_rank3(c.len[0], c.len[1], c.len[2], c.os[0])
                                : RealCePrecision<T>::ip_cols(c.m, c.os[0]);
  if (status == PELX_STATUS_OK) status = Stages::fwd_later_dims(dst, c, e, work);
  return status;
}

// The backward transform of one dense copy `p` (strides `dense`) into the
// output `dst`; `pair` is the copy's out-of-place pair (rank 2 and more).
template <class T>
int32_t bwd_from_copy(T* p, const int64_t* dense, T* dst, const RealCeChain& c, Descriptor* pair,
                      void* work) {
  Descriptor* d = c.node[0];
  if (c.rank == 1) {
    const int32_t status = real_ce_real_fn<T>(d, false)(p, p, d, work);
    md_scatter_strided(c.len[0], 1, p, 0, dst, c.os[0], 0);
    return status;
  }
  if (c.rank == 2) {
    const int64_t one = 1;
    return RealCePrecision<T>::kStageBwd(p, dst, &one, &c.m, &c.os[0], &c.os[1], pair, work);
  }
  return RealCeStages<T>::bwd_passes(p, dense, p, dense, dst, c, pair, work);
}

}  // namespace

template <class T>
int32_t RealCeInPlace<T>::forward(Descriptor* d, T* a, T* b, int64_t count, void* work) {
  const RealCeChain c(d);
  const int64_t t = d->in_distance, u = d->out_distance;
  const int64_t n = c.len[0], m = c.m;
  const bool copy_first =
      (c.rank == 1 && (t == 1 || u == 1)) || address(a, t) < address(b, 2 * u) || t < 2 * u;
  if (!copy_first && a == b && c.plain_strides(c.is, c.os) && t == 2 * u)
    return RealCeOutOfPlace<T>::forward(d, a, b, count, work);
  if (count < 1) return PELX_STATUS_OK;

  int64_t padded[kRealCeMaxRank];
  c.padded(padded);
  int64_t s = 0;  // reals of one padded copy
  if (!real_ce_product(&s, 2, c.conj_values())) return PELX_STATUS_NO_MEMORY;
  RealCeScratch<T> buffer;
  auto gather = [&](int64_t j, T* p) {
    if (c.rank == 1) {
      md_gather_strided(n, 1, p, 0, a + j * t, c.is[0], 0);
    } else {
      copy_rows<T>(c, a + j * t, c.is, p, padded, n, false);
    }
  };

  if (copy_first) {
    int64_t total = 0;
    if (!real_ce_product(&total, s, count) || !buffer.take(total)) return PELX_STATUS_NO_MEMORY;
    for (int64_t j = 0; j < count; ++j) gather(j, buffer.get() + j * s);
    for (int64_t j = 0; j < count; ++j) {
      const int32_t status = fwd_from_copy<T>(buffer.get() + j * s, padded, b + 2 * j * u, c, work);
      if (status != PELX_STATUS_OK) return status;
    }
    return PELX_STATUS_OK;
  }

  // Per transform: each input read into the buffer before its output is
  // written.
  const int64_t one = 1;
  for (int64_t j = 0; j < count; ++j) {
    T* src = a + j * t;
    T* dst = b + 2 * j * u;
    int32_t status;
    if (c.rank == 2) {
      if (!buffer.take(2 * m * c.len[1])) return PELX_STATUS_NO_MEMORY;
      status = RealCePrecision<T>::kRowsCols(src, dst, &c.is[0], &c.is[1], &c.os[0], &c.os[1], buffer.get(),
                                             d, work);
    } else if (c.rank == 3) {
      if (!buffer.take(2 * c.conj_values())) return PELX_STATUS_NO_MEMORY;
      T* w = buffer.get();
      const int64_t plane = m * c.len[1];
      status = PELX_STATUS_OK;
      for (int64_t p = 0; p < c.len[2] && status == PELX_STATUS_OK; ++p)
        status = RealCePrecision<T>::kStageFwd(src + p * c.is[2], w + 2 * p * plane, &c.is[0], &c.is[1], &one,
                                               &m, d, work);
      const int32_t e = RealCePrecision<T>::ip_rank3(n, c.len[1], c.len[2], c.os[0]);
      for (int64_t r = 0; r < c.len[1] && status == PELX_STATUS_OK; ++r) {
        if (c.len[2] == 1) {
          copy_scatter_vectors<T>(m, 1, w + 2 * r * m, 0, dst + 2 * r * c.os[1], c.os[0], 0);
        } else {
          status = md_batch_blocked_oop<T>(w + 2 * r * m, plane, dst + 2 * r * c.os[1], c.os[2],
                                           real_ce_complex_fn<T>(c.node[2], true), c.node[2], m, 1, c.os[0],
                                           nullptr, e, work);
        }
      }
    } else {
      if (!buffer.take(s)) return PELX_STATUS_NO_MEMORY;
      gather(j, buffer.get());
      status = fwd_from_copy<T>(buffer.get(), padded, dst, c, work);
    }
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

template <class T>
int32_t RealCeInPlace<T>::backward(Descriptor* d, T* a, T* b, int64_t count, void* work) {
  const RealCeChain c(d);
  const int64_t t = d->in_distance, u = d->out_distance;
  const int64_t m = c.m;
  const bool copy_first = t == 1 || u == 1 || address(a, 2 * t) < address(b, u) || 2 * t < u;
  if (!copy_first && a == b && c.plain_strides(c.os, c.is) && u == 2 * t)
    return RealCeOutOfPlace<T>::backward(d, a, b, count, work);

  int64_t dense[kRealCeMaxRank];
  c.dense(dense);
  OutOfPlacePair pair(c, dense);
  const int64_t values = c.conj_values();  // complex values of one transform
  RealCeScratch<T> buffer;
  auto gather = [&](int64_t j, T* p) {
    if (c.rank == 1) {
      copy_gather_vectors<T>(m, 1, p, 0, a + 2 * j * t, c.is[0], 0);
    } else {
      copy_rows<T>(c, a + 2 * j * t, c.is, p, dense, m, true);
    }
  };

  if (copy_first) {
    int64_t total = 0;
    if (!real_ce_product(&total, 2 * values, count < 1 ? 0 : count) || !buffer.take(total, kTailMargin))
      return PELX_STATUS_NO_MEMORY;
    for (int64_t j = 0; j < count; ++j) gather(j, buffer.get() + 2 * j * values);
    for (int64_t j = 0; j < count; ++j) {
      const int32_t status =
          bwd_from_copy<T>(buffer.get() + 2 * j * values, dense, b + j * u, c, pair.head(), work);
      if (status != PELX_STATUS_OK) return status;
    }
    return PELX_STATUS_OK;
  }
  if (count < 1) return PELX_STATUS_OK;

  // Per transform: each input read into the buffer (at rank 3 through the
  // transforms along dimension 2) before its output is written.
  for (int64_t j = 0; j < count; ++j) {
    T* src = a + 2 * j * t;
    T* dst = b + j * u;
    int32_t status;
    if (c.rank == 3) {
      if (!buffer.take(2 * values)) return PELX_STATUS_NO_MEMORY;
      T* w = buffer.get();
      const int64_t plane = m * c.len[1];
      status = PELX_STATUS_OK;
      for (int64_t r = 0; r < c.len[1] && status == PELX_STATUS_OK; ++r) {
        if (c.len[2] == 1) {
          copy_gather_vectors<T>(m, 1, w + 2 * r * m, 0, src + 2 * r * c.is[1], c.is[0], 0);
        } else {
          status = RealCeStages<T>::cols_oop_batch(src + 2 * r * c.is[1], w + 2 * r * m, c.is[2], plane,
                                                   real_ce_complex_fn<T>(c.node[2], false), c.node[2], m,
                                                   c.is[0], RealCePrecision<T>::kColumns, work);
        }
      }
      const int64_t one = 1;
      for (int64_t p = 0; p < c.len[2] && status == PELX_STATUS_OK; ++p)
        status = RealCePrecision<T>::kStageBwd(w + 2 * p * plane, dst + p * c.os[2], &one, &m, &c.os[0],
                                               &c.os[1], pair.head(), work);
    } else {
      if (!buffer.take(2 * values, kTailMargin)) return PELX_STATUS_NO_MEMORY;
      gather(j, buffer.get());
      status = bwd_from_copy<T>(buffer.get(), dense, dst, c, pair.head(), work);
    }
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

template struct RealCeInPlace<double>;
template struct RealCeInPlace<float>;

}  // namespace pelx::PELX_LEVEL_NS
