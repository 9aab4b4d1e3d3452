#pragma once
// Where the key of the sign-in requestor is: deployment settings, never part of the source. Each path is
// taken from its environment variable when set (ZELVOR_SIGNIN_KEYSTORE, ZELVOR_SIGNIN_PASSPHRASE_FILE,
// ZELVOR_SIGNIN_CERTIFICATE), else from a value set by the program or a test, else from the test key the
// build makes in its own tree. The passphrase is read from its file and is never logged or put in an error.

#include <optional>
#include <string>

namespace security {

class RequestorKeySettings {
 public:
  static std::string keystorePath();
  static std::string passphraseFile();
  static std::string certificatePath();
  // Overrides (nullopt restores the default); the environment still wins.
  static void setKeystorePath(std::optional<std::string> path);
  static void setPassphraseFile(std::optional<std::string> path);
  static void setCertificatePath(std::optional<std::string> path);
  // The passphrase: the first line of its file; nullopt when the file cannot be read.
  static std::optional<std::string> readPassphrase();
};

}  // namespace security
