// The four-step methods as level-neutral code (white-box tests) sees them:
// the entries, the factor search and the team bodies of the two AVX-512
// levels (pelx::l7::m1d_fourstep_entry_d is the server level's copy), and
// the square in-place four-step of the many-core level.
#pragma once

#include <cstdint>

#include "src/descriptor/descriptor.h"
#include "src/level/levels.h"

#define PELX_DECLARE_FOURSTEP_LEVEL(code)                                                 \
  namespace pelx::PELX_LEVEL_NAMESPACE(code) {                                            \
    extern const BackendEntry m1d_fourstep_entry_d, m1d_fourstep_entry_s;                 \
    int64_t m1d_fourstep_factor(int64_t n);                                               \
    int32_t m1d_fourstep_body_d(void* team, int64_t thread, int64_t threads, void* args); \
    int32_t m1d_fourstep_body_s(void* team, int64_t thread, int64_t threads, void* args); \
  }

PELX_DECLARE_FOURSTEP_LEVEL(6)
PELX_DECLARE_FOURSTEP_LEVEL(7)
#undef PELX_DECLARE_FOURSTEP_LEVEL

namespace pelx::l6 {
extern const BackendEntry m1d_square_fourstep_entry_d, m1d_square_fourstep_entry_s;
int32_t m1d_square_fourstep_body_d(void* team, int64_t thread, int64_t threads, void* args);
int32_t m1d_square_fourstep_body_s(void* team, int64_t thread, int64_t threads, void* args);
}  // namespace pelx::l6
