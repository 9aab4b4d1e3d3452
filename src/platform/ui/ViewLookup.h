#pragma once
// Finds views by what they show, as a person looking at the screen would: a label's text, a button's current
// title, a text field's text (or placeholder when empty), a text view's text or a view's accessibility label,
// on views that are visible.
//
// Visible: in the window; neither the view nor an ancestor hidden or below 0.01 alpha; some part inside the
// window and inside every clipping ancestor; and that part not wholly covered by an opaque view drawn in front
// of it (a background colour of full alpha, under no translucent ancestor). Texts match whole and exactly.

#include "platform/ui/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class Window;

struct ViewMatch {
  std::shared_ptr<View> view;
  Rect visibleRect;  // the part on screen, in window coordinates
};

class ViewLookup {
 public:
  // Visible views showing the text, front-most first (the order a tap would find them). Runs the window's
  // pending layout first.
  static std::vector<ViewMatch> visibleViewsShowingText(Window& window, const std::string& text);
  // True when the view itself shows the text (visibility aside).
  static bool showsText(const View& view, const std::string& text);
  // Visible views drawn by a player layer that has a player (videos on screen), front-most first.
  static std::vector<ViewMatch> visibleVideoViews(Window& window);
  // The part of the view a touch can reach, in window coordinates: its bounds clipped by every ancestor's
  // bounds (a point outside a view reaches none of its subviews) and the window. Null when nothing is left.
  static Rect touchableRect(const View& view);
};

}  // namespace ui
