// A fixture for white-box tests that call one level's copies directly: the
// test parameter names the level; a level this host cannot run is skipped,
// and the level's service context is held for the duration of each test.
//
// Level must provide `code`, `context` (address of the level's context
// pointer), `acquire` (the level's svc_ctx_acquire) and `release`.
#pragma once

#include <gtest/gtest.h>

#include "src/service/service_context.h"
#include "tests/support/levels.h"

namespace pelx::test {

template <class Level>
class LevelContextTest : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    const Level& level = this->GetParam();
    if (!host_supports_level(level.code)) GTEST_SKIP() << "host cannot run this level";
    ASSERT_EQ(level.acquire(level.context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
    acquired_ = true;
  }
  void TearDown() override {
    if (acquired_) this->GetParam().release();
  }
  bool acquired_ = false;
};

}  // namespace pelx::test
