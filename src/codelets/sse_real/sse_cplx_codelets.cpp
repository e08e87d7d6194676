// The complex single codelets of lengths 2 and 4 (the SSE levels): the
// inputs scaled first when the node's scale of the direction is not 1, then
// the butterflies. Length 2 is the framework's generated length-2 network
// (sum and difference per part), length 4 the generated network of
// md_sse_codelets.
#include "src/codelets/framework/level_api.h"
#include "src/codelets/level_api.h"
#include "src/codelets/sse_real/sse_codelets.h"
#include "src/codelets/sse_real/sse_frame.h"

namespace pelx::PELX_LEVEL_NS {

// Generated (md_sse_codelets).
void md_sse_cplx_net_n4_fwd_s(const float* in, float* out);
void md_sse_cplx_net_n4_bwd_s(const float* in, float* out);

int32_t md_sse_cplx_codelet_n2_fwd_s(void* in, void* out, Descriptor* node, void*) {
  return sse_cplx_single<2>(in, out, node->applied_fwd_scale_f, cdl_fw_c2c_n2_s);
}
int32_t md_sse_cplx_codelet_n2_bwd_s(void* in, void* out, Descriptor* node, void*) {
  return sse_cplx_single<2>(in, out, node->applied_bwd_scale_f, cdl_fw_c2c_n2_s);
}
int32_t md_sse_cplx_codelet_n4_fwd_s(void* in, void* out, Descriptor* node, void*) {
  return sse_cplx_single<4>(in, out, node->applied_fwd_scale_f, md_sse_cplx_net_n4_fwd_s);
}
int32_t md_sse_cplx_codelet_n4_bwd_s(void* in, void* out, Descriptor* node, void*) {
  return sse_cplx_single<4>(in, out, node->applied_bwd_scale_f, md_sse_cplx_net_n4_bwd_s);
}

}  // namespace pelx::PELX_LEVEL_NS
