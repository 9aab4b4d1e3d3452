/*
 * Puts one table inside a view and acts as that table's data source and delegate. Setters store
 * the receiver list, connection state, player state or media and reload the table when the change
 * calls for it; the table then calls back for rows, header and footer. Those callbacks ask the
 * weakly held data source, handing it the stored connection state, and fill the cell it returns
 * from the stored values. Taps on rows, the footer and the now-casting cell travel the other way,
 * to the weakly held delegate.
 */
#include "cast/ui/ChromecastMenu.h"

#include "cast/core/ChromecastDevice.h"
#include "cast/ui/ChromecastMenuDataSource.h"
#include "platform/ui/GestureRecognizer.h"

#include <cmath>

std::shared_ptr<ChromecastMenu> ChromecastMenu::initWithMenuDataSource(std::weak_ptr<ChromecastMenuDataSource> dataSource) {
  // The object has to be owned by a shared_ptr before setup runs, because setup calls self(). The
  // data source goes in first as well, since setup asks it for the cell kinds.
  auto menu = std::make_shared<ChromecastMenu>();
  menu->dataSource_ = std::move(dataSource);
  menu->setup();
  return menu;
}

std::shared_ptr<ChromecastMenu> ChromecastMenu::self() {
  return std::static_pointer_cast<ChromecastMenu>(shared_from_this());
}

void ChromecastMenu::setup() {
  chromecastList_ = ui::TableView::initWithFrameStyle(bounds(), ui::TableViewStyle::Plain);
  chromecastList_->setBackgroundColor(ui::Color::colorWithRedGreenBlueAlpha(0.94, 0.94, 0.96, 1));
  chromecastList_->setScrollEnabled(true);
  chromecastList_->setAccessibilityIdentifier("ChromecastMenuList");
  auto me = self();
  chromecastList_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
  chromecastList_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
  // The cell kinds are registered once, here. If the data source has already gone, none are
  // registered.
  if (auto ds = dataSource_.lock())
    for (const auto& id : ds->cellIdentifiersForChromecastMenu(*this))
      chromecastList_->registerClassForCellReuseIdentifier(id->cellClass(), id->identifier());
  chromecastList_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
  addSubview(chromecastList_);
}

void ChromecastMenu::layoutSubviews() {
  View::layoutSubviews();
  // The table fills the menu, whose frame its presenter sets.
  chromecastList_->setFrame(bounds());
}

void ChromecastMenu::updateDeviceList(std::vector<std::shared_ptr<ChromecastDevice>> list) {
  // The new list must be in place before the reload, because the table counts and fills its rows
  // from it.
  deviceList_ = std::move(list);
  chromecastList_->reloadData();
}

void ChromecastMenu::setCurrentConnectionState(ChromecastConnectionState state) {
  // While a connection is being made the receiver list stays on screen.
  if (state == ChromecastConnectionStateConnecting) state = ChromecastConnectionStateDisconnected;
  // The comparison comes after the mapping above, so going from disconnected to connecting causes
  // no reload at all.
  if (state == currentConnectionState_) return;
  currentConnectionState_ = state;
  chromecastList_->reloadData();
}

void ChromecastMenu::setPlayerState(ChromecastPlayerState state) {
  if (state == playerState_) return;
  // Kept even when no casting row is on screen, so that the next casting cell is filled with the
  // latest state.
  playerState_ = state;
  if (currentConnectionState_ == ChromecastConnectionStateCasting) chromecastList_->reloadData();
}

void ChromecastMenu::setCurrentMedia(std::shared_ptr<ChromecastMedia> media) {
  currentMedia_ = std::move(media);
  chromecastList_->reloadData();
}

std::shared_ptr<ChromecastCell> ChromecastMenu::dequeueReusableCellWithReuseIdentifierForRow(
    const ChromecastMenuCellIdentifier& identifier, long row) {
  // The cast gives null when the dequeued cell is not a ChromecastCell; the table callback then
  // puts a plain cell in its place.
  return std::dynamic_pointer_cast<ChromecastCell>(chromecastList_->dequeueReusableCellWithIdentifierForIndexPath(
      identifier.identifier(), ui::IndexPath::indexPathForRowInSection(row, 0)));
}

long ChromecastMenu::numberOfRows() const {
  if (currentConnectionState_ == ChromecastConnectionStateDisconnected) return static_cast<long>(deviceList_.size());
  // Connected, casting and any remaining state have exactly one row, however many receivers are
  // known.
  return 1;
}

double ChromecastMenu::heightForRow(long row) {
  auto ds = dataSource_.lock();
  // Without a data source the row collapses to height 0.
  return ds ? ds->heightForRowInChromecastMenuForState(row, *this, currentConnectionState_) : 0;
}

double ChromecastMenu::headerHeight() {
  auto ds = dataSource_.lock();
  // An unanswered height (nullopt) counts as 0, the same as a missing data source.
  return ds ? ds->headerHeightForChromecastMenuForState(*this, currentConnectionState_).value_or(0) : 0;
}

double ChromecastMenu::footerHeight() {
  auto ds = dataSource_.lock();
  return ds ? ds->footerHeightForChromecastMenuForState(*this, currentConnectionState_).value_or(0) : 0;
}

double ChromecastMenu::contentHeight() {
  double height = 0;
  // The running sum is cut to a whole number after each row, not once at the end: two rows of 54.5
  // give 54, then 108, not 109. Header and footer are added afterwards, untruncated.
  for (long row = 0, n = numberOfRows(); row < n; ++row) height = std::trunc(height + heightForRow(row));
  return height + footerHeight() + headerHeight();
}

void ChromecastMenu::didTapDisconnect() {
  // Holds the menu alive for the length of the call, since the delegate may drop the last other
  // reference to it.
  auto keep = self();
  if (auto d = delegate_.lock()) d->chromecastMenuDidDisconnect(*this);
}

long ChromecastMenu::tableViewNumberOfRowsInSection(ui::TableView&, long) { return numberOfRows(); }

std::shared_ptr<ui::TableViewCell> ChromecastMenu::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  auto ds = dataSource_.lock();
  // The table gets a real, empty cell even when there is no data source or it returns null.
  if (!ds) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
  auto cell = ds->cellForItemInChromecastMenuAtRowForState(*this, path.row(), currentConnectionState_);
  if (!cell) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
  if (currentConnectionState_ == ChromecastConnectionStateCasting) {
    // Makes the menu the cell's delegate, so a press on its button arrives in
    // chromecastCellDidChangePlayerState.
    cell->setDelegate(std::static_pointer_cast<ChromecastCellDelegate>(self()));
    cell->updateMedia(currentMedia_);
    cell->updateState(playerState_);
  } else if (currentConnectionState_ == ChromecastConnectionStateDisconnected && path.row() < long(deviceList_.size())) {
    // The bounds check above leaves the cell unfilled if the row lies past the end of the current
    // list.
    cell->updateDevice(deviceList_[path.row()]);
  }
  return cell;
}

std::optional<double> ChromecastMenu::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  return heightForRow(path.row());
}

std::shared_ptr<ui::View> ChromecastMenu::tableViewViewForHeaderInSection(ui::TableView&, long) {
  auto ds = dataSource_.lock();
  if (!ds) return nullptr;
  // Stays nullopt without a device, which leaves the choice of a substitute text to the data
  // source.
  std::optional<std::string> name;
  if (currentDevice_) name = currentDevice_->deviceName();
  return ds->headerViewForChromecastMenuForStateDeviceName(*this, currentConnectionState_, name);
}

std::optional<double> ChromecastMenu::tableViewHeightForHeaderInSection(ui::TableView&, long) { return headerHeight(); }

std::shared_ptr<ui::View> ChromecastMenu::tableViewViewForFooterInSection(ui::TableView&, long) {
  auto ds = dataSource_.lock();
  auto footer = ds ? ds->footerViewForChromecastMenuForState(*this, currentConnectionState_) : nullptr;
  if (!footer) return nullptr;
  // The footer keeps the tap handler, and a strong pointer in it could tie the menu to a view
  // inside its own table. The weak one lets the menu go, and a late tap then does nothing.
  std::weak_ptr<ChromecastMenu> weak = self();
  // A data source may return any view: a button gets a control action, anything else a tap
  // recognizer, and both end in didTapDisconnect.
  if (auto button = std::dynamic_pointer_cast<ui::Button>(footer)) {
    button->addTargetActionForControlEvents(
        this,
        [weak](ui::Control&) {
          if (auto s = weak.lock()) s->didTapDisconnect();
        },
        ui::ControlEventTouchUpInside);
  } else {
    footer->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto s = weak.lock()) s->didTapDisconnect();
    }));
  }
  return footer;
}

std::optional<double> ChromecastMenu::tableViewHeightForFooterInSection(ui::TableView&, long) { return footerHeight(); }

void ChromecastMenu::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  auto keep = self();
  auto d = delegate_.lock();
  if (!d) return;
  if (currentConnectionState_ == ChromecastConnectionStateDisconnected) {
    // The row is checked against the current list, so an index outside it selects nothing.
    if (path.row() >= 0 && path.row() < long(deviceList_.size())) d->chromecastMenuDidSelectDevice(*this, deviceList_[path.row()]);
  } else if (currentConnectionState_ == ChromecastConnectionStateCasting) {
    // The media may be null if none has been set. In the other states, such as the idle row while
    // connected, a tap is ignored.
    d->chromecastMenuDidOpenExpandedControlsToMedia(*this, currentMedia_);
  }
}

void ChromecastMenu::chromecastCellDidChangePlayerState(ChromecastCell&, ChromecastPlayerState state) {
  // Needed because both the reload and the delegate call below can release references to the menu.
  auto keep = self();
  // A stop turns the table to the idle row at once, before the receiver has answered.
  if (state == ChromecastPlayerStateStopped) setCurrentConnectionState(ChromecastConnectionStateConnected);
  // Comes after the state change, so on a stop the delegate already finds the menu in the
  // connected state.
  if (auto d = delegate_.lock()) d->chromecastMenuDidChangePlayerState(*this, state);
}
