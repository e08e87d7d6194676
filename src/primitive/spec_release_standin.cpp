// Stand-ins for the spec releases until the primitive layer exists: no spec
// can be created yet, so there is never anything to free.
#include "src/primitive/spec_release.h"

namespace pelx::PELX_LEVEL_NS {

namespace {
constexpr int32_t kNullSpec = -8;
constexpr int32_t kOtherKind = -17;
int32_t release_nothing(void* spec) { return spec == nullptr ? kNullSpec : kOtherKind; }
}  // namespace

int32_t prim_dft_free_c_d(void* spec) { return release_nothing(spec); }      // PELX_STANDIN
int32_t prim_dft_free_c_s(void* spec) { return release_nothing(spec); }      // PELX_STANDIN
int32_t prim_dft_free_split_d(void* spec) { return release_nothing(spec); }  // PELX_STANDIN
int32_t prim_dft_free_split_s(void* spec) { return release_nothing(spec); }  // PELX_STANDIN
int32_t prim_dft_free_r_d(void* spec) { return release_nothing(spec); }      // PELX_STANDIN
int32_t prim_dft_free_r_s(void* spec) { return release_nothing(spec); }      // PELX_STANDIN

}  // namespace pelx::PELX_LEVEL_NS
