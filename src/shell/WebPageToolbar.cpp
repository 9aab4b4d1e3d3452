/*
 * Builds a bar of four buttons and a logo that steers a web view it does not own, and lays out
 * both within their page. Taps run through handlers set once at creation. The bar does not refresh
 * button states by itself: its owner has to call updateHistoryButtons and setReloadEnabled when
 * the page's state changes, and layoutPageInBounds when its size does.
 */
#include "shell/WebPageToolbar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/web/WebView.h"

#include <algorithm>

namespace {

constexpr double kButtonWidth = 72;
constexpr double kLogoSize = 36;

std::shared_ptr<ui::Button> makeBarButton(const std::string& title) {
  auto b = ui::Button::buttonWithType(ui::ButtonType::System);
  b->setTitleForState(title, ui::ControlStateNormal);
  b->setAccessibilityLabel(title);
  return b;
}

}  // namespace

std::shared_ptr<WebPageToolbar> WebPageToolbar::initWithWebViewOnClose(const std::shared_ptr<web::WebView>& webView,
                                                                       std::function<void()> onClose) {
  auto bar = std::make_shared<WebPageToolbar>();
  bar->setBackgroundColor(ui::Color::fromRgb(0xf7f7f7));
  bar->webView_ = webView;
  bar->backButton_ = makeBarButton("Back");
  bar->forwardButton_ = makeBarButton("Forward");
  bar->reloadButton_ = makeBarButton("Reload");
  bar->closeButton_ = makeBarButton("Close");
  bar->logoIcon_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("BrandLogo"));
  bar->logoIcon_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
  // The list type is spelled out because the buttons and the image view share only a base class,
  // which braces alone can't deduce.
  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           bar->backButton_, bar->forwardButton_, bar->reloadButton_, bar->closeButton_, bar->logoIcon_})
    bar->addSubview(v);

  std::weak_ptr<web::WebView> weak = webView;
  // Turns a WebView method into a tap handler. The handler holds the view weakly, so the bar
  // doesn't prolong its life, and a tap after it is gone does nothing.
  auto onWebView = [weak](void (web::WebView::*step)()) {
    return [weak, step](ui::Control&) {
      if (auto view = weak.lock()) (view.get()->*step)();
    };
  };
  bar->backButton_->addTargetActionForControlEvents(bar.get(), onWebView(&web::WebView::goBack), ui::ControlEventTouchUpInside);
  bar->forwardButton_->addTargetActionForControlEvents(bar.get(), onWebView(&web::WebView::goForward),
                                                       ui::ControlEventTouchUpInside);
  bar->reloadButton_->addTargetActionForControlEvents(bar.get(), onWebView(&web::WebView::reload), ui::ControlEventTouchUpInside);
  bar->closeButton_->addTargetActionForControlEvents(bar.get(), [onClose = std::move(onClose)](ui::Control&) {
    if (onClose) onClose();
  }, ui::ControlEventTouchUpInside);
  return bar;
}

void WebPageToolbar::updateHistoryButtons() {
  auto view = webView_.lock();
  // With the web view gone, both buttons are switched off.
  forwardButton_->setEnabled(view && view->canGoForward());
  backButton_->setEnabled(view && view->canGoBack());
}

void WebPageToolbar::setReloadEnabled(bool enabled) { reloadButton_->setEnabled(enabled); }

void WebPageToolbar::setBackgroundImage(const std::shared_ptr<ui::Image>& image) {
  if (!image) return;
  auto background = std::make_shared<ui::ImageView>(image);
  background->setContentMode(ui::ViewContentMode::ScaleToFill);
  background->setFrame(bounds());
  // Flexible sides let the picture follow later changes of the bar's size, as the frame above is
  // set only once.
  background->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
  insertSubviewAtIndex(background, 0);
}

void WebPageToolbar::tintButton(ui::Button& button, const ui::Color& color) {
  button.setTintColor(color);
  button.setTitleColorForState(color, ui::ControlStateNormal);
  // The factor scales the colour's own alpha, so 0.8 becomes 0.28 while disabled.
  button.setTitleColorForState(ui::Color{color.red, color.green, color.blue, color.alpha * 0.35}, ui::ControlStateDisabled);
}

void WebPageToolbar::layoutPageInBounds(const ui::Rect& bounds) {
  double w = bounds.size.width;
  setFrame({0, 0, w, kHeight});
  // A page shorter than the bar gives the web view a height of 0 rather than a negative one.
  if (auto view = webView_.lock()) view->setFrame({0, kHeight, w, std::max(0.0, bounds.size.height - kHeight)});
  // Has to follow setFrame, because it reads the bar's new width.
  layoutSubviews();
}

// At width 400, back spans 4 to 76, forward 76 to 148, the logo 182 to 218, reload 252 to 324 and
// close 324 to 396.
void WebPageToolbar::layoutSubviews() {
  double w = bounds().size.width;
  backButton_->setFrame({4, 0, kButtonWidth, kHeight});
  forwardButton_->setFrame({4 + kButtonWidth, 0, kButtonWidth, kHeight});
  logoIcon_->setFrame({(w - kLogoSize) / 2, (kHeight - kLogoSize) / 2, kLogoSize, kLogoSize});
  reloadButton_->setFrame({w - 4 - 2 * kButtonWidth, 0, kButtonWidth, kHeight});
  closeButton_->setFrame({w - 4 - kButtonWidth, 0, kButtonWidth, kHeight});
}
