#pragma once
// An X.509 certificate with an RSA public key (PEM), and the check of a raw PKCS#1 v1.5 signature made by
// Pkcs12Identity::signRawPkcs1: the signed bytes are recovered with the public key and compared whole.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <string_view>

namespace security {

class RsaCertificate {
 public:
  static std::shared_ptr<RsaCertificate> fromPemFile(const std::string& path);
  static std::shared_ptr<RsaCertificate> fromPem(std::string_view pem);
  ~RsaCertificate();

  bool verifyRawPkcs1(std::string_view signedBytes, const platform::Bytes& signature) const;

  struct Impl;
  explicit RsaCertificate(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace security
