// Batched strided real transforms in packed storage (one copy per level).
//
// How the data flow: one 4096-aligned buffer per call holds up to a block of
// rows, n + 2 values apart (room for a CCS result of either parity), plus 128
// spare values. A block of adjacent vectors is copied into the rows by the
// transposing block gather of its width, every row is transformed in place by
// the descriptor's real 1-D compute, and the rows go back by the block
// scatter. The vectors after the last whole block form one smaller group of
// the same three steps; a group of one goes through the strided gather and
// scatter. How many values go in and out follows the packed format:
//
//   CCS, in place        n + 2 in, n + 2 out
//   CCS, forward         n in,     n + 2 out
//   CCS, backward        n + 2 in, n out
//   PACK, PERM           n in,     n out
//
// An odd-length CCS result fills n + 1 of its n + 2 values; the last one is
// stored as 0 before it goes out. The first transform that fails ends the
// call: its block (or group) is not written back, the blocks before it are.
//
// Blocks: 8 double or 16 float vectors from AVX on; at the SSE levels 4 or 8
// doubles (8 for long vectors or very large batches) and 8 or 16 floats (16
// for large batches unless both batch and length are moderate).
#include "src/drivers/real_packed/batch_real_packed.h"

#include <array>
#include <utility>

#include "src/drivers/level_api.h"
#include "src/drivers/md_real_api.h"
#include "src/drivers/real_packed/tile_copy.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
int32_t block_exponent(int64_t count, int64_t n);
template <>
int32_t block_exponent<double>(int64_t count, int64_t n) {
  if constexpr (!PELX_FAMILY_SSE) return 3;
  return count > 16384 || n > 32 ? 3 : 2;
}
template <>
int32_t block_exponent<float>(int64_t count, int64_t n) {
  if constexpr (!PELX_FAMILY_SSE) return 4;
  return count < 64 || (count <= 32768 && n <= 32) ? 3 : 4;
}

template <class T>
using BlockCopyFn = void (*)(T*, const int64_t*, const int64_t*, int64_t, T*);

// The block copies by width, 2 to 16.
template <class T, int... W>
constexpr auto gather_table(std::integer_sequence<int, W...>) {
  return std::array<BlockCopyFn<T>, sizeof...(W)>{md_batch_real_gather<T, W + 2>...};
}
template <class T, int... W>
constexpr auto scatter_table(std::integer_sequence<int, W...>) {
  return std::array<BlockCopyFn<T>, sizeof...(W)>{md_batch_real_scatter<T, W + 2>...};
}
template <class T>
inline constexpr int kWidest = sizeof(T) == sizeof(double) ? 8 : 16;
template <class T>
inline constexpr auto kGather = gather_table<T>(std::make_integer_sequence<int, kWidest<T> - 1>{});
template <class T>
inline constexpr auto kScatter = scatter_table<T>(std::make_integer_sequence<int, kWidest<T> - 1>{});

// The rows of one group transformed in order; stops at the first failure.
// An odd-length CCS forward result gets its empty last value set to 0.
template <class T>
int32_t transform_rows(T* buffer, int64_t rows, int64_t pitch, DimComputeFn transform, Descriptor* d,
                       void* work, bool pad) {
  for (int64_t r = 0; r < rows; ++r) {
    T* row = buffer + r * pitch;
    const int32_t status = transform(row, row, d, work);
    if (status != PELX_STATUS_OK) return status;
    if (pad) row[pitch - 1] = T(0);
  }
  return PELX_STATUS_OK;
}

}  // namespace

template <class T, int W>
void md_batch_real_gather(T* p, const int64_t* stride, const int64_t* count, int64_t pitch, T* buffer) {
  tile_gather(p, *stride, *count, pitch, buffer, W);
}
template <class T, int W>
void md_batch_real_scatter(T* p, const int64_t* stride, const int64_t* count, int64_t pitch, T* buffer) {
  tile_scatter(p, *stride, *count, pitch, buffer, W);
}

template <class T>
int32_t md_batch_real_packed_kernel(T* in, int64_t in_stride, T* out, int64_t out_stride,
                                    DimComputeFn transform, Descriptor* d, int64_t count, int64_t in_distance,
                                    int64_t out_distance, int32_t direction, T* buffer, int32_t exponent,
                                    void* work) {
  if (count <= 0) return PELX_STATUS_OK;
  const int64_t n = d->first_length;
  const int64_t pitch = n + 2;
  const bool ccs = d->packed_format == PELX_PACKED_CCS;
  const bool in_place = d->placement == PELX_PLACE_INPLACE;
  const bool forward = direction == 0;
  const int64_t in_count = ccs && (in_place || !forward) ? n + 2 : n;
  const int64_t out_count = ccs && (in_place || forward) ? n + 2 : n;
  const bool pad = ccs && forward && n % 2 != 0;

  if (in_distance != 1 || out_distance != 1) {
    for (int64_t t = 0; t < count; ++t) {
      md_gather_strided(in_count, 1, buffer, 0, in + t * in_distance, in_stride, 0);
      const int32_t status = transform_rows(buffer, 1, pitch, transform, d, work, pad);
      if (status != PELX_STATUS_OK) return status;
      md_scatter_strided(out_count, 1, buffer, 0, out + t * out_distance, out_stride, 0);
    }
    return PELX_STATUS_OK;
  }

  const int64_t width = int64_t{1} << exponent;
  const int64_t blocks = count >> exponent;
  const int64_t left = count - blocks * width;
  const BlockCopyFn<T> gather = kGather<T>[width - 2];
  const BlockCopyFn<T> scatter = kScatter<T>[width - 2];
  for (int64_t b = 0; b < blocks; ++b) {
    gather(in + b * width, &in_stride, &in_count, pitch, buffer);
    const int32_t status = transform_rows(buffer, width, pitch, transform, d, work, pad);
    if (status != PELX_STATUS_OK) return status;
    scatter(out + b * width, &out_stride, &out_count, pitch, buffer);
  }
  if (left == 0) return PELX_STATUS_OK;
  T* in_left = in + blocks * width;
  T* out_left = out + blocks * width;
  if (left == 1) {
    md_gather_strided(in_count, 1, buffer, 0, in_left, in_stride, 0);
  } else {
    kGather<T>[left - 2](in_left, &in_stride, &in_count, pitch, buffer);
  }
  const int32_t status = transform_rows(buffer, left, pitch, transform, d, work, pad);
  if (status != PELX_STATUS_OK) return status;
  if (left == 1) {
    md_scatter_strided(out_count, 1, buffer, 0, out_left, out_stride, 0);
  } else {
    kScatter<T>[left - 2](out_left, &out_stride, &out_count, pitch, buffer);
  }
  return PELX_STATUS_OK;
}

namespace {

template <class T>
int32_t batch_real_packed(Descriptor* d, T* in, T* out, DimComputeFn transform, int32_t direction,
                          int64_t count, void* work) {
  if (count <= 0) return PELX_STATUS_OK;
  const int64_t n = d->first_length;
  const int32_t exponent = block_exponent<T>(count, n);
  const int64_t rows = count < (int64_t{1} << exponent) ? count : int64_t{1} << exponent;
  uint64_t values = 0, bytes = 0;
  if (n < 0 || __builtin_mul_overflow(static_cast<uint64_t>(rows), static_cast<uint64_t>(n) + 2, &values) ||
      __builtin_add_overflow(values, uint64_t{128}, &values) ||
      __builtin_mul_overflow(values, uint64_t{sizeof(T)}, &bytes)) {
    return PELX_STATUS_NO_MEMORY;
  }
  T* buffer = static_cast<T*>(svc_scratch_alloc(bytes, 4096));
  if (buffer == nullptr) return PELX_STATUS_NO_MEMORY;
  const bool in_place = d->placement == PELX_PLACE_INPLACE;
  const int32_t status = in_place ? md_batch_real_packed_kernel<T>(
                                        in, d->first_in_stride, in, d->first_in_stride, transform, d, count,
                                        d->in_distance, d->in_distance, direction, buffer, exponent, work)
                                  : md_batch_real_packed_kernel<T>(
                                        in, d->first_in_stride, out, d->first_out_stride, transform, d, count,
                                        d->in_distance, d->out_distance, direction, buffer, exponent, work);
  svc_scratch_free(buffer);
  return status;
}

}  // namespace

int32_t md_batch_real_packed_d(Descriptor* d, double* in, double* out, DimComputeFn transform,
                               int32_t direction, int64_t count, void* work) {
  return batch_real_packed(d, in, out, transform, direction, count, work);
}
int32_t md_batch_real_packed_s(Descriptor* d, float* in, float* out, DimComputeFn transform,
                               int32_t direction, int64_t count, void* work) {
  return batch_real_packed(d, in, out, transform, direction, count, work);
}

#define PELX_BLOCK_COPIES(T, W)                                                              \
  template void md_batch_real_gather<T, W>(T*, const int64_t*, const int64_t*, int64_t, T*); \
  template void md_batch_real_scatter<T, W>(T*, const int64_t*, const int64_t*, int64_t, T*);
#define PELX_BLOCK_COPIES_BOTH(W) PELX_BLOCK_COPIES(double, W) PELX_BLOCK_COPIES(float, W)
PELX_BLOCK_COPIES_BOTH(2)
PELX_BLOCK_COPIES_BOTH(3)
PELX_BLOCK_COPIES_BOTH(4)
PELX_BLOCK_COPIES_BOTH(5)
PELX_BLOCK_COPIES_BOTH(6)
PELX_BLOCK_COPIES_BOTH(7)
PELX_BLOCK_COPIES_BOTH(8)
PELX_BLOCK_COPIES(float, 9)
PELX_BLOCK_COPIES(float, 10)
PELX_BLOCK_COPIES(float, 11)
PELX_BLOCK_COPIES(float, 12)
PELX_BLOCK_COPIES(float, 13)
PELX_BLOCK_COPIES(float, 14)
PELX_BLOCK_COPIES(float, 15)
PELX_BLOCK_COPIES(float, 16)
#undef PELX_BLOCK_COPIES_BOTH
#undef PELX_BLOCK_COPIES

template int32_t md_batch_real_packed_kernel<double>(double*, int64_t, double*, int64_t, DimComputeFn,
                                                     Descriptor*, int64_t, int64_t, int64_t, int32_t, double*,
                                                     int32_t, void*);
template int32_t md_batch_real_packed_kernel<float>(float*, int64_t, float*, int64_t, DimComputeFn,
                                                    Descriptor*, int64_t, int64_t, int64_t, int32_t, float*,
                                                    int32_t, void*);

}  // namespace pelx::PELX_LEVEL_NS
