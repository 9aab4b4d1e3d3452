/*
 * Slides a table of menu items up from below the view's bottom edge and back, over a blurred
 * picture of the screen behind it. The position is one number, tableViewOffset_: 0 puts the
 * table's top on the bottom edge, minus the table's height shows it whole. Opening takes the
 * picture, unhides the view and animates the offset; closing animates it back to 0. Row counts,
 * heights and taps all depend on menuModels_ and the brand, so the placeholder check comes before
 * a row number is used as an index.
 */
#include "shell/TabBarMoreView.h"

#include "config/ServiceCallDM.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Window.h"
#include "shell/Additions.h"
#include "shell/ImageEffects.h"
#include "shell/Snapshot.h"
#include "radio/RadioViewCell.h"
#include "shell/TabBarMoreCell.h"
#include "shell/ZelvorColors.h"

using namespace ui;

// Setup runs after make_shared because it calls shared_from_this, which needs an owner and would
// fail in the constructor.
std::shared_ptr<TabBarMoreView> TabBarMoreView::init() {
  auto v = std::make_shared<TabBarMoreView>();
  v->setHidden(true);
  v->setupSubviews();
  return v;
}

// The order of adding is the stacking order: background at the back, then the blur, then the rows.
void TabBarMoreView::setupSubviews() {
  backgroundView_ = std::make_shared<View>();
  backgroundView_->setBackgroundColor(Color::clearColor());
  addSubview(backgroundView_);

  blurView_ = std::make_shared<View>();
  // The picture is as large as the window, so it is clipped to the part under the rows.
  blurView_->setClipsToBounds(true);
  blurView_->setUserInteractionEnabled(false);
  blurImageView_ = std::make_shared<ImageView>();
  blurView_->addSubview(blurImageView_);
  addSubview(blurView_);

  tableView_ = TableView::initWithFrameStyle({}, TableViewStyle::Plain);
  tableView_->registerClassForCellReuseIdentifier<TabBarMoreCell>(TabBarMoreCell::kReuseIdentifier);
  tableView_->registerClassForCellReuseIdentifier<RadioViewCell>(kRadioReuseIdentifier);
  tableView_->setBounces(false);
  auto self = std::static_pointer_cast<TabBarMoreView>(shared_from_this());
  // The table is owned by this view, so it gets weak pointers back; strong ones would make a
  // cycle.
  tableView_->setDataSource(std::weak_ptr<TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<TableViewDelegate>(self));
  tableView_->setEstimatedRowHeight(kRowHeight);
  tableView_->setSeparatorColor(ZelvorColors::moreMenuSeparatorColor());
  tableView_->setBackgroundColor(Color::clearColor());
  addSubview(tableView_);
  setNeedsUpdateConstraints();
}

void TabBarMoreView::setMenuModels(std::vector<std::shared_ptr<MenuModel>> models) {
  menuModels_ = std::move(models);
  tableView_->reloadData();
  // The table's height follows from the number of models, so its constraint has to be worked out
  // again.
  setNeedsUpdateConstraints();
}

void TabBarMoreView::setDelegate(std::weak_ptr<TabBarMoreViewDelegate> delegate) {
  delegate_ = std::move(delegate);
  // The old recognizer goes first, or a second call would leave two and one tap would be reported
  // twice.
  if (backgroundTap_) backgroundView_->removeGestureRecognizer(backgroundTap_);
  std::weak_ptr<TabBarMoreViewDelegate> weak = delegate_;
  backgroundTap_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& r) {
    if (auto d = weak.lock()) d->tabBarMoreViewDidTapBackgrondView(r);
  });
  backgroundView_->addGestureRecognizer(backgroundTap_);
}

long TabBarMoreView::numberOfRows() const {
  return long(menuModels_.size()) + (ServiceCallDM::getBrand() == 2 ? 1 : 0);
}

// With two items the third brand has 3 rows, so 1 is blank: 2 * 58 + 1 * 75 = 191. The other
// brands get 116.
double TabBarMoreView::tableViewHeight() const {
  long blank = numberOfRows() - long(menuModels_.size());
  return kRowHeight * double(menuModels_.size()) + kBlankRowHeight * double(blank);
}

bool TabBarMoreView::isCellAtIndexPathAPlaceholder(const IndexPath& indexPath) const {
  return indexPath.row() >= long(menuModels_.size());
}

void TabBarMoreView::updateConstraints() {
  auto self = shared_from_this();
  ConstraintMaker::updateConstraints(tableView_, [&](ConstraintMaker& m) {
    m.leading().trailing().equalTo(self);
    // The constraint is kept so that the slide can change its constant, and the stored offset
    // keeps a later pass from moving the table.
    tableViewConstraintTop_ = m.top().equalTo(LayoutAnchor::bottom(self)).offset(tableViewOffset_).constraint();
    m.height().equalTo(tableViewHeight());
  });
  ConstraintMaker::updateConstraints(blurView_, [&](ConstraintMaker& m) {
    m.leading().trailing().height().equalTo(tableView_);
    m.top().equalTo(LayoutAnchor::top(tableView_));
  });
  ConstraintMaker::updateConstraints(backgroundView_, [&](ConstraintMaker& m) { m.edges().equalTo(self); });
  View::updateConstraints();
}

void TabBarMoreView::openFromLiveCompletion(bool fromLive, std::function<void()> completion) {
  openFromLive_ = fromLive;
  // This must come before the view is unhidden and the table moves, as the picture is of the
  // screen without the list.
  takeBlurredPictureOfWhatLiesBehind();
  setHidden(false);
  animateTableViewWithOffsetCompletion(-tableViewHeight(), std::move(completion));
}

void TabBarMoreView::takeBlurredPictureOfWhatLiesBehind() {
  auto win = window();
  // Taken while the list itself is still hidden, so the picture is of the screen alone.
  bool wasHidden = isHidden();
  setHidden(true);
  auto picture = win ? Snapshot::snapshot(*win) : nullptr;
  setHidden(wasHidden);
  // No dark veil: the rows' own colour tints the blur.
  blurImageView_->setImage(picture ? ImageEffects::applyBlurWithRadiusTintColorSaturationDeltaFactorMaskImage(
                                         *picture, 12, std::nullopt, 1.8, nullptr)
                                   : nullptr);
  if (!win) return;
  // The picture lies still under the open list: in the rows' frame once open (its top at the list's bottom
  // less the table's height), the window's origin is that far up and to the left.
  layoutIfNeeded();
  // Uses the place the table will have, since it has not slid yet. In a list 568 high that fills
  // the window, a 116 high table opens at 452, so the picture sits at y -452 and lines up with the
  // screen.
  Point origin = convertPointToView({0, bounds().height() - tableViewHeight()}, win.get());
  blurImageView_->setFrame(Rect{-origin.x, -origin.y, win->bounds().width(), win->bounds().height()});
}

// Only the table moves: the view itself stays unhidden, and the completion runs after the slide.
void TabBarMoreView::close(std::function<void()> completion) {
  openFromLive_ = false;
  animateTableViewWithOffsetCompletion(0, std::move(completion));
}

void TabBarMoreView::animateTableViewWithOffsetCompletion(double offset, std::function<void()> completion) {
  tableViewOffset_ = offset;
  // Lets a pending pass create the top constraint before its constant is set; on a first opening
  // it may not exist yet.
  updateConstraintsIfNeeded();
  if (tableViewConstraintTop_) tableViewConstraintTop_->setConstant(offset);
  auto container = superview();
  View::animateWithDurationAnimationsCompletion(
      kAnimationDuration,
      [container, self = shared_from_this()] {
        // The new constant shows only through layout, so laying out inside the block is what
        // animates it.
        if (container) container->layoutIfNeeded();
        else self->layoutIfNeeded();
      },
      [completion = std::move(completion)](bool) {
        // The finished flag is ignored, so the completion also runs when the animation was cut
        // short.
        if (completion) completion();
      });
}

long TabBarMoreView::tableViewNumberOfRowsInSection(TableView&, long) { return numberOfRows(); }

std::shared_ptr<TableViewCell> TabBarMoreView::tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& p) {
  std::shared_ptr<MenuModel> model = isCellAtIndexPathAPlaceholder(p) ? nullptr : menuModels_[size_t(p.row())];
  bool radio = model && model->type == "radio";
  // The cast is unchecked: a class registered under either identifier must be a TabBarMoreCell.
  auto cell = std::static_pointer_cast<TabBarMoreCell>(
      table.dequeueReusableCellWithIdentifierForIndexPath(radio ? kRadioReuseIdentifier : TabBarMoreCell::kReuseIdentifier, p));
  cell->setMenuModel(model);
  // Set both ways for each row, since a reused cell may still be disabled from a blank or loading
  // one.
  cell->setUserInteractionEnabled(model != nullptr);
  if (auto radioCell = std::dynamic_pointer_cast<RadioViewCell>(cell); radioCell && model) {
    radioCell->setImageBasedOnRadioState();
    // A row that shows a start on its way takes no taps until the radio says how it went.
    if (radioCell->isRadioPlaying() && RadioPlayer::sharedInstance()->isLoading()) radioCell->setUserInteractionEnabled(false);
  }
  Additions::removeSeparatorInsets(*cell);
  increaseSeparatorHeightOfInCell(1, *cell);
  return cell;
}

void TabBarMoreView::increaseSeparatorHeightOfInCell(unsigned long height, TableViewCell& cell) {
  auto content = cell.contentView();
  // One line per cell, kept across reuse.
  static constexpr long kSeparatorTag = 5150;
  auto line = content->viewWithTag(kSeparatorTag);
  // A tag search includes the view it starts from, so finding the content view itself counts as no
  // line.
  if (!line || line == content) {
    line = std::make_shared<View>();
    line->setTag(kSeparatorTag);
    content->addSubview(line);
  }
  line->setBackgroundColor(tableView_->separatorColor());
  // Remaking drops the constraints of an earlier use, so they do not pile up on a reused cell.
  ConstraintMaker::remakeConstraints(line, [&](ConstraintMaker& m) {
    m.leading().trailing().bottom().equalToSuperview();
    m.height().equalTo(double(height));
  });
}

// Must agree with tableViewHeight, which adds up the same two heights.
std::optional<double> TabBarMoreView::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& p) {
  return isCellAtIndexPathAPlaceholder(p) ? kBlankRowHeight : kRowHeight;
}

void TabBarMoreView::tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& p) {
  if (isCellAtIndexPathAPlaceholder(p)) return;
  auto model = menuModels_[size_t(p.row())];
  if (model->type == "radio") {
    toggleRadioRowAtIndexPath(p);
    return;
  }
  if (auto d = delegate()) d->tabBarMoreViewDidSelectMenuModel(*this, model);
}

void TabBarMoreView::toggleRadioRowAtIndexPath(const IndexPath& p) {
  auto radio = RadioPlayer::sharedInstance();
  // While the live channel is on screen the radio cannot start.
  if (radio->radioState() == RadioStateStopped && !radio->isLoading() && openFromLive_) {
    // Only a start is refused; a radio already playing or loading can still be toggled over the
    // live screen.
    RadioPlayer::showErrorStartRadio();
    return;
  }
  // A row out of sight has no cell to change, but the radio is toggled all the same.
  if (auto cell = std::dynamic_pointer_cast<RadioViewCell>(tableView_->cellForRowAtIndexPath(p))) cell->togglePlay();
  radio->toggleRadio();
}
