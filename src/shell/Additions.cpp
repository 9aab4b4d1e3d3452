/*
 * Overwrites whatever separator inset the cell had with zero on all four sides.
 */
#include "shell/Additions.h"

void Additions::removeSeparatorInsets(ui::TableViewCell& cell) { cell.setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0}); }
