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

}  // namespace pelx
