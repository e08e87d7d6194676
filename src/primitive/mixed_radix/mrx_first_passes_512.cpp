// The first passes of the mixed-radix engine at the AVX-512 levels, forward
// and backward, in both precisions: one frame around the MrxForm::Avx512
// butterflies of mrx_butterflies.h.
//
// Butterfly i of group g reads its legs x_k = in[perm[g] + i*stride +
// k*l*stride] and writes its R results as the run of R consecutive complex
// values at (g*l + i)*R of the work array, interleaved. A step holds W
// butterflies, one per lane of the 512-bit vectors of their real parts and
// of their imaginary parts (W = 8 in double, 16 in single precision). Which
// butterflies share a step is chosen once per call, by these tests in this
// order:
//
//   gather        ngroups < stride: the lanes are groups, butterfly i of
//                 W groups at a time, each leg fetched by two gathers (real
//                 and imaginary parts) with 32-bit indices;
//   single_group  ngroups = 1 (so stride = 1): the lanes are W consecutive
//                 butterflies, each leg one contiguous masked load;
//   short_rows    ngroups <= W: the lanes are the ngroups consecutive
//                 input values of one row, one block per butterfly index;
//   long_rows     otherwise: the same rows, W values at a time.
//
// In the two row paths the group offsets are a permutation of
// 0 .. ngroups-1 (the drivers' digit reversal), so row position p belongs
// to the group whose offset is p: the rows are read in address order and an
// output-offset table, indexed by offset, sends each lane's run to its
// group's block. The table is a stack array sized for the drivers'
// iterative limit (a call with more groups, which the drivers never make,
// takes the gather path, valid for any offsets).
//
// Every lane runs the same operations, so a butterfly's bits depend neither
// on the path nor on its lane nor on the level, and equal those of the W = 1
// instantiation of its butterfly. Partial blocks load under lane masks
// (zeros in the other lanes) and store only their own runs: each run is
// written by whole 512-bit stores and one masked store, never a byte
// outside it; a block of one butterfly stores its values one by one.
#include <stdint.h>

#include "src/primitive/mixed_radix/mrx_butterflies.h"
#include "src/primitive/mixed_radix/mrx_kernels.h"
#include "src/simd/gather.h"
#include "src/simd/mask.h"
#include "src/simd/shuffle.h"
#include "src/simd/slots.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

template <int R, class T, bool Bwd>
struct FirstPass512 {
  static constexpr int W = 64 / static_cast<int>(sizeof(T));  // butterflies per step
  static constexpr int H = W / 2;                             // complex values per vector
  static constexpr int kChunks = (R + H - 1) / H;             // vectors per run
  // Output-offset table entries: a call of ngroups > 1 covers at most the
  // drivers' iterative limit of points, R*l per group.
  static constexpr int kTable = static_cast<int>(MrxPrec<T>::kIterativeLimit) / R;
  using Vt = V<T, W>;
  using C = Cx<T, W>;

  // n (1 .. W) complex values from p, the lanes beyond n zero.
  static C load_values(const T* p, int n) {
    Vt lo, hi;
    if (n == W) {
      lo = Vt::load(p);
      hi = Vt::load(p + W);
    } else {
      lo = load_first<Vt>(p, 2 * n < W ? 2 * n : W);
      hi = 2 * n > W ? load_first<Vt>(p + W, 2 * n - W) : Vt::zero();
    }
    C z;
    deinterleave(lo, hi, &z.re, &z.im);
    return z;
  }
  // n lanes, lane j the complex value at p + index[j] (twice its offset).
  static C gather_values(const T* p, const int32_t* index, int n) {
    return {gather_first<Vt>(p, index, n), gather_first<Vt>(p + 1, index, n)};
  }

  // A run's values k0 .. k0 + H-1 of lanes h*H .. h*H + H-1 (rows z[k]
  // holding value k of those lanes as interleaved complex values): on
  // return, out[j] holds those values of lane h*H + j. Values beyond R are
  // filler that no store writes.
  static void transpose_chunk(const Vt (*z)[2], int h, int k0, Vt* out) {
    Vt r[H];
    for (int j = 0; j < H; ++j) r[j] = k0 + j < R ? z[k0 + j][h] : Vt::zero();
    if constexpr (H == 4) {
      // Doubles: one complex value per 128-bit block.
      transpose_blocks(r);
      for (int j = 0; j < 4; ++j) out[j] = r[j];
    } else {
      // Floats: 64-bit pairs exchanged inside the blocks, then the blocks.
      Vt lo[4], hi[4];
      for (int q = 0; q < 4; ++q) {
        lo[q] = unpack_lo_pairs(r[2 * q], r[2 * q + 1]);
        hi[q] = unpack_hi_pairs(r[2 * q], r[2 * q + 1]);
      }
      transpose_blocks(lo);
      transpose_blocks(hi);
      for (int q = 0; q < 4; ++q) {
        out[2 * q] = lo[q];
        out[2 * q + 1] = hi[q];
      }
    }
  }

  // The runs of lanes 0 .. n-1 to row(j).
  template <class Row>
  static void store_runs(const C* y, int n, Row row) {
    if (n == 1) {
      T* p = row(0);
      for (int k = 0; k < R; ++k) {
        p[2 * k] = y[k].re[0];
        p[2 * k + 1] = y[k].im[0];
      }
      return;
    }
    Vt z[R][2];
    for (int k = 0; k < R; ++k) interleave(y[k].re, y[k].im, z[k]);
    for (int h = 0; h * H < n; ++h) {
      const int lanes = n - h * H < H ? n - h * H : H;
      for (int c = 0; c < kChunks; ++c) {
        Vt t[H];
        transpose_chunk(z, h, c * H, t);
        constexpr int kLast = R - (kChunks - 1) * H;  // values in the last vector
        for (int j = 0; j < lanes; ++j) {
          T* p = row(h * H + j) + 2 * c * H;
          if (c + 1 < kChunks || kLast == H) {
            t[j].store(p);
          } else {
            store_first(t[j], p, 2 * kLast);
          }
        }
      }
    }
  }

  static void butterfly(const C* x, C* y) {
    MrxButterfly<R, MrxForm::Avx512, MrxVariant::Plain, Bwd>::template run<T, W>(x, y);
  }

  // Each path is flattened: butterfly, loads and stores inline, so the
  // kernel is a leaf and a step's values stay in registers.

  // Lanes are groups g0 .. g0+n-1; legs[k] the leg bases.
  [[gnu::flatten]] static void gather(const T* const* legs, int64_t stride, T* out, int64_t l,
                                      int32_t ngroups, const int32_t* perm) {
    for (int32_t g0 = 0; g0 < ngroups; g0 += W) {
      const int n = ngroups - g0 < W ? ngroups - g0 : W;
      int32_t index[W] = {};
      for (int j = 0; j < n; ++j) index[j] = 2 * perm[g0 + j];
      T* block = out + 2 * static_cast<int64_t>(g0) * l * R;
      for (int64_t i = 0; i < l; ++i) {
        C x[R], y[R];
        for (int k = 0; k < R; ++k) x[k] = gather_values(legs[k] + 2 * i * stride, index, n);
        butterfly(x, y);
        store_runs(y, n, [&](int j) { return block + 2 * ((j * l + i) * R); });
      }
    }
  }

  // Lanes are butterflies i0 .. i0+n-1 of the one group at unit stride.
  [[gnu::flatten]] static void single_group(const T* const* legs, T* out, int64_t l) {
    for (int64_t i0 = 0; i0 < l; i0 += W) {
      const int n = l - i0 < W ? static_cast<int>(l - i0) : W;
      C x[R], y[R];
      for (int k = 0; k < R; ++k) x[k] = load_values(legs[k] + 2 * i0, n);
      butterfly(x, y);
      store_runs(y, n, [&](int j) { return out + 2 * (i0 + j) * R; });
    }
  }

  // Lanes are row positions p0 .. p0+n-1 of butterfly index i; the table
  // gives each position's group block.
  [[gnu::flatten]] static void row_block(const T* const* legs, int64_t at, T* out, const uint32_t* table,
                                         int64_t i, int p0, int n) {
    C x[R], y[R];
    for (int k = 0; k < R; ++k) x[k] = load_values(legs[k] + 2 * (at + p0), n);
    butterfly(x, y);
    store_runs(y, n, [&](int j) { return out + 2 * (static_cast<int64_t>(table[p0 + j]) + i * R); });
  }
  static void short_rows(const T* const* legs, int64_t stride, T* out, int64_t l, int32_t ngroups,
                         const uint32_t* table) {
    for (int64_t i = 0; i < l; ++i) row_block(legs, i * stride, out, table, i, 0, ngroups);
  }
  static void long_rows(const T* const* legs, int64_t stride, T* out, int64_t l, int32_t ngroups,
                        const uint32_t* table) {
    for (int64_t i = 0; i < l; ++i) {
      for (int32_t p0 = 0; p0 < ngroups; p0 += W) {
        row_block(legs, i * stride, out, table, i, p0, ngroups - p0 < W ? ngroups - p0 : W);
      }
    }
  }

  static void run(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups, const int32_t* perm) {
    if (l <= 0 || ngroups <= 0) return;
    const uint32_t leg = static_cast<uint32_t>(stride) * static_cast<uint32_t>(l);
    const T* legs[R];
    for (int k = 0; k < R; ++k) legs[k] = in + 2 * static_cast<int64_t>(leg) * k;
    const int64_t s = static_cast<uint32_t>(stride);
    if (static_cast<uint32_t>(ngroups) < static_cast<uint32_t>(stride) || ngroups > kTable) {
      gather(legs, s, out, l, ngroups, perm);
    } else if (ngroups == 1) {
      single_group(legs, out, l);
    } else {
      alignas(64) uint32_t table[kTable];
      for (int32_t g = 0; g < ngroups; ++g) table[perm[g]] = static_cast<uint32_t>(g) * R * l;
      if (ngroups <= W) {
        short_rows(legs, s, out, l, ngroups, table);
      } else {
        long_rows(legs, s, out, l, ngroups, table);
      }
    }
  }
};

}  // namespace

#define PELX_MRX_FIRST_PASS_512(T, R)                                                           \
  template <>                                                                                   \
  void MrxFirstPass<T, R>::fwd(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups, \
                               const int32_t* perm) {                                           \
    FirstPass512<R, T, false>::run(in, stride, out, l, ngroups, perm);                          \
  }                                                                                             \
  template <>                                                                                   \
  void MrxFirstPass<T, R>::bwd(const T* in, int32_t stride, T* out, int32_t l, int32_t ngroups, \
                               const int32_t* perm) {                                           \
    FirstPass512<R, T, true>::run(in, stride, out, l, ngroups, perm);                           \
  }
PELX_MRX_FIRST_PASS_512(double, 3)
PELX_MRX_FIRST_PASS_512(float, 3)
PELX_MRX_FIRST_PASS_512(double, 5)
PELX_MRX_FIRST_PASS_512(float, 5)
PELX_MRX_FIRST_PASS_512(double, 6)
PELX_MRX_FIRST_PASS_512(float, 6)
PELX_MRX_FIRST_PASS_512(double, 7)
PELX_MRX_FIRST_PASS_512(float, 7)
PELX_MRX_FIRST_PASS_512(double, 8)
PELX_MRX_FIRST_PASS_512(float, 8)
PELX_MRX_FIRST_PASS_512(double, 9)
PELX_MRX_FIRST_PASS_512(float, 9)
PELX_MRX_FIRST_PASS_512(double, 11)
PELX_MRX_FIRST_PASS_512(float, 11)
PELX_MRX_FIRST_PASS_512(double, 12)
PELX_MRX_FIRST_PASS_512(float, 12)
PELX_MRX_FIRST_PASS_512(double, 13)
PELX_MRX_FIRST_PASS_512(float, 13)
PELX_MRX_FIRST_PASS_512(double, 14)
PELX_MRX_FIRST_PASS_512(float, 14)
PELX_MRX_FIRST_PASS_512(double, 16)
PELX_MRX_FIRST_PASS_512(float, 16)
#undef PELX_MRX_FIRST_PASS_512

}  // namespace pelx::PELX_LEVEL_NS
