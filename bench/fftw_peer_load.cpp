#include "fftw_peer_load.h"

#include <dlfcn.h>

const PelxFftwPeer* load_full_peer(const char* path, std::string& why) {
  if (path == nullptr) {
    why = "this benchmark was built without a full-ISA FFTW (scripts/bench builds one)";
    return nullptr;
  }
  // RTLD_LOCAL: nothing of the module joins the global scope.
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = dlerror();
    why = std::string("cannot load ") + path + ": " + (error != nullptr ? error : "unknown error");
    return nullptr;
  }
  const auto entry = reinterpret_cast<PelxFftwPeerEntry>(dlsym(module, PELX_FFTW_PEER_MODULE_ENTRY));
  if (entry == nullptr) {
    why = std::string(path) + " has no " + PELX_FFTW_PEER_MODULE_ENTRY;
    return nullptr;
  }
  return entry();
}
