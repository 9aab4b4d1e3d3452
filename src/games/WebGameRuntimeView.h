#pragma once
// The game runtime on the web engine: the page in a game web view of its own (its own in-memory storage),
// navigation kept to allowed game pages (GamePageAddress), the host's pause, resume and close through the
// view's one bridge, and the engine's load reports. The second finish of a load is the engine's first
// picture of the page after it loaded.

#include "games/GameRuntimeView.h"
#include "platform/web/GameWebView.h"

#include <memory>
#include <string>

class WebGameRuntimeView : public GameRuntimeView,
                           public web::WebViewDelegate,
                           public std::enable_shared_from_this<WebGameRuntimeView> {
 public:
  static std::shared_ptr<WebGameRuntimeView> createWithFrame(const ui::Rect& frame);

  std::shared_ptr<ui::View> view() override { return webView_; }
  void setSettings(const platform::Value& settings) override { settings_ = settings; }
  void setRootViewController(const std::shared_ptr<ui::ViewController>& controller) override { root_ = controller; }
  void setDelegate(std::weak_ptr<GameRuntimeViewDelegate> delegate) override { delegate_ = std::move(delegate); }
  void setHookNamespace(const std::string& nameSpace) override { nameSpace_ = nameSpace; }
  void loadUrl(const std::string& url) override;
  void pause() override;
  void resume() override;
  bool runCloseHook() override;
  void stopLoading() override;

  const std::shared_ptr<web::GameWebView>& webView() const { return webView_; }

  // web::WebViewDelegate.
  bool webViewShouldStartNavigation(web::WebView&, const web::NavigationAction& action) override;
  void webViewDidStartLoad(web::WebView&) override;
  void webViewDidFinishLoad(web::WebView&) override;
  void webViewDidFailLoadWithError(web::WebView&, const platform::Error& error) override;

  static constexpr const char* kRuntimeName = "web";

 private:
  std::shared_ptr<GameRuntimeViewDelegate> delegate() const { return delegate_.lock(); }

  std::shared_ptr<web::GameWebView> webView_;
  std::weak_ptr<GameRuntimeViewDelegate> delegate_;
  std::weak_ptr<ui::ViewController> root_;
  platform::Value settings_;
  std::string nameSpace_;
  std::string loadedUrl_;
  unsigned long loadGeneration_ = 0;
  bool stopped_ = false;
};
