// Stand-ins of the helpers beneath the real 2-D stages (one copy per level):
// the column passes, as plain element loops
// around the column node's 1-D compute. The vector versions replace these
// definitions; every one is tagged PELX_STANDIN.
#include "src/drivers/level_api.h"
#include "src/drivers/md_real_api.h"
#include "src/drivers/real_colpass.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Complex columns gathered per block with unit inner strides: 8 in double,
// 16 in single precision (the buffer the stages provide holds that many).
template <class T>
constexpr int64_t kColumnBlock = sizeof(T) == sizeof(double) ? 8 : 16;

// Packed column pass: complex column k is the pair of real positions
// (fi + 2k, fi + 2k + 1) on the input side and (fo + 2k, fo + 2k + 1) on the
// output side; row j is j*is2 (j*os2) reals further.
template <class T>
int32_t colpass_packed(T* in, T* out, int64_t is1, int64_t is2, int64_t os1, int64_t os2, Descriptor* node,
                       DimComputeFn transform, T* buffer, void* work, int64_t fi, int64_t fo, int64_t m) {
  Descriptor* column = node->chain_next;
  const int64_t n2 = column->first_length;
  const int64_t block = is1 == 1 && os1 == 1 ? kColumnBlock<T> : 1;
  for (int64_t k0 = 0; k0 < m; k0 += block) {
    const int64_t width = m - k0 < block ? m - k0 : block;
    // Every column of the block is copied before any result is written, so
    // in and out may be the same array.
    for (int64_t c = 0; c < width; ++c) {
      const T* re = in + (fi + 2 * (k0 + c)) * is1;
      const T* im = re + is1;
      T* v = buffer + 2 * c * n2;
      for (int64_t j = 0; j < n2; ++j) {
        v[2 * j] = re[j * is2];
        v[2 * j + 1] = im[j * is2];
      }
    }
    for (int64_t c = 0; c < width; ++c) {
      T* v = buffer + 2 * c * n2;
      const int32_t status = transform(v, v, column, work);
      if (status != PELX_STATUS_OK) return status;
    }
    for (int64_t c = 0; c < width; ++c) {
      T* re = out + (fo + 2 * (k0 + c)) * os1;
      T* im = re + os1;
      const T* v = buffer + 2 * c * n2;
      for (int64_t j = 0; j < n2; ++j) {
        re[j * os2] = v[2 * j];
        im[j * os2] = v[2 * j + 1];
      }
    }
  }
  return PELX_STATUS_OK;
}

// Conjugate-even column pass (see real_colpass.h for the output positions).
template <class T>
int32_t colpass_ce(const T* in, T* out, int64_t is1, int64_t is2, int64_t os1, int64_t os2, Descriptor* node,
                   DimComputeFn transform, T* buffer, void* work, int64_t a, int64_t b, int64_t count) {
  if (node->first_length < 3 || count < 1) return PELX_STATUS_OK;
  Descriptor* column = node->chain_next;
  const int64_t n2 = column->first_length;
  const bool in_place = node->placement == PELX_PLACE_INPLACE;
  const bool unit = is1 == 1 && os1 == 1;
  int64_t block = unit ? kColumnBlock<T> : 1;
  for (int64_t i0 = 0; i0 < count; i0 += block) {
    while (block > count - i0) block /= 2;
    for (int64_t c = 0; c < block; ++c) {
      const T* from = in + 2 * (a + i0 + c) * is1;
      T* v = buffer + 2 * c * n2;
      for (int64_t r = 0; r < n2; ++r) {
        v[2 * r] = from[2 * r * is2];
        v[2 * r + 1] = from[2 * r * is2 + 1];
      }
    }
    for (int64_t c = 0; c < block; ++c) {
      T* v = buffer + 2 * c * n2;
      const int32_t status = transform(v, v, column, work);
      if (status != PELX_STATUS_OK) return status;
    }
    for (int64_t c = 0; c < block; ++c) {
      const int64_t i = i0 + c;
      T* re = out + (in_place ? b * (i + 1) * os1 : (b + 2 * i) * os1);
      const int64_t im_step = in_place ? 1 : os1;
      const T* v = buffer + 2 * c * n2;
      for (int64_t r = 0; r < n2; ++r) {
        re[r * os2] = v[2 * r];
        re[r * os2 + im_step] = v[2 * r + 1];
      }
    }
  }
  return PELX_STATUS_OK;
}

}  // namespace

// ---- column passes ----

template <class T>
int32_t md_colpass_packed(void* in, void* out, const int64_t* is1, const int64_t* is2, const int64_t* os1,
                          const int64_t* os2, Descriptor* node, DimComputeFn transform, void* buffer,
                          void* work, int64_t fi, int64_t fo, int64_t m) {  // PELX_STANDIN
  return colpass_packed(static_cast<T*>(in), static_cast<T*>(out), *is1, *is2, *os1, *os2, node, transform,
                        static_cast<T*>(buffer), work, fi, fo, m);
}
template int32_t md_colpass_packed<double>(void*, void*, const int64_t*, const int64_t*, const int64_t*,
                                           const int64_t*, Descriptor*, DimComputeFn, void*, void*, int64_t,
                                           int64_t, int64_t);
template int32_t md_colpass_packed<float>(void*, void*, const int64_t*, const int64_t*, const int64_t*,
                                          const int64_t*, Descriptor*, DimComputeFn, void*, void*, int64_t,
                                          int64_t, int64_t);

template <class T>
int32_t md_colpass_ce(void* in, void* out, const int64_t* is1, const int64_t* is2, const int64_t* os1,
                      const int64_t* os2, Descriptor* node, DimComputeFn transform, void* buffer, void* work,
                      int64_t a, int64_t b, int64_t count) {  // PELX_STANDIN
  return colpass_ce(static_cast<const T*>(in), static_cast<T*>(out), *is1, *is2, *os1, *os2, node, transform,
                    static_cast<T*>(buffer), work, a, b, count);
}
template int32_t md_colpass_ce<double>(void*, void*, const int64_t*, const int64_t*, const int64_t*,
                                       const int64_t*, Descriptor*, DimComputeFn, void*, void*, int64_t,
                                       int64_t, int64_t);
template int32_t md_colpass_ce<float>(void*, void*, const int64_t*, const int64_t*, const int64_t*,
                                      const int64_t*, Descriptor*, DimComputeFn, void*, void*, int64_t,
                                      int64_t, int64_t);

}  // namespace pelx::PELX_LEVEL_NS
