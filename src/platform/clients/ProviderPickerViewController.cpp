#include "platform/clients/ProviderPickerViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"

namespace clients {

namespace {

// "scheme://host:port" of an address; empty when it has none.
std::string originOf(const std::string& address) {
  auto url = platform::Url::fromString(address);
  if (!url || url->host().empty()) return {};
  auto port = url->port();
  return url->scheme() + "://" + url->host() + (port ? ":" + std::to_string(*port) : "");
}

}  // namespace

std::shared_ptr<ProviderPickerViewController> ProviderPickerViewController::initWithUrl(
    std::string url, std::string completionUrl, SubscriberAccountManager::PickerCompletion completion) {
  auto c = std::make_shared<ProviderPickerViewController>();
  c->origin_ = originOf(url);
  c->url_ = std::move(url);
  c->completionUrl_ = std::move(completionUrl);
  c->completion_ = std::move(completion);
  return c;
}

void ProviderPickerViewController::viewDidLoad() {
  view()->setBackgroundColor(ui::Color::whiteColor());
  webView_ = std::make_shared<web::WebView>();
  view()->addSubview(webView_);
  webView_->setDelegate(std::static_pointer_cast<ProviderPickerViewController>(shared_from_this()));
  webView_->loadUrl(url_);
}

void ProviderPickerViewController::viewDidLayoutSubviews() {
  if (webView_) webView_->setFrame(view()->bounds());
}

bool ProviderPickerViewController::webViewShouldStartNavigation(web::WebView&, const web::NavigationAction& action) {
  const std::string& to = action.url;
  if (to == completionUrl_ || to.rfind(completionUrl_ + "?", 0) == 0) {
    std::string query = to.size() > completionUrl_.size() ? to.substr(completionUrl_.size() + 1) : std::string();
    auto result = platform::UrlQuery::parse(query).value("result").value_or("");
    finish(result == "signed-in" ? ProviderPickerResult::SignedIn
           : result == "other"   ? ProviderPickerResult::OtherProvider
                                 : ProviderPickerResult::Cancelled);
    return false;
  }
  // The picker is the account service's page: nothing of another site, scheme or file loads here.
  return to == "about:blank" || (!origin_.empty() && originOf(to) == origin_);
}

void ProviderPickerViewController::webViewDidFailLoadWithError(web::WebView&, const platform::Error& error) {
  // The stop at the completion address (and any other refused navigation) is no failure of the page; and a
  // picker no longer on screen has nobody left to tell.
  if (web::isDeliberateStop(error) || finished_ || !isViewLoaded() || !view()->window()) return;
  platform::Log::linef("ProviderPickerViewController: the picker did not load (%s %ld)", error.domain.c_str(), error.code);
  finish(ProviderPickerResult::Failed);
}

void ProviderPickerViewController::finish(ProviderPickerResult result) {
  if (finished_) return;
  finished_ = true;
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (!completion) return;
  // Reported on a later turn: the web view is still inside its navigation decision.
  std::weak_ptr<ProviderPickerViewController> weak = std::static_pointer_cast<ProviderPickerViewController>(shared_from_this());
  platform::RunLoop::main().post([weak, completion, result] {
    if (auto self = weak.lock()) completion(result, self);
  });
}

}  // namespace clients
