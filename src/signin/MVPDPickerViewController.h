#pragma once
// The provider picker: the screen on which a signed-out viewer chooses a television provider and signs in.
// This is the base of the three pickers (settings, in-context, live) and is never shown itself. It splits
// the provider list into the logo grid (tier "0") and the rest (the more-providers list), lays the tiles out
// (one per row on a phone, several on a tablet, optionally with the "more providers" tile in a row of its own),
// hands a chosen provider to the sign-in controller (which opens the provider's login page from the picker),
// reacts to the sign-in with the congratulations clip and closes, and sends the picker's analytics.
//
// Only the picker on which the viewer chose the provider reacts to the sign-in: a picker that exists
// elsewhere (the live tab's, say) neither plays the clip nor closes.
//
// Its delegate hears of the picker's closing once per closing, and of the end of the congratulations clip.
// An embedded picker (the live tab's) is not presented: its "dismissal" only tells the delegate, which switches
// screens itself.
//
// Concrete pickers are made with create<T>() (they set up their views through virtual operations).

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "signin/AdobePassController.h"
#include "signin/AdobePassWebViewController.h"
#include "signin/MoreProvidersViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CongratsPlayerManager;
class DistributorDataModel;
class MVPDPickerViewController;
class MVPDPickerCollectionViewHeader;
class MVPDPickerCollectionViewFooter;
class MVPDPickerCollectionViewCell;

class MVPDPickerViewControllerDelegate : public CongratsPlayerManagerDelegate {
 public:
  virtual void didDismissMVPDPickerViewController() {}
  // Only the live picker sends it: its login page closed with an error text.
  virtual void didCloseMVPDPickerWithErrorMessage(MVPDPickerViewController&, const std::string&) {}
};

class MVPDPickerViewController : public ui::ViewController,
                                 public AdobePassWebViewControllerDelegate,
                                 public CongratsPlayerManagerDelegate,
                                 public MoreProvidersViewControllerDelegate,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout {
 public:
  static constexpr const char* kCellIdentifier = "reusableCellIdentifier";
  static constexpr const char* kHeaderIdentifier = "reusableHeaderViewIdentifier";
  static constexpr const char* kFooterIdentifier = "reusableFooterViewIdentifier";
  static constexpr const char* kPageType = "mvpdpicker";

  template <class T>
  static std::shared_ptr<T> create() {
    auto picker = std::make_shared<T>();
    picker->init();
    return picker;
  }
  MVPDPickerViewController();
  ~MVPDPickerViewController() override;
  std::string className() const override { return "MVPDPickerViewController"; }
  // Set-up that needs the picker's own shared pointer; create() runs it once. Kinds call the base first.
  virtual void init() {}

  // ---- The grid's arithmetic (count: grid records; perRow: tiles per row on a tablet; exclusive: the last
  // record sits in a row of its own). A phone has one record per section. ----
  static long sectionsForCount(long count, long perRow, bool exclusive, bool tablet);
  static long itemsInSection(long section, long count, long perRow, bool exclusive, long sections, bool tablet);
  // The record shown at an index path; beyond the last record, the last one.
  static long objectIndexFor(const ui::IndexPath& indexPath, long count, long perRow, bool tablet);

  long numberOfSectionsAddingMoreProviderInExclusiveSection(bool exclusive);
  long numberOfItemsInSectionIsMoreProviderInExclusiveSection(long section, bool exclusive);
  long objectIndexAtIndexPath(const ui::IndexPath& indexPath);
  ui::Size referenceSizeForHeaderInSectionHeaderView(long section, const std::shared_ptr<ui::View>& header);
  ui::Size referenceSizeForFooterInSectionFooterView(long section, const std::shared_ptr<ui::View>& footer);
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPathInCollectionViewWithDistributorFont(
      const ui::IndexPath& indexPath, ui::CollectionView& view, std::shared_ptr<ui::Font> font);
  std::shared_ptr<ui::CollectionViewCell> getStartedCellInCollectionView(ui::CollectionView& view);

  // ---- What each picker supplies ----
  virtual std::shared_ptr<MVPDPickerCollectionViewHeader> mvpdPickerCollectionViewHeader();
  virtual std::shared_ptr<MVPDPickerCollectionViewFooter> mvpdPickerCollectionViewFooter();
  virtual std::shared_ptr<MoreProvidersViewController> moreProvidersViewController();
  virtual long maxNumberOfItemsPerSection();
  virtual std::optional<std::string> getOmniPageName();

  // ---- Records ----
  // The grid records: every provider of tier "0", then "moreproviders" when any other provider exists.
  const std::vector<std::shared_ptr<DistributorDataModel>>& distributorDataModels();
  // Every other provider (another tier, or none), in list order.
  const std::vector<std::shared_ptr<DistributorDataModel>>& distributorDataModelsTiered();
  // The playback facade's provider list, taken on first use.
  const std::vector<std::shared_ptr<DistributorDataModel>>& distributors();
  // Tests give their own list before the first use.
  void setDistributors(std::vector<std::shared_ptr<DistributorDataModel>> list);
  static std::shared_ptr<DistributorDataModel> pseudoRecord(const std::string& idName);

  const std::shared_ptr<DistributorDataModel>& selectedDistributorDataModel() const { return selected_; }
  bool isIntroScreen() const { return introScreen_; }
  virtual void setIntroScreen(bool intro);

  std::shared_ptr<MVPDPickerViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MVPDPickerViewControllerDelegate> d) { delegate_ = std::move(d); }

  std::shared_ptr<ui::Button> closeButton();
  std::shared_ptr<ui::CollectionView> mvpdPickerCollectionView();
  std::shared_ptr<ui::ImageView> mvpdPickerBackgroundImageView() const { return background_; }
  void setMvpdPickerBackgroundImageView(std::shared_ptr<ui::ImageView> v) { background_ = std::move(v); }
  std::shared_ptr<CongratsPlayerManager> congratsPlayerManager();

  // ---- Flow ----
  virtual void didSelectDistributorWithDataModel(const std::shared_ptr<DistributorDataModel>& model);
  virtual void closeButtonTapped();
  virtual void faqButtonTapped();
  virtual void showCongratulationsVideo();
  void onAdobePassAuthenticated();
  void onVideoSubscriberAccessStatusChanged();
  // Closes the picker, animated, then runs the completion and tells the delegate of the closing.
  void dismissPickerAnimatedCompletion(bool animated, std::function<void()> completion);

  void adobePassWebViewDismissedWithErrorMessage(const std::string& message) override;
  void didFinishPlayingCongratsVideo() override;
  void moreProvidersViewControllerDidSelectDistributorWithDataModel(
      MoreProvidersViewController& list, const std::shared_ptr<DistributorDataModel>& model) override;
  void moreProvidersViewControllerDidTapBackButton(MoreProvidersViewController& list,
                                                  const std::shared_ptr<ui::Button>& button) override;
  void moreProvidersViewControllerDidTapCloseButton(MoreProvidersViewController& list,
                                                   const std::shared_ptr<ui::Button>& button) override;
  bool isMoreProvidersShown();

  // ---- Analytics ----
  void trackPageStart();
  void trackClickAndMVPD(const std::optional<std::string>& clickName, const std::optional<std::string>& mvpd);
  void trackAuthComplete();

  // ---- Views ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void updateViewConstraints() override;
  bool prefersStatusBarHidden() const override { return true; }
  virtual void layoutView();
  virtual void layoutMVPDPickerCollectionView();
  void layoutBackgroundImageView();
  void layoutCloseButton();

  // ---- Collection view (the kinds answer the counts, cells and sizes) ----
  std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
      ui::CollectionView& view, const std::string& kind, const ui::IndexPath& indexPath) override;

  // The picker the viewer chose a provider on last, while it lives: the one that answers the sign-in.
  static std::shared_ptr<MVPDPickerViewController> selectingPicker();

 protected:
  static bool isTablet();
  std::shared_ptr<MVPDPickerViewController> self() {
    return std::static_pointer_cast<MVPDPickerViewController>(shared_from_this());
  }
  // What every kind does with the views it supplies: its footer's FAQ button runs faqButtonTapped; its
  // more-providers list shows the other providers and reports to the picker.
  void bindFAQButton(MVPDPickerCollectionViewFooter& footer);
  void adoptMoreProvidersList(MoreProvidersViewController& list);
  // A tap on a provider tile: the record shown at the index path is chosen (nothing while there is none).
  void selectDistributorAtIndexPath(const ui::IndexPath& indexPath);

 private:
  void splitDistributors();

  bool introScreen_ = false;
  std::optional<std::vector<std::shared_ptr<DistributorDataModel>>> distributors_;
  std::optional<std::vector<std::shared_ptr<DistributorDataModel>>> grid_, tiered_;
  std::shared_ptr<ui::Button> closeButton_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::ImageView> background_;
  std::weak_ptr<MVPDPickerViewControllerDelegate> delegate_;
  std::shared_ptr<CongratsPlayerManager> congratsPlayerManager_;
  std::shared_ptr<DistributorDataModel> selected_;
  bool dismissing_ = false;

  static std::weak_ptr<MVPDPickerViewController> selectingPicker_;
};
