#pragma once
// Whole-file reads and crash-safe whole-file writes for the stores of the data directory.
//
// A write goes to a fresh temporary file beside the target (made with the final mode from the start),
// is flushed to disk, renamed over the target and the folder is flushed, so that after a crash at any
// moment the target holds either its old or its new content, never a mixture.

#include "platform/foundation/Value.h"

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class AtomicFile {
 public:
  enum class Step { WriteTemp, SyncTemp, Rename, SyncFolder };

  enum class ReadResult { Ok, Missing, Failed };

  // The whole content of the file; nullopt when it is missing or cannot be read (result says which).
  // Files larger than maxBytes count as unreadable, so that a damaged or hostile file cannot exhaust memory.
  static std::optional<Bytes> read(const std::string& path, ReadResult* result = nullptr,
                                   std::size_t maxBytes = kDefaultMaxBytes);

  // Replaces the file's content atomically; the file gets `mode` (e.g. 0600) from its creation on. Its
  // temporary file is "<path>.tmp-<pid>-<n>-<random>".
  // False when any step fails; the target then keeps its old content.
  static bool write(const std::string& path, const Bytes& data, mode_t mode = 0644);

  // Removes the temporary files that interrupted writes of this file left behind (each a complete or
  // partial copy of the content). Call it while holding the file's FileLock, under which every write of
  // the file runs: a temporary file that exists then belongs to no write in progress.
  static void removeStaleTemporaries(const std::string& path);
  // The files of `folder` that have temporary files of such writes beside them (existing or not).
  static std::vector<std::string> filesWithTemporaries(const std::string& folder);

  // Tests simulate a crash: when the hook returns true for a step, the write stops there as if the
  // process had died (a temporary file written halfway stays behind) and write returns false.
  static void setCrashHookForTesting(std::function<bool(Step)> hook);

  static constexpr std::size_t kDefaultMaxBytes = 64u << 20;
};

}  // namespace platform
