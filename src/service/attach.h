// What the library does when it is loaded into and unloaded from a process.
#pragma once

namespace pelx {

// Runs when the library is loaded: installs the allocator hooks and nothing
// else; every other facility starts lazily on first use.
void svc_library_attach();

// Runs when the library is unloaded or the process ends normally.
void svc_library_detach();

}  // namespace pelx
