#pragma once
// Readings of a layout reply that the page models share: its module list and its title.

#include "platform/foundation/Value.h"

class layout_service {
 public:
  // The reply's "modules" value as served (null when the reply has none or is not an object).
  static platform::Value getAllModules(const platform::Value& layout);
  // The reply's "title" value as served (null when absent).
  static platform::Value title(const platform::Value& layout);
};
