// The column passes of the real 2-D stages (one copy per level): one pass
// template per storage over the precision, blocks of 8 complex columns in
// double and 16 in single precision (colpass.h tells the data flow).
//
// Packed pass, unit element strides: whole blocks, then the remaining
// columns as one block of their own width. Conjugate-even pass, unit
// element strides: whole blocks, then at most one block each of half, a
// quarter ... of the block width, as the bits of the remainder say, the last
// single column by the complex strided copy. The widest gathers of the
// conjugate-even pass are the copy layer's block gathers when the first
// column lies on an 8-byte boundary (always, in double precision); in single
// precision a source one float off takes the pass's own gathers, with the
// same result.
#include "src/drivers/real_colpass/colpass.h"

#include <cstdint>

#include "src/copy/copy_api.h"
#include "src/drivers/level_api.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
using Gather = void (*)(const T*, const int64_t*, const int64_t*, T*);
template <class T>
using Scatter = void (*)(T*, const int64_t*, const int64_t*, const T*);

// The kernels of a precision, by block width.
template <class T>
struct Kernels;

template <>
struct Kernels<double> {
  static constexpr int64_t kBlock = 8;
  // Packed pairs, row strides in reals; widths 1 .. 8.
  static constexpr Gather<double> kPackedGather[] = {nullptr,
                                                     md_colpass_gather<double, 1>,
                                                     md_colpass_gather<double, 2>,
                                                     md_colpass_gather<double, 3>,
                                                     md_colpass_gather<double, 4>,
                                                     md_colpass_gather5_d,
                                                     md_colpass_gather6_d,
                                                     md_colpass_gather7_d,
                                                     md_colpass_gather8_d};
  static constexpr Scatter<double> kScatter[] = {nullptr,
                                                 md_colpass_scatter1_d,
                                                 md_colpass_scatter2_d,
                                                 md_colpass_scatter<double, 3>,
                                                 md_colpass_scatter4_d,
                                                 md_colpass_scatter5_d,
                                                 md_colpass_scatter6_d,
                                                 md_colpass_scatter7_d,
                                                 md_colpass_scatter8_d};
  // Complex columns, row strides in complex values; widths 8, 4, 2 (the
  // single column goes through the complex strided copy).
  static Gather<double> complex_gather(int64_t width, bool /*aligned8*/) {
    return width == 8 ? copy_block_gather8_d : width == 4 ? copy_block_gather4_d : md_colpass_ce_gather2_d;
  }
  static void copy_column(const int64_t* n, const double* src, const int64_t* stride, double* dst,
                          const int64_t* dst_stride) {
    md_copy_complex_strided_d(n, src, stride, dst, dst_stride);
  }
};

template <>
struct Kernels<float> {
  static constexpr int64_t kBlock = 16;
  static constexpr Gather<float> kPackedGather[] = {nullptr,
                                                    md_colpass_gather<float, 1>,
                                                    md_colpass_gather<float, 2>,
                                                    md_colpass_gather<float, 3>,
                                                    md_colpass_gather<float, 4>,
                                                    md_colpass_gather<float, 5>,
                                                    md_colpass_gather<float, 6>,
                                                    md_colpass_gather<float, 7>,
                                                    md_colpass_gather<float, 8>,
                                                    md_colpass_gather<float, 9>,
                                                    md_colpass_gather<float, 10>,
                                                    md_colpass_gather<float, 11>,
                                                    md_colpass_gather<float, 12>,
                                                    md_colpass_gather<float, 13>,
                                                    md_colpass_gather<float, 14>,
                                                    md_colpass_gather<float, 15>,
                                                    md_colpass_gather16_s};
  static constexpr Scatter<float> kScatter[] = {nullptr,
                                                md_colpass_ce_scatter1_s,
                                                md_colpass_ce_scatter2_s,
                                                md_colpass_scatter<float, 3>,
                                                md_colpass_ce_scatter4_s,
                                                md_colpass_scatter<float, 5>,
                                                md_colpass_scatter<float, 6>,
                                                md_colpass_scatter<float, 7>,
                                                md_colpass_scatter8_s,
                                                md_colpass_scatter<float, 9>,
                                                md_colpass_scatter<float, 10>,
                                                md_colpass_scatter<float, 11>,
                                                md_colpass_scatter<float, 12>,
                                                md_colpass_scatter<float, 13>,
                                                md_colpass_scatter<float, 14>,
                                                md_colpass_scatter<float, 15>,
                                                md_colpass_scatter16_s};
  static Gather<float> complex_gather(int64_t width, bool aligned8) {
    switch (width) {
      case 16:
        return aligned8 ? copy_block_gather16_s : md_colpass_ce_gather16u_s;
      case 8:
        return aligned8 ? copy_block_gather8_s : md_colpass_ce_gather8u_s;
      case 4:
        return md_colpass_ce_gather4_s;
      default:
        return md_colpass_ce_gather2_s;
    }
  }
  static void copy_column(const int64_t* n, const float* src, const int64_t* stride, float* dst,
                          const int64_t* dst_stride) {
    md_copy_complex_strided_s(n, src, stride, dst, dst_stride);
  }
};

// The computes of one block, vectors 0 .. width-1 in order; the first
// non-zero status.
template <class T>
int32_t compute_block(T* buffer, int64_t width, int64_t m, DimComputeFn compute, Descriptor* column,
                      void* work) {
  for (int64_t j = 0; j < width; ++j) {
    T* v = buffer + 2 * j * m;
    const int32_t status = compute(v, v, column, work);
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

template <class T>
int32_t colpass_packed(const T* in, T* out, int64_t in_es, int64_t in_rs, int64_t out_es, int64_t out_rs,
                       Descriptor* node, DimComputeFn compute, T* buffer, void* work, int64_t in_first,
                       int64_t out_first, int64_t pairs) {
  if (node->first_length <= 2 || pairs <= 0) return PELX_STATUS_OK;
  Descriptor* column = node->chain_next;
  const int64_t m = column->first_length;
  const T* src = in + in_first * in_es;
  T* dst = out + out_first * out_es;

  if (in_es != 1 || out_es != 1) {
    for (int64_t p = 0; p < pairs; ++p) {
      md_colpass_column_gather(src + 2 * p * in_es, in_rs, in_es, m, buffer);
      const int32_t status = compute(buffer, buffer, column, work);
      if (status != PELX_STATUS_OK) return status;
      md_colpass_column_scatter(dst + 2 * p * out_es, out_rs, out_es, m, buffer);
    }
    return PELX_STATUS_OK;
  }

  constexpr int64_t kBlock = Kernels<T>::kBlock;
  for (int64_t j0 = 0; j0 < pairs; j0 += kBlock) {
    const int64_t width = pairs - j0 < kBlock ? pairs - j0 : kBlock;
    Kernels<T>::kPackedGather[width](src + 2 * j0, &in_rs, &m, buffer);
    const int32_t status = compute_block(buffer, width, m, compute, column, work);
    if (status != PELX_STATUS_OK) return status;
    Kernels<T>::kScatter[width](dst + 2 * j0, &out_rs, &m, buffer);
  }
  return PELX_STATUS_OK;
}

template <class T>
int32_t colpass_ce(const T* in, T* out, int64_t in_es, int64_t in_rs, int64_t out_es, int64_t out_rs,
                   Descriptor* node, DimComputeFn compute, T* buffer, void* work, int64_t first, int64_t lead,
                   int64_t count) {
  if (node->first_length <= 2 || count <= 0) return PELX_STATUS_OK;
  Descriptor* column = node->chain_next;
  const int64_t m = column->first_length;
  const T* src = in + 2 * first * in_es;  // complex elements
  T* dst = out + lead * out_es;           // reals
  const int64_t unit = 1;

  if (in_es != 1 || out_es != 1) {
    const bool in_place = node->placement == PELX_PLACE_INPLACE;
    // In place both parts sit side by side, column i at (i + 1)*lead*out_es
    // from out; otherwise the parts lie out_es apart and columns 2*out_es.
    const int64_t column_step = in_place ? lead * out_es : 2 * out_es;
    const int64_t part_step = in_place ? 1 : out_es;
    for (int64_t i = 0; i < count; ++i) {
      Kernels<T>::copy_column(&m, src + 2 * i * in_es, &in_rs, buffer, &unit);
      const int32_t status = compute(buffer, buffer, column, work);
      if (status != PELX_STATUS_OK) return status;
      md_colpass_column_scatter(dst + i * column_step, out_rs, part_step, m, buffer);
    }
    return PELX_STATUS_OK;
  }

  constexpr int64_t kBlock = Kernels<T>::kBlock;
  const bool aligned8 = (reinterpret_cast<uintptr_t>(src) & 7) == 0;
  int64_t i = 0;
  auto block = [&](int64_t width) -> int32_t {
    if (width == 1) {
      Kernels<T>::copy_column(&m, src + 2 * i, &in_rs, buffer, &unit);
    } else {
      Kernels<T>::complex_gather(width, aligned8)(src + 2 * i, &in_rs, &m, buffer);
    }
    const int32_t status = compute_block(buffer, width, m, compute, column, work);
    if (status != PELX_STATUS_OK) return status;
    Kernels<T>::kScatter[width](dst + 2 * i, &out_rs, &m, buffer);
    i += width;
    return PELX_STATUS_OK;
  };
  for (const int64_t whole = count / kBlock * kBlock; i < whole;) {
    const int32_t status = block(kBlock);
    if (status != PELX_STATUS_OK) return status;
  }
  for (int64_t width = kBlock / 2; width >= 1; width /= 2) {
    if ((count & width) == 0) continue;
    const int32_t status = block(width);
    if (status != PELX_STATUS_OK) return status;
  }
  return PELX_STATUS_OK;
}

}  // namespace

int32_t md_colpass_packed_d(const double* in, double* out, const int64_t* in_es, const int64_t* in_rs,
                            const int64_t* out_es, const int64_t* out_rs, Descriptor* node,
                            DimComputeFn column_compute, double* buffer, void* work, int64_t in_first,
                            int64_t out_first, int64_t pair_count) {
  return colpass_packed(in, out, *in_es, *in_rs, *out_es, *out_rs, node, column_compute, buffer, work,
                        in_first, out_first, pair_count);
}
int32_t md_colpass_packed_s(const float* in, float* out, const int64_t* in_es, const int64_t* in_rs,
                            const int64_t* out_es, const int64_t* out_rs, Descriptor* node,
                            DimComputeFn column_compute, float* buffer, void* work, int64_t in_first,
                            int64_t out_first, int64_t pair_count) {
  return colpass_packed(in, out, *in_es, *in_rs, *out_es, *out_rs, node, column_compute, buffer, work,
                        in_first, out_first, pair_count);
}

int32_t md_colpass_ce_d(const double* in, double* out, const int64_t* in_es, const int64_t* in_rs,
                        const int64_t* out_es, const int64_t* out_rs, Descriptor* node,
                        DimComputeFn column_compute, double* buffer, void* work, int64_t first, int64_t lead,
                        int64_t count) {
  return colpass_ce(in, out, *in_es, *in_rs, *out_es, *out_rs, node, column_compute, buffer, work, first,
                    lead, count);
}
int32_t md_colpass_ce_s(const float* in, float* out, const int64_t* in_es, const int64_t* in_rs,
                        const int64_t* out_es, const int64_t* out_rs, Descriptor* node,
                        DimComputeFn column_compute, float* buffer, void* work, int64_t first, int64_t lead,
                        int64_t count) {
  return colpass_ce(in, out, *in_es, *in_rs, *out_es, *out_rs, node, column_compute, buffer, work, first,
                    lead, count);
}

}  // namespace pelx::PELX_LEVEL_NS
