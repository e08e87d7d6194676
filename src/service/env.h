// The one routine through which the library reads environment variables.
#pragma once

#include <cstdint>

namespace pelx {

// Reads `name` into `buffer` of `size` bytes. Returns the length of the value
// when it fits (the buffer then holds it with its terminator); 0 when the
// variable is unset or empty; minus the size the value would need, terminator
// included, when it does not fit. In the last two cases the first byte of the
// buffer is set to 0 (when size is above 0). Callers treat a result of 0 or
// less as unset, so a value too long for their buffer counts as not set.
int32_t svc_getenv(const char* name, char* buffer, int32_t size);

// As svc_getenv, for a variable whose value names a file: it reads as unset in
// a privileged (set-user-ID or set-group-ID) process.
int32_t svc_getenv_path(const char* name, char* buffer, int32_t size);

}  // namespace pelx
