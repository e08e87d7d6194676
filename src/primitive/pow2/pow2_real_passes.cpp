// The passes that turn a half-length complex power-of-two transform into a
// real one. A real sequence x of length n = 2m is read as m complex values
// z[j] = x[2j] + i x[2j+1]; with Z the complex transform of z and
// W^k = cos(2 pi k / n) - i sin(2 pi k / n):
//
//   forward (post pass, in place): X[k] = 1/2 (Z[k] + conj Z[m-k])
//                                        - i/2 W^k (Z[k] - conj Z[m-k]),
//   backward (pre pass):           2 Z[k] = (X[k] + conj X[m-k])
//                                        + i W^-k (X[k] - conj X[m-k]),
//
// for the bins 1 .. m-1; element 0 (bins 0 and m) is the caller's. Both bins
// of a pair k, m-k are handled together, so one sweep reads and writes every
// element once and the passes work in place.
//
// One step takes U vectors of front bins k, k+1, ... and the U vectors of
// their mirrors, whose slots are reversed and conjugated on loading so that
// slot s of a back vector holds conj(Y) for the partner of slot s in front;
// all of a step's loads come before its first store. The coefficients of a
// vector are expanded from the table into one vector holding a bin's first
// coefficient in both lanes of its slot and one holding its second, so that
// the pair arithmetic is lane-wise on complex slots:
//
//   D = Z - conj Y;  (p, q) = B * D + (A * swap(D)) * (+1, -1)   (forward)
//                    (p, q) = b * D + (a * swap(D)) * (-1, +1)   (backward)
//
// and the results are conj Y + (p, q) or S + (p, q) for the front bin and
// conj(Z - (p, q)) or conj(S - (p, q)) for the back bin (S = Z + conj Y).
//
// Table forms:
// - 128-bit and 256-bit levels: below the level's two-part order the direct
//   table gives (A, B) of every bin, in groups of two bins (doubles: A_k,
//   A_k+1, B_k, B_k+1; floats: A_k+1, B_k+1, A_k, B_k). The forward table
//   carries the halving (A = cos/2, B = 1/2 - sin/2). From the two-part
//   order on, the table holds the first L roots W^j in the same groups and
//   then the coarse roots W^(L c), and every bin k = L c + j forms its root
//   as coarse times fine; the forward pass then halves its inputs instead.
// - AVX-512 levels: the direct table at every order, (A_k, B_k) side by
//   side for every bin. Bin m/2 is computed by both halves of the last step;
//   it is restored from the value read before the first step. The full steps
//   fuse the product by B with the sum; the half step of the smallest count
//   rounds both products.
// - The AVX2 level fuses every product with its sum.
#include "src/primitive/pow2/pow2_kernels.h"
#include "src/simd/shuffle.h"
#include "src/simd/slots.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <class T>
struct RealPass {
  using Vt = VN<T>;
  static constexpr int W = Vt::lanes;
  static constexpr int kSlots = W / 2;  // bins per vector
  static constexpr bool kWide = PELX_FAMILY_AVX512;
  // Vectors of front bins per step: 4 pairs a step in double precision and
  // at the 128-bit levels in single, 8 at the 256-bit levels in single; 16
  // (double) and 32 (single) at the AVX-512 levels.
  static constexpr int kU = kWide ? 4 : sizeof(T) == 8 ? 4 / kSlots : 2;
  static constexpr int kPairs = kU * kSlots;
  static constexpr int32_t kTwoPartOrder = sizeof(T) == 8 ? kPow2RealTwoPartOrderD : kPow2RealTwoPartOrderS;
  static constexpr int64_t kFine = sizeof(T) == 8 ? 512 : 1024;

  static Vt lanes(T even, T odd) {
    typename Vt::native r;
    for (int i = 0; i < W; i += 2) {
      r[i] = even;
      r[i + 1] = odd;
    }
    return Vt{r};
  }

  // The two coefficients of the bins of vector u of a step, each in both
  // lanes of its slot; t points at the table group of the step's first bin
  // (table + 2 (k - 1)).
  static void expand(const T* t, int u, Vt* a, Vt* b) {
    if constexpr (kWide) {
      const Vt x = Vt::load(t + W * u);
      *a = dup_even(x);
      *b = dup_odd(x);
    } else if constexpr (sizeof(T) == 8 && W == 2) {
      const Vt x = Vt::load(t + 4 * (u / 2)), y = Vt::load(t + 4 * (u / 2) + 2);
      if (u % 2 == 0) {
        *a = permute2<0, 0>(x, x);
        *b = permute2<0, 0>(y, y);
      } else {
        *a = permute2<1, 1>(x, x);
        *b = permute2<1, 1>(y, y);
      }
    } else if constexpr (sizeof(T) == 8) {
      const Vt x = Vt::load(t + 4 * u);
      *a = permute2<0, 0, 1, 1>(x, x);
      *b = permute2<2, 2, 3, 3>(x, x);
    } else if constexpr (W == 4) {
      const Vt x = Vt::load(t + 4 * u);
      *a = permute2<2, 2, 0, 0>(x, x);
      *b = permute2<3, 3, 1, 1>(x, x);
    } else {
      const Vt x = Vt::load(t + 8 * u);
      *a = permute2<2, 2, 0, 0, 6, 6, 4, 4>(x, x);
      *b = permute2<3, 3, 1, 1, 7, 7, 5, 5>(x, x);
    }
  }

  enum Kind { kPostDirect, kPostHalved, kPre };

  // One step of Un vectors from each end, front bins k .. k + Un*kSlots - 1;
  // a and b the expanded coefficients (a already carries the lane signs).
  template <Kind K, bool kFuse, int Un>
  [[gnu::always_inline]] static inline void step(const T* src, T* dst, int64_t m, int64_t k, const Vt* a,
                                                 const Vt* b, Vt conj) {
    Vt z[Un], y[Un];
    for (int u = 0; u < Un; ++u) {
      z[u] = Vt::load(src + 2 * (k + u * kSlots));
      y[u] = reverse_slots(Vt::load(src + 2 * (m - k - u * kSlots - kSlots + 1))) * conj;
    }
    Vt front[Un], back[Un];
    for (int u = 0; u < Un; ++u) {
      Vt s, d;
      if constexpr (K == kPostHalved) {
        const Vt half = Vt::broadcast(T(0.5));
        const Vt zh = z[u] * half, yh = y[u] * half;
        s = zh + yh;
        d = zh - yh;
      } else {
        s = K == kPre ? z[u] + y[u] : y[u];
        d = z[u] - y[u];
      }
      const Vt pq = mul_add<kFuse>(b[u], d, a[u] * swap_pairs(d));
      front[u] = s + pq;
      back[u] = (K == kPostDirect ? z[u] - pq : s - pq) * conj;
    }
    for (int u = 0; u < Un; ++u) {
      front[u].store(dst + 2 * (k + u * kSlots));
      reverse_slots(back[u]).store(dst + 2 * (m - k - u * kSlots - kSlots + 1));
    }
  }

  // Direct table: coefficients per bin.
  template <Kind K, bool kFuse, int Un>
  static void direct(const T* src, T* dst, int64_t m, const T* table, Vt sign) {
    const Vt conj = lanes(T(1), T(-1));
    constexpr int64_t pairs = Un * kSlots;
    for (int64_t k = 1; k <= m / 2; k += pairs) {
      Vt a[Un], b[Un];
      for (int u = 0; u < Un; ++u) {
        expand(table + 2 * (k - 1), u, &a[u], &b[u]);
        a[u] *= sign;
      }
      step<K, kFuse, Un>(src, dst, m, k, a, b, conj);
    }
  }

  // Two-part table: bin k = L c + j takes W^k = C_c F_j.
  template <Kind K, bool kFuse>
  static void two_part(const T* src, T* dst, int64_t m, const T* table, Vt sign) {
    const Vt conj = lanes(T(1), T(-1));
    const T* coarse = table + 2 * kFine;
    for (int64_t c = 0; c < m / (2 * kFine); ++c) {
      const Vt cr = Vt::broadcast(coarse[2 * c]), ci = Vt::broadcast(coarse[2 * c + 1]);
      for (int64_t j = 1; j <= kFine; j += kPairs) {
        Vt a[kU], b[kU];
        for (int u = 0; u < kU; ++u) {
          Vt fr, fi;
          expand(table + 2 * (j - 1), u, &fr, &fi);
          a[u] = mul_sub<kFuse>(cr, fr, ci * fi) * sign;
          b[u] = mul_add<kFuse>(cr, fi, ci * fr);
        }
        step<K, kFuse, kU>(src, dst, m, kFine * c + j, a, b, conj);
      }
    }
  }

  static bool two_part_form(int64_t m) { return !kWide && 2 * m >= int64_t{1} << kTwoPartOrder; }

  // Counts below one step of the smallest kind (outside the callers'
  // contract) return at once, like counts of zero or less.
  static bool too_small(int64_t m) { return m / 2 < (kWide ? kPairs / 2 : kPairs); }

  static void post(T* data, int64_t m, const T* table) {
    if (too_small(m)) return;
    const Vt sign = lanes(T(1), T(-1));
    if constexpr (kWide) {
      const T mr = data[m], mi = data[m + 1];
      if (m / 2 >= kPairs) {
        direct<kPostDirect, true, kU>(data, data, m, table, sign);
      } else {
        direct<kPostDirect, false, kU / 2>(data, data, m, table, sign);
      }
      data[m] = mr;
      data[m + 1] = -mi;
    } else if (two_part_form(m)) {
      two_part<kPostHalved, kHasFma>(data, data, m, table, sign);
    } else {
      direct<kPostDirect, kHasFma, kU>(data, data, m, table, sign);
    }
  }

  static void pre(const T* in, T* out, int64_t m, const T* table) {
    if (too_small(m)) return;
    const Vt sign = lanes(T(-1), T(1));
    if constexpr (kWide) {
      const T mr = in[m], mi = in[m + 1];
      if (m / 2 >= kPairs) {
        direct<kPre, true, kU>(in, out, m, table, sign);
      } else {
        direct<kPre, false, kU / 2>(in, out, m, table, sign);
      }
      out[m] = T(2) * mr;
      out[m + 1] = -(T(2) * mi);
    } else if (two_part_form(m)) {
      two_part<kPre, kHasFma>(in, out, m, table, sign);
    } else {
      direct<kPre, kHasFma, kU>(in, out, m, table, sign);
    }
  }
};

}  // namespace

void pow2_real_post_fwd(double* data, int64_t m, int32_t, const double* table) {
  RealPass<double>::post(data, m, table);
}
void pow2_real_post_fwd(float* data, int64_t m, int32_t, const float* table) {
  RealPass<float>::post(data, m, table);
}
void pow2_real_pre_bwd(const double* in, double* out, int64_t m, int32_t, const double* table) {
  RealPass<double>::pre(in, out, m, table);
}
void pow2_real_pre_bwd(const float* in, float* out, int64_t m, int32_t, const float* table) {
  RealPass<float>::pre(in, out, m, table);
}

}  // namespace pelx::PELX_LEVEL_NS
