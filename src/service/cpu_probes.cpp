// Processor feature probes and floating-point environment utilities
// (cpu_probes.h).
#include "src/service/cpu_probes.h"

#include <string.h>

#include "src/platform/system_info.h"
#include "src/service/cache_query.h"

namespace pelx {

namespace {

uint32_t reg(int32_t leaf, int index) {
  int32_t r[4];
  pow2_cpuid(r, leaf, 0);
  return static_cast<uint32_t>(r[index]);
}
int32_t bit(uint32_t word, int b) { return static_cast<int32_t>((word >> b) & 1); }

constexpr int kEbx = 1, kEcx = 2, kEdx = 3;

}  // namespace

int32_t pow2_cpu_has_tsc() { return bit(reg(1, kEdx), 4); }
int32_t pow2_cpu_has_mmx() { return bit(reg(1, kEdx), 23); }
int32_t pow2_cpu_has_sse() { return bit(reg(1, kEdx), 25); }
int32_t pow2_cpu_has_sse2() { return bit(reg(1, kEdx), 26); }
int32_t pow2_cpu_is_multithreaded() {
  return bit(reg(1, kEdx), 28) != 0 && ((reg(1, kEbx) >> 16) & 0xFF) > 1 ? 1 : 0;
}
int32_t pow2_cpu_has_sse3() { return bit(reg(1, kEcx), 0); }
int32_t pow2_cpu_has_long_mode() {
  if (reg(static_cast<int32_t>(0x80000000u), 0) < 0x80000001u) return 0;
  return bit(reg(static_cast<int32_t>(0x80000001u), kEdx), 29);
}
int32_t pow2_cpu_has_ssse3() { return bit(reg(1, kEcx), 9); }
int32_t pow2_cpu_has_sse41() { return bit(reg(1, kEcx), 19); }
int32_t pow2_cpu_has_sse42() { return bit(reg(1, kEcx), 20); }
int32_t pow2_cpu_has_movbe() { return bit(reg(1, kEcx), 22); }
int32_t pow2_cpu_has_avx() {
  const uint32_t ecx = reg(1, kEcx);
  if (bit(ecx, 27) == 0 || bit(ecx, 28) == 0) return 0;
  return (plat_xgetbv(0) & 6) == 6 ? 1 : 0;
}
int32_t pow2_cpu_cores_per_package() {
  if (pow2_cpuid_max_leaf() < 4) return 1;
  return static_cast<int32_t>(reg(4, 0) >> 26) + 1;
}

void pow2_cpu_read_info(CpuInfoRecord* rec) {
  const uint32_t eax = reg(1, 0), edx = reg(1, kEdx), ecx = reg(1, kEcx);
  rec->family = static_cast<int32_t>((eax >> 8) & 0xF);
  rec->stepping = static_cast<int32_t>(eax & 0xF);
  rec->model = static_cast<int32_t>((eax >> 4) & 0xF);
  rec->type = static_cast<int32_t>((eax >> 12) & 0x3);
  rec->features_edx = static_cast<int32_t>(edx);
  rec->leaf2_eax = static_cast<int32_t>(reg(2, 0));
  rec->leaf2_edx = static_cast<int32_t>(reg(2, kEdx));
  rec->mmx = pow2_cpu_has_mmx();
  rec->sse = pow2_cpu_has_sse();
  rec->sse2 = pow2_cpu_has_sse2();
  rec->multithreaded = pow2_cpu_is_multithreaded();
  rec->sse3 = pow2_cpu_has_sse3();
  rec->long_mode = pow2_cpu_has_long_mode();
  rec->ssse3 = pow2_cpu_has_ssse3();
  rec->cores_per_package = pow2_cpu_cores_per_package();
  rec->sse41 = pow2_cpu_has_sse41();
  rec->sse42 = pow2_cpu_has_sse42();
  rec->extended_family = static_cast<int32_t>((eax >> 20) & 0xFF);
  rec->extended_model = static_cast<int32_t>((eax >> 16) & 0xF);
  rec->movbe = pow2_cpu_has_movbe();
  rec->avx_bit = bit(ecx, 28);
  rec->osxsave = bit(ecx, 27);
}

uint64_t pow2_read_tsc() {
  uint32_t lo, hi;
  __asm__ volatile("rdtsc" : "=a"(lo), "=d"(hi));
  return (uint64_t{hi} << 32) | lo;
}

uint32_t pow2_mxcsr_get() {
  uint32_t v;
  __asm__ volatile("stmxcsr %0" : "=m"(v));
  return v;
}
void pow2_mxcsr_set(uint32_t value) { __asm__ volatile("ldmxcsr %0" : : "m"(value)); }
uint32_t pow2_mxcsr_reset() {
  const uint32_t old = pow2_mxcsr_get();
  pow2_mxcsr_set(0x1F80);
  return old;
}
uint32_t pow2_mxcsr_update(uint32_t value, uint32_t mask) {
  const uint32_t old = pow2_mxcsr_get();
  pow2_mxcsr_set((old & ~mask) | (value & mask));
  return old;
}
uint32_t pow2_mxcsr_set_rounding(uint32_t rc) {
  const uint32_t old = pow2_mxcsr_get();
  if ((old & 0x6000) != (rc & 0x6000)) pow2_mxcsr_set((old & ~0x6000u) | (rc & 0x6000));
  return old;
}

uint16_t pow2_x87_cw_get() {
  uint16_t v;
  __asm__ volatile("fnstcw %0" : "=m"(v));
  return v;
}
void pow2_x87_cw_set(uint16_t value) { __asm__ volatile("fldcw %0" : : "m"(value)); }
uint16_t pow2_x87_cw_update(uint16_t value, uint16_t mask) {
  const uint16_t old = pow2_x87_cw_get();
  pow2_x87_cw_set(static_cast<uint16_t>((old & ~mask) | (value & mask)));
  return old;
}
uint16_t pow2_x87_cw_set_masked(uint16_t value, uint16_t mask) {
  const uint16_t old = pow2_x87_cw_get();
  if ((old & mask) != value) pow2_x87_cw_set(static_cast<uint16_t>((old & ~mask) | value));
  return old;
}
uint16_t pow2_x87_sw_get() {
  uint16_t v;
  __asm__ volatile("fnstsw %0" : "=m"(v));
  return v;
}
uint16_t pow2_x87_sw_get_clear() {
  const uint16_t v = pow2_x87_sw_get();
  __asm__ volatile("fnclex");
  return v;
}

namespace {

// Exception bits: portable, x87 (the same in the control and status words).
constexpr uint32_t kExceptions[][2] = {{0x10, 0x1}, {0x8, 0x4},  {0x4, 0x8},
                                       {0x2, 0x10}, {0x1, 0x20}, {0x80000, 0x2}};

}  // namespace

uint32_t pow2_fp_portable_from_cw(uint16_t cw) {
  uint32_t p = 0;
  for (const auto& e : kExceptions)
    if (cw & e[1]) p |= e[0];
  p |= static_cast<uint32_t>(cw & 0xC00) >> 2;
  const uint32_t pc = (cw >> 8) & 3;
  p |= pc == 3 ? 0 : pc == 2 ? 0x10000 : pc == 0 ? 0x20000 : 0;
  if (cw & 0x1000) p |= 0x40000;
  return p;
}

uint16_t pow2_fp_cw_from_portable(uint32_t p) {
  uint32_t cw = 0;
  for (const auto& e : kExceptions)
    if (p & e[0]) cw |= e[1];
  cw |= (p & 0x300) << 2;
  const uint32_t pc = p & 0x30000;
  cw |= pc == 0 ? 0x300 : pc == 0x10000 ? 0x200 : 0;
  if (p & 0x40000) cw |= 0x1000;
  return static_cast<uint16_t>(cw);
}

uint32_t pow2_fp_portable_from_sw(uint16_t sw) {
  uint32_t p = 0;
  for (const auto& e : kExceptions)
    if (sw & e[1]) p |= e[0];
  return p;
}

uint32_t pow2_fp_status() { return pow2_fp_portable_from_sw(pow2_x87_sw_get()); }
uint32_t pow2_fp_status_clear() { return pow2_fp_portable_from_sw(pow2_x87_sw_get_clear()); }

uint32_t pow2_fp_control(uint32_t value, uint32_t mask) {
  const uint32_t old = pow2_fp_portable_from_cw(pow2_x87_cw_get());
  const uint32_t next = (value & mask) | (old & ~mask);
  // The bits of the control word the portable form does not carry stay.
  const uint16_t cw = pow2_x87_cw_get();
  pow2_x87_cw_set(static_cast<uint16_t>((cw & ~0x1F3Fu) | pow2_fp_cw_from_portable(next)));
  return next;
}

int32_t pow2_cpu_has_daz() {
  alignas(16) unsigned char area[512];
  memset(area, 0, sizeof area);
  __asm__ volatile("fxsave %0" : "=m"(area));
  uint32_t mask;
  memcpy(&mask, area + 28, 4);
  return mask != 0 && (mask & 0x40) != 0 ? 1 : 0;
}

int32_t pow2_is_nan_d(double x) {
  uint64_t b;
  memcpy(&b, &x, 8);
  return (b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (b & 0x000FFFFFFFFFFFFFull) != 0 ? 1 : 0;
}
int32_t pow2_is_finite_d(double x) {
  uint64_t b;
  memcpy(&b, &x, 8);
  return (b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull ? 0 : 1;
}

}  // namespace pelx
