// The complex multi-dimensional compute entries of the generic path (one copy
// per level): `count` transforms of a committed chain of per-dimension nodes,
// in place or out of place, forward or backward, double or single precision.
//
// The entries do no arithmetic. Every 1-D transform along dimension k is the
// node's 1-D compute of the direction, always on a contiguous vector; the
// entries only decide how vectors reach it:
//   - unit-stride vectors are transformed where they lie, strided ones
//     through a contiguous copy (one at a time for rank 1, in blocks for
//     batches);
//   - transforms that lie element by element side by side (distance 1) go to
//     the auto batches as a whole, dimension by dimension;
//   - rank 2 is the 2-D execute per transform; rank 3 and more run the 2-D
//     execute over every plane of dimensions 0 and 1, then each higher
//     dimension through the blocked batch, where the densely laid lower
//     dimensions make one batch of many vectors a constant distance apart.
// Out of place, dimension 0 (or the plane pass) reads the input and writes
// the output; every later pass runs in place on the output. The input is
// never written, except in one rank-1 path that the destroy-input option
// opens. The entries apply no scale: the 1-D computes do.
//
// Split storage (two arrays of reals) is taken for rank 1 only.
#include "src/copy/copy_api.h"
#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/exec_2d_complex.h"
#include "src/drivers/level_api.h"
#include "src/drivers/md_api.h"
#include "src/drivers/md_level_traits.h"
#include "src/drivers/md_real_api.h"
#include "src/service/service_context.h"
#include "src/simd/stream.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

constexpr int32_t kMaxRank = 7;
constexpr int32_t kBufferAlignment = 4096;

template <class T>
constexpr int64_t kElementBytes = 2 * sizeof(T);

template <class T>
char* element_at(void* base, int64_t elements) {
  return static_cast<char*>(base) + elements * kElementBytes<T>;
}

// 4096-aligned scratch of `elements` values of `bytes` each plus `extra`
// bytes; null when it cannot be had or its size cannot be represented.
void* take_scratch(int64_t elements, int64_t bytes, int64_t extra) {
  uint64_t size = 0;
  if (elements < 0 ||
      __builtin_mul_overflow(static_cast<uint64_t>(elements), static_cast<uint64_t>(bytes), &size) ||
      __builtin_add_overflow(size, static_cast<uint64_t>(extra), &size)) {
    return nullptr;
  }
  return svc_scratch_alloc(size, kBufferAlignment);
}

// The chain of a committed descriptor: node k, its 1-D compute of the
// direction, length and strides.
template <class T>
struct Chain {
  int32_t rank = 0;
  Descriptor* node[kMaxRank];
  DimComputeFn f[kMaxRank];
  int64_t n[kMaxRank];
  int64_t is[kMaxRank];
  int64_t os[kMaxRank];

  Chain(Descriptor* d, bool forward) {
    using S = DescriptorSlots<T>;
    const int32_t want = d->committed_count < kMaxRank ? d->committed_count : kMaxRank;
    Descriptor* node_k = d;
    for (; rank < want && node_k != nullptr; ++rank, node_k = node_k->chain_next) {
      node[rank] = node_k;
      f[rank] = node_k->*(forward ? S::compute_fwd_1d : S::compute_bwd_1d);
      n[rank] = node_k->first_length;
      is[rank] = node_k->first_in_stride;
      os[rank] = node_k->first_out_stride;
    }
  }
};

// The number of leading dimensions minus one that lie densely at stride
// s[0]: the largest g with s[k] = s[0] * n[0] * ... * n[k-1] for k <= g.
// *prefix gets n[0] * ... * n[g].
int32_t dense_prefix(const int64_t* n, const int64_t* s, int32_t rank, int64_t* prefix) {
  int64_t product = n[0];
  int32_t g = 0;
  while (g + 1 < rank && s[g + 1] == s[0] * product) {
    ++g;
    product *= n[g];
  }
  *prefix = product;
  return g;
}

// An odometer over dimensions [first, rank) except `skip` (lowest fastest),
// keeping the running offsets of up to two layouts.
struct Odometer {
  int32_t first, rank, skip;
  int64_t index[kMaxRank] = {};
  const int64_t* n;
  const int64_t* s1;
  const int64_t* s2;
  int64_t offset1 = 0, offset2 = 0;

  // The next position; false after the last one.
  bool step() {
    for (int32_t k = first; k < rank; ++k) {
      if (k == skip) continue;
      if (index[k] + 1 < n[k]) {
        ++index[k];
        offset1 += s1[k];
        offset2 += s2[k];
        return true;
      }
      offset1 -= index[k] * s1[k];
      offset2 -= index[k] * s2[k];
      index[k] = 0;
    }
    return false;
  }
};

// The 2-D execute of the precision.
template <class T>
int32_t exec_2d_ip(void* data, const int64_t* s0, const int64_t* s1, DimComputeFn f0, DimComputeFn f1,
                   Descriptor* node, void* work) {
  if constexpr (__is_same(T, double)) {
    return drv_exec_2d_ip_c_d(data, s0, s1, f0, f1, node, work);
  } else {
    return drv_exec_2d_ip_c_s(data, s0, s1, f0, f1, node, work);
  }
}
template <class T>
int32_t exec_2d_oop(void* in, void* out, const int64_t* is0, const int64_t* is1, const int64_t* os0,
                    const int64_t* os1, DimComputeFn f0, DimComputeFn f1, Descriptor* node, void* work) {
  if constexpr (__is_same(T, double)) {
    return drv_exec_2d_oop_c_d(in, out, is0, is1, os0, os1, f0, f1, node, work);
  } else {
    return drv_exec_2d_oop_c_s(in, out, is0, is1, os0, os1, f0, f1, node, work);
  }
}

// ---- many-core AVX-512 prefetches ----

// Write-intent prefetches of the whole 256-byte pieces of `bytes` bytes at p.
[[gnu::always_inline]] inline void prefetch_pieces_for_write(const void* p, int64_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (int64_t at = 0; at + 256 <= bytes; at += 256) {
    for (int line = 0; line < 4; ++line) prefetch_t1_for_write(c + at + 64 * line);
  }
}
[[gnu::always_inline]] inline void prefetch_pieces(const void* p, int64_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (int64_t at = 0; at + 256 <= bytes; at += 256) {
    for (int line = 0; line < 4; ++line) prefetch_t1(c + at + 64 * line);
  }
}

// Bytes of each vector the out-of-place direct loop prefetches: a share of
// the last-level cache (half of it per thread group, halved again when input
// and output differ) up to the vector's size, in whole 256-byte pieces.
template <class T>
int64_t prefetch_bytes(const Descriptor* d, bool distinct, int64_t n) {
  const ThreadingOps* ops = d->threading;
  const int64_t cache = ops->cache_size(0);
  const int32_t processors = ops->processor_count();
  const int32_t nodes = ops->max_threads();
  const int32_t threads = ops->thread_count();
  const int32_t cores = processors * nodes;
  const int32_t groups = cores > 0 ? (threads + cores - 1) / cores : 1;
  const int64_t share = cache / 2 / (groups > 0 ? groups : 1);
  int64_t words = static_cast<int32_t>(share) / (__is_same(T, double) ? 16 : 8);  // 8-byte or 4-byte words
  if (distinct) words /= 2;
  const int64_t vector_words = 2 * n;
  if (words > vector_words) words = vector_words;
  return words * static_cast<int64_t>(sizeof(T));
}

// ---- split storage, rank 1 ----

// The byte offset of the imaginary work vector in a split buffer: the
// smallest multiple of the gap unit above the real vector's bytes.
int64_t split_gap(int64_t real_bytes) { return (real_bytes / MdLevel::kGapUnit + 1) * MdLevel::kGapUnit; }

// Transforms t at in + t*id (arrays of reals, stride is) to out + t*od
// (stride os); in place when the two pairs and geometries are the same.
template <class T>
int32_t split_rank1(const Chain<T>& c, void* in, void* out, int64_t count, int64_t is, int64_t os, int64_t id,
                    int64_t od, void* work) {
  const auto* src = static_cast<const SplitPointerPair*>(in);
  const auto* dst = static_cast<const SplitPointerPair*>(out);
  T* ir = static_cast<T*>(src->re);
  T* ii = static_cast<T*>(src->im);
  T* orr = static_cast<T*>(dst->re);
  T* oi = static_cast<T*>(dst->im);
  const int64_t n = c.n[0];
  if (os == 1) {
    for (int64_t t = 0; t < count; ++t) {
      SplitPointerPair a{ir + t * id, ii + t * id};
      SplitPointerPair b{orr + t * od, oi + t * od};
      if (is != 1) {
        md_gather_strided(n, 1, static_cast<T*>(b.re), 0, static_cast<T*>(a.re), is, 0);
        md_gather_strided(n, 1, static_cast<T*>(b.im), 0, static_cast<T*>(a.im), is, 0);
      }
      const int32_t status = c.f[0](is == 1 ? &a : &b, &b, c.node[0], work);
      if (status != PELX_STATUS_OK) return status;
    }
    return PELX_STATUS_OK;
  }
  const int64_t real_bytes = n * static_cast<int64_t>(sizeof(T));
  char* buffer = static_cast<char*>(take_scratch(n, 2 * sizeof(T), MdLevel::kGapUnit));
  if (buffer == nullptr) return PELX_STATUS_NO_MEMORY;
  T* wr = reinterpret_cast<T*>(buffer);
  T* wi = reinterpret_cast<T*>(buffer + split_gap(real_bytes));
  int32_t status = PELX_STATUS_OK;
  for (int64_t t = 0; t < count && status == PELX_STATUS_OK; ++t) {
    md_gather_strided(n, 1, wr, 0, ir + t * id, is, 0);
    md_gather_strided(n, 1, wi, 0, ii + t * id, is, 0);
    SplitPointerPair v{wr, wi};
    status = c.f[0](&v, &v, c.node[0], work);
    md_scatter_strided(n, 1, wr, 0, orr + t * od, os, 0);
    md_scatter_strided(n, 1, wi, 0, oi + t * od, os, 0);
  }
  svc_scratch_free(buffer);
  return status;
}

// ---- rank 3 and more ----

// The higher dimensions 2 .. rank-1 of one transform, in place at `base`
// with strides s: for each, the vectors that differ only in the densely laid
// dimensions 0 .. min(g, k-1) make one blocked batch, s[0] apart.
template <class T>
int32_t higher_dims(const Chain<T>& c, void* base, const int64_t* s, int32_t exponent, int32_t g,
                    void* work) {
  for (int32_t k = 2; k < c.rank; ++k) {
    if (c.n[k] == 1) continue;
    const int32_t e = g < k - 1 ? g : k - 1;
    int64_t batch = 1;
    for (int32_t j = 0; j <= e; ++j) batch *= c.n[j];
    Odometer groups{e + 1, c.rank, k, {}, c.n, s, s};
    do {
      const int32_t status = md_batch_blocked_ip<T>(element_at<T>(base, groups.offset1), s[k], c.f[k],
                                                    c.node[k], batch, s[0], nullptr, exponent, work);
      if (status != PELX_STATUS_OK) return status;
    } while (groups.step());
  }
  return PELX_STATUS_OK;
}

// ---- in place ----

template <class T>
int32_t rank1_ip(const Chain<T>& c, void* base, void* work) {
  const int64_t n = c.n[0], s = c.is[0];
  if (s == 1) {
    if constexpr (MdLevel::kPrefetch) prefetch_pieces_for_write(base, n * kElementBytes<T>);
    return c.f[0](base, base, c.node[0], work);
  }
  void* block = take_scratch(n, kElementBytes<T>, 0);
  if (block == nullptr) return PELX_STATUS_NO_MEMORY;
  copy_gather_vectors<T>(n, 1, block, 0, base, s, 0);
  if constexpr (MdLevel::kPrefetch) prefetch_pieces_for_write(block, n * kElementBytes<T>);
  const int32_t status = c.f[0](block, block, c.node[0], work);
  copy_scatter_vectors<T>(n, 1, block, 0, base, s, 0);
  svc_scratch_free(block);
  return status;
}

template <class T>
int32_t higher_rank_ip(const Chain<T>& c, void* base, void* work) {
  Odometer planes{2, c.rank, -1, {}, c.n, c.is, c.is};
  do {
    const int32_t status = exec_2d_ip<T>(element_at<T>(base, planes.offset1), &c.is[0], &c.is[1], c.f[0],
                                         c.f[1], c.node[0], work);
    if (status != PELX_STATUS_OK) return status;
  } while (planes.step());
  int64_t prefix = 0;
  const int32_t g = dense_prefix(c.n, c.is, c.rank, &prefix);
  const int32_t exponent = md_ip_higher_exponent<T>(c.is[0], c.n[1], c.n[2], prefix);
  return higher_dims<T>(c, base, c.is, exponent, g, work);
}

template <class T>
int32_t compute_ip(Descriptor* d, void* data, int64_t count, void* work, bool forward) {
  const Chain<T> c(d, forward);
  if (d->complex_layout == PELX_LAYOUT_SPLIT) {
    if (c.rank != 1) return PELX_STATUS_NOT_IMPLEMENTED;
    return split_rank1<T>(c, data, data, count, c.is[0], c.is[0], d->in_distance, d->in_distance, work);
  }
  const int64_t distance = d->in_distance;
  if (distance == 1 && c.n[0] != 1) {
    if (c.rank == 1) return md_batch_auto_ip<T>(c.node[0], data, c.f[0], count, work);
    if (c.rank == 2) {
      for (int64_t i = 0; i < c.n[1]; ++i) {
        const int32_t status =
            md_batch_auto_ip<T>(c.node[0], element_at<T>(data, i * c.is[1]), c.f[0], count, work);
        if (status != PELX_STATUS_OK) return status;
      }
      for (int64_t j = 0; j < c.n[0]; ++j) {
        const int32_t status =
            md_batch_auto_ip<T>(c.node[1], element_at<T>(data, j * c.is[0]), c.f[1], count, work);
        if (status != PELX_STATUS_OK) return status;
      }
      return PELX_STATUS_OK;
    }
  }
  for (int64_t t = 0; t < count; ++t) {
    void* base = element_at<T>(data, t * distance);
    int32_t status;
    if (c.rank == 1) {
      status = rank1_ip<T>(c, base, work);
    } else if (c.rank == 2) {
      status = exec_2d_ip<T>(base, &c.is[0], &c.is[1], c.f[0], c.f[1], c.node[0], work);
    } else {
      status = higher_rank_ip<T>(c, base, work);
    }
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

// ---- out of place ----

// The first non-zero status of `block` calls of f, made in place on vectors
// `distance` apart; every call runs.
template <class T>
int32_t transform_block(const Chain<T>& c, void* first, int64_t block, int64_t distance, void* work) {
  int32_t result = PELX_STATUS_OK;
  for (int64_t b = 0; b < block; ++b) {
    void* v = element_at<T>(first, b * distance);
    const int32_t status = c.f[0](v, v, c.node[0], work);
    if (result == PELX_STATUS_OK) result = status;
  }
  return result;
}

// Rank 1, one block of `block` transforms (one: distances do not matter).
enum class Rank1Case { kDirect, kOutputGathers, kInputWorks, kBuffer };

template <class T>
int32_t rank1_oop_block(const Chain<T>& c, Rank1Case how, void* in, void* out, int64_t block, int64_t id,
                        int64_t od, void* buffer, int64_t m, void* work) {
  const int64_t n = c.n[0];
  const int64_t bid = block == 1 ? 0 : id, bod = block == 1 ? 0 : od;
  switch (how) {
    case Rank1Case::kDirect: {
      int32_t result = PELX_STATUS_OK;
      for (int64_t b = 0; b < block; ++b) {
        const int32_t status = c.f[0](element_at<T>(in, b * id), element_at<T>(out, b * od), c.node[0], work);
        if (result == PELX_STATUS_OK) result = status;
      }
      return result;
    }
    case Rank1Case::kOutputGathers:
      copy_gather_vectors<T>(n, block, out, bod, in, c.is[0], bid);
      return transform_block<T>(c, out, block, od, work);
    case Rank1Case::kInputWorks: {
      const int32_t status = transform_block<T>(c, in, block, id, work);
      copy_scatter_vectors<T>(n, block, in, bid, out, c.os[0], bod);
      return status;
    }
    case Rank1Case::kBuffer: {
      const int64_t bm = block == 1 ? 0 : m;
      copy_gather_vectors<T>(n, block, buffer, bm, in, c.is[0], bid);
      const int32_t status = transform_block<T>(c, buffer, block, m, work);
      copy_scatter_vectors<T>(n, block, buffer, bm, out, c.os[0], bod);
      return status;
    }
  }
  return PELX_STATUS_OK;
}

// The direct rank-1 loop of the many-core AVX-512 level: each vector is
// prefetched before its transform.
template <class T>
int32_t rank1_oop_prefetching(const Chain<T>& c, Descriptor* d, void* in, void* out, int64_t count,
                              int64_t id, int64_t od, void* work) {
  const int64_t bytes = prefetch_bytes<T>(d, in != out, c.n[0]);
  for (int64_t t = 0; t < count; ++t) {
    void* src = element_at<T>(in, t * id);
    void* dst = element_at<T>(out, t * od);
    prefetch_pieces_for_write(dst, bytes);
    if (src != dst) prefetch_pieces(src, bytes);
    const int32_t status = c.f[0](src, dst, c.node[0], work);
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

template <class T>
int32_t rank1_oop(const Chain<T>& c, Descriptor* d, void* in, void* out, int64_t count, int64_t id,
                  int64_t od, void* work) {
  const int64_t n = c.n[0];
  const bool destroy = (d->option_flags & kOptionDestroyInput) != 0;
  Rank1Case how = Rank1Case::kBuffer;
  if (c.os[0] == 1) {
    how = c.is[0] == 1 ? Rank1Case::kDirect : Rank1Case::kOutputGathers;
  } else if (destroy && c.is[0] == 1) {
    how = Rank1Case::kInputWorks;
  }
  if constexpr (MdLevel::kPrefetch) {
    if (how == Rank1Case::kDirect) return rank1_oop_prefetching<T>(c, d, in, out, count, id, od, work);
  }
  const int64_t block = n < 1024 ? MdLevel::kRank1Block : 1;
  // Buffer vectors start on 64-byte boundaries.
  constexpr int64_t kRound = 64 / kElementBytes<T>;
  const int64_t m = (n + kRound - 1) / kRound * kRound;
  void* buffer = nullptr;
  if (how == Rank1Case::kBuffer) {
    int64_t elements = 0;
    if (__builtin_mul_overflow(m, block, &elements)) return PELX_STATUS_NO_MEMORY;
    buffer = take_scratch(elements, kElementBytes<T>, 0);
    if (buffer == nullptr) return PELX_STATUS_NO_MEMORY;
  }
  int32_t status = PELX_STATUS_OK;
  int64_t t = 0;
  for (; status == PELX_STATUS_OK && t + block <= count; t += block) {
    status = rank1_oop_block<T>(c, how, element_at<T>(in, t * id), element_at<T>(out, t * od), block, id, od,
                                buffer, m, work);
  }
  for (; status == PELX_STATUS_OK && t < count; ++t) {
    status = rank1_oop_block<T>(c, how, element_at<T>(in, t * id), element_at<T>(out, t * od), 1, id, od,
                                buffer, m, work);
  }
  svc_scratch_free(buffer);
  return status;
}

template <class T>
int32_t higher_rank_oop(const Chain<T>& c, void* in, void* out, void* work) {
  Odometer planes{2, c.rank, -1, {}, c.n, c.is, c.os};
  do {
    const int32_t status =
        exec_2d_oop<T>(element_at<T>(in, planes.offset1), element_at<T>(out, planes.offset2), &c.is[0],
                       &c.is[1], &c.os[0], &c.os[1], c.f[0], c.f[1], c.node[0], work);
    if (status != PELX_STATUS_OK) return status;
  } while (planes.step());
  int64_t prefix = 0;
  const int32_t w = dense_prefix(c.n, c.os, c.rank, &prefix);
  return higher_dims<T>(c, out, c.os, md_oop_higher_exponent<T>(c.os[0]), w, work);
}

template <class T>
int32_t compute_oop(Descriptor* d, void* in, void* out, int64_t count, void* work, bool forward) {
  const Chain<T> c(d, forward);
  const int64_t id = d->in_distance, od = d->out_distance;
  if (d->complex_layout == PELX_LAYOUT_SPLIT) {
    if (c.rank != 1) return PELX_STATUS_NOT_IMPLEMENTED;
    return split_rank1<T>(c, in, out, count, c.is[0], c.os[0], id, od, work);
  }
  if (id == 1 && od == 1 && c.n[0] != 1) {
    if (c.rank == 1) return md_batch_auto_oop<T>(c.node[0], in, out, c.f[0], count, work);
    if (c.rank == 2) {
      for (int64_t i = 0; i < c.n[1]; ++i) {
        const int32_t status = md_batch_auto_oop<T>(c.node[0], element_at<T>(in, i * c.is[1]),
                                                    element_at<T>(out, i * c.os[1]), c.f[0], count, work);
        if (status != PELX_STATUS_OK) return status;
      }
      // Dimension 1 in place on the output: the node read at its output
      // stride.
      Descriptor columns = *c.node[1];
      columns.first_in_stride = columns.first_out_stride;
      for (int64_t j = 0; j < c.n[0]; ++j) {
        const int32_t status =
            md_batch_auto_ip<T>(&columns, element_at<T>(out, j * c.os[0]), c.f[1], count, work);
        if (status != PELX_STATUS_OK) return status;
      }
      return PELX_STATUS_OK;
    }
  }
  if (c.rank == 1) return rank1_oop<T>(c, d, in, out, count, id, od, work);
  for (int64_t t = 0; t < count; ++t) {
    void* src = element_at<T>(in, t * id);
    void* dst = element_at<T>(out, t * od);
    const int32_t status = c.rank == 2 ? exec_2d_oop<T>(src, dst, &c.is[0], &c.is[1], &c.os[0], &c.os[1],
                                                        c.f[0], c.f[1], c.node[0], work)
                                       : higher_rank_oop<T>(c, src, dst, work);
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

}  // namespace

int32_t md_c2c_ip_fwd_d(Descriptor* d, void* data, int64_t count, void* work) {
  return compute_ip<double>(d, data, count, work, true);
}
int32_t md_c2c_ip_bwd_d(Descriptor* d, void* data, int64_t count, void* work) {
  return compute_ip<double>(d, data, count, work, false);
}
int32_t md_c2c_oop_fwd_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return compute_oop<double>(d, in, out, count, work, true);
}
int32_t md_c2c_oop_bwd_d(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return compute_oop<double>(d, in, out, count, work, false);
}
int32_t md_c2c_ip_fwd_s(Descriptor* d, void* data, int64_t count, void* work) {
  return compute_ip<float>(d, data, count, work, true);
}
int32_t md_c2c_ip_bwd_s(Descriptor* d, void* data, int64_t count, void* work) {
  return compute_ip<float>(d, data, count, work, false);
}
int32_t md_c2c_oop_fwd_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return compute_oop<float>(d, in, out, count, work, true);
}
int32_t md_c2c_oop_bwd_s(Descriptor* d, void* in, void* out, int64_t count, void* work) {
  return compute_oop<float>(d, in, out, count, work, false);
}

}  // namespace pelx::PELX_LEVEL_NS
