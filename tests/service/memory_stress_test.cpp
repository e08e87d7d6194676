#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "src/service/memory.h"
#include "src/service/scratch_pool.h"

namespace pelx {
namespace {

// Many threads allocating, filling, checking and freeing blocks of mixed
// sizes and alignments at once, some freed by another thread than the one
// that allocated them. Run under ThreadSanitizer and AddressSanitizer too.
TEST(MemoryStress, ConcurrentAllocateFillFree) {
  constexpr int kThreads = 8, kRounds = 2000;
  std::vector<std::vector<void*>> handed_over(kThreads);
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      uint64_t state = 0x9E3779B97F4A7C15ull * (t + 1);
      std::vector<void*> live;
      for (int i = 0; i < kRounds; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const uint64_t size = 1 + (state >> 33) % 5000;
        const int32_t alignment = int32_t{1} << ((state >> 20) % 13);
        auto* p = static_cast<unsigned char*>(svc_mem_alloc(size, alignment));
        if (p == nullptr || reinterpret_cast<uintptr_t>(p) % (alignment < 64 ? 64 : alignment) != 0) {
          ++failures[t];
          continue;
        }
        std::memset(p, t + 1, size);
        if (p[0] != t + 1 || p[size - 1] != t + 1) ++failures[t];
        if (i % 3 == 0) {
          live.push_back(p);
        } else {
          svc_mem_free(p);
        }
      }
      handed_over[t] = std::move(live);
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  // Blocks allocated on one thread are released from another.
  std::vector<std::thread> releasers;
  for (int t = 0; t < kThreads; ++t) {
    releasers.emplace_back([&, t] {
      for (void* p : handed_over[(t + 1) % kThreads]) svc_mem_free(p);
    });
  }
  for (auto& th : releasers) th.join();
}

// Scratch blocks taken from the pools on one thread and given back on
// another while their owners keep allocating: each thread hands its blocks to
// the next one and frees what the previous one handed it. The pools hold five
// blocks, so some requests fall back to the heap and their frees must tell
// the two apart. Every block carries its own byte pattern, checked before the
// free: a block handed out twice while in use would show up here (and as a
// race under ThreadSanitizer).
class PooledStress : public ::testing::TestWithParam<int> {};

TEST_P(PooledStress, CrossThreadFrees) {
  const int threads = GetParam();
  constexpr int kRounds = 400, kPerRound = 4;
  struct Mailbox {
    std::mutex lock;
    std::vector<std::pair<unsigned char*, uint64_t>> blocks;
  };
  std::vector<Mailbox> mailboxes(threads);
  std::vector<int> failures(threads, 0);
  auto check_and_free = [](std::pair<unsigned char*, uint64_t> b) {
    const unsigned char pattern = b.first[0];
    bool ok = true;
    for (uint64_t i = 0; i < b.second; ++i) ok = ok && b.first[i] == pattern;
    svc_mem_free_pooled(b.first);
    return ok;
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      uint64_t state = 0xD1B54A32D192ED03ull * (t + 1);
      for (int round = 0; round < kRounds; ++round) {
        std::vector<std::pair<unsigned char*, uint64_t>> made;
        for (int k = 0; k < kPerRound; ++k) {
          state = state * 6364136223846793005ull + 1442695040888963407ull;
          const uint64_t size = 64 + (state >> 40) % 3000;
          auto* p = static_cast<unsigned char*>(svc_mem_alloc_pooled(size, 64 << ((state >> 20) % 3)));
          if (p == nullptr) {
            ++failures[t];
            continue;
          }
          std::memset(p, static_cast<int>((state >> 8) & 0xFF), size);
          made.emplace_back(p, size);
        }
        // Keep one block for ourselves now and then: an own free.
        if (!made.empty() && round % 3 == 0) {
          if (!check_and_free(made.back())) ++failures[t];
          made.pop_back();
        }
        {
          Mailbox& next = mailboxes[(t + 1) % threads];
          std::lock_guard<std::mutex> hold(next.lock);
          next.blocks.insert(next.blocks.end(), made.begin(), made.end());
        }
        std::vector<std::pair<unsigned char*, uint64_t>> received;
        {
          Mailbox& mine = mailboxes[t];
          std::lock_guard<std::mutex> hold(mine.lock);
          received.swap(mine.blocks);
        }
        for (auto& b : received) {
          if (!check_and_free(b)) ++failures[t];
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  for (Mailbox& m : mailboxes) {
    for (auto& b : m.blocks) EXPECT_TRUE(check_and_free(b));
  }
  for (int t = 0; t < threads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

INSTANTIATE_TEST_SUITE_P(Threads, PooledStress, ::testing::Values(2, 4));

}  // namespace
}  // namespace pelx
