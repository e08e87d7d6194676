// The chain record of the real transforms in conjugate-even complex storage,
// its stride arithmetic and the walks over its dimensions (per-level header,
// included by the per-level sources of this directory only).
//
// A committed chain is one Descriptor node per dimension, dimension 0 the
// real one. RealCeChain reads it once: the nodes, their lengths N = L0, L1,
// L2, ..., their first input and output strides, and m = N/2+1, the complex
// values a real row of N becomes. Units: the real side counts reals, the
// conjugate-even side complex elements (two reals), in strides alike.
//
// The stages and roads move data between layouts, each a stride per
// dimension, and every layout they use is computed here:
//  - the chain's own input and output strides (is, os);
//  - dense: the complex values of one transform packed, 1, m, m*L1, ...;
//  - padded: a real copy packed in rows of 2m reals, 1, 2m, 2m*L1, ... (the
//    standard in-place layout packed densely);
//  - intermediate: where the backward passes keep the complex values
//    between the column stages and the plane stage: the chain's own input
//    strides when it is committed in the standard in-place layout (the
//    output array itself holds them), else dense (a scratch array).
// The stages take these strides as arguments rather than from the nodes, so
// a road that computes from a scratch copy hands the copy's strides on
// without describing them in Descriptor records.
//
// The stages and the roads' copies visit the index combinations of their
// outer dimensions with real_ce_walk: two running offsets, one per side,
// changed by additions and subtractions of strides only.
#pragma once

#ifndef PELX_LEVEL_NS
#error "ce_chain.h is included by per-level sources only"
#endif

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

inline constexpr int32_t kRealCeMaxRank = 7;

// The nodes of a chain with their lengths and strides; m = N/2+1.
struct RealCeChain {
  int32_t rank = 0;
  Descriptor* node[kRealCeMaxRank] = {};
  int64_t len[kRealCeMaxRank] = {}, is[kRealCeMaxRank] = {}, os[kRealCeMaxRank] = {};
  int64_t m = 0;

  explicit RealCeChain(Descriptor* d) {
    const int32_t count = d->committed_count < kRealCeMaxRank ? d->committed_count : kRealCeMaxRank;
    for (Descriptor* n = d; n != nullptr && rank < count; n = n->chain_next) {
      node[rank] = n;
      len[rank] = n->first_length;
      is[rank] = n->first_in_stride;
      os[rank] = n->first_out_stride;
      ++rank;
    }
    m = len[0] / 2 + 1;
  }

  // Complex values of one transform (m times the later lengths).
  int64_t conj_values() const {
    int64_t v = m;
    for (int32_t k = 1; k < rank; ++k) v *= len[k];
    return v;
  }

  // The dense conjugate-even layout: unit stride along dimension 0, then m,
  // m*L1, ...
  void dense(int64_t* s) const {
    s[0] = 1;
    for (int32_t k = 1; k < rank; ++k) s[k] = s[k - 1] * (k == 1 ? m : len[k - 1]);
  }

  // The padded real layout: rows of 2m reals, 1, 2m, 2m*L1, ...
  void padded(int64_t* s) const {
    s[0] = 1;
    for (int32_t k = 1; k < rank; ++k) s[k] = s[k - 1] * (k == 1 ? 2 * m : len[k - 1]);
  }

  // Every further stride of `wide` twice that of `narrow`, both first strides
  // of the chain 1.
  bool plain_strides(const int64_t* wide, const int64_t* narrow) const {
    if (is[0] != 1 || os[0] != 1) return false;
    for (int32_t k = 1; k < rank; ++k)
      if (wide[k] != 2 * narrow[k]) return false;
    return true;
  }

  // Committed in the standard in-place layout of the backward direction:
  // placement in place, the real (output) strides twice the complex (input)
  // ones.
  bool standard_in_place_backward() const {
    return node[0]->placement == PELX_PLACE_INPLACE && plain_strides(os, is);
  }

  // The backward intermediate layout: the chain's own input strides in the
  // standard in-place layout, else dense.
  void intermediate(int64_t* s) const {
    if (standard_in_place_backward()) {
      for (int32_t k = 0; k < rank; ++k) s[k] = is[k];
    } else {
      dense(s);
    }
  }
};

// Visits every index combination of the dimensions dims[0..n) (dims[0]
// fastest) with extents ext[dim], calling f(offset a, offset b) with
// a = sum of index*sa[dim] and b likewise; the first non-zero status ends
// the walk. Offsets change by additions and subtractions only.
template <class F>
int32_t real_ce_walk(int32_t n, const int32_t* dims, const int64_t* ext, const int64_t* sa, const int64_t* sb,
                     F&& f) {
  for (int32_t i = 0; i < n; ++i)
    if (ext[dims[i]] < 1) return PELX_STATUS_OK;
  int64_t index[kRealCeMaxRank] = {};
  int64_t a = 0, b = 0;
  for (;;) {
    const int32_t status = f(a, b);
    if (status != PELX_STATUS_OK) return status;
    int32_t i = 0;
    for (; i < n; ++i) {
      const int32_t k = dims[i];
      if (++index[i] < ext[k]) {
        a += sa[k];
        b += sb[k];
        break;
      }
      index[i] = 0;
      a -= (ext[k] - 1) * sa[k];
      b -= (ext[k] - 1) * sb[k];
    }
    if (i == n) return PELX_STATUS_OK;
  }
}

}  // namespace pelx::PELX_LEVEL_NS
