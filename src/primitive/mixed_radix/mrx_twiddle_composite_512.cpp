// The twiddle passes of the composite radices 9, 10, 12, 14, 15 and 16 at
// the AVX-512 levels, forward and backward, in both precisions: the 512-bit
// frame (mrx_twiddle_frame_512.h) around one butterfly per radix. Radices 9,
// 12 and 16 share the butterflies of the AVX-512 first passes
// (mrx_butterflies.h); 10, 14 and 15 are in mrx_butterflies_composite.h.
#include <stdint.h>

#include "src/primitive/mixed_radix/mrx_butterflies.h"
#include "src/primitive/mixed_radix/mrx_butterflies_composite.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"
#include "src/primitive/mixed_radix/mrx_twiddle_frame_512.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// The AVX-512 first-pass butterfly of radix R in the frame's form.
template <int R, bool Bwd>
struct FirstPassButterfly {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    MrxButterfly<R, MrxForm::Avx512, MrxVariant::Plain, Bwd>::template run<T, Z>(a, y);
  }
};

// Radix 16: the tangent form. The many-core level's single-precision pass
// is a 4 x 4 decomposition with internal twiddles, carried as pairs (U, V)
// for U - i V with real coefficients: its row sums and differences are the
// tangent form's s and d, its rows 1 and 3 the fused steps with tan(pi/8),
// its sqrt(2)/2 and cos(pi/8) steps those of the tangent form, column 1
// giving the odd outputs and column 2 outputs 2, 6, 10, 14. It rounds
// exactly as the tangent form, so this one template serves it.
template <bool Bwd>
struct Tangent16 {
  template <class T, class Z>
  static void run(const Z* a, Z* y) {
    MrxButterfly<16, MrxForm::Avx512, MrxVariant::Plain, Bwd>::template tangent<T, Z>(a, y);
  }
};

template <int R, class T, bool Bwd>
struct Composite;
template <class T, bool Bwd>
struct Composite<9, T, Bwd> : FirstPassButterfly<9, Bwd> {};
template <class T, bool Bwd>
struct Composite<10, T, Bwd> : MrxTwiddleButterfly10<Bwd> {};
template <class T, bool Bwd>
struct Composite<12, T, Bwd> : FirstPassButterfly<12, Bwd> {};
template <class T, bool Bwd>
struct Composite<14, T, Bwd> : MrxTwiddleButterfly14<Bwd> {};
template <class T, bool Bwd>
struct Composite<15, T, Bwd> : MrxTwiddleButterfly15<Bwd> {};
template <class T, bool Bwd>
struct Composite<16, T, Bwd> : Tangent16<Bwd> {};

}  // namespace

#define PELX_MRX_TWIDDLE_PASS(T, R)                                                                  \
  template <>                                                                                        \
  void MrxTwiddlePass<T, R>::fwd(const T* in, T* out, int32_t m, int32_t count, const T* twiddles) { \
    mrx_twiddle_pass_512<R, Composite<R, T, false>, false>(in, out, m, count, twiddles);             \
  }                                                                                                  \
  template <>                                                                                        \
  void MrxTwiddlePass<T, R>::bwd(const T* in, T* out, int32_t m, int32_t count, const T* twiddles) { \
    mrx_twiddle_pass_512<R, Composite<R, T, true>, true>(in, out, m, count, twiddles);               \
  }

PELX_MRX_TWIDDLE_PASS(double, 9)
PELX_MRX_TWIDDLE_PASS(float, 9)
PELX_MRX_TWIDDLE_PASS(double, 10)
PELX_MRX_TWIDDLE_PASS(float, 10)
PELX_MRX_TWIDDLE_PASS(double, 12)
PELX_MRX_TWIDDLE_PASS(float, 12)
PELX_MRX_TWIDDLE_PASS(double, 14)
PELX_MRX_TWIDDLE_PASS(float, 14)
PELX_MRX_TWIDDLE_PASS(double, 15)
PELX_MRX_TWIDDLE_PASS(float, 15)
PELX_MRX_TWIDDLE_PASS(double, 16)
PELX_MRX_TWIDDLE_PASS(float, 16)

#undef PELX_MRX_TWIDDLE_PASS

}  // namespace pelx::PELX_LEVEL_NS
