// The byte copy and zero kernels of the 128-bit and 256-bit levels.
//
// SSE levels: one copy and one zero routine on 16-byte vectors. Short counts
// run a cascade of power-of-two pieces; longer ones align the destination to
// 16 bytes and move 64-byte blocks of aligned stores. Aligned copies choose
// their direction from the page offsets of source and destination, so that
// loads never wait on a store to the same offset of a page. Blocks larger
// than the cache the leaf-2 descriptors name go past the caches (copies from
// 1 MiB and half that cache, fills above 512 KiB and at least that cache).
//
// AVX and AVX2: 32-byte vectors; copies from 32 KiB on are string moves,
// fills above 2 MiB larger than the queried cache stream.
#include "src/primitive/prim_copy_kernels.h"

#include <string.h>

#include "src/primitive/pow2/pow2_kernels.h"
#include "src/service/cache_query.h"
#include "src/simd/stream.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

using u8 = unsigned char;
using V16 = V<double, 2>;

// k bytes from s to d, all loads before the stores.
#if PELX_VECTOR_BYTES >= 32
using V32 = V<double, 4>;
#endif

template <int K>
[[gnu::always_inline]] inline void move(const u8* s, u8* d) {
  if constexpr (K == 16) {
    V16::load_bytes(s).store_bytes(d);
#if PELX_VECTOR_BYTES >= 32
  } else if constexpr (K == 32) {
    V32::load_bytes(s).store_bytes(d);
  } else if constexpr (K == 64) {
    const V32 a = V32::load_bytes(s), b = V32::load_bytes(s + 32);
    a.store_bytes(d);
    b.store_bytes(d + 32);
#endif
  } else {
    u8 t[K];
    memcpy(t, s, K);
    memcpy(d, t, K);
  }
}
template <int K>
[[gnu::always_inline]] inline void clear(u8* d) {
  if constexpr (K == 16) {
    V16::zero().store_bytes(d);
#if PELX_VECTOR_BYTES >= 32
  } else if constexpr (K == 32) {
    V32::zero().store_bytes(d);
#endif
  } else {
    memset(d, 0, K);
  }
}

#if PELX_FAMILY_SSE

int32_t descriptor_cache_size() { return pow2_descriptor_cache_size(pow2_cache_descriptor_table); }

// n < 16: two overlapping stores of 8 or of 4 bytes, or single bytes.
void zero_short(u8* d, int64_t n) {
  if (n >= 8) {
    if (n > 8) clear<8>(d);
    clear<8>(d + n - 8);
  } else if (n >= 4) {
    if (n > 4) clear<4>(d);
    clear<4>(d + n - 4);
  } else {
    for (int64_t i = 0; i < n; ++i) d[i] = 0;
  }
}

// n < 64: pieces of 32 and 16 bytes as 8-byte moves, then 8 and 4 bytes, then
// the last bytes one at a time from the end.
void copy_short(const u8* s, u8* d, int64_t n) {
  int64_t o = 0;
  if (n & 32) {
    for (int i = 0; i < 4; ++i) move<8>(s + o + 8 * i, d + o + 8 * i);
    o += 32;
  }
  if (n & 16) {
    move<8>(s + o, d + o);
    move<8>(s + o + 8, d + o + 8);
    o += 16;
  }
  if (n & 8) {
    move<8>(s + o, d + o);
    o += 8;
  }
  if (n & 4) {
    move<4>(s + o, d + o);
    o += 4;
  }
  for (int64_t i = n - 1; i >= o; --i) d[i] = s[i];
}

// 64-byte blocks of four 16-byte moves while 64 bytes remain, then the rest.
void copy_blocks(const u8*& s, u8*& d, int64_t& n) {
  for (; n >= 64; n -= 64, s += 64, d += 64) {
    const V16 a = V16::load_bytes(s), b = V16::load_bytes(s + 16), c = V16::load_bytes(s + 32),
              e = V16::load_bytes(s + 48);
    a.store_bytes(d);
    b.store_bytes(d + 16);
    c.store_bytes(d + 32);
    e.store_bytes(d + 48);
  }
}

// Source and destination both 16-aligned: forward when the source runs a
// little ahead of the destination in page offset, backward otherwise.
void copy_aligned(const u8* s, u8* d, int64_t n) {
  const int64_t gap = static_cast<int64_t>(reinterpret_cast<uintptr_t>(s) & 4095) -
                      static_cast<int64_t>(reinterpret_cast<uintptr_t>(d) & 4095);
  if ((gap > 0 && gap <= 160) || gap < -3936) {
    copy_blocks(s, d, n);
    int64_t o = 0;
    if (n & 32) move<16>(s + o, d + o), move<16>(s + o + 16, d + o + 16), o += 32;
    if (n & 16) move<16>(s + o, d + o), o += 16;
    if (n & 8) move<8>(s + o, d + o), o += 8;
    if (n & 4) move<4>(s + o, d + o), o += 4;
    if (n & 2) move<2>(s + o, d + o), o += 2;
    if (n & 1) d[o] = s[o];
    return;
  }
  int64_t e = n;
  if (n & 1) e -= 1, d[e] = s[e];
  if (n & 2) e -= 2, move<2>(s + e, d + e);
  if (n & 4) e -= 4, move<4>(s + e, d + e);
  if (n & 8) e -= 8, move<8>(s + e, d + e);
  if (n & 16) e -= 16, move<16>(s + e, d + e);
  if (n & 32) e -= 32, move<16>(s + e, d + e), move<16>(s + e + 16, d + e + 16);
  for (; e >= 64; e -= 64) {
    const V16 a = V16::load_bytes(s + e - 64), b = V16::load_bytes(s + e - 48),
              c = V16::load_bytes(s + e - 32), f = V16::load_bytes(s + e - 16);
    a.store_bytes(d + e - 64);
    b.store_bytes(d + e - 48);
    c.store_bytes(d + e - 32);
    f.store_bytes(d + e - 16);
  }
}

// One byte of every 64-byte line of [s, s + n), from `first` down or up, so
// that the chunk is in the cache before it is copied.
void touch_lines(const u8* s, int64_t n, bool downward) {
  uint8_t sink = 0;
  if (downward) {
    for (int64_t o = n - 64; o >= 0; o -= 64) sink ^= *static_cast<const volatile u8*>(s + o);
  } else {
    for (int64_t o = 0; o < n; o += 64) sink ^= *static_cast<const volatile u8*>(s + o);
  }
  (void)sink;
}

void stream_pieces(const u8* s, u8* d, int64_t pieces) {
  for (int64_t i = 0; i < pieces; ++i) stream_store(V16::load_bytes(s + 16 * i), d + 16 * i);
}

// Destination 16-aligned: 256 KiB chunks, each read into the cache first and
// then written past it; a store fence before the last bytes.
void copy_streaming(const u8* s, u8* d, int64_t n) {
  constexpr int64_t kChunk = 0x40000;
  for (; n >= kChunk; n -= kChunk, s += kChunk, d += kChunk) {
    touch_lines(s, kChunk, false);
    stream_pieces(s, d, kChunk / 16);
  }
  if (n == 0) {
    store_fence();
    return;
  }
  touch_lines(s, n, true);
  stream_pieces(s, d, n / 16);
  store_fence();
  const int64_t done = n / 16 * 16;
  copy_short(s + done, d + done, n - done);
}

#endif  // PELX_FAMILY_SSE

#if PELX_FAMILY_AVX

// n < 256: pieces of 128, 64, 32, 16, 8, 4 and 2 bytes for the bits of n,
// then one byte.
void zero_short(u8* d, int64_t n) {
  if (n & 128) clear<32>(d), clear<32>(d + 32), clear<32>(d + 64), clear<32>(d + 96), d += 128;
  if (n & 64) clear<32>(d), clear<32>(d + 32), d += 64;
  if (n & 32) clear<32>(d), d += 32;
  if (n & 16) clear<16>(d), d += 16;
  if (n & 8) clear<8>(d), d += 8;
  if (n & 4) clear<4>(d), d += 4;
  if (n & 2) clear<2>(d), d += 2;
  if (n & 1) *d = 0;
}

// Pieces for the bits of n below `top` (a power of two), largest first.
void copy_bits(const u8* s, u8* d, int64_t n, int64_t top) {
  for (int64_t k = top; k >= 1; k /= 2) {
    if ((n & k) == 0) continue;
    switch (k) {
      case 128:
        move<64>(s, d), move<64>(s + 64, d + 64);
        break;
      case 64:
        move<64>(s, d);
        break;
      case 32:
        move<32>(s, d);
        break;
      case 16:
        move<16>(s, d);
        break;
      case 8:
        move<8>(s, d);
        break;
      case 4:
        move<4>(s, d);
        break;
      case 2:
        move<2>(s, d);
        break;
      default:
        *d = *s;
        break;
    }
    s += k;
    d += k;
  }
}

#if PELX_LEVEL_IS_AVX
// From the end towards the start in 64-byte blocks of four 16-byte moves
// (n a multiple of 64).
void copy_down(const u8* s, u8* d, int64_t n) {
  for (int64_t e = n; e > 0; e -= 64) {
    const V16 a = V16::load_bytes(s + e - 64), b = V16::load_bytes(s + e - 48),
              c = V16::load_bytes(s + e - 32), f = V16::load_bytes(s + e - 16);
    a.store_bytes(d + e - 64);
    b.store_bytes(d + e - 48);
    c.store_bytes(d + e - 32);
    f.store_bytes(d + e - 16);
  }
}
#endif

#endif  // PELX_FAMILY_AVX

// n elements of w bytes, each the w bytes at value. A 16-byte pattern of the
// value, shifted by the element phase of each store, serves an unaligned
// head vector, aligned vectors (streamed when `stream`, then a store fence)
// and an unaligned tail vector; fewer than 32 bytes go byte by byte.
void fill(const void* value, int w, u8* d, int64_t n, bool stream) {
  u8 pattern[32];
  for (int i = 0; i < 32; ++i) pattern[i] = static_cast<const u8*>(value)[i % w];
  const int64_t bytes = n * w;
  if (bytes < 32) {
    for (int64_t i = 0; i < bytes; ++i) d[i] = pattern[i % w];
    return;
  }
  u8* const end = d + bytes;
  V16::load_bytes(pattern).store_bytes(d);
  u8* a = d + ((16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15);
  const V16 body = V16::load_bytes(pattern + (a - d) % w);
  if (stream) {
    for (; end - a >= 16; a += 16) stream_store(body, a);
    store_fence();
  } else {
    for (; end - a >= 64; a += 64) {
      body.store_bytes(a);
      body.store_bytes(a + 16);
      body.store_bytes(a + 32);
      body.store_bytes(a + 48);
    }
    for (; end - a >= 16; a += 16) body.store_bytes(a);
  }
  V16::load_bytes(pattern + (bytes - 16) % w).store_bytes(end - 16);
}

#if PELX_FAMILY_SSE
// Streaming fills: more than `above` elements and more than S / w of them
// (S the descriptor cache size; the byte fill: at least S).
bool fill_streams(int64_t n, int w, int64_t above) {
  if (n <= above) return false;
  const int32_t cache = descriptor_cache_size();
  return cache > 0 && (w == 1 ? n >= cache : n > cache / w);
}
#endif

}  // namespace

#if PELX_FAMILY_SSE
void pow2_fill_u8(const uint8_t* value, void* dst, int64_t n) {
  fill(value, 1, static_cast<u8*>(dst), n, fill_streams(n, 1, 0x80000));
}
void pow2_fill_u16(const uint16_t* value, void* dst, int64_t n) {
  fill(value, 2, static_cast<u8*>(dst), n, fill_streams(n, 2, 0x80000));
}
void pow2_fill_u32(const uint32_t* value, void* dst, int64_t n) {
  fill(value, 4, static_cast<u8*>(dst), n, fill_streams(n, 4, 0x40000));
}
void pow2_fill_u64(const uint64_t* value, void* dst, int64_t n) {
  fill(value, 8, static_cast<u8*>(dst), n, fill_streams(n, 8, 0x20000));
}
void pow2_fill_u128(const void* value, void* dst, int64_t n) {
  fill(value, 16, static_cast<u8*>(dst), n, fill_streams(n, 16, 0x10000));
}
#elif PELX_FAMILY_AVX
void pow2_fill_u8(uint8_t value, void* dst, int64_t n) { fill(&value, 1, static_cast<u8*>(dst), n, false); }
void pow2_fill_u16(uint16_t value, void* dst, int64_t n) { fill(&value, 2, static_cast<u8*>(dst), n, false); }
void pow2_fill_u32(uint32_t value, void* dst, int64_t n) { fill(&value, 4, static_cast<u8*>(dst), n, false); }
#if PELX_LEVEL_IS_AVX
void pow2_fill_u64(const uint64_t* value, void* dst, int64_t n) {
  fill(value, 8, static_cast<u8*>(dst), n, false);
}
#endif
void pow2_fill_u128(const void* value, void* dst, int64_t n) {
  fill(value, 16, static_cast<u8*>(dst), n, false);
}
#endif

#if PELX_FAMILY_SSE

void pow2_zero_bytes(void* dst, int64_t n) {
  u8* d = static_cast<u8*>(dst);
  if (n < 16) {
    zero_short(d, n);
    return;
  }
  const int64_t mis = static_cast<int64_t>(reinterpret_cast<uintptr_t>(d) & 15);
  if (mis != 0) {
    const int64_t h = 16 - mis;
    int64_t o = 0;
    if (h & 1) clear<1>(d + o), o += 1;
    if (h & 2) clear<2>(d + o), o += 2;
    if (h & 4) clear<4>(d + o), o += 4;
    if (h & 8) clear<8>(d + o), o += 8;
    d += h;
    n -= h;
    if (n == 0) return;
  }
  if (n > 0x80000) {
    const int32_t cache = descriptor_cache_size();
    if (cache > 0 && n >= cache) {
      for (int64_t i = 0; i < n / 16; ++i) stream_store(V16::zero(), d + 16 * i);
      store_fence();
      zero_short(d + n / 16 * 16, n % 16);
      return;
    }
  }
  for (; n >= 64; n -= 64, d += 64) clear<16>(d), clear<16>(d + 16), clear<16>(d + 32), clear<16>(d + 48);
  for (; n >= 16; n -= 16, d += 16) clear<16>(d);
  zero_short(d, n);
}

void pow2_copy_bytes(const void* src, void* dst, int64_t n) {
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  if (n < 64) {
    copy_short(s, d, n);
    return;
  }
  const int64_t mis = static_cast<int64_t>(reinterpret_cast<uintptr_t>(d) & 15);
  if (mis != 0) {
    move<16>(s, d);
    const int64_t h = 16 - mis;
    s += h;
    d += h;
    n -= h;
    if (n < 64) {
      copy_short(s, d, n);
      return;
    }
    if ((reinterpret_cast<uintptr_t>(s) & 15) == 0) {
      copy_aligned(s, d, n);
      return;
    }
  }
  if (n >= 0x100000) {
    const int32_t cache = descriptor_cache_size();
    if (cache > 0 && n >= cache / 2) {
      copy_streaming(s, d, n);
      return;
    }
  }
  if ((reinterpret_cast<uintptr_t>(s) & 15) == 0) {
    copy_aligned(s, d, n);
    return;
  }
  // Source off the 16-byte grid: unaligned loads, aligned stores.
  copy_blocks(s, d, n);
  copy_short(s, d, n);
}

#endif  // PELX_FAMILY_SSE

#if PELX_FAMILY_AVX

void pow2_zero_bytes(void* dst, int64_t n) {
  u8* d = static_cast<u8*>(dst);
  if (n < 256) {
    zero_short(d, n);
    return;
  }
  const int64_t mis = static_cast<int64_t>(reinterpret_cast<uintptr_t>(d) & 31);
  if (mis != 0) {
    clear<32>(d);
    d += 32 - mis;
    n -= 32 - mis;
  }
  if (n < 32768) {
    for (; n >= 256; n -= 256, d += 256)
      for (int i = 7; i >= 0; --i) clear<32>(d + 32 * i);
    zero_short(d, n);
    return;
  }
  if (n % 64 != 0) {
    clear<32>(d + n - 64);
    clear<32>(d + n - 32);
    n -= n % 64;
  }
  for (int64_t e = n; e > 0; e -= 64)
    clear<16>(d + e - 16), clear<16>(d + e - 32), clear<16>(d + e - 48), clear<16>(d + e - 64);
}

void pow2_zero_bytes_nt(void* dst, int64_t n) {
  int32_t cache = 0;
  if (n <= 0x200000 || pow2_query_cache_size(&cache) != 0 || cache <= 0 || n <= cache) {
    pow2_zero_bytes(dst, n);
    return;
  }
  u8* d = static_cast<u8*>(dst);
  const int64_t h = (64 - static_cast<int64_t>(reinterpret_cast<uintptr_t>(d) & 63)) & 63;
  if (h != 0) {
    clear<32>(d);
    clear<32>(d + 32);
    d += h;
    n -= h;
  }
  for (; n >= 64; n -= 64, d += 64) {
    stream_store(V32::zero(), d);
    stream_store(V32::zero(), d + 32);
  }
  if (n & 32) stream_store(V32::zero(), d), d += 32;
  if (n & 16) stream_store(V16::zero(), d), d += 16;
  if (n & 8) clear<8>(d), d += 8;
  if (n & 4) clear<4>(d), d += 4;
  if (n & 2) clear<2>(d), d += 2;
  if (n & 1) *d = 0;
  store_fence();
}

void pow2_copy_bytes(const void* src, void* dst, int64_t n) {
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
#if PELX_LEVEL_IS_AVX2
  if (n < 128) {
    copy_bits(s, d, n, 64);
    return;
  }
  int64_t head = 0;
  if (n >= 891) {
    head = (16 - static_cast<int64_t>(reinterpret_cast<uintptr_t>(d) & 15)) & 15;
    for (int64_t i = 0; i < head; ++i) d[i] = s[i];
  }
  const int64_t body = (n - head) / 32 * 32;
  int64_t o = head;
  for (; o < head + body; o += 32) {
    const V16 a = V16::load_bytes(s + o), b = V16::load_bytes(s + o + 16);
    a.store_bytes(d + o);
    b.store_bytes(d + o + 16);
  }
  for (; n - o >= 16; o += 16) move<16>(s + o, d + o);
  for (; o < n; ++o) d[o] = s[o];
#else
  if (n < 256) {
    copy_bits(s, d, n, 128);
    return;
  }
  const int64_t mis = static_cast<int64_t>(reinterpret_cast<uintptr_t>(d) & 31);
  if (mis != 0) {
    move<32>(s, d);
    s += 32 - mis;
    d += 32 - mis;
    n -= 32 - mis;
  }
  if (n < 16384) {
    for (; n >= 256; n -= 256, s += 256, d += 256) {
      V32 r[8];
      for (int i = 7; i >= 0; --i) r[i] = V32::load_bytes(s + 32 * i);
      for (int i = 7; i >= 0; --i) r[i].store_bytes(d + 32 * i);
    }
    copy_bits(s, d, n, 128);
    return;
  }
  if (n % 64 != 0) {
    move<64>(s + n - 64, d + n - 64);
    n -= n % 64;
  }
  copy_down(s, d, n);
#endif
}

void pow2_copy_bytes_rep(const void* src, void* dst, int64_t n) {
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  const uintptr_t apart = reinterpret_cast<uintptr_t>(s) ^ reinterpret_cast<uintptr_t>(d);
  const int w = (apart & 7) == 0 ? 8 : (apart & 3) == 0 ? 4 : (apart & 1) == 0 ? 2 : 1;
  if (w == 1) {
    string_move(d, s, static_cast<uint64_t>(n), 1);
    return;
  }
  const uintptr_t at = reinterpret_cast<uintptr_t>(d);
  int64_t o = 0;
  if (at & 1) move<1>(s, d), o += 1;
  if (w > 2 && ((at + o) & 2)) move<2>(s + o, d + o), o += 2;
  if (w > 4 && ((at + o) & 4)) move<4>(s + o, d + o), o += 4;
  const int64_t rest = n - o, body = rest / w * w;
  string_move(d + o, s + o, static_cast<uint64_t>(rest / w), w);
  o += body;
  const int64_t tail = rest - body;
  if (tail & 4) move<4>(s + o, d + o), o += 4;
  if (tail & 2) move<2>(s + o, d + o), o += 2;
  if (tail & 1) d[o] = s[o];
}

#endif  // PELX_FAMILY_AVX

}  // namespace pelx::PELX_LEVEL_NS
