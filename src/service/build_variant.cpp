// Which of the two builds of the AVX-512 levels this library holds. The
// shipped library holds the native ones; the test-only twins of the library
// hold their emulation with the level-5 instruction sets (compiled with
// PELX_EMULATED_512=1, cmake/PelxLevels.cmake), which a processor without
// AVX-512 runs as well.
#include "src/service/cpu_type.h"

namespace pelx {

int32_t svc_build_emulates_512() {
#if defined(PELX_EMULATED_512) && PELX_EMULATED_512
  return 1;
#else
  return 0;
#endif
}

}  // namespace pelx
