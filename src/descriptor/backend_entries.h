// The backend entries of the commit lists (one set per level). Each entry is
// a {try_commit, uncommit} pair defined by the transform method it names; the
// rows of src/interface/method_lists.cpp say which levels' lists hold it and
// where. An entry built at some levels only (m1d_real_batch_entry_*: levels
// 4-7) is named by rows of those levels only.
// Per-level header: included by per-level sources only, which the build
// compiles with PELX_LEVEL_NS set to their level's namespace.
#pragma once

#ifndef PELX_LEVEL_NS
#error "backend_entries.h is included by per-level sources only"
#endif

#include "src/descriptor/descriptor.h"

namespace pelx::PELX_LEVEL_NS {

extern const BackendEntry md_ccube3d_entry_d;
extern const BackendEntry md_ccube3d_entry_s;
extern const BackendEntry md_csq2d_entry_d;
extern const BackendEntry md_csq2d_entry_s;
extern const BackendEntry md_c2d_entry_d;
extern const BackendEntry md_c2d_entry_s;
extern const BackendEntry md_c3d_entry_d;
extern const BackendEntry md_c3d_entry_s;
extern const BackendEntry md_c4d_entry_d;
extern const BackendEntry md_c4d_entry_s;
extern const BackendEntry md_splitmd_entry;
extern const BackendEntry md_splitbatch_entry;
extern const BackendEntry md_split1d_entry_d;
extern const BackendEntry md_split1d_entry_s;
extern const BackendEntry md_csq2dprim_entry_d;
extern const BackendEntry md_csq2dprim_entry_s;
extern const BackendEntry md_c2dmul8_entry_s;
extern const BackendEntry md_rcube3d_entry_d;
extern const BackendEntry md_rcube3d_entry_s;
extern const BackendEntry md_rsq2d_entry_d;
extern const BackendEntry md_rsq2d_entry_s;
extern const BackendEntry md_r3d_entry_d;
extern const BackendEntry md_r3d_entry_s;
extern const BackendEntry md_r2d_entry_d;
extern const BackendEntry md_r2d_entry_s;
extern const BackendEntry md_r2dilv_entry_d;
extern const BackendEntry md_r2dilv_entry_s;
extern const BackendEntry m1d_small_batch_entry_d;
extern const BackendEntry m1d_small_batch_entry_s;
extern const BackendEntry m1d_pow2_twopass_entry_d;
extern const BackendEntry m1d_pow2_twopass_entry_s;
extern const BackendEntry m1d_mixradix_entry_d;
extern const BackendEntry m1d_mixradix_entry_s;
extern const BackendEntry m1d_fourstep_entry_d;
extern const BackendEntry m1d_fourstep_entry_s;
extern const BackendEntry m1d_n96_entry_d;
extern const BackendEntry m1d_n96_entry_s;
extern const BackendEntry m1d_batchloop_entry_d;
extern const BackendEntry m1d_batchloop_entry_s;
extern const BackendEntry m1d_prim_entry_d;
extern const BackendEntry m1d_prim_entry_s;
extern const BackendEntry m1d_bluestein_entry_d;
extern const BackendEntry m1d_bluestein_entry_s;
extern const BackendEntry m1d_square_fourstep_entry_d;
extern const BackendEntry m1d_square_fourstep_entry_s;
extern const BackendEntry m1d_n168_entry_d;
extern const BackendEntry m1d_n168_entry_s;
extern const BackendEntry m1d_real_large_entry_d;
extern const BackendEntry m1d_real_large_entry_s;
extern const BackendEntry m1d_real_batch_entry_d;
extern const BackendEntry m1d_real_batch_entry_s;
extern const BackendEntry m1d_bluestein_real_entry_d;
extern const BackendEntry m1d_bluestein_real_entry_s;
extern const BackendEntry desc_fallback_entry_complex_d;
extern const BackendEntry desc_fallback_entry_complex_s;
extern const BackendEntry desc_fallback_entry_real_d;
extern const BackendEntry desc_fallback_entry_real_s;
extern const BackendEntry desc_fallback_entry_1d_complex_d;
extern const BackendEntry desc_fallback_entry_1d_complex_s;
extern const BackendEntry desc_fallback_entry_1d_real_d;
extern const BackendEntry desc_fallback_entry_1d_real_s;

}  // namespace pelx::PELX_LEVEL_NS
