// The work buffer of one compute call (per-level header): none for a size of
// 0, a 4096-aligned area on the caller's stack below 16384 bytes, else a
// 4096-aligned block of the level's scratch allocator, given back when the
// call ends. Where the buffer came from is recorded, not guessed from its
// address.
#pragma once

#include <cstdint>

#include "src/level/level.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

class ComputeWorkspace {
 public:
  static constexpr int64_t kStackBytes = 16384;

  explicit ComputeWorkspace(int64_t size) {
    if (size <= 0) return;
    if (size < kStackBytes) {
      buffer_ = stack_;
    } else {
      buffer_ = svc_scratch_alloc(static_cast<uint64_t>(size), 4096);
      from_service_ = true;
      failed_ = buffer_ == nullptr;
    }
  }
  ~ComputeWorkspace() {
    if (from_service_ && buffer_ != nullptr) svc_scratch_free(buffer_);
  }
  ComputeWorkspace(const ComputeWorkspace&) = delete;
  ComputeWorkspace& operator=(const ComputeWorkspace&) = delete;

  // True when a buffer was needed and could not be had.
  bool failed() const { return failed_; }
  void* buffer() const { return buffer_; }

 private:
  void* buffer_ = nullptr;
  bool from_service_ = false;
  bool failed_ = false;
  alignas(4096) unsigned char stack_[kStackBytes];
};

}  // namespace pelx::PELX_LEVEL_NS
