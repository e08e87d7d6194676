// The processor levels as the tests see them: which the host can run, and
// which one a test process was asked to run (QRX_DEBUG_CPU_TYPE).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pelx::test {

// The seven level codes, in order: 0, 2, 3, 4, 5, 6, 7.
const std::vector<int>& all_levels();

// A short name of a level ("SSE2", ..., "AVX-512 server").
const char* level_name(int level);

// True when this processor (and operating system) runs every instruction set
// the level's objects are built with. Where the tests link the emulated
// AVX-512 levels (built with the level-5 instruction sets), levels 6 and 7
// need only what level 5 needs.
bool host_supports_level(int level);

// The level forced through QRX_DEBUG_CPU_TYPE in this process, or -1 when the
// variable is unset. Values 0, 2, 3, 4, 5, 8, 7 give levels 0, 2, 3, 4, 5, 6,
// 7; any other value gives -2.
int forced_level();

// "level 5 (AVX2)"
std::string level_label(int level);

// The entries of a table of levels that have what `has` asks for: a case
// that exists only at some levels is instantiated for those, not skipped at
// the others.
template <class L, std::size_t N, class Has>
std::vector<L> levels_where(const L (&levels)[N], Has has) {
  std::vector<L> out;
  for (const L& l : levels)
    if (has(l)) out.push_back(l);
  return out;
}

}  // namespace pelx::test
