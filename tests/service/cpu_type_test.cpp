#include "src/service/cpu_type.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tests/service/host_cpu.h"

namespace pelx {
namespace {

using test::class_to_type;
using test::host_class;
using test::host_runs_level;

// The child of a death test: the process-wide settings start unread, the
// environment holds exactly the given detection variables, and catalogue
// messages (standard output) go to standard error, where EXPECT_EXIT looks.
void child_environment(const char* debug_type, const char* enable) {
  dup2(2, 1);
  unsetenv("QRX_CBWR");
  if (debug_type)
    setenv("QRX_DEBUG_CPU_TYPE", debug_type, 1);
  else
    unsetenv("QRX_DEBUG_CPU_TYPE");
  if (enable)
    setenv("QRX_ENABLE_INSTRUCTIONS", enable, 1);
  else
    unsetenv("QRX_ENABLE_INSTRUCTIONS");
}

// The feature word agrees with the compiler's own view of the processor, on
// the bits that decide the levels.
TEST(CpuFeatures, WordMatchesTheProcessor) {
  const CpuFeatureWord word = svc_cpu_features();
  EXPECT_NE(word & FEAT_BUILT, 0u);
  EXPECT_EQ(svc_cpu_feature_word.load(), word);
  __builtin_cpu_init();
  const struct {
    CpuFeatureWord bit;
    bool host;
    const char* name;
  } bits[] = {
      {FEAT_SSE2, (bool)__builtin_cpu_supports("sse2"), "sse2"},
      {FEAT_SSE3, (bool)__builtin_cpu_supports("sse3"), "sse3"},
      {FEAT_SSSE3, (bool)__builtin_cpu_supports("ssse3"), "ssse3"},
      {FEAT_SSE41, (bool)__builtin_cpu_supports("sse4.1"), "sse4.1"},
      {FEAT_SSE42, (bool)__builtin_cpu_supports("sse4.2"), "sse4.2"},
      {FEAT_POPCNT, (bool)__builtin_cpu_supports("popcnt"), "popcnt"},
      {FEAT_PCLMULQDQ, (bool)__builtin_cpu_supports("pclmul"), "pclmul"},
      {FEAT_AES, (bool)__builtin_cpu_supports("aes"), "aes"},
      {FEAT_AVX, (bool)__builtin_cpu_supports("avx"), "avx"},
      {FEAT_F16C, (bool)__builtin_cpu_supports("f16c"), "f16c"},
      {FEAT_FMA, (bool)__builtin_cpu_supports("fma"), "fma"},
      {FEAT_AVX2, (bool)__builtin_cpu_supports("avx2"), "avx2"},
      {FEAT_BMI, __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2"), "bmi+bmi2"},
      {FEAT_LZCNT, (bool)__builtin_cpu_supports("lzcnt"), "lzcnt"},
      {FEAT_AVX512F, (bool)__builtin_cpu_supports("avx512f"), "avx512f"},
      {FEAT_AVX512CD, (bool)__builtin_cpu_supports("avx512cd"), "avx512cd"},
      {FEAT_AVX512DQ, (bool)__builtin_cpu_supports("avx512dq"), "avx512dq"},
      {FEAT_AVX512BW, (bool)__builtin_cpu_supports("avx512bw"), "avx512bw"},
      {FEAT_AVX512VL, (bool)__builtin_cpu_supports("avx512vl"), "avx512vl"},
  };
  for (const auto& b : bits) EXPECT_EQ((word & b.bit) != 0, b.host) << b.name;
  EXPECT_EQ(svc_cpu_has_sse41(), __builtin_cpu_supports("sse4.1") ? 1 : 0);
  EXPECT_EQ(word & (feat_bit(25) | feat_bit(26)), 0u);  // never set
  for (int level : {0, 2, 3, 4, 5, 6, 7})
    EXPECT_EQ(svc_cpu_level_runnable(level) != 0, host_runs_level(level)) << "level " << level;
  EXPECT_EQ(svc_cpu_level_runnable(1), 0);
}

struct ForcedCase {
  const char* value;  // QRX_DEBUG_CPU_TYPE
  int type;           // the type it forces; -1: out of range (message 1213, exit 1)
  int reported;       // the value message 1213 reports
};

// Every forced value in a fresh process: a level the host runs is taken as
// forced, with no feature test beyond whether its instructions exist; a value
// outside 0 to 9, and a level whose instructions the host lacks, end the
// process with message 1213 and exit code 1.
TEST(CpuTypeDeathTest, ForcedThroughDebugCpuType) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ForcedCase cases[] = {
      {"0", 0, 0},   {"2", 2, 2},     {"3", 3, 3},    {"4", 4, 4},    {"5", 5, 5},      {"6", 5, 6},
      {"7", 7, 7},   {"8", 6, 8},     {"9", 7, 9},    {"1", 1, 1},    {"0x7", 7, 7},    {"07", 7, 7},
      {"0x4", 4, 4}, {"4junk", 4, 4}, {"10", -1, 10}, {"-1", -1, -1}, {"0x10", -1, 16},
  };
  for (const ForcedCase& c : cases) {
    SCOPED_TRACE(std::string("QRX_DEBUG_CPU_TYPE=") + c.value);
    // Type 1 names no level: it is left to the dispatchers to reject.
    const bool runs = c.type == 1 || (c.type >= 0 && host_runs_level(c.type));
    if (runs) {
      EXPECT_EXIT(
          {
            // A cap never overrides a forced type.
            child_environment(c.value, "SSE4_2");
            const bool ok = svc_cpu_type() == c.type && svc_cpu_detect_mode(0) == c.type;
            _exit(ok ? 0 : 2);
          },
          ::testing::ExitedWithCode(0), "");
    } else {
      EXPECT_EXIT(
          {
            child_environment(c.value, nullptr);
            svc_cpu_type();
            _exit(0);
          },
          ::testing::ExitedWithCode(1),
          "Orvex QRX ERROR: CPU " + std::to_string(c.reported) + " is not supported\\.");
    }
  }
}

struct CapCase {
  const char* value;  // QRX_ENABLE_INSTRUCTIONS
  int cap;            // its code; -1 when it names none
};

// Without a forced type: detection, capped by QRX_ENABLE_INSTRUCTIONS only
// where the processor has the named set; names are exact and case-sensitive;
// an unparsable forced type is ignored.
TEST(CpuTypeDeathTest, DetectedAndCapped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const CapCase cases[] = {
      {nullptr, -1},        {"SSE4_2", 0},    {"AVX", 1},   {"AVX2", 2},   {"AVX512_QVT", 3}, {"AVX512", 4},
      {"AVX512_QVT_E1", 5}, {"AVX512_E1", 6}, {"avx2", -1}, {"AVX2 ", -1}, {"SSE2", -1},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(std::string("QRX_ENABLE_INSTRUCTIONS=") + (c.value ? c.value : "(unset)"));
    const int expected_class = host_class(c.cap);
    EXPECT_EXIT(
        {
          child_environment("not a number", c.value);
          int32_t error = 0;
          const bool ok = svc_cpu_detect(&error) == expected_class && error == 0 &&
                          svc_cpu_type() == class_to_type(expected_class);
          _exit(ok ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// A cap is applied once and only where it is reachable.
TEST(CpuTypeDeathTest, SetAllowedIsaReportsWhetherTheCapApplies) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        child_environment(nullptr, nullptr);
        const bool vendor = test::host_cpu().vendor;
        bool ok = svc_cpu_vendor_check() == (vendor ? 1 : 0);
        ok = ok && svc_cpu_set_allowed_isa(-1) == 0 && svc_cpu_set_allowed_isa(7) == 0;
        for (int cap = 0; cap <= 6; ++cap)
          ok = ok && svc_cpu_set_allowed_isa(cap) == (vendor && test::host_has_cap(cap) ? 1 : 0);
        _exit(ok ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pelx
