// The gather and scatter copies of every level against a plain element loop,
// byte for byte: the batched complex copies, the split-complex copies, the
// real-data copies (AVX2 and the AVX-512 levels), the block kernels (the
// gathers at every level, the scatters at the 128- and 256-bit levels) and
// the 4 x 8 tile transpose (AVX and AVX2). Each case places both
// sides in guarded memory with the highest named byte right against a guard
// page where the alignment asked for allows, fills them with bit patterns
// (NaN payloads, negative zeros, subnormals, random bits), runs the kernel
// and the loop on copies, and compares every byte of both sides from 64
// bytes below the lowest named element up to the guard page: what lies
// between rows, between elements and after the last row must be unchanged.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/level/levels.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/levels.h"

#define PELX_DECLARE_COPIES(code)                                                                            \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                                               \
    void copy_gather_vectors_d(int64_t, int64_t, double*, int64_t, const double*, int64_t, int64_t);         \
    void copy_scatter_vectors_d(int64_t, int64_t, const double*, int64_t, double*, int64_t, int64_t);        \
    void copy_gather_vectors_s(int64_t, int64_t, float*, int64_t, const float*, int64_t, int64_t);           \
    void copy_scatter_vectors_s(int64_t, int64_t, const float*, int64_t, float*, int64_t, int64_t);          \
    void copy_split_gather_d(int64_t, int64_t, double*, double*, int64_t, const double*, const double*,      \
                             int64_t, int64_t);                                                              \
    void copy_split_scatter_d(int64_t, int64_t, const double*, const double*, int64_t, double*, double*,     \
                              int64_t, int64_t);                                                             \
    void copy_split_gather_s(int64_t, int64_t, float*, float*, int64_t, const float*, const float*, int64_t, \
                             int64_t);                                                                       \
    void copy_split_scatter_s(int64_t, int64_t, const float*, const float*, int64_t, float*, float*,         \
                              int64_t, int64_t);                                                             \
  }
PELX_FOR_EACH_LEVEL(PELX_DECLARE_COPIES)
#undef PELX_DECLARE_COPIES

#define PELX_DECLARE_BLOCKS(code)                                                       \
  namespace pelx::l##code {                                                             \
    void copy_block_gather4_d(const double*, const int64_t*, const int64_t*, double*);  \
    void copy_block_gather8_d(const double*, const int64_t*, const int64_t*, double*);  \
    void copy_block_scatter4_d(double*, const int64_t*, const int64_t*, const double*); \
    void copy_block_scatter8_d(double*, const int64_t*, const int64_t*, const double*); \
    void copy_block_gather8_s(const float*, const int64_t*, const int64_t*, float*);    \
    void copy_block_gather16_s(const float*, const int64_t*, const int64_t*, float*);   \
    void copy_block_scatter8_s(float*, const int64_t*, const int64_t*, const float*);   \
    void copy_block_scatter16_s(float*, const int64_t*, const int64_t*, const float*);  \
  }
PELX_DECLARE_BLOCKS(0)
PELX_DECLARE_BLOCKS(2)
PELX_DECLARE_BLOCKS(3)
PELX_DECLARE_BLOCKS(4)
PELX_DECLARE_BLOCKS(5)
#undef PELX_DECLARE_BLOCKS
// The AVX-512 levels carry the block gathers only.
#define PELX_DECLARE_GATHERS(code)                                                     \
  namespace pelx::l##code {                                                            \
    void copy_block_gather4_d(const double*, const int64_t*, const int64_t*, double*); \
    void copy_block_gather8_d(const double*, const int64_t*, const int64_t*, double*); \
    void copy_block_gather8_s(const float*, const int64_t*, const int64_t*, float*);   \
    void copy_block_gather16_s(const float*, const int64_t*, const int64_t*, float*);  \
  }
PELX_DECLARE_GATHERS(6)
PELX_DECLARE_GATHERS(7)
#undef PELX_DECLARE_GATHERS

#define PELX_DECLARE_REAL(code)                                                                    \
  namespace pelx::l##code {                                                                        \
    void copy_real_gather_d(int64_t, int64_t, double*, int64_t, const double*, int64_t, int64_t);  \
    void copy_real_scatter_d(int64_t, int64_t, const double*, int64_t, double*, int64_t, int64_t); \
    void copy_real_gather_s(int64_t, int64_t, float*, int64_t, const float*, int64_t, int64_t);    \
    void copy_real_scatter_s(int64_t, int64_t, const float*, int64_t, float*, int64_t, int64_t);   \
  }
PELX_DECLARE_REAL(5)
PELX_DECLARE_REAL(6)
PELX_DECLARE_REAL(7)
#undef PELX_DECLARE_REAL

namespace pelx::l4 {
void copy_transpose_tile4x8_s(const float*, int64_t, float*, int64_t);
}
namespace pelx::l5 {
void copy_transpose_tile4x8_s(const float*, int64_t, float*, int64_t);
}

namespace pelx::test {
namespace {

// Every copy as one signature: (n, count, buffer, second buffer, buffer
// distance, data, second data, stride, distance); the second arrays serve
// the split copies only.
using Call = void (*)(int64_t, int64_t, void*, void*, int64_t, void*, void*, int64_t, int64_t);

enum class Shape {
  kFree,    // any arguments of the table
  kBlock,   // count fixed, distance 1, packed rows, buffer 16-byte aligned
  kTile4x8  // n = 8, count = 4, distance 1
};

struct Family {
  std::string name;
  int element;  // bytes moved together
  int unit;     // bytes per unit of the strided side's stride and distance
  bool split;
  bool gather;
  Shape shape;
  int64_t fixed_count;
  Call call;
};

// Casts of the untyped arguments to the kernels' types.
#define PELX_D(T, p) static_cast<T*>(p)
#define PELX_VECTORS(code, fn, T, gather)                                                \
  Family {                                                                               \
#fn, 2 * int(sizeof(T)), 2 * int(sizeof(T)), false, gather, Shape::kFree, 0,         \
        [](int64_t n, int64_t c, void* b, void*, int64_t bd, void* d, void*, int64_t s,  \
           int64_t dist) { l##code::fn(n, c, PELX_D(T, b), bd, PELX_D(T, d), s, dist); } \
  }
#define PELX_REAL(code, fn, T, gather)                                                   \
  Family {                                                                               \
#fn, 2 * int(sizeof(T)), int(sizeof(T)), false, gather, Shape::kFree, 0,             \
        [](int64_t n, int64_t c, void* b, void*, int64_t bd, void* d, void*, int64_t s,  \
           int64_t dist) { l##code::fn(n, c, PELX_D(T, b), bd, PELX_D(T, d), s, dist); } \
  }
#define PELX_SPLIT(code, fn, T, gather)                                                                   \
  Family {                                                                                                \
#fn, int(sizeof(T)), int(sizeof(T)), true, gather, Shape::kFree, 0,                                     \
        [](int64_t n, int64_t c, void* b, void* b1, int64_t bd, void* d, void* d1, int64_t s, int64_t dist) { \
          l##code::fn(n, c, PELX_D(T, b), PELX_D(T, b1), bd, PELX_D(T, d), PELX_D(T, d1), s, dist);         \
        } \
  }
#define PELX_BLOCK(code, fn, T, gather, vectors)                                        \
  Family {                                                                              \
#fn, 2 * int(sizeof(T)), 2 * int(sizeof(T)), false, gather, Shape::kBlock, vectors, \
        [](int64_t n, int64_t, void* b, void*, int64_t, void* d, void*, int64_t s,      \
           int64_t) { l##code::fn(PELX_D(T, d), &s, &n, PELX_D(T, b)); }                \
  }
#define PELX_TILE(code)                                                                        \
  Family {                                                                                     \
    "copy_transpose_tile4x8_s", 8, 8, false, false, Shape::kTile4x8, 4,                        \
        [](int64_t, int64_t, void* b, void*, int64_t bd, void* d, void*, int64_t s, int64_t) { \
          l##code::copy_transpose_tile4x8_s(PELX_D(float, b), bd, PELX_D(float, d), s);        \
        }                                                                                      \
  }

#define PELX_ALL_LEVELS(code)                                    \
  PELX_VECTORS(code, copy_gather_vectors_d, double, true),       \
      PELX_VECTORS(code, copy_scatter_vectors_d, double, false), \
      PELX_VECTORS(code, copy_gather_vectors_s, float, true),    \
      PELX_VECTORS(code, copy_scatter_vectors_s, float, false),  \
      PELX_SPLIT(code, copy_split_gather_d, double, true),       \
      PELX_SPLIT(code, copy_split_scatter_d, double, false),     \
      PELX_SPLIT(code, copy_split_gather_s, float, true),        \
      PELX_SPLIT(code, copy_split_scatter_s, float, false)
#define PELX_BLOCKS(code)                                        \
  PELX_BLOCK(code, copy_block_gather4_d, double, true, 4),       \
      PELX_BLOCK(code, copy_block_gather8_d, double, true, 8),   \
      PELX_BLOCK(code, copy_block_scatter4_d, double, false, 4), \
      PELX_BLOCK(code, copy_block_scatter8_d, double, false, 8), \
      PELX_BLOCK(code, copy_block_gather8_s, float, true, 8),    \
      PELX_BLOCK(code, copy_block_gather16_s, float, true, 16),  \
      PELX_BLOCK(code, copy_block_scatter8_s, float, false, 8),  \
      PELX_BLOCK(code, copy_block_scatter16_s, float, false, 16)
#define PELX_GATHERS(code)                                     \
  PELX_BLOCK(code, copy_block_gather4_d, double, true, 4),     \
      PELX_BLOCK(code, copy_block_gather8_d, double, true, 8), \
      PELX_BLOCK(code, copy_block_gather8_s, float, true, 8),  \
      PELX_BLOCK(code, copy_block_gather16_s, float, true, 16)
#define PELX_REALS(code)                                                                                  \
  PELX_REAL(code, copy_real_gather_d, double, true), PELX_REAL(code, copy_real_scatter_d, double, false), \
      PELX_REAL(code, copy_real_gather_s, float, true), PELX_REAL(code, copy_real_scatter_s, float, false)

struct Level {
  int code;
  std::vector<Family> families;
};

const Level kLevels[] = {
    {0, {PELX_ALL_LEVELS(0), PELX_BLOCKS(0)}},
    {2, {PELX_ALL_LEVELS(2), PELX_BLOCKS(2)}},
    {3, {PELX_ALL_LEVELS(3), PELX_BLOCKS(3)}},
    {4, {PELX_ALL_LEVELS(4), PELX_BLOCKS(4), PELX_TILE(4)}},
    {5, {PELX_ALL_LEVELS(5), PELX_BLOCKS(5), PELX_TILE(5), PELX_REALS(5)}},
    {6, {PELX_ALL_LEVELS(6), PELX_GATHERS(6), PELX_REALS(6)}},
    {7, {PELX_ALL_LEVELS(7), PELX_GATHERS(7), PELX_REALS(7)}},
};

// One argument set.
struct Args {
  int64_t n, count, buffer_distance, stride, distance;
  int buffer_offset, data_offset;  // bytes past a 16-byte boundary
};

// Byte offsets of the named elements from a side's pointer.
std::vector<int64_t> data_offsets(const Family& f, const Args& a) {
  std::vector<int64_t> out;
  for (int64_t v = 0; v < a.count; ++v)
    for (int64_t k = 0; k < a.n; ++k) out.push_back((k * a.stride + v * a.distance) * f.unit);
  return out;
}
std::vector<int64_t> buffer_offsets(const Family& f, const Args& a) {
  std::vector<int64_t> out;
  for (int64_t v = 0; v < a.count; ++v)
    for (int64_t k = 0; k < a.n; ++k) out.push_back((v * a.buffer_distance + k) * f.element);
  return out;
}

bool disjoint(std::vector<int64_t> offsets, int element) {
  std::sort(offsets.begin(), offsets.end());
  for (size_t i = 1; i < offsets.size(); ++i)
    if (offsets[i] < offsets[i - 1] + element) return false;
  return true;
}

// Bit patterns that a copy through arithmetic would change or flush.
uint64_t next_word(uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  const uint64_t r = state >> 11;
  switch (r % 6) {
    case 0:
      return 0x7ff4000000000000ull | (r & 0xfffff);  // signalling NaN, payload
    case 1:
      return 0x8000000000000000ull;  // -0.0
    case 2:
      return 0x000000000000babeull ^ (r << 40 >> 40);  // subnormal double
    case 3:
      return 0xffa00001807fff01ull;  // float NaN, float -0 / subnormal
    default:
      return r * 0x9e3779b97f4a7c15ull;
  }
}

// One side of a case: guarded memory whose last named byte ends at the
// guard page (or as close to it as the pointer's offset allows), and the
// compared window [low, end).
class Side {
 public:
  explicit Side(size_t bytes) : memory_(bytes, 1) {}

  // Places the pointer so that offsets [lo, hi) fit before the guard page
  // and the pointer is `offset` bytes past a 16-byte boundary.
  std::byte* place(int64_t lo, int64_t hi, int offset) {
    std::byte* guard = memory_.data() + memory_.size_bytes();
    const int64_t tail = ((-offset - hi) % 16 + 16) % 16;
    std::byte* p = guard - tail - hi;
    window_ = p + lo - 64;
    EXPECT_GE(window_, memory_.data()) << "side too small for the case";
    size_ = static_cast<size_t>(guard - window_);
    return p;
  }
  void fill(uint64_t seed) {
    uint64_t state = seed;
    for (size_t i = 0; i < size_; i += 8) {
      const uint64_t w = next_word(state);
      std::memcpy(window_ + i, &w, std::min<size_t>(8, size_ - i));
    }
    shadow_.assign(window_, window_ + size_);
  }
  // The shadow address of a real address.
  std::byte* shadow(std::byte* p) { return shadow_.data() + (p - window_); }
  bool matches() const { return std::memcmp(window_, shadow_.data(), size_) == 0; }
  bool intact() const { return memory_.canaries_intact(); }

 private:
  GuardedBytes memory_;
  std::byte* window_ = nullptr;
  size_t size_ = 0;
  std::vector<std::byte> shadow_;
};

// The plain element loop.
void reference(const Family& f, const Args& a, std::byte* buffer, std::byte* data) {
  for (int64_t v = 0; v < a.count; ++v)
    for (int64_t k = 0; k < a.n; ++k) {
      std::byte* b = buffer + (v * a.buffer_distance + k) * f.element;
      std::byte* d = data + (k * a.stride + v * a.distance) * f.unit;
      if (f.gather) {
        std::memmove(b, d, f.element);
      } else {
        std::memmove(d, b, f.element);
      }
    }
}

std::pair<int64_t, int64_t> span(const std::vector<int64_t>& offsets, int element) {
  if (offsets.empty()) return {0, 0};
  const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
  return {*lo, *hi + element};
}

class Harness {
 public:
  Harness() : buffer_{Side(1 << 18), Side(1 << 18)}, data_{Side(1 << 18), Side(1 << 18)} {}

  // Runs one case; returns an empty string or what went wrong.
  std::string run(const Family& f, const Args& a, uint64_t seed) {
    const auto [blo, bhi] = span(buffer_offsets(f, a), f.element);
    const auto [dlo, dhi] = span(data_offsets(f, a), f.element);
    const int arrays = f.split ? 2 : 1;
    std::byte* b[2];
    std::byte* d[2];
    for (int i = 0; i < arrays; ++i) {
      b[i] = buffer_[i].place(blo, bhi, a.buffer_offset);
      d[i] = data_[i].place(dlo, dhi, a.data_offset);
      buffer_[i].fill(seed + 4 * i);
      data_[i].fill(seed + 4 * i + 1);
    }
    f.call(a.n, a.count, b[0], f.split ? b[1] : nullptr, a.buffer_distance, d[0], f.split ? d[1] : nullptr,
           a.stride, a.distance);
    for (int i = 0; i < arrays; ++i) reference(f, a, buffer_[i].shadow(b[i]), data_[i].shadow(d[i]));
    for (int i = 0; i < arrays; ++i) {
      if (!buffer_[i].matches()) return "buffer side differs";
      if (!data_[i].matches()) return "strided side differs";
      if (!buffer_[i].intact() || !data_[i].intact()) return "canary overwritten";
    }
    return "";
  }

 private:
  Side buffer_[2];
  Side data_[2];
};

std::string describe(const Family& f, const Args& a) {
  return f.name + " n=" + std::to_string(a.n) + " count=" + std::to_string(a.count) +
         " buffer_distance=" + std::to_string(a.buffer_distance) + " stride=" + std::to_string(a.stride) +
         " distance=" + std::to_string(a.distance) + " offsets=" + std::to_string(a.buffer_offset) + "/" +
         std::to_string(a.data_offset);
}

// The table of a family: every argument set of its shape whose written
// elements are pairwise distinct.
std::vector<Args> table(const Family& f) {
  const int64_t kN[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17};
  const int64_t kCount[] = {-1, 0, 1, 2, 3, 4, 5, 8, 12, 16, 17, 32};
  // Strides and distances in elements; the real-data copies count reals, so
  // theirs are doubled and the odd ones made odd in reals.
  const bool reals = f.unit != f.element;
  const int scale = f.element / f.unit;
  const int odd = reals ? 1 : 0;
  const int offsets[] = {0, reals ? f.unit : 8};
  std::vector<Args> out;
  for (int64_t n : kN) {
    if (f.shape == Shape::kTile4x8 && n != 8) continue;
    for (int64_t count : kCount) {
      if (f.shape != Shape::kFree && count != f.fixed_count) continue;
      const int64_t distances[] = {1, 2, 3, -1, -(n + 2)};
      const int64_t strides[] = {1, count, -count, 3 * count + 1};
      for (int64_t dist : distances) {
        if (f.shape != Shape::kFree && dist != 1) continue;
        for (int64_t stride : strides) {
          for (int64_t buffer_distance : {n, n + 1}) {
            if (f.shape == Shape::kBlock && buffer_distance != n) continue;
            for (int bo : offsets) {
              if (f.shape == Shape::kBlock && bo != 0) continue;
              for (int dof : offsets) {
                Args a{n,
                       count,
                       buffer_distance,
                       stride * scale + (stride % 2 != 0 ? odd : 0),
                       dist * scale + (dist % 2 != 0 ? odd : 0),
                       bo,
                       dof};
                if (f.shape == Shape::kTile4x8) a.buffer_distance = buffer_distance + 8;
                const auto written = f.gather ? buffer_offsets(f, a) : data_offsets(f, a);
                if (!disjoint(written, f.element)) continue;
                out.push_back(a);
              }
            }
          }
        }
      }
    }
  }
  return out;
}

std::string level_label(const ::testing::TestParamInfo<Level>& info) {
  return "L" + std::to_string(info.param.code);
}

class CopyBatch : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    if (!host_supports_level(GetParam().code)) GTEST_SKIP() << "host cannot run this level";
  }
  const Family& family(const std::string& name) {
    for (const Family& f : GetParam().families)
      if (f.name == name) return f;
    throw std::invalid_argument(name);
  }
};

TEST_P(CopyBatch, EveryFamilyMatchesTheElementLoop) {
  Harness h;
  uint64_t seed = 1;
  for (const Family& f : GetParam().families) {
    const std::vector<Args> cases = table(f);
    ASSERT_FALSE(cases.empty()) << f.name;
    int failures = 0;
    for (const Args& a : cases) {
      const std::string error = h.run(f, a, seed += 8);
      if (!error.empty()) {
        ADD_FAILURE() << describe(f, a) << ": " << error;
        if (++failures == 10) break;
      }
    }
  }
}

// Gather, then scatter the buffer to a cleared copy of the strided side:
// the named elements come back, bit for bit.
TEST_P(CopyBatch, GatherThenScatterRestores) {
  const int level = GetParam().code;
  const std::pair<const char*, const char*> pairs[] = {{"copy_gather_vectors_d", "copy_scatter_vectors_d"},
                                                       {"copy_gather_vectors_s", "copy_scatter_vectors_s"},
                                                       {"copy_split_gather_d", "copy_split_scatter_d"},
                                                       {"copy_split_gather_s", "copy_split_scatter_s"},
                                                       {"copy_real_gather_d", "copy_real_scatter_d"},
                                                       {"copy_real_gather_s", "copy_real_scatter_s"}};
  for (auto [gname, sname] : pairs) {
    if (level < 5 && std::string(gname).find("real") != std::string::npos) continue;
    const Family& g = family(gname);
    const Family& s = family(sname);
    for (int64_t count : {1, 4, 8, 16, 3}) {
      for (int64_t stride_e : {1, 17, -17}) {
        const int64_t n = 13, dist_e = stride_e == 1 ? n + 1 : 1;
        const int scale = g.element / g.unit;
        const int64_t stride = stride_e * scale + (scale == 2 ? 1 : 0), dist = dist_e * scale;
        std::vector<std::byte> data(64 * 1024), copy(64 * 1024, std::byte{0}), buffer(count * n * 16);
        uint64_t state = 7;
        for (size_t i = 0; i < data.size(); i += 8) {
          const uint64_t w = next_word(state);
          std::memcpy(&data[i], &w, 8);
        }
        std::byte* base = data.data() + 32 * 1024;
        std::byte* base2 = copy.data() + 32 * 1024;
        std::vector<std::byte> buffer2(buffer.size());
        g.call(n, count, buffer.data(), buffer2.data(), n, base, base, stride, dist);
        s.call(n, count, buffer.data(), buffer2.data(), n, base2, base2, stride, dist);
        for (int64_t v = 0; v < count; ++v)
          for (int64_t k = 0; k < n; ++k) {
            const int64_t at = (k * stride + v * dist) * g.unit;
            ASSERT_EQ(std::memcmp(base + at, base2 + at, g.element), 0)
                << gname << " count=" << count << " stride=" << stride << " v=" << v << " k=" << k;
          }
      }
    }
  }
}

// Sixteen interleaved single-precision vectors into packed, aligned rows
// (the block kernel where the level has one) give the same rows as the
// padded buffer and the buffer 8 bytes off a 16-byte boundary.
TEST_P(CopyBatch, PackedAlignedBatchEqualsOtherBuffers) {
  const Family& g = family("copy_gather_vectors_s");
  for (int64_t n : {1, 3, 4, 8, 13, 16}) {
    const int64_t stride = 19;
    alignas(64) static float src[32 * 20 + 64];
    for (size_t i = 0; i < sizeof(src) / sizeof(float); ++i) src[i] = static_cast<float>(i) - 0.5f;
    alignas(64) static float packed[16 * 17 * 2 + 8], padded[16 * 18 * 2 + 8], off[16 * 17 * 2 + 8];
    g.call(n, 16, packed, nullptr, n, src, nullptr, stride, 1);
    g.call(n, 16, padded, nullptr, n + 1, src, nullptr, stride, 1);
    g.call(n, 16, off + 2, nullptr, n, src, nullptr, stride, 1);
    for (int64_t v = 0; v < 16; ++v) {
      EXPECT_EQ(std::memcmp(packed + 2 * v * n, padded + 2 * v * (n + 1), 8 * n), 0)
          << "n=" << n << " v=" << v;
      EXPECT_EQ(std::memcmp(packed + 2 * v * n, off + 2 + 2 * v * n, 8 * n), 0) << "n=" << n << " v=" << v;
    }
  }
}

// The real-data copies: a gather from p scattered to p minus one real moves
// every pair one real lower and leaves the highest real of the run alone.
// Positions 2^31 bytes and more away from the pointer, on the interleaved,
// contiguous and element paths: every offset is a 64-bit product. The
// strided side is a sparse reservation of which only the named pages are
// touched.
TEST_P(CopyBatch, PositionsBeyondTwoGigabytes) {
  const size_t reserve = (size_t{1} << 32) + (size_t{1} << 16);
  void* map =
      mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  std::byte* data = static_cast<std::byte*>(map) + 4096;
  for (const Family& f : GetParam().families) {
    if (f.shape != Shape::kFree) continue;
    const int64_t far = (int64_t{1} << 31) / f.unit;
    const int64_t layouts[][2] = {{far, f.element / f.unit}, {f.element / f.unit, far}, {far + 2, far}};
    for (const auto& [stride, dist] : layouts) {
      const Args a{2, 2, 2, stride, dist, 0, 0};
      std::byte buffer[2][64] = {}, expect[2][64] = {};
      uint64_t state = static_cast<uint64_t>(stride);
      for (int i = 0; i < 2; ++i)
        for (int w = 0; w < 8; ++w) {
          const uint64_t x = next_word(state);
          std::memcpy(&buffer[i][8 * w], &x, 8);
        }
      std::memcpy(buffer[1], buffer[0], sizeof buffer[0]);  // split: both parts write the same array
      const std::vector<int64_t> at = data_offsets(f, a);
      for (size_t e = 0; e < at.size(); ++e)
        for (int i = 0; i < f.element; ++i) data[at[e] + i] = std::byte(17 * e + i + 1);
      std::memcpy(expect, buffer, sizeof buffer);
      if (f.gather) reference(f, a, expect[0], data);
      f.call(2, 2, buffer[0], buffer[1], 2, data, data, stride, dist);
      if (f.gather) {
        EXPECT_EQ(std::memcmp(buffer[0], expect[0], 4 * f.element), 0) << describe(f, a);
      } else {
        for (size_t e = 0; e < at.size(); ++e) {
          const int64_t v = static_cast<int64_t>(e) / 2, k = static_cast<int64_t>(e) % 2;
          EXPECT_EQ(std::memcmp(data + at[e], &buffer[0][(v * 2 + k) * f.element], f.element), 0)
              << describe(f, a);
        }
      }
    }
  }
  munmap(map, reserve);
}

using RealDataCopy = CopyBatch;
TEST_P(RealDataCopy, GatherScatterShiftsOneRealLower) {
  const Family& g = family("copy_real_gather_d");
  const Family& s = family("copy_real_scatter_d");
  const int64_t n = 4, count = 5, dist = 11;  // odd distance in doubles
  std::vector<double> a(count * dist + 8), expect;
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i);
  double* p = a.data() + 1;
  expect = a;
  for (int64_t v = 0; v < count; ++v)
    for (int64_t r = 0; r < 2 * n; ++r) expect[1 + v * dist + r - 1] = a[1 + v * dist + r];
  std::vector<double> buffer(2 * n * count);
  g.call(n, count, buffer.data(), nullptr, n, p, nullptr, 2, dist);
  s.call(n, count, buffer.data(), nullptr, n, p - 1, nullptr, 2, dist);
  EXPECT_EQ(a, expect);
}

// One split vector with element stride -1 reads downwards from the pointer.
TEST_P(CopyBatch, SplitNegativeStrideReadsDownwards) {
  const Family& g = family("copy_split_gather_d");
  double re[8], im[8], out_re[5], out_im[5];
  for (int i = 0; i < 8; ++i) {
    re[i] = i;
    im[i] = -i;
  }
  g.call(5, 1, out_re, out_im, 0, re + 7, im + 7, -1, 0);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(out_re[k], 7 - k);
    EXPECT_EQ(out_im[k], -(7 - k));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, CopyBatch, ::testing::ValuesIn(kLevels), level_label);
// The real-data copies exist at AVX2 and the AVX-512 levels.
INSTANTIATE_TEST_SUITE_P(Levels, RealDataCopy,
                         ::testing::ValuesIn(levels_where(kLevels,
                                                          [](const Level& l) { return l.code >= 5; })),
                         level_label);

}  // namespace
}  // namespace pelx::test
