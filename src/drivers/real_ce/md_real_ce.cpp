// Real transforms of one to seven dimensions in conjugate-even complex
// storage (one copy per level, one template for both precisions).
//
// Dimension 0 is the real one: N reals become M = N/2+1 complex values.
// Forward, every transform runs the 2-D forward stage on each plane of
// dimensions 0 and 1 (real rows, then complex columns), then the complex
// transforms along dimensions 2, 3, ... in place on the output. Backward runs
// the same passes in reverse: the complex transforms along the last
// dimension (input to an intermediate array), then dimensions 2 .. rank-2 in
// place there, then the 2-D backward stage on every plane, which ends with
// the real rows.
//
// Strided vectors are never transformed where they lie: they go through
// blocks of 2^b vectors gathered into contiguous scratch.
//
// The in-place entries get two views of one array. They choose a road from
// the pointers, distances and strides:
//  - hand-over: the standard in-place layout (same address, unit first
//    strides, every further real stride twice the complex one, the real
//    distance twice the complex one) is computed by the out-of-place entry,
//    whose passes then all run in place;
//  - copy-first: when a later transform's input starts below its output, or
//    the inputs advance more slowly than the outputs, or a distance is 1,
//    the input of the whole batch is copied to scratch before anything is
//    written;
//  - per transform otherwise: each transform's input is read into scratch
//    before its output is written (at every rank: a transform's two views
//    may overlap shifted, so no rank hands them to the out-of-place entry).
// A road that computes from scratch gives the stages a local chain, copies of
// the chain's records in the frame whose input strides describe the scratch
// copy. Backward it also reads as out of place: the 2-D backward stage then
// writes only the N reals of each output row (in place it would keep the
// intermediate complex row, N/2+1 values, in the output row), and the real
// row computes read the order that stage leaves.
#include "src/drivers/real_ce/md_real_ce.h"

#include <string.h>

#include "src/copy/copy_api.h"
#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/exec_2d_real.h"
#include "src/drivers/md_api.h"
#include "src/drivers/md_real_api.h"
#include "src/drivers/real_ce/level_api.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int32_t kMaxRank = 7;
constexpr int32_t kAlignment = 4096;
constexpr bool kSseGroup = PELX_FAMILY_SSE;

// What the precisions differ in: block exponents of the batched rank-1 paths
// and of the column passes.
template <class T>
struct Blocks;
template <>
struct Blocks<double> {
  static constexpr int32_t kColumns = 3;  // column passes, both directions
  static int32_t batch(int64_t count, int64_t n) {
    if (!kSseGroup) return 3;
    return count > 16384 || n > 32 ? 3 : 2;
  }
  // The third dimension of the in-place forward transform of rank 3.
  static int32_t ip_rank3(int64_t n, int64_t l1, int64_t l2, int64_t os0) {
    if (os0 != 1) return 2;
    if (!kSseGroup) return 3;
    const bool small = l1 <= 32 && ((l2 <= 32 && n >= 4096) || (n <= 16 && l1 <= 16 && l2 > 2048));
    return small ? 2 : 3;
  }
  // Dimensions 2 and up of the in-place forward transforms of rank 4 and more.
  static int32_t ip_cols(int64_t, int64_t) { return 3; }
};
template <>
struct Blocks<float> {
  static constexpr int32_t kColumns = 4;
  static int32_t batch(int64_t count, int64_t n) {
    if (!kSseGroup) return 4;
    return count < 64 || (count <= 32768 && n <= 32) ? 3 : 4;
  }
  static int32_t ip_rank3(int64_t, int64_t, int64_t, int64_t) { return 4; }
  static int32_t ip_cols(int64_t m, int64_t os0) {
    if (os0 != 1) return 3;
    return !kSseGroup || m >= 64 ? 4 : 3;
  }
};

// Room after a row that a real 1-D compute works in, in reals.
constexpr int64_t kTailMargin = kSseGroup ? 256 : 4096;

// ---- scratch ----

// `elements` values of `bytes` each plus `extra` values, as a byte count;
// false when it does not fit 64 bits.
bool byte_count(uint64_t* out, int64_t elements, uint64_t bytes, uint64_t extra = 0) {
  uint64_t v = 0;
  if (elements < 0 || __builtin_add_overflow(static_cast<uint64_t>(elements), extra, &v) ||
      __builtin_mul_overflow(v, bytes, &v)) {
    return false;
  }
  *out = v;
  return true;
}

// Products of lengths, false on overflow.
bool product(int64_t* out, int64_t a, int64_t b) { return !__builtin_mul_overflow(a, b, out); }

// A scratch block released on every exit.
template <class T>
class Scratch {
 public:
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { svc_scratch_free(p_); }
  // Takes `reals` values of T plus `extra` (once); false when refused.
  bool take(int64_t reals, uint64_t extra = 0) {
    if (p_ != nullptr) return true;
    uint64_t bytes = 0;
    if (!byte_count(&bytes, reals, sizeof(T), extra)) return false;
    p_ = static_cast<T*>(svc_scratch_alloc(bytes, kAlignment));
    return p_ != nullptr;
  }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// ---- the chain ----

// The nodes of a chain with their lengths and strides; m = N/2+1.
struct Chain {
  int32_t rank = 0;
  Descriptor* node[kMaxRank] = {};
  int64_t len[kMaxRank] = {}, is[kMaxRank] = {}, os[kMaxRank] = {};
  int64_t m = 0;
  explicit Chain(Descriptor* d) {
    const int32_t count = d->committed_count < kMaxRank ? d->committed_count : kMaxRank;
    for (Descriptor* n = d; n != nullptr && rank < count; n = n->chain_next) {
      node[rank] = n;
      len[rank] = n->first_length;
      is[rank] = n->first_in_stride;
      os[rank] = n->first_out_stride;
      ++rank;
    }
    m = len[0] / 2 + 1;
  }
  // Elements of the dense conjugate-even layout: unit stride along
  // dimension 0, then m, m*L1, ...
  void dense(int64_t* s) const {
    s[0] = 1;
    for (int32_t k = 1; k < rank; ++k) s[k] = s[k - 1] * (k == 1 ? m : len[k - 1]);
  }
  // Complex values of one transform (m times the later lengths).
  int64_t conj_values() const {
    int64_t v = m;
    for (int32_t k = 1; k < rank; ++k) v *= len[k];
    return v;
  }
};

// The 2-D stages of the precision.
template <class T>
int32_t exec_2d_fwd(T* in, T* out, const int64_t* s0, const int64_t* s1, const int64_t* o0, const int64_t* o1,
                    Descriptor* d, void* work) {
  if constexpr (sizeof(T) == sizeof(double)) {
    return drv_exec_2d_cce_fwd_r_d(in, out, s0, s1, o0, o1, d, work);
  } else {
    return drv_exec_2d_cce_fwd_r_s(in, out, s0, s1, o0, o1, d, work);
  }
}
template <class T>
int32_t exec_2d_bwd(T* in, T* out, const int64_t* s0, const int64_t* s1, const int64_t* o0, const int64_t* o1,
                    Descriptor* d, void* work) {
  if constexpr (sizeof(T) == sizeof(double)) {
    return drv_exec_2d_cce_bwd_r_d(in, out, s0, s1, o0, o1, d, work);
  } else {
    return drv_exec_2d_cce_bwd_r_s(in, out, s0, s1, o0, o1, d, work);
  }
}
template <class T>
int32_t exec_2d_rows_cols(T* in, T* out, const int64_t* s0, const int64_t* s1, const int64_t* o0,
                          const int64_t* o1, T* rows, Descriptor* d, void* work) {
  if constexpr (sizeof(T) == sizeof(double)) {
    return drv_exec_2d_r2c_rows_cols_r_d(in, out, s0, s1, o0, o1, rows, d, work);
  } else {
    return drv_exec_2d_r2c_rows_cols_r_s(in, out, s0, s1, o0, o1, rows, d, work);
  }
}

// Byte address of p advanced by `elements` values of T (no pointer
// arithmetic outside the arrays).
template <class T>
uintptr_t address(const T* p, int64_t elements) {
  return reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(elements) * sizeof(T);
}

template <class T>
DimComputeFn complex_fn(const Descriptor* n, bool forward) {
  return n->*(forward ? DescriptorSlots<T>::compute_fwd_1d : DescriptorSlots<T>::compute_bwd_1d);
}
template <class T>
DimComputeFn real_fn(const Descriptor* n, bool forward) {
  return n->*(forward ? DescriptorSlots<T>::real_fwd_1d : DescriptorSlots<T>::real_bwd_1d);
}

// Every further stride of `wide` twice that of `narrow`, both first strides 1.
bool plain_strides(const Chain& c, const int64_t* wide, const int64_t* narrow) {
  if (c.is[0] != 1 || c.os[0] != 1) return false;
  for (int32_t k = 1; k < c.rank; ++k)
    if (wide[k] != 2 * narrow[k]) return false;
  return true;
}

// The backward intermediate layout of a chain: its own input strides in the
// standard in-place layout, else the dense strides.
void intermediate_strides(const Chain& c, int64_t* s) {
  if (c.node[0]->placement == PELX_PLACE_INPLACE && plain_strides(c, c.os, c.is)) {
    for (int32_t k = 0; k < c.rank; ++k) s[k] = c.is[k];
  } else {
    c.dense(s);
  }
}

// Copies of a chain's records in the frame, input strides replaced.
struct LocalChain {
  Descriptor node[kMaxRank];
  // in_strides: the scratch copy's strides. As out of place: the records
  // read as those of an out-of-place commit of the same chain.
  void build(const Chain& c, const int64_t* in_strides, bool as_out_of_place) {
    memset(static_cast<void*>(node), 0, sizeof node);
    for (int32_t k = 0; k < c.rank; ++k) {
      memcpy(static_cast<void*>(&node[k]), c.node[k], sizeof(Descriptor));
      Descriptor& n = node[k];
      n.first_in_stride = in_strides[k];
      n.chain_prev = k > 0 ? &node[k - 1] : nullptr;
      n.chain_next = k + 1 < c.rank ? &node[k + 1] : nullptr;
      if (as_out_of_place) {
        n.placement = PELX_PLACE_OUTOFPLACE;
        // The small real codelets read the order the out-of-place backward
        // passes leave.
        n.real_codelet_flag = n.committed_count > 1 && (n.packed_format == PELX_PACKED_CCS ||
                                                        n.packed_format == PELX_PACKED_FULL)
                                  ? 1
                                  : 0;
      }
    }
  }
  Descriptor* head() { return &node[0]; }
};

// ---- walks ----

// Visits every index combination of the dimensions dims[0..n) (dims[0]
// fastest) with extents ext[dim], calling f(offset a, offset b) with
// a = sum of index*sa[dim] and b likewise; the first non-zero status ends
// the walk. Offsets change by additions and subtractions only.
template <class F>
int32_t walk(int32_t n, const int32_t* dims, const int64_t* ext, const int64_t* sa, const int64_t* sb,
             F&& f) {
  for (int32_t i = 0; i < n; ++i)
    if (ext[dims[i]] < 1) return PELX_STATUS_OK;
  int64_t index[kMaxRank] = {};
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

// ---- batched rank-1 paths ----

template <class T>
int32_t batch1d(Descriptor* d, T* in, T* out, DimComputeFn compute, int64_t count, void* work, bool forward) {
  const int64_t n = d->first_length, m = n / 2 + 1;
  const int32_t e = Blocks<T>::batch(count, n);
  Scratch<T> buffer;
  int64_t values = 0;
  if (!product(&values, 2 * m, int64_t{1} << e) || !buffer.take(values)) return PELX_STATUS_NO_MEMORY;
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

// ---- stages ----

template <class T>
int32_t cols_oop_batch(T* in, T* out, int64_t in_stride, int64_t out_stride, DimComputeFn compute,
                       Descriptor* node, int64_t count, int64_t in_distance, int32_t e, void* work) {
  return md_batch_blocked_oop<T>(in, in_stride, out, out_stride, compute, node, count, in_distance, 1,
                                 nullptr, e, work);
}

template <class T>
int32_t fwd_planes(T* in, T* out, int64_t outer, Descriptor* layout, void* work) {
  const Chain c(layout);
  int64_t ext[kMaxRank];
  int32_t dims[kMaxRank];
  int32_t n = 0;
  for (int32_t k = 0; k < c.rank; ++k) ext[k] = c.len[k];
  for (int32_t k = 2; k < c.rank; ++k) dims[n++] = k;
  if (c.rank > 2) ext[c.rank - 1] = outer;
  const int64_t s0 = c.is[0], s1 = c.rank > 1 ? c.is[1] : 0;
  const int64_t o0 = c.os[0], o1 = c.rank > 1 ? c.os[1] : 0;
  return walk(n, dims, ext, c.is, c.os, [&](int64_t a, int64_t b) {
    return exec_2d_fwd<T>(in + a, out + 2 * b, &s0, &s1, &o0, &o1, layout, work);
  });
}

// The walked dimensions of a column stage along `dim`: 1 .. rank-1 without
// dim, the outermost limited to `outer` indices.
int32_t column_walk(const Chain& c, int32_t dim, int64_t outer, int32_t* dims, int64_t* ext) {
  int32_t n = 0;
  for (int32_t k = 0; k < c.rank; ++k) ext[k] = c.len[k];
  for (int32_t k = 1; k < c.rank; ++k)
    if (k != dim) dims[n++] = k;
  if (n > 0) ext[dims[n - 1]] = outer;
  return n;
}

template <class T>
int32_t fwd_cols(T* data, int64_t outer, int32_t dim, Descriptor* layout, DimComputeFn compute,
                 Descriptor* node, int32_t e, void* work) {
  const Chain c(layout);
  int64_t ext[kMaxRank];
  int32_t dims[kMaxRank];
  const int32_t n = column_walk(c, dim, outer, dims, ext);
  if (node->first_length == 1) return PELX_STATUS_OK;
  return walk(n, dims, ext, c.os, c.os, [&](int64_t a, int64_t) {
    return md_batch_blocked_ip<T>(data + 2 * a, c.os[dim], compute, node, c.m, c.os[0], nullptr, e, work);
  });
}

template <class T>
int32_t bwd_cols(T* in, T* out, int64_t outer, int32_t dim, DimComputeFn compute, Descriptor* layout,
                 Descriptor* node, void* work) {
  const Chain c(layout);
  int64_t ext[kMaxRank], ts[kMaxRank];
  int32_t dims[kMaxRank];
  intermediate_strides(c, ts);
  const int32_t n = column_walk(c, dim, outer, dims, ext);
  return walk(n, dims, ext, c.is, ts, [&](int64_t a, int64_t b) {
    return cols_oop_batch<T>(in + 2 * a, out + 2 * b, c.is[dim], ts[dim], compute, node, c.m, c.is[0],
                             Blocks<T>::kColumns, work);
  });
}

template <class T>
int32_t bwd_planes(T* in, T* out, int64_t outer, Descriptor* layout, void* work) {
  const Chain c(layout);
  int64_t ext[kMaxRank], bs[kMaxRank];
  int32_t dims[kMaxRank];
  int32_t n = 0;
  intermediate_strides(c, bs);
  for (int32_t k = 0; k < c.rank; ++k) ext[k] = c.len[k];
  for (int32_t k = 2; k < c.rank; ++k) dims[n++] = k;
  if (c.rank > 2) ext[c.rank - 1] = outer;
  const int64_t b0 = bs[0], b1 = c.rank > 1 ? bs[1] : 0;
  const int64_t o0 = c.os[0], o1 = c.rank > 1 ? c.os[1] : 0;
  return walk(n, dims, ext, bs, c.os, [&](int64_t a, int64_t b) {
    return exec_2d_bwd<T>(in + 2 * a, out + b, &b0, &b1, &o0, &o1, layout, work);
  });
}

// Dimensions 2 and up of a forward transform at `out`, in place.
template <class T>
int32_t fwd_later_dims(T* out, const Chain& c, Descriptor* layout, int32_t e, void* work) {
  for (int32_t dim = 2; dim < c.rank; ++dim) {
    const int64_t outer = c.len[dim < c.rank - 1 ? c.rank - 1 : c.rank - 2];
    const int32_t status =
        fwd_cols<T>(out, outer, dim, layout, complex_fn<T>(c.node[dim], true), c.node[dim], e, work);
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

// Backward passes of rank 3 and more from `in` (the layout's input strides)
// through the intermediate array `x` (the layout's intermediate layout) to
// the real output; `middle` describes x as input of the middle dimensions.
template <class T>
int32_t bwd_passes(T* in, T* x, T* out, const Chain& c, Descriptor* layout, Descriptor* middle, void* work) {
  const int32_t last = c.rank - 1;
  int32_t status = bwd_cols<T>(in, x, c.len[last - 1], last, complex_fn<T>(c.node[last], false), layout,
                               c.node[last], work);
  for (int32_t dim = 2; dim < last && status == PELX_STATUS_OK; ++dim) {
    status =
        bwd_cols<T>(x, x, c.len[last], dim, complex_fn<T>(c.node[dim], false), middle, c.node[dim], work);
  }
  if (status != PELX_STATUS_OK) return status;
  return bwd_planes<T>(x, out, c.len[last], layout, work);
}

// ---- out-of-place entries ----

template <class T>
int32_t oop_fwd(Descriptor* d, T* in, T* out, int64_t count, void* work) {
  const Chain c(d);
  const int64_t n = c.len[0], m = c.m;
  if (c.rank == 1 && d->in_distance == 1 && d->out_distance == 1 && n != 1)
    return batch1d<T>(d, in, out, real_fn<T>(d, true), count, work, true);
  if (count < 1) return PELX_STATUS_OK;
  const DimComputeFn row = real_fn<T>(d, true);
  Scratch<T> buffer;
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
      status = fwd_planes<T>(src, dst, c.len[c.rank - 1], d, work);
      if (status == PELX_STATUS_OK) status = fwd_later_dims<T>(dst, c, d, Blocks<T>::kColumns, work);
    }
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

template <class T>
int32_t oop_bwd(Descriptor* d, T* in, T* out, int64_t count, void* work) {
  const Chain c(d);
  const int64_t n = c.len[0], m = c.m;
  if (c.rank == 1 && d->in_distance == 1 && d->out_distance == 1 && n != 1)
    return batch1d<T>(d, in, out, real_fn<T>(d, false), count, work, false);
  if (count < 1) return PELX_STATUS_OK;
  const DimComputeFn row = real_fn<T>(d, false);
  // The intermediate array of rank 3 and more: the output itself in the
  // standard in-place layout, else a dense buffer described by a local chain.
  const bool in_output = d->placement == PELX_PLACE_INPLACE && plain_strides(c, c.os, c.is);
  Scratch<T> buffer;
  LocalChain local;
  Descriptor* middle = d;
  if (c.rank >= 3 && !in_output) {
    int64_t dense[kMaxRank];
    c.dense(dense);
    local.build(c, dense, false);
    middle = local.head();
  }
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
      status = exec_2d_bwd<T>(src, dst, &c.is[0], &c.is[1], &c.os[0], &c.os[1], d, work);
    } else {
      if (!in_output && !buffer.take(2 * c.conj_values())) return PELX_STATUS_NO_MEMORY;
      status = bwd_passes<T>(src, in_output ? dst : buffer.get(), dst, c, d, middle, work);
    }
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

// ---- in-place entries ----

// Forward: the padded copy of one transform's real input, rows of 2m reals
// (the standard in-place layout packed densely): strides 1, 2m, 2m*L1, ...
void padded_strides(const Chain& c, int64_t* s) {
  s[0] = 1;
  for (int32_t k = 1; k < c.rank; ++k) s[k] = s[k - 1] * (k == 1 ? 2 * c.m : c.len[k - 1]);
}

// Copies the rows of one transform between two layouts: row elements
// `values` long, `unit` reals each, strides per dimension in those units.
template <class T>
void copy_rows(const Chain& c, const T* src, const int64_t* ss, T* dst, const int64_t* ds, int64_t values,
               bool complex_values) {
  int64_t ext[kMaxRank];
  int32_t dims[kMaxRank];
  int32_t n = 0;
  for (int32_t k = 0; k < c.rank; ++k) ext[k] = c.len[k];
  for (int32_t k = 1; k < c.rank; ++k) dims[n++] = k;
  walk(n, dims, ext, ss, ds, [&](int64_t a, int64_t b) -> int32_t {
    if (complex_values) {
      copy_gather_vectors<T>(values, 1, dst + 2 * b, 0, src + 2 * a, ss[0], 0);
    } else {
      md_gather_strided(values, 1, dst + b, 0, src + a, ss[0], 0);
    }
    return PELX_STATUS_OK;
  });
}

// The forward transform of one padded copy `p` into the output `dst`.
template <class T>
int32_t ip_fwd_from_copy(T* p, T* dst, const Chain& c, Descriptor* local, void* work) {
  Descriptor* d = c.node[0];
  if (c.rank == 1) {
    const int32_t status = real_fn<T>(d, true)(p, p, d, work);
    copy_scatter_vectors<T>(c.m, 1, p, 0, dst, c.os[0], 0);
    return status;
  }
  int32_t status = fwd_planes<T>(p, dst, c.len[c.rank - 1], local, work);
  const int32_t e = c.rank == 3 ? Blocks<T>::ip_rank3(c.len[0], c.len[1], c.len[2], c.os[0])
                                : Blocks<T>::ip_cols(c.m, c.os[0]);
  if (status == PELX_STATUS_OK) status = fwd_later_dims<T>(dst, c, d, e, work);
  return status;
}

template <class T>
int32_t ip_fwd(Descriptor* d, T* a, T* b, int64_t count, void* work) {
  const Chain c(d);
  const int64_t t = d->in_distance, u = d->out_distance;
  const int64_t n = c.len[0], m = c.m;
  const bool copy_first =
      (c.rank == 1 && (t == 1 || u == 1)) || address(a, t) < address(b, 2 * u) || t < 2 * u;
  if (!copy_first && a == b && plain_strides(c, c.is, c.os) && t == 2 * u)
    return oop_fwd<T>(d, a, b, count, work);
  if (count < 1) return PELX_STATUS_OK;

  int64_t padded[kMaxRank];
  padded_strides(c, padded);
  LocalChain local;
  local.build(c, padded, false);
  int64_t s = 0;  // reals of one padded copy
  if (!product(&s, 2, c.conj_values())) return PELX_STATUS_NO_MEMORY;
  Scratch<T> buffer;
  auto gather = [&](int64_t j, T* p) {
    if (c.rank == 1) {
      md_gather_strided(n, 1, p, 0, a + j * t, c.is[0], 0);
    } else {
      copy_rows<T>(c, a + j * t, c.is, p, padded, n, false);
    }
  };

  if (copy_first) {
    int64_t total = 0;
    if (!product(&total, s, count) || !buffer.take(total)) return PELX_STATUS_NO_MEMORY;
    for (int64_t j = 0; j < count; ++j) gather(j, buffer.get() + j * s);
    for (int64_t j = 0; j < count; ++j) {
      const int32_t status = ip_fwd_from_copy<T>(buffer.get() + j * s, b + 2 * j * u, c, local.head(), work);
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
      status = exec_2d_rows_cols<T>(src, dst, &c.is[0], &c.is[1], &c.os[0], &c.os[1], buffer.get(), d, work);
    } else if (c.rank == 3) {
      if (!buffer.take(2 * c.conj_values())) return PELX_STATUS_NO_MEMORY;
      T* w = buffer.get();
      const int64_t plane = m * c.len[1];
      status = PELX_STATUS_OK;
      for (int64_t p = 0; p < c.len[2] && status == PELX_STATUS_OK; ++p)
        status = exec_2d_fwd<T>(src + p * c.is[2], w + 2 * p * plane, &c.is[0], &c.is[1], &one, &m, d, work);
      const int32_t e = Blocks<T>::ip_rank3(n, c.len[1], c.len[2], c.os[0]);
      for (int64_t r = 0; r < c.len[1] && status == PELX_STATUS_OK; ++r) {
        if (c.len[2] == 1) {
          copy_scatter_vectors<T>(m, 1, w + 2 * r * m, 0, dst + 2 * r * c.os[1], c.os[0], 0);
        } else {
          status = md_batch_blocked_oop<T>(w + 2 * r * m, plane, dst + 2 * r * c.os[1], c.os[2],
                                           complex_fn<T>(c.node[2], true), c.node[2], m, 1, c.os[0], nullptr,
                                           e, work);
        }
      }
    } else {
      if (!buffer.take(s)) return PELX_STATUS_NO_MEMORY;
      gather(j, buffer.get());
      status = ip_fwd_from_copy<T>(buffer.get(), dst, c, local.head(), work);
    }
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

// The backward transform of one dense copy `p` into the output `dst`;
// `local` describes the copy (dense input strides, out of place).
template <class T>
int32_t ip_bwd_from_copy(T* p, T* dst, const Chain& c, Descriptor* local, void* work) {
  Descriptor* d = c.node[0];
  if (c.rank == 1) {
    const int32_t status = real_fn<T>(d, false)(p, p, d, work);
    md_scatter_strided(c.len[0], 1, p, 0, dst, c.os[0], 0);
    return status;
  }
  if (c.rank == 2) {
    const int64_t one = 1;
    return exec_2d_bwd<T>(p, dst, &one, &c.m, &c.os[0], &c.os[1], local, work);
  }
  return bwd_passes<T>(p, p, dst, c, local, local, work);
}

template <class T>
int32_t ip_bwd(Descriptor* d, T* a, T* b, int64_t count, void* work) {
  const Chain c(d);
  const int64_t t = d->in_distance, u = d->out_distance;
  const int64_t m = c.m;
  const bool copy_first = t == 1 || u == 1 || address(a, 2 * t) < address(b, u) || 2 * t < u;
  if (!copy_first && a == b && plain_strides(c, c.os, c.is) && u == 2 * t)
    return oop_bwd<T>(d, a, b, count, work);

  int64_t dense[kMaxRank];
  c.dense(dense);
  LocalChain local;
  local.build(c, dense, true);
  const int64_t values = c.conj_values();  // complex values of one transform
  Scratch<T> buffer;
  auto gather = [&](int64_t j, T* p) {
    if (c.rank == 1) {
      copy_gather_vectors<T>(m, 1, p, 0, a + 2 * j * t, c.is[0], 0);
    } else {
      copy_rows<T>(c, a + 2 * j * t, c.is, p, dense, m, true);
    }
  };

  if (copy_first) {
    int64_t total = 0;
    if (!product(&total, 2 * values, count < 1 ? 0 : count) || !buffer.take(total, kTailMargin))
      return PELX_STATUS_NO_MEMORY;
    for (int64_t j = 0; j < count; ++j) gather(j, buffer.get() + 2 * j * values);
    for (int64_t j = 0; j < count; ++j) {
      const int32_t status =
          ip_bwd_from_copy<T>(buffer.get() + 2 * j * values, b + j * u, c, local.head(), work);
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
          status = cols_oop_batch<T>(src + 2 * r * c.is[1], w + 2 * r * m, c.is[2], plane,
                                     complex_fn<T>(c.node[2], false), c.node[2], m, c.is[0],
                                     Blocks<T>::kColumns, work);
        }
      }
      const int64_t one = 1;
      for (int64_t p = 0; p < c.len[2] && status == PELX_STATUS_OK; ++p)
        status = exec_2d_bwd<T>(w + 2 * p * plane, dst + p * c.os[2], &one, &m, &c.os[0], &c.os[1],
                                local.head(), work);
    } else {
      if (!buffer.take(2 * values, kTailMargin)) return PELX_STATUS_NO_MEMORY;
      gather(j, buffer.get());
      status = ip_bwd_from_copy<T>(buffer.get(), dst, c, local.head(), work);
    }
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

template <class T>
T* reals(void* p) {
  return static_cast<T*>(p);
}

}  // namespace

// ---- the two precisions' names ----

int32_t md_real_batch1d_fwd_cplx_d(Descriptor* d, void* in, void* out, DimComputeFn compute, int64_t count,
                                   void* work) {
  return batch1d<double>(d, reals<double>(in), reals<double>(out), compute, count, work, true);
}
int32_t md_real_batch1d_bwd_cplx_d(Descriptor* d, void* in, void* out, DimComputeFn compute, int64_t count,
                                   void* work) {
  return batch1d<double>(d, reals<double>(in), reals<double>(out), compute, count, work, false);
}
int32_t md_real_batch1d_fwd_cplx_s(Descriptor* d, void* in, void* out, DimComputeFn compute, int64_t count,
                                   void* work) {
  return batch1d<float>(d, reals<float>(in), reals<float>(out), compute, count, work, true);
}
int32_t md_real_batch1d_bwd_cplx_s(Descriptor* d, void* in, void* out, DimComputeFn compute, int64_t count,
                                   void* work) {
  return batch1d<float>(d, reals<float>(in), reals<float>(out), compute, count, work, false);
}

int32_t md_real_cols_oop_batch_d(void* in, void* out, int64_t in_stride, int64_t out_stride,
                                 DimComputeFn compute, Descriptor* node, int64_t count, int64_t in_distance,
                                 int32_t block_exponent, void* work) {
  return cols_oop_batch<double>(reals<double>(in), reals<double>(out), in_stride, out_stride, compute, node,
                                count, in_distance, block_exponent, work);
}
int32_t md_real_cols_oop_batch_s(void* in, void* out, int64_t in_stride, int64_t out_stride,
                                 DimComputeFn compute, Descriptor* node, int64_t count, int64_t in_distance,
                                 int32_t block_exponent, void* work) {
  return cols_oop_batch<float>(reals<float>(in), reals<float>(out), in_stride, out_stride, compute, node,
                               count, in_distance, block_exponent, work);
}

int32_t md_real_fwd_planes_d(void* in, void* out, const int64_t* outer, Descriptor* layout, void* work) {
  return fwd_planes<double>(reals<double>(in), reals<double>(out), *outer, layout, work);
}
int32_t md_real_fwd_planes_s(void* in, void* out, const int64_t* outer, Descriptor* layout, void* work) {
  return fwd_planes<float>(reals<float>(in), reals<float>(out), *outer, layout, work);
}

int32_t md_real_fwd_cols_d(void* data, const int64_t* outer, const int64_t* dim, Descriptor* layout,
                           DimComputeFn compute, Descriptor* node, void* work) {
  return fwd_cols<double>(reals<double>(data), *outer, static_cast<int32_t>(*dim), layout, compute, node,
                          Blocks<double>::ip_cols(layout->first_length / 2 + 1, layout->first_out_stride),
                          work);
}
int32_t md_real_fwd_cols_s(void* data, const int64_t* outer, const int64_t* dim, Descriptor* layout,
                           DimComputeFn compute, Descriptor* node, void* work) {
  return fwd_cols<float>(reals<float>(data), *outer, static_cast<int32_t>(*dim), layout, compute, node,
                         Blocks<float>::ip_cols(layout->first_length / 2 + 1, layout->first_out_stride),
                         work);
}

int32_t md_real_bwd_cols_d(void* in, void* out, const int64_t* outer, const int64_t* dim,
                           DimComputeFn compute, Descriptor* layout, Descriptor* node, void* work) {
  return bwd_cols<double>(reals<double>(in), reals<double>(out), *outer, static_cast<int32_t>(*dim), compute,
                          layout, node, work);
}
int32_t md_real_bwd_cols_s(void* in, void* out, const int64_t* outer, const int64_t* dim,
                           DimComputeFn compute, Descriptor* layout, Descriptor* node, void* work) {
  return bwd_cols<float>(reals<float>(in), reals<float>(out), *outer, static_cast<int32_t>(*dim), compute,
                         layout, node, work);
}

int32_t md_real_bwd_planes_d(void* in, void* out, const int64_t* outer, Descriptor* layout, void* work) {
  return bwd_planes<double>(reals<double>(in), reals<double>(out), *outer, layout, work);
}
int32_t md_real_bwd_planes_s(void* in, void* out, const int64_t* outer, Descriptor* layout, void* work) {
  return bwd_planes<float>(reals<float>(in), reals<float>(out), *outer, layout, work);
}

int32_t md_real_oop_fwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return oop_fwd<double>(d, reals<double>(in), reals<double>(out), count, work);
}
int32_t md_real_oop_bwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return oop_bwd<double>(d, reals<double>(in), reals<double>(out), count, work);
}
int32_t md_real_ip_fwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return ip_fwd<double>(d, reals<double>(in), reals<double>(out), count, work);
}
int32_t md_real_ip_bwd_cplx_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return ip_bwd<double>(d, reals<double>(in), reals<double>(out), count, work);
}
int32_t md_real_oop_fwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return oop_fwd<float>(d, reals<float>(in), reals<float>(out), count, work);
}
int32_t md_real_oop_bwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return oop_bwd<float>(d, reals<float>(in), reals<float>(out), count, work);
}
int32_t md_real_ip_fwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return ip_fwd<float>(d, reals<float>(in), reals<float>(out), count, work);
}
int32_t md_real_ip_bwd_cplx_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return ip_bwd<float>(d, reals<float>(in), reals<float>(out), count, work);
}

}  // namespace pelx::PELX_LEVEL_NS
