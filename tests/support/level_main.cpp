// main() of the public-interface test binaries. CTest runs each binary once
// per processor level with QRX_DEBUG_CPU_TYPE set; on a host that cannot run
// the requested level the whole binary is skipped (exit code 77, which CTest
// reports as "Skipped") and says so.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/levels.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int level = pelx::test::forced_level();
  if (level == -2) {
    std::fprintf(stderr, "QRX_DEBUG_CPU_TYPE names no level\n");
    return 2;
  }
  if (level >= 0) {
    if (!pelx::test::host_supports_level(level)) {
      std::printf("SKIPPED: %s: this processor cannot run it\n", pelx::test::level_label(level).c_str());
      return 77;
    }
    std::printf("Running at %s\n", pelx::test::level_label(level).c_str());
  }
  return RUN_ALL_TESTS();
}
