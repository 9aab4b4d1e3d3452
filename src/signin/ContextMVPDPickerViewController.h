#pragma once
// The picker shown when a signed-out viewer taps content that needs a TV provider: the tapped content's
// artwork (from the picker service) above the text, the logo grid with the "more providers" tile in a row of
// its own on a tablet, a close button. The tile dispatcher that shows it is its delegate and replays the tap
// after the sign-in.

#include "signin/MVPDPickerViewController.h"

#include <memory>
#include <optional>
#include <string>

class ContextMVPDPickerCollectionViewHeader;
class ContextMVPDPickerCollectionViewFooter;
class ContextMoreProvidersViewController;
class PickerDataModel;

class ContextMVPDPickerViewController : public MVPDPickerViewController {
 public:
  std::string className() const override { return "ContextMVPDPickerViewController"; }
  void init() override;

  const std::optional<std::string>& showTitle() const { return showTitle_; }
  void setShowTitle(std::optional<std::string> title) { showTitle_ = std::move(title); }
  void makePickerDataModelRequestForObjectIdWithLinkType(const std::string& objectId, const std::string& linkType);

  std::shared_ptr<ContextMVPDPickerCollectionViewHeader> contextMVPDPickerCollectionViewHeader();
  std::shared_ptr<ContextMVPDPickerCollectionViewFooter> contextMVPDPickerCollectionViewFooter();
  std::shared_ptr<ContextMoreProvidersViewController> contextMoreProvidersViewController();
  std::shared_ptr<PickerDataModel> pickerDataModel();

  std::shared_ptr<MVPDPickerCollectionViewHeader> mvpdPickerCollectionViewHeader() override;
  std::shared_ptr<MVPDPickerCollectionViewFooter> mvpdPickerCollectionViewFooter() override;
  std::shared_ptr<MoreProvidersViewController> moreProvidersViewController() override;
  long maxNumberOfItemsPerSection() override { return isTablet() ? 3 : 1; }
  std::optional<std::string> getOmniPageName() override;

  void viewDidLoad() override;
  void layoutView() override;
  void layoutMVPDPickerCollectionView() override;

  long numberOfSectionsInCollectionView(ui::CollectionView&) override;
  long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                              const ui::IndexPath& indexPath) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view, ui::CollectionViewLayout&,
                                                                     const ui::IndexPath& indexPath) override;
  std::optional<ui::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView& view,
                                                                           ui::CollectionViewLayout&, long) override;
  std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                               ui::CollectionViewLayout&, long) override {
    return 1;
  }
  std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                    ui::CollectionViewLayout&,
                                                                                    long) override {
    return 1;
  }
  std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&, long section) override;
  std::optional<ui::Size> collectionViewLayoutReferenceSizeForFooterInSection(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&, long section) override;

  // The tablet grid of the in-context and live pickers: rows of three 220-point tiles with 1-point gaps, the
  // "more providers" row 662 points wide, centred (181-point insets on a 1024-point wide screen).
  static std::optional<ui::Size> threeAcrossItemSize(double width, bool lastSection);
  static ui::EdgeInsets threeAcrossInsets(double width);

 private:
  std::optional<std::string> showTitle_;
  std::shared_ptr<ContextMVPDPickerCollectionViewHeader> header_;
  std::shared_ptr<ContextMVPDPickerCollectionViewFooter> footer_;
  std::shared_ptr<ContextMoreProvidersViewController> moreProviders_;
  std::shared_ptr<PickerDataModel> pickerDataModel_;
};
