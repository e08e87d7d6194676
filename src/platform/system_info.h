// What the processor and the kernel tell about the machine: CPUID and XGETBV,
// and the processor topology and cache sizes the kernel publishes under
// /sys/devices/system.
#pragma once

#include <cstdint>

namespace pelx {

// CPUID with `leaf` and `subleaf`; regs receives EAX, EBX, ECX, EDX.
void plat_cpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]);

// XGETBV of extended control register `index` (0: the register state the
// operating system saves). Only valid when CPUID reports OSXSAVE.
uint64_t plat_xgetbv(uint32_t index);

// The kernel's system-device directory, normally "/sys/devices/system".
inline constexpr const char* kPlatSysfsSystem = "/sys/devices/system";

// Reads a small text file into `buffer` of `size` bytes, terminated, with a
// trailing newline removed. Returns the length, or -1 when the file cannot be
// read or does not fit.
int32_t plat_read_text_file(const char* path, char* buffer, int32_t size);

// Counts the entries of a kernel CPU or node list such as "0-3,8,10-11".
// Returns -1 for a malformed list; an empty list counts 0.
int32_t plat_cpu_list_count(const char* list);

// The processor topology under `root` (a directory laid out like
// /sys/devices/system): NUMA nodes that hold processors, physical cores and
// logical processors among the online processors. Returns false, leaving the
// outputs alone, when the online processor list cannot be read. Nodes is 1
// when the kernel publishes no node directory; cores can be 0 when no core
// is described.
bool plat_processor_topology(const char* root, int32_t* nodes, int32_t* cores, int32_t* logical);

// The sizes in bytes of the data and unified caches of processor 0 under
// `root`, in the kernel's index order, at most `max` of them. Returns the
// number stored (0 when the kernel describes none).
int32_t plat_cache_sizes(const char* root, int64_t* sizes, int32_t max);

// The sizes in bytes of the level 1 data, level 2 and level 3 caches that the
// extended CPUID leaves describe: `l1` holds EAX to EDX of leaf 0x80000005
// (L1 data cache size in KB in ECX bits 24-31) and `l2l3` those of leaf
// 0x80000006 (L2 size in KB in ECX bits 16-31, L3 size in 512 KB units in
// EDX bits 18-31); the other fields (associativity, lines per tag, line size,
// the TLBs and the instruction cache) are not read. A zero leaf describes
// nothing. Levels are stored from level 1 upward and the first level without
// a size ends them, so that entry i is always level i + 1; at most `max` are
// stored. Returns the number stored.
int32_t plat_extended_cache_sizes(const uint32_t l1[4], const uint32_t l2l3[4], int64_t* sizes, int32_t max);

}  // namespace pelx
