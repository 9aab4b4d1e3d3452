/*
 * Declares a screen that is at once the delegate of its model and of its grid. Requests go out
 * through the model and answers return through the three model callbacks, while taps come in
 * through the grid callback. Create it with initWithMenuModelType, since a plain constructor
 * leaves the model unset and viewWillAppear uses it unchecked.
 */
#pragma once
// The Spanish-language section tab: a grid grouped by tile group, five tiles a group at first and six more
// for each tap on a group's "View more" tile, rebuilt on every appearance.

#include "browse/TileCellActionManager.h"
#include "browse/TileGridLayoutMaker_GroupedBySections.h"
#include "browse/TileGridView.h"
#include "config/EspanolModel.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class Trackable;

class EspanolViewController : public ui::ViewController, public EspanolModelDelegate, public CustomGridViewDelegate {
 public:
  static std::shared_ptr<EspanolViewController> initWithMenuModelType(const std::string& menuModelType);
  std::string className() const override { return "EspanolViewController"; }

  const std::string& menuModelType() const { return menuModelType_; }
  // Null until viewDidLoad has run.
  const std::shared_ptr<TileGridView>& gridView() const { return gridView_; }
  const std::shared_ptr<EspanolModel>& espanolModel() const { return espanolModel_; }
  const std::shared_ptr<TileCellActionManager>& tileCellActionManager() const { return tileCellActionManager_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // EspanolModelDelegate.
  void layoutDataReady(const platform::Value& modules) override;
  // Replaces the groups of the grid, where appendTilesToList extends one.
  void onAllModuleComponentReady(const platform::Value& components) override;
  void appendTilesToList(const platform::Value& page) override;

  // CustomGridViewDelegate.
  void gridViewDidSelectItemAtIndexInSection(CustomGridView&, long item, long section) override;

  void trackPageStart();
  void trackTileSelected(const std::shared_ptr<TileDataModel>& tile);
  std::shared_ptr<Trackable> trackableWithCommonValues();
  // Adds to the given trackable; does nothing when either pointer is null.
  void trackVideoShowDataTrackable(const std::shared_ptr<TileDataModel>& tile, const std::shared_ptr<Trackable>& trackable);

 private:
  std::shared_ptr<TileGridView> gridView_;
  std::shared_ptr<TileGridLayoutMaker_GroupedBySections> gridViewLayoutMaker_;
  // Chooses the layout to load and is handed on to the tap handler.
  std::string menuModelType_;
  std::shared_ptr<EspanolModel> espanolModel_;
  // Made in viewDidLoad, and again on a tap if it is missing.
  std::shared_ptr<TileCellActionManager> tileCellActionManager_;
};
