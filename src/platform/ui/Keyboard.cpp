/*
 * Lays out and draws the on-screen keyboard, turns touches into key presses for the window, and
 * shows or hides the panel. Drawing and touch handling both take their keys from one layout
 * computed from the bounds and the current layer, so what is seen is what is hit. The panel is not
 * stored anywhere: it is looked up among the window's subviews, which keeps it to one per window.
 * A flag for the physical keyboard decides whether the standard panel appears at all.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/Event.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

void KeyboardView::setInputView(std::shared_ptr<View> view) {
  if (inputView_ == view) return;
  // The old view is removed only while it is still a child of this panel; it may have been given
  // another parent since.
  if (inputView_ && inputView_->superview().get() == this) inputView_->removeFromSuperview();
  inputView_ = std::move(view);
  if (inputView_) addSubview(inputView_);
  setNeedsLayout();
  setNeedsDisplay();
}

void KeyboardView::layoutSubviews() {
  if (inputView_) inputView_->setFrame(bounds());
}

void KeyboardView::setLayer(KeyboardLayer layer) {
  if (layer_ == layer) return;
  layer_ = layer;
  setNeedsDisplay();
}

namespace {

// The characters of a row, one UTF-8 character each (the symbols hold the currency signs).
std::vector<std::string> characters(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    // Continuation bytes (10xxxxxx) join the byte before them, so the three bytes of the euro sign
    // stay one key.
    size_t n = 1;
    while (i + n < row.size() && (static_cast<unsigned char>(row[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(row.substr(i, n));
    i += n;
  }
  return out;
}

// Changes ASCII letters only, which is all the letter rows hold.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace

// The list is built afresh on each call, so a new size or layer needs no cache cleared. With an
// input view in place it is empty, and the panel then neither draws keys nor reacts to touches.
std::vector<KeyboardKey> KeyboardView::keys() const {
  std::vector<KeyboardKey> out;
  if (inputView_) return out;
  bool letters = layer_ == KeyboardLayer::Letters || layer_ == KeyboardLayer::Capitals;
  const char* const* rows = nullptr;
  static const char* kLetters[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const char* kDigits[] = {"1234567890", "-/:;()$&@\"", ".,?!'"};
  static const char* kSymbols[] = {"[]{}#%^*+=", "_\\|~<>\u20ac\u00a3\u00a5\u2022", ".,?!'"};
  rows = letters ? kLetters : layer_ == KeyboardLayer::Digits ? kDigits : kSymbols;
  Rect b = bounds();
  // Ten units across and four rows: 320 x 216 gives cells 32 wide and 54 high.
  double unit = b.size.width / 10, rowHeight = b.size.height / 4;
  // The touch area of a key is its whole cell; the drawn key is inset within it (drawRect).
  auto add = [&](double x, int row, double width, std::string title, KeyPress press,
                 std::optional<KeyboardLayer> shows = std::nullopt) {
    out.push_back({Rect{x, row * rowHeight, width, rowHeight}, std::move(title), std::move(press), shows});
  };
  for (int row = 0; row < 3; ++row) {
    auto keys = characters(rows[row]);
    // The third row shares its width with the layer key and delete (1.5 units each).
    double width = row < 2 || letters ? unit : std::min(unit * 1.4, 7 * unit / double(keys.size()));
    // Rows are centred. At a unit of 32, nine letters start at x 16, and the seven of the third
    // row run from 48 to 272, just between shift and delete. The five keys of the other layers are
    // 44.8 wide and fill the same span.
    double x = (b.size.width - width * double(keys.size())) / 2;
    for (const auto& c : keys) {
      std::string text = layer_ == KeyboardLayer::Capitals ? upper(c) : c;
      add(x, row, width, text, KeyPress::character(text));
      x += width;
    }
  }
  // Layer keys need some press to fill the field; touch handling looks at the layer first and
  // never sends it.
  KeyPress none = KeyPress::key(KeyCode::Character);
  if (letters)
    add(0, 2, 1.5 * unit, "shift", none,
        layer_ == KeyboardLayer::Capitals ? KeyboardLayer::Letters : KeyboardLayer::Capitals);
  else if (layer_ == KeyboardLayer::Digits)
    add(0, 2, 1.5 * unit, "#+=", none, KeyboardLayer::Symbols);
  else
    add(0, 2, 1.5 * unit, "123", none, KeyboardLayer::Digits);
  add(8.5 * unit, 2, 1.5 * unit, "delete", KeyPress::key(KeyCode::DeleteBackward));
  if (letters)
    add(0, 3, 2 * unit, "123", none, KeyboardLayer::Digits);
  else
    add(0, 3, 2 * unit, "ABC", none, KeyboardLayer::Letters);
  // The bottom row fills the width: 2 + 5.5 + 2.5 units.
  add(2 * unit, 3, 5.5 * unit, "space", KeyPress::character(" "));
  add(7.5 * unit, 3, 2.5 * unit, "return", KeyPress::key(KeyCode::Return));
  return out;
}

// Returns a copy, since the list is temporary. A point beside a centred row, such as left of "a",
// hits no key.
std::optional<KeyboardKey> KeyboardView::keyAtPoint(Point p) const {
  for (auto& k : keys())
    if (k.frame.containsPoint(p)) return k;
  return std::nullopt;
}

void KeyboardView::drawRect(const Rect&, GraphicsContext& context) {
  const double kInsetX = 3, kInsetY = 6;
  for (const auto& k : keys()) {
    Rect face{k.frame.origin.x + kInsetX, k.frame.origin.y + kInsetY, k.frame.size.width - 2 * kInsetX,
              k.frame.size.height - 2 * kInsetY};
    // A very small panel leaves no face once the insets are taken off.
    if (face.size.width <= 0 || face.size.height <= 0) continue;
    // Digits and punctuation count as letters here; space, delete, return and the layer keys do
    // not, and get the grey face and smaller text.
    bool letter = !k.showsLayer && k.press.code == KeyCode::Character && k.press.characters != " ";
    // Shift held for a capital shows a white face, as a lit key.
    bool lit = letter || (k.title == "shift" && layer_ == KeyboardLayer::Capitals);
    context.setFillColor(lit ? Color::whiteColor() : Color::fromRgb(0xadb3bc));
    context.fillPath(BezierPath::bezierPathWithRoundedRectCornerRadius(face, 5));
    TextLayoutSpec spec;
    spec.text = AttributedString(k.title);
    // The height limit matters for low rows: a 40.5 point row leaves a 28.5 point face, so letters
    // shrink from 22 to 17.1.
    spec.font = Font::systemFontOfSize(std::min(letter ? 22.0 : 15.0, face.size.height * 0.6));
    spec.color = Color::blackColor();
    spec.alignment = TextAlignment::Center;
    spec.width = face.size.width;
    double h = measureText(spec).height;
    drawText(spec, context, Rect{face.origin.x, face.origin.y + (face.size.height - h) / 2, face.size.width, h});
  }
}

void KeyboardView::touchesBeganWithEvent(const TouchList& touches, const Event*) {
  pressed_.reset();
  if (!touches.empty()) pressed_ = keyAtPoint(touches.front()->locationInView(this));
}

// A key acts on release, and only if the finger is still on the key it went down on; sliding off
// cancels it. Keys are rebuilt for each lookup, so titles are compared. Only the first touch
// counts.
void KeyboardView::touchesEndedWithEvent(const TouchList& touches, const Event*) {
  auto began = std::move(pressed_);
  // Moving from an optional leaves it engaged, so it is cleared explicitly.
  pressed_.reset();
  if (!began || touches.empty()) return;
  auto ended = keyAtPoint(touches.front()->locationInView(this));
  auto w = window();
  if (!ended || ended->title != began->title || !w) return;
  if (ended->showsLayer) {
    setLayer(*ended->showsLayer);
    return;
  }
  // A capital is one letter: the letters come back after it.
  if (layer_ == KeyboardLayer::Capitals) setLayer(KeyboardLayer::Letters);
  // `ended` is a copy made before the layer changed, so it still holds the capital.
  KeyPress press = ended->press;
  press.timestamp = touches.front()->timestamp();
  // Both phases are sent at release, with the same timestamp.
  press.phase = KeyPhase::Down;
  w->sendKeyPress(press);
  press.phase = KeyPhase::Up;
  w->sendKeyPress(press);
}

double Keyboard::heightForInputView(const View* inputView) {
  // An input view that already has a height keeps it; the fixed heights below are for the standard
  // keys and for views without one.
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

// The reverse of valueFromRect: one missing or non-numeric part makes the whole rectangle nullopt.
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

// Both notifications go out back to back, after the callers have changed the panel, so observers
// of the first already find it in its final state. The duration is only information for them. The
// window must be owned by a shared_ptr, or shared_from_this throws.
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

namespace {
bool& physicalKeyboardInUse() {
  static bool inUse = false;
  // Initialising a static runs the lambda once, so the reset hook is added on the first call and
  // not again.
  static bool hooked = [] {
    platform::Singletons::addResetHook([] { physicalKeyboardInUse() = false; });
    return true;
  }();
  (void)hooked;
  // A reference, so callers set the flag through it.
  return inUse;
}
}  // namespace

bool Keyboard::isPhysicalKeyboardInUse() { return physicalKeyboardInUse(); }
void Keyboard::setPhysicalKeyboardInUse(bool inUse) { physicalKeyboardInUse() = inUse; }

void Keyboard::physicalKeyTyped(Window& window) {
  physicalKeyboardInUse() = true;
  auto panel = keyboardViewInWindow(window);
  // Only the standard keys give way to the physical keyboard; a custom input view stays.
  if (panel && !panel->inputView()) hideInWindow(window);
}

// Brings the panel back for a field that already has focus, for example after physical typing hid
// it. The flag must be cleared before showing, or showForResponder would hide the panel again.
void Keyboard::responderTapped(View& responder, std::shared_ptr<View> inputView) {
  auto window = responder.window();
  if (!window || !responder.isFirstResponder() || keyboardViewInWindow(*window)) return;
  physicalKeyboardInUse() = false;
  showForResponder(responder, std::move(inputView));
}

void Keyboard::showForResponder(View& responder, std::shared_ptr<View> inputView) {
  auto window = responder.window();
  if (!window) return;
  if (physicalKeyboardInUse() && !inputView) {
    // The desktop's keyboard types: no panel, and one that is up (another field's) goes.
    hideInWindow(*window);
    return;
  }
  Rect wb = window->bounds();
  // Read before the input view joins the panel, where layout gives it the panel's size.
  double height = heightForInputView(inputView.get());
  // In a window 568 high, a 216 point panel ends at y 352 and begins at 568, just below the edge.
  Rect end{0, wb.size.height - height, wb.size.width, height};
  auto panel = keyboardViewInWindow(*window);
  Rect begin{0, wb.size.height, wb.size.width, height};
  if (!panel) {
    panel = std::make_shared<KeyboardView>(end);
    panel->setBackgroundColor(Color::fromRgb(0xd1d5db));
    // When the window is resized, the panel keeps its full width and stays at the bottom.
    panel->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleTopMargin);
    window->addSubview(panel);
  } else {
    // A panel already up changes from where it is, so observers see the real change of height. It
    // is raised because views added later may cover it.
    begin = panel->frame();
    window->bringSubviewToFront(panel);
  }
  panel->setFrame(end);
  panel->setInputView(std::move(inputView));
  post(*window, kKeyboardWillShowNotification, kKeyboardDidShowNotification, begin, end);
}

void Keyboard::hideInWindow(Window& window) {
  auto panel = keyboardViewInWindow(window);
  // Nothing was shown, so no notification is sent.
  if (!panel) return;
  // The frame is read before the panel goes; the end frame is the same size, moved below the
  // window.
  Rect begin = panel->frame();
  Rect end{begin.origin.x, window.bounds().size.height, begin.size.width, begin.size.height};
  // Frees the input view from the discarded panel, so that it can be shown again in another.
  panel->setInputView(nullptr);
  panel->removeFromSuperview();
  post(window, kKeyboardWillHideNotification, kKeyboardDidHideNotification, begin, end);
}

}  // namespace ui
