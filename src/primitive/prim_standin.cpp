// Stand-in of the primitive FFT layer (one copy per level): DFT specs of
// single precision for complex, split-complex and real data (the
// double-precision specs are in prim_dft_complex.cpp and prim_dft_real.cpp;
// all share the kind words of prim_spec.h), computed by the
// direct O(n^2) transform of naive_dft.h behind the layer's exact contract.
// The fast engines replace these definitions; every one is tagged
// PELX_STANDIN.
//
// A spec is one block from the level's service allocator. Its record lies at
// the spec pointer rounded up to a multiple of 64 bytes: a 64-byte header
// whose first 32-bit word is the kind and whose second is the length n,
// followed by the n-point root table (n cosines, then n sines) in double.
#include <stdint.h>
#include <string.h>

#include "src/primitive/naive_dft.h"
#include "src/primitive/prim_api.h"
#include "src/primitive/prim_spec.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// Kind words of the DFT specs (the layer's, prim_spec.h).
constexpr int32_t kKindComplexS = PRIM_KIND_DFT_C_S;
constexpr int32_t kKindSplitS = PRIM_KIND_DFT_SPLIT_S;
constexpr int32_t kKindRealS = PRIM_KIND_DFT_R_S;

// Lengths up to this need no work buffer: an in-place execute copies its
// input to the stack.
constexpr int64_t kNoWorkLength = 16;
constexpr int64_t kRecordAlignment = 64;

enum class Storage { Complex, Split, Real };
enum class RealOrder { Ccs, Pack, Perm };

struct alignas(64) SpecRecord {
  int32_t kind;
  int32_t length;
  int32_t scale_fwd;  // 1: forward results are multiplied by `scale`
  int32_t scale_bwd;  // 1: backward results are multiplied by `scale`
  double scale;       // 1/n or 1/sqrt(n) (a single-precision value in single specs)
  int32_t hint;       // stored, not read
  int32_t work_size;  // bytes of work buffer the executes use
};
static_assert(sizeof(SpecRecord) == 64, "the root table starts 64 bytes into the record");

const SpecRecord* record_of(const void* spec) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(spec);
  return reinterpret_cast<const SpecRecord*>((p + (kRecordAlignment - 1)) & ~uintptr_t(kRecordAlignment - 1));
}
SpecRecord* record_of(void* spec) { return const_cast<SpecRecord*>(record_of(static_cast<const void*>(spec))); }

const double* cos_table(const SpecRecord* r) { return reinterpret_cast<const double*>(r + 1); }
const double* sin_table(const SpecRecord* r) { return cos_table(r) + r->length; }

// Values of the largest array an execute of this storage may have to copy
// aside: the input of a complex or split transform, or the CCS spectrum of a
// real backward one.
int64_t copy_values(Storage storage, int64_t n) { return storage == Storage::Real ? n + 2 : 2 * n; }

// The scale factor of a flag: 1/n in the spec's precision, 1/sqrt(n) in
// double rounded to the spec's precision.
template <class T>
double scale_of(int32_t flag, int64_t n) {
  if (flag == POW2_INIT_SCALE_SQRT) return static_cast<T>(1.0 / sqrt(static_cast<double>(n)));
  return T(1) / static_cast<T>(n);
}

template <class T>
int32_t spec_init(void** spec, int32_t n, int32_t flag, int32_t hint, int32_t kind, Storage storage) {
  if (spec == nullptr) return PRIM_NULL_POINTER;
  if (n <= 0) return PRIM_BAD_LENGTH;
  const int64_t length = n;
  int64_t work_size = 0;
  if (length > kNoWorkLength) {
    work_size = copy_values(storage, length) * static_cast<int64_t>(sizeof(T)) + kRecordAlignment;
    if (work_size > INT32_MAX) return PRIM_BAD_LENGTH;  // not representable as a work size
  }
  // Record slack, header, two tables of n doubles: at most about 2^35 bytes.
  const uint64_t bytes = uint64_t(kRecordAlignment) + sizeof(SpecRecord) + 2 * sizeof(double) * uint64_t(length);
  void* block = svc_alloc(bytes, kRecordAlignment);
  if (block == nullptr) return PRIM_NO_MEMORY;
  SpecRecord* r = record_of(block);
  memset(r, 0, sizeof(SpecRecord));
  switch (flag) {
    case POW2_INIT_SCALE_FWD: r->scale_fwd = 1; break;
    case POW2_INIT_SCALE_BWD: r->scale_bwd = 1; break;
    case POW2_INIT_SCALE_SQRT: r->scale_fwd = r->scale_bwd = 1; break;
    case POW2_INIT_SCALE_NONE: break;
    default: svc_free(block); return PRIM_BAD_SCALE_FLAG;
  }
  if (flag != POW2_INIT_SCALE_NONE) r->scale = scale_of<T>(flag, length);
  r->length = n;
  r->hint = hint;
  r->work_size = static_cast<int32_t>(work_size);
  double* cosines = reinterpret_cast<double*>(r + 1);
  naive_dft_fill_roots(length, cosines, cosines + length);
  r->kind = kind;
  *spec = block;
  return PRIM_OK;
}

int32_t spec_get_size(const void* spec, int32_t* size, int32_t kind) {
  if (spec == nullptr || size == nullptr) return PRIM_NULL_POINTER;
  const SpecRecord* r = record_of(spec);
  if (r->kind != kind) return PRIM_WRONG_KIND;
  *size = r->work_size;
  return PRIM_OK;
}

int32_t spec_free(void* spec, int32_t kind) {
  if (spec == nullptr) return PRIM_NULL_POINTER;
  SpecRecord* r = record_of(spec);
  if (r->kind != kind) return PRIM_WRONG_KIND;
  r->kind = 0;
  svc_free(spec);
  return PRIM_OK;
}

// Checks the pointers, then the kind. Null when the checks fail; *status
// holds the answer then.
const SpecRecord* checked_record(const void* spec, int32_t kind, bool pointers_present, int32_t* status) {
  if (spec == nullptr || !pointers_present) {
    *status = PRIM_NULL_POINTER;
    return nullptr;
  }
  const SpecRecord* r = record_of(spec);
  if (r->kind != kind) {
    *status = PRIM_WRONG_KIND;
    return nullptr;
  }
  return r;
}

bool overlap(const void* a, uint64_t a_bytes, const void* b, uint64_t b_bytes) {
  const uintptr_t pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
  return pa < pb + b_bytes && pb < pa + a_bytes;
}

// Room for an input that must be read after the output has been written
// (in place, or overlapping arrays): a stack buffer for short lengths, the
// caller's work buffer, or a scratch block of the executes' work size taken
// here and given back by the destructor.
class InputCopy {
 public:
  InputCopy() = default;
  InputCopy(const InputCopy&) = delete;
  InputCopy& operator=(const InputCopy&) = delete;
  ~InputCopy() {
    if (owned_ != nullptr) svc_scratch_free(owned_);
  }
  // Null when the scratch block cannot be had.
  void* room(const SpecRecord* r, void* work) {
    if (r->length <= kNoWorkLength) return local_;
    if (work != nullptr) return work;
    owned_ = svc_scratch_alloc(static_cast<uint64_t>(r->work_size), kRecordAlignment);
    return owned_;
  }

 private:
  alignas(64) unsigned char local_[2 * kNoWorkLength * sizeof(double)];
  void* owned_ = nullptr;
};
static_assert(2 * kNoWorkLength >= kNoWorkLength + 2, "the stack buffer holds a CCS spectrum too");

template <class T>
int32_t exec_complex(const void* in, void* out, const void* spec, void* work, int32_t kind, bool forward) {
  int32_t status = PRIM_OK;
  const SpecRecord* r = checked_record(spec, kind, in != nullptr && out != nullptr, &status);
  if (r == nullptr) return status;
  const int64_t n = r->length;
  const uint64_t bytes = 2 * sizeof(T) * uint64_t(n);
  const T* src = static_cast<const T*>(in);
  InputCopy copy;
  if (overlap(in, bytes, out, bytes)) {
    void* room = copy.room(r, work);
    if (room == nullptr) return PRIM_NO_MEMORY;
    memcpy(room, in, bytes);
    src = static_cast<const T*>(room);
  }
  const double sign = forward ? -1.0 : 1.0;
  const bool scaled = (forward ? r->scale_fwd : r->scale_bwd) != 0;
  T* dst = static_cast<T*>(out);
  const double factor = scaled ? r->scale : 1.0;
  auto store = [&](int64_t k, double re, double im) {
    dst[2 * k] = static_cast<T>(re * factor);
    dst[2 * k + 1] = static_cast<T>(im * factor);
  };
  for (int64_t k = 0; 2 * k <= n; ++k) {  // outputs k and n-k together
    double re, im, mirror_re, mirror_im;
    naive_dft_bin(n, k, src, src + 1, 2, cos_table(r), sin_table(r), sign, &re, &im, &mirror_re, &mirror_im);
    store(k, re, im);
    if (k != 0 && 2 * k != n) store(n - k, mirror_re, mirror_im);
  }
  return PRIM_OK;
}

template <class T>
int32_t exec_split(const T* in_re, const T* in_im, T* out_re, T* out_im, const void* spec, void* work, int32_t kind,
                   bool forward) {
  int32_t status = PRIM_OK;
  const bool present = in_re != nullptr && in_im != nullptr && out_re != nullptr && out_im != nullptr;
  const SpecRecord* r = checked_record(spec, kind, present, &status);
  if (r == nullptr) return status;
  const int64_t n = r->length;
  const uint64_t bytes = sizeof(T) * uint64_t(n);
  InputCopy copy;
  if (overlap(in_re, bytes, out_re, bytes) || overlap(in_re, bytes, out_im, bytes) ||
      overlap(in_im, bytes, out_re, bytes) || overlap(in_im, bytes, out_im, bytes)) {
    T* room = static_cast<T*>(copy.room(r, work));
    if (room == nullptr) return PRIM_NO_MEMORY;
    memcpy(room, in_re, bytes);
    memcpy(room + n, in_im, bytes);
    in_re = room;
    in_im = room + n;
  }
  const double sign = forward ? -1.0 : 1.0;
  const bool scaled = (forward ? r->scale_fwd : r->scale_bwd) != 0;
  const double factor = scaled ? r->scale : 1.0;
  auto store = [&](int64_t k, double re, double im) {
    out_re[k] = static_cast<T>(re * factor);
    out_im[k] = static_cast<T>(im * factor);
  };
  for (int64_t k = 0; 2 * k <= n; ++k) {  // outputs k and n-k together
    double re, im, mirror_re, mirror_im;
    naive_dft_bin(n, k, in_re, in_im, 1, cos_table(r), sin_table(r), sign, &re, &im, &mirror_re, &mirror_im);
    store(k, re, im);
    if (k != 0 && 2 * k != n) store(n - k, mirror_re, mirror_im);
  }
  return PRIM_OK;
}

// Values of a real spectrum in an order: CCS keeps n/2 + 1 complex values,
// PACK and PERM n reals.
int64_t spectrum_values(RealOrder order, int64_t n) { return order == RealOrder::Ccs ? 2 * (n / 2) + 2 : n; }

// Where the real and imaginary parts of X_k (0 <= k <= n/2) go in an order;
// -1 for a part the order does not store.
void spectrum_slots(RealOrder order, int64_t n, int64_t k, int64_t* re_slot, int64_t* im_slot) {
  const bool nyquist = k > 0 && 2 * k == n;
  if (order == RealOrder::Ccs) {
    *re_slot = 2 * k;
    *im_slot = 2 * k + 1;
  } else if (k == 0) {
    *re_slot = 0;
    *im_slot = -1;
  } else if (nyquist) {
    *re_slot = order == RealOrder::Pack ? n - 1 : 1;
    *im_slot = -1;
  } else if (order == RealOrder::Pack || n % 2 != 0) {  // odd PERM is PACK
    *re_slot = 2 * k - 1;
    *im_slot = 2 * k;
  } else {
    *re_slot = 2 * k;
    *im_slot = 2 * k + 1;
  }
}

template <class T>
int32_t exec_real_fwd(const void* in, void* out, const void* spec, void* work, int32_t kind, RealOrder order) {
  int32_t status = PRIM_OK;
  const SpecRecord* r = checked_record(spec, kind, in != nullptr && out != nullptr, &status);
  if (r == nullptr) return status;
  const int64_t n = r->length;
  const uint64_t in_bytes = sizeof(T) * uint64_t(n);
  const uint64_t out_bytes = sizeof(T) * uint64_t(spectrum_values(order, n));
  const T* src = static_cast<const T*>(in);
  InputCopy copy;
  if (overlap(in, in_bytes, out, out_bytes)) {
    void* room = copy.room(r, work);
    if (room == nullptr) return PRIM_NO_MEMORY;
    memcpy(room, in, in_bytes);
    src = static_cast<const T*>(room);
  }
  const double scale = r->scale_fwd != 0 ? r->scale : 1.0;
  T* dst = static_cast<T*>(out);
  for (int64_t k = 0; k <= n / 2; ++k) {
    double re, im, mirror_re, mirror_im;  // the mirror X_{n-k} is the conjugate: not stored
    naive_dft_bin<T>(n, k, src, nullptr, 1, cos_table(r), sin_table(r), -1.0, &re, &im, &mirror_re, &mirror_im);
    // X_0 and X_{n/2} of real data are real: their imaginary parts are
    // stored (CCS) as exact zeros.
    if (k == 0 || 2 * k == n) im = 0;
    int64_t re_slot, im_slot;
    spectrum_slots(order, n, k, &re_slot, &im_slot);
    dst[re_slot] = static_cast<T>(re * scale);
    if (im_slot >= 0) dst[im_slot] = static_cast<T>(im * scale);
  }
  return PRIM_OK;
}

template <class T>
int32_t exec_real_bwd(const void* in, void* out, const void* spec, void* work, int32_t kind, RealOrder order) {
  int32_t status = PRIM_OK;
  const SpecRecord* r = checked_record(spec, kind, in != nullptr && out != nullptr, &status);
  if (r == nullptr) return status;
  const int64_t n = r->length;
  const int64_t values = spectrum_values(order, n);
  const uint64_t in_bytes = sizeof(T) * uint64_t(values);
  const uint64_t out_bytes = sizeof(T) * uint64_t(n);
  const T* src = static_cast<const T*>(in);
  InputCopy copy;
  if (overlap(in, in_bytes, out, out_bytes)) {
    void* room = copy.room(r, work);
    if (room == nullptr) return PRIM_NO_MEMORY;
    memcpy(room, in, in_bytes);
    src = static_cast<const T*>(room);
  }
  int64_t re_slot, im_slot;
  spectrum_slots(order, n, 1, &re_slot, &im_slot);
  const T* half = src + re_slot;  // X_1 onwards (none for n <= 2: then not read)
  double xh = 0;
  if (n % 2 == 0) {
    spectrum_slots(order, n, n / 2, &re_slot, &im_slot);
    xh = static_cast<double>(src[re_slot]);
  }
  const double x0 = static_cast<double>(src[0]);
  const double scale = r->scale_bwd != 0 ? r->scale : 1.0;
  T* dst = static_cast<T*>(out);
  for (int64_t j = 0; 2 * j <= n; ++j) {  // points j and n-j together
    double point, mirror;
    naive_dft_real_point(n, j, x0, xh, half, cos_table(r), sin_table(r), &point, &mirror);
    dst[j] = static_cast<T>(point * scale);
    if (j != 0 && 2 * j != n) dst[n - j] = static_cast<T>(mirror * scale);
  }
  return PRIM_OK;
}

}  // namespace

// ---- inits ----

int32_t prim_dft_init_c_s(void** spec, int32_t n, int32_t scale_flag, int32_t hint) {  // PELX_STANDIN
  return spec_init<float>(spec, n, scale_flag, hint, kKindComplexS, Storage::Complex);
}
int32_t prim_dft_init_split_s(void** spec, int32_t n, int32_t scale_flag, int32_t hint) {  // PELX_STANDIN
  return spec_init<float>(spec, n, scale_flag, hint, kKindSplitS, Storage::Split);
}
int32_t prim_dft_init_r_s(void** spec, int32_t n, int32_t scale_flag, int32_t hint) {  // PELX_STANDIN
  return spec_init<float>(spec, n, scale_flag, hint, kKindRealS, Storage::Real);
}

// ---- work sizes ----

int32_t prim_dft_get_size_c_s(const void* spec, int32_t* size) {  // PELX_STANDIN
  return spec_get_size(spec, size, kKindComplexS);
}
int32_t prim_dft_get_size_split_s(const void* spec, int32_t* size) {  // PELX_STANDIN
  return spec_get_size(spec, size, kKindSplitS);
}
int32_t prim_dft_get_size_r_s(const void* spec, int32_t* size) {  // PELX_STANDIN
  return spec_get_size(spec, size, kKindRealS);
}

// ---- releases ----

int32_t prim_dft_free_c_s(void* spec) { return spec_free(spec, kKindComplexS); }          // PELX_STANDIN
int32_t prim_dft_free_split_s(void* spec) { return spec_free(spec, kKindSplitS); }        // PELX_STANDIN
int32_t prim_dft_free_r_s(void* spec) { return spec_free(spec, kKindRealS); }             // PELX_STANDIN

// ---- complex executes ----

int32_t prim_dft_exec_c_fwd_s(const void* in, void* out, const void* spec, void* work) {  // PELX_STANDIN
  return exec_complex<float>(in, out, spec, work, kKindComplexS, true);
}
int32_t prim_dft_exec_c_bwd_s(const void* in, void* out, const void* spec, void* work) {  // PELX_STANDIN
  return exec_complex<float>(in, out, spec, work, kKindComplexS, false);
}

// ---- split-complex executes ----

int32_t prim_dft_exec_split_fwd_s(const float* in_re, const float* in_im, float* out_re, float* out_im,
                                  const void* spec, void* work) {  // PELX_STANDIN
  return exec_split<float>(in_re, in_im, out_re, out_im, spec, work, kKindSplitS, true);
}
int32_t prim_dft_exec_split_bwd_s(const float* in_re, const float* in_im, float* out_re, float* out_im,
                                  const void* spec, void* work) {  // PELX_STANDIN
  return exec_split<float>(in_re, in_im, out_re, out_im, spec, work, kKindSplitS, false);
}

// ---- real executes ----

int32_t prim_dft_exec_r_fwd_ccs_s(const void* in, void* out, const void* spec, void* work) {  // PELX_STANDIN
  return exec_real_fwd<float>(in, out, spec, work, kKindRealS, RealOrder::Ccs);
}
int32_t prim_dft_exec_r_fwd_pack_s(const void* in, void* out, const void* spec, void* work) {  // PELX_STANDIN
  return exec_real_fwd<float>(in, out, spec, work, kKindRealS, RealOrder::Pack);
}
int32_t prim_dft_exec_r_fwd_perm_s(const void* in, void* out, const void* spec, void* work) {  // PELX_STANDIN
  return exec_real_fwd<float>(in, out, spec, work, kKindRealS, RealOrder::Perm);
}
int32_t prim_dft_exec_r_bwd_ccs_s(const void* in, void* out, const void* spec, void* work) {  // PELX_STANDIN
  return exec_real_bwd<float>(in, out, spec, work, kKindRealS, RealOrder::Ccs);
}
int32_t prim_dft_exec_r_bwd_perm_s(const void* in, void* out, const void* spec, void* work) {  // PELX_STANDIN
  return exec_real_bwd<float>(in, out, spec, work, kKindRealS, RealOrder::Perm);
}

}  // namespace pelx::PELX_LEVEL_NS
