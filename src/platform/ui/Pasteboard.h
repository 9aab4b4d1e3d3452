#pragma once
// Named pasteboards: small blobs of typed data that every application of the device can find by name.
//
// A named pasteboard lives in the process until it is removed. A persistent one is also kept in a file
// of the device-wide pasteboard folder (<data directory>/Pasteboards/<name>.plist, mode 0600, written
// atomically), so that it outlives the process and other applications see it; its data is read from that
// file on every access, so writes by another application are seen at once. docs/pasteboard.md describes
// the file.
//
// Names end up in a file path: a name must be a plain file name (not empty, no "/", no NUL, not "." or
// "..", short enough for the file system); any other name is refused (no pasteboard).

#include "platform/foundation/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ui {

class Pasteboard {
  struct Key {};

 public:
  // The pasteboard of that name: the one this process holds, else the persistent one on the device,
  // else (create) a new non-persistent one. nullptr when it does not exist and create is false, or when
  // the name is refused.
  static std::shared_ptr<Pasteboard> pasteboardWithNameCreate(const std::string& name, bool create);
  // Forgets the pasteboard in this process and removes its file. Objects still held become detached:
  // they read no data and store nothing.
  static void removePasteboardWithName(const std::string& name);

  static bool isValidName(const std::string& name);
  // The device-wide folder of persistent pasteboards.
  static std::string directory();
  static std::string fileForName(const std::string& name);

  Pasteboard(Key, std::string name, bool persistent);

  const std::string& name() const { return name_; }
  bool isPersistent() const;
  // Persistent: the current content goes to the pasteboard's file. Not persistent: the content is kept in
  // the process only and the file is removed.
  void setPersistent(bool persistent);

  // The data of the pasteboard's item for that type; nullopt when there is none or the file is damaged.
  std::optional<platform::Bytes> dataForPasteboardType(const std::string& type) const;
  // Replaces the pasteboard's content with one item holding the data under that type. False when the
  // type is refused (empty or holding NUL), the pasteboard was removed, or its file could not be written
  // (the content is then unchanged).
  bool setDataForPasteboardType(const platform::Bytes& data, const std::string& type);

 private:
  static std::optional<platform::Value> readFile(const std::string& name);
  static bool writeFile(const std::string& name, const platform::Value& item);
  platform::Value currentItemLocked() const;

  std::string name_;
  mutable std::mutex mutex_;
  bool persistent_;
  bool removed_ = false;
  platform::Value item_;  // type -> data, for a non-persistent pasteboard
};

}  // namespace ui
