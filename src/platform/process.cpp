#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include "src/platform/platform.h"

namespace pelx {

void plat_terminate(uint32_t code) { _exit(static_cast<int>(code)); }

void* plat_lookup_symbol(const char* name) { return dlsym(RTLD_DEFAULT, name); }

bool plat_on_process_exit(void (*handler)()) { return atexit(handler) == 0; }

}  // namespace pelx
