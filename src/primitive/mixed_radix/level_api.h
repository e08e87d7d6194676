// The per-level operations of the mixed-radix engine that level-neutral code
// reaches (white-box tests): declared once for every level, so
// pelx::l5::prim_mr_init is the AVX2 copy of prim_mr_init. The generic-radix
// kernel templates are defined here only (mrx_kernels.h includes this
// header). The plan and driver sources include it too: a definition whose
// return type disagrees fails to compile, and one whose parameters disagree
// leaves the declaration here undefined, so the tests that call it fail to
// build. The spec records are only named here: their layout is each level's
// own (prim_spec.h).
#pragma once

#include <cstdint>

#include "src/level/levels.h"
#include "src/primitive/spec_records.h"

// The plan and drivers of one precision (Spec its DFT record).
#define PELX_DECLARE_MIXED_RADIX_PREC(T, Spec)                                                        \
  int32_t prim_mr_init(Spec* spec, int32_t n, const T* roots, int32_t m);                             \
  void prim_mr_exec_c_fwd(const Spec* spec, const T* in, T* out, void* work);                         \
  void prim_mr_exec_c_bwd(const Spec* spec, const T* in, T* out, void* work);                         \
  void prim_mr_exec_split_fwd(const Spec* spec, const T* in_re, const T* in_im, T* out_re, T* out_im, \
                              void* work);                                                            \
  void prim_mr_exec_split_bwd(const Spec* spec, const T* in_re, const T* in_im, T* out_re, T* out_im, \
                              void* work);

// The dedicated first passes and twiddle passes of radix R and the
// generic-radix kernels (radix r, its MrxTrigTable from the plan), both
// precisions under one name.
#define PELX_DECLARE_MIXED_RADIX_LEVEL(code)                                                                 \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                               \
    PELX_DECLARE_MIXED_RADIX_PREC(double, PrimDftSpec)                                                       \
    PELX_DECLARE_MIXED_RADIX_PREC(float, PrimDftSpecS)                                                       \
    /* QuadSplitBlock order to interleaved order in place, n values (a positive                              \
       multiple of 4); defined at the 128/256-bit levels only. */                                            \
    void mrx_interleave_quads_s(float* data, int32_t n);                                                     \
    template <class T, int R>                                                                                \
    struct MrxFirstPass {                                                                                    \
      static void fwd(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups, const int32_t* perm); \
      static void bwd(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups, const int32_t* perm); \
    };                                                                                                       \
    template <class T, int R>                                                                                \
    struct MrxSplitFirstPass {                                                                               \
      static void fwd(const T* re_in, const T* im_in, int32_t stride, T* out, int32_t l, int32_t ngroups,    \
                      const int32_t* perm);                                                                  \
      static void bwd(const T* re_in, const T* im_in, int32_t stride, T* out, int32_t l, int32_t ngroups,    \
                      const int32_t* perm);                                                                  \
    };                                                                                                       \
    template <class T, int R>                                                                                \
    struct MrxTwiddlePass {                                                                                  \
      static void fwd(const T* in, T* out, int32_t m, int32_t count, const T* twiddles);                     \
      static void bwd(const T* in, T* out, int32_t m, int32_t count, const T* twiddles);                     \
    };                                                                                                       \
    template <class T>                                                                                       \
    struct MrxGenericFirstPass {                                                                             \
      static void fwd(const T* in, int32_t stride, T* out, int32_t r, int32_t l, const void* trig,           \
                      T* scratch);                                                                           \
      static void bwd(const T* in, int32_t stride, T* out, int32_t r, int32_t l, const void* trig,           \
                      T* scratch);                                                                           \
    };                                                                                                       \
    template <class T>                                                                                       \
    struct MrxGenericTwiddlePass {                                                                           \
      static void fwd(const T* in, T* out, int32_t r, int32_t m, const void* trig, const T* twiddles,        \
                      T* scratch);                                                                           \
      static void bwd(const T* in, T* out, int32_t r, int32_t m, const void* trig, const T* twiddles,        \
                      T* scratch);                                                                           \
    };                                                                                                       \
    template <class T>                                                                                       \
    struct MrxGenericSplitFirstPass {                                                                        \
      static void fwd(const T* re_in, const T* im_in, int32_t stride, T* out, int32_t r, int32_t l,          \
                      const void* trig, T* scratch);                                                         \
      static void bwd(const T* re_in, const T* im_in, int32_t stride, T* out, int32_t r, int32_t l,          \
                      const void* trig, T* scratch);                                                         \
    };                                                                                                       \
    template <class T, int R>                                                                                \
    struct MrxSplitLastPass {                                                                                \
      static void fwd(const T* in, T* re_out, T* im_out, int32_t m, const T* twiddles);                      \
      static void bwd(const T* in, T* re_out, T* im_out, int32_t m, const T* twiddles);                      \
    };                                                                                                       \
    template <class T>                                                                                       \
    struct MrxGenericSplitLastPass {                                                                         \
      static void fwd(const T* in, T* re_out, T* im_out, int32_t r, int32_t m, const void* trig,             \
                      const T* twiddles, T* scratch);                                                        \
      static void bwd(const T* in, T* re_out, T* im_out, int32_t r, int32_t m, const void* trig,             \
                      const T* twiddles, T* scratch);                                                        \
    };                                                                                                       \
  }

PELX_FOR_EACH_LEVEL(PELX_DECLARE_MIXED_RADIX_LEVEL)

#undef PELX_DECLARE_MIXED_RADIX_LEVEL
#undef PELX_DECLARE_MIXED_RADIX_PREC
