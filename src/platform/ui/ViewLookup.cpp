#include "platform/ui/ViewLookup.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kInvisibleAlpha = 0.01;

// One visible view in drawing order (back to front, a view before its subviews).
struct Entry {
  std::shared_ptr<View> view;
  Rect visible;          // window coordinates, clipped
  size_t subtreeEnd = 0;  // index one past the view's last descendant
  bool opaqueCover = false;
};

void collect(const std::shared_ptr<View>& view, const Rect& clip, double alpha, std::vector<Entry>& out) {
  if (view->isHidden() || view->alpha() < kInvisibleAlpha) return;
  double effectiveAlpha = alpha * view->alpha();
  Rect own = view->convertRectToView(view->bounds(), nullptr);
  Rect visible = own.intersection(clip);
  size_t index = out.size();
  const auto& bg = view->backgroundColor();
  out.push_back({view, visible, 0, bg && bg->alpha >= 1 && effectiveAlpha >= 1 && !visible.isEmpty()});
  // Children of a clipping view show only inside it; others may stick out of their parent.
  Rect childClip = view->clipsToBounds() ? visible : clip;
  if (!childClip.isNull()) {
    for (const auto& sub : view->subviews()) collect(sub, childClip, effectiveAlpha, out);
  }
  out[index].subtreeEnd = out.size();
}

}  // namespace

bool ViewLookup::showsText(const View& view, const std::string& text) {
  if (!view.accessibilityLabel().empty() && view.accessibilityLabel() == text) return true;
  // An element read out as a kind and its value ("Provider", "North Cable") is found by the value too.
  if (view.isAccessibilityElement() && !view.accessibilityValue().empty() && view.accessibilityValue() == text)
    return true;
  if (auto* label = dynamic_cast<const Label*>(&view)) return label->text() == text;
  if (auto* button = dynamic_cast<const Button*>(&view)) return button->currentTitle().value_or("") == text;
  // A text field shows what is drawn in it: its text (bullets under secure entry), else its placeholder.
  if (auto* field = dynamic_cast<const TextField*>(&view))
    return field->text().empty() ? field->placeholder().value_or("") == text : field->displayText() == text;
  if (auto* textView = dynamic_cast<const TextView*>(&view)) return textView->text() == text;
  return false;
}

namespace {

// Visible views that pass the test, front-most first.
template <class Test>
std::vector<ViewMatch> visibleViews(Window& window, Test test) {
  window.layoutIfNeeded();
  std::vector<Entry> entries;
  collect(window.shared_from_this(), window.bounds(), 1, entries);
  std::vector<ViewMatch> matches;
  // Back to front reversed: front-most first.
  for (size_t i = entries.size(); i-- > 0;) {
    const Entry& e = entries[i];
    if (e.visible.isEmpty() || !test(*e.view)) continue;
    // Everything after the view's own subtree is drawn over it.
    bool covered = false;
    for (size_t k = e.subtreeEnd; k < entries.size() && !covered; ++k)
      covered = entries[k].opaqueCover && entries[k].visible.containsRect(e.visible);
    if (!covered) matches.push_back({e.view, e.visible});
  }
  return matches;
}

}  // namespace

std::vector<ViewMatch> ViewLookup::visibleViewsShowingText(Window& window, const std::string& text) {
  return visibleViews(window, [&text](const View& view) { return showsText(view, text); });
}

std::vector<ViewMatch> ViewLookup::visibleVideoViews(Window& window) {
  return visibleViews(window, [](const View& view) {
    auto* layer = dynamic_cast<const PlayerLayer*>(view.layer().get());
    return layer && layer->hasFrameProvider();
  });
}

Rect ViewLookup::touchableRect(const View& view) {
  auto window = view.window();
  if (!window) return Rect::null();
  Rect r = view.convertRectToView(view.bounds(), nullptr);
  for (auto v = view.superview(); v; v = v->superview()) r = r.intersection(v->convertRectToView(v->bounds(), nullptr));
  return r.isEmpty() ? Rect::null() : r;
}

}  // namespace ui
