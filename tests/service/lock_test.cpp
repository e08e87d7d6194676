#include "src/service/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace pelx {
namespace {

TEST(SpinLock, TryFailsWhileHeldAndSucceedsAfterRelease) {
  SvcLock lock{0};
  EXPECT_EQ(svc_lock_try(&lock), 1);
  EXPECT_EQ(lock.load(), 1);
  EXPECT_EQ(svc_lock_try(&lock), 0);
  svc_lock_release(&lock);
  EXPECT_EQ(lock.load(), 0);
  EXPECT_EQ(svc_lock_try(&lock), 1);
  svc_lock_release(&lock);
}

// Threads incrementing a plain counter under the lock lose no update, also
// once waiters have spent their pause budget and yield.
TEST(SpinLock, SerialisesContendingThreads) {
  SvcLock lock{0};
  long counter = 0;
  constexpr int kThreads = 4, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        svc_lock_acquire(&lock);
        long seen = counter;
        if (i % 1000 == 0) std::this_thread::yield();  // hold it a while now and then
        counter = seen + 1;
        svc_lock_release(&lock);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
}

TEST(OneTimeInit, RunsOnceAcrossThreads) {
  std::atomic<int32_t> done{0};
  SvcLock lock{0};
  std::atomic<int> runs{0};
  int result = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      svc_once(&done, &lock, [&] {
        runs.fetch_add(1);
        result = 42;
      });
      EXPECT_EQ(result, 42);  // visible to every thread that returns
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(runs.load(), 1);
}

}  // namespace
}  // namespace pelx
