// Certificate and host verification cannot be turned off: a loopback HTTPS server whose certificate is
// self-signed is refused.

#include "platform/net/HttpSessionManager.h"
#include "platform/net/LoopbackServer.h"
#include "platform/net/UrlErrors.h"
#include "platform/foundation/Singletons.h"
#include "testing/ZelvorTest.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>

namespace {

// Writes a self-signed certificate for 127.0.0.1 and its key as PEM files.
void makeSelfSigned(const std::string& certPath, const std::string& keyPath) {
  // ASSERT_NE leaves only this helper, not the test that called it; the test then goes on to its
  // own is_valid() check on the server.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  ASSERT_NE(key, nullptr);
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour ago until a day from now (3600 * 24 = 86400 seconds), so a refusal cannot
  // be put down to the dates.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600 * 24);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer equal to subject, signed with the certificate's own key, is what makes it self-signed.
  // The signature covers the fields set above, so signing has to come last.
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  FILE* f = std::fopen(certPath.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);
  f = std::fopen(keyPath.c_str(), "w");
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(cert);
  EVP_PKEY_free(key);
}

class TlsVerificationTest : public ZelvorTest {};

TEST_F(TlsVerificationTest, SelfSignedServerIsRefused) {
  std::string cert = dataDir() + "/cert.pem", key = dataDir() + "/key.pem";
  makeSelfSigned(cert, key);
  auto* ssl = new httplib::SSLServer(cert.c_str(), key.c_str());
  ASSERT_TRUE(ssl->is_valid());
  // Declared outside the block so that the LoopbackServer, which gets the raw pointer, is
  // destroyed before the server it was given.
  std::unique_ptr<httplib::Server> owner(ssl);
  {
    net::testing::LoopbackServer server(ssl);
    server.start();
    auto session = net::HttpSessionManager::manager();
    std::optional<platform::Error> error;
    bool succeeded = false;
    session->GET(server.url("/echo", "https"), nullptr,
                 [&](const std::shared_ptr<net::SessionDataTask>&, const net::ResponseObject&) { succeeded = true; },
                 [&](const std::shared_ptr<net::SessionDataTask>&, const platform::Error& e) { error = e; });
    // The callbacks write to the locals above by reference, so the test waits here until one of
    // them has run.
    ASSERT_TRUE(runUntil([&] { return succeeded || error; }));
    EXPECT_FALSE(succeeded);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, net::kUrlErrorServerCertificateUntrusted) << error->localizedDescription();
    // The handshake fails before any HTTP is sent, so the server must not have recorded a request.
    EXPECT_TRUE(server.requests().empty());
    platform::Singletons::resetForTesting();
    server.stop();
  }
}

}  // namespace
