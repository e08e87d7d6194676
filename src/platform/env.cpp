#include <stdlib.h>
#include <string.h>

#include "src/platform/platform.h"

namespace pelx {

uint32_t plat_get_environment(const char* name, char* buffer, uint32_t size, bool secure) {
  if (name == nullptr) return 0;
  const char* value = secure ? secure_getenv(name) : getenv(name);
  if (value == nullptr) return 0;
  const size_t length = strlen(value);
  if (length >= size || buffer == nullptr) {
    const size_t needed = length + 1;
    return needed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(needed);
  }
  memcpy(buffer, value, length + 1);
  return static_cast<uint32_t>(length);
}

}  // namespace pelx
