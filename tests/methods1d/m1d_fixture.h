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
  // Answers that must not depend on the host: one processor, one thread.
  void answer_one_thread() {
    ThreadingOps* t = this->GetParam().threading;
    t->processor_count = one;
    t->max_threads = one;
  }
  static int32_t one() { return 1; }
  void TearDown() override {
    if (!acquired_) return;
    *this->GetParam().threading = saved_;
    this->GetParam().release();
  }

  bool acquired_ = false;
  ThreadingOps saved_{};
};

// The layout of a 1-D descriptor as the method tests set it: offsets and
// strides of both sides (in elements), transform count and distances, the
// two scales and the placement.
struct M1dLayout {
  int64_t in_offset, in_stride, out_offset, out_stride, count, in_distance, out_distance;
  double fwd_scale, bwd_scale;
  bool in_place;
};

inline void set_layout(Descriptor* d, const M1dLayout& s) {
  const int64_t is[2] = {s.in_offset, s.in_stride}, os[2] = {s.out_offset, s.out_stride};
  ASSERT_EQ(d->methods->set_in_strides(d, is), 0);
  ASSERT_EQ(d->methods->set_out_strides(d, os), 0);
  ASSERT_EQ(d->methods->set_batch(d, s.count), 0);
  ASSERT_EQ(d->methods->set_in_distance(d, s.in_distance), 0);
  ASSERT_EQ(d->methods->set_out_distance(d, s.out_distance), 0);
  ASSERT_EQ(d->methods->set_scale(d, s.fwd_scale, PELX_CFG_FWD_SCALE), 0);
  ASSERT_EQ(d->methods->set_scale(d, s.bwd_scale, PELX_CFG_BWD_SCALE), 0);
  d->placement = s.in_place ? PELX_PLACE_INPLACE : PELX_PLACE_OUTOFPLACE;
}

}  // namespace pelx::test
