#pragma once
// A picture of a window as it stands: its bounds at the screen's scale, opaque.

#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

#include <memory>

class Snapshot {
 public:
  static std::shared_ptr<ui::Image> snapshot(ui::Window& window);
};
