// What the tests expect of processor detection on the machine they run on,
// worked out from the compiler's own processor checks (__builtin_cpu_supports,
// which also asks the operating system about vector register state), not from
// the library's feature word.
#pragma once

#include <cpuid.h>

#include <cstring>

#include "src/service/cpu_type.h"

namespace pelx::test {

struct HostCpu {
  bool vendor;  // the processor reports PELX_CPU_VENDOR
  bool sse2, ssse3, sse41, sse42, avx, avx2_set;
  bool server512, manycore512, manycore_e1, vnni;
};

inline HostCpu host_cpu() {
  __builtin_cpu_init();
  HostCpu h{};
  unsigned a, b, c, d;
  __cpuid(0, a, b, c, d);
  char vendor[12];
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  h.vendor = std::memcmp(vendor, PELX_CPU_VENDOR, 12) == 0;
  h.sse2 = __builtin_cpu_supports("sse2");
  h.ssse3 = __builtin_cpu_supports("ssse3");
  h.sse41 = __builtin_cpu_supports("sse4.1");
  h.sse42 = __builtin_cpu_supports("sse4.2");
  h.avx = __builtin_cpu_supports("avx");
  h.avx2_set = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
               __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
               __builtin_cpu_supports("lzcnt") && __builtin_cpu_supports("pclmul");
  const bool f = __builtin_cpu_supports("avx512f");
  h.server512 = f && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw") &&
                __builtin_cpu_supports("avx512vl");
  h.manycore512 = f && __builtin_cpu_supports("avx512er") && __builtin_cpu_supports("avx512pf") &&
                  __builtin_cpu_supports("avx512cd");
  h.manycore_e1 = __builtin_cpu_supports("avx5124fmaps") && __builtin_cpu_supports("avx5124vnniw");
  h.vnni = __builtin_cpu_supports("avx512vnni");
  return h;
}

// True when the host runs the instruction sets level `type` is built with.
inline bool host_runs_level(int type) {
  const HostCpu h = host_cpu();
  const bool l2 = h.sse2 && h.ssse3;
  const bool l3 = l2 && h.sse41 && h.sse42 && __builtin_cpu_supports("popcnt");
  const bool l5 = l3 && h.avx && h.avx2_set;
  switch (type) {
    case 0:
      return h.sse2;
    case 2:
      return l2;
    case 3:
      return l3;
    case 4:
      return l3 && h.avx;
    case 5:
      return l5;
    case 6:  // the emulated AVX-512 levels of the test libraries need only level 5
      return l5 && (svc_build_emulates_512() ||
                    (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd")));
    case 7:
      return l5 && (svc_build_emulates_512() || h.server512);
    default:
      return false;
  }
}

// True when the host has the set a QRX_ENABLE_INSTRUCTIONS code names
// (0 SSE4_2 ... 6 AVX512_E1).
inline bool host_has_cap(int cap) {
  const HostCpu h = host_cpu();
  switch (cap) {
    case 0:
      return h.sse42;
    case 1:
      return h.avx;
    case 2:
      return h.avx2_set;
    case 3:
      return h.manycore512;
    case 4:
      return h.server512;
    case 5:
      return h.manycore_e1;
    case 6:
      return h.vnni;
    default:
      return false;
  }
}

// The detection class the host should get with QRX_ENABLE_INSTRUCTIONS code
// `cap` (-1: none).
inline int host_class(int cap = -1) {
  const HostCpu h = host_cpu();
  if (!h.vendor) return 0;
  // Allow flags: sse42 avx avx2 server512 manycore512 manycore_e1 server_vnni.
  bool allow[7] = {true, true, true, true, true, true, false};
  static const bool kTable[7][7] = {{1, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0},
                                    {1, 1, 1, 0, 1, 0, 0}, {1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 1, 1, 0},
                                    {1, 1, 1, 1, 0, 0, 1}};
  if (cap >= 0 && cap <= 6 && host_has_cap(cap))
    for (int i = 0; i < 7; ++i) allow[i] = kTable[cap][i];
  if (h.avx) {
    if (h.avx2_set) {
      if (allow[3] && h.server512) return allow[6] && h.vnni ? 9 : 7;
      if (allow[4] && h.manycore512) return allow[5] && h.manycore_e1 ? 8 : 6;
      if (allow[2]) return 5;
    }
    if (allow[1]) return 4;
  }
  if (allow[0] && h.sse42) return 3;
  if (h.ssse3) return 2;
  return 0;
}

inline int class_to_type(int c) { return c == 6 ? 5 : c == 8 ? 6 : c == 9 ? 7 : c; }

}  // namespace pelx::test
