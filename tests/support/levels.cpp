#include "tests/support/levels.h"

#include <cstdlib>
#include <cstring>

namespace pelx::test {

namespace {
#if PELX_TEST_EMULATES_512
constexpr bool kEmulated512 = true;
#else
constexpr bool kEmulated512 = false;
#endif
}  // namespace

const std::vector<int>& all_levels() {
  static const std::vector<int> levels{0, 2, 3, 4, 5, 6, 7};
  return levels;
}

const char* level_name(int level) {
  switch (level) {
    case 0:
      return "SSE2";
    case 2:
      return "SSSE3";
    case 3:
      return "SSE4.2";
    case 4:
      return "AVX";
    case 5:
      return "AVX2";
    case 6:
      return "AVX-512 many-core";
    case 7:
      return "AVX-512 server";
    default:
      return "unknown";
  }
}

bool host_supports_level(int level) {
  __builtin_cpu_init();
  const bool l2 = __builtin_cpu_supports("ssse3");
  const bool l3 = l2 && __builtin_cpu_supports("sse4.2");
  const bool l4 = l3 && __builtin_cpu_supports("avx");
  const bool l5 = l4 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                  __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                  __builtin_cpu_supports("abm") && __builtin_cpu_supports("pclmul");
  const bool l6 = l5 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd");
  const bool l7 = l5 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                  __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  switch (level) {
    case 0:
      return true;  // SSE2 is the x86-64 baseline
    case 2:
      return l2;
    case 3:
      return l3;
    case 4:
      return l4;
    case 5:
      return l5;
    // Where the tests link the emulated AVX-512 levels, those need only level 5.
    case 6:
      return kEmulated512 ? l5 : l6;
    case 7:
      return kEmulated512 ? l5 : l7;
    default:
      return false;
  }
}

int forced_level() {
  const char* value = std::getenv("QRX_DEBUG_CPU_TYPE");
  if (value == nullptr || *value == '\0') return -1;
  if (std::strcmp(value, "8") == 0) return 6;
  for (int level : all_levels())
    if (level != 6 && std::strcmp(value, std::to_string(level).c_str()) == 0) return level;
  return -2;
}

std::string level_label(int level) {
  return "level " + std::to_string(level) + " (" + level_name(level) + ")";
}

}  // namespace pelx::test
