#include "src/platform/system_info.h"

#include <cpuid.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace pelx {

void plat_cpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) {
  unsigned int a, b, c, d;
  __cpuid_count(leaf, subleaf, a, b, c, d);
  regs[0] = a;
  regs[1] = b;
  regs[2] = c;
  regs[3] = d;
}

uint64_t plat_xgetbv(uint32_t index) {
  // Written out rather than _xgetbv so this file needs no -mxsave.
  uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(index));
  return (static_cast<uint64_t>(high) << 32) | low;
}

int32_t plat_read_text_file(const char* path, char* buffer, int32_t size) {
  if (path == nullptr || buffer == nullptr || size <= 0) return -1;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int32_t length = 0;
  for (;;) {
    const ssize_t got = read(fd, buffer + length, static_cast<size_t>(size - length));
    if (got < 0) {
      close(fd);
      return -1;
    }
    if (got == 0) break;
    length += static_cast<int32_t>(got);
    if (length == size) {  // no room left for the terminator
      close(fd);
      return -1;
    }
  }
  close(fd);
  if (length > 0 && buffer[length - 1] == '\n') --length;
  buffer[length] = '\0';
  return length;
}

namespace {

// The highest processor number the topology walk tracks (the largest count
// the x86-64 kernel can be configured for).
constexpr int32_t kMaxCpus = 8192;

// Walks a kernel list ("0-3,8,10-11", possibly ending in blanks); calls
// visit(first, last) for each range. False for a malformed list.
template <class Visit>
bool for_each_range(const char* list, Visit&& visit) {
  const char* p = list;
  auto number = [&p](int64_t* out) {
    if (*p < '0' || *p > '9') return false;
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + (*p - '0');
      if (value > INT32_MAX) return false;
      ++p;
    }
    *out = value;
    return true;
  };
  auto at_end = [&p]() {
    const char* q = p;
    while (*q == ' ' || *q == '\n' || *q == '\t') ++q;
    return *q == '\0';
  };
  if (at_end()) return true;
  for (;;) {
    int64_t first, last;
    if (!number(&first)) return false;
    last = first;
    if (*p == '-') {
      ++p;
      if (!number(&last) || last < first) return false;
    }
    visit(first, last);
    if (at_end()) return true;
    if (*p != ',') return false;
    ++p;
  }
}

// "<root>/<a><b>" into `path`; false when it does not fit.
bool join(char* path, size_t size, const char* root, const char* rest) {
  const int n = snprintf(path, size, "%s/%s", root, rest);
  return n > 0 && static_cast<size_t>(n) < size;
}

}  // namespace

int32_t plat_cpu_list_count(const char* list) {
  if (list == nullptr) return -1;
  int64_t count = 0;
  const bool ok = for_each_range(list, [&count](int64_t first, int64_t last) { count += last - first + 1; });
  if (!ok || count > INT32_MAX) return -1;
  return static_cast<int32_t>(count);
}

bool plat_processor_topology(const char* root, int32_t* nodes, int32_t* cores, int32_t* logical) {
  char path[4096];
  char text[4096];

  // Logical processors: the online list.
  if (!join(path, sizeof path, root, "cpu/online") || plat_read_text_file(path, text, sizeof text) < 0)
    return false;
  const int32_t online_count = plat_cpu_list_count(text);
  if (online_count < 0) return false;
  static_assert(kMaxCpus % 64 == 0);
  uint64_t online[kMaxCpus / 64] = {};
  auto is_online = [&online](int64_t cpu) {
    return cpu < kMaxCpus && ((online[cpu / 64] >> (cpu % 64)) & 1) != 0;
  };
  for_each_range(text, [&online](int64_t first, int64_t last) {
    for (int64_t cpu = first; cpu <= last && cpu < kMaxCpus; ++cpu)
      online[cpu / 64] |= uint64_t{1} << (cpu % 64);
  });

  // Physical cores: an online processor stands for its core when no online
  // processor of the same core has a lower number.
  int32_t core_count = 0;
  for (int32_t cpu = 0; cpu < kMaxCpus; ++cpu) {
    if (!is_online(cpu)) continue;
    char rest[64];
    snprintf(rest, sizeof rest, "cpu/cpu%d/topology/core_cpus_list", static_cast<int>(cpu));
    bool read = join(path, sizeof path, root, rest) && plat_read_text_file(path, text, sizeof text) >= 0;
    if (!read) {  // kernels before 5.7 name the same list thread_siblings_list
      snprintf(rest, sizeof rest, "cpu/cpu%d/topology/thread_siblings_list", static_cast<int>(cpu));
      read = join(path, sizeof path, root, rest) && plat_read_text_file(path, text, sizeof text) >= 0;
    }
    if (!read) continue;
    bool lowest = true;
    const bool ok = for_each_range(text, [&](int64_t first, int64_t last) {
      for (int64_t sibling = first; sibling <= last && sibling < cpu; ++sibling)
        if (is_online(sibling)) lowest = false;
    });
    if (ok && lowest) ++core_count;
  }

  // NUMA nodes that hold processors; a kernel without NUMA publishes none.
  int32_t node_count = -1;
  static const char* const kNodeLists[] = {"node/has_cpu", "node/online"};
  for (const char* list : kNodeLists) {
    if (join(path, sizeof path, root, list) && plat_read_text_file(path, text, sizeof text) >= 0) {
      node_count = plat_cpu_list_count(text);
      break;
    }
  }
  *nodes = node_count > 0 ? node_count : 1;
  *cores = core_count;
  *logical = online_count;
  return true;
}

int32_t plat_cache_sizes(const char* root, int64_t* sizes, int32_t max) {
  int32_t count = 0;
  for (int index = 0; count < max; ++index) {
    char path[4096];
    char rest[64];
    char text[64];
    snprintf(rest, sizeof rest, "cpu/cpu0/cache/index%d/type", index);
    if (!join(path, sizeof path, root, rest) || plat_read_text_file(path, text, sizeof text) < 0)
      break;  // no further cache
    if (strcmp(text, "Data") != 0 && strcmp(text, "Unified") != 0) continue;
    snprintf(rest, sizeof rest, "cpu/cpu0/cache/index%d/size", index);
    if (!join(path, sizeof path, root, rest) || plat_read_text_file(path, text, sizeof text) <= 0) continue;
    // The kernel writes the size as a decimal number with a unit suffix ("32K").
    int64_t value = 0;
    const char* p = text;
    while (*p >= '0' && *p <= '9' && value <= (INT64_MAX >> 30) / 10) value = value * 10 + (*p++ - '0');
    if (p == text) continue;
    int shift = 0;
    if (*p == 'K')
      shift = 10, ++p;
    else if (*p == 'M')
      shift = 20, ++p;
    else if (*p == 'G')
      shift = 30, ++p;
    if (*p != '\0' || value == 0) continue;
    sizes[count++] = value << shift;
  }
  return count;
}

int32_t plat_extended_cache_sizes(const uint32_t l1[4], const uint32_t l2l3[4], int64_t* sizes, int32_t max) {
  const int64_t level_sizes[3] = {int64_t{l1[2] >> 24} << 10,     // L1 data: KB
                                  int64_t{l2l3[2] >> 16} << 10,   // L2: KB
                                  int64_t{l2l3[3] >> 18} << 19};  // L3: 512 KB units
  int32_t count = 0;
  for (const int64_t size : level_sizes) {
    if (count >= max || size == 0) break;
    sizes[count++] = size;
  }
  return count;
}

}  // namespace pelx
