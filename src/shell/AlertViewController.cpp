/*
 * Lists the alert's buttons and closes it at most once: a tap and a dismissal without action share
 * dismissed_, and whichever comes first wins.
 */
#include "shell/AlertViewController.h"

// A missing title leaves no gap here, while tap indexes stay fixed: without a destructive title
// the first other title is second in this list but still taps as 2.
std::vector<std::string> AlertViewController::buttonTitles() const {
  std::vector<std::string> out;
  if (cancelTitle) out.push_back(*cancelTitle);
  if (destructiveTitle) out.push_back(*destructiveTitle);
  out.insert(out.end(), otherTitles.begin(), otherTitles.end());
  return out;
}

bool AlertViewController::tapButtonAtIndex(long index) {
  if (dismissed_) return false;
  bool exists = (index == 0 && cancelTitle) || (index == 1 && destructiveTitle) ||
                (index >= 2 && static_cast<size_t>(index - 2) < otherTitles.size());
  if (!exists) return false;
  // Set before closing and before the block runs, so a second tap from inside either is refused.
  dismissed_ = true;
  auto block = std::move(tapBlock);
  tapBlock = nullptr;  // the block may hold the alert's caller
  if (presentingViewController()) dismissViewControllerAnimatedCompletion(false, nullptr);
  if (block) block(index);
  return true;
}

void AlertViewController::dismissWithoutAction() {
  if (dismissed_) return;
  dismissed_ = true;
  tapBlock = nullptr;
  if (presentingViewController()) dismissViewControllerAnimatedCompletion(true, nullptr);
}
