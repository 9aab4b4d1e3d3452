#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

void KeyboardView::setInputView(std::shared_ptr<View> view) {
  if (inputView_ == view) return;
  if (inputView_ && inputView_->superview().get() == this) inputView_->removeFromSuperview();
  inputView_ = std::move(view);
  if (inputView_) addSubview(inputView_);
  setNeedsLayout();
  setNeedsDisplay();
}

void KeyboardView::layoutSubviews() {
  if (inputView_) inputView_->setFrame(bounds());
}

void KeyboardView::drawRect(const Rect& rect, GraphicsContext& context) {
  if (inputView_) return;
  // Rows of keys, enough for a picture of the keyboard to read as one.
  static const int kKeysPerRow[] = {10, 9, 7, 3};
  Rect b = bounds();
  double rowHeight = b.size.height / 4;
  context.setFillColor(Color::whiteColor());
  for (int row = 0; row < 4; ++row) {
    int keys = kKeysPerRow[row];
    double keyWidth = b.size.width / 10;
    double rowWidth = row == 3 ? b.size.width * 0.8 : keyWidth * keys;
    double x = (b.size.width - rowWidth) / 2;
    double w = rowWidth / keys;
    for (int k = 0; k < keys; ++k)
      context.fillPath(BezierPath::bezierPathWithRoundedRectCornerRadius(
          Rect{x + k * w + 3, row * rowHeight + 6, w - 6, rowHeight - 12}, 5));
  }
}

double Keyboard::heightForInputView(const View* inputView) {
  if (inputView && inputView->bounds().size.height > 0) return inputView->bounds().size.height;
  bool pad = Device::profile().idiom == UserInterfaceIdiom::Pad;
  bool landscape = isLandscape(Device::interfaceOrientation());
  if (pad) return landscape ? 352 : 264;
  return landscape ? 162 : 216;
}

std::shared_ptr<KeyboardView> Keyboard::keyboardViewInWindow(const Window& window) {
  for (auto& v : window.subviews())
    if (auto k = std::dynamic_pointer_cast<KeyboardView>(v)) return k;
  return nullptr;
}

platform::Value Keyboard::valueFromRect(const Rect& r) {
  return platform::Value{{"x", r.origin.x}, {"y", r.origin.y}, {"width", r.size.width}, {"height", r.size.height}};
}

std::optional<Rect> Keyboard::rectFromValue(const platform::Value* v) {
  if (!v || !v->is_object()) return std::nullopt;
  double parts[4];
  const char* keys[] = {"x", "y", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    auto it = v->find(keys[i]);
    if (it == v->end() || !it->is_number()) return std::nullopt;
    parts[i] = it->get<double>();
  }
  return Rect{parts[0], parts[1], parts[2], parts[3]};
}

namespace {

void post(Window& window, const char* will, const char* did, const Rect& begin, const Rect& end) {
  platform::Value info{{kKeyboardFrameBeginUserInfoKey, Keyboard::valueFromRect(begin)},
                       {kKeyboardFrameEndUserInfoKey, Keyboard::valueFromRect(end)},
                       {kKeyboardAnimationDurationUserInfoKey, Keyboard::kAnimationDuration}};
  auto center = platform::NotificationCenter::defaultCenter();
  std::shared_ptr<void> sender = std::static_pointer_cast<View>(window.shared_from_this());
  center->post(will, sender, info);
  center->post(did, sender, info);
}

}  // namespace

void Keyboard::showForResponder(View& responder, std::shared_ptr<View> inputView) {
  auto window = responder.window();
  if (!window) return;
  Rect wb = window->bounds();
  double height = heightForInputView(inputView.get());
  Rect end{0, wb.size.height - height, wb.size.width, height};
  auto panel = keyboardViewInWindow(*window);
  Rect begin{0, wb.size.height, wb.size.width, height};
  if (!panel) {
    panel = std::make_shared<KeyboardView>(end);
    panel->setBackgroundColor(Color::fromRgb(0xd1d5db));
    panel->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleTopMargin);
    window->addSubview(panel);
  } else {
    begin = panel->frame();
    window->bringSubviewToFront(panel);
  }
  panel->setFrame(end);
  panel->setInputView(std::move(inputView));
  post(*window, kKeyboardWillShowNotification, kKeyboardDidShowNotification, begin, end);
}

void Keyboard::hideInWindow(Window& window) {
  auto panel = keyboardViewInWindow(window);
  if (!panel) return;
  Rect begin = panel->frame();
  Rect end{begin.origin.x, window.bounds().size.height, begin.size.width, begin.size.height};
  panel->setInputView(nullptr);
  panel->removeFromSuperview();
  post(window, kKeyboardWillHideNotification, kKeyboardDidHideNotification, begin, end);
}

}  // namespace ui
