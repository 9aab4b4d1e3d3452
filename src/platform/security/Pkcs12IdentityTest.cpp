/*
 * Exercises the import of the signing key, its raw signatures against the matching certificate,
 * and the choice of key files. The first test needs a keystore, passphrase file and certificate
 * that belong together at the configured paths. The settings are process-wide, so the last test
 * undoes each override it makes.
 */
#include "platform/security/Pkcs12Identity.h"
#include "platform/security/RequestorKeySettings.h"
#include "platform/security/RsaCertificate.h"

#include <gtest/gtest.h>

#include <fstream>

using security::Pkcs12Identity;
using security::RequestorKeySettings;
using security::RsaCertificate;

namespace {

// Null when the passphrase file cannot be opened or the import fails; callers assert on it before
// use.
std::shared_ptr<Pkcs12Identity> buildKey() {
  auto passphrase = RequestorKeySettings::readPassphrase();
  if (!passphrase) return nullptr;
  return Pkcs12Identity::importFile(RequestorKeySettings::keystorePath(), *passphrase);
}

}  // namespace

TEST(Pkcs12Identity, RawSignatureOfTheBuildKeyIsCheckedByItsCertificate) {
  auto key = buildKey();
  ASSERT_TRUE(key);
  auto cert = RsaCertificate::fromPemFile(RequestorKeySettings::certificatePath());
  ASSERT_TRUE(cert);
  EXPECT_EQ(key->blockSize(), 256u);

  auto signature = key->signRawPkcs1("ZELVOR");
  ASSERT_TRUE(signature);
  EXPECT_EQ(signature->size(), 256u);
  EXPECT_TRUE(cert->verifyRawPkcs1("ZELVOR", *signature));
  // The whole signed text is compared: neither another text nor a prefix of it passes.
  EXPECT_FALSE(cert->verifyRawPkcs1("ZELVOX", *signature));
  // A prefix fails on length: six bytes are recovered and five are expected.
  EXPECT_FALSE(cert->verifyRawPkcs1("ZELVO", *signature));
  auto tampered = *signature;
  // One flipped bit is enough: the recovered block no longer has valid padding around the same
  // text.
  tampered[100] ^= 0x01;
  EXPECT_FALSE(cert->verifyRawPkcs1("ZELVOR", tampered));
  // A signature of 255 bytes is refused by the size check, before any RSA work.
  EXPECT_FALSE(cert->verifyRawPkcs1("ZELVOR", platform::Bytes(signature->begin(), signature->end() - 1)));

  // PKCS#1 v1.5 signing is deterministic, and the text must leave room for the padding.
  EXPECT_EQ(key->signRawPkcs1("ZELVOR"), signature);
  // 245 bytes is the longest text a 256-byte block takes; the next line goes one byte over.
  EXPECT_TRUE(key->signRawPkcs1(std::string(256 - 11, 'a')));
  EXPECT_FALSE(key->signRawPkcs1(std::string(256 - 10, 'a')));
}

TEST(Pkcs12Identity, ImportFailuresAreTold) {
  Pkcs12Identity::ImportStatus status{};
  // The file opens and only decryption fails, so the status is BadKeystore and not CannotRead.
  EXPECT_FALSE(Pkcs12Identity::importFile(RequestorKeySettings::keystorePath(), "not the passphrase", &status));
  EXPECT_EQ(status, Pkcs12Identity::ImportStatus::BadKeystore);
  EXPECT_FALSE(Pkcs12Identity::importFile("/nonexistent/requestor.p12", "x", &status));
  EXPECT_EQ(status, Pkcs12Identity::ImportStatus::CannotRead);
  EXPECT_FALSE(Pkcs12Identity::importData(platform::Bytes{'n', 'o', 't'}, "x", &status));
  EXPECT_EQ(status, Pkcs12Identity::ImportStatus::BadKeystore);
  // The PEM framing is in order but the content is no certificate, so the parse fails.
  EXPECT_FALSE(RsaCertificate::fromPem("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"));
}

TEST(RequestorKeySettings, ProgramSettingsAndTheEnvironmentChooseTheFiles) {
  std::string built = RequestorKeySettings::keystorePath();
  RequestorKeySettings::setKeystorePath("/deploy/key.p12");
  EXPECT_EQ(RequestorKeySettings::keystorePath(), "/deploy/key.p12");
  // Set while the program's value is still in place, to show that the environment wins over it.
  setenv("ZELVOR_SIGNIN_KEYSTORE", "/env/key.p12", 1);
  EXPECT_EQ(RequestorKeySettings::keystorePath(), "/env/key.p12");
  unsetenv("ZELVOR_SIGNIN_KEYSTORE");
  RequestorKeySettings::setKeystorePath(std::nullopt);
  EXPECT_EQ(RequestorKeySettings::keystorePath(), built);

  // A path that cannot be opened gives nullopt, which differs from an empty passphrase.
  RequestorKeySettings::setPassphraseFile("/nonexistent/pass");
  EXPECT_FALSE(RequestorKeySettings::readPassphrase());
  RequestorKeySettings::setPassphraseFile(std::nullopt);
  auto passphrase = RequestorKeySettings::readPassphrase();
  ASSERT_TRUE(passphrase);
  EXPECT_EQ(passphrase->find('\n'), std::string::npos);
}
