#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include "src/platform/platform.h"
#include "src/service/attach.h"

namespace pelx {

void plat_terminate(uint32_t code) { _exit(static_cast<int>(code)); }

void* plat_lookup_symbol(const char* name) { return dlsym(RTLD_DEFAULT, name); }

bool plat_on_process_exit(void (*handler)()) { return atexit(handler) == 0; }

namespace {

// The library's load and unload notifications: the ELF constructor runs when
// the library is loaded (at program start or by dlopen), the destructor when
// it is unloaded (dlclose or normal process exit).
__attribute__((constructor)) void on_library_load() { svc_library_attach(); }

__attribute__((destructor)) void on_library_unload() { svc_library_detach(); }

}  // namespace

}  // namespace pelx
