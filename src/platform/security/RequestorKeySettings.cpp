/*
 * Resolves the three key file paths and reads the passphrase. Each getter goes through pick, which
 * tries the environment, then the value stored by the setter, then a file in the build's key
 * directory. Nothing is cached, so a change shows at the next call.
 */
#include "platform/security/RequestorKeySettings.h"

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace security {

namespace {

std::mutex gMutex;
std::optional<std::string> gKeystore, gPassphrase, gCertificate;

// The stored value comes by reference so that it is first read under the lock; a copy made by the
// caller would be read outside it.
std::string pick(const char* env, const std::optional<std::string>& set, const char* file) {
  // A variable set to an empty string counts as unset.
  if (const char* v = std::getenv(env); v && *v) return v;
  std::lock_guard<std::mutex> lock(gMutex);
  if (set) return *set;
  return std::string(ZELVOR_SIGNIN_KEY_DIR) + "/" + file;
}

}  // namespace

std::string RequestorKeySettings::keystorePath() {
  return pick("ZELVOR_SIGNIN_KEYSTORE", gKeystore, "requestor.p12");
}
std::string RequestorKeySettings::passphraseFile() {
  return pick("ZELVOR_SIGNIN_PASSPHRASE_FILE", gPassphrase, "requestor.pass");
}
std::string RequestorKeySettings::certificatePath() {
  return pick("ZELVOR_SIGNIN_CERTIFICATE", gCertificate, "requestor-cert.pem");
}

void RequestorKeySettings::setKeystorePath(std::optional<std::string> path) {
  std::lock_guard<std::mutex> lock(gMutex);
  gKeystore = std::move(path);
}
void RequestorKeySettings::setPassphraseFile(std::optional<std::string> path) {
  std::lock_guard<std::mutex> lock(gMutex);
  gPassphrase = std::move(path);
}
void RequestorKeySettings::setCertificatePath(std::optional<std::string> path) {
  std::lock_guard<std::mutex> lock(gMutex);
  gCertificate = std::move(path);
}

std::optional<std::string> RequestorKeySettings::readPassphrase() {
  std::ifstream in(passphraseFile());
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  // getline drops only the newline, so a file with CRLF endings would leave a carriage return in
  // the passphrase.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace security
