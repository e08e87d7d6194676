// The real compute entries of one level (defined in compute_real.cpp).
// Per-level header: included by per-level sources only.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/level.h"

namespace pelx::PELX_LEVEL_NS {

// ---- real compute entries ----
int32_t drv_compute_1d_ip_fwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_ip_bwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_fwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_bwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_ip_fwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_ip_bwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_fwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_1d_oop_bwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_fwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_bwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_fwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_bwd_r_d(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_fwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_ip_bwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_fwd_r_s(Descriptor*, void*, void*, void*, void*);
int32_t drv_compute_md_oop_bwd_r_s(Descriptor*, void*, void*, void*, void*);

}  // namespace pelx::PELX_LEVEL_NS
