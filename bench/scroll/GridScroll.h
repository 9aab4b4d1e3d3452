#pragma once
// The toolkit's own scrolling yardstick: a 1,000-item grid of labelled image cells scrolled from top to bottom,
// one frame per step. Shared by the scroll benchmark and the benchmarks that compare a screen against it.

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gridscroll {

using namespace ui;

constexpr long kItems = 1000;
constexpr double kFrameStep = 24;  // points scrolled per frame (a brisk fling at 60 frames a second)

struct GridCell : CollectionViewCell {
  static inline long alive = 0;
  std::shared_ptr<ImageView> image = std::make_shared<ImageView>();
  std::shared_ptr<Label> label = std::make_shared<Label>();
  explicit GridCell(const Rect& frame) : CollectionViewCell(frame) { ++alive; }
  ~GridCell() override { --alive; }
  void layoutSubviews() override {
    CollectionViewCell::layoutSubviews();
    if (!image->superview()) {
      contentView()->addSubview(image);
      contentView()->addSubview(label);
    }
    Rect b = bounds();
    image->setFrame(Rect(0, 0, b.width(), b.height() - 24));
    label->setFrame(Rect(4, b.height() - 22, b.width() - 8, 20));
  }
};

struct Source : CollectionViewDataSource {
  std::shared_ptr<Image> picture;
  Source() {
    auto bitmap = std::make_shared<platform::Bitmap>();
    bitmap->width = 64;
    bitmap->height = 48;
    bitmap->stride = 64 * 4;
    bitmap->pixels.resize(size_t(bitmap->stride) * 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        std::uint32_t argb = 0xff000000u | std::uint32_t(x * 4) << 16 | std::uint32_t(y * 5) << 8 | 0x80u;
        *reinterpret_cast<std::uint32_t*>(bitmap->pixels.data() + size_t(y) * size_t(bitmap->stride) + size_t(x) * 4) = argb;
      }
    picture = std::make_shared<Image>(bitmap, 1);
  }
  long collectionViewNumberOfItemsInSection(CollectionView&, long) override { return kItems; }
  std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& cv,
                                                                          const IndexPath& p) override {
    auto cell = std::static_pointer_cast<GridCell>(cv.dequeueReusableCellWithReuseIdentifierForIndexPath("tile", p));
    cell->image->setImage(picture);
    cell->label->setText("Episode " + std::to_string(p.item + 1));
    return cell;
  }
};

struct Grid {
  std::shared_ptr<Source> source = std::make_shared<Source>();
  std::shared_ptr<CollectionView> view;
  Grid() {
    auto flow = std::make_shared<CollectionViewFlowLayout>();
    flow->setItemSize({100, 120});
    flow->setMinimumInteritemSpacing(5);
    flow->setMinimumLineSpacing(5);
    flow->setSectionInset({5, 5, 5, 5});
    view = CollectionView::initWithFrameCollectionViewLayout(Rect(0, 0, 320, 568), flow);
    view->registerClassForCellWithReuseIdentifier<GridCell>("tile");
    view->setDataSource(source);
    view->layoutIfNeeded();
  }
  // Moves one frame down, wrapping to the top after the end; true when a whole pass is done.
  bool step() {
    double y = view->contentOffset().y + kFrameStep;
    bool wrapped = y > view->maximumContentOffset().y;
    view->setContentOffset({0, wrapped ? 0 : y});
    view->layoutIfNeeded();
    return wrapped;
  }
  long frames() const { return long(view->maximumContentOffset().y / kFrameStep) + 1; }
};


}  // namespace gridscroll
