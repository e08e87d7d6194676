// The route description's text writer (route_text.h).
#include "src/service/route_text.h"

#include <cstdarg>

#include "src/service/stdio.h"

namespace pelx {

namespace {
// The longest line formatted at once (indentation excluded).
constexpr int32_t kLineBytes = 256;
}  // namespace

RouteText::RouteText(char* out, uint64_t size, DescribeFn describe)
    : out_(out),
      size_(out == nullptr ? 0 : size),
      length_(0),
      depth_(0),
      truncated_(false),
      describe_(describe) {
  if (size_ > 0) out_[0] = '\0';
}

void RouteText::line(const char* format, ...) {
  if (truncated_) return;
  char text[kLineBytes];
  va_list args;
  va_start(args, format);
  // A line longer than kLineBytes stands cut, and so does the whole text.
  const bool cut = svc_vsnprintf(text, kLineBytes, format, args) < 0;
  va_end(args);
  // Indentation, text and newline, one character at a time while room is
  // left for the terminator.
  const int32_t indent = 2 * depth_;
  for (int32_t i = 0;; ++i) {
    const char c = i < indent ? ' ' : text[i - indent] != '\0' ? text[i - indent] : '\n';
    if (length_ + 1 >= size_) {
      truncated_ = true;
      return;
    }
    out_[length_++] = c;
    out_[length_] = '\0';
    if (c == '\n') break;
  }
  if (cut) truncated_ = true;
}

void RouteText::enter() { ++depth_; }

void RouteText::leave() {
  if (depth_ > 0) --depth_;
}

void RouteText::descriptor(const Descriptor* d) {
  enter();
  if (describe_ != nullptr) describe_(d, this);
  leave();
}

bool RouteText::truncated() const { return truncated_; }

uint64_t RouteText::length() const { return length_; }

}  // namespace pelx
