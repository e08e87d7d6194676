// Loading and unloading the library while the process goes on, and ending
// the process with the library still loaded.
//
// This file is built twice. With PELX_ATTACH_PROBE it is a small shared
// library made of the library's platform and service layers plus three
// entry points; without it, it is the test program, which loads that probe
// with dlopen, unloads it with dlclose and watches, through allocator hooks
// of its own (looked up by the probe when it is loaded), what the probe's
// memory manager still holds.
#ifdef PELX_ATTACH_PROBE

#include "src/service/attach.h"

#include <cstdint>

#include "src/service/scratch_pool.h"

#define PROBE_API extern "C" __attribute__((visibility("default")))

// Leaves two blocks cached in the calling thread's pool; returns its number.
PROBE_API int32_t probe_use_pools() {
  pelx::svc_mem_free_pooled(pelx::svc_mem_alloc_pooled(1000, 64));
  pelx::svc_mem_free_pooled(pelx::svc_mem_alloc_pooled(50000, 4096));
  return pelx::svc_mem_thread_number();
}

PROBE_API int32_t probe_register(void (*callback)(void*), void* argument) {
  return pelx::svc_atexit_register(callback, argument);
}

#else  // the test program

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Raw blocks the probe holds, counted through the allocator hooks.
std::atomic<int> outstanding{0};

void* counting_malloc(size_t size) {
  void* p = malloc(size);
  if (p != nullptr) outstanding.fetch_add(1);
  return p;
}
void* counting_calloc(size_t count, size_t size) {
  void* p = calloc(count, size);
  if (p != nullptr) outstanding.fetch_add(1);
  return p;
}
void* counting_realloc(void* p, size_t size) { return realloc(p, size); }
void counting_free(void* p) {
  if (p != nullptr) outstanding.fetch_sub(1);
  free(p);
}

}  // namespace

extern "C" {
__attribute__((visibility("default"))) void* (*u_malloc_dll)(size_t) = counting_malloc;
__attribute__((visibility("default"))) void* (*u_calloc_dll)(size_t, size_t) = counting_calloc;
__attribute__((visibility("default"))) void* (*u_realloc_dll)(void*, size_t) = counting_realloc;
__attribute__((visibility("default"))) void (*u_free_dll)(void*) = counting_free;
}

namespace {

struct Probe {
  void* handle = nullptr;
  int32_t (*use_pools)() = nullptr;
  int32_t (*register_callback)(void (*)(void*), void*) = nullptr;

  bool load() {
    handle = dlopen(PELX_ATTACH_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    use_pools = reinterpret_cast<int32_t (*)()>(dlsym(handle, "probe_use_pools"));
    register_callback =
        reinterpret_cast<int32_t (*)(void (*)(void*), void*)>(dlsym(handle, "probe_register"));
    return use_pools != nullptr && register_callback != nullptr;
  }

  // True when the library really left the process.
  bool unload() {
    dlclose(handle);
    handle = nullptr;
    void* again = dlopen(PELX_ATTACH_PROBE_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (again != nullptr) dlclose(again);
    return again == nullptr;
  }
};

std::vector<intptr_t> run_order;
void record_run(void* argument) { run_order.push_back(reinterpret_cast<intptr_t>(argument)); }

// Unloading releases every pool (also of a thread still alive), then runs the
// exit callbacks last first. That thread exits after the unload: its
// thread-exit hook must not lead into the unloaded library.
TEST(LibraryUnload, ReleasesPoolsAndRunsCallbacksLastFirst) {
  Probe probe;
  ASSERT_TRUE(probe.load()) << dlerror();
  std::mutex m;
  std::condition_variable cv;
  bool used = false, unloaded = false;
  std::thread worker([&] {
    const int32_t number = probe.use_pools();
    std::unique_lock<std::mutex> lock(m);
    used = number > 0;
    cv.notify_all();
    cv.wait(lock, [&] { return unloaded; });
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return used; });
  }
  EXPECT_GT(probe.use_pools(), 0);
  run_order.clear();
  EXPECT_EQ(probe.register_callback(record_run, reinterpret_cast<void*>(1)), 0);
  EXPECT_EQ(probe.register_callback(record_run, reinterpret_cast<void*>(2)), 0);
  EXPECT_GT(outstanding.load(), 0);

  EXPECT_TRUE(probe.unload());
  EXPECT_EQ(run_order, (std::vector<intptr_t>{2, 1}));
  EXPECT_EQ(outstanding.load(), 0);
  {
    std::lock_guard<std::mutex> lock(m);
    unloaded = true;
  }
  cv.notify_all();
  worker.join();
}

// A full exit list refuses further entries and the process goes on; the
// thirty-two registered ones run at unload.
TEST(LibraryUnload, ExitListHoldsThirtyTwo) {
  Probe probe;
  ASSERT_TRUE(probe.load()) << dlerror();
  run_order.clear();
  for (intptr_t i = 0; i < 32; ++i)
    EXPECT_EQ(probe.register_callback(record_run, reinterpret_cast<void*>(i)), 0);
  EXPECT_EQ(probe.register_callback(record_run, reinterpret_cast<void*>(99)), 1);
  EXPECT_TRUE(probe.unload());
  ASSERT_EQ(run_order.size(), 32u);
  for (intptr_t i = 0; i < 32; ++i) EXPECT_EQ(run_order[i], 31 - i);
}

void exit_with_7(void*) { _exit(7); }

// A process that ends with the library loaded releases nothing and runs no
// exit callback (one that would end it with code 7).
TEST(LibraryUnloadDeathTest, ProcessExitRunsNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Probe probe;
        if (!probe.load()) _exit(1);
        probe.use_pools();
        probe.register_callback(exit_with_7, nullptr);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

#endif
