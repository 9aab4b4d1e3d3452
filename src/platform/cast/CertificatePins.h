#pragma once
// The certificate each receiver showed the first time we connected to it. Receivers present self-signed
// certificates, so no authority vouches for them; what protects a later connection is that the receiver
// must show the same certificate again. Kept in the data directory ("CastReceiverPins.json", mode 0600),
// one SHA-256 fingerprint per receiver id. Thread-safe: connections check pins on their own threads.

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace cast {

class CertificatePins {
 public:
  enum class Verdict { Pinned, Matches, Changed };
  static constexpr const char* kFileName = "CastReceiverPins.json";

  // The store of the data directory.
  static std::shared_ptr<CertificatePins> shared();
  explicit CertificatePins(std::string path);

  // Pins the fingerprint when the receiver is new; otherwise says whether it matches the pinned one.
  Verdict check(const std::string& receiverId, const std::string& fingerprint);
  // Forgets a receiver's pin (the user chose to trust its new certificate).
  void forget(const std::string& receiverId);

 private:
  void load();
  bool save();
  std::string path_;
  std::mutex mutex_;
  std::map<std::string, std::string> pins_;
};

}  // namespace cast
