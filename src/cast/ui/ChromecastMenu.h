/*
 * Declares a view that stands between a table, a data source and a delegate. The owner creates it
 * through the factory function, sets the delegate and feeds it through the setters; the table
 * reads that state back through the overridden callbacks. Data source and delegate are both held
 * weakly, so someone else has to keep them alive. Once the data source is gone the heights fall to
 * 0 and rows become plain cells; once the delegate is gone, choices are reported to nobody.
 */
#pragma once
// The cast menu's table: one section whose rows follow the connection state (the receivers to connect to;
// one idle row while connected; one now-casting row while casting), with the data source's header and
// footer. It reports the viewer's choices to its controller.

#include "cast/core/ChromecastTypes.h"
#include "cast/ui/ChromecastCell.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <vector>

class ChromecastMenu;
class ChromecastMenuDataSource;
class ChromecastMenuCellIdentifier;

// Each call passes the menu itself, so the receiver of the call can read its current state.
class ChromecastMenuDelegate {
 public:
  virtual ~ChromecastMenuDelegate() = default;
  virtual void chromecastMenuDidSelectDevice(ChromecastMenu& menu, const std::shared_ptr<ChromecastDevice>& device) = 0;
  virtual void chromecastMenuDidDisconnect(ChromecastMenu& menu) = 0;
  // Carries the state the viewer asked for, which the menu does not store as its own player state.
  virtual void chromecastMenuDidChangePlayerState(ChromecastMenu& menu, ChromecastPlayerState state) = 0;
  // The media is whatever was last set on the menu and can be null.
  virtual void chromecastMenuDidOpenExpandedControlsToMedia(ChromecastMenu& menu,
                                                            const std::shared_ptr<ChromecastMedia>& media) = 0;
};

// It hands out shared pointers to itself, so it must live in a shared_ptr and not on the stack.
class ChromecastMenu : public ui::View,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate,
                       public ChromecastCellDelegate {
 public:
  static std::shared_ptr<ChromecastMenu> initWithMenuDataSource(std::weak_ptr<ChromecastMenuDataSource> dataSource);
  std::string className() const override { return "ChromecastMenu"; }

  // Null when none was set or when it has been destroyed.
  std::shared_ptr<ChromecastMenuDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ChromecastMenuDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ChromecastMenuDataSource> chromecastMenuDataSource() const { return dataSource_.lock(); }

  void updateDeviceList(std::vector<std::shared_ptr<ChromecastDevice>> list);
  // The reference is to the member itself, so its contents change with the next updateDeviceList.
  const std::vector<std::shared_ptr<ChromecastDevice>>& deviceList() const { return deviceList_; }
  ChromecastConnectionState currentConnectionState() const { return currentConnectionState_; }
  // Connecting is stored as disconnected, so the getter never returns connecting after this call.
  void setCurrentConnectionState(ChromecastConnectionState state);
  ChromecastPlayerState playerState() const { return playerState_; }
  void setPlayerState(ChromecastPlayerState state);
  std::shared_ptr<ChromecastMedia> currentMedia() const { return currentMedia_; }
  void setCurrentMedia(std::shared_ptr<ChromecastMedia> media);
  std::shared_ptr<ChromecastDevice> currentDevice() const { return currentDevice_; }
  // Stores only, without a reload; the header takes the name when the table next asks for it.
  void setCurrentDevice(std::shared_ptr<ChromecastDevice> device) { currentDevice_ = std::move(device); }

  std::shared_ptr<ChromecastCell> dequeueReusableCellWithReuseIdentifierForRow(const ChromecastMenuCellIdentifier& identifier,
                                                                               long row);
  long numberOfRows() const;
  double heightForRow(long row);
  double headerHeight();
  double footerHeight();
  // Sum of rows, header and footer for the stored state, independent of the frame the menu has.
  double contentHeight();
  void didTapDisconnect();

  std::shared_ptr<ui::TableView> chromecastList() const { return chromecastList_; }
  void layoutSubviews() override;

  // Table.
  long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, long section) override;
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long section) override;
  std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView&, long section) override;
  std::optional<double> tableViewHeightForFooterInSection(ui::TableView&, long section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

  // The now-casting row's button.
  void chromecastCellDidChangePlayerState(ChromecastCell& cell, ChromecastPlayerState state) override;

 private:
  // Runs once, from the factory function, after the data source has been stored.
  void setup();
  std::shared_ptr<ChromecastMenu> self();

  std::weak_ptr<ChromecastMenuDataSource> dataSource_;
  std::weak_ptr<ChromecastMenuDelegate> delegate_;
  // Starting out disconnected means that a new menu shows the receiver list, empty until the first
  // update.
  ChromecastConnectionState currentConnectionState_ = ChromecastConnectionStateDisconnected;
  std::shared_ptr<ChromecastDevice> currentDevice_;
  std::shared_ptr<ChromecastMedia> currentMedia_;
  ChromecastPlayerState playerState_ = ChromecastPlayerStateIdle;
  // Created in setup; the setters that reload and layoutSubviews use it without a null check.
  std::shared_ptr<ui::TableView> chromecastList_;
  std::vector<std::shared_ptr<ChromecastDevice>> deviceList_;
};
