// The primitive FFT layer's memory blocks and checked array helpers (one copy
// per level): 64-byte aligned allocation, in-place scaling, pointwise complex
// products, zero fills of five element widths and a byte copy.
//
// Every helper checks its pointers first (PRIM_STATUS_NULL, whatever the
// length), then its length (PRIM_STATUS_BAD_LENGTH for a length below 1), and writes
// nothing when a check fails; otherwise it does its work and returns PRIM_STATUS_OK.
// The helpers keep no state and never allocate. Complex data are interleaved
// (real part first); lengths count elements of the named kind.
#pragma once

#include <cstdint>

#include "src/level/level.h"
#include "src/primitive/prim_status.h"

namespace pelx::PELX_LEVEL_NS {

// ---- memory blocks of the layer ----

// A block of `size` bytes whose address is a multiple of 64, from the level's
// service allocator; the eight bytes below it hold the address of the
// underlying allocation. Null for a size of 0 or less, for a size above
// INT32_MAX (the layer counts its blocks in 32 bits) and when the allocator
// fails. The block is not cleared.
void* prim_malloc(int64_t size);

// Gives a block of prim_malloc back; does nothing for null.
void prim_free(void* p);

// The work area of one execute: none when `size` is 0 or less, else the
// caller's buffer from its first 64-byte boundary or, without one, a block
// of `size` bytes taken here and given back by the destructor.
class PrimWorkBuffer {
 public:
  PrimWorkBuffer(int32_t size, void* caller) {
    if (size <= 0) return;
    if (caller != nullptr) {
      ptr_ = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(caller) + 63) & ~uintptr_t{63});
      return;
    }
    owned_ = prim_malloc(size);
    ptr_ = owned_;
    failed_ = owned_ == nullptr;
  }
  ~PrimWorkBuffer() {
    if (owned_ != nullptr) prim_free(owned_);
  }
  PrimWorkBuffer(const PrimWorkBuffer&) = delete;
  PrimWorkBuffer& operator=(const PrimWorkBuffer&) = delete;
  // True when a block was needed and could not be had.
  bool failed() const { return failed_; }
  void* get() const { return ptr_; }

 private:
  void* ptr_ = nullptr;
  void* owned_ = nullptr;
  bool failed_ = false;
};

// ---- checked helpers ----

// data[i] *= factor for i < len. A factor equal to 1 leaves the data as they
// are (bit for bit); a factor equal to 0 (either sign) sets every element to
// +0, infinities and NaNs included; any other factor, NaN too, multiplies.
int32_t prim_scale(double factor, double* data, int32_t len);
int32_t prim_scale(float factor, float* data, int32_t len);

// b[i] = a[i] * b[i] over len complex values (the plain product, no
// conjugation). b may be a.
int32_t prim_cmul(const double* a, double* b, int32_t len);
int32_t prim_cmul(const float* a, float* b, int32_t len);

// c[i] = a[i] * b[i] over len complex values; c may be a or b.
int32_t prim_cmul3(const double* a, const double* b, double* c, int32_t len);
int32_t prim_cmul3(const float* a, const float* b, float* c, int32_t len);

// Zero fills of len elements: bytes, 4-byte words, doubles (8 bytes), and
// complex values of T (complex floats 8 bytes, complex doubles 16 bytes).
// Exactly len times the width bytes from p are written.
int32_t prim_zero_bytes(void* p, int32_t len);
int32_t prim_zero_u32(void* p, int32_t len);
int32_t prim_zero_r_d(void* p, int32_t len);
int32_t prim_zero_c(float* p, int32_t len);
int32_t prim_zero_c(double* p, int32_t len);

#if !PELX_FAMILY_AVX512
// Copies len bytes from src to dst; the ranges do not overlap. The AVX-512
// levels have no such helper: their engines copy by other means.
int32_t prim_copy_words(const void* src, void* dst, int32_t len);
#endif

}  // namespace pelx::PELX_LEVEL_NS
