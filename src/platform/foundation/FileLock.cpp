/*
 * Opens the lock file, creating it if need be, and waits in flock() until no other holder is left.
 */
#include "platform/foundation/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FileLock::FileLock(const std::string& storeFile) {
  const std::string path = lockFileFor(storeFile);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  while (::flock(fd, LOCK_EX) != 0) {
    // A signal only interrupted the wait, so try again.
    if (errno == EINTR) continue;
    ::close(fd);
    return;
  }
  fd_ = fd;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace platform
