#include "src/service/env.h"

#include "src/platform/platform.h"

namespace pelx {

namespace {

int32_t read_environment(const char* name, char* buffer, int32_t size, bool secure) {
  const uint32_t usable = size > 0 ? static_cast<uint32_t>(size) : 0;
  const uint32_t result = plat_get_environment(name, buffer, usable, secure);
  if (result >= usable) {  // does not fit, or no room at all
    if (size > 0) buffer[0] = '\0';
    return result > static_cast<uint32_t>(INT32_MAX) ? INT32_MIN + 1 : -static_cast<int32_t>(result);
  }
  if (result > 0) return static_cast<int32_t>(result);
  if (size > 0) buffer[0] = '\0';
  return 0;
}

}  // namespace

int32_t svc_getenv(const char* name, char* buffer, int32_t size) {
  return read_environment(name, buffer, size, false);
}

int32_t svc_getenv_path(const char* name, char* buffer, int32_t size) {
  return read_environment(name, buffer, size, true);
}

}  // namespace pelx
