// The cache-size query of the streaming copies and fills (cache_query.h).
#include "src/service/cache_query.h"

#include <string.h>

#include <atomic>

#include "src/platform/system_info.h"
#include "src/service/repro_mode.h"

#ifndef PELX_CPU_VENDOR
#error "PELX_CPU_VENDOR (the required CPU vendor identification string) must be defined"
#endif

namespace pelx {

namespace {

constexpr int32_t kKiB = 1024, kMiB = 1024 * 1024;

// The size is stored before the state: a thread that sees a final state
// also sees its size.
std::atomic<int32_t> g_state{POW2_CACHE_PENDING};
std::atomic<int32_t> g_size{0};
std::atomic<CacheCpuidFn> g_cpuid{nullptr};

void run_cpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) {
  const CacheCpuidFn fn = g_cpuid.load(std::memory_order_acquire);
  if (fn != nullptr) {
    fn(leaf, subleaf, regs);
  } else {
    plat_cpuid(leaf, subleaf, regs);
  }
}

// The descriptor bytes of leaf 2 into out (up to 15); their count, or -1
// when the leaf must be run more than once (or not at all).
int collect_descriptors(uint8_t out[15]) {
  uint32_t r[4];
  run_cpuid(2, 0, r);
  if ((r[0] & 0xFF) != 1) return -1;
  int count = 0;
  for (int i = 0; i < 4; ++i) {
    if ((r[i] & 0x80000000u) != 0 || r[i] == 0) continue;
    for (int b = i == 0 ? 1 : 0; b < 4; ++b) out[count++] = static_cast<uint8_t>(r[i] >> (8 * b));
  }
  return count;
}

bool listed(const uint8_t* bytes, int count, uint8_t descriptor) {
  for (int i = 0; i < count; ++i)
    if (bytes[i] == descriptor) return true;
  return false;
}

// The final answer: the size first, then the state.
int32_t settle(int32_t state, int32_t size, int32_t* out) {
  g_size.store(size, std::memory_order_relaxed);
  g_state.store(state, std::memory_order_release);
  *out = size;
  return state;
}

// No data or unified cache described: the service layer's last-level cache.
int32_t settle_from_service(int32_t* out) {
  const int64_t last = svc_cache_sizes(0);
  if (last > 0 && last <= INT32_MAX) return settle(0, static_cast<int32_t>(last), out);
  return settle(POW2_CACHE_NOT_FOUND, 0, out);
}

}  // namespace

const CacheDescriptorEntry pow2_cache_descriptor_entries[] = {
    {0xEC, 24 * kMiB},  {0xEB, 18 * kMiB},  {0x4D, 16 * kMiB},  {0xEA, 12 * kMiB},
    {0x4C, 12 * kMiB},  {0xE4, 8 * kMiB},   {0xDE, 8 * kMiB},   {0x4B, 8 * kMiB},
    {0x47, 8 * kMiB},   {0x4E, 6 * kMiB},   {0x4A, 6 * kMiB},   {0xE3, 4 * kMiB},
    {0xDD, 4 * kMiB},   {0xD8, 4 * kMiB},   {0x49, 4 * kMiB},   {0x29, 4 * kMiB},
    {0x46, 4 * kMiB},   {0x48, 3 * kMiB},   {0xE2, 2 * kMiB},   {0xDC, 2 * kMiB},
    {0xD7, 2 * kMiB},   {0xD2, 2 * kMiB},   {0x25, 2 * kMiB},   {0x7D, 2 * kMiB},
    {0x85, 2 * kMiB},   {0x45, 2 * kMiB},   {0xD6, 1 * kMiB},   {0xD1, 1 * kMiB},
    {0x23, 1 * kMiB},   {0x87, 1 * kMiB},   {0x7C, 1 * kMiB},   {0x78, 1 * kMiB},
    {0x84, 1 * kMiB},   {0x44, 1 * kMiB},   {0xD0, 512 * kKiB}, {0x22, 512 * kKiB},
    {0x7B, 512 * kKiB}, {0x80, 512 * kKiB}, {0x86, 512 * kKiB}, {0x3E, 512 * kKiB},
    {0x7F, 512 * kKiB}, {0x83, 512 * kKiB}, {0x43, 512 * kKiB}, {0x3D, 384 * kKiB},
    {0x21, 256 * kKiB}, {0x7A, 256 * kKiB}, {0x82, 256 * kKiB}, {0x3C, 256 * kKiB},
    {0x3F, 256 * kKiB}, {0x42, 256 * kKiB}, {0x3A, 192 * kKiB}, {0x79, 128 * kKiB},
    {0x39, 128 * kKiB}, {0x3B, 128 * kKiB}, {0x41, 128 * kKiB}, {0, 0},
};

void pow2_cpuid(int32_t regs[4], int32_t leaf, int32_t subleaf) {
  uint32_t r[4];
  run_cpuid(static_cast<uint32_t>(leaf), static_cast<uint32_t>(subleaf), r);
  for (int i = 0; i < 4; ++i) regs[i] = static_cast<int32_t>(r[i]);
}

int32_t pow2_cpuid_present() { return 1; }

int32_t pow2_cpuid_max_leaf() {
  int32_t r[4];
  pow2_cpuid(r, 0, 0);
  return r[0];
}

int32_t pow2_cpu_vendor_ok() {
  uint32_t r[4];
  run_cpuid(0, 0, r);
  char vendor[12];
  memcpy(vendor, &r[1], 4);
  memcpy(vendor + 4, &r[3], 4);
  memcpy(vendor + 8, &r[2], 4);
  return memcmp(vendor, PELX_CPU_VENDOR, 12) == 0 ? 1 : 0;
}

int32_t pow2_cache_from_descriptors(const CacheDescriptorEntry* table) {
  uint8_t bytes[15];
  const int count = collect_descriptors(bytes);
  if (count <= 0) return -1;
  for (; table->descriptor != 0; ++table)
    if (listed(bytes, count, static_cast<uint8_t>(table->descriptor))) return table->size;
  return -1;
}

int32_t pow2_descriptor_cache_size(const uint8_t* compact_table) {
  if (pow2_cpu_vendor_ok() == 0) return -1;
  uint8_t bytes[15];
  const int count = collect_descriptors(bytes);
  if (count <= 0) return -1;
  for (const uint8_t* e = compact_table; e[0] != 0; e += 2)
    if (listed(bytes, count, e[0])) return static_cast<int32_t>((e[1] >> 4) << ((e[1] & 15) + 18));
  return -1;
}

int32_t pow2_query_cache_size(int32_t* size) {
  if (size == nullptr) return -8;
  const int32_t state = g_state.load(std::memory_order_acquire);
  if (state != POW2_CACHE_PENDING) {
    *size = g_size.load(std::memory_order_relaxed);
    return state;
  }
  pow2_cpuid_present();
  const int32_t max_leaf = pow2_cpuid_max_leaf();
  if (max_leaf < 2 || pow2_cpu_vendor_ok() == 0) return settle(POW2_CACHE_UNSUPPORTED, 0, size);
  if (max_leaf >= 4) {
    int32_t largest = 0;
    for (int32_t i = 0; i < 32; ++i) {
      int32_t r[4];
      pow2_cpuid(r, 4, i);
      const int32_t type = r[0] & 0x1F;
      if (type == 0) break;
      if (type == 2) continue;
      const uint32_t b = static_cast<uint32_t>(r[1]);
      // A signed 32-bit product, as the leaf describes caches well below 2 GiB.
      const int64_t bytes = int64_t{(b & 0xFFF) + 1} * ((b >> 12 & 0x3FF) + 1) * ((b >> 22) + 1) *
                            (int64_t{static_cast<uint32_t>(r[2])} + 1);
      const int32_t s = bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
      if (s > largest) largest = s;
    }
    if (largest == 0) return settle_from_service(size);
    return settle(0, largest, size);
  }
  const int32_t s = pow2_cache_from_descriptors(pow2_cache_descriptor_entries);
  if (s >= 0) return settle(0, s, size);
  return settle_from_service(size);
}

void pow2_cache_query_reset_for_test(CacheCpuidFn cpuid) {
  g_cpuid.store(cpuid, std::memory_order_release);
  g_size.store(0, std::memory_order_relaxed);
  g_state.store(POW2_CACHE_PENDING, std::memory_order_release);
}

int32_t pow2_cache_query_state() { return g_state.load(std::memory_order_acquire); }

}  // namespace pelx
