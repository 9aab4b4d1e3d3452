#pragma once
// Draws a view tree with cairo: backgrounds, corner radii, borders, masks, sublayers (gradients, shapes,
// video), custom drawing (labels, images), alpha, hidden views, transforms and clipping, using the values on
// screen now (animations in flight included). Output is a bitmap at a given scale, or a PNG. A view's custom
// drawing is kept at device resolution and composited again while its drawing key is unchanged and it moves by
// whole pixels, so that scrolling composites instead of laying out text and resampling images again; so is a
// whole subtree that can be described and held still (a tray's row or tile), composited as one picture.

#include <cstddef>  // before Bitmap.h, which uses size_t

#include "platform/foundation/Bitmap.h"

#include <memory>
#include <string>

namespace ui {

class View;
class Window;

class Renderer {
 public:
  // The view's bounds at `scale` pixels per point; the view's own transform and position are not applied. The
  // pixels of the frame returned last are drawn into again once nothing else holds it.
  static std::shared_ptr<platform::Bitmap> renderView(View& view, double scale);
  // The window at the screen's scale, after a layout pass.
  static std::shared_ptr<platform::Bitmap> snapshotWindow(Window& window);
  // Views that describe their drawing (View::drawingKey) have it kept between renders and composited again
  // while nothing it depends on changed. On by default; off draws every view anew (for comparisons).
  static void setKeepsDrawings(bool keep);
  static bool writePng(const platform::Bitmap& bitmap, const std::string& path);
  static std::shared_ptr<platform::Bitmap> readPng(const std::string& path);
};

}  // namespace ui
