#pragma once
// Table cells whose separators run from edge to edge.

#include "platform/ui/TableViewCell.h"

class Additions {
 public:
  // The separator inset becomes zero. The toolkit's cells have no layout margins, so there is nothing
  // else to clear.
  static void removeSeparatorInsets(ui::TableViewCell& cell);
};
