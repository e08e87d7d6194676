// Processor feature probes and floating-point environment utilities beside
// the cache-size query (cache_query.h, whose CPUID they read, so that tests
// can feed leaves). Nothing in the library calls them; they answer 1 or 0
// unless stated.
#pragma once

#include <stdint.h>

namespace pelx {

int32_t pow2_cpu_has_tsc();           // leaf 1 EDX bit 4
int32_t pow2_cpu_has_mmx();           // EDX bit 23
int32_t pow2_cpu_has_sse();           // EDX bit 25
int32_t pow2_cpu_has_sse2();          // EDX bit 26
int32_t pow2_cpu_is_multithreaded();  // EDX bit 28 and more than one logical processor (EBX 16-23)
int32_t pow2_cpu_has_sse3();          // ECX bit 0
int32_t pow2_cpu_has_long_mode();     // leaf 0x80000001 EDX bit 29, when that leaf exists
int32_t pow2_cpu_has_ssse3();         // ECX bit 9
int32_t pow2_cpu_has_sse41();         // ECX bit 19
int32_t pow2_cpu_has_sse42();         // ECX bit 20
int32_t pow2_cpu_has_movbe();         // ECX bit 22
// ECX bits 27 (OSXSAVE) and 28, and the operating system saves the SSE and
// AVX registers (XCR0 bits 1 and 2).
int32_t pow2_cpu_has_avx();
// Leaf 4 subleaf 0 EAX bits 26-31, plus 1, when the highest basic leaf is at
// least 4; else 1.
int32_t pow2_cpu_cores_per_package();

struct CpuInfoRecord {
  int32_t family, stepping, model, type;
  int32_t features_edx;
  int32_t leaf2_eax, leaf2_edx;
  int32_t mmx, sse, sse2, multithreaded, sse3, long_mode, ssse3;
  int32_t cores_per_package;
  int32_t sse41, sse42;
  int32_t extended_family, extended_model;
  int32_t movbe, avx_bit, osxsave;
};
void pow2_cpu_read_info(CpuInfoRecord* rec);

uint64_t pow2_read_tsc();

// MXCSR: read, load, reset to 0x1F80 (returns the old value), update the
// bits under mask (returns the old value), set the rounding field 0x6000
// (loads only when it differs; returns the old value).
uint32_t pow2_mxcsr_get();
void pow2_mxcsr_set(uint32_t value);
uint32_t pow2_mxcsr_reset();
uint32_t pow2_mxcsr_update(uint32_t value, uint32_t mask);
uint32_t pow2_mxcsr_set_rounding(uint32_t rc);

// x87 control and status words.
uint16_t pow2_x87_cw_get();
void pow2_x87_cw_set(uint16_t value);
uint16_t pow2_x87_cw_update(uint16_t value, uint16_t mask);      // returns the old word
uint16_t pow2_x87_cw_set_masked(uint16_t value, uint16_t mask);  // returns the old word
uint16_t pow2_x87_sw_get();
uint16_t pow2_x87_sw_get_clear();

// The portable form of the x87 environment: exception bits 0x10 invalid,
// 0x8 division by zero, 0x4 overflow, 0x2 underflow, 0x1 inexact, 0x80000
// denormal; rounding 0x300; precision 0x30000 (0 64-bit, 0x10000 53-bit,
// 0x20000 24-bit); 0x40000 affine infinity.
uint32_t pow2_fp_status();
uint32_t pow2_fp_status_clear();
uint32_t pow2_fp_control(uint32_t value, uint32_t mask);
// The translations themselves.
uint32_t pow2_fp_portable_from_cw(uint16_t cw);
uint16_t pow2_fp_cw_from_portable(uint32_t portable);
uint32_t pow2_fp_portable_from_sw(uint16_t sw);

// 1 when the FXSAVE image's MXCSR mask has the denormals-are-zero bit.
int32_t pow2_cpu_has_daz();

int32_t pow2_is_nan_d(double x);
int32_t pow2_is_finite_d(double x);

}  // namespace pelx
