#pragma once
// One row of the more list: the item's icon and, except for the second brand, its title in upper case.

#include "config/MenuModel.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

class TabBarMoreCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "TabBarMoreCellIdentifier";

  TabBarMoreCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  static std::shared_ptr<TabBarMoreCell> initWithStyleReuseIdentifier(ui::TableViewCellStyle style,
                                                                      const std::string& reuseIdentifier) {
    return std::make_shared<TabBarMoreCell>(style, reuseIdentifier);
  }
  std::string className() const override { return "TabBarMoreCell"; }

  std::shared_ptr<MenuModel> menuModel() const { return menuModel_; }
  // Null makes a blank row.
  void setMenuModel(std::shared_ptr<MenuModel> model);
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  void applyStyle();
  std::shared_ptr<MenuModel> menuModel_;
  bool styled_ = false;
};
