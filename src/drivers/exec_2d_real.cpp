// The real 2-D stages (one copy per level): one complete two-dimensional
// real transform. The descriptor is the node of the rows (the first committed
// dimension, the one made real), its chain_next the node of the columns.
// Forward: every row by the row node's real forward compute, then the
// columns; backward: the columns first, then the rows. Each value is scaled
// once, by the 1-D compute of the node that holds the chain's scale.
//
// Two storages of the conjugate-even side:
//  - packed (CCS, PACK or PERM): along every row the 1-D packed order of
//    length N1; the real columns (position 0 and, for even N1, the Nyquist
//    position) hold the packed order of their own length-N2 real transform,
//    the complex columns (pairs of positions) their full N2-point transform;
//  - conjugate-even complex: N2 rows of N1/2+1 complex values.
// Out of place, the backward stages keep the intermediate rows inside the
// output in PERM order (the real backward 1-D computes of a chain read PERM
// there); in place, in the storage's own order.
//
// In place or not is the descriptor's placement, never a comparison of the
// two pointers: it must agree with the order the real backward 1-D computes
// read, which follows the placement too.
#include "src/drivers/exec_2d_real.h"

#include <string.h>

#include "src/copy/copy_api.h"
#include "src/descriptor/descriptor_slots.h"
#include "src/drivers/level_api.h"
#include "src/drivers/md_api.h"
#include "src/drivers/md_real_api.h"
#include "src/drivers/real_colpass/colpass.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// What the precisions differ in: the block sizes of the column passes and
// the order of the backward conjugate-even column steps.
template <class T>
struct Ops;
template <>
struct Ops<double> {
  static constexpr int64_t kBlock = 8;  // complex columns per gathered block
  static constexpr int32_t kExponent = 3;
  // Backward conjugate-even column steps: column 0 before the column pass.
  static constexpr bool kColumnZeroFirst = true;
  static constexpr auto kColpassPacked = md_colpass_packed_d;
  static constexpr auto kColpassCe = md_colpass_ce_d;
};
template <>
struct Ops<float> {
  static constexpr int64_t kBlock = 16;
  static constexpr int32_t kExponent = 4;
  // Backward conjugate-even column steps: the column pass before column 0.
  static constexpr bool kColumnZeroFirst = false;
  static constexpr auto kColpassPacked = md_colpass_packed_s;
  static constexpr auto kColpassCe = md_colpass_ce_s;
};

// One strided vector of n reals (r) or n complex values (c) to a contiguous
// buffer, and back.
template <class T>
void gather_r(int64_t n, T* buffer, const T* src, int64_t stride) {
  md_gather_strided(n, 1, buffer, 0, src, stride, 0);
}
template <class T>
void scatter_r(int64_t n, const T* buffer, T* dst, int64_t stride) {
  md_scatter_strided(n, 1, buffer, 0, dst, stride, 0);
}
// One strided row of n reals into a separate contiguous row.
template <class T>
void copy_row_r(int64_t n, const T* src, int64_t stride, T* dst) {
  if constexpr (sizeof(T) == sizeof(double)) {
    const int64_t one = 1;
    md_copy_real_strided_d(&n, src, &stride, dst, &one);
  } else {
    gather_r<T>(n, dst, src, stride);
  }
}
template <class T>
void gather_c(int64_t n, T* buffer, const T* src, int64_t stride) {
  copy_gather_vectors<T>(n, 1, buffer, 0, src, stride, 0);
}
template <class T>
void scatter_c(int64_t n, const T* buffer, T* dst, int64_t stride) {
  copy_scatter_vectors<T>(n, 1, buffer, 0, dst, stride, 0);
}

constexpr int32_t kScratchAlignment = 4096;

int64_t min_of(int64_t a, int64_t b) { return a < b ? a : b; }

// A 4096-aligned scratch block of max(columns * n2, row_values) complex
// values of the precision; null when it cannot be had or its size is not
// representable.
template <class T>
T* take_scratch(int64_t columns, int64_t n2, int64_t row_values) {
  uint64_t column_values = 0, bytes = 0;
  if (__builtin_mul_overflow(static_cast<uint64_t>(columns), static_cast<uint64_t>(n2), &column_values)) {
    return nullptr;
  }
  const uint64_t values =
      column_values > static_cast<uint64_t>(row_values) ? column_values : static_cast<uint64_t>(row_values);
  if (__builtin_mul_overflow(values, 2 * sizeof(T), &bytes)) return nullptr;
  return static_cast<T*>(svc_scratch_alloc(bytes, kScratchAlignment));
}

// The scratch block, returned on every path once taken.
template <class T>
class Scratch {
 public:
  explicit Scratch(T* block) : block_(block) {}
  ~Scratch() {
    if (block_ != nullptr) svc_scratch_free(block_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  T* get() const { return block_; }

 private:
  T* block_;
};

bool is_even(int64_t n) { return n % 2 == 0; }

// ---------------------------------------------------------------------------
// Packed storage.

// Positions of the packed formats along a row of length N1 (the stages
// test for CCS and PACK and treat every other format as PERM).
struct PackedLayout {
  bool ccs;
  int64_t slots;  // values of a row of length n as the forward compute leaves them
  int64_t pair;   // first complex pair
  int64_t nyquist;
};

PackedLayout packed_layout(int32_t format, int64_t n) {
  if (format == PELX_PACKED_CCS) return {true, n + 2, 2, n};
  if (format == PELX_PACKED_PACK) return {false, n, 1, n - 1};
  return {false, n, is_even(n) ? 2 : 1, 1};
}

// CCS of length n (read at stride `stride`) to PERM order in dst: position
// 0, for even n position n, then positions 2, 3, ... (n - 2 values for even
// n, n - 1 for odd n). Written in ascending order, so dst may be the source
// itself at unit stride.
template <class T>
void ccs_to_perm(int64_t n, const T* src, int64_t stride, T* dst) {
  dst[0] = src[0];
  int64_t at = 1;
  if (is_even(n)) dst[at++] = src[n * stride];
  const int64_t rest = is_even(n) ? n - 2 : n - 1;
  for (int64_t i = 0; i < rest; ++i) dst[at + i] = src[(2 + i) * stride];
}

// One real column of the forward stage: its N2 reals (stride os2) gathered,
// transformed by the column node's real forward compute, its slots
// scattered back. The slot after an odd-length CCS result holds nothing of
// the result: it is stored as 0.
template <class T>
int32_t packed_real_column_fwd(T* column, int64_t os2, Descriptor* col_node, T* scratch, void* work,
                               bool ccs) {
  const int64_t n2 = col_node->first_length;
  gather_r<T>(n2, scratch, column, os2);
  const int32_t status = (col_node->*DescriptorSlots<T>::real_fwd_1d)(scratch, scratch, col_node, work);
  if (status != PELX_STATUS_OK) return status;
  if (ccs && !is_even(n2)) scratch[n2 + 1] = T(0);
  scatter_r<T>(ccs ? n2 + 2 : n2, scratch, column, os2);
  return PELX_STATUS_OK;
}

template <class T>
int32_t packed_fwd(T* in, T* out, int64_t is1, int64_t is2, int64_t os1, int64_t os2, Descriptor* d,
                   void* work) {
  const int64_t n1 = d->first_length;
  Descriptor* col_node = d->chain_next;
  const int64_t n2 = col_node->first_length;
  const PackedLayout row = packed_layout(d->packed_format, n1);
  const bool in_place = d->placement == PELX_PLACE_INPLACE;
  // The slot after an odd-length CCS row result, stored as 0.
  const bool pad_row = row.ccs && !is_even(n1);
  const int64_t longest = d->max_length + (row.ccs ? 2 : 0);
  Scratch<T> block(take_scratch<T>(Ops<T>::kBlock, n2, longest));
  T* scratch = block.get();
  if (scratch == nullptr) return PELX_STATUS_NO_MEMORY;

  const DimComputeFn row_fwd = d->*DescriptorSlots<T>::real_fwd_1d;
  int32_t status = PELX_STATUS_OK;
  for (int64_t j = 0; j < n2 && status == PELX_STATUS_OK; ++j) {
    T* src = in + j * is2;
    T* dst = out + j * os2;
    if (os1 != 1) {
      gather_r<T>(n1, scratch, src, is1);
      status = row_fwd(scratch, scratch, d, work);
      if (status != PELX_STATUS_OK) break;
      if (pad_row) scratch[n1 + 1] = T(0);
      scatter_r<T>(row.slots, scratch, dst, os1);
      continue;
    }
    T* result;
    if (in_place) {
      status = row_fwd(src, src, d, work);
      result = src;
    } else if (is1 == 1) {
      status = row_fwd(src, dst, d, work);
      result = dst;
    } else {
      copy_row_r<T>(n1, src, is1, dst);
      status = row_fwd(dst, dst, d, work);
      result = dst;
    }
    if (status == PELX_STATUS_OK && pad_row) result[n1 + 1] = T(0);
  }
  if (status != PELX_STATUS_OK || n2 <= 1) return status;

  status = packed_real_column_fwd(out, os2, col_node, scratch, work, row.ccs);
  if (status == PELX_STATUS_OK && is_even(n1)) {
    status = packed_real_column_fwd(out + row.nyquist * os1, os2, col_node, scratch, work, row.ccs);
  }
  if (status == PELX_STATUS_OK && n1 > 2) {
    status = Ops<T>::kColpassPacked(out, out, &os1, &os2, &os1, &os2, d,
                                    col_node->*DescriptorSlots<T>::compute_fwd_1d, scratch, work, row.pair,
                                    row.pair, (n1 - 1) / 2);
  }
  return status;
}

// One real column of the backward stage, from input position `from` to
// output position `to`. CCS out of place: the column is read in PERM order
// (rows 0, N2 for even N2, then 2, 3, ...); otherwise `values` of it are
// gathered. The N2 reals of the result go down the output column.
template <class T>
int32_t packed_real_column_bwd(const T* from, int64_t is2, T* to, int64_t os2, int64_t values,
                               bool ccs_to_perm_order, Descriptor* col_node, T* scratch, void* work) {
  const int64_t n2 = col_node->first_length;
  if (ccs_to_perm_order) {
    ccs_to_perm(n2, from, is2, scratch);
  } else {
    gather_r<T>(values, scratch, from, is2);
  }
  const int32_t status = (col_node->*DescriptorSlots<T>::real_bwd_1d)(scratch, scratch, col_node, work);
  if (status != PELX_STATUS_OK) return status;
  scatter_r<T>(n2, scratch, to, os2);
  return PELX_STATUS_OK;
}

template <class T>
int32_t packed_bwd(T* in, T* out, int64_t is1, int64_t is2, int64_t os1, int64_t os2, Descriptor* d,
                   void* work) {
  const int64_t n1 = d->first_length;
  Descriptor* col_node = d->chain_next;
  const int64_t n2 = col_node->first_length;
  const PackedLayout layout = packed_layout(d->packed_format, n1);
  const bool in_place = d->placement == PELX_PLACE_INPLACE;
  // CCS out of place: the intermediate rows are built in PERM order in the
  // output, which the row node's backward compute then reads.
  const bool ccs_to_perm_order = layout.ccs && !in_place;
  const int64_t fi = layout.pair;
  const int64_t fo = ccs_to_perm_order ? (is_even(n1) ? 2 : 1) : layout.pair;
  const int64_t gi = layout.nyquist;
  const int64_t go = ccs_to_perm_order ? 1 : layout.nyquist;
  const int64_t row_values = layout.ccs && in_place ? n1 + 2 : n1;
  const int64_t column_values = layout.ccs && in_place ? n2 + 2 : n2;
  const int64_t longest = d->max_length + (layout.ccs ? 2 : 0);
  Scratch<T> block(take_scratch<T>(Ops<T>::kBlock, n2, longest));
  T* scratch = block.get();
  if (scratch == nullptr) return PELX_STATUS_NO_MEMORY;

  const DimComputeFn row_bwd = d->*DescriptorSlots<T>::real_bwd_1d;
  if (n2 <= 1) {  // the single row alone
    if (ccs_to_perm_order) {
      T* target = os1 == 1 ? out : scratch;
      ccs_to_perm(n1, in, is1, target);
      const int32_t status = row_bwd(target, target, d, work);
      if (status == PELX_STATUS_OK && os1 != 1) scatter_r<T>(n1, scratch, out, os1);
      return status;
    }
    if (os1 == 1) {
      if (is1 == 1) return row_bwd(in, out, d, work);
      gather_r<T>(row_values, out, in, is1);
      return row_bwd(out, out, d, work);
    }
    gather_r<T>(row_values, scratch, in, is1);
    const int32_t status = row_bwd(scratch, scratch, d, work);
    if (status == PELX_STATUS_OK) scatter_r<T>(n1, scratch, out, os1);
    return status;
  }

  // Columns: the complex columns by the column pass (none for N1 <= 2), then
  // column 0 and, for even N1, the Nyquist column as real transforms.
  int32_t status = Ops<T>::kColpassPacked(in, out, &is1, &is2, &os1, &os2, d,
                                          col_node->*DescriptorSlots<T>::compute_bwd_1d, scratch, work, fi,
                                          fo, (n1 - 1) / 2);
  if (status == PELX_STATUS_OK) {
    status =
        packed_real_column_bwd(in, is2, out, os2, column_values, ccs_to_perm_order, col_node, scratch, work);
  }
  if (status == PELX_STATUS_OK && is_even(n1)) {
    status = packed_real_column_bwd(in + gi * is1, is2, out + go * os1, os2, column_values, ccs_to_perm_order,
                                    col_node, scratch, work);
  }
  // Rows.
  if (n1 > 1) {
    for (int64_t j = 0; j < n2 && status == PELX_STATUS_OK; ++j) {
      T* row = out + j * os2;
      if (os1 == 1) {
        status = row_bwd(row, row, d, work);
      } else {
        gather_r<T>(row_values, scratch, row, os1);
        status = row_bwd(scratch, scratch, d, work);
        if (status == PELX_STATUS_OK) scatter_r<T>(n1, scratch, row, os1);
      }
    }
  }
  return status;
}

// ---------------------------------------------------------------------------
// Conjugate-even complex storage. Complex element (j, k) of the complex side
// lies at 2*(j*s2 + k*s1) reals of its base.

template <class T>
int32_t cce_fwd(const T* in, T* out, int64_t is1, int64_t is2, int64_t os1, int64_t os2, Descriptor* d,
                void* work) {
  const int64_t n1 = d->first_length;
  Descriptor* col_node = d->chain_next;
  const int64_t n2 = col_node->first_length;
  const int64_t h = n1 / 2;
  Scratch<T> block(take_scratch<T>(Ops<T>::kBlock, n2, d->max_length + 2));
  T* scratch = block.get();
  if (scratch == nullptr) return PELX_STATUS_NO_MEMORY;

  const DimComputeFn row_fwd = d->*DescriptorSlots<T>::real_fwd_1d;
  int32_t status = PELX_STATUS_OK;
  for (int64_t j = 0; j < n2 && status == PELX_STATUS_OK; ++j) {
    T* src = const_cast<T*>(in + j * is2);
    T* dst = out + 2 * j * os2;
    if (os1 == 1) {
      if (is1 == 1) {
        status = row_fwd(src, dst, d, work);
      } else {
        gather_r<T>(n1, dst, src, is1);
        status = row_fwd(dst, dst, d, work);
      }
    } else {
      if (is1 == 1) {
        status = row_fwd(src, scratch, d, work);
      } else {
        gather_r<T>(n1, scratch, src, is1);
        status = row_fwd(scratch, scratch, d, work);
      }
      if (status == PELX_STATUS_OK) scatter_c<T>(h + 1, scratch, dst, os1);
    }
  }
  if (status != PELX_STATUS_OK || n2 <= 1) return status;

  const DimComputeFn col_fwd = col_node->*DescriptorSlots<T>::compute_fwd_1d;
  if (os1 == 1) {
    return md_batch_blocked_ip<T>(out, os2, col_fwd, col_node, h + 1, 1, scratch, Ops<T>::kExponent, work);
  }
  for (int64_t k = 0; k <= h && status == PELX_STATUS_OK; ++k) {
    T* column = out + 2 * k * os1;
    gather_c<T>(n2, scratch, column, os2);
    status = col_fwd(scratch, scratch, col_node, work);
    if (status == PELX_STATUS_OK) scatter_c<T>(n2, scratch, column, os2);
  }
  return status;
}

// The stored half of a conjugate-even complex vector of length n (complex
// stride `stride`) packed in PERM order into dst: Re Y0, for even n
// Re Y(n/2), then Y1 .. Y((n-1)/2) as pairs.
template <class T>
void cce_to_perm(int64_t n, const T* src, int64_t stride, T* dst) {
  dst[0] = src[0];
  int64_t at = 1;
  if (is_even(n)) dst[at++] = src[2 * (n / 2) * stride];
  gather_c<T>((n - 1) / 2, dst + at, src + 2 * stride, stride);
}

// A column whose values are real after the column transform (column 0 or
// the Nyquist column), out of place: packed in PERM order, transformed by
// the column node's real backward compute, its N2 reals written down the
// output at stride os2.
template <class T>
int32_t cce_real_column_oop(const T* column, int64_t is2, T* to, int64_t os2, Descriptor* col_node,
                            T* scratch, void* work) {
  const int64_t n2 = col_node->first_length;
  cce_to_perm(n2, column, is2, scratch);
  const int32_t status = (col_node->*DescriptorSlots<T>::real_bwd_1d)(scratch, scratch, col_node, work);
  if (status == PELX_STATUS_OK) scatter_r<T>(n2, scratch, to, os2);
  return status;
}

// The same in place: all N2 complex values of the column are copied, the
// real backward compute reads the first N2/2+1 of them in conjugate-even
// order.
template <class T>
int32_t cce_real_column_ip(const T* column, int64_t is2, T* to, int64_t to_stride, Descriptor* col_node,
                           T* scratch, void* work) {
  const int64_t n2 = col_node->first_length;
  gather_c<T>(n2, scratch, column, is2);
  const int32_t status = (col_node->*DescriptorSlots<T>::real_bwd_1d)(scratch, scratch, col_node, work);
  if (status == PELX_STATUS_OK) scatter_r<T>(n2, scratch, to, to_stride);
  return status;
}

// Column 0, the column pass and the Nyquist column into the intermediate
// (`to` with strides to_s1/to_s2 and position factor `factor` for the pass;
// the real columns land at real positions 0 and nyquist_at of each row), in
// the precision's order.
template <class T, class RealColumn>
int32_t cce_columns_bwd(const T* in, T* to, const int64_t* is1, const int64_t* is2, const int64_t* to_s1,
                        const int64_t* to_s2, int64_t factor, int64_t nyquist_at, Descriptor* d, T* scratch,
                        void* work, RealColumn real_column) {
  const int64_t n1 = d->first_length;
  Descriptor* col_node = d->chain_next;
  const int64_t h = n1 / 2;
  auto column_zero = [&] { return real_column(in, to); };
  auto pass = [&]() -> int32_t {
    if (n1 <= 2) return PELX_STATUS_OK;
    return Ops<T>::kColpassCe(in, to, is1, is2, to_s1, to_s2, d,
                              col_node->*DescriptorSlots<T>::compute_bwd_1d, scratch, work, 1, factor,
                              (n1 - 1) / 2);
  };
  int32_t status = Ops<T>::kColumnZeroFirst ? column_zero() : pass();
  if (status == PELX_STATUS_OK) status = Ops<T>::kColumnZeroFirst ? pass() : column_zero();
  if (status == PELX_STATUS_OK && is_even(n1)) status = real_column(in + 2 * h * *is1, to + nyquist_at);
  return status;
}

template <class T>
int32_t cce_bwd_oop(const T* in, T* out, const int64_t* is1p, const int64_t* is2p, const int64_t* os1p,
                    const int64_t* os2p, Descriptor* d, T* scratch, void* work) {
  const int64_t is1 = *is1p, is2 = *is2p, os1 = *os1p, os2 = *os2p;
  const int64_t n1 = d->first_length;
  Descriptor* col_node = d->chain_next;
  const int64_t n2 = col_node->first_length;
  const DimComputeFn row_bwd = d->*DescriptorSlots<T>::real_bwd_1d;
  if (n2 < 2) {  // the single row, packed in PERM order
    T* target = os1 == 1 ? out : scratch;
    cce_to_perm(n1, in, is1, target);
    const int32_t status = row_bwd(target, target, d, work);
    if (status == PELX_STATUS_OK && os1 != 1) scatter_r<T>(n1, scratch, out, os1);
    return status;
  }
  // The intermediate rows in PERM order inside the output: column 0 at
  // position 0, the Nyquist column at position 1, complex column k at
  // f + 2(k-1) and f + 2k - 1 (f = 2 for even N1, 1 for odd N1).
  auto real_column = [&](const T* column, T* to) {
    return cce_real_column_oop(column, is2, to, os2, col_node, scratch, work);
  };
  int32_t status = cce_columns_bwd(in, out, is1p, is2p, os1p, os2p, is_even(n1) ? 2 : 1, os1, d, scratch,
                                   work, real_column);
  if (n1 > 1) {
    for (int64_t j = 0; j < n2 && status == PELX_STATUS_OK; ++j) {
      T* row = out + j * os2;
      if (os1 == 1) {
        status = row_bwd(row, row, d, work);
      } else {
        gather_r<T>(n1, scratch, row, os1);
        status = row_bwd(scratch, scratch, d, work);
        if (status == PELX_STATUS_OK) scatter_r<T>(n1, scratch, row, os1);
      }
    }
  }
  return status;
}

template <class T>
int32_t cce_bwd_ip(const T* in, T* out, const int64_t* is1p, const int64_t* is2p, const int64_t* os1p,
                   const int64_t* os2p, Descriptor* d, T* scratch, void* work) {
  const int64_t is1 = *is1p, is2 = *is2p, os1 = *os1p, os2 = *os2p;
  const int64_t n1 = d->first_length;
  Descriptor* col_node = d->chain_next;
  const int64_t n2 = col_node->first_length;
  const int64_t h = n1 / 2;
  const DimComputeFn row_bwd = d->*DescriptorSlots<T>::real_bwd_1d;
  if (n2 < 2) {  // the single row, as its H+1 complex values
    T* target = os1 == 1 ? out : scratch;
    gather_c<T>(h + 1, target, in, is1);
    const int32_t status = row_bwd(target, target, d, work);
    if (status == PELX_STATUS_OK && os1 != 1) scatter_r<T>(n1, scratch, out, os1);
    return status;
  }
  if (n1 < 2) {  // column 0 alone, no row transform
    return cce_real_column_ip(in, is2, out, os2, col_node, scratch, work);
  }

  // The intermediate in conjugate-even order: the data array itself with
  // unit inner output stride, else a zero-filled temporary of N2 rows of
  // H+1 complex values.
  T* temporary = nullptr;
  if (os1 != 1) {
    uint64_t values = 0, bytes = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(n2), static_cast<uint64_t>(h + 1), &values) ||
        __builtin_mul_overflow(values, 2 * sizeof(T), &bytes)) {
      return PELX_STATUS_NO_MEMORY;
    }
    temporary = static_cast<T*>(svc_scratch_alloc(bytes, kScratchAlignment));
    if (temporary == nullptr) return PELX_STATUS_NO_MEMORY;
    memset(temporary, 0, bytes);
  }
  Scratch<T> temporary_block(temporary);
  T* inter = temporary != nullptr ? temporary : out;
  const int64_t inter_s1 = temporary != nullptr ? 2 : 1;
  const int64_t inter_s2 = temporary != nullptr ? 2 * h + 2 : os2;
  const int64_t factor = temporary != nullptr ? 1 : 2;

  auto real_column = [&](const T* column, T* to) {
    return cce_real_column_ip(column, is2, to, inter_s2, col_node, scratch, work);
  };
  int32_t status = cce_columns_bwd(in, inter, is1p, is2p, &inter_s1, &inter_s2, factor, 2 * h, d, scratch,
                                   work, real_column);
  for (int64_t j = 0; j < n2 && status == PELX_STATUS_OK; ++j) {
    if (temporary == nullptr) {
      T* row = out + j * os2;
      status = row_bwd(row, row, d, work);
    } else {
      gather_c<T>(h + 1, scratch, temporary + j * inter_s2, 1);
      status = row_bwd(scratch, scratch, d, work);
      if (status == PELX_STATUS_OK) scatter_r<T>(n1, scratch, out + j * os2, os1);
    }
  }
  return status;
}

template <class T>
int32_t cce_bwd(const T* in, T* out, const int64_t* is1, const int64_t* is2, const int64_t* os1,
                const int64_t* os2, Descriptor* d, void* work) {
  const int64_t n1 = d->first_length;
  const int64_t n2 = d->chain_next->first_length;
  Scratch<T> block(take_scratch<T>(min_of(n1, Ops<T>::kBlock), n2, d->max_length + 2));
  T* scratch = block.get();
  if (scratch == nullptr) return PELX_STATUS_NO_MEMORY;
  if (d->placement == PELX_PLACE_INPLACE) return cce_bwd_ip(in, out, is1, is2, os1, os2, d, scratch, work);
  return cce_bwd_oop(in, out, is1, is2, os1, os2, d, scratch, work);
}

// ---------------------------------------------------------------------------
// Rows then columns through a caller's row buffer (forward, conjugate-even
// complex storage): every row into the buffer (N2 rows of N1/2+1 complex
// values), then the buffer's columns to the output by the blocked
// out-of-place batch. The output is written only after every input row was
// read.
template <class T>
int32_t rows_cols(const T* in, T* out, int64_t is1, int64_t is2, int64_t os1, T* rows, Descriptor* d,
                  void* work) {
  const int64_t n1 = d->first_length;
  Descriptor* col_node = d->chain_next;
  const int64_t n2 = col_node->first_length;
  const int64_t c = n1 / 2 + 1;
  const DimComputeFn row_fwd = d->*DescriptorSlots<T>::real_fwd_1d;
  for (int64_t j = 0; j < n2; ++j) {
    T* src = const_cast<T*>(in + j * is2);
    T* row = rows + 2 * j * c;
    int32_t status;
    if (is1 == 1) {
      status = row_fwd(src, row, d, work);
    } else {
      gather_r<T>(n1, row, src, is1);
      status = row_fwd(row, row, d, work);
    }
    if (status != PELX_STATUS_OK) return status;
  }
  if (n2 == 1) {
    scatter_c<T>(c, rows, out, os1);
    return PELX_STATUS_OK;
  }
  return md_batch_blocked_oop<T>(rows, c, out, col_node->first_out_stride,
                                 col_node->*DescriptorSlots<T>::compute_fwd_1d, col_node, c, 1,
                                 d->first_out_stride, nullptr, Ops<T>::kExponent, work);
}

}  // namespace

// ---- packed storage ----

int32_t drv_exec_2d_packed_fwd_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                   const int64_t* os1, const int64_t* os2, Descriptor* d, void* work) {
  return packed_fwd(static_cast<double*>(in), static_cast<double*>(out), *is1, *is2, *os1, *os2, d, work);
}
int32_t drv_exec_2d_packed_bwd_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                   const int64_t* os1, const int64_t* os2, Descriptor* d, void* work) {
  return packed_bwd(static_cast<double*>(in), static_cast<double*>(out), *is1, *is2, *os1, *os2, d, work);
}
int32_t drv_exec_2d_packed_fwd_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                   const int64_t* os1, const int64_t* os2, Descriptor* d, void* work) {
  return packed_fwd(static_cast<float*>(in), static_cast<float*>(out), *is1, *is2, *os1, *os2, d, work);
}
int32_t drv_exec_2d_packed_bwd_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                   const int64_t* os1, const int64_t* os2, Descriptor* d, void* work) {
  return packed_bwd(static_cast<float*>(in), static_cast<float*>(out), *is1, *is2, *os1, *os2, d, work);
}

// ---- conjugate-even complex storage ----

int32_t drv_exec_2d_cce_fwd_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                const int64_t* os1, const int64_t* os2, Descriptor* d, void* work) {
  return cce_fwd(static_cast<const double*>(in), static_cast<double*>(out), *is1, *is2, *os1, *os2, d, work);
}
int32_t drv_exec_2d_cce_bwd_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                const int64_t* os1, const int64_t* os2, Descriptor* d, void* work) {
  return cce_bwd(static_cast<const double*>(in), static_cast<double*>(out), is1, is2, os1, os2, d, work);
}
int32_t drv_exec_2d_cce_fwd_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                const int64_t* os1, const int64_t* os2, Descriptor* d, void* work) {
  return cce_fwd(static_cast<const float*>(in), static_cast<float*>(out), *is1, *is2, *os1, *os2, d, work);
}
int32_t drv_exec_2d_cce_bwd_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                const int64_t* os1, const int64_t* os2, Descriptor* d, void* work) {
  return cce_bwd(static_cast<const float*>(in), static_cast<float*>(out), is1, is2, os1, os2, d, work);
}

// ---- rows then columns ----

int32_t drv_exec_2d_r2c_rows_cols_r_d(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                      const int64_t* os1, const int64_t*, void* row_buffer, Descriptor* d,
                                      void* work) {
  return rows_cols(static_cast<const double*>(in), static_cast<double*>(out), *is1, *is2, *os1,
                   static_cast<double*>(row_buffer), d, work);
}
int32_t drv_exec_2d_r2c_rows_cols_r_s(void* in, void* out, const int64_t* is1, const int64_t* is2,
                                      const int64_t* os1, const int64_t*, void* row_buffer, Descriptor* d,
                                      void* work) {
  return rows_cols(static_cast<const float*>(in), static_cast<float*>(out), *is1, *is2, *os1,
                   static_cast<float*>(row_buffer), d, work);
}

}  // namespace pelx::PELX_LEVEL_NS
