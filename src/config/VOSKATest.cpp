// The shared device record in the shared keychain group: creation, ids that survive a restart, the
// application's own data with its size limit, and the cleaning of uninstalled siblings.
#include "config/VOSKA.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Application.h"
#include "testing/ZelvorTest.h"

namespace {

using platform::Value;

class VOSKATest : public ZelvorTest {
 protected:
  void SetUp() override {
    ZelvorTest::SetUp();
    installOwnScheme();
  }
  static void installOwnScheme(std::set<std::string> others = {}) {
    others.insert(VOSKA::createURLScheme("com_zelvor_channel"));
    ui::Application::sharedApplication()->setInstalledURLSchemes(others);
  }
};

TEST_F(VOSKATest, UrlSchemesOfApplicationIds) {
  EXPECT_EQ(VOSKA::createURLScheme("com_brand_app"), "voskabrandapp");
  EXPECT_EQ(VOSKA::createURLScheme("com_zelvor_channel"), "voskazelvorchannel");
  EXPECT_EQ(VOSKA::createURLScheme("org_com_X_Y"), "voskaxy");
}

TEST_F(VOSKATest, RecordIsCreatedOnceAndItsIdsSurviveARestart) {
  auto v = VOSKA::sharedInstance();
  EXPECT_EQ(v->appID(), "com_zelvor_channel");
  EXPECT_EQ(v->voskau().size(), 36u);
  EXPECT_NE(v->voskau(), v->voskad());
  EXPECT_EQ(v->voskau(), [&] {
    std::string s = v->voskau();
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }());
  auto record = v->getVOSKAAsDictionary();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ((*record)["apps"]["com_zelvor_channel"]["url_scheme"], "voskazelvorchannel");
  std::string u = v->voskau(), d = v->voskad();

  platform::Singletons::resetForTesting();
  installOwnScheme();
  auto again = VOSKA::sharedInstance();
  EXPECT_EQ(again->voskau(), u);
  EXPECT_EQ(again->voskad(), d);
  EXPECT_EQ(again->appGroupInfo().size(), 1u);
  EXPECT_EQ(VOSKA::version(), "1.1.0");
}

TEST_F(VOSKATest, OwnDataIsKeptWithinItsLimit) {
  auto v = VOSKA::sharedInstance();
  EXPECT_FALSE(v->appData().has_value());
  ASSERT_TRUE(v->setAppDataError(Value{{"k", "v"}}));
  EXPECT_EQ(v->appData(), (Value{{"k", "v"}}));
  platform::Error error;
  EXPECT_FALSE(v->setAppDataError(Value{{"big", std::string(6000, 'x')}}, &error));
  EXPECT_EQ(error.domain, VOSKA::kErrorDomain);
  EXPECT_EQ(v->appData(), (Value{{"k", "v"}})) << "a refused write changes nothing";
  EXPECT_TRUE(v->removeAppData());
  EXPECT_FALSE(v->appData().has_value());
}

TEST_F(VOSKATest, SiblingsWhoseSchemeNoLongerOpensAreDropped) {
  installOwnScheme({"voskasibling"});
  auto v = VOSKA::sharedInstance();
  auto record = *v->getVOSKAAsDictionary();
  record["apps"]["com_sibling"] = Value{{"last_accessed", 1.0}, {"url_scheme", "voskasibling"}};
  record["apps"]["com_gone"] = Value{{"last_accessed", 2.0}, {"url_scheme", "voskagone"}};
  VOSKAKeychain::initWithServiceWithGroup("ZELVOR_VOSKA", "com.zelvor.voska")
      ->insert("VOSKA", *platform::KeyedArchiver::archivedDataWithRootValue(record));

  platform::Singletons::resetForTesting();
  installOwnScheme({"voskasibling"});
  auto again = VOSKA::sharedInstance();
  auto apps = (*again->getVOSKAAsDictionary())["apps"];
  EXPECT_TRUE(apps.contains("com_sibling"));
  EXPECT_FALSE(apps.contains("com_gone"));
  EXPECT_EQ(again->appGroupInfo().size(), 2u);
}

TEST_F(VOSKATest, AnApplicationWithoutItsOwnSchemeCannotCreateTheRecord) {
  ui::Application::sharedApplication()->setInstalledURLSchemes({});
  EXPECT_THROW(VOSKA::sharedInstance(), std::logic_error);
}

}  // namespace
