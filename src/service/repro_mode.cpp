#include "src/service/repro_mode.h"

#include <atomic>
#include <cstring>

#include "src/platform/system_info.h"
#include "src/service/cpu_type.h"
#include "src/service/env.h"
#include "src/service/lock.h"

namespace pelx {

namespace {

// The stored mode (0: nothing stored, reads as off) and whether QRX_CBWR has
// been read; both are written under cpu_type_lock.
std::atomic<int32_t> g_mode{0};
std::atomic<int32_t> g_parsed{-1};
// Set once svc_cbwr_set stored a code: the environment is then not read.
std::atomic<int32_t> g_set_by_program{0};

std::atomic<int32_t> g_manycore_e1{-1};
std::atomic<int32_t> g_server_vnni{-1};

// The cache-size table. The fixed table is written without a lock, every
// writer storing the same values.
constexpr int kCacheSlots = 4;
std::atomic<int64_t> g_cache_count{0};
std::atomic<int64_t> g_cache_size[kCacheSlots] = {{0}, {0}, {0}, {0}};
std::atomic<int32_t> g_cache_done{0};
SvcLock g_cache_lock{0};

// Keeps a branch the processor can take; gives AUTO for every other one.
ReproMode validate_branch(ReproMode branch) {
  if (svc_cpu_vendor_check() == 0) return branch == CBWR_COMPATIBLE ? CBWR_COMPATIBLE : CBWR_AUTO;
  const int32_t highest = svc_cbwr_highest_branch();
  if (branch > highest) return CBWR_AUTO;
  // The two AVX-512 families run different code: a branch of the family the
  // processor does not belong to is refused.
  if ((branch == CBWR_AVX512_QVT && highest == CBWR_AVX512) ||
      (branch == CBWR_AVX512 && highest == CBWR_AVX512_QVT_E1) ||
      ((branch == CBWR_AVX512_QVT || branch == CBWR_AVX512_QVT_E1) && highest == CBWR_AVX512_E1))
    return CBWR_AUTO;
  return branch;
}

// Reads and stores QRX_CBWR; the caller holds cpu_type_lock.
void parse_locked() {
  char buffer[128];
  ReproMode mode = 0;
  if (svc_getenv("QRX_CBWR", buffer, sizeof buffer) > 0) {
    const char* name = buffer;
    static constexpr char kPrefix[] = "BRANCH=";
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) == 0) name += sizeof kPrefix - 1;
    static constexpr struct {
      const char* name;
      ReproMode mode;
    } kBranches[] = {{"COMPATIBLE", CBWR_COMPATIBLE},
                     {"SSE2", CBWR_SSE2},
                     {"SSE3", CBWR_SSE2},
                     {"SSSE3", CBWR_SSSE3},
                     {"SSE4_1", CBWR_SSE4_1},
                     {"SSE4_2", CBWR_SSE4_2},
                     {"AVX", CBWR_AVX},
                     {"AVX2", CBWR_AVX2},
                     {"AVX512_QVT_E1", CBWR_AVX512_QVT_E1},
                     {"AVX512_QVT", CBWR_AVX512_QVT},
                     {"AVX512_E1", CBWR_AVX512_E1},
                     {"AVX512", CBWR_AVX512}};
    mode = CBWR_AUTO;
    if (std::strcmp(name, "AUTO") != 0) {
      for (const auto& entry : kBranches) {
        if (std::strcmp(name, entry.name) == 0) {
          mode = validate_branch(entry.mode);
          break;
        }
      }
    }
  }
  g_mode.store(mode, std::memory_order_relaxed);
  g_parsed.store(1, std::memory_order_release);
}

int32_t mode_answer(int32_t query, bool take_lock) {
  if (query == -1) return g_mode.load(std::memory_order_acquire);
  if (query != 1) return -2;
  if (g_mode.load(std::memory_order_acquire) == 0 && g_parsed.load(std::memory_order_acquire) != 1) {
    if (take_lock) svc_lock_acquire(&cpu_type_lock);
    if (g_mode.load(std::memory_order_relaxed) == 0 && g_parsed.load(std::memory_order_relaxed) != 1)
      parse_locked();
    if (take_lock) svc_lock_release(&cpu_type_lock);
  }
  const int32_t mode = g_mode.load(std::memory_order_acquire);
  return mode == 0 ? CBWR_OFF : mode;
}

// True once the mode can no longer change.
bool mode_fixed() {
  return svc_cpu_detect_mode(0) >= 0 || (g_set_by_program.load(std::memory_order_acquire) != 0 &&
                                         g_mode.load(std::memory_order_acquire) != 0);
}

// Fills the table from CPUID leaf 4 (the deterministic cache parameters);
// where that leaf is empty (as on AMD), from the kernel's description; where
// the kernel publishes none either, from the extended leaves 0x80000005 and
// 0x80000006, so that blocking and streaming still see the machine's caches.
// (Those leaves may give the L3 of the whole package where the kernel gives
// the share of one core complex.)
void fill_cache_table_from_processor() {
  int64_t sizes[kCacheSlots] = {0, 0, 0, 0};
  int32_t count = 0;
  uint32_t leaf0[4];
  plat_cpuid(0, 0, leaf0);
  if (leaf0[0] >= 4) {
    for (uint32_t subleaf = 0; count < kCacheSlots && subleaf < 64; ++subleaf) {
      uint32_t r[4];
      plat_cpuid(4, subleaf, r);
      const uint32_t type = r[0] & 0x1f;
      if (type == 0) break;
      if (type == 2) continue;  // instruction cache
      const uint64_t ways = ((r[1] >> 22) & 0x3ff) + 1;
      const uint64_t partitions = ((r[1] >> 12) & 0x3ff) + 1;
      const uint64_t line = (r[1] & 0xfff) + 1;
      const uint64_t sets = static_cast<uint64_t>(r[2]) + 1;
      uint64_t size;
      if (__builtin_mul_overflow(ways * partitions * line, sets, &size) || size > INT64_MAX) continue;
      sizes[count++] = static_cast<int64_t>(size);
    }
  }
  if (count == 0) count = plat_cache_sizes(kPlatSysfsSystem, sizes, kCacheSlots);
  if (count == 0) {
    uint32_t extended[4], l1[4] = {0, 0, 0, 0}, l2l3[4] = {0, 0, 0, 0};
    plat_cpuid(0x80000000u, 0, extended);
    const uint32_t highest = (extended[0] >> 16) == 0x8000u ? extended[0] : 0;
    if (highest >= 0x80000005u) plat_cpuid(0x80000005u, 0, l1);
    if (highest >= 0x80000006u) plat_cpuid(0x80000006u, 0, l2l3);
    count = plat_extended_cache_sizes(l1, l2l3, sizes, kCacheSlots);
  }
  for (int i = 0; i < kCacheSlots; ++i) g_cache_size[i].store(sizes[i], std::memory_order_relaxed);
  g_cache_count.store(count, std::memory_order_relaxed);
}

}  // namespace

int32_t svc_cbwr_mode(int32_t query) { return mode_answer(query, true); }

int32_t svc_cbwr_mode_cpu(int32_t query) { return mode_answer(query, false); }

int32_t svc_cbwr_highest_branch() {
  switch (svc_cpu_detect_mode(1)) {
    case 0:
    case 1:
      return CBWR_SSE2;
    case 2:
      return svc_cpu_has_sse41() != 0 ? CBWR_SSE4_1 : CBWR_SSSE3;
    case 3:
      return CBWR_SSE4_2;
    case 4:
      return CBWR_AVX;
    case 5:
      return CBWR_AVX2;
    case 6:
      return CBWR_AVX512_QVT;
    case 7:
      return CBWR_AVX512;
    case 8:
      return CBWR_AVX512_QVT_E1;
    case 9:
      return CBWR_AVX512_E1;
    default:
      return -4;
  }
}

int32_t svc_cbwr_set(int32_t code) {
  // Codes 0 and 1 both mean off, which is stored as 0.
  auto matches_stored = [code]() {
    const int32_t stored = g_mode.load(std::memory_order_acquire);
    return code == stored || (stored == 0 && code == CBWR_OFF);
  };
  if (mode_fixed()) return matches_stored() ? 0 : -8;

  svc_lock_acquire(&cpu_type_lock);
  int32_t result = 0;
  if (mode_fixed()) {
    result = matches_stored() ? 0 : -8;
  } else if (code == 0 || code == CBWR_OFF) {
    g_mode.store(0, std::memory_order_release);
    g_parsed.store(1, std::memory_order_release);
  } else if (code == CBWR_AUTO) {
    g_mode.store(CBWR_AUTO, std::memory_order_release);
  } else if (code % 64 >= CBWR_COMPATIBLE && code % 64 <= CBWR_AVX512_E1) {
    if (validate_branch(code % 64) == CBWR_AUTO)
      result = -3;
    else
      g_mode.store(code, std::memory_order_release);
  } else {
    result = -4;
  }
  if (result == 0) g_set_by_program.store(1, std::memory_order_release);
  svc_lock_release(&cpu_type_lock);
  return result;
}

int32_t svc_cpu_is_manycore_e1() {
  int32_t cached = g_manycore_e1.load(std::memory_order_relaxed);
  if (cached < 0) {
    const ReproMode mode = svc_cbwr_mode(1);
    cached =
        svc_cpu_detect_mode(1) == 8 && (mode == CBWR_OFF || mode == CBWR_AUTO || mode == CBWR_AVX512_QVT_E1)
            ? 1
            : 0;
    g_manycore_e1.store(cached, std::memory_order_relaxed);
  }
  return cached;
}

int32_t svc_cpu_is_server_vnni() {
  int32_t cached = g_server_vnni.load(std::memory_order_relaxed);
  if (cached < 0) {
    const ReproMode mode = svc_cbwr_mode(1);
    cached = svc_cpu_detect_mode(1) == 9 && (mode == CBWR_OFF || mode == CBWR_AUTO || mode == CBWR_AVX512_E1)
                 ? 1
                 : 0;
    g_server_vnni.store(cached, std::memory_order_relaxed);
  }
  return cached;
}

int64_t svc_cache_sizes(int32_t index) {
  if (g_cache_done.load(std::memory_order_acquire) == 0) {
    const ReproMode mode = svc_cbwr_mode(1);
    if (mode == CBWR_OFF) {
      svc_once(&g_cache_done, &g_cache_lock, fill_cache_table_from_processor);
    } else {
      // A reproducibility mode replaces the processor's caches by a fixed
      // table, so that every processor splits the work the same way.
      const bool three = mode >= CBWR_SSE4_2 || (mode == CBWR_AUTO && svc_cpu_type() >= 3);
      g_cache_size[0].store(32768, std::memory_order_relaxed);
      g_cache_size[1].store(262144, std::memory_order_relaxed);
      g_cache_size[2].store(three ? 4194304 : 0, std::memory_order_relaxed);
      g_cache_size[3].store(0, std::memory_order_relaxed);
      g_cache_count.store(three ? 3 : 2, std::memory_order_relaxed);
      g_cache_done.store(1, std::memory_order_release);
    }
  }
  const int64_t count = g_cache_count.load(std::memory_order_relaxed);
  if (index < 0 || index > count) return -1;
  if (index == 0) return count == 0 ? 0 : g_cache_size[count - 1].load(std::memory_order_relaxed);
  return g_cache_size[index - 1].load(std::memory_order_relaxed);
}

}  // namespace pelx
