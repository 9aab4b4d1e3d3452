/*
 * Loads the RSA public key of a PEM certificate and checks raw signatures with it. fromPemFile
 * passes the file's text to fromPem, which keeps the key and drops the rest of the certificate.
 * Neither the validity dates nor the issuer are looked at.
 */
#include "platform/security/RsaCertificate.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace security {

struct RsaCertificate::Impl {
  EVP_PKEY* key = nullptr;
  ~Impl() { EVP_PKEY_free(key); }
};

RsaCertificate::RsaCertificate(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RsaCertificate::~RsaCertificate() = default;

std::shared_ptr<RsaCertificate> RsaCertificate::fromPemFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return nullptr;
  std::stringstream text;
  text << in.rdbuf();
  return fromPem(text.str());
}

std::shared_ptr<RsaCertificate> RsaCertificate::fromPem(std::string_view pem) {
  // The BIO reads the caller's memory without copying it, so it is freed before this method
  // returns.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return nullptr;
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!cert) {
    ERR_clear_error();
    return nullptr;
  }
  // X509_get_pubkey returns a reference of its own, so the key outlives the certificate freed
  // next.
  EVP_PKEY* key = X509_get_pubkey(cert);
  X509_free(cert);
  if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
    EVP_PKEY_free(key);
    ERR_clear_error();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->key = key;
  return std::make_shared<RsaCertificate>(std::move(impl));
}

bool RsaCertificate::verifyRawPkcs1(std::string_view signedBytes, const platform::Bytes& signature) const {
  // An RSA signature is as long as the modulus: 256 bytes for a 2048-bit key.
  if (signature.size() != static_cast<size_t>(EVP_PKEY_get_size(impl_->key))) return false;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(impl_->key, nullptr);
  if (!ctx) return false;
  platform::Bytes recovered(signature.size(), 0);
  size_t length = recovered.size();
  bool ok = EVP_PKEY_verify_recover_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
            EVP_PKEY_verify_recover(ctx, recovered.data(), &length, signature.data(), signature.size()) == 1;
  EVP_PKEY_CTX_free(ctx);
  if (!ok) {
    ERR_clear_error();
    return false;
  }
  // The lengths must agree first: it rules out a prefix and keeps std::equal within the recovered
  // bytes.
  return length == signedBytes.size() &&
         std::equal(signedBytes.begin(), signedBytes.end(), recovered.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace security
