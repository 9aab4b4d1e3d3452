#pragma once
// The toolbar of the in-app web pages (the settings pages and the provider's login page): back and forward on
// the left, the brand's logo in the middle, reload and close on the right. Back, forward and reload act on the
// page's web view; close calls the page's own close action. The page keeps the navigation rules: the bar only
// shows the buttons' states it is given.

#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
struct Color;
class Image;
class ImageView;
}  // namespace ui

namespace web {
class WebView;
}

class WebPageToolbar : public ui::View {
 public:
  static constexpr double kHeight = 44;

  // A bar whose buttons drive webView (held weakly: the page owns it) and whose close button calls onClose.
  static std::shared_ptr<WebPageToolbar> initWithWebViewOnClose(const std::shared_ptr<web::WebView>& webView,
                                                                std::function<void()> onClose);
  std::string className() const override { return "WebPageToolbar"; }

  std::shared_ptr<ui::Button> backButton() const { return backButton_; }
  std::shared_ptr<ui::Button> forwardButton() const { return forwardButton_; }
  std::shared_ptr<ui::Button> reloadButton() const { return reloadButton_; }
  std::shared_ptr<ui::Button> closeButton() const { return closeButton_; }
  std::shared_ptr<ui::ImageView> logoIcon() const { return logoIcon_; }

  // Back and forward follow the web view's history; reload is on only between loads.
  void updateHistoryButtons();
  void setReloadEnabled(bool enabled);

  // A picture stretched behind the buttons; nothing happens without one.
  void setBackgroundImage(const std::shared_ptr<ui::Image>& image);
  // A button in one colour, dimmed while it is disabled.
  static void tintButton(ui::Button& button, const ui::Color& color);

  // The bar across the top of bounds, the web view filling the rest.
  void layoutPageInBounds(const ui::Rect& bounds);
  void layoutSubviews() override;

 private:
  std::weak_ptr<web::WebView> webView_;
  std::shared_ptr<ui::Button> backButton_, forwardButton_, reloadButton_, closeButton_;
  std::shared_ptr<ui::ImageView> logoIcon_;
};
