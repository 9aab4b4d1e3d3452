#pragma once
// The strip of large, horizontally paged slides at the top of the home screen, of tile-grid pages and of show
// and collection pages. It pages through the items its data source supplies, wraps around endlessly (the
// list carries a copy of the last slide in front and of the first at the end, which are only ever passed
// through), advances by itself on a one-shot timer restarted whenever a slide is brought into view, and lays
// corner artwork over the slides: a swoosh, the show logo of the current slide on tablets, the tab bar's
// brand logo button on phones, the brand-1 text overlay and a blur layer the host fades in as the header
// scrolls away.
//
// The advance timer holds the view weakly and stops when the view leaves its window; it starts again when
// the view comes back. The last seen horizontal offset, which the wrap-around compares against, belongs to
// each view.

#include "config/SlideDataModel.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <optional>
#include <string>

class CustomSlideShowView;
class CellDetailsView;
class SlideShowVideoPlayerCell;

// Which form a slideshow takes, fixed when it is made and given equally to its view, data source and cells.
enum SlideShowStyle : long {
  SlideShowStyleFeatured = 0,  // home screen, show-grid page
  SlideShowStyleDetail = 1,    // show and collection pages, other grid pages
};

class CustomSlideShowViewDataSource {
 public:
  virtual ~CustomSlideShowViewDataSource() = default;
  // Items including the two wrap copies.
  virtual long numberOfSlidesInSlideShow(CustomSlideShowView& view) = 0;
  virtual std::shared_ptr<ui::CollectionViewCell> cellForSlideInSlideShowViewWithinCollectionViewAtIndexPath(
      CustomSlideShowView& view, ui::CollectionView& collectionView, const ui::IndexPath& indexPath) = 0;
  virtual bool slideShowViewAutoScrollEnabled(CustomSlideShowView& view) = 0;
  virtual std::optional<std::string> showLogoURLInSlideShowAtIndexPath(CustomSlideShowView& view,
                                                                       const ui::IndexPath& indexPath) = 0;
  virtual std::shared_ptr<SlideDataModel> slideDataModelInSlideShowAtIndexPath(CustomSlideShowView& view,
                                                                               const ui::IndexPath& indexPath) = 0;
  // Optional: nullopt leaves the view's interval as it was.
  virtual std::optional<long> autoScrollIntervalForSlideInSlideShowViewAtIndexPath(CustomSlideShowView&,
                                                                                   const ui::IndexPath&) {
    return std::nullopt;
  }
  // Optional: nullopt reads as the empty string.
  virtual std::optional<std::string> accessibilityLabelForCollectionViewAtIndexPath(ui::CollectionView&,
                                                                                    const ui::IndexPath&) {
    return std::nullopt;
  }
  virtual std::optional<std::string> accessibilityValueForCollectionViewAtIndexPath(ui::CollectionView&,
                                                                                    const ui::IndexPath&) {
    return std::nullopt;
  }
};

class CustomSlideShowViewDelegate {
 public:
  virtual ~CustomSlideShowViewDelegate() = default;
  virtual void slideShowViewDidSelectSlideAtIndexPath(CustomSlideShowView&, const ui::IndexPath&) {}
  virtual void slideShowViewDidPerformScrollToItemAtIndexPath(CustomSlideShowView&, const ui::IndexPath&) {}
};

// What a video slide tells its host. Every message is optional.
class SlideShowVideoPlayerCellDelegate {
 public:
  virtual ~SlideShowVideoPlayerCellDelegate() = default;
  virtual void slideShowVideoPlayerCellDidFailToPlayVideoWithURL(SlideShowVideoPlayerCell&, const std::string&) {}
  virtual void slideShowVideoPlayerCellDidStartPlayingVideoWithDataModel(SlideShowVideoPlayerCell&,
                                                                        const std::shared_ptr<SlideDataModel>&) {}
  virtual void slideShowVideoPlayerCellDidFinishPlayingVideoWithDataModel(SlideShowVideoPlayerCell&,
                                                                         const std::shared_ptr<SlideDataModel>&) {}
  virtual void slideShowVideoPlayerCellDidInterruptPlayingVideoWithDataModel(SlideShowVideoPlayerCell&,
                                                                            const std::shared_ptr<SlideDataModel>&) {}
};

// The paged strip as one accessibility element of static text that reads the current slide. The toolkit
// keeps label and value as stored texts, so the slideshow refreshes them whenever the current slide changes.
class AccessibleSlideShowCollectionView : public ui::CollectionView {
 public:
  using ui::CollectionView::CollectionView;
  std::string className() const override { return "AccessibleSlideShowCollectionView"; }

  std::shared_ptr<CustomSlideShowViewDataSource> accessibilityDataSource() const {
    return accessibilityDataSource_.lock();
  }
  void setAccessibilityDataSource(std::weak_ptr<CustomSlideShowViewDataSource> source) {
    accessibilityDataSource_ = std::move(source);
  }
  // item = content offset x / frame width, truncated; section 0.
  ui::IndexPath currentSlideIndexPath() const;
  // Label and value again from the data source for the current slide (empty where it has none).
  void updateAccessibilityTexts();

 private:
  std::weak_ptr<CustomSlideShowViewDataSource> accessibilityDataSource_;
};

class CustomSlideShowView : public ui::View,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegateFlowLayout {
 public:
  static constexpr double kFadeDuration = 0.4;
  // Marks "no offset seen yet": the smallest positive normal single-precision number.
  static constexpr double kNoOffsetSeen = 1.1754943508222875e-38;

  CustomSlideShowView() = default;
  ~CustomSlideShowView() override;
  static std::shared_ptr<CustomSlideShowView> initWithDelegateDataSourceStyle(
      std::weak_ptr<CustomSlideShowViewDelegate> delegate, std::weak_ptr<CustomSlideShowViewDataSource> dataSource,
      long style);
  std::string className() const override { return "CustomSlideShowView"; }

  void registerClassForCellWithReuseIdentifier(ui::ReusableViewClass cellClass, const std::string& identifier);
  void reloadData();
  void invalidateLayout();
  void updateCurrentCell();
  std::optional<std::string> getCurrentSlideURL() const;
  void resetContentOffset();

  bool isAutoScroll() const { return autoScroll_; }
  void setAutoScroll(bool autoScroll);
  void setAutoScrolling();
  // The timer's action: on to the next item (item 1 after the last), animated.
  void scroll();
  // The next item if there is one, animated (used when a slide video ended).
  void scrollOnce();
  ui::IndexPath currentSlideIndexPath() const;

  void updateShowLogo();
  void updateSwoosh();
  void updateLabels();
  void setShowLogoImagefromURL(const std::optional<std::string>& url);

  long style() const { return style_; }
  long currentCellAutoScrollInterval() const { return currentCellAutoScrollInterval_; }
  const std::shared_ptr<platform::Timer>& currentTimer() const { return currentTimer_; }
  double lastContentOffsetX() const { return lastContentOffsetX_; }
  const std::shared_ptr<AccessibleSlideShowCollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<ui::View>& blurEffectViewContainer() const { return blurEffectViewContainer_; }
  const std::shared_ptr<ui::ImageView>& topCornerSwooshImageView() const { return topCornerSwooshImageView_; }
  const std::shared_ptr<ui::ImageView>& topCornerShowLogo() const { return topCornerShowLogo_; }
  std::shared_ptr<ui::Button> zelvorLogoButton() const { return zelvorLogoButton_.lock(); }
  const std::shared_ptr<CellDetailsView>& cellDetailsView() const { return cellDetailsView_; }
  std::shared_ptr<CustomSlideShowViewDataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<CustomSlideShowViewDelegate> delegate() const { return delegate_.lock(); }

  void layoutSubviews() override;
  void didMoveToWindow() override;

  // ui::CollectionViewDataSource
  long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                              const ui::IndexPath&) override;
  // ui::CollectionViewDelegateFlowLayout
  std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                    const ui::IndexPath&) override;
  void collectionViewDidEndDisplayingCellForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewCell&,
                                                            const ui::IndexPath&) override;
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
  void scrollViewDidScroll(ui::ScrollView&) override;
  void scrollViewWillBeginDragging(ui::ScrollView&) override;
  void scrollViewWillBeginDecelerating(ui::ScrollView&) override;
  void scrollViewDidEndDecelerating(ui::ScrollView&) override;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;
  // Three-finger scroll status of the current slide.
  std::string accessibilityScrollStatusForScrollView(ui::ScrollView&);

 private:
  void createCollectionView();
  void createTopCornerView();
  void createCellDetailsView();
  void createBlurEffect();
  void layoutZelvorLogoButton();
  long itemCount();
  void fadeOutOverlays();

  bool autoScroll_ = false;
  std::weak_ptr<CustomSlideShowViewDelegate> delegate_;
  std::weak_ptr<CustomSlideShowViewDataSource> dataSource_;
  std::shared_ptr<ui::View> blurEffectViewContainer_;
  std::shared_ptr<AccessibleSlideShowCollectionView> collectionView_;
  std::shared_ptr<ui::View> blurVisualEffect_;
  std::shared_ptr<ui::ImageView> topCornerSwooshImageView_;
  std::shared_ptr<ui::ImageView> topCornerShowLogo_;
  std::weak_ptr<ui::Button> zelvorLogoButton_;
  long currentCellAutoScrollInterval_ = 0;
  long style_ = SlideShowStyleFeatured;
  std::shared_ptr<CellDetailsView> cellDetailsView_;
  std::shared_ptr<platform::Timer> currentTimer_;
  double lastContentOffsetX_ = kNoOffsetSeen;
};
