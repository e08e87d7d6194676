// Backends not built yet: each declines every descriptor (answer 100) and
// its uncommit answers 7, since it never holds one. The work that builds a
// method replaces its line with the method's own entry.
#include "src/descriptor/backend_entries.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

int32_t decline_commit(const BackendEntry*, Descriptor*) { return PELX_BACKEND_DECLINED; }  // PELX_STANDIN
int32_t uncommit_none(const BackendEntry*, Descriptor*) { return PELX_STATUS_INTERNAL; }    // PELX_STANDIN

}  // namespace

const BackendEntry md_ccube3d_entry_d = {decline_commit, uncommit_none};    // PELX_STANDIN
const BackendEntry md_ccube3d_entry_s = {decline_commit, uncommit_none};    // PELX_STANDIN
const BackendEntry md_csq2d_entry_d = {decline_commit, uncommit_none};      // PELX_STANDIN
const BackendEntry md_csq2d_entry_s = {decline_commit, uncommit_none};      // PELX_STANDIN
const BackendEntry md_c2d_entry_d = {decline_commit, uncommit_none};        // PELX_STANDIN
const BackendEntry md_c2d_entry_s = {decline_commit, uncommit_none};        // PELX_STANDIN
const BackendEntry md_c3d_entry_d = {decline_commit, uncommit_none};        // PELX_STANDIN
const BackendEntry md_c3d_entry_s = {decline_commit, uncommit_none};        // PELX_STANDIN
const BackendEntry md_c4d_entry_d = {decline_commit, uncommit_none};        // PELX_STANDIN
const BackendEntry md_c4d_entry_s = {decline_commit, uncommit_none};        // PELX_STANDIN
const BackendEntry md_splitmd_entry = {decline_commit, uncommit_none};      // PELX_STANDIN
const BackendEntry md_splitbatch_entry = {decline_commit, uncommit_none};   // PELX_STANDIN
const BackendEntry md_split1d_entry_d = {decline_commit, uncommit_none};    // PELX_STANDIN
const BackendEntry md_split1d_entry_s = {decline_commit, uncommit_none};    // PELX_STANDIN
const BackendEntry md_csq2dprim_entry_d = {decline_commit, uncommit_none};  // PELX_STANDIN
const BackendEntry md_csq2dprim_entry_s = {decline_commit, uncommit_none};  // PELX_STANDIN
const BackendEntry md_c2dmul8_entry_s = {decline_commit, uncommit_none};    // PELX_STANDIN
const BackendEntry md_rcube3d_entry_d = {decline_commit, uncommit_none};    // PELX_STANDIN
const BackendEntry md_rcube3d_entry_s = {decline_commit, uncommit_none};    // PELX_STANDIN
const BackendEntry md_rsq2d_entry_d = {decline_commit, uncommit_none};      // PELX_STANDIN
const BackendEntry md_rsq2d_entry_s = {decline_commit, uncommit_none};      // PELX_STANDIN
const BackendEntry md_r3d_entry_d = {decline_commit, uncommit_none};        // PELX_STANDIN
const BackendEntry md_r3d_entry_s = {decline_commit, uncommit_none};        // PELX_STANDIN
const BackendEntry md_r2d_entry_d = {decline_commit, uncommit_none};        // PELX_STANDIN
const BackendEntry md_r2d_entry_s = {decline_commit, uncommit_none};        // PELX_STANDIN
const BackendEntry md_r2dilv_entry_d = {decline_commit, uncommit_none};     // PELX_STANDIN
const BackendEntry md_r2dilv_entry_s = {decline_commit, uncommit_none};     // PELX_STANDIN

}  // namespace pelx::PELX_LEVEL_NS
