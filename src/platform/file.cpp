#include "src/platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace pelx {

bool plat_file_open_append(const char* path, PlatFile* file) {
  if (file == nullptr) return false;
  file->fd = -1;
  if (path == nullptr || path[0] == '\0') return false;
  int fd;
  do {
    fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  file->fd = fd;
  return true;
}

bool plat_file_write(PlatFile file, const char* data, std::size_t size) {
  if (file.fd < 0 || (data == nullptr && size != 0)) return false;
  while (size > 0) {
    const ssize_t written = write(file.fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void plat_file_close(PlatFile* file) {
  if (file == nullptr || file->fd < 0) return;
  // The descriptor is released even when close reports an interruption;
  // retrying could close a descriptor another thread has just been given.
  close(file->fd);
  file->fd = -1;
}

}  // namespace pelx
