// Processor detection: which of the library's processor levels this process
// runs, decided once from CPUID/XGETBV, the processor vendor and the
// environment (QRX_DEBUG_CPU_TYPE, QRX_ENABLE_INSTRUCTIONS, and QRX_CBWR
// through the reproducibility mode).
#pragma once

#include <atomic>
#include <cstdint>

#include "src/service/lock.h"

namespace pelx {

// The level code that selects a build: 0 SSE2, 2 SSSE3, 3 SSE4.2, 4 AVX,
// 5 AVX2, 6 many-core AVX-512, 7 server AVX-512. 1 names no level (it can
// only be forced, and every dispatcher rejects it).
using CpuType = int32_t;

// The raw processor class detection produces: 0 SSE2, 2 SSSE3, 3 SSE4.2,
// 4 AVX, 5 AVX2, 6 many-core AVX-512, 7 server AVX-512, 8 many-core AVX-512
// with the E1 pair, 9 server AVX-512 with AVX512_VNNI.
using CpuClass = int32_t;

// Class to type: 6 -> 5, 8 -> 6, 9 -> 7, every other value unchanged.
constexpr CpuType svc_cpu_class_to_type(CpuClass c) { return c == 6 ? 5 : c == 8 ? 6 : c == 9 ? 7 : c; }

// The process-wide word of processor feature bits; 0 until built (a built
// word always has FEAT_BUILT set).
using CpuFeatureWord = uint64_t;

inline constexpr CpuFeatureWord feat_bit(int n) { return CpuFeatureWord{1} << n; }

inline constexpr CpuFeatureWord FEAT_BUILT = feat_bit(0);
inline constexpr CpuFeatureWord FEAT_FPU = feat_bit(1);
inline constexpr CpuFeatureWord FEAT_CMOV = feat_bit(2);
inline constexpr CpuFeatureWord FEAT_MMX = feat_bit(3);
inline constexpr CpuFeatureWord FEAT_FXSR = feat_bit(4);
inline constexpr CpuFeatureWord FEAT_SSE = feat_bit(5);
inline constexpr CpuFeatureWord FEAT_SSE2 = feat_bit(6);
inline constexpr CpuFeatureWord FEAT_SSE3 = feat_bit(7);
inline constexpr CpuFeatureWord FEAT_SSSE3 = feat_bit(8);
inline constexpr CpuFeatureWord FEAT_SSE41 = feat_bit(9);
inline constexpr CpuFeatureWord FEAT_SSE42 = feat_bit(10);
inline constexpr CpuFeatureWord FEAT_MOVBE = feat_bit(11);
inline constexpr CpuFeatureWord FEAT_POPCNT = feat_bit(12);
inline constexpr CpuFeatureWord FEAT_PCLMULQDQ = feat_bit(13);
inline constexpr CpuFeatureWord FEAT_AES = feat_bit(14);
inline constexpr CpuFeatureWord FEAT_F16C = feat_bit(15);
inline constexpr CpuFeatureWord FEAT_AVX = feat_bit(16);
inline constexpr CpuFeatureWord FEAT_RDRAND = feat_bit(17);
inline constexpr CpuFeatureWord FEAT_FMA = feat_bit(18);
inline constexpr CpuFeatureWord FEAT_BMI = feat_bit(19);  // BMI1 and BMI2 together
inline constexpr CpuFeatureWord FEAT_LZCNT = feat_bit(20);
inline constexpr CpuFeatureWord FEAT_HLE = feat_bit(21);
inline constexpr CpuFeatureWord FEAT_RTM = feat_bit(22);
inline constexpr CpuFeatureWord FEAT_AVX2 = feat_bit(23);
inline constexpr CpuFeatureWord FEAT_AVX512DQ = feat_bit(24);
inline constexpr CpuFeatureWord FEAT_AVX512F = feat_bit(27);
inline constexpr CpuFeatureWord FEAT_ADX = feat_bit(28);
inline constexpr CpuFeatureWord FEAT_RDSEED = feat_bit(29);
inline constexpr CpuFeatureWord FEAT_AVX512IFMA = feat_bit(30);
inline constexpr CpuFeatureWord FEAT_LOW_POWER_CORE = feat_bit(31);
inline constexpr CpuFeatureWord FEAT_AVX512ER = feat_bit(32);
inline constexpr CpuFeatureWord FEAT_AVX512PF = feat_bit(33);
inline constexpr CpuFeatureWord FEAT_AVX512CD = feat_bit(34);
inline constexpr CpuFeatureWord FEAT_SHA = feat_bit(35);
inline constexpr CpuFeatureWord FEAT_MPX = feat_bit(36);
inline constexpr CpuFeatureWord FEAT_AVX512BW = feat_bit(37);
inline constexpr CpuFeatureWord FEAT_AVX512VL = feat_bit(38);
inline constexpr CpuFeatureWord FEAT_AVX512VBMI = feat_bit(39);
inline constexpr CpuFeatureWord FEAT_AVX512_4FMAPS = feat_bit(40);
inline constexpr CpuFeatureWord FEAT_AVX512_4VNNIW = feat_bit(41);
inline constexpr CpuFeatureWord FEAT_AVX512_VPOPCNTDQ = feat_bit(42);

// The sets that decide the upper classes; a set is present when all its bits are.
inline constexpr CpuFeatureWord FEAT_AVX2_SET = 0x9c2000;          // AVX2 LZCNT BMI FMA PCLMULQDQ
inline constexpr CpuFeatureWord FEAT_MANYCORE512 = 0x708000000;    // AVX512 F ER PF CD
inline constexpr CpuFeatureWord FEAT_SERVER512 = 0x6009000000;     // AVX512 F DQ BW VL
inline constexpr CpuFeatureWord FEAT_MANYCORE_E1 = 0x30000000000;  // AVX512_4FMAPS, AVX512_4VNNIW
static_assert(FEAT_AVX2_SET == (FEAT_AVX2 | FEAT_LZCNT | FEAT_BMI | FEAT_FMA | FEAT_PCLMULQDQ));
static_assert(FEAT_MANYCORE512 == (FEAT_AVX512F | FEAT_AVX512ER | FEAT_AVX512PF | FEAT_AVX512CD));
static_assert(FEAT_SERVER512 == (FEAT_AVX512F | FEAT_AVX512DQ | FEAT_AVX512BW | FEAT_AVX512VL));
static_assert(FEAT_MANYCORE_E1 == (FEAT_AVX512_4FMAPS | FEAT_AVX512_4VNNIW));

// The feature word itself (0 until built).
extern std::atomic<CpuFeatureWord> svc_cpu_feature_word;

// Builds the feature word from CPUID/XGETBV and stores it with one store.
void svc_cpu_features_build();

// Builds the feature word if it is still 0.
void svc_cpu_features_load();

// The feature word, built first if needed.
inline CpuFeatureWord svc_cpu_features() {
  CpuFeatureWord word;
  while ((word = svc_cpu_feature_word.load(std::memory_order_acquire)) == 0) svc_cpu_features_load();
  return word;
}

// The code of a QRX_ENABLE_INSTRUCTIONS value.
enum IsaCap : int32_t {
  ISA_CAP_NONE = -1,
  ISA_CAP_SSE4_2 = 0,
  ISA_CAP_AVX = 1,
  ISA_CAP_AVX2 = 2,
  ISA_CAP_AVX512_QVT = 3,
  ISA_CAP_AVX512 = 4,
  ISA_CAP_AVX512_QVT_E1 = 5,
  ISA_CAP_AVX512_E1 = 6,
};

// The flags that cap detection (QRX_ENABLE_INSTRUCTIONS).
struct IsaAllowFlags {
  int32_t allow_sse42;
  int32_t allow_avx;
  int32_t allow_avx2;
  int32_t allow_server512;
  int32_t allow_manycore512;
  int32_t allow_manycore_e1;
  int32_t allow_server_vnni;
};

// The lock of the CPU-type resolution; the reproducibility-mode parse runs
// under it too.
extern SvcLock cpu_type_lock;

// The process's CPU type, resolved on the first call. Ends the process (exit
// code 1) on a processor without SSE2 and on a QRX_DEBUG_CPU_TYPE value that
// is out of range or names a level this processor cannot run.
CpuType svc_cpu_type();

// The detection class from the feature word, the vendor and the allow flags,
// or the raw QRX_DEBUG_CPU_TYPE value when that is set. Without SSE2: prints
// messages 1210 and 1211, stores 1 in *error and returns -1; *error is
// untouched otherwise.
CpuClass svc_cpu_detect(int32_t* error);

// Mode 0: the cached CPU type (-1 while unresolved). Any other mode:
// svc_cpu_detect, ending the process (exit code 1) without SSE2.
int32_t svc_cpu_detect_mode(int32_t mode);

// Applies an IsaCap to the allow flags; 1 when they changed, else 0.
int32_t svc_cpu_set_allowed_isa(int32_t cap);

// 1 when CPUID names the required vendor (PELX_CPU_VENDOR), else 0; cached.
int32_t svc_cpu_vendor_check();

// For the version record: the vendor check in the modes off and AUTO, 0 in
// COMPATIBLE, 1 for every other branch.
int32_t svc_cpu_vendor_or_branch();

// 1 when the processor has SSE4.1.
int32_t svc_cpu_has_sse41();

// 1 when the processor (and the operating system) can run the instruction
// sets the objects of level `type` are built with; 0 otherwise, and for a
// code that names no level.
int32_t svc_cpu_level_runnable(CpuType type);

// 1 when this library's levels 6 and 7 are the test-only emulation built with
// the level-5 instruction sets (src/service/build_variant.cpp), else 0. Such a
// build runs its AVX-512 levels on any processor that runs level 5.
int32_t svc_build_emulates_512();

// 1 when the processor has AVX512_VNNI (CPUID leaf 7 ECX bit 11); cached.
int32_t svc_cpu_has_avx512_vnni();

}  // namespace pelx
