#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "src/service/memory.h"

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

}  // namespace
}  // namespace pelx
