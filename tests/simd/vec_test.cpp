#include <gtest/gtest.h>

#include "tests/simd/vec_checks.h"
#include "tests/support/levels.h"

namespace pelx {
namespace {

using CheckFn = int (*)(char*, size_t);

struct LevelChecks {
  int level;
  CheckFn run;
};

const LevelChecks kChecks[] = {
#define PELX_SIMD_CHECK_ENTRY(code) {code, &PELX_LEVEL_NAMESPACE(code)::simd_run_checks},
    PELX_FOR_EACH_LEVEL(PELX_SIMD_CHECK_ENTRY)
#undef PELX_SIMD_CHECK_ENTRY
};

class VectorLayer : public ::testing::TestWithParam<LevelChecks> {};

// Load/store, lane-wise arithmetic, -0.0 broadcast, no silent contraction of
// a*b+c, and the four fused forms where the level has FMA: every width the
// level's registers allow, float and double.
TEST_P(VectorLayer, ArithmeticMatchesScalarAtEveryWidth) {
  const LevelChecks& c = GetParam();
  if (!test::host_supports_level(c.level))
    GTEST_SKIP() << test::level_label(c.level) << ": this processor cannot run it";
  char message[256];
  const int failures = c.run(message, sizeof message);
  EXPECT_EQ(failures, 0) << message;
}

INSTANTIATE_TEST_SUITE_P(Levels, VectorLayer, ::testing::ValuesIn(kChecks),
                         [](const ::testing::TestParamInfo<LevelChecks>& info) {
                           return "L" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace pelx
