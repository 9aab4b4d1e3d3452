#pragma once
// The provider picker of the live tab. It is not presented: the live tab makes it once, becomes its delegate,
// sets its intro flag and shows it as a child screen while the viewer is signed out. See docs/pickers.md.
//
//   auto picker = MVPDPickerViewController::create<LiveMVPDPickerViewController>();
//   picker->setDelegate(container);          // an MVPDPickerViewControllerDelegate
//   picker->setIntroScreen(showGetStarted);  // the single "get started" tile instead of the grid
//
// The delegate hears didFinishPlayingCongratsVideo (then didDismissMVPDPickerViewController) after a sign-in
// through the picker, and didCloseMVPDPickerWithErrorMessage when the provider's login page closed with an
// error. The picker has no close button; it never takes itself off the screen.

#include "signin/MVPDPickerViewController.h"

#include <memory>
#include <optional>
#include <string>

class LiveMVPDPickerCollectionViewHeader;
class LiveMVPDPickerCollectionViewFooter;
class LiveMoreProvidersViewController;

class LiveMVPDPickerViewController : public MVPDPickerViewController {
 public:
  std::string className() const override { return "LiveMVPDPickerViewController"; }
  void init() override;

  std::shared_ptr<LiveMVPDPickerCollectionViewHeader> liveMVPDPickerCollectionViewHeader();
  std::shared_ptr<LiveMVPDPickerCollectionViewFooter> liveMVPDPickerCollectionViewFooter();
  std::shared_ptr<LiveMoreProvidersViewController> liveMoreProvidersViewController();

  std::shared_ptr<MVPDPickerCollectionViewHeader> mvpdPickerCollectionViewHeader() override;
  std::shared_ptr<MVPDPickerCollectionViewFooter> mvpdPickerCollectionViewFooter() override;
  std::shared_ptr<MoreProvidersViewController> moreProvidersViewController() override;
  long maxNumberOfItemsPerSection() override { return isTablet() && !isIntroScreen() ? 3 : 1; }
  std::optional<std::string> getOmniPageName() override { return std::string("live tv:mvpd picker"); }

  void viewWillDisappear(bool animated) override;
  void adobePassWebViewDismissedWithErrorMessage(const std::string& message) override;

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
  std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView& view,
                                                                              ui::CollectionViewLayout&, long section) override;
  std::optional<ui::Size> collectionViewLayoutReferenceSizeForFooterInSection(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&, long section) override;

 private:
  std::shared_ptr<LiveMVPDPickerCollectionViewHeader> header_;
  std::shared_ptr<LiveMVPDPickerCollectionViewFooter> footer_;
  std::shared_ptr<LiveMoreProvidersViewController> moreProviders_;
};
