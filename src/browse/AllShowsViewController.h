#pragma once
// The all-shows tab: one flat grid of show tiles from its page layout, rebuilt on every appearance and when
// the application becomes active while it is on screen. Only show and collection tiles respond to taps; they
// open their pages. It ends the splash like the home screen when it is the first tab.

#include "browse/TileCellActionManager.h"
#include "browse/TileGridLayoutMaker_A.h"
#include "browse/TileGridView.h"
#include "config/MainModel.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class AllShowsViewController : public ui::ViewController, public MainModelDelegate, public CustomGridViewDelegate {
 public:
  ~AllShowsViewController() override;
  static std::shared_ptr<AllShowsViewController> initWithMenuModelType(const std::string& menuModelType);
  std::string className() const override { return "AllShowsViewController"; }

  const std::string& menuModelType() const { return menuModelType_; }
  const std::shared_ptr<TileGridView>& mainView() const { return mainView_; }
  const std::shared_ptr<MainModel>& mainModel() const { return mainModel_; }
  const std::shared_ptr<TileCellActionManager>& tileCellActionManager() const { return tileCellActionManager_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void onAppDidBecomeActive();

  // MainModelDelegate.
  void layoutDataReady(const platform::Value& modules) override;
  void onAllModuleComponentsReady(const platform::Value& components) override;

  // CustomGridViewDelegate.
  void gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long section) override;

  void trackAllShowsPageStart();
  void trackShowSelectedWithTileData(const std::shared_ptr<TileDataModel>& tile);

 private:
  std::shared_ptr<TileGridView> mainView_;
  std::shared_ptr<TileGridLayoutMaker_A> gridViewLayoutMaker_;
  std::shared_ptr<TileCellActionManager> tileCellActionManager_;
  std::shared_ptr<MainModel> mainModel_;
  std::string menuModelType_;
  bool observing_ = false;
};
