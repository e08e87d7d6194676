// Stand-ins for the huge-length path until it exists: the set-up refuses
// every length, so nodes always commit the ordinary way and no plan is ever
// made.
#include "src/drivers/huge_api.h"

namespace pelx::PELX_LEVEL_NS {

int32_t huge_setup_d(Descriptor*, Descriptor*) { return PELX_STATUS_NOT_IMPLEMENTED; }         // PELX_STANDIN
int32_t huge_setup_s(Descriptor*, Descriptor*) { return PELX_STATUS_NOT_IMPLEMENTED; }         // PELX_STANDIN
void huge_release_d(Descriptor* node) { node->huge_plan = nullptr; }                           // PELX_STANDIN
void huge_release_s(Descriptor* node) { node->huge_plan = nullptr; }                           // PELX_STANDIN
int32_t huge_compute_fwd_d(void*, void*, Descriptor*, void*) { return PELX_STATUS_INTERNAL; }  // PELX_STANDIN
int32_t huge_compute_bwd_d(void*, void*, Descriptor*, void*) { return PELX_STATUS_INTERNAL; }  // PELX_STANDIN
int32_t huge_compute_fwd_s(void*, void*, Descriptor*, void*) { return PELX_STATUS_INTERNAL; }  // PELX_STANDIN
int32_t huge_compute_bwd_s(void*, void*, Descriptor*, void*) { return PELX_STATUS_INTERNAL; }  // PELX_STANDIN

}  // namespace pelx::PELX_LEVEL_NS
