/*
 * Runs the live tab's picker in two states chosen by the intro flag: a single "get started" tile,
 * or the grid of providers with "more providers" in a section of its own. Tapping the intro tile
 * starts the sign-in flow, whose handler clears the flag and so switches the answers of the data
 * source methods to the grid; tapping a grid tile selects that provider. The header, footer and
 * provider list are made on first use and handed to the base class through its virtual getters.
 * Tile sizes and insets come from the in-context picker's static helpers, so both grids share one
 * layout.
 */
#include "signin/LiveMVPDPickerViewController.h"

#include "platform/ui/Screen.h"
#include "playback/VideoManager.h"
#include "shell/ZelvorFonts.h"
#include "signin/ContextMVPDPickerViewController.h"
#include "signin/MVPDPickerCollectionViewFooter.h"
#include "signin/MVPDPickerCollectionViewHeader.h"

void LiveMVPDPickerViewController::init() {
  // The base set-up runs first, then the background of this picker is put in place.
  MVPDPickerViewController::init();
  setMvpdPickerBackgroundImageView(std::make_shared<ui::ImageView>(ui::Image::imageNamed("BackgroundImage")));
}

std::shared_ptr<LiveMVPDPickerCollectionViewHeader> LiveMVPDPickerViewController::liveMVPDPickerCollectionViewHeader() {
  if (!header_) header_ = MVPDPickerCollectionViewHeader::create<LiveMVPDPickerCollectionViewHeader>();
  return header_;
}

std::shared_ptr<LiveMVPDPickerCollectionViewFooter> LiveMVPDPickerViewController::liveMVPDPickerCollectionViewFooter() {
  if (!footer_) {
    footer_ = MVPDPickerCollectionViewFooter::create<LiveMVPDPickerCollectionViewFooter>();
    // Bound inside the creation branch, so the button is wired once however often the footer is
    // asked for.
    bindFAQButton(*footer_);
  }
  return footer_;
}

std::shared_ptr<LiveMoreProvidersViewController> LiveMVPDPickerViewController::liveMoreProvidersViewController() {
  if (!moreProviders_) {
    moreProviders_ = MoreProvidersViewController::create<LiveMoreProvidersViewController>();
    // Adopted once, on creation; later calls return the same list screen.
    adoptMoreProvidersList(*moreProviders_);
  }
  return moreProviders_;
}

std::shared_ptr<MVPDPickerCollectionViewHeader> LiveMVPDPickerViewController::mvpdPickerCollectionViewHeader() {
  return liveMVPDPickerCollectionViewHeader();
}
std::shared_ptr<MVPDPickerCollectionViewFooter> LiveMVPDPickerViewController::mvpdPickerCollectionViewFooter() {
  return liveMVPDPickerCollectionViewFooter();
}
std::shared_ptr<MoreProvidersViewController> LiveMVPDPickerViewController::moreProvidersViewController() {
  return liveMoreProvidersViewController();
}

void LiveMVPDPickerViewController::viewWillDisappear(bool animated) {
  MVPDPickerViewController::viewWillDisappear(animated);
  // The intro tap registers the picker's delegate with the shared controller, which outlives this
  // screen's appearance, so the registration is dropped when the screen goes away.
  VideoManager::instance()->adobePassController()->setCongratsDelegate({});
}

void LiveMVPDPickerViewController::adobePassWebViewDismissedWithErrorMessage(const std::string& message) {
  // An empty message stops here: neither the delegate nor the base class hears of it. Otherwise
  // the delegate is told before the base class acts.
  if (message.empty()) return;
  if (auto d = delegate()) d->didCloseMVPDPickerWithErrorMessage(*this, message);
  MVPDPickerViewController::adobePassWebViewDismissedWithErrorMessage(message);
}

long LiveMVPDPickerViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
  // The intro answers of one section and one item belong together with the single cell returned
  // below; change them as a set.
  if (isIntroScreen()) return 1;
  return numberOfSectionsAddingMoreProviderInExclusiveSection(true);
}

long LiveMVPDPickerViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) {
  if (isIntroScreen()) return 1;
  return numberOfItemsInSectionIsMoreProviderInExclusiveSection(section, true);
}

std::shared_ptr<ui::CollectionViewCell> LiveMVPDPickerViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
  if (isIntroScreen()) return getStartedCellInCollectionView(view);
  return cellForItemAtIndexPathInCollectionViewWithDistributorFont(indexPath, view,
                                                                   ZelvorFonts::liveMVPDCellDistributorLabelFont());
}

void LiveMVPDPickerViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                          const ui::IndexPath& indexPath) {
  auto controller = VideoManager::instance()->adobePassController();
  if (isIntroScreen()) {
    // The delegate has to be registered before the flow starts, so that it is in place for
    // whatever the flow reports.
    controller->setCongratsDelegate(std::static_pointer_cast<CongratsPlayerManagerDelegate>(delegate()));
    // The handler holds the picker weakly, so a sign-in still under way does not keep it alive; if
    // the picker is gone by then, the handler does nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    controller->presentAuthenticationFlowFromOriginClassicFlowHandler(std::string("live"), [weak] {
      auto s = std::dynamic_pointer_cast<LiveMVPDPickerViewController>(weak.lock());
      if (!s) return;
      s->setIntroScreen(false);
      s->trackPageStart();
    });
    // The intro tile stands for no provider, so its tap must not reach the selection below.
    return;
  }
  controller->setAuthenticationOrigin(std::string("live"));
  selectDistributorAtIndexPath(indexPath);
}

std::optional<ui::Size> LiveMVPDPickerViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& view, ui::CollectionViewLayout&, const ui::IndexPath& indexPath) {
  // The last section gets the "more providers" size: with three sections that is section 2. On the
  // intro screen the count is 1, so section 0 is the last one and its tile gets that size too.
  return ContextMVPDPickerViewController::threeAcrossItemSize(
      view.bounds().size.width, indexPath.section == numberOfSectionsInCollectionView(view) - 1);
}

std::optional<ui::EdgeInsets> LiveMVPDPickerViewController::collectionViewLayoutInsetForSectionAtIndex(
    ui::CollectionView& view, ui::CollectionViewLayout&, long) {
  return ContextMVPDPickerViewController::threeAcrossInsets(view.bounds().size.width);
}

std::optional<ui::Size> LiveMVPDPickerViewController::collectionViewLayoutReferenceSizeForHeaderInSection(
    ui::CollectionView& view, ui::CollectionViewLayout&, long section) {
  ui::Size size = referenceSizeForHeaderInSectionHeaderView(section, mvpdPickerCollectionViewHeader());
  // A single tile (the intro screen, or a grid of one) sits in the lower half of the screen.
  if (section == 0 && numberOfSectionsInCollectionView(view) == 1)
    size.height = ui::Screen::mainScreen()->bounds().size.height / 2;
  return size;
}

std::optional<ui::Size> LiveMVPDPickerViewController::collectionViewLayoutReferenceSizeForFooterInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, long section) {
  return referenceSizeForFooterInSectionFooterView(section, mvpdPickerCollectionViewFooter());
}
