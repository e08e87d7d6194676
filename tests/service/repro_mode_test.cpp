#include "src/service/repro_mode.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "src/platform/system_info.h"
#include "src/service/cpu_type.h"
#include "tests/service/host_cpu.h"

namespace pelx {
namespace {

using test::class_to_type;
using test::host_class;

void child_environment(const char* cbwr) {
  dup2(2, 1);
  unsetenv("QRX_DEBUG_CPU_TYPE");
  unsetenv("QRX_ENABLE_INSTRUCTIONS");
  if (cbwr)
    setenv("QRX_CBWR", cbwr, 1);
  else
    unsetenv("QRX_CBWR");
}

// The highest branch of the host, from its detection class.
int host_highest_branch() {
  switch (host_class()) {
    case 0:
      return 4;
    case 2:
      return test::host_cpu().sse41 ? 7 : 6;
    default:
      return host_class() + 5;  // 3 -> 8 ... 9 -> 14
  }
}

// What the host makes of a branch: the branch itself, or AUTO (2).
int host_branch(int branch) {
  if (!test::host_cpu().vendor) return branch == 3 ? 3 : 2;
  const int highest = host_highest_branch();
  if (branch > highest) return 2;
  if ((branch == 11 && highest == 12) || (branch == 12 && highest == 13) ||
      ((branch == 11 || branch == 13) && highest == 14))
    return 2;
  return branch;
}

// The CPU type a mode gives.
int type_of_mode(int mode) {
  static const int kClass[15] = {-1, -1, -1, 0, 0, 0, 2, 2, 3, 4, 5, 6, 7, 8, 9};
  return mode <= 2 ? class_to_type(host_class()) : class_to_type(kClass[mode]);
}

struct ModeCase {
  const char* value;  // QRX_CBWR
  int mode;           // 1 off, 2 AUTO, or the branch before validation
};

// Every value in a fresh process: the mode after validation against the host,
// the CPU type it gives, and the mode read back later unchanged.
TEST(ReproModeDeathTest, ParsesQrxCbwr) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string long127 = "AVX2" + std::string(123, ' ');
  const std::string long128 = "AVX2" + std::string(124, ' ');
  const ModeCase cases[] = {
      {nullptr, 1},
      {"", 1},
      {"AUTO", 2},
      {"BRANCH=AUTO", 2},
      {"COMPATIBLE", 3},
      {"SSE2", 4},
      {"SSE3", 4},
      {"SSSE3", 6},
      {"SSE4_1", 7},
      {"SSE4_2", 8},
      {"AVX", 9},
      {"AVX2", 10},
      {"BRANCH=AVX2", 10},
      {"AVX512_QVT", 11},
      {"AVX512", 12},
      {"AVX512_QVT_E1", 13},
      {"AVX512_E1", 14},
      {"avx2", 2},
      {"AVX2x", 2},
      {"BRANCH=", 2},
      {"BRANCH=BRANCH=AVX2", 2},
      {long127.c_str(), 2},  // unrecognised, not too long
      {long128.c_str(), 1},  // 128 characters: unset
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(std::string("QRX_CBWR=") + (c.value ? c.value : "(unset)"));
    const int mode = c.mode <= 2 ? c.mode : host_branch(c.mode);
    const int type = type_of_mode(mode);
    EXPECT_EXIT(
        {
          child_environment(c.value);
          bool ok = svc_cbwr_mode(-1) == 0 && svc_cbwr_mode(0) == -2;
          ok = ok && svc_cbwr_mode(1) == mode && svc_cpu_type() == type;
          setenv("QRX_CBWR", "COMPATIBLE", 1);  // read once: not seen any more
          ok = ok && svc_cbwr_mode(1) == mode && svc_cbwr_mode_cpu(1) == mode;
          _exit(ok ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

struct CacheCase {
  const char* value;  // QRX_CBWR
  int mode;           // the branch it names, before validation
};

// The processor's own table, in a process without a mode: at most four
// levels, each with a size, index 0 the last level (0 when there is none).
// Where CPUID leaf 4 describes no cache, the levels are the kernel's list, or
// the extended leaves' list where the kernel publishes none.
bool processor_table_is_well_formed() {
  int32_t count = 0;
  while (count <= 4 && svc_cache_sizes(count + 1) != -1) ++count;
  bool ok = count <= 4;
  for (int32_t level = 1; level <= count; ++level) ok = ok && svc_cache_sizes(level) > 0;
  ok = ok && svc_cache_sizes(0) == (count == 0 ? 0 : svc_cache_sizes(count));
  ok =
      ok && svc_cache_sizes(-1) == -1 && svc_cache_sizes(INT32_MIN) == -1 && svc_cache_sizes(INT32_MAX) == -1;

  uint32_t r[4];
  plat_cpuid(0, 0, r);
  if (r[0] >= 4) {
    plat_cpuid(4, 0, r);
    if ((r[0] & 0x1f) != 0) return ok;  // the table follows leaf 4
  }
  int64_t sizes[4] = {0, 0, 0, 0};
  int32_t expected = plat_cache_sizes(kPlatSysfsSystem, sizes, 4);
  if (expected == 0) {
    uint32_t extended[4], l1[4] = {0, 0, 0, 0}, l2l3[4] = {0, 0, 0, 0};
    plat_cpuid(0x80000000u, 0, extended);
    const bool ranged = (extended[0] >> 16) == 0x8000u;
    if (ranged && extended[0] >= 0x80000005u) plat_cpuid(0x80000005u, 0, l1);
    if (ranged && extended[0] >= 0x80000006u) plat_cpuid(0x80000006u, 0, l2l3);
    expected = plat_extended_cache_sizes(l1, l2l3, sizes, 4);
  }
  ok = ok && count == expected;
  for (int32_t level = 1; level <= count && level <= expected; ++level)
    ok = ok && svc_cache_sizes(level) == sizes[level - 1];
  return ok;
}

// A reproducibility mode replaces the processor's caches by a fixed table:
// three levels from SSE4.2 up (and in AUTO on such a processor), two below.
// Without one the processor's data and unified caches are reported, as many
// as the processor and the kernel describe (none is a valid answer); the
// table is then well formed whatever the host reports.
TEST(CacheSizesDeathTest, FixedTablesAndTheProcessorsCaches) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const CacheCase cases[] = {{"AUTO", 2}, {"SSE2", 4}, {"SSSE3", 6}, {"SSE4_2", 8}, {"AVX2", 10}};
  for (const CacheCase& c : cases) {
    SCOPED_TRACE(c.value);
    const int mode = c.mode == 2 ? 2 : host_branch(c.mode);
    const bool three = mode >= 8 || (mode == 2 && type_of_mode(2) >= 3);
    const int32_t count = three ? 3 : 2;
    EXPECT_EXIT(
        {
          child_environment(c.value);
          bool ok = svc_cache_sizes(1) == 32768 && svc_cache_sizes(2) == 262144;
          ok = ok && svc_cache_sizes(3) == (three ? 4194304 : -1);
          ok = ok && svc_cache_sizes(0) == (three ? 4194304 : 262144);
          ok = ok && svc_cache_sizes(count + 1) == -1 && svc_cache_sizes(-1) == -1;
          _exit(ok ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
  }
  EXPECT_EXIT(
      {
        child_environment(nullptr);
        _exit(processor_table_is_well_formed() ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

// Setting the mode by program: validated like the parse, and refused once
// the CPU type exists.
TEST(ReproModeDeathTest, SetByProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        child_environment("SSE2");
        const int avx512 = host_branch(12) == 12 ? 0 : -3;
        bool ok = svc_cbwr_set(99) == -4 && svc_cbwr_set(-5) == -4;
        ok = ok && svc_cbwr_set(12) == avx512;
        if (avx512 != 0) {
          ok = ok && svc_cbwr_set(3) == 0 && svc_cbwr_mode(1) == 3;  // environment not read
          ok = ok && svc_cbwr_set(2) == -8 && svc_cbwr_set(3) == 0;  // fixed once stored
        }
        ok = ok && svc_cpu_type() == type_of_mode(svc_cbwr_mode(1));
        ok = ok && svc_cbwr_set(svc_cbwr_mode(1)) == 0 && svc_cbwr_set(1) == -8;
        _exit(ok ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  // A mode read from the environment can still be replaced until the CPU
  // type is resolved; off is stored as 0.
  EXPECT_EXIT(
      {
        child_environment("SSE2");
        bool ok = svc_cbwr_mode(1) == host_branch(4) && svc_cbwr_set(0) == 0;
        ok = ok && svc_cbwr_mode(-1) == 0 && svc_cbwr_mode(1) == 1;
        ok = ok && svc_cpu_type() == class_to_type(host_class()) && svc_cbwr_set(1) == 0 &&
             svc_cbwr_set(4) == -8;
        _exit(ok ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pelx
