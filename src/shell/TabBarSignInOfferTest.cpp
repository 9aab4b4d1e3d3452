// The sign-in offer the tab bar makes by itself as it appears: only the third brand makes it, only to a
// signed-out viewer who was not offered the flow within the configured days and has no link waiting; it is the
// settings provider picker, and making it counts as an offer. It waits for the splash and never covers a
// screen already presented over the tab bar.

#include "config/AppSettings.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/DeepLinkManager.h"
#include "shell/TabBarFixture.h"
#include "signin/SettingsMVPDPickerViewController.h"

#include <cmath>

namespace {

class TabBarSignInOfferTest : public TabBarFixture {
 protected:
  void offeredDaysAgo(std::optional<double> days) {
    auto defaults = platform::UserDefaults::standardUserDefaults();
    if (days) defaults->setDateForKey(platform::Date::now().addingSeconds(-*days * 86400 - 60), kOfferKey);
    else defaults->removeObjectForKey(kOfferKey);
  }
  bool offering() {
    return std::dynamic_pointer_cast<SettingsMVPDPickerViewController>(controller_->presentedViewController()) !=
           nullptr;
  }
  static constexpr const char* kOfferKey = "AuthenticationFlowHasBeenPresented";
};

TEST_F(TabBarSignInOfferTest, OnlyTheThirdBrandOffersASignedOutViewerWhoseLastOfferIsOldWithNoLinkWaiting) {
  struct Case {
    long brand;
    bool signedIn;
    std::optional<double> offeredDaysAgo;  // none: never offered
    bool linkWaiting;
    bool offers;
  } cases[] = {
      {2, false, std::nullopt, false, true},
      {2, false, 1000, false, true},
      {2, false, 0.5, false, false},  // offered within the configured days
      {2, true, std::nullopt, false, false},
      {2, false, std::nullopt, true, false},
      {0, false, std::nullopt, false, false},
      {1, false, std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "brand " << c.brand << (c.signedIn ? " signed in" : " signed out")
                                    << (c.linkWaiting ? ", a link waiting" : ""));
    use(c.brand, false);
    menu({"featured", "allshows", "settings"});
    ServiceCallManager::instance()->setIsUserAuthenticated(c.signedIn);
    offeredDaysAgo(c.offeredDaysAgo);
    if (c.linkWaiting) DeepLinkManager::sharedManager()->setDeepLinkColdBootHandleIt("//show/sh42", true, false);
    auto before = AppSettings::authenticationFlowPresentationDate();
    show();
    advance(0.5);
    EXPECT_EQ(offering(), c.offers);
    if (c.offers) {
      // Counted as offered now: the picker's close and the tab bar's next appearance do not offer it again.
      auto at = AppSettings::authenticationFlowPresentationDate();
      ASSERT_TRUE(at);
      EXPECT_LT(std::abs(at->timeIntervalSinceNow()), 5);
      controller_->dismissViewControllerAnimatedCompletion(false, nullptr);
      advance(0.5);
      controller_->presentAuthenticationFlowIfNeeded();
      EXPECT_FALSE(offering());
    } else {
      EXPECT_EQ(AppSettings::authenticationFlowPresentationDate().has_value(), before.has_value());
    }
  }
}

TEST_F(TabBarSignInOfferTest, TheOfferNeverCoversAnotherScreenAndIsNotCountedThen) {
  use(2, true);
  menu({"featured", "allshows", "settings"});
  offeredDaysAgo(std::nullopt);
  show();
  advance(0.5);
  ASSERT_TRUE(offering());
  controller_->dismissViewControllerAnimatedCompletion(false, nullptr);
  advance(0.5);
  offeredDaysAgo(std::nullopt);
  auto other = std::make_shared<ui::ViewController>();
  controller_->presentViewControllerAnimatedCompletion(other, false, nullptr);
  advance(0.5);
  controller_->presentAuthenticationFlowIfNeeded();
  EXPECT_EQ(controller_->presentedViewController(), other);
  EXPECT_FALSE(AppSettings::authenticationFlowPresentationDate());
  // Once that screen has gone, the next appearance makes the offer.
  controller_->dismissViewControllerAnimatedCompletion(false, nullptr);
  advance(0.5);
  controller_->presentAuthenticationFlowIfNeeded();
  EXPECT_TRUE(offering());
}

}  // namespace
