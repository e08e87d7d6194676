#include "src/service/scratch_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "src/service/attach.h"
#include "src/service/memory.h"

namespace pelx {
namespace {

// Pools belong to threads: each case that depends on what a pool holds runs
// on a thread of its own, which starts with an empty pool.
template <class Body>
void on_fresh_thread(Body body) {
  std::thread(body).join();
}

// Blocks of svc_mem_alloc carry a header recording the requested layout;
// pooled blocks carry none.
bool has_heap_header(void* p, uint64_t size) {
  const auto* h = reinterpret_cast<const MemBlockHeader*>(static_cast<char*>(p) - sizeof(MemBlockHeader));
  return h->reserved == 0 && h->alignment == 64 && h->raw_size == size + 64 + 24;
}

TEST(ScratchPool, ReusesFreedBlocksExactSizeFirst) {
  on_fresh_thread([] {
    EXPECT_EQ(svc_mem_alloc_pooled(0, 64), nullptr);
    void* p = svc_mem_alloc_pooled(1000, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64u, 0u);
    std::memset(p, 0x5A, 1000);
    svc_mem_free_pooled(p);
    EXPECT_EQ(svc_mem_alloc_pooled(1000, 64), p);
    svc_mem_free_pooled(p);
    // 900 + 64 fits the cached 1064-byte block.
    EXPECT_EQ(svc_mem_alloc_pooled(900, 64), p);
    svc_mem_free_pooled(p);
    // A larger alignment re-aligns inside the same block when it fits.
    void* q = svc_mem_alloc_pooled(500, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 256u, 0u);
    EXPECT_LT(std::abs(static_cast<char*>(q) - static_cast<char*>(p)), 256);
    svc_mem_free_pooled(q);
  });
}

TEST(ScratchPool, ReplacesASmallerBlockThenFallsBackWhenAllInUse) {
  on_fresh_thread([] {
    std::vector<void*> small(kSvcPoolSlots);
    for (void*& p : small) p = svc_mem_alloc_pooled(1000, 64);
    for (void* p : small) svc_mem_free_pooled(p);

    // Five 1000-byte blocks cached and free: 2000 bytes replace the first.
    void* big = svc_mem_alloc_pooled(2000, 64);
    ASSERT_NE(big, nullptr);
    std::memset(big, 1, 2000);
    std::vector<void*> again(kSvcPoolSlots - 1);
    for (void*& p : again) p = svc_mem_alloc_pooled(1000, 64);
    EXPECT_TRUE(std::is_permutation(again.begin(), again.end(), small.begin() + 1));

    // All five in use: the next one comes from svc_mem_alloc, and its free
    // goes back there (a sanitizer build sees a wrong release).
    void* spill = svc_mem_alloc_pooled(300, 64);
    ASSERT_NE(spill, nullptr);
    EXPECT_TRUE(has_heap_header(spill, 300));
    svc_mem_free_pooled(spill);
    for (void* p : again) svc_mem_free_pooled(p);
    svc_mem_free_pooled(big);
  });
}

TEST(ScratchPool, PoolsUpTo128MiB) {
  on_fresh_thread([] {
    const uint64_t limit = kSvcPoolMaxBytes;
    void* over = svc_mem_alloc_pooled(limit + 1, 64);
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(has_heap_header(over, limit + 1));
    svc_mem_free_pooled(over);
    void* at = svc_mem_alloc_pooled(limit, 64);
    ASSERT_NE(at, nullptr);
    svc_mem_free_pooled(at);
    EXPECT_EQ(svc_mem_alloc_pooled(limit, 64), at);
    svc_mem_free_pooled(at);
  });
}

// A block freed by another thread is marked free in its owner's pool (the
// owner gets it again), and a block still in use when its owner exits stays
// pooled: freeing it later from another thread finds it.
TEST(ScratchPool, CrossThreadFreeFindsTheOwnersPool) {
  on_fresh_thread([] {
    void* p = svc_mem_alloc_pooled(4000, 64);
    ASSERT_NE(p, nullptr);
    on_fresh_thread([p] { svc_mem_free_pooled(p); });
    EXPECT_EQ(svc_mem_alloc_pooled(4000, 64), p);
    svc_mem_free_pooled(p);
  });

  void* left_in_use = nullptr;
  on_fresh_thread([&] {
    left_in_use = svc_mem_alloc_pooled(2000, 64);
    svc_mem_free_pooled(svc_mem_alloc_pooled(3000, 64));  // cached and free at exit
  });
  ASSERT_NE(left_in_use, nullptr);
  std::memset(left_in_use, 7, 2000);
  on_fresh_thread([&] { svc_mem_free_pooled(left_in_use); });
}

TEST(ScratchPool, DetachOfAThreadWithoutPoolDoesNothing) {
  on_fresh_thread([] {
    svc_mem_thread_detach();
    EXPECT_EQ(svc_mem_thread_number(), 0);
  });
}

TEST(ScratchPool, LocatesThreadEntries) {
  struct Case {
    int32_t number, table;
    uint64_t index;
  };
  const Case cases[] = {{1, 0, 0},
                        {1024, 0, 1023},
                        {1025, 1, 0},
                        {2048, 1, 1023},
                        {2049, 2, 0},
                        {4097, 3, 0},
                        {INT32_MAX, 21, (uint64_t{1} << 30) - 2}};
  for (const Case& c : cases) {
    int32_t table = -1;
    uint64_t index = 0;
    svc_mem_entry_location(c.number, &table, &index);
    EXPECT_EQ(table, c.table) << c.number;
    EXPECT_EQ(index, c.index) << c.number;
  }
}

// ---- settings and process-wide states: each in a fresh process ----

class ScratchPoolDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ScratchPoolDeathTest, DisabledFastMemoryManagerBypassesThePools) {
  EXPECT_EXIT(
      {
        setenv("QRX_DISABLE_FAST_MM", "1", 1);
        void* p = svc_mem_alloc_pooled(100, 0);
        bool ok = p != nullptr && has_heap_header(p, 100);
        svc_mem_free_pooled(p);
        ok = ok && svc_mem_thread_number() == 0;
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Without thread-local storage the pools step aside for good: the set-up is
// not tried again, and allocations and frees still work.
TEST_F(ScratchPoolDeathTest, NoThreadLocalStorageBypassesThePools) {
  EXPECT_EXIT(
      {
        std::vector<pthread_key_t> keys;
        pthread_key_t key;
        while (pthread_key_create(&key, nullptr) == 0) keys.push_back(key);
        void* p = svc_mem_alloc_pooled(100, 64);
        bool ok = p != nullptr && has_heap_header(p, 100) && svc_mem_pools_available() == 0;
        svc_mem_free_pooled(p);
        for (pthread_key_t k : keys) pthread_key_delete(k);
        p = svc_mem_alloc_pooled(100, 64);
        ok = ok && has_heap_header(p, 100) && svc_mem_pools_available() == 0;
        svc_mem_free_pooled(p);
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A release that finds a block in use keeps the numbering; one that finds
// nothing in use starts a new generation, numbered from 1 again.
TEST_F(ScratchPoolDeathTest, ReleaseAllRenumbersOnlyWhenNothingIsInUse) {
  EXPECT_EXIT(
      {
        bool ok = true;
        svc_mem_free_pooled(svc_mem_alloc_pooled(1000, 64));
        ok = ok && svc_mem_thread_number() == 1;
        std::thread([&] {
          svc_mem_free_pooled(svc_mem_alloc_pooled(1000, 64));
          ok = ok && svc_mem_thread_number() == 2;
        }).join();
        void* held = svc_mem_alloc_pooled(1000, 64);
        svc_mem_release_all();
        ok = ok && svc_mem_pool_generation() == 0 && svc_mem_thread_number() == 1;
        svc_mem_free_pooled(held);
        svc_mem_release_all();
        ok = ok && svc_mem_pool_generation() == 1 && svc_mem_thread_number() == 0;
        std::thread([&] {
          svc_mem_free_pooled(svc_mem_alloc_pooled(1000, 64));
          ok = ok && svc_mem_thread_number() == 1;
        }).join();
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A block still in use when the finalisation ran (its pool is then kept) is
// freed by a thread that no longer has thread-local storage: it is found in
// its pool, not leaked and not handed to the heap, so the next release can
// give everything back and start a new generation.
TEST_F(ScratchPoolDeathTest, FreeWithoutThreadRecordStillFindsThePooledBlock) {
  EXPECT_EXIT(
      {
        void* held = svc_mem_alloc_pooled(1000, 64);
        svc_finalize_once();
        bool ok = svc_mem_pools_available() == 0 && svc_mem_pool_generation() == 0;
        svc_mem_free_pooled(held);
        svc_mem_release_all();
        ok = ok && svc_mem_pool_generation() == 1;
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- exit list and finalisation ----

std::vector<int>* run_order = nullptr;
void record_run(void* argument) {
  run_order->push_back(static_cast<int>(reinterpret_cast<intptr_t>(argument)));
}
void exit_with_7(void*) { _exit(7); }

TEST_F(ScratchPoolDeathTest, ExitListRunsLastFirstAndRefusesA33rd) {
  EXPECT_EXIT(
      {
        std::vector<int> order;
        run_order = &order;
        bool ok = true;
        for (int i = 0; i < kSvcExitListCapacity; ++i) {
          ok = ok && svc_atexit_register(record_run, reinterpret_cast<void*>(intptr_t{i})) == 0;
        }
        ok = ok && svc_atexit_register(record_run, reinterpret_cast<void*>(intptr_t{99})) == 1;
        svc_atexit_run();
        std::vector<int> expected(kSvcExitListCapacity);
        for (int i = 0; i < kSvcExitListCapacity; ++i) expected[i] = kSvcExitListCapacity - 1 - i;
        ok = ok && order == expected;
        // The list is empty again and takes new entries.
        ok = ok && svc_atexit_register(record_run, nullptr) == 0;
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The library's unload notification while the process goes on finalises:
// pools released, then the exit callbacks. At process exit it does nothing.
TEST_F(ScratchPoolDeathTest, UnloadFinalisesButProcessExitDoesNot) {
  EXPECT_EXIT(
      {
        svc_mem_free_pooled(svc_mem_alloc_pooled(1000, 64));
        svc_atexit_register(exit_with_7, nullptr);
        svc_library_detach();
        _exit(0);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        svc_mem_free_pooled(svc_mem_alloc_pooled(1000, 64));
        svc_atexit_register(exit_with_7, nullptr);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pelx
