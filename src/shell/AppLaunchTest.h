#pragma once
// Test fixture that launches the whole application against the in-process back end, as the program does
// at start, with the host's own network kept out of the result.

#include "config/AppSettings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "shell/AppDelegate.h"
#include "shell/MainContainerViewController.h"
#include "shell/UniversalAlert.h"
#include "testing/BackendFixture.h"

#include <memory>

class AppLaunchTest : public BackendTest {
 protected:
  using BackendTest::BackendTest;

  void SetUp() override {
    BackendTest::SetUp();
    AppSettings::setConfigUrlOverride(baseUrl() + "/config?cv=%VERSION%");
  }
  void TearDown() override {
    advance(5);  // let presentation animations end, as they would on a running clock
    BackendTest::TearDown();
  }

  std::shared_ptr<AppDelegate> launch() {
    delegate_ = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication()->setDelegate(delegate_);
    ui::Application::sharedApplication()->launchWithOptions();
    settleNetwork();
    return delegate_;
  }

  // The host's own network must not decide the test: once the monitor has told its first status, stop
  // it, close at once a "Connection" alert it may have raised (so that it no longer counts as on screen),
  // and say Wi-Fi.
  static void settleNetwork() {
    platform::RunLoop::main().post([] {
      auto reachability = net::Reachability::sharedManager();
      reachability->stopMonitoring();
      if (auto alert = UniversalAlert::visibleAlert(); alert && alert->alertTitle() == "Connection")
        alert->dismissViewControllerAnimatedCompletion(false, nullptr);
      reachability->setNetworkReachabilityStatus(net::NetworkReachabilityStatus::ReachableViaWiFi);
    });
  }

  bool mainViewShown() const {
    auto mc = delegate_->mainContainerViewController();
    return mc && mc->loadCompletedCount() > 0;
  }

  std::shared_ptr<AppDelegate> delegate_;
};
