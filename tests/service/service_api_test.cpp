// The three service exports, through the shared library.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "pelx.h"

namespace {

TEST(ServiceCalls, MallocAlignsAndFreeReleases) {
  const int32_t alignments[] = {0, 1, 48, 64, 100, 4096, -1};
  for (int32_t alignment : alignments) {
    SCOPED_TRACE(alignment);
    const uintptr_t expected = alignment == 4096 ? 4096 : 64;
    void* p = QRX_malloc(1000, alignment);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % expected, 0u);
    std::memset(p, 0x5A, 1000);
    QRX_free(p);
  }
}

TEST(ServiceCalls, MallocRefusesZeroAndOverflowingSizes) {
  EXPECT_EQ(QRX_malloc(0, 64), nullptr);
  EXPECT_EQ(QRX_malloc(UINT64_MAX, 64), nullptr);
  EXPECT_EQ(QRX_malloc(UINT64_MAX - 100, 4096), nullptr);
  QRX_free(nullptr);  // ignored
}

TEST(ServiceCalls, MaxThreadsIsOneForEveryDomain) {
  for (int32_t domain : {0, 1, 2, 3, 4, -1, 1000}) EXPECT_EQ(QRX_Domain_Get_Max_Threads(domain), 1);
}

}  // namespace
