/*
 * Declares the live screen's view and the interface that feeds its strip. The view is the strip's
 * data source and layout delegate, so the strip's questions come here and the one about entries is
 * passed on to a weakly held LiveViewDataSource. The owner uses the public accessors to write
 * texts, to host the player and to reach the panels. Instances have to come from initView, because
 * the strip is wired up through shared ownership.
 */
#pragma once
// The content of the live screen, in one vertical scroll view: the 16:9 video container, the panel of the
// programme on air (show, episode, description, rating), the strip of the schedule, and the two error panels
// (over the video, over the strip). It asks its data source for the schedule each time the strip needs it
// and makes no requests of its own.

#include "config/ScheduleTileData.h"
#include "live/LivePlayerErrorView.h"
#include "live/ScheduleErrorView.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <vector>

class LiveView;

class LiveViewDataSource {
 public:
  virtual ~LiveViewDataSource() = default;
  // Called for the count and again for each cell, so it should answer from entries already at
  // hand.
  virtual std::vector<std::shared_ptr<ScheduleTileData>> scheduleItemsForLiveView(LiveView& view) = 0;
};

class LiveView : public ui::View,
                 public ui::CollectionViewDataSource,
                 public ui::CollectionViewDelegateFlowLayout {
 public:
  static std::shared_ptr<LiveView> initView();
  std::string className() const override { return "LiveView"; }

  // Null once the source has gone; callers have to test the result.
  std::shared_ptr<LiveViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<LiveViewDataSource> d) { dataSource_ = std::move(d); }

  std::shared_ptr<ui::View> videoContainerView();
  std::shared_ptr<ui::View> showDetailsContainerView();
  std::shared_ptr<ui::Label> showNameLabel();
  std::shared_ptr<ui::Label> episodeNameLabel();
  std::shared_ptr<ui::Label> showDescriptionLabel();
  std::shared_ptr<ui::Label> ratingLabel();
  std::shared_ptr<ui::CollectionView> liveScheduleView();
  std::shared_ptr<ui::ScrollView> scrollView();
  std::shared_ptr<ui::ImageView> backgroundImageView();
  std::shared_ptr<ScheduleErrorView> scheduleErrorView();
  std::shared_ptr<LivePlayerErrorView> livePlayerErrorView();
  std::shared_ptr<ui::View> scheduleErrorPaddingView();
  // Calling liveScheduleView first makes sure the formatter exists, as the two are created
  // together.
  const platform::DateFormatter& airtimeDateFormatter() { liveScheduleView(); return *airtimeDateFormatter_; }

  // A fresh copy of the list on every call; empty without a data source.
  std::vector<std::shared_ptr<ScheduleTileData>> scheduleItems();
  void showScheduleError();
  void hideScheduleError();
  void showPlayerErrorWithMessage(const std::string& message);
  void hidePlayerError();

  void updateConstraints() override;
  void layoutSubviews() override;

  // Schedule strip.
  long collectionViewNumberOfItemsInSection(ui::CollectionView& view, long section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                             const ui::IndexPath& path) override;
  std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                     ui::CollectionViewLayout& layout,
                                                                     const ui::IndexPath& path) override;

 private:
  // Run once by initView; the stacking of the parts follows from the order of its calls.
  void buildTree();
  // Weak, because the controller that serves as the source owns this view, and a strong pointer
  // would keep both alive.
  std::weak_ptr<LiveViewDataSource> dataSource_;
  // These pointers stay null until their accessor is first called, so code should go through the
  // accessors.
  std::shared_ptr<ui::View> videoContainerView_, showDetailsContainerView_, scheduleErrorPaddingView_;
  std::shared_ptr<ui::Label> showNameLabel_, episodeNameLabel_, showDescriptionLabel_, ratingLabel_;
  std::shared_ptr<ui::CollectionView> liveScheduleView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> backgroundImageView_;
  std::shared_ptr<ScheduleErrorView> scheduleErrorView_;
  std::shared_ptr<LivePlayerErrorView> livePlayerErrorView_;
  std::unique_ptr<platform::DateFormatter> airtimeDateFormatter_;
  // Set by the first updateConstraints, so the label constraints are made a single time.
  bool constraintsMade_ = false;
};
