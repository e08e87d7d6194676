#include "src/platform/clock.h"

#include <cpuid.h>
#include <time.h>
#include <x86intrin.h>

namespace pelx {

uint64_t plat_monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

void plat_cpuid(uint32_t leaf, uint32_t regs[4]) {
  unsigned int a = 0, b = 0, c = 0, d = 0;
  __cpuid_count(leaf, 0, a, b, c, d);
  regs[0] = a;
  regs[1] = b;
  regs[2] = c;
  regs[3] = d;
}

uint64_t plat_read_tsc_serialised() {
  uint32_t regs[4];
  plat_cpuid(0, regs);
  // Keeps the compiler from moving the counter read above the CPUID.
  asm volatile("" ::: "memory");
  return __rdtsc();
}

}  // namespace pelx
