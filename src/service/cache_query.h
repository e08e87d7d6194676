// The processor's cache size for the decision to stream large copies and
// fills past the caches, from CPUID: the largest data or unified cache of
// leaf 4, or the legacy descriptors of leaf 2 on processors whose highest
// basic leaf is 2 or 3. Only processors of the required vendor
// (PELX_CPU_VENDOR) are asked. The answer is found once per process and kept.
//
// Processors that describe no data cache in leaves 4 and 2 (many virtual
// machines, and AMD processors, whose leaf 4 and leaf 2 are empty) are
// answered with the last-level cache size the service layer finds for its
// own work split (svc_cache_sizes), so that they stream as well.
//
// CPUID is reached through a replaceable function, so that tests can feed
// leaves of their own.
#pragma once

#include <stdint.h>

namespace pelx {

inline constexpr int32_t POW2_CACHE_PENDING = 1;
inline constexpr int32_t POW2_CACHE_UNSUPPORTED = 36;
inline constexpr int32_t POW2_CACHE_NOT_FOUND = 37;

// A leaf-2 descriptor byte (low byte of `descriptor`) and its cache size.
struct CacheDescriptorEntry {
  uint32_t descriptor;
  int32_t size;
};
// Second- and third-level cache descriptors, largest first, ended by a 0
// descriptor (55 entries).
extern const CacheDescriptorEntry pow2_cache_descriptor_entries[];

// 0 with *size the cache size in bytes; 36 (another vendor, or highest basic
// leaf below 2) or 37 (no cache found) with *size 0; -8 for a null size
// (nothing else happens then). Found at the first call, kept after it.
int32_t pow2_query_cache_size(int32_t* size);

// The size of the first entry of `table` whose descriptor is among those of
// leaf 2, or -1 (leaf-2 count other than 1, no descriptors, no match).
int32_t pow2_cache_from_descriptors(const CacheDescriptorEntry* table);
// The same walk over the compact table of {descriptor, size code} byte pairs
// (size (code >> 4) << ((code & 15) + 18)), after the vendor test; -1 when
// there is no size. Runs CPUID on every call.
int32_t pow2_descriptor_cache_size(const uint8_t* compact_table);

// CPUID leaf/subleaf into regs (EAX, EBX, ECX, EDX).
void pow2_cpuid(int32_t regs[4], int32_t leaf, int32_t subleaf);
int32_t pow2_cpuid_present();
int32_t pow2_cpuid_max_leaf();
// 1 when leaf 0 names PELX_CPU_VENDOR, else 0.
int32_t pow2_cpu_vendor_ok();

// ---- test seam ----

using CacheCpuidFn = void (*)(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]);
// Replaces the CPUID of these routines (nullptr restores the processor's)
// and returns the query to its pending state. For tests only.
void pow2_cache_query_reset_for_test(CacheCpuidFn cpuid);
// The query's state word and size as they stand (tests).
int32_t pow2_cache_query_state();

}  // namespace pelx
