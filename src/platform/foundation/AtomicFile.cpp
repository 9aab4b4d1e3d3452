/*
 * Reads and replaces whole files through POSIX calls, and finds or removes the temporary files
 * that interrupted writes leave behind. write and the two clean-up methods are tied together by
 * the temporary name: temporaryNameFor makes it and temporarySuffixAt recognises it, so a change
 * to one needs the same change in the other. A crash hook shared by the process lets tests stop
 * write between its steps.
 */
#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/Singletons.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <cerrno>
#include <mutex>
#include <random>

namespace platform {

namespace {

std::mutex gHookMutex;
std::function<bool(AtomicFile::Step)> gCrashHook;
// Initialising this constant registers the reset, so a hook set by one test is cleared whenever
// the singletons are reset.
const bool gHookReset = [] {
  Singletons::addResetHook([] { AtomicFile::setCrashHookForTesting({}); });
  return true;
}();

// The hook runs while the mutex is held, so it must not call setCrashHookForTesting itself.
bool crashAt(AtomicFile::Step step) {
  std::lock_guard lock(gHookMutex);
  return gCrashHook && gCrashHook(step);
}

// write() may take fewer bytes than asked, so the loop moves on by what was accepted. An
// interrupted call is simply repeated.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

// "store.bin" gives ".", "/store.bin" gives "/" and "/data/store.bin" gives "/data".
std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The pid separates processes and the counter separates writes within one. The random part makes a
// clash with a leftover from an earlier process of the same pid unlikely.
std::string temporaryNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(random() & 0xffffff);
}

bool syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

namespace {
// "<file>.tmp-<digits and dashes>": the position of ".tmp-", or npos for any other name.
std::size_t temporarySuffixAt(const std::string& name) {
  const auto at = name.rfind(".tmp-");
  // "store.bin.tmp-12-0-7" gives 9, while ".tmp-5" has no file name before the suffix and
  // "store.tmp-" has nothing after it.
  if (at == std::string::npos || at == 0 || at + 5 >= name.size()) return std::string::npos;
  if (name.find_first_not_of("0123456789-", at + 5) != std::string::npos) return std::string::npos;
  return at;
}
}  // namespace

std::vector<std::string> AtomicFile::filesWithTemporaries(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const auto at = temporarySuffixAt(name);
    if (at == std::string::npos) continue;
    std::string file = folder + "/" + name.substr(0, at);
    // Several leftovers of one file list it once.
    if (std::find(out.begin(), out.end(), file) == out.end()) out.push_back(std::move(file));
  }
  return out;
}

void AtomicFile::removeStaleTemporaries(const std::string& path) {
  const std::string folder = folderOf(path);
  const auto slash = path.rfind('/');
  // For "/data/store.bin" this is "store.bin.tmp-", 14 characters, so the suffix must start at 9.
  // That position check keeps "a.tmp-1.tmp-2" from being removed for "a": its last suffix starts
  // at 7, not 1, so it belongs to "a.tmp-1".
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    // Only names of the form this class makes: digits and dashes after the prefix.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        temporarySuffixAt(name) != prefix.size() - 5)
      continue;
    std::error_code removeError;
    if (entry.is_regular_file(removeError) || entry.is_symlink(removeError)) std::filesystem::remove(entry.path(), removeError);
  }
}

void AtomicFile::setCrashHookForTesting(std::function<bool(Step)> hook) {
  std::lock_guard lock(gHookMutex);
  gCrashHook = std::move(hook);
}

std::optional<Bytes> AtomicFile::read(const std::string& path, ReadResult* result, std::size_t maxBytes) {
  ReadResult dummy;
  ReadResult& r = result ? *result : dummy;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r = errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    return std::nullopt;
  }
  Bytes out;
  struct stat st {};
  // Opening a folder for reading succeeds, so the type has to be checked here.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= maxBytes) {
    out.reserve(std::size_t(st.st_size));
  } else {
    ::close(fd);
    r = ReadResult::Failed;
    return std::nullopt;
  }
  std::uint8_t buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      r = ReadResult::Failed;
      return std::nullopt;
    }
    if (n == 0) break;
    // The file may grow after fstat, so the limit is checked again for each block. Exactly
    // maxBytes is still accepted.
    if (out.size() + std::size_t(n) > maxBytes) {
      ::close(fd);
      r = ReadResult::Failed;
      return std::nullopt;
    }
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  r = ReadResult::Ok;
  return out;
}

bool AtomicFile::write(const std::string& path, const Bytes& data, mode_t mode) {
  const std::string temp = temporaryNameFor(path);
  // O_EXCL: never write through a file or link someone else placed under the temporary name.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  auto fail = [&] {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  // Exactly the mode asked for: the umask may have taken bits away, even the owner's.
  if (::fchmod(fd, mode) != 0) return fail();

  // The simulated crashes return without fail(), because a process that died would not have
  // removed its temporary file either.
  if (crashAt(Step::WriteTemp)) {
    writeAll(fd, data.data(), data.size() / 2);
    ::close(fd);
    return false;
  }
  if (!writeAll(fd, data.data(), data.size())) return fail();

  if (crashAt(Step::SyncTemp)) {
    ::close(fd);
    return false;
  }
  // The content must reach the disk before the rename; otherwise a crash could leave the target's
  // name on incomplete data.
  if (::fsync(fd) != 0) return fail();
  // fail() is not used from here on, since it would close the descriptor a second time.
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    return false;
  }

  if (crashAt(Step::Rename)) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }

  // The rename is in the folder's entries; until the folder is flushed a crash may bring back the old
  // content, which is still one of the two acceptable outcomes, so a failure here is reported but the
  // new content stays.
  if (crashAt(Step::SyncFolder)) return false;
  return syncFolder(folderOf(path));
}

}  // namespace platform
