// The vector layer: V<T, W>, W lanes of float or double, over GCC vector
// extensions for lane-wise arithmetic, with explicit intrinsics where a kernel
// names an instruction (the fused multiply-add forms here; lane moves in
// shuffle.h, masked loads and stores in mask.h). W = 1 is the scalar
// instantiation, so one kernel template serves every width.
//
// With PELX_EMULATED_512 set to 1 (a test-only build of the AVX-512 levels
// with the AVX2 instruction set) the 512-bit vectors are GCC vectors the
// compiler lowers to pairs of 256-bit registers, and every explicit 512-bit
// intrinsic of this layer has a twin made of the 256-bit forms on the two
// halves: the same result bit for bit, lane by lane.
//
// Per-level header: every definition is made inside this level's namespace,
// so each level's objects carry their own copies of these inline functions.
// Nothing here fuses or reorders arithmetic behind a kernel's back: the build
// uses -ffp-contract=off, and a fused multiply-add is written as fmadd().
#pragma once

#include <immintrin.h>

#include <utility>

#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

namespace simd_detail {

template <class T, int W>
struct Native {
  typedef T type __attribute__((vector_size(sizeof(T) * W)));
  // The same vector type with element alignment, for unaligned memory.
  typedef T unaligned __attribute__((vector_size(sizeof(T) * W), aligned(sizeof(T))));
  // Raw bits at any address, over memory of any type.
  typedef T bytes __attribute__((vector_size(sizeof(T) * W), aligned(1), may_alias));
};

template <class T>
struct Native<T, 1> {
  using type = T;
  using unaligned = T;
  typedef T bytes __attribute__((aligned(1), may_alias));
};

template <class T>
inline constexpr bool kIsReal = __is_same(T, float) || __is_same(T, double);

}  // namespace simd_detail

template <class T, int W>
struct V {
  static_assert(simd_detail::kIsReal<T>, "V holds float or double lanes");
  static_assert(W == 1 || sizeof(T) * W == 16 || sizeof(T) * W == 32 || sizeof(T) * W == 64,
                "a vector is one scalar or a 128-, 256- or 512-bit register");
  static_assert(W == 1 || static_cast<int>(sizeof(T)) * W <= kVectorBytes,
                "vector wider than the registers of this level");

  using value_type = T;
  using native = typename simd_detail::Native<T, W>::type;
  static constexpr int lanes = W;

  native v;

  static V zero() { return V{native{}}; }

  static V broadcast(T x) {
    if constexpr (W == 1) {
      return V{x};
    } else {
      // Every lane named in one initialiser: keeps the sign of -0.0, and the
      // compiler emits one broadcast (a lane-by-lane fill of single lanes
      // went through the stack).
      return broadcast_lanes(x, std::make_integer_sequence<int, W>{});
    }
  }

  template <int... I>
  static V broadcast_lanes(T x, std::integer_sequence<int, I...>) {
    return V{native{((void)I, x)...}};
  }

  // p needs only element alignment.
  static V load(const T* p) {
    return V{*reinterpret_cast<const typename simd_detail::Native<T, W>::unaligned*>(p)};
  }
  // p must be aligned to the vector size.
  static V load_aligned(const T* p) { return V{*reinterpret_cast<const native*>(p)}; }

  void store(T* p) const { *reinterpret_cast<typename simd_detail::Native<T, W>::unaligned*>(p) = v; }
  void store_aligned(T* p) const { *reinterpret_cast<native*>(p) = v; }

  // sizeof(V) bytes moved unchanged, at any address, whatever the memory
  // holds (the opaque moves of copies, fills and permutations).
  static V load_bytes(const void* p) {
    return V{*static_cast<const typename simd_detail::Native<T, W>::bytes*>(p)};
  }
  void store_bytes(void* p) const { *static_cast<typename simd_detail::Native<T, W>::bytes*>(p) = v; }

  T operator[](int lane) const {
    if constexpr (W == 1) {
      (void)lane;
      return v;
    } else {
      return v[lane];
    }
  }

  friend V operator+(V a, V b) { return V{a.v + b.v}; }
  friend V operator-(V a, V b) { return V{a.v - b.v}; }
  friend V operator*(V a, V b) { return V{a.v * b.v}; }
  friend V operator-(V a) { return V{-a.v}; }
  V& operator+=(V b) {
    v = v + b.v;
    return *this;
  }
  V& operator-=(V b) {
    v = v - b.v;
    return *this;
  }
  V& operator*=(V b) {
    v = v * b.v;
    return *this;
  }
};

// The natural vector of the level: one full register of T.
template <class T>
using VN = V<T, kVectorBytes / static_cast<int>(sizeof(T))>;

namespace simd_detail {

// The two 256-bit halves of a 512-bit vector and back (constant
// permutations, no 512-bit intrinsic): the pieces of the emulated build's
// twins of the 512-bit operations.
template <class T, int W>
inline V<T, W / 2> lower_half(V<T, W> a) {
  static_assert(sizeof(T) * W == 64, "halves of 512-bit vectors only");
  if constexpr (W == 8) {
    return V<T, 4>{__builtin_shufflevector(a.v, a.v, 0, 1, 2, 3)};
  } else {
    return V<T, 8>{__builtin_shufflevector(a.v, a.v, 0, 1, 2, 3, 4, 5, 6, 7)};
  }
}
template <class T, int W>
inline V<T, W / 2> upper_half(V<T, W> a) {
  static_assert(sizeof(T) * W == 64, "halves of 512-bit vectors only");
  if constexpr (W == 8) {
    return V<T, 4>{__builtin_shufflevector(a.v, a.v, 4, 5, 6, 7)};
  } else {
    return V<T, 8>{__builtin_shufflevector(a.v, a.v, 8, 9, 10, 11, 12, 13, 14, 15)};
  }
}
template <class T, int H>
inline V<T, 2 * H> join(V<T, H> lo, V<T, H> hi) {
  static_assert(sizeof(T) * H == 32, "joins 256-bit halves only");
  if constexpr (H == 4) {
    return V<T, 8>{__builtin_shufflevector(lo.v, hi.v, 0, 1, 2, 3, 4, 5, 6, 7)};
  } else {
    return V<T, 16>{
        __builtin_shufflevector(lo.v, hi.v, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)};
  }
}

// a * b + c with one rounding, lane by lane; the sign arguments give the
// four forms: (+ab +c), (+ab -c), (-ab +c), (-ab -c).
template <bool NegProduct, bool NegAddend, class T, int W>
inline V<T, W> fused(V<T, W> a, V<T, W> b, V<T, W> c) {
  static_assert(kHasFma && sizeof(T) > 0, "fused multiply-add needs a level with FMA (AVX2 and above)");
  using N = typename V<T, W>::native;
  if constexpr (NegProduct) a = -a;
  if constexpr (NegAddend) c = -c;
  constexpr int bytes = static_cast<int>(sizeof(T)) * W;
  if constexpr (W == 1) {
    if constexpr (__is_same(T, double)) {
      return V<T, W>{__builtin_fma(a.v, b.v, c.v)};
    } else {
      return V<T, W>{__builtin_fmaf(a.v, b.v, c.v)};
    }
  } else if constexpr (__is_same(T, double) && bytes == 16) {
    return V<T, W>{(N)_mm_fmadd_pd((__m128d)a.v, (__m128d)b.v, (__m128d)c.v)};
  } else if constexpr (__is_same(T, float) && bytes == 16) {
    return V<T, W>{(N)_mm_fmadd_ps((__m128)a.v, (__m128)b.v, (__m128)c.v)};
  } else if constexpr (__is_same(T, double) && bytes == 32) {
    return V<T, W>{(N)_mm256_fmadd_pd((__m256d)a.v, (__m256d)b.v, (__m256d)c.v)};
  } else if constexpr (__is_same(T, float) && bytes == 32) {
    return V<T, W>{(N)_mm256_fmadd_ps((__m256)a.v, (__m256)b.v, (__m256)c.v)};
  } else {
#if PELX_FAMILY_AVX512 && PELX_EMULATED_512
    return join(fused<false, false>(lower_half(a), lower_half(b), lower_half(c)),
                fused<false, false>(upper_half(a), upper_half(b), upper_half(c)));
#elif PELX_NATIVE_512
    if constexpr (__is_same(T, double)) {
      return V<T, W>{(N)_mm512_fmadd_pd((__m512d)a.v, (__m512d)b.v, (__m512d)c.v)};
    } else {
      return V<T, W>{(N)_mm512_fmadd_ps((__m512)a.v, (__m512)b.v, (__m512)c.v)};
    }
#endif
  }
}

// a * b - c in the even lanes and a * b + c in the odd lanes (EvenSub), or
// a * b + c in the even lanes and a * b - c in the odd lanes, one rounding
// each: on interleaved complex values, the real lanes and the imaginary
// lanes take opposite signs.
template <bool EvenSub, class T, int W>
inline V<T, W> alternating(V<T, W> a, V<T, W> b, V<T, W> c) {
  static_assert(kHasFma && W > 1, "alternating multiply-add needs a vector level with FMA");
  using N = typename V<T, W>::native;
  constexpr int bytes = static_cast<int>(sizeof(T)) * W;
  if constexpr (__is_same(T, double) && bytes == 16) {
    return V<T, W>{(N)(EvenSub ? _mm_fmaddsub_pd((__m128d)a.v, (__m128d)b.v, (__m128d)c.v)
                               : _mm_fmsubadd_pd((__m128d)a.v, (__m128d)b.v, (__m128d)c.v))};
  } else if constexpr (__is_same(T, float) && bytes == 16) {
    return V<T, W>{(N)(EvenSub ? _mm_fmaddsub_ps((__m128)a.v, (__m128)b.v, (__m128)c.v)
                               : _mm_fmsubadd_ps((__m128)a.v, (__m128)b.v, (__m128)c.v))};
  } else if constexpr (__is_same(T, double) && bytes == 32) {
    return V<T, W>{(N)(EvenSub ? _mm256_fmaddsub_pd((__m256d)a.v, (__m256d)b.v, (__m256d)c.v)
                               : _mm256_fmsubadd_pd((__m256d)a.v, (__m256d)b.v, (__m256d)c.v))};
  } else if constexpr (__is_same(T, float) && bytes == 32) {
    return V<T, W>{(N)(EvenSub ? _mm256_fmaddsub_ps((__m256)a.v, (__m256)b.v, (__m256)c.v)
                               : _mm256_fmsubadd_ps((__m256)a.v, (__m256)b.v, (__m256)c.v))};
  } else {
#if PELX_FAMILY_AVX512 && PELX_EMULATED_512
    // Each half starts at an even lane, so the halves keep the alternation.
    return join(alternating<EvenSub>(lower_half(a), lower_half(b), lower_half(c)),
                alternating<EvenSub>(upper_half(a), upper_half(b), upper_half(c)));
#elif PELX_NATIVE_512
    if constexpr (__is_same(T, double)) {
      return V<T, W>{(N)(EvenSub ? _mm512_fmaddsub_pd((__m512d)a.v, (__m512d)b.v, (__m512d)c.v)
                                 : _mm512_fmsubadd_pd((__m512d)a.v, (__m512d)b.v, (__m512d)c.v))};
    } else {
      return V<T, W>{(N)(EvenSub ? _mm512_fmaddsub_ps((__m512)a.v, (__m512)b.v, (__m512)c.v)
                                 : _mm512_fmsubadd_ps((__m512)a.v, (__m512)b.v, (__m512)c.v))};
    }
#endif
  }
}

}  // namespace simd_detail

// Explicit fused multiply-add forms, available at the levels with FMA.
template <class T, int W>
inline V<T, W> fmadd(V<T, W> a, V<T, W> b, V<T, W> c) {  //  a*b + c
  return simd_detail::fused<false, false>(a, b, c);
}
template <class T, int W>
inline V<T, W> fmsub(V<T, W> a, V<T, W> b, V<T, W> c) {  //  a*b - c
  return simd_detail::fused<false, true>(a, b, c);
}
template <class T, int W>
inline V<T, W> fnmadd(V<T, W> a, V<T, W> b, V<T, W> c) {  // -a*b + c
  return simd_detail::fused<true, false>(a, b, c);
}
template <class T, int W>
inline V<T, W> fnmsub(V<T, W> a, V<T, W> b, V<T, W> c) {  // -a*b - c
  return simd_detail::fused<true, true>(a, b, c);
}

// Alternating fused forms (levels with FMA, vectors only): fmaddsub is
// a*b - c in the even lanes and a*b + c in the odd lanes; fmsubadd the
// reverse.
template <class T, int W>
inline V<T, W> fmaddsub(V<T, W> a, V<T, W> b, V<T, W> c) {
  return simd_detail::alternating<true>(a, b, c);
}
template <class T, int W>
inline V<T, W> fmsubadd(V<T, W> a, V<T, W> b, V<T, W> c) {
  return simd_detail::alternating<false>(a, b, c);
}

// a*b + c and a*b - c, fused (one rounding) when Fuse, else the product
// rounded and then the sum: for kernels whose forms differ by level only in
// fusing.
template <bool Fuse, class T, int W>
inline V<T, W> mul_add(V<T, W> a, V<T, W> b, V<T, W> c) {
  if constexpr (Fuse) {
    return fmadd(a, b, c);
  } else {
    return a * b + c;
  }
}
template <bool Fuse, class T, int W>
inline V<T, W> mul_sub(V<T, W> a, V<T, W> b, V<T, W> c) {
  if constexpr (Fuse) {
    return fmsub(a, b, c);
  } else {
    return a * b - c;
  }
}

}  // namespace pelx::PELX_LEVEL_NS
