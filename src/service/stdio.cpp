#include "src/service/stdio.h"

namespace pelx {

namespace {

// Size of svc_fprintf's own formatting buffer.
constexpr int32_t kFprintfBufferSize = 512;

}  // namespace

int32_t svc_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(nullptr);
  return result;
}

int32_t svc_vsnprintf_count(char* buffer, int32_t size, int32_t count, const char* format, va_list args) {
  if (buffer == nullptr || size <= 0 || format == nullptr) return -1;
  // At most `limit` characters fit before the terminator.
  const int32_t limit = count < 0 ? 0 : (count < size - 1 ? count : size - 1);
  const int needed = std::vsnprintf(buffer, static_cast<size_t>(limit) + 1, format, args);
  if (needed < 0) {
    buffer[0] = '\0';
    return -1;
  }
  if (needed > limit) return -1;  // cut at `limit` characters, terminated
  return needed;
}

int32_t svc_vsnprintf(char* buffer, int32_t size, const char* format, va_list args) {
  return svc_vsnprintf_count(buffer, size, kStdioNoTruncation, format, args);
}

int32_t svc_snprintf(char* buffer, int32_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int32_t result = svc_vsnprintf(buffer, size, format, args);
  va_end(args);
  return result;
}

int32_t svc_fprintf(std::FILE* stream, const char* format, ...) {
  char text[kFprintfBufferSize];
  text[0] = '\0';
  va_list args;
  va_start(args, format);
  svc_vsnprintf(text, kFprintfBufferSize, format, args);
  va_end(args);
  if (stream == nullptr) return 1;
  return std::fputs(text, stream);
}

int32_t svc_sscanf(const char* text, const char* format, ...) {
  if (text == nullptr || format == nullptr) return -1;
  va_list args;
  va_start(args, format);
  const int result = std::vsscanf(text, format, args);
  va_end(args);
  return result;
}

}  // namespace pelx
