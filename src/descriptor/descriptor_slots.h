// The slots of a descriptor node that exist once per precision, as member
// pointers under one name for code templated on the element type T (double
// or float): the 1-D computes, the 2-D stages, the primitive real executes,
// the primitive specs and the scales the node applies. Level-neutral, beside
// the record it names; the 2-D stage slots keep their typed signatures.
#pragma once

#include "src/descriptor/descriptor.h"

namespace pelx {

template <class T>
struct DescriptorSlots;

template <>
struct DescriptorSlots<double> {
  static constexpr auto compute_fwd_1d = &Descriptor::compute_fwd_1d_d;
  static constexpr auto compute_bwd_1d = &Descriptor::compute_bwd_1d_d;
  static constexpr auto alt_fwd_1d = &Descriptor::alt_fwd_1d_d;
  static constexpr auto alt_bwd_1d = &Descriptor::alt_bwd_1d_d;
  static constexpr auto real_fwd_1d = &Descriptor::real_fwd_1d_d;
  static constexpr auto real_bwd_1d = &Descriptor::real_bwd_1d_d;
  static constexpr auto stage2d_c = &Descriptor::stage2d_c_d;
  static constexpr auto stage2d_fwd_r = &Descriptor::stage2d_fwd_r_d;
  static constexpr auto stage2d_bwd_r = &Descriptor::stage2d_bwd_r_d;
  static constexpr auto prim_fwd_r = &Descriptor::prim_fwd_r_d;
  static constexpr auto prim_bwd_r = &Descriptor::prim_bwd_r_d;
  static constexpr auto spec_c = &Descriptor::spec_c_d;
  static constexpr auto spec_split = &Descriptor::spec_split_d;
  static constexpr auto spec_r = &Descriptor::spec_r_d;
  static constexpr auto applied_fwd_scale = &Descriptor::applied_fwd_scale;
  static constexpr auto applied_bwd_scale = &Descriptor::applied_bwd_scale;
};

template <>
struct DescriptorSlots<float> {
  static constexpr auto compute_fwd_1d = &Descriptor::compute_fwd_1d_s;
  static constexpr auto compute_bwd_1d = &Descriptor::compute_bwd_1d_s;
  static constexpr auto alt_fwd_1d = &Descriptor::alt_fwd_1d_s;
  static constexpr auto alt_bwd_1d = &Descriptor::alt_bwd_1d_s;
  static constexpr auto real_fwd_1d = &Descriptor::real_fwd_1d_s;
  static constexpr auto real_bwd_1d = &Descriptor::real_bwd_1d_s;
  static constexpr auto stage2d_c = &Descriptor::stage2d_c_s;
  static constexpr auto stage2d_fwd_r = &Descriptor::stage2d_fwd_r_s;
  static constexpr auto stage2d_bwd_r = &Descriptor::stage2d_bwd_r_s;
  static constexpr auto prim_fwd_r = &Descriptor::prim_fwd_r_s;
  static constexpr auto prim_bwd_r = &Descriptor::prim_bwd_r_s;
  static constexpr auto spec_c = &Descriptor::spec_c_s;
  static constexpr auto spec_split = &Descriptor::spec_split_s;
  static constexpr auto spec_r = &Descriptor::spec_r_s;
  static constexpr auto applied_fwd_scale = &Descriptor::applied_fwd_scale_f;
  static constexpr auto applied_bwd_scale = &Descriptor::applied_bwd_scale_f;
};

}  // namespace pelx
