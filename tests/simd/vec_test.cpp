#include <gtest/gtest.h>

#include "tests/simd/vec_checks.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/levels.h"

namespace pelx {
namespace {

using CheckFn = int (*)(char*, size_t);
using PageEndFn = int (*)(double*, float*, char*, size_t);

struct LevelChecks {
  int level;
  CheckFn run;
  PageEndFn page_end;
};

const LevelChecks kChecks[] = {
#define PELX_SIMD_CHECK_ENTRY(code) \
  {code, &PELX_LEVEL_NAMESPACE(code)::simd_run_checks, &PELX_LEVEL_NAMESPACE(code)::simd_run_page_end_checks},
    PELX_FOR_EACH_LEVEL(PELX_SIMD_CHECK_ENTRY)
#undef PELX_SIMD_CHECK_ENTRY
};

class VectorLayer : public ::testing::TestWithParam<LevelChecks> {};

// Load/store, lane-wise arithmetic, -0.0 broadcast, no silent contraction of
// a*b+c, the four fused forms where the level has FMA, the lane moves
// (shuffles, half and block exchanges, interleave, transpose, half and raw
// moves) and the masked loads and stores of every k: every width the level's
// registers allow, float and double, against lane-by-lane expectations.
TEST_P(VectorLayer, ArithmeticMatchesScalarAtEveryWidth) {
  const LevelChecks& c = GetParam();
  if (!test::host_supports_level(c.level))
    GTEST_SKIP() << test::level_label(c.level) << ": this processor cannot run it";
  char message[256];
  const int failures = c.run(message, sizeof message);
  EXPECT_EQ(failures, 0) << message;
}

// Masked loads and stores of the first k lanes flush with the end of a page
// followed by an unmapped one: touching a masked-off lane would fault.
TEST_P(VectorLayer, MaskedAccessesStopAtTheLastLane) {
  const LevelChecks& c = GetParam();
  if (!test::host_supports_level(c.level))
    GTEST_SKIP() << test::level_label(c.level) << ": this processor cannot run it";
  constexpr size_t kCount = 64;  // 512 and 256 bytes, more than one vector before the end
  test::GuardedBuffer<double> d(kCount, alignof(double));
  test::GuardedBuffer<float> f(kCount, alignof(float));
  ASSERT_EQ(d.tail_canary_bytes(), 0u);
  ASSERT_EQ(f.tail_canary_bytes(), 0u);
  char message[256];
  const int failures = c.page_end(d.end(), f.end(), message, sizeof message);
  EXPECT_EQ(failures, 0) << message;
  EXPECT_TRUE(d.canaries_intact());
  EXPECT_TRUE(f.canaries_intact());
}

INSTANTIATE_TEST_SUITE_P(Levels, VectorLayer, ::testing::ValuesIn(kChecks),
                         [](const ::testing::TestParamInfo<LevelChecks>& info) {
                           return "L" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace pelx
