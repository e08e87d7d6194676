// Files the library writes on its own behalf (the verbose trace): opened for
// appending without following a symbolic link, written one whole line per
// system call so lines from several processes or threads never interleave.
#pragma once

#include <cstddef>

namespace pelx {

// An open file: a descriptor of the operating system, -1 when not open.
struct PlatFile {
  int fd = -1;
};

// Opens `path` for appending, creating it (mode 0644 before the umask) when
// absent. Refuses a path whose last component is a symbolic link, and the
// descriptor is not inherited by child processes. Returns false, with `file`
// left closed, when the file cannot be opened for writing.
bool plat_file_open_append(const char* path, PlatFile* file);

// Writes `size` bytes with one write call (repeated only for an interrupted
// or partial write). Returns false when the bytes could not all be written.
bool plat_file_write(PlatFile file, const char* data, std::size_t size);

// Closes the file; a file that is not open is left alone.
void plat_file_close(PlatFile* file);

}  // namespace pelx
