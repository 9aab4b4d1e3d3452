#pragma once
// The device record that our family of applications shares in one keychain item of a shared access group:
// two random device ids, access and update times, and one entry per application (its URL scheme, its
// last write time and up to 4 KiB of its own data).
//
// Stored as a keyed archive of the record dictionary in the item "VOSKA" of service "ZELVOR_VOSKA",
// group "<seed>.com.zelvor.voska". In development mode the same archive lives on the persistent named
// pasteboard "voskaPasteboard" under the type "com.zelvor.voska.datatype" instead, and the keychain is
// never touched.

#include "config/VOSKAKeychain.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class VOSKA {
 public:
  static constexpr const char* kVersion = "1.1.0";
  static constexpr const char* kErrorDomain = "com.zelvor.voska.ErrorDomain";
  static constexpr size_t kMaxAppEntryBytes = 4096;
  static constexpr const char* kPasteboardName = "voskaPasteboard";
  static constexpr const char* kPasteboardType = "com.zelvor.voska.datatype";

  // The one record holder; throws std::logic_error ("VOSKAUsageException") when the record must be
  // created and the application's own URL scheme does not open.
  static std::shared_ptr<VOSKA> sharedInstance();
  VOSKA();

  // Keeps the record on the pasteboard from now on. Process-wide and never cleared; only a holder made
  // after the call uses it, so it must come before the first sharedInstance().
  static void enableDevMode();
  bool isDevMode() const { return devMode_; }
  // Development mode only: removes the pasteboard and replaces the shared holder with a new one, which
  // makes a new record with new ids. In keychain mode it does nothing.
  void resetVOSKA();

  const std::string& voskau() const { return voskaU_; }
  const std::string& voskad() const { return voskaD_; }
  // The shared device identifier derived from voskad() (clients::did).
  std::string dvoska() const;
  static std::string version() { return kVersion; }
  platform::Date lastAccessedVOSKADate() const { return lastVOSKADate_; }
  platform::Date lastUpdatedVOSKADate() const { return updatedVOSKADate_; }
  std::optional<platform::Date> lastUpdatedAppDate();
  std::optional<platform::Value> appData();
  const platform::Value& appGroupInfo() const { return appsGroup_; }
  bool setAppDataError(const platform::Value& data, platform::Error* error = nullptr);
  bool removeAppData() { return removeSpecificAppData(appID_); }
  bool removeSpecificAppData(const std::string& appId);
  std::optional<platform::Value> getVOSKAAsDictionary() const;
  std::string getVOSKAAsJSONString() const;

  const std::string& appID() const { return appID_; }
  static std::string createURLScheme(const std::string& appId);

  // The stored archive: from the pasteboard in development mode, else from the keychain item.
  std::optional<platform::Bytes> getVOSKA() const;
  // The pasteboard steps of development mode. Writing is reported as it went: false when the pasteboard's
  // file could not be written, so that no caller takes a lost record for a stored one.
  static bool writeVOSKAToPasteBoard(const platform::Bytes& archive);
  static std::optional<platform::Bytes> getVOSKAFromPasteboard();
  static void resetVOSKAInPasteBoard();

 private:
  void initPrivate();
  bool writeRecord(const platform::Value& record);
  bool createVOSKA();
  void checkAndCleanAppDataFromVOSKA();
  platform::Value getAppsGroupInfo() const;
  void updateLastAccessedVOSKAData();
  void updateLastUpdatedVOSKAData();
  std::optional<platform::Date> retrieveAppDateFromAppData(const std::string& appId) const;
  static bool canOpenScheme(const std::string& scheme);

  bool devMode_ = false;
  std::shared_ptr<VOSKAKeychain> keychain_;  // none in development mode
  std::string appID_;
  platform::Date lastVOSKADate_;
  platform::Date updatedVOSKADate_;
  std::optional<platform::Date> updatedAppDate_;
  platform::Value appsGroup_;
  std::string voskaU_, voskaD_;
  // The record last unarchived and the archive it came from: every accessor reads the stored archive
  // afresh (other applications write it), and an archive that has not changed is not unarchived again.
  mutable std::optional<platform::Bytes> parsedArchive_;
  mutable platform::Value parsedRecord_;
};
