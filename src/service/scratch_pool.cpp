#include "src/service/scratch_pool.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <new>

#include "src/platform/platform.h"
#include "src/service/attach.h"
#include "src/service/lock.h"
#include "src/service/memory.h"

namespace pelx {

namespace {

constexpr int32_t kMinAlignment = 64;
constexpr int32_t kOwnLockWords = 1024;       // thread numbers with a lock word of their own
constexpr int32_t kFirstTableEntries = 1024;  // numbers 1 to 1024
constexpr int32_t kTableCount = 54;           // the first table and 53 further ones
constexpr uint64_t kEntryBytes = 64;
constexpr uint64_t kTablePage = 4096;

// The thread-local value: the thread's number and the generation in which it
// was issued. Allocated on the thread's first pooled call, freed when the
// thread exits.
struct ThreadTag {
  int32_t number;      // 0: none issued yet
  int32_t generation;  // the generation current when the number was issued
};

// One thread's cache. Only the owner (holding its lock word) fills, reuses,
// replaces and clears slots, and only slots that are not in use. Any thread
// may clear the in-use flag of a block it frees, so the fields such a free
// reads or writes (aligned pointer, in-use flag, filled count) are atomics.
struct ThreadPool {
  uint64_t raw[kSvcPoolSlots];                   // what the raw allocator returned
  std::atomic<uint64_t> aligned[kSvcPoolSlots];  // what was handed out
  uint64_t requested[kSvcPoolSlots];             // size asked for
  uint64_t block_size[kSvcPoolSlots];            // requested size + alignment when obtained
  std::atomic<uint64_t> in_use[kSvcPoolSlots];   // 1 while handed out
  std::atomic<int32_t> filled;                   // slots at and beyond it are unused
};

// One per thread number, each on its own cache line.
struct alignas(64) ThreadEntry {
  int32_t lock_index;  // the lock word the current access holds (the tag's number on entry)
  std::atomic<ThreadPool*> pool;
};
static_assert(sizeof(ThreadEntry) == kEntryBytes, "a thread entry fills one cache line");

// Pool lock words, each on its own line. Word k (1 to 1024) belongs to thread
// number k. Word 0 is shared by all other threads: each adds 2 for the time
// of its access; svc_mem_release_all holds it exclusively by setting bit 0.
struct alignas(64) PoolLockWord {
  std::atomic<int32_t> word;
};
PoolLockWord pool_locks[kOwnLockWords + 1];

// Thread numbering.
std::atomic<int32_t> issued{0};  // numbers issued in this generation
std::atomic<int32_t> generation{0};

// Thread tables: null until first needed. Each is page-aligned, with the raw
// address it came from stored in the 8 bytes before it.
std::atomic<ThreadEntry*> tables[kTableCount];
SvcLock table_lock{0};

// The thread-local storage key holding each thread's ThreadTag. It is
// created once; when that (or registering its release for the library's
// unload) fails, the pools are bypassed for good rather than retried.
enum : int32_t { kKeyUnset = 0, kKeyValid = 1, kKeyUnavailable = 2, kKeyReleased = 3 };
std::atomic<int32_t> key_state{kKeyUnset};
SvcLock key_lock{0};
PlatTlsKey thread_key;

int32_t normalise_alignment(int32_t alignment) {
  return alignment < kMinAlignment || (alignment & (alignment - 1)) != 0 ? kMinAlignment : alignment;
}

bool owns_lock_word(int32_t k) { return k >= 1 && k <= kOwnLockWords; }

// ---- pool lock words ----

void pool_lock(int32_t k) {
  svc_trace_suppress_begin();
  if (owns_lock_word(k)) {
    std::atomic<int32_t>& w = pool_locks[k].word;
    for (;;) {
      int32_t expected = 0;
      if (w.load(std::memory_order_relaxed) == 0 &&
          w.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
        return;
      }
      plat_pause();
    }
  }
  std::atomic<int32_t>& w = pool_locks[0].word;
  w.fetch_add(2, std::memory_order_acquire);
  while ((w.load(std::memory_order_acquire) & 1) != 0) plat_pause();
}

void pool_unlock(int32_t k) {
  if (owns_lock_word(k)) {
    pool_locks[k].word.store(0, std::memory_order_release);
  } else {
    pool_locks[0].word.fetch_sub(2, std::memory_order_release);
  }
  svc_trace_suppress_end();
}

// Exclusive hold of word 0 (waits out every shared holder) or of word k.
void pool_lock_exclusive(int32_t k) {
  svc_trace_suppress_begin();
  std::atomic<int32_t>& w = pool_locks[k].word;
  for (;;) {
    int32_t expected = 0;
    if (w.load(std::memory_order_relaxed) == 0 &&
        w.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
      return;
    }
    plat_pause();
  }
}

// ---- thread tables ----

uint64_t table_entries(int32_t table) { return table == 0 ? kFirstTableEntries : uint64_t{1} << (table + 9); }

ThreadEntry* allocate_table(int32_t j) {
  svc_lock_acquire(&table_lock);
  ThreadEntry* table = tables[j].load(std::memory_order_relaxed);
  if (table == nullptr) {
    const uint64_t entries = table_entries(j);
    const uint64_t bytes = entries * kEntryBytes;
    void* raw = svc_raw_allocate(bytes + kTablePage);
    if (raw != nullptr) {
      // The first page boundary above raw: at least 16 bytes above it, so the
      // raw address fits in front of the table.
      const uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + kTablePage) & ~uintptr_t{kTablePage - 1};
      reinterpret_cast<void**>(start)[-1] = raw;
      memset(reinterpret_cast<void*>(start), 0, bytes);
      table = reinterpret_cast<ThreadEntry*>(start);
      for (uint64_t i = 0; i < entries; ++i) new (&table[i]) ThreadEntry{0, {nullptr}};
      tables[j].store(table, std::memory_order_release);
    }
  }
  svc_lock_release(&table_lock);
  return table;
}

// The entry of number n, allocating its table when `create` is set. Null
// when the table is missing (and not created, or cannot be had).
ThreadEntry* locate_entry(int32_t n, bool create) {
  int32_t j = 0;
  uint64_t index = 0;
  svc_mem_entry_location(n, &j, &index);
  ThreadEntry* table = tables[j].load(std::memory_order_acquire);
  if (table == nullptr) {
    if (!create) return nullptr;
    table = allocate_table(j);
    if (table == nullptr) return nullptr;
  }
  return &table[index];
}

// The next thread number, or 0 once every positive int32 has been issued.
int32_t issue_number() {
  int32_t current = issued.load(std::memory_order_relaxed);
  do {
    if (current == INT32_MAX) return 0;
  } while (!issued.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel,
                                         std::memory_order_relaxed));
  return current + 1;
}

// The locked lookup of the calling thread's entry. On success the entry is
// returned with the lock word named by its lock_index held; the caller
// releases it with pool_unlock(entry->lock_index). On failure the lock is
// already released and the result is null.
ThreadEntry* svc_mem_thread_record(ThreadTag* tag, bool create) {
  const int32_t k = tag->number;
  pool_lock(k);
  int32_t n = k;
  const int32_t current_generation = generation.load(std::memory_order_relaxed);
  if (k == 0 || tag->generation != current_generation) {
    if (!create || (n = issue_number()) == 0) {
      pool_unlock(k);
      return nullptr;
    }
    tag->number = n;
    tag->generation = current_generation;
  }
  if (n - 1 >= issued.load(std::memory_order_acquire)) {
    pool_unlock(k);
    return nullptr;
  }
  ThreadEntry* entry = locate_entry(n, create);
  if (entry == nullptr) {
    pool_unlock(k);
    return nullptr;
  }
  entry->lock_index = k;
  if (create && entry->pool.load(std::memory_order_relaxed) == nullptr) {
    // A failed allocation leaves the entry without a pool; callers fall back.
    void* memory = svc_raw_allocate(sizeof(ThreadPool));
    if (memory != nullptr) {
      memset(memory, 0, sizeof(ThreadPool));
      entry->pool.store(new (memory) ThreadPool{}, std::memory_order_release);
    }
  }
  return entry;
}

// ---- the thread-local tag ----

void svc_mem_key_release(void* key);
void on_thread_exit(void* tag);

// Creates the key on first use; returns the key state.
int32_t setup_key() {
  int32_t state = key_state.load(std::memory_order_acquire);
  if (state != kKeyUnset) return state;
  svc_lock_acquire(&key_lock);
  state = key_state.load(std::memory_order_relaxed);
  if (state == kKeyUnset) {
    state = kKeyUnavailable;
    if (plat_tls_create(&thread_key, on_thread_exit)) {
      // The key's thread-exit hook lives in this library, so the key must be
      // deleted before the library is unloaded: without that promise the
      // pools stay out of service.
      if (svc_atexit_register(svc_mem_key_release, &thread_key) == 0) {
        state = kKeyValid;
      } else {
        plat_tls_delete(thread_key);
      }
    }
    key_state.store(state, std::memory_order_release);
  }
  svc_lock_release(&key_lock);
  return state;
}

// The calling thread's tag, created when `create` is set and there is none.
// Null when the pools are out of service or no tag can be had.
ThreadTag* current_tag(bool create) {
  if (setup_key() != kKeyValid) return nullptr;
  auto* tag = static_cast<ThreadTag*>(plat_tls_get(thread_key));
  if (tag != nullptr || !create) return tag;
  tag = static_cast<ThreadTag*>(calloc(1, sizeof(ThreadTag)));
  if (tag == nullptr) return nullptr;
  if (!plat_tls_set(thread_key, tag)) {
    free(tag);
    return nullptr;
  }
  return tag;
}

// The exit callback of the key: deletes it, so no thread-exit hook points
// into the library once it is unloaded. Later pooled calls bypass the pools.
void svc_mem_key_release(void* key) {
  svc_lock_acquire(&key_lock);
  if (key_state.load(std::memory_order_relaxed) == kKeyValid) {
    key_state.store(kKeyReleased, std::memory_order_release);
    plat_tls_delete(*static_cast<PlatTlsKey*>(key));
  }
  svc_lock_release(&key_lock);
}

// ---- pool maintenance ----

void clear_slot(ThreadPool* pool, int32_t i) {
  // The aligned pointer goes before the block: a free that scans this pool
  // must not match a pointer whose memory may already serve someone else.
  pool->aligned[i].store(0, std::memory_order_relaxed);
  if (pool->raw[i] != 0) svc_raw_free(reinterpret_cast<void*>(pool->raw[i]));
  pool->raw[i] = 0;
  pool->block_size[i] = 0;
  pool->requested[i] = 0;
}

// Gives back every cached block not in use. When none is in use the pool is
// emptied and true is returned.
bool release_free_blocks(ThreadPool* pool) {
  bool any_in_use = false;
  const int32_t filled = pool->filled.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < filled; ++i) {
    if (pool->in_use[i].load(std::memory_order_acquire) != 0) {
      any_in_use = true;
    } else if (pool->raw[i] != 0) {
      clear_slot(pool, i);
    }
  }
  if (!any_in_use) pool->filled.store(0, std::memory_order_release);
  return !any_in_use;
}

// Releases an entry's pool; false when a block of it is still in use (the
// pool then keeps those blocks).
bool svc_mem_release_thread_pool(ThreadEntry* entry) {
  ThreadPool* pool = entry->pool.load(std::memory_order_relaxed);
  if (pool == nullptr) return true;
  if (!release_free_blocks(pool)) return false;
  entry->pool.store(nullptr, std::memory_order_relaxed);
  svc_raw_free(pool);
  return true;
}

// Clears the in-use flag of the slot holding `target`; true when found.
bool clear_in_use(ThreadPool* pool, uint64_t target) {
  const int32_t filled = pool->filled.load(std::memory_order_acquire);
  for (int32_t i = 0; i < filled; ++i) {
    if (pool->aligned[i].load(std::memory_order_relaxed) == target) {
      pool->in_use[i].store(0, std::memory_order_release);
      return true;
    }
  }
  return false;
}

// Looks for `target` in every thread's pool. The caller holds a lock word,
// which keeps svc_mem_release_all from freeing pools and tables meanwhile;
// the owners may work on their other slots at the same time, which the
// atomics of ThreadPool allow.
bool clear_in_use_anywhere(uint64_t target) {
  const int32_t count = issued.load(std::memory_order_acquire);
  for (int32_t n = 1; n <= count; ++n) {
    ThreadEntry* entry = locate_entry(n, false);
    if (entry == nullptr) continue;
    ThreadPool* pool = entry->pool.load(std::memory_order_acquire);
    if (pool != nullptr && clear_in_use(pool, target)) return true;
  }
  return false;
}

void detach_thread(ThreadTag* tag) {
  if (tag == nullptr) return;
  ThreadEntry* entry = svc_mem_thread_record(tag, false);
  if (entry == nullptr) return;
  ThreadPool* pool = entry->pool.load(std::memory_order_relaxed);
  if (pool != nullptr) release_free_blocks(pool);
  pool_unlock(entry->lock_index);
}

// The key's destructor: runs when a thread that used the pools exits.
void on_thread_exit(void* tag) {
  detach_thread(static_cast<ThreadTag*>(tag));
  free(tag);
}

}  // namespace

void svc_mem_entry_location(int32_t number, int32_t* table, uint64_t* index) {
  if (number <= kFirstTableEntries) {
    *table = 0;
    *index = static_cast<uint64_t>(number - 1);
    return;
  }
  const uint32_t below = static_cast<uint32_t>(number - 1);
  const int32_t c = 31 - __builtin_clz(below);  // floor(log2(number - 1))
  *table = c - 9;
  *index = below - (uint32_t{1} << c);
}

void* svc_mem_alloc_pooled(uint64_t size, int32_t alignment) {
  svc_mem_init();
  if (size == 0) return nullptr;
  if (svc_fast_mm_disabled() != 0 || size > kSvcPoolMaxBytes) return svc_mem_alloc(size, alignment);
  ThreadTag* tag = current_tag(true);
  ThreadEntry* entry = tag != nullptr ? svc_mem_thread_record(tag, true) : nullptr;
  if (entry == nullptr) return svc_mem_alloc(size, alignment);
  const int32_t held = entry->lock_index;
  ThreadPool* pool = entry->pool.load(std::memory_order_relaxed);
  if (pool == nullptr) {
    pool_unlock(held);
    return svc_mem_alloc(size, alignment);
  }

  const int32_t align = normalise_alignment(alignment);
  const uint64_t need = size + static_cast<uint64_t>(align);

  // Exact size first, else the smallest larger free block (earliest on
  // ties); remember the first free block too small, in case all are filled.
  const int32_t filled = pool->filled.load(std::memory_order_relaxed);
  int32_t exact = -1, larger = -1, smaller = -1;
  for (int32_t i = 0; i < filled; ++i) {
    if (pool->in_use[i].load(std::memory_order_acquire) != 0) continue;
    const uint64_t block = pool->block_size[i];
    if (block == need) {
      exact = i;
      break;
    }
    if (block > need) {
      if (larger < 0 || block < pool->block_size[larger]) larger = i;
    } else if (smaller < 0) {
      smaller = i;
    }
  }

  int32_t slot = exact >= 0 ? exact : larger;
  if (slot < 0) {
    if (filled < kSvcPoolSlots) {
      slot = filled;
    } else if (smaller >= 0) {
      slot = smaller;
      clear_slot(pool, slot);
    } else {
      // All five in use.
      pool_unlock(held);
      return svc_mem_alloc(size, alignment);
    }
    void* raw = svc_raw_allocate(need);
    if (raw == nullptr) {
      // A replaced slot stays cleared (no block, not in use) for later reuse.
      pool_unlock(held);
      return nullptr;
    }
    pool->raw[slot] = reinterpret_cast<uint64_t>(raw);
    pool->block_size[slot] = need;
  }

  const uint64_t aligned =
      (pool->raw[slot] + static_cast<uint64_t>(align) - 1) & ~static_cast<uint64_t>(align - 1);
  pool->requested[slot] = size;
  pool->in_use[slot].store(1, std::memory_order_relaxed);
  pool->aligned[slot].store(aligned, std::memory_order_relaxed);
  if (slot == filled) pool->filled.store(filled + 1, std::memory_order_release);
  pool_unlock(held);
  return reinterpret_cast<void*>(aligned);
}

void svc_mem_free_pooled(void* pointer) {
  if (pointer == nullptr) return;
  svc_mem_init();
  if (svc_fast_mm_disabled() != 0) {
    svc_mem_free(pointer);
    return;
  }
  const uint64_t target = reinterpret_cast<uint64_t>(pointer);
  ThreadTag* tag = current_tag(true);
  ThreadEntry* entry = tag != nullptr ? svc_mem_thread_record(tag, true) : nullptr;
  int32_t held = 0;
  if (entry != nullptr) {
    held = entry->lock_index;
    ThreadPool* own = entry->pool.load(std::memory_order_relaxed);
    if (own != nullptr && clear_in_use(own, target)) {
      pool_unlock(held);
      return;
    }
  } else {
    // Without an entry of its own the thread still looks through every pool
    // (as a shared holder of word 0), so a pooled block is never mistaken
    // for a heap block, nor leaked.
    pool_lock(0);
  }
  const bool pooled = clear_in_use_anywhere(target);
  pool_unlock(held);
  // Not in any pool: a pooled allocation that fell back to svc_mem_alloc.
  if (!pooled) svc_mem_free(pointer);
}

void svc_mem_thread_detach() {
  if (key_state.load(std::memory_order_acquire) != kKeyValid) return;
  svc_mem_init();
  detach_thread(static_cast<ThreadTag*>(plat_tls_get(thread_key)));
}

void svc_mem_release_all() {
  svc_mem_init();
  pool_lock_exclusive(0);
  for (int32_t k = 1; k <= kOwnLockWords; ++k) pool_lock_exclusive(k);

  bool everything = true;
  const int32_t count = issued.load(std::memory_order_relaxed);
  for (int32_t n = 1; n <= count; ++n) {
    ThreadEntry* entry = locate_entry(n, false);
    if (entry != nullptr && !svc_mem_release_thread_pool(entry)) everything = false;
  }
  if (everything) {
    for (int32_t j = 0; j < kTableCount; ++j) {
      ThreadEntry* table = tables[j].load(std::memory_order_relaxed);
      if (table == nullptr) continue;
      svc_raw_free(reinterpret_cast<void**>(table)[-1]);
      tables[j].store(nullptr, std::memory_order_relaxed);
    }
    // Every tag is stale now: threads draw new numbers on their next call.
    generation.fetch_add(1, std::memory_order_relaxed);
    issued.store(0, std::memory_order_relaxed);
  }

  for (int32_t k = 1; k <= kOwnLockWords; ++k) {
    pool_locks[k].word.store(0, std::memory_order_release);
    svc_trace_suppress_end();
  }
  pool_locks[0].word.fetch_sub(1, std::memory_order_release);
  svc_trace_suppress_end();
}

int32_t svc_mem_thread_number() {
  if (key_state.load(std::memory_order_acquire) != kKeyValid) return 0;
  const auto* tag = static_cast<const ThreadTag*>(plat_tls_get(thread_key));
  if (tag == nullptr || tag->generation != generation.load(std::memory_order_acquire)) return 0;
  return tag->number;
}

int32_t svc_mem_pool_generation() { return generation.load(std::memory_order_acquire); }

int32_t svc_mem_pools_available() { return setup_key() == kKeyValid ? 1 : 0; }

}  // namespace pelx
