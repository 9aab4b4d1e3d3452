// The settings store's sign-in values: single sign-on access by system version, the unsupported-provider
// flag, when the sign-in flow is offered, and the connection type.
#include "config/AppSettings.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Screen.h"
#include "testing/ZelvorTest.h"

#include <climits>

namespace {

// The device profile is shared by the whole process, so the fixture pairs a helper that changes it
// with a teardown that puts it back.
class AppSettingsFlagsTest : public ZelvorTest {
 protected:
  // The plain phone profile is restored even for tests that never changed it, so a version set
  // here cannot leak into a later test.
  void TearDown() override {
    ui::Device::useProfile(ui::DeviceProfile::phone(), ui::InterfaceOrientation::Portrait);
    ZelvorTest::TearDown();
  }
  // Starts from the phone profile and changes just the version, so a difference between two rows
  // of a table comes from the version or the stored values and not from another device trait.
  void useSystemVersion(const std::string& version) {
    auto profile = ui::DeviceProfile::phone();
    profile.systemVersion = version;
    ui::Device::useProfile(profile, ui::InterfaceOrientation::Portrait);
  }
};

// With 10.3, status 0 is undetermined, 1 and 2 are determined but refused, and 3 is granted. The
// unsupported flag reads true when access is granted and the stored flag is set, so {"10.3", 2,
// true} still gives false. With 9.3 the permission counts as determined and refused even though 3
// is stored.
TEST_F(AppSettingsFlagsTest, SingleSignOnAccessBySystemVersionAndStoredStatus) {
  struct Case {
    std::string version;
    long status;
    bool storedUnsupported;
    bool determined, granted, unsupported;
  } cases[] = {
      {"9.3", 3, true, true, false, false},   // no single sign-on below 10, whatever is stored
      {"10.3", 0, true, false, false, false},
      {"10.3", 1, false, true, false, false},
      {"10.3", 2, true, true, false, false},
      {"10.3", 3, false, true, true, false},
      {"10.3", 3, true, true, true, true},
      {"12", 3, true, true, true, true},
  };
  // The rows share one store, so both values are written in each round and nothing is left over
  // from the row before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version + " status " + std::to_string(c.status));
    useSystemVersion(c.version);
    AppSettings::setVideoSubscriberAccessStatus(c.status);
    AppSettings::setTvProviderUnsupported(c.storedUnsupported);
    EXPECT_EQ(AppSettings::isVideoSubscriberPermissionDetermined(), c.determined);
    EXPECT_EQ(AppSettings::isVideoSubscriberPermissionGranted(), c.granted);
    EXPECT_EQ(AppSettings::isTvProviderUnsupported(), c.unsupported);
  }
}

TEST_F(AppSettingsFlagsTest, SignInFlowIsOfferedAfterTheConfiguredDays) {
  // With no date stored the day count is the largest long, which passes the "at least the
  // configured days" comparison without a special case.
  EXPECT_EQ(AppSettings::amountOfDaysFromLastAuthenticationFlowPresentation(), LONG_MAX);
  EXPECT_TRUE(AppSettings::shouldPresentAuthenticationFlow()) << "never offered";
  long days = ServiceCallManager::instance()->AUTH_FLOW_EXPIRATION_DAYS();
  auto shownDaysAgo = [](double d) {
    // The extra 60 seconds keep the elapsed time past the day boundary. For d = 2 the date lies
    // 172860 seconds back, which is 2 whole days and one minute.
    platform::UserDefaults::standardUserDefaults()->setDateForKey(platform::Date::now().addingSeconds(-d * 86400 - 60),
                                                                  "AuthenticationFlowHasBeenPresented");
  };
  shownDaysAgo(days + 1);
  EXPECT_TRUE(AppSettings::shouldPresentAuthenticationFlow());
  shownDaysAgo(days);
  EXPECT_EQ(AppSettings::amountOfDaysFromLastAuthenticationFlowPresentation(), days);
  EXPECT_TRUE(AppSettings::shouldPresentAuthenticationFlow()) << "at least the configured days";
  // The stored date is still old enough, so the sign-in alone turns the answer to false.
  ServiceCallManager::instance()->setIsUserAuthenticated(true);
  EXPECT_FALSE(AppSettings::shouldPresentAuthenticationFlow()) << "signed in";
  // An unsupported provider is offered the flow even while signed in.
  AppSettings::setVideoSubscriberAccessStatus(3);
  // Status 3 has to be stored as well: the table above shows the flag reading false with status 0
  // or 2.
  AppSettings::setTvProviderUnsupported(true);
  EXPECT_TRUE(AppSettings::shouldPresentAuthenticationFlow());
}

// The status is set by hand on the shared manager, so the result does not depend on the network of
// the machine running the test.
TEST_F(AppSettingsFlagsTest, ConnectionTypeFollowsReachability) {
  auto r = net::Reachability::sharedManager();
  struct Case {
    net::NetworkReachabilityStatus status;
    const char* type;
  } cases[] = {{net::NetworkReachabilityStatus::Unknown, "none"},
               {net::NetworkReachabilityStatus::NotReachable, "none"},
               {net::NetworkReachabilityStatus::ReachableViaWiFi, "wifi"},
               {net::NetworkReachabilityStatus::ReachableViaWWAN, "3g"}};
  for (const auto& c : cases) {
    r->setNetworkReachabilityStatus(c.status);
    EXPECT_EQ(AppSettings::connectionType(), c.type);
  }
}

TEST_F(AppSettingsFlagsTest, StoredValuesAndTheirDefaults) {
  EXPECT_FALSE(AppSettings::getClosedCaptionEnabled());
  EXPECT_FALSE(AppSettings::getTimeStampForVideo());
  // A show without a record reads as 0 points, so callers cannot tell it from a show stored with
  // 0.
  EXPECT_EQ(AppSettings::getShowPoints("sh1"), 0);
  AppSettings::setShowWithPoints("sh1", 42);
  // A second show with a negative number checks that shows do not overwrite each other and that
  // the sign survives the conversion to text.
  AppSettings::setShowWithPoints("sh2", -3);
  EXPECT_EQ(AppSettings::getShowPoints("sh1"), 42);
  EXPECT_EQ(AppSettings::getShowPoints("sh2"), -3);
  EXPECT_EQ(AppSettings::getShowDataDictonary()["sh1"], "42") << "points are kept as decimal text";
  AppSettings::setTimeStampForVideo(platform::Date{1000});
  EXPECT_EQ(AppSettings::getTimeStampForVideo(), platform::Date{1000});
  // After a reset the time stamp is absent, not a date of zero seconds.
  AppSettings::resetTimeStampForVideo();
  EXPECT_FALSE(AppSettings::getTimeStampForVideo());
  // A stored value of the wrong kind reads as the default.
  platform::UserDefaults::standardUserDefaults()->setObjectForKey(platform::Value("x"), "ShowDataDictonary");
  // The string took the place of the whole dictionary, so the 42 stored for sh1 is gone and the
  // lookup falls back to 0.
  EXPECT_EQ(AppSettings::getShowPoints("sh1"), 0);
}

}  // namespace
