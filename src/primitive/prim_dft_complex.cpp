// The front of the primitive FFT layer for complex and split-complex data in
// both precisions (one copy per level; written once as templates on the
// element type T, with the per-precision services and bounds in PrimFront):
// the spec initialisation that chooses the method once (codelets up to 16
// points, a nested power-of-two spec, a mixed-radix plan, the direct DFT of
// short unfactorable lengths, Bluestein's method), the size queries, the
// executes and the release.
#include "src/primitive/prim_dft_complex.h"

#include <math.h>
#include <stdint.h>

#include "src/primitive/bluestein.h"
#include "src/primitive/level_api.h"
#include "src/primitive/mixed_radix/mrx_drivers.h"
#include "src/primitive/mixed_radix/mrx_plan.h"
#include "src/primitive/pow2/pow2_spec.h"
#include "src/primitive/prim_api.h"
#include "src/primitive/prim_direct.h"
#include "src/primitive/prim_front.h"
#include "src/primitive/prim_spec.h"
#include "src/primitive/prim_tables.h"
#include "src/primitive/prim_vector.h"
#include "src/primitive/real/level_api.h"
#include "src/service/route_text.h"
#include "src/service/service_context.h"
#include "src/service/stdio.h"

namespace pelx::PELX_LEVEL_NS {

// ---- release ----

namespace {

template <class T>
void release(PrimDftSpecT<T>* spec) {
  using F = PrimFront<T>;
  if (spec == nullptr) return;
  prim_free(spec->direct_table);
  prim_free(spec->real_fwd_twiddles);
  prim_free(spec->real_bwd_twiddles);
  prim_free(spec->chirp);
  prim_free(spec->chirp_filter);
  prim_free(spec->perm);
  typename F::Spec* nested = spec->bluestein_spec;
  if (nested != nullptr && nested->kind == F::kKindC) {
    if (nested->pow2_spec != nullptr) prim_p2_free_c(nested->pow2_spec);
    release<T>(nested);
  }
  if (spec->mr_flag != 0) {
    void* last = nullptr;
    for (int32_t i = 0; i <= spec->deepest_stage + 1 && i < kPrimMaxStages; ++i) {
      prim_free(spec->stages[i].twiddles);
      void* table = spec->stages[i].trig_table;
      if (table != nullptr && table != last) {
        prim_free(table);
        last = table;
      }
    }
  }
  spec->kind = 0;
  prim_free(spec);
}

}  // namespace

void prim_dft_release(PrimDftSpec* spec) { release<double>(spec); }
void prim_dft_release(PrimDftSpecS* spec) { release<float>(spec); }

namespace {

enum class Storage { Complex, Split };

template <class T>
int32_t kind_of(Storage storage) {
  return storage == Storage::Complex ? PrimFront<T>::kKindC : PrimFront<T>::kKindSplit;
}

template <class T>
void free_spec(typename PrimFront<T>::Spec* spec, Storage storage) {
  if (spec->pow2_spec != nullptr) {
    if (storage == Storage::Complex) {
      prim_p2_free_c(spec->pow2_spec);
    } else {
      prim_p2_free_split(spec->pow2_spec);
    }
  }
  prim_dft_release(spec);
}

// Factorisation into the stage records. At the 128/256-bit levels a leading
// 2 absorbs the first 3 (radix 6), trial divisors run to 89 and the cofactor
// may reach 90 (odd n) or 150 (even n); at the AVX-512 levels there is no
// merge and both limits are 75. False when n is unfactorable.
//
// Single precision at the 128/256-bit levels: trial divisors run to 49, the
// cofactor may reach 150 when n is divisible by 4 and 50 otherwise, and the
// 2 absorbs a 3 only while stage 1 holds no 4 (n twice an odd number).
template <class T, class Spec>
bool factorise(Spec* spec, int32_t n) {
  constexpr bool single = __is_same(T, float);
  auto* st = spec->stages;
  constexpr bool merge = !kPrimWideLevel;
  constexpr int32_t divisor_limit = kPrimWideLevel ? 75 : single ? 50 : 90;
  auto fuse = [st]() { return merge && st[0].radix == 2 && !(single && st[1].radix == 4); };
  int32_t c = n, j = 0;
  while (c % 4 == 0) {
    st[j++].radix = 4;
    c /= 4;
  }
  if (c % 2 == 0) {  // one radix 2 first, followed by the fours
    st[j].radix = 4;
    st[0].radix = 2;
    ++j;
    c /= 2;
  }
  if (c >= 9) {
    for (int32_t k = 3; k * k <= c;) {
      if (c % k == 0) {
        st[j++].radix = k;
        c /= k;
        if (k == 3 && fuse()) {
          st[0].radix = 6;
          --j;
        }
      } else {
        k += 2;
        if (k > divisor_limit) return false;
      }
    }
  }
  const int32_t cofactor_limit = kPrimWideLevel ? 75
                                 : single       ? (n % 4 == 0 ? 150 : 50)
                                                : (n % 2 == 1 ? 90 : 150);
  if (j == 0 || c > cofactor_limit) return false;
  st[j].radix = c;
  spec->deepest_stage = j - 1;
  if (c == 3 && fuse()) {
    st[0].radix = 6;
    st[j].radix = 0;
    spec->deepest_stage = j - 2;
  }
  return true;
}

template <class T>
int32_t init_spec(void** out, int32_t n, int32_t flag, int32_t hint, Storage storage) {
  using F = PrimFront<T>;
  using Spec = typename F::Spec;
  if (out == nullptr) return PRIM_STATUS_NULL;
  if (n <= 0) return PRIM_STATUS_BAD_LENGTH;
  Spec* spec = static_cast<Spec*>(prim_malloc(sizeof(Spec)));
  if (spec == nullptr) return PRIM_STATUS_NO_MEMORY;
  prim_zero_bytes(spec, static_cast<int32_t>(sizeof(Spec)));
  spec->kind = kind_of<T>(storage);
  spec->length = n;
  spec->hint = hint;

  if (!prim_front_set_scale(spec, flag, n)) {
    free_spec<T>(spec, storage);
    return PRIM_STATUS_BAD_FLAG;
  }
  int32_t status = PRIM_STATUS_OK;

  if (n <= 16) {  // codelets
    spec->work_size = 0;
    *out = spec;
    return PRIM_STATUS_OK;
  }

  if ((n & (n - 1)) == 0) {  // power of two
    spec->pow2_flag = 1;
    const int32_t order = __builtin_ctz(static_cast<uint32_t>(n));
    if (storage == Storage::Complex) {
      status = prim_p2_init_c(&spec->pow2_spec, order, flag, hint);
      if (status == PRIM_STATUS_OK) status = prim_p2_get_size_c(spec->pow2_spec, &spec->work_size);
    } else {
      status = prim_p2_init_split(&spec->pow2_spec, order, flag, hint);
      if (status == PRIM_STATUS_OK) status = prim_p2_get_size_split(spec->pow2_spec, &spec->work_size);
    }
    if (status != PRIM_STATUS_OK) {
      free_spec<T>(spec, storage);
      return status;
    }
    *out = spec;
    return PRIM_STATUS_OK;
  }

  if (n >= F::kLengthBound) {
    free_spec<T>(spec, storage);
    return PRIM_STATUS_BAD_LENGTH;
  }
  T* roots = prim_make_twiddles<T>(n);
  if (roots == nullptr) {
    free_spec<T>(spec, storage);
    return PRIM_STATUS_NO_MEMORY;
  }

  bool planned = false;
#if PELX_FAMILY_AVX512
  planned = prim_dft_pick_factors(spec, n) != 0;
#endif
  if (!planned) planned = prim_dft_factorise(spec, n);

  if (planned) {
    spec->mr_flag = 1;
    status = prim_mr_init(spec, n, roots, n);
  } else if (n <= F::kDirectMaxComplex) {
    spec->direct_table = prim_make_direct_table(n, roots, n);
    if (spec->direct_table == nullptr) {
      status = PRIM_STATUS_NO_MEMORY;
    } else {
      // One copy of the n complex values, plus the alignment slack.
      spec->work_size = static_cast<int32_t>(2 * static_cast<int64_t>(sizeof(T)) * n + 64);
    }
  } else if (n < F::kBluesteinBound) {
    status = prim_bluestein_init(spec, n, roots, n);
  } else {
    status = PRIM_STATUS_BAD_LENGTH;
  }
  prim_free(roots);
  if (status != PRIM_STATUS_OK) {
    free_spec<T>(spec, storage);
    return status;
  }
  *out = spec;
  return PRIM_STATUS_OK;
}

template <class T>
int32_t get_size(const void* spec, int32_t* size, int32_t kind) {
  if (spec == nullptr || size == nullptr) return PRIM_STATUS_NULL;
  const auto* s = static_cast<const typename PrimFront<T>::Spec*>(spec);
  if (s->kind != kind) return PRIM_STATUS_WRONG_KIND;
  *size = s->work_size;
  return PRIM_STATUS_OK;
}

template <class T>
int32_t free_checked(void* spec, Storage storage) {
  if (spec == nullptr) return PRIM_STATUS_NULL;
  auto* s = static_cast<typename PrimFront<T>::Spec*>(spec);
  if (s->kind != kind_of<T>(storage)) return PRIM_STATUS_WRONG_KIND;
  free_spec<T>(s, storage);
  return PRIM_STATUS_OK;
}

// The executes of a mixed-radix plan, a direct table or Bluestein's method,
// in a work buffer of the spec's size, then the spec's scale. Kept out of
// line so that the front below stays a few checks and a jump.
template <class T>
[[gnu::noinline]] int32_t exec_complex_general(const T* x, T* y, const typename PrimFront<T>::Spec* s,
                                               void* work, bool forward) {
  const int32_t n = s->length;
  const bool scaled = (forward ? s->scale_fwd : s->scale_bwd) != 0;
  const int32_t direction = forward ? 1 : -1;
  PrimWorkBuffer buffer(s->work_size, work);
  if (buffer.failed()) return PRIM_STATUS_NO_MEMORY;
  void* w = buffer.get();

  int32_t status = PRIM_STATUS_OK;
  if (s->mr_flag != 0) {
    if (forward) {
      prim_mr_exec_c_fwd(s, x, y, w);
    } else {
      prim_mr_exec_c_bwd(s, x, y, w);
    }
  } else if (s->direct_table != nullptr) {
    prim_direct_exec_c(x, y, n, direction, static_cast<const T*>(s->direct_table), w);
  } else {
    status = prim_bluestein_exec_c(s, x, y, n, direction, w);
  }
  if (status == PRIM_STATUS_OK && scaled) prim_scale(s->scale, y, 2 * n);
  return status;
}

template <class T>
int32_t exec_complex(const void* in, void* out, const void* spec, void* work, bool forward) {
  using F = PrimFront<T>;
  if (spec == nullptr) return PRIM_STATUS_NULL;
  const auto* s = static_cast<const typename F::Spec*>(spec);
  if (s->kind != F::kKindC) return PRIM_STATUS_WRONG_KIND;
  if (in == nullptr || out == nullptr) return PRIM_STATUS_NULL;
  const T* x = static_cast<const T*>(in);
  T* y = static_cast<T*>(out);
  const int32_t n = s->length;

  if (n <= 16) {
    const auto& cdl = F::codelets();
    const bool scaled = (forward ? s->scale_fwd : s->scale_bwd) != 0;
    if (scaled) {
      (forward ? cdl.c_fwd_scaled : cdl.c_bwd_scaled)[n](x, y, s->scale);
    } else {
      (forward ? cdl.c_fwd : cdl.c_bwd)[n](x, y);
    }
    return PRIM_STATUS_OK;
  }

  // The method is the one the init built: the table or plan the spec holds.
  // A power-of-two spec has the work size of its nested spec, whose execute
  // aligns the caller's buffer or takes its own: the call goes there as is.
  if (s->pow2_flag != 0) {
    return forward ? prim_p2_exec_c_fwd(x, y, s->pow2_spec, work)
                   : prim_p2_exec_c_bwd(x, y, s->pow2_spec, work);
  }
  return exec_complex_general<T>(x, y, s, work, forward);
}

template <class T>
int32_t exec_split(const T* in_re, const T* in_im, T* out_re, T* out_im, const void* spec, void* work,
                   bool forward) {
  using F = PrimFront<T>;
  if (spec == nullptr) return PRIM_STATUS_NULL;
  const auto* s = static_cast<const typename F::Spec*>(spec);
  if (s->kind != F::kKindSplit) return PRIM_STATUS_WRONG_KIND;
  if (in_re == nullptr || in_im == nullptr || out_re == nullptr || out_im == nullptr) return PRIM_STATUS_NULL;
  const int32_t n = s->length;
  const bool scaled = (forward ? s->scale_fwd : s->scale_bwd) != 0;
  const int32_t direction = forward ? 1 : -1;

  if (n <= 16) {
    const auto& cdl = F::codelets();
    if (scaled) {
      (forward ? cdl.split_fwd_scaled : cdl.split_bwd_scaled)[n](in_re, in_im, out_re, out_im, s->scale);
    } else {
      (forward ? cdl.split_fwd : cdl.split_bwd)[n](in_re, in_im, out_re, out_im);
    }
    return PRIM_STATUS_OK;
  }

  if (s->pow2_flag != 0) {  // the nested spec's execute handles the work buffer
    return forward ? prim_p2_exec_split_fwd(in_re, in_im, out_re, out_im, s->pow2_spec, work)
                   : prim_p2_exec_split_bwd(in_re, in_im, out_re, out_im, s->pow2_spec, work);
  }
  PrimWorkBuffer buffer(s->work_size, work);
  if (buffer.failed()) return PRIM_STATUS_NO_MEMORY;
  void* w = buffer.get();

  int32_t status = PRIM_STATUS_OK;
  if (s->mr_flag != 0) {
    if (forward) {
      prim_mr_exec_split_fwd(s, in_re, in_im, out_re, out_im, w);
    } else {
      prim_mr_exec_split_bwd(s, in_re, in_im, out_re, out_im, w);
    }
  } else if (s->direct_table != nullptr) {
    prim_direct_exec_split(in_re, in_im, out_re, out_im, n, direction, static_cast<const T*>(s->direct_table),
                           w);
  } else {
    status = prim_bluestein_exec_split(s, in_re, in_im, out_re, out_im, direction, w);
  }
  if (status == PRIM_STATUS_OK && scaled) {
    prim_scale(s->scale, out_re, n);
    prim_scale(s->scale, out_im, n);
  }
  return status;
}

}  // namespace

bool prim_dft_factorise(PrimDftSpec* spec, int32_t n) { return factorise<double>(spec, n); }
bool prim_dft_factorise(PrimDftSpecS* spec, int32_t n) { return factorise<float>(spec, n); }

#if PELX_FAMILY_AVX512
// The preferred factorisations of the AVX-512 levels, radices in stage order.
namespace {
struct PreferredRow {
  int32_t length;
  int32_t radices[4];  // 0 after the last
};
constexpr PreferredRow kPreferred[] = {
    {24, {3, 8}},          {27, {3, 9}},        {28, {4, 7}},         {30, {5, 6}},
    {36, {6, 6}},          {40, {5, 8}},        {42, {7, 6}},         {48, {6, 8}},
    {50, {10, 5}},         {54, {9, 6}},        {56, {7, 8}},         {60, {10, 6}},
    {63, {7, 9}},          {66, {6, 11}},       {70, {10, 7}},        {72, {9, 8}},
    {80, {5, 16}},         {84, {14, 6}},       {88, {11, 8}},        {90, {10, 9}},
    {96, {6, 16}},         {98, {7, 14}},       {100, {4, 5, 5}},     {105, {15, 7}},
    {108, {9, 12}},        {112, {7, 16}},      {120, {15, 8}},       {126, {14, 9}},
    {138, {6, 23}},        {140, {10, 14}},     {144, {9, 16}},       {160, {10, 16}},
    {162, {6, 3, 9}},      {168, {14, 12}},     {174, {6, 29}},       {176, {11, 16}},
    {180, {15, 12}},       {192, {12, 16}},     {208, {13, 16}},      {210, {15, 14}},
    {216, {3, 9, 8}},      {224, {14, 16}},     {240, {15, 16}},      {250, {10, 5, 5}},
    {252, {4, 9, 7}},      {255, {15, 17}},     {288, {3, 6, 16}},    {320, {4, 5, 16}},
    {336, {7, 3, 16}},     {360, {5, 9, 8}},    {384, {6, 8, 8}},     {400, {5, 5, 16}},
    {432, {6, 9, 8}},      {440, {11, 5, 8}},   {448, {7, 8, 8}},     {456, {3, 8, 19}},
    {480, {6, 5, 16}},     {500, {5, 5, 4, 5}}, {504, {7, 9, 8}},     {640, {8, 5, 16}},
    {656, {16, 41}},       {720, {15, 3, 16}},  {864, {6, 9, 16}},    {960, {15, 8, 8}},
    {1000, {5, 5, 5, 8}},  {1248, {12, 13, 8}}, {1280, {16, 5, 16}},  {1458, {2, 9, 9, 9}},
    {1728, {12, 9, 16}},   {1920, {8, 15, 16}}, {1960, {5, 7, 7, 8}}, {2916, {6, 6, 9, 9}},
    {4116, {7, 7, 12, 7}},
};
static_assert(sizeof(kPreferred) / sizeof(kPreferred[0]) == 73, "73 preferred factorisations");

// Single precision prefers other orders for five of the lengths.
constexpr PreferredRow kPreferredSingleOnly[] = {
    {144, {6, 3, 8}}, {250, {5, 10, 5}}, {288, {6, 3, 16}}, {320, {5, 4, 16}}, {480, {6, 10, 8}},
};

template <class Spec>
int32_t pick_factors(Spec* spec, int32_t m, bool single) {
  const int32_t kind = spec->kind;
  if (kind == PRIM_KIND_DFT_SPLIT_D || kind == PRIM_KIND_DFT_SPLIT_S) return 0;
  if ((kind == PRIM_KIND_DFT_R_D || kind == PRIM_KIND_DFT_R_S) && m % 2 != 0) return 0;
  const PreferredRow* found = nullptr;
  for (const PreferredRow& row : kPreferred) {
    if (row.length == m) found = &row;
  }
  if (single) {
    for (const PreferredRow& row : kPreferredSingleOnly) {
      if (row.length == m) found = &row;
    }
  }
  if (found == nullptr) return 0;
  int32_t count = 0;
  while (count < 4 && found->radices[count] != 0) {
    spec->stages[count].radix = found->radices[count];
    ++count;
  }
  spec->deepest_stage = count - 2;
  return 1;
}
}  // namespace

int32_t prim_dft_pick_factors(PrimDftSpec* spec, int32_t m) { return pick_factors(spec, m, false); }
int32_t prim_dft_pick_factors(PrimDftSpecS* spec, int32_t m) { return pick_factors(spec, m, true); }
#endif

// ---- entry points ----

int32_t prim_dft_init_c_d(void** spec, int32_t n, int32_t scale_flag, int32_t hint) {
  return init_spec<double>(spec, n, scale_flag, hint, Storage::Complex);
}
int32_t prim_dft_init_split_d(void** spec, int32_t n, int32_t scale_flag, int32_t hint) {
  return init_spec<double>(spec, n, scale_flag, hint, Storage::Split);
}
int32_t prim_dft_get_size_c_d(const void* spec, int32_t* size) {
  return get_size<double>(spec, size, PRIM_KIND_DFT_C_D);
}
int32_t prim_dft_get_size_split_d(const void* spec, int32_t* size) {
  return get_size<double>(spec, size, PRIM_KIND_DFT_SPLIT_D);
}
int32_t prim_dft_free_c_d(void* spec) { return free_checked<double>(spec, Storage::Complex); }
int32_t prim_dft_free_split_d(void* spec) { return free_checked<double>(spec, Storage::Split); }

int32_t prim_dft_exec_c_fwd_d(const void* in, void* out, const void* spec, void* work) {
  return exec_complex<double>(in, out, spec, work, true);
}
int32_t prim_dft_exec_c_bwd_d(const void* in, void* out, const void* spec, void* work) {
  return exec_complex<double>(in, out, spec, work, false);
}
int32_t prim_dft_exec_split_fwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im,
                                  const void* spec, void* work) {
  return exec_split<double>(in_re, in_im, out_re, out_im, spec, work, true);
}
int32_t prim_dft_exec_split_bwd_d(const double* in_re, const double* in_im, double* out_re, double* out_im,
                                  const void* spec, void* work) {
  return exec_split<double>(in_re, in_im, out_re, out_im, spec, work, false);
}

int32_t prim_dft_init_c_s(void** spec, int32_t n, int32_t scale_flag, int32_t hint) {
  return init_spec<float>(spec, n, scale_flag, hint, Storage::Complex);
}
int32_t prim_dft_init_split_s(void** spec, int32_t n, int32_t scale_flag, int32_t hint) {
  return init_spec<float>(spec, n, scale_flag, hint, Storage::Split);
}
int32_t prim_dft_get_size_c_s(const void* spec, int32_t* size) {
  return get_size<float>(spec, size, PRIM_KIND_DFT_C_S);
}
int32_t prim_dft_get_size_split_s(const void* spec, int32_t* size) {
  return get_size<float>(spec, size, PRIM_KIND_DFT_SPLIT_S);
}
int32_t prim_dft_free_c_s(void* spec) { return free_checked<float>(spec, Storage::Complex); }
int32_t prim_dft_free_split_s(void* spec) { return free_checked<float>(spec, Storage::Split); }

int32_t prim_dft_exec_c_fwd_s(const void* in, void* out, const void* spec, void* work) {
  return exec_complex<float>(in, out, spec, work, true);
}
int32_t prim_dft_exec_c_bwd_s(const void* in, void* out, const void* spec, void* work) {
  return exec_complex<float>(in, out, spec, work, false);
}
int32_t prim_dft_exec_split_fwd_s(const float* in_re, const float* in_im, float* out_re, float* out_im,
                                  const void* spec, void* work) {
  return exec_split<float>(in_re, in_im, out_re, out_im, spec, work, true);
}
int32_t prim_dft_exec_split_bwd_s(const float* in_re, const float* in_im, float* out_re, float* out_im,
                                  const void* spec, void* work) {
  return exec_split<float>(in_re, in_im, out_re, out_im, spec, work, false);
}

// ---- route description ----

namespace {

// The factor list the initialisation chose for n before the plan reorders
// it (the plan keeps only the run order), chosen again on a record of its
// own: the same calls, nothing allocated, nothing kept at commit.
template <class Spec>
void describe_factors(const Spec* s, int32_t n, RouteText* text) {
  Spec probe;
  prim_zero_bytes(&probe, static_cast<int32_t>(sizeof probe));
  probe.kind = s->kind;
  bool picked = false;
#if PELX_FAMILY_AVX512
  picked = prim_dft_pick_factors(&probe, n) != 0;
#endif
  if (!picked && !prim_dft_factorise(&probe, n)) return;
  char list[96] = {};
  int32_t used = 0;
  for (int32_t i = 0; i <= probe.deepest_stage + 1 && i < kPrimMaxStages; ++i) {
    const int32_t written = svc_snprintf(list + used, static_cast<int32_t>(sizeof list) - used,
                                         i == 0 ? "%d" : ", %d", probe.stages[i].radix);
    if (written < 0) break;
    used += written;
  }
  text->line("factors [%s] (%s)", list, picked ? "prim_dft_pick_factors" : "prim_dft_factorise");
}

// The method of a length that is neither a codelet's nor a power of two:
// the plan (the complex one, or the real engine's for an odd real length),
// the direct DFT or Bluestein's method.
template <class Spec>
void describe_method(const Spec* s, int32_t len, bool real_odd, RouteText* text) {
  const char p = sizeof(s->scale) == 8 ? 'd' : 's';
  if (len <= 16) {
    text->line("codelet: slot %d of prim_codelets_%c.%s", len, p,
               s->kind == PRIM_KIND_DFT_SPLIT_D || s->kind == PRIM_KIND_DFT_SPLIT_S ? "split_fwd" : "c_fwd");
  } else if (s->mr_flag != 0) {
    describe_factors(s, len, text);
    if (real_odd) {
      mrx_real_describe(s, text);
    } else {
      prim_mr_describe(s, text);
    }
  } else if (s->direct_table != nullptr) {
    prim_direct_describe(len, real_odd, text);
  } else {
    prim_bluestein_describe(s, len, real_odd, text);
  }
}

template <class T>
void describe(const typename PrimFront<T>::Spec* s, RouteText* text) {
  text->line("%s DFT spec (kind %d): %d points", s->kind == PrimFront<T>::kKindSplit ? "split" : "complex",
             s->kind, s->length);
  text->enter();
  if (s->length > 16 && s->pow2_flag != 0) {
    prim_p2_describe(s->pow2_spec, text);
  } else {
    describe_method(s, s->length, false, text);
  }
  text->leave();
}

}  // namespace

void prim_dft_describe_method(const PrimDftSpec* spec, int32_t len, bool real_odd, RouteText* text) {
  describe_method(spec, len, real_odd, text);
}
void prim_dft_describe_method(const PrimDftSpecS* spec, int32_t len, bool real_odd, RouteText* text) {
  describe_method(spec, len, real_odd, text);
}

void prim_dft_describe(const void* spec, RouteText* text) {
  if (spec == nullptr) {
    text->line("no spec");
    return;
  }
  const int32_t kind = static_cast<const int32_t*>(spec)[0];
  if (kind == PRIM_KIND_DFT_C_D || kind == PRIM_KIND_DFT_SPLIT_D) {
    describe<double>(static_cast<const PrimDftSpec*>(spec), text);
  } else if (kind == PRIM_KIND_DFT_C_S || kind == PRIM_KIND_DFT_SPLIT_S) {
    describe<float>(static_cast<const PrimDftSpecS*>(spec), text);
  } else if (kind == PRIM_KIND_DFT_R_D) {
    prim_dft_describe_real(static_cast<const PrimDftSpec*>(spec), text);
  } else if (kind == PRIM_KIND_DFT_R_S) {
    prim_dft_describe_real(static_cast<const PrimDftSpecS*>(spec), text);
  } else {
    text->line("spec of kind %d", kind);
  }
}

}  // namespace pelx::PELX_LEVEL_NS
