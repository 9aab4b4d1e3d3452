#pragma once
// The list behind a picker's "more providers" tile: every other supported provider by name, under a
// "MORE PROVIDERS" heading and a search field, one column on a phone and two on a tablet. It only shows and
// filters what its owner gives it and reports taps to its delegate; it makes no request and does not sign in.
// The three kinds (in-context, settings, live) differ in background, heading colour, back arrow, the close
// button and the list's bottom inset and bouncing. Made with create<T>() (the kinds set their background).

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DistributorDataModel;
class MoreProvidersViewController;

class MoreProvidersViewControllerDelegate {
 public:
  virtual ~MoreProvidersViewControllerDelegate() = default;
  virtual void moreProvidersViewControllerDidSelectDistributorWithDataModel(
      MoreProvidersViewController& list, const std::shared_ptr<DistributorDataModel>& model) = 0;
  virtual void moreProvidersViewControllerDidTapBackButton(MoreProvidersViewController& list,
                                                          const std::shared_ptr<ui::Button>& button) = 0;
  virtual void moreProvidersViewControllerDidTapCloseButton(MoreProvidersViewController&,
                                                           const std::shared_ptr<ui::Button>&) {}
};

class MoreProvidersCollectionViewCell : public ui::CollectionViewCell {
 public:
  using ui::CollectionViewCell::CollectionViewCell;
  std::string className() const override { return "MoreProvidersCollectionViewCell"; }
  std::shared_ptr<ui::Label> distributorLabel();
  void setupCellWithDistributorDataModel(const std::shared_ptr<DistributorDataModel>& model);
  void layoutDistributorLabel();
  void prepareForReuse() override;

 private:
  std::shared_ptr<ui::Label> distributorLabel_;
};

class MoreProvidersViewController : public ui::ViewController,
                                    public ui::CollectionViewDataSource,
                                    public ui::CollectionViewDelegateFlowLayout,
                                    public ui::SearchBarDelegate {
 public:
  static constexpr const char* kCellIdentifier = "reusableCellIdentifier";
  static constexpr const char* kHeaderIdentifier = "reusableSupplementaryViewIdentifier";

  template <class T>
  static std::shared_ptr<T> create() {
    auto list = std::make_shared<T>();
    list->init();
    return list;
  }
  std::string className() const override { return "MoreProvidersViewController"; }
  // Sets the background (the kinds); the base only makes the plain controller.
  virtual void init() {}

  const std::vector<std::shared_ptr<DistributorDataModel>>& distributorDataModels() const { return all_; }
  void setDistributorDataModels(std::vector<std::shared_ptr<DistributorDataModel>> models);
  const std::vector<std::shared_ptr<DistributorDataModel>>& filteredDistributorDataModels() const { return filtered_; }
  std::shared_ptr<MoreProvidersViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MoreProvidersViewControllerDelegate> d) { delegate_ = std::move(d); }

  std::shared_ptr<ui::Button> moreProvidersCloseButton();
  std::shared_ptr<ui::CollectionView> moreProvidersCollectionView();
  std::shared_ptr<ui::ImageView> moreProvidersBackgroundImageView() const { return background_; }
  void setMoreProvidersBackgroundImageView(std::shared_ptr<ui::ImageView> v) { background_ = std::move(v); }
  std::shared_ptr<ui::View> moreProvidersCollectionViewHeader();
  std::shared_ptr<ui::Button> moreProvidersBackButton();
  std::shared_ptr<ui::Label> moreProvidersHeaderLabel();
  std::shared_ptr<ui::SearchBar> moreProvidersSearchBar();

  virtual std::optional<ui::Color> moreProvidersHeaderLabelTextColor();
  virtual std::shared_ptr<ui::Image> moreProvidersBackButtonImage();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void updateViewConstraints() override;
  virtual void layoutView();
  void layoutMoreProvidersBackgroundImageView();
  void layoutMoreProvidersCloseButton();
  void layoutMoreProvidersBackButton();
  void layoutMoreProvidersCollectionView();
  void layoutMoreProvidersHeaderLabel();
  void layoutMoreProvidersSearchBar();
  void layoutMoreProvidersCollectionViewHeaderOnView(const std::shared_ptr<ui::View>& host);

  void backButtonTapped();
  void closeButtonTapped();
  void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
  // The providers whose name holds the text, whatever the letter case, in the given order; all of them for an
  // empty text. Letters beyond ASCII must match as they are.
  static std::vector<std::shared_ptr<DistributorDataModel>> filter(
      const std::vector<std::shared_ptr<DistributorDataModel>>& models, const std::string& text);

  long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 2; }
  long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                              const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
      ui::CollectionView& view, const std::string& kind, const ui::IndexPath& indexPath) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view, ui::CollectionViewLayout&,
                                                                     const ui::IndexPath&) override;
  std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&, long section) override;
  std::optional<ui::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                           long) override;
  std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                               ui::CollectionViewLayout&, long) override;
  std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                    ui::CollectionViewLayout&,
                                                                                    long) override {
    return 14;
  }

 protected:
  static bool isTablet();
  std::shared_ptr<MoreProvidersViewController> self() {
    return std::static_pointer_cast<MoreProvidersViewController>(shared_from_this());
  }

 private:
  std::vector<std::shared_ptr<DistributorDataModel>> all_, filtered_;
  std::weak_ptr<MoreProvidersViewControllerDelegate> delegate_;
  std::shared_ptr<ui::Button> closeButton_, backButton_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::ImageView> background_;
  std::shared_ptr<ui::View> header_;
  std::shared_ptr<ui::Label> headerLabel_;
  std::shared_ptr<ui::SearchBar> searchBar_;
};

// Opened from a show or tile: a blurred picture of the application behind it, white heading, close button.
class ContextMoreProvidersViewController : public MoreProvidersViewController {
 public:
  std::string className() const override { return "ContextMoreProvidersViewController"; }
  void init() override;
  void viewDidLoad() override;
  void layoutView() override;
  std::optional<ui::Color> moreProvidersHeaderLabelTextColor() override { return ui::Color::whiteColor(); }
  std::shared_ptr<ui::Image> moreProvidersBackButtonImage() override;
};

// Opened from settings, the tab bar or a link: as the in-context kind.
class SettingsMoreProvidersViewController : public ContextMoreProvidersViewController {
 public:
  std::string className() const override { return "SettingsMoreProvidersViewController"; }
};

// Inside the live tab: the brand's background picture, no close button, no bouncing.
class LiveMoreProvidersViewController : public MoreProvidersViewController {
 public:
  std::string className() const override { return "LiveMoreProvidersViewController"; }
  void init() override;
  void viewDidLoad() override;
  std::optional<ui::Color> moreProvidersHeaderLabelTextColor() override;
  std::shared_ptr<ui::Image> moreProvidersBackButtonImage() override;
};
