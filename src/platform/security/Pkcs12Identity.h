#pragma once
// An identity (certificate and RSA private key) imported from a PKCS#12 keystore, and the raw RSA
// signature the sign-in requestor needs: PKCS#1 v1.5 padding (block type 1) applied to the given bytes as
// they are, with no digest and no DigestInfo. Such a signature can only cover up to the key's size less 11
// bytes, and whoever checks it recovers the signed bytes and compares them whole (RsaCertificate).

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <string_view>

namespace security {

class Pkcs12Identity {
 public:
  enum class ImportStatus { Ok, CannotRead, BadKeystore, NoPrivateKey };

  // The passphrase is used for the import only; it is neither kept nor ever put in a message.
  static std::shared_ptr<Pkcs12Identity> importFile(const std::string& path, const std::string& passphrase,
                                                    ImportStatus* status = nullptr);
  static std::shared_ptr<Pkcs12Identity> importData(const platform::Bytes& data, const std::string& passphrase,
                                                    ImportStatus* status = nullptr);
  ~Pkcs12Identity();

  // The key's block size in bytes (256 for a 2048-bit key).
  size_t blockSize() const;
  // nullopt when the bytes do not fit the key's block with its padding, or the key refuses.
  std::optional<platform::Bytes> signRawPkcs1(std::string_view bytes) const;

  struct Impl;
  explicit Pkcs12Identity(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace security
