#pragma once
// An exclusive lock, shared by every process of the machine, on the read-modify-write of one store file.
//
// The lock is an flock() on "<file>.lock" beside the store file (made 0600 and never removed: removing it
// while another process waits on it would split the lock). Stores take it around reading the file,
// changing the content and writing it back, so that two processes adding to one file never lose each
// other's changes. Held until destroyed; blocking, as such writes are short.

#include <string>

namespace platform {

class FileLock {
 public:
  explicit FileLock(const std::string& storeFile);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // False when the lock file could not be made or locked (the store then does not write).
  bool held() const { return fd_ >= 0; }

  static std::string lockFileFor(const std::string& storeFile) { return storeFile + ".lock"; }

 private:
  int fd_ = -1;
};

}  // namespace platform
