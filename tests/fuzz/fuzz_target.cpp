// The libFuzzer entry: every input is one call sequence (call_sequence.h). The
// processor level is the one QRX_DEBUG_CPU_TYPE forces for the process.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/call_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelx::fuzz::run_call_sequence(data, size);
  return 0;
}
