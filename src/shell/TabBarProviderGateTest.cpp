// The provider button: signed in, the provider's web page opens outside only through the application
// delegate's parental gate; with no page known nothing happens; signed out, the sign-in flow shows the settings
// provider picker and no gate comes.

#include "config/AppSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ViewLookup.h"
#include "playback/VideoManager.h"
#include "settings/ParentExitViewController.h"
#include "shell/AppDelegate.h"
#include "shell/TabBarFixture.h"
#include "signin/SettingsMVPDPickerViewController.h"

#include <algorithm>

namespace {

class TabBarProviderGateTest : public TabBarFixture {
 protected:
  void TearDown() override {
    ui::Application::sharedApplication()->setDelegate(nullptr);
    delegate_.reset();
    TabBarFixture::TearDown();
  }
  void showTabs(bool signedIn, const std::optional<std::string>& link) {
    use(0, false);  // a fresh application: the delegate goes on it after
    delegate_ = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication()->setDelegate(delegate_);
    menu({"featured", "allshows", "games"});
    AppSettings::setAuthenticated(signedIn);
    show();
    advance(1);
    if (link)
      platform::NotificationCenter::defaultCenter()->post(
          kDistributorSet, nullptr, platform::Value{{"name", "Provider"}, {"link", {{"$", *link}}}});
  }
  std::shared_ptr<ui::ViewController> tapProvider() {
    ui::EventInjector(window_).tapView(controller_->mainView()->distributorButton());
    advance(1);
    window_->layoutIfNeeded();
    return controller_->presentedViewController();
  }
  void passGate(ParentExitViewController& gate) {
    auto picker = gate.birthdayPicker();
    picker->selectRowInComponentAnimated(picker->selectedRowInComponent(ui::DatePicker::Year) - 20,
                                         ui::DatePicker::Year, true);
    ui::EventInjector(window_).tapView(gate.submitButton());
    advance(1);
  }
  size_t opened(const std::string& url) {
    const auto& all = ui::Application::sharedApplication()->openedURLs();
    return size_t(std::count(all.begin(), all.end(), url));
  }
  bool showing(const std::string& text) { return !ui::ViewLookup::visibleViewsShowingText(*window_, text).empty(); }

  std::shared_ptr<AppDelegate> delegate_;
};

TEST_F(TabBarProviderGateTest, SignedInTheProviderPageOpensOutsideOnlyAsAWebPageAfterAPass) {
  struct Case {
    const char* link;
    bool opens;
  } cases[] = {{"https://provider.example/account", true}, {"javascript:alert(1)", false},
               {"file:///etc/passwd", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    showTabs(true, std::string(c.link));
    auto gate = std::dynamic_pointer_cast<ParentExitViewController>(tapProvider());
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate, delegate_->parentExitViewController());
    EXPECT_EQ(gate->url(), c.link);
    EXPECT_EQ(opened(c.link), 0u);  // nothing leaves before the gate is passed
    passGate(*gate);
    EXPECT_FALSE(controller_->presentedViewController());
    EXPECT_EQ(opened(c.link), c.opens ? 1u : 0u);
    EXPECT_FALSE(delegate_->passedTest());
  }
}

TEST_F(TabBarProviderGateTest, WithoutAPageNothingComesAndSignedOutThePicker) {
  showTabs(true, std::nullopt);
  EXPECT_FALSE(tapProvider());

  showTabs(false, std::string("https://provider.example/account"));
  tapProvider();
  // The flow asks the single sign-on stand-in first (off the main loop), then shows the picker.
  ASSERT_TRUE(runUntil([&] {
    advance(0.5);
    return std::dynamic_pointer_cast<SettingsMVPDPickerViewController>(controller_->presentedViewController()) != nullptr;
  }));
  EXPECT_FALSE(delegate_->parentExitViewController());
  EXPECT_TRUE(ui::Application::sharedApplication()->openedURLs().empty());
  controller_->dismissViewControllerAnimatedCompletion(false, nullptr);
}

}  // namespace
