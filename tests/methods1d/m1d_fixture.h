// The frame the 1-D method tests share: a level's service context held for
// the test, the level's threading layer installed through a probe descriptor
// and saved, and on tear-down the threading layer restored and the context
// released. A test's level record has at least the fields `code`,
// `context`, `acquire`, `release` and `threading`.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "src/interface/level_api.h"
#include "src/interface/threading_ops.h"
#include "src/service/service_context.h"
#include "tests/support/levels.h"

namespace pelx::test {

template <class Level>
class M1dLevelTest : public ::testing::TestWithParam<Level> {
 protected:
  using CreateFn = int32_t (*)(Descriptor**, int64_t);

  // False (and the test skipped) where the host cannot run the level.
  bool level_runs() {
    if (host_supports_level(this->GetParam().code)) return true;
    skip_level();
    return false;
  }
  void skip_level() { GTEST_SKIP() << "host cannot run this level"; }
  // The level's context over the heap, held until tear-down.
  void hold_heap_context() {
    const Level& l = this->GetParam();
    ASSERT_EQ(l.acquire(l.context, kSvcCtxHeap, nullptr, nullptr), kSvcCtxOk);
    acquired_ = true;
  }
  // Installs the level's threading layer through a descriptor made by
  // `create` and keeps a copy to restore, so a test may change its answers.
  void install_threading(CreateFn create) {
    Descriptor* probe = nullptr;
    ASSERT_EQ(create(&probe, 8), PELX_STATUS_OK);
    desc_install_threading_ops(probe);
    probe->destroy_fn(probe);
    saved_ = *this->GetParam().threading;
  }
  void TearDown() override {
    if (!acquired_) return;
    *this->GetParam().threading = saved_;
    this->GetParam().release();
  }

  bool acquired_ = false;
  ThreadingOps saved_{};
};

}  // namespace pelx::test
