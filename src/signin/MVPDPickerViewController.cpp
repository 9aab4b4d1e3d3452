/*
 * Lays out a grid of provider tiles, passes the tile the viewer picks to the sign-in controller,
 * and closes once the sign-in is through. Records flow from the provider list through a lazy split
 * into grid and remainder, and static arithmetic maps index paths to records. A choice made on the
 * grid or in the more-providers list goes through didSelectDistributorWithDataModel, which marks
 * this picker as the one that answers the sign-in notification. Closings meet in
 * dismissPickerAnimatedCompletion, which informs the delegate. Views and callbacks use
 * shared_from_this, so a shared pointer must own the picker before they are first asked for.
 */
#include "signin/MVPDPickerViewController.h"

#include "analytics/Trackable.h"
#include "analytics/TrackingManager.h"
#include "config/AppSettings.h"
#include "config/ServiceCallDM.h"
#include "config/ServiceCallManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Layer.h"
#include "playback/VideoManager.h"
#include "settings/SettingsWebViewController.h"
#include "shell/CompositeRoundCorners.h"
#include "shell/DeviceUtility.h"
#include "signin/CongratsPlayerManager.h"
#include "signin/DistributorDataModel.h"
#include "signin/MVPDPickerCollectionViewCell.h"
#include "signin/MVPDPickerCollectionViewFooter.h"
#include "signin/MVPDPickerCollectionViewHeader.h"
#include "signin/PickerViews.h"
#include "signin/SignInNotifications.h"

#include <cmath>
#include <stdexcept>

// One slot shared by all pickers: a choice on another picker takes it over. It is filled when a
// provider is handed to the sign-in controller and emptied by the sign-in or by a login error.
// Being weak, it does not keep a closed picker alive.
std::weak_ptr<MVPDPickerViewController> MVPDPickerViewController::selectingPicker_;

namespace {

// Being noreturn, it lets the value-returning operations below consist of this call alone, without
// a dummy return value. A kind that forgets an override fails with the operation's name at the
// first call, not at compile time.
[[noreturn]] void mustOverride(const char* operation) {
  throw std::logic_error(std::string("You must override ") + operation + " in a subclass");
}

}  // namespace

bool MVPDPickerViewController::isTablet() { return DeviceUtility::isTablet(); }

MVPDPickerViewController::MVPDPickerViewController() {
  // Observed from creation to release; the blocks run on the main thread while the picker lives (the
  // destructor removes them before anything of the picker goes).
  auto center = platform::NotificationCenter::defaultCenter();
  center->addObserver(this, kAdobePassAuthenticated, nullptr, [this](const platform::Notification&) {
    onAdobePassAuthenticated();
  });
  center->addObserver(this, kVideoSubscriberAccessStatusChanged, nullptr, [this](const platform::Notification&) {
    onVideoSubscriberAccessStatusChanged();
  });
}

MVPDPickerViewController::~MVPDPickerViewController() {
  // The observer blocks hold a bare this, so a block left registered would run on a destroyed
  // picker.
  platform::NotificationCenter::defaultCenter()->removeObserver(this);
}

std::shared_ptr<MVPDPickerViewController> MVPDPickerViewController::selectingPicker() { return selectingPicker_.lock(); }

// ---- Grid arithmetic ----

long MVPDPickerViewController::sectionsForCount(long count, long perRow, bool exclusive, bool tablet) {
  // Example for a tablet with 9 records, 3 per row and an exclusive last tile: the other 8 need
  // ceil(8 / 3) = 3 rows, plus 1 for the tile, so 4 sections. The float division matters, because
  // whole-number division would lose the partly filled row.
  if (count <= 0) return 0;
  if (!tablet) return count;
  long e = exclusive ? 1 : 0;
  // Keeps the division below away from zero when a kind answers 0 or less.
  perRow = std::max(1L, perRow);
  return static_cast<long>(std::ceil(static_cast<float>(count - e) / static_cast<float>(perRow))) + e;
}

long MVPDPickerViewController::itemsInSection(long section, long count, long perRow, bool exclusive, long sections,
                                              bool tablet) {
  // The sections argument must come from sectionsForCount with the same count, perRow and
  // exclusive values, or the wrong row is taken for the short one. With 9 records, 3 per row and
  // an exclusive tile, the 4 sections hold 3, 3, 2 and 1 tiles, 9 in all.
  if (!tablet) return 1;
  long e = exclusive ? 1 : 0;
  perRow = std::max(1L, perRow);
  // Tested before the short row, so that the exclusive tile's own section never takes part in the
  // remainder below.
  if (e == 1 && section == sections - 1) return 1;
  if (section == sections - 1 - e) {
    long rest = (count - e) % perRow;
    // A remainder of 0 means the last ordinary row is full, not empty: 7 records with one
    // exclusive leave 6, and 6 % 3 = 0 gives a row of 3.
    return rest == 0 ? perRow : rest;
  }
  return perRow;
}

long MVPDPickerViewController::objectIndexFor(const ui::IndexPath& indexPath, long count, long perRow, bool tablet) {
  // The clamp below is what finds the exclusive tile. With 9 records at 3 per row, it sits at
  // section 3, item 0, which computes to 3 * 3 + 0 = 9 and is cut to 8, the last record. With no
  // records the result is 0, which is not a valid index, so callers check for an empty list first.
  long index = tablet ? indexPath.section * std::max(1L, perRow) + indexPath.item : indexPath.section;
  return std::max(0L, std::min(index, count - 1));
}

long MVPDPickerViewController::numberOfSectionsAddingMoreProviderInExclusiveSection(bool exclusive) {
  return sectionsForCount(static_cast<long>(distributorDataModels().size()), maxNumberOfItemsPerSection(), exclusive,
                          isTablet());
}

long MVPDPickerViewController::numberOfItemsInSectionIsMoreProviderInExclusiveSection(long section, bool exclusive) {
  auto list = mvpdPickerCollectionView();
  // The section count is asked of the data source rather than computed here, so a kind's own
  // answer counts. The exclusive flag must match the one the kind used for that answer.
  long sections = numberOfSectionsInCollectionView(*list);
  return itemsInSection(section, static_cast<long>(distributorDataModels().size()), maxNumberOfItemsPerSection(),
                        exclusive, sections, isTablet());
}

long MVPDPickerViewController::objectIndexAtIndexPath(const ui::IndexPath& indexPath) {
  return objectIndexFor(indexPath, static_cast<long>(distributorDataModels().size()), maxNumberOfItemsPerSection(),
                        isTablet());
}

ui::Size MVPDPickerViewController::referenceSizeForHeaderInSectionHeaderView(long section,
                                                                             const std::shared_ptr<ui::View>& header) {
  // Only the first section carries the header; the others get an empty size.
  if (section != 0 || !header) return {0, 0};
  return header->systemLayoutSizeFittingSize(ui::kLayoutFittingCompressedSize);
}

ui::Size MVPDPickerViewController::referenceSizeForFooterInSectionFooterView(long section,
                                                                             const std::shared_ptr<ui::View>& footer) {
  if (!footer) return {0, 0};
  long sections = numberOfSectionsInCollectionView(*mvpdPickerCollectionView());
  // On a phone the footer belongs under the last record's section. The test for a single section
  // covers a grid that shows one tile while more records exist: with 5 records and 1 section,
  // section 0 is not 4 but still gets the footer.
  bool last = isTablet() ? section == sections - 1
                         : section == static_cast<long>(distributorDataModels().size()) - 1 || sections == 1;
  if (!last) return {0, 0};
  return footer->systemLayoutSizeFittingSize(ui::kLayoutFittingCompressedSize);
}

std::shared_ptr<ui::CollectionViewCell> MVPDPickerViewController::cellForItemAtIndexPathInCollectionViewWithDistributorFont(
    const ui::IndexPath& indexPath, ui::CollectionView& view, std::shared_ptr<ui::Font> font) {
  // The unchecked cast relies on mvpdPickerCollectionView() having registered this cell class
  // under kCellIdentifier; another collection view passed in must do the same.
  auto cell = std::static_pointer_cast<MVPDPickerCollectionViewCell>(
      view.dequeueReusableCellWithReuseIdentifierForIndexPath(kCellIdentifier, indexPath));
  const auto& records = distributorDataModels();
  // With no records the index would come out as 0 and read past the end of the list, so the cell
  // is returned without being set up.
  if (!records.empty()) cell->setupCellWithDistributorDataModelAndDistributorLabelFont(records[objectIndexAtIndexPath(indexPath)], font);
  if (ServiceCallDM::getBrand() != 2) return cell;
  long sections = numberOfSectionsInCollectionView(view);
  long last = sections - 1;
  // The first row's length stands for the grid's width, so its last item marks the right edge. On
  // a phone each section has one tile, which makes item 0 both edges.
  long firstRowItems = collectionViewNumberOfItemsInSection(view, 0);
  bool edgeSection = indexPath.section == 0 || indexPath.section == last;
  bool edgeItem = indexPath.item == 0 || indexPath.item == firstRowItems - 1;
  if (!edgeSection || !edgeItem) return cell;
  long corner;
  if (isTablet()) {
    if (indexPath.section == 0)
      corner = indexPath.item == 0 ? CompositeRoundCorners::CompositeCornerTopLeft : CompositeRoundCorners::CompositeCornerTopRight;
    else
      corner = indexPath.item == 0 ? CompositeRoundCorners::CompositeCornerBottomLeft : CompositeRoundCorners::CompositeCornerBottomRight;
  } else {
    // A phone tile spans the whole row, so the first tile takes both top corners and the last
    // takes both bottom ones, where a tablet tile takes a single corner.
    corner = indexPath.section == 0 ? CompositeRoundCorners::CompositeCornerTop : CompositeRoundCorners::CompositeCornerBottom;
  }
  CompositeRoundCorners::roundCornersWithRadius(*cell, corner, 6);
  return cell;
}

std::shared_ptr<ui::CollectionViewCell> MVPDPickerViewController::getStartedCellInCollectionView(ui::CollectionView& view) {
  // Always dequeues for section 0, item 0, so the tile is meant for a grid whose first position it
  // fills. It stands alone there, hence the rounding of all corners for brand 2.
  auto cell = std::static_pointer_cast<MVPDPickerCollectionViewCell>(
      view.dequeueReusableCellWithReuseIdentifierForIndexPath(kCellIdentifier, ui::IndexPath{0, 0}));
  cell->setupCellWithDistributorDataModelAndDistributorLabelFont(pseudoRecord(MVPDPickerCollectionViewCell::kGetStartedId),
                                                                 nullptr);
  if (ServiceCallDM::getBrand() == 2) CompositeRoundCorners::roundCornersWithRadius(*cell, CompositeRoundCorners::CompositeCornerAll, 6);
  return cell;
}

// ---- What the kinds supply ----

std::shared_ptr<MVPDPickerCollectionViewHeader> MVPDPickerViewController::mvpdPickerCollectionViewHeader() {
  mustOverride("mvpdPickerCollectionViewHeader");
}
std::shared_ptr<MVPDPickerCollectionViewFooter> MVPDPickerViewController::mvpdPickerCollectionViewFooter() {
  mustOverride("mvpdPickerCollectionViewFooter");
}
std::shared_ptr<MoreProvidersViewController> MVPDPickerViewController::moreProvidersViewController() {
  mustOverride("moreProvidersViewController");
}
long MVPDPickerViewController::maxNumberOfItemsPerSection() { mustOverride("maxNumberOfItemsPerSection"); }
std::optional<std::string> MVPDPickerViewController::getOmniPageName() { mustOverride("getOmniPageName"); }

void MVPDPickerViewController::bindFAQButton(MVPDPickerCollectionViewFooter& footer) {
  // The footer stores this action, so a strong pointer in it would keep the picker alive for as
  // long as the footer lives. The weak pointer has the base class's type and is cast back when the
  // button is tapped.
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  footer.addFAQButtonTargetAction(this, [weak](ui::Control&) {
    if (auto s = std::dynamic_pointer_cast<MVPDPickerViewController>(weak.lock())) s->faqButtonTapped();
  });
}

void MVPDPickerViewController::adoptMoreProvidersList(MoreProvidersViewController& list) {
  // Hands over the remainder of the split, without the grid's providers. With the picker as
  // delegate, the list's choice, back and close taps arrive in the moreProvidersViewController...
  // methods below.
  list.setDistributorDataModels(distributorDataModelsTiered());
  list.setDelegate(std::static_pointer_cast<MoreProvidersViewControllerDelegate>(self()));
}

void MVPDPickerViewController::selectDistributorAtIndexPath(const ui::IndexPath& indexPath) {
  const auto& records = distributorDataModels();
  if (records.empty()) return;
  didSelectDistributorWithDataModel(records[objectIndexAtIndexPath(indexPath)]);
}

// ---- Records ----

std::shared_ptr<DistributorDataModel> MVPDPickerViewController::pseudoRecord(const std::string& idName) {
  // Only idName is filled in. That is enough for tiles that stand for an action rather than a
  // provider, because the selection code tells them apart by this name.
  auto record = std::make_shared<DistributorDataModel>();
  record->idName = idName;
  return record;
}

const std::vector<std::shared_ptr<DistributorDataModel>>& MVPDPickerViewController::distributors() {
  // Kept after the first read, so later changes to the facade's list do not reach this picker
  // unless setDistributors is called.
  if (!distributors_) distributors_ = VideoManager::instance()->getDistributors();
  return *distributors_;
}

void MVPDPickerViewController::setDistributors(std::vector<std::shared_ptr<DistributorDataModel>> list) {
  distributors_ = std::move(list);
  // Both halves are dropped so that the next read splits the new list. References obtained earlier
  // from the record accessors must not be used after this call.
  grid_.reset();
  tiered_.reset();
}

void MVPDPickerViewController::splitDistributors() {
  // Both halves are created together, so whichever accessor comes first fills the other too, and
  // an empty result still counts as done. Example: tiers "0", "1", none, "0" give a grid of the
  // first and fourth providers plus the more-providers tile, and a remainder of the second and
  // third.
  grid_.emplace();
  tiered_.emplace();
  for (const auto& d : distributors()) {
    if (!d) continue;
    if (d->tier == std::optional<std::string>("0")) grid_->push_back(d);
    else tiered_->push_back(d);
  }
  // Must stay the last record: the exclusive row and the clamp in objectIndexFor both take the
  // tile from the end of the grid.
  if (!tiered_->empty()) grid_->push_back(pseudoRecord(MVPDPickerCollectionViewCell::kMoreProvidersId));
}

const std::vector<std::shared_ptr<DistributorDataModel>>& MVPDPickerViewController::distributorDataModels() {
  if (!grid_) splitDistributors();
  return *grid_;
}

const std::vector<std::shared_ptr<DistributorDataModel>>& MVPDPickerViewController::distributorDataModelsTiered() {
  if (!tiered_) splitDistributors();
  return *tiered_;
}

void MVPDPickerViewController::setIntroScreen(bool intro) {
  if (intro == introScreen_) return;
  // The flag changes at once but the grid reloads on a later turn of the main loop, so code
  // running in between sees the new mode with the old tiles. The weak pointer lets the picker go
  // away before the reload comes.
  introScreen_ = intro;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  platform::RunLoop::main().post([weak] {
    if (auto s = std::dynamic_pointer_cast<MVPDPickerViewController>(weak.lock())) s->mvpdPickerCollectionView()->reloadData();
  });
}

// ---- Views ----

std::shared_ptr<ui::Button> MVPDPickerViewController::closeButton() {
  if (!closeButton_) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    closeButton_ = PickerViews::closeButton(this, [weak] {
      if (auto s = std::dynamic_pointer_cast<MVPDPickerViewController>(weak.lock())) s->closeButtonTapped();
    });
  }
  return closeButton_;
}

std::shared_ptr<ui::CollectionView> MVPDPickerViewController::mvpdPickerCollectionView() {
  if (!collectionView_) {
    // Made on first use, with the picker as its source through self(). That throws while no shared
    // pointer owns the picker, so this must not be called from a constructor.
    collectionView_ = PickerViews::clearCollectionView(self());
    collectionView_->registerClassForCellWithReuseIdentifier<MVPDPickerCollectionViewCell>(kCellIdentifier);
    // Headers and footers are registered as plain containers, because the real content is a single
    // view that is moved into them on request.
    collectionView_->registerClassForSupplementaryViewOfKindWithReuseIdentifier<ui::CollectionReusableView>(
        ui::kCollectionElementKindSectionHeader, kHeaderIdentifier);
    collectionView_->registerClassForSupplementaryViewOfKindWithReuseIdentifier<ui::CollectionReusableView>(
        ui::kCollectionElementKindSectionFooter, kFooterIdentifier);
  }
  return collectionView_;
}

std::shared_ptr<CongratsPlayerManager> MVPDPickerViewController::congratsPlayerManager() {
  if (!congratsPlayerManager_) {
    congratsPlayerManager_ = std::make_shared<CongratsPlayerManager>();
    congratsPlayerManager_->setDelegate(std::static_pointer_cast<CongratsPlayerManagerDelegate>(self()));
  }
  return congratsPlayerManager_;
}

void MVPDPickerViewController::viewDidLoad() {
  auto root = view();
  // Added before the grid so that it lies beneath it. A background set after the view has loaded
  // is not added here, and layoutBackgroundImageView skips one without a superview.
  if (background_) root->addSubview(background_);
  root->addSubview(mvpdPickerCollectionView());
}

void MVPDPickerViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  layoutView();
}

void MVPDPickerViewController::updateViewConstraints() {
  ui::ViewController::updateViewConstraints();
  layoutView();
}

void MVPDPickerViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // A viewer who is already signed in gets neither the page-start event nor the scroll hint. The
  // intro screen skips only the event.
  if (ServiceCallManager::instance()->isUserAuthenticated()) return;
  if (!introScreen_) trackPageStart();
  mvpdPickerCollectionView()->flashScrollIndicators();
}

void MVPDPickerViewController::layoutView() {
  layoutBackgroundImageView();
  layoutMVPDPickerCollectionView();
}

void MVPDPickerViewController::layoutBackgroundImageView() {
  // The constraints below refer to the superview, so there must be one.
  if (!background_ || !background_->superview()) return;
  // The brand's background is drawn for one screen shape: it fills every other shape uncut in proportion (its
  // bubbles stay round), the overflow clipped.
  background_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
  background_->setClipsToBounds(true);
  ui::ConstraintMaker::remakeConstraints(background_, [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
}

void MVPDPickerViewController::layoutMVPDPickerCollectionView() {
  ui::ConstraintMaker::remakeConstraints(mvpdPickerCollectionView(), [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
}

void MVPDPickerViewController::layoutCloseButton() {
  PickerViews::layoutCornerButton(closeButton(), PickerViews::Corner::TopRight);
}

std::shared_ptr<ui::CollectionReusableView> MVPDPickerViewController::collectionViewViewForSupplementaryElementOfKindAtIndexPath(
    ui::CollectionView& view, const std::string& kind, const ui::IndexPath& indexPath) {
  std::shared_ptr<ui::View> content;
  std::string identifier;
  if (kind == ui::kCollectionElementKindSectionHeader) {
    content = mvpdPickerCollectionViewHeader();
    identifier = kHeaderIdentifier;
  } else if (kind == ui::kCollectionElementKindSectionFooter) {
    content = mvpdPickerCollectionViewFooter();
    identifier = kFooterIdentifier;
  } else {
    return nullptr;
  }
  auto host = view.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(kind, identifier, indexPath);
  // The one header (or footer) moves into whichever container the collection view hands out.
  PickerViews::moveIntoHost(content, host);
  // The container may have been measured with other content or none, so its size has to be worked
  // out again after the move.
  host->invalidateIntrinsicContentSize();
  return host;
}

// ---- Flow ----

void MVPDPickerViewController::didSelectDistributorWithDataModel(const std::shared_ptr<DistributorDataModel>& model) {
  if (!model) return;
  // Stored before the branches, so it also holds the more-providers record until a real provider
  // is chosen. onAdobePassAuthenticated reads it after the sign-in.
  selected_ = model;
  trackClickAndMVPD(std::nullopt, model->idName);
  // This tile opens a list instead of starting a sign-in. Two clicks are tracked for it, first
  // with the record's name and then as "open more mvpds".
  if (model->idName == std::optional<std::string>(MVPDPickerCollectionViewCell::kMoreProvidersId)) {
    trackClickAndMVPD(std::string("open more mvpds"), std::nullopt);
    auto list = moreProvidersViewController();
    // A second tap while the list is already open must not add it again.
    if (list->parentViewController().get() == this) return;
    // Containment order matters: the list becomes a child first, its view needs a superview before
    // the constraints can refer to one, and didMoveToParentViewController ends the transition.
    addChildViewController(list);
    view()->addSubview(list->view());
    ui::ConstraintMaker::remakeConstraints(list->view(), [](ui::ConstraintMaker& m) { m.edges().equalToSuperview(); });
    list->didMoveToParentViewController(this);
    return;
  }
  if (!model->idName) return;
  // Claimed before the call, so that a sign-in announced while the call is still running already
  // finds this picker.
  selectingPicker_ = self();
  VideoManager::instance()->adobePassController()->setSelectedProviderFromViewController(*model->idName, self());
}

bool MVPDPickerViewController::isMoreProvidersShown() {
  for (const auto& child : childViewControllers())
    if (std::dynamic_pointer_cast<MoreProvidersViewController>(child)) return true;
  return false;
}

void MVPDPickerViewController::moreProvidersViewControllerDidSelectDistributorWithDataModel(
    MoreProvidersViewController&, const std::shared_ptr<DistributorDataModel>& model) {
  // A choice from the list takes the same path as a grid tile. The list is not removed here, so it
  // stays on screen above the grid during the sign-in.
  didSelectDistributorWithDataModel(model);
}

void MVPDPickerViewController::moreProvidersViewControllerDidTapBackButton(MoreProvidersViewController& list,
                                                                         const std::shared_ptr<ui::Button>&) {
  // Removal can drop the last strong reference to the list while its own callback is still
  // running; this one holds it until the end.
  auto keep = list.shared_from_this();
  list.willMoveToParentViewController(nullptr);
  // viewIfLoaded avoids creating a view merely to remove it.
  if (auto v = list.viewIfLoaded()) v->removeFromSuperview();
  list.removeFromParentViewController();
  trackClickAndMVPD(std::string("close more mvpds"), std::nullopt);
}

void MVPDPickerViewController::moreProvidersViewControllerDidTapCloseButton(MoreProvidersViewController&,
                                                                          const std::shared_ptr<ui::Button>&) {
  closeButtonTapped();
}

void MVPDPickerViewController::onAdobePassAuthenticated() {
  // The sign-in belongs to the picker the viewer chose the provider on; every other picker stays as it is.
  if (selectingPicker_.lock().get() != this) return;
  // Cleared first, so a repeated notification is ignored until a provider is chosen again.
  selectingPicker_.reset();
  // Setting the distributor or starting the clip may lead an owner to release the picker; this
  // reference keeps it alive to the end of the method.
  auto keep = self();
  // Without raw data the current distributor stays as it was. With Apple's single sign-on, this
  // method then neither plays the clip nor closes the picker.
  if (selected_ && !selected_->rawData.is_null()) VideoManager::instance()->setCurrentDistributor(selected_->rawData);
  if (!VideoManager::instance()->adobePassController()->isUsingAppleSSO()) showCongratulationsVideo();
}

void MVPDPickerViewController::showCongratulationsVideo() { congratsPlayerManager()->showCongratulationsVideo(); }

void MVPDPickerViewController::didFinishPlayingCongratsVideo() {
  // The completion holds the delegate instead of the picker, so the end of the clip is reported
  // even if the picker is gone by then. The delegate hears didDismissMVPDPickerViewController
  // first, then this. The success event below is sent without waiting for the closing animation.
  std::weak_ptr<MVPDPickerViewControllerDelegate> weakDelegate = delegate_;
  // The closing itself tells the delegate of the dismissal; the completion adds the end of the clip.
  dismissPickerAnimatedCompletion(true, [weakDelegate] {
    if (auto d = weakDelegate.lock()) d->didFinishPlayingCongratsVideo();
  });
  trackAuthComplete();
}

void MVPDPickerViewController::dismissPickerAnimatedCompletion(bool animated, std::function<void()> completion) {
  // A request made during a closing is dropped together with its completion, so a double tap on
  // the close button yields one dismissal message.
  if (dismissing_) return;
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  auto finished = [weak, completion] {
    auto s = std::dynamic_pointer_cast<MVPDPickerViewController>(weak.lock());
    // Cleared before the delegate is called, so the delegate may ask for a new closing from within
    // its callback. If the picker no longer exists, the dismissal message is left out but the
    // completion still runs.
    if (s) s->dismissing_ = false;
    if (s) {
      if (auto d = s->delegate()) d->didDismissMVPDPickerViewController();
    }
    if (completion) completion();
  };
  // Set before either path begins, because finished clears it. If a dismissal completed at once
  // and the flag were set afterwards, it would stay true and block every later closing.
  dismissing_ = true;
  if (presentingViewController()) {
    dismissViewControllerAnimatedCompletion(animated, finished);
    return;
  }
  // Embedded (the live tab's picker) or already gone: nothing to take off the screen; the owner switches
  // screens on the delegate calls, which must still come.
  platform::RunLoop::main().post(finished);
}

void MVPDPickerViewController::adobePassWebViewDismissedWithErrorMessage(const std::string& message) {
  // A page closed without a text is the viewer's own back button: the picker stays.
  if (message.empty()) return;
  // Gives up the claim on the sign-in, but only if it is still this picker's, since another may
  // have taken it since. After an empty message the claim stays, so a sign-in that still follows
  // is answered here.
  if (selectingPicker_.lock().get() == this) selectingPicker_.reset();
  platform::Log::linef("Dismissing MVPDPickerViewController with error: %s", message.c_str());
  dismissPickerAnimatedCompletion(true, nullptr);
}

void MVPDPickerViewController::closeButtonTapped() {
  trackClickAndMVPD(std::string("close"), std::nullopt);
  dismissPickerAnimatedCompletion(true, nullptr);
}

void MVPDPickerViewController::faqButtonTapped() {
  trackClickAndMVPD(std::string("faq"), std::nullopt);
  auto url = ServiceCallManager::instance()->getLearnMoreURL();
  // The tap has been tracked by now even when there is no page to open.
  if (!url) {
    platform::Log::line("MVPDPickerViewController: no FAQ page is configured");
    return;
  }
  SettingsWebViewController::presentWithUrl(self(), *url);
}

void MVPDPickerViewController::onVideoSubscriberAccessStatusChanged() {
  bool granted = AppSettings::isVideoSubscriberPermissionGranted();
  // With permission granted, the sign-in controller gets this picker as its congratulations
  // delegate, and the intro screen is turned on. Without it, the picker returns to the provider
  // grid; an unchanged state causes no reload in the base setIntroScreen.
  if (granted)
    VideoManager::instance()->adobePassController()->setCongratsDelegate(
        std::static_pointer_cast<CongratsPlayerManagerDelegate>(self()));
  setIntroScreen(granted);
}

// ---- Analytics ----

void MVPDPickerViewController::trackPageStart() {
  auto t = std::make_shared<Trackable>();
  t->events.push_back("event7");
  t->addContextForKeyValue(std::string("pagetype"), std::string(kPageType));
  t->addContextForKeyValue(std::string("pagename"), getOmniPageName());
  TrackingManager::sharedInstance()->trackAppTrackable(AppTrackerEventType::PAGESTART, t);
}

void MVPDPickerViewController::trackClickAndMVPD(const std::optional<std::string>& clickName,
                                                 const std::optional<std::string>& mvpd) {
  auto page = getOmniPageName();
  // Without a page name no click is sent at all. Otherwise the parts are joined with colons: page
  // "settings" with click "close" gives "settings:close", and with provider "abc" instead gives
  // "settings:abc" plus the "mvpd" value and "event6".
  if (!page) return;
  std::string linkName = *page;
  auto t = std::make_shared<Trackable>();
  if (clickName) linkName += ":" + *clickName;
  if (mvpd) {
    linkName += ":" + *mvpd;
    t->addContextForKeyValue(std::string("mvpd"), mvpd);
    t->events.push_back("event6");
  }
  t->addContextForKeyValue(std::string("pagetype"), std::string(kPageType));
  TrackingManager::sharedInstance()->trackLinkLinkNameTrackable("o", linkName, t);
}

void MVPDPickerViewController::trackAuthComplete() {
  // Sent from didFinishPlayingCongratsVideo, so it marks the end of the clip rather than the
  // moment the sign-in notification arrives.
  auto hub = TrackingManager::sharedInstance();
  if (!hub) return;
  auto t = std::make_shared<Trackable>();
  t->addContextForKeyValue(std::string("auth_context"), std::string("default"));
  hub->trackAuthTrackable(AuthTrackerEventType::AUTHNSUCCESS, t);
}
