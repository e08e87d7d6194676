// A temporary lookup of the name of a backend entry for route descriptions
// (one copy per level): the entry's symbol without "_entry" and without the
// precision suffix. The commit's entry tables will answer it from their
// rows; this file goes when they do.
#include "src/descriptor/backend_entries.h"
#include "src/interface/level_internal.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

struct EntryName {
  const BackendEntry* entry;
  const char* name;
};

const EntryName kEntryNames[] = {
    {&md_ccube3d_entry_d, "md_ccube3d"},
    {&md_ccube3d_entry_s, "md_ccube3d"},
    {&md_csq2d_entry_d, "md_csq2d"},
    {&md_csq2d_entry_s, "md_csq2d"},
    {&md_c2d_entry_d, "md_c2d"},
    {&md_c2d_entry_s, "md_c2d"},
    {&md_c3d_entry_d, "md_c3d"},
    {&md_c3d_entry_s, "md_c3d"},
    {&md_c4d_entry_d, "md_c4d"},
    {&md_c4d_entry_s, "md_c4d"},
    {&md_splitmd_entry, "md_splitmd"},
    {&md_splitbatch_entry, "md_splitbatch"},
    {&md_split1d_entry_d, "md_split1d"},
    {&md_split1d_entry_s, "md_split1d"},
    {&md_csq2dprim_entry_d, "md_csq2dprim"},
    {&md_csq2dprim_entry_s, "md_csq2dprim"},
    {&md_c2dmul8_entry_s, "md_c2dmul8"},
    {&md_rcube3d_entry_d, "md_rcube3d"},
    {&md_rcube3d_entry_s, "md_rcube3d"},
    {&md_rsq2d_entry_d, "md_rsq2d"},
    {&md_rsq2d_entry_s, "md_rsq2d"},
    {&md_r3d_entry_d, "md_r3d"},
    {&md_r3d_entry_s, "md_r3d"},
    {&md_r2d_entry_d, "md_r2d"},
    {&md_r2d_entry_s, "md_r2d"},
    {&md_r2dilv_entry_d, "md_r2dilv"},
    {&md_r2dilv_entry_s, "md_r2dilv"},
    {&m1d_small_batch_entry_d, "m1d_small_batch"},
    {&m1d_small_batch_entry_s, "m1d_small_batch"},
    {&m1d_pow2_twopass_entry_d, "m1d_pow2_twopass"},
    {&m1d_pow2_twopass_entry_s, "m1d_pow2_twopass"},
#if PELX_LEVEL >= 4
    {&m1d_mixradix_entry_d, "m1d_mixradix"},
    {&m1d_mixradix_entry_s, "m1d_mixradix"},
#endif
#if PELX_LEVEL >= 6
    {&m1d_fourstep_entry_d, "m1d_fourstep"},
    {&m1d_fourstep_entry_s, "m1d_fourstep"},
#endif
    {&m1d_n96_entry_d, "m1d_n96"},
    {&m1d_n96_entry_s, "m1d_n96"},
    {&m1d_batchloop_entry_d, "m1d_batchloop"},
    {&m1d_batchloop_entry_s, "m1d_batchloop"},
    {&m1d_prim_entry_d, "m1d_prim"},
    {&m1d_prim_entry_s, "m1d_prim"},
    {&m1d_bluestein_entry_d, "m1d_bluestein"},
    {&m1d_bluestein_entry_s, "m1d_bluestein"},
#if PELX_LEVEL == 6
    {&m1d_square_fourstep_entry_d, "m1d_square_fourstep"},
    {&m1d_square_fourstep_entry_s, "m1d_square_fourstep"},
#endif
    {&m1d_n168_entry_d, "m1d_n168"},
    {&m1d_n168_entry_s, "m1d_n168"},
    {&m1d_real_large_entry_d, "m1d_real_large"},
    {&m1d_real_large_entry_s, "m1d_real_large"},
#if PELX_LEVEL >= 4
    {&m1d_real_batch_entry_d, "m1d_real_batch"},
    {&m1d_real_batch_entry_s, "m1d_real_batch"},
#endif
    {&m1d_bluestein_real_entry_d, "m1d_bluestein_real"},
    {&m1d_bluestein_real_entry_s, "m1d_bluestein_real"},
    {&desc_fallback_entry_complex_d, "desc_fallback_complex"},
    {&desc_fallback_entry_complex_s, "desc_fallback_complex"},
    {&desc_fallback_entry_real_d, "desc_fallback_real"},
    {&desc_fallback_entry_real_s, "desc_fallback_real"},
    {&desc_fallback_entry_1d_complex_d, "desc_fallback_1d_complex"},
    {&desc_fallback_entry_1d_complex_s, "desc_fallback_1d_complex"},
    {&desc_fallback_entry_1d_real_d, "desc_fallback_1d_real"},
    {&desc_fallback_entry_1d_real_s, "desc_fallback_1d_real"},
};

}  // namespace

const char* desc_backend_name(const BackendEntry* entry) {
  for (const EntryName& row : kEntryNames)
    if (row.entry == entry) return row.name;
  return nullptr;
}

}  // namespace pelx::PELX_LEVEL_NS
