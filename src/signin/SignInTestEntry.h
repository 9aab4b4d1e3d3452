#pragma once
// Where a screen starts the sign-in flow until the provider pickers exist. The flow runs as the sign-in
// controller decides; its classic road needs the caller's provider picker, which is a later screen, so it
// says so with an alert, unless the environment names a provider to sign in with
// (ZELVOR_SIGNIN_TEST_PROVIDER, with ZELVOR_SIGNIN_TEST_ACCOUNT filling its login form): the flow's test
// entry, used by the scripts of taps. The same entry signs out again (signOut).

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}

class SignInTestEntry {
 public:
  // Whether the environment names a provider to sign in with.
  static bool isEnabled();
  static void presentAuthenticationFlowFromViewController(const std::optional<std::string>& origin,
                                                          const std::shared_ptr<ui::ViewController>& presenter);
  // Signs out as the provider profile page's sign-out button does (the sign-in controller's logout, which
  // loads the service's sign-out page in the hidden web view); that page is not built yet, so the test entry
  // offers the sign-out where the signed-in viewer taps the provider button. A sign-in through single sign-on
  // is not ended by the application: as the profile page does, the entry tells how to sign out in the
  // device's settings (kSingleSignOnSignOutInstructions) and signs nothing out.
  static void signOut(const std::shared_ptr<ui::ViewController>& presenter);
  static constexpr const char* kSingleSignOnSignOutInstructions =
      "To sign out of your TV provider account, go to your device Settings, select 'TV Provider', and confirm the "
      "account from which you wish to sign out.";
};
