// Time sources for the processor-frequency estimate: the monotonic clock,
// the processor's time-stamp counter and the CPUID instruction.
#pragma once

#include <cstdint>

namespace pelx {

// Nanoseconds of the monotonic clock (unaffected by changes of the wall
// clock). Only differences are meaningful.
uint64_t plat_monotonic_ns();

// Executes CPUID `leaf` (sub-leaf 0) and stores EAX, EBX, ECX, EDX in `regs`.
void plat_cpuid(uint32_t leaf, uint32_t regs[4]);

// Reads the time-stamp counter right after a serialising CPUID, so no earlier
// instruction is still in flight when the count is taken.
uint64_t plat_read_tsc_serialised();

}  // namespace pelx
