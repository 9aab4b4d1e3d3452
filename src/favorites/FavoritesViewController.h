/*
 * Splits the tab into a model that requests, a view that lays out and a controller that joins
 * them. The controller owns the other two, and they refer back to it through weak delegates, so no
 * ownership cycle forms. Data comes up from the model through FavoritesDataModelDelegate, and taps
 * come from the tray through CustomTrayViewDelegate.
 */
#pragma once
// The favourites tab: the store's top videos, top games and most recent as rows of trays, each row titled
// and described by a "favoritefeature" module of the "favorites" layout, and a "CLEAR FAVORITES" button under
// the rows that empties the favourites after a confirmation.

#include "browse/CustomTrayView.h"
#include "browse/TileCellActionManager.h"
#include "browse/TrayViewDataSource.h"
#include "config/PageLayoutModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

// Used here only inside shared_ptr, so the declaration is enough.
class Trackable;

// The calls come in order: onLayoutDataReady() with the modules to request, then
// onAllModulesReady() when the round is complete. The second carries no data; the receiver reads
// filteredModules() from the model.
class FavoritesDataModelDelegate {
 public:
  virtual ~FavoritesDataModelDelegate() = default;
  virtual void onLayoutDataReady(const platform::Value& modules) = 0;
  virtual void onAllModulesReady() = 0;
};

// Requests the layout and its "favoritefeature" modules.
class FavoritesDataModel : public PageLayoutModel {
 public:
  static std::shared_ptr<FavoritesDataModel> init() { return makeSelfDelegated<FavoritesDataModel>(); }
  // Null once the screen has gone, so callers must test it.
  std::shared_ptr<FavoritesDataModelDelegate> favoritesModelDelegate() const { return delegate_.lock(); }
  void setFavoritesModelDelegate(std::weak_ptr<FavoritesDataModelDelegate> d) { delegate_ = std::move(d); }

  void getModuleDataForModule(const platform::Value& module);
  void onDataReadyResponseRequestId(const net::ResponseObject& data,
                                    const std::optional<platform::HttpUrlResponse>& response,
                                    ServiceRequestId requestId) override;
  void onRequestFailedWithRequestId(const platform::Error& error, ServiceRequestId requestId) override;

 private:
  // Weak because the controller that implements it owns this model.
  std::weak_ptr<FavoritesDataModelDelegate> delegate_;
};

// Create it through initWithTrayViewDelegate(): the constructor leaves the subviews null, and
// setBounds() uses them unchecked.
class FavoritesView : public ui::View {
 public:
  // Serves as both the button's frame height and the tray's footer height, which have to agree.
  static constexpr double kClearButtonHeight = 55;
  static std::shared_ptr<FavoritesView> initWithTrayViewDelegate(std::weak_ptr<CustomTrayViewDelegate> delegate);
  std::string className() const override { return "FavoritesView"; }

  const std::shared_ptr<CustomTrayView>& trayView() const { return trayView_; }
  const std::shared_ptr<TrayViewDataSource>& trayViewDataSource() const { return trayViewDataSource_; }
  const std::shared_ptr<ui::Button>& clearButton() const { return clearButton_; }
  const std::shared_ptr<ui::View>& clearButtonContainer() const { return clearButtonContainer_; }

  void reloadTrayViewDataWithClearButton(bool withButton);
  void resetTrayViewContentOffset();
  // setBounds() calls this; a tab bar height that changes while the bounds stay the same needs a
  // call of its own.
  void updateTrayViewContentInset();
  void setBounds(const ui::Rect& bounds) override;

 private:
  std::shared_ptr<ui::ImageView> backgroundImageView_;
  std::shared_ptr<CustomTrayView> trayView_;
  std::shared_ptr<TrayViewDataSource> trayViewDataSource_;
  std::shared_ptr<ui::Button> clearButton_;
  // Held here so that the button survives while the tray has no footer.
  std::shared_ptr<ui::View> clearButtonContainer_;
};

// Must be owned by a shared_ptr, since it hands out weak references to itself through
// shared_from_this().
class FavoritesViewController : public ui::ViewController,
                                public FavoritesDataModelDelegate,
                                public CustomTrayViewDelegate {
 public:
  static std::shared_ptr<FavoritesViewController> initWithMenuModelType(const std::string& menuModelType);
  std::string className() const override { return "FavoritesViewController"; }

  // Null until viewDidLoad() has run.
  const std::shared_ptr<FavoritesView>& mainView() const { return mainView_; }
  const std::string& menuModelType() const { return menuModelType_; }
  const std::shared_ptr<FavoritesDataModel>& favoritesDataModel() const { return favoritesDataModel_; }
  bool isFirstLaunch() const { return firstLaunch_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  void onLayoutDataReady(const platform::Value& modules) override;
  void onAllModulesReady() override;
  // The row counts visible rows, so row 0 is the store's second group, the one after top shows.
  void trayViewDidSelectItemForRowAtIndex(CustomTrayView&, long row, long index) override;
  void clearButtonTapped();
  // Drops the first group, so pass the store's whole list with top shows in front. An empty list
  // gives no rows and no button.
  void loadTileGroups(const std::vector<std::shared_ptr<TileGroupDataModel>>& groups);

 private:
  std::shared_ptr<Trackable> trackable() const;
  void trackPageStart(bool isClear);
  void trackLink(const std::string& name, const std::shared_ptr<Trackable>& trackable);

  std::shared_ptr<FavoritesView> mainView_;
  std::string menuModelType_;
  std::shared_ptr<FavoritesDataModel> favoritesDataModel_;
  // Made in viewDidLoad(), with the navigation controller of that moment.
  std::shared_ptr<TileCellActionManager> tileCellActionManager_;
  // True until the end of the first viewWillAppear(), which therefore never rebuilds rows that are
  // already there.
  bool firstLaunch_ = true;
};
