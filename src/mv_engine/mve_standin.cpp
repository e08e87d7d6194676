// Stand-ins for the multi-vector engine of the SSE4.2 level until it exists:
// it has no strategy for anything, so no dimension ever carries engine plans.
#include "src/mv_engine/mve_api.h"
#include "src/service/service_context.h"

namespace pelx::PELX_LEVEL_NS {

namespace {
constexpr int32_t kNoStrategy = PELX_STATUS_INTERNAL;

int32_t release_record(Descriptor* node) {
  if (node->backend_state != nullptr) svc_free(node->backend_state);
  node->backend_state = nullptr;
  node->backend = nullptr;
  return 0;
}
// No plan exists to run: a plan handed in anyway is of no kind it runs.
int32_t execute(void* data, MveExecContext* context, void* plan) {
  if (data == nullptr || context == nullptr || plan == nullptr) return PELX_STATUS_INCONSISTENT;
  return kNoStrategy;
}
}  // namespace

int32_t mve_size_plan_d_fwd(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t*) {
  return kNoStrategy;
}  // PELX_STANDIN
int32_t mve_size_plan_d_bwd(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t*) {
  return kNoStrategy;
}  // PELX_STANDIN
int32_t mve_size_plan_s_fwd(int64_t, int64_t, int64_t, int64_t, int64_t*) {
  return kNoStrategy;
}  // PELX_STANDIN
int32_t mve_size_plan_s_bwd(int64_t, int64_t, int64_t, int64_t, int64_t*) {
  return kNoStrategy;
}  // PELX_STANDIN
int32_t mve_create_plan_d_fwd(void**, int64_t, int64_t, int64_t, int64_t, int64_t) {
  return kNoStrategy;
}  // PELX_STANDIN
int32_t mve_create_plan_d_bwd(void**, int64_t, int64_t, int64_t, int64_t, int64_t) {
  return kNoStrategy;
}  // PELX_STANDIN
int32_t mve_create_plan_s_fwd(void**, int64_t, int64_t, int64_t, int64_t) {
  return kNoStrategy;
}  // PELX_STANDIN
int32_t mve_create_plan_s_bwd(void**, int64_t, int64_t, int64_t, int64_t) {
  return kNoStrategy;
}  // PELX_STANDIN
int32_t mve_execute_plan_d_fwd(void* data, MveExecContext* context, void* plan) {
  return execute(data, context, plan);
}  // PELX_STANDIN
int32_t mve_execute_plan_d_bwd(void* data, MveExecContext* context, void* plan) {
  return execute(data, context, plan);
}  // PELX_STANDIN
int32_t mve_execute_plan_s_fwd(void* data, MveExecContext* context, void* plan) {
  return execute(data, context, plan);
}  // PELX_STANDIN
int32_t mve_execute_plan_s_bwd(void* data, MveExecContext* context, void* plan) {
  return execute(data, context, plan);
}  // PELX_STANDIN
int32_t mve_release_dim_record_d(const BackendEntry*, Descriptor* node) {
  return release_record(node);
}  // PELX_STANDIN
int32_t mve_release_dim_record_s(const BackendEntry*, Descriptor* node) {
  return release_record(node);
}  // PELX_STANDIN

}  // namespace pelx::PELX_LEVEL_NS
