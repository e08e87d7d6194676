// The multi-vector engine of the SSE4.2 level: plans that transform many
// strided vectors of one length at once.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"
#include "src/mv_engine/mve_records.h"

namespace pelx::PELX_LEVEL_NS {

#if PELX_LEVEL_IS_SSE42
// Runs a plan in place on the adjacent vectors that start at data: 0, 3 for
// a null data, context or plan, 7 for a plan of a kind the engine does not
// run, else the status of the plan's nodes.
int32_t mve_execute_plan_d_fwd(void* data, MveExecContext* context, void* plan);
int32_t mve_execute_plan_d_bwd(void* data, MveExecContext* context, void* plan);
int32_t mve_execute_plan_s_fwd(void* data, MveExecContext* context, void* plan);
int32_t mve_execute_plan_s_bwd(void* data, MveExecContext* context, void* plan);

// Workspace bytes a plan of these parameters needs (into *bytes): 0, or 7
// when the engine has no strategy for them.
int32_t mve_size_plan_d_fwd(int64_t length, int64_t distance, int64_t stride, int64_t vectors, int64_t parts,
                            int64_t* bytes);
int32_t mve_size_plan_d_bwd(int64_t length, int64_t distance, int64_t stride, int64_t vectors, int64_t parts,
                            int64_t* bytes);
int32_t mve_size_plan_s_fwd(int64_t length, int64_t distance, int64_t stride, int64_t vectors,
                            int64_t* bytes);
int32_t mve_size_plan_s_bwd(int64_t length, int64_t distance, int64_t stride, int64_t vectors,
                            int64_t* bytes);
// Builds one plan at *plan: 0, 3 for a null address, 1 out of memory, 7 when
// a node cannot be built.
int32_t mve_create_plan_d_fwd(void** plan, int64_t length, int64_t distance, int64_t stride, int64_t vectors,
                              int64_t parts);
int32_t mve_create_plan_d_bwd(void** plan, int64_t length, int64_t distance, int64_t stride, int64_t vectors,
                              int64_t parts);
int32_t mve_create_plan_s_fwd(void** plan, int64_t length, int64_t distance, int64_t stride, int64_t vectors);
int32_t mve_create_plan_s_bwd(void** plan, int64_t length, int64_t distance, int64_t stride, int64_t vectors);
// The uncommit of the engine's release entries: destroys the plans of the
// node's record, frees it, clears node->backend_state and node->backend.
int32_t mve_release_dim_record_d(const BackendEntry* entry, Descriptor* node);
int32_t mve_release_dim_record_s(const BackendEntry* entry, Descriptor* node);
#endif

}  // namespace pelx::PELX_LEVEL_NS
