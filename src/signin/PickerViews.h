#pragma once
// Views the provider pickers and their more-providers lists make alike: the blurred picture of the
// application behind a modal picker, the square buttons in the top corners, the clear collection view
// each one lists its tiles in, and the one header (or footer) moved into whichever container the
// collection view hands out.

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Image.h"

#include <functional>
#include <memory>

class PickerViews {
 public:
  enum class Corner { TopLeft, TopRight };

  // The first window's picture, blurred; null when there is no window to take it from.
  static std::shared_ptr<ui::Image> blurredWindowImage();
  // The "CloseButtonImage" button, its image centred, running the action on a tap.
  static std::shared_ptr<ui::Button> closeButton(const void* target, std::function<void()> action);
  // Pins a square button of 40 points (60 on a tablet) into a top corner of its superview.
  static void layoutCornerButton(const std::shared_ptr<ui::Button>& button, Corner corner);
  // An empty, clear collection view on a default vertical flow layout, the owner its data source and delegate.
  template <class Owner>
  static std::shared_ptr<ui::CollectionView> clearCollectionView(const std::shared_ptr<Owner>& owner) {
    auto view = ui::CollectionView::initWithFrameCollectionViewLayout({}, std::make_shared<ui::CollectionViewFlowLayout>());
    view->setBackgroundColor(ui::Color::clearColor());
    view->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(owner));
    view->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(owner));
    return view;
  }
  // Moves the content (one view for the screen's life) out of wherever it is into the host, edges pinned.
  static void moveIntoHost(const std::shared_ptr<ui::View>& content, const std::shared_ptr<ui::View>& host);
};
