#pragma once
// What the cast menu shows per connection state: its kinds of row, their heights, the header and footer, the
// title icons and the Done button's style. Owners of a cast button make one and keep it; the menu holds it
// weakly. Methods that return nothing (null, nullopt) count as not answered.

#include "cast/core/ChromecastTypes.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChromecastMenu;
class ChromecastCell;
class ChromecastDevice;

// A reuse identifier with the cell class the table makes for it.
class ChromecastMenuCellIdentifier {
 public:
  using CellClass = std::function<std::shared_ptr<ui::TableViewCell>(const std::string& identifier)>;
  static std::shared_ptr<ChromecastMenuCellIdentifier> initWithIdentiferCellClass(const std::string& identifier,
                                                                                  CellClass cellClass);
  const std::string& identifier() const { return identifier_; }
  const CellClass& cellClass() const { return cellClass_; }

 private:
  std::string identifier_;
  CellClass cellClass_;
};

class ChromecastColors {
 public:
  static ui::Color chromecastGray() { return ui::Color::colorWithRedGreenBlueAlpha(0.94, 0.94, 0.96, 1); }
  static ui::Color chromecastBlue() { return ui::Color::colorWithRedGreenBlueAlpha(0.06, 0.54, 0.86, 1); }
  static ui::Color chromecastGrayCell() { return ui::Color::colorWithWhiteAlpha(0.6, 1); }
};

class ChromecastMenuDataSource {
 public:
  virtual ~ChromecastMenuDataSource() = default;

  virtual double heightForRowInChromecastMenuForState(long row, ChromecastMenu& menu, ChromecastConnectionState state);
  virtual std::vector<std::shared_ptr<ChromecastMenuCellIdentifier>> cellIdentifiersForChromecastMenu(ChromecastMenu& menu);
  virtual std::shared_ptr<ChromecastCell> cellForItemInChromecastMenuAtRowForState(ChromecastMenu& menu, long row,
                                                                                   ChromecastConnectionState state);
  virtual std::shared_ptr<ui::Image> imageForConnectedStateInChromecastMenu(ChromecastMenu* menu);
  virtual std::shared_ptr<ui::Image> imageForDisconnectedStateInChromecastMenu(ChromecastMenu* menu);
  // Optional.
  virtual std::optional<double> headerHeightForChromecastMenuForState(ChromecastMenu& menu, ChromecastConnectionState state);
  virtual std::shared_ptr<ui::View> headerViewForChromecastMenuForStateDeviceName(
      ChromecastMenu& menu, ChromecastConnectionState state, const std::optional<std::string>& deviceName);
  virtual std::optional<double> footerHeightForChromecastMenuForState(ChromecastMenu& menu, ChromecastConnectionState state);
  virtual std::shared_ptr<ui::View> footerViewForChromecastMenuForState(ChromecastMenu& menu, ChromecastConnectionState state);
  virtual std::shared_ptr<ui::Font> doneButtonFontForChromecastMenu(ChromecastMenu& menu);
  virtual std::optional<ui::Color> doneButtonColorForChromecastMenu(ChromecastMenu& menu);

  void updateDeviceList(std::vector<std::shared_ptr<ChromecastDevice>> list) { deviceList_ = std::move(list); }

 private:
  const std::map<ChromecastConnectionState, std::shared_ptr<ChromecastMenuCellIdentifier>>& cellIdentifiers();

  std::map<ChromecastConnectionState, std::shared_ptr<ChromecastMenuCellIdentifier>> cellIdentifiers_;
  std::vector<std::shared_ptr<ChromecastDevice>> deviceList_;
};
