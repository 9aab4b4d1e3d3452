/*
 * Turns a PKCS#12 keystore into an RSA private key held in memory and signs short byte strings
 * with it. importFile reads the whole file and hands the bytes to importData, which parses them,
 * keeps the key alone and tells the outcome through an optional status. The key then stays in
 * Impl, and signRawPkcs1 opens a new OpenSSL context on it for each call.
 */
#include "platform/security/Pkcs12Identity.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>

namespace security {

struct Pkcs12Identity::Impl {
  EVP_PKEY* key = nullptr;
  // Impl owns one reference to the key; EVP_PKEY_free accepts null.
  ~Impl() { EVP_PKEY_free(key); }
};

Pkcs12Identity::Pkcs12Identity(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it.
Pkcs12Identity::~Pkcs12Identity() = default;

std::shared_ptr<Pkcs12Identity> Pkcs12Identity::importFile(const std::string& path, const std::string& passphrase,
                                                           ImportStatus* status) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (status) *status = ImportStatus::CannotRead;
    return nullptr;
  }
  platform::Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return importData(data, passphrase, status);
}

std::shared_ptr<Pkcs12Identity> Pkcs12Identity::importData(const platform::Bytes& data, const std::string& passphrase,
                                                           ImportStatus* status) {
  auto fail = [status](ImportStatus s) {
    if (status) *status = s;
    // The error queue may name what failed to decrypt; it is dropped rather than left for someone to print.
    ERR_clear_error();
    return std::shared_ptr<Pkcs12Identity>();
  };
  // d2i_PKCS12 advances the pointer it is given, so it gets one of its own.
  const unsigned char* p = data.data();
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(data.size()));
  if (!p12) return fail(ImportStatus::BadKeystore);
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* chain = nullptr;
  int ok = PKCS12_parse(p12, passphrase.c_str(), &key, &cert, &chain);
  PKCS12_free(p12);
  // Both frees accept null, so they run before the result is checked and cover a failed parse too.
  X509_free(cert);
  sk_X509_pop_free(chain, X509_free);
  // A wrong passphrase ends here as well, with the same status as damaged data.
  if (!ok) return fail(ImportStatus::BadKeystore);
  // A keystore can parse well and hold only certificates; a key that is not RSA gets the same
  // status.
  if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
    EVP_PKEY_free(key);
    return fail(ImportStatus::NoPrivateKey);
  }
  auto impl = std::make_unique<Impl>();
  impl->key = key;
  if (status) *status = ImportStatus::Ok;
  return std::make_shared<Pkcs12Identity>(std::move(impl));
}

size_t Pkcs12Identity::blockSize() const { return static_cast<size_t>(EVP_PKEY_get_size(impl_->key)); }

std::optional<platform::Bytes> Pkcs12Identity::signRawPkcs1(std::string_view bytes) const {
  // With a 256-byte block, 245 bytes fit (245 + 11 = 256) and 246 do not.
  if (bytes.size() + 11 > blockSize()) return std::nullopt;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(impl_->key, nullptr);
  if (!ctx) return std::nullopt;
  platform::Bytes out(blockSize(), 0);
  size_t length = out.size();
  // No signature digest is set: the RSA operation pads and signs the bytes themselves.
  bool ok = EVP_PKEY_sign_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
            EVP_PKEY_sign(ctx, out.data(), &length, reinterpret_cast<const unsigned char*>(bytes.data()),
                          bytes.size()) == 1;
  EVP_PKEY_CTX_free(ctx);
  if (!ok) {
    ERR_clear_error();
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

}  // namespace security
