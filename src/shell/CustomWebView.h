#pragma once
// A web view whose back and forward commands do nothing when there is no page to go to, so a toolbar may send
// them at any time.

#include "platform/web/WebView.h"

class CustomWebView : public web::WebView {
 public:
  std::string className() const override { return "CustomWebView"; }
  void goBack() override;
  void goForward() override;
};
