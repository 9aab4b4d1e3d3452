// The application delegate's links: URLs and user activities that come in, and addresses that leave the
// application behind the parental gate.

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Window.h"
#include "settings/SettingsWebViewController.h"
#include "shell/AppDelegate.h"
#include "shell/DeepLinkManager.h"

#include <algorithm>

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

std::vector<std::string> AppDelegate::applicationURLSchemes() {
  std::vector<std::string> schemes;
  auto types = platform::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleURLTypes");
  if (!types.is_array()) return schemes;
  for (const auto& type : types) {
    const platform::Value* list = platform::find(type, "CFBundleURLSchemes");
    if (!list || !list->is_array()) continue;
    for (const auto& scheme : *list)
      if (scheme.is_string() && !scheme.get<std::string>().empty()) schemes.push_back(lower(scheme.get<std::string>()));
  }
  return schemes;
}

std::optional<std::string> AppDelegate::applicationLinkResourceSpecifier(const std::string& url) {
  std::size_t colon = url.find(':');
  if (colon == std::string::npos) return std::nullopt;
  auto schemes = applicationURLSchemes();
  if (std::find(schemes.begin(), schemes.end(), lower(url.substr(0, colon))) == schemes.end()) return std::nullopt;
  return url.substr(colon + 1);
}

// Until the main container's first screen has loaded nothing listens to the links' notifications: a link
// waits for it (the main container then handles it) instead of being posted to nobody.
bool AppDelegate::linksCanBeHandled() const { return mainContainer_ && mainContainer_->isInitialLoadComplete(); }

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(ui::Application&, const std::string& url,
                                                                const std::string& sourceApplication,
                                                                const platform::Value&) {
  return openURLSourceApplication(url, sourceApplication);
}

bool AppDelegate::openParentExitWithURL(const std::optional<std::string>& url) {
  // No address leads nowhere: a grown-up is not asked to let nothing out.
  if (url && url->empty()) {
    platform::Log::line("AppDelegate: an empty address does not leave the application; refused");
    return false;
  }
  return openURLSourceApplication(url, kSourceParentExit);
}

bool AppDelegate::openAppDeepLinkWithURL(const std::optional<std::string>& url) {
  return openURLSourceApplication(url, kSourceAppDeepLink);
}

bool AppDelegate::openURLSourceApplication(const std::optional<std::string>& url, const std::string& source) {
  if (!url) return false;
  auto links = DeepLinkManager::sharedManager();
  if (links->isColdBoot()) {
    platform::Log::line("AppDelegate: a URL came before the launch link was handled; refused");
    return false;
  }
  if (source == kSourceParentExit) {
    // A pass lets out the one address it was given for, once.
    if (!passedTest_ || passedURL_ != url) {
      passedTest_ = false;
      passedURL_.reset();
      openParentExit(*url);
      return false;
    }
    passedTest_ = false;
    passedURL_.reset();
    if (!ui::Application::sharedApplication()->openURL(*url))
      platform::Log::line("AppDelegate: the outside address cannot be opened");
    return true;
  }
  auto link = applicationLinkResourceSpecifier(*url);
  if (!link) {
    platform::Log::line("AppDelegate: a URL that is not a link into the application was ignored");
    return false;
  }
  // The link takes the viewer elsewhere: a gate shown before it no longer lets its address out.
  parentExitURL_.reset();
  passedTest_ = false;
  passedURL_.reset();
  links->setDeepLinkColdBootHandleIt(*link, false, linksCanBeHandled());
  return true;
}

void AppDelegate::openParentExit(const std::string& url) {
  parentExitURL_ = url;
  auto gate = std::make_shared<ParentExitViewController>();
  gate->setDelegate(std::static_pointer_cast<ParentExitDelegate>(shared_from_this()));
  gate->setUrl(url);
  parentExitViewController_ = gate;
  ParentExitViewController::presentGate(gate);
}

void AppDelegate::didPassTestUrl(bool passed, const std::optional<std::string>& url) {
  const bool forShownGate = passed && url && parentExitURL_ == url;
  parentExitURL_.reset();
  if (!forShownGate) {
    passedTest_ = false;
    passedURL_.reset();
    return;
  }
  passedTest_ = true;
  passedURL_ = url;
  openParentExitWithURL(url);
}

void AppDelegate::closeButtonPressed() {
  parentExitURL_.reset();
  passedTest_ = false;
  passedURL_.reset();
}

void AppDelegate::openWebView(const std::string& url) {
  auto from = window_ ? window_->rootViewController() : nullptr;
  // Over whatever the root presents now, so that the page comes at once and that screen stays.
  while (from && from->presentedViewController() && !from->presentedViewController()->isBeingDismissed())
    from = from->presentedViewController();
  if (!from) {
    platform::Log::line("AppDelegate: no screen to show the web page from");
    return;
  }
  SettingsWebViewController::presentWithUrl(from, url);
}

bool AppDelegate::applicationContinueUserActivityRestorationHandler(ui::Application&,
                                                                    const std::shared_ptr<ui::UserActivity>& activity) {
  auto links = DeepLinkManager::sharedManager();
  if (links->isColdBoot()) {
    platform::Log::line("AppDelegate: a user activity came before the launch link was handled; refused");
    return true;
  }
  links->setDeepLinkFromUserActivityColdBootHandleIt(activity, false, linksCanBeHandled());
  return true;
}
