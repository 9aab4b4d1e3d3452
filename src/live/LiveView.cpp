/*
 * Builds and lays out the view tree of the live screen. The accessors make their part on first use
 * and return the same object from then on, so buildTree decides only who the parent is and what
 * lies over what. Texts in the details panel are arranged by constraints made once in
 * updateConstraints, while the larger parts get frames worked out from the bounds at every layout
 * pass. The strip's callbacks read the entries afresh from the data source and fill the cells with
 * one shared air time formatter.
 */
#include "live/LiveView.h"

#include "config/ServiceCallDM.h"
#include "live/LiveScheduleViewCell.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "shell/DateFormatterUtility.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"

using namespace ui;

namespace {
// The phone heights are fixed while the video's follows the width. On a view 320 wide the video
// ends at 180, the details at 319 and, after a gap of 2, the strip runs from 321 to 509.
constexpr double kPhoneDetailsHeight = 139;
constexpr double kPhoneScheduleHeight = 188;
// Both strip heights equal the cell heights given in collectionViewLayoutSizeForItemAtIndexPath,
// so one row of cells fills the strip; change them together.
constexpr double kTabletScheduleHeight = 167;
constexpr double kShortPhoneHeight = 568;
constexpr double kShortPhoneContentHeight = 587;
}  // namespace

// The tree is built after make_shared and not in a constructor, because liveScheduleView calls
// shared_from_this, which needs a shared_ptr that already owns the view.
std::shared_ptr<LiveView> LiveView::initView() {
  auto view = std::make_shared<LiveView>();
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  view->buildTree();
  return view;
}

void LiveView::buildTree() {
  bool tablet = DeviceUtility::isTablet();
  addSubview(backgroundImageView());
  addSubview(scrollView());
  scrollView()->addSubview(videoContainerView());
  // On tablets the panel gets its labels here but no parent: LiveViewController::createVideoPlayer
  // puts it into the controls of each new player.
  auto details = showDetailsContainerView();
  details->addSubview(showNameLabel());
  details->addSubview(episodeNameLabel());
  if (tablet) {
    details->addSubview(ratingLabel());
    // Brand 2 has no description on tablets. The brand test in updateConstraints has to agree with
    // this one, or a constraint would name a label that is outside the panel.
    if (ServiceCallDM::getBrand() != 2) details->addSubview(showDescriptionLabel());
    scrollView()->addSubview(liveScheduleView());
    scrollView()->addSubview(scheduleErrorView());
    scheduleErrorView()->addSubview(scheduleErrorPaddingView());
    // Over everything, so that it also covers the video in the player controls' container.
    addSubview(livePlayerErrorView());
  } else {
    details->addSubview(showDescriptionLabel());
    details->addSubview(ratingLabel());
    scrollView()->addSubview(details);
    // As a child of the scroll view the panel takes its frame in content coordinates and scrolls
    // along with the video; the tablet's panel needs its position converted instead.
    scrollView()->addSubview(livePlayerErrorView());
    scrollView()->addSubview(liveScheduleView());
    scrollView()->addSubview(scheduleErrorView());
  }
  setNeedsUpdateConstraints();
}

// --- parts ---

std::shared_ptr<View> LiveView::videoContainerView() {
  if (!videoContainerView_) {
    videoContainerView_ = std::make_shared<View>();
    videoContainerView_->setBackgroundColor(Color::clearColor());
  }
  return videoContainerView_;
}

std::shared_ptr<View> LiveView::showDetailsContainerView() {
  if (!showDetailsContainerView_) {
    showDetailsContainerView_ = std::make_shared<View>();
    showDetailsContainerView_->setBackgroundColor(DeviceUtility::isTablet() ? Color::clearColor() : Color::whiteColor());
    // On tablets the panel is pinned into the player controls by constraints; on phones the live view places
    // it by its frame.
    showDetailsContainerView_->setTranslatesAutoresizingMaskIntoConstraints(!DeviceUtility::isTablet());
    // A view with interaction switched off takes no touches, so on tablets the panel does not
    // catch those meant for the player controls it lies over.
    showDetailsContainerView_->setUserInteractionEnabled(false);
  }
  return showDetailsContainerView_;
}

std::shared_ptr<Label> LiveView::showNameLabel() {
  if (!showNameLabel_) {
    showNameLabel_ = std::make_shared<Label>();
    // Zero lines means no limit: on phones a long name wraps and pushes the labels below it down,
    // on tablets it keeps to one line.
    showNameLabel_->setNumberOfLines(DeviceUtility::isTablet() ? 1 : 0);
    showNameLabel_->setFont(ZelvorFonts::liveShowNameLabelFont());
    showNameLabel_->setTextColor(ZelvorColors::liveScreenShowName().value_or(Color::blackColor()));
  }
  return showNameLabel_;
}

std::shared_ptr<Label> LiveView::episodeNameLabel() {
  if (!episodeNameLabel_) {
    episodeNameLabel_ = std::make_shared<Label>();
    episodeNameLabel_->setNumberOfLines(2);
    episodeNameLabel_->setFont(ZelvorFonts::liveEpisodeNameLabelFont());
    episodeNameLabel_->setTextColor(ZelvorColors::liveScreenShowInfoColor().value_or(Color::blackColor()));
  }
  return episodeNameLabel_;
}

std::shared_ptr<Label> LiveView::showDescriptionLabel() {
  if (!showDescriptionLabel_) {
    showDescriptionLabel_ = std::make_shared<Label>();
    showDescriptionLabel_->setNumberOfLines(2);
    showDescriptionLabel_->setFont(ZelvorFonts::liveShowDescriptionLabelFont());
    showDescriptionLabel_->setTextColor(ZelvorColors::liveShowDescriptionLabelColor().value_or(Color::blackColor()));
  }
  return showDescriptionLabel_;
}

std::shared_ptr<Label> LiveView::ratingLabel() {
  if (!ratingLabel_) {
    ratingLabel_ = std::make_shared<Label>();
    ratingLabel_->setFont(ZelvorFonts::liveRatingLabelFont());
    ratingLabel_->setTextColor(ZelvorColors::liveScreenShowInfoColor().value_or(Color::blackColor()));
  }
  return ratingLabel_;
}

// Makes the strip and its air time formatter in one go. airtimeDateFormatter() relies on this: it
// calls here first and then dereferences the formatter.
std::shared_ptr<CollectionView> LiveView::liveScheduleView() {
  if (!liveScheduleView_) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(2);
    liveScheduleView_ = CollectionView::initWithFrameCollectionViewLayout(Rect{}, layout);
    liveScheduleView_->setBackgroundColor(Color::clearColor());
    liveScheduleView_->setScrollEnabled(true);
    auto self = std::static_pointer_cast<LiveView>(shared_from_this());
    liveScheduleView_->setDelegate(std::static_pointer_cast<CollectionViewDelegate>(self));
    liveScheduleView_->setDataSource(std::static_pointer_cast<CollectionViewDataSource>(self));
    liveScheduleView_->registerClassForCellWithReuseIdentifier<LiveScheduleViewCell>(LiveScheduleViewCell::kReuseIdentifier);
    airtimeDateFormatter_ = std::make_unique<platform::DateFormatter>();
    airtimeDateFormatter_->setDateStyle(platform::DateFormatter::Style::None);
    airtimeDateFormatter_->setTimeStyle(platform::DateFormatter::Style::Short);
    // The zone is read once, when the strip is made; without a known offset the formatter keeps
    // its default zone.
    if (auto zone = DateFormatterUtility::timeZoneWithGeoUserOffset()) airtimeDateFormatter_->setTimeZone(*zone);
  }
  return liveScheduleView_;
}

std::shared_ptr<ScrollView> LiveView::scrollView() {
  if (!scrollView_) {
    scrollView_ = std::make_shared<ScrollView>();
    // Keeps the pull and bounce even when the content is no taller than the view, as on phones
    // whose content height is set to 0.
    scrollView_->setAlwaysBounceVertical(true);
  }
  return scrollView_;
}

std::shared_ptr<ImageView> LiveView::backgroundImageView() {
  if (!backgroundImageView_) {
    backgroundImageView_ = std::make_shared<ImageView>();
    // The background is drawn at a tablet's proportions: filled in proportion and clipped, its bubbles stay round.
    backgroundImageView_->setContentMode(ViewContentMode::ScaleAspectFill);
    backgroundImageView_->setClipsToBounds(true);
    // Brand 0 has the picture on phones and tablets, the other brands only on tablets; elsewhere
    // the plain colour below is the whole background.
    if (ServiceCallDM::getBrand() == 0 || DeviceUtility::isTablet())
      backgroundImageView_->setImage(Image::imageNamed("BackgroundImage"));
    backgroundImageView_->setBackgroundColor(ZelvorColors::liveScreenBackgroundColor());
  }
  return backgroundImageView_;
}

std::shared_ptr<ScheduleErrorView> LiveView::scheduleErrorView() {
  if (!scheduleErrorView_) {
    scheduleErrorView_ = ScheduleErrorView::initView();
    scheduleErrorView_->setHidden(true);
  }
  return scheduleErrorView_;
}

std::shared_ptr<LivePlayerErrorView> LiveView::livePlayerErrorView() {
  if (!livePlayerErrorView_) {
    livePlayerErrorView_ = LivePlayerErrorView::initView();
    // This view places the panel by its frame (over the video, in layoutSubviews): without the frame's own
    // constraints the layout would size the panel to its text and leave part of the picture uncovered.
    livePlayerErrorView_->setTranslatesAutoresizingMaskIntoConstraints(true);
    // LiveViewController reads this hidden flag as its answer to whether a player error is
    // displayed, so there is no separate state to keep in step.
    livePlayerErrorView_->setHidden(true);
  }
  return livePlayerErrorView_;
}

std::shared_ptr<View> LiveView::scheduleErrorPaddingView() {
  if (!scheduleErrorPaddingView_) {
    scheduleErrorPaddingView_ = std::make_shared<View>();
    scheduleErrorPaddingView_->setBackgroundColor(Color::whiteColor());
  }
  return scheduleErrorPaddingView_;
}

// --- panels ---

std::vector<std::shared_ptr<ScheduleTileData>> LiveView::scheduleItems() {
  auto source = dataSource();
  return source ? source->scheduleItemsForLiveView(*this) : std::vector<std::shared_ptr<ScheduleTileData>>{};
}

// The strip and its error panel share one frame, so this and hideScheduleError switch both
// together and one of them shows at a time.
void LiveView::showScheduleError() {
  liveScheduleView()->setHidden(true);
  scheduleErrorView()->setHidden(false);
}

void LiveView::hideScheduleError() {
  liveScheduleView()->setHidden(false);
  scheduleErrorView()->setHidden(true);
}

void LiveView::showPlayerErrorWithMessage(const std::string& message) {
  livePlayerErrorView()->setHidden(false);
  livePlayerErrorView()->errorMessageLabel()->setText(message);
  // Asks for a layout pass so that the panel is put over the video again; on tablets its frame
  // depends on where the video container lies at that moment.
  setNeedsLayout();
}

void LiveView::hidePlayerError() { livePlayerErrorView()->setHidden(true); }

// --- layout ---

// The labels sit in the details panel by constraints (on tablets the panel rides in the player controls, so
// it is placed by its host); the live view's own parts are placed by frames in layoutSubviews.
void LiveView::updateConstraints() {
  // The system may call this many times, and makeConstraints adds to what is there, so the flag
  // keeps the set from being made twice.
  if (!constraintsMade_) {
    constraintsMade_ = true;
    auto details = showDetailsContainerView();
    long brand = ServiceCallDM::getBrand();
    // Phone labels hang from the top of the panel. In a panel 320 wide the texts run from 12 to
    // 272, which leaves the right edge, up to 308, to the rating.
    if (!DeviceUtility::isTablet()) {
      ConstraintMaker::makeConstraints(showNameLabel(), [&](ConstraintMaker& m) {
        m.top().equalTo(details).offset(14);
        m.leading().equalTo(details).offset(12);
        m.trailing().equalTo(details).offset(-48);
      });
      ConstraintMaker::makeConstraints(episodeNameLabel(), [&](ConstraintMaker& m) {
        m.top().equalTo(LayoutAnchor::bottom(showNameLabel())).offset(brand == 2 ? 6 : 0);
        m.leading().equalTo(details).offset(12);
        m.trailing().equalTo(details).offset(-48);
      });
      ConstraintMaker::makeConstraints(showDescriptionLabel(), [&](ConstraintMaker& m) {
        m.top().equalTo(LayoutAnchor::bottom(episodeNameLabel())).offset(5);
        m.leading().equalTo(details).offset(12);
        m.trailing().equalTo(details).offset(-48);
      });
      ConstraintMaker::makeConstraints(ratingLabel(), [&](ConstraintMaker& m) {
        m.top().equalTo(details).offset(14);
        m.trailing().equalTo(details).offset(-12);
        // Tied to the top and the bottom of the name, the rating is as tall as the name, however
        // many lines that wraps to.
        m.bottom().equalTo(LayoutAnchor::bottom(showNameLabel()));
      });
    } else {
      // Distance from the top of the lower label to the bottom of the one above: -4 leaves 4
      // points between them, 5 lets their boxes overlap by 5.
      double gap = brand == 0 ? 5 : -4;
      // Pins a label's bottom edge to the anchor, so the tablet stack grows upwards from the
      // bottom of the panel and a taller text moves the labels above it.
      auto stackUnder = [&](const std::shared_ptr<Label>& label, const LayoutAnchor& anchor, double offset) {
        ConstraintMaker::makeConstraints(label, [&](ConstraintMaker& m) {
          m.bottom().equalTo(anchor).offset(offset);
          m.left().equalTo(details).offset(30);
          m.width().equalTo(LayoutAnchor::width(details)).multipliedBy(0.85);
          if (label == showNameLabel_ && brand == 2) m.right().equalTo(details).offset(-48);
        });
      };
      if (brand != 2) {
        stackUnder(showDescriptionLabel(), LayoutAnchor::bottom(details), -25);
        stackUnder(episodeNameLabel(), LayoutAnchor::top(showDescriptionLabel()), gap);
      } else {
        // With no description the episode name takes the lowest place, and the show name is
        // stacked on it just as for the other brands.
        stackUnder(episodeNameLabel(), LayoutAnchor::bottom(details), -25);
      }
      stackUnder(showNameLabel(), LayoutAnchor::top(episodeNameLabel()), gap);
      ConstraintMaker::makeConstraints(ratingLabel(), [&](ConstraintMaker& m) {
        m.bottom().equalTo(details).offset(-31);
        m.right().equalTo(details).offset(-30);
      });
    }
  }
  View::updateConstraints();
}

void LiveView::layoutSubviews() {
  View::layoutSubviews();
  Rect b = bounds();
  double width = b.size.width;
  bool tablet = DeviceUtility::isTablet();
  backgroundImageView()->setFrame(b);
  scrollView()->setFrame(b);
  // The factor is 9/16: a width of 320 gives a height of 180, and 1024 gives 576.
  Rect video{{0, 0}, {width, width * 0.5625}};
  videoContainerView()->setFrame(video);
  double scheduleTop;
  double scheduleHeight;
  if (tablet) {
    scheduleTop = video.size.height;
    scheduleHeight = kTabletScheduleHeight;
    // The player error panel is a child of the live view itself; it follows the video container on screen.
    Point origin = videoContainerView()->convertPointToView({0, 0}, this);
    livePlayerErrorView()->setFrame({origin, video.size});
  } else {
    Rect details{{0, video.size.height}, {width, kPhoneDetailsHeight}};
    showDetailsContainerView()->setFrame(details);
    livePlayerErrorView()->setFrame(video);
    scheduleTop = details.origin.y + details.size.height + 2;
    scheduleHeight = kPhoneScheduleHeight;
  }
  Rect schedule{{0, scheduleTop}, {width, scheduleHeight}};
  liveScheduleView()->setFrame(schedule);
  scheduleErrorView()->setFrame(schedule);
  // A white band of 5 points along the top edge of the tablet's schedule error panel.
  if (tablet) scheduleErrorPaddingView()->setFrame({{0, 0}, {width, 5}});
  if (tablet) {
    // A tenth more than the visible height, so a tablet can always scroll a little: a view 768
    // high gets content of about 845.
    scrollView()->setContentSize({width, static_cast<double>(static_cast<float>(b.size.height) * 1.1f)});
  } else {
    // The fixed coordinate space does not turn with the device, so rotation leaves the choice
    // alone. A screen 480 high gets 587 points to scroll through; from 568 up the height is 0 and
    // nothing scrolls beyond the bounce.
    double screenHeight = Screen::mainScreen()->fixedCoordinateSpaceBounds().size.height;
    scrollView()->setContentSize({width, screenHeight >= kShortPhoneHeight ? 0 : kShortPhoneContentHeight});
  }
}

// --- schedule strip ---

long LiveView::collectionViewNumberOfItemsInSection(CollectionView&, long) {
  return static_cast<long>(scheduleItems().size());
}

std::shared_ptr<CollectionViewCell> LiveView::collectionViewCellForItemAtIndexPath(CollectionView& view,
                                                                                  const IndexPath& path) {
  auto cell = view.dequeueReusableCellWithReuseIdentifierForIndexPath(LiveScheduleViewCell::kReuseIdentifier, path);
  auto items = scheduleItems();
  auto liveCell = std::dynamic_pointer_cast<LiveScheduleViewCell>(cell);
  // The entries are read anew here and may be fewer than when the strip asked for their count,
  // hence the range check; a cell past the end is returned without new content.
  if (liveCell && path.item >= 0 && static_cast<size_t>(path.item) < items.size())
    liveCell->updateCellWithDataDateFormatter(items[path.item], airtimeDateFormatter());
  return cell;
}

std::optional<Size> LiveView::collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                        const IndexPath&) {
  return DeviceUtility::isTablet() ? Size{135, 167} : Size{152, 188};
}
