// The per-level operations of the primitive layer that level-neutral code
// reaches (white-box tests): declared once for every level, so
// pelx::l5::prim_dft_init_c_d is the AVX2 copy of prim_dft_init_c_d. The
// sources that define them include this header too: a definition whose
// return type disagrees fails to compile, and one whose parameters disagree
// leaves the declaration here undefined, so the tests that call it fail to
// build. The spec records are only named here: their layout is each level's
// own (prim_spec.h).
#pragma once

#include <cstdint>

#include "src/level/levels.h"
#include "src/primitive/spec_records.h"

// The DFT front of one precision (T its element type, sfx its suffix).
#define PELX_DECLARE_PRIMITIVE_FRONT(T, sfx)                                                       \
  int32_t prim_dft_init_c_##sfx(void** spec, int32_t n, int32_t scale_flag, int32_t hint);         \
  int32_t prim_dft_init_split_##sfx(void** spec, int32_t n, int32_t scale_flag, int32_t hint);     \
  int32_t prim_dft_init_r_##sfx(void** spec, int32_t n, int32_t scale_flag, int32_t hint);         \
  int32_t prim_dft_get_size_c_##sfx(const void* spec, int32_t* size);                              \
  int32_t prim_dft_get_size_split_##sfx(const void* spec, int32_t* size);                          \
  int32_t prim_dft_get_size_r_##sfx(const void* spec, int32_t* size);                              \
  int32_t prim_dft_free_c_##sfx(void* spec);                                                       \
  int32_t prim_dft_free_split_##sfx(void* spec);                                                   \
  int32_t prim_dft_free_r_##sfx(void* spec);                                                       \
  int32_t prim_dft_exec_c_fwd_##sfx(const void* in, void* out, const void* spec, void* work);      \
  int32_t prim_dft_exec_c_bwd_##sfx(const void* in, void* out, const void* spec, void* work);      \
  int32_t prim_dft_exec_split_fwd_##sfx(const T* in_re, const T* in_im, T* out_re, T* out_im,      \
                                        const void* spec, void* work);                             \
  int32_t prim_dft_exec_split_bwd_##sfx(const T* in_re, const T* in_im, T* out_re, T* out_im,      \
                                        const void* spec, void* work);                             \
  int32_t prim_dft_exec_r_fwd_ccs_##sfx(const void* in, void* out, const void* spec, void* work);  \
  int32_t prim_dft_exec_r_fwd_pack_##sfx(const void* in, void* out, const void* spec, void* work); \
  int32_t prim_dft_exec_r_fwd_perm_##sfx(const void* in, void* out, const void* spec, void* work); \
  int32_t prim_dft_exec_r_bwd_ccs_##sfx(const void* in, void* out, const void* spec, void* work);  \
  int32_t prim_dft_exec_r_bwd_perm_##sfx(const void* in, void* out, const void* spec, void* work);

// The leaves, tables and recombinations of one precision (Spec its DFT
// record).
#define PELX_DECLARE_PRIMITIVE_LEAVES(T, Spec)                                                               \
  T* prim_make_direct_table(int32_t r, const T* roots, int32_t m);                                           \
  void prim_direct_exec_c(const T* in, T* out, int32_t n, int32_t sign, const T* table, void* work);         \
  void prim_direct_exec_split(const T* in_re, const T* in_im, T* out_re, T* out_im, int32_t n, int32_t sign, \
                              const T* table, void* work);                                                   \
  void prim_direct_exec_r_fwd(const T* in, T* out, int32_t n, const T* table, void* work);                   \
  void prim_direct_exec_r_bwd(const T* in, T* out, int32_t n, const T* table, void* work);                   \
  bool prim_dft_factorise(Spec* spec, int32_t n);                                                            \
  T* prim_make_real_twiddles_fwd(int32_t n, const T* roots);                                                 \
  T* prim_make_real_twiddles_bwd(int32_t n, const T* roots);                                                 \
  void prim_real_postprocess(T* data, int32_t h, const T* table);                                            \
  void prim_real_preprocess(const T* src, T* dst, int32_t h, const T* table);                                \
  int32_t prim_bluestein_init(Spec* spec, int32_t n, const T* roots, int32_t m);                             \
  int32_t prim_bluestein_exec_c(const Spec* spec, const T* in, T* out, int32_t n, int32_t sign, void* work); \
  int32_t prim_bluestein_exec_split(const Spec* spec, const T* in_re, const T* in_im, T* out_re, T* out_im,  \
                                    int32_t sign, void* work);                                               \
  int32_t prim_bluestein_exec_r_fwd(const Spec* spec, const T* in, T* out, void* work);                      \
  int32_t prim_bluestein_exec_r_bwd(const Spec* spec, const T* in, T* out, void* work);

#define PELX_DECLARE_PRIMITIVE_LEVEL(code)                                        \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                    \
    PELX_DECLARE_PRIMITIVE_FRONT(double, d)                                       \
    PELX_DECLARE_PRIMITIVE_FRONT(float, s)                                        \
    PELX_DECLARE_PRIMITIVE_LEAVES(double, PrimDftSpec)                            \
    PELX_DECLARE_PRIMITIVE_LEAVES(float, PrimDftSpecS)                            \
    template <class T>                                                            \
    T* prim_make_twiddles(int32_t n);                                             \
    int64_t prim_bluestein_padded_length(int64_t len);                            \
    void* prim_malloc(int64_t size);                                              \
    void prim_free(void* p);                                                      \
    int32_t prim_scale(double factor, double* data, int32_t len);                 \
    int32_t prim_scale(float factor, float* data, int32_t len);                   \
    int32_t prim_cmul(const double* a, double* b, int32_t len);                   \
    int32_t prim_cmul(const float* a, float* b, int32_t len);                     \
    int32_t prim_cmul3(const double* a, const double* b, double* c, int32_t len); \
    int32_t prim_cmul3(const float* a, const float* b, float* c, int32_t len);    \
    int32_t prim_zero_bytes(void* p, int32_t len);                                \
    int32_t prim_zero_u32(void* p, int32_t len);                                  \
    int32_t prim_zero_r_d(void* p, int32_t len);                                  \
    int32_t prim_zero_c(float* p, int32_t len);                                   \
    int32_t prim_zero_c(double* p, int32_t len);                                  \
  }

// The byte copy of the levels below AVX-512.
#define PELX_DECLARE_PRIMITIVE_COPY(code)                             \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                        \
    int32_t prim_copy_words(const void* src, void* dst, int32_t len); \
  }

// The preferred factorisations of the AVX-512 levels.
#define PELX_DECLARE_PRIMITIVE_PICK(code)                         \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                    \
    int32_t prim_dft_pick_factors(PrimDftSpec* spec, int32_t m);  \
    int32_t prim_dft_pick_factors(PrimDftSpecS* spec, int32_t m); \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_PRIMITIVE_LEVEL)
PELX_DECLARE_PRIMITIVE_COPY(0)
PELX_DECLARE_PRIMITIVE_COPY(2)
PELX_DECLARE_PRIMITIVE_COPY(3)
PELX_DECLARE_PRIMITIVE_COPY(4)
PELX_DECLARE_PRIMITIVE_COPY(5)
PELX_DECLARE_PRIMITIVE_PICK(6)
PELX_DECLARE_PRIMITIVE_PICK(7)

#undef PELX_DECLARE_PRIMITIVE_PICK
#undef PELX_DECLARE_PRIMITIVE_COPY
#undef PELX_DECLARE_PRIMITIVE_LEVEL
#undef PELX_DECLARE_PRIMITIVE_LEAVES
#undef PELX_DECLARE_PRIMITIVE_FRONT
