// Per-level checks of the power-of-two table builders (sine, bit-reversal,
// swap-pair, twiddle and real-data recombination tables), one copy per
// level, driven from the level-neutral pow2_tables_test.cpp.
#pragma once

#include <stddef.h>

#include "src/level/levels.h"

namespace pelx {

enum Pow2TableCheck {
  kPow2CheckSineTables,
  kPow2CheckBitrevTable,
  kPow2CheckSwapPairs,
  kPow2CheckTwiddlesD,
  kPow2CheckTwiddlesS,
  kPow2CheckRealD,
  kPow2CheckRealS,
};

// Runs one check at the level; returns the number of failures and puts the
// first one into message.
#define PELX_DECLARE_POW2_TABLE_CHECKS(code)                              \
  namespace PELX_LEVEL_NAMESPACE(code) {                                  \
    int pow2_tables_run_check(int check, char* message, size_t capacity); \
  }
PELX_FOR_EACH_LEVEL(PELX_DECLARE_POW2_TABLE_CHECKS)
#undef PELX_DECLARE_POW2_TABLE_CHECKS

}  // namespace pelx
