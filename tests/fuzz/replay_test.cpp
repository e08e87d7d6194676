// Replays every input of the fuzzing corpus (tests/fuzz/corpus) through the
// call-sequence decoder, once per processor level: the inputs that seeded
// the corpus and every fault the fuzzer found stay tests of the normal build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/call_sequence.h"

namespace {

std::vector<std::filesystem::path> corpus() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(PELX_FUZZ_CORPUS_DIR))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FuzzCorpus, EveryInputRunsClean) {
  const auto files = corpus();
  ASSERT_FALSE(files.empty()) << "no corpus in " << PELX_FUZZ_CORPUS_DIR;
  for (const auto& file : files) {
    std::ifstream stream(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                     std::istreambuf_iterator<char>());
    // A fault ends the process; the last name printed is the input that did it.
    std::fprintf(stderr, "replaying %s\n", file.filename().c_str());
    pelx::fuzz::run_call_sequence(bytes.data(), bytes.size());
  }
}

}  // namespace
