// Capturing standard output and reading small files, for tests of code that
// prints.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace pelx::test {

// Collects what is written to file descriptor 1 between construction and
// take(); the library writes through the C library's stdout and flushes.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    saved_ = dup(1);
    sink_ = std::tmpfile();
    dup2(fileno(sink_), 1);
  }
  ~StdoutCapture() {
    restore();
    if (sink_ != nullptr) std::fclose(sink_);
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  std::string take() {
    restore();
    std::string text;
    std::rewind(sink_);
    for (int c; (c = std::fgetc(sink_)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(sink_);
    sink_ = nullptr;
    return text;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
  std::FILE* sink_ = nullptr;
};

// The whole content of a file; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(f);
  }
  return text;
}

}  // namespace pelx::test
