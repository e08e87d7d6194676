#include "src/service/cpu_type.h"

#include <cstring>

#include "src/platform/system_info.h"
#include "src/service/catalogue.h"
#include "src/service/env.h"
#include "src/service/repro_mode.h"
#include "src/service/stdio.h"

#ifndef PELX_CPU_VENDOR
#error "PELX_CPU_VENDOR (the required CPU vendor identification string) must be defined"
#endif

namespace pelx {

static_assert(sizeof(PELX_CPU_VENDOR) == 13, "a CPU vendor identification string has 12 characters");

std::atomic<CpuFeatureWord> svc_cpu_feature_word{0};
SvcLock cpu_type_lock{0};

namespace {

// The caches below are filled without a lock: each is computed from the same
// inputs every time, so a race only repeats the work and stores the same value.
std::atomic<int32_t> g_cpu_type{-1};     // the resolved CpuType, -1 until then
std::atomic<int32_t> g_debug_state{-1};  // QRX_DEBUG_CPU_TYPE: -1 not read, 0 absent, 1 present
std::atomic<int32_t> g_debug_value{-1};
std::atomic<int32_t> g_isa_cap{ISA_CAP_NONE};  // QRX_ENABLE_INSTRUCTIONS
std::atomic<int32_t> g_isa_read{0};
std::atomic<int32_t> g_vnni{-1};    // 0 or 0x800 once asked
std::atomic<int32_t> g_vendor{-1};  // -1 not asked, 0 other vendor, 1 required vendor

// The allow flags, in the order of IsaAllowFlags.
enum AllowIndex { kSse42, kAvx, kAvx2, kServer512, kManycore512, kManycoreE1, kServerVnni, kAllowCount };
std::atomic<int32_t> g_allow[kAllowCount] = {{1}, {1}, {1}, {1}, {1}, {1}, {0}};

bool allowed(AllowIndex i) { return g_allow[i].load(std::memory_order_relaxed) != 0; }

bool has_all(CpuFeatureWord word, CpuFeatureWord set) { return (word & set) == set; }

// Reads QRX_DEBUG_CPU_TYPE once; true when it holds a number.
bool debug_type_present() {
  int32_t state = g_debug_state.load(std::memory_order_acquire);
  if (state < 0) {
    char buffer[30];
    svc_getenv("QRX_DEBUG_CPU_TYPE", buffer, sizeof buffer);
    state = 0;
    if (buffer[0] != '\0') {
      int value = -1;
      // "%i": decimal, hexadecimal with 0x, or octal with a leading 0.
      if (svc_sscanf(buffer, "%i", &value) == 1) {
        g_debug_value.store(value, std::memory_order_relaxed);
        state = 1;
      }
    }
    g_debug_state.store(state, std::memory_order_release);
  }
  return state == 1;
}

// True when the processor has the instruction set a cap names.
bool cap_supported(int32_t cap) {
  const CpuFeatureWord word = svc_cpu_features();
  switch (cap) {
    case ISA_CAP_SSE4_2:
      return (word & FEAT_SSE42) != 0;
    case ISA_CAP_AVX:
      return (word & FEAT_AVX) != 0;
    case ISA_CAP_AVX2:
      return has_all(word, FEAT_AVX2_SET);
    case ISA_CAP_AVX512_QVT:
      return has_all(word, FEAT_MANYCORE512);
    case ISA_CAP_AVX512:
      return has_all(word, FEAT_SERVER512);
    case ISA_CAP_AVX512_QVT_E1:
      return has_all(word, FEAT_MANYCORE_E1);
    case ISA_CAP_AVX512_E1:
      return svc_cpu_has_avx512_vnni() != 0;
    default:
      return false;
  }
}

// Reads QRX_ENABLE_INSTRUCTIONS once and applies it.
void read_enable_instructions() {
  if (g_isa_read.load(std::memory_order_acquire) != 0) return;
  char buffer[30];
  svc_getenv("QRX_ENABLE_INSTRUCTIONS", buffer, sizeof buffer);
  if (buffer[0] == '\0') {
    g_isa_read.store(1, std::memory_order_release);
    return;
  }
  static constexpr struct {
    const char* name;
    int32_t cap;
  } kNames[] = {{"AVX512_E1", ISA_CAP_AVX512_E1},
                {"AVX512_QVT_E1", ISA_CAP_AVX512_QVT_E1},
                {"AVX512_QVT", ISA_CAP_AVX512_QVT},
                {"AVX512", ISA_CAP_AVX512},
                {"AVX2", ISA_CAP_AVX2},
                {"AVX", ISA_CAP_AVX},
                {"SSE4_2", ISA_CAP_SSE4_2}};
  int32_t cap = ISA_CAP_NONE;
  for (const auto& entry : kNames) {
    if (std::strcmp(buffer, entry.name) == 0) {
      cap = entry.cap;
      break;
    }
  }
  g_isa_cap.store(cap, std::memory_order_relaxed);
  svc_cpu_set_allowed_isa(cap);
}

// Detection as the CPU-type resolution runs it: ends the process (after
// releasing the lock the caller holds) when the processor lacks SSE2.
CpuClass detect_or_terminate_locked() {
  int32_t error = 0;
  const CpuClass detected = svc_cpu_detect(&error);
  if (error != 0) {
    svc_lock_release(&cpu_type_lock);
    svc_terminate(static_cast<uint32_t>(error));
  }
  return detected;
}

// Stores the resolved type, releases the lock and returns the type.
CpuType publish_locked(CpuType type) {
  g_cpu_type.store(type, std::memory_order_release);
  svc_lock_release(&cpu_type_lock);
  return type;
}

// Message 1213 with `value`, then the end of the process.
[[noreturn]] void refuse_locked(int32_t value) {
  svc_print_message(MSG_CPU_NOT_SUPPORTED, static_cast<int>(value));
  svc_lock_release(&cpu_type_lock);
  svc_terminate(1);
}

}  // namespace

void svc_cpu_features_build() {
  uint32_t leaf0[4];
  plat_cpuid(0, 0, leaf0);
  if (leaf0[0] == 0) {
    // Nothing beyond the vendor: a word with only the built bit, so readers
    // stop rebuilding it and detection finds no SSE2.
    svc_cpu_feature_word.store(FEAT_BUILT, std::memory_order_release);
    return;
  }
  uint32_t l1[4], l7[4] = {0, 0, 0, 0}, e1[4] = {0, 0, 0, 0};
  plat_cpuid(1, 0, l1);
  // A leaf above the highest one reported returns undefined data (some
  // processors repeat their highest leaf): such a leaf counts as all zero.
  if (leaf0[0] >= 7) plat_cpuid(7, 0, l7);
  uint32_t ext[4];
  plat_cpuid(0x80000000u, 0, ext);
  if (ext[0] >= 0x80000001u) plat_cpuid(0x80000001u, 0, e1);

  const uint32_t eax1 = l1[0], ecx1 = l1[2], edx1 = l1[3];
  const uint32_t ebx7 = l7[1], ecx7 = l7[2], edx7 = l7[3];
  auto bit = [](uint32_t reg, int n) { return ((reg >> n) & 1u) != 0; };

  CpuFeatureWord word = FEAT_BUILT;
  if (bit(edx1, 0)) word |= FEAT_FPU;
  if (bit(edx1, 15)) word |= FEAT_CMOV;
  if (bit(edx1, 23)) word |= FEAT_MMX;
  if (bit(ecx1, 30)) word |= FEAT_RDRAND;

  if (bit(edx1, 24)) {
    word |= FEAT_FXSR;
    if (bit(edx1, 25)) word |= FEAT_SSE;
    if (bit(edx1, 26)) word |= FEAT_SSE2;
    if (bit(ecx1, 0)) word |= FEAT_SSE3;
    if (bit(ecx1, 9)) word |= FEAT_SSSE3;
    if (bit(ecx1, 19)) word |= FEAT_SSE41;
    if (bit(ecx1, 20)) word |= FEAT_SSE42;
    if (bit(ecx1, 22)) word |= FEAT_MOVBE;
    if (bit(ecx1, 23)) word |= FEAT_POPCNT;
    if (bit(ecx1, 1)) word |= FEAT_PCLMULQDQ;
    if (bit(ecx1, 25)) word |= FEAT_AES;
    if (bit(ebx7, 29)) word |= FEAT_SHA;
  }

  if (bit(ebx7, 3) && bit(ebx7, 8)) word |= FEAT_BMI;
  if (bit(ebx7, 4)) word |= FEAT_HLE;
  if (bit(ebx7, 11)) word |= FEAT_RTM;
  if (bit(ebx7, 19)) word |= FEAT_ADX;
  if (bit(ebx7, 18)) word |= FEAT_RDSEED;
  if (bit(e1[2], 5)) word |= FEAT_LZCNT;

  // Vector register state the operating system saves (XCR0): bits 1-2 SSE
  // and YMM, 3-4 the bound registers, 5-7 the opmask and ZMM registers.
  if (bit(ecx1, 27)) {
    const uint64_t xcr0 = plat_xgetbv(0);
    word |= FEAT_BUILT;
    if ((xcr0 & 0x6) == 0x6) {
      if (bit(ecx1, 28)) word |= FEAT_AVX;
      if (bit(ecx1, 29)) word |= FEAT_F16C;
      if (bit(ebx7, 5)) word |= FEAT_AVX2;
      if (bit(ecx1, 12)) word |= FEAT_FMA;
      if ((xcr0 & 0x18) == 0x18 && bit(ebx7, 14)) word |= FEAT_MPX;
      if ((xcr0 & 0xe0) == 0xe0) {
        if (bit(ebx7, 16)) word |= FEAT_AVX512F;
        if (bit(ebx7, 28)) word |= FEAT_AVX512CD;
        if (bit(ebx7, 27)) word |= FEAT_AVX512ER;
        if (bit(ebx7, 26)) word |= FEAT_AVX512PF;
        if (bit(ebx7, 17)) word |= FEAT_AVX512DQ;
        if (bit(ebx7, 30)) word |= FEAT_AVX512BW;
        if (bit(ebx7, 31)) word |= FEAT_AVX512VL;
        if (bit(ebx7, 21)) word |= FEAT_AVX512IFMA;
        if (bit(ecx7, 1)) word |= FEAT_AVX512VBMI;
        if (bit(ecx7, 14)) word |= FEAT_AVX512_VPOPCNTDQ;
        if (bit(edx7, 2)) word |= FEAT_AVX512_4VNNIW;
        if (bit(edx7, 3)) word |= FEAT_AVX512_4FMAPS;
      }
    }
  }

  const uint32_t model = ((eax1 >> 16) & 0xf) * 16 + ((eax1 >> 4) & 0xf);
  if (model == 0x1c || model == 0x26 || model == 0x27) word |= FEAT_LOW_POWER_CORE;

  svc_cpu_feature_word.store(word, std::memory_order_release);
}

void svc_cpu_features_load() {
  if (svc_cpu_feature_word.load(std::memory_order_acquire) == 0) svc_cpu_features_build();
}

int32_t svc_cpu_has_sse41() { return (svc_cpu_features() & FEAT_SSE41) != 0 ? 1 : 0; }

int32_t svc_cpu_has_avx512_vnni() {
  int32_t cached = g_vnni.load(std::memory_order_relaxed);
  if (cached < 0) {
    uint32_t leaf0[4], l7[4] = {0, 0, 0, 0};
    plat_cpuid(0, 0, leaf0);
    if (leaf0[0] >= 7) plat_cpuid(7, 0, l7);
    cached = static_cast<int32_t>(l7[2] & 0x800u);
    g_vnni.store(cached, std::memory_order_relaxed);
  }
  return cached != 0 ? 1 : 0;
}

int32_t svc_cpu_vendor_check() {
  int32_t cached = g_vendor.load(std::memory_order_relaxed);
  if (cached < 0) {
    uint32_t regs[4];
    plat_cpuid(0, 0, regs);
    // The identification string is EBX, EDX, ECX, four characters each.
    char vendor[12];
    std::memcpy(vendor, &regs[1], 4);
    std::memcpy(vendor + 4, &regs[3], 4);
    std::memcpy(vendor + 8, &regs[2], 4);
    cached = std::memcmp(vendor, PELX_CPU_VENDOR, 12) == 0 ? 1 : 0;
    g_vendor.store(cached, std::memory_order_relaxed);
  }
  return cached;
}

int32_t svc_cpu_level_runnable(CpuType type) {
  // The instruction sets each level's objects are compiled with (on top of
  // the x86-64 baseline); -msse4.2 lets the compiler use POPCNT as well.
  constexpr CpuFeatureWord kL0 = FEAT_SSE2;
  constexpr CpuFeatureWord kL2 = kL0 | FEAT_SSE3 | FEAT_SSSE3;
  constexpr CpuFeatureWord kL3 = kL2 | FEAT_SSE41 | FEAT_SSE42 | FEAT_POPCNT;
  constexpr CpuFeatureWord kL4 = kL3 | FEAT_AVX;
  constexpr CpuFeatureWord kL5 = kL4 | FEAT_AVX2_SET;
  constexpr CpuFeatureWord kL6 = kL5 | FEAT_AVX512F | FEAT_AVX512CD;
  constexpr CpuFeatureWord kL7 = kL5 | FEAT_SERVER512;
  CpuFeatureWord needed;
  switch (type) {
    case 0:
      needed = kL0;
      break;
    case 2:
      needed = kL2;
      break;
    case 3:
      needed = kL3;
      break;
    case 4:
      needed = kL4;
      break;
    case 5:
      needed = kL5;
      break;
    case 6:
      needed = svc_build_emulates_512() ? kL5 : kL6;
      break;
    case 7:
      needed = svc_build_emulates_512() ? kL5 : kL7;
      break;
    default:
      return 0;
  }
  return has_all(svc_cpu_features(), needed) ? 1 : 0;
}

int32_t svc_cpu_set_allowed_isa(int32_t cap) {
  g_isa_read.store(1, std::memory_order_release);
  if (svc_cpu_vendor_check() == 0 || debug_type_present() || cap < 0 || cap > 6) return 0;
  if (!cap_supported(cap)) return 0;  // a cap above the processor has no effect
  static constexpr int32_t kTable[7][kAllowCount] = {
      // sse42 avx avx2 server512 manycore512 manycore_e1 server_vnni
      {1, 0, 0, 0, 0, 0, 0},  // SSE4_2
      {1, 1, 0, 0, 0, 0, 0},  // AVX
      {1, 1, 1, 0, 0, 0, 0},  // AVX2
      {1, 1, 1, 0, 1, 0, 0},  // AVX512_QVT
      {1, 1, 1, 1, 0, 0, 0},  // AVX512
      {1, 1, 1, 0, 1, 1, 0},  // AVX512_QVT_E1
      {1, 1, 1, 1, 0, 0, 1},  // AVX512_E1
  };
  for (int i = 0; i < kAllowCount; ++i) g_allow[i].store(kTable[cap][i], std::memory_order_relaxed);
  return 1;
}

CpuClass svc_cpu_detect(int32_t* error) {
  if (debug_type_present()) return g_debug_value.load(std::memory_order_relaxed);
  read_enable_instructions();
  if (svc_cpu_vendor_check() == 0) return 0;  // other vendors run the generic level

  const CpuFeatureWord word = svc_cpu_features();
  if ((word & FEAT_AVX) != 0) {
    if (has_all(word, FEAT_AVX2_SET)) {
      if (allowed(kServer512) && has_all(word, FEAT_SERVER512))
        return allowed(kServerVnni) && svc_cpu_has_avx512_vnni() ? 9 : 7;
      if (allowed(kManycore512) && has_all(word, FEAT_MANYCORE512))
        return allowed(kManycoreE1) && has_all(word, FEAT_MANYCORE_E1) ? 8 : 6;
      if (allowed(kAvx2)) return 5;
    }
    if (allowed(kAvx)) return 4;
  }
  if (allowed(kSse42) && (word & FEAT_SSE42) != 0) return 3;
  if ((word & FEAT_SSSE3) != 0) return 2;
  if ((word & FEAT_SSE2) != 0) return 0;

  svc_print_message(MSG_SYSTEM_REQUIREMENTS);
  svc_print_message(MSG_SSE2_REQUIRED);
  *error = 1;
  return -1;
}

int32_t svc_cpu_detect_mode(int32_t mode) {
  if (mode == 0) return g_cpu_type.load(std::memory_order_acquire);
  int32_t error = 0;
  const CpuClass detected = svc_cpu_detect(&error);
  if (error != 0) svc_terminate(1);
  return detected;
}

int32_t svc_cpu_vendor_or_branch() {
  const ReproMode mode = svc_cbwr_mode(1);
  if (mode == CBWR_OFF || mode == CBWR_AUTO) return svc_cpu_vendor_check();
  if (mode == CBWR_COMPATIBLE) return 0;
  return 1;
}

CpuType svc_cpu_type() {
  const CpuType cached = g_cpu_type.load(std::memory_order_acquire);
  if (cached >= 0) return cached;

  svc_lock_acquire(&cpu_type_lock);
  const CpuType resolved = g_cpu_type.load(std::memory_order_relaxed);
  if (resolved >= 0) {
    svc_lock_release(&cpu_type_lock);
    return resolved;
  }

  const ReproMode branch = svc_cbwr_mode_cpu(1);

  if (debug_type_present()) {
    const int32_t value = g_debug_value.load(std::memory_order_relaxed);
    if (value < 0 || value > 9) refuse_locked(value);
    const CpuType type = svc_cpu_class_to_type(value);
    // A forced level whose instructions this processor (or its operating
    // system) lacks would die of an illegal instruction at the first
    // transform: refuse it like a value that names no level. Type 1 names no
    // level and is left to the dispatchers, which reject it.
    if (type != 1 && svc_cpu_level_runnable(type) == 0) refuse_locked(value);
    return publish_locked(type);
  }

  if (branch == CBWR_OFF || branch == CBWR_AUTO)
    return publish_locked(svc_cpu_class_to_type(detect_or_terminate_locked()));

  // A branch fixes the class.
  CpuClass branch_class;
  switch (branch % 64) {
    case 3:
    case 4:
    case 5:
      branch_class = 0;
      break;
    case 6:
    case 7:
      branch_class = 2;
      break;
    case 8:
      branch_class = 3;
      break;
    case 9:
      branch_class = 4;
      break;
    case 10:
      branch_class = 5;
      break;
    case 11:
      branch_class = 6;
      break;
    case 12:
      branch_class = 7;
      break;
    case 13:
      branch_class = 8;
      break;
    case 14:
      branch_class = 9;
      break;
    default:
      svc_print_message(MSG_CNR_MODE_INVALID);
      return publish_locked(svc_cpu_class_to_type(detect_or_terminate_locked()));
  }
  read_enable_instructions();

  // A cap below the branch that the processor can honour wins: detection
  // then applies it.
  const int32_t cap = g_isa_cap.load(std::memory_order_relaxed);
  if (cap >= 0 && branch_class > cap + 3 && cap_supported(cap))
    return publish_locked(svc_cpu_class_to_type(detect_or_terminate_locked()));
  return publish_locked(svc_cpu_class_to_type(branch_class));
}

}  // namespace pelx
