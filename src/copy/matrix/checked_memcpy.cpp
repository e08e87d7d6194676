// The guarded byte copy of one level: copies count bytes forward from src to
// dst when both pointers are set and 0 < count <= capacity, and nothing at
// all otherwise (no byte of dst is written on a refused call, unlike a copy
// that clears its destination on failure). The two ranges must not overlap.
//
// Schedule by level: blocks of falling size moved by the level's widest
// vectors, each smaller block at most once after the first loop, then the
// last bytes one at a time. SSE2 and SSSE3 hand counts from 96 bytes up to
// one string move of 4-byte units; the AVX-512 levels move 2048-byte chunks
// by string moves and end with one masked move of the remaining 4-byte
// units, which touches no byte beyond them.
#include <cstdint>

#include "src/copy/matrix/matrix_api.h"
#include "src/simd/mask.h"
#include "src/simd/stream.h"
#include "src/simd/vec.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// `bytes` bytes (a multiple of the move width) by moves of `Width` bytes.
template <int Width>
[[gnu::always_inline]] inline void moves(unsigned char*& d, const unsigned char*& s, uint64_t bytes) {
  using Mv = V<float, Width / 4>;
  for (uint64_t k = 0; k < bytes; k += Width) Mv::load_bytes(s + k).store_bytes(d + k);
  d += bytes;
  s += bytes;
}

// Blocks of Block bytes while at least that many remain, then one block each
// of the halves down to Smallest bytes; every block by Width-byte moves.
template <int Block, int Smallest, int Width>
requires(Smallest >= Width)
    [[gnu::always_inline]] inline void blocks(unsigned char*& d, const unsigned char*& s, uint64_t& left) {
  while (left >= Block) {
    moves<Width>(d, s, Block);
    left -= Block;
  }
  for (uint64_t b = Block / 2; b >= Smallest; b /= 2) {
    if (left >= b) {
      moves<Width>(d, s, b);
      left -= b;
    }
  }
}

inline void bytes_one_by_one(unsigned char* d, const unsigned char* s, uint64_t left) {
  for (uint64_t k = 0; k < left; ++k) d[k] = s[k];
}

// The level's schedule (a template, so that only this level's branch is
// instantiated).
template <int Level>
void copy_forward(unsigned char* d, const unsigned char* s, uint64_t count) {
  uint64_t left = count;
  if constexpr (Level <= 2) {
    if (left >= 96) {
      string_move(d, s, left / 4, 4);
      d += left / 4 * 4;
      s += left / 4 * 4;
      left %= 4;
    } else if (left >= 16) {
      moves<16>(d, s, left / 16 * 16);
      left %= 16;
    }
  } else if constexpr (Level == 3) {
    blocks<256, 16, 16>(d, s, left);
  } else if constexpr (Level == 4) {
    blocks<512, 16, 16>(d, s, left);
  } else if constexpr (Level == 5) {
    blocks<512, 32, 32>(d, s, left);
    if (left >= 16) {
      moves<16>(d, s, 16);
      left -= 16;
    }
  } else {
    while (left >= 2048) {
      string_move(d, s, 512, 4);
      d += 2048;
      s += 2048;
      left -= 2048;
    }
    blocks<2048, 64, 64>(d, s, left);
    const int units = static_cast<int>(left / 4);
    if (units > 0) {
      using Mv = V<float, Level >= 6 ? 16 : 1>;  // one 64-byte register
      store_first(load_first<Mv>(reinterpret_cast<const float*>(s), units), reinterpret_cast<float*>(d),
                  units);
      d += 4 * units;
      s += 4 * units;
      left -= 4 * static_cast<uint64_t>(units);
    }
  }
  bytes_one_by_one(d, s, left);
}

}  // namespace

void copy_checked_memcpy(void* dst, uint64_t capacity, const void* src, uint64_t count) {
  if (dst == nullptr || capacity == 0 || count == 0 || count > capacity || src == nullptr) return;
  copy_forward<kLevel>(static_cast<unsigned char*>(dst), static_cast<const unsigned char*>(src), count);
}

}  // namespace pelx::PELX_LEVEL_NS
