// The operating-system layer beneath the service layer: environment, spin-wait
// and yield, process termination, thread-local storage with thread-exit hooks,
// symbol look-up in the running process and process-exit handlers.
// Nothing above src/platform calls the operating system directly.
#pragma once

#include <cstdint>

namespace pelx {

// Reads an environment variable into `buffer` (`size` bytes). Returns the
// length of the value when it fits together with its terminator; otherwise
// the number of bytes the value needs, terminator included, and the buffer is
// left untouched. An unset variable gives 0. With `secure` set, the variable
// reads as unset in a privileged (set-user-ID or set-group-ID) process: use it
// for anything that becomes a file path.
uint32_t plat_get_environment(const char* name, char* buffer, uint32_t size, bool secure);

// One spin-wait hint (the PAUSE instruction).
void plat_pause();

// Gives the rest of the time slice to another ready thread.
void plat_yield();

// Ends the process at once with `code`: no exit handlers, no destructors, no
// stream flushing.
[[noreturn]] void plat_terminate(uint32_t code);

// A thread-local storage slot. The destructor runs when a thread that stored
// a non-null value exits.
struct PlatTlsKey {
  unsigned int key;
};
bool plat_tls_create(PlatTlsKey* key, void (*destructor)(void*));
void plat_tls_delete(PlatTlsKey key);
void* plat_tls_get(PlatTlsKey key);
bool plat_tls_set(PlatTlsKey key, void* value);

// Registers `handler` to run when the process exits normally (exit() or a
// return from main). In a shared library the handler belongs to the library:
// unloading it runs the handler then, after the library's destructors.
// False when it cannot be registered.
bool plat_on_process_exit(void (*handler)());

// Looks a symbol up among the objects already loaded into the process (the
// program and its libraries). Never loads a library. Null when absent.
void* plat_lookup_symbol(const char* name);

}  // namespace pelx
