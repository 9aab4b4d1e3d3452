/*
 * Supplies the standard answers to the cast menu's questions, nearly all of them chosen by
 * connection state. Each state with its own row has a reuse identifier and a cell factory, built
 * on first use; the menu registers them with its table and later comes back for a cell, which is
 * dequeued through the menu again. Heights, header and footer are separate answers for the same
 * state, so they have to agree: a footer exists exactly where its height is above 0. Filling the
 * cells with media or receiver data is left to the menu.
 */
#include "cast/ui/ChromecastMenuDataSource.h"

#include "cast/ui/ChromecastCell.h"
#include "cast/ui/ChromecastMenu.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/DeviceUtility.h"
#include "shell/ZelvorColors.h"
#include "shell/ZelvorFonts.h"


std::shared_ptr<ChromecastMenuCellIdentifier> ChromecastMenuCellIdentifier::initWithIdentiferCellClass(
    const std::string& identifier, CellClass cellClass) {
  auto id = std::make_shared<ChromecastMenuCellIdentifier>();
  id->identifier_ = identifier;
  id->cellClass_ = std::move(cellClass);
  return id;
}

namespace {
// The template argument fixes the cell type inside the lambda, so the table can create that type
// later from nothing but an identifier.
template <class Cell>
std::shared_ptr<ChromecastMenuCellIdentifier> identifierFor(const char* name) {
  return ChromecastMenuCellIdentifier::initWithIdentiferCellClass(
      name, [](const std::string& id) -> std::shared_ptr<ui::TableViewCell> {
        return ChromecastCell::make<Cell>(ui::TableViewCellStyle::Default, id);
      });
}
}  // namespace

const std::map<ChromecastConnectionState, std::shared_ptr<ChromecastMenuCellIdentifier>>&
ChromecastMenuDataSource::cellIdentifiers() {
  // Built on the first call and kept for this object's lifetime. Each of the three entries is
  // needed: the disconnected one is also the fallback in the cell lookup, which dereferences it
  // unchecked.
  if (cellIdentifiers_.empty()) {
    cellIdentifiers_[ChromecastConnectionStateCasting] = identifierFor<ChromecastCastingCell>("ChromecastCastingCell");
    cellIdentifiers_[ChromecastConnectionStateConnected] = identifierFor<ChromecastIdleCell>("ChromecastIdleCell");
    cellIdentifiers_[ChromecastConnectionStateDisconnected] = identifierFor<ChromecastDeviceCell>("ChromecastDeviceCell");
  }
  return cellIdentifiers_;
}

double ChromecastMenuDataSource::heightForRowInChromecastMenuForState(long, ChromecastMenu&, ChromecastConnectionState state) {
  // The row number plays no part: 104 for the now-casting row, 54 for a receiver, the idle row or
  // any other state.
  return state == ChromecastConnectionStateCasting ? 104 : 54;
}

std::vector<std::shared_ptr<ChromecastMenuCellIdentifier>> ChromecastMenuDataSource::cellIdentifiersForChromecastMenu(
    ChromecastMenu&) {
  std::vector<std::shared_ptr<ChromecastMenuCellIdentifier>> out;
  // Each kind is listed once, in the map's order of state values; the states themselves are
  // dropped.
  for (const auto& [state, id] : cellIdentifiers()) out.push_back(id);
  return out;
}

std::shared_ptr<ChromecastCell> ChromecastMenuDataSource::cellForItemInChromecastMenuAtRowForState(
    ChromecastMenu& menu, long row, ChromecastConnectionState state) {
  const auto& ids = cellIdentifiers();
  auto it = ids.find(state);
  // A state without a row kind of its own (no receiver) uses the receiver row.
  if (it == ids.end()) it = ids.find(ChromecastConnectionStateDisconnected);
  // The menu owns the table, so the cell is fetched through it, under an identifier it registered
  // during setup. The result can be null if the cell has another type.
  return menu.dequeueReusableCellWithReuseIdentifierForRow(*it->second, row);
}

std::shared_ptr<ui::Image> ChromecastMenuDataSource::imageForConnectedStateInChromecastMenu(ChromecastMenu*) {
  // The menu pointer is not used, so null may be passed.
  return ui::Image::imageNamed("ChromecastButtonOn_Settings");
}

std::shared_ptr<ui::Image> ChromecastMenuDataSource::imageForDisconnectedStateInChromecastMenu(ChromecastMenu*) {
  return ui::Image::imageNamed("ChromecastButtonOff_Settings");
}

std::optional<double> ChromecastMenuDataSource::headerHeightForChromecastMenuForState(ChromecastMenu&, ChromecastConnectionState) {
  // On a phone the same header serves as the navigation bar's title instead.
  return DeviceUtility::isTablet() ? 44 : 0;
}

std::shared_ptr<ui::View> ChromecastMenuDataSource::headerViewForChromecastMenuForStateDeviceName(
    ChromecastMenu&, ChromecastConnectionState state, const std::optional<std::string>& deviceName) {
  // A fresh label for each request; nothing is cached, so every reload picks up the current state
  // and name.
  auto label = std::make_shared<ui::Label>();
  label->setFont(ZelvorFonts::chromecastHeaderFont());
  // The brand colour is optional; without one the label keeps its default text colour.
  if (auto brand = ZelvorColors::defaultBrandColor()) label->setTextColor(*brand);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setBackgroundColor(ui::Color::whiteColor());
  std::string text;
  // With the name "Kitchen" this gives "Casting to Kitchen" while casting and plain "Kitchen"
  // while connected. Without a name these become "Casting to Chromecast" and "Connected". When
  // disconnected the name is ignored.
  if (state == ChromecastConnectionStateCasting)
    text = "Casting to " + deviceName.value_or("Chromecast");
  else if (state == ChromecastConnectionStateDisconnected)
    text = "Connect to Device";
  else
    text = deviceName.value_or("Connected");
  label->setText(text);
  label->setAccessibilityIdentifier("ChromecastMenuHeader");
  return label;
}

std::optional<double> ChromecastMenuDataSource::footerHeightForChromecastMenuForState(ChromecastMenu&, ChromecastConnectionState state) {
  // Must match footerViewForChromecastMenuForState: 0 where that returns null, 44 where it returns
  // the button.
  return state == ChromecastConnectionStateDisconnected ? 0 : 44;
}

std::shared_ptr<ui::View> ChromecastMenuDataSource::footerViewForChromecastMenuForState(ChromecastMenu&, ChromecastConnectionState state) {
  if (state == ChromecastConnectionStateDisconnected) return nullptr;
  // The button carries no action of its own; the menu attaches the disconnect handler when it
  // hands the footer to the table.
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->setTitleForState("Disconnect", ui::ControlStateNormal);
  button->titleLabel()->setFont(ZelvorFonts::chromecastFooterFont());
  button->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
  button->setBackgroundColor(ui::Color::whiteColor());
  button->setTitleColorForState(ZelvorColors::defaultBrandColor(), ui::ControlStateNormal);
  button->setAccessibilityIdentifier("ChromecastMenuDisconnect");
  return button;
}

std::shared_ptr<ui::Font> ChromecastMenuDataSource::doneButtonFontForChromecastMenu(ChromecastMenu&) {
  return ZelvorFonts::chromecastDoneButtonFont();
}

std::optional<ui::Color> ChromecastMenuDataSource::doneButtonColorForChromecastMenu(ChromecastMenu&) {
  // May be nullopt, in which case the question counts as not answered.
  return ZelvorColors::defaultBrandColor();
}
