/*
 * Adapts the base provider picker: it has its own header, footer and list of further providers,
 * and its grid sits below a close button. These parts are made on first request and kept, and the
 * overridden accessors hand out the same objects under their base types. The data model reports to
 * the header, which is its delegate. The collection view callbacks add this picker's font, sizes
 * and section choices and leave the rest to helpers of the base class.
 */
#include "signin/ContextMVPDPickerViewController.h"

#include "platform/ui/ConstraintMaker.h"
#include "shell/ZelvorFonts.h"
#include "signin/MVPDPickerCollectionViewFooter.h"
#include "signin/MVPDPickerCollectionViewHeader.h"
#include "signin/PickerDataModel.h"
#include "signin/PickerViews.h"

#include <algorithm>

void ContextMVPDPickerViewController::init() {
  MVPDPickerViewController::init();
  setMvpdPickerBackgroundImageView(std::make_shared<ui::ImageView>(PickerViews::blurredWindowImage()));
}

std::optional<std::string> ContextMVPDPickerViewController::getOmniPageName() {
  // A show title of "Nova" gives "Nova:mvpd picker"; without a title the name is "context:mvpd
  // picker".
  return showTitle_.value_or("context") + ":mvpd picker";
}

void ContextMVPDPickerViewController::makePickerDataModelRequestForObjectIdWithLinkType(const std::string& objectId,
                                                                                       const std::string& linkType) {
  // Going through pickerDataModel() makes sure the header is attached as delegate before the
  // request starts.
  pickerDataModel()->makeRequestForWithLinkType(objectId, linkType);
}

std::shared_ptr<ContextMVPDPickerCollectionViewHeader> ContextMVPDPickerViewController::contextMVPDPickerCollectionViewHeader() {
  // There must be one header only: the data model reports to this object and the collection view
  // callbacks use it too. A second one would be left without the model's results.
  if (!header_) header_ = MVPDPickerCollectionViewHeader::create<ContextMVPDPickerCollectionViewHeader>();
  return header_;
}

std::shared_ptr<ContextMVPDPickerCollectionViewFooter> ContextMVPDPickerViewController::contextMVPDPickerCollectionViewFooter() {
  if (!footer_) {
    footer_ = MVPDPickerCollectionViewFooter::create<ContextMVPDPickerCollectionViewFooter>();
    // Bound where the footer is made, so repeated calls do not bind the button again.
    bindFAQButton(*footer_);
  }
  return footer_;
}

std::shared_ptr<ContextMoreProvidersViewController> ContextMVPDPickerViewController::contextMoreProvidersViewController() {
  if (!moreProviders_) {
    moreProviders_ = MoreProvidersViewController::create<ContextMoreProvidersViewController>();
    adoptMoreProvidersList(*moreProviders_);
  }
  return moreProviders_;
}

std::shared_ptr<PickerDataModel> ContextMVPDPickerViewController::pickerDataModel() {
  if (!pickerDataModel_) {
    pickerDataModel_ = std::make_shared<PickerDataModel>();
    pickerDataModel_->setPickerDataModelDelegate(
        std::static_pointer_cast<PickerDataModelDelegate>(contextMVPDPickerCollectionViewHeader()));
  }
  return pickerDataModel_;
}

// An override cannot narrow a shared_ptr return type, so the accessor with the exact type exists
// beside this one. The same goes for the footer and the providers list.
std::shared_ptr<MVPDPickerCollectionViewHeader> ContextMVPDPickerViewController::mvpdPickerCollectionViewHeader() {
  return contextMVPDPickerCollectionViewHeader();
}
std::shared_ptr<MVPDPickerCollectionViewFooter> ContextMVPDPickerViewController::mvpdPickerCollectionViewFooter() {
  return contextMVPDPickerCollectionViewFooter();
}
std::shared_ptr<MoreProvidersViewController> ContextMVPDPickerViewController::moreProvidersViewController() {
  return contextMoreProvidersViewController();
}

void ContextMVPDPickerViewController::viewDidLoad() {
  MVPDPickerViewController::viewDidLoad();
  // Added after the base has set up its own views, so that the button lies above them.
  view()->addSubview(closeButton());
}

void ContextMVPDPickerViewController::layoutView() {
  MVPDPickerViewController::layoutView();
  layoutCloseButton();
}

void ContextMVPDPickerViewController::layoutMVPDPickerCollectionView() {
  auto close = closeButton();
  // Remaking replaces the earlier constraints, so another layout pass does not pile up a second
  // set. The top hangs from the close button, which therefore has to be in the view already.
  ui::ConstraintMaker::remakeConstraints(mvpdPickerCollectionView(), [&](ui::ConstraintMaker& m) {
    m.top().equalTo(ui::LayoutAnchor::bottom(close));
    m.left().bottom().right().equalToSuperview();
  });
}

long ContextMVPDPickerViewController::numberOfSectionsInCollectionView(ui::CollectionView&) {
  // The item count below passes the same true; if the two differed, the sections and their items
  // would describe different arrangements.
  return numberOfSectionsAddingMoreProviderInExclusiveSection(true);
}

long ContextMVPDPickerViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) {
  return numberOfItemsInSectionIsMoreProviderInExclusiveSection(section, true);
}

std::shared_ptr<ui::CollectionViewCell> ContextMVPDPickerViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& view, const ui::IndexPath& indexPath) {
  return cellForItemAtIndexPathInCollectionViewWithDistributorFont(indexPath, view,
                                                                   ZelvorFonts::contextMVPDCellDistributorLabelFont());
}

void ContextMVPDPickerViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                             const ui::IndexPath& indexPath) {
  selectDistributorAtIndexPath(indexPath);
}

std::optional<ui::Size> ContextMVPDPickerViewController::threeAcrossItemSize(double width, bool lastSection) {
  // On a phone a width of 375 gives 347, and the side insets of 13 leave 349, so one cell fills a
  // row.
  if (!isTablet()) return ui::Size{width - 28, 70};
  // Three cells of 220 take 660 of the 662 wide column, which leaves 2 for the gaps; a cell in the
  // last section spans the whole column.
  return lastSection ? ui::Size{662, 63} : ui::Size{220, 83};
}

ui::EdgeInsets ContextMVPDPickerViewController::threeAcrossInsets(double width) {
  if (!isTablet()) return {1, 13, 0, 13};
  // Centers the 662 wide column: a width of 768 gives 53 on each side. A view narrower than the
  // column gets 0, not a negative inset.
  double side = std::max(0.0, (width - 662) / 2);
  return {1, side, 0, side};
}

std::optional<ui::Size> ContextMVPDPickerViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& view, ui::CollectionViewLayout&, const ui::IndexPath& indexPath) {
  // Sections count from 0, so with three of them the last is 2. The count is asked for afresh
  // because it can change with the providers.
  return threeAcrossItemSize(view.bounds().size.width, indexPath.section == numberOfSectionsInCollectionView(view) - 1);
}

std::optional<ui::EdgeInsets> ContextMVPDPickerViewController::collectionViewLayoutInsetForSectionAtIndex(
    ui::CollectionView& view, ui::CollectionViewLayout&, long) {
  // The section is ignored, so all sections share the same side edges and line up.
  return threeAcrossInsets(view.bounds().size.width);
}

std::optional<ui::Size> ContextMVPDPickerViewController::collectionViewLayoutReferenceSizeForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, long section) {
  // Passes the kept header itself, so the size is worked out from the same object the data model
  // reports to.
  return referenceSizeForHeaderInSectionHeaderView(section, mvpdPickerCollectionViewHeader());
}

std::optional<ui::Size> ContextMVPDPickerViewController::collectionViewLayoutReferenceSizeForFooterInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, long section) {
  return referenceSizeForFooterInSectionFooterView(section, mvpdPickerCollectionViewFooter());
}
