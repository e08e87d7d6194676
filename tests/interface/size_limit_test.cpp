// Sizes whose bytes a signed 64-bit count cannot hold are refused with
// PELX_STATUS_TOO_LARGE at create or commit, whatever the rank, domain,
// precision, storage or batch, and a refused commit allocates nothing. The
// program provides the allocator hooks, so every raw allocation the library
// makes is counted here.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "pelx.h"

namespace {
std::atomic<int64_t> allocations{0};

void* counting_malloc(size_t size) {
  allocations.fetch_add(1);
  return malloc(size);
}
void* counting_calloc(size_t count, size_t size) {
  allocations.fetch_add(1);
  return calloc(count, size);
}
void* counting_realloc(void* p, size_t size) {
  allocations.fetch_add(1);
  return realloc(p, size);
}
void counting_free(void* p) { free(p); }
}  // namespace

extern "C" {
__attribute__((visibility("default"))) void* (*u_malloc_dll)(size_t) = counting_malloc;
__attribute__((visibility("default"))) void* (*u_calloc_dll)(size_t, size_t) = counting_calloc;
__attribute__((visibility("default"))) void* (*u_realloc_dll)(void*, size_t) = counting_realloc;
__attribute__((visibility("default"))) void (*u_free_dll)(void*) = counting_free;
}

namespace {

constexpr int32_t kD = PELX_PREC_DOUBLE, kS = PELX_PREC_SINGLE;
constexpr int32_t kC = PELX_DOMAIN_COMPLEX, kR = PELX_DOMAIN_REAL;
constexpr int32_t kSplit = PELX_LAYOUT_SPLIT, kCce = PELX_LAYOUT_INTERLEAVED;  // conjugate-even complex
constexpr int32_t kOk = PELX_STATUS_OK, kTooLarge = PELX_STATUS_TOO_LARGE;
constexpr int32_t k20 = 1 << 20, k29 = 1 << 29, k30 = 1 << 30;

struct SizeCase {
  const char* what;
  int32_t precision, domain;
  std::vector<int32_t> lengths;
  int32_t storage;      // complex or conjugate-even storage; 0 keeps the default
  int32_t last_stride;  // input stride of the last dimension; 0 keeps the default
  int32_t batch, distance;
  int32_t create_status, commit_status;
};

// Whole arrays of 2^60 elements or more at every rank from 3 up, and batches
// on each side of the limit: a batch of two-point transforms with input
// stride s and distance d reaches s + d * (batch - 1), and the accepted row
// of each pair addresses 2^63 - e bytes for elements of e bytes, the refused
// one 2^63.
const SizeCase kCases[] = {
    {"complex double 2^20 x 2^20 x 2^20: 2^64 bytes", kD, kC, {k20, k20, k20}, 0, 0, 1, 0, kOk, kTooLarge},
    {"complex single 2^20 x 2^20 x 2^20: 2^63 bytes", kS, kC, {k20, k20, k20}, 0, 0, 1, 0, kOk, kTooLarge},
    {"split complex double 2^20 x 2^20 x 2^20", kD, kC, {k20, k20, k20}, kSplit, 0, 1, 0, kOk, kTooLarge},
    {"real double packed 2^20 x 2^20 x 2^20", kD, kR, {k20, k20, k20}, 0, 0, 1, 0, kOk, kTooLarge},
    {"real single complex storage 2^20 cubed", kS, kR, {k20, k20, k20}, kCce, 0, 1, 0, kOk, kTooLarge},
    {"real single packed 2^20 x 2^20 x 2^21", kS, kR, {k20, k20, 2 * k20}, 0, 0, 1, 0, kOk, kTooLarge},
    {"complex double rank 4", kD, kC, {1 << 15, 1 << 15, 1 << 15, 1 << 15}, 0, 0, 1, 0, kOk, kTooLarge},
    {"real double rank 5", kD, kR, {1 << 12, 1 << 12, 1 << 12, 1 << 12, 1 << 12}, 0, 0, 1, 0, kOk, kTooLarge},
    {"complex single rank 6", kS, kC, {1024, 1024, 1024, 1024, 1024, 2048}, 0, 0, 1, 0, kOk, kTooLarge},
    {"complex double rank 7", kD, kC, {512, 512, 512, 512, 512, 512, 64}, 0, 0, 1, 0, kOk, kTooLarge},
    {"rank 7, 2^63 elements", kD, kC, {512, 512, 512, 512, 512, 512, 512}, 0, 0, 1, 0, kTooLarge, kOk},
    {"complex double batch, 2^63 - 16 bytes", kD, kC, {2}, 0, k30 - 2, k29, k30, kOk, kOk},
    {"complex double batch, 2^63 bytes", kD, kC, {2}, 0, k30 - 1, k29, k30, kOk, kTooLarge},
    {"complex single batch, 2^63 - 8 bytes", kS, kC, {2}, 0, k30 - 2, k30, k30, kOk, kOk},
    {"complex single batch, 2^63 bytes", kS, kC, {2}, 0, k30 - 1, k30, k30, kOk, kTooLarge},
    {"real double packed batch, 2^63 - 8 bytes", kD, kR, {2}, 0, k30 - 2, k30, k30, kOk, kOk},
    {"real double packed batch, 2^63 bytes", kD, kR, {2}, 0, k30 - 1, k30, k30, kOk, kTooLarge},
    {"real single 2-D batch, over 2^63 bytes", kS, kR, {k20, k20}, 0, 0, INT32_MAX, k30, kOk, kTooLarge},
};

int32_t create(PelxDescriptorHandle* h, const SizeCase& c) {
  const int32_t rank = static_cast<int32_t>(c.lengths.size());
  return rank == 1 ? PelxCreateDescriptor(h, c.precision, c.domain, 1, c.lengths[0])
                   : PelxCreateDescriptor(h, c.precision, c.domain, rank, c.lengths.data());
}

// Sets what the case changes from the defaults; the input strides of a
// rank-1 case are {offset 0, last_stride}.
void configure(PelxDescriptorHandle h, const SizeCase& c) {
  if (c.storage != 0) {
    const int32_t parameter =
        c.domain == PELX_DOMAIN_COMPLEX ? PELX_CFG_COMPLEX_LAYOUT : PELX_CFG_CONJ_LAYOUT;
    ASSERT_EQ(PelxSetValue(h, parameter, c.storage), PELX_STATUS_OK);
  }
  if (c.last_stride != 0) {
    const int32_t strides[2] = {0, c.last_stride};
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_STRIDES, strides), PELX_STATUS_OK);
  }
  if (c.batch != 1) {
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_BATCH, c.batch), PELX_STATUS_OK);
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_IN_DISTANCE, c.distance), PELX_STATUS_OK);
    ASSERT_EQ(PelxSetValue(h, PELX_CFG_OUT_DISTANCE, c.distance), PELX_STATUS_OK);
  }
}

TEST(SizeLimits, BytesBeyondSixtyFourBitsAreTooLarge) {
  for (const SizeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    PelxDescriptorHandle h = nullptr;
    ASSERT_EQ(create(&h, c), c.create_status);
    if (c.create_status != PELX_STATUS_OK) {
      EXPECT_EQ(h, nullptr);
      continue;
    }
    configure(h, c);
    const int64_t before = allocations.load();
    EXPECT_EQ(PelxCommitDescriptor(h), c.commit_status);
    int32_t state = 0;
    EXPECT_EQ(PelxGetValue(h, PELX_CFG_COMMIT_STATE, &state), PELX_STATUS_OK);
    if (c.commit_status == PELX_STATUS_OK) {
      EXPECT_EQ(state, PELX_STATE_COMMITTED);
      EXPECT_GT(allocations.load(), before) << "the allocator hooks count nothing";
    } else {
      EXPECT_EQ(state, PELX_STATE_UNCOMMITTED);
      EXPECT_EQ(allocations.load(), before) << "a refused commit allocated";
    }
    EXPECT_EQ(PelxFreeDescriptor(&h), PELX_STATUS_OK);
  }
}

}  // namespace
