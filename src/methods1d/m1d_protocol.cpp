// The shared steps of the one-dimensional methods (m1d_protocol.h): the
// installation of an accepted method, the per-dimension adapters and the
// thread shares.
#include "src/methods1d/m1d_protocol.h"

namespace pelx::PELX_LEVEL_NS {

int32_t m1d_dim_entry_fwd(void* in, void* out, Descriptor* node, void*) {
  return node->compute_fwd(node, in, out, nullptr, nullptr);
}

int32_t m1d_dim_entry_bwd(void* in, void* out, Descriptor* node, void*) {
  return node->compute_bwd(node, in, out, nullptr, nullptr);
}

void m1d_install(Descriptor* d, ComputeFn fwd, ComputeFn bwd) {
  d->compute_fwd = fwd;
  d->compute_bwd = bwd;
  d->data_ptr_count = desc_data_pointer_count(d);
  d->commit_status = PELX_STATE_COMMITTED;
  d->compute_fwd_1d_d = m1d_dim_entry_fwd;
  d->compute_bwd_1d_d = m1d_dim_entry_bwd;
  d->compute_fwd_1d_s = m1d_dim_entry_fwd;
  d->compute_bwd_1d_s = m1d_dim_entry_bwd;
  d->work_size = 0;
}

M1dRange m1d_block_split(int64_t thread, int64_t threads, int64_t c, int64_t b) {
  if (threads <= 1 || c <= 0) return {0, c < 0 ? 0 : c};
  const int64_t blocks = (c + b - 1) / b;
  const int64_t per = (blocks + threads - 1) / threads;
  const int64_t full = blocks / per;
  const int64_t start = thread * per * b;
  int64_t count = thread < full ? per * b : thread == full ? (blocks - per * full) * b : 0;
  if (c % b != 0 && start + count > c) count -= b - c % b;
  return {start, count < 0 ? 0 : count};
}

M1dRange m1d_even_split(int64_t thread, int64_t threads, int64_t c) {
  if (threads <= 1 || c <= 0) return {0, c < 0 ? 0 : c};
  const int64_t q = c / threads, r = c % threads;
  return thread < r ? M1dRange{thread * (q + 1), q + 1} : M1dRange{thread * q + r, q};
}

}  // namespace pelx::PELX_LEVEL_NS
