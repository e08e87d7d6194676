// The processor probes with CPUID leaves fed by the test, and the
// floating-point environment utilities (each test restores what it changes).
#include "src/service/cpu_probes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "src/service/cache_query.h"

namespace pelx {
namespace {

struct Fed {
  uint32_t max_leaf = 4, max_extended = 0x80000001u;
  std::array<uint32_t, 4> leaf1{}, leaf4{}, ext1{};
};
Fed g_fed;

void fed_cpuid(uint32_t leaf, uint32_t, uint32_t regs[4]) {
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
  const std::array<uint32_t, 4>* src = nullptr;
  if (leaf == 0) regs[0] = g_fed.max_leaf;
  if (leaf == 0x80000000u) regs[0] = g_fed.max_extended;
  if (leaf == 1) src = &g_fed.leaf1;
  if (leaf == 4) src = &g_fed.leaf4;
  if (leaf == 0x80000001u) src = &g_fed.ext1;
  if (src)
    for (int i = 0; i < 4; ++i) regs[i] = (*src)[i];
}

class CpuProbes : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fed = Fed{};
    pow2_cache_query_reset_for_test(fed_cpuid);
  }
  void TearDown() override { pow2_cache_query_reset_for_test(nullptr); }
};

TEST_F(CpuProbes, FeatureBits) {
  struct Probe {
    int32_t (*fn)();
    int reg, bit;
  } probes[] = {{pow2_cpu_has_tsc, 3, 4},    {pow2_cpu_has_mmx, 3, 23},   {pow2_cpu_has_sse, 3, 25},
                {pow2_cpu_has_sse2, 3, 26},  {pow2_cpu_has_sse3, 2, 0},   {pow2_cpu_has_ssse3, 2, 9},
                {pow2_cpu_has_sse41, 2, 19}, {pow2_cpu_has_sse42, 2, 20}, {pow2_cpu_has_movbe, 2, 22}};
  for (const Probe& p : probes) {
    g_fed.leaf1 = {};
    EXPECT_EQ(p.fn(), 0) << p.bit;
    g_fed.leaf1[p.reg] = 1u << p.bit;
    EXPECT_EQ(p.fn(), 1) << p.bit;
    g_fed.leaf1[p.reg] = ~(1u << p.bit);
    EXPECT_EQ(p.fn(), 0) << p.bit;
  }
}

TEST_F(CpuProbes, ThreadsCoresLongMode) {
  g_fed.leaf1[3] = 1u << 28;
  g_fed.leaf1[1] = 1u << 16;
  EXPECT_EQ(pow2_cpu_is_multithreaded(), 0);
  g_fed.leaf1[1] = 2u << 16;
  EXPECT_EQ(pow2_cpu_is_multithreaded(), 1);
  g_fed.leaf4[0] = 7u << 26;
  EXPECT_EQ(pow2_cpu_cores_per_package(), 8);
  g_fed.max_leaf = 3;
  EXPECT_EQ(pow2_cpu_cores_per_package(), 1);
  g_fed.ext1[3] = 1u << 29;
  EXPECT_EQ(pow2_cpu_has_long_mode(), 1);
  g_fed.max_extended = 0x80000000u;
  EXPECT_EQ(pow2_cpu_has_long_mode(), 0);
}

TEST_F(CpuProbes, InfoRecord) {
  g_fed.leaf1 = {0x00A50F12u, 0, (1u << 9) | (1u << 27), (1u << 25) | (1u << 26)};
  CpuInfoRecord r{};
  pow2_cpu_read_info(&r);
  EXPECT_EQ(r.family, 0xF);
  EXPECT_EQ(r.stepping, 2);
  EXPECT_EQ(r.model, 1);
  EXPECT_EQ(r.type, 0);
  EXPECT_EQ(r.extended_family, 0xA);
  EXPECT_EQ(r.extended_model, 5);
  EXPECT_EQ(r.sse, 1);
  EXPECT_EQ(r.sse2, 1);
  EXPECT_EQ(r.mmx, 0);
  EXPECT_EQ(r.ssse3, 1);
  EXPECT_EQ(r.osxsave, 1);
  EXPECT_EQ(r.avx_bit, 0);
}

TEST(FpEnvironment, MxcsrUtilities) {
  const uint32_t saved = pow2_mxcsr_get();
  EXPECT_EQ(pow2_mxcsr_reset(), saved);
  EXPECT_EQ(pow2_mxcsr_get(), 0x1F80u);
  EXPECT_EQ(pow2_mxcsr_set_rounding(0x6000), 0x1F80u);
  EXPECT_EQ(pow2_mxcsr_get(), 0x7F80u);
  EXPECT_EQ(pow2_mxcsr_update(0x0040, 0x6040), 0x7F80u);  // rounding back to nearest, DAZ on
  EXPECT_EQ(pow2_mxcsr_get(), 0x1FC0u);
  pow2_mxcsr_set(saved);
  EXPECT_EQ(pow2_mxcsr_get(), saved);
}

TEST(FpEnvironment, X87ControlAndPortableForm) {
  const uint16_t saved = pow2_x87_cw_get();
  pow2_x87_cw_set(0x037F);  // all masked, 64-bit precision, nearest
  EXPECT_EQ(pow2_fp_portable_from_cw(0x037F), 0x8001Fu);
  EXPECT_EQ(pow2_fp_cw_from_portable(0x8001F), 0x033F);
  EXPECT_EQ(pow2_fp_portable_from_cw(0x027F) & 0x30000, 0x10000u);
  EXPECT_EQ(pow2_fp_portable_from_cw(0x007F) & 0x30000, 0x20000u);
  EXPECT_EQ(pow2_fp_portable_from_cw(0x017F) & 0x30000, 0u);
  EXPECT_EQ(pow2_fp_cw_from_portable(0x30000) & 0x300, 0);
  EXPECT_EQ(pow2_fp_portable_from_cw(0x0C00) & 0x300, 0x300u);
  EXPECT_EQ(pow2_fp_control(0x10000 | 0x100, 0x30300), 0x8001Fu | 0x10000 | 0x100);
  EXPECT_EQ(pow2_x87_cw_get(), 0x067F);
  EXPECT_EQ(pow2_x87_cw_update(0x0C00, 0x0C00), 0x067F);
  EXPECT_EQ(pow2_x87_cw_get(), 0x0E7F);
  EXPECT_EQ(pow2_x87_cw_set_masked(0x0300, 0x0300), 0x0E7F);
  EXPECT_EQ(pow2_x87_cw_get(), 0x0F7F);
  pow2_x87_cw_set(saved);
  pow2_x87_sw_get_clear();
  EXPECT_EQ(pow2_fp_status() & 0x8001F, 0u);
}

TEST(FpEnvironment, NanAndFinite) {
  EXPECT_EQ(pow2_is_nan_d(std::numeric_limits<double>::quiet_NaN()), 1);
  EXPECT_EQ(pow2_is_nan_d(-std::numeric_limits<double>::signaling_NaN()), 1);
  EXPECT_EQ(pow2_is_nan_d(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(pow2_is_nan_d(1.5), 0);
  EXPECT_EQ(pow2_is_finite_d(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(pow2_is_finite_d(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(pow2_is_finite_d(-0.0), 1);
  EXPECT_EQ(pow2_is_finite_d(std::numeric_limits<double>::denorm_min()), 1);
  EXPECT_GT(pow2_read_tsc(), 0u);
  const int32_t daz = pow2_cpu_has_daz();
  EXPECT_TRUE(daz == 0 || daz == 1);
}

}  // namespace
}  // namespace pelx
