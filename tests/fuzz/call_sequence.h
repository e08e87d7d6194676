// Decodes bytes into a sequence of descriptor calls on one or two descriptors
// and runs it: create (every form), set and get of every parameter, commit,
// compute forward and backward, free. Shared by the libFuzzer target and the
// corpus replay test, so both run exactly the same sequence for an input.
//
// The sequence never passes what the header forbids: every array has the
// length the header asks for, every variadic argument its listed type, and
// every compute gets buffers of exactly the extent the configuration
// describes (separate heap blocks), so any access outside them is the
// library's. What the sanitizers cannot see ends the process through
// report_fault: a wrong result on a small shape (against the reference of
// tests/support), a value written outside the output's elements, an input
// changed out of place, a value read back that differs from what was set,
// success reported for a call that cannot have succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelx::fuzz {

// Runs the call sequence `data` decodes to; any input is valid.
void run_call_sequence(const uint8_t* data, size_t size);

// The operations, as the low bits of an opcode byte select them (bit 0 picks
// the descriptor, the other bits the operation).
enum Op : uint8_t {
  kOpCreate,
  kOpSetInt,
  kOpSetScale,
  kOpSetStrides,
  kOpSetName,
  kOpGet,
  kOpCommit,
  kOpCompute,
  kOpFree,
  kOpCount
};

// The create forms.
enum Form : uint8_t { kFormGeneral, kFormD1d, kFormS1d, kFormDmd, kFormSmd, kFormCount };

// Writes inputs the decoder reads back as the calls named (the corpus seeds):
// every value explicitly, none picked from the decoder's tables.
class Script {
 public:
  // Lengths in C order; `rank` is what the call is told (it may differ from
  // lengths.size(): the decoder reads min(max(rank, 1), 8) lengths).
  Script& create(int slot, Form form, int32_t precision, int32_t domain, int32_t rank,
                 const std::vector<int32_t>& lengths);
  Script& set(int slot, int32_t parameter, int32_t value);
  Script& set_scale(int slot, bool forward, double value);
  // Offset then one stride per dimension in C order; an empty list passes null.
  Script& set_strides(int slot, bool input, const std::vector<int32_t>& strides);
  Script& set_name(int slot, const char* name);  // null passes null
  Script& get(int slot, int32_t parameter, bool null_pointer = false);
  Script& commit(int slot);
  Script& compute(int slot, bool forward, bool null_data = false);
  Script& free(int slot);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void op(int slot, Op op);
  void raw(int32_t value);
  std::vector<uint8_t> bytes_;
};

}  // namespace pelx::fuzz
