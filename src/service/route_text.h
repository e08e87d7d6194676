// The text writer of route descriptions: lines appended to a caller's buffer
// with bounds, each indented by its depth of nesting (two spaces a level).
// Every method and engine writes its own part of a committed descriptor's
// route through it; a nested descriptor (a method's sub-descriptor) is
// described through the callback the caller of the whole description gave,
// so code of a low layer can describe a descriptor without including the
// layer that knows how.
//
// Level-neutral, built once: no member is defined in the header.
#pragma once

#include <cstdint>

namespace pelx {

struct Descriptor;

class RouteText {
 public:
  // Describes one descriptor (one level deeper than the current line).
  using DescribeFn = void (*)(const Descriptor* d, RouteText* text);

  // Writes into `out` of `size` bytes, which always ends terminated once
  // size > 0; nothing is written when out is null or size is 0.
  RouteText(char* out, uint64_t size, DescribeFn describe);

  // One line: indentation, the formatted text, a newline. A line that does
  // not fit is cut at the end of the buffer and marks the text truncated;
  // later lines are dropped.
  void line(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Lines written between enter() and leave() are one level deeper.
  void enter();
  void leave();

  // The route of a nested descriptor, one level deeper.
  void descriptor(const Descriptor* d);

  bool truncated() const;
  uint64_t length() const;

 private:
  char* out_;
  uint64_t size_;
  uint64_t length_;
  int32_t depth_;
  bool truncated_;
  DescribeFn describe_;
};

}  // namespace pelx
