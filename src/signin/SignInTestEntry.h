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
  // offers the sign-out where the signed-in viewer taps the provider button.
  static void signOut();
};
