// A program that provides its own allocator through the four data symbols the
// library looks for when it is loaded. With all four set, every raw
// allocation of the library goes through them; with one of them null, none
// does. Built twice (PELX_TEST_HOOKS_COMPLETE 1 and 0).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>

#include "pelx.h"

namespace {
std::atomic<int> allocations{0};
std::atomic<int> releases{0};

void* counting_malloc(size_t size) {
  allocations.fetch_add(1);
  return malloc(size);
}
void* counting_calloc(size_t count, size_t size) {
  allocations.fetch_add(1);
  return calloc(count, size);
}
void* counting_realloc(void* p, size_t size) { return realloc(p, size); }
void counting_free(void* p) {
  releases.fetch_add(1);
  free(p);
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) void* (*u_malloc_dll)(size_t) = counting_malloc;
__attribute__((visibility("default"))) void* (*u_calloc_dll)(size_t, size_t) = counting_calloc;
#if PELX_TEST_HOOKS_COMPLETE
__attribute__((visibility("default"))) void* (*u_realloc_dll)(void*, size_t) = counting_realloc;
#else
__attribute__((visibility("default"))) void* (*u_realloc_dll)(void*, size_t) = nullptr;
#endif
__attribute__((visibility("default"))) void (*u_free_dll)(void*) = counting_free;
}

namespace {

TEST(AllocatorHooks, TakenAllFourOrNone) {
  (void)counting_realloc;
  void* p = QRX_malloc(256, 128);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128u, 0u);
  QRX_free(p);
#if PELX_TEST_HOOKS_COMPLETE
  EXPECT_EQ(allocations.load(), 1);
  EXPECT_EQ(releases.load(), 1);
#else
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(releases.load(), 0);
#endif
}

}  // namespace
