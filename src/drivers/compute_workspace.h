// The work buffer of one compute call (per-level header): none for a size of
// 0, a 4096-aligned area of the compute entry's own frame below 16384 bytes,
// else a 4096-aligned block of the level's scratch allocator, given back when
// the call ends. The entries test the size first and keep the allocated case
// out of line, so the usual call has no allocation bookkeeping at all.
#pragma once

#include <cstdint>

#include "src/level/level.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

// Work buffers smaller than this live on the stack.
inline constexpr int64_t kComputeStackBytes = 16384;

// A block of the level's scratch allocator for a size of kComputeStackBytes
// or more, given back by the destructor.
class AllocatedWorkspace {
 public:
  explicit AllocatedWorkspace(int64_t size) : buffer_(svc_scratch_alloc(static_cast<uint64_t>(size), 4096)) {}
  ~AllocatedWorkspace() {
    if (buffer_ != nullptr) svc_scratch_free(buffer_);
  }
  AllocatedWorkspace(const AllocatedWorkspace&) = delete;
  AllocatedWorkspace& operator=(const AllocatedWorkspace&) = delete;

  // True when the block could not be had.
  bool failed() const { return buffer_ == nullptr; }
  void* buffer() const { return buffer_; }

 private:
  void* buffer_;
};

}  // namespace pelx::PELX_LEVEL_NS
