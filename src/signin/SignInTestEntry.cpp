/*
 * Starts the sign-in flow for a screen and ends a sign-in, both through the controller that
 * VideoManager hands out. The controller is given a handler for its classic road, and that handler
 * either selects the provider named in the environment or shows an alert. Signing out first asks
 * the controller whether single sign-on is in use, and reaches logout only when it is not.
 */
#include "signin/SignInTestEntry.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ViewController.h"
#include "playback/VideoManager.h"
#include "shell/UniversalAlert.h"

#include <cstdlib>

bool SignInTestEntry::isEnabled() {
  const char* provider = std::getenv("ZELVOR_SIGNIN_TEST_PROVIDER");
  return provider && *provider;
}

void SignInTestEntry::presentAuthenticationFlowFromViewController(const std::optional<std::string>& origin,
                                                                  const std::shared_ptr<ui::ViewController>& presenter) {
  // The handler holds the screen weakly, so a flow still under way does not keep it alive; once
  // the screen is gone the handler does nothing.
  std::weak_ptr<ui::ViewController> weak = presenter;
  VideoManager::instance()->adobePassController()->presentAuthenticationFlowFromOriginClassicFlowHandler(origin, [weak] {
    auto presenter = weak.lock();
    if (!presenter) return;
    const char* provider = std::getenv("ZELVOR_SIGNIN_TEST_PROVIDER");
    if (provider && *provider) {
      VideoManager::instance()->adobePassController()->setSelectedProviderFromViewController(provider, presenter);
      return;
    }
    platform::Log::line("SignInTestEntry: the provider picker is not available yet");
    UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
        presenter, "Sign In", "Choosing a TV provider is not available yet.", "OK", std::nullopt, {}, nullptr);
  });
}

void SignInTestEntry::signOut(const std::shared_ptr<ui::ViewController>& presenter) {
  if (VideoManager::instance()->adobePassController()->isUsingAppleSSO()) {
    // With no presenter the instructions are not shown, but the return below still keeps logout
    // from running.
    if (presenter)
      UniversalAlert::showAlertInViewControllerWithTitleMessageCancelButtonTitleDestructiveButtonTitleOtherButtonTitlesTapBlock(
          presenter, "Sign Out", kSingleSignOnSignOutInstructions, "OK", std::nullopt, {}, nullptr);
    return;
  }
  platform::Log::line("SignInTestEntry: the provider profile page is not available yet; signing out from the test entry");
  VideoManager::instance()->adobePassController()->logout();
}
